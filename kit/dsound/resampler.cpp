#include "kit/dsound/resampler.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <new>

namespace kit::dsound {
namespace {

// Leaves images and aliases some 100 dB down, keeps the passband within 1 dB up to 90% of the
// lower Nyquist frequency, and takes a few kilobytes of state and well under 1% of a core per
// voice.
constexpr int kQuality = SPEEX_RESAMPLER_QUALITY_DESKTOP;

// Source frames decoded at a time for the resampler.
constexpr std::size_t kChunkFrames = 256;

}  // namespace

RateConverter::RateConverter(std::shared_ptr<const SampleData> samples, std::uint64_t outFrames,
                             int outRate)
    : samples_(std::move(samples)),
      outFrames_(std::max<std::uint64_t>(outFrames, 1)),
      outRate_(static_cast<std::uint32_t>(outRate)) {
  if (samples_->rate() == outRate_) return;
  const auto channels = static_cast<std::uint32_t>(samples_->channels());
  int error = RESAMPLER_ERR_SUCCESS;
  state_ = speex_resampler_init(channels, samples_->rate(), outRate_, kQuality, &error);
  if (state_ == nullptr) throw std::bad_alloc();
  history_ = static_cast<std::uint64_t>(std::max(speex_resampler_get_input_latency(state_), 0));
  try {
    input_.resize(kChunkFrames * channels);
  } catch (...) {
    speex_resampler_destroy(state_);
    throw;
  }
}

RateConverter::~RateConverter() {
  if (state_ != nullptr) speex_resampler_destroy(state_);
}

void RateConverter::readSource(std::uint64_t first, bool looping, std::size_t count,
                               float* out) const {
  const std::uint64_t frames = samples_->frames();
  const auto channels = static_cast<std::size_t>(samples_->channels());
  while (count > 0) {
    if (first >= frames) {
      if (!looping || frames == 0) {
        std::fill_n(out, count * channels, 0.0f);
        return;
      }
      first %= frames;
    }
    const auto run = static_cast<std::size_t>(std::min<std::uint64_t>(count, frames - first));
    samples_->decode(static_cast<std::size_t>(first), run, out);
    out += run * channels;
    first += run;
    count -= run;
  }
}

void RateConverter::render(std::uint64_t pos, bool looping, std::size_t count, float* out) {
  if (state_ == nullptr) {
    readSource(pos, looping, count, out);
    return;
  }
  if (!started_ || pos != nextOut_ || looping != looping_) start(pos, looping);
  while (discard_ > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(discard_, count));
    convert(n, out);
    discard_ -= n;
  }
  convert(count, out);
  nextOut_ = pos + count;
  if (looping) nextOut_ %= outFrames_;
}

void RateConverter::start(std::uint64_t pos, bool looping) {
  speex_resampler_reset_mem(state_);
  speex_resampler_skip_zeros(state_);
  // Output frame pos sounds source position pos * rate / outRate. The filter starts far enough
  // before that to have its history (silence before the first sample), and the output frames
  // up to pos are dropped; the first kept frame lies within half an output frame of pos.
  const std::uint64_t rate = samples_->rate();
  const std::uint64_t exact = pos * rate;  // the source position, times outRate
  const std::uint64_t frame = exact / outRate_;
  const std::uint64_t from = frame > history_ ? frame - history_ : 0;
  discard_ = (exact - from * outRate_ + rate / 2) / rate;
  nextIn_ = from;
  inUsed_ = inFilled_ = 0;
  looping_ = looping;
  started_ = true;
}

void RateConverter::convert(std::size_t count, float* out) {
  const auto channels = static_cast<std::size_t>(samples_->channels());
  std::size_t done = 0;
  while (done < count) {
    if (inUsed_ == inFilled_) {
      readSource(nextIn_, looping_, kChunkFrames, input_.data());
      nextIn_ += kChunkFrames;
      if (looping_) nextIn_ %= samples_->frames();
      inUsed_ = 0;
      inFilled_ = kChunkFrames;
    }
    auto inLen = static_cast<spx_uint32_t>(inFilled_ - inUsed_);
    auto outLen = static_cast<spx_uint32_t>(count - done);
    speex_resampler_process_interleaved_float(state_, input_.data() + inUsed_ * channels, &inLen,
                                              out + done * channels, &outLen);
    if (inLen == 0 && outLen == 0) {
      // The resampler took nothing and gave nothing: silence rather than a hang.
      std::fill(out + done * channels, out + count * channels, 0.0f);
      return;
    }
    inUsed_ += inLen;
    done += outLen;
  }
}

}  // namespace kit::dsound
