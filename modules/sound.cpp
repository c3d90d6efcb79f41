/*
 * Loads wave files into DirectSound buffers and plays, pans and stops them. SetupSounds first has
 * InitSound make the shared device dsMain, then opens the sounds whose check boxes are on;
 * OpenSound needs that device. Play and PlayPanned both draw from NextBuffer, so a sound opened
 * with several buffers can overlap itself. The chkSoundEnabled box is the shared switch: a failed
 * InitSound sets it to 0, after which opening and playing return at once. A failed OpenSound
 * reports and calls endAfterReport instead.
 */
#include "modules/sound.h"

#include "runtime/files.h"
#include "runtime/text.h"

namespace modules {

using namespace kit::dsound;

// Registers a raw pointer that is not taken out again here, so a sound must live as long as the
// ModSound whose StopAllSounds walks the list.
clsSound::clsSound(ModSound& modSound) : modSound_(modSound) {
  modSound_.colSounds.push_back(this);
}

void clsSound::ChangeVolume(std::int32_t Level) {
  (void)Level;
}

void clsSound::OpenSound(const std::string& strWaveFile, std::int16_t iCount) {
  // Kept outside the body because the handler runs after the body has been left; it holds the last
  // stage begun, shown to the user as SRef.
  int step = 1;
  rt::onError(
      [&] {
        if (modSound_.setupBox("chkSoundEnabled").value() == 0) return;
        step = 2;
        iBufferCount = iCount;
        step = 3;
        // The slots start as null, so if a later load fails the remaining ones stay null, which
        // StopBuffer allows for. A negative iCount gives an empty list.
        dsbBuffers.assign(static_cast<std::size_t>(std::max<std::int16_t>(iCount, 0)), nullptr);
        step = 4;
        std::string file = modSound_.modMain_.strPath + strWaveFile + ".wav";
        // The kit refuses a missing file like a damaged one; tell the user which it is.
        if (!rt::fileExists(file)) rt::raise(rt::kErrFileNotFound);
        for (auto& slot : dsbBuffers) slot = modSound_.dsMain->CreateSoundBufferFromWaveFile(file);
      },
      [&](const rt::Error& e) { openSoundHandler(e, strWaveFile, step); });
}

void clsSound::openSoundHandler(const rt::Error& e, const std::string& strWaveFile, int step) {
  ModMain& modMain = modSound_.modMain_;
  modMain.ShowMouse();
  if (e.number() == rt::kErrFileNotFound) {
    modMain.rt.MsgBox(
        "Could not find a sound file. It's possible the files in the screen saver's directory "
        "have been deleted or corrupted. Please re-install this product.",
        rt::vbSystemModal + rt::vbCritical, kMsgTitle);
  } else {
    // A DirectSound result code has no standard text: this raises error 5 for Main.
    std::string standard = rt::errorText(e.number());
    std::string text =
        joinLines({"Direct Sound Error:", reportRequest("Please copy down the following"), "",
                   "DirectSound Error", "Error Number: " + rt::decimalText(e.number()),
                   standard + " in OpenSound sub.", "SRef = " + rt::decimalText(step),
                   "Wave File: " + strWaveFile + ".wav"});
    modMain.rt.MsgBox(text, rt::vbSystemModal + rt::vbCritical, kMsgTitle);
    modMain.rt.MsgBox(
        "It is still possible to run this screen saver by disabling the sound features in the "
        "screen saver's settings window accessible via the Win95 'Display Properies' window.");
  }
  modMain.endAfterReport();
}

// Moves on only when the current buffer is busy. With three buffers and index 2 playing, the index
// becomes 3, wraps to 0, and buffer 0 is returned, stopped and rewound first if it is still
// playing. With one buffer the wrap comes back to the same buffer, so a new play cuts off the old
// one. OpenSound must have filled the list, as at() throws on an empty one.
std::shared_ptr<MhDirectSoundBuffer> clsSound::NextBuffer() {
  auto buffer = dsbBuffers.at(static_cast<std::size_t>(iNextBuffer));
  if ((buffer->GetStatus() & DSBSTATUS_PLAYING) == 0) return buffer;
  ++iNextBuffer;
  if (iNextBuffer >= iBufferCount) iNextBuffer = 0;
  buffer = dsbBuffers.at(static_cast<std::size_t>(iNextBuffer));
  std::int32_t status = buffer->GetStatus();
  if ((status & DSBSTATUS_PLAYING) != 0) {
    buffer->StopBuffer();
    buffer->SetCurrentPosition(0);
  }
  if ((status & DSBSTATUS_BUFFERLOST) != 0) buffer->Restore();
  return buffer;
}

void clsSound::Play(std::int32_t dwFlags, std::optional<double> SoundHold) {
  if (modSound_.setupBox("chkSoundEnabled").value() == 0) return;
  auto buffer = NextBuffer();
  buffer->SetVolume(modSound_.modMain_.lVolume);
  buffer->Play(0, 0, dwFlags);
  if (SoundHold.value_or(0) == 1) {
    // Nothing is drawn during the wait below, so the finished back buffer is put on the screen
    // first.
    modSound_.surfaces_.UpdatePrimary();
    // Polls until the buffer reports that it has stopped; a looping play would never get out of
    // here.
    while ((buffer->GetStatus() & DSBSTATUS_PLAYING) != 0) {
    }
  }
}

void clsSound::PlayPanned(std::int32_t lPan) {
  if (modSound_.setupBox("chkSoundEnabled").value() == 0) return;
  auto buffer = NextBuffer();
  buffer->SetPan(lPan);
  buffer->Play(0, 0, 0);
}

void clsSound::StopBuffer() {
  for (auto& b : dsbBuffers)
    if (b) b->StopBuffer();
}

// ---- modSound ----------------------------------------------------------------------------------

rt::CheckBox& ModSound::setupBox(const char* name) {
  return modMain_.rt.form("frmSetup").control<rt::CheckBox>(name);
}

clsSound& ModSound::sound(std::unique_ptr<clsSound>& slot) {
  if (!slot) slot = std::make_unique<clsSound>(*this);
  return *slot;
}
clsSound& ModSound::sndThunder() {
  return sound(sndThunder_);
}
clsSound& ModSound::sndBackground() {
  return sound(sndBackground_);
}
clsSound& ModSound::sndScream() {
  return sound(sndScream_);
}
clsSound& ModSound::sndShotgun() {
  return sound(sndShotgun_);
}
clsSound& ModSound::sndTeleNear() {
  return sound(sndTeleNear_);
}
clsSound& ModSound::sndTeleFar() {
  return sound(sndTeleFar_);
}

void ModSound::SetupSounds() {
  modMain_.strLastProc = "SetupSounds";
  if (setupBox("chkSoundEnabled").value() != 1) return;
  // When this fails the switch is already 0, so the OpenSound calls below return before they touch
  // the null dsMain.
  InitSound(modMain_.rt.form("frmScrnSavr").hWnd());
  if (setupBox("chkThunder").value() == 1) sndThunder().OpenSound("thunder", 1);
  if (setupBox("chkBackgroundNoise").value() == 1) sndBackground().OpenSound("backgrnd", 1);
  if (setupBox("chkSoundEffects").value() == 1) sndScream().OpenSound("scream", 1);
  if (setupBox("chkSoundEffects").value() == 1) sndShotgun().OpenSound("shotgun", 1);
  if (setupBox("chkSoundEffects").value() == 1) sndTeleNear().OpenSound("telenear", 1);
  if (setupBox("chkSoundEffects").value() == 1) sndTeleFar().OpenSound("telefar", 1);
}

void ModSound::InitSound(std::int32_t hWnd) {
  int step = 1;
  rt::onError(
      [&] {
        // A second call keeps the existing device and only turns the switch back on.
        if (dsMain) {
          setupBox("chkSoundEnabled").setValue(1);
          return;
        }
        step = 2;
        if (!dsGlobal) dsGlobal = std::make_unique<MhDirectSoundGlobal>(modMain_.rt);
        dsMain = dsGlobal->DirectSoundCreate(nullptr);
        step = 3;
        dsMain->SetCooperativeLevel(hWnd, DSSCL_NORMAL);
      },
      [&](const rt::Error& e) { initSoundHandler(e, step); });
}

void ModSound::initSoundHandler(const rt::Error& e, int step) {
  // Drops a device whose cooperative level could not be set; otherwise the next InitSound would
  // take it for a working one and return early.
  dsMain.reset();
  rt::CheckBox& enabled = setupBox("chkSoundEnabled");
  enabled.setValue(0);
  modMain_.rt.SaveSetting(kAppName, kSection, "SoundEnabled", rt::decimalText(enabled.value()));
  modMain_.ShowMouse();
  std::string text = joinLines(
      {"Direct Sound Error:", reportRequest("Please copy down the following"), "",
       "Error " + rt::decimalText(e.number()) + " in InitSound sub.",
       "SRef = " + rt::decimalText(step), "",
       "Sound will be disabled for now so you can still use the screen saver. When you've "
       "solved the problem, sound can be re-enabled from the screen saver's settings window."});
  modMain_.rt.MsgBox(text);
  modMain_.HideMouse();
}

void ModSound::StopAllSounds() {
  for (clsSound* s : colSounds) s->StopBuffer();
}

}  // namespace modules
