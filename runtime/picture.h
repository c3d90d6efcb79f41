// A picture as the run time holds it: loaded from a BMP file or built into the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

struct Picture {
  std::string name;  // the file name as the program named it ("runner.BMP"); empty if built in
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row-major, top row first
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decode a Windows BMP held in memory (1, 4, 8, 24 and 32 bits, RLE4/RLE8, bottom-up or
// top-down). A damaged or unsupported file raises error 481 (invalid picture); never reads
// beyond the data.
Picture decodeBmp(const std::uint8_t* data, std::size_t size, std::string name);

// Load a picture from a BMP file. Anything at the name that is not a regular file to read (no
// file, a folder, a FIFO, a device) raises error 53; a file too large to be a picture, like a
// damaged one, raises error 481.
Picture loadPicture(const std::string& path);

}  // namespace rt
