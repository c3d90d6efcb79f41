#include "device/headless/script.h"

#include <charconv>
#include <limits>

#include "device/cp1252.h"

namespace device {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !isBlank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

template <typename T>
std::optional<T> parseNumber(std::string_view s) {
  T value{};
  if (s.empty() || s.front() == '+') return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// Far enough for any run, small enough that adding to it never wraps.
constexpr std::uint64_t kMaxTime = std::uint64_t{1} << 53;

}  // namespace

std::optional<int> parseVirtualKey(std::string_view name) {
  if (sameNoCase(name, "ENTER")) return 13;
  if (sameNoCase(name, "ESC")) return 27;
  if (sameNoCase(name, "SPACE")) return 32;
  if (sameNoCase(name, "TAB")) return 9;
  if (sameNoCase(name, "BACKSPACE")) return 8;
  if (name.size() == 1) {
    const char c = upper(name[0]);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  const auto code = parseNumber<int>(name);
  if (code && *code >= 0 && *code <= 255) return code;
  return std::nullopt;
}

std::string sanitiseFileName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    out += plain ? c : '_';
  }
  if (!out.empty() && out.front() == '.') out.front() = '_';
  if (out.empty()) out = "snapshot";
  return out;
}

Script parseScript(std::string_view text) {
  Script script;
  std::uint64_t time = 0;
  int lineNo = 0;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::string_view body = trim(line);
    if (body.empty() || body.front() == '#') continue;

    auto fail = [&](std::string reason) {
      script.errors.push_back({lineNo, std::string(body), std::move(reason)});
    };
    const auto w = words(body);
    const std::string_view cmd = w[0];
    ScriptCommand c;
    c.line = lineNo;
    c.source = std::string(body);

    if (cmd == "at" || cmd == "wait") {
      const auto ms = w.size() == 2 ? parseNumber<std::uint64_t>(w[1]) : std::nullopt;
      if (!ms || *ms > kMaxTime) {
        fail("bad time");
        continue;
      }
      time = cmd == "at" ? *ms : std::min(time + *ms, kMaxTime);
      continue;
    }
    c.due = time;

    if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
      const auto vk = w.size() == 2 ? parseVirtualKey(w[1]) : std::nullopt;
      if (!vk) {
        fail("bad key");
        continue;
      }
      c.kind = cmd == "key"       ? CommandKind::Key
               : cmd == "keydown" ? CommandKind::KeyDown
                                  : CommandKind::KeyUp;
      c.vk = *vk;
    } else if (cmd == "type") {
      // The rest of the line after the one blank that ends the word, blanks included.
      std::string_view rest = line.substr(line.find("type") + 4);
      if (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
      if (rest.empty()) {
        fail("nothing to type");
        continue;
      }
      c.kind = CommandKind::Type;
      c.text = utf8ToCp1252(rest);
    } else if (cmd == "mousemove") {
      const auto x = w.size() == 3 ? parseNumber<int>(w[1]) : std::nullopt;
      const auto y = w.size() == 3 ? parseNumber<int>(w[2]) : std::nullopt;
      if (!x || !y) {
        fail("bad position");
        continue;
      }
      c.kind = CommandKind::MouseMove;
      c.x = *x;
      c.y = *y;
    } else if (cmd == "mousedown" || cmd == "mouseup") {
      if (w.size() != 1) {
        fail("unexpected argument");
        continue;
      }
      c.kind = cmd == "mousedown" ? CommandKind::MouseDown : CommandKind::MouseUp;
    } else if (cmd == "click") {
      const auto dot = w.size() == 2 ? w[1].find('.') : std::string_view::npos;
      if (dot == std::string_view::npos || dot == 0 || dot + 1 == w[1].size()) {
        fail("expected FORM.CONTROL");
        continue;
      }
      c.kind = CommandKind::Click;
      c.form = std::string(w[1].substr(0, dot));
      c.control = std::string(w[1].substr(dot + 1));
    } else if (cmd == "close") {
      if (w.size() != 2) {
        fail("expected FORM");
        continue;
      }
      c.kind = CommandKind::Close;
      c.form = std::string(w[1]);
    } else if (cmd == "snapshot") {
      const std::string_view name = trim(body.substr(cmd.size()));
      if (name.empty()) {
        fail("expected NAME");
        continue;
      }
      c.kind = CommandKind::Snapshot;
      c.text = sanitiseFileName(name);
    } else {
      fail("unknown command");
      continue;
    }
    script.commands.push_back(std::move(c));
  }
  return script;
}

}  // namespace device
