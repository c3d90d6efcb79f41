// Snapshots of the scene at the moments worth looking at, kept for people to open; the test
// checks that each shows what its moment promises.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "tests/scenario/scenario.h"

using scenario::Result;
using scenario::Session;

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

std::uint32_t bigEndian(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Reads the snapshots the headless device writes: 8-bit RGB rows without filters.
Picture readSnapshot(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  Picture p;
  std::vector<std::uint8_t> packed;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    std::uint32_t len = bigEndian(png, at);
    std::string type(png.begin() + at + 4, png.begin() + at + 8);
    if (type == "IHDR") {
      p.width = int(bigEndian(png, at + 8));
      p.height = int(bigEndian(png, at + 12));
    } else if (type == "IDAT") {
      packed.insert(packed.end(), png.begin() + at + 8, png.begin() + at + 8 + len);
    }
    at += 12 + len;
  }
  std::size_t stride = std::size_t(p.width) * 3 + 1;
  std::vector<std::uint8_t> raw(stride * p.height);
  uLongf size = raw.size();
  if (p.width <= 0 || uncompress(raw.data(), &size, packed.data(), packed.size()) != Z_OK ||
      size != raw.size()) {
    ADD_FAILURE() << "cannot read " << file;
    return {};
  }
  p.pixels.resize(std::size_t(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* row = &raw[y * stride];
    EXPECT_EQ(row[0], 0) << "filtered row " << y;
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* c = row + 1 + 3 * x;
      p.pixels[std::size_t(y) * p.width + x] = std::uint32_t{c[0]} << 16 | c[1] << 8 | c[2];
    }
  }
  return p;
}

double luma(std::uint32_t c) {
  return 0.299 * (c >> 16 & 255) + 0.587 * (c >> 8 & 255) + 0.114 * (c & 255);
}

struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

Area areaOf(const scenario::TraceLine& blt) {
  return {std::stoi(blt["dx"]), std::stoi(blt["dy"]), std::stoi(blt["dw"]), std::stoi(blt["dh"])};
}

std::filesystem::path snapshotFile(const std::string& name) {
  return std::filesystem::path(scenario::artefactsDir()) / (name + ".png");
}

// The moments of one run, found from its copies.
struct Moments {
  long flash = -1, eruption = -1, eruptionOver = -1, runner = -1;
  Area portal;
};

Moments findMoments(const Result& r) {
  Moments m;
  int runnerSteps = 0;
  std::vector<scenario::TraceLine> lava, portal;
  for (const auto& t : r.events("blt")) {
    std::string src = t["src"];
    if (m.flash < 0 && src == "litemask.BMP") m.flash = t.ms;
    if (src == "runner.BMP" && ++runnerSteps == 13) m.runner = t.ms;
    if (src == "lava.BMP") lava.push_back(t);
    if (src == "portal.BMP") portal.push_back(t);
  }
  // Frame 8: the fountain stands at its highest.
  for (const auto& t : lava) {
    if (t["sx"] == "512" && t["sy"] == "0") {
      m.eruption = t.ms;
      break;
    }
  }
  if (m.eruption < 0) return m;
  // Then the portal's cell of that pass again, once an eruption has ended (frame 27, then the
  // pool at rest) and none has begun: nothing covers the portal.
  std::string frame;
  for (const auto& t : portal) {
    if (t.ms == m.eruption) frame = t["sx"];
    m.portal = areaOf(t);
    if (frame.empty() || t.ms <= m.eruption || t["sx"] != frame) continue;
    auto next = std::find_if(lava.begin(), lava.end(), [&](const auto& l) { return l.ms >= t.ms; });
    std::size_t k = std::size_t(next - lava.begin());
    bool atRest = k >= 2 && (next == lava.end() || next->ms > t.ms) && lava[k - 1]["sx"] == "0" &&
                  lava[k - 1]["sy"] == "0" && lava[k - 2]["sy"] == "368";
    if (atRest) {
      m.eruptionOver = t.ms;
      break;
    }
  }
  return m;
}

TEST(Snapshots, FlashEruptionAndRunnerMidRun) {
  struct Case {
    const char* screen;
    const char* prefix;
  };
  const Case cases[] = {{"800x600", "scene-"}, {"1920x1080", "scene-1080-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    // A first run finds the moments; the run is deterministic, so a second one can stop there.
    Session probe;
    probe.env("GRIMSAVER_SCREEN", c.screen);
    probe.env("GRIMSAVER_TRACE_BLT", "1");
    probe.env("GRIMSAVER_TIME_LIMIT", "60000");
    Moments m = findMoments(probe.run({"/s"}));
    ASSERT_GE(m.flash, 0);
    ASSERT_GE(m.eruption, 0);
    ASSERT_GE(m.eruptionOver, 0);
    ASSERT_GE(m.runner, 0);

    std::string p = c.prefix;
    std::vector<std::pair<long, std::string>> shots = {{m.flash, p + "flash"},
                                                       {m.eruption, p + "eruption"},
                                                       {m.eruptionOver, p + "eruption-over"},
                                                       {m.runner, p + "runner"},
                                                       {59000, p + "later"}};
    // Commands run in the script's order, so the moments go in the order of time.
    std::sort(shots.begin(), shots.end());
    std::string script;
    for (const auto& [ms, name] : shots)
      script += "at " + std::to_string(ms) + "\nsnapshot " + name + "\n";
    Session s;
    s.env("GRIMSAVER_SCREEN", c.screen);
    s.env("GRIMSAVER_TIME_LIMIT", "60000");
    s.script(script);
    Result shot = s.run({"/s"});
    std::vector<std::string> names;
    for (const auto& t : shot.events("snapshot")) names.push_back(t["file"]);
    std::vector<std::string> want;
    for (const auto& shotAt : shots) want.push_back(shotAt.second + ".png");
    ASSERT_EQ(names, want);

    // The lava covers the portal's left part while the portal turns on: the portal must show
    // one whole picture, the same as when nothing covers it. Scaled, the two copies sample the
    // same still columns on grids of their own: a pixel may move by two, and the lava's grid
    // reaches past the portal's edge into the hall.
    Picture erupting = readSnapshot(snapshotFile(p + "eruption"));
    Picture over = readSnapshot(snapshotFile(p + "eruption-over"));
    ASSERT_FALSE(erupting.pixels.empty());
    ASSERT_FALSE(over.pixels.empty());
    const int slack = erupting.width == 800 ? 0 : 2;
    int differ = 0;
    for (int y = m.portal.y + slack; y < m.portal.y + m.portal.h - slack; ++y) {
      for (int x = m.portal.x + slack; x < m.portal.x + m.portal.w - slack; ++x) {
        bool found = false;
        for (int dy = -slack; dy <= slack; ++dy) {
          for (int dx = -slack; dx <= slack; ++dx)
            found |= erupting.at(x, y) == over.at(x + dx, y + dy);
        }
        differ += !found;
      }
    }
    EXPECT_EQ(differ, 0) << "portal pixels that differ";

    // The moon stays in the lit sky.
    Picture flash = readSnapshot(snapshotFile(p + "flash"));
    ASSERT_FALSE(flash.pixels.empty());
    int mx = int(548.5 * flash.width / 800), my = int(62.5 * flash.height / 600);
    EXPECT_GE(luma(flash.at(mx, my)), 150.0) << "moon at " << mx << "," << my;
  }
}

}  // namespace
