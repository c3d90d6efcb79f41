// A device with a hand-driven clock and an audio output the test pulls from.
#pragma once

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/device.h"

namespace dsoundtest {

// Time stands still unless a test or the code under test moves it: advance(), advanceAndRender(),
// sleep() and yieldPoll() add to clock_, and ticks() reads it back. Audio has no thread of its
// own: openAudio() keeps the pull, and it runs only inside pullInto(), on the caller's thread.
class FakeDevice : public device::Device {
 public:
  explicit FakeDevice(std::uint32_t startTick = 3600000) : clock_(startTick) {
    char name[] = "/tmp/dsound_trace_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    tracePath_ = name;
    tracer_.open(tracePath_);
    // The callback holds this, so the device must stay at one address for as long as tracer_ may
    // ask for the time.
    tracer_.setClock([this] { return clock_; });
  }
  ~FakeDevice() override { std::remove(tracePath_.c_str()); }

  // The test's controls.
  bool audioFails = false;
  std::uint32_t clock_;
  int polls = 0;
  int opens = 0;
  int closes = 0;
  int lockDepth = 0;
  // Raised in lockAudio() alone. A pull that takes the lock itself reaches 2, since pullInto()
  // already counts as one.
  int maxLockDepth = 0;
  bool calledWhileLocked = false;  // a device call other than ticks() under the audio lock

  bool audioOpen() const { return static_cast<bool>(pull_); }
  device::AudioSpec spec() const { return spec_; }

  void advance(std::uint32_t ms) { clock_ += ms; }

  // Frames of output, as the audio thread would take them with the lock held.
  std::vector<std::int16_t> render(std::size_t frames) {
    // Samples the pull leaves unwritten stay 0x5555, and so does the whole buffer when no audio is
    // open.
    std::vector<std::int16_t> out(frames * spec_.channels, 0x5555);
    pullInto(out.data(), frames);
    return out;
  }
  void pullInto(std::int16_t* out, std::size_t frames) {
    if (!pull_) return;
    // Stands for the lock held around the pull, so noteCall() catches device calls made from
    // inside it.
    ++lockDepth;
    pull_(out, frames);
    --lockDepth;
  }

  // Moves the clock and renders alongside it, as a device whose output keeps pace.
  std::vector<std::int16_t> advanceAndRender(std::uint32_t ms) {
    std::vector<std::int16_t> all;
    for (std::uint32_t i = 0; i < ms; ++i) {
      const std::uint64_t before = rendered_;
      clock_ += 1;
      ++elapsedMs_;
      // Taken from the running total, so fractions of a frame are not lost: at 44100 Hz the first
      // nine milliseconds give 44 frames each and the tenth 45, 441 in all.
      const std::uint64_t target = elapsedMs_ * spec_.rate / 1000;
      std::vector<std::int16_t> part = render(static_cast<std::size_t>(target - before));
      rendered_ = target;
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }

  std::vector<std::string> traceLines() const {
    std::ifstream in(tracePath_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // device::Device
  void setHost(device::Host*) override {}
  device::Tracer& trace() override {
    noteCall();
    return tracer_;
  }
  device::Size screenSize() override { return {800, 600}; }
  device::WindowId createWindow(const device::WindowDesc&) override { return 1; }
  void updateWindow(device::WindowId, const device::WindowDesc&) override {}
  void raiseWindow(device::WindowId) override {}
  void destroyWindow(device::WindowId) override {}
  void presentWindow(device::WindowId, const std::uint32_t*, int, int, int) override {}
  device::Presented presentRegion(device::WindowId, const std::uint32_t*, int, int, int, int, int,
                                  std::span<const device::Rect>) override {
    return device::Presented::Shown;
  }
  bool findWindowTitle(std::string_view) override { return false; }
  void showCursor(bool) override {}
  void setInputGrab(bool) override {}
  std::uint32_t ticks() override { return clock_; }
  void sleep(std::uint32_t ms) override { clock_ += ms; }
  std::optional<device::Event> waitEvent(std::uint32_t) override { return std::nullopt; }
  // The tick added here lets a loop that polls until a deadline come to its end.
  void yieldPoll() override {
    noteCall();
    ++polls;
    clock_ += 1;
  }
  bool openAudio(const device::AudioSpec& spec, device::AudioPull pull) override {
    noteCall();
    // A refused open leaves opens, spec_ and the earlier pull_ as they were.
    if (audioFails) return false;
    ++opens;
    spec_ = spec;
    pull_ = std::move(pull);
    return true;
  }
  void closeAudio() override {
    noteCall();
    ++closes;
    // spec_ is kept, so render() still sizes its buffer by the last format after a close.
    pull_ = nullptr;
  }
  void lockAudio() override {
    ++lockDepth;
    maxLockDepth = std::max(maxLockDepth, lockDepth);
  }
  void unlockAudio() override { --lockDepth; }
  bool startProgram(const std::string&, const std::vector<std::string>&) override { return false; }
  std::uint32_t platformId() override { return 1; }
  void shutdown() override {}

 private:
  // Called from trace(), yieldPoll(), openAudio() and closeAudio(). The flag is not reset here, so
  // one such call under the lock marks the rest of the test.
  void noteCall() {
    if (lockDepth > 0) calledWhileLocked = true;
  }

  device::Tracer tracer_;
  std::string tracePath_;
  device::AudioSpec spec_;
  device::AudioPull pull_;
  // Advances only in advanceAndRender(), apart from clock_, so time passed by advance() or sleep()
  // owes no frames.
  std::uint64_t elapsedMs_ = 0;
  std::uint64_t rendered_ = 0;
};

}  // namespace dsoundtest
