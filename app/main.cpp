// Starts the run time on a device and hands it the program's Main.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/forms.h"
#include "device/device.h"
#include "engine/program.h"
#include "modules/modules.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "win32/win32.h"

namespace {

int run(const std::string& commandLine) {
  std::unique_ptr<device::Device> dev;
  try {
    dev = device::createDevice();
  } catch (const device::BadEnvironment& e) {
    std::fprintf(stderr, "grimsaver: %s\n", e.what());
    return 2;
  }
  if (!dev) return 1;
  dev->trace().event("start", {{"args", commandLine}});
  int code = 0;
  {
    rt::Runtime runtime(*dev, commandLine, rt::SettingsStore::defaultFolder());
    win32::Api api(*dev);
    modules::Modules modules(runtime, api);
    app::registerForms(runtime, modules);
    engine::Program program(modules);
    try {
      // An error that reaches no handler of the program gets the run time's own report.
      rt::onError(
          [&] {
            program.Main();
            // The program lives on while any of its windows is loaded.
            while (runtime.anyFormLoaded()) runtime.idle();
          },
          [&](const rt::Error& e) {
            code = 1;
            runtime.reportUnhandled(e);
          });
    } catch (const rt::EndProgram& end) {
      code = code != 0 ? code : end.exitCode;
    } catch (const std::exception& e) {
      // The report itself failed.
      std::fprintf(stderr, "grimsaver: %s\n", e.what());
      code = 1;
    }
  }
  dev->trace().event("exit", {{"code", std::to_string(code)}});
  dev->shutdown();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Windows hands a program the text after its own name; rebuild it from the words.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  try {
    return run(commandLine);
  } catch (const std::exception& e) {
    // The device or the run time could not be set up.
    std::fprintf(stderr, "grimsaver: %s\n", e.what());
    return 1;
  }
}
