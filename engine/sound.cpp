#include "engine/sound.h"

#include "engine/frm_scrnsavr.h"
#include "engine/frm_setup.h"
#include "engine/program.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace engine {

using namespace kit::dsound;

clsSound::clsSound(Program& prog) : prog_(prog) {
  prog_.colSounds.push_back(this);
}

void clsSound::ChangeVolume(std::int32_t Level) {
  (void)Level;
}

void clsSound::OpenSound(const std::string& strWaveFile, std::int16_t iCount) {
  int step = 1;
  rt::onError(
      [&] {
        if (prog_.frmSetup->chkSoundEnabled.value() == 0) return;
        step = 2;
        iBufferCount = iCount;
        step = 3;
        dsbBuffers.assign(static_cast<std::size_t>(std::max<std::int16_t>(iCount, 0)), nullptr);
        step = 4;
        std::string file = prog_.strPath + strWaveFile + ".wav";
        // The kit refuses a missing file like a damaged one; tell the user which it is.
        if (!rt::fileExists(file)) rt::raise(rt::kErrFileNotFound);
        for (auto& slot : dsbBuffers) slot = prog_.dsMain->CreateSoundBufferFromWaveFile(file);
      },
      [&](const rt::Error& e) { OpenSoundHandler(e, strWaveFile, step); });
}

void clsSound::OpenSoundHandler(const rt::Error& e, const std::string& strWaveFile, int step) {
  prog_.ShowMouse();
  if (e.number() == rt::kErrFileNotFound) {
    prog_.rt.MsgBox(
        "Could not find a sound file. It's possible the files in the screen saver's directory "
        "have been deleted or corrupted. Please re-install this product.",
        rt::vbSystemModal + rt::vbCritical, kMsgTitle);
  } else {
    // A DirectSound result code has no standard text: this raises error 5 for Main.
    std::string standard = rt::errorText(e.number());
    std::string text =
        JoinLines({"Direct Sound Error:", ReportRequest("Please copy down the following"), "",
                   "DirectSound Error", "Error Number: " + rt::decimalText(e.number()),
                   standard + " in OpenSound sub.", "SRef = " + rt::decimalText(step),
                   "Wave File: " + strWaveFile + ".wav"});
    prog_.rt.MsgBox(text, rt::vbSystemModal + rt::vbCritical, kMsgTitle);
    prog_.rt.MsgBox(
        "It is still possible to run this screen saver by disabling the sound features in the "
        "screen saver's settings window accessible via the Win95 'Display Properies' window.");
  }
  prog_.EndAfterReport();
}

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
  if (prog_.frmSetup->chkSoundEnabled.value() == 0) return;
  auto buffer = NextBuffer();
  buffer->SetVolume(prog_.lVolume);
  buffer->Play(0, 0, dwFlags);
  if (SoundHold.value_or(0) == 1) {
    prog_.UpdatePrimary();
    while ((buffer->GetStatus() & DSBSTATUS_PLAYING) != 0) {
    }
  }
}

void clsSound::PlayPanned(std::int32_t lPan) {
  if (prog_.frmSetup->chkSoundEnabled.value() == 0) return;
  auto buffer = NextBuffer();
  buffer->SetPan(lPan);
  buffer->Play(0, 0, 0);
}

void clsSound::StopBuffer() {
  for (auto& b : dsbBuffers)
    if (b) b->StopBuffer();
}

// ---- modSound ----------------------------------------------------------------------------------

clsSound& Program::sound(std::unique_ptr<clsSound>& slot) {
  if (!slot) slot = std::make_unique<clsSound>(*this);
  return *slot;
}
clsSound& Program::sndThunder() {
  return sound(sndThunder_);
}
clsSound& Program::sndBackground() {
  return sound(sndBackground_);
}
clsSound& Program::sndScream() {
  return sound(sndScream_);
}
clsSound& Program::sndShotgun() {
  return sound(sndShotgun_);
}
clsSound& Program::sndTeleNear() {
  return sound(sndTeleNear_);
}
clsSound& Program::sndTeleFar() {
  return sound(sndTeleFar_);
}

void Program::SetupSounds() {
  strLastProc = "SetupSounds";
  SetupForm& setup = *frmSetup;
  if (setup.chkSoundEnabled.value() != 1) return;
  InitSound(frmScrnSavr->hWnd());
  if (setup.chkThunder.value() == 1) sndThunder().OpenSound("thunder", 1);
  if (setup.chkBackgroundNoise.value() == 1) sndBackground().OpenSound("backgrnd", 1);
  if (setup.chkSoundEffects.value() == 1) sndScream().OpenSound("scream", 1);
  if (setup.chkSoundEffects.value() == 1) sndShotgun().OpenSound("shotgun", 1);
  if (setup.chkSoundEffects.value() == 1) sndTeleNear().OpenSound("telenear", 1);
  if (setup.chkSoundEffects.value() == 1) sndTeleFar().OpenSound("telefar", 1);
}

void Program::InitSound(std::int32_t hWnd) {
  int step = 1;
  rt::onError(
      [&] {
        if (dsMain) {
          frmSetup->chkSoundEnabled.setValue(1);
          return;
        }
        step = 2;
        if (!dsGlobal) dsGlobal = std::make_unique<MhDirectSoundGlobal>(rt);
        dsMain = dsGlobal->DirectSoundCreate(nullptr);
        step = 3;
        dsMain->SetCooperativeLevel(hWnd, DSSCL_NORMAL);
      },
      [&](const rt::Error& e) { InitSoundHandler(e, step); });
}

void Program::InitSoundHandler(const rt::Error& e, int step) {
  dsMain.reset();
  frmSetup->chkSoundEnabled.setValue(0);
  rt.SaveSetting(kAppName, kSection, "SoundEnabled",
                 rt::decimalText(frmSetup->chkSoundEnabled.value()));
  ShowMouse();
  std::string text = JoinLines(
      {"Direct Sound Error:", ReportRequest("Please copy down the following"), "",
       "Error " + rt::decimalText(e.number()) + " in InitSound sub.",
       "SRef = " + rt::decimalText(step), "",
       "Sound will be disabled for now so you can still use the screen saver. When you've "
       "solved the problem, sound can be re-enabled from the screen saver's settings window."});
  rt.MsgBox(text);
  HideMouse();
}

void Program::StopAllSounds() {
  for (clsSound* s : colSounds) s->StopBuffer();
}

}  // namespace engine
