// The run time's file reading: only regular files, never waiting, never beyond a limit; and the
// reports a bitmap that cannot be read gives.
#include "runtime/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/error.h"
#include "runtime/picture.h"
#include "tests/support/odd_files.h"
#include "tests/support/private_folder.h"
#include "tests/support/run_time_error.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using testsupport::errorOf;
using testsupport::OddFile;

class Files : public testing::Test {
 protected:
  // A FIFO opened for reading would wait for a writer for ever: fail instead of hanging.
  void SetUp() override { ::alarm(30); }
  void TearDown() override { ::alarm(0); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
    return file(name);
  }
  testsupport::PrivateFolder dir_;
};

TEST_F(Files, ReadsOnlyRegularFilesWithinTheLimit) {
  struct Case {
    const char* what;
    std::string path;
    std::size_t limit;
    FileFault fault;
    std::size_t size;
  } cases[] = {
      {"regular", write("a.bin", "12345"), 5, FileFault::kNone, 5},
      {"empty", write("empty.bin", ""), 5, FileFault::kNone, 0},
      {"one byte over", write("b.bin", "123456"), 5, FileFault::kTooLarge, 0},
      {"missing", file("none.bin"), 5, FileFault::kMissing, 0},
      {"folder on the way missing", file("none/a.bin"), 5, FileFault::kMissing, 0},
      {"file on the way", file("a.bin/x"), 5, FileFault::kMissing, 0},
      // Its size says 0, yet it holds more: the limit holds for what is read, not what is said.
      {"growing", "/proc/self/status", 1 << 20, FileFault::kNone, 0},
      {"growing beyond", "/proc/self/status", 16, FileFault::kTooLarge, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileRead r = readRegularFile(c.path, c.limit);
    EXPECT_EQ(r.fault, c.fault);
    if (c.fault != FileFault::kNone) {
      EXPECT_TRUE(r.bytes.empty());
    } else if (c.size != 0) {
      EXPECT_EQ(r.bytes.size(), c.size);
    }
  }
  EXPECT_GT(readRegularFile("/proc/self/status", 1 << 20).bytes.size(), 16u);
}

TEST_F(Files, OddThingsAtTheNameAreRefusedAtOnce) {
  for (OddFile kind : testsupport::kOddFiles) {
    SCOPED_TRACE(testsupport::oddFileName(kind));
    ASSERT_TRUE(testsupport::makeOddFile(kind, file("odd")));
    EXPECT_EQ(readRegularFile(file("odd"), 1 << 28).fault,
              kind == OddFile::kHugeSparse ? FileFault::kTooLarge : FileFault::kNotAFile);
  }
}

TEST_F(Files, UnreadableFileIsToldFromAMissingOne) {
  // Links that lead round in a circle: there is a name, but no file to open.
  fs::create_symlink("loop-b", file("loop-a"));
  fs::create_symlink("loop-a", file("loop-b"));
  FileRead r = readRegularFile(file("loop-a"), 5);
  EXPECT_EQ(r.fault, FileFault::kUnreadable);
  EXPECT_EQ(r.error, ELOOP);
}

TEST_F(Files, WindowsNamesAreResolvedBeforeReading) {
  write("RUNNER.bmp", "BM");
  FileRead r = readFile(dir_.path() + "\\runner.BMP", 5);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.bytes.size(), 2u);
}

// Anything at the name exists, whatever it is and however its case is written; a dangling
// link or a missing folder on the way does not.
TEST_F(Files, ExistsForAnythingAtTheName) {
  write("THUNDER.wav", "RIFF");
  EXPECT_TRUE(fileExists(dir_.path() + "\\thunder.WAV"));
  for (OddFile kind : testsupport::kOddFiles) {
    SCOPED_TRACE(testsupport::oddFileName(kind));
    ASSERT_TRUE(testsupport::makeOddFile(kind, file("odd")));
    EXPECT_TRUE(fileExists(file("odd")));
    fs::remove(file("odd"));
  }
  fs::create_symlink("nowhere", file("dangling"));
  EXPECT_FALSE(fileExists(file("dangling")));
  EXPECT_FALSE(fileExists(file("none.wav")));
  EXPECT_FALSE(fileExists(dir_.path() + "\\none\\thunder.wav"));
}

// A bitmap that cannot be read gives the report of a missing file, unless it is too large to
// be a picture: that one is damaged.
TEST_F(Files, BitmapThatIsNoFileIsMissingAndAHugeOneDamaged) {
  for (OddFile kind : testsupport::kOddFiles) {
    SCOPED_TRACE(testsupport::oddFileName(kind));
    ASSERT_TRUE(testsupport::makeOddFile(kind, file("portal.BMP")));
    EXPECT_EQ(errorOf([&] { loadPicture(dir_.path() + "\\portal.BMP"); }),
              kind == OddFile::kHugeSparse ? kErrInvalidPicture : kErrFileNotFound);
  }
}

}  // namespace
}  // namespace rt
