// A fresh program on a headless device, as one run has it.
#pragma once

#include <filesystem>
#include <memory>

#include "device/headless/headless_device.h"
#include "engine/program.h"
#include "runtime/runtime.h"
#include "tests/support/private_folder.h"
#include "win32/win32.h"

namespace enginetest {

struct ProgramFixture {
  explicit ProgramFixture(device::Size screen = {640, 480}, std::string command = "/s") {
    device::DeviceEnv env;
    env.screen = screen;
    dev = std::make_unique<device::HeadlessDevice>(env, std::string());
    folder = own.file("settings");
    rt = std::make_unique<rt::Runtime>(*dev, std::move(command), folder.string());
    api = std::make_unique<win32::Api>(*dev);
    prog = std::make_unique<engine::Program>(*rt, *api);
  }
  testsupport::PrivateFolder own;  // first: the device's window titles live in it
  std::unique_ptr<device::HeadlessDevice> dev;
  std::filesystem::path folder;
  std::unique_ptr<rt::Runtime> rt;
  std::unique_ptr<win32::Api> api;
  std::unique_ptr<engine::Program> prog;
};

}  // namespace enginetest
