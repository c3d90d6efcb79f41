// The kit faults a run injects (GRIMSAVER_FAULT): the nth call of a kit method, counted from 1
// over the whole run, fails with a result code as if the kit had returned it. The plan is the
// same on every device, so the device base holds it and the kit asks it by the method's name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace device {

// The count of copies to the primary surface, as "primary@N", "lost@N" and "busy@N" name it.
inline constexpr std::string_view kPrimaryCopy = "primary";

inline constexpr std::int32_t kSurfaceLost = static_cast<std::int32_t>(0x887601C2u);
inline constexpr std::int32_t kSurfaceBusy = static_cast<std::int32_t>(0x887601AEu);

// A GRIMSAVER_* value that cannot be read; the run ends before it starts.
class BadEnvironment : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FaultItem {
  std::string call;  // a kit method's name, or kPrimaryCopy
  std::uint32_t n = 0;
  std::int32_t code = 0;
};

class FaultPlan {
 public:
  FaultPlan() = default;

  // Items joined by ','; blanks around an item and empty items are passed over. When two
  // items name the same call and count the first one wins. Throws BadEnvironment naming the
  // first item that cannot be read.
  static FaultPlan parse(std::string_view text);

  // Counts one call of the kit method; 0, or the code this call must fail with.
  std::int32_t take(std::string_view call) {
    if (items_.empty()) return 0;
    return takeSlow(call);
  }
  // 0, or the code the nth copy to the primary surface must fail with; the kit counts them.
  std::int32_t primaryCopy(std::uint32_t n) const { return codeFor(kPrimaryCopy, n); }

  const std::vector<FaultItem>& items() const { return items_; }

 private:
  std::int32_t takeSlow(std::string_view call);
  std::int32_t codeFor(std::string_view call, std::uint32_t n) const;

  std::vector<FaultItem> items_;
  // Calls counted so far, only for the methods the items name.
  std::vector<std::pair<std::string, std::uint32_t>> counts_;
};

// The kit methods an item may name, as the program calls them.
std::span<const std::string_view> faultCalls();

// A result's name (DDERR_SURFACELOST, E_FAIL, ...) or a number, decimal (a minus sign allowed)
// or 0x hexadecimal, within 32 bits; nullopt when it is none of these.
std::optional<std::int32_t> parseResultCode(std::string_view text);

}  // namespace device
