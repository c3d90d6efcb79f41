#include "device/env.h"

#include <cstdlib>

namespace device {

std::optional<std::string> processEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::uint32_t> parseU32(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<Size> parseScreenSize(std::string_view text) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = parseU32(text.substr(0, x));
  const auto h = parseU32(text.substr(x + 1));
  constexpr std::uint32_t kMax = 16384;
  if (!w || !h || *w == 0 || *h == 0 || *w > kMax || *h > kMax) return std::nullopt;
  return Size{static_cast<int>(*w), static_cast<int>(*h)};
}

DeviceEnv readDeviceEnv(const EnvLookup& lookup) {
  DeviceEnv env;
  auto get = [&](const char* name) { return lookup(name).value_or(std::string{}); };
  env.device = get("GRIMSAVER_DEVICE");
  if (auto s = parseScreenSize(get("GRIMSAVER_SCREEN"))) env.screen = *s;
  env.script = get("GRIMSAVER_SCRIPT");
  env.trace = get("GRIMSAVER_TRACE");
  env.traceBlt = get("GRIMSAVER_TRACE_BLT") == "1";
  env.snapshots = get("GRIMSAVER_SNAPSHOTS");
  env.audioOut = get("GRIMSAVER_AUDIO_OUT");
  if (auto v = parseU32(get("GRIMSAVER_TIME_LIMIT"))) env.timeLimit = *v;
  if (auto v = parseU32(get("GRIMSAVER_UPTIME"))) env.uptime = *v;
  if (auto v = parseU32(get("GRIMSAVER_PLATFORM_ID"))) env.platformId = *v;
  env.noAudio = get("GRIMSAVER_NO_AUDIO") == "1";
  env.faults = get("GRIMSAVER_FAULT");
  return env;
}

}  // namespace device
