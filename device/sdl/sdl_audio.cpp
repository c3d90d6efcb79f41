// Sound: an SDL audio device fed by the kit's mixer.
#include <cstdint>
#include <cstring>

#include "device/sdl/sdl_device.h"

namespace device {

void SdlDevice::audioCallback(void* self, Uint8* stream, int len) {
  // SDL holds the device's lock around this call.
  auto* dev = static_cast<SdlDevice*>(self);
  std::memset(stream, 0, static_cast<std::size_t>(len));
  const auto frameBytes = static_cast<std::size_t>(dev->audioChannels_) * sizeof(std::int16_t);
  if (dev->audioPull_) {
    dev->audioPull_(reinterpret_cast<std::int16_t*>(stream),
                    static_cast<std::size_t>(len) / frameBytes);
  }
}

bool SdlDevice::openAudio(const AudioSpec& spec, AudioPull pull) {
  if (env_.noAudio || !pull || spec.rate <= 0 || spec.channels < 1 || spec.channels > 8) {
    return false;
  }
  closeAudio();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = spec.rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(spec.channels);
  want.samples = 1024;
  want.callback = &SdlDevice::audioCallback;
  want.userdata = this;
  audioPull_ = std::move(pull);
  audioChannels_ = spec.channels;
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
  SDL_CloseAudioDevice(audio_);
  audio_ = 0;
  audioPull_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlDevice::lockAudio() {
  if (audio_ != 0) SDL_LockAudioDevice(audio_);
}

void SdlDevice::unlockAudio() {
  if (audio_ != 0) SDL_UnlockAudioDevice(audio_);
}

}  // namespace device
