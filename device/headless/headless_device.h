// The headless device: a virtual clock, input from a script, a trace of what the platform was
// asked to do, snapshots of the screen and the mixed sound written to a wave file. Runs are
// deterministic: nothing here looks at real time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/env.h"
#include "device/event_queue.h"
#include "device/headless/script.h"
#include "device/headless/wave_writer.h"
#include "device/title_registry.h"
#include "device/window_stack.h"

namespace device {

inline constexpr std::uint32_t kDesktopColour = 0x008080;
inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

class HeadlessDevice : public Device {
 public:
  // Shaped by the process environment.
  HeadlessDevice();
  // scriptText, when given, stands in for the file GRIMSAVER_SCRIPT names; registry, when
  // given, replaces the per-user one.
  explicit HeadlessDevice(const DeviceEnv& env, std::optional<std::string> scriptText = {},
                          std::unique_ptr<TitleRegistry> registry = nullptr);
  ~HeadlessDevice() override;

  void setHost(Host* host) override { host_ = host; }
  Tracer& trace() override { return tracer_; }
  Size screenSize() override { return env_.screen; }

  WindowId createWindow(const WindowDesc& desc) override;
  void updateWindow(WindowId id, const WindowDesc& desc) override;
  void raiseWindow(WindowId id) override;
  void destroyWindow(WindowId id) override;
  void presentWindow(WindowId id, const std::uint32_t* pixels, int w, int h, int pitch) override;
  Presented presentRegion(WindowId id, const std::uint32_t* pixels, int w, int h, int pitch, int x,
                          int y, std::span<const Rect> parts) override;
  bool findWindowTitle(std::string_view title) override;

  void showCursor(bool visible) override { cursorVisible_ = visible; }
  void setInputGrab(bool grab) override { inputGrab_ = grab; }

  std::uint32_t ticks() override;
  void sleep(std::uint32_t ms) override { advance(ms); }
  std::optional<Event> waitEvent(std::uint32_t timeoutMs) override;
  void yieldPoll() override { advance(1); }

  bool openAudio(const AudioSpec& spec, AudioPull pull) override;
  void closeAudio() override;
  void lockAudio() override {}
  void unlockAudio() override {}

  bool startProgram(const std::string& program, const std::vector<std::string>& args) override;

  std::uint32_t platformId() override { return env_.platformId; }

  void shutdown() override;

  // What a test looks at.
  std::uint64_t elapsedMs() const { return elapsed_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool inputGrabbed() const { return inputGrab_; }
  Point pointer() const { return pointer_; }
  // Bottom to top.
  std::vector<WindowId> windowOrder() const;
  // The screen as the user sees it, screenSize() pixels, row after row.
  std::vector<std::uint32_t> composite() const;
  // Repaints through the host and writes <folder>/<name>.png.
  bool writeSnapshot(const std::string& name);

 private:
  using Window = WindowRecord;

  Window* findWindow(WindowId id);
  void advance(std::uint64_t ms);
  void pumpAudio();
  void expand(const ScriptCommand& c);
  void scriptError(const ScriptCommand& c, const char* reason);
  bool pressMessageBoxOk();
  void fireTimeLimit();

  DeviceEnv env_;
  Tracer tracer_;
  Host* host_ = nullptr;
  std::unique_ptr<TitleRegistry> registry_;

  std::uint64_t elapsed_ = 0;

  std::vector<ScriptCommand> commands_;
  std::size_t nextCommand_ = 0;
  EventQueue pending_;
  Point pointer_;
  bool timeLimitFired_ = false;
  std::set<WindowId> pressedBoxes_;

  WindowStack<Window> windows_;

  bool cursorVisible_ = true;
  bool inputGrab_ = false;

  bool audioOpen_ = false;
  AudioSpec audioSpec_;
  AudioPull audioPull_;
  std::uint64_t audioMs_ = 0;
  std::uint64_t audioFrames_ = 0;
  std::vector<std::int16_t> audioBuffer_;
  WaveWriter wave_;

  bool shutDown_ = false;
};

}  // namespace device
