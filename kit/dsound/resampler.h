// One buffer's samples as the output hears them, converted to the output's rate while they
// play: speexdsp's band-limited resampler when the rates differ, the samples themselves when
// they agree. The sound's timeline is counted in output frames: output frame p sounds the
// samples at time p / outRate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/dsound/samples.h"

struct SpeexResamplerState_;

namespace kit::dsound {

class RateConverter {
 public:
  // outFrames: the sound's length in output frames. Throws std::bad_alloc when the
  // resampler's state cannot be made.
  RateConverter(std::shared_ptr<const SampleData> samples, std::uint64_t outFrames, int outRate);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  int channels() const { return samples_->channels(); }

  // count output frames from frame pos on, interleaved in the samples' own channels. A loop
  // goes on from its first sample after its last; a single play is silent past its end. A call
  // that starts where the last one ended continues it; any other start begins afresh there,
  // with the samples before it as the filter's history.
  void render(std::uint64_t pos, bool looping, std::size_t count, float* out);

 private:
  // Source frames from first on, wrapped for a loop, zero past the end of a single play.
  void readSource(std::uint64_t first, bool looping, std::size_t count, float* out) const;
  void start(std::uint64_t pos, bool looping);
  void convert(std::size_t count, float* out);

  std::shared_ptr<const SampleData> samples_;
  std::uint64_t outFrames_;
  std::uint32_t outRate_;
  SpeexResamplerState_* state_ = nullptr;  // none when the rates agree
  std::uint64_t history_ = 0;              // source frames the filter looks back

  bool started_ = false;
  bool looping_ = false;
  std::uint64_t nextOut_ = 0;  // the output frame the next call continues with
  std::uint64_t nextIn_ = 0;   // the source frame read next into input_
  std::uint64_t discard_ = 0;  // output frames still to drop before nextOut_
  std::vector<float> input_;
  std::size_t inUsed_ = 0;
  std::size_t inFilled_ = 0;
};

}  // namespace kit::dsound
