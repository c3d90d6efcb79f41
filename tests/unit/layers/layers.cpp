/*
 * Reads the include lines of a source tree and reports, as text, those that break a layer table.
 * check gathers the source files of the listed folders and uses layerOf to place both the
 * including file and the quoted header in a layer. A pair outside the table becomes a line at
 * once. Crossings between layers also go into a folder graph, which findCycles walks after the
 * last file, so cycle lines come last.
 */
#include "layers.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace layers {
namespace fs = std::filesystem;

// Built on the first call and kept for the whole run, so the reference stays valid for callers.
const std::vector<Layer>& houseLayers() {
  // Order of the picture, top to bottom; each folder lists what it may use directly.
  static const std::vector<Layer> rules = [] {
    const std::vector<std::string> kitDown = {"runtime", "win32", "device", "assets"};
    // Listing "kit" does not open the sibling part: a "kit/dsound/..." header belongs to the
    // longer folder, which is absent here.
    std::vector<std::string> kitParts = {"kit"};
    kitParts.insert(kitParts.end(), kitDown.begin(), kitDown.end());
    // The program's own code sees the run time, the Windows stand-ins and the kit, never the
    // device beneath them.
    const std::vector<std::string> modulesDown = {"kit/ddraw", "kit/dsound", "runtime", "win32",
                                                  "assets"};
    // Shared by engine and dialogs. It names neither of them, so an include between the two is
    // reported.
    std::vector<std::string> programDown = {"modules"};
    programDown.insert(programDown.end(), modulesDown.begin(), modulesDown.end());
    std::vector<std::string> appDown = {"engine", "dialogs", "device"};
    appDown.insert(appDown.end(), programDown.begin(), programDown.end());
    return std::vector<Layer>{
        {"app", appDown, false},
        {"engine", programDown, true},
        {"dialogs", programDown, true},
        {"modules", modulesDown, true},
        {"kit/ddraw", kitParts, false},
        {"kit/dsound", kitParts, false},
        // What the kit's two parts share; it sees neither of them.
        {"kit", kitDown, false},
        {"runtime", {"win32", "device", "assets"}, false},
        {"win32", {"device", "assets"}, false},
        {"device", {"assets"}, false},
        {"assets", {}, false},
    };
  }();
  return rules;
}

namespace {

// Headers through which code reaches the screen, sound, files or processes itself.
bool isDeviceOrOsHeader(const std::string& header) {
  // Matched as prefixes, so "SDL" covers SDL2/SDL.h and "sys/" covers sys/stat.h.
  static const std::vector<std::string> prefixes = {
      "SDL",        "X11/",   "sys/",    "unistd.h", "fcntl.h",   "dirent.h",  "pwd.h",
      "signal.h",   "poll.h", "dlfcn.h", "spawn.h",  "termios.h", "pthread.h", "fstream",
      "filesystem", "cstdio", "stdio.h", "thread",   "chrono"};
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const std::string& p) { return header.rfind(p, 0) == 0; });
}

// The layer a path under the root belongs to: the longest folder that holds it.
const Layer* layerOf(const std::string& path, const std::vector<Layer>& rules) {
  const Layer* best = nullptr;
  for (const Layer& l : rules) {
    // The added slash keeps "kit" from claiming a folder such as "kitten". "kit/ddraw/ddraw.h"
    // matches both "kit" and "kit/ddraw", and the longer one wins whatever the table order. Null
    // means no layer holds the path.
    if (path.rfind(l.folder + "/", 0) == 0 &&
        (best == nullptr || l.folder.size() > best->folder.size()))
      best = &l;
  }
  return best;
}

bool isSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".cc" || ext == ".hpp";
}

using Graph = std::map<std::string, std::set<std::string>>;

// Depth-first walk in which an edge back to a folder still on the current path closes a cycle.
void findCycles(const Graph& graph, std::vector<std::string>& out) {
  std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
  std::vector<std::string> path;
  std::set<std::string> reported;
  std::function<void(const std::string&)> visit = [&](const std::string& node) {
    state[node] = 1;
    path.push_back(node);
    if (auto it = graph.find(node); it != graph.end()) {
      for (const std::string& next : it->second) {
        if (state[next] == 1) {
          // The cycle starts where next sits on the path, leaving out the folders that led to it:
          // path a, b, c with an edge from c to b gives "b -> c -> b".
          auto from = std::find(path.begin(), path.end(), next);
          std::string cycle;
          for (auto p = from; p != path.end(); ++p) cycle += *p + " -> ";
          cycle += next;
          if (reported.insert(cycle).second) out.push_back("cycle: " + cycle);
        } else if (state[next] == 0) {
          visit(next);
        }
      }
    }
    path.pop_back();
    state[node] = 2;
  };
  for (const auto& [node, edges] : graph)
    if (state[node] == 0) visit(node);
}

}  // namespace

std::vector<std::string> check(const fs::path& root, const std::vector<Layer>& rules) {
  // Group 1 is the opening delimiter, group 2 the header's path. The anchor at the line start
  // passes over includes behind a // comment.
  static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
  std::vector<std::string> out;
  Graph graph;
  std::vector<fs::path> files;
  for (const Layer& l : rules) {
    const fs::path dir = root / l.folder;
    // The iterator would throw on a missing folder, and a tree need not have them all.
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && isSource(e.path())) files.push_back(e.path());
  }
  // Walking "kit" also finds the files of "kit/ddraw", so these are listed twice. Sorting brings
  // the copies together for unique to drop, and fixes the order of the report.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());

  for (const fs::path& file : files) {
    const std::string rel = fs::relative(file, root).generic_string();
    const Layer* from = layerOf(rel, rules);
    if (from == nullptr) continue;
    std::ifstream in(file);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string header = m[2];
      const std::string where = rel + ":" + std::to_string(lineNo) + ": ";
      if (m[1] == "<") {
        if (from->programCode && isDeviceOrOsHeader(header))
          out.push_back(where + from->folder + " may not include <" + header + ">");
        continue;
      }
      // Quoted headers are read as paths from the root. One that starts with no layer folder, such
      // as "layers.h", is passed over.
      const Layer* to = layerOf(header, rules);
      if (to == nullptr || to == from) continue;
      // Recorded before the permission test, so forbidden includes count towards cycles too.
      graph[from->folder].insert(to->folder);
      const auto& allowed = from->below;
      if (std::find(allowed.begin(), allowed.end(), to->folder) == allowed.end())
        out.push_back(where + from->folder + " may not include " + to->folder + " (\"" + header +
                      "\")");
    }
  }
  findCycles(graph, out);
  return out;
}

}  // namespace layers
