#include "kit/dsound/dsound.h"

#include <new>
#include <string_view>

#include "kit/injected_fault.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/runtime.h"

namespace kit::dsound {

void raiseHresult(HRESULT code) {
  throw rt::Error(code, std::string(hresultName(code)));
}

namespace {

// A failure the run injects into this call, thrown as the kit throws its own.
void failIfInjected(device::Device& device, std::string_view call) {
  const HRESULT code = device.faults().take(call);
  if (code == DS_OK) return;
  throw kit::injectedError(code, std::string(hresultName(code)));
}

}  // namespace

MhDirectSoundGlobal::MhDirectSoundGlobal(device::Device& device) : device_(device) {}

MhDirectSoundGlobal::MhDirectSoundGlobal(rt::Runtime& rt) : device_(rt.device()) {}

std::shared_ptr<MhDirectSound> MhDirectSoundGlobal::DirectSoundCreate(std::nullptr_t) {
  failIfInjected(device_, "DirectSoundCreate");
  std::shared_ptr<Mixer> mixer = mixer_.lock();
  if (!mixer) {
    mixer = std::make_shared<Mixer>(device_);
    if (!mixer->open()) raiseHresult(DSERR_NODRIVER);
    mixer_ = mixer;
  }
  return std::shared_ptr<MhDirectSound>(new MhDirectSound(std::move(mixer)));
}

void MhDirectSound::SetCooperativeLevel(std::int32_t, std::int32_t dwLevel) {
  failIfInjected(mixer_->device(), "SetCooperativeLevel");
  // Every level shares the one software mixer; only an unknown level is an error.
  if (dwLevel < DSSCL_NORMAL || dwLevel > DSSCL_WRITEPRIMARY) raiseHresult(DSERR_INVALIDPARAM);
}

namespace {

// The largest buffer DirectSound makes, with room for the file's headers and other chunks.
constexpr std::size_t kMaxWaveFileBytes = std::size_t{DSBSIZE_MAX} + (std::size_t{1} << 20);

// What cannot be opened as a file is refused like a malformed one; what cannot be held is out
// of memory.
std::vector<std::uint8_t> readWaveFile(const std::string& name) {
  rt::FileRead file = rt::readFile(name, kMaxWaveFileBytes);
  if (file.fault == rt::FileFault::kTooLarge) raiseHresult(E_OUTOFMEMORY);
  if (!file.ok()) raiseHresult(E_INVALIDARG);
  return std::move(file.bytes);
}

}  // namespace

std::shared_ptr<MhDirectSoundBuffer> MhDirectSound::CreateSoundBufferFromWaveFile(
    const std::string& bstrWaveFilename) {
  failIfInjected(mixer_->device(), "CreateSoundBufferFromWaveFile");
  std::vector<std::uint8_t> bytes = readWaveFile(bstrWaveFilename);
  WaveFile wave;
  if (HRESULT hr = validateWave(bytes, &wave); hr != DS_OK) raiseHresult(hr);

  // The buffer keeps the file's own samples; the mixer converts them to its rate as it plays.
  std::unique_ptr<RateConverter> stream;
  try {
    stream = std::make_unique<RateConverter>(SampleData::fromWave(std::move(bytes), wave),
                                             deviceFrames(wave, Mixer::kRate), Mixer::kRate);
  } catch (const std::bad_alloc&) {
    raiseHresult(E_OUTOFMEMORY);
  }
  std::shared_ptr<MhDirectSoundBuffer> buffer(
      new MhDirectSoundBuffer(mixer_, bstrWaveFilename, wave, std::move(stream)));
  mixer_->device().trace().event("sound.open", {{"file", bstrWaveFilename}});
  return buffer;
}

MhDirectSoundBuffer::MhDirectSoundBuffer(std::shared_ptr<Mixer> mixer, std::string fileName,
                                         const WaveFile& wave,
                                         std::unique_ptr<RateConverter> stream)
    : mixer_(std::move(mixer)), fileName_(std::move(fileName)), wave_(wave) {
  voice_.frames = deviceFrames(wave_, Mixer::kRate);
  voice_.stream = std::move(stream);
  mixer_->add(&voice_);
}

MhDirectSoundBuffer::~MhDirectSoundBuffer() {
  mixer_->remove(&voice_);
}

void MhDirectSoundBuffer::Play(std::int32_t, std::int32_t, std::int32_t dwFlags) {
  failIfInjected(mixer_->device(), "Play");
  const bool wasPlaying = mixer_->status(voice_, nullptr);
  mixer_->play(voice_, (dwFlags & DSBPLAY_LOOPING) != 0);
  if (!wasPlaying) {
    mixer_->device().trace().event("sound.play", {{"file", fileName_},
                                                  {"flags", std::to_string(dwFlags)},
                                                  {"volume", std::to_string(voice_.volume)}});
  }
}

void MhDirectSoundBuffer::StopBuffer() {
  failIfInjected(mixer_->device(), "StopBuffer");
  const bool wasPlaying = mixer_->status(voice_, nullptr);
  mixer_->stop(voice_);
  if (wasPlaying) mixer_->device().trace().event("sound.stop", {{"file", fileName_}});
}

std::int32_t MhDirectSoundBuffer::GetStatus() {
  failIfInjected(mixer_->device(), "GetStatus");
  // A program that polls for the end of a sound must not hold the processor, and a virtual
  // clock must move for the end to come.
  mixer_->device().yieldPoll();
  bool looping = false;
  const bool playing = mixer_->status(voice_, &looping);
  return (playing ? DSBSTATUS_PLAYING : 0) | (looping ? DSBSTATUS_LOOPING : 0);
}

void MhDirectSoundBuffer::SetVolume(std::int32_t lVolume) {
  failIfInjected(mixer_->device(), "SetVolume");
  if (lVolume < DSBVOLUME_MIN || lVolume > DSBVOLUME_MAX) raiseHresult(DSERR_INVALIDPARAM);
  voice_.volume = lVolume;
  mixer_->setGains(voice_);
}

void MhDirectSoundBuffer::SetPan(std::int32_t lPan) {
  failIfInjected(mixer_->device(), "SetPan");
  if (lPan < DSBPAN_LEFT || lPan > DSBPAN_RIGHT) raiseHresult(DSERR_INVALIDPARAM);
  voice_.pan = lPan;
  mixer_->setGains(voice_);
}

void MhDirectSoundBuffer::SetCurrentPosition(std::int32_t dwNewPosition) {
  failIfInjected(mixer_->device(), "SetCurrentPosition");
  const auto bytes = static_cast<std::uint32_t>(dwNewPosition);
  if (bytes >= wave_.dataSize) raiseHresult(DSERR_INVALIDPARAM);
  mixer_->setPosition(voice_, bytesToDeviceFrame(wave_, bytes, Mixer::kRate));
}

void MhDirectSoundBuffer::Restore() {
  failIfInjected(mixer_->device(), "Restore");
  // The mixer's buffers live in ordinary memory, which is never taken away.
}

}  // namespace kit::dsound
