// The scene's schedule, pass by pass, as the trace of its copies shows it: the pacing, the
// lightning, the lava, the runner's teleports, and the start-up up to the frame loop's first
// copy. A change of any count or delay shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>

#include "tests/scenario/scenario.h"

using scenario::Result;
using scenario::Session;
using scenario::TraceLine;

namespace {

// One pass of the frame loop: what it did up to and with its copy to the screen. Pass 0 is the
// set-up up to the background's first copy.
struct Pass {
  long ms = 0;  // when its copy to the screen was made
  std::vector<TraceLine> blts;
  std::vector<TraceLine> events;  // everything else
  bool copies(const std::string& src) const {
    for (const auto& t : blts)
      if (t["src"] == src) return true;
    return false;
  }
  const TraceLine* blt(const std::string& src) const {
    for (const auto& t : blts)
      if (t["src"] == src) return &t;
    return nullptr;
  }
  bool plays(const std::string& wave) const {
    for (const auto& t : events)
      if (t.event == "sound.play" && std::filesystem::path(t["file"]).filename() == wave)
        return true;
    return false;
  }
};

// Cut at the copies to the screen, which are traced whether they reach it or not.
std::vector<Pass> passes(const Result& r) {
  std::vector<Pass> out(1);
  for (const auto& t : r.trace) {
    if (t.event == "blt") {
      out.back().blts.push_back(t);
      if (t["dst"] == "primary") {
        out.back().ms = t.ms;
        out.emplace_back();
      }
    } else if (t.event != "present") {
      out.back().events.push_back(t);
    }
  }
  out.pop_back();  // what followed the last copy
  return out;
}

Result saver(Session& s, long limitMs, const std::string& screen = "800x600") {
  s.env("GRIMSAVER_SCREEN", screen);
  s.env("GRIMSAVER_TRACE_BLT", "1");
  s.env("GRIMSAVER_TIME_LIMIT", std::to_string(limitMs));
  return s.run({"/s"});
}

void soundOn(Session& s) {
  for (const char* key : {"SoundEnabled", "Thunder", "SoundEffects"}) s.setting(key, "1");
  s.setting("BackgroundNoise", "0");
  s.setting("Volume", "4000");
}

// ---- pacing -------------------------------------------------------------------------------------

struct PacingCase {
  const char* name;
  std::string fault;
  std::vector<long> gaps;  // from each pass's copy to the next one's, from the first pass on
};

void PrintTo(const PacingCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<long> repeat(long value, int times) {
  return std::vector<long>(static_cast<std::size_t>(times), value);
}

template <class T>
std::vector<T> concat(std::initializer_list<std::vector<T>> parts) {
  std::vector<T> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<long> rising(long from, long to) {
  std::vector<long> out;
  for (long v = from; v <= to; ++v) out.push_back(v);
  return out;
}

// Every copy to the screen busy: each pass takes its 50 ms delay and the 50 ms pause, ten
// passes a second.
std::string everyCopyBusy() {
  std::string plan;
  for (int n = 1; n <= 400; ++n)
    plan += (n > 1 ? "," : "") + std::string("busy@") + std::to_string(n);
  return plan;
}

class Pacing : public testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, DelayFromTheFirstPass) {
  Session s;
  if (!GetParam().fault.empty()) s.env("GRIMSAVER_FAULT", GetParam().fault);
  Result r = saver(s, 12000);
  auto p = passes(r);
  const auto& want = GetParam().gaps;
  ASSERT_GT(p.size(), want.size() + 1);
  std::vector<long> gaps;
  for (std::size_t k = 1; k <= want.size(); ++k) gaps.push_back(p[k + 1].ms - p[k].ms);
  EXPECT_EQ(gaps, want);
  EXPECT_FALSE(r.has("msgbox"));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, Pacing,
    testing::Values(
        // 20 passes a second: the first measurement, a second after the first pass, finds the
        // rate above 12; from then on the delay grows by one each pass, up to 75.
        PacingCase{"AboveTwelveFromTheFirstMeasurement", "",
                   concat<long>({repeat(50, 21), rising(51, 75), repeat(75, 30)})},
        // Exactly 10 a second leaves the delay at 50 for good.
        PacingCase{"ExactlyTenKeepsTheDelay", everyCopyBusy(), repeat(100, 80)}),
    [](const testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

// The clock wraps to 0 three seconds into the run, while the passes are slow: every portal
// copy and every copy to the screen busy for the first 40 passes, 150 ms a pass, under 10 a
// second. The delay sinks by one a pass; once the passes are fast again only a true
// measurement across the wrap brings it back up to 75.
TEST(PacingAcrossTheWrap, SlowPassesLowerTheDelayAndAMeasurementAcrossTheWrapRaisesItAgain) {
  const std::string uptime = std::to_string((std::uint64_t{1} << 32) - 3000);
  constexpr int kSlowPasses = 40;
  std::string plan;
  {
    Session plain;
    plain.env("GRIMSAVER_UPTIME", uptime);
    Result r = saver(plain, 5000);
    // A copy's number in the plan is its place in the trace: failed copies are traced too.
    int n = 0, pass = 0;
    for (const auto& t : r.events("blt")) {
      ++n;
      if (t["dst"] == "primary" && ++pass > kSlowPasses) break;
      if (t["src"] == "portal.BMP") plan += "Blt@" + std::to_string(n) + "=DDERR_SURFACEBUSY,";
    }
    for (int copy = 2; copy <= kSlowPasses + 1; ++copy)
      plan += "busy@" + std::to_string(copy) + ",";
  }
  Session s;
  s.env("GRIMSAVER_UPTIME", uptime);
  s.env("GRIMSAVER_FAULT", plan);
  Result r = saver(s, 20000);
  EXPECT_FALSE(r.has("msgbox"));
  auto p = passes(r);
  ASSERT_GT(p.size(), 200u);
  std::vector<long> gaps;
  for (std::size_t k = 1; k + 1 < p.size(); ++k) gaps.push_back(p[k + 1].ms - p[k].ms);
  // 150 ms until the first measurement, then one less each pass.
  EXPECT_EQ(std::vector<long>(gaps.begin(), gaps.begin() + 10),
            (std::vector<long>{150, 150, 150, 150, 150, 150, 150, 149, 148, 147}));
  EXPECT_EQ(*std::min_element(gaps.begin(), gaps.end()), 20) << "the delay's floor";
  EXPECT_EQ(std::vector<long>(gaps.end() - 20, gaps.end()), repeat(75, 20))
      << "the delay came back up after the wrap";
}

// ---- lightning and lava
// ---------------------------------------------------------------------------

TEST(Schedule, LightningLightsAtThirtyAndTwentyFourAndDarkensAtTwentySixAndTwentyTwo) {
  // What each pass of a strike draws over the sky, by its offset from the strike's pass.
  const std::map<int, std::string> afterStrike = {
      {0, "light"}, {4, "sky"}, {6, "light"}, {8, "sky"}};
  Session s;
  soundOn(s);
  Result r = saver(s, 60000);
  auto p = passes(r);
  ASSERT_GT(p.size(), 600u);
  auto drawn = [&](std::size_t k) {
    const TraceLine* light = p[k].blt("litemask.BMP");
    const TraceLine* sky = p[k].blt("offscreen#2");
    EXPECT_FALSE(light && sky) << "pass " << k;
    if (light) {
      EXPECT_EQ((*light)["dx"] + "," + (*light)["dy"] + " " + (*light)["dw"] + "x" +
                    (*light)["dh"] + " " + (*light)["sw"] + "x" + (*light)["sh"] + " " +
                    (*light)["flags"],
                "0,0 703x278 703x278 16809984");
      return std::string("light");
    }
    if (sky) {
      EXPECT_EQ((*sky)["dw"] + "x" + (*sky)["dh"] + " " + (*sky)["sw"] + "x" + (*sky)["sh"] + " " +
                    (*sky)["flags"],
                "703x278 703x278 16777216");
      return std::string("sky");
    }
    return std::string();
  };
  std::vector<std::size_t> strikes;
  for (std::size_t k = 1; k < p.size(); ++k) {
    if (drawn(k) != "light") continue;
    strikes.push_back(k);
    EXPECT_TRUE(p[k].plays("thunder.wav")) << "pass " << k;
    for (int off = 1; off < 30 && k + off < p.size(); ++off) {
      auto it = afterStrike.find(off);
      EXPECT_EQ(drawn(k + off), it == afterStrike.end() ? "" : it->second)
          << "strike at pass " << k << ", offset " << off;
      EXPECT_FALSE(p[k + off].plays("thunder.wav"));
    }
    k += 29;
  }
  ASSERT_GE(strikes.size(), 3u);
  EXPECT_GE(strikes.front(), 21u) << "the count starts at 21";
}

TEST(Schedule, EruptionShowsTwentyEightFramesThenFrameZeroAgain) {
  Session s;
  Result r = saver(s, 60000);
  auto p = passes(r);
  std::vector<std::vector<int>> eruptions;
  bool inOne = false;
  for (std::size_t k = 1; k < p.size(); ++k) {
    const TraceLine* lava = p[k].blt("lava.BMP");
    if (!lava) {
      inOne = false;
      continue;
    }
    if (!inOne) eruptions.emplace_back();
    inOne = true;
    EXPECT_EQ((*lava)["dx"] + "," + (*lava)["dy"] + " " + (*lava)["dw"] + "x" + (*lava)["dh"],
              "566,298 64x184");
    eruptions.back().push_back(std::stoi((*lava)["sx"]) / 64 +
                               10 * (std::stoi((*lava)["sy"]) / 184));
  }
  std::vector<int> frames;
  for (int f = 0; f <= 27; ++f) frames.push_back(f);
  frames.push_back(0);
  ASSERT_GE(eruptions.size(), 2u);
  // The last one may be cut by the time limit.
  for (std::size_t e = 0; e + 1 < eruptions.size(); ++e) EXPECT_EQ(eruptions[e], frames) << e;
}

// ---- the runner's teleports ------------------------------------------------------------------

TEST(Schedule, RunnerTeleportsInAndFarAwayThirtyPassesLater) {
  // What each pass around a run shows and plays, by its offset from the runner's first picture.
  std::map<int, std::string> want = {{0, "telenear.wav, picture 23 wide"},
                                     {25, "picture 21 wide"},
                                     {26, "background put back, no picture"},
                                     {30, "telefar.wav"}};
  for (int off = 1; off <= 24; ++off) want[off] = "picture 45 wide";

  Session s;
  soundOn(s);
  Result r = saver(s, 60000);
  auto p = passes(r);
  std::size_t first = 0;
  for (std::size_t k = 1; k < p.size() && first == 0; ++k)
    if (p[k].copies("runner.BMP")) first = k;
  ASSERT_GE(first, 77u) << "the first wait is 75 to 500 passes, then one idle pass";
  ASSERT_LE(first, 502u);
  ASSERT_LT(first + 40, p.size());
  std::map<int, std::string> seen;
  for (int off = -10; off <= 40; ++off) {
    const Pass& pass = p[first + off];
    std::string what;
    for (const char* wave : {"telenear.wav", "telefar.wav"})
      if (pass.plays(wave)) what = wave;
    if (const TraceLine* t = pass.blt("runner.BMP")) {
      what += (what.empty() ? "" : ", ") + std::string("picture ") + (*t)["sw"] + " wide";
    } else if (pass.copies("offscreen#3")) {
      what += "background put back, no picture";
    }
    if (!what.empty()) seen[off] = what;
  }
  EXPECT_EQ(seen, want);
}

// ---- the start-up -----------------------------------------------------------------------------

struct StartCase {
  const char* name;
  std::map<std::string, std::string> settings;
  const char* screen;
  std::vector<std::string> trace;  // from start to the frame loop's first copy to the screen
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

// "MS event key=value ...", fields in name order; files by their name alone.
std::string line(const TraceLine& t) {
  std::string s = std::to_string(t.ms) + " " + t.event;
  for (const auto& [k, v] : t.fields)
    s += " " + k + "=" + (k == "file" ? std::filesystem::path(v).filename().string() : v);
  return s;
}

class StartUp : public testing::TestWithParam<StartCase> {};

TEST_P(StartUp, OneSequenceFromStartToTheFirstPass) {
  Session s;
  for (const auto& [k, v] : GetParam().settings) s.setting(k, v);
  Result r = saver(s, 2000, GetParam().screen);
  std::vector<std::string> got;
  int presents = 0;
  for (const auto& t : r.trace) {
    got.push_back(line(t));
    if (t.event == "present" && ++presents == 2) break;
  }
  EXPECT_EQ(got, GetParam().trace);
}

using Lines = std::vector<std::string>;

// The whole back buffer to the screen at (dx, dy).
std::string toScreen(int ms, int dx, int dy) {
  return std::to_string(ms) + " blt dh=600 dst=primary dw=800 dx=" + std::to_string(dx) +
         " dy=" + std::to_string(dy) + " flags=16777216 sh=600 src=offscreen#1 sw=800 sx=0 sy=0";
}

const Lines kSplash = {"0 form.load name=frmAboutBox", "0 form.show modal=0 name=frmAboutBox",
                       "0 cursor count=-1"};
const Lines kWindows = {"0 form.load name=frmScrnSavr", "0 form.show modal=0 name=frmScrnSavr",
                        "0 form.load name=frmBitmap"};
const std::string kSkyCopy =
    "0 blt dh=278 dst=offscreen#2 dw=703 dx=0 dy=0 flags=16777216 sh=278 src=offscreen#1 "
    "sw=703 sx=0 sy=0";
const std::string kFirstPortal =
    "0 blt dh=47 dst=offscreen#1 dw=31 dx=615 dy=367 flags=16777216 sh=47 src=portal.BMP sw=31 "
    "sx=31 sy=0";

std::vector<StartCase> startCases() {
  const Lines opened = {"0 sound.open file=thunder.wav",  "0 sound.open file=backgrnd.wav",
                        "0 sound.open file=scream.wav",   "0 sound.open file=shotgun.wav",
                        "0 sound.open file=telenear.wav", "0 sound.open file=telefar.wav"};
  return {
      {"Plain",
       {},
       "800x600",
       concat<std::string>(
           {{"0 start args=/s", "0 form.load name=frmSetup"},
            kSplash,
            kWindows,
            {toScreen(0, 0, 0), "0 present n=1", kSkyCopy, "0 form.unload name=frmAboutBox",
             kFirstPortal, toScreen(0, 0, 0), "0 present n=2"}})},
      {"ProtectedWithSound",
       {{"PWProtected", "1"},
        {"Password", "4225"},
        {"SoundEnabled", "1"},
        {"Thunder", "1"},
        {"BackgroundNoise", "1"},
        {"SoundEffects", "1"},
        {"Volume", "3000"}},
       "800x600",
       concat<std::string>(
           {{"0 start args=/s", "0 form.load name=frmSetup", "0 spi action=97 param=1"},
            kSplash,
            kWindows,
            {toScreen(0, 0, 0), "0 present n=1", kSkyCopy},
            opened,
            {"0 form.unload name=frmAboutBox", kFirstPortal,
             // The background's status poll moves the clock by a millisecond.
             "1 sound.play file=backgrnd.wav flags=1 volume=-1000", toScreen(1, 0, 0),
             "1 present n=2"}})},
      {"ForcedAt1024x768",
       {{"Force800x600", "1"}},
       "1024x768",
       concat<std::string>(
           {{"0 start args=/s", "0 form.load name=frmSetup"},
            kSplash,
            kWindows,
            {toScreen(0, 112, 84), "0 present n=1", kSkyCopy, "0 form.unload name=frmAboutBox",
             kFirstPortal, toScreen(0, 112, 84), "0 present n=2"}})},
  };
}

INSTANTIATE_TEST_SUITE_P(Runs, StartUp, testing::ValuesIn(startCases()),
                         [](const testing::TestParamInfo<StartCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
