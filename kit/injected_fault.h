// The error a kit call throws for a failure the run injects into it, the same for every part
// of the kit.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/error.h"

namespace kit {

// A number of the run time's own carries its standard text, as the run time's own errors do;
// any other code is the kit's result, under the name the kit gives it.
inline rt::Error injectedError(std::int32_t code, std::string kitName) {
  try {
    return rt::Error(code, rt::errorText(code));
  } catch (const rt::Error&) {
    return rt::Error(code, std::move(kitName));
  }
}

}  // namespace kit
