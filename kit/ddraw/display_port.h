// What the DirectDraw objects need of the screen below them: the run time's display port.
#pragma once

#include "runtime/display_port.h"

namespace kit::ddraw {

using DisplayPort = rt::DisplayPort;

}  // namespace kit::ddraw
