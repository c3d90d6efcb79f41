// The SDL device's sound output on SDL's own stand-ins: no display (the dummy video driver) and
// a file for speakers (the disk audio driver).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "device/env.h"
#include "device/sdl/sdl_device.h"
#include "tests/support/private_folder.h"

namespace {

using device::AudioSpec;
using device::SdlDevice;

class SdlAudio : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output().c_str(), 1);
    device::DeviceEnv env;
    device_ = SdlDevice::open(env);
    ASSERT_NE(device_, nullptr) << "SDL's dummy video driver is missing";
  }
  void TearDown() override {
    device_.reset();
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }

  std::string output() const { return folder_.file("speakers.raw"); }
  std::uintmax_t written() const {
    std::error_code ec;
    const auto n = std::filesystem::file_size(output(), ec);
    return ec ? 0 : n;
  }
  std::vector<char> heard() const {
    std::ifstream in(output(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Waits for the state, for a few seconds at the most.
  static bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }

  testsupport::PrivateFolder folder_;
  std::unique_ptr<SdlDevice> device_;
};

// No exception leaves SDL's audio thread: a pull that throws leaves silence, is not asked
// again, and the program's next call says so once and goes on.
TEST_F(SdlAudio, APullThatThrowsLeavesSilenceAndIsSaidOnTheProgramsThread) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* said;
  };
  const Case cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
      {"not an exception of the library", [] { throw 42; }, "an unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> pulls{0};
    ASSERT_TRUE(device_->openAudio(AudioSpec{44100, 2}, [&](std::int16_t* out, std::size_t n) {
      ++pulls;
      std::fill_n(out, n * 2, std::int16_t{1000});
      c.fail();
    }));
    // The output goes on after the failure, without asking the pull again.
    ASSERT_TRUE(eventually([&] { return pulls > 0; }));
    const std::uintmax_t after = written();
    ASSERT_TRUE(eventually([&] { return written() > after + 3 * 4096; }));
    EXPECT_EQ(pulls, 1);
    const std::vector<char> sound = heard();
    EXPECT_TRUE(std::all_of(sound.begin(), sound.end(), [](char b) { return b == 0; }));

    testing::internal::CaptureStderr();
    device_->lockAudio();
    device_->unlockAudio();
    device_->waitEvent(0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the sound output failed"), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find("failed", said.find("failed") + 1), std::string::npos) << said;
    device_->closeAudio();
  }

  // A new output pulls again.
  std::atomic<int> pulls{0};
  ASSERT_TRUE(
      device_->openAudio(AudioSpec{44100, 2}, [&](std::int16_t*, std::size_t) { ++pulls; }));
  EXPECT_TRUE(eventually([&] { return pulls > 2; }));
  device_->closeAudio();
}

// Closing the output must not wait for the audio thread's buffer, and what the thread does
// afterwards never reaches the pull again: its owner is gone by then.
TEST_F(SdlAudio, AClosedOutputIsNeverPulledAgainAndANewOneIs) {
  std::atomic<int> pulls{0};
  ASSERT_TRUE(
      device_->openAudio(AudioSpec{44100, 2}, [&](std::int16_t*, std::size_t) { ++pulls; }));
  ASSERT_TRUE(eventually([&] { return pulls > 0; }));
  device_->closeAudio();
  const int atClose = pulls;
  // The output's thread goes on with silence for a while, without the pull.
  const std::uintmax_t after = written();
  eventually([&] { return written() > after + 3 * 4 * 4096; });
  EXPECT_EQ(pulls, atClose);

  std::atomic<int> again{0};
  ASSERT_TRUE(
      device_->openAudio(AudioSpec{44100, 2}, [&](std::int16_t*, std::size_t) { ++again; }));
  EXPECT_TRUE(eventually([&] { return again > 2; }));
  EXPECT_EQ(pulls, atClose);
}

}  // namespace
