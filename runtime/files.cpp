#include "runtime/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <vector>

namespace rt {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of folder whose name matches name without regard to case, if any.
std::optional<std::string> findFolded(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string resolvePath(const std::string& windowsName) {
  std::string path;
  path.reserve(windowsName.size());
  for (char c : windowsName) {
    char d = c == '\\' ? '/' : c;
    if (d == '/' && !path.empty() && path.back() == '/') continue;
    path += d;
  }
  if (path.empty() || exists(path)) return path;

  // Rebuild the name component by component, folding case where the exact name is absent.
  std::string built = path.front() == '/' ? "/" : "";
  std::size_t pos = built.size();
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty()) continue;
    std::string candidate = built + part;
    if (!exists(candidate)) {
      std::string folder = built.empty() ? "." : built;
      if (auto folded = findFolded(folder, part)) candidate = built + *folded;
    }
    built = candidate;
    if (next < path.size()) built += '/';
  }
  return built;
}

bool fileExists(const std::string& windowsName) {
  return exists(resolvePath(windowsName));
}

namespace {

struct ReadFault {
  FileFault fault;
  int error = 0;
};

// An opened file is read only when it is a regular file of at most limit bytes; reading it
// may wait from here on.
std::optional<ReadFault> checkOpened(int fd, std::size_t limit, struct stat& st) {
  if (::fstat(fd, &st) != 0) return ReadFault{FileFault::kUnreadable, errno};
  if (!S_ISREG(st.st_mode)) return ReadFault{FileFault::kNotAFile};
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return ReadFault{FileFault::kUnreadable, errno};
  }
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > limit) {
    return ReadFault{FileFault::kTooLarge};
  }
  return std::nullopt;
}

// Reads into bytes, sized as the file was, to the file's end.
std::optional<ReadFault> readToEnd(int fd, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  std::size_t have = 0;
  std::uint8_t spare[4096];
  for (;;) {
    // Past the size fstat gave, the file has grown: read on in small steps up to the limit.
    const bool inPlace = have < bytes.size();
    std::uint8_t* into = inPlace ? bytes.data() + have : spare;
    const std::size_t room = inPlace ? bytes.size() - have : sizeof spare;
    const ssize_t n = ::read(fd, into, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ReadFault{FileFault::kUnreadable, errno};
    }
    if (n == 0) break;
    const auto got = static_cast<std::size_t>(n);
    if (!inPlace) {
      if (got > limit - have) return ReadFault{FileFault::kTooLarge};
      bytes.insert(bytes.end(), spare, spare + got);
    }
    have += got;
  }
  bytes.resize(have);
  return std::nullopt;
}

}  // namespace

FileRead readRegularFile(const std::string& path, std::size_t limit) {
  FileRead r;
  auto fail = [&r](ReadFault f) {
    r.fault = f.fault;
    r.error = f.error;
    std::vector<std::uint8_t>().swap(r.bytes);
    return std::move(r);
  };
  // O_NONBLOCK only keeps the open itself from waiting for a FIFO's writer; O_NOCTTY keeps a
  // terminal at the path from becoming ours.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return fail(
        {err == ENOENT || err == ENOTDIR ? FileFault::kMissing : FileFault::kUnreadable, err});
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat st {};
  if (auto fault = checkOpened(fd, limit, st)) return fail(*fault);
  try {
    r.bytes.resize(static_cast<std::size_t>(st.st_size));
    if (auto fault = readToEnd(fd, limit, r.bytes)) return fail(*fault);
  } catch (const std::bad_alloc&) {
    return fail({FileFault::kTooLarge});
  }
  return r;
}

FileRead readFile(const std::string& windowsName, std::size_t limit) {
  return readRegularFile(resolvePath(windowsName), limit);
}

}  // namespace rt
