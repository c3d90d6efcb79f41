// The stone hall behind every sprite: the picture without any animated element in it.
#pragma once

#include <vector>

#include "assets/art/draw.h"
#include "assets/art/image.h"

namespace grim_art {

class Quantizer;

struct Hall {
  Image8 picture;                // 800 x 600, indices into the dark palette
  std::vector<float> skyCover;   // per pixel, how much of it is open sky (0..1)
  ImageRgb litSky;               // the sky as a lightning flash lights it, without bolt or moon
  std::vector<float> moonCover;  // per pixel of litSky, how much of the moon shows (0..1)
};

Hall paintHall(Quantizer& q);

// The moon as a flash shows it: the flash lights the clouds, not the moon.
constexpr Color kMoonLit{226, 222, 240};

// A pointed arch standing on the line `bottom`, its sides upright from `spring` down.
struct ArchShape {
  float left, right, spring, apex, bottom;
};
// How much of the pixel (x, y) the arch covers.
float archCover(const ArchShape& a, int x, int y);

// The portal's opening in the far wall, in scene pixels: the only part of the portal that
// turns. The lava's cells cover the portal's left 15 columns with a still picture, so the
// opening lies right of them.
constexpr ArchShape kPortalOpening{630.0f, 645.0f, 380.0f, 368.5f, 412.0f};

}  // namespace grim_art
