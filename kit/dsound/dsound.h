// The DirectSound objects of the kit: the factory, the DirectSound object of the default sound
// device, and static secondary buffers made from wave files, all played by a software mixer on
// the device's audio output. Objects are shared and live while anyone holds them. A failure is
// thrown as rt::Error carrying the HRESULT and the name of its constant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "device/device.h"
#include "kit/dsound/constants.h"
#include "kit/dsound/mixer.h"
#include "kit/dsound/wave.h"

namespace rt {
class Runtime;
}

namespace kit::dsound {

class MhDirectSound;
class MhDirectSoundBuffer;

// Throws rt::Error(code, name of the code's constant).
[[noreturn]] void raiseHresult(HRESULT code);

class MhDirectSoundGlobal {
 public:
  explicit MhDirectSoundGlobal(device::Device& device);
  // The sound output of the run time's device.
  explicit MhDirectSoundGlobal(rt::Runtime& rt);

  // The DirectSound object of the default device (the only one: lpGUID is an empty reference).
  // Opens the device's audio output; DSERR_NODRIVER when there is none.
  std::shared_ptr<MhDirectSound> DirectSoundCreate(std::nullptr_t lpGUID = nullptr);

 private:
  device::Device& device_;
  std::weak_ptr<Mixer> mixer_;  // shared by every DirectSound object while one lives
};

class MhDirectSound {
 public:
  // dwLevel: DSSCL_NORMAL to DSSCL_WRITEPRIMARY, else DSERR_INVALIDPARAM.
  void SetCooperativeLevel(std::int32_t hwnd, std::int32_t dwLevel);

  // A static buffer holding the wave file's samples in the file's own format, not playing, at
  // full volume and centre.
  // E_INVALIDARG for a file that cannot be read (a folder, a FIFO or a device included) or
  // breaks the wave rules, DSERR_BADFORMAT for a format other than 8- or 16-bit PCM in one or
  // two channels, E_OUTOFMEMORY when the file or its samples cannot be held.
  std::shared_ptr<MhDirectSoundBuffer> CreateSoundBufferFromWaveFile(
      const std::string& bstrWaveFilename);

 private:
  friend class MhDirectSoundGlobal;
  explicit MhDirectSound(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

  std::shared_ptr<Mixer> mixer_;
};

class MhDirectSoundBuffer {
 public:
  ~MhDirectSoundBuffer();
  MhDirectSoundBuffer(const MhDirectSoundBuffer&) = delete;
  MhDirectSoundBuffer& operator=(const MhDirectSoundBuffer&) = delete;

  // Starts playing from the play position and returns at once; DSBPLAY_LOOPING repeats until
  // stopped. On a buffer that is playing already it only takes the new flags and plays on.
  void Play(std::int32_t dwReserved1, std::int32_t dwReserved2, std::int32_t dwFlags);
  // Stops; the play position stays where the sound was.
  void StopBuffer();
  // DSBSTATUS_PLAYING while playing, with DSBSTATUS_LOOPING for a looping play. Each call
  // gives the processor away once.
  std::int32_t GetStatus();
  // Hundredths of a decibel, DSBVOLUME_MIN to DSBVOLUME_MAX, else DSERR_INVALIDPARAM.
  void SetVolume(std::int32_t lVolume);
  // DSBPAN_LEFT to DSBPAN_RIGHT: attenuation of the other side, else DSERR_INVALIDPARAM.
  void SetPan(std::int32_t lPan);
  // A byte offset into the samples, in the file's format; DSERR_INVALIDPARAM past the end.
  void SetCurrentPosition(std::int32_t dwNewPosition);
  // Refills lost memory from the kept samples.
  void Restore();

 private:
  friend class MhDirectSound;
  MhDirectSoundBuffer(std::shared_ptr<Mixer> mixer, std::string fileName, const WaveFile& wave,
                      std::unique_ptr<RateConverter> stream);

  std::shared_ptr<Mixer> mixer_;
  std::string fileName_;
  WaveFile wave_;
  Voice voice_;
};

}  // namespace kit::dsound
