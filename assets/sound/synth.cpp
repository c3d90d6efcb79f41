#include "assets/sound/synth.h"

#include <algorithm>
#include <cmath>

namespace assets::sound {

std::uint64_t Rng::next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 0x2545F4914F6CDD1Dull;
}

float Rng::uniform() {
  return static_cast<float>(next() >> 40) / 16777216.0f;
}

float Rng::bipolar() {
  return uniform() * 2.0f - 1.0f;
}

void Biquad::set(double b0, double b1, double b2, double a0, double a1, double a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

void Biquad::lowpass(double freq, double q) {
  const double w = 2 * kPi * std::min(freq, 0.49 * kRate) / kRate;
  const double alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w);
  set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::highpass(double freq, double q) {
  const double w = 2 * kPi * std::min(freq, 0.49 * kRate) / kRate;
  const double alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w);
  set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::bandpass(double freq, double q) {
  const double w = 2 * kPi * std::min(freq, 0.49 * kRate) / kRate;
  const double alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w);
  set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Biquad::process(float x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return static_cast<float>(y);
}

void OnePole::setFreq(double freq) {
  a_ = 1 - std::exp(-2 * kPi * freq / kRate);
}

float OnePole::process(float x) {
  y_ += a_ * (x - y_);
  return static_cast<float>(y_);
}

Reverb::Reverb(double room, double damp)
    : feedback_(static_cast<float>(0.7 + 0.28 * room)), damp_(static_cast<float>(damp)) {
  // Freeverb's tunings, halved for the lower rate.
  for (int len : {558, 594, 638, 678, 711, 745, 778, 808}) {
    combs_.push_back(Comb{std::vector<float>(len, 0.0f)});
  }
  for (int len : {278, 220, 170, 112}) {
    allpasses_.push_back(AllPass{std::vector<float>(len, 0.0f)});
  }
}

float Reverb::process(float x) {
  float out = 0;
  const float in = x * 0.05f;
  for (Comb& c : combs_) {
    const float y = c.line[c.pos];
    c.store = y * (1 - damp_) + c.store * damp_;
    c.line[c.pos] = in + c.store * feedback_;
    c.pos = (c.pos + 1) % c.line.size();
    out += y;
  }
  for (AllPass& a : allpasses_) {
    const float b = a.line[a.pos];
    a.line[a.pos] = out + b * 0.5f;
    a.pos = (a.pos + 1) % a.line.size();
    out = b - out;
  }
  return out;
}

void normalize(Signal& s, float peak) {
  float max = 0;
  for (float v : s) max = std::max(max, std::fabs(v));
  if (max <= 0) return;
  const float g = peak / max;
  for (float& v : s) v *= g;
}

void fadeOut(Signal& s, double seconds) {
  const std::size_t n = std::min(samples(seconds), s.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    s[s.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * t));
  }
}

void fadeIn(Signal& s, double seconds) {
  const std::size_t n = std::min(samples(seconds), s.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * t));
  }
}

Signal halveRateLooped(const Signal& s) {
  // A Blackman-windowed sinc cutting at 80% of the new Nyquist frequency: what lies above the
  // new rate's reach is 70 dB down before it could fold back.
  constexpr int kHalf = 48;
  const double cutoff = 0.8 * 0.25;  // in cycles per input sample
  std::vector<double> taps(2 * kHalf + 1);
  double sum = 0;
  for (int k = -kHalf; k <= kHalf; ++k) {
    const double x = 2 * kPi * cutoff * k;
    const double sinc = k == 0 ? 1.0 : std::sin(x) / x;
    const double w =
        0.42 + 0.5 * std::cos(kPi * k / (kHalf + 1)) + 0.08 * std::cos(2 * kPi * k / (kHalf + 1));
    taps[k + kHalf] = sinc * w;
    sum += taps[k + kHalf];
  }
  const std::size_t n = s.size();
  Signal out(n / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double acc = 0;
    for (int k = -kHalf; k <= kHalf; ++k) {
      const auto j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(2 * i + n) + k) % n;
      acc += taps[k + kHalf] * s[j];
    }
    out[i] = static_cast<float>(acc / sum);
  }
  return out;
}

std::vector<std::uint8_t> encodeWave16(const Signal& s, int rate) {
  const std::uint32_t dataSize = static_cast<std::uint32_t>(s.size() * 2);
  std::vector<std::uint8_t> out(44 + dataSize);
  std::size_t at = 0;
  auto put16 = [&](std::uint32_t v) {
    out[at++] = static_cast<std::uint8_t>(v);
    out[at++] = static_cast<std::uint8_t>(v >> 8);
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  auto tag = [&](const char* id) {
    for (int k = 0; k < 4; ++k) out[at++] = static_cast<std::uint8_t>(id[k]);
  };
  tag("RIFF");
  put32(4 + 8 + 16 + 8 + dataSize);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(static_cast<std::uint32_t>(rate));
  put32(static_cast<std::uint32_t>(rate) * 2);
  put16(2);
  put16(16);
  tag("data");
  put32(dataSize);
  for (float v : s) {
    const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  return out;
}

}  // namespace assets::sound
