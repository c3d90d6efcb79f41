/*
 * Starts the program as a child process in a throwaway folder and turns the trace it writes into
 * records a test can query. A test first fills a Session with settings, environment and an
 * optional script, then calls run, which builds the environment, spawns the program, waits for its
 * end and only then reads the trace and the error output. Settings go through the same kind of
 * store on disk under the folder that run passes as XDG_CONFIG_HOME, so they must be written
 * before the run. The folder lives as long as the Session, which lets a test look at the stored
 * settings after a run.
 */
#include "tests/scenario/scenario.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runtime/store.h"

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace scenario {
namespace {

constexpr const char* kApp = "Unofficial Grimvault Screen Saver";
constexpr const char* kSection = "Preferences";

// A file that cannot be opened reads as an empty string, so a run that left no trace gives an
// empty list and not an exception.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Undo the trace's quoting of one value starting at pos; advances pos.
std::string readValue(const std::string& line, std::size_t& pos) {
  std::string out;
  if (pos < line.size() && line[pos] == '"') {
    ++pos;
    while (pos < line.size() && line[pos] != '"') {
      char c = line[pos++];
      // A backslash takes the character after it along, so an escaped quote does not end the
      // value.
      if (c == '\\' && pos < line.size()) {
        char e = line[pos++];
        switch (e) {
          case 'r':
            out += '\r';
            break;
          case 'n':
            out += '\n';
            break;
          case 't':
            out += '\t';
            break;
          case 'x': {
            // Takes exactly two hex digits: \x1b becomes the single byte 27.
            out += static_cast<char>(std::stoi(line.substr(pos, 2), nullptr, 16));
            pos += 2;
            break;
          }
          default:
            out += e;
        }
      } else {
        out += c;
      }
    }
    // Steps over the closing quote, so pos ends on the space before the next field, just as it
    // does after an unquoted value.
    ++pos;
    return out;
  }
  while (pos < line.size() && line[pos] != ' ') out += line[pos++];
  return out;
}

// "1 sound.play flags=1 volume=-1000" gives ms 1, event "sound.play" and two fields. With no space
// after the event, end is npos, the event runs to the end of the line and the field loop is
// skipped.
TraceLine parseLine(const std::string& line) {
  TraceLine t;
  std::size_t pos = line.find(' ');
  t.ms = std::stol(line.substr(0, pos));
  std::size_t end = line.find(' ', pos + 1);
  t.event = line.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
  pos = end;
  while (pos != std::string::npos && pos < line.size()) {
    ++pos;
    std::size_t eq = line.find('=', pos);
    if (eq == std::string::npos) break;
    std::string key = line.substr(pos, eq - pos);
    pos = eq + 1;
    t.fields[key] = readValue(line, pos);
  }
  return t;
}

std::vector<TraceLine> parseTrace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(parseLine(line));
  }
  return lines;
}

}  // namespace

std::vector<TraceLine> Result::events(const std::string& name) const {
  std::vector<TraceLine> out;
  for (const auto& t : trace)
    if (t.event == name) out.push_back(t);
  return out;
}

std::vector<long> Result::times(const std::string& name) const {
  std::vector<long> out;
  for (const auto& t : trace)
    if (t.event == name) out.push_back(t.ms);
  return out;
}

// Fields come in the order of keys, not of the trace line, and a field the line lacks is left out.
std::vector<std::string> Result::sequence(const std::vector<std::string>& names,
                                          const std::vector<std::string>& keys) const {
  std::vector<std::string> out;
  for (const auto& t : trace) {
    bool wanted = false;
    for (const auto& n : names) wanted = wanted || n == t.event;
    if (!wanted) continue;
    std::string s = t.event;
    for (const auto& k : keys) {
      auto it = t.fields.find(k);
      if (it != t.fields.end()) s += " " + k + "=" + it->second;
    }
    out.push_back(s);
  }
  return out;
}

Session::Session() {
  std::string tmpl =
      (std::filesystem::temp_directory_path() / "grimsaver-scenario-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, hence the writable buffer.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
  dir_ = tmpl;
  std::filesystem::create_directories(dir_ + "/config");
  std::filesystem::create_directories(dir_ + "/runtime");
  ::chmod((dir_ + "/runtime").c_str(), 0700);
}

Session::~Session() {
  std::error_code ec;
  // The overload with an error code reports a failed removal there, where the other would throw
  // out of a destructor.
  std::filesystem::remove_all(dir_, ec);
}

std::string Session::settingsFile() const {
  return rt::SettingsStore(dir_ + "/config/grimsaver").filePath(kApp);
}

void Session::setting(const std::string& key, const std::string& value) {
  // Keeps run from replacing the test's own path with the default.
  if (key == "Path") pathSet_ = true;
  rt::SettingsStore(dir_ + "/config/grimsaver").save(kApp, kSection, key, value);
}

std::string Session::storedSetting(const std::string& key) const {
  return rt::SettingsStore(dir_ + "/config/grimsaver").get(kApp, kSection, key);
}

Result Session::run(const std::vector<std::string>& args) {
  if (!pathSet_) setting("Path", GRIM_SHARE_DIR);
  std::string tracePath = dir_ + "/trace.txt";
  // A second run of the same session must not read the trace of the first.
  std::filesystem::remove(tracePath);
  std::map<std::string, std::string> env = {
      {"GRIMSAVER_DEVICE", "headless"},
      {"GRIMSAVER_TRACE", tracePath},
      {"XDG_CONFIG_HOME", dir_ + "/config"},
      {"XDG_RUNTIME_DIR", dir_ + "/runtime"},
      {"GRIMSAVER_SNAPSHOTS", artefactsDir()},
      {"HOME", dir_},
      // A saver left alone is closed from outside after this long (virtual time).
      {"GRIMSAVER_TIME_LIMIT", "20000"},
  };
  if (!script_.empty()) {
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the program starts.
    std::ofstream(dir_ + "/script.txt") << script_;
    env["GRIMSAVER_SCRIPT"] = dir_ + "/script.txt";
  }
  // Applied after the defaults so that a test's value wins, as with a longer GRIMSAVER_TIME_LIMIT.
  for (const auto& [k, v] : env_) env[k] = v;

  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string s = *e;
    std::string name = s.substr(0, s.find('='));
    // Drops inherited names that are set above, which would otherwise appear twice, and every
    // inherited GRIMSAVER_ variable, so the caller's shell cannot change a run.
    if (env.count(name) == 0 && name.rfind("GRIMSAVER_", 0) != 0) envStrings.push_back(s);
  }
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // These pointers refer into envStrings, which must not grow or change until the spawn is done.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argStrings = {GRIM_BINARY};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  std::string errPath = dir_ + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start the program");
  int status = 0;
  struct rusage usage {};
  // Gives the usage of this one child, so the peak memory of earlier runs does not mix in.
  wait4(pid, &status, 0, &usage);

  Result r;
  // Death by a signal follows the shell's convention: signal 11 gives 139.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.maxRssKb = usage.ru_maxrss;
  // With a callback the lines are parsed one at a time and trace stays empty, so events, times and
  // has find nothing in this result.
  if (onTrace_) {
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) onTrace_(parseLine(line));
  } else {
    r.trace = parseTrace(readAll(tracePath));
  }
  r.stderrText = readAll(errPath);
  return r;
}

std::string passnum(const std::string& text) {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the unsigned cast a byte above 127 could count as negative and give another square.
    // For "12" the sum is 49*49*1 + 50*50*2 = 7401.
    std::int64_t c = static_cast<unsigned char>(text[i]);
    sum += c * c * static_cast<std::int64_t>(i + 1);
  }
  return std::to_string(sum);
}

std::string artefactsDir() {
  std::string dir = GRIM_ARTEFACTS_DIR;
  // Does nothing if the folder is already there, so every run may call this.
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace scenario
