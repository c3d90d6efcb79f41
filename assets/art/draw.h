// A painting surface and the shapes the hall is drawn with. Coordinates are the canvas's own
// pixels; shapes are anti-aliased by their coverage of each pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/art/image.h"
#include "assets/art/palette.h"

namespace grim_art {

struct Point {
  float x = 0, y = 0;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

float clamp01(float v);
float smoothstep(float e0, float e1, float v);

class Canvas {
 public:
  // A canvas over `image` (indices into the dark palette) whose top-left pixel sits at
  // (originX, originY) of the scene; the scene place chooses the dither.
  Canvas(const Image8& image, int originX, int originY);

  int width() const { return rgb_.width; }
  int height() const { return rgb_.height; }
  bool contains(int x, int y) const { return rgb_.contains(x, y); }
  const Color& get(int x, int y) const { return rgb_.at(x, y); }

  // Pixels that must keep their index whatever is painted over them.
  void lock(Rect r);
  void lockBorder();
  // Distance in pixels from (x, y) to the nearest locked pixel; very large when none is locked.
  float clearance(int x, int y) const;

  void set(int x, int y, Color c);
  void blend(int x, int y, Color c, float alpha);
  void add(int x, int y, Color c);
  void multiply(int x, int y, Color factor);

  // Shapes: `alpha` scales the coverage.
  void disc(Point centre, float radius, Color c, float alpha = 1.0f);
  void ellipse(Point centre, float rx, float ry, Color c, float alpha = 1.0f);
  // A stroke from a to b whose radius goes from ra to rb, with round ends.
  void capsule(Point a, Point b, float ra, float rb, Color c, float alpha = 1.0f);
  void polygon(const std::vector<Point>& points, Color c, float alpha = 1.0f);
  void fillRect(Rect r, Color c, float alpha = 1.0f);

  // Converts painted pixels back to palette indices; untouched and locked pixels keep theirs.
  Image8 toImage(Quantizer& q) const;

 private:
  std::size_t idx(int x, int y) const { return static_cast<std::size_t>(y) * rgb_.width + x; }
  void cover(int x, int y, float coverage, Color c, float alpha);

  ImageRgb rgb_;
  Image8 original_;
  std::vector<std::uint8_t> touched_;
  std::vector<std::uint8_t> locked_;
  std::vector<Rect> locks_;
  int originX_, originY_;
};

// Distance from p to the segment a-b, and where along it (0..1) the nearest point lies.
float segmentDistance(Point p, Point a, Point b, float* along = nullptr);

}  // namespace grim_art
