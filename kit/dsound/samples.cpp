#include "kit/dsound/samples.h"

#include <new>

namespace kit::dsound {

std::shared_ptr<const SampleData> SampleData::fromWave(std::span<const std::uint8_t> file,
                                                       const WaveFile& wave) {
  if (wave.dataOffset > file.size() || file.size() - wave.dataOffset < wave.dataSize) {
    throw std::bad_alloc();
  }
  std::shared_ptr<SampleData> data(new SampleData());
  data->rate_ = wave.format.nSamplesPerSec;
  data->channels_ = wave.format.nChannels;
  data->wide_ = wave.format.wBitsPerSample == 16;
  data->frames_ = sourceFrames(wave);
  const auto begin = file.begin() + static_cast<std::ptrdiff_t>(wave.dataOffset);
  data->bytes_.assign(begin, begin + static_cast<std::ptrdiff_t>(wave.dataSize));
  return data;
}

void SampleData::decode(std::size_t first, std::size_t count, float* out) const {
  const std::size_t values = count * static_cast<std::size_t>(channels_);
  const std::size_t from = first * static_cast<std::size_t>(channels_);
  if (wide_) {
    const std::uint8_t* p = bytes_.data() + from * 2;
    for (std::size_t k = 0; k < values; ++k, p += 2) {
      out[k] = static_cast<std::int16_t>(p[0] | (p[1] << 8));
    }
  } else {
    const std::uint8_t* p = bytes_.data() + from;
    for (std::size_t k = 0; k < values; ++k) out[k] = (static_cast<int>(p[k]) - 128) * 256.0f;
  }
}

}  // namespace kit::dsound
