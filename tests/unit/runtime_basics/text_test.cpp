#include "runtime/text.h"

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "tests/support/run_time_error.h"

namespace rt {
namespace {

using testsupport::errorOf;

TEST(Val, ReadsTheNumberATextBeginsWith) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {" 12abc", 12},     {"2.5", 2.5},       {"3.5", 3.5},       {"-20", -20},  {"+7", 7},
      {"1 2 3", 123},     {"\t- 3", -3},      {"&HFF", 255},      {"&hff", 255}, {"&HFFFF", -1},
      {"&H8000", -32768}, {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&O17", 15},  {"&o18", 1},
      {"&H", 0},          {"&", 0},           {"abc", 0},         {"", 0},       {"   ", 0},
      {".", 0},           {"-", 0},           {"--5", 0},         {"1e3", 1000}, {"1E+3", 1000},
      {"1d2", 100},       {"1e-2", 0.01},     {"12e2x", 1200},    {"1e", 1},     {"1e+", 1},
      {"7ex", 7},         {"1.5.3", 1.5},     {".5", 0.5},        {"5.", 5},     {"5000", 5000},
      {"4000\r\n", 4000}, {"2,5", 2},         {"99999", 99999},   {"1e-400", 0}, {"0e999", 0},
      {"00012", 12},      {"1 e 2", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(val(c.text), c.expected);
  }
}

TEST(Val, HugeNumbersOverflow) {
  EXPECT_EQ(errorOf([] { val("1e400"); }), kErrOverflow);
  EXPECT_EQ(errorOf([] { val("&H100000000"); }), kErrOverflow);
}

TEST(Format, Patterns) {
  struct Case {
    double value;
    const char* pattern;
    const char* expected;
  };
  const Case cases[] = {
      {0, "#0.", "0."},        {5, "#0.", "5."},
      {12, "#0.", "12."},      {123, "#0.", "123."},
      {0.5, "#0.", "1."},      {1.49, "#0.", "1."},
      {9, "00.", "09."},       {0, "00.", "00."},
      {99.5, "00.", "100."},   {82, "0000", "0082"},
      {0, "0000", "0000"},     {12345, "0000", "12345"},
      {2.5, "0000", "0003"},   {3.5, "0000", "0004"},
      {-2.5, "0000", "-0003"}, {-0.4, "0", "0"},
      {9.5, "0", "10"},        {0, "#", ""},
      {5, "#.##", "5."},       {1.5, "0.0#", "1.5"},
      {1.25, "0.0#", "1.25"},  {2.675, "0.00", "2.68"},
      {1.005, "0.00", "1.01"}, {0.04, ".0", ".0"},
      {0.05, ".0", ".1"},      {1e15, "0", "1000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.pattern);
    EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected);
  }
}

TEST(Format, VersionTextIsBuiltFromThreePatterns) {
  EXPECT_EQ(formatNumber(0, "#0.") + formatNumber(9, "00.") + formatNumber(82, "0000"),
            "0.09.0082");
}

TEST(Format, UnknownPatternCharactersAreRejected) {
  EXPECT_EQ(errorOf([] { formatNumber(1, "0,0"); }), kErrInvalidCall);
  EXPECT_EQ(errorOf([] { formatNumber(1, "0..0"); }), kErrInvalidCall);
}

TEST(Text, DecimalText) {
  EXPECT_EQ(decimalText(-12), "-12");
  EXPECT_EQ(decimalText(0), "0");
  EXPECT_EQ(decimalText(4000), "4000");
  EXPECT_EQ(decimalText(-2147483647 - 1), "-2147483648");
}

TEST(Text, InStrIgnoresAsciiCase) {
  struct Case {
    const char* haystack;
    const char* needle;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"/S", "/s", 1},
      {"foo /c:1234", "/C", 5},
      {"abc", "d", 0},
      {"", "a", 0},
      {"", "", 0},
      {"abc", "", 1},
      {"ab", "abc", 0},
      {"aXbxc", "XC", 4},
      {"\xC9t\xE9", "\xE9", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.haystack << " / " << c.needle);
    EXPECT_EQ(inStr(c.haystack, c.needle), c.expected);
  }
  // Only ASCII letters fold: É and é stay different.
  EXPECT_EQ(inStr("\xC9", "\xE9"), 0);
}

TEST(Text, CharacterCodes) {
  EXPECT_EQ(asc("A"), 65);
  EXPECT_EQ(asc("\xFF"), 255);
  EXPECT_EQ(asc(std::string_view("\0x", 2)), 0);
  EXPECT_EQ(errorOf([] { asc(""); }), kErrInvalidCall);
  EXPECT_EQ(chr(13), "\r");
  EXPECT_EQ(chr(255), "\xFF");
  EXPECT_EQ(chr(0), std::string(1, '\0'));
  EXPECT_EQ(errorOf([] { chr(256); }), kErrInvalidCall);
  EXPECT_EQ(errorOf([] { chr(-1); }), kErrInvalidCall);
  EXPECT_EQ(len(""), 0);
  EXPECT_EQ(len("\xE9t\xE9"), 3);
}

TEST(Text, Mid) {
  EXPECT_EQ(mid("Hello", 1, 1), "H");
  EXPECT_EQ(mid("Hello", 5, 1), "o");
  EXPECT_EQ(mid("Hello", 6, 1), "");
  EXPECT_EQ(mid("Hello", 2), "ello");
  EXPECT_EQ(mid("Hello", 4, 10), "lo");
  EXPECT_EQ(errorOf([] { mid("Hello", 0, 1); }), kErrInvalidCall);
}

TEST(Text, Utf8ToAnsi) {
  struct Case {
    const char* utf8;
    const char* ansi;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xE9"},          // é
      {"\xE2\x82\xAC", "\x80"},            // €
      {"\xE2\x80\x9C", "\x93"},            // left double quote
      {"\xC5\xB8", "\x9F"},                // Ÿ
      {"\xC2\x81", "\x81"},                // undefined in 1252, kept as its C1 code
      {"\xC4\x80", "?"},                   // Ā: not in the code page
      {"\xE4\xB8\xAD\xE6\x96\x87", "??"},  // two CJK characters
      {"\xF0\x9F\x98\x80x", "?x"},         // one character beyond the BMP
      {"\xC2\x80", "?"},                   // U+0080 has no 1252 byte
      {"a\xFF"
       "b",
       "a?b"},                  // a byte that starts nothing
      {"\xC3(", "?("},          // truncated sequence
      {"\xE2\x82", "?"},        // truncated at the end
      {"\xC0\xAF", "??"},       // overlong form
      {"\xED\xA0\x80", "???"},  // encoded surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8ToAnsi(c.utf8), c.ansi);
  }
}

TEST(Text, EveryAnsiByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = ansiToUtf8(all);
  EXPECT_EQ(utf8ToAnsi(utf8), all);
  EXPECT_EQ(ansiToUtf8("\x80\xE9"), "\xE2\x82\xAC\xC3\xA9");
}

}  // namespace
}  // namespace rt
