// Levels of tones in a stretch of samples: a windowed Goertzel at one frequency and a windowed
// FFT for the strongest component away from a given one.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace tones {

inline constexpr double kPi = 3.14159265358979323846;

// Four-term Blackman-Harris: side lobes 92 dB down, so a strong tone hides nothing far from it.
inline double window(std::size_t i, std::size_t n) {
  const double x = 2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1);
  return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
}

// Samples x[first + k * stride], k from 0 to n - 1.
struct Stretch {
  const float* x;
  std::size_t n;
  std::size_t stride = 1;
  double at(std::size_t k) const { return x[k * stride]; }
};

// The windowed amplitude at freq Hz, in the samples' own units for a steady tone.
inline double level(const Stretch& s, double freq, double rate) {
  std::complex<double> sum = 0;
  double gain = 0;
  for (std::size_t k = 0; k < s.n; ++k) {
    const double w = window(k, s.n);
    sum += s.at(k) * w * std::polar(1.0, -2 * kPi * freq * static_cast<double>(k) / rate);
    gain += w;
  }
  return 2 * std::abs(sum) / gain;
}

inline void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (std::size_t j = 0; j < len / 2; ++j, w *= step) {
        const auto u = a[i + j];
        const auto v = a[i + j + len / 2] * w;
        a[i + j] = u + v;
        a[i + j + len / 2] = u - v;
      }
    }
  }
}

struct Peak {
  double freq = 0;
  double amplitude = 0;
};

// The strongest component more than guard Hz from avoid Hz (and above guard Hz); s.n must be a
// power of two.
inline Peak strongestAwayFrom(const Stretch& s, double avoid, double guard, double rate) {
  std::vector<std::complex<double>> a(s.n);
  double gain = 0;
  for (std::size_t k = 0; k < s.n; ++k) {
    const double w = window(k, s.n);
    a[k] = s.at(k) * w;
    gain += w;
  }
  fft(a);
  Peak peak;
  for (std::size_t b = 1; b < s.n / 2; ++b) {
    const double f = static_cast<double>(b) * rate / static_cast<double>(s.n);
    if (f < guard || std::fabs(f - avoid) < guard) continue;
    const double amplitude = 2 * std::abs(a[b]) / gain;
    if (amplitude > peak.amplitude) peak = {f, amplitude};
  }
  return peak;
}

inline double db(double ratio) {
  return 20 * std::log10(ratio);
}

}  // namespace tones
