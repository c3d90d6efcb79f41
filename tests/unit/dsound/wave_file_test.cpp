// What stands at a wave file's name and is no file to map is refused as a malformed file is; a
// file too large to hold is out of memory. None of them waits or reads without end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fake_device.h"
#include "kit/dsound/dsound.h"
#include "runtime/error.h"
#include "tests/support/odd_files.h"

namespace {

using namespace kit::dsound;
using testsupport::OddFile;

TEST(WaveFileName, OddThingsAreRefusedAtOnce) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("dsound_odd_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  dsoundtest::FakeDevice device;
  MhDirectSoundGlobal global(device);
  std::shared_ptr<MhDirectSound> ds = global.DirectSoundCreate(nullptr);
  ::alarm(30);  // a FIFO opened for reading would wait for a writer for ever
  for (OddFile kind : testsupport::kOddFiles) {
    SCOPED_TRACE(testsupport::oddFileName(kind));
    const std::string path = (dir / "thunder.wav").string();
    ASSERT_TRUE(testsupport::makeOddFile(kind, path));
    HRESULT hr = DS_OK;
    try {
      ds->CreateSoundBufferFromWaveFile(path);
    } catch (const rt::Error& e) {
      hr = e.number();
    }
    EXPECT_EQ(hr, kind == OddFile::kHugeSparse ? E_OUTOFMEMORY : E_INVALIDARG);
  }
  ::alarm(0);
  EXPECT_TRUE(device.traceLines().empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
