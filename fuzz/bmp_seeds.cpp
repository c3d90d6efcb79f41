// Writes the bitmap fuzzer's seed corpus: the reader's table of pictures in every depth and
// layout, the generator's small sheets and the forms' pictures as they ship, and pieces of every
// sheet and of the background in 8 and 4 bits (plain and run-length) and in 24 bits.
#include <algorithm>
#include <string>

#include "assets/art/bmp.h"
#include "assets/art/generate.h"
#include "assets/art/palette.h"
#include "assets/forms/pictures.h"
#include "bmp_builder.h"
#include "fuzz/seeds.h"

namespace {

constexpr std::size_t kMaxSeed = 20000;

// Run-length data, bottom row first: runs of one index, each row ended, then the picture.
std::vector<std::uint8_t> runLengths(const grim_art::Image8& image, int bits) {
  std::vector<std::uint8_t> out;
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width;) {
      const std::uint8_t v = image.at(x, y);
      int n = 1;
      while (x + n < image.width && n < 255 && image.at(x + n, y) == v) ++n;
      out.push_back(static_cast<std::uint8_t>(n));
      out.push_back(bits == 4 ? static_cast<std::uint8_t>(v << 4 | v) : v);
      x += n;
    }
    out.push_back(0);
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(1);
  return out;
}

std::vector<std::uint8_t> runLengthFile(const grim_art::Image8& image, int bits) {
  const grim_art::Palette& palette = grim_art::darkPalette();
  bmptest::Bmp b;
  b.width = image.width;
  b.height = image.height;
  b.bpp = static_cast<std::uint16_t>(bits);
  b.compression = bits == 8 ? 1 : 2;
  for (int i = 0; i < (1 << bits); ++i)
    b.palette.push_back(static_cast<std::uint32_t>(palette[i].r) << 16 |
                        static_cast<std::uint32_t>(palette[i].g) << 8 | palette[i].b);
  b.data = runLengths(image, bits);
  return b.bytes();
}

void savePieces(const std::string& dir, const std::string& name, const grim_art::Image8& image) {
  const grim_art::Palette& palette = grim_art::darkPalette();
  const int w = std::min(image.width, 37);
  const int h = std::min(image.height, 29);
  const grim_art::Image8 piece = image.crop((image.width - w) / 2, (image.height - h) / 2, w, h);
  fuzzseeds::save(dir + "/" + name + ".8", grim_art::encodeBmp8(piece, palette));
  fuzzseeds::save(dir + "/" + name + ".rle8", runLengthFile(piece, 8));
  std::vector<std::uint8_t> nibbles;
  std::vector<grim_art::Rgb> rgb;
  std::vector<grim_art::Rgb> palette16(palette.begin(), palette.begin() + 16);
  for (std::uint8_t i : piece.pixels) {
    nibbles.push_back(i & 15);
    rgb.push_back(palette[i]);
  }
  fuzzseeds::save(dir + "/" + name + ".4", grim_art::encodeBmp4(w, h, nibbles, palette16));
  grim_art::Image8 low = piece;
  low.pixels = nibbles;
  fuzzseeds::save(dir + "/" + name + ".rle4", runLengthFile(low, 4));
  fuzzseeds::save(dir + "/" + name + ".24", grim_art::encodeBmp24(w, h, rgb));
}

}  // namespace

int writeSeeds(const std::string& dir) {
  for (const auto& c : bmptest::decodeCases())
    fuzzseeds::save(dir + "/case_" + c.name, c.file.bytes());

  const grim_art::Artwork art = grim_art::drawArtwork();
  for (const grim_art::OutputFile& f : grim_art::sheetFiles(art))
    if (f.bytes.size() <= kMaxSeed) fuzzseeds::save(dir + "/" + f.name, f.bytes);
  for (std::size_t k = 0; k < art.sheets.size(); ++k)
    savePieces(dir, grim_art::kSheets[k].fileName, art.sheets[k]);
  savePieces(dir, "background", art.background);

  for (const auto& p : grim_form_art::drawFormPictures())
    if (p.bmp.size() <= kMaxSeed) fuzzseeds::save(dir + "/form_" + p.name, p.bmp);
  return 0;
}

int main(int argc, char** argv) {
  return fuzzseeds::run(argc, argv, writeSeeds);
}
