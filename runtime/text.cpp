#include "runtime/text.h"

#include "device/cp1252.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/error.h"

namespace rt {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char foldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Walks a text the way Val does: blanks between characters do not count.
class ValCursor {
 public:
  explicit ValCursor(std::string_view text) : text_(text) { skipBlanks(); }
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  void advance() {
    ++pos_;
    skipBlanks();
  }
  std::size_t position() const { return pos_; }
  void reset(std::size_t pos) { pos_ = pos; }

 private:
  void skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

int digitValue(char c) {
  c = foldAscii(c);
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// "&H" and "&O" integers read as the 16-bit, else 32-bit, signed number of their bits.
double radixVal(ValCursor& cursor, int radix) {
  std::uint64_t value = 0;
  while (digitValue(cursor.peek()) < radix) {
    value = value * radix + digitValue(cursor.peek());
    if (value > 0xFFFFFFFFu) raise(kErrOverflow);
    cursor.advance();
  }
  if (value <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// "&H" or "&O" and the integer after it; any other "&" reads as 0.
double prefixedVal(ValCursor& cursor) {
  std::size_t start = cursor.position();
  cursor.advance();
  char kind = foldAscii(cursor.peek());
  if (kind == 'H' || kind == 'O') {
    cursor.advance();
    return radixVal(cursor, kind == 'H' ? 16 : 8);
  }
  cursor.reset(start);
  return 0;
}

// A sign, if there is one; true for minus.
bool readSign(ValCursor& cursor) {
  bool negative = false;
  if (cursor.peek() == '+' || cursor.peek() == '-') {
    negative = cursor.peek() == '-';
    cursor.advance();
  }
  return negative;
}

// The digits of the mantissa and at most one point; empty when there is no digit.
std::string readMantissa(ValCursor& cursor) {
  std::string mantissa;
  bool point = false;
  bool anyDigit = false;
  for (;;) {
    char c = cursor.peek();
    if (isDigit(c)) {
      mantissa += c;
      anyDigit = true;
    } else if (c == '.' && !point) {
      mantissa += c;
      point = true;
    } else {
      break;
    }
    cursor.advance();
  }
  return anyDigit ? mantissa : std::string();
}

// The exponent after E or D counts only when at least one digit follows the letter (and its
// sign); else 0, and the cursor stays before the letter.
std::int64_t readExponent(ValCursor& cursor) {
  std::int64_t exponent = 0;
  char letter = foldAscii(cursor.peek());
  if (letter != 'E' && letter != 'D') return 0;
  std::size_t before = cursor.position();
  cursor.advance();
  bool expNegative = readSign(cursor);
  if (!isDigit(cursor.peek())) {
    cursor.reset(before);
    return 0;
  }
  while (isDigit(cursor.peek())) {
    if (exponent < 100000) exponent = exponent * 10 + (cursor.peek() - '0');
    cursor.advance();
  }
  return expNegative ? -exponent : exponent;
}

// A number beyond a double's range: too small reads as 0; too large is an overflow.
double outOfRange(const std::string& mantissa, std::int64_t exponent) {
  std::size_t firstSignificant = mantissa.find_first_not_of("0.");
  if (firstSignificant == std::string::npos) return 0;
  std::size_t pointAt = mantissa.find('.');
  if (pointAt == std::string::npos) pointAt = mantissa.size();
  std::int64_t magnitude =
      exponent + static_cast<std::int64_t>(pointAt) - static_cast<std::int64_t>(firstSignificant);
  if (magnitude > 0) raise(kErrOverflow);
  return 0;
}

}  // namespace

double val(std::string_view text) {
  ValCursor cursor(text);
  if (cursor.peek() == '&') return prefixedVal(cursor);
  bool negative = readSign(cursor);
  std::string mantissa = readMantissa(cursor);
  if (mantissa.empty()) return 0;
  std::int64_t exponent = readExponent(cursor);
  std::string number = mantissa + "e" + std::to_string(exponent);
  double result = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), result);
  if (ec == std::errc::result_out_of_range) return outOfRange(mantissa, exponent);
  return negative ? -result : result;
}

std::string decimalText(std::int64_t value) {
  return std::to_string(value);
}

namespace {

// A number as decimal digits on either side of its point.
struct Decimal {
  std::string whole;
  std::string fraction;
};

// Fifteen significant digits of |value|, as the run time formats a double, around the point.
Decimal decimalDigits(double value) {
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                 std::chars_format::scientific, 14);
  std::string_view sci(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  std::size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos)) {
    if (isDigit(c)) digits += c;
  }
  int exponent = 0;
  std::string_view expText = sci.substr(ePos + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

  Decimal d;
  int intCount = exponent + 1;
  if (intCount <= 0) {
    d.fraction = std::string(static_cast<std::size_t>(-intCount), '0') + digits;
  } else if (static_cast<std::size_t>(intCount) >= digits.size()) {
    d.whole = digits + std::string(static_cast<std::size_t>(intCount) - digits.size(), '0');
  } else {
    d.whole = digits.substr(0, static_cast<std::size_t>(intCount));
    d.fraction = digits.substr(static_cast<std::size_t>(intCount));
  }
  return d;
}

// Rounded to fracCount decimals, halves away from zero.
void roundTo(Decimal& d, std::size_t fracCount) {
  bool roundUp = d.fraction.size() > fracCount && d.fraction[fracCount] >= '5';
  d.fraction.resize(fracCount, '0');
  if (!roundUp) return;
  std::string all = d.whole + d.fraction;
  std::size_t i = all.size();
  while (i > 0 && all[i - 1] == '9') all[--i] = '0';
  if (i == 0) {
    all.insert(all.begin(), '1');
  } else {
    ++all[i - 1];
  }
  d.whole = all.substr(0, all.size() - fracCount);
  d.fraction = all.substr(all.size() - fracCount);
}

// As many digits on each side as the pattern's '0's require, and no more zeros than that.
void fitToPattern(Decimal& d, std::string_view intPattern, std::string_view fracPattern) {
  std::size_t firstNonZero = d.whole.find_first_not_of('0');
  d.whole = firstNonZero == std::string::npos ? std::string() : d.whole.substr(firstNonZero);
  std::size_t firstZero = intPattern.find('0');
  std::size_t mandatoryWhole =
      firstZero == std::string_view::npos ? 0 : intPattern.size() - firstZero;
  if (d.whole.size() < mandatoryWhole) d.whole.insert(0, mandatoryWhole - d.whole.size(), '0');

  std::size_t lastZero = fracPattern.rfind('0');
  std::size_t mandatoryFrac = lastZero == std::string_view::npos ? 0 : lastZero + 1;
  while (d.fraction.size() > mandatoryFrac && d.fraction.back() == '0') d.fraction.pop_back();
}

}  // namespace

std::string formatNumber(double value, std::string_view pattern) {
  std::size_t pointAt = pattern.find('.');
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '0' && c != '#' && !(c == '.' && i == pointAt)) raise(kErrInvalidCall);
  }
  if (!std::isfinite(value)) raise(kErrOverflow);
  std::string_view intPattern = pattern.substr(0, pointAt);
  std::string_view fracPattern =
      pointAt == std::string_view::npos ? std::string_view() : pattern.substr(pointAt + 1);

  Decimal d = decimalDigits(value);
  roundTo(d, fracPattern.size());
  fitToPattern(d, intPattern, fracPattern);
  bool nonZero = (d.whole + d.fraction).find_first_not_of('0') != std::string::npos;
  std::string result = value < 0 && nonZero ? "-" : "";
  result += d.whole;
  if (pointAt != std::string_view::npos) result += '.';
  result += d.fraction;
  return result;
}

std::int32_t inStr(std::string_view haystack, std::string_view needle) {
  if (haystack.empty()) return 0;
  if (needle.empty()) return 1;
  if (needle.size() > haystack.size()) return 0;
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    std::size_t j = 0;
    while (j < needle.size() && foldAscii(haystack[i + j]) == foldAscii(needle[j])) ++j;
    if (j == needle.size()) return static_cast<std::int32_t>(i + 1);
  }
  return 0;
}

std::int32_t asc(std::string_view text) {
  if (text.empty()) raise(kErrInvalidCall);
  return static_cast<unsigned char>(text.front());
}

std::string chr(std::int32_t code) {
  if (code < 0 || code > 255) raise(kErrInvalidCall);
  return std::string(1, static_cast<char>(code));
}

std::int32_t len(std::string_view text) {
  return static_cast<std::int32_t>(text.size());
}

std::string mid(std::string_view text, std::int32_t start, std::int32_t length) {
  if (start < 1) raise(kErrInvalidCall);
  auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return {};
  return std::string(
      text.substr(from, length < 0 ? std::string_view::npos : static_cast<std::size_t>(length)));
}

namespace {

// Code points of the bytes 0x80..0x9F; the five undefined ones keep their C1 code.
constexpr std::array<char32_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// The device layer owns the code page, so text means the same at every edge of the program.
std::string utf8ToAnsi(std::string_view utf8) {
  return device::utf8ToCp1252(utf8);
}

std::string ansiToUtf8(std::string_view ansi) {
  return device::cp1252ToUtf8(ansi);
}

}  // namespace rt
