// modSound and the sound objects: DirectSound for the full-screen window, the six sounds of the
// saver, each created on first use, and the class of one sound held in DirectSound buffers.
// The switches are the check boxes of the settings window, read by name as they stand.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/dsound/dsound.h"
#include "modules/mod_main.h"
#include "modules/surfaces.h"

namespace modules {

class ModSound;

class clsSound {
 public:
  explicit clsSound(ModSound& modSound);

  void ChangeVolume(std::int32_t Level);
  void OpenSound(const std::string& strWaveFile, std::int16_t iCount);
  void PlayPanned(std::int32_t lPan);
  // SoundHold 1: return only when the sound has ended.
  void Play(std::int32_t dwFlags, std::optional<double> SoundHold = std::nullopt);
  void StopBuffer();

 private:
  std::shared_ptr<kit::dsound::MhDirectSoundBuffer> NextBuffer();
  void openSoundHandler(const rt::Error& e, const std::string& strWaveFile, int step);

  ModSound& modSound_;
  std::vector<std::shared_ptr<kit::dsound::MhDirectSoundBuffer>> dsbBuffers;
  std::int16_t iBufferCount = 0;
  std::int16_t iNextBuffer = 0;
};

class ModSound {
 public:
  ModSound(ModMain& modMain, Surfaces& surfaces) : modMain_(modMain), surfaces_(surfaces) {}
  ModSound(const ModSound&) = delete;
  ModSound& operator=(const ModSound&) = delete;

  std::unique_ptr<kit::dsound::MhDirectSoundGlobal> dsGlobal;
  std::shared_ptr<kit::dsound::MhDirectSound> dsMain;
  std::vector<clsSound*> colSounds;
  // The six sounds, created on first use.
  clsSound& sndThunder();
  clsSound& sndBackground();
  clsSound& sndScream();
  clsSound& sndShotgun();
  clsSound& sndTeleNear();
  clsSound& sndTeleFar();

  void SetupSounds();
  void InitSound(std::int32_t hWnd);
  void StopAllSounds();

 private:
  friend class clsSound;
  void initSoundHandler(const rt::Error& e, int step);
  clsSound& sound(std::unique_ptr<clsSound>& slot);
  // A check box of the settings window, which holds the sound settings while the program runs.
  rt::CheckBox& setupBox(const char* name);

  ModMain& modMain_;
  Surfaces& surfaces_;
  std::unique_ptr<clsSound> sndThunder_, sndBackground_, sndScream_, sndShotgun_, sndTeleNear_,
      sndTeleFar_;
};

}  // namespace modules
