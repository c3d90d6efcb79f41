// Small deterministic building blocks for the saver's sound effects.
#pragma once

#include <cstdint>
#include <vector>

namespace assets::sound {

inline constexpr int kRate = 22050;
inline constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<float>;

// xorshift64*: the same numbers on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  std::uint64_t next();
  float uniform();  // [0, 1)
  float bipolar();  // [-1, 1)

 private:
  std::uint64_t state_;
};

// RBJ biquad; coefficients may change from sample to sample.
class Biquad {
 public:
  void lowpass(double freq, double q);
  void highpass(double freq, double q);
  void bandpass(double freq, double q);  // 0 dB at the centre
  float process(float x);

 private:
  void set(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class OnePole {
 public:
  explicit OnePole(double freq = 1000.0) { setFreq(freq); }
  void setFreq(double freq);
  float process(float x);

 private:
  double a_ = 0, y_ = 0;
};

// A Freeverb-style room: parallel damped combs, then series all-passes.
class Reverb {
 public:
  // room: 0..1 comb feedback scale; damp: 0..1 high-frequency loss in the tail.
  Reverb(double room, double damp);
  float process(float x);

 private:
  struct Comb {
    std::vector<float> line;
    std::size_t pos = 0;
    float store = 0;
  };
  struct AllPass {
    std::vector<float> line;
    std::size_t pos = 0;
  };
  std::vector<Comb> combs_;
  std::vector<AllPass> allpasses_;
  float feedback_;
  float damp_;
};

// Seconds to samples.
inline std::size_t samples(double seconds) {
  return static_cast<std::size_t>(seconds * kRate);
}

void normalize(Signal& s, float peak);
void fadeOut(Signal& s, double seconds);
void fadeIn(Signal& s, double seconds);

// A loop at kRate brought to half that rate; the filter wraps around the loop's end, so the
// result loops as seamlessly as the input did.
Signal halveRateLooped(const Signal& s);

// A RIFF WAVE file of 16-bit mono PCM at rate.
std::vector<std::uint8_t> encodeWave16(const Signal& s, int rate = kRate);

}  // namespace assets::sound
