#include "device/device.h"

#include <cstdio>

#include "device/env.h"
#include "device/headless/headless_device.h"
#ifdef GRIM_HAVE_SDL
#include "device/sdl/sdl_device.h"
#endif

namespace device {

namespace {

std::unique_ptr<Device> openDevice(const DeviceEnv& env) {
  if (env.device == "headless") return std::make_unique<HeadlessDevice>(env);
  if (env.device.empty() || env.device == "sdl") {
#ifdef GRIM_HAVE_SDL
    if (auto sdl = SdlDevice::open(env)) return sdl;
    std::fprintf(stderr, "grimsaver: no display can be opened, using the headless device\n");
#else
    std::fprintf(stderr, "grimsaver: built without SDL, using the headless device\n");
#endif
  } else {
    std::fprintf(stderr, "grimsaver: no device \"%s\", using the headless device\n",
                 env.device.c_str());
  }
  return std::make_unique<HeadlessDevice>(env);
}

}  // namespace

std::unique_ptr<Device> createDevice() {
  const DeviceEnv env = readDeviceEnv();
  // Read before any device opens, so that a bad plan ends the run without touching the screen.
  FaultPlan plan = FaultPlan::parse(env.faults);
  std::unique_ptr<Device> dev = openDevice(env);
  dev->faults() = std::move(plan);
  return dev;
}

}  // namespace device
