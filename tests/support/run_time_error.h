// What a test asks of code that may raise the run time's error: its number.
#pragma once

#include <cstdint>

#include "runtime/error.h"

namespace testsupport {

// Runs f and returns the number of the rt::Error it raises, or 0 when it raises none.
template <typename F>
std::int32_t errorOf(F&& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace testsupport
