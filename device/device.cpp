#include "device/device.h"

#include <cstdio>
#include <string>

#include "device/env.h"
#include "device/headless/headless_device.h"
#ifdef GRIM_HAVE_SDL
#include "device/sdl/sdl_device.h"
#endif

namespace device {

namespace {

std::unique_ptr<Device> openDevice(const DeviceEnv& env) {
  if (env.device == "headless") return std::make_unique<HeadlessDevice>(env);
  if (!env.device.empty() && env.device != "sdl") {
    std::fprintf(stderr, "grimsaver: GRIMSAVER_DEVICE=\"%s\" names no device (sdl or headless)\n",
                 env.device.c_str());
    return nullptr;
  }
#ifdef GRIM_HAVE_SDL
  std::string why;
  if (auto sdl = SdlDevice::open(env, processEnv, &why)) return sdl;
  // A run that shows nothing must not look like one that ran.
  std::fprintf(stderr,
               "grimsaver: no display can be opened (%s); GRIMSAVER_DEVICE=headless runs without "
               "one\n",
               why.c_str());
#else
  std::fprintf(stderr,
               "grimsaver: built without SDL, so without a display; GRIMSAVER_DEVICE=headless "
               "runs without one\n");
#endif
  return nullptr;
}

}  // namespace

std::unique_ptr<Device> createDevice() {
  const DeviceEnv env = readDeviceEnv();
  // Read before any device opens, so that a bad plan ends the run without touching the screen.
  FaultPlan plan = FaultPlan::parse(env.faults);
  std::unique_ptr<Device> dev = openDevice(env);
  if (dev) dev->faults() = std::move(plan);
  return dev;
}

}  // namespace device
