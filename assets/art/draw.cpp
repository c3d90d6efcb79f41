#include "assets/art/draw.h"

#include <algorithm>
#include <cmath>

namespace grim_art {

float clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float smoothstep(float e0, float e1, float v) {
  float t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

Canvas::Canvas(const Image8& image, int originX, int originY)
    : rgb_(image.width, image.height),
      original_(image),
      touched_(image.pixels.size(), 0),
      locked_(image.pixels.size(), 0),
      originX_(originX),
      originY_(originY) {
  const Palette& pal = darkPalette();
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    rgb_.pixels[i] = toColor(pal[image.pixels[i]]);
}

void Canvas::lock(Rect r) {
  locks_.push_back(r);
  for (int y = std::max(0, r.y); y < std::min(height(), r.y + r.h); ++y) {
    for (int x = std::max(0, r.x); x < std::min(width(), r.x + r.w); ++x) locked_[idx(x, y)] = 1;
  }
}

void Canvas::lockBorder() {
  lock({0, 0, width(), 1});
  lock({0, height() - 1, width(), 1});
  lock({0, 0, 1, height()});
  lock({width() - 1, 0, 1, height()});
}

float Canvas::clearance(int x, int y) const {
  float best = 1e9f;
  for (const Rect& r : locks_) {
    if (r.w <= 0 || r.h <= 0) continue;
    float dx = float(std::max({r.x - x, 0, x - (r.x + r.w - 1)}));
    float dy = float(std::max({r.y - y, 0, y - (r.y + r.h - 1)}));
    best = std::min(best, std::sqrt(dx * dx + dy * dy));
  }
  return best;
}

void Canvas::set(int x, int y, Color c) {
  if (!contains(x, y)) return;
  rgb_.at(x, y) = c;
  touched_[idx(x, y)] = 1;
}

void Canvas::blend(int x, int y, Color c, float alpha) {
  if (!contains(x, y) || !(alpha > 0.0f)) return;
  Color& d = rgb_.at(x, y);
  d = mix(d, c, std::min(alpha, 1.0f));
  touched_[idx(x, y)] = 1;
}

void Canvas::add(int x, int y, Color c) {
  if (!contains(x, y)) return;
  Color& d = rgb_.at(x, y);
  d = d + c;
  touched_[idx(x, y)] = 1;
}

void Canvas::multiply(int x, int y, Color factor) {
  if (!contains(x, y)) return;
  Color& d = rgb_.at(x, y);
  d = d * factor;
  touched_[idx(x, y)] = 1;
}

void Canvas::cover(int x, int y, float coverage, Color c, float alpha) {
  if (coverage > 0.0f) blend(x, y, c, coverage * alpha);
}

void Canvas::disc(Point centre, float radius, Color c, float alpha) {
  ellipse(centre, radius, radius, c, alpha);
}

void Canvas::ellipse(Point centre, float rx, float ry, Color c, float alpha) {
  int x0 = int(std::floor(centre.x - rx - 1)), x1 = int(std::ceil(centre.x + rx + 1));
  int y0 = int(std::floor(centre.y - ry - 1)), y1 = int(std::ceil(centre.y + ry + 1));
  float r = std::min(rx, ry);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float dx = (float(x) + 0.5f - centre.x) / rx, dy = (float(y) + 0.5f - centre.y) / ry;
      float d = (std::sqrt(dx * dx + dy * dy) - 1.0f) * r;  // about the distance in pixels
      cover(x, y, clamp01(0.5f - d), c, alpha);
    }
  }
}

float segmentDistance(Point p, Point a, Point b, float* along) {
  float vx = b.x - a.x, vy = b.y - a.y;
  float len2 = vx * vx + vy * vy;
  float t = len2 > 0.0f ? clamp01(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2) : 0.0f;
  if (along) *along = t;
  float dx = p.x - (a.x + vx * t), dy = p.y - (a.y + vy * t);
  return std::sqrt(dx * dx + dy * dy);
}

void Canvas::capsule(Point a, Point b, float ra, float rb, Color c, float alpha) {
  float rmax = std::max(ra, rb);
  int x0 = int(std::floor(std::min(a.x, b.x) - rmax - 1)),
      x1 = int(std::ceil(std::max(a.x, b.x) + rmax + 1));
  int y0 = int(std::floor(std::min(a.y, b.y) - rmax - 1)),
      y1 = int(std::ceil(std::max(a.y, b.y) + rmax + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float t;
      float d = segmentDistance({float(x) + 0.5f, float(y) + 0.5f}, a, b, &t);
      float r = ra + (rb - ra) * t;
      cover(x, y, clamp01(r - d + 0.5f), c, alpha);
    }
  }
}

void Canvas::polygon(const std::vector<Point>& pts, Color c, float alpha) {
  if (pts.size() < 3) return;
  float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (const Point& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  auto inside = [&pts](float px, float py) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Point& a = pts[i];
      const Point& b = pts[j];
      if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
  for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y) {
    for (int x = int(std::floor(minX)); x <= int(std::ceil(maxX)); ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          if (inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f))
            ++hits;
        }
      }
      cover(x, y, float(hits) / 16.0f, c, alpha);
    }
  }
}

void Canvas::fillRect(Rect r, Color c, float alpha) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) blend(x, y, c, alpha);
  }
}

Image8 Canvas::toImage(Quantizer& q) const {
  Image8 out = original_;
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x) {
      std::size_t i = idx(x, y);
      if (touched_[i] && !locked_[i])
        out.pixels[i] = q.index(rgb_.at(x, y), originX_ + x, originY_ + y);
    }
  }
  return out;
}

}  // namespace grim_art
