// One pass of the saver's frame loop, without its sleep, beside a plain copy of a back buffer
// of the same size, at the screen sizes users have.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tests/support/program_fixture.h"

namespace {

testsupport::ProgramSetup saverRun(int w, int h) {
  testsupport::ProgramSetup setup;
  setup.screen = {w, h};
  setup.command = "/s";
  setup.settings["Path"] = GRIM_SHARE_DIR;
  return setup;
}

// A saver run set up to its frame loop.
struct Saver : testsupport::ProgramFixture {
  Saver(int w, int h) : testsupport::ProgramFixture(saverRun(w, h)) {
    prog->saverSetUp();
    prog->InitSurfaces();
    prog->scene.ResetRunner();
  }
};

void FramePass(benchmark::State& state) {
  Saver saver(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) saver.prog->framePass();
  state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}

void BackBufferMemcpy(benchmark::State& state) {
  std::size_t n = static_cast<std::size_t>(state.range(0) * state.range(1));
  std::vector<std::uint32_t> from(n, 0x202030), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768},
                      std::pair{1920, 1080}, std::pair{3840, 2160}})
    b->Args({w, h});
  b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(FramePass)->Apply(Sizes);
BENCHMARK(BackBufferMemcpy)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
