// The per-user settings store: one file per application, "<folder>/<application>.ini", with
// [Section] headers and Key=Value lines. Names and values are Windows-1252 text; the file
// holds them as UTF-8 with these escapes, so that any byte string survives:
//   "\\" backslash, "\r" CR, "\n" LF, "\t" tab, "\xHH" any byte (used for other control
//   characters, a leading or trailing blank, '=' in a key, ']' in a section, and a key that
//   starts with '[', ';' or '#').
// A backslash that starts none of these stands for itself, so a hand-written "Path=C:\Grim\"
// reads as written; a NUL byte ends its line.
// Keys and sections match without regard to ASCII case; an existing key keeps its spelling.
// Blanks around names and values, and lines starting with ';' or '#', are ignored. A line that
// cannot be read (bad header, no '=', malformed UTF-8) is skipped on reading and kept as it is
// on writing.
// Only a regular file of at most 1 MiB is read, and opening it never waits. A folder that
// another user owns or that others may write is refused.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace rt {

class SettingsStore {
 public:
  explicit SettingsStore(std::string folder) : folder_(std::move(folder)) {}

  // ${XDG_CONFIG_HOME:-$HOME/.config}/grimsaver
  static std::string defaultFolder();

  // The stored value, or "" when the key, its section, its file or the folder is missing, cannot
  // be read or is refused.
  std::string get(std::string_view application, std::string_view section,
                  std::string_view key) const;

  // Stores one value. Under an advisory lock the file is read again, the one key changed (a
  // new key goes at the end of its section, a new section at the end of the file), and a
  // temporary file (mode 0600) in the same folder is written, flushed to disk and renamed over
  // the old one; temporary files that a killed save left are removed first. The folder is
  // created (0700) when missing. Raises error 70 (permission denied) for a refused folder and
  // when the folder or file may not be read or written, 75 (path/file access error) when they
  // cannot be (something other than a regular file at the name, a link at the lock file's);
  // the old file is then left as it was. An empty application, section or key, or an
  // application name that cannot be a file name, raises error 5.
  void save(std::string_view application, std::string_view section, std::string_view key,
            std::string_view value) const;

  // The file that holds an application's settings.
  std::string filePath(std::string_view application) const;

 private:
  std::string folder_;
};

}  // namespace rt
