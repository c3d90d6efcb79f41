// The software mixer behind every buffer. One timeline rules a voice: its position is a function
// of the device's clock since it was started, so the status a program polls moves on even when
// the audio output stalls; the output renders the same positions, placed on its own frame
// counter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "device/device.h"
#include "kit/dsound/resampler.h"

namespace kit::dsound {

class Mixer;

// One buffer's samples and play state. Fields marked (lock) are read by the audio pull and
// change only under the device's audio lock.
struct Voice {
  std::unique_ptr<RateConverter> stream;  // (lock) the samples, at the output's rate
  std::uint64_t frames = 0;               // the sound's length in output frames

  bool playing = false;         // (lock)
  bool looping = false;         // (lock)
  std::uint64_t outStart = 0;   // (lock) output frame at which anchorPos sounds
  std::uint64_t anchorPos = 0;  // (lock) voice frame at the anchor
  float gainLeft = 1.0f;        // (lock)
  float gainRight = 1.0f;       // (lock)

  std::uint64_t anchorMs = 0;  // clock time of the anchor, ms since the mixer opened
  std::uint64_t position = 0;  // play position while not playing
  std::int32_t volume = 0;
  std::int32_t pan = 0;
};

class Mixer {
 public:
  static constexpr int kRate = 44100;
  // The most frames the pull renders at a time, and the most channels of a sound: what the
  // pull works in is allocated with the mixer, so that the pull, on the audio thread, never
  // allocates. A longer pull is rendered in parts.
  static constexpr std::size_t kPullFrames = 1024;
  static constexpr std::size_t kMaxChannels = 2;

  // Opens the device's audio output; false when there is none, or no memory for the pull.
  explicit Mixer(device::Device& device);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  bool open() const { return open_; }
  device::Device& device() { return device_; }

  void add(Voice* voice);
  void remove(Voice* voice);

  // Operations of a buffer, each under the audio lock, timed by the device's clock.
  void play(Voice& voice, bool looping);
  void stop(Voice& voice);
  void setPosition(Voice& voice, std::uint64_t frame);
  void setGains(Voice& voice);
  // true while playing; brings a voice that reached its end back to idle at its first frame.
  bool status(Voice& voice, bool* looping);

  // Renders frames of output; called by the device with its audio lock held.
  void pull(std::int16_t* out, std::size_t frames);

 private:
  // At most kPullFrames of them.
  void pullPart(std::int16_t* out, std::size_t frames);
  // The clock in ms since the mixer opened, read on the program's thread.
  std::uint64_t now();
  // The voice's position at clock time ms; settles a voice that reached its end.
  void settle(Voice& voice, std::uint64_t ms);
  // Starts the voice's timeline at clock time ms from its current position.
  void anchor(Voice& voice, std::uint64_t ms);

  device::Device& device_;
  bool open_ = false;
  std::uint32_t lastTick_ = 0;
  std::uint64_t clockMs_ = 0;

  // Where the clock's ms land on the output's frame counter.
  std::uint64_t syncMs_ = 0;
  std::uint64_t syncFrame_ = 0;

  std::vector<Voice*> voices_;   // (lock)
  std::uint64_t outFrames_ = 0;  // (lock) frames the output has rendered
  std::vector<float> scratch_;   // used by the pull only: the mix of kPullFrames
  std::vector<float> voiceOut_;  // used by the pull only: one voice's kPullFrames
};

}  // namespace kit::dsound
