// What the seed writers share: their command line and how a seed reaches its file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzseeds {

inline void save(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  save(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// "WRITER OUTDIR": writes the seeds into OUTDIR.
inline int run(int argc, char** argv, int (*write)(const std::string& dir)) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  return write(argv[1]);
}

}  // namespace fuzzseeds
