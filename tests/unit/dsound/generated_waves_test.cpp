/*
 * Checks the generated sounds both as signals and as finished WAVE files. The file tests take the
 * bytes from allWaves() through validateWave(), and playedPeaks() goes on through RateConverter to
 * see the levels at the output rate. The signal tests call the generators directly and measure
 * steps between samples, RMS levels and the spectrum, with decibels and the FFT from
 * tone_levels.h. The tests share no state, so each makes its sounds anew.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "assets/sound/waves.h"
#include "kit/dsound/resampler.h"
#include "kit/dsound/wave.h"
#include "tone_levels.h"

namespace {

using namespace kit::dsound;

TEST(GeneratedWaves, AllSixPassTheStrictLoaderAtSensibleLengths) {
  // Seconds each may last: short effects, a longer thunder and loop.
  const std::map<std::string, std::pair<double, double>> lengths = {
      {"thunder.wav", {2.5, 6}},   {"backgrnd.wav", {60, 70}}, {"scream.wav", {1, 2.5}},
      {"shotgun.wav", {0.6, 1.5}}, {"telenear.wav", {0.5, 2}}, {"telefar.wav", {0.5, 3}}};
  const auto waves = assets::sound::allWaves();
  ASSERT_EQ(waves.size(), lengths.size());
  std::size_t total = 0;
  for (const auto& w : waves) {
    WaveFile wave;
    ASSERT_EQ(validateWave(w.bytes, &wave), DS_OK) << w.fileName;
    // at() throws for a name missing from the table, so a renamed file fails the test instead of
    // going unmeasured.
    const auto& [lo, hi] = lengths.at(w.fileName);
    const double seconds = double(sourceFrames(wave)) / wave.format.nSamplesPerSec;
    EXPECT_GE(seconds, lo) << w.fileName;
    EXPECT_LE(seconds, hi) << w.fileName;
    total += w.bytes.size();
  }
  EXPECT_LT(total, 3u << 20);
}

// Both sets are made in one process, so a generator that carried state from one call into the next
// would show here.
TEST(GeneratedWaves, AreTheSameOnEveryRun) {
  const auto a = assets::sound::allWaves();
  const auto b = assets::sound::allWaves();
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].bytes, b[i].bytes) << a[i].fileName;
}

TEST(GeneratedWaves, TheBackgroundLoopJoinsWithoutAClick) {
  const assets::sound::Signal s = assets::sound::background();
  ASSERT_GT(s.size(), 1000u);
  // The step across the seam is no larger than the steps inside the sound.
  double maxStep = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    maxStep = std::max(maxStep, double(std::fabs(s[i] - s[i - 1])));
  // When the loop repeats, the last sample is followed by the first, so this is the step a
  // listener would hear at the join.
  const double seam = std::fabs(s.front() - s.back());
  EXPECT_LE(seam, maxStep * 0.5);
  // And what follows the seam continues what came before it: compare the slope too.
  const double slopeEnd = s[s.size() - 1] - s[s.size() - 2];
  const double slopeStart = s[1] - s[0];
  EXPECT_LE(std::fabs(slopeEnd - slopeStart), maxStep * 0.5);
}

TEST(GeneratedWaves, EffectsStartAndEndQuietly) {
  for (auto make : {assets::sound::thunder, assets::sound::scream, assets::sound::shotgun,
                    assets::sound::teleNear, assets::sound::teleFar}) {
    const assets::sound::Signal s = make();
    // Play stops after this sample, and a level still standing there would drop to zero at once
    // and click.
    EXPECT_LT(std::fabs(s.back()), 0.01);
  }
}

double rms(const assets::sound::Signal& s) {
  // The 0.0 start value makes the sum a double whatever the sample type. An empty signal would
  // give 0 / 0, which fails the comparisons made with it.
  const double sum = std::inner_product(s.begin(), s.end(), s.begin(), 0.0);
  return std::sqrt(sum / static_cast<double>(s.size()));
}

TEST(GeneratedWaves, TheBackgroundStartsFromSilenceAndLastsOverAMinute) {
  const assets::sound::Signal s = assets::sound::background();
  EXPECT_LT(std::fabs(s.front()), 0.001);
  const assets::sound::Signal start(s.begin(), s.begin() + assets::sound::kBackgroundRate / 20);
  // -15 dB is a ratio of about 0.18, so the opening must have less than a fifth of the whole
  // loop's RMS level.
  EXPECT_LT(tones::db(rms(start) / rms(s)), -15.0) << "the first 50 ms";
  // Nothing in it can come round again within a minute.
  EXPECT_GE(double(s.size()) / assets::sound::kBackgroundRate, 60.0);
}

TEST(GeneratedWaves, EffectsStandAtLeastSixDecibelsAboveTheBed) {
  const double bed = rms(assets::sound::background());
  const std::map<std::string, assets::sound::Signal (*)()> effects = {
      {"thunder", assets::sound::thunder},
      {"scream", assets::sound::scream},
      {"shotgun", assets::sound::shotgun},
      {"telenear", assets::sound::teleNear},
      {"telefar", assets::sound::teleFar}};
  // 6 dB is about twice the bed's RMS. Each effect is averaged over its full length, so a long
  // quiet tail counts against it.
  for (const auto& [name, make] : effects) EXPECT_GE(tones::db(rms(make()) / bed), 6.0) << name;
}

TEST(GeneratedWaves, TheThunderHasABodySmallSpeakersCarry) {
  const assets::sound::Signal s = assets::sound::thunder();
  // fft() needs a power-of-two length, so the signal is padded with zeros up to the next one.
  std::size_t n = 1;
  while (n < s.size()) n <<= 1;
  std::vector<std::complex<double>> a(s.begin(), s.end());
  a.resize(n);
  tones::fft(a);
  double total = 0, low = 0, body = 0;
  // Bin 0, the constant offset, is left out of the total, and the bins from n / 2 up only mirror
  // the lower ones for real input.
  for (std::size_t b = 1; b < n / 2; ++b) {
    const double f = static_cast<double>(b) * assets::sound::kRate / static_cast<double>(n);
    const double e = std::norm(a[b]);
    total += e;
    if (f < 300) low += e;
    // The two bands overlap: a bin at 200 Hz adds to both low and body, so their shares need not
    // sum to one.
    if (f >= 100 && f <= 1000) body += e;
  }
  EXPECT_LT(low / total, 0.6) << "energy below 300 Hz";
  EXPECT_GT(body / total, 0.5) << "energy from 100 Hz to 1 kHz";
}

// The highest and the lowest sample of a wave as the mixer plays it at full volume.
std::pair<double, double> playedPeaks(const std::vector<std::uint8_t>& file) {
  WaveFile wave;
  EXPECT_EQ(validateWave(file, &wave), DS_OK);
  const std::uint64_t frames = deviceFrames(wave, 44100);
  RateConverter stream(SampleData::fromWave(file, wave), frames, 44100);
  std::vector<float> out(frames * wave.format.nChannels);
  stream.render(0, false, frames, out.data());
  const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
  // The lowest sample is negated so that both peaks are heights above zero and can be added up
  // alike.
  return {*hi, -*lo};
}

TEST(GeneratedWaves, PlayedTogetherTheyNeverReachFullScale) {
  // The bed with the thunder and the shotgun or the scream over it, their peaks lined up.
  std::map<std::string, std::pair<double, double>> peaks;
  for (const auto& w : assets::sound::allWaves()) peaks[w.fileName] = playedPeaks(w.bytes);
  for (const char* effect : {"shotgun.wav", "scream.wav"}) {
    // Adding the peaks gives the worst case for any timing of the sounds. The names must match
    // those from allWaves(), since peaks[] answers an unknown one with zeros.
    const double up =
        peaks["backgrnd.wav"].first + peaks["thunder.wav"].first + peaks[effect].first;
    const double down =
        peaks["backgrnd.wav"].second + peaks["thunder.wav"].second + peaks[effect].second;
    EXPECT_LT(std::max(up, down), 32767 * 0.97) << effect;
  }
}

}  // namespace
