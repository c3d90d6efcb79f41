// Writes the settings fuzzer's seed corpus: the file the program's own store writes for the
// saver's settings, that file as a hand or another editor might leave it, and for each one a
// change of an existing key, a new key, a new section and a refused empty key.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/seeds.h"
#include "runtime/store.h"

namespace {

constexpr const char* kApp = "Unofficial Grimvault Screen Saver";
constexpr const char* kSection = "Preferences";

std::string written() {
  std::string folder = "/tmp/grim_store_seeds.XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return {};
  const rt::SettingsStore store(folder + "/grimsaver");
  store.save(kApp, kSection, "Path", "/usr/local/share/grimsaver/");
  store.save(kApp, kSection, "PWProtected", "1");
  store.save(kApp, kSection, "Password", "-1491621302");
  store.save(kApp, kSection, "Volume", "3200");
  store.save(kApp, kSection, "SoundEnabled", "1");
  store.save(kApp, kSection, "SoundEffects", "1");
  store.save(kApp, kSection, "BackgroundNoise", "0");
  store.save(kApp, kSection, "Thunder", "1");
  // Text the escapes are for, in a section of its own.
  store.save(kApp, "Escapes", " blank key", "C:\\Grim\\ and\r\nnew line\t\x01 ");
  store.save(kApp, "Escapes", "a=b", "[x];y#\xE9\x81\xFF");
  const std::string path = store.filePath(kApp);
  std::ifstream in(path, std::ios::binary);
  std::string content(std::istreambuf_iterator<char>(in), {});
  ::unlink(path.c_str());
  ::unlink((path + ".lock").c_str());
  ::rmdir((folder + "/grimsaver").c_str());
  ::rmdir(folder.c_str());
  return content;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

std::string command(const std::string& section, const std::string& key, const std::string& value) {
  return std::string{static_cast<char>(section.size()), static_cast<char>(key.size()),
                     static_cast<char>(value.size())} +
         section + key + value;
}

}  // namespace

int writeSeeds(const std::string& dir) {
  const std::string plain = written();
  if (plain.empty()) return 1;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"written", plain},
      {"crlf", replaceAll(plain, "\n", "\r\n")},
      {"bom_comments", "\xEF\xBB\xBF; settings\n# edited by hand\n" + plain},
      {"hand_path", "[preferences]\n  path = C:\\Grim\\  \nVOLUME=12\n\n[Preferences]\nThunder=0"},
      {"damaged",
       replaceAll(plain, "Volume=3200", "Volume=32\\q00\n[Broken\n=no name\nno equals\n\xC3(bad")},
      {"empty", ""},
  };
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"change", command(kSection, "Volume", "4000")},
      {"new_key", command(kSection, "Speed", "7")},
      {"new_section", command("Other", "Key", " a\\b ")},
      {"empty_key", command(kSection, "", "x")},
  };
  for (const auto& [fileName, content] : files) {
    for (const auto& [commandName, prefix] : commands) {
      fuzzseeds::save(dir + "/" + fileName + "_" + commandName, prefix + content);
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  return fuzzseeds::run(argc, argv, writeSeeds);
}
