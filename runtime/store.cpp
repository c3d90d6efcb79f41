#include "runtime/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace rt {
namespace {

constexpr std::int32_t kErrPermissionDenied = 70;
constexpr std::int32_t kErrPathFileAccess = 75;

[[noreturn]] void raiseForErrno(int err) {
  raise(err == EACCES || err == EPERM || err == EROFS ? kErrPermissionDenied : kErrPathFileAccess);
}

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting the error a delayed write may only show here.
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

char fold(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Well-formed UTF-8 without NUL bytes.
bool isCleanUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto lead = static_cast<unsigned char>(s[i]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) return false;
      auto next = static_cast<unsigned char>(s[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

enum class Role { kSection, kKey, kValue };

// Windows-1252 text to the file's escaped UTF-8 form.
std::string escape(std::string_view text, Role role) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    auto byte = static_cast<unsigned char>(c);
    bool edge = i == 0 || i + 1 == text.size();
    bool hex =
        byte < 0x20 || byte == 0x7F || (c == ' ' && edge) ||
        (role == Role::kKey && (c == '=' || (i == 0 && (c == '[' || c == ';' || c == '#')))) ||
        (role == Role::kSection && c == ']');
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (hex) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return ansiToUtf8(out);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = fold(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The file's escaped UTF-8 form back to Windows-1252 text. A backslash that starts none of the
// escapes stands for itself, so a hand-written "C:\Grim\" reads as written.
std::string unescape(std::string_view utf8) {
  std::string text = utf8ToAnsi(utf8);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    const int high = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
    const int low = i + 3 < text.size() ? hexValue(text[i + 3]) : -1;
    if (text[i] != '\\') {
      out += text[i];
    } else if (next == '\\') {
      out += '\\';
      ++i;
    } else if (next == 'r' || next == 'n' || next == 't') {
      out += next == 'r' ? '\r' : next == 'n' ? '\n' : '\t';
      ++i;
    } else if (next == 'x' && high >= 0 && low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 3;
    } else {
      out += '\\';
    }
  }
  return out;
}

struct Line {
  enum class Kind { kBlank, kComment, kSection, kBadSection, kKey, kDamaged };
  Kind kind = Kind::kDamaged;
  std::string name;        // section or key, decoded
  std::string value;       // decoded
  std::size_t keyEnd = 0;  // length of the raw text before '=', for keeping a key's spelling
};

Line parseLine(std::string_view raw) {
  Line line;
  // A NUL ends the line's text, as the profile reader of the platform read it.
  raw = raw.substr(0, raw.find('\0'));
  if (!isCleanUtf8(raw)) return line;
  std::string_view text = raw;
  // Editors on Windows start the file with a byte-order mark.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::size_t bom = text.starts_with(kBom) ? kBom.size() : 0;
  text.remove_prefix(bom);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  text = trim(text);
  if (text.empty()) {
    line.kind = Line::Kind::kBlank;
  } else if (text.front() == ';' || text.front() == '#') {
    line.kind = Line::Kind::kComment;
  } else if (text.front() == '[') {
    // A broken header still ends the section before it: its keys belong to no section.
    line.kind = Line::Kind::kBadSection;
    if (text.size() >= 2 && text.back() == ']') {
      std::string name = unescape(trim(text.substr(1, text.size() - 2)));
      if (!name.empty()) {
        line.kind = Line::Kind::kSection;
        line.name = std::move(name);
      }
    }
  } else if (std::size_t eq = raw.find('='); eq != std::string_view::npos) {
    std::string name = unescape(trim(raw.substr(bom, eq - bom)));
    std::string_view rest = raw.substr(eq + 1);
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    if (!name.empty()) {
      line.kind = Line::Kind::kKey;
      line.name = std::move(name);
      line.value = unescape(trim(rest));
      line.keyEnd = eq;
    }
  }
  return line;
}

std::vector<std::string> splitLines(std::string_view content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    lines.emplace_back(content.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Nine short settings take a few hundred bytes; a file far beyond that is not read at all.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Creates the folder and any missing parent, each 0700.
void makeFolders(const std::string& folder) {
  for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos < folder.size() && folder[pos] != '/') continue;
    std::string part = folder.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) raiseForErrno(errno);
  }
}

// 0 when the folder may hold the settings, else an errno value: ENOTDIR for something else at
// its name, EACCES for a folder that another user owns or that others may write, since settings
// planted there could turn the password off.
int folderFault(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return EACCES;
  return 0;
}

// The settings file's text; nullopt when there is none to read. A missing file is empty, as
// anything else that cannot be read (a folder, a FIFO, a device, a file beyond the limit) is
// reported through err.
std::optional<std::string> readSettings(const std::string& path, int& err) {
  FileRead file = readRegularFile(path, kMaxFileBytes);
  err = 0;
  if (file.ok()) return std::string(file.bytes.begin(), file.bytes.end());
  if (file.fault == FileFault::kMissing && file.error == ENOENT) return std::string();
  err = file.fault == FileFault::kUnreadable ? file.error : EIO;
  return std::nullopt;
}

// A save's temporary file: "<file>.tmp-" and six characters of mkstemp.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::size_t kTempRandom = 6;

// Under the lock no save is writing, so a temporary file still there was left by a save that
// was killed; it may hold an old password number.
void removeLeftTemporaries(const std::string& folder, const std::string& fileName) {
  const std::string prefix = fileName + std::string(kTempInfix);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + kTempRandom && name.starts_with(prefix)) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

bool validName(std::string_view name) {
  return !name.empty();
}

bool validApplication(std::string_view application) {
  return validName(application) && application.find('/') == std::string_view::npos &&
         application.find('\0') == std::string_view::npos;
}

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return ".";
}

// Waits for the lock of an opened lock file; nothing but a regular file is taken for one.
void lockExclusively(const Fd& lock) {
  if (lock.get() < 0) raiseForErrno(errno);
  struct stat lockStat {};
  if (::fstat(lock.get(), &lockStat) != 0) raiseForErrno(errno);
  if (!S_ISREG(lockStat.st_mode)) raise(kErrPathFileAccess);
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) raiseForErrno(errno);
  }
}

// A settings file's lines with what each of them reads as.
struct Lines {
  std::vector<std::string> text;
  std::vector<Line> parsed;
  explicit Lines(std::string_view content) : text(splitLines(content)) {
    parsed.reserve(text.size());
    for (const std::string& raw : text) parsed.push_back(parseLine(raw));
  }
  bool isHeader(std::size_t i) const {
    return parsed[i].kind == Line::Kind::kSection || parsed[i].kind == Line::Kind::kBadSection;
  }
};

// Where a key stands, looked up as get finds it, and the first section of its name.
struct KeyPlace {
  std::optional<std::size_t> keyAt;
  std::optional<std::size_t> firstHeader;
};

KeyPlace findKey(const Lines& lines, std::string_view section, std::string_view key) {
  KeyPlace place;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.text.size() && !place.keyAt; ++i) {
    const Line& line = lines.parsed[i];
    if (lines.isHeader(i)) {
      inSection = line.kind == Line::Kind::kSection && equalFolded(line.name, section);
      if (inSection && !place.firstHeader) place.firstHeader = i;
    } else if (inSection && line.kind == Line::Kind::kKey && equalFolded(line.name, key)) {
      place.keyAt = i;
    }
  }
  return place;
}

// A new key goes to the first section of its name, after its last line that is not blank; a
// new section goes at the end of the file.
void insertKey(Lines& lines, const KeyPlace& place, std::string_view section, std::string newLine) {
  if (place.firstHeader) {
    std::size_t insertAt = *place.firstHeader + 1;
    for (std::size_t j = insertAt; j < lines.text.size() && !lines.isHeader(j); ++j) {
      if (lines.parsed[j].kind != Line::Kind::kBlank) insertAt = j + 1;
    }
    lines.text.insert(lines.text.begin() + static_cast<std::ptrdiff_t>(insertAt),
                      std::move(newLine));
    return;
  }
  if (!lines.text.empty() && lines.parsed.back().kind != Line::Kind::kBlank) {
    lines.text.emplace_back();
  }
  lines.text.push_back("[" + escape(section, Role::kSection) + "]");
  lines.text.push_back(std::move(newLine));
}

// The file's content with the one key set.
std::string withKey(std::string_view content, std::string_view section, std::string_view key,
                    std::string_view value) {
  Lines lines(content);
  KeyPlace place = findKey(lines, section, key);
  std::string escapedValue = escape(value, Role::kValue);
  if (place.keyAt) {
    // The key keeps its stored spelling.
    std::string& line = lines.text[*place.keyAt];
    line = line.substr(0, lines.parsed[*place.keyAt].keyEnd) + "=" + escapedValue;
  } else {
    insertKey(lines, place, section, escape(key, Role::kKey) + "=" + escapedValue);
  }
  std::string output;
  for (const std::string& line : lines.text) {
    output += line;
    output += '\n';
  }
  return output;
}

// Writes a temporary file beside the settings file, flushes it and renames it over the old one,
// so that a crash leaves the old file or the new one, never a part.
void replaceFile(const std::string& folder, const std::string& path, std::string_view output) {
  // mkstemp creates the file 0600, so the settings are never readable by others.
  std::string tempName = path + std::string(kTempInfix) + std::string(kTempRandom, 'X');
  Fd temp(::mkstemp(tempName.data()));
  if (temp.get() < 0) raiseForErrno(errno);
  int err = writeAll(temp.get(), output);
  if (err == 0 && ::fchmod(temp.get(), 0600) != 0) err = errno;
  if (err == 0 && ::fsync(temp.get()) != 0) err = errno;
  if (int closeErr = temp.close(); err == 0) err = closeErr;
  if (err == 0 && ::rename(tempName.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tempName.c_str());
    raiseForErrno(err);
  }
  // The rename itself reaches the disk once the folder is flushed.
  if (Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.get() >= 0) {
    ::fsync(dir.get());
  }
}

}  // namespace

std::string SettingsStore::defaultFolder() {
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base = xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : homeFolder() + "/.config";
  return base + "/grimsaver";
}

std::string SettingsStore::filePath(std::string_view application) const {
  std::string path = folder_;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + ansiToUtf8(application) + ".ini";
}

std::string SettingsStore::get(std::string_view application, std::string_view section,
                               std::string_view key) const {
  if (!validApplication(application) || !validName(section) || !validName(key)) return {};
  if (folderFault(folder_.empty() ? "." : folder_) != 0) return {};
  int err = 0;
  std::optional<std::string> content = readSettings(filePath(application), err);
  if (!content) return {};
  bool inSection = false;
  for (const std::string& raw : splitLines(*content)) {
    Line line = parseLine(raw);
    if (line.kind == Line::Kind::kSection) {
      inSection = equalFolded(line.name, section);
    } else if (line.kind == Line::Kind::kBadSection) {
      inSection = false;
    } else if (line.kind == Line::Kind::kKey && inSection && equalFolded(line.name, key)) {
      return line.value;
    }
  }
  return {};
}

void SettingsStore::save(std::string_view application, std::string_view section,
                         std::string_view key, std::string_view value) const {
  if (!validApplication(application) || !validName(section) || !validName(key)) {
    raise(kErrInvalidCall);
  }
  std::string folder = folder_.empty() ? "." : folder_;
  makeFolders(folder);
  if (int err = folderFault(folder); err != 0) raiseForErrno(err);
  std::string path = filePath(application);

  // A separate lock file: the settings file itself is replaced by each save, so a lock on it
  // would not exclude a writer that opened the new one. A link planted at its name is not
  // followed.
  Fd lock(::open((path + ".lock").c_str(),
                 O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  lockExclusively(lock);
  removeLeftTemporaries(folder, path.substr(path.rfind('/') + 1));

  int readErr = 0;
  std::optional<std::string> content = readSettings(path, readErr);
  if (!content) raiseForErrno(readErr);
  replaceFile(folder, path, withKey(*content, section, key, value));
}

}  // namespace rt
