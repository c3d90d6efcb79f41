// Builds RIFF WAVE files byte by byte, right or wrong on purpose, and the table of loader
// cases shared by the loader test and the fuzzer's seed corpus.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "kit/dsound/constants.h"

namespace wavetest {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as RIFF stores numbers: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped.
inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// Writes exactly four bytes: a shorter id is filled up with spaces and a longer one is cut.
inline void putId(Bytes& b, const std::string& id) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<std::uint8_t>(i < int(id.size()) ? id[i] : ' '));
}

// The length in the header and the pad byte are set apart from the body, so a chunk can misstate
// its size while its bytes stay intact.
struct Chunk {
  std::string id;
  Bytes body;
  bool pad = true;               // write the pad byte after an odd body
  std::int64_t lengthDelta = 0;  // written length minus the body's size
};

struct Format {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
  std::int32_t blockAlign = -1;  // -1: channels * bits / 8
};

// The "fmt " chunk's body cut or stretched to size bytes; from 18 bytes on it holds cbSize
// and cbSize extra bytes follow (as many as fit).
inline Bytes formatBody(const Format& f, std::uint32_t size = 16, std::uint16_t cbSize = 0) {
  // The division drops a remainder: one channel of 4 bits gives a block of 0 bytes.
  const std::uint16_t align = f.blockAlign >= 0
                                  ? static_cast<std::uint16_t>(f.blockAlign)
                                  : static_cast<std::uint16_t>(f.channels * f.bits / 8);
  Bytes b;
  put16(b, f.tag);
  put16(b, f.channels);
  put32(b, f.rate);
  // Follows the block size actually written, so a wrong blockAlign also changes the bytes per
  // second.
  put32(b, f.rate * align);
  put16(b, align);
  put16(b, f.bits);
  // The fields come to 18 bytes here, whatever size asks for. The final resize then cuts from the
  // end: 16 loses cbSize, 15 also the high byte of the bits, and 14 the bits altogether.
  put16(b, cbSize);
  while (b.size() < size) b.push_back(0xA5);
  b.resize(size);
  return b;
}

// The chunk's header still gives the body's true size and an odd body is padded, so an odd size
// such as 13 upsets nothing after it.
inline Chunk fmtChunk(const Format& f = {}, std::uint32_t size = 16, std::uint16_t cbSize = 0) {
  return {"fmt ", formatBody(f, size, cbSize)};
}

inline Chunk dataChunk(std::size_t size, std::uint8_t fill = 0x40) {
  Bytes body(size);
  // Rising values, wrapping after 255, make a shifted or misplaced read visible.
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<std::uint8_t>(fill + i);
  return {"data", body};
}

// riffDelta: added to the RIFF length field; trailing: bytes after the last chunk.
inline Bytes riff(const std::vector<Chunk>& chunks, std::int64_t riffDelta = 0,
                  const Bytes& trailing = {}, const std::string& form = "WAVE") {
  // Gathers everything the RIFF length covers, from the form id on. With no chunks that is 4
  // bytes, and the file is 12.
  Bytes body;
  putId(body, form);
  for (const Chunk& c : chunks) {
    putId(body, c.id);
    put32(body,
          static_cast<std::uint32_t>(static_cast<std::int64_t>(c.body.size()) + c.lengthDelta));
    body.insert(body.end(), c.body.begin(), c.body.end());
    // The pad byte is left out of the chunk's own length but counts in the RIFF length.
    if (c.pad && c.body.size() % 2 == 1) body.push_back(0);
  }
  // Added before the length is taken, so trailing bytes lie inside the RIFF length. A case that
  // wants bytes beyond it appends them to the finished file.
  body.insert(body.end(), trailing.begin(), trailing.end());
  Bytes file;
  putId(file, "RIFF");
  put32(file, static_cast<std::uint32_t>(static_cast<std::int64_t>(body.size()) + riffDelta));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Writes bytes to path, replacing what is there.
inline void writeFile(const std::string& path, const Bytes& bytes) {
  // The stream is a temporary, so the file is flushed and closed by the end of this statement. A
  // failure to open or write is not reported.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The two results differ only where the file is well formed but its format or size cannot make a
// buffer. A file that fails to parse has the same error in both.
struct LoaderCase {
  std::string name;
  Bytes file;
  kit::dsound::HRESULT parse;   // the structure rules alone
  kit::dsound::HRESULT create;  // what making a buffer of it gives
  std::size_t dataSize = 0;     // for accepted files: the samples found
};

inline std::vector<LoaderCase> loaderCases() {
  using namespace kit::dsound;
  const HRESULT ok = DS_OK;
  const HRESULT bad = E_INVALIDARG;
  const Format pcm16{};
  const Format pcm8{1, 1, 22050, 8};
  std::vector<LoaderCase> cases;
  auto add = [&](std::string name, Bytes file, HRESULT parse, HRESULT create,
                 std::size_t dataSize = 0) {
    cases.push_back({std::move(name), std::move(file), parse, create, dataSize});
  };

  add("16-bit mono", riff({fmtChunk(pcm16), dataChunk(8)}), ok, ok, 8);
  add("16-bit stereo", riff({fmtChunk({1, 2, 44100, 16}), dataChunk(16)}), ok, ok, 16);
  add("8-bit mono", riff({fmtChunk(pcm8), dataChunk(8)}), ok, ok, 8);
  add("8-bit stereo", riff({fmtChunk({1, 2, 11025, 8}), dataChunk(8)}), ok, ok, 8);

  // The file's length is the RIFF length plus 8, exactly.
  {
    // The body is 44 bytes and the file 52. A written length of 43 promises 51, one fewer than
    // there are.
    Bytes longer = riff({fmtChunk(), dataChunk(8)}, -1);
    add("one byte more than RIFF length + 8", longer, bad, bad);
    Bytes shorter = riff({fmtChunk(), dataChunk(8)}, +1);
    add("one byte less than RIFF length + 8", shorter, bad, bad);
    Bytes truncated = riff({fmtChunk(), dataChunk(8)});
    truncated.pop_back();
    add("file cut short by one byte", truncated, bad, bad);
    Bytes trailing = riff({fmtChunk(), dataChunk(8)});
    trailing.push_back(0);
    add("one trailing byte after the RIFF length", trailing, bad, bad);
    Bytes huge = riff({fmtChunk(), dataChunk(8)});
    // Bytes 4 to 7 hold the RIFF length. Adding 8 to this value in 32 bits would wrap round to 7.
    huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;
    add("RIFF length 0xFFFFFFFF", huge, bad, bad);
  }
  add("empty file", {}, bad, bad);
  // The length 3 agrees with the file's 11 bytes, so what is wrong is the form id cut short.
  add("eleven bytes", Bytes{'R', 'I', 'F', 'F', 3, 0, 0, 0, 'W', 'A', 'V'}, bad, bad);
  add("header only", riff({}), bad, bad);
  {
    Bytes rifx = riff({fmtChunk(), dataChunk(8)});
    rifx[3] = 'X';
    add("RIFX", rifx, bad, bad);
  }
  add("form AVI", riff({fmtChunk(), dataChunk(8)}, 0, {}, "AVI "), bad, bad);

  // "fmt " sizes and cbSize.
  add("fmt 13 bytes", riff({fmtChunk(pcm16, 13), dataChunk(8)}), bad, bad);
  add("fmt 14 bytes: no bits per sample", riff({fmtChunk(pcm16, 14), dataChunk(8)}), ok,
      DSERR_BADFORMAT, 8);
  // The low byte of the bits per sample survives the cut and still reads 16, unlike in the 14-byte
  // case.
  add("fmt 15 bytes", riff({fmtChunk(pcm16, 15), dataChunk(8)}), ok, ok, 8);
  add("fmt 16 bytes", riff({fmtChunk(pcm16, 16), dataChunk(8)}), ok, ok, 8);
  add("fmt 17 bytes", riff({fmtChunk(pcm16, 17), dataChunk(8)}), ok, ok, 8);
  // From 18 bytes on, the size must be exactly 18 plus cbSize: 19 with 1 and 20 with 2 pass, while
  // 18 with 2 and 20 with 0 or 4 do not.
  add("fmt 18 bytes, cbSize 0", riff({fmtChunk(pcm16, 18, 0), dataChunk(8)}), ok, ok, 8);
  add("fmt 18 bytes, cbSize 2", riff({fmtChunk(pcm16, 18, 2), dataChunk(8)}), bad, bad);
  add("fmt 19 bytes, cbSize 1, padded", riff({fmtChunk(pcm16, 19, 1), dataChunk(8)}), ok, ok, 8);
  add("fmt 20 bytes, cbSize 2", riff({fmtChunk(pcm16, 20, 2), dataChunk(8)}), ok, ok, 8);
  add("fmt 20 bytes, cbSize 0", riff({fmtChunk(pcm16, 20, 0), dataChunk(8)}), bad, bad);
  add("fmt 20 bytes, cbSize 4", riff({fmtChunk(pcm16, 20, 4), dataChunk(8)}), bad, bad);
  add("no fmt", riff({dataChunk(8)}), bad, bad);
  // The second one would be refused on its own, as the 13-byte case shows, so passing proves it is
  // not judged.
  add("first fmt decides", riff({fmtChunk(pcm16), fmtChunk(pcm16, 13), dataChunk(8)}), ok, ok, 8);
  add("fmt after data", riff({dataChunk(8), fmtChunk(pcm16)}), ok, ok, 8);

  // Chunks and pad bytes.
  add("odd chunk with pad", riff({fmtChunk(pcm8), {"LIST", {1, 2, 3}}, dataChunk(8)}), ok, ok, 8);
  // The size found is 5, without the pad byte.
  add("odd data with pad", riff({fmtChunk(pcm8), dataChunk(5)}), ok, ok, 5);
  add("odd last chunk without pad", riff({fmtChunk(pcm8), {"data", dataChunk(5).body, false}}), bad,
      bad);
  // Stepping over a pad that is not there starts the next header one byte late: its length is then
  // read as 00 00 00 40, or 0x40000000, far past the end.
  add("odd chunk without pad before data",
      riff({fmtChunk(pcm8), {"LIST", {1, 2, 3}, false}, dataChunk(8)}), bad, bad);
  add("chunk longer than the file", riff({fmtChunk(), {"data", dataChunk(8).body, true, 2}}), bad,
      bad);
  // The body is empty, so the delta alone becomes the written length. An end offset worked out in
  // 32 bits would wrap.
  add("chunk length 0xFFFFFFFF", riff({fmtChunk(), dataChunk(8), {"junk", {}, true, 0xFFFFFFFFLL}}),
      bad, bad);
  // The three bytes are counted in the RIFF length, so it is the unfinished header that fails and
  // not the file's size.
  add("partial chunk header at the end", riff({fmtChunk(), dataChunk(8)}, 0, {'j', 'u', 'n'}), bad,
      bad);
  add("unknown chunks are skipped",
      riff({{"LIST", Bytes(10, 7)}, fmtChunk(), {"fact", Bytes(4, 1)}, dataChunk(8)}), ok, ok, 8);
  add("no data", riff({fmtChunk()}), bad, bad);
  add("only an empty data", riff({fmtChunk(), dataChunk(0)}), bad, bad);
  // An empty data chunk does not end the search, though a first one with samples does, as the next
  // case shows.
  add("empty data before a real one", riff({fmtChunk(), dataChunk(0), dataChunk(12)}), ok, ok, 12);
  add("second data is skipped", riff({fmtChunk(), dataChunk(6), dataChunk(12)}), ok, ok, 6);

  // Formats DirectSound will not make a buffer of.
  add("IEEE float", riff({fmtChunk({3, 1, 22050, 32}), dataChunk(8)}), ok, DSERR_BADFORMAT, 8);
  add("extensible", riff({fmtChunk({0xFFFE, 1, 22050, 16}, 40, 22), dataChunk(8)}), ok,
      DSERR_BADFORMAT, 8);
  // The 20 bytes agree with cbSize 2, so the structure passes and only the format is refused.
  add("ADPCM", riff({fmtChunk({2, 1, 22050, 4}, 20, 2), dataChunk(8)}), ok, DSERR_BADFORMAT, 8);
  add("24-bit", riff({fmtChunk({1, 1, 22050, 24}), dataChunk(12)}), ok, DSERR_BADFORMAT, 12);
  add("three channels", riff({fmtChunk({1, 3, 22050, 16}), dataChunk(12)}), ok, DSERR_BADFORMAT,
      12);
  add("no channels", riff({fmtChunk({1, 0, 22050, 16}), dataChunk(12)}), ok, DSERR_BADFORMAT, 12);
  // Two channels of 16 bits need 4 bytes a block, and the header says 2.
  add("wrong block size", riff({fmtChunk({1, 2, 22050, 16, 2}), dataChunk(8)}), ok, DSERR_BADFORMAT,
      8);
  add("rate 0", riff({fmtChunk({1, 1, 0, 16}), dataChunk(8)}), ok, DSERR_BADFORMAT, 8);
  // With the next three cases this pins both ends of the accepted rates: 100 and 100000 are in, 99
  // and 100001 out.
  add("rate 99", riff({fmtChunk({1, 1, 99, 16}), dataChunk(8)}), ok, DSERR_BADFORMAT, 8);
  add("rate 100", riff({fmtChunk({1, 1, 100, 16}), dataChunk(8)}), ok, ok, 8);
  add("rate 100000", riff({fmtChunk({1, 1, 100000, 16}), dataChunk(8)}), ok, ok, 8);
  add("rate 100001", riff({fmtChunk({1, 1, 100001, 16}), dataChunk(8)}), ok, DSERR_BADFORMAT, 8);
  // In 8-bit mono each byte is a whole frame, so only the size is at issue: 3 bytes are too few
  // for a buffer and 4 are enough.
  add("data of 3 bytes", riff({fmtChunk(pcm8), dataChunk(3)}), ok, DSERR_INVALIDPARAM, 3);
  add("data of 4 bytes", riff({fmtChunk(pcm8), dataChunk(4)}), ok, ok, 4);
  return cases;
}

}  // namespace wavetest
