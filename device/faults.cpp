#include "device/faults.h"

#include <array>

namespace device {
namespace {

constexpr std::array<std::string_view, 20> kCalls = {
    "DirectDrawCreate",
    "SetCooperativeLevel",
    "GetDisplayMode",
    "CreateSurface",
    "CreateSurfaceFromPicture",
    "CreateClipper",
    "SetClipper",
    "SetHWnd",
    "SetColorKey",
    "Blt",
    "BltFromPicture",
    "Restore",
    "DirectSoundCreate",
    "CreateSoundBufferFromWaveFile",
    "Play",
    "StopBuffer",
    "GetStatus",
    "SetVolume",
    "SetPan",
    "SetCurrentPosition",
};

struct ResultName {
  std::string_view name;
  std::uint32_t bits;
};

constexpr std::array<ResultName, 12> kResults = {{
    {"DDERR_SURFACELOST", 0x887601C2u},
    {"DDERR_SURFACEBUSY", 0x887601AEu},
    {"DDERR_GENERIC", 0x80004005u},
    {"DDERR_INVALIDPARAMS", 0x80070057u},
    {"DDERR_OUTOFMEMORY", 0x8007000Eu},
    {"DDERR_NODIRECTDRAWHW", 0x88760233u},
    {"DSERR_NODRIVER", 0x88780078u},
    {"DSERR_BUFFERLOST", 0x88780096u},
    {"DSERR_INVALIDPARAM", 0x80070057u},
    {"E_OUTOFMEMORY", 0x8007000Eu},
    {"E_INVALIDARG", 0x80070057u},
    {"E_FAIL", 0x80004005u},
}};

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Digits in the given base, at most 2^32 - 1.
std::optional<std::uint32_t> digits(std::string_view text, unsigned base) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    unsigned d = 0;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (d >= base) return std::nullopt;
    value = value * base + d;
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

[[noreturn]] void bad(std::string_view item, std::string_view why) {
  throw BadEnvironment("GRIMSAVER_FAULT: cannot read \"" + std::string(item) +
                       "\": " + std::string(why));
}

FaultItem parseItem(std::string_view item) {
  const auto at = item.find('@');
  if (at == std::string_view::npos || at == 0)
    bad(item, "expected CALL@N=CODE, primary@N=CODE, lost@N or busy@N");
  FaultItem f;
  const std::string_view call = item.substr(0, at);
  std::string_view rest = item.substr(at + 1);
  const auto eq = rest.find('=');
  const std::string_view count = rest.substr(0, eq);
  const bool shorthand = call == "lost" || call == "busy";

  if (shorthand) {
    if (eq != std::string_view::npos) bad(item, "lost@N and busy@N take no code");
    f.call = kPrimaryCopy;
    f.code = call == "lost" ? kSurfaceLost : kSurfaceBusy;
  } else {
    bool known = call == kPrimaryCopy;
    for (std::string_view c : kCalls) known = known || c == call;
    if (!known) bad(item, "no kit method \"" + std::string(call) + "\"");
    if (eq == std::string_view::npos) bad(item, "no result code after '='");
    const std::string_view code = rest.substr(eq + 1);
    const auto value = parseResultCode(code);
    if (!value) bad(item, "no result \"" + std::string(code) + "\"");
    if (*value == 0) bad(item, "0 is success, not a failure");
    f.call = call;
    f.code = *value;
  }
  const auto n = digits(count, 10);
  if (!n || *n == 0) bad(item, "the count must be a whole number from 1 to 4294967295");
  f.n = *n;
  return f;
}

}  // namespace

std::span<const std::string_view> faultCalls() {
  return kCalls;
}

std::optional<std::int32_t> parseResultCode(std::string_view text) {
  for (const ResultName& r : kResults) {
    if (r.name == text) return static_cast<std::int32_t>(r.bits);
  }
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const auto v = digits(text.substr(2), 16);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
  }
  const bool negative = !text.empty() && text.front() == '-';
  const auto v = digits(negative ? text.substr(1) : text, 10);
  if (!v) return std::nullopt;
  if (negative) {
    if (*v > 0x80000000u) return std::nullopt;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(*v));
  }
  return static_cast<std::int32_t>(*v);
}

FaultPlan FaultPlan::parse(std::string_view text) {
  FaultPlan plan;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const std::string_view item = trimBlanks(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    if (item.empty()) continue;
    FaultItem f = parseItem(item);
    if (plan.codeFor(f.call, f.n) != 0) continue;
    bool counted = false;
    for (const auto& c : plan.counts_) counted = counted || c.first == f.call;
    if (!counted && f.call != kPrimaryCopy) plan.counts_.emplace_back(f.call, 0);
    plan.items_.push_back(std::move(f));
  }
  return plan;
}

std::int32_t FaultPlan::takeSlow(std::string_view call) {
  for (auto& [name, count] : counts_) {
    if (name == call) return codeFor(call, ++count);
  }
  return 0;
}

std::int32_t FaultPlan::codeFor(std::string_view call, std::uint32_t n) const {
  for (const FaultItem& f : items_) {
    if (f.n == n && f.call == call) return f.code;
  }
  return 0;
}

}  // namespace device
