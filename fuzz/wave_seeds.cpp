// Writes the fuzzer's seed corpus: every case of the loader table, and the installed waves cut
// to a few thousand bytes (their headers kept consistent).
#include <string>

#include "assets/sound/waves.h"
#include "fuzz/seeds.h"
#include "wave_builder.h"

namespace {

void setLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

int writeSeeds(const std::string& dir) {
  int n = 0;
  for (const auto& c : wavetest::loaderCases())
    fuzzseeds::save(dir + "/case" + std::to_string(n++), c.file);
  for (const auto& w : assets::sound::allWaves()) {
    // Our writer puts a 16-byte "fmt " and then "data" at byte 36.
    std::vector<std::uint8_t> cut(w.bytes.begin(), w.bytes.begin() + 44 + 2000);
    setLe32(cut, 4, static_cast<std::uint32_t>(cut.size() - 8));
    setLe32(cut, 40, 2000);
    fuzzseeds::save(dir + "/" + w.fileName, cut);
  }
  return 0;
}

int main(int argc, char** argv) {
  return fuzzseeds::run(argc, argv, writeSeeds);
}
