/*
 * Walks a RIFF file's chunks, checks the format found there and converts sizes and positions into
 * frames. validateWave runs parseWave for the structure and then checkBufferFormat for the values,
 * passing on the first failure. The parser only records where the samples lie, so a WaveFile is of
 * use only together with the bytes it was read from. The frame functions do integer arithmetic
 * that rounds down, and they return 0 for a zero block size instead of dividing by it.
 */
#include "kit/dsound/wave.h"

#include <algorithm>
#include <cstring>

namespace kit::dsound {
namespace {

std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift, since a top byte of 128 or more shifted by 24 would not
// fit a signed int.
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool isId(const std::uint8_t* p, const char (&id)[5]) {
  return std::memcmp(p, id, 4) == 0;
}

// The size of WAVEFORMATEX, cbSize included.
constexpr std::uint32_t kFormatExSize = 18;
// The shortest "fmt " chunk: WAVEFORMAT, without the bits per sample.
constexpr std::uint32_t kFormatMinSize = 14;

WaveFormat readFormat(const std::uint8_t* p, std::uint32_t size) {
  // The zeroed record lets a short chunk be read at the same offsets as a full one: with 14 bytes,
  // wBitsPerSample and cbSize come out as 0.
  std::uint8_t record[kFormatExSize] = {};
  std::memcpy(record, p, std::min(size, kFormatExSize));
  WaveFormat f;
  f.wFormatTag = u16(record);
  f.nChannels = u16(record + 2);
  f.nSamplesPerSec = u32(record + 4);
  f.nAvgBytesPerSec = u32(record + 8);
  f.nBlockAlign = u16(record + 12);
  f.wBitsPerSample = u16(record + 14);
  f.cbSize = u16(record + 16);
  return f;
}

// The format record: at least the plain one, and an extended one exactly as long as it says.
bool readFormatChunk(const std::uint8_t* data, std::uint32_t length, WaveFormat& out) {
  if (length < kFormatMinSize) return false;
  WaveFormat f = readFormat(data, length);
  // A chunk of 14 to 17 bytes has no complete cbSize, so a stray byte of it is dropped.
  if (length < kFormatExSize) {
    f.cbSize = 0;
  } else if (length != kFormatExSize + std::uint32_t{f.cbSize}) {
    return false;
  }
  out = f;
  return true;
}

}  // namespace

WaveParse parseWave(std::span<const std::uint8_t> file) {
  WaveParse refused;  // E_INVALIDARG
  const std::size_t size = file.size();
  const std::uint8_t* base = file.data();
  if (size < 12 || !isId(base, "RIFF") || !isId(base + 8, "WAVE")) return refused;
  // The RIFF size leaves out its own 8-byte header. The sum is made in 64 bits so that a size near
  // the 32-bit limit cannot wrap round to a match.
  if (std::uint64_t{u32(base + 4)} + 8 != size) return refused;

  bool haveFormat = false;
  bool haveData = false;
  WaveFile wave;
  std::size_t pos = 12;
  while (pos < size) {
    if (size - pos < 8) return refused;
    const std::uint8_t* header = base + pos;
    const std::uint32_t length = u32(header + 4);
    // Chunks are padded to an even length: one of 5 bytes at position 12 ends at 12 + 8 + 5 + 1 =
    // 26. The pad byte must be present even after the last chunk.
    const std::uint64_t end = std::uint64_t{pos} + 8 + length + (length & 1u);
    if (end > size) return refused;
    const std::size_t dataPos = pos + 8;

    if (isId(header, "fmt ")) {
      // The first "fmt " chunk counts; later ones are stepped over without a look at their
      // contents.
      if (!haveFormat) {
        if (!readFormatChunk(base + dataPos, length, wave.format)) return refused;
        haveFormat = true;
      }
    } else if (isId(header, "data")) {
      if (!haveData && length != 0) {
        wave.dataOffset = dataPos;
        wave.dataSize = length;
        haveData = true;
      }
    }
    pos = static_cast<std::size_t>(end);
  }
  if (!haveFormat || !haveData) return refused;
  return {DS_OK, wave};
}

HRESULT checkBufferFormat(const WaveFile& wave) {
  const WaveFormat& f = wave.format;
  if (f.wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  if (f.nChannels != 1 && f.nChannels != 2) return DSERR_BADFORMAT;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return DSERR_BADFORMAT;
  // For 16-bit stereo this asks for 2 * 16 / 8 = 4 bytes.
  if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return DSERR_BADFORMAT;
  if (f.nSamplesPerSec < static_cast<std::uint32_t>(DSBFREQUENCY_MIN) ||
      f.nSamplesPerSec > static_cast<std::uint32_t>(DSBFREQUENCY_MAX)) {
    return DSERR_BADFORMAT;
  }
  if (wave.dataSize < DSBSIZE_MIN || wave.dataSize > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  return DS_OK;
}

HRESULT validateWave(std::span<const std::uint8_t> file, WaveFile* out) {
  WaveParse parsed = parseWave(file);
  if (parsed.hr != DS_OK) return parsed.hr;
  if (HRESULT hr = checkBufferFormat(parsed.wave); hr != DS_OK) return hr;
  // out is written on success alone, so a refused file leaves the caller's value as it was.
  if (out != nullptr) *out = parsed.wave;
  return DS_OK;
}

std::size_t sourceFrames(const WaveFile& wave) {
  return wave.format.nBlockAlign == 0 ? 0 : wave.dataSize / wave.format.nBlockAlign;
}

std::uint64_t bytesToDeviceFrame(const WaveFile& wave, std::uint64_t bytes, int deviceRate) {
  if (wave.format.nBlockAlign == 0 || wave.format.nSamplesPerSec == 0) return 0;
  // A position inside a frame falls back to that frame's start. In 16-bit mono at 22050 Hz, byte
  // 101 is frame 50, which is frame 100 at a device rate of 44100.
  const std::uint64_t frame = bytes / wave.format.nBlockAlign;
  return frame * static_cast<std::uint64_t>(deviceRate) / wave.format.nSamplesPerSec;
}

std::uint64_t deviceFrames(const WaveFile& wave, int deviceRate) {
  const std::uint64_t frames = bytesToDeviceFrame(wave, wave.dataSize, deviceRate);
  // A very short sound at a high rate can round to nothing: 2 frames at 96000 Hz give 0 at 44100,
  // raised here to 1.
  return sourceFrames(wave) == 0 ? 0 : std::max<std::uint64_t>(frames, 1);
}

}  // namespace kit::dsound
