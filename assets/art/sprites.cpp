#include "assets/art/sprites.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "assets/art/layout.h"
#include "assets/art/noise.h"

namespace grim_art {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTau = 6.2831853f;

Color fireColor(float heat) {
  static const Color stops[] = {{70, 8, 0},     {170, 36, 4},    {232, 96, 12},
                                {255, 164, 36}, {255, 220, 110}, {255, 248, 214}};
  float h = clamp01(heat) * 5.0f;
  int i = std::min(int(h), 4);
  return mix(stops[i], stops[i + 1], h - float(i));
}

// Fades to 0 within `margin` pixels of the locked pixels (the cell's edge and the rectangles a
// neighbouring picture owns), so nothing painted ends there in a hard line.
float edgeFade(const Canvas& c, int x, int y, float margin) {
  return smoothstep(0.5f, margin, c.clearance(x, y));
}

Color soulColor(float d) {
  static const Color stops[] = {{16, 52, 54}, {50, 130, 124}, {120, 214, 196}, {214, 255, 244}};
  float h = clamp01(d) * 3.0f;
  int i = std::min(int(h), 2);
  return mix(stops[i], stops[i + 1], h - float(i));
}

}  // namespace

// ---------------------------------------------------------------- flames

void paintFlame(Canvas& c, const FlameStyle& s, int frame) {
  float t = float(frame) / float(s.frames);
  Periods per{0, 3, 2};
  // Brightness flickers from frame to frame but comes back round with the loop.
  float flicker =
      0.95f + 0.08f * std::sin(kTau * t * 2.0f + 0.7f) + 0.05f * std::sin(kTau * t * 3.0f);
  float reach = s.height * (0.9f + 0.12f * std::sin(kTau * t + 1.3f));
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float px = float(x) + 0.5f, py = float(y) + 0.5f;
      float u = (px - s.base.x) / s.halfWidth;
      float v = (s.base.y - py) / reach;
      float fade = edgeFade(c, x, y, 2.5f);
      // Light thrown on the stone around; it must die out before the cell's edge.
      float gx = (px - s.base.x) / (s.halfWidth * 2.2f),
            gy = (py - (s.base.y - reach * 0.3f)) / (reach * 0.6f);
      float glow = s.glow * (flicker - 0.8f) * 3.0f * std::exp(-(gx * gx + gy * gy) * 2.0f) *
                   edgeFade(c, x, y, 10.0f);
      if (glow > 0.002f)
        c.multiply(x, y, Color{1.0f + glow * 1.3f, 1.0f + glow * 0.75f, 1.0f + glow * 0.3f});
      if (v < -0.2f || v > 1.4f) continue;
      float nx = px / s.grainSize, ny = py / s.grainSize;
      // The noise drifts up one full period per loop, so the last frame runs into the first.
      float n = fbm3(nx, ny + t * float(per.y), t * float(per.z), 4, s.seed, per);
      float sway = 0.35f * v * std::sin(kTau * t + v * 2.5f) + 0.3f * v * n;
      float width = std::pow(clamp01(1.0f - v), 0.6f) * (1.0f + 0.35f * n) + 0.001f;
      float d = std::abs(u - sway) / width;
      float heat = (1.0f - d) * (1.15f - v * 0.7f) + n * (0.45f + 0.5f * v) - 0.25f * v;
      if (v < 0.0f) heat -= -v * 4.0f;  // a soft foot
      heat *= flicker;
      if (heat <= 0.0f) continue;
      float alpha = smoothstep(0.0f, 0.22f, heat) * fade;
      c.blend(x, y, fireColor(heat * 1.05f), alpha);
    }
  }
}

// ---------------------------------------------------------------- portal

void paintPortal(Canvas& c, int frame) {
  // Only the doorway's opening turns; the rest of the cell is the hall, the part that the
  // lava's cells cover included.
  const SheetLayout& s = layoutOf(Sheet::Portal);
  const ArchShape& o = kPortalOpening;
  const float cx = 0.5f * (o.left + o.right) - float(s.sceneX), cy = 25.0f;
  const float rx = 0.5f * (o.right - o.left), ry = 23.0f;
  float t = float(frame) / 10.0f, phase = kTau * t;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float cover = archCover(o, x + s.sceneX, y + s.sceneY);
      if (cover <= 0.0f) continue;
      float px = float(x) + 0.5f, py = float(y) + 0.5f;
      float dx = (px - cx) / rx, dy = (py - cy) / ry;
      float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      float a = std::atan2(dy, dx);
      float n = fbm3(dx * 2.0f, dy * 3.0f, t * 2.0f, 3, 201u, {0, 0, 2});
      // A whirl drawn inward: arms turn one full round per loop.
      float arm = 0.5f + 0.5f * std::sin(2.0f * a - phase + 7.0f * r + 2.2f * n);
      float arm2 = 0.5f + 0.5f * std::sin(-3.0f * a - phase * 2.0f + 5.0f * r + 1.5f);
      float core = std::exp(-r * r * 7.0f);
      Color deep{30, 6, 54}, violet{140, 44, 200}, pink{232, 120, 250};
      Color col = mix(deep, violet, arm * (0.4f + 0.6f * r));
      col = mix(col, pink, arm * arm2 * smoothstep(0.15f, 0.8f, r) * 0.75f);
      col = col + Color{255, 225, 255} * (core * (0.7f + 0.3f * std::sin(phase * 2.0f)));
      // Motes drawn in along the arms.
      float mr = std::fmod(1.0f - t + hashUnit(int(a * 3.0f + 8.0f), 0, 0, 202u), 1.0f);
      if (std::abs(r - mr) < 0.07f && arm > 0.75f) col = col + Color{150, 120, 180} * 0.7f;
      c.blend(x, y, col, cover);
    }
  }
}

// ---------------------------------------------------------------- souls

namespace {

struct Ghost {
  Point head;
  float headR;
  float length;  // of the trailing body
  float sway;    // how far the tail swings
  float phase;   // this ghost's place in the writhing
  float reach;   // 0: arms folded, 1: raised
  float bright;
};

// Density of the soul's body, and how dark its face holes are, at a point.
void ghostField(const Ghost& g, float px, float py, float* density, float* hole) {
  float d = 0.0f;
  constexpr int kSpine = 14;
  for (int i = 0; i <= kSpine; ++i) {
    float s = float(i) / kSpine;
    float sx = g.head.x + g.sway * std::pow(s, 1.2f) * std::sin(g.phase + s * 4.2f) +
               g.headR * 0.3f * std::sin(g.phase * 2.0f + s * 6.0f) * s;
    float sy = g.head.y + g.headR * 0.9f + s * g.length;
    float r = g.headR * (1.05f - 0.85f * s);
    float dx = px - sx, dy = py - sy;
    d += 0.35f * std::exp(-(dx * dx + dy * dy) / (r * r) * 1.6f);
  }
  float hx = px - g.head.x, hy = py - g.head.y;
  d += 1.1f * std::exp(-(hx * hx * 1.2f + hy * hy * 0.8f) / (g.headR * g.headR) * 1.8f);
  // Arms reach up and out, clawing slowly.
  for (int side = -1; side <= 1; side += 2) {
    Point sh{g.head.x + float(side) * g.headR * 0.95f, g.head.y + g.headR * 1.5f};
    float base = (0.5f + 1.4f * g.reach) + 0.35f * std::sin(g.phase + float(side) * 1.3f);
    constexpr int kArm = 8;
    for (int i = 1; i <= kArm; ++i) {
      float s = float(i) / kArm;
      float ang = base + s * 0.9f * std::sin(g.phase * 2.0f + float(side));
      float len = g.headR * 2.6f * s;
      float ax = sh.x + float(side) * std::sin(ang) * len, ay = sh.y + std::cos(ang) * len;
      float r = g.headR * (0.42f - 0.25f * s);
      float dx = px - ax, dy = py - ay;
      d += 0.3f * std::exp(-(dx * dx + dy * dy) / (r * r) * 1.6f);
    }
  }
  *density = d * g.bright;
  // Eyes and a mouth that opens and closes in a scream.
  float e = 0.0f;
  for (int side = -1; side <= 1; side += 2) {
    float ex = (px - (g.head.x + float(side) * g.headR * 0.38f)) / (g.headR * 0.22f);
    float ey = (py - (g.head.y - g.headR * 0.08f)) / (g.headR * 0.3f);
    e = std::max(e, clamp01(1.2f - std::sqrt(ex * ex + ey * ey)));
  }
  float open = 0.28f + 0.18f * std::sin(g.phase * 2.0f);
  float mx = (px - g.head.x) / (g.headR * 0.2f),
        my = (py - (g.head.y + g.headR * 0.5f)) / (g.headR * open);
  e = std::max(e, clamp01(1.2f - std::sqrt(mx * mx + my * my)));
  *hole = e;
}

void paintGhosts(Canvas& c, const Ghost* ghosts, int count, int frame, std::uint32_t seed) {
  float t = float(frame) / 12.0f;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float px = float(x) + 0.5f, py = float(y) + 0.5f;
      float fade = edgeFade(c, x, y, 3.5f);
      if (fade <= 0.0f) continue;
      float density = 0.0f, hole = 0.0f;
      for (int i = 0; i < count; ++i) {
        float d, h;
        ghostField(ghosts[i], px, py, &d, &h);
        hole = std::max(hole * (1.0f - clamp01(d - density)), h * clamp01(d * 1.5f));
        density += d;
      }
      // Wisps rise through the bodies.
      float n = fbm3(px / 5.0f, py / 5.0f + t * 4.0f, t * 2.0f, 3, seed, {0, 4, 2});
      density *= 0.7f + 0.6f * n;
      density *= fade;
      if (density < 0.02f) continue;
      float alpha = clamp01(density * 1.1f) * 0.9f;
      Color col = soulColor(density * 0.85f);
      col = mix(col, Color{4, 14, 16}, hole * 0.95f);
      c.blend(x, y, col, alpha);
      c.add(x, y, Color{6, 22, 20} * clamp01(density));
    }
  }
}

}  // namespace

void paintLeftSouls(Canvas& c, int frame) {
  float phase = kTau * float(frame) / 12.0f;
  Ghost g[3];
  for (int i = 0; i < 3; ++i) {
    float p = phase + float(i) * kTau / 3.0f;
    g[i] = {{20.5f + 7.0f * std::sin(p), 13.0f + float(i) * 21.0f + 2.5f * std::cos(p * 2.0f)},
            5.0f,
            20.0f,
            6.0f,
            p,
            0.3f + 0.3f * std::sin(p),
            0.75f + 0.25f * std::cos(p)};
  }
  paintGhosts(c, g, 3, frame, 211u);
}

void paintRightSoul(Canvas& c, int frame) {
  float phase = kTau * float(frame) / 12.0f;
  Ghost g{{24.0f + 3.0f * std::sin(phase), 20.0f + 2.0f * std::sin(phase * 2.0f)},
          7.5f,
          50.0f,
          10.0f,
          phase,
          0.7f + 0.3f * std::sin(phase),
          1.0f};
  paintGhosts(c, &g, 1, frame, 221u);
}

// ---------------------------------------------------------------- lava

namespace {

constexpr Point kPool{32.0f, 173.0f};
constexpr float kPoolRx = 24.0f, kPoolRy = 6.5f;
constexpr float kGravity = 2.2f;

struct Blob {
  float start, vx, vy, radius, x0;
};

Point blobAt(const Blob& b, float dt) {
  return {b.x0 + b.vx * dt, kPool.y - 2.0f + b.vy * dt + 0.5f * kGravity * dt * dt};
}

// Whether a gobbet's flight, trail included, comes near the rectangle `keep` of the cell.
bool flightCrosses(const Blob& b, Rect keep) {
  float margin = b.radius + 3.0f;
  for (float dt = 0.0f; dt < 30.0f; dt += 0.25f) {
    Point p = blobAt(b, dt);
    if (p.y > kPool.y - 1.0f && b.vy + kGravity * dt > 0.0f) break;  // back in the pool
    if (p.x > float(keep.x) - margin && p.x < float(keep.x + keep.w) + margin &&
        p.y > float(keep.y) - margin && p.y < float(keep.y + keep.h) + margin)
      return true;
  }
  return false;
}

std::array<Blob, 48> makeBlobs() {
  // The portal's cells own the part of the lava's cell they share; gobbets fly clear of it.
  const SheetLayout& lava = layoutOf(Sheet::Lava);
  const SheetLayout& portal = layoutOf(Sheet::Portal);
  Rect keep{portal.sceneX - lava.sceneX, portal.sceneY - lava.sceneY, portal.cellWidth,
            portal.cellHeight};
  std::array<Blob, 48> blobs{};
  Rng rng(231u);
  for (Blob& b : blobs) {
    b.start = rng.range(3.5f, 12.0f);
    float maxUp = std::min(26.0f, (25.5f - b.start) * kGravity * 0.5f);
    b.vy = -rng.range(maxUp * 0.45f, maxUp);
    float flight = -2.0f * b.vy / kGravity;
    float spread = std::min(1.3f, 20.0f / flight);
    b.vx = rng.range(-spread, spread);
    b.x0 = kPool.x + rng.range(-4.0f, 4.0f);
    b.radius = rng.range(0.9f, 2.4f);
    if (flightCrosses(b, keep)) b.vx = -std::abs(b.vx);
  }
  return blobs;
}

// How high the fountain stands in each frame of the eruption.
float jetHeight(int f) {
  static const float h[] = {0, 0, 0, 0, 38, 96, 140, 162, 166, 158, 128, 88, 48, 18, 0};
  return f < 15 ? h[f] : 0.0f;
}

float eruptionGlow(int f) {
  if (f <= 0) return 0.0f;
  if (f < 5) return float(f) / 5.0f;
  if (f < 13) return 1.0f;
  return std::max(0.0f, 1.0f - float(f - 12) / 16.0f);
}

}  // namespace

void paintLava(Canvas& c, int frame) {
  if (frame <= 0) return;  // at rest the cell is the hall itself
  float glow = eruptionGlow(frame);
  float jet = jetHeight(frame);
  // Light on the wall and the floor.
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float px = float(x) + 0.5f, py = float(y) + 0.5f;
      float top = kPool.y - std::clamp(jet, 12.0f, 110.0f);
      float ay = std::clamp(py, top, kPool.y);
      float dx = (px - kPool.x) / 13.0f, dy = (py - ay) / 13.0f;
      float k = glow * std::exp(-(dx * dx + dy * dy)) * edgeFade(c, x, y, 14.0f);
      if (k > 0.003f) c.multiply(x, y, Color{1.0f + 1.6f * k, 1.0f + 0.7f * k, 1.0f + 0.2f * k});
    }
  }
  // The pool heats up, then crusts over again.
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float dx = (float(x) + 0.5f - kPool.x) / kPoolRx, dy = (float(y) + 0.5f - kPool.y) / kPoolRy;
      float r = std::sqrt(dx * dx + dy * dy);
      if (r >= 1.0f) continue;
      float n = fbm3(float(x) / 5.0f, float(y) / 2.5f, float(frame) * 0.15f, 3, 232u);
      float heat = glow * (1.0f - r * 0.7f) * (0.7f + 0.5f * n);
      c.blend(x, y, fireColor(heat), clamp01(heat * 1.6f) * clamp01((1.0f - r) * 6.0f));
    }
  }
  // Swelling before the burst.
  if (frame >= 1 && frame <= 4) {
    float h = 2.5f * float(frame);
    c.ellipse({kPool.x, kPool.y - h * 0.5f}, 6.0f + float(frame), h * 0.6f + 1.0f, fireColor(0.75f),
              1.0f);
    c.ellipse({kPool.x, kPool.y - h * 0.6f}, 3.0f + float(frame) * 0.5f, h * 0.35f + 0.5f,
              fireColor(0.95f), 1.0f);
  }
  // The fountain.
  if (jet > 0.0f) {
    float top = kPool.y - jet;
    for (int y = 0; y < c.height(); ++y) {
      float py = float(y) + 0.5f;
      if (py < top - 4.0f || py > kPool.y) continue;
      float s = clamp01((kPool.y - py) / jet);  // 0 at the pool, 1 at the top
      float half =
          7.5f - 4.5f * s + (frame >= 10 ? -2.0f : 0.0f) + 3.0f * smoothstep(0.85f, 1.0f, s);
      for (int x = 0; x < c.width(); ++x) {
        float px = float(x) + 0.5f;
        float n = fbm3(px / 4.0f, py / 6.0f + float(frame) * 1.7f, float(frame) * 0.3f, 3, 233u);
        float wob = 2.0f * std::sin(py / 9.0f + float(frame) * 1.1f) * s;
        float d = std::abs(px - kPool.x - wob) / std::max(half * (1.0f + 0.4f * n), 0.6f);
        float heat = (1.15f - d) * (1.0f - 0.35f * s) + 0.3f * n;
        if (py < top) heat -= (top - py) * 0.3f;
        if (heat <= 0.0f) continue;
        c.blend(x, y, fireColor(heat), smoothstep(0.0f, 0.25f, heat) * edgeFade(c, x, y, 2.0f));
      }
    }
  }
  // Flying gobbets, cooling as they fall; a splash where they land.
  static const std::array<Blob, 48> blobs = makeBlobs();
  for (const Blob& b : blobs) {
    float dt = float(frame) - b.start;
    if (dt <= 0.0f) continue;
    Point p = blobAt(b, dt);
    Point q = blobAt(b, std::max(0.0f, dt - 0.35f));
    float cool = clamp01(1.0f - dt * 0.045f);
    if (p.y > kPool.y - 1.0f && b.vy + kGravity * dt > 0.0f) {
      float since = dt + b.vy / kGravity * 2.0f;  // frames since it came back down
      if (since < 1.5f) c.ellipse({p.x, kPool.y - 1.0f}, 2.5f, 1.2f, fireColor(0.8f * cool), 0.8f);
      continue;
    }
    c.capsule(q, p, b.radius * 0.6f, b.radius, fireColor(0.35f + 0.6f * cool), 1.0f);
    c.disc(p, b.radius * 0.5f, fireColor(0.6f + 0.4f * cool), 1.0f);
  }
}

// ---------------------------------------------------------------- lightning

namespace {

struct Segment {
  Point a, b;
  float width;
};

void bolt(std::vector<Segment>& out, Rng& rng, Point a, Point b, float width, int depth,
          float jag) {
  if (depth == 0) {
    out.push_back({a, b, width});
    return;
  }
  float mx = 0.5f * (a.x + b.x), my = 0.5f * (a.y + b.y);
  float dx = b.x - a.x, dy = b.y - a.y;
  float len = std::sqrt(dx * dx + dy * dy);
  float off = rng.range(-jag, jag) * len;
  Point m{mx - dy / len * off, my + dx / len * off};
  bolt(out, rng, a, m, width, depth - 1, jag);
  bolt(out, rng, m, b, width, depth - 1, jag);
  // Now and then a fork leaves the channel, thinner and shorter.
  if (depth >= 3 && width > 0.7f && rng.unit() < 0.33f) {
    float ang = std::atan2(dy, dx) + rng.range(0.35f, 0.9f) * (rng.unit() < 0.5f ? -1.0f : 1.0f);
    float flen = len * rng.range(0.5f, 0.9f);
    bolt(out, rng, m, {m.x + std::cos(ang) * flen, m.y + std::sin(ang) * flen}, width * 0.55f,
         depth - 1, jag);
  }
}

}  // namespace

void paintLightning(Canvas& c, const Hall& hall) {
  std::vector<Segment> segs;
  Rng rng(241u);
  bolt(segs, rng, {352, -4}, {318, 112}, 1.6f, 6, 0.22f);
  bolt(segs, rng, {318, 112}, {262, 236}, 1.4f, 6, 0.22f);
  const Palette& pal = darkPalette();
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float cover = hall.skyCover[std::size_t(y) * kSceneWidth + x];
      if (cover < 0.3f) continue;  // stone stays as it is: black, the transparent colour
      Point p{float(x) + 0.5f, float(y) + 0.5f};
      float core = 0.0f, near = 1e9f;
      for (const Segment& s : segs) {
        float d = segmentDistance(p, s.a, s.b);
        near = std::min(near, d / s.width);
        core = std::max(core, clamp01(s.width + 0.6f - d));
      }
      float halo = std::exp(-near / 9.0f), wide = std::exp(-near / 120.0f);
      Color lit = hall.litSky.at(x, y) * (0.5f + 0.6f * wide);
      lit = lit + Color{170, 140, 230} * (halo * 0.8f);
      lit = mix(lit, kMoonLit, hall.moonCover[std::size_t(y) * kSkyRect.w + x]);
      lit = mix(lit, Color{250, 246, 255}, core);
      Color under = toColor(pal[hall.picture.at(x, y)]);
      c.set(x, y, mix(under, lit, std::min(1.0f, cover)));
    }
  }
}

// ---------------------------------------------------------------- runner

namespace {

struct LegPose {
  float thigh, knee;  // radians: thigh forward of straight down, knee bent backwards
};

// One stride, left leg; the right leg is half a stride behind.
LegPose legAt(float phase) {
  static const LegPose keys[] = {
      {0.55f, 0.3f}, {0.1f, 0.5f}, {-0.5f, 0.35f}, {-0.3f, 1.9f}, {0.45f, 1.3f}};
  float p = phase * 5.0f;
  int i = int(std::floor(p));
  float f = p - float(i);
  const LegPose& a = keys[((i % 5) + 5) % 5];
  const LegPose& b = keys[(((i + 1) % 5) + 5) % 5];
  return {a.thigh + (b.thigh - a.thigh) * f, a.knee + (b.knee - a.knee) * f};
}

struct Limb {
  Point hip, knee, ankle, toe;
};

Limb leg(Point hip, float phase) {
  LegPose p = legAt(phase);
  constexpr float kThigh = 12.0f, kShin = 11.5f;
  Point knee{hip.x + std::sin(p.thigh) * kThigh, hip.y + std::cos(p.thigh) * kThigh};
  float sa = p.thigh - p.knee;
  Point ankle{knee.x + std::sin(sa) * kShin, knee.y + std::cos(sa) * kShin};
  float fa = sa + 1.45f;  // foot points forward
  Point toe{ankle.x + std::sin(fa) * 4.5f, ankle.y + std::cos(fa) * 4.5f};
  return {hip, knee, ankle, toe};
}

}  // namespace

void paintRunner(Canvas& c, int frame) {
  float phase = float(frame) / 5.0f;
  // Feet on the ground: find how low the lower foot reaches, then set the hip above it.
  Point hip0{21.0f, 0.0f};
  Limb a0 = leg(hip0, phase), b0 = leg(hip0, phase + 0.5f);
  float lowest = std::max(std::max(a0.ankle.y, a0.toe.y), std::max(b0.ankle.y, b0.toe.y)) + 1.6f;
  Point hip{21.0f, 53.5f - lowest};
  Limb near = leg(hip, phase), far = leg(hip, phase + 0.5f);
  Point shoulder{hip.x + 4.5f, hip.y - 14.0f};
  Point head{shoulder.x + 3.0f, shoulder.y - 6.0f};
  float swing = std::sin(kTau * phase);

  // Coverage of the figure: far limbs, then the body, then near limbs.
  std::vector<float> cov(std::size_t(c.width()) * c.height(), 0.0f);
  std::vector<std::uint8_t> part(cov.size(), 0);
  auto stamp = [&](auto draw, std::uint8_t id) {
    Canvas layer(Image8(c.width(), c.height()), 0, 0);
    draw(layer);
    for (int y = 0; y < c.height(); ++y) {
      for (int x = 0; x < c.width(); ++x) {
        float v = layer.get(x, y).r / 255.0f;
        std::size_t i = std::size_t(y) * c.width() + x;
        if (v >= 0.45f) part[i] = id;
        cov[i] = std::max(cov[i], v);
      }
    }
  };
  const Color on{255, 255, 255};
  auto limbDraw = [&](const Limb& l) {
    return [&, l](Canvas& k) {
      k.capsule(l.hip, l.knee, 2.9f, 2.2f, on);
      k.capsule(l.knee, l.ankle, 2.1f, 1.4f, on);
      k.capsule(l.ankle, l.toe, 1.4f, 1.1f, on);
    };
  };
  auto armDraw = [&](float s) {
    return [&, s](Canvas& k) {
      float upper = 0.9f * s;  // forward of straight down
      Point elbow{shoulder.x + std::sin(upper) * 8.5f, shoulder.y + 1.5f + std::cos(upper) * 8.5f};
      float fore = upper + 1.5f;
      Point hand{elbow.x + std::sin(fore) * 8.0f, elbow.y + std::cos(fore) * 8.0f};
      k.capsule({shoulder.x, shoulder.y + 1.5f}, elbow, 1.9f, 1.6f, on);
      k.capsule(elbow, hand, 1.6f, 1.4f, on);
      k.disc(hand, 1.8f, on);
    };
  };
  // Parts from the farthest to the nearest.
  enum : std::uint8_t { kNone, kFar, kCloak, kTorso, kHood, kNear };
  stamp(armDraw(swing), kFar);
  stamp(limbDraw(far), kFar);
  // A ragged cloak streams back from the shoulders, its hem flapping with the stride.
  float flap = std::sin(kTau * phase * 2.0f), flap2 = std::cos(kTau * phase * 2.0f);
  stamp(
      [&](Canvas& k) {
        k.polygon({{shoulder.x + 1.5f, shoulder.y - 2.5f},
                   {shoulder.x - 6.0f, shoulder.y - 1.0f},
                   {shoulder.x - 13.0f, shoulder.y + 4.0f + flap},
                   {shoulder.x - 19.0f - flap, shoulder.y + 10.0f + flap * 2.0f},
                   {shoulder.x - 15.0f, shoulder.y + 11.0f + flap2},
                   {shoulder.x - 18.0f + flap2, shoulder.y + 16.0f + flap},
                   {shoulder.x - 12.0f, shoulder.y + 16.0f},
                   {hip.x - 6.0f, hip.y + 5.0f + flap2},
                   {hip.x - 2.0f, hip.y + 3.0f},
                   {hip.x + 1.0f, hip.y}},
                  on);
      },
      kCloak);
  stamp([&](Canvas& k) { k.capsule(hip, shoulder, 3.6f, 4.2f, on); }, kTorso);
  stamp(
      [&](Canvas& k) {
        k.disc(head, 4.3f, on);
        // Hood peaked at the back.
        k.polygon({{head.x - 4.0f, head.y - 2.0f},
                   {head.x - 7.5f, head.y + 2.5f},
                   {head.x - 1.0f, head.y + 4.0f}},
                  on);
      },
      kHood);
  stamp(limbDraw(near), kNear);
  stamp(armDraw(-swing), kNear);

  // Shading: the figure is rounded like its blurred outline, lit warm by the fires ahead and
  // cold by the sky above; without that it is a shadow on the dark floor.
  const int w = c.width(), h = c.height();
  auto at = [&](const std::vector<float>& v, int x, int y) {
    return v[std::size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
  };
  std::vector<float> relief = cov;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<float> next(relief.size());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float sum = 0.0f;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) sum += at(relief, x + dx, y + dy);
        }
        next[std::size_t(y) * w + x] = sum / 9.0f;
      }
    }
    relief = std::move(next);
  }
  auto unit = [](float x, float y, float z) {
    float l = std::sqrt(x * x + y * y + z * z);
    return std::array<float, 3>{x / l, y / l, z / l};
  };
  const auto fire = unit(0.85f, 0.15f, 0.5f), sky = unit(-0.35f, -0.9f, 0.35f);
  const Color fireLight{250, 150, 80}, skyLight{120, 112, 178}, ambient{40, 34, 54};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::size_t i = std::size_t(y) * w + x;
      if (cov[i] < 0.45f) continue;
      float gx = at(relief, x + 1, y) - at(relief, x - 1, y);
      float gy = at(relief, x, y + 1) - at(relief, x, y - 1);
      auto n = unit(-gx * 2.2f, -gy * 2.2f, 1.0f);
      float lf = std::max(0.0f, n[0] * fire[0] + n[1] * fire[1] + n[2] * fire[2]);
      float ls = std::max(0.0f, n[0] * sky[0] + n[1] * sky[1] + n[2] * sky[2]);
      // Cloth: a violet cloak and hood over a dark tunic and breeches, and boots.
      const Color cloak{0.56f, 0.46f, 0.74f}, tunic{0.5f, 0.42f, 0.42f},
          breeches{0.4f, 0.38f, 0.48f}, boot{0.36f, 0.28f, 0.24f};
      Color albedo = tunic;
      float shade = 1.0f;
      bool leg = float(y) > hip.y + 2.0f;
      auto onFoot = [&](const Limb& l) {
        return segmentDistance({float(x) + 0.5f, float(y) + 0.5f}, l.ankle, l.toe) < 2.0f;
      };
      switch (part[i]) {
        case kFar:
          albedo = onFoot(far) ? boot : (leg ? breeches : tunic);
          shade = 0.6f;  // in the body's shadow
          break;
        case kNear:
          albedo = onFoot(near) ? boot : (leg ? breeches : tunic);
          shade = 1.1f;
          break;
        case kCloak: {
          // Folds run back along the streaming cloth.
          float u = float(x) - shoulder.x, v = float(y) - shoulder.y;
          float fold = std::sin((v * 0.9f - u * 0.45f) * 1.1f + flap * 0.8f);
          shade = 0.8f + 0.22f * fold;
          albedo = cloak;
          break;
        }
        case kHood:
          albedo = cloak;
          break;
        default:
          // A belt at the hip.
          if (std::abs(float(y) + 0.5f - (hip.y - 1.0f)) < 1.0f) albedo = boot * 0.8f;
          break;
      }
      Color light = ambient + fireLight * (lf * lf) + skyLight * ls;
      Color col = Color{albedo.r * light.r, albedo.g * light.g, albedo.b * light.b} * shade;
      // Where a nearer part crosses a farther one, a dark seam keeps the two apart.
      bool seam = false;
      for (int d = -1; d <= 1; d += 2) {
        std::uint8_t p1 = part[std::size_t(y) * w + std::clamp(x + d, 0, w - 1)];
        std::uint8_t p2 = part[std::size_t(std::clamp(y + d, 0, h - 1)) * w + x];
        if ((p1 != kNone && p1 > part[i] && p1 != kCloak) ||
            (p2 != kNone && p2 > part[i] && p2 != kCloak))
          seam = true;
      }
      if (seam) col = col * 0.55f;
      // The outline against the fires ahead catches their light.
      if (x + 1 >= w || cov[i + 1] < 0.45f) col = mix(col, Color{236, 150, 84}, 0.55f);
      c.set(x, y, col);
    }
  }
  // The hood's opening, and a pale face in it turned the way it runs.
  for (int y = int(head.y) - 2; y <= int(head.y) + 2; ++y) {
    for (int x = int(head.x) + 1; x <= int(head.x) + 3; ++x) {
      float dx = float(x) + 0.5f - (head.x + 2.6f), dy = float(y) + 0.5f - (head.y + 0.3f);
      if (dx * dx + dy * dy * 0.5f < 2.6f && cov[std::size_t(y) * w + x + 1] >= 0.45f)
        c.set(x, y, Color{26, 18, 24});
    }
  }
  c.set(int(head.x + 2.5f), int(head.y), Color{206, 160, 132});
  c.set(int(head.x + 2.5f), int(head.y + 1.0f), Color{160, 118, 98});
}

}  // namespace grim_art
