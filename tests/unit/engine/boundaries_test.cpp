// Failures of the standard library meet the program's handlers as the run time's errors, at
// every place where the program's code is entered: a handler's body, an event, a timer.
#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <new>
#include <stdexcept>
#include <vector>

#include "device/headless/headless_device.h"
#include "runtime/error.h"
#include "runtime/runtime.h"

namespace {

// One way to fail: raise throws, and number and text are what the resulting rt::Error must carry.
struct Failure {
  const char* name;
  std::function<void()> raise;
  std::int32_t number;
  const char* text;
};

// Index and allocation failures have numbers of their own, the other library exceptions share 51,
// and an error already raised by the run time keeps its number.
std::vector<Failure> failures() {
  return {
      {"index past the end", [] { (void)std::vector<int>().at(0); }, 9, "Subscript out of range"},
      {"allocation", [] { throw std::bad_alloc(); }, 7, "Out of memory"},
      {"stream", [] { throw std::ios_base::failure("read"); }, 51, "Internal error"},
      {"argument", [] { throw std::invalid_argument("x"); }, 51, "Internal error"},
      {"the run time's own", [] { rt::raise(53); }, 53, "File not found"},
  };
}

TEST(ErrorHandler, TakesEveryFailureAsTheRunTimesError) {
  for (const Failure& f : failures()) {
    SCOPED_TRACE(f.name);
    // No case expects 0, so a handler that is never called fails the check.
    std::int32_t number = 0;
    std::string text;
    rt::onError(f.raise, [&](const rt::Error& e) {
      number = e.number();
      text = e.description();
    });
    EXPECT_EQ(number, f.number);
    EXPECT_EQ(text, f.text);
  }
}

TEST(ErrorHandler, PassesOnWhatItsHandlerRaisesAndTheEndOfTheProgram) {
  auto failing = [] { throw std::out_of_range("x"); };
  try {
    // The first failure reaches the handler, whose own error 5 must then leave onError instead of
    // coming back to the same handler.
    rt::onError(failing, [](const rt::Error&) { rt::raise(5); });
    FAIL() << "the handler's own error was taken";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), 5);
  }
  bool handled = false;
  // EndProgram is no failure: it must pass through onError with the handler untouched.
  EXPECT_THROW(
      rt::onError([] { throw rt::EndProgram{}; }, [&](const rt::Error&) { handled = true; }),
      rt::EndProgram);
  EXPECT_FALSE(handled);
}

// A window whose key handler and timer fail as the test asks.
class FailingForm : public rt::Form {
 public:
  explicit FailingForm(rt::Runtime& rt) : rt::Form(rt, "frmFailing") {
    tmr.setTimerEnabled(false);
    tmr.setInterval(10);
    tmr.onTimer = [this] {
      // Stopped before fail() is called, since fail() throws and nothing after it would run.
      tmr.setTimerEnabled(false);
      fail();
    };
  }
  void Form_KeyDown(std::int16_t&, std::int16_t) override { fail(); }
  // Empty until the test sets it, which must happen before a key or the timer can reach it.
  std::function<void()> fail;
  rt::Timer tmr{*this, "tmr"};
};

TEST(ErrorHandler, EventsAndTimersFailAsTheRunTimesError) {
  for (bool timer : {false, true}) {
    for (const Failure& f : failures()) {
      SCOPED_TRACE(std::string(f.name) + (timer ? " in a timer" : " in a key handler"));
      device::DeviceEnv env;
      // Only one source of failure is live in each run: the script presses a key, or it is empty
      // and the timer is switched on below.
      device::HeadlessDevice dev(env, timer ? "" : "at 0\nkey A\n");
      rt::Runtime runtime(dev, "", testing::TempDir() + "grimsaver-boundaries");
      auto owned = std::make_unique<FailingForm>(runtime);
      // Taken before the move, which leaves owned null while the runtime keeps the form.
      FailingForm& form = *owned;
      runtime.adopt(std::move(owned));
      runtime.load(form);
      form.fail = f.raise;
      runtime.show(form, 0);
      form.tmr.setTimerEnabled(timer);
      std::int32_t number = 0;
      try {
        // Five rounds of 10 ms give the 10 ms timer time to fire. The first failure leaves the
        // loop through DoEvents or sleep; with none, number stays 0 and the check fails.
        for (int i = 0; i < 5; ++i) {
          dev.sleep(10);
          runtime.DoEvents();
        }
      } catch (const rt::Error& e) {
        number = e.number();
      }
      EXPECT_EQ(number, f.number);
    }
  }
}

}  // namespace
