/*
 * Runs a table of wave files through the parser and the validator, then checks how an accepted
 * file's samples become the floats the mixer plays. The table test judges both stages on the same
 * bytes, so a case can expect one result from parsing and another from validation. The conversion
 * tests build a file in memory and pass it through one helper, which validates it, works out its
 * length in device frames and renders it once from frame 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/dsound/resampler.h"
#include "kit/dsound/wave.h"
#include "wave_builder.h"

namespace {

using namespace kit::dsound;
using wavetest::Bytes;

class LoaderTable : public testing::TestWithParam<wavetest::LoaderCase> {};

// The data chunk must lie within the file before its first byte is read, hence the ASSERT where
// the other checks are EXPECTs.
TEST_P(LoaderTable, ParsesAndValidates) {
  const wavetest::LoaderCase& c = GetParam();
  const WaveParse parsed = parseWave(c.file);
  EXPECT_EQ(parsed.hr, c.parse);
  WaveFile wave;
  EXPECT_EQ(validateWave(c.file, &wave), c.create);
  if (parsed.hr == DS_OK) {
    EXPECT_EQ(parsed.wave.dataSize, c.dataSize);
    ASSERT_LE(parsed.wave.dataOffset + parsed.wave.dataSize, c.file.size());
    // The samples found are the data chunk's body, which the builder fills from 0x40 on.
    EXPECT_EQ(c.file[parsed.wave.dataOffset], 0x40);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoaderTable, testing::ValuesIn(wavetest::loaderCases()),
                         [](const testing::TestParamInfo<wavetest::LoaderCase>& info) {
                           // A parameter's test name may hold only letters, digits and
                           // underscores, so "a-b c" becomes "a_b_c". Two cases must not end up
                           // alike.
                           std::string name;
                           for (char ch : info.param.name) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

TEST(WaveFormatRecord, ShortChunksReadAsZeroBeyondTheirEnd) {
  // At 15 bytes the chunk ends halfway through wBitsPerSample, which fills bytes 14 and 15: the
  // low byte gives 8, the high one reads as 0. cbSize, from byte 16, is wholly beyond the end.
  const Bytes file =
      wavetest::riff({wavetest::fmtChunk({1, 2, 8000, 8}, 15), wavetest::dataChunk(8)});
  const WaveParse parsed = parseWave(file);
  ASSERT_EQ(parsed.hr, DS_OK);
  EXPECT_EQ(parsed.wave.format.nChannels, 2);
  EXPECT_EQ(parsed.wave.format.nSamplesPerSec, 8000u);
  EXPECT_EQ(parsed.wave.format.wBitsPerSample, 8);
  EXPECT_EQ(parsed.wave.format.cbSize, 0);
}

// One wave's samples as the mixer plays them from the start, at rate.
std::vector<float> converted(const Bytes& file, int rate) {
  WaveFile wave;
  EXPECT_EQ(validateWave(file, &wave), DS_OK);
  const std::uint64_t frames = deviceFrames(wave, rate);
  RateConverter stream(SampleData::fromWave(file, wave), frames, rate);
  std::vector<float> out(frames * static_cast<std::size_t>(wave.format.nChannels));
  stream.render(0, false, frames, out.data());
  return out;
}

TEST(Conversion, EightBitIsUnsignedAroundMidScale) {
  wavetest::Chunk data{"data", {0x00, 0x80, 0xFF, 0xC0}};
  const auto out = converted(wavetest::riff({wavetest::fmtChunk({1, 1, 22050, 8}), data}), 22050);
  // Each byte becomes (byte - 128) * 256: 0xFF gives 127 * 256 = 32512 and 0xC0 gives 64 * 256 =
  // 16384.
  const std::vector<float> expected = {-32768, 0, 32512, 16384};
  EXPECT_EQ(out, expected);
}

TEST(Conversion, SixteenBitStereoKeepsItsSides) {
  Bytes body;
  for (int v : {1000, -2000, -32768, 32767}) wavetest::put16(body, static_cast<std::uint16_t>(v));
  const auto out =
      converted(wavetest::riff({wavetest::fmtChunk({1, 2, 44100, 16}), {"data", body}}), 44100);
  const std::vector<float> expected = {1000, -2000, -32768, 32767};
  EXPECT_EQ(out, expected);
}

TEST(Conversion, ResamplingKeepsDurationAndPitch) {
  // 0.5 s of a 1 kHz tone at 22050 Hz becomes 0.5 s of a 1 kHz tone at 44100 Hz.
  Bytes body;
  const int n = 11025;
  for (int i = 0; i < n; ++i) {
    const double v = 16000 * std::sin(2 * 3.14159265358979 * 1000 * i / 22050.0);
    wavetest::put16(body, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
  }
  const auto out = converted(wavetest::riff({wavetest::fmtChunk(), {"data", body}}), 44100);
  ASSERT_EQ(out.size(), 22050u);
  int crossings = 0;
  for (std::size_t i = 1; i < out.size(); ++i) {
    if ((out[i - 1] < 0) != (out[i] < 0)) ++crossings;
  }
  // Half a second of 1 kHz is 500 cycles with two sign changes each, so 1000; the margin allows
  // for the two ends.
  EXPECT_NEAR(crossings, 1000, 2);
}

TEST(Conversion, PositionsInTheFilesBytesMapToDeviceFrames) {
  WaveFile wave;
  ASSERT_EQ(
      validateWave(
          wavetest::riff({wavetest::fmtChunk({1, 2, 22050, 16}), wavetest::dataChunk(400)}), &wave),
      DS_OK);
  // A frame is 2 channels of 2 bytes, so 400 bytes are 100 frames, doubled at 44100 Hz. Byte 7
  // lies in source frame 7 / 4 = 1, hence device frame 2.
  EXPECT_EQ(sourceFrames(wave), 100u);
  EXPECT_EQ(deviceFrames(wave, 44100), 200u);
  EXPECT_EQ(bytesToDeviceFrame(wave, 4, 44100), 2u);
  EXPECT_EQ(bytesToDeviceFrame(wave, 7, 44100), 2u);  // within a frame: its start
}

}  // namespace
