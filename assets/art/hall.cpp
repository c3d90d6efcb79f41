#include "assets/art/hall.h"

#include <algorithm>
#include <cmath>

#include "assets/art/draw.h"
#include "assets/art/layout.h"
#include "assets/art/noise.h"
#include "assets/art/palette.h"

namespace grim_art {
namespace {

constexpr float kFloorLine = 430.0f;  // where the back wall meets the floor
constexpr float kTowerEdge = 697.0f;  // left face of the tower at the right

// ---------------------------------------------------------------- sky

struct SkySample {
  Color dark, lit;
  float moon;  // how much of the moon shows through the clouds
};

SkySample sampleSky(float x, float y) {
  float t = clamp01(y / 278.0f);
  Color top{9, 5, 20}, low{44, 20, 62};
  Color base = mix(top, low, t * t * 0.6f + t * 0.4f);
  // Moon behind the clouds, right of the middle.
  float mdx = x - 548.0f, mdy = y - 62.0f;
  float md = std::sqrt(mdx * mdx + mdy * mdy);
  Color moonGlow = Color{70, 52, 96} * (std::exp(-md / 70.0f) * 0.9f);
  float cloud = fbm3(x / 170.0f, y / 62.0f, 0.5f, 6, 11u);
  float wisp = fbm3(x / 50.0f, y / 18.0f, 3.5f, 4, 12u);
  float density = smoothstep(-0.12f, 0.45f, cloud + 0.25f * wisp + 0.15f * t);
  Color cloudDark = mix(Color{34, 20, 52}, Color{72, 46, 96}, clamp01(0.5f + cloud));
  Color dark = base + moonGlow;
  float moon = clamp01(15.0f - md) * 0.9f;
  dark = mix(dark, Color{196, 188, 214}, moon);
  // Stars only show through thin cloud.
  int sx = int(x) / 3, sy = int(y) / 3;
  if (hashUnit(sx, sy, 0, 21u) > 0.985f && int(x) % 3 == 1 && int(y) % 3 == 1)
    dark = dark + Color{90, 84, 110} * (1.0f - density) * hashUnit(sx, sy, 1, 21u);
  // Cloud undersides catch a little of the moon.
  Color cloudCol = cloudDark + moonGlow * 0.6f;
  dark = mix(dark, cloudCol, density * 0.92f);

  Color litGaps = mix(Color{64, 40, 112}, Color{100, 72, 150}, t);
  Color litCloud =
      mix(Color{128, 98, 178}, Color{200, 178, 240}, clamp01(0.4f + cloud + 0.3f * wisp));
  Color lit = mix(litGaps, litCloud, density);
  return {dark, lit, moon * (1.0f - density * 0.92f)};
}

// ---------------------------------------------------------------- architecture

// Ruined top of the back wall: uneven courses with broken notches.
float wallTop(float x) {
  int seg = int(std::floor(x / 26.0f));
  float h = 205.0f + 48.0f * hashUnit(seg, 0, 0, 31u);
  float jag = 8.0f * fbm3(x / 9.0f, 0.0f, 1.0f, 3, 32u);
  // Lower near the middle, where the roof fell in.
  float sag = 30.0f * std::exp(-((x - 360.0f) * (x - 360.0f)) / (2.0f * 120.0f * 120.0f));
  return std::min(272.0f, h + jag + sag);
}

struct PillarShape {
  float left, right, top;
};
constexpr PillarShape kLeftPillar{262.0f, 290.0f, 118.0f};
constexpr PillarShape kRightPillar{432.0f, 454.0f, 52.0f};

float pillarTop(const PillarShape& p, float x) {
  // A broken, jagged top, or a level one under a capital.
  if (p.top < 100.0f) return p.top;
  return p.top + 10.0f * fbm3(x / 5.0f, p.top, 2.0f, 2, 41u) +
         6.0f * std::abs(x - p.left - 9.0f) / 10.0f;
}

// Remains of the vault: ribs springing from the tower and the right pillar, broken off in the air.
struct Rib {
  Point a, c, b;  // quadratic curve
  float width;
  float end;  // broken off at this fraction
};
const Rib kRibs[] = {
    {{700, 44}, {600, -14}, {470, 30}, 16.0f, 0.74f},
    {{446, 60}, {380, 2}, {290, 40}, 13.0f, 0.58f},
};

Point bezier(const Rib& r, float t) {
  float u = 1.0f - t;
  return {u * u * r.a.x + 2 * u * t * r.c.x + t * t * r.b.x,
          u * u * r.a.y + 2 * u * t * r.c.y + t * t * r.b.y};
}

float ribDistance(const Rib& r, float x, float y, float* along) {
  float best = 1e9f;
  *along = 0.0f;
  constexpr int kSteps = 20;
  Point prev = bezier(r, 0.0f);
  for (int i = 1; i <= kSteps; ++i) {
    Point cur = bezier(r, r.end * float(i) / kSteps);
    float a;
    float d = segmentDistance({x, y}, prev, cur, &a);
    if (d < best) {
      best = d;
      *along = (float(i - 1) + a) / kSteps;
    }
    prev = cur;
  }
  return best;
}

enum Material { kSky, kWall, kTower, kPillar, kRibStone };

// The outlines along one axis, sampled at a third of a pixel, which is all the anti-aliasing
// below asks for.
struct Outlines {
  std::vector<float> wall, leftPillar, rightPillar, tower;
  Outlines() {
    for (int i = 0; i < kSceneWidth * 3; ++i) {
      float x = (float(i) + 0.5f) / 3.0f;
      wall.push_back(wallTop(x));
      leftPillar.push_back(pillarTop(kLeftPillar, x));
      rightPillar.push_back(pillarTop(kRightPillar, x));
    }
    for (int i = 0; i < kSceneHeight * 3; ++i) {
      float y = (float(i) + 0.5f) / 3.0f;
      tower.push_back(kTowerEdge + 4.0f * fbm3(0.0f, y / 7.0f, 4.0f, 2, 51u));
    }
  }
};

const Outlines& outlines() {
  static const Outlines o;
  return o;
}

int third(float v, int limit) {
  return std::clamp(int(v * 3.0f), 0, limit * 3 - 1);
}

Material materialAt(float x, float y, float* ribAlong = nullptr) {
  const Outlines& o = outlines();
  if (x >= o.tower[third(y, kSceneHeight)]) return kTower;
  // The right pillar's capital, where the ribs spring from.
  if (y >= kRightPillar.top && y < kRightPillar.top + 10.0f) {
    float flare = 6.0f - 0.4f * (y - kRightPillar.top);
    if (x >= kRightPillar.left - flare && x < kRightPillar.right + flare) return kPillar;
  }
  if (x >= kLeftPillar.left && x < kLeftPillar.right && y >= o.leftPillar[third(x, kSceneWidth)])
    return kPillar;
  if (x >= kRightPillar.left && x < kRightPillar.right && y >= o.rightPillar[third(x, kSceneWidth)])
    return kPillar;
  if (y < 80.0f && x > 270.0f) {
    for (const Rib& r : kRibs) {
      float along;
      float d = ribDistance(r, x, y, &along);
      // The broken end crumbles.
      float w = r.width * (1.0f - 0.5f * smoothstep(0.85f, 1.0f, along)) * 0.5f;
      if (d < w) {
        if (ribAlong) *ribAlong = along * r.end;
        return kRibStone;
      }
    }
  }
  if (y >= o.wall[third(x, kSceneWidth)]) return kWall;
  return kSky;
}

// A running course of dressed blocks; `tone` per block, `mortar` in the joints, `bevel` lights
// the upper edge of each block and shades the lower one.
struct Masonry {
  float tone, mortar, bevel;
};

Masonry masonry(float x, float y, float courseHeight, float blockLength, std::uint32_t seed) {
  int course = int(std::floor(y / courseHeight));
  float bx = x + blockLength * hashUnit(course, 0, 0, seed);
  // Blocks vary in length: each joint moves by its own amount.
  auto joint = [&](int j) {
    return float(j) * blockLength + (hashUnit(course, j, 1, seed) - 0.5f) * blockLength * 0.5f;
  };
  int block = int(std::floor(bx / blockLength));
  if (bx < joint(block))
    --block;
  else if (bx >= joint(block + 1))
    ++block;
  float lx = bx - joint(block), length = joint(block + 1) - joint(block);
  float ly = y - float(course) * courseHeight;
  float chip = 0.9f * fbm3(x / 3.0f, y / 3.0f, 7.0f, 2, seed + 5u);
  float edge = std::min(std::min(lx, length - lx), std::min(ly, courseHeight - ly)) + chip;
  float mortar = 1.0f - smoothstep(0.3f, 1.4f, edge);
  float tone = 0.7f + 0.5f * hashUnit(course, block, 2, seed);
  float bevel = 0.16f * (1.0f - smoothstep(0.8f, 2.6f, ly)) -
                0.14f * (1.0f - smoothstep(0.8f, 2.6f, courseHeight - ly));
  return {tone, mortar, bevel};
}

// Weathering: fine grain, broad stains and a few lighter patches.
float grain(float x, float y, std::uint32_t seed) {
  return 0.1f * fbm3(x / 4.0f, y / 4.0f, 1.0f, 2, seed) +
         0.22f * fbm3(x / 60.0f, y / 40.0f, 2.0f, 3, seed + 1u);
}

Color stoneColor(float tone) {
  return Color{70, 66, 78} * tone;
}
constexpr Color kMortar{8, 7, 10};

Color dressedStone(float x, float y, float course, float length, std::uint32_t seed,
                   float shade = 1.0f) {
  Masonry k = masonry(x, y, course, length, seed);
  float t = (k.tone * (1.0f + grain(x, y, seed + 2u)) + k.bevel) * shade;
  return mix(stoneColor(t), kMortar, k.mortar * 0.85f);
}

Color wallAlbedo(Material m, float x, float y, float ribAlong) {
  switch (m) {
    case kTower:
      return dressedStone(x, y, 18.0f, 40.0f, 61u, 1.05f);
    case kPillar: {
      const PillarShape& p = x < 360.0f ? kLeftPillar : kRightPillar;
      float u = clamp01((x + 0.5f - p.left) / (p.right - p.left));  // 0..1 across
      float round = 0.45f + 0.55f * std::sin(std::pow(u, 0.8f) * 3.14159265f);
      Masonry k = masonry(x * 0.2f, y, 26.0f, 1000.0f, 71u);  // drums, no upright joints
      float flute = 0.9f + 0.1f * std::cos(u * 3.14159265f * 8.0f);
      float t =
          (k.tone * 0.3f + 0.75f) * (1.0f + grain(x, y, 72u)) * round * flute + k.bevel * 0.6f;
      return mix(stoneColor(t * 1.1f), kMortar, k.mortar * 0.8f);
    }
    case kRibStone: {
      // Wedge stones along the rib.
      float blocks = ribAlong * 11.0f;
      float f = blocks - std::floor(blocks);
      float joint = 1.0f - smoothstep(0.0f, 0.08f, std::min(f, 1.0f - f));
      float t = (0.8f + 0.3f * hashUnit(int(blocks), 0, 0, 82u)) * (1.0f + grain(x, y, 81u));
      return mix(stoneColor(t), kMortar, joint * 0.8f);
    }
    default: {
      // Grime gathers low on the wall.
      float grime = 1.0f - 0.3f * smoothstep(330.0f, kFloorLine, y);
      return dressedStone(x, y, 14.0f, 32.0f, 91u, grime);
    }
  }
}

// ---------------------------------------------------------------- floor

// The floor and the two steps down from the raised hearth at the left; the runner's path follows
// them (feet near 489, 506 and 527).
constexpr float kStep1Right = 168.0f, kStep1Front = 492.0f;
constexpr float kStep2Right = 250.0f, kStep2Front = 510.0f;
constexpr float kStepFoot = 531.0f;

Color flagstone(float x, float y) {
  // A perspective grid towards a vanishing point above the doorway.
  constexpr float vx = 392.0f, vy = 300.0f;
  float dy = std::max(y - vy, 1.0f);
  float u = (x - vx) / dy * 5.0f;
  float w = 1500.0f / dy;
  int iw = int(std::floor(w));
  float uu = u + (iw % 2) * 0.5f;
  int iu = int(std::floor(uu));
  float fu = uu - float(iu), fw = w - float(iw);
  // Joint width in screen pixels shrinks with depth.
  float ju = std::min(fu, 1.0f - fu) * dy / 5.0f;
  float jw = std::min(fw, 1.0f - fw) * dy * dy / 1500.0f;
  float chip = 0.7f * fbm3(x / 3.0f, y / 2.0f, 9.0f, 2, 103u);
  float joint = 1.0f - smoothstep(0.2f, 1.3f, std::min(ju, jw) + chip);
  float tone = 0.65f + 0.4f * hashUnit(iu, iw, 0, 101u);
  tone *= 1.0f + grain(x, y * 2.0f, 102u);
  // Worn smooth along the way people walk, dark in the corners.
  Color c = mix(Color{60, 56, 66} * tone, kMortar, joint * 0.8f);
  return c;
}

Color stepFace(float x, float y, float top, std::uint32_t seed) {
  Color c = dressedStone(x, y - top, 12.0f, 28.0f, seed, 0.9f);
  if (y < top + 3.0f)
    c = c * 2.6f;  // the worn nosing catches the light
  else if (y < top + 6.0f)
    c = c * 0.6f;
  return c;
}

Color floorAlbedo(float x, float y) {
  if (x < kStep2Right && y >= kStepFoot) return flagstone(x, y);
  if (x < kStep1Right)
    return y < kStep1Front ? flagstone(x, y) * 1.05f : stepFace(x, y, kStep1Front, 111u);
  if (x < kStep2Right) {
    if (y >= kStep2Front) return stepFace(x, y, kStep2Front, 121u);
    // The higher step shades the lower one.
    return flagstone(x, y) * (0.55f + 0.45f * smoothstep(0.0f, 16.0f, x - kStep1Right));
  }
  Color c = flagstone(x, y);
  if (y < kStepFoot) c = c * (0.55f + 0.45f * smoothstep(0.0f, 16.0f, x - kStep2Right));
  return c;
}

// ---------------------------------------------------------------- lights

struct Light {
  Point at;
  Color colour;
  float radius;
};

const Light kLights[] = {
    {{774, 440}, {1.6f, 0.78f, 0.3f}, 120.0f},  // the fire at the right
    {{20, 404}, {1.4f, 0.68f, 0.26f}, 64.0f},   // the fireplace
    {{276, 357}, {1.3f, 0.72f, 0.28f}, 44.0f},  // left torch
    {{443, 347}, {1.3f, 0.72f, 0.28f}, 44.0f},  // right torch
    {{637, 392}, {0.6f, 0.24f, 0.85f}, 30.0f},  // the portal
    {{598, 468}, {0.9f, 0.32f, 0.1f}, 34.0f},   // the lava pit
    {{517, 370}, {0.2f, 0.5f, 0.46f}, 28.0f},   // souls in their niches
    {{729, 352}, {0.2f, 0.5f, 0.46f}, 28.0f},
};

Color lightAt(float x, float y) {
  // Cold night light from the broken roof, fading downwards and towards the corners.
  float sky = 0.2f + 0.2f * (1.0f - smoothstep(100.0f, 470.0f, y));
  float cx = (x - 400.0f) / 400.0f, cy = (y - 300.0f) / 300.0f;
  sky *= 1.0f - 0.35f * clamp01(cx * cx * 0.6f + cy * cy * 0.5f);
  Color total{sky * 0.86f, sky * 0.8f, sky * 1.16f};
  for (const Light& l : kLights) {
    float dx = x - l.at.x, dy = y - l.at.y;
    float d2 = (dx * dx + dy * dy) / (l.radius * l.radius);
    total = total + l.colour * (1.0f / (1.0f + d2 * 2.2f));
  }
  return total;
}

// ---------------------------------------------------------------- details

void pointedArch(Canvas& c, float left, float right, float spring, float apex, float bottom,
                 Color col, float alpha = 1.0f) {
  std::vector<Point> pts;
  pts.push_back({left, bottom});
  pts.push_back({left, spring});
  constexpr int kN = 10;
  float mid = 0.5f * (left + right);
  for (int i = 1; i < kN; ++i) {
    float t = float(i) / kN;
    float s = std::sin(t * 1.5707963f);
    pts.push_back({left + (mid - left) * t, spring - (spring - apex) * s});
  }
  pts.push_back({mid, apex});
  for (int i = kN - 1; i > 0; --i) {
    float t = float(i) / kN;
    float s = std::sin(t * 1.5707963f);
    pts.push_back({right - (right - mid) * t, spring - (spring - apex) * s});
  }
  pts.push_back({right, spring});
  pts.push_back({right, bottom});
  c.polygon(pts, col, alpha);
}

// Darkens the inside of a recess towards its back, for depth.
void recess(Canvas& c, Rect r, float depth) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      float ex = std::min(float(x - r.x), float(r.x + r.w - 1 - x));
      float ey = float(y - r.y);
      float k = 1.0f - depth * smoothstep(0.0f, 8.0f, std::min(ex, ey));
      c.multiply(x, y, {k, k, k * 1.05f});
    }
  }
}

void fireplace(Canvas& c) {
  // Hood and mantel.
  c.polygon({{0, 296}, {42, 296}, {52, 352}, {0, 352}}, Color{58, 54, 64});
  for (int y = 296; y < 352; ++y) {
    for (int x = 0; x < 52; ++x) {
      Masonry k = masonry(float(x), float(y), 14.0f, 26.0f, 131u);
      Color s = stoneColor(k.tone * (1.0f + grain(float(x), float(y), 132u)) * 0.95f);
      float inside = float(x) < 42.0f + 10.0f * (float(y) - 296.0f) / 56.0f ? 1.0f : 0.0f;
      if (inside > 0.0f) c.blend(x, y, mix(s, Color{12, 10, 14}, k.mortar * 0.8f), 1.0f);
    }
  }
  c.fillRect({0, 352, 56, 9}, Color{96, 90, 100});  // mantel shelf
  c.fillRect({0, 352, 56, 1}, Color{130, 124, 136});
  c.fillRect({0, 360, 56, 2}, Color{30, 26, 32});
  c.fillRect({38, 362, 12, 68}, Color{70, 66, 76});  // right jamb
  c.fillRect({38, 362, 1, 68}, Color{100, 96, 106});
  // Opening: soot-black back, glowing brick at the bottom.
  c.fillRect({0, 362, 38, 68}, Color{14, 10, 10});
  for (int y = 362; y < 430; ++y) {
    for (int x = 0; x < 38; ++x) {
      float heat = smoothstep(372.0f, 426.0f, float(y)) *
                   (1.0f - smoothstep(10.0f, 38.0f, std::abs(float(x) - 18.0f)));
      Masonry k = masonry(float(x), float(y), 7.0f, 14.0f, 141u);
      Color brick = mix(Color{40, 18, 12}, Color{12, 8, 8}, k.mortar) * (0.5f + k.tone * 0.5f);
      c.blend(x, y, brick, 0.35f + 0.6f * heat);
    }
  }
}

void niche(Canvas& c, float left, float right, float spring, float apex, float bottom) {
  pointedArch(c, left - 4, right + 4, spring, apex - 5, bottom + 4, Color{88, 82, 96});  // frame
  pointedArch(c, left, right, spring, apex, bottom, Color{22, 20, 28});
  recess(c, {int(left), int(apex), int(right - left), int(bottom - apex)}, 0.5f);
  c.fillRect({int(left) - 6, int(bottom), int(right - left) + 12, 5}, Color{96, 90, 102});  // sill
  c.fillRect({int(left) - 6, int(bottom), int(right - left) + 12, 1}, Color{126, 120, 132});
}

void passage(Canvas& c) {
  // Opening in the back wall, a corridor and the far wall with the portal's frame.
  pointedArch(c, 571, 694, 334, 290, kFloorLine, Color{92, 86, 100});
  pointedArch(c, 576, 689, 336, 296, kFloorLine, Color{16, 14, 22});
  c.polygon({{576, 336}, {598, 350}, {598, 420}, {576, 430}}, Color{34, 30, 42});  // left side wall
  c.polygon({{689, 336}, {662, 350}, {662, 420}, {689, 430}},
            Color{30, 27, 38});  // right side wall
  c.polygon({{576, 430}, {598, 420}, {662, 420}, {689, 430}}, Color{40, 36, 44});  // corridor floor
  for (int y = 344; y < 421; ++y) {
    for (int x = 598; x < 662; ++x) {
      Masonry k = masonry(float(x), float(y), 9.0f, 17.0f, 151u);
      Color s = stoneColor(k.tone * 0.62f * (1.0f + grain(float(x), float(y), 152u)));
      c.blend(x, y, mix(s, Color{8, 6, 10}, k.mortar * 0.7f), 1.0f);
    }
  }
  c.polygon({{598, 344}, {662, 344}, {689, 336}, {576, 336}}, Color{18, 16, 24});  // corridor vault
  // The portal's frame: a narrow pointed doorway on a threshold; its opening is the portal.
  const ArchShape& o = kPortalOpening;
  pointedArch(c, o.left - 5.0f, o.right + 5.0f, o.spring, o.apex - 8.0f, o.bottom + 8.0f,
              Color{100, 92, 112});
  pointedArch(c, o.left - 2.0f, o.right + 2.0f, o.spring, o.apex - 3.5f, o.bottom,
              Color{78, 72, 90});
  for (float y : {388.0f, 399.0f}) {  // joints of the jambs' stones
    c.fillRect({int(o.left) - 5, int(y), 3, 1}, Color{30, 26, 34});
    c.fillRect({int(o.right) + 2, int(y) + 4, 3, 1}, Color{30, 26, 34});
  }
  c.capsule({o.left - 1.0f, o.spring - 6.0f}, {o.left - 4.5f, o.spring - 8.0f}, 0.5f, 0.5f,
            Color{30, 26, 34});
  c.capsule({o.right + 1.0f, o.spring - 6.0f}, {o.right + 4.5f, o.spring - 8.0f}, 0.5f, 0.5f,
            Color{30, 26, 34});
  for (int y = int(o.apex) - 1; y <= int(o.bottom); ++y) {
    for (int x = int(o.left) - 1; x <= int(o.right); ++x)
      c.blend(x, y, Color{8, 4, 14}, archCover(o, x, y));
  }
  c.fillRect({int(o.left) - 4, int(o.bottom), int(o.right - o.left) + 8, 3}, Color{96, 90, 106});
  c.fillRect({int(o.left) - 4, int(o.bottom), int(o.right - o.left) + 8, 1}, Color{124, 118, 134});
  c.fillRect({int(o.left) - 7, int(o.bottom) + 3, int(o.right - o.left) + 14, 5},
             Color{70, 64, 78});
  c.fillRect({int(o.left) - 7, int(o.bottom) + 3, int(o.right - o.left) + 14, 1},
             Color{104, 98, 114});
}

void doorway(Canvas& c) {
  pointedArch(c, 350, 427, 372, 342, kFloorLine, Color{86, 80, 94});
  pointedArch(c, 355, 422, 374, 348, kFloorLine, Color{10, 8, 14});
  c.polygon({{355, 430}, {372, 414}, {405, 414}, {422, 430}}, Color{24, 22, 28});
  recess(c, {355, 348, 67, 82}, 0.6f);
}

void pillarDetails(Canvas& c, const PillarShape& p, bool capital) {
  int l = int(p.left), w = int(p.right - p.left);
  if (capital) {
    c.fillRect({l - 6, int(p.top), w + 12, 1}, Color{110, 104, 118});
    c.fillRect({l - 2, int(p.top) + 10, w + 4, 2}, Color{20, 18, 24});
  }
  c.fillRect({l - 5, 418, w + 10, 12}, Color{84, 78, 92});  // plinth
  c.fillRect({l - 5, 418, w + 10, 1}, Color{120, 114, 128});
  c.fillRect({l - 3, 410, w + 6, 8}, Color{74, 70, 82});
  c.fillRect({l - 3, 410, w + 6, 1}, Color{110, 104, 118});
}

// A tattered banner hung from an iron rod, its cloth falling in folds.
void banner(Canvas& c, float left, float right, float top, float bottom, std::uint32_t seed) {
  float w = right - left;
  for (int y = int(top); y < int(bottom) + 8; ++y) {
    for (int x = int(left); x < int(right); ++x) {
      float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      float u = (fx - left) / w;
      // Ragged hem: a point in the middle, torn strips.
      float hem = bottom - 10.0f * std::abs(u - 0.5f) + 6.0f * fbm3(fx / 3.0f, 0.0f, 1.0f, 2, seed);
      if (fy > hem) continue;
      float fold = 0.7f + 0.3f * std::sin(u * 3.14159265f * 5.0f);
      float wear = 1.0f + 0.3f * fbm3(fx / 6.0f, fy / 6.0f, 2.0f, 3, seed + 1u);
      Color cloth = Color{96, 18, 22} * (fold * wear);
      // A pale sigil: a ring with a bar through it.
      float cx = fx - (left + w * 0.5f), cy = fy - (top + 30.0f);
      float r = std::sqrt(cx * cx + cy * cy);
      if (std::abs(r - 7.0f) < 1.2f || (std::abs(cx) < 1.0f && std::abs(cy) < 12.0f))
        cloth = mix(cloth, Color{150, 120, 90}, 0.7f);
      if (u < 0.06f || u > 0.94f) cloth = cloth * 0.6f;  // hemmed sides
      c.set(x, y, cloth);
    }
  }
  c.capsule({left - 3, top}, {right + 3, top}, 1.4f, 1.4f, Color{44, 40, 40});
  c.disc({left - 3, top}, 2.0f, Color{54, 50, 50});
  c.disc({right + 3, top}, 2.0f, Color{54, 50, 50});
}

void torchBracket(Canvas& c, float cx, float cupTop, float length) {
  Color iron{34, 30, 34}, wood{62, 40, 24};
  c.capsule({cx, cupTop + 3}, {cx, cupTop + length}, 1.8f, 1.1f, wood);
  c.polygon(
      {{cx - 3.5f, cupTop}, {cx + 3.5f, cupTop}, {cx + 2.0f, cupTop + 5}, {cx - 2.0f, cupTop + 5}},
      iron);
  c.fillRect({int(cx) - 4, int(cupTop), 9, 1}, Color{70, 62, 60});
  c.fillRect({int(cx) - 3, int(cupTop + length * 0.55f), 7, 2}, iron);  // ring on the pillar
}

void brazier(Canvas& c) {
  Color iron{38, 32, 34};
  c.capsule({758, 500}, {748, 536}, 2.0f, 1.5f, iron);
  c.capsule({790, 500}, {800, 536}, 2.0f, 1.5f, iron);
  c.capsule({776, 500}, {776, 540}, 2.2f, 1.8f, iron);
  c.polygon({{744, 476}, {800, 476}, {800, 492}, {790, 504}, {758, 504}, {750, 492}}, iron);
  c.fillRect({744, 476, 56, 2}, Color{86, 72, 64});
}

// The architecture, albedo per pixel; where the sky shows through, how much of each pixel is open.
void paintStructure(Canvas& c, std::vector<float>& skyCover) {
  for (int y = 0; y < kSceneHeight; ++y) {
    for (int x = 0; x < kSceneWidth; ++x) {
      float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      if (fy >= kFloorLine) {
        c.set(x, y, floorAlbedo(fx, fy));
        continue;
      }
      float along = 0.0f;
      Material m = materialAt(fx, fy, &along);
      if (kSkyRect.contains(x, y)) {
        int open = 0;
        for (int sy = 0; sy < 3; ++sy) {
          for (int sx = 0; sx < 3; ++sx) {
            float a;
            if (materialAt(float(x) + (float(sx) + 0.5f) / 3.0f,
                           float(y) + (float(sy) + 0.5f) / 3.0f, &a) == kSky)
              ++open;
          }
        }
        skyCover[std::size_t(y) * kSceneWidth + x] = float(open) / 9.0f;
        if (m == kSky) m = kWall;  // what shows where stone covers part of the pixel
      }
      c.set(x, y, wallAlbedo(m, fx, fy, along));
    }
  }
  // Shadow where the wall meets the floor.
  for (int y = 400; y < 446; ++y) {
    for (int x = 0; x < kSceneWidth; ++x) {
      float k = 0.5f + 0.5f * smoothstep(0.0f, 16.0f, std::abs(float(y) - kFloorLine));
      c.multiply(x, y, {k, k, k});
    }
  }
}

}  // namespace

float archCover(const ArchShape& a, int x, int y) {
  float mid = 0.5f * (a.left + a.right), half = 0.5f * (a.right - a.left);
  int hits = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      float px = float(x) + (float(sx) + 0.5f) / 4.0f, py = float(y) + (float(sy) + 0.5f) / 4.0f;
      if (px < a.left || px >= a.right || py >= a.bottom) continue;
      float t = 1.0f - std::abs(px - mid) / half;  // 0 at the sides, 1 in the middle
      float top = a.spring - (a.spring - a.apex) * std::sin(t * 1.5707963f);
      if (py >= top) ++hits;
    }
  }
  return float(hits) / 16.0f;
}

Hall paintHall(Quantizer& q) {
  Hall hall;
  hall.skyCover.assign(std::size_t(kSceneWidth) * kSceneHeight, 0.0f);
  Canvas c(Image8(kSceneWidth, kSceneHeight), 0, 0);
  paintStructure(c, hall.skyCover);

  fireplace(c);
  banner(c, 122.0f, 160.0f, 288.0f, 372.0f, 191u);
  banner(c, 303.0f, 337.0f, 292.0f, 366.0f, 192u);
  niche(c, 492, 542, 342, 318, 416);
  niche(c, 699, 759, 322, 298, 404);
  passage(c);
  doorway(c);
  pillarDetails(c, kLeftPillar, false);
  pillarDetails(c, kRightPillar, true);
  torchBracket(c, 276.5f, 366.0f, 26.0f);
  torchBracket(c, 443.5f, 360.0f, 24.0f);
  brazier(c);
  // Lava pit: a crusted pool in the floor.
  c.ellipse({598.0f, 471.0f}, 27.0f, 8.5f, Color{46, 40, 44});
  c.ellipse({598.0f, 471.0f}, 24.0f, 6.5f, Color{20, 8, 6});

  // Light everything that is not sky.
  for (int y = 0; y < kSceneHeight; ++y) {
    for (int x = 0; x < kSceneWidth; ++x)
      c.multiply(x, y, lightAt(float(x) + 0.5f, float(y) + 0.5f));
  }

  // Things that glow by themselves.
  for (int y = 460; y < 482; ++y) {
    for (int x = 570; x < 627; ++x) {
      float dx = (float(x) + 0.5f - 598.0f) / 24.0f, dy = (float(y) + 0.5f - 471.0f) / 6.5f;
      float r = std::sqrt(dx * dx + dy * dy);
      if (r >= 1.0f) continue;
      float cracks = std::abs(fbm3(float(x) / 6.0f, float(y) / 2.5f, 0.0f, 3, 161u));
      float glow = (1.0f - smoothstep(0.02f, 0.14f, cracks)) * (1.0f - r * 0.6f);
      Color crust{36, 10, 6};
      c.set(x, y, mix(crust, Color{255, 120, 20}, glow) + Color{40, 8, 0} * (1.0f - r));
    }
  }
  for (int y = 400; y < 430; ++y) {  // embers and logs in the fireplace
    for (int x = 2; x < 36; ++x) {
      float dx = std::abs(float(x) - 18.0f);
      float logTop = 413.0f + dx * dx / 60.0f;
      if (float(y) < logTop) continue;
      float ember = fbm3(float(x) / 3.0f, float(y) / 2.0f, 4.0f, 3, 171u);
      Color log = Color{40, 22, 14} * (0.6f + 0.4f * hashUnit(x / 4, 0, 0, 172u));
      float hot = smoothstep(0.05f, 0.45f, ember) * (1.0f - smoothstep(6.0f, 18.0f, dx));
      c.set(x, y, mix(log, Color{255, 110, 20}, hot * (y < 424 ? 1.0f : 0.6f)));
    }
  }
  for (int y = 476; y < 486; ++y) {  // coals in the brazier
    for (int x = 748; x < 800; ++x) {
      float top = 478.0f + std::abs(float(x) - 776.0f) / 10.0f;
      if (float(y) < top) continue;
      float ember = fbm3(float(x) / 3.0f, float(y) / 2.0f, 6.0f, 3, 181u);
      c.set(x, y, mix(Color{50, 16, 8}, Color{255, 140, 30}, smoothstep(-0.1f, 0.4f, ember)));
    }
  }

  // The sky last, over whatever the stone left open.
  hall.litSky = ImageRgb(kSkyRect.w, kSkyRect.h);
  hall.moonCover.assign(std::size_t(kSkyRect.w) * kSkyRect.h, 0.0f);
  for (int y = 0; y < kSkyRect.h; ++y) {
    for (int x = 0; x < kSkyRect.w; ++x) {
      SkySample s = sampleSky(float(x) + 0.5f, float(y) + 0.5f);
      hall.litSky.at(x, y) = s.lit;
      hall.moonCover[std::size_t(y) * kSkyRect.w + x] = s.moon;
      float cover = hall.skyCover[std::size_t(y) * kSceneWidth + x];
      if (cover > 0.0f) c.blend(x, y, s.dark, cover);
    }
  }
  hall.picture = c.toImage(q);
  return hall;
}

}  // namespace grim_art
