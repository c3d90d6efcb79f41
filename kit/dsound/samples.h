// A buffer's samples as its wave file holds them: the file's own rate, channels and sample
// size, so a buffer takes about as much memory as its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kit/dsound/wave.h"

namespace kit::dsound {

class SampleData {
 public:
  // A copy of the wave's data chunk. The wave must have passed validateWave. Throws
  // std::bad_alloc when the samples cannot be held.
  static std::shared_ptr<const SampleData> fromWave(std::span<const std::uint8_t> file,
                                                    const WaveFile& wave);
  // The same, keeping the file itself where little of it is not samples: no second copy of
  // them, even for a moment.
  static std::shared_ptr<const SampleData> fromWave(std::vector<std::uint8_t>&& file,
                                                    const WaveFile& wave);

  std::uint32_t rate() const { return rate_; }
  int channels() const { return channels_; }
  std::size_t frames() const { return frames_; }
  // The memory the samples take.
  std::size_t byteSize() const { return bytes_.size(); }

  // Frames [first, first + count), interleaved in the data's own channels, on the 16-bit scale:
  // 8-bit samples are unsigned around 128 and count 256 times as much.
  void decode(std::size_t first, std::size_t count, float* out) const;

 private:
  SampleData() = default;
  // Without samples yet.
  static std::shared_ptr<SampleData> describe(const WaveFile& wave);

  std::uint32_t rate_ = 0;
  int channels_ = 1;
  bool wide_ = true;
  std::size_t frames_ = 0;
  std::vector<std::uint8_t> bytes_;
  std::size_t offset_ = 0;  // where the samples start in bytes_
};

}  // namespace kit::dsound
