// The folders of the tree and the folders each may include: dependencies point down, siblings
// stay apart, and the program's own code names no device or OS header.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

struct Layer {
  std::string folder;              // relative to the root, such as "kit/ddraw"
  std::vector<std::string> below;  // folders it may include besides its own
  bool programCode = false;        // may include no device or OS header
};

// The tree as it is meant to stand.
const std::vector<Layer>& houseLayers();

// Every broken rule under root, one readable line each: an include of a folder the layer may
// not use, a system header the program's code may not use, and each cycle among the folders.
std::vector<std::string> check(const std::filesystem::path& root, const std::vector<Layer>& rules);

}  // namespace layers
