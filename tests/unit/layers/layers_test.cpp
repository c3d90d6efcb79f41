/*
 * Tests the layer check on the real tree at GRIM_SOURCE_DIR and on small trees written to the
 * temporary directory. In the fixture, SetUp picks and clears a directory, file fills it, broken
 * runs the check with the house table, and TearDown deletes it. The small trees show that downward
 * includes pass, that a broken rule gives one line, and that mutual includes give a cycle.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "layers.h"

namespace {
namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(Layers, TheTreeKeepsItsLayers) {
  const auto broken = layers::check(GRIM_SOURCE_DIR, layers::houseLayers());
  EXPECT_TRUE(broken.empty()) << joined(broken);
}

// A small tree of its own per case: each file is "path: one include line".
class LayerRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running at the same time out of each other's
    // files.
    root_ = fs::temp_directory_path() /
            ("grim_layers_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  void file(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // check reads it.
    std::ofstream(root_ / path) << text << "\n";
  }
  std::vector<std::string> broken() { return layers::check(root_, layers::houseLayers()); }
  fs::path root_;
};

TEST_F(LayerRules, IncludesDownTheTreePass) {
  file("engine/a.cpp",
       "#include \"modules/state.h\"\n#include \"runtime/runtime.h\"\n#include <cmath>");
  file("modules/state.h", "#include \"kit/ddraw/ddraw.h\"");
  file("kit/ddraw/ddraw.h", "#include \"device/device.h\"");
  file("runtime/runtime.h", "#include \"win32/win32.h\"");
  EXPECT_TRUE(broken().empty()) << joined(broken());
}

// The included headers are never created: the check judges the path in the include line and does
// not open its target.
TEST_F(LayerRules, EachBrokenRuleIsNamed) {
  struct Case {
    const char* path;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"runtime/forms.cpp", "#include \"engine/program.h\"", "runtime may not include engine"},
      {"device/sdl/x.cpp", "#include \"runtime/runtime.h\"", "device may not include runtime"},
      {"assets/forms/a.h", "#include \"runtime/picture.h\"", "assets may not include runtime"},
      {"kit/dsound/m.cpp", "#include \"kit/ddraw/ddraw.h\"",
       "kit/dsound may not include kit/ddraw"},
      {"engine/s.cpp", "#include <sys/stat.h>", "engine may not include <sys/stat.h>"},
      {"dialogs/d.cpp", "#include <SDL2/SDL.h>", "dialogs may not include <SDL2/SDL.h>"},
      {"engine/p.cpp", "#include \"device/device.h\"", "engine may not include device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Without this, the previous case's file would add its own line and break the count of one.
    fs::remove_all(root_);
    file(c.path, c.text);
    const auto lines = broken();
    // Must stop the test on failure, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u) << joined(lines);
    EXPECT_NE(lines[0].find(c.expected), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].rfind(c.path, 0), 0u) << "names the file: " << lines[0];
  }
}

// The files need not include each other, as the graph joins folders: a.cpp gives engine to
// dialogs, b.cpp gives dialogs to engine.
TEST_F(LayerRules, SiblingsThatIncludeEachOtherFormACycle) {
  file("engine/a.cpp", "#include \"dialogs/b.h\"");
  file("dialogs/b.cpp", "#include \"engine/a.h\"");
  const std::string all = joined(broken());
  EXPECT_NE(all.find("engine may not include dialogs"), std::string::npos) << all;
  EXPECT_NE(all.find("cycle: "), std::string::npos) << all;
}

}  // namespace
