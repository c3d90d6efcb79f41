// libFuzzer target: the settings store reads a file, changes one key and writes it back.
// Input: three length bytes (section, key, value), those three texts (Windows-1252), then the
// file as found on disk. Checked on every input:
//   - the changed key reads back as written, and again after a second identical save, which
//     leaves the file byte for byte as the first did;
//   - every other key reads as before, and every other line of the file is kept as it was;
//   - the file stays a regular file of mode 0600 and no temporary file is left in the folder,
//     not even the one a killed save left before;
//   - an empty section or key is refused with error 5 and the file is not touched.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/error.h"
#include "runtime/store.h"
#include "runtime/text.h"

namespace {

constexpr const char* kApp = "Unofficial Grimvault Screen Saver";
constexpr std::size_t kNames = 6;  // names taken from the file to look up, each kind

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "store_fuzz: %s\n", what);
  std::abort();
}

// The store's folder, of this process's own, removed at exit.
struct Scratch {
  std::string base;
  std::string folder;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    base = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/grim_store_fuzz.XXXXXX";
    check(::mkdtemp(base.data()) != nullptr, "scratch folder");
    folder = base + "/grimsaver";
    check(::mkdir(folder.c_str(), 0700) == 0, "store folder");
  }
  ~Scratch() {
    for (const std::string& name : entries()) ::unlink((folder + "/" + name).c_str());
    ::rmdir(folder.c_str());
    ::rmdir(base.c_str());
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(dir);
    }
    return names;
  }
};

std::string readAll(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  check(f != nullptr, "settings file missing");
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, f)) out.append(buffer, n);
  std::fclose(f);
  return out;
}

void writeAll(const std::string& path, std::string_view content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  check(fd >= 0, "settings file not written");
  check(::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()),
        "settings file not written");
  ::close(fd);
}

// Lines as the store splits them: at each LF, the last one only when not empty.
std::vector<std::string_view> lines(std::string_view content) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0; start < content.size();) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    out.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool sameFolded(std::string_view a, std::string_view b) {
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (up(a[i]) != up(b[i])) return false;
  return true;
}

void addName(std::vector<std::string>& names, std::string_view raw) {
  std::string name = rt::utf8ToAnsi(trim(raw));
  if (name.empty() || names.size() >= kNames) return;
  for (const std::string& n : names)
    if (n == name) return;
  names.push_back(std::move(name));
}

// The file after a save holds the lines before it, with one key line changed (its text up to
// the '=' kept) or up to three lines added (a blank, a section header, the key).
void checkLinesKept(std::string_view before, std::string_view after) {
  check(!after.empty() && after.back() == '\n', "written file does not end its last line");
  const auto old = lines(before);
  const auto now = lines(after);
  std::size_t head = 0;
  while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
  std::size_t tail = 0;
  while (head + tail < old.size() && head + tail < now.size() &&
         old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
    ++tail;
  const std::size_t removed = old.size() - head - tail;
  const std::size_t added = now.size() - head - tail;
  if (removed == 0) {
    check(added <= 3, "more lines written than one key needs");
    return;
  }
  check(removed == 1 && added == 1, "lines other than the key's changed");
  const std::size_t eq = old[head].find('=');
  check(eq != std::string_view::npos, "a line without '=' taken for the key");
  check(now[head].substr(0, eq + 1) == old[head].substr(0, eq + 1), "the key's spelling changed");
}

void checkFile(const Scratch& scratch, const std::string& path) {
  struct stat st {};
  check(::lstat(path.c_str(), &st) == 0, "settings file gone");
  check(S_ISREG(st.st_mode), "settings file no longer a regular file");
  check((st.st_mode & 07777) == 0600, "settings file mode changed");
  const std::string file = path.substr(path.rfind('/') + 1);
  for (const std::string& name : scratch.entries()) {
    const bool lock = name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0;
    check(name == file || lock, "a temporary file was left in the folder");
  }
}

std::string take(const std::uint8_t*& data, std::size_t& size, std::size_t want) {
  const std::size_t n = want < size ? want : size;
  std::string out(reinterpret_cast<const char*>(data), n);
  data += n;
  size -= n;
  // The program passes C strings: a NUL ends the text.
  return out.substr(0, out.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  const rt::SettingsStore store(scratch.folder);
  const std::string path = store.filePath(kApp);

  std::uint8_t len[3] = {0, 0, 0};
  for (std::uint8_t& l : len) {
    if (size > 0) l = *data++, --size;
  }
  const std::string section = take(data, size, len[0] % 32);
  const std::string key = take(data, size, len[1] % 32);
  const std::string value = take(data, size, len[2] % 64);
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  writeAll(path, content);

  std::vector<std::string> sections;
  std::vector<std::string> keys;
  for (std::string_view line : lines(content)) {
    std::string_view t = trim(line);
    if (t.starts_with("\xEF\xBB\xBF")) t = trim(t.substr(3));
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      addName(sections, t.substr(1, t.size() - 2));
    } else if (std::size_t eq = t.find('='); eq != std::string_view::npos) {
      addName(keys, t.substr(0, eq));
    }
  }
  sections.push_back(section);
  keys.push_back(key);
  // What a save killed before its rename leaves; the next save removes it.
  if (!section.empty() && !key.empty()) writeAll(path + ".tmp-k1ll3d", "Password=1\n");
  std::vector<std::string> before;
  for (const std::string& s : sections)
    for (const std::string& k : keys) before.push_back(store.get(kApp, s, k));

  try {
    store.save(kApp, section, key, value);
    check(!section.empty() && !key.empty(), "an empty name was saved");
  } catch (const rt::Error& e) {
    if (e.number() != rt::kErrInvalidCall || (!section.empty() && !key.empty())) {
      std::fprintf(stderr, "store_fuzz: save raised %d\n", e.number());
      std::abort();
    }
    check(readAll(path) == content, "a refused save changed the file");
    checkFile(scratch, path);
    return 0;
  }
  checkFile(scratch, path);
  const std::string after = readAll(path);
  checkLinesKept(content, after);

  std::size_t n = 0;
  for (const std::string& s : sections) {
    for (const std::string& k : keys) {
      const std::string got = store.get(kApp, s, k);
      if (sameFolded(s, section) && sameFolded(k, key)) {
        check(got == value, "the saved value reads back otherwise");
      } else {
        check(got == before[n], "another key's value changed");
      }
      ++n;
    }
  }

  store.save(kApp, section, key, value);
  check(readAll(path) == after, "saving the same value again changed the file");
  checkFile(scratch, path);
  return 0;
}
