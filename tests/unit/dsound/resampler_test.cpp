// The conversion of a buffer's samples to the output rate: how far down it leaves the images
// and aliases of a tone, and that it keeps time, history and loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kit/dsound/resampler.h"
#include "tone_levels.h"
#include "wave_builder.h"

namespace {

using namespace kit::dsound;
using tones::db;
using wavetest::Bytes;

constexpr int kOut = 44100;

struct Source {
  std::uint32_t rate;
  std::uint16_t channels = 1;
  std::uint16_t bits = 16;
};

// A wave of frames frames whose value on each channel is value(frame, channel), -1 to 1.
template <typename F>
Bytes waveOf(const Source& src, std::size_t frames, F value) {
  Bytes body;
  for (std::size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < src.channels; ++c) {
      const double v = std::clamp(value(i, c), -1.0, 1.0);
      if (src.bits == 16) {
        wavetest::put16(
            body, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
      } else {
        body.push_back(static_cast<std::uint8_t>(std::lround(128 + v * 127)));
      }
    }
  }
  return wavetest::riff(
      {wavetest::fmtChunk({1, src.channels, src.rate, src.bits}), {"data", std::move(body)}});
}

struct Converted {
  WaveFile wave;
  std::unique_ptr<RateConverter> stream;
  std::uint64_t frames = 0;
};

Converted convert(const Bytes& file) {
  Converted c;
  EXPECT_EQ(validateWave(file, &c.wave), DS_OK);
  c.frames = deviceFrames(c.wave, kOut);
  c.stream = std::make_unique<RateConverter>(SampleData::fromWave(file, c.wave), c.frames, kOut);
  return c;
}

std::vector<float> render(RateConverter& stream, std::uint64_t pos, std::size_t count,
                          bool looping = false) {
  std::vector<float> out(count * static_cast<std::size_t>(stream.channels()));
  stream.render(pos, looping, count, out.data());
  return out;
}

struct LevelCase {
  const char* name;
  Source source;
  double tone;  // Hz, on the left channel; the right one carries it at half the level
  double spur;  // Hz: where a converter without a proper filter leaves an image or an alias
};

class Levels : public testing::TestWithParam<LevelCase> {};

TEST_P(Levels, ImagesAndAliasesAreFarBelowTheTone) {
  const LevelCase& c = GetParam();
  const double amplitude = 0.5;
  const Bytes file = waveOf(c.source, c.source.rate * 2, [&](std::size_t i, int channel) {
    return amplitude / (channel + 1) *
           std::sin(2 * tones::kPi * c.tone * static_cast<double>(i) / c.source.rate);
  });
  Converted conv = convert(file);
  ASSERT_EQ(conv.frames, 2u * kOut);
  // A steady stretch from a quarter second on, well clear of the start.
  const std::vector<float> out = render(*conv.stream, 0, kOut);
  const std::size_t n = 16384;
  const std::size_t channels = c.source.channels;
  for (std::size_t channel = 0; channel < channels; ++channel) {
    const tones::Stretch s{out.data() + kOut / 4 * channels + channel, n, channels};
    const double full = 32767.0 * amplitude / static_cast<double>(channel + 1);
    const double tone = tones::level(s, c.tone, kOut);
    EXPECT_NEAR(db(tone / full), 0.0, 0.5) << "the tone itself passes, channel " << channel;
    const double spur = db(tones::level(s, c.spur, kOut) / tone);
    EXPECT_LT(spur, -60.0) << c.spur << " Hz";
    RecordProperty("spur_db_channel" + std::to_string(channel), std::to_string(spur));
    // 8-bit samples bring their own quantisation products, some 50 dB down; only 16-bit ones
    // are clean enough to show everything the conversion adds.
    if (c.source.bits == 16) {
      const tones::Peak worst = tones::strongestAwayFrom(s, c.tone, 150, kOut);
      EXPECT_LT(db(worst.amplitude / tone), -60.0) << "strongest other component at " << worst.freq;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Levels,
    testing::Values(LevelCase{"r22050_tone5k_image17050", {22050}, 5000, 17050},
                    LevelCase{"r48000_tone15k_alias11100", {48000}, 15000, 11100},
                    LevelCase{"r11025_8bit_tone3k_image8025", {11025, 1, 8}, 3000, 8025},
                    LevelCase{"r8000_stereo_tone1k_image7k", {8000, 2, 16}, 1000, 7000},
                    LevelCase{"r32000_tone10k_image22k", {32000}, 10000, 22000},
                    LevelCase{"r100000_stereo8bit_tone18k_alias6200", {100000, 2, 8}, 18000, 6200}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST(RateConverter, AClickSoundsWhenTheTimelineSaysAtEveryRate) {
  for (std::uint32_t rate : {100u, 8000u, 11025u, 22050u, 44100u, 48000u, 100000u}) {
    // One full-scale sample a quarter of a second in.
    const std::size_t at = rate / 4;
    Converted conv =
        convert(waveOf({rate}, rate, [&](std::size_t i, int) { return i == at ? 1.0 : 0.0; }));
    const std::vector<float> out = render(*conv.stream, 0, kOut);
    const auto peak = std::max_element(
        out.begin(), out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_NEAR(double(peak - out.begin()), kOut / 4.0, 1.0) << rate;
  }
}

TEST(RateConverter, AStartInTheMiddleSoundsAsPlayingThrough) {
  for (std::uint32_t rate : {8000u, 11025u, 22050u, 48000u}) {
    const Bytes file = waveOf({rate}, rate, [&](std::size_t i, int) {
      return 0.5 * std::sin(2 * tones::kPi * 200 * static_cast<double>(i) / rate);
    });
    Converted through = convert(file);
    const std::vector<float> whole = render(*through.stream, 0, kOut);
    for (std::uint64_t pos : {std::uint64_t{1}, std::uint64_t{12345}, std::uint64_t{30001}}) {
      Converted fresh = convert(file);
      const std::vector<float> part = render(*fresh.stream, pos, 2000);
      double worst = 0;
      for (std::size_t k = 0; k < part.size(); ++k)
        worst = std::max(worst, double(std::fabs(part[k] - whole[pos + k])));
      // Within half an output frame of the true position: a 200 Hz tone moves 1.4% in that.
      EXPECT_LT(worst, 0.02 * 16384) << rate << " Hz from frame " << pos;
    }
  }
}

TEST(RateConverter, PiecesOfAnySizeJoinIntoTheSameSound) {
  const Bytes file = waveOf({22050, 2, 16}, 22050, [](std::size_t i, int c) {
    return 0.4 * std::sin(0.003 * static_cast<double>(i * i % 100000) + c);
  });
  Converted one = convert(file);
  const std::vector<float> whole = render(*one.stream, 0, 30000);
  for (std::size_t piece : {1u, 13u, 441u, 4096u}) {
    Converted pieces = convert(file);
    std::vector<float> joined;
    for (std::uint64_t pos = 0; pos < 30000; pos += piece) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece, 30000 - pos));
      const std::vector<float> part = render(*pieces.stream, pos, n);
      joined.insert(joined.end(), part.begin(), part.end());
    }
    ASSERT_EQ(joined.size(), whole.size());
    double worst = 0;
    for (std::size_t k = 0; k < joined.size(); ++k)
      worst = std::max(worst, double(std::fabs(joined[k] - whole[k])));
    EXPECT_LT(worst, 0.01) << piece;
  }
}

TEST(RateConverter, ALoopGoesOnAcrossItsEndAndASinglePlayFallsSilent) {
  // 50 whole cycles of 500 Hz: as a loop, one unbroken tone.
  const std::uint32_t rate = 22050;
  auto tone = [&](double t) { return 0.5 * std::sin(2 * tones::kPi * 500 * t); };
  const Bytes file = waveOf(
      {rate}, rate / 10, [&](std::size_t i, int) { return tone(static_cast<double>(i) / rate); });
  Converted loop = convert(file);
  ASSERT_EQ(loop.frames, 4410u);
  std::vector<float> out;
  for (std::uint64_t pos = 0, done = 0; done < 3 * loop.frames; done += 1000) {
    const std::vector<float> part = render(*loop.stream, pos, 1000, true);
    out.insert(out.end(), part.begin(), part.end());
    pos = (pos + 1000) % loop.frames;
  }
  // Away from the very start, where the tone begins from silence, it follows the sine.
  double worst = 0;
  for (std::size_t k = 200; k < out.size(); ++k)
    worst = std::max(worst, std::fabs(out[k] - 32767 * tone(static_cast<double>(k) / kOut)));
  EXPECT_LT(worst, 0.01 * 16384);

  Converted once = convert(file);
  const std::vector<float> past = render(*once.stream, 0, 2 * loop.frames);
  double after = 0;
  for (std::size_t k = loop.frames + 100; k < past.size(); ++k)
    after = std::max(after, double(std::fabs(past[k])));
  EXPECT_LT(after, 1.0);
}

TEST(SampleData, HoldsTheDataAsTheFileHasIt) {
  // 300,000 bytes of 8-bit mono at 100 Hz: fifty minutes, held in its own 300,000 bytes.
  Bytes body(300000);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i);
  const Bytes file = wavetest::riff({wavetest::fmtChunk({1, 1, 100, 8}), {"data", body}});
  WaveFile wave;
  ASSERT_EQ(validateWave(file, &wave), DS_OK);
  const auto data = SampleData::fromWave(file, wave);
  EXPECT_EQ(data->byteSize(), 300000u);
  EXPECT_EQ(data->frames(), 300000u);
  EXPECT_EQ(data->rate(), 100u);
  float v[3];
  data->decode(299997, 3, v);
  EXPECT_EQ(v[0], (static_cast<std::uint8_t>(299997) - 128) * 256.0f);
  EXPECT_EQ(deviceFrames(wave, kOut), 300000u * 441);
}

// Kept in the file it came in, the data reads the same, and the file's other chunks are not
// carried along when they are more than a little.
TEST(SampleData, TakenWithItsFileReadsAsACopy) {
  Bytes body(20000);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7);
  const struct {
    const char* name;
    std::size_t other;  // bytes of a chunk before the data
    bool keepsFile;
  } cases[] = {{"headers only", 0, true}, {"a large chunk besides", 100000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<wavetest::Chunk> chunks{wavetest::fmtChunk({1, 2, 8000, 16})};
    if (c.other > 0) chunks.push_back({"LIST", Bytes(c.other, 1)});
    chunks.push_back({"data", body});
    Bytes file = wavetest::riff(chunks);
    const std::size_t size = file.size();
    WaveFile wave;
    ASSERT_EQ(validateWave(file, &wave), DS_OK);
    const auto copy = SampleData::fromWave(file, wave);
    const auto kept = SampleData::fromWave(std::move(file), wave);
    EXPECT_EQ(kept->byteSize(), c.keepsFile ? size : body.size());
    ASSERT_EQ(kept->frames(), copy->frames());
    std::vector<float> a(kept->frames() * 2), b(a.size());
    kept->decode(0, kept->frames(), a.data());
    copy->decode(0, copy->frames(), b.data());
    EXPECT_EQ(a, b);
  }
}

}  // namespace
