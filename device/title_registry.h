// The per-user registry of top-level window titles, shared by every process of the program so
// that one run can find a window another run has open. One small file per window, named
// <pid>-<id>, holds the title's bytes (Windows-1252). Its owner holds a lock on the file for as
// long as the window exists, and the lock goes with the owner however it ends: an entry counts
// only while it is held, so one left by a killed run never blocks a later one, even when its
// process id has been given to another process.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace device {

class TitleRegistry {
 public:
  // The per-user folder: $XDG_RUNTIME_DIR/grimsaver-windows, else /tmp/grimsaver-<uid>/windows.
  TitleRegistry();
  // A given folder and owner pid; a second object with another pid stands for another process
  // (the locks are per object, not per process).
  TitleRegistry(std::string folder, long pid);
  ~TitleRegistry();
  TitleRegistry(const TitleRegistry&) = delete;
  TitleRegistry& operator=(const TitleRegistry&) = delete;

  static std::string defaultFolder();

  // Enters or replaces the title of window id.
  void add(std::uint32_t id, std::string_view title);
  void remove(std::uint32_t id);
  void removeAll();
  // Whole title, ASCII case ignored, over the titles of every live process.
  bool find(std::string_view title);

  // False when the folder could not be made or belongs to someone else: then only this
  // object's own titles are seen.
  bool shared() const { return shared_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string fileFor(std::uint32_t id) const;
  // Removes and lets go of the entry file of window id, if there is one.
  void release(std::uint32_t id);

  std::string folder_;
  long pid_;
  bool shared_ = false;
  std::map<std::uint32_t, std::string> own_;
  std::map<std::uint32_t, int> held_;  // the open, locked entry file of each own window
};

// Makes dir with mode 0700 when missing; true when it then is a real folder owned by this user.
bool ensurePrivateFolder(const std::string& dir);

}  // namespace device
