// A fresh program on a headless device, as one run has it: a folder of its own for the settings
// store and the window titles, the run time, the module state, the forms registered as the
// program registers them, and the engine. Tests and benchmarks build one per case.
#pragma once

#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "app/forms.h"
#include "device/headless/headless_device.h"
#include "device/title_registry.h"
#include "engine/program.h"
#include "modules/modules.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "tests/support/private_folder.h"
#include "win32/win32.h"

namespace testsupport {

struct ProgramSetup {
  device::Size screen = device::DeviceEnv{}.screen;
  std::string command = "/c";
  std::string script;                           // the device's input
  std::map<std::string, std::string> settings;  // stored before the run starts
};

// A settings run with that input.
inline ProgramSetup scripted(const std::string& script) {
  ProgramSetup setup;
  setup.script = script;
  return setup;
}

// A step of the device's input: the commands given at that time.
inline std::string at(int ms, const std::string& commands) {
  return "at " + std::to_string(ms) + "\n" + commands + "\n";
}

template <class Device = device::HeadlessDevice>
class ProgramOnDevice {
 public:
  explicit ProgramOnDevice(const ProgramSetup& setup = {}) {
    for (const auto& [key, value] : setup.settings)
      rt::SettingsStore(storeFolder()).save(modules::kAppName, modules::kSection, key, value);
    device::DeviceEnv env;
    env.screen = setup.screen;
    dev = std::make_unique<Device>(
        env, setup.script,
        std::make_unique<device::TitleRegistry>(own.file("windows"), ::getpid()));
    rt = std::make_unique<rt::Runtime>(*dev, setup.command, storeFolder());
    api = std::make_unique<win32::Api>(*dev);
    mod = std::make_unique<modules::Modules>(*rt, *api);
    app::registerForms(*rt, *mod);
    prog = std::make_unique<engine::Program>(*mod);
  }

  std::string storeFolder() const { return own.file("settings"); }
  modules::ModMain& modMain() { return mod->modMain; }
  // A form of the run time's forms collection, loaded on first use.
  template <class T = rt::Form>
  T& form(const std::string& name) {
    return rt::FormRef<T>(*rt, name).get();
  }

  PrivateFolder own;  // first: the store and the window titles live in it
  std::unique_ptr<Device> dev;
  std::unique_ptr<rt::Runtime> rt;
  std::unique_ptr<win32::Api> api;
  std::unique_ptr<modules::Modules> mod;
  std::unique_ptr<engine::Program> prog;
};

using ProgramFixture = ProgramOnDevice<>;

}  // namespace testsupport
