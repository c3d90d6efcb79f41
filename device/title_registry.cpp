#include "device/title_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace device {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// "<pid>-<id>"; anything else in the folder (such as a file being written) is not an entry.
bool parseEntryName(const char* name, long& pid) {
  const char* p = name;
  long value = 0;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') {
    if (value > 100000000L) return false;
    value = value * 10 + (*p++ - '0');
  }
  if (*p++ != '-') return false;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p != '\0') return false;
  pid = value;
  return value > 0;
}

// Titles are short; a longer file is no title of ours.
constexpr std::size_t kMaxTitleBytes = 4096;

bool writeWhole(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool readBounded(int fd, std::string& out) {
  char buffer[kMaxTitleBytes + 1];
  std::size_t have = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer + have, sizeof buffer - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    if (have > kMaxTitleBytes) return false;
  }
  out.assign(buffer, have);
  return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The title of another object's entry while its owner holds it. An entry nobody holds was left
// by an owner that ended without removing it: it is removed, unless the name has meanwhile been
// given to a new entry.
std::optional<std::string> heldTitle(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> title;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
      struct stat now {};
      if (::lstat(path.c_str(), &now) == 0 && sameFile(st, now)) ::unlink(path.c_str());
    } else if (errno == EWOULDBLOCK) {
      std::string text;
      if (readBounded(fd, text)) title = std::move(text);
    }
  }
  ::close(fd);
  return title;
}

}  // namespace

bool ensurePrivateFolder(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat: a link planted in a shared temporary folder must not lead us elsewhere.
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

std::string TitleRegistry::defaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/grimsaver-windows";
  return "/tmp/grimsaver-" + std::to_string(::getuid()) + "/windows";
}

TitleRegistry::TitleRegistry() : TitleRegistry(std::string{}, static_cast<long>(::getpid())) {}

TitleRegistry::TitleRegistry(std::string folder, long pid) : folder_(std::move(folder)), pid_(pid) {
  if (folder_.empty()) {
    folder_ = defaultFolder();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
      // The per-user parent in /tmp must be ours as well.
      const std::string parent = folder_.substr(0, folder_.rfind('/'));
      if (!ensurePrivateFolder(parent)) return;
    }
  }
  shared_ = ensurePrivateFolder(folder_);
}

TitleRegistry::~TitleRegistry() {
  removeAll();
}

std::string TitleRegistry::fileFor(std::uint32_t id) const {
  return folder_ + "/" + std::to_string(pid_) + "-" + std::to_string(id);
}

void TitleRegistry::add(std::uint32_t id, std::string_view title) {
  own_[id] = std::string(title);
  if (!shared_) return;
  // Written aside, locked and renamed, so another process never reads half a title and never
  // sees the entry unheld.
  const std::string temp = folder_ + "/.new-" + std::to_string(pid_) + "-" + std::to_string(id);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeWhole(fd, title) ||
      ::rename(temp.c_str(), fileFor(id).c_str()) != 0) {
    ::unlink(temp.c_str());
    if (fd >= 0) ::close(fd);
    release(id);  // better no entry than one with the title this window had before
    return;
  }
  // The old entry, renamed over, is let go only now that the new one stands.
  auto [it, added] = held_.try_emplace(id, fd);
  if (!added) {
    ::close(it->second);
    it->second = fd;
  }
}

void TitleRegistry::remove(std::uint32_t id) {
  if (own_.erase(id) != 0) release(id);
}

void TitleRegistry::release(std::uint32_t id) {
  auto it = held_.find(id);
  if (it == held_.end()) return;
  ::unlink(fileFor(id).c_str());
  ::close(it->second);
  held_.erase(it);
}

void TitleRegistry::removeAll() {
  while (!own_.empty()) remove(own_.begin()->first);
}

bool TitleRegistry::find(std::string_view title) {
  for (const auto& [id, own] : own_) {
    if (equalsNoCase(own, title)) return true;
  }
  if (!shared_) return false;

  DIR* dir = ::opendir(folder_.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    long pid = 0;
    if (!parseEntryName(entry->d_name, pid)) continue;
    if (pid == pid_) continue;  // our own titles were looked at above
    const std::optional<std::string> other = heldTitle(folder_ + "/" + entry->d_name);
    found = other && equalsNoCase(*other, title);
  }
  ::closedir(dir);
  return found;
}

}  // namespace device
