// The GRIMSAVER_* variables that shape a device. Both devices read them through here, so a value
// means the same on either; a malformed value falls back to its default.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "device/device.h"

namespace device {

struct DeviceEnv {
  std::string device;  // GRIMSAVER_DEVICE as given, empty when unset
  Size screen{800, 600};
  std::string script;
  std::string trace;
  bool traceBlt = false;
  std::string snapshots;
  std::string audioOut;
  std::uint32_t timeLimit = 600000;
  std::uint32_t uptime = 3600000;
  std::uint32_t platformId = 1;
  bool noAudio = false;
  std::string faults;  // GRIMSAVER_FAULT as given; createDevice reads it into the plan
};

// Looks a variable up; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> processEnv(const char* name);

DeviceEnv readDeviceEnv(const EnvLookup& lookup = processEnv);

// Decimal digits only, within 32 bits.
std::optional<std::uint32_t> parseU32(std::string_view text);
// "WxH", both from 1 to 16384.
std::optional<Size> parseScreenSize(std::string_view text);

}  // namespace device
