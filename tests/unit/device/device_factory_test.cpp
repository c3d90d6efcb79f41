/*
 * Checks how createDevice() turns the GRIMSAVER_ variables of the process environment into a
 * working device, or refuses them. Each test sets its variables with setenv, makes the device,
 * looks at it through its own methods and unsets the variables at the end. That last step matters
 * because the environment belongs to the whole process, so a leftover value would reach the next
 * test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "device/device.h"
#include "device/headless/headless_device.h"
#include "temp_dir.h"

namespace device {
namespace {

TEST(CreateDeviceTest, HeadlessFromTheEnvironment) {
  testing::TempDir dir;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied at once, since the setenv below may invalidate the pointer getenv returned; old itself
  // is later only compared with null.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  ::setenv("GRIMSAVER_DEVICE", "headless", 1);
  ::setenv("GRIMSAVER_SCREEN", "320x200", 1);
  ::setenv("GRIMSAVER_UPTIME", "7", 1);
  auto dev = createDevice();
  ASSERT_NE(dynamic_cast<HeadlessDevice*>(dev.get()), nullptr);
  EXPECT_EQ(dev->screenSize().w, 320);
  EXPECT_EQ(dev->ticks(), 7u);
  dev->createWindow({"frmSetup", "Seen Elsewhere", {}, WindowKind::Form, true});
  // The per-user registry under XDG_RUNTIME_DIR is the one used.
  TitleRegistry other((dir.path() / "grimsaver-windows").string(), ::getppid());
  EXPECT_TRUE(other.find("seen elsewhere"));
  // Destroying the device has to take its titles out of the registry as well.
  dev.reset();
  EXPECT_FALSE(other.find("seen elsewhere"));
  for (const char* v : {"GRIMSAVER_DEVICE", "GRIMSAVER_SCREEN", "GRIMSAVER_UPTIME"}) ::unsetenv(v);
  if (old != nullptr) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

TEST(CreateDeviceTest, TakesTheFaultPlanAndRefusesABadOne) {
  testing::TempDir dir;
  ::setenv("GRIMSAVER_DEVICE", "headless", 1);
  ::setenv("GRIMSAVER_TRACE", dir.file("trace.txt").c_str(), 1);
  ::setenv("GRIMSAVER_FAULT", "Blt@2=E_FAIL", 1);
  auto dev = createDevice();
  EXPECT_EQ(dev->faults().take("Blt"), 0);
  // Blt@2 fails the second call only: the first take gives 0, the second E_FAIL, which is negative
  // as a signed 32-bit value.
  EXPECT_EQ(dev->faults().take("Blt"), static_cast<std::int32_t>(0x80004005u));
  dev.reset();

  ::setenv("GRIMSAVER_FAULT", "Blt@2=E_FAIL,Bltt@1=E_FAIL", 1);
  // One bad entry refuses the whole plan, even though the first entry is the one accepted above.
  EXPECT_THROW(createDevice(), BadEnvironment);
  // Refused before any device was made: nothing was traced.
  EXPECT_FALSE(std::filesystem::exists(dir.file("trace.txt")) &&
               std::filesystem::file_size(dir.file("trace.txt")) > 0);
  for (const char* v : {"GRIMSAVER_DEVICE", "GRIMSAVER_TRACE", "GRIMSAVER_FAULT"}) ::unsetenv(v);
}

}  // namespace
}  // namespace device
