#include "device/headless/script.h"

#include <gtest/gtest.h>

#include "device/headless/cp1252.h"

namespace device {
namespace {

struct CommandCase {
  const char* line;
  CommandKind kind;
  int vk = 0;
  int x = 0;
  int y = 0;
  const char* text = "";
  const char* form = "";
  const char* control = "";
};

class ScriptCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ScriptCommandTest, ParsesOneCommand) {
  const CommandCase& c = GetParam();
  const Script s = parseScript(c.line);
  ASSERT_TRUE(s.errors.empty()) << s.errors[0].reason;
  ASSERT_EQ(s.commands.size(), 1u);
  const ScriptCommand& got = s.commands[0];
  EXPECT_EQ(got.kind, c.kind);
  EXPECT_EQ(got.vk, c.vk);
  EXPECT_EQ(got.x, c.x);
  EXPECT_EQ(got.y, c.y);
  EXPECT_EQ(got.text, c.text);
  EXPECT_EQ(got.form, c.form);
  EXPECT_EQ(got.control, c.control);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptCommandTest,
    ::testing::Values(
        CommandCase{"key ENTER", CommandKind::Key, 13},
        CommandCase{"key ESC", CommandKind::Key, 27},
        CommandCase{"key SPACE", CommandKind::Key, 32}, CommandCase{"key TAB", CommandKind::Key, 9},
        CommandCase{"key A", CommandKind::Key, 65}, CommandCase{"key Z", CommandKind::Key, 90},
        CommandCase{"key 0", CommandKind::Key, 48}, CommandCase{"key 9", CommandKind::Key, 57},
        CommandCase{"key 112", CommandKind::Key, 112},
        CommandCase{"key BACKSPACE", CommandKind::Key, 8},
        CommandCase{"key 08", CommandKind::Key, 8},
        CommandCase{"keydown 16", CommandKind::KeyDown, 16},
        CommandCase{"keyup ESC", CommandKind::KeyUp, 27},
        CommandCase{"  key\tENTER  ", CommandKind::Key, 13},
        CommandCase{"type abc", CommandKind::Type, 0, 0, 0, "abc"},
        // Everything after the command's blank is typed, blanks included.
        CommandCase{"type  two words ", CommandKind::Type, 0, 0, 0, " two words "},
        CommandCase{"type caf\xC3\xA9 \xE2\x82\xAC\xE4\xB8\xAD", CommandKind::Type, 0, 0, 0,
                    "caf\xE9 \x80?"},
        CommandCase{"mousemove 10 -20", CommandKind::MouseMove, 0, 10, -20},
        CommandCase{"mousedown", CommandKind::MouseDown},
        CommandCase{"mouseup", CommandKind::MouseUp},
        CommandCase{"click frmSetup.cmdOK", CommandKind::Click, 0, 0, 0, "", "frmSetup", "cmdOK"},
        CommandCase{"click msgbox.OK", CommandKind::Click, 0, 0, 0, "", "msgbox", "OK"},
        CommandCase{"close frmBitmap", CommandKind::Close, 0, 0, 0, "", "frmBitmap"},
        CommandCase{"snapshot setup-1", CommandKind::Snapshot, 0, 0, 0, "setup-1"},
        CommandCase{"snapshot ../../etc/x y", CommandKind::Snapshot, 0, 0, 0, "_._.._etc_x_y"}));

TEST(ScriptTest, TimesFromAtAndWait) {
  const Script s = parseScript(
      "key A\n"
      "wait 100\n"
      "key B\n"
      "key C\n"
      "at 5000\n"
      "key D\n"
      "wait 250\n"
      "wait 250\n"
      "key E\r\n"
      "at 10\n"
      "key F\n");
  ASSERT_TRUE(s.errors.empty());
  std::vector<std::uint64_t> due;
  std::vector<int> lines;
  for (const auto& c : s.commands) {
    due.push_back(c.due);
    lines.push_back(c.line);
  }
  EXPECT_EQ(due, (std::vector<std::uint64_t>{0, 100, 100, 5000, 5500, 10}));
  EXPECT_EQ(lines, (std::vector<int>{1, 3, 4, 6, 9, 11}));
}

TEST(ScriptTest, BadLinesAreSkippedAndReported) {
  const Script s = parseScript(
      "# a comment\n"
      "\n"
      "   \t\n"
      "   # indented comment\n"
      "jump 3\n"
      "key\n"
      "key F13X\n"
      "key 256\n"
      "key -1\n"
      "key A B\n"
      "at\n"
      "at -5\n"
      "at 10ms\n"
      "wait +5\n"
      "at 99999999999999999999999\n"
      "type\n"
      "mousemove 10\n"
      "mousemove x 10\n"
      "mousemove 1 2 3\n"
      "mousedown now\n"
      "click frmSetup\n"
      "click .cmdOK\n"
      "click frmSetup.\n"
      "close\n"
      "close a b\n"
      "snapshot\n"
      "KEY A\n"
      "key a\n");
  ASSERT_EQ(s.commands.size(), 1u);  // only the last line
  EXPECT_EQ(s.commands[0].vk, 'A');
  EXPECT_EQ(s.commands[0].due, 0u);
  ASSERT_EQ(s.errors.size(), 23u);
  EXPECT_EQ(s.errors[0].line, 5);
  EXPECT_EQ(s.errors[0].text, "jump 3");
  EXPECT_EQ(s.errors[0].reason, "unknown command");
  EXPECT_EQ(s.errors.back().line, 27);
}

TEST(ScriptTest, SnapshotNamesStayPlainFileNames) {
  EXPECT_EQ(sanitiseFileName("shot_1.a"), "shot_1.a");
  EXPECT_EQ(sanitiseFileName("a/b\\c"), "a_b_c");
  EXPECT_EQ(sanitiseFileName(".hidden"), "_hidden");
  EXPECT_EQ(sanitiseFileName(".."), "_.");
  EXPECT_EQ(sanitiseFileName(""), "snapshot");
}

TEST(Cp1252Test, ConvertsUtf8AsWindowsDoes) {
  struct Case {
    const char* utf8;
    const char* cp1252;
  } cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                      // Latin-1 range maps to itself
      {"\xE2\x82\xAC\xE2\x80\x9C\xC5\xB8", "\x80\x93\x9F"},  // the 0x80-0x9F block
      {"\xC4\x80", "?"},                                     // A with macron: not in the page
      {"\xF0\x9F\x98\x80!", "?!"},                           // outside the BMP
      {"\xC3", "?"},                                         // truncated
      {"\xFF"
       "a",
       "?a"},                   // never valid
      {"\xC0\xAF", "??"},       // overlong: each byte that cannot start a character
      {"\xED\xA0\x80", "???"},  // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Cp1252Test, VirtualKeysOfTypedCharacters) {
  struct Case {
    char ch;
    int vk;
  } cases[] = {{'a', 'A'},  {'Z', 'Z'},  {'7', '7'},  {' ', 32},     {'!', '1'},
               {'.', 0xBE}, {'?', 0xBF}, {'_', 0xBD}, {'\xE9', 0xE7}};
  for (const auto& c : cases) {
    EXPECT_EQ(virtualKeyForChar(static_cast<std::uint8_t>(c.ch)), c.vk) << c.ch;
  }
}

}  // namespace
}  // namespace device
