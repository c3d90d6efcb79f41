// Child processes: programs started for the user, without a shell.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

#include "device/sdl/sdl_device.h"

// Started children are remembered by pid, and waitEvent has the ended ones collected at its next
// call, without blocking on those still running.
extern char** environ;

namespace device {

bool SdlDevice::startProgram(const std::string& program, const std::vector<std::string>& args) {
  // Joined for the trace only: the child gets each argument separately, so one containing spaces
  // stays whole.
  std::string cmd = program;
  for (const std::string& a : args) cmd += " " + a;
  tracer_.event("shell", {{"cmd", cmd}});
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into words, which must not change until the spawn returns.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  children_.push_back(pid);
  return true;
}

void SdlDevice::reapChildren() {
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [](pid_t pid) {
                                   int status = 0;
                                   // Zero means still running, so the pid stays; an ended child or
                                   // an error (-1) drops it.
                                   return waitpid(pid, &status, WNOHANG) != 0;
                                 }),
                  children_.end());
}

}  // namespace device
