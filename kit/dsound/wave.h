// The strict RIFF WAVE reader behind CreateSoundBufferFromWaveFile, as pure functions over bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kit/dsound/constants.h"

namespace kit::dsound {

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// WAVEFORMATEX as read from the "fmt " chunk; bytes the chunk does not hold read as 0.
struct WaveFormat {
  std::uint16_t wFormatTag = 0;
  std::uint16_t nChannels = 0;
  std::uint32_t nSamplesPerSec = 0;
  std::uint32_t nAvgBytesPerSec = 0;
  std::uint16_t nBlockAlign = 0;
  std::uint16_t wBitsPerSample = 0;
  std::uint16_t cbSize = 0;
};

struct WaveFile {
  WaveFormat format;
  std::size_t dataOffset = 0;  // the samples: bytes [dataOffset, dataOffset + dataSize)
  std::size_t dataSize = 0;
};

struct WaveParse {
  HRESULT hr = E_INVALIDARG;  // DS_OK or E_INVALIDARG
  WaveFile wave;
};

// The file's structure: RIFF header and exact length, the chunk walk, the "fmt " chunk and the
// first non-empty "data" chunk. Anything else is E_INVALIDARG.
WaveParse parseWave(std::span<const std::uint8_t> file);

// What DirectSound itself asks of a static buffer in the file's format: PCM, 8 or 16 bits, one
// or two channels, a consistent block size, a rate it can play, a size it can hold.
HRESULT checkBufferFormat(const WaveFile& wave);

// parseWave, then checkBufferFormat.
HRESULT validateWave(std::span<const std::uint8_t> file, WaveFile* out = nullptr);

// Whole sample frames the data holds.
std::size_t sourceFrames(const WaveFile& wave);

// The buffer's length in frames at deviceRate (at least 1 for a valid wave).
std::uint64_t deviceFrames(const WaveFile& wave, int deviceRate);

// A buffer position in the file's own bytes, as a frame at deviceRate.
std::uint64_t bytesToDeviceFrame(const WaveFile& wave, std::uint64_t bytes, int deviceRate);

}  // namespace kit::dsound
