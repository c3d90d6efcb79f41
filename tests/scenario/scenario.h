// Runs the real program on the headless device and reads back its trace and settings.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace scenario {

struct TraceLine {
  long ms = 0;
  std::string event;
  std::map<std::string, std::string> fields;
  std::string operator[](const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  }
};

struct Result {
  int exitCode = -1;
  std::vector<TraceLine> trace;
  std::string stderrText;
  long maxRssKb = 0;  // the program's peak resident memory
  // The lines of one event, in order.
  std::vector<TraceLine> events(const std::string& name) const;
  // The times of one event's lines, in order.
  std::vector<long> times(const std::string& name) const;
  // "event field=value" of the chosen events, for comparing sequences.
  std::vector<std::string> sequence(const std::vector<std::string>& names,
                                    const std::vector<std::string>& keys) const;
  bool has(const std::string& name) const { return !events(name).empty(); }
};

// One isolated run: its own settings folder, title registry and files.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& dir() const { return dir_; }
  // Settings before the run; "Path" defaults to the built installed files.
  void setting(const std::string& key, const std::string& value);
  void noPath() { pathSet_ = true; }
  std::string storedSetting(const std::string& key) const;
  std::string settingsFile() const;
  void env(const std::string& name, const std::string& value) { env_[name] = value; }
  void script(const std::string& text) { script_ = text; }
  // Hands each trace line to f as it is read, instead of keeping them in the result (for runs
  // too long to hold).
  void onTrace(std::function<void(const TraceLine&)> f) { onTrace_ = std::move(f); }

  Result run(const std::vector<std::string>& args);

 private:
  std::string dir_;
  std::map<std::string, std::string> env_;
  std::string script_;
  std::function<void(const TraceLine&)> onTrace_;
  bool pathSet_ = false;
};

// The stored "Password" text of a password: the sum of each code squared times its position,
// worked out here independently of the program.
std::string passnum(const std::string& text);

// A folder for files a person may look at after the tests (snapshots).
std::string artefactsDir();

}  // namespace scenario
