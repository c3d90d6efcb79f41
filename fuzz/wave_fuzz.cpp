// libFuzzer target: the strict wave reader and the buffer's samples played at the mixer's rate.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "kit/dsound/resampler.h"
#include "kit/dsound/wave.h"

using namespace kit::dsound;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const WaveParse parsed = parseWave(file);
  check(parsed.hr == DS_OK || parsed.hr == E_INVALIDARG);
  if (parsed.hr != DS_OK) return 0;
  check(parsed.wave.dataSize > 0);
  check(parsed.wave.dataOffset >= 20 && parsed.wave.dataOffset <= size);
  check(parsed.wave.dataSize <= size - parsed.wave.dataOffset);

  WaveFile wave;
  const HRESULT hr = validateWave(file, &wave);
  check(hr == DS_OK || hr == DSERR_BADFORMAT || hr == DSERR_INVALIDPARAM);
  if (hr != DS_OK) return 0;
  constexpr int kRate = 44100;
  const std::uint64_t frames = deviceFrames(wave, kRate);
  check(frames >= 1);
  for (std::uint64_t bytes : {std::uint64_t{0}, std::uint64_t{wave.dataSize - 1}}) {
    check(bytesToDeviceFrame(wave, bytes, kRate) <= frames);
  }
  const auto samples = SampleData::fromWave(file, wave);
  check(samples->byteSize() == wave.dataSize);
  check(samples->frames() == sourceFrames(wave));
  RateConverter stream(samples, frames, kRate);
  // The start, a stretch across the end of a loop, and a start in the middle.
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, 2048));
  std::vector<float> out(count * 2 * samples->channels());
  auto renderAndCheck = [&](std::uint64_t pos, bool looping, std::size_t n) {
    stream.render(pos, looping, n, out.data());
    for (std::size_t k = 0; k < n * samples->channels(); ++k) {
      check(std::isfinite(out[k]) && std::fabs(out[k]) < 4 * 32768.0f);
    }
  };
  renderAndCheck(0, false, count);
  renderAndCheck(frames - count, true, 2 * count);
  renderAndCheck(frames / 2, false, count);
  return 0;
}
