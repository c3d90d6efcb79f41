#include "runtime/picture.h"

#include <array>
#include <bit>
#include <cstring>

#include "runtime/error.h"
#include "runtime/files.h"

namespace rt {
namespace {

// Beyond these a file is taken as damaged rather than allocating without bound: a tiny RLE file
// can claim any size.
constexpr std::int64_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
// The largest file such a picture takes, uncompressed at 32 bits or run-length coded, with room
// for its headers and colour table.
constexpr std::size_t kMaxFileBytes = std::size_t{kMaxPixels} * 4 + (std::size_t{1} << 20);

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

[[noreturn]] void invalid() {
  throw Error(kErrInvalidPicture, "Invalid picture");
}

// Little-endian reads over a bounded buffer; every access is checked.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t size() const { return size_; }
  bool has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }
  std::uint8_t u8(std::size_t at) const {
    if (!has(at, 1)) invalid();
    return data_[at];
  }
  std::uint16_t u16(std::size_t at) const {
    if (!has(at, 2)) invalid();
    return static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8);
  }
  std::uint32_t u32(std::size_t at) const {
    if (!has(at, 4)) invalid();
    return static_cast<std::uint32_t>(data_[at]) | static_cast<std::uint32_t>(data_[at + 1]) << 8 |
           static_cast<std::uint32_t>(data_[at + 2]) << 16 |
           static_cast<std::uint32_t>(data_[at + 3]) << 24;
  }
  const std::uint8_t* at(std::size_t offset) const { return data_ + offset; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// One channel of a bit-field pixel, widened to 8 bits.
struct Channel {
  int shift = 0;
  std::uint32_t max = 0;  // 0: the channel is absent and reads as 0

  static Channel fromMask(std::uint32_t mask) {
    Channel c;
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    if ((c.max & (c.max + 1)) != 0) invalid();  // not one contiguous run of bits
    return c;
  }
  std::uint32_t extract(std::uint32_t value) const {
    if (max == 0) return 0;
    std::uint64_t v = (value >> shift) & max;
    if (max == 255) return static_cast<std::uint32_t>(v);
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
  }
};

struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;  // always positive here
  bool topDown = false;
  int bpp = 0;
  std::uint32_t compression = kBiRgb;
  std::size_t paletteAt = 0;
  std::size_t paletteCount = 0;
  int paletteEntry = 4;
  std::uint32_t masks[3] = {0, 0, 0};
  std::size_t dataAt = 0;
  std::size_t dataEnd = 0;
};

// The small header of OS/2 bitmaps.
void readCoreHeader(const Reader& in, Header& h) {
  h.width = in.u16(18);
  h.height = in.u16(20);
  if (in.u16(22) != 1) invalid();
  h.bpp = in.u16(24);
  h.paletteEntry = 3;
  if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 24) invalid();
}

bool isInfoHeaderSize(std::uint32_t infoSize) {
  return infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
}

// Which compressions go with which depths; the bit-field masks come with their compression.
void readCompression(const Reader& in, std::uint32_t infoSize, Header& h, std::size_t& infoEnd) {
  switch (h.compression) {
    case kBiRgb:
      if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
        invalid();
      break;
    case kBiRle8:
      if (h.bpp != 8 || h.topDown) invalid();
      break;
    case kBiRle4:
      if (h.bpp != 4 || h.topDown) invalid();
      break;
    case kBiBitfields:
      if (h.bpp != 16 && h.bpp != 32) invalid();
      // The masks sit in the larger headers, or right after the plain one.
      if (infoSize == 40) infoEnd += 12;
      for (int i = 0; i < 3; ++i) h.masks[i] = in.u32(54 + 4 * i);
      break;
    default:
      invalid();
  }
}

// The Windows headers; returns the count of colours used.
std::uint32_t readInfoHeader(const Reader& in, std::uint32_t infoSize, Header& h,
                             std::size_t& infoEnd) {
  if (!in.has(14, infoSize)) invalid();
  h.width = static_cast<std::int32_t>(in.u32(18));
  const auto height = static_cast<std::int32_t>(in.u32(22));
  h.topDown = height < 0;
  h.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
  if (in.u16(26) != 1) invalid();
  h.bpp = in.u16(28);
  h.compression = in.u32(30);
  const std::uint32_t usedColours = in.u32(46);
  readCompression(in, infoSize, h, infoEnd);
  return usedColours;
}

void placePalette(const Reader& in, Header& h, std::size_t infoEnd, std::uint32_t usedColours) {
  if (h.bpp <= 8) {
    const std::size_t full = std::size_t{1} << h.bpp;
    h.paletteCount = usedColours == 0 || usedColours > full ? full : usedColours;
  }
  h.paletteAt = infoEnd;
  if (!in.has(h.paletteAt, static_cast<std::uint64_t>(h.paletteCount) * h.paletteEntry)) invalid();
}

Header readHeader(const Reader& in) {
  if (in.u8(0) != 'B' || in.u8(1) != 'M') invalid();
  Header h;
  const std::uint32_t offBits = in.u32(10);
  const std::uint32_t infoSize = in.u32(14);
  std::size_t infoEnd = 14 + static_cast<std::size_t>(infoSize);
  std::uint32_t usedColours = 0;
  if (infoSize == 12) {
    readCoreHeader(in, h);
  } else if (isInfoHeaderSize(infoSize)) {
    usedColours = readInfoHeader(in, infoSize, h, infoEnd);
  } else {
    invalid();
  }

  if (h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide ||
      h.width * h.height > kMaxPixels)
    invalid();
  placePalette(in, h, infoEnd, usedColours);

  if (offBits < 14 + static_cast<std::uint64_t>(infoSize) || offBits >= in.size()) invalid();
  h.dataAt = offBits;
  h.dataEnd = in.size();
  return h;
}

std::vector<std::uint32_t> readPalette(const Reader& in, const Header& h) {
  std::vector<std::uint32_t> palette(std::size_t{1} << (h.bpp <= 8 ? h.bpp : 0), 0);
  for (std::size_t i = 0; i < h.paletteCount; ++i) {
    const std::uint8_t* e = in.at(h.paletteAt + i * h.paletteEntry);
    palette[i] =
        static_cast<std::uint32_t>(e[2]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[0];
  }
  return palette;
}

// The red, green and blue channels of 16- and 32-bit pixels.
std::array<Channel, 3> bitFieldChannels(const Header& h) {
  std::array<Channel, 3> channels{};
  if (h.bpp != 16 && h.bpp != 32) return channels;
  std::uint32_t masks[3] = {h.masks[0], h.masks[1], h.masks[2]};
  if (h.compression == kBiRgb) {
    if (h.bpp == 16) {
      masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
    } else {
      masks[0] = 0xff0000, masks[1] = 0x00ff00, masks[2] = 0x0000ff;
    }
  }
  for (int i = 0; i < 3; ++i) channels[i] = Channel::fromMask(masks[i]);
  return channels;
}

void decodeRow(const std::uint8_t* src, const Header& h, const std::vector<std::uint32_t>& palette,
               const std::array<Channel, 3>& channels, std::uint32_t* out, int w) {
  switch (h.bpp) {
    case 1:
      for (int x = 0; x < w; ++x) out[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case 4:
      for (int x = 0; x < w; ++x) out[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
      break;
    case 8:
      for (int x = 0; x < w; ++x) out[x] = palette[src[x]];
      break;
    case 24:
      for (int x = 0; x < w; ++x, src += 3)
        out[x] = static_cast<std::uint32_t>(src[2]) << 16 | src[1] << 8 | src[0];
      break;
    case 16:
    case 32: {
      const int bytes = h.bpp / 8;
      for (int x = 0; x < w; ++x, src += bytes) {
        std::uint32_t v = src[0] | src[1] << 8;
        if (bytes == 4)
          v |= static_cast<std::uint32_t>(src[2]) << 16 | static_cast<std::uint32_t>(src[3]) << 24;
        out[x] =
            channels[0].extract(v) << 16 | channels[1].extract(v) << 8 | channels[2].extract(v);
      }
      break;
    }
  }
}

void decodeRows(const Reader& in, const Header& h, const std::vector<std::uint32_t>& palette,
                Picture& pic) {
  const std::int64_t stride = (h.width * h.bpp + 31) / 32 * 4;
  if (!in.has(h.dataAt, static_cast<std::uint64_t>(stride * h.height))) invalid();
  const std::array<Channel, 3> channels = bitFieldChannels(h);
  const int w = pic.width;
  for (std::int64_t row = 0; row < h.height; ++row) {
    const std::uint8_t* src = in.at(h.dataAt + static_cast<std::size_t>(row * stride));
    const std::int64_t y = h.topDown ? row : h.height - 1 - row;
    decodeRow(src, h, palette, channels, pic.pixels.data() + static_cast<std::size_t>(y) * w, w);
  }
}

// Run-length data, bottom-up. A run that leaves its row or the picture, or data that ends before
// the end-of-picture mark, makes the file invalid. Pixels the runs skip stay black.
class RleDecoder {
 public:
  RleDecoder(const Reader& in, const Header& h, const std::vector<std::uint32_t>& palette,
             Picture& pic)
      : in_(in), h_(h), palette_(palette), pic_(pic), p_(h.dataAt) {}

  void decode() {
    for (;;) {
      need(2);
      const std::uint8_t count = in_.u8(p_);
      const std::uint8_t value = in_.u8(p_ + 1);
      p_ += 2;
      if (count > 0) {
        encodedRun(count, value);
      } else if (!escape(value)) {
        return;
      }
    }
  }

 private:
  void put(std::uint32_t index) {
    const std::int64_t y = h_.height - 1 - row_;
    pic_.pixels[static_cast<std::size_t>(y * h_.width + x_)] = palette_[index];
    ++x_;
  }
  void need(std::size_t count) const {
    if (count > h_.dataEnd - p_) invalid();
  }
  bool four() const { return h_.compression == kBiRle4; }

  void encodedRun(std::uint8_t count, std::uint8_t value) {
    if (row_ >= h_.height || x_ + count > h_.width) invalid();
    for (int i = 0; i < count; ++i) put(four() ? (i & 1 ? value & 15 : value >> 4) : value);
  }

  // A zero count: end of line, end of picture (false), delta, or an absolute run.
  bool escape(std::uint8_t value) {
    switch (value) {
      case 0:
        x_ = 0;
        ++row_;
        return true;
      case 1:
        return false;
      case 2:
        need(2);
        x_ += in_.u8(p_);
        row_ += in_.u8(p_ + 1);
        p_ += 2;
        if (x_ > h_.width || row_ > h_.height) invalid();
        return true;
      default:
        absoluteRun(value);
        return true;
    }
  }

  // `value` pixels as they are, padded to a 16-bit boundary.
  void absoluteRun(std::uint8_t value) {
    const std::size_t bytes = four() ? (value + 1u) / 2 : value;
    need(bytes + (bytes & 1));
    if (row_ >= h_.height || x_ + value > h_.width) invalid();
    for (int i = 0; i < value; ++i) {
      const std::uint8_t b = in_.u8(p_ + (four() ? i / 2 : i));
      put(four() ? (i & 1 ? b & 15 : b >> 4) : b);
    }
    p_ += bytes + (bytes & 1);
  }

  const Reader& in_;
  const Header& h_;
  const std::vector<std::uint32_t>& palette_;
  Picture& pic_;
  std::int64_t x_ = 0;
  std::int64_t row_ = 0;  // counted from the bottom
  std::size_t p_;
};

}  // namespace

Picture decodeBmp(const std::uint8_t* data, std::size_t size, std::string name) {
  if (data == nullptr) invalid();
  const Reader in(data, size);
  const Header h = readHeader(in);
  const std::vector<std::uint32_t> palette = readPalette(in, h);

  Picture pic;
  pic.name = std::move(name);
  pic.width = static_cast<int>(h.width);
  pic.height = static_cast<int>(h.height);
  pic.pixels.assign(static_cast<std::size_t>(h.width * h.height), 0);
  if (h.compression == kBiRle8 || h.compression == kBiRle4) {
    RleDecoder(in, h, palette, pic).decode();
  } else {
    decodeRows(in, h, palette, pic);
  }
  return pic;
}

Picture loadPicture(const std::string& path) {
  FileRead file = readFile(path, kMaxFileBytes);
  // Too large to be a picture is damaged; anything else that is not a file to read is missing.
  if (file.fault == FileFault::kTooLarge) invalid();
  if (!file.ok()) raise(kErrFileNotFound);
  const std::size_t slash = path.find_last_of("\\/");
  return decodeBmp(file.bytes.data(), file.bytes.size(),
                   slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace rt
