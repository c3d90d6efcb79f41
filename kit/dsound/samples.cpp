/*
 * Keeps a wave's sample bytes undecoded and turns them into floats only when asked. Both fromWave
 * overloads take the format from describe, then either copy the data chunk, leaving offset_ at 0,
 * or adopt the whole file and set offset_ to the chunk's start. decode adds offset_ to its
 * addresses, so it serves both layouts.
 */
#include "kit/dsound/samples.h"

#include <new>

namespace kit::dsound {

std::shared_ptr<SampleData> SampleData::describe(const WaveFile& wave) {
  std::shared_ptr<SampleData> data(new SampleData());
  data->rate_ = wave.format.nSamplesPerSec;
  data->channels_ = wave.format.nChannels;
  data->wide_ = wave.format.wBitsPerSample == 16;
  data->frames_ = sourceFrames(wave);
  return data;
}

std::shared_ptr<const SampleData> SampleData::fromWave(std::span<const std::uint8_t> file,
                                                       const WaveFile& wave) {
  // The offset is tested first so that the unsigned subtraction cannot wrap.
  if (wave.dataOffset > file.size() || file.size() - wave.dataOffset < wave.dataSize) {
    throw std::bad_alloc();
  }
  std::shared_ptr<SampleData> data = describe(wave);
  const auto begin = file.begin() + static_cast<std::ptrdiff_t>(wave.dataOffset);
  data->bytes_.assign(begin, begin + static_cast<std::ptrdiff_t>(wave.dataSize));
  return data;
}

std::shared_ptr<const SampleData> SampleData::fromWave(std::vector<std::uint8_t>&& file,
                                                       const WaveFile& wave) {
  // Headers and other chunks beyond this are not worth carrying along.
  constexpr std::size_t kMostOther = 4096;
  // A range outside the file goes to the copying overload too, which throws for it; file has not
  // been moved from yet.
  if (wave.dataOffset > file.size() || file.size() - wave.dataOffset < wave.dataSize ||
      file.size() - wave.dataSize > kMostOther) {
    return fromWave(std::span<const std::uint8_t>(file), wave);
  }
  std::shared_ptr<SampleData> data = describe(wave);
  data->offset_ = wave.dataOffset;
  data->bytes_ = std::move(file);
  return data;
}

// No bounds are checked here: first + count must not exceed frames(). Frame 10 of 16-bit stereo is
// value 20, at byte 40 past offset_.
void SampleData::decode(std::size_t first, std::size_t count, float* out) const {
  const std::size_t values = count * static_cast<std::size_t>(channels_);
  const std::size_t from = first * static_cast<std::size_t>(channels_);
  if (wide_) {
    const std::uint8_t* p = bytes_.data() + offset_ + from * 2;
    for (std::size_t k = 0; k < values; ++k, p += 2) {
      // The cast restores the sign: bytes 00 80 join to 32768 and become -32768.
      out[k] = static_cast<std::int16_t>(p[0] | (p[1] << 8));
    }
  } else {
    const std::uint8_t* p = bytes_.data() + offset_ + from;
    for (std::size_t k = 0; k < values; ++k) out[k] = (static_cast<int>(p[k]) - 128) * 256.0f;
  }
}

}  // namespace kit::dsound
