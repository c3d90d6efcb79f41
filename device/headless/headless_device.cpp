#include "device/headless/headless_device.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "device/cp1252.h"
#include "device/png.h"

namespace device {

namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
constexpr int kEnter = 13;
constexpr std::size_t kAudioChunkFrames = 4096;

bool sameNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return up(x) == up(y);
  });
}

Event mouseEvent(EventKind kind, Point p) {
  Event e;
  e.kind = kind;
  e.x = p.x;
  e.y = p.y;
  e.button = 1;
  return e;
}

}  // namespace

HeadlessDevice::HeadlessDevice() : HeadlessDevice(readDeviceEnv()) {}

HeadlessDevice::HeadlessDevice(const DeviceEnv& env, std::optional<std::string> scriptText,
                               std::unique_ptr<TitleRegistry> registry)
    : env_(env), registry_(std::move(registry)) {
  tracer_.open(env_.trace);
  tracer_.setBlt(env_.traceBlt);
  tracer_.setClock([this] { return static_cast<std::uint32_t>(elapsed_); });
  if (!registry_) registry_ = std::make_unique<TitleRegistry>();

  std::string text;
  if (scriptText) {
    text = std::move(*scriptText);
  } else if (!env_.script.empty()) {
    std::ifstream in(env_.script, std::ios::binary);
    if (in) {
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      tracer_.event("script.error", {{"file", env_.script}, {"reason", "cannot read"}});
    }
  }
  Script script = parseScript(text);
  for (const ScriptError& e : script.errors) {
    tracer_.event("script.error",
                  {{"line", std::to_string(e.line)}, {"text", e.text}, {"reason", e.reason}});
  }
  commands_ = std::move(script.commands);
}

HeadlessDevice::~HeadlessDevice() {
  shutdown();
}

// Windows ---------------------------------------------------------------------------------

HeadlessDevice::Window* HeadlessDevice::findWindow(WindowId id) {
  return windows_.find(id);
}

WindowId HeadlessDevice::createWindow(const WindowDesc& desc) {
  return windows_.add(desc, *registry_).id;
}

void HeadlessDevice::updateWindow(WindowId id, const WindowDesc& desc) {
  if (Window* w = windows_.find(id)) windows_.describe(*w, desc, *registry_);
}

void HeadlessDevice::raiseWindow(WindowId id) {
  windows_.raise(id);
}

void HeadlessDevice::destroyWindow(WindowId id) {
  windows_.remove(id, *registry_);
}

void HeadlessDevice::presentWindow(WindowId id, const std::uint32_t* pixels, int w, int h,
                                   int pitch) {
  Window* win = findWindow(id);
  if (win == nullptr || pixels == nullptr || w <= 0 || h <= 0 || pitch < w) return;
  win->pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    std::copy_n(pixels + static_cast<std::size_t>(y) * pitch, w,
                win->pixels.begin() + static_cast<std::ptrdiff_t>(y) * w);
  }
  win->w = w;
  win->h = h;
}

Presented HeadlessDevice::presentRegion(WindowId id, const std::uint32_t* pixels, int w, int h,
                                        int pitch, int x, int y, std::span<const Rect> parts) {
  Window* win = findWindow(id);
  if (win == nullptr) return Presented::Not;
  if (pixels == nullptr || w <= 0 || h <= 0 || pitch < w) return Presented::Shown;
  win->fitToRect();
  for (const Rect& part : parts) {
    const int x0 = std::max({0, x, part.x});
    const int x1 = std::min({win->w, x + w, part.x + part.w});
    const int y0 = std::max({0, y, part.y});
    const int y1 = std::min({win->h, y + h, part.y + part.h});
    if (x0 >= x1 || y0 >= y1) continue;
    const std::uint32_t* src = pixels + static_cast<std::size_t>(y0 - y) * pitch + (x0 - x);
    std::uint32_t* dst = win->pixels.data() + static_cast<std::size_t>(y0) * win->w + x0;
    if (x0 == 0 && x1 == win->w && pitch == win->w) {
      // Whole rows back to back: one large copy, which the C library does much faster than
      // many row-sized ones.
      std::memcpy(dst, src, static_cast<std::size_t>(y1 - y0) * win->w * sizeof(std::uint32_t));
      continue;
    }
    for (int row = y0; row < y1; ++row, src += pitch, dst += win->w)
      std::copy(src, src + (x1 - x0), dst);
  }
  return Presented::Shown;
}

bool HeadlessDevice::findWindowTitle(std::string_view title) {
  return registry_->find(title);
}

std::vector<WindowId> HeadlessDevice::windowOrder() const {
  std::vector<WindowId> ids;
  for (const Window& w : windows_) ids.push_back(w.id);
  return ids;
}

std::vector<std::uint32_t> HeadlessDevice::composite() const {
  const int sw = env_.screen.w;
  const int sh = env_.screen.h;
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(sw) * sh, kDesktopColour);
  for (const Window& win : windows_) {
    if (!win.desc.visible || win.pixels.empty()) continue;
    const Rect& r = win.desc.rect;
    const int w = std::min(win.w, r.w);
    const int h = std::min(win.h, r.h);
    const int x0 = std::max(0, -r.x);
    const int x1 = std::min(w, sw - r.x);
    if (x0 >= x1) continue;
    for (int y = std::max(0, -r.y); y < h && r.y + y < sh; ++y) {
      const std::uint32_t* src = win.pixels.data() + static_cast<std::size_t>(y) * win.w;
      std::copy(src + x0, src + x1,
                screen.begin() + static_cast<std::ptrdiff_t>(r.y + y) * sw + r.x + x0);
    }
  }
  return screen;
}

bool HeadlessDevice::writeSnapshot(const std::string& name) {
  if (host_ != nullptr) host_->repaint();
  const std::vector<std::uint32_t> screen = composite();
  const std::filesystem::path folder = env_.snapshots.empty() ? "." : env_.snapshots;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string file = sanitiseFileName(name) + ".png";
  if (!writePng((folder / file).string(), screen.data(), env_.screen.w, env_.screen.h,
                env_.screen.w)) {
    return false;
  }
  tracer_.event("snapshot", {{"file", file}});
  return true;
}

// Clock and input ---------------------------------------------------------------------------

std::uint32_t HeadlessDevice::ticks() {
  return static_cast<std::uint32_t>(env_.uptime + elapsed_);
}

void HeadlessDevice::advance(std::uint64_t ms) {
  elapsed_ += ms;
  if (audioOpen_) {
    audioMs_ += ms;
    pumpAudio();
  }
}

std::optional<Event> HeadlessDevice::waitEvent(std::uint32_t timeoutMs) {
  const std::uint64_t deadline = timeoutMs == kWaitForever ? kNever : elapsed_ + timeoutMs;
  for (;;) {
    if (auto e = pending_.pop([this](WindowId id) { return findWindow(id) != nullptr; })) {
      return e;
    }
    const bool scriptLeft = nextCommand_ < commands_.size();
    if (scriptLeft && commands_[nextCommand_].due <= elapsed_) {
      expand(commands_[nextCommand_++]);
      continue;
    }
    if (!timeLimitFired_ && elapsed_ >= env_.timeLimit) {
      fireTimeLimit();
      continue;
    }
    if (!scriptLeft && pressMessageBoxOk()) continue;

    std::uint64_t next = scriptLeft ? commands_[nextCommand_].due : kNever;
    if (!timeLimitFired_) next = std::min<std::uint64_t>(next, env_.timeLimit);
    if (next != kNever && next <= deadline) {
      advance(next - elapsed_);
      continue;
    }
    // Waiting for ever with nothing left to come returns at once rather than hang the run.
    if (deadline != kNever) advance(deadline - elapsed_);
    return std::nullopt;
  }
}

void HeadlessDevice::expand(const ScriptCommand& c) {
  switch (c.kind) {
    case CommandKind::Key:
      pending_.key(EventKind::KeyDown, c.vk);
      pending_.key(EventKind::KeyUp, c.vk);
      break;
    case CommandKind::KeyDown:
      pending_.key(EventKind::KeyDown, c.vk);
      break;
    case CommandKind::KeyUp:
      pending_.key(EventKind::KeyUp, c.vk);
      break;
    case CommandKind::Type:
      for (char ch : c.text) {
        const auto byte = static_cast<std::uint8_t>(ch);
        pending_.typed(virtualKeyForChar(byte), byte);
      }
      break;
    case CommandKind::MouseMove:
      pointer_ = {c.x, c.y};
      pending_.push_back(mouseEvent(EventKind::MouseMove, pointer_));
      break;
    case CommandKind::MouseDown:
      pending_.push_back(mouseEvent(EventKind::MouseDown, pointer_));
      break;
    case CommandKind::MouseUp:
      pending_.push_back(mouseEvent(EventKind::MouseUp, pointer_));
      break;
    case CommandKind::Click: {
      const auto at = host_ != nullptr ? host_->locate(c.form, c.control) : std::nullopt;
      if (!at) {
        scriptError(c, "cannot locate");
        break;
      }
      pointer_ = *at;
      pending_.push_back(mouseEvent(EventKind::MouseMove, pointer_));
      pending_.push_back(mouseEvent(EventKind::MouseDown, pointer_));
      pending_.push_back(mouseEvent(EventKind::MouseUp, pointer_));
      break;
    }
    case CommandKind::Close: {
      auto it = std::find_if(windows_.rbegin(), windows_.rend(),
                             [&](const Window& w) { return sameNoCase(w.desc.name, c.form); });
      if (it == windows_.rend()) {
        scriptError(c, "no such window");
        break;
      }
      Event e;
      e.kind = EventKind::Close;
      e.window = it->id;
      pending_.push_back(e);
      break;
    }
    case CommandKind::Snapshot:
      if (!writeSnapshot(c.text)) scriptError(c, "cannot write");
      break;
  }
}

void HeadlessDevice::scriptError(const ScriptCommand& c, const char* reason) {
  tracer_.event("script.error",
                {{"line", std::to_string(c.line)}, {"text", c.source}, {"reason", reason}});
}

void HeadlessDevice::fireTimeLimit() {
  timeLimitFired_ = true;
  pending_.closeAll(windows_);
}

bool HeadlessDevice::pressMessageBoxOk() {
  auto top = std::find_if(windows_.rbegin(), windows_.rend(),
                          [](const Window& w) { return w.desc.visible; });
  if (top == windows_.rend() || top->desc.kind != WindowKind::MessageBox) return false;
  // Once per box: a box that stays open is left to the time limit.
  if (!pressedBoxes_.insert(top->id).second) return false;
  const auto ok = host_ != nullptr ? host_->locate("msgbox", "OK") : std::nullopt;
  if (ok) {
    pointer_ = *ok;
    pending_.push_back(mouseEvent(EventKind::MouseMove, pointer_));
    pending_.push_back(mouseEvent(EventKind::MouseDown, pointer_));
    pending_.push_back(mouseEvent(EventKind::MouseUp, pointer_));
  } else {
    pending_.key(EventKind::KeyDown, kEnter);
    pending_.key(EventKind::KeyUp, kEnter);
  }
  return true;
}

// Audio ------------------------------------------------------------------------------------

bool HeadlessDevice::openAudio(const AudioSpec& spec, AudioPull pull) {
  if (env_.noAudio || !pull || spec.rate <= 0 || spec.channels < 1 || spec.channels > 8) {
    return false;
  }
  closeAudio();
  audioSpec_ = spec;
  audioPull_ = std::move(pull);
  audioMs_ = 0;
  audioFrames_ = 0;
  audioBuffer_.assign(kAudioChunkFrames * static_cast<std::size_t>(spec.channels), 0);
  if (!env_.audioOut.empty()) wave_.open(env_.audioOut, spec.rate, spec.channels);
  audioOpen_ = true;
  return true;
}

void HeadlessDevice::pumpAudio() {
  // Split so that a long run cannot overflow; the floor keeps the total exact.
  const auto rate = static_cast<std::uint64_t>(audioSpec_.rate);
  const std::uint64_t due = audioMs_ / 1000 * rate + audioMs_ % 1000 * rate / 1000;
  const auto channels = static_cast<std::size_t>(audioSpec_.channels);
  while (audioFrames_ < due) {
    const auto frames =
        static_cast<std::size_t>(std::min<std::uint64_t>(due - audioFrames_, kAudioChunkFrames));
    std::fill_n(audioBuffer_.begin(), frames * channels, std::int16_t{0});
    audioPull_(audioBuffer_.data(), frames);
    wave_.write(audioBuffer_.data(), frames * channels);
    audioFrames_ += frames;
  }
}

void HeadlessDevice::closeAudio() {
  if (!audioOpen_) return;
  audioOpen_ = false;
  wave_.close();
  audioPull_ = nullptr;
}

// The rest ---------------------------------------------------------------------------------

bool HeadlessDevice::startProgram(const std::string& program,
                                  const std::vector<std::string>& args) {
  std::string cmd = program;
  for (const std::string& a : args) cmd += " " + a;
  tracer_.event("shell", {{"cmd", cmd}});
  return true;
}

void HeadlessDevice::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  inputGrab_ = false;
  cursorVisible_ = true;
  closeAudio();
  registry_->removeAll();
}

}  // namespace device
