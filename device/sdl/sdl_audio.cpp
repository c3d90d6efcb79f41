// Sound: an SDL audio device fed by the kit's mixer.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "device/sdl/sdl_device.h"

namespace device {

void SdlDevice::audioCallback(void* self, Uint8* stream, int len) {
  // SDL holds the device's lock around this call. Nothing may leave it: SDL's audio thread has
  // nobody to give an exception to. A pull that fails leaves silence, for good, and a note that
  // the program's thread reads (its next call says so and goes on without sound).
  auto* dev = static_cast<SdlDevice*>(self);
  const auto bytes = static_cast<std::size_t>(len);
  std::memset(stream, 0, bytes);
  if (!dev->audioPull_ || dev->audioFailed_.load(std::memory_order_relaxed)) return;
  const auto frameBytes = static_cast<std::size_t>(dev->audioChannels_) * sizeof(std::int16_t);
  const char* why = nullptr;
  try {
    dev->audioPull_(reinterpret_cast<std::int16_t*>(stream), bytes / frameBytes);
    return;
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "an unknown exception";
  }
  std::memset(stream, 0, bytes);
  std::strncpy(dev->audioWhy_, why != nullptr ? why : "", sizeof dev->audioWhy_ - 1);
  dev->audioFailed_.store(true, std::memory_order_release);
}

void SdlDevice::noticeAudioFailure() {
  if (audioFailureSaid_ || !audioFailed_.load(std::memory_order_acquire)) return;
  audioFailureSaid_ = true;
  std::fprintf(stderr, "grimsaver: the sound output failed (%s); going on without sound\n",
               audioWhy_);
  // SDL keeps the output going with silence of its own.
  if (audio_ != 0) SDL_PauseAudioDevice(audio_, 1);
}

bool SdlDevice::openAudio(const AudioSpec& spec, AudioPull pull) {
  if (env_.noAudio || !pull || spec.rate <= 0 || spec.channels < 1 || spec.channels > 8) {
    return false;
  }
  closeAudio();
  endParkedAudio();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = spec.rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(spec.channels);
  // A screen saver needs no short delay between a sound and its start: large buffers wake the
  // audio thread a few times a second rather than dozens.
  want.samples = kAudioFrames;
  want.callback = &SdlDevice::audioCallback;
  want.userdata = this;
  audioPull_ = std::move(pull);
  audioChannels_ = spec.channels;
  audioFailed_ = false;
  audioFailureSaid_ = false;
  audioWhy_[0] = '\0';
  SDL_AudioSpec have{};
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_ == 0) {
    audioPull_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

void SdlDevice::closeAudio() {
  if (audio_ == 0) return;
  noticeAudioFailure();
  // Closing waits for the audio thread to finish the buffer it is waiting on, up to a whole
  // buffer's time. Paused, the output is silent at once and never pulls again; it is closed
  // when another output opens, or ends with the process.
  SDL_PauseAudioDevice(audio_, 1);
  SDL_LockAudioDevice(audio_);
  audioPull_ = nullptr;
  SDL_UnlockAudioDevice(audio_);
  parkedAudio_ = audio_;
  audio_ = 0;
}

void SdlDevice::endParkedAudio() {
  if (parkedAudio_ == 0) return;
  SDL_CloseAudioDevice(parkedAudio_);
  parkedAudio_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlDevice::lockAudio() {
  noticeAudioFailure();
  if (audio_ != 0) SDL_LockAudioDevice(audio_);
}

void SdlDevice::unlockAudio() {
  if (audio_ != 0) SDL_UnlockAudioDevice(audio_);
}

}  // namespace device
