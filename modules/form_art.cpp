/*
 * Finds pictures by a linear, case-sensitive search of the embedded table, where the first match
 * wins and every successful request builds a separate object.
 */
#include "modules/form_art.h"

#include "assets/forms/form_art_data.h"
#include "runtime/error.h"

namespace grim_form_art {

std::shared_ptr<const rt::Picture> picture(std::string_view name) {
  for (unsigned long i = 0; i < kEmbeddedPictureCount; ++i) {
    const EmbeddedPicture& p = kEmbeddedPictures[i];
    if (name == p.name) return std::make_shared<rt::Picture>(rt::decodeBmp(p.data, p.size, ""));
  }
  rt::raise(481);
}

// Names come in table order, and picture() accepts each of them.
std::vector<std::string> pictureNames() {
  std::vector<std::string> names;
  for (unsigned long i = 0; i < kEmbeddedPictureCount; ++i)
    names.emplace_back(kEmbeddedPictures[i].name);
  return names;
}

}  // namespace grim_form_art
