#include "runtime/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "runtime/error.h"
#include "tests/support/run_time_error.h"

namespace rt {
namespace {

using testsupport::errorOf;

struct RoundCase {
  double input;
  std::int32_t expected;  // ignored when overflow
  bool overflow;
};

TEST(Numbers, DoubleToInt16RoundsHalvesToEvenAndChecksRange) {
  const RoundCase cases[] = {
      {0.5, 0, false},           {1.5, 2, false},     {2.5, 2, false},         {3.5, 4, false},
      {-0.5, 0, false},          {-1.5, -2, false},   {-2.5, -2, false},       {2.4999, 2, false},
      {2.5001, 3, false},        {-0.4, 0, false},    {32767.4, 32767, false}, {32767.5, 0, true},
      {-32768.5, -32768, false}, {-32768.6, 0, true}, {1e10, 0, true},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.input);
    if (c.overflow) {
      EXPECT_EQ(errorOf([&] { toInt16(c.input); }), kErrOverflow);
    } else {
      EXPECT_EQ(toInt16(c.input), c.expected);
    }
  }
}

TEST(Numbers, DoubleToInt32RoundsHalvesToEvenAndChecksRange) {
  const RoundCase cases[] = {
      {2147483646.5, 2147483646, false}, {2147483647.4, 2147483647, false},
      {2147483647.5, 0, true},           {-2147483648.5, -2147483647 - 1, false},
      {-2147483649.0, 0, true},          {40000.5, 40000, false},
      {-40001.5, -40002, false},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.input);
    if (c.overflow) {
      EXPECT_EQ(errorOf([&] { toInt32(c.input); }), kErrOverflow);
    } else {
      EXPECT_EQ(toInt32(c.input), c.expected);
    }
  }
}

TEST(Numbers, FloatInputsRoundInSinglePrecision) {
  EXPECT_EQ(toInt16(0.5f), 0);
  EXPECT_EQ(toInt16(1.5f), 2);
  EXPECT_EQ(toInt16(-2.5f), -2);
  EXPECT_EQ(toInt16(32767.0f), 32767);
  EXPECT_EQ(errorOf([] { toInt16(32767.5f); }), kErrOverflow);
  EXPECT_EQ(toInt16(-32768.5f), -32768);
  // 50 * r + 0 with the largest r below 1 rounds to the top bound.
  float r = 16777215.0f / 16777216.0f;
  EXPECT_EQ(toInt16(50.0f * r + 0.0f), 50);
  // Beyond 2^24 every float is whole; 2^31 itself is out of range.
  EXPECT_EQ(toInt32(16777217.0f), 16777216);
  EXPECT_EQ(toInt32(2147483520.0f), 2147483520);
  EXPECT_EQ(errorOf([] { toInt32(2147483648.0f); }), kErrOverflow);
  EXPECT_EQ(toInt32(-2147483648.0f), std::numeric_limits<std::int32_t>::min());
}

TEST(Numbers, NaNAndInfinityOverflow) {
  const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double v : bad) {
    EXPECT_EQ(errorOf([&] { toInt16(v); }), kErrOverflow);
    EXPECT_EQ(errorOf([&] { toInt32(v); }), kErrOverflow);
    EXPECT_EQ(errorOf([&] { toInt16(static_cast<float>(v)); }), kErrOverflow);
    EXPECT_EQ(errorOf([&] { toInt32(static_cast<float>(v)); }), kErrOverflow);
  }
}

TEST(Numbers, OverflowCarriesTheStandardText) {
  try {
    toInt16(40000.0);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 6);
    EXPECT_EQ(e.description(), "Overflow");
  }
}

TEST(Numbers, CheckedArithmetic16) {
  using Op = std::function<std::int16_t(std::int16_t, std::int16_t)>;
  struct Case {
    const char* name;
    Op op;
    std::int16_t a, b;
    std::int32_t expected;  // outside the 16-bit range means overflow
  };
  const Case cases[] = {
      {"add", addI16, 32766, 1, 32767},    {"add", addI16, 32767, 1, 32768},
      {"add", addI16, -32768, -1, -32769}, {"add", addI16, -32768, 32767, -1},
      {"sub", subI16, 500, 75, 425},       {"sub", subI16, -32768, 1, -32769},
      {"sub", subI16, 0, -32768, 32768},   {"sub", subI16, -1, 32767, -32768},
      {"mul", mulI16, 181, 181, 32761},    {"mul", mulI16, 182, 181, 32942},
      {"mul", mulI16, -32768, 1, -32768},  {"mul", mulI16, -32768, -1, 32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.a << " " << c.b);
    if (c.expected < -32768 || c.expected > 32767) {
      EXPECT_EQ(errorOf([&] { c.op(c.a, c.b); }), kErrOverflow);
    } else {
      EXPECT_EQ(c.op(c.a, c.b), c.expected);
    }
  }
}

TEST(Numbers, CheckedArithmetic32) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(addI32(kMax - 1, 1), kMax);
  EXPECT_EQ(errorOf([&] { addI32(kMax, 1); }), kErrOverflow);
  EXPECT_EQ(errorOf([&] { addI32(kMin, -1); }), kErrOverflow);
  EXPECT_EQ(subI32(kMin + 1, 1), kMin);
  EXPECT_EQ(errorOf([&] { subI32(0, kMin); }), kErrOverflow);
  EXPECT_EQ(mulI32(65025, 210), 13655250);
  EXPECT_EQ(errorOf([&] { mulI32(65536, 32768); }), kErrOverflow);
  EXPECT_EQ(errorOf([&] { mulI32(kMin, -1); }), kErrOverflow);
  EXPECT_EQ(mulI32(-65536, 32768), kMin);
}

TEST(Numbers, NarrowingChecksTheRange) {
  EXPECT_EQ(checkedInt16(-32768), -32768);
  EXPECT_EQ(errorOf([] { checkedInt16(32768); }), kErrOverflow);
  EXPECT_EQ(checkedInt32(2147483647), 2147483647);
  EXPECT_EQ(errorOf([] { checkedInt32(2147483648LL); }), kErrOverflow);
  EXPECT_EQ(errorOf([] { checkedInt32(-2147483649LL); }), kErrOverflow);
}

}  // namespace
}  // namespace rt
