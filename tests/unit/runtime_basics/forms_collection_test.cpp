// The forms collection: forms reach one another by name, as single instances made on first use.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "device/headless/headless_device.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "tests/support/private_folder.h"
#include "tests/support/run_time_error.h"

namespace {

using testsupport::errorOf;

class CountingForm : public rt::Form {
 public:
  CountingForm(rt::Runtime& rt, int& loads) : rt::Form(rt, "frmCounting"), loads_(loads) {}
  void Form_Load() override { ++loads_; }
  rt::CommandButton cmdOK{*this, "cmdOK"};
  rt::CheckBox chkOption{*this, "chkOption"};

 private:
  int& loads_;
};

struct Collection : testing::Test {
  testsupport::PrivateFolder own;
  device::HeadlessDevice dev{device::DeviceEnv{}, std::string()};
  rt::Runtime rt{dev, "", own.file("settings")};
  int made = 0;
  int loads = 0;
  void SetUp() override {
    rt.registerForm("frmCounting", [this] {
      ++made;
      return std::make_unique<CountingForm>(rt, loads);
    });
  }
};

TEST_F(Collection, OneInstanceFromFirstUseToUnloadThenANewOne) {
  EXPECT_EQ(rt.findForm("frmCounting"), nullptr) << "nothing is made before its first use";
  rt::Form& first = rt.form("frmCounting");
  EXPECT_EQ(&rt.form("frmCounting"), &first);
  rt::FormRef<CountingForm> ref(rt, "frmCounting");
  EXPECT_EQ(&ref.get(), &first);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(loads, 1);
  ref.Unload();
  EXPECT_FALSE(ref.loaded());
  ref.Unload();  // unloading an unloaded form does nothing
  rt.form("frmCounting");
  EXPECT_TRUE(ref.loaded());
  EXPECT_EQ(made, 2);
  EXPECT_EQ(loads, 2);
}

class OtherForm : public rt::Form {
 public:
  using rt::Form::Form;
};

TEST_F(Collection, WrongNamesAndClassesAreTheRunTimesErrors) {
  struct Case {
    const char* what;
    std::function<void()> code;
    std::int32_t number;
  } cases[] = {
      {"form nobody registered", [this] { rt.form("frmNone"); }, 424},
      {"control the form has not", [this] { rt.form("frmCounting").control("cmdNone"); }, 438},
      {"control of another class",
       [this] { rt.form("frmCounting").control<rt::CheckBox>("cmdOK"); }, 13},
      {"form of another class", [this] { rt::FormRef<OtherForm>(rt, "frmCounting").get(); }, 13},
      {"control by name", [this] { rt.form("frmCounting").control<rt::CheckBox>("chkOption"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.code), c.number);
  }
  EXPECT_EQ(&rt.form("frmCounting").control("cmdOK"),
            &rt::FormRef<CountingForm>(rt, "frmCounting")->cmdOK);
}

}  // namespace
