// Starts the run time on a device and hands it the program's Main.
#include <cstdio>
#include <memory>
#include <string>

#include "device/device.h"
#include "engine/program.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "win32/win32.h"

int main(int argc, char** argv) {
  // Windows hands a program the text after its own name; rebuild it from the words.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }

  std::unique_ptr<device::Device> dev = device::createDevice();
  if (!dev) return 1;
  dev->trace().event("start", {{"args", commandLine}});
  int code = 0;
  {
    rt::Runtime runtime(*dev, commandLine, rt::SettingsStore::defaultFolder());
    win32::Api api(*dev);
    engine::Program program(runtime, api);
    try {
      try {
        program.Main();
        // The program lives on while any of its windows is loaded.
        while (runtime.anyFormLoaded()) runtime.idle();
      } catch (const rt::Error& e) {
        runtime.reportUnhandled(e);
        code = 1;
      }
    } catch (const rt::EndProgram& end) {
      code = code != 0 ? code : end.exitCode;
    } catch (const rt::Error& e) {
      std::fprintf(stderr, "grimsaver: %s\n", e.description().c_str());
      code = 1;
    }
  }
  dev->trace().event("exit", {{"code", std::to_string(code)}});
  dev->shutdown();
  return code;
}
