// One pass of the saver's frame loop, without its sleep, beside a plain copy of a back buffer
// of the same size, at the screen sizes users have.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "device/headless/headless_device.h"
#include "engine/program.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "tests/support/private_folder.h"
#include "win32/win32.h"

namespace {

struct Saver {
  Saver(int w, int h) {
    folder = own.file("settings");
    rt::SettingsStore(folder.string())
        .save(engine::kAppName, engine::kSection, "Path", GRIM_SHARE_DIR);
    device::DeviceEnv env;
    env.screen = {w, h};
    dev = std::make_unique<device::HeadlessDevice>(env, std::string());
    runtime = std::make_unique<rt::Runtime>(*dev, "/s", folder.string());
    api = std::make_unique<win32::Api>(*dev);
    prog = std::make_unique<engine::Program>(*runtime, *api);
    prog->SaverSetUp();
    prog->InitSurfaces();
    prog->ResetRunner();
  }
  testsupport::PrivateFolder own;  // first: the device's window titles live in it
  std::filesystem::path folder;
  std::unique_ptr<device::HeadlessDevice> dev;
  std::unique_ptr<rt::Runtime> runtime;
  std::unique_ptr<win32::Api> api;
  std::unique_ptr<engine::Program> prog;
};

void FramePass(benchmark::State& state) {
  Saver saver(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) saver.prog->FramePass();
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
