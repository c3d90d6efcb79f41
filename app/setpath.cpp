// Points the "Path" setting at an installed folder: the program reads its files from there.
// Usage: grimsaver-setpath [--if-missing] FOLDER/
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "modules/mod_main.h"
#include "runtime/error.h"
#include "runtime/store.h"

int main(int argc, char** argv) {
  bool ifMissing = false;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--if-missing") == 0)
      ifMissing = true;
    else
      folder = argv[i];
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: grimsaver-setpath [--if-missing] FOLDER\n");
    return 2;
  }
  // The program appends file names straight to the setting, so it must end in a separator.
  if (folder.back() != '/') folder += '/';
  try {
    rt::SettingsStore store(rt::SettingsStore::defaultFolder());
    if (ifMissing && !store.get(modules::kAppName, modules::kSection, "Path").empty()) return 0;
    store.save(modules::kAppName, modules::kSection, "Path", folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "grimsaver-setpath: %s\n", e.what());
    return 1;
  }
  return 0;
}
