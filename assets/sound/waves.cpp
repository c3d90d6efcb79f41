#include "assets/sound/waves.h"

#include <algorithm>
#include <cmath>

namespace assets::sound {
namespace {

// Levels for playing together: the peaks of the bed, the thunder and the louder of the shotgun
// and the scream add up to less than full scale, and every effect stands well above the bed.
constexpr float kBedPeak = 0.09f;
constexpr float kThunderPeak = 0.40f;
constexpr float kShotgunPeak = 0.40f;
constexpr float kScreamPeak = 0.36f;
constexpr float kTeleNearPeak = 0.32f;
constexpr float kTeleFarPeak = 0.23f;

double timeOf(std::size_t i) {
  return static_cast<double>(i) / kRate;
}

// A struck envelope: a linear rise over attack seconds from t0, then an exponential decay.
float stroke(double t, double t0, double attack, double decay) {
  if (t < t0) return 0.0f;
  const double u = t - t0;
  if (u < attack) return static_cast<float>(u / attack);
  return static_cast<float>(std::exp(-(u - attack) / decay));
}

float smoothStep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return static_cast<float>(x * x * (3 - 2 * x));
}

void mixInto(Signal& dst, const Signal& src, float gain, std::size_t offset = 0) {
  for (std::size_t i = 0; i < src.size() && i + offset < dst.size(); ++i) {
    dst[i + offset] += src[i] * gain;
  }
}

Signal normalized(Signal s, float peak) {
  normalize(s, peak);
  return s;
}

Signal reverberate(const Signal& s, double room, double damp) {
  Reverb reverb(room, damp);
  Signal out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = reverb.process(s[i]);
  return out;
}

void saturate(Signal& s, float drive) {
  const float norm = std::tanh(drive);
  for (float& v : s) v = std::tanh(v * drive) / norm;
}

}  // namespace

Signal thunder() {
  const std::size_t n = samples(4.6);
  Rng rng(0x5448554E444552ull);
  Signal crack(n), crackle(n), roll(n), grumble(n), rumble(n), thump(n);

  Biquad crackHp, crackLp;
  crackHp.highpass(500, 0.7);
  crackLp.lowpass(7500, 0.7);
  // The body sits between 90 Hz and 700 Hz, where small speakers still carry it; the deep
  // rumble and the thump under it only add weight on large ones.
  Biquad rollHp, rollLp, grumbleBp, rumble1, rumble2, crackleBp;
  rollHp.highpass(90, 0.7);
  rollLp.lowpass(700, 0.7);
  grumbleBp.bandpass(320, 1.2);
  rumble1.lowpass(150, 0.9);
  rumble2.lowpass(190, 0.6);
  crackleBp.bandpass(1800, 0.8);
  OnePole wobble(3.0), flutter(9.0);
  double phase = 0;

  // The thunder rolls: swells of distant echoes, each later one fainter.
  const double swellAt[] = {0.30, 0.85, 1.45, 2.20, 3.00};
  const double swellGain[] = {1.0, 0.85, 0.95, 0.6, 0.4};
  const double swellWidth[] = {0.22, 0.30, 0.35, 0.45, 0.55};

  for (std::size_t i = 0; i < n; ++i) {
    const double t = timeOf(i);
    const float white = rng.bipolar();

    const float crackEnv = stroke(t, 0.0, 0.002, 0.05) + 0.6f * stroke(t, 0.075, 0.002, 0.06) +
                           0.35f * stroke(t, 0.17, 0.003, 0.09);
    crack[i] = crackLp.process(crackHp.process(white)) * crackEnv;

    // Sparse snaps of the discharge, thinning out over the first second.
    const double density = 0.02 * std::exp(-t / 0.35);
    const float snap = rng.uniform() < density ? rng.bipolar() * 4.0f : 0.0f;
    crackle[i] = crackleBp.process(snap);

    double swell = 0.35 * smoothStep(t / 0.12);
    for (int k = 0; k < 5; ++k) {
      const double d = (t - swellAt[k]) / swellWidth[k];
      swell += swellGain[k] * std::exp(-d * d);
    }
    const auto rolling = static_cast<float>(swell * std::exp(-t / 1.7));
    const float wob = 0.55f + 3.0f * std::fabs(wobble.process(rng.bipolar()));
    const float flut = 0.4f + 4.0f * std::fabs(flutter.process(rng.bipolar()));
    roll[i] = rollLp.process(rollHp.process(white)) * rolling * wob;
    grumble[i] = grumbleBp.process(white) * rolling * flut;
    rumble[i] = rumble2.process(rumble1.process(white)) * rolling * wob;

    const double freq = 40 + 50 * std::exp(-t / 0.45);
    phase += 2 * kPi * freq / kRate;
    thump[i] = static_cast<float>(std::sin(phase)) * stroke(t, 0.01, 0.015, 0.4);
  }

  Signal out(n, 0.0f);
  Signal crackAll = normalized(crack, 1.0f);
  mixInto(crackAll, normalized(crackle, 1.0f), 0.35f);
  mixInto(out, crackAll, 0.8f);
  mixInto(out, normalized(reverberate(crackAll, 0.85, 0.3), 1.0f), 0.3f);
  mixInto(out, normalized(roll, 1.0f), 0.9f);
  mixInto(out, normalized(grumble, 1.0f), 0.45f);
  mixInto(out, normalized(rumble, 1.0f), 0.6f);
  mixInto(out, normalized(thump, 1.0f), 0.3f);
  Biquad subHp1, subHp2;
  subHp1.highpass(40, 0.7);
  subHp2.highpass(40, 0.7);
  for (float& v : out) v = subHp2.process(subHp1.process(v));
  saturate(out, 1.3f);
  fadeOut(out, 0.4);
  normalize(out, kThunderPeak);
  return out;
}

Signal background() {
  // A minute and four seconds, longer than anyone listens for a repeat; every part repeats
  // exactly after that, so the loop has no seam. The filters and the echo first run over the
  // loop's last seconds, by when they have forgotten their start, so the loop's end leads into
  // its start. Made at kRate and kept at half of it: the bed holds nothing above 4 kHz.
  const double period = 64.0;
  const std::size_t len = samples(period);
  Rng rng(0x4241434B47524E44ull);
  Signal noise(len);
  for (float& v : noise) v = rng.bipolar();

  // Drips from three places in the cave, at irregular moments, each drop with its own pitch and
  // strength, now and then a smaller one after it; none near the loop's start.
  struct Drip {
    double at;
    double freq;
    float gain;
  };
  std::vector<Drip> drips;
  Rng dripRng(0x4452495053ull);
  const double places[] = {1250, 1520, 1830};
  for (double t = 2.3; t < period - 2.0;) {
    const double freq = places[dripRng.next() % 3] * (0.92 + 0.16 * dripRng.uniform());
    const float gain = 0.35f + 0.65f * dripRng.uniform();
    drips.push_back({t, freq, gain});
    if (dripRng.uniform() < 0.25f) {
      drips.push_back({t + 0.08 + 0.1 * dripRng.uniform(), freq * 1.08, gain * 0.45f});
    }
    t += 0.7 + 3.6 * std::pow(dripRng.uniform(), 1.6);
  }

  Signal drone(len), wind(len), air(len), dripDry(len), dripWet(len);
  Biquad windBand, whistleBand, airLow1, airLow2;
  airLow1.lowpass(85, 0.7);
  airLow2.lowpass(110, 0.7);
  Reverb cave(0.93, 0.35);

  const double w = 2 * kPi / period;  // one turn per loop
  const std::size_t warm = samples(12.0);
  for (std::size_t step = 0; step < warm + len; ++step) {
    const std::size_t i = (step + len - warm) % len;
    const double t = timeOf(i);
    const float white = noise[i];

    // Whole numbers of cycles in the loop: f = k / 64 Hz.
    const double d =
        0.50 * std::sin(2 * kPi * 55.0 * t) + 0.40 * std::sin(2 * kPi * 55.125 * t + 1.0) +
        0.25 * std::sin(2 * kPi * 82.5 * t + 0.4) + 0.12 * std::sin(2 * kPi * 110.25 * t + 2.1) +
        0.05 * std::sin(2 * kPi * 165.125 * t + 0.3);

    const double centre = 380 * (1 + 0.4 * std::sin(2 * w * t) + 0.2 * std::sin(5 * w * t + 0.7));
    windBand.bandpass(centre, 2.2);
    const double gust = 0.55 + 0.25 * std::sin(3 * w * t + 2.0) + 0.12 * std::sin(7 * w * t + 0.5) +
                        0.08 * std::sin(13 * w * t + 1.1);
    whistleBand.bandpass(880 * (1 + 0.08 * std::sin(4 * w * t + 1.3)), 9.0);
    const double whistle = std::max(0.0, std::sin(3 * w * t + 4.0)) * 0.5;
    const float windSample =
        static_cast<float>(windBand.process(white) * gust + whistleBand.process(white) * whistle);
    const float airSample = airLow2.process(airLow1.process(white));

    float drip = 0.0f;
    for (const Drip& dr : drips) {
      const double u = t - dr.at;
      if (u < 0 || u > 0.12) continue;
      // A falling drop: a short tone that rises as its bubble closes.
      const double f = dr.freq * (1 + 0.9 * std::min(u / 0.04, 1.0));
      const double env = std::min(u / 0.001, 1.0) * std::exp(-u / 0.022);
      drip += static_cast<float>(dr.gain * env * std::sin(2 * kPi * f * u));
    }
    const float wet = cave.process(drip);

    if (step >= warm) {
      drone[i] = static_cast<float>(d * (0.8 + 0.2 * std::sin(2 * w * t)));
      wind[i] = windSample;
      air[i] = airSample;
      dripDry[i] = drip;
      dripWet[i] = wet;
    }
  }

  Signal out(len, 0.0f);
  mixInto(out, normalized(drone, 1.0f), 0.35f);
  mixInto(out, normalized(wind, 1.0f), 0.40f);
  mixInto(out, normalized(air, 1.0f), 0.30f);
  mixInto(out, normalized(dripDry, 1.0f), 0.22f);
  mixInto(out, normalized(dripWet, 1.0f), 0.30f);
  // A lull where the loop starts and joins, so the first play rises from near silence.
  for (std::size_t i = 0; i < len; ++i) {
    const double edge = std::min(timeOf(i), period - timeOf(i)) / 0.8;
    out[i] *= static_cast<float>(1 - 0.9 * std::exp(-edge * edge));
  }
  out = halveRateLooped(out);
  // Start at the quietest sample of the lull's middle.
  const std::size_t reach = 400;
  std::size_t quietest = 0;
  for (std::size_t k = 0; k < 2 * reach; ++k) {
    const std::size_t i = (k + out.size() - reach) % out.size();
    if (std::fabs(out[i]) < std::fabs(out[quietest])) quietest = i;
  }
  std::rotate(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(quietest), out.end());
  normalize(out, kBedPeak);
  return out;
}

Signal scream() {
  const double dur = 1.6;
  const std::size_t n = samples(dur);
  Rng rng(0x53435245414Dull);
  Signal voice(n);
  OnePole jitter(7.0);
  Biquad formant[4];
  const double gains[4] = {1.0, 0.9, 0.8, 0.5};
  double phase = 0;

  for (std::size_t i = 0; i < n; ++i) {
    const double t = timeOf(i);
    // The pitch leaps up, strains a little higher, then breaks downward as breath runs out.
    double f0;
    if (t < 0.12) {
      f0 = 560 + 340 * std::pow(t / 0.12, 0.6);
    } else if (t < 1.05) {
      f0 = 900 + 45 * (t - 0.12);
    } else {
      f0 = 942 - 420 * smoothStep((t - 1.05) / 0.55);
    }
    const double vibrato = 0.035 * std::min(t / 0.35, 1.0) * std::sin(2 * kPi * 6.2 * t);
    f0 *= 1 + vibrato + 0.6 * jitter.process(rng.bipolar());
    phase += 2 * kPi * f0 / kRate;
    if (phase > 2 * kPi) phase -= 2 * kPi;

    double saw = 0;
    const int harmonics = static_cast<int>(9500 / f0);
    for (int k = 1; k <= harmonics; ++k) saw += std::sin(k * phase) / k;
    const double source = saw * 0.6 + rng.bipolar() * 0.18;

    // "Aah" narrowing towards "aw" at the end.
    const double close = smoothStep((t - 1.0) / 0.6);
    const double freqs[4] = {950 - 230 * close, 1650 - 450 * close, 2900 - 150 * close, 3900};
    double v = 0;
    for (int k = 0; k < 4; ++k) {
      formant[k].bandpass(freqs[k], freqs[k] / (90.0 + 40 * k));
      v += gains[k] * formant[k].process(static_cast<float>(source));
    }
    const double env = smoothStep(t / 0.05) * (1 - smoothStep((t - 1.2) / 0.4)) *
                       (0.85 + 0.15 * std::sin(2 * kPi * 1.1 * t));
    const double rough = 1 + 0.18 * std::sin(2 * kPi * 37 * t);
    voice[i] = static_cast<float>(v * env * rough);
  }

  Signal out = normalized(voice, 1.0f);
  mixInto(out, normalized(reverberate(out, 0.5, 0.5), 1.0f), 0.18f);
  saturate(out, 1.5f);
  fadeOut(out, 0.05);
  normalize(out, kScreamPeak);
  return out;
}

Signal shotgun() {
  const std::size_t n = samples(1.1);
  Rng rng(0x53484F5447554Eull);
  Signal blast(n), body(n), thump(n), pump(n);
  Biquad blastLp, bodyLp, clickBp, slideBp;
  blastLp.lowpass(6500, 0.7);
  bodyLp.lowpass(1100, 0.8);
  clickBp.bandpass(3000, 2.0);
  slideBp.bandpass(1400, 1.2);
  double phase = 0;

  // The pump: the slide racked back, then driven home.
  struct Rack {
    double at;
    double tune;
    float gain;
  };
  const Rack racks[] = {{0.54, 1.0, 0.8f}, {0.71, 1.12, 1.0f}};

  for (std::size_t i = 0; i < n; ++i) {
    const double t = timeOf(i);
    const float white = rng.bipolar();
    blast[i] = blastLp.process(white) * stroke(t, 0.0, 0.0008, 0.035);
    body[i] = bodyLp.process(white) * stroke(t, 0.0, 0.002, 0.13);
    const double freq = 42 + 70 * std::exp(-t / 0.04);
    phase += 2 * kPi * freq / kRate;
    thump[i] = static_cast<float>(std::sin(phase)) * stroke(t, 0.0, 0.002, 0.11);

    double p = 0;
    float clickIn = 0, slideIn = 0;
    for (const Rack& r : racks) {
      const double u = t - r.at;
      if (u < -0.06 || u > 0.08) continue;
      // The slide's rattle leads into the metal stop's click and ring.
      if (u < 0) slideIn += white * r.gain * 0.25f * smoothStep((u + 0.06) / 0.05);
      if (u >= 0) {
        clickIn += white * r.gain * stroke(u, 0.0, 0.0004, 0.005);
        p += r.gain * (0.55 * std::sin(2 * kPi * 2150 * r.tune * u) * std::exp(-u / 0.018) +
                       0.35 * std::sin(2 * kPi * 3480 * r.tune * u) * std::exp(-u / 0.011) +
                       0.25 * std::sin(2 * kPi * 870 * r.tune * u) * std::exp(-u / 0.03));
      }
    }
    pump[i] =
        static_cast<float>(p * 0.6) + clickBp.process(clickIn) * 2.5f + slideBp.process(slideIn);
  }

  Signal dry(n, 0.0f);
  mixInto(dry, normalized(blast, 1.0f), 0.9f);
  mixInto(dry, normalized(body, 1.0f), 0.7f);
  mixInto(dry, normalized(thump, 1.0f), 0.9f);
  saturate(dry, 2.0f);
  Signal out = dry;
  mixInto(out, normalized(reverberate(dry, 0.75, 0.45), 1.0f), 0.35f);
  normalize(out, 1.0f);
  mixInto(out, normalized(pump, 1.0f), 0.4f);
  fadeOut(out, 0.06);
  normalize(out, kShotgunPeak);
  return out;
}

namespace {

// The teleport's dry sound: a rising noise whoosh, a shimmering chord gliding up an octave,
// and a falling zap at the start.
Signal teleport(double seconds) {
  const std::size_t n = samples(seconds);
  Rng rng(0x54454C45504F5254ull);
  Signal whoosh(n), shimmer(n), zap(n);
  Biquad sweep;
  const double ratios[] = {1.0, 1.5, 2.0, 2.52, 3.0, 4.0, 5.04};
  double phases[7][2] = {};
  double zapPhase = 0;

  for (std::size_t i = 0; i < n; ++i) {
    const double t = timeOf(i);
    const double rise = std::min(t / 0.9, 1.0);
    sweep.bandpass(250 * std::pow(16.0, rise), 3.0);
    const double wenv = std::pow(std::sin(kPi * std::min(t / 1.05, 1.0)), 1.5);
    whoosh[i] = sweep.process(rng.bipolar()) * static_cast<float>(wenv);

    const double glide = std::pow(2.0, rise);
    const double senv = smoothStep(t / 0.15) * std::exp(-std::max(t - 0.15, 0.0) / 0.38);
    double s = 0;
    for (int k = 0; k < 7; ++k) {
      const double f = 330 * ratios[k] * glide;
      const double tremolo = 1 + 0.6 * std::sin(2 * kPi * (17 + 3 * k) * t + k);
      for (int c = 0; c < 2; ++c) {
        phases[k][c] += 2 * kPi * f * (c == 0 ? 1.0 : 1.004) / kRate;
        s += std::sin(phases[k][c]) * tremolo / (1 + 0.4 * k);
      }
    }
    shimmer[i] = static_cast<float>(s * senv);

    const double zf = 300 + 2100 * std::exp(-t / 0.07);
    zapPhase += 2 * kPi * zf / kRate;
    zap[i] = static_cast<float>(std::sin(zapPhase)) * stroke(t, 0.0, 0.004, 0.06);
  }

  Signal out(n, 0.0f);
  mixInto(out, normalized(whoosh, 1.0f), 0.6f);
  mixInto(out, normalized(shimmer, 1.0f), 0.7f);
  mixInto(out, normalized(zap, 1.0f), 0.3f);
  return out;
}

}  // namespace

Signal teleNear() {
  Signal dry = teleport(1.3);
  Signal out = dry;
  mixInto(out, normalized(reverberate(dry, 0.5, 0.4), 1.0f), 0.15f);
  fadeOut(out, 0.1);
  normalize(out, kTeleNearPeak);
  return out;
}

Signal teleFar() {
  // Heard from across the hall: high frequencies lost, mostly the room's echo, and fainter.
  Signal dry = teleport(2.0);
  Biquad lp1, lp2;
  lp1.lowpass(1500, 0.7);
  lp2.lowpass(1800, 0.6);
  for (float& v : dry) v = lp2.process(lp1.process(v));
  Signal delayed(dry.size(), 0.0f);
  mixInto(delayed, dry, 1.0f, samples(0.05));
  Signal out(dry.size(), 0.0f);
  mixInto(out, normalized(dry, 1.0f), 0.35f);
  mixInto(out, normalized(reverberate(delayed, 0.92, 0.55), 1.0f), 1.0f);
  // Squeezed a little, so that the faint echo still stands out of the bed.
  normalize(out, 1.0f);
  saturate(out, 1.5f);
  fadeOut(out, 0.3);
  normalize(out, kTeleFarPeak);
  return out;
}

std::vector<WaveAsset> allWaves() {
  return {
      {"thunder.wav", encodeWave16(thunder())},
      {"backgrnd.wav", encodeWave16(background(), kBackgroundRate)},
      {"scream.wav", encodeWave16(scream())},
      {"shotgun.wav", encodeWave16(shotgun())},
      {"telenear.wav", encodeWave16(teleNear())},
      {"telefar.wav", encodeWave16(teleFar())},
  };
}

}  // namespace assets::sound
