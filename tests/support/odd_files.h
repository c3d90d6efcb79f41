// Things that can stand where the program expects a regular file, and that must neither hang
// nor exhaust it: a folder, a FIFO without a writer, a link to an endless device, and a file
// far larger than anything it reads (sparse, so it costs no disk).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace testsupport {

enum class OddFile { kFolder, kFifo, kZeroLink, kHugeSparse };

inline const char* oddFileName(OddFile kind) {
  switch (kind) {
    case OddFile::kFolder:
      return "Folder";
    case OddFile::kFifo:
      return "Fifo";
    case OddFile::kZeroLink:
      return "LinkToDevZero";
    case OddFile::kHugeSparse:
      return "HugeSparseFile";
  }
  return "?";
}

inline constexpr std::uint64_t kHugeFileBytes = std::uint64_t{8} << 30;

// Puts one at path, replacing a file that is there; false when it could not be made.
inline bool makeOddFile(OddFile kind, const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  switch (kind) {
    case OddFile::kFolder:
      return std::filesystem::create_directory(path, ec);
    case OddFile::kFifo:
      return ::mkfifo(path.c_str(), 0600) == 0;
    case OddFile::kZeroLink:
      return ::symlink("/dev/zero", path.c_str()) == 0;
    case OddFile::kHugeSparse: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) return false;
      const bool ok = ::ftruncate(fd, static_cast<off_t>(kHugeFileBytes)) == 0;
      ::close(fd);
      return ok;
    }
  }
  return false;
}

inline constexpr OddFile kOddFiles[] = {OddFile::kFolder, OddFile::kFifo, OddFile::kZeroLink,
                                        OddFile::kHugeSparse};

}  // namespace testsupport
