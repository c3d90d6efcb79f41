// Every file name of the program reaches the OS through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// A Windows-style name as the OS can open it: backslashes become '/', doubled separators
// collapse, and a component not found as written is looked up without regard to case in its
// folder, as Windows would.
std::string resolvePath(const std::string& windowsName);

// Whether anything (a file, a folder, a device) stands at that Windows-style name.
bool fileExists(const std::string& windowsName);

// Why a file could not be read.
enum class FileFault {
  kNone,
  kMissing,     // no such file, or a folder on its way is missing
  kNotAFile,    // a folder, a FIFO, a device, a socket: nothing but regular files is read
  kTooLarge,    // more than the caller's limit, or more than memory will hold
  kUnreadable,  // there, but opening or reading it failed (permissions, I/O error, a loop)
};

struct FileRead {
  FileFault fault = FileFault::kNone;
  int error = 0;  // the errno value behind kUnreadable and kMissing
  std::vector<std::uint8_t> bytes;
  bool ok() const { return fault == FileFault::kNone; }
};

// The whole of a regular file of at most limit bytes, by its OS path. Opening never waits (a
// FIFO or a device at the path is refused, not read), and no more than limit bytes are ever
// held, even when the file grows while it is read.
FileRead readRegularFile(const std::string& path, std::size_t limit);

// The same for a Windows-style name (resolvePath).
FileRead readFile(const std::string& windowsName, std::size_t limit);

}  // namespace rt
