// The pictures and icons of the forms, built into the program from the bitmaps the generator
// drew, as the run time's pictures.
//
//   monster_79x115, monster_72x115, monster_110x138, creature_71x77, logo_95x110: 256 colours;
//   emblem_white, emblem_clear, emblem_icon: the emblem, 32 x 32, 16 colours, on white, on the
//   dialog face and on black;
//   program_icon_16_16, program_icon_16_256, program_icon_32_16, program_icon_32_256: the
//   program's monitor icon in its four images.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/picture.h"

namespace grim_form_art {

// The picture of that name, decoded afresh; an unknown name raises the run time's error 481
// (invalid picture).
std::shared_ptr<const rt::Picture> picture(std::string_view name);

// The names of every built-in picture.
std::vector<std::string> pictureNames();

}  // namespace grim_form_art
