#include "kit/dsound/mixer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kit/dsound/constants.h"

namespace kit::dsound {
namespace {

class AudioLock {
 public:
  explicit AudioLock(device::Device& device) : device_(device) { device_.lockAudio(); }
  ~AudioLock() { device_.unlockAudio(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  device::Device& device_;
};

// An output further than this from the clock is taken to have stalled or drifted; new plays
// then start at the output's next frame and the clock is mapped afresh from there.
constexpr std::uint64_t kMaxSkewFrames = Mixer::kRate / 4;

std::uint64_t msToFrames(std::uint64_t ms) {
  return ms * Mixer::kRate / 1000;
}

// Hundredths of a decibel as an amplitude factor; DirectSound's floor is silence.
float attenuation(std::int32_t hundredthsDb) {
  if (hundredthsDb <= DSBVOLUME_MIN) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

}  // namespace

Mixer::Mixer(device::Device& device) : device_(device) {
  lastTick_ = device_.ticks();
  // Where this fails the output does not open, which the program is ready for; in the pull
  // there would be nobody to tell.
  try {
    scratch_.resize(kPullFrames * 2);
    voiceOut_.resize(kPullFrames * kMaxChannels);
  } catch (const std::bad_alloc&) {
    return;
  }
  open_ = device_.openAudio(device::AudioSpec{kRate, 2},
                            [this](std::int16_t* out, std::size_t frames) { pull(out, frames); });
}

Mixer::~Mixer() {
  if (open_) device_.closeAudio();
}

void Mixer::add(Voice* voice) {
  AudioLock lock(device_);
  voices_.push_back(voice);
}

void Mixer::remove(Voice* voice) {
  AudioLock lock(device_);
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

std::uint64_t Mixer::now() {
  const std::uint32_t tick = device_.ticks();
  clockMs_ += static_cast<std::uint32_t>(tick - lastTick_);
  lastTick_ = tick;
  return clockMs_;
}

void Mixer::settle(Voice& voice, std::uint64_t ms) {
  if (!voice.playing) return;
  const std::uint64_t pos = voice.anchorPos + msToFrames(ms - voice.anchorMs);
  if (voice.looping) {
    voice.position = pos % voice.frames;
  } else if (pos >= voice.frames) {
    // Played to its end: idle again, and the next play starts from the first sample.
    voice.playing = false;
    voice.position = 0;
  } else {
    voice.position = pos;
  }
}

void Mixer::anchor(Voice& voice, std::uint64_t ms) {
  voice.anchorMs = ms;
  voice.anchorPos = voice.position;
  const std::uint64_t mapped = syncFrame_ + msToFrames(ms - syncMs_);
  const std::uint64_t skew = mapped > outFrames_ ? mapped - outFrames_ : outFrames_ - mapped;
  if (skew > kMaxSkewFrames) {
    syncMs_ = ms;
    syncFrame_ = outFrames_;
    voice.outStart = outFrames_;
  } else {
    // Output that already rendered this moment starts the voice at its next frame.
    voice.outStart = std::max(mapped, outFrames_);
  }
}

void Mixer::play(Voice& voice, bool looping) {
  const std::uint64_t ms = now();
  AudioLock lock(device_);
  settle(voice, ms);
  voice.looping = looping;
  voice.playing = true;
  anchor(voice, ms);
}

void Mixer::stop(Voice& voice) {
  const std::uint64_t ms = now();
  AudioLock lock(device_);
  settle(voice, ms);
  voice.playing = false;
}

void Mixer::setPosition(Voice& voice, std::uint64_t frame) {
  const std::uint64_t ms = now();
  AudioLock lock(device_);
  settle(voice, ms);
  voice.position = frame;
  if (voice.playing) anchor(voice, ms);
}

void Mixer::setGains(Voice& voice) {
  const float gain = attenuation(voice.volume);
  AudioLock lock(device_);
  voice.gainLeft = gain * (voice.pan > 0 ? attenuation(-voice.pan) : 1.0f);
  voice.gainRight = gain * (voice.pan < 0 ? attenuation(voice.pan) : 1.0f);
}

bool Mixer::status(Voice& voice, bool* looping) {
  const std::uint64_t ms = now();
  AudioLock lock(device_);
  settle(voice, ms);
  if (looping != nullptr) *looping = voice.playing && voice.looping;
  return voice.playing;
}

void Mixer::pull(std::int16_t* out, std::size_t frames) {
  while (frames > 0) {
    const std::size_t part = std::min(frames, kPullFrames);
    pullPart(out, part);
    out += part * 2;
    frames -= part;
  }
}

void Mixer::pullPart(std::int16_t* out, std::size_t frames) {
  std::fill_n(scratch_.begin(), frames * 2, 0.0f);
  for (Voice* voice : voices_) {
    if (!voice->playing || voice->frames == 0) continue;
    const auto channels = static_cast<std::size_t>(voice->stream->channels());
    if (channels < 1 || channels > kMaxChannels) continue;
    std::size_t i = voice->outStart > outFrames_ ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                                       voice->outStart - outFrames_, frames))
                                                 : 0;
    std::uint64_t pos = voice->anchorPos + (outFrames_ + i - voice->outStart);
    if (voice->looping) pos %= voice->frames;
    std::size_t count = frames - i;
    if (!voice->looping) {
      count = static_cast<std::size_t>(
          std::min<std::uint64_t>(count, pos < voice->frames ? voice->frames - pos : 0));
    }
    if (count == 0) continue;
    voice->stream->render(pos, voice->looping, count, voiceOut_.data());
    // Mono sounds on both sides.
    const float* v = voiceOut_.data();
    float* mix = scratch_.data() + i * 2;
    for (std::size_t k = 0; k < count; ++k, v += channels, mix += 2) {
      mix[0] += v[0] * voice->gainLeft;
      mix[1] += v[channels - 1] * voice->gainRight;
    }
  }
  for (std::size_t k = 0; k < frames * 2; ++k) {
    const float v = std::clamp(std::nearbyint(scratch_[k]), -32768.0f, 32767.0f);
    out[k] = static_cast<std::int16_t>(v);
  }
  outFrames_ += frames;
}

}  // namespace kit::dsound
