// What a buffer costs: the memory it holds for its samples, and the mixer's time per second of
// output while buffers at other rates play.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "fake_device.h"
#include "kit/dsound/dsound.h"
#include "wave_builder.h"

namespace {

using namespace kit::dsound;

std::string writeWave(const std::string& name, const wavetest::Bytes& bytes) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("dsound_bench_" + std::to_string(::getpid()) + "_" + name);
  wavetest::writeFile(path.string(), bytes);
  return path.string();
}

// size bytes of 8-bit mono samples at rate Hz: a slow sine around mid-scale.
wavetest::Bytes eightBitWave(std::uint32_t rate, std::size_t size) {
  wavetest::Bytes body(size);
  for (std::size_t i = 0; i < size; ++i)
    body[i] = static_cast<std::uint8_t>(128 + 100 * std::sin(0.05 * static_cast<double>(i)));
  return wavetest::riff({wavetest::fmtChunk({1, 1, rate, 8}), {"data", body}});
}

std::size_t heapInUse() {
  return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// The heap a buffer holds while it lives, for a 300 KB (300,000-byte) wave at the lowest rate.
void BM_BufferMemory300KBAt100Hz(benchmark::State& state) {
  const std::string path = writeWave("slow.wav", eightBitWave(100, 300000));
  dsoundtest::FakeDevice device;
  MhDirectSoundGlobal global(device);
  auto ds = global.DirectSoundCreate(nullptr);
  double held = 0;
  for (auto _ : state) {
    const std::size_t before = heapInUse();
    auto buffer = ds->CreateSoundBufferFromWaveFile(path);
    held = static_cast<double>(heapInUse() - before);
    benchmark::DoNotOptimize(buffer);
  }
  state.counters["bytes_held"] = held;
  state.counters["data_bytes"] = 300000;
  std::filesystem::remove(path);
}
BENCHMARK(BM_BufferMemory300KBAt100Hz)->Unit(benchmark::kMillisecond)->Iterations(3);

// One second of output with a looping buffer at each of several rates playing.
void BM_MixOneSecond(benchmark::State& state) {
  dsoundtest::FakeDevice device;
  MhDirectSoundGlobal global(device);
  auto ds = global.DirectSoundCreate(nullptr);
  std::vector<std::shared_ptr<MhDirectSoundBuffer>> buffers;
  for (std::uint32_t rate : {11025u, 22050u, 22050u, 44100u, 48000u, 8000u}) {
    const std::string path =
        writeWave("mix" + std::to_string(rate) + ".wav", eightBitWave(rate, rate));
    buffers.push_back(ds->CreateSoundBufferFromWaveFile(path));
    buffers.back()->Play(0, 0, DSBPLAY_LOOPING);
    std::filesystem::remove(path);
  }
  for (auto _ : state) {
    auto out = device.advanceAndRender(1000);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
