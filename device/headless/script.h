// The headless device's input script: one command a line, each due at a virtual time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device {

enum class CommandKind {
  Key,        // vk: down then up
  KeyDown,    // vk
  KeyUp,      // vk
  Type,       // text: Windows-1252 bytes, each typed in turn
  MouseMove,  // x, y
  MouseDown,  // left button where the pointer is
  MouseUp,
  Click,     // form, control: resolved when delivered
  Close,     // form
  Snapshot,  // text: the file name, without ".png"
};

struct ScriptCommand {
  CommandKind kind = CommandKind::Key;
  std::uint64_t due = 0;  // virtual ms since start
  int line = 0;           // 1-based line of the script
  int vk = 0;
  int x = 0;
  int y = 0;
  std::string text;
  std::string form;
  std::string control;
  std::string source;  // the line as written, for error lines
};

struct ScriptError {
  int line = 0;
  std::string text;
  std::string reason;
};

struct Script {
  std::vector<ScriptCommand> commands;
  std::vector<ScriptError> errors;
};

Script parseScript(std::string_view text);

// ENTER, ESC, SPACE, TAB, BACKSPACE, A-Z, 0-9 or a decimal code from 0 to 255 (a single digit
// names its key, so Backspace by number is "08").
std::optional<int> parseVirtualKey(std::string_view name);

// A snapshot name made into a plain file name: no folders, no hidden files.
std::string sanitiseFileName(std::string_view name);

}  // namespace device
