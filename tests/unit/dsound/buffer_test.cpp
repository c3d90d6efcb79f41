/*
 * Plays generated waves through the sound kit on a fake device and checks what comes out. A wave
 * is built in memory, written to a temporary folder and loaded into a buffer; the test then moves
 * the fake clock, pulls the output and measures its level with rms and db. Whether a sound has
 * ended follows from the clock, which a status poll also moves, so most tests need no real time.
 * The last test swaps in a device with a real lock and a pulling thread to run the same calls
 * concurrently.
 */
#include <gtest/gtest.h>
#include <chrono>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "allocations.h"
#include "fake_device.h"
#include "kit/dsound/dsound.h"
#include "runtime/error.h"
#include "tone_levels.h"
#include "wave_builder.h"

namespace {

using namespace kit::dsound;
using dsoundtest::CountAllocations;
using dsoundtest::FakeDevice;
using wavetest::Bytes;

// A tone of freq Hz, ms long, at 22050 Hz, 16-bit mono, peak amplitude 16000.
Bytes toneWave(int ms, double freq = 1000) {
  Bytes body;
  // Whole samples, rounded down: 10 ms gives 220, not 220.5.
  const int n = 22050 * ms / 1000;
  for (int i = 0; i < n; ++i) {
    const double v = 16000 * std::sin(2 * 3.14159265358979 * freq * i / 22050.0);
    // The signed sample goes through int16 first, so put16 gets its two's complement bits.
    wavetest::put16(body, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
  }
  return wavetest::riff({wavetest::fmtChunk(), {"data", body}});
}

// The output is interleaved stereo, so channel is 0 for left and 1 for right. from and to count
// frames, with to excluded and clipped to the end; an empty range gives 0 instead of dividing by
// zero.
double rms(const std::vector<std::int16_t>& out, int channel, std::size_t from = 0,
           std::size_t to = SIZE_MAX) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t f = from; f < out.size() / 2 && f < to; ++f, ++n) {
    sum += double(out[f * 2 + channel]) * out[f * 2 + channel];
  }
  return n ? std::sqrt(sum / n) : 0;
}

// Amplitude ratios use a factor of 20, so half the amplitude is about -6 dB.
double db(double ratio) {
  return 20 * std::log10(ratio);
}

class Buffers : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    dir_ = std::filesystem::temp_directory_path() /
           ("dsound_test_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    global_ = std::make_unique<MhDirectSoundGlobal>(device_);
    ds_ = global_->DirectSoundCreate(nullptr);
    ds_->SetCooperativeLevel(1234, DSSCL_NORMAL);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = (dir_ / name).string();
    wavetest::writeFile(path, bytes);
    return path;
  }

  std::shared_ptr<MhDirectSoundBuffer> load(const Bytes& bytes, const std::string& name = "t.wav") {
    return ds_->CreateSoundBufferFromWaveFile(write(name, bytes));
  }

  // Polls as a program waiting for the end would; the ms it took.
  std::uint32_t waitForEnd(MhDirectSoundBuffer& b) {
    // The unsigned difference stays right even if the clock wraps in between.
    const std::uint32_t start = device_.clock_;
    while (b.GetStatus() & DSBSTATUS_PLAYING) {
      // Gives up after 100 seconds of fake time, so a sound that does not end fails its test
      // instead of hanging it.
      if (device_.clock_ - start > 100000) break;
    }
    return device_.clock_ - start;
  }

  // Declared first and so destroyed last, because the sound objects below hold on to it.
  FakeDevice device_;
  std::filesystem::path dir_;
  std::unique_ptr<MhDirectSoundGlobal> global_;
  std::shared_ptr<MhDirectSound> ds_;
};

// Turns a thrown rt::Error into its number, and a call that returns normally into DS_OK. Other
// exceptions pass through and fail the test.
HRESULT errorOf(const std::function<void()>& call, std::string* description = nullptr) {
  try {
    call();
  } catch (const rt::Error& e) {
    if (description) *description = e.description();
    return e.number();
  }
  return DS_OK;
}

TEST(DirectSoundCreate, NoAudioDeviceIsDserrNodriver) {
  FakeDevice device;
  device.audioFails = true;
  MhDirectSoundGlobal global(device);
  std::string description;
  // The number is 0x88780078 read as a signed 32-bit value.
  EXPECT_EQ(errorOf([&] { global.DirectSoundCreate(nullptr); }, &description), -2005401480);
  EXPECT_EQ(description, "DSERR_NODRIVER");
  // A later attempt tries the device again.
  device.audioFails = false;
  EXPECT_NE(global.DirectSoundCreate(nullptr), nullptr);
}

TEST(DirectSoundCreate, OpensTheOutputOnceAndClosesItWithTheLastObject) {
  FakeDevice device;
  {
    MhDirectSoundGlobal global(device);
    auto first = global.DirectSoundCreate(nullptr);
    auto second = global.DirectSoundCreate(nullptr);
    EXPECT_EQ(device.opens, 1);
    EXPECT_EQ(device.spec().channels, 2);
    // The second object still needs the output, so letting the first go must not close it.
    first.reset();
    EXPECT_EQ(device.closes, 0);
  }
  EXPECT_EQ(device.closes, 1);
  EXPECT_FALSE(device.audioOpen());
}

TEST_F(Buffers, CooperativeLevelOutsideTheKnownLevelsIsRefused) {
  // The known levels run from 1 to 4, so 0 and 5 are the nearest values outside them.
  EXPECT_EQ(errorOf([&] { ds_->SetCooperativeLevel(1, 0); }), E_INVALIDARG);
  EXPECT_EQ(errorOf([&] { ds_->SetCooperativeLevel(1, 5); }), E_INVALIDARG);
  EXPECT_EQ(errorOf([&] { ds_->SetCooperativeLevel(1, DSSCL_PRIORITY); }), DS_OK);
}

TEST_F(Buffers, RefusedAndMissingFilesAreInvalidArg) {
  std::string description;
  EXPECT_EQ(errorOf([&] { ds_->CreateSoundBufferFromWaveFile((dir_ / "none.wav").string()); },
                    &description),
            E_INVALIDARG);
  EXPECT_EQ(description, "E_INVALIDARG");
  Bytes longer = toneWave(10);
  // One byte past the end that the RIFF header states is enough for a refusal.
  longer.push_back(0);
  EXPECT_EQ(errorOf([&] { load(longer); }), E_INVALIDARG);
  EXPECT_EQ(errorOf([&] {
              // Format tag 3 is floating point. The file is well formed, so the error is about the
              // format and not about the argument.
              load(wavetest::riff({wavetest::fmtChunk({3, 1, 22050, 32}), wavetest::dataChunk(8)}));
            }),
            DSERR_BADFORMAT);
  // A refused file leaves no sound.open line behind.
  EXPECT_TRUE(device_.traceLines().empty());
}

TEST_F(Buffers, WindowsStyleNameIsFoundAndTracedAsGiven) {
  write("THUNDER.WAV", toneWave(10));
  // The name differs from the file on disk in case and in its separator; the trace must keep it as
  // the caller wrote it.
  const std::string name = dir_.string() + "\\thunder.wav";
  auto b = ds_->CreateSoundBufferFromWaveFile(name);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetStatus(), 0);
  const auto lines = device_.traceLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "3600000 sound.open file=" + device::Tracer::quote(name));
}

TEST_F(Buffers, VolumeIsHundredthsOfADecibelMeasuredAsRms) {
  auto b = load(toneWave(1000));
  b->Play(0, 0, DSBPLAY_LOOPING);
  // The first 441 frames, 10 ms at 44100 Hz, are skipped so the start of the sound does not weigh
  // on the level. The rest gives the RMS of a sine, 16000 / sqrt(2), or about 11314.
  const double full = rms(device_.advanceAndRender(200), 0, 441);
  EXPECT_NEAR(full, 16000 / std::sqrt(2.0), 100);
  for (int volume : {-600, -2000, -4000}) {
    b->SetVolume(volume);
    const auto out = device_.advanceAndRender(200);
    EXPECT_NEAR(db(rms(out, 0) / full), volume / 100.0, 0.1) << volume;
    EXPECT_NEAR(db(rms(out, 1) / full), volume / 100.0, 0.1) << volume;
  }
  b->SetVolume(DSBVOLUME_MIN);
  // The lowest volume is exact silence, not merely 100 dB down.
  EXPECT_EQ(rms(device_.advanceAndRender(50), 0), 0.0);
  EXPECT_EQ(errorOf([&] { b->SetVolume(-10001); }), E_INVALIDARG);
  EXPECT_EQ(errorOf([&] { b->SetVolume(1); }), E_INVALIDARG);
}

TEST_F(Buffers, PanAttenuatesTheOtherSide) {
  auto b = load(toneWave(1000));
  b->Play(0, 0, DSBPLAY_LOOPING);
  const double full = rms(device_.advanceAndRender(100), 0, 441);
  b->SetPan(-2000);  // left: the right side 20 dB down
  auto out = device_.advanceAndRender(100);
  EXPECT_NEAR(db(rms(out, 0) / full), 0, 0.1);
  EXPECT_NEAR(db(rms(out, 1) / full), -20, 0.1);
  b->SetPan(1000);
  b->SetVolume(-1000);  // the volume applies to both sides on top of the pan
  out = device_.advanceAndRender(100);
  // The pan takes 10 dB off the left and the volume 10 dB off both, so the left ends at -20 and
  // the right at -10.
  EXPECT_NEAR(db(rms(out, 0) / full), -20, 0.1);
  EXPECT_NEAR(db(rms(out, 1) / full), -10, 0.1);
  b->SetPan(DSBPAN_RIGHT);
  out = device_.advanceAndRender(100);
  EXPECT_EQ(rms(out, 0), 0.0);
  EXPECT_GT(rms(out, 1), 0.0);
  EXPECT_EQ(errorOf([&] { b->SetPan(10001); }), E_INVALIDARG);
  EXPECT_EQ(errorOf([&] { b->SetPan(-10001); }), E_INVALIDARG);
}

TEST_F(Buffers, PlayEndsOnTheClockEvenWhenTheOutputStalls) {
  auto b = load(toneWave(1000));
  b->Play(0, 0, 0);
  device_.advance(998);
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING);  // each poll moves the clock 1 ms first
  EXPECT_EQ(b->GetStatus(), 0);                  // 1000 ms after Play
  // No frame was ever pulled, and nothing of the sound is left to come.
  EXPECT_EQ(rms(device_.render(4410), 0), 0.0);
}

TEST_F(Buffers, WaitingForTheEndAlwaysEndsOnPollsAlone) {
  auto b = load(toneWave(500));
  b->Play(0, 0, 0);
  const std::uint32_t took = waitForEnd(*b);
  // Nothing but the polls moves the clock here, so 500 ms take exactly 500 of them.
  EXPECT_EQ(took, 500u);
  EXPECT_EQ(device_.polls, 500);
  EXPECT_EQ(device_.lockDepth, 0);
  // The audio lock must not be taken twice by one call: on a plain mutex, such as ThreadedDevice
  // has below, that could block for good.
  EXPECT_LE(device_.maxLockDepth, 1);
  EXPECT_FALSE(device_.calledWhileLocked);
}

TEST_F(Buffers, PlayAfterTheEndStartsAgainFromTheFirstSample) {
  auto b = load(toneWave(300));
  b->Play(0, 0, 0);
  // The end puts the position back to the start; otherwise the second Play would have nothing left
  // to run.
  waitForEnd(*b);
  b->Play(0, 0, 0);
  EXPECT_EQ(waitForEnd(*b), 300u);
}

TEST_F(Buffers, TheOutputPlaysWhatTheClockSays) {
  auto b = load(toneWave(100));
  device_.advanceAndRender(50);
  b->Play(0, 0, 0);
  const auto out = device_.advanceAndRender(200);
  // Silent until the output catches up with the moment of Play, then 100 ms of tone.
  std::size_t first = 0, last = 0;
  for (std::size_t f = 0; f < out.size() / 2; ++f) {
    if (out[f * 2] != 0) {
      // Zero doubles as not found yet, so a sound that begins at frame 0 is recorded as 1. The
      // check below allows both.
      if (!first) first = f;
      last = f;
    }
  }
  EXPECT_LE(first, 1u);
  // 100 ms at 44100 Hz are 4410 frames.
  EXPECT_NEAR(double(last), 4410, 2);
  EXPECT_EQ(b->GetStatus(), 0);
}

TEST_F(Buffers, LoopingRepeatsUntilStoppedWithoutAGap) {
  auto b = load(toneWave(100));
  b->Play(0, 0, DSBPLAY_LOOPING);
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  const auto out = device_.advanceAndRender(1000);
  for (int slice = 0; slice < 100; ++slice) {
    // Each slice is 10 ms, a tenth of a pass. A gap at one of the seams would pull its slice well
    // below the full level of about 11314.
    EXPECT_GT(rms(out, 0, slice * 441, (slice + 1) * 441), 8000) << slice;
  }
  device_.advance(100000);
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  b->StopBuffer();
  EXPECT_EQ(b->GetStatus(), 0);
  EXPECT_EQ(rms(device_.advanceAndRender(100), 0), 0.0);
}

TEST_F(Buffers, PlayOnAPlayingBufferPlaysOnWithTheNewFlags) {
  auto b = load(toneWave(1000), "x.wav");
  b->SetVolume(-300);
  b->Play(0, 0, 0);
  device_.advance(600);
  b->Play(0, 0, 0);  // not a restart: the sound still ends 1000 ms after the first Play
  device_.advance(398);
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING);
  EXPECT_EQ(b->GetStatus(), 0);

  b->Play(0, 0, 0);
  device_.advance(500);
  // Changes the flags in the middle of the pass without moving the position.
  b->Play(0, 0, DSBPLAY_LOOPING);
  device_.advance(5000);
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  b->Play(0, 0, 0);  // back to once: it plays out the current pass
  // The 5500 ms since Play are five and a half passes, so half a pass is left.
  EXPECT_EQ(waitForEnd(*b), 500u);

  int plays = 0;
  for (const auto& line : device_.traceLines()) {
    if (line.find(" sound.play ") != std::string::npos) {
      ++plays;
      EXPECT_NE(line.find("file=" + device::Tracer::quote((dir_ / "x.wav").string()) + " flags="),
                std::string::npos);
      EXPECT_NE(line.find(" volume=-300"), std::string::npos);
    }
  }
  // Of the five Play calls, the first and the third found the buffer stopped.
  EXPECT_EQ(plays, 2);  // a Play on a playing buffer starts nothing
}

TEST_F(Buffers, StopKeepsThePositionAndSetCurrentPositionMovesIt) {
  auto b = load(toneWave(1000));
  b->Play(0, 0, 0);
  device_.advance(400);
  b->StopBuffer();
  // Time that passes while stopped does not use up the sound: 400 ms were played, so 600 remain.
  device_.advance(5000);
  EXPECT_EQ(b->GetStatus(), 0);
  b->Play(0, 0, 0);
  EXPECT_EQ(waitForEnd(*b), 600u);  // resumed where it stopped

  b->SetCurrentPosition(22050);  // bytes: half of the one second of 16-bit mono
  b->Play(0, 0, 0);
  EXPECT_EQ(waitForEnd(*b), 500u);

  b->Play(0, 0, 0);
  device_.advance(100);
  b->SetCurrentPosition(0);  // while playing: from the start again, at once
  EXPECT_EQ(waitForEnd(*b), 1000u);

  // The sound is 22050 samples of 2 bytes, so positions run from 0 to 44099. The odd last byte is
  // accepted though it lies inside a sample.
  EXPECT_EQ(errorOf([&] { b->SetCurrentPosition(44100); }), E_INVALIDARG);
  EXPECT_EQ(errorOf([&] { b->SetCurrentPosition(-1); }), E_INVALIDARG);
  EXPECT_EQ(errorOf([&] { b->SetCurrentPosition(44099); }), DS_OK);
}

TEST_F(Buffers, RestoreKeepsTheSound) {
  auto b = load(toneWave(200));
  b->Restore();
  b->Play(0, 0, 0);
  EXPECT_GT(rms(device_.advanceAndRender(100), 0), 8000);
}

TEST_F(Buffers, StopIsTracedOnlyForAPlayingBuffer) {
  auto b = load(toneWave(200), "s.wav");
  // Neither this stop nor the second one in a row finds the buffer playing, so the trace keeps a
  // single stop line, at 50 ms.
  b->StopBuffer();
  b->Play(0, 0, DSBPLAY_LOOPING);
  device_.advance(50);
  b->StopBuffer();
  b->StopBuffer();
  const std::string file = device::Tracer::quote((dir_ / "s.wav").string());
  const std::vector<std::string> expected = {
      "3600000 sound.open file=" + file,
      "3600000 sound.play file=" + file + " flags=1 volume=0",
      "3600050 sound.stop file=" + file,
  };
  EXPECT_EQ(device_.traceLines(), expected);
}

TEST_F(Buffers, SoundsMixBySumming) {
  auto a = load(toneWave(500, 1000), "a.wav");
  auto b = load(toneWave(500, 1000), "b.wav");
  a->Play(0, 0, 0);
  const double one = rms(device_.advanceAndRender(100), 0, 441);
  b->Play(0, 0, 0);
  b->SetVolume(-600);  // half amplitude, in phase after 100 ms of a 1 kHz tone
  const double both = rms(device_.advanceAndRender(100), 0, 441);
  // The peaks add up to about 24000, below the 16-bit limit of 32767, so clipping does not distort
  // the ratio.
  EXPECT_NEAR(both / one, 1.5, 0.02);
}

TEST_F(Buffers, AToneAtHalfTheOutputRateIsHeardWithoutItsImage) {
  // 5 kHz at 22050 Hz: a converter without a proper filter leaves an image at 17.05 kHz.
  auto b = load(toneWave(1000, 5000));
  b->Play(0, 0, DSBPLAY_LOOPING);
  // The first 100 ms are thrown away so that the measurement sees a steady tone.
  device_.advanceAndRender(100);
  const auto out = device_.advanceAndRender(400);
  std::vector<float> left(out.size() / 2);
  for (std::size_t f = 0; f < left.size(); ++f) left[f] = out[f * 2];
  // 400 ms give 17640 frames, enough for the 16384 that are measured.
  const tones::Stretch s{left.data(), 16384};
  const double tone = tones::level(s, 5000, 44100);
  EXPECT_NEAR(tone, 16000, 200);
  // The image lies at the wave's rate minus the tone, 22050 - 5000 = 17050 Hz.
  EXPECT_LT(tones::db(tones::level(s, 17050, 44100) / tone), -60.0);
}

TEST_F(Buffers, ALongWaveAtTheLowestRateIsHeldInItsOwnSize) {
  // 300,000 bytes of 8-bit mono at 100 Hz: fifty minutes of sound.
  Bytes body(300000);
  // 8-bit samples are unsigned around 128, so these run from 28 to 228.
  for (std::size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<std::uint8_t>(128 + 100 * std::sin(0.3 * static_cast<double>(i)));
  auto b = load(wavetest::riff({wavetest::fmtChunk({1, 1, 100, 8}), {"data", body}}));
  b->Play(0, 0, 0);
  EXPECT_GT(rms(device_.advanceAndRender(500), 0), 1000);
  // 300,000 samples at 100 Hz last 3,000,000 ms. With the 500 already played this stops 2 ms
  // short, and the two polls cover those.
  device_.advance(3000000 - 502);  // each poll moves the clock 1 ms first
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING);
  EXPECT_EQ(b->GetStatus(), 0);
}

// The pull runs on the audio thread, where an allocation that fails has nobody to report to:
// it allocates nothing, on its first call and on one longer than any before, and a long pull
// sounds as the same frames pulled a little at a time.
TEST(AudioPull, AllocatesNothingAndSoundsTheSameInPartsOfAnyLength) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("dsound_pull_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto write = [&](const std::string& name, const Bytes& bytes) {
    const std::string path = (dir / name).string();
    wavetest::writeFile(path, bytes);
    return path;
  };
  // A tone the output must convert, and a stereo sound at the output's own rate.
  const std::string tone = write("tone.wav", toneWave(500));
  Bytes body;
  // The casts wrap the products into 16-bit ramps. Left and right differ, so mixed-up channels
  // would not go unnoticed.
  for (int i = 0; i < 44100; ++i) {
    wavetest::put16(body, static_cast<std::uint16_t>(i * 7));
    wavetest::put16(body, static_cast<std::uint16_t>(-i * 5));
  }
  const std::string stereo =
      write("stereo.wav", wavetest::riff({wavetest::fmtChunk({1, 2, 44100, 16}), {"data", body}}));
  // Longer than three of the mixer's blocks and not a multiple of one, so the long pull has to
  // cross block borders and end on a partial block.
  constexpr std::size_t kFrames = 3 * Mixer::kPullFrames + 100;

  // Sets up the same two sounds from scratch on the given device, so two runs differ just in how
  // they pull. The output vector is allocated before pull runs and stays out of the count.
  const auto play = [&](FakeDevice& device, const std::function<void(std::int16_t*)>& pull) {
    MhDirectSoundGlobal global(device);
    auto ds = global.DirectSoundCreate(nullptr);
    auto a = ds->CreateSoundBufferFromWaveFile(tone);
    auto b = ds->CreateSoundBufferFromWaveFile(stereo);
    a->Play(0, 0, DSBPLAY_LOOPING);
    b->Play(0, 0, 0);
    std::vector<std::int16_t> out(kFrames * 2);
    pull(out.data());
    return out;
  };
  FakeDevice whole;
  // Starts at -1, so a count that was not taken cannot pass for zero.
  int allocations = -1;
  const auto once = play(whole, [&](std::int16_t* out) {
    CountAllocations count;
    whole.pullInto(out, 1);
    // One stereo frame is two values, hence the offset of 2 after the first pull.
    whole.pullInto(out + 2, kFrames - 1);
    allocations = count.count();
  });
  FakeDevice parts;
  const auto inParts = play(parts, [&](std::int16_t* out) {
    for (std::size_t done = 0; done < kFrames; done += 100) {
      // The last part is cut to the frames that remain, so the vector is not overrun.
      parts.pullInto(out + done * 2, std::min<std::size_t>(100, kFrames - done));
    }
  });
  std::filesystem::remove_all(dir);
  EXPECT_EQ(allocations, 0);
  // Two silent outputs would be equal too, so the sound has to be there.
  EXPECT_GT(rms(once, 0), 1000);
  EXPECT_EQ(once, inParts);
}

TEST(ClockWrap, APlayAcrossTheWrapEndsOnTime) {
  // The clock wraps after 301 ms, so the sound ends at tick 699, a smaller number than its start.
  // Comparing absolute times would go wrong; elapsed time does not.
  FakeDevice device(0xFFFFFFFFu - 300);
  MhDirectSoundGlobal global(device);
  auto ds = global.DirectSoundCreate(nullptr);
  const auto dir =
      std::filesystem::temp_directory_path() / ("dsound_wrap_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "w.wav").string();
  wavetest::writeFile(path, toneWave(1000));
  auto b = ds->CreateSoundBufferFromWaveFile(path);
  // The buffer must hold the sound in memory by now, since its file is gone before Play.
  std::filesystem::remove_all(dir);
  b->Play(0, 0, 0);
  device.advance(998);  // past the wrap
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING);
  EXPECT_EQ(b->GetStatus(), 0);
}

}  // namespace

namespace {

// The audio pull on its own thread, serialised with the program by a real lock, as on SDL.
class ThreadedDevice : public FakeDevice {
 public:
  // A plain mutex, not a recursive one, so a thread that holds it must not lock it again.
  void lockAudio() override { mutex_.lock(); }
  void unlockAudio() override { mutex_.unlock(); }
  std::uint32_t ticks() override { return clock_.load(); }
  // A poll is what moves this clock; the pulling thread leaves it alone.
  void yieldPoll() override { clock_ += 1; }

  void startPulling() {
    thread_ = std::thread([this] {
      std::vector<std::int16_t> out(2 * 256);
      while (!stop_) {
        // Taken anew for each block of 256 frames and released at the end of the round, which is
        // when the program's calls get their turn.
        std::lock_guard<std::mutex> lock(mutex_);
        if (pull_) pull_(out.data(), 256);
        // This thread alone writes peak_, so the separate read and write lose nothing; being
        // atomic lets the test read it meanwhile.
        for (std::int16_t v : out) peak_ = std::max<int>(peak_, std::abs(v));
      }
    });
  }
  void stopPulling() {
    stop_ = true;
    // Must happen before the device is destroyed, as destroying a std::thread that is still
    // joinable ends the process.
    thread_.join();
  }
  bool openAudio(const device::AudioSpec&, device::AudioPull pull) override {
    std::lock_guard<std::mutex> lock(mutex_);
    pull_ = std::move(pull);
    return true;
  }
  void closeAudio() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared under the lock, so once this returns no pull is running and the objects behind it
    // may go.
    pull_ = nullptr;
  }
  int peak() const { return peak_; }

  // Hides the fake device's own clock_, which is why ticks and yieldPoll are overridden to use
  // this one.
  std::atomic<std::uint32_t> clock_{1000};

 private:
  std::mutex mutex_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  device::AudioPull pull_;
  std::atomic<int> peak_{0};
};

TEST(ThreadedOutput, BuffersWorkWhileTheAudioThreadPulls) {
  ThreadedDevice device;
  const auto dir =
      std::filesystem::temp_directory_path() / ("dsound_thread_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "t.wav").string();
  wavetest::writeFile(path, toneWave(50));
  {
    MhDirectSoundGlobal global(device);
    auto ds = global.DirectSoundCreate(nullptr);
    device.startPulling();
    std::vector<std::shared_ptr<MhDirectSoundBuffer>> buffers;
    for (int i = 0; i < 4; ++i) buffers.push_back(ds->CreateSoundBufferFromWaveFile(path));
    for (int round = 0; round < 2000; ++round) {
      auto& b = buffers[round % buffers.size()];
      b->SetVolume(-(round % 5) * 100);
      b->Play(0, 0, round % 3 == 0 ? DSBPLAY_LOOPING : 0);
      // The 50 ms wave has 1102 samples, or 2204 bytes, so positions up to 1999 are in range.
      if (b->GetStatus() & DSBSTATUS_PLAYING) b->SetCurrentPosition(round % 2000);
      if (round % 7 == 0) b->StopBuffer();
      if (round % 50 == 0)
        buffers[(round / 50) % buffers.size()] = ds->CreateSoundBufferFromWaveFile(path);
    }
    // The thread does hear the sound: a loop left playing reaches it before long.
    buffers[0]->SetVolume(0);
    buffers[0]->Play(0, 0, DSBPLAY_LOOPING);
    for (int i = 0; i < 5000 && device.peak() == 0; ++i) {
      // The poll moves the clock on, while the sleep gives the thread real time to pull. The loop
      // gives up after 5000 rounds, about five seconds or more.
      buffers[0]->GetStatus();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The buffers go while the thread still pulls. It is joined before the global object leaves
    // its scope.
    buffers.clear();
    device.stopPulling();
  }
  std::filesystem::remove_all(dir);
  EXPECT_GT(device.peak(), 0);
}

}  // namespace
