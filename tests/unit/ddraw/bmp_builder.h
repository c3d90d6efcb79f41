// Builds BMP files field by field, right or bent on purpose, and the table of pictures in every
// depth and layout the reader takes: shared by the reader's tests and the fuzzer's seed corpus.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bmptest {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
inline void set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xff;
}

// A BMP file written field by field, so each test can bend one field.
struct Bmp {
  std::uint32_t headerSize = 40;  // 12 core, 40, 52, 56, 108, 124
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bpp = 8;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::uint32_t clrUsed = 0;
  std::array<std::uint32_t, 3> masks{};
  Bytes data;  // the pixel data as stored

  Bytes bytes() const {
    const bool trailingMasks = headerSize == 40 && compression == 3;
    const std::uint32_t entry = headerSize == 12 ? 3 : 4;
    const std::uint32_t off = 14 + headerSize + (trailingMasks ? 12 : 0) +
                              static_cast<std::uint32_t>(palette.size()) * entry;
    Bytes b{'B', 'M'};
    put32(b, off + static_cast<std::uint32_t>(data.size()));
    put32(b, 0);
    put32(b, off);
    put32(b, headerSize);
    if (headerSize == 12) {
      put16(b, width);
      put16(b, height);
      put16(b, 1);
      put16(b, bpp);
    } else {
      put32(b, width);
      put32(b, height);
      put16(b, 1);
      put16(b, bpp);
      put32(b, compression);
      put32(b, static_cast<std::uint32_t>(data.size()));
      put32(b, 2835);
      put32(b, 2835);
      // A short palette says how short it is, unless the test says otherwise.
      const bool shortPalette = bpp <= 8 && palette.size() < (std::size_t{1} << bpp);
      put32(b,
            clrUsed != 0 || !shortPalette ? clrUsed : static_cast<std::uint32_t>(palette.size()));
      put32(b, 0);
      if (headerSize > 40 || trailingMasks)
        for (std::uint32_t m : masks) put32(b, m);
      while (b.size() < 14 + headerSize + (trailingMasks ? 12 : 0)) b.push_back(0);
    }
    for (std::uint32_t c : palette) {
      b.push_back(c & 0xff);
      b.push_back((c >> 8) & 0xff);
      b.push_back((c >> 16) & 0xff);
      if (entry == 4) b.push_back(0);
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
  }
};

// Rows of values (palette indices, or stored pixel values for 16/24/32 bits), top row first,
// packed and padded as a file stores them.
inline Bytes packRows(int bpp, const std::vector<std::vector<std::uint32_t>>& rows, bool bottomUp) {
  Bytes out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[bottomUp ? rows.size() - 1 - r : r];
    Bytes line;
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::uint32_t v : row) {
      if (bpp < 8) {
        acc = acc << bpp | v;
        bits += bpp;
        if (bits == 8) {
          line.push_back(static_cast<std::uint8_t>(acc));
          acc = 0;
          bits = 0;
        }
      } else {
        for (int i = 0; i < bpp / 8; ++i) line.push_back((v >> (8 * i)) & 0xff);
      }
    }
    if (bits > 0) line.push_back(static_cast<std::uint8_t>(acc << (8 - bits)));
    while (line.size() % 4 != 0) line.push_back(0);
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

inline std::vector<std::uint32_t> rampPalette(int n) {
  std::vector<std::uint32_t> p;
  for (int i = 0; i < n; ++i)
    p.push_back(static_cast<std::uint32_t>((i * 37) & 0xff) << 16 |
                static_cast<std::uint32_t>((i * 91) & 0xff) << 8 |
                static_cast<std::uint32_t>((255 - i * 13) & 0xff));
  return p;
}

struct DecodeCase {
  std::string name;
  Bmp file;
  std::vector<std::vector<std::uint32_t>> expected;  // 0x00RRGGBB, top row first
};

// An indexed picture: value (x + 2y) mod colours, each mapped through the palette.
inline DecodeCase indexed(std::string name, int bpp, int width, int height,
                          std::uint32_t header = 40, std::uint32_t clrUsed = 0) {
  const int colours = clrUsed != 0 ? static_cast<int>(clrUsed) : 1 << bpp;
  DecodeCase c{std::move(name), {}, {}};
  c.file.headerSize = header;
  c.file.width = width;
  c.file.height = height;
  c.file.bpp = static_cast<std::uint16_t>(bpp);
  c.file.clrUsed = clrUsed;
  c.file.palette = rampPalette(colours);
  std::vector<std::vector<std::uint32_t>> idx(height);
  c.expected.resize(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t i = (x + 2 * y) % colours;
      idx[y].push_back(i);
      c.expected[y].push_back(c.file.palette[i]);
    }
  c.file.data = packRows(bpp, idx, true);
  return c;
}

// A direct-colour picture; store maps a colour to the value the file holds.
inline DecodeCase direct(std::string name, int bpp, int width, int height, bool topDown,
                         const std::function<std::uint32_t(std::uint32_t)>& store,
                         const std::function<std::uint32_t(std::uint32_t)>& shown) {
  DecodeCase c{std::move(name), {}, {}};
  c.file.width = width;
  c.file.height = topDown ? -height : height;
  c.file.bpp = static_cast<std::uint16_t>(bpp);
  std::vector<std::vector<std::uint32_t>> stored(height);
  c.expected.resize(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = static_cast<std::uint32_t>(x * 60) << 16 |
                                   static_cast<std::uint32_t>(y * 80) << 8 |
                                   static_cast<std::uint32_t>(200 - x * 10 - y);
      stored[y].push_back(store(colour));
      c.expected[y].push_back(shown(colour));
    }
  c.file.data = packRows(bpp, stored, !topDown);
  return c;
}

inline std::uint32_t same(std::uint32_t c) {
  return c;
}

// 5-6-5 and 5-5-5 keep the top bits of each channel; widening scales them back to 0..255.
inline std::uint32_t widen(std::uint32_t c, int rb, int gb, int bb) {
  auto ch = [](std::uint32_t v, int bits) {
    const std::uint32_t max = (1u << bits) - 1;
    const std::uint32_t kept = v >> (8 - bits);
    return (kept * 255 + max / 2) / max;
  };
  return ch(c >> 16 & 0xff, rb) << 16 | ch(c >> 8 & 0xff, gb) << 8 | ch(c & 0xff, bb);
}

inline std::vector<DecodeCase> decodeCases() {
  std::vector<DecodeCase> cases;
  cases.push_back(indexed("bits1_odd_width", 1, 10, 3));
  cases.push_back(indexed("bits4", 4, 5, 3));
  cases.push_back(indexed("bits8_full_palette", 8, 5, 3));
  cases.push_back(indexed("bits8_short_palette", 8, 7, 4, 40, 20));
  cases.push_back(indexed("core_header_bits8", 8, 5, 3, 12));
  cases.push_back(indexed("core_header_bits1", 1, 9, 2, 12));
  cases.push_back(indexed("v4_header_bits4", 4, 3, 2, 108));
  cases.push_back(indexed("v5_header_bits8", 8, 3, 2, 124));
  cases.push_back(direct("bits24_bottom_up", 24, 5, 3, false, same, same));
  cases.push_back(direct("bits24_top_down", 24, 5, 3, true, same, same));
  cases.push_back(direct(
      "bits32_top_byte_ignored", 32, 3, 2, false, [](std::uint32_t c) { return c | 0xab000000; },
      same));
  cases.push_back(direct(
      "bits16_rgb555", 16, 3, 3, false,
      [](std::uint32_t c) { return (c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31); },
      [](std::uint32_t c) { return widen(c, 5, 5, 5); }));

  DecodeCase b565 = direct(
      "bits16_bitfields565", 16, 3, 2, true,
      [](std::uint32_t c) { return (c >> 19 & 31) << 11 | (c >> 10 & 63) << 5 | (c >> 3 & 31); },
      [](std::uint32_t c) { return widen(c, 5, 6, 5); });
  b565.file.compression = 3;
  b565.file.masks = {0xf800, 0x07e0, 0x001f};
  cases.push_back(b565);

  // Channels in the opposite order, given by a V5 header's masks.
  DecodeCase bgr = direct(
      "bits32_bitfields_v5_swapped", 32, 3, 2, false,
      [](std::uint32_t c) { return (c & 0xff) << 16 | (c & 0xff00) | (c >> 16 & 0xff); }, same);
  bgr.file.headerSize = 124;
  bgr.file.compression = 3;
  bgr.file.masks = {0x0000ff, 0x00ff00, 0xff0000};
  cases.push_back(bgr);

  // Run-length: encoded runs, an absolute run with its pad byte, a delta, end of line, end of
  // picture. Index 0 is black, so skipped pixels read black either way.
  {
    DecodeCase c{"rle8", {}, {}};
    c.file.width = 6;
    c.file.height = 3;
    c.file.compression = 1;
    c.file.palette = rampPalette(8);
    c.file.palette[0] = 0;
    c.file.data = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0,  // bottom row: 1 1 1 | 2 3 4
                   0, 2, 2, 0, 2, 5, 0, 0,        // middle row: skip 2, 5 5
                   6, 6, 0, 1};                   // top row: 6 x 6, end
    const auto& p = c.file.palette;
    c.expected = {{p[6], p[6], p[6], p[6], p[6], p[6]},
                  {0, 0, p[5], p[5], 0, 0},
                  {p[1], p[1], p[1], p[2], p[3], p[4]}};
    cases.push_back(c);
  }
  {
    DecodeCase c{"rle4", {}, {}};
    c.file.width = 6;
    c.file.height = 2;
    c.file.bpp = 4;
    c.file.compression = 2;
    c.file.palette = rampPalette(16);
    c.file.data = {5, 0x12, 1,    0x30, 0,    0,  // bottom row: 1 2 1 2 1 | 3
                   0, 6,    0x45, 0x67, 0x89, 0,  // top row: absolute 4..9, padded
                   0, 1};
    const auto& p = c.file.palette;
    c.expected = {{p[4], p[5], p[6], p[7], p[8], p[9]}, {p[1], p[2], p[1], p[2], p[1], p[3]}};
    cases.push_back(c);
  }
  return cases;
}

}  // namespace bmptest
