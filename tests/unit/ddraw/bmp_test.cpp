/*
 * Runs the BMP reader over whole and damaged files built in memory, then loads some from disk.
 * Each picture of the shared table is decoded and compared pixel by pixel, then cut at each length
 * and bent at each byte. A second table holds files with one named damage each, which must raise
 * error 481, next to close twins that must decode. The last tests write files to a folder of their
 * own, to check how a path is resolved and which error reaches the caller.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/picture.h"

#include "bmp_builder.h"

namespace {

using namespace bmptest;

class DecodeBmp : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBmp, GivesEveryPixel) {
  const DecodeCase& c = GetParam();
  const Bytes file = c.file.bytes();
  const rt::Picture pic = rt::decodeBmp(file.data(), file.size(), "x.BMP");
  EXPECT_EQ(pic.name, "x.BMP");
  // The sizes are asserted rather than expected, because the loop below indexes both pictures by
  // them.
  ASSERT_EQ(pic.height, static_cast<int>(c.expected.size()));
  ASSERT_EQ(pic.width, static_cast<int>(c.expected[0].size()));
  ASSERT_EQ(pic.pixels.size(), static_cast<std::size_t>(pic.width * pic.height));
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      EXPECT_EQ(pic.at(x, y), c.expected[y][x]) << "at " << x << "," << y;
}

// Cut short anywhere, no file decodes; changed anywhere, it decodes or is refused, never
// more (run these under the address sanitizer).
TEST_P(DecodeBmp, DamageIsRefusedSafely) {
  const Bytes file = GetParam().file.bytes();
  // The full length is left out, as that file decodes. A cut that only loses a last row's padding
  // or the end mark of a run-length picture must be refused as well.
  for (std::size_t len = 0; len < file.size(); ++len) {
    Bytes cut(file.begin(), file.begin() + len);
    try {
      rt::decodeBmp(cut.data(), cut.size(), "x");
      ADD_FAILURE() << "a file cut to " << len << " bytes decoded";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), 481);
    }
  }
  for (std::size_t at = 0; at < file.size(); ++at) {
    // Nothing is asked of a bent file that still decodes: the byte may lie in the pixels, or
    // already hold this value. An exception of another type would leave the loop and fail the
    // test.
    for (std::uint8_t value : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
      Bytes bent = file;
      bent[at] = value;
      try {
        rt::decodeBmp(bent.data(), bent.size(), "x");
      } catch (const rt::Error& e) {
        EXPECT_EQ(e.number(), 481);
      }
    }
  }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Depths, DecodeBmp, testing::ValuesIn(decodeCases()),
                         [](const auto& info) { return info.param.name; });

struct DamageCase {
  std::string name;
  std::function<Bytes()> make;
};

// The sound file most damages start from: 14 + 40 bytes of headers, 256 palette entries of 4
// bytes, then 8 pixels from offset 1078, so 1086 bytes in all.
Bytes plain8() {
  return indexed("", 8, 4, 2).file.bytes();
}
// Wraps a run-length stream in sound headers, so that only the stream or the size can be at fault.
// The palette has 8 entries, and bytes() writes that count into the header.
Bytes withRle8(Bytes data, std::int32_t width = 6, std::int32_t height = 3) {
  Bmp b;
  b.width = width;
  b.height = height;
  b.compression = 1;
  b.palette = rampPalette(8);
  b.data = std::move(data);
  return b.bytes();
}

std::vector<DamageCase> damageCases() {
  // Bends the finished bytes, which reaches fields that bytes() works out itself: the pixel offset
  // at 10, the header size at 14, the planes at 26.
  auto edit = [](std::function<void(Bytes&)> f) {
    return [f] {
      Bytes b = plain8();
      f(b);
      return b;
    };
  };
  // Bends a field before the file is written, so the offset and the file size still agree with the
  // rest.
  auto bmp = [](std::function<void(Bmp&)> f) {
    return [f] {
      Bmp b = indexed("", 8, 4, 2).file;
      f(b);
      return b.bytes();
    };
  };
  return {
      {"empty", [] { return Bytes{}; }},
      {"magic_only",
       [] {
         return Bytes{'B', 'M'};
       }},
      {"not_a_bitmap", edit([](Bytes& b) { b[1] = 'X'; })},
      {"header_cut",
       [] {
         Bytes b = plain8();
         b.resize(30);
         return b;
       }},
      {"unknown_header_size", edit([](Bytes& b) { set32(b, 14, 20); })},
      {"header_larger_than_file", edit([](Bytes& b) {
         // The header claims to end at 14 + 124 = 138, past the 100 bytes that are left.
         set32(b, 14, 124);
         b.resize(100);
       })},
      {"two_planes", edit([](Bytes& b) { b[26] = 2; })},
      {"seven_bits", bmp([](Bmp& b) { b.bpp = 7; })},
      {"jpeg_compression", bmp([](Bmp& b) { b.compression = 4; })},
      {"rle8_on_24_bits", bmp([](Bmp& b) {
         b.bpp = 24;
         b.compression = 1;
       })},
      {"bitfields_on_8_bits", bmp([](Bmp& b) { b.compression = 3; })},
      {"zero_width", bmp([](Bmp& b) { b.width = 0; })},
      {"zero_height", bmp([](Bmp& b) { b.height = 0; })},
      {"negative_width", bmp([](Bmp& b) { b.width = -4; })},
      {"huge_width", bmp([](Bmp& b) { b.width = 1000000; })},
      {"huge_top_down_height", bmp([](Bmp& b) { b.height = -1000000; })},
      {"most_negative_height", bmp([](Bmp& b) { b.height = INT32_MIN; })},
      {"huge_area_rle",
       [] {
         // The stream is a valid end mark, and run-length data may be far shorter than its
         // picture, so only a limit on the size can refuse these 268 million pixels.
         return withRle8({0, 1}, 16384, 16384);
       }},
      {"palette_beyond_end",
       [] {
         Bmp b = indexed("", 8, 4, 2).file;
         b.data.clear();
         b.palette.resize(16);
         // The header promises 1024 bytes of palette where the file ends after 64.
         b.clrUsed = 256;  // 16 present
         return b.bytes();
       }},
      {"pixels_cut_short",
       [] {
         Bytes b = plain8();
         b.pop_back();
         return b;
       }},
      {"offset_beyond_end",
       edit([](Bytes& b) { set32(b, 10, static_cast<std::uint32_t>(b.size()) + 8); })},
      {"offset_huge", edit([](Bytes& b) { set32(b, 10, 0xfffffff0u); })},
      {"offset_inside_header", edit([](Bytes& b) { set32(b, 10, 20); })},
      {"mask_not_contiguous",
       [] {
         Bmp b;
         b.width = 1;
         b.height = 1;
         b.bpp = 16;
         b.compression = 3;
         // The red mask has two separate runs of bits, 12 to 15 and 0 to 3.
         b.masks = {0xf00f, 0x07e0, 0x001f};
         b.data = {0, 0, 0, 0};
         return b.bytes();
       }},
      {"rle_top_down",
       [] {
         Bmp b;
         b.width = 2;
         b.height = -1;
         b.compression = 1;
         b.palette = rampPalette(2);
         // A complete stream for one row of two pixels, which leaves the negative height as the
         // only fault.
         b.data = {2, 1, 0, 1};
         return b.bytes();
       }},
      {"rle_run_past_row_end",
       [] {
         return withRle8({7, 1, 0, 1});
       }},
      {"rle_absolute_past_row_end",
       [] {
         // Four pixels and then three literal ones make 7 in a row of 6.
         return withRle8({4, 1, 0, 3, 1, 2, 3, 0, 0, 1});
       }},
      {"rle_delta_past_picture",
       [] {
         return withRle8({0, 2, 0, 9, 0, 1});
       }},
      {"rle_delta_past_row_end",
       [] {
         return withRle8({0, 2, 7, 0, 0, 1});
       }},
      {"rle_rows_past_top",
       [] {
         // Three full rows fit the height of 3; the fourth run has no row to go to.
         return withRle8({6, 1, 0, 0, 6, 1, 0, 0, 6, 1, 0, 0, 6, 1, 0, 0, 0, 1});
       }},
      {"rle_no_end_mark",
       [] {
         return withRle8({6, 1, 0, 0});
       }},
      {"rle_absolute_cut",
       [] {
         return withRle8({0, 5, 1, 2});
       }},
      {"rle_odd_command",
       [] {
         return withRle8({6, 1, 0});
       }},
  };
}

class DamagedBmp : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBmp, RaisesInvalidPicture) {
  const Bytes file = GetParam().make();
  try {
    rt::decodeBmp(file.data(), file.size(), "x");
    FAIL() << "decoded";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), 481);
    EXPECT_EQ(e.description(), "Invalid picture");
  }
}

// The damaged files above differ from these by the one damage each names.
TEST(DamagedBmpTwins, UndamagedFilesDecode) {
  // These reach the limits without passing them: a delta of 6 stops exactly at the row's end, and
  // three literal pixels with a run of three fill a row. The last stream also ends the picture
  // with two rows never written.
  for (const Bytes& file : {plain8(), withRle8({6, 1, 0, 0, 6, 1, 0, 0, 0, 2, 6, 0, 0, 1}),
                            withRle8({0, 3, 1, 2, 3, 0, 3, 1, 0, 1})}) {
    EXPECT_NO_THROW(rt::decodeBmp(file.data(), file.size(), "x"));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedBmp, testing::ValuesIn(damageCases()),
                         [](const auto& info) { return info.param.name; });

class LoadPicture : public testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests running at the same time in separate processes
    // do not delete each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("grim_bmp_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& name, const Bytes& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the test loads them.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir_;
};

TEST_F(LoadPicture, NamesThePictureAsTheProgramWroteIt) {
  write("RUNNER.bmp", plain8());
  // A Windows name: backslashes, and a case the folder does not hold.
  const rt::Picture pic = rt::loadPicture(dir_.string() + "\\runner.BMP");
  // The name is the last part of the path as the caller spelled it, not as the folder spells it.
  EXPECT_EQ(pic.name, "runner.BMP");
  EXPECT_EQ(pic.width, 4);
  EXPECT_EQ(pic.height, 2);
  EXPECT_EQ(rt::loadPicture(dir_.string() + "/RUNNER.bmp").name, "RUNNER.bmp");
}

TEST_F(LoadPicture, MissingFileRaisesFileNotFound) {
  try {
    rt::loadPicture(dir_.string() + "\\lava.BMP");
    FAIL() << "loaded";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.description(), "File not found");
  }
}

TEST_F(LoadPicture, DamagedFileRaisesInvalidPicture) {
  Bytes b = plain8();
  // Half of 1086 bytes is 543: the headers are whole and the cut falls inside the palette.
  b.resize(b.size() / 2);
  write("portal.BMP", b);
  try {
    rt::loadPicture(dir_.string() + "/portal.BMP");
    FAIL() << "loaded";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), 481);
  }
}

}  // namespace
