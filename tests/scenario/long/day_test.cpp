// A whole day of the saver in virtual time, across the wrap of the millisecond clock: the pace
// holds and the memory does not grow.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/scenario/scenario.h"

#if defined(__SANITIZE_ADDRESS__)
#define GRIM_MEMORY_IS_MEASURED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRIM_MEMORY_IS_MEASURED 0
#endif
#endif
#ifndef GRIM_MEMORY_IS_MEASURED
#define GRIM_MEMORY_IS_MEASURED 1
#endif

using scenario::Result;
using scenario::Session;
using scenario::TraceLine;

namespace {

constexpr long kDayMs = 24L * 60 * 60 * 1000;

struct Watch {
  long presents = 0;
  long lastMs = -1;
  long settledAt = -1;  // the first copy after a gap of 75 ms: the delay has reached its top
  long shortest = 1L << 40, longest = 0;
  long boxes = 0, plays = 0;
};

Result day(long limitMs, Watch& w) {
  Session s;
  // The background loops all day and the thunder comes with every strike; a thunder still
  // sounding is polled twice before it starts again. (The teleports are left out: one in the
  // pass of a strike would make it a third poll.)
  for (const char* key : {"SoundEnabled", "Thunder", "BackgroundNoise"}) s.setting(key, "1");
  s.setting("SoundEffects", "0");
  s.setting("Volume", "2000");
  // Half a day before the clock wraps to 0.
  s.env("GRIMSAVER_UPTIME", std::to_string((std::uint64_t{1} << 32) - kDayMs / 2));
  s.env("GRIMSAVER_TIME_LIMIT", std::to_string(limitMs));
  s.onTrace([&w](const TraceLine& t) {
    if (t.event == "msgbox") ++w.boxes;
    if (t.event == "sound.play") ++w.plays;
    if (t.event != "present") return;
    ++w.presents;
    if (w.lastMs >= 0) {
      const long gap = t.ms - w.lastMs;
      if (w.settledAt < 0 && gap == 75) w.settledAt = t.ms;
      if (w.settledAt >= 0) {
        w.shortest = std::min(w.shortest, gap);
        w.longest = std::max(w.longest, gap);
      }
    }
    w.lastMs = t.ms;
  });
  return s.run({"/s"});
}

TEST(Day, PaceAndMemoryHoldAcrossTheClocksWrap) {
  Watch first;
  Result tenMinutes = day(10L * 60 * 1000, first);
  ASSERT_EQ(tenMinutes.exitCode, 0) << tenMinutes.stderrText;

  Watch w;
  Result r = day(kDayMs, w);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(w.boxes, 0);
  EXPECT_GT(w.plays, 1000) << "thunder all day";
  // The delay reaches 75 ms within the first seconds and stays there; each poll of a sound's
  // status costs a millisecond.
  EXPECT_GE(w.settledAt, 0);
  EXPECT_LT(w.settledAt, 5000);
  EXPECT_EQ(w.shortest, 75);
  EXPECT_LE(w.longest, 77);
  EXPECT_GT(w.lastMs, kDayMs - 100) << "it ran to the end of the day";
  EXPECT_GT(w.presents, kDayMs / 78);
#if GRIM_MEMORY_IS_MEASURED
  // A leak of a few bytes a pass would show here: more than a million passes in a day.
  EXPECT_LT(r.maxRssKb, tenMinutes.maxRssKb + 4096)
      << "ten minutes: " << tenMinutes.maxRssKb << " kB, a day: " << r.maxRssKb << " kB";
#endif
}

}  // namespace
