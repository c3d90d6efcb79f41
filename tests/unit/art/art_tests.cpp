#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "assets/art/background.h"
#include "assets/art/bmp.h"
#include "assets/art/generate.h"
#include "assets/art/palette.h"

namespace grim_art {
namespace {

// A minimal reader for the files we write, so the tests look at the bytes a loader sees.
struct Decoded {
  int width = 0, height = 0, bits = 0;
  std::uint32_t fileSize = 0, colours = 0;
  Image8 pixels;  // 8-bit files only
};

std::uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

Decoded decode(const Bytes& b) {
  Decoded d;
  EXPECT_GE(b.size(), 54u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  d.fileSize = le32(b, 2);
  std::uint32_t offset = le32(b, 10);
  d.width = int(le32(b, 18));
  d.height = int(le32(b, 22));
  d.bits = b[28] | (b[29] << 8);
  EXPECT_EQ(le32(b, 30), 0u) << "compressed";
  d.colours = le32(b, 46);
  if (d.bits == 8) {
    int stride = (d.width + 3) & ~3;
    d.pixels = Image8(d.width, d.height);
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x)
        d.pixels.at(x, y) = b[offset + std::size_t(d.height - 1 - y) * stride + x];
    }
  }
  return d;
}

}  // namespace

// Pictures print as their size; gtest's byte dump of one says nothing.
void PrintTo(const Image8& i, std::ostream* os) {
  *os << i.width << " x " << i.height << " picture";
}

namespace {

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tests look at what ships: the sheets the build wrote and the background built into the
// program. One test draws everything again and compares.
class Art : public ::testing::Test {
 protected:
  struct Shipped {
    std::vector<OutputFile> files;  // in the order of kSheets
    std::vector<Image8> sheets;
    Bytes backgroundBmp;
    Image8 background;
  };
  static void SetUpTestSuite() {
    shipped_ = new Shipped;
    for (const SheetLayout& s : kSheets) {
      Bytes b = readFile(std::string(GRIM_SHARE_DIR) + "/" + s.fileName);
      shipped_->sheets.push_back(b.size() > 54 ? decode(b).pixels : Image8());
      shipped_->files.push_back({s.fileName, std::move(b)});
    }
    shipped_->backgroundBmp.assign(kBackgroundBmp, kBackgroundBmp + kBackgroundBmpSize);
    shipped_->background = decode(shipped_->backgroundBmp).pixels;
  }
  static void TearDownTestSuite() { delete shipped_; }
  static const Image8& background() { return shipped_->background; }
  static const Image8& sheet(Sheet s) {
    for (std::size_t k = 0; k < kSheets.size(); ++k) {
      if (kSheets[k].sheet == s) return shipped_->sheets[k];
    }
    return shipped_->sheets[0];
  }
  static Image8 cell(const SheetLayout& s, int frame) {
    Rect r = cellRect(s, frame);
    return sheet(s.sheet).crop(r.x, r.y, r.w, r.h);
  }
  static Shipped* shipped_;
};
Art::Shipped* Art::shipped_ = nullptr;

TEST_F(Art, SheetFilesHaveTheirNamesSizesAndDepth) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {
      {"RFlame.BMP", 520, 133},  {"LFlame.BMP", 115, 29},    {"RTorch.BMP", 25, 25},
      {"LTorch.BMP", 35, 18},    {"litemask.BMP", 703, 278}, {"lava.BMP", 640, 552},
      {"lftsouls.BMP", 492, 82}, {"righsoul.BMP", 324, 172}, {"portal.BMP", 310, 47},
      {"runner.BMP", 225, 55},
  };
  ASSERT_EQ(shipped_->files.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const OutputFile& f = shipped_->files[i];
    EXPECT_EQ(f.name, cases[i].name);
    Decoded d = decode(f.bytes);
    EXPECT_EQ(d.width, cases[i].width);
    EXPECT_EQ(d.height, cases[i].height);
    EXPECT_EQ(d.bits, 8);
    EXPECT_EQ(d.colours, 256u);
    EXPECT_EQ(d.fileSize, f.bytes.size());
    EXPECT_EQ(std::size_t(14 + 40 + 1024 + ((d.width + 3) & ~3) * d.height), f.bytes.size());
  }
}

TEST_F(Art, BackgroundIsAnEightBitPictureOfTheHall) {
  const Bytes& bmp = shipped_->backgroundBmp;
  EXPECT_EQ(bmp.size(), 481078u);
  Decoded d = decode(bmp);
  EXPECT_EQ(d.width, 800);
  EXPECT_EQ(d.height, 600);
  EXPECT_EQ(d.bits, 8);
  EXPECT_EQ(d.colours, 256u);
  EXPECT_EQ(d.fileSize, bmp.size());
}

// The build ran the generator in a process of its own; drawing again here must give the same
// bytes, and so must the picture built into the program.
TEST_F(Art, DrawingAgainGivesTheBytesTheBuildShipped) {
  Artwork again = drawArtwork();
  EXPECT_TRUE(backgroundFile(again) == shipped_->backgroundBmp);
  std::vector<OutputFile> files = sheetFiles(again);
  ASSERT_EQ(files.size(), shipped_->files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].name, shipped_->files[i].name);
    EXPECT_TRUE(files[i].bytes == shipped_->files[i].bytes) << files[i].name;
  }
}

// A cell copied without a colour key replaces its rectangle whole: its edge must be the hall
// around it, or the frame would show a seam.
TEST_F(Art, OpaqueCellsJoinTheBackgroundWithoutASeam) {
  for (const SheetLayout& s : kSheets) {
    if (s.colourKeyed) continue;
    for (int f = 0; f < s.columns * s.rows; ++f) {
      Image8 c = cell(s, f);
      int mismatches = 0;
      for (int y = 0; y < s.cellHeight; ++y) {
        for (int x = 0; x < s.cellWidth; ++x) {
          bool edge = x == 0 || y == 0 || x == s.cellWidth - 1 || y == s.cellHeight - 1;
          if (edge && c.at(x, y) != background().at(s.sceneX + x, s.sceneY + y)) ++mismatches;
        }
      }
      EXPECT_EQ(mismatches, 0) << s.fileName << " cell " << f;
    }
  }
}

// Where two opaque elements overlap and advance on different passes, both must show the same
// thing in the shared rectangle, the hall; the later copy would otherwise tear the earlier.
TEST_F(Art, OverlappingCellsLeaveTheSharedPartAlone) {
  struct Case {
    Sheet a, b;
  };
  const Case cases[] = {{Sheet::RFlame, Sheet::RightSoul}, {Sheet::Portal, Sheet::Lava}};
  for (const Case& pair : cases) {
    for (Sheet one : {pair.a, pair.b}) {
      const SheetLayout& s = layoutOf(one);
      Rect o = sceneRect(layoutOf(one == pair.a ? pair.b : pair.a));
      for (int f = 0; f < s.frames; ++f) {
        Image8 c = cell(s, f);
        int shared = 0, mismatches = 0;
        for (int y = 0; y < s.cellHeight; ++y) {
          for (int x = 0; x < s.cellWidth; ++x) {
            int sx = s.sceneX + x, sy = s.sceneY + y;
            if (!o.contains(sx, sy)) continue;
            ++shared;
            if (c.at(x, y) != background().at(sx, sy)) ++mismatches;
          }
        }
        EXPECT_GT(shared, 0) << s.fileName;
        EXPECT_EQ(mismatches, 0) << s.fileName << " frame " << f;
      }
    }
  }
}

double brightness(const Rgb& c) {
  return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// What a viewer of the full screen sees, measured on the shipped pictures.
TEST_F(Art, WhatAViewerSees) {
  const Palette& pal = darkPalette();

  // The runner against the dark floor: the mean brightness of its visible pixels.
  const SheetLayout& runner = layoutOf(Sheet::Runner);
  double darkestFrame = 255.0, sum = 0.0;
  long visible = 0;
  for (int f = 0; f < runner.frames; ++f) {
    Image8 c = cell(runner, f);
    double frameSum = 0.0;
    long n = 0;
    for (std::uint8_t p : c.pixels) {
      if (p == 0) continue;
      frameSum += brightness(pal[p]);
      ++n;
    }
    darkestFrame = std::min(darkestFrame, n ? frameSum / double(n) : 0.0);
    sum += frameSum;
    visible += n;
  }

  // The portal's left 15 columns: the lava's cells cover them, drawn after the portal, so every
  // portal cell and every lava cell must hold the same picture there.
  const SheetLayout& portal = layoutOf(Sheet::Portal);
  const SheetLayout& lava = layoutOf(Sheet::Lava);
  const Image8 still = cell(portal, 0).crop(0, 0, 15, portal.cellHeight);
  int coveredColumns = 0;
  for (int x = portal.sceneX; x < portal.sceneX + portal.cellWidth; ++x)
    coveredColumns += sceneRect(lava).contains(x, portal.sceneY);
  int unlike = 0;
  for (int f = 0; f < portal.frames; ++f)
    unlike += cell(portal, f).crop(0, 0, 15, portal.cellHeight) != still;
  for (int f = 0; f < lava.frames; ++f) {
    unlike += cell(lava, f).crop(portal.sceneX - lava.sceneX, portal.sceneY - lava.sceneY, 15,
                                 portal.cellHeight) != still;
  }

  // The moon: the brightest thing in the unlit sky, and what the light mask shows there.
  const Image8& mask = sheet(Sheet::LiteMask);
  int mx = 0, my = 0;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (brightness(pal[background().at(x, y)]) > brightness(pal[background().at(mx, my)])) {
        mx = x;
        my = y;
      }
    }
  }
  // Its disc: the bright pixels joined to the brightest one.
  int moon = 0, moonLost = 0;
  std::vector<std::uint8_t> seen(std::size_t(mask.width) * mask.height, 0);
  std::vector<std::pair<int, int>> todo = {{mx, my}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
    std::uint8_t& done = seen[std::size_t(y) * mask.width + x];
    if (done || brightness(pal[background().at(x, y)]) < 150.0) continue;
    done = 1;
    ++moon;
    if (mask.at(x, y) == 0 || brightness(pal[mask.at(x, y)]) < 150.0) ++moonLost;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }

  struct Case {
    const char* what;
    double measured, atLeast, atMost;
  };
  const Case cases[] = {
      {"runner: mean brightness of its visible pixels", visible ? sum / double(visible) : 0.0, 50.0,
       255.0},
      {"runner: the same in its darkest frame", darkestFrame, 45.0, 255.0},
      {"portal columns the lava covers", double(coveredColumns), 15.0, 15.0},
      {"portal and lava cells unlike the first portal cell there", double(unlike), 0.0, 0.0},
      {"moon pixels in the unlit sky", double(moon), 200.0, 2000.0},
      {"moon pixels the light mask leaves out or dims", double(moonLost), 0.0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_GE(c.measured, c.atLeast) << c.what;
    EXPECT_LE(c.measured, c.atMost) << c.what;
  }
}

TEST_F(Art, AnimatedCellsChangeFromFrameToFrame) {
  for (const SheetLayout& s : kSheets) {
    if (s.frames < 2) continue;
    for (int f = 0; f < s.frames; ++f) {
      if (s.sheet == Sheet::Lava && f == 0) continue;  // the pool at rest, compared below
      EXPECT_NE(cell(s, f), cell(s, (f + 1) % s.frames)) << s.fileName << " frame " << f;
    }
  }
  // An eruption ends by showing frame 0, which stays until the next: it is the hall at rest.
  const SheetLayout& lava = layoutOf(Sheet::Lava);
  EXPECT_EQ(cell(lava, 0),
            background().crop(lava.sceneX, lava.sceneY, lava.cellWidth, lava.cellHeight));
}

TEST_F(Art, BlackIsOnlyTheTransparentColour) {
  const Palette& pal = darkPalette();
  EXPECT_EQ(pal[0].r + pal[0].g + pal[0].b, 0);
  for (int i = 1; i < 256; ++i) EXPECT_GT(pal[i].r + pal[i].g + pal[i].b, 0) << "entry " << i;
  Quantizer q;
  EXPECT_NE(q.index({0, 0, 0}, 0, 0), 0);
  EXPECT_NE(q.index({-20, -20, -20}, 3, 3), 0);
  // Nothing in the hall uses the key, so no stray transparent pixel can appear in a copy.
  for (std::uint8_t p : background().pixels) ASSERT_NE(p, 0);
}

TEST_F(Art, RunnerIsAFigureOnBlack) {
  const SheetLayout& s = layoutOf(Sheet::Runner);
  for (int f = 0; f < s.frames; ++f) {
    SCOPED_TRACE(f);
    Image8 c = cell(s, f);
    int figure = 0, lowest = 0;
    for (int y = 0; y < s.cellHeight; ++y) {
      for (int x = 0; x < s.cellWidth; ++x) {
        bool edge = x == 0 || y == 0 || x == s.cellWidth - 1;
        if (edge) {
          EXPECT_EQ(c.at(x, y), 0) << x << "," << y;
        }
        if (c.at(x, y) != 0) {
          ++figure;
          lowest = y;
        }
      }
    }
    EXPECT_GT(figure, 250);               // a body, not a speck
    EXPECT_GE(lowest, s.cellHeight - 3);  // feet on the cell's floor
  }
}

TEST_F(Art, LightMaskLightsOnlyTheSky) {
  const Image8& mask = sheet(Sheet::LiteMask);
  const Palette& pal = darkPalette();
  long lit = 0, brighter = 0;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      std::uint8_t m = mask.at(x, y);
      if (m == 0) continue;
      ++lit;
      const Rgb& a = pal[m];
      const Rgb& b = pal[background().at(x, y)];
      if (a.r + a.g + a.b > b.r + b.g + b.b) ++brighter;
    }
  }
  long area = long(mask.width) * mask.height;
  EXPECT_GT(lit, area / 3);       // most of the region is open sky
  EXPECT_LT(lit, area * 9 / 10);  // the ruins stay dark
  EXPECT_GT(brighter, lit * 9 / 10);
  // The pillar below the broken top is stone, left as it is.
  EXPECT_EQ(mask.at(276, 200), 0);
}

TEST(Bmp, TwentyFourBitRowsAreBottomUpBgrAndPadded) {
  std::vector<Rgb> px = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
  Bytes b = encodeBmp24(3, 2, px);
  ASSERT_EQ(b.size(), 54u + 2 * 12);
  EXPECT_EQ(le32(b, 2), b.size());
  EXPECT_EQ(le32(b, 10), 54u);
  EXPECT_EQ(b[28], 24);
  const Bytes bottom = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0};
  const Bytes top = {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
  EXPECT_EQ(Bytes(b.begin() + 54, b.begin() + 66), bottom);
  EXPECT_EQ(Bytes(b.begin() + 66, b.end()), top);
}

TEST(Bmp, EightBitRowsArePaddedAndTheTableIsBgr) {
  Image8 img(5, 2);
  for (int i = 0; i < 10; ++i) img.pixels[i] = std::uint8_t(i + 1);
  Palette pal{};
  pal[1] = {10, 20, 30};
  Bytes b = encodeBmp8(img, pal);
  ASSERT_EQ(b.size(), 54u + 1024 + 2 * 8);
  EXPECT_EQ(le32(b, 10), 54u + 1024);
  EXPECT_EQ(Bytes(b.begin() + 58, b.begin() + 62), (Bytes{30, 20, 10, 0}));
  Decoded d = decode(b);
  EXPECT_EQ(d.pixels, img);
  EXPECT_EQ(Bytes(b.begin() + 1078 + 5, b.begin() + 1078 + 8), (Bytes{0, 0, 0}));
}

}  // namespace
}  // namespace grim_art
