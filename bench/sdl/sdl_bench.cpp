// The saver on the real device beside a minimal SDL program that does the least a full-screen
// saver does, both on one private Xvfb per screen size, runs taken in turns so that a change in
// the machine's load falls on both.
//
// Usage: sdl_bench MINIMAL GRIMSAVER INI SECONDS RUNS WxH...
//   MINIMAL    the minimal program (it writes its presents to standard output)
//   GRIMSAVER  the saver, run as "GRIMSAVER /s" with its trace on standard error
//   INI        the saver's settings file; each saver run writes it with sound off or on
//   SECONDS    how long each program runs from its first present before a key ends it
//
// For each size and program: the first scene frame (start to the first present), peak memory,
// processor time of the program and the X server over SECONDS from the first present, the time
// from a key (xdotool) to the end of the process, and the longest gap between presents in the
// 3 s from the first one; the saver's figures also as ratios to the minimal program's run just
// before, min / median / max over the runs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void sleepMs(double ms) {
  if (ms <= 0) return;
  timespec ts{static_cast<time_t>(ms / 1e3), static_cast<long>(std::fmod(ms, 1e3) * 1e6)};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

// Time a process has run on a processor, in seconds, summed over its threads from the
// scheduler's own nanosecond counts; NaN once it is gone. (The tick counts of /proc/PID/stat
// are too coarse for a few seconds of a mostly sleeping program.)
double cpuSeconds(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  double total = 0;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (in >> ns) {
      total += static_cast<double>(ns) / 1e9;
      any = true;
    }
  }
  return any ? total : kNone;
}

// The environment with these NAME=VALUE entries put in.
std::vector<std::string> environment(const std::vector<std::string>& set) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(set.begin(), set.end(), [&](const std::string& s) {
      return s.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), set.begin(), set.end());
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (auto& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

// Starts a program with standard output and error to outFd (when not -1).
std::optional<pid_t> spawn(std::vector<std::string> argv, std::vector<std::string> env,
                           int outFd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers(argv).data(),
                              pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  return pid;
}

// Waits up to timeoutMs for the process to end; its usage when it did.
std::optional<rusage> reap(pid_t pid, double timeoutMs) {
  const double until = nowMs() + timeoutMs;
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t got = wait4(pid, &status, WNOHANG, &usage);
    if (got == pid) return usage;
    if (got < 0 || nowMs() >= until) return std::nullopt;
    sleepMs(0.2);
  }
}

// The lines a child writes, each with the time it arrived, read on a thread of their own so
// that the arrival times stay true while the bench sleeps.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), thread_([this] { run(); }) {}
  ~LineReader() { finish(); }

  // Waits until a line that contains text has arrived; its arrival time.
  std::optional<double> waitFor(const std::string& text, double timeoutMs) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(timeoutMs);
    std::unique_lock lock(mutex_);
    for (std::size_t seen = 0;;) {
      for (; seen < lines_.size(); ++seen)
        if (lines_[seen].second.find(text) != std::string::npos) return lines_[seen].first;
      if (ended_ || arrived_.wait_until(lock, until) == std::cv_status::timeout)
        return std::nullopt;
    }
  }
  // True once the writers have closed their ends: the program has ended.
  bool ended() {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  // Every line, once the writers have closed their ends.
  std::vector<std::string> finish() {
    if (thread_.joinable()) thread_.join();
    std::vector<std::string> out;
    for (auto& l : lines_) out.push_back(l.second);
    return out;
  }

 private:
  void run() {
    std::string partial;
    char buf[4096];
    for (;;) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      const double at = nowMs();
      partial.append(buf, static_cast<std::size_t>(n));
      {
        std::lock_guard lock(mutex_);
        for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
          lines_.emplace_back(at, partial.substr(0, end));
          partial.erase(0, end + 1);
        }
      }
      arrived_.notify_all();
    }
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    arrived_.notify_all();
    close(fd_);
  }

  int fd_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<double, std::string>> lines_;
  bool ended_ = false;
  std::thread thread_;
};

// The program's own times of its presents, from lines "MS present n=N".
std::vector<double> presentTimes(const std::vector<std::string>& lines) {
  std::vector<double> out;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    double ms = 0;
    std::string event;
    if (in >> ms >> event && event == "present") out.push_back(ms);
  }
  return out;
}

double longestGap(const std::vector<double>& presents, double withinMs) {
  double longest = kNone;
  for (std::size_t i = 1; i < presents.size(); ++i) {
    if (presents[i - 1] - presents.front() > withinMs) break;
    const double gap = presents[i] - presents[i - 1];
    if (std::isnan(longest) || gap > longest) longest = gap;
  }
  return longest;
}

struct Figures {
  double firstMs = kNone;  // start to the first present
  double peakMb = kNone;   // peak resident memory
  double cpuS = kNone;     // program + X server over the measured seconds
  double xS = kNone;       // ... of which the X server's
  double keyMs = kNone;    // key to the end of the process
  double gapMs = kNone;    // longest gap between presents in the first 3 s
  int sounds = 0;          // sounds started, as the saver's trace tells
  std::string failure;     // empty when the run went through
};

struct Session {
  std::string display;
  pid_t xserver = 0;
  double seconds = 10;
};

// One run of a program from its start to its end by a key.
Figures measure(const Session& s, std::vector<std::string> argv, std::vector<std::string> env) {
  Figures f;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    f.failure = "no pipe";
    return f;
  }
  env.push_back("DISPLAY=" + s.display);
  const double start = nowMs();
  const std::optional<pid_t> pid = spawn(argv, environment(env), fds[1]);
  close(fds[1]);
  LineReader reader(fds[0]);
  if (!pid) {
    f.failure = "cannot start " + argv[0];
    return f;
  }
  const std::optional<double> first = reader.waitFor(" present ", 30000);
  if (!first) {
    f.failure = reader.ended() ? "it ended before its first present" : "no present within 30 s";
    kill(*pid, SIGKILL);
    reap(*pid, 5000);
    return f;
  }
  f.firstMs = *first - start;
  const double own0 = cpuSeconds(*pid), x0 = cpuSeconds(s.xserver);
  sleepMs(*first + s.seconds * 1e3 - nowMs());
  f.xS = cpuSeconds(s.xserver) - x0;
  f.cpuS = cpuSeconds(*pid) - own0 + f.xS;

  const double key = nowMs();
  if (auto xdotool = spawn({"xdotool", "key", "space"}, environment({"DISPLAY=" + s.display})))
    reap(*xdotool, 5000);
  std::optional<rusage> usage = reap(*pid, 5000);
  if (usage) {
    f.keyMs = nowMs() - key;
  } else {
    f.failure = "a key did not end it within 5 s";
    kill(*pid, SIGKILL);
    usage = reap(*pid, 5000);
  }
  if (usage) f.peakMb = static_cast<double>(usage->ru_maxrss) / 1024;
  const std::vector<std::string> lines = reader.finish();
  f.gapMs = longestGap(presentTimes(lines), 3000);
  f.sounds = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find(" sound.play ") != std::string::npos;
  }));
  return f;
}

// A private X server of that size; its display name and process.
std::optional<Session> startXvfb(const std::string& size) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argv{"Xvfb",       "-displayfd", "3",   "-screen", "0",
                                size + "x24", "-nolisten",  "tcp", "-noreset"};
  pid_t pid = 0;
  std::vector<std::string> env = environment({});
  const int rc =
      posix_spawnp(&pid, "Xvfb", &actions, nullptr, pointers(argv).data(), pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  return Session{":" + number, pid};
}

struct Spread {
  double min = kNone, median = kNone, max = kNone;
};

Spread spread(std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double median = n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {v.front(), median, v.back()};
}

std::string show(const Spread& s, const char* format) {
  if (std::isnan(s.median)) return "-";
  char buf[128];
  std::string out;
  for (double x : {s.min, s.median, s.max}) {
    std::snprintf(buf, sizeof buf, format, x);
    out += (out.empty() ? "" : " / ") + std::string(buf);
  }
  return out;
}

// The figures of one program over the runs, one field at a time.
std::vector<double> field(const std::vector<Figures>& runs, double Figures::*member) {
  std::vector<double> out;
  for (const Figures& f : runs) out.push_back(f.*member);
  return out;
}

// The saver's figure over the minimal program's, run by run.
std::vector<double> ratio(const std::vector<Figures>& saver, const std::vector<Figures>& floor,
                          double Figures::*member) {
  std::vector<double> out;
  for (std::size_t i = 0; i < saver.size() && i < floor.size(); ++i)
    out.push_back(saver[i].*member / floor[i].*member);
  return out;
}

bool writeSettings(const std::string& ini, const std::string& base, bool sound) {
  std::ofstream out(ini, std::ios::trunc);
  out << base;
  if (!base.empty() && base.back() != '\n') out << '\n';
  if (sound)
    out << "SoundEnabled=1\nBackgroundNoise=1\nThunder=1\nSoundEffects=1\nVolume=4000\n";
  else
    out << "SoundEnabled=0\n";
  return static_cast<bool>(out);
}

struct Column {
  std::string title;
  std::vector<Figures> floor, saver;
};

void printRuns(const std::string& name, const std::vector<Figures>& runs) {
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Figures& f = runs[i];
    std::printf(
        "  %-22s run %zu: first %.0f ms, peak %.1f MB, cpu %.3f s (X %.3f s), key to end %.0f ms, "
        "longest gap %.0f ms, sounds started %d%s%s\n",
        name.c_str(), i + 1, f.firstMs, f.peakMb, f.cpuS, f.xS, f.keyMs, f.gapMs, f.sounds,
        f.failure.empty() ? "" : ": ", f.failure.c_str());
  }
}

void printTable(const std::vector<Column>& columns, double seconds) {
  std::printf(
      "\nmin / median / max; the saver's ratios are to the minimal program's run just "
      "before it\n\n|");
  for (const Column& c : columns) std::printf(" | %s", c.title.c_str());
  std::printf(" |\n|---");
  for (std::size_t i = 0; i < columns.size(); ++i) std::printf("|---");
  std::printf("|\n");
  using Row = std::function<std::string(const Column&)>;
  const std::vector<std::pair<std::string, Row>> rows{
      {"first scene frame, ratio to the minimal program's first frame",
       [](const Column& c) {
         return show(spread(ratio(c.saver, c.floor, &Figures::firstMs)), "%.2f");
       }},
      {"first scene frame, ms (grimsaver; the minimal program)",
       [](const Column& c) {
         return show(spread(field(c.saver, &Figures::firstMs)), "%.0f") + "; " +
                show(spread(field(c.floor, &Figures::firstMs)), "%.0f");
       }},
      {"peak memory, grimsaver MB",
       [](const Column& c) { return show(spread(field(c.saver, &Figures::peakMb)), "%.0f"); }},
      {"peak memory, ratio to the minimal program's",
       [](const Column& c) {
         return show(spread(ratio(c.saver, c.floor, &Figures::peakMb)), "%.2f");
       }},
      {"CPU of program + X server, ratio to the minimal program's",
       [](const Column& c) {
         return show(spread(ratio(c.saver, c.floor, &Figures::cpuS)), "%.2f");
       }},
      {"CPU of program + X server, s in " + std::to_string(static_cast<int>(seconds)) +
           " s (grimsaver; the minimal program)",
       [](const Column& c) {
         return show(spread(field(c.saver, &Figures::cpuS)), "%.2f") + "; " +
                show(spread(field(c.floor, &Figures::cpuS)), "%.2f");
       }},
      {"key to the end of the process, ms (grimsaver; the minimal program)",
       [](const Column& c) {
         return show(spread(field(c.saver, &Figures::keyMs)), "%.0f") + "; " +
                show(spread(field(c.floor, &Figures::keyMs)), "%.0f");
       }},
      {"longest gap between presents in the first 3 s, ms (grimsaver; the minimal program)",
       [](const Column& c) {
         return show(spread(field(c.saver, &Figures::gapMs)), "%.0f") + "; " +
                show(spread(field(c.floor, &Figures::gapMs)), "%.0f");
       }},
  };
  for (const auto& [label, cell] : rows) {
    std::printf("| %s", label.c_str());
    for (const Column& c : columns) std::printf(" | %s", cell(c).c_str());
    std::printf(" |\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: sdl_bench MINIMAL GRIMSAVER INI SECONDS RUNS WxH...\n");
    return 2;
  }
  const std::string minimal = argv[1], grimsaver = argv[2], ini = argv[3];
  const double seconds = std::atof(argv[4]);
  const int runs = std::atoi(argv[5]);
  if (seconds <= 0 || runs <= 0) {
    std::fprintf(stderr, "sdl_bench: SECONDS and RUNS must be above 0\n");
    return 2;
  }
  std::string base;
  {
    std::ifstream in(ini);
    if (!in) {
      std::fprintf(stderr, "sdl_bench: cannot read %s\n", ini.c_str());
      return 2;
    }
    base.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  signal(SIGPIPE, SIG_IGN);

  std::vector<Column> columns;
  bool failed = false;
  for (int a = 6; a < argc; ++a) {
    const std::string size = argv[a];
    std::optional<Session> session = startXvfb(size);
    if (!session) {
      std::fprintf(stderr, "sdl_bench: cannot start Xvfb at %s\n", size.c_str());
      return 2;
    }
    session->seconds = seconds;
    Column off{size + ", sound off", {}, {}}, on{size + ", sound on", {}, {}};
    for (int r = 0; r < runs; ++r) {
      // The minimal program once per round, against which both saver runs of the round count.
      const Figures floor = measure(*session, {minimal}, {});
      off.floor.push_back(floor);
      on.floor.push_back(floor);
      for (Column* c : {&off, &on}) {
        const bool sound = c == &on;
        writeSettings(ini, base, sound);
        // Sound goes to SDL's stand-in output, which takes the samples at the pace of a card.
        c->saver.push_back(
            measure(*session, {grimsaver, "/s"}, {"GRIMSAVER_TRACE=-", "SDL_AUDIODRIVER=dummy"}));
      }
    }
    writeSettings(ini, base, false);
    std::printf("== %s, %d runs of %.0f s from the first present\n", size.c_str(), runs, seconds);
    printRuns("minimal program", off.floor);
    printRuns("grimsaver, sound off", off.saver);
    printRuns("grimsaver, sound on", on.saver);
    std::fflush(stdout);
    for (const Column* c : {&off, &on})
      for (const auto* list : {&c->floor, &c->saver})
        for (const Figures& f : *list) failed = failed || !f.failure.empty();
    columns.push_back(std::move(off));
    columns.push_back(std::move(on));
    kill(session->xserver, SIGTERM);
    waitpid(session->xserver, nullptr, 0);
  }
  printTable(columns, seconds);
  return failed ? 1 : 0;
}
