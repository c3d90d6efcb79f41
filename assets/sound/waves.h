// The six sound effects of the saver, synthesised from fixed seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/sound/synth.h"

namespace assets::sound {

Signal thunder();
// The background loop's rate: half of kRate.
inline constexpr int kBackgroundRate = kRate / 2;

Signal background();  // at kBackgroundRate; loops without a seam
Signal scream();
Signal shotgun();
Signal teleNear();
Signal teleFar();

struct WaveAsset {
  std::string fileName;  // "thunder.wav", ...
  std::vector<std::uint8_t> bytes;
};

// Every wave file the saver installs.
std::vector<WaveAsset> allWaves();

}  // namespace assets::sound
