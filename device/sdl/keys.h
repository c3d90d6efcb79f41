// What the SDL keyboard reports, in the terms the program was written for: Windows virtual-key
// codes.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace device {

// The virtual-key code of a key; 0 for a key Windows has no code for. Letters follow the
// layout (as Windows' codes do), the other keys that differ between layouts their position.
int virtualKeyFor(SDL_Keycode sym, SDL_Scancode scancode);

}  // namespace device
