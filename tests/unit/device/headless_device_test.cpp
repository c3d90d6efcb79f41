/*
 * Drives a HeadlessDevice through scripts and direct calls, and compares its events, clock, trace,
 * snapshots and audio with exact expected values. Time is simulated: it moves only when a test
 * sleeps, waits or yields, so results do not depend on the machine's speed. The fixture builds
 * each device from env, a script text and a registry in a temporary directory, with a FakeHost
 * answering where controls are. Tests therefore fill in env before making the device, then pump
 * events and read back the files it wrote.
 */
#include "device/headless/headless_device.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <map>
#include <sstream>

#include "temp_dir.h"

namespace device {
namespace {

// Stands in for the program behind the device. Tests fill places with control positions keyed
// "form.control", and may change them while a script runs; a control without an entry cannot be
// located.
class FakeHost : public Host {
 public:
  std::optional<Point> locate(std::string_view form, std::string_view control) override {
    auto it = places.find(std::string(form) + "." + std::string(control));
    if (it == places.end()) return std::nullopt;
    return it->second;
  }
  void repaint() override {
    ++repaints;
    // An empty std::function throws when called, and most tests leave this one unset.
    if (onRepaint) onRepaint();
  }

  std::map<std::string, Point> places;
  int repaints = 0;
  std::function<void()> onRepaint;
};

// An event as a short text, so a sequence reads as one line.
std::string show(const std::optional<Event>& e) {
  if (!e) return "none";
  std::ostringstream s;
  switch (e->kind) {
    case EventKind::KeyDown:
      s << "down " << e->vk;
      break;
    case EventKind::KeyUp:
      s << "up " << e->vk;
      break;
    case EventKind::Char:
      s << "char " << int{e->ch};
      break;
    case EventKind::MouseMove:
      s << "move " << e->x << "," << e->y;
      break;
    case EventKind::MouseDown:
      s << "press " << e->x << "," << e->y << " " << e->button;
      break;
    case EventKind::MouseUp:
      s << "release " << e->x << "," << e->y << " " << e->button;
      break;
    case EventKind::Close:
      s << "close " << e->window;
      break;
    case EventKind::Moved:
      s << "moved " << e->window << " " << e->x << "," << e->y;
      break;
  }
  return s.str();
}

class HeadlessDeviceTest : public ::testing::Test {
 protected:
  // Passes the script as text, so env.script plays no part here. The host is a fixture member and
  // outlives the returned device, which is local to the test.
  std::unique_ptr<HeadlessDevice> make(const std::string& script) {
    env.trace = dir.file("trace.txt");
    auto dev = std::make_unique<HeadlessDevice>(
        env, script, std::make_unique<TitleRegistry>(dir.file("windows"), ::getpid()));
    dev->setHost(&host);
    return dev;
  }
  // Every event until none is due within timeout.
  static std::vector<std::string> drain(HeadlessDevice& dev, std::uint32_t timeout = 0) {
    std::vector<std::string> out;
    // The timeout applies to each wait anew, so the clock can move by more than one timeout in
    // total, and the last, empty wait uses up its full length. With 0 the clock stands still and
    // only input already due comes out.
    for (auto e = dev.waitEvent(timeout); e; e = dev.waitEvent(timeout)) out.push_back(show(e));
    return out;
  }
  // Several tests read this while the device still exists, so trace lines must reach the file as
  // they are written, not when the device closes.
  std::string traceText() const { return testing::readFile(dir.file("trace.txt")); }
  static WindowDesc desc(const char* name, const char* title, WindowKind kind = WindowKind::Form,
                         Rect rect = {0, 0, 10, 10}) {
    WindowDesc d;
    d.name = name;
    d.title = title;
    d.kind = kind;
    d.rect = rect;
    d.visible = true;
    return d;
  }

  testing::TempDir dir;
  DeviceEnv env;
  FakeHost host;
};

using Events = std::vector<std::string>;

TEST_F(HeadlessDeviceTest, DueInputComesAtOnceAndWaitsJumpTheClock) {
  // "at" sets an absolute time and "wait" adds to the one before it, so the mouse move is due at
  // 100 + 50 = 150.
  auto dev = make("key A\nat 100\nkey B\nwait 50\nmousemove 5 6\n");
  EXPECT_EQ(show(dev->waitEvent(1000)), "down 65");
  EXPECT_EQ(dev->elapsedMs(), 0u);
  EXPECT_EQ(show(dev->pollEvent()), "up 65");
  // Nothing due within the time-out: the whole time-out passes.
  EXPECT_EQ(show(dev->waitEvent(40)), "none");
  EXPECT_EQ(dev->elapsedMs(), 40u);
  // Due within it: the clock moves to the command, no further.
  EXPECT_EQ(show(dev->waitEvent(1000)), "down 66");
  EXPECT_EQ(dev->elapsedMs(), 100u);
  EXPECT_EQ(show(dev->pollEvent()), "up 66");
  EXPECT_EQ(show(dev->pollEvent()), "none");
  EXPECT_EQ(dev->elapsedMs(), 100u);
  // A sleep past a due time leaves the input waiting for the next pump.
  dev->sleep(70);
  EXPECT_EQ(show(dev->pollEvent()), "move 5,6");
  EXPECT_EQ(dev->elapsedMs(), 170u);
  // A yield costs one simulated millisecond; a loop that only polls and yields still gets time to
  // pass.
  dev->yieldPoll();
  EXPECT_EQ(dev->elapsedMs(), 171u);
}

TEST_F(HeadlessDeviceTest, TicksStartAtTheUptimeAndWrap) {
  env.uptime = 4294967290u;
  auto dev = make("");
  EXPECT_EQ(dev->ticks(), 4294967290u);
  // Ten past 4294967290 is 4294967300, which less 2^32 leaves 4.
  dev->sleep(10);
  EXPECT_EQ(dev->ticks(), 4u);
}

TEST_F(HeadlessDeviceTest, TimeLimitClosesEveryWindowOnceTopFirst) {
  env.timeLimit = 5000;
  auto dev = make("at 1000\nkey ESC\n");
  const WindowId a = dev->createWindow(desc("frmA", "A"));
  const WindowId b = dev->createWindow(desc("frmB", "B"));
  const WindowId c = dev->createWindow(desc("frmC", ""));
  dev->raiseWindow(a);  // order now b, c, a
  EXPECT_EQ(dev->windowOrder(), (std::vector<WindowId>{b, c, a}));

  // Waiting for ever jumps to the next command, then to the limit.
  EXPECT_EQ(show(dev->waitEvent(kWaitForever)), "down 27");
  EXPECT_EQ(dev->elapsedMs(), 1000u);
  EXPECT_EQ(show(dev->pollEvent()), "char 27");
  EXPECT_EQ(show(dev->pollEvent()), "up 27");
  EXPECT_EQ(show(dev->waitEvent(kWaitForever)), "close " + std::to_string(a));
  EXPECT_EQ(dev->elapsedMs(), 5000u);
  dev->destroyWindow(c);  // gone before its turn: skipped
  // The closes were queued top first as a, c, b. With c destroyed, b follows a directly.
  EXPECT_EQ(drain(*dev), (Events{"close " + std::to_string(b)}));
  // The limit fires only once: b still exists, yet the clock runs on from 5000 to 65000 without a
  // second close.
  EXPECT_EQ(show(dev->waitEvent(60000)), "none");
  EXPECT_EQ(dev->elapsedMs(), 65000u);
  // Nothing is left to come: a wait for ever returns instead of hanging.
  EXPECT_EQ(show(dev->waitEvent(kWaitForever)), "none");
}

TEST_F(HeadlessDeviceTest, TimeLimitReachedBySleeping) {
  env.timeLimit = 300;
  auto dev = make("");
  const WindowId a = dev->createWindow(desc("frmA", "A"));
  EXPECT_EQ(show(dev->pollEvent()), "none");
  // Reaching the limit exactly is enough. The close waits in the device until the next pump, since
  // sleep itself returns no events.
  dev->sleep(300);
  EXPECT_EQ(drain(*dev), (Events{"close " + std::to_string(a)}));
}

TEST_F(HeadlessDeviceTest, PressesOkOfAMessageBoxWhenTheScriptIsUsedUp) {
  host.places["msgbox.OK"] = {300, 200};
  auto dev = make("key A\nat 50\nkey B\n");
  dev->createWindow(desc("frmSetup", "Setup"));
  const WindowId box = dev->createWindow(desc("msgbox", "Grim", WindowKind::MessageBox));
  // Script input still to come: the box waits for it.
  EXPECT_EQ(drain(*dev), (Events{"down 65", "up 65"}));
  EXPECT_EQ(dev->elapsedMs(), 0u);
  // B comes at 50 and uses up the script, and only then is OK pressed, as a move, a press and a
  // release at the place the host gives. The last wait finds nothing and ends the drain.
  EXPECT_EQ(drain(*dev, 100),
            (Events{"down 66", "up 66", "move 300,200", "press 300,200 1", "release 300,200 1"}));
  EXPECT_EQ(dev->pointer().x, 300);
  // Once per box.
  EXPECT_EQ(show(dev->waitEvent(100)), "none");
  dev->destroyWindow(box);

  // Where OK cannot be found, ENTER does it.
  host.places.clear();
  // A new box gets its own press, although the one before it was already answered.
  dev->createWindow(desc("msgbox", "Other", WindowKind::MessageBox));
  EXPECT_EQ(drain(*dev), (Events{"down 13", "char 13", "up 13"}));
}

TEST_F(HeadlessDeviceTest, HiddenMessageBoxOrFormOnTopIsNotPressed) {
  host.places["msgbox.OK"] = {1, 1};
  auto dev = make("");
  dev->createWindow(desc("msgbox", "Box", WindowKind::MessageBox));
  WindowDesc form = desc("frmSetup", "Setup");
  const WindowId f = dev->createWindow(form);
  // The form was created later and lies above the box, so the box is left alone even with no
  // script to wait for.
  EXPECT_EQ(show(dev->pollEvent()), "none");
  form.visible = false;
  dev->updateWindow(f, form);
  // Hidden windows do not count when the top one is looked for, so the box is now on top and gets
  // its press.
  EXPECT_EQ(show(dev->pollEvent()), "move 1,1");
}

TEST_F(HeadlessDeviceTest, ClickIsResolvedWhenDelivered) {
  auto dev = make(
      "click frmSetup.cmdOK\n"
      "click frmSetup.cmdGone\n"
      "mousedown\n"
      "mouseup\n"
      "at 10\n"
      "click frmSetup.cmdOK\n");
  host.places["frmSetup.cmdOK"] = {40, 50};
  // The click on cmdGone yields no events, only a trace line, and the script goes on. The bare
  // mousedown and mouseup carry no position and use 40,50, where the first click left the pointer.
  EXPECT_EQ(drain(*dev), (Events{"move 40,50", "press 40,50 1", "release 40,50 1", "press 40,50 1",
                                 "release 40,50 1"}));
  host.places["frmSetup.cmdOK"] = {41, 51};  // the form moved before the second click
  EXPECT_EQ(drain(*dev, 10), (Events{"move 41,51", "press 41,51 1", "release 41,51 1"}));
  EXPECT_NE(traceText().find("0 script.error line=2 text=\"click frmSetup.cmdGone\" "
                             "reason=\"cannot locate\"\n"),
            std::string::npos)
      << traceText();
}

TEST_F(HeadlessDeviceTest, CloseAsksTheNamedWindow) {
  auto dev = make("close FRMBITMAP\nclose frmNone\nkey A\n");
  dev->createWindow(desc("frmSetup", "Setup"));
  const WindowId bmp = dev->createWindow(desc("frmBitmap", "Bitmap"));
  dev->raiseWindow(1);
  // The window is found by its name without regard to case, and a name that matches no window is
  // traced and skipped.
  EXPECT_EQ(drain(*dev), (Events{"close " + std::to_string(bmp), "down 65", "up 65"}));
  EXPECT_NE(traceText().find("script.error line=2 text=\"close frmNone\""), std::string::npos);
}

TEST_F(HeadlessDeviceTest, TypeSendsKeyCharKeyPerCharacter) {
  auto dev = make("type a B\xC3\xA9\n");
  // Key codes ignore case, so a and A would both be 65, and only the character tells them apart;
  // no Shift is sent. The two UTF-8 bytes of the last letter become the single character 233,
  // under key code 231, Windows' VK_PACKET.
  EXPECT_EQ(drain(*dev), (Events{"down 65", "char 97", "up 65", "down 32", "char 32", "up 32",
                                 "down 66", "char 66", "up 66", "down 231", "char 233", "up 231"}));
}

TEST_F(HeadlessDeviceTest, BadScriptLinesAreTracedAtStart) {
  auto dev = make("key A\nfly away\n");
  // The whole script is parsed when the device is made, so the error is in the trace before any
  // event is asked for. The good lines around it still play.
  EXPECT_EQ(traceText(), "0 script.error line=2 text=\"fly away\" reason=\"unknown command\"\n");
  EXPECT_EQ(drain(*dev), (Events{"down 65", "up 65"}));
}

TEST_F(HeadlessDeviceTest, UnreadableScriptFileMeansNoInput) {
  env.script = dir.file("missing.txt");
  env.trace = dir.file("trace.txt");
  // Passing nullopt instead of a script text makes the device read the file named in env.script,
  // which is why make() is not used.
  HeadlessDevice dev(env, std::nullopt,
                     std::make_unique<TitleRegistry>(dir.file("windows"), ::getpid()));
  EXPECT_EQ(show(dev.pollEvent()), "none");
  EXPECT_NE(traceText().find("script.error file="), std::string::npos);
}

TEST_F(HeadlessDeviceTest, ScriptFileIsRead) {
  const std::string path = dir.file("s.txt");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // device opens the file.
  std::ofstream(path) << "key 0\n";
  env.script = path;
  HeadlessDevice dev(env, std::nullopt,
                     std::make_unique<TitleRegistry>(dir.file("windows"), ::getpid()));
  EXPECT_EQ(show(dev.pollEvent()), "down 48");
}

TEST_F(HeadlessDeviceTest, SnapshotCompositesVisibleWindowsOverTheDesktop) {
  env.screen = {8, 6};
  env.snapshots = dir.file("shots");
  auto dev = make("at 20\nsnapshot ../final\nkey A\n");
  const WindowId low = dev->createWindow(desc("frmLow", "", WindowKind::Form, {1, 1, 4, 3}));
  // Reaches past the 8 by 6 screen: only its top left 2 by 2 pixels, from 6,4 to 7,5, may show.
  const WindowId high = dev->createWindow(desc("frmHigh", "", WindowKind::Form, {6, 4, 4, 4}));
  WindowDesc hidden = desc("frmHidden", "", WindowKind::Form, {0, 0, 8, 6});
  hidden.visible = false;
  const WindowId off = dev->createWindow(hidden);
  // Taking a snapshot first asks the host to repaint, and the windows hand over their pixels then.
  // The buffers are gone when this returns, yet composite() below still shows them, so the device
  // must not keep pointers to them.
  host.onRepaint = [&] {
    const std::vector<std::uint32_t> a(4 * 3, 0xAAAAAA), b(4 * 4, 0xBBBBBB), c(8 * 6, 0xCCCCCC);
    dev->presentWindow(low, a.data(), 4, 3, 4);
    dev->presentWindow(high, b.data(), 4, 4, 4);
    dev->presentWindow(off, c.data(), 8, 6, 8);
  };
  // The snapshot is taken when due, before the input after it.
  EXPECT_EQ(show(dev->waitEvent(100)), "down 65");
  EXPECT_EQ(host.repaints, 1);

  const std::vector<std::uint32_t> screen = dev->composite();
  std::string rows;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t p = screen[y * 8 + x];
      rows += p == kDesktopColour ? '.' : p == 0xAAAAAA ? 'a' : p == 0xBBBBBB ? 'b' : '?';
    }
    rows += '\n';
  }
  EXPECT_EQ(rows,
            "........\n"
            ".aaaa...\n"
            ".aaaa...\n"
            ".aaaa...\n"
            "......bb\n"
            "......bb\n");

  // The script asked for "../final". The leading dot and the slash become underscores, which keeps
  // the file inside the snapshot directory.
  const std::string png = testing::readFile(dir.file("shots/_._final.png"));
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // A PNG starts with an 8-byte signature, then the length and name of IHDR, 4 bytes each. Width
  // and height follow as big-endian 32-bit numbers at 16 and 20, so their low bytes are at 19 and
  // 23.
  EXPECT_EQ(png[19], 8);  // IHDR width, low byte
  EXPECT_EQ(png[23], 6);  // height
  EXPECT_NE(traceText().find("20 snapshot file=_._final.png\n"), std::string::npos);
}

TEST_F(HeadlessDeviceTest, WindowsWithTitlesAreRegisteredWhileTheyExist) {
  auto dev = make("");
  // Plays another run of the program: the same directory, but a different process id from the
  // device's own registry.
  TitleRegistry elsewhere(dir.file("windows"), static_cast<long>(::getppid()));
  const WindowId a = dev->createWindow(desc("frmA", "Grim Saver"));
  dev->createWindow(desc("frmB", ""));
  elsewhere.add(1, "Other Run");
  EXPECT_TRUE(dev->findWindowTitle("grim saver"));
  EXPECT_TRUE(dev->findWindowTitle("OTHER RUN"));
  // An empty title never matches, although frmB has one.
  EXPECT_FALSE(dev->findWindowTitle(""));
  EXPECT_TRUE(elsewhere.find("Grim Saver"));

  dev->updateWindow(a, desc("frmA", "Renamed"));
  // A new title replaces the old one in the registry instead of joining it.
  EXPECT_FALSE(elsewhere.find("Grim Saver"));
  EXPECT_TRUE(elsewhere.find("Renamed"));
  dev->destroyWindow(a);
  EXPECT_FALSE(elsewhere.find("Renamed"));

  dev->createWindow(desc("frmC", "Last"));
  EXPECT_TRUE(elsewhere.find("Last"));
  dev->shutdown();
  EXPECT_FALSE(elsewhere.find("Last"));
}

TEST_F(HeadlessDeviceTest, AudioPullsExactlyTheElapsedFrames) {
  env.audioOut = dir.file("out.wav");
  auto dev = make("at 777\nkey A\n");
  std::uint64_t pulled = 0;
  std::int16_t next = 0;
  AudioSpec spec{22050, 1};
  ASSERT_TRUE(dev->openAudio(spec, [&](std::int16_t* out, std::size_t frames) {
    pulled += frames;
    for (std::size_t i = 0; i < frames; ++i) out[i] = next++;
  }));
  std::uint64_t ms = 0;
  for (std::uint32_t step : {1u, 3u, 7u, 13u, 29u, 1u, 1u, 997u, 45u}) {
    dev->sleep(step);
    ms += step;
    // The total is rounded down from all the time so far, not step by step. After 1, 3, 7 and 13
    // ms it must be 24 * 22050 / 1000 = 529 frames, where rounding each step would give 22 + 66 +
    // 154 + 286 = 528 and the sound would slowly fall behind.
    EXPECT_EQ(pulled, ms * 22050 / 1000) << ms;
  }
  dev->yieldPoll();
  EXPECT_EQ(show(dev->waitEvent(kWaitForever)), "down 65");  // no jump: 777 already passed
  // Accounts for the yieldPoll above; the waits that return an event already due take no time.
  ms += 1;
  EXPECT_EQ(show(dev->waitEvent(3)), "up 65");
  EXPECT_EQ(show(dev->waitEvent(3)), "none");
  ms += 3;
  EXPECT_EQ(pulled, ms * 22050 / 1000);
  dev->shutdown();
  dev->shutdown();  // twice is harmless

  const std::string wav = testing::readFile(env.audioOut);
  // A 44-byte header, then two bytes for each frame of 16-bit mono.
  ASSERT_EQ(wav.size(), 44 + pulled * 2);
  // Reads a little-endian number from the header. Each byte is made unsigned first, because a
  // plain char above 127 may be negative.
  auto le32 = [&](std::size_t at) {
    return std::uint32_t{static_cast<std::uint8_t>(wav[at])} |
           std::uint32_t{static_cast<std::uint8_t>(wav[at + 1])} << 8 |
           std::uint32_t{static_cast<std::uint8_t>(wav[at + 2])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(wav[at + 3])} << 24;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(4), 36 + pulled * 2);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(24), 22050u);
  // Bytes per second: 22050 frames of one 2-byte sample.
  EXPECT_EQ(le32(28), 44100u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(le32(40), pulled * 2);
  // The samples, in the order pulled: 0, 1, 2 ...
  EXPECT_EQ(static_cast<std::uint8_t>(wav[44 + 2 * 300]), 300 & 0xFF);
  // Sample 300 is 0x012C, stored low byte first, so 0x2C comes before 0x01.
  EXPECT_EQ(static_cast<std::uint8_t>(wav[45 + 2 * 300]), 300 >> 8);
}

TEST_F(HeadlessDeviceTest, AudioCountsFromItsOpeningAndStopsAtClose) {
  auto dev = make("");
  dev->sleep(123);
  std::uint64_t pulled = 0;
  ASSERT_TRUE(dev->openAudio({44100, 2}, [&](std::int16_t*, std::size_t n) { pulled += n; }));
  dev->sleep(10);
  // The 123 ms before opening are not made up for: 10 ms at 44100 is 441. Frames are counted, so
  // the second channel does not double it.
  EXPECT_EQ(pulled, 441u);
  dev->closeAudio();
  dev->sleep(10);
  EXPECT_EQ(pulled, 441u);
}

TEST_F(HeadlessDeviceTest, NoAudioDeviceWhenAskedOrSpecIsBad) {
  auto pull = [](std::int16_t*, std::size_t) {};
  {
    auto dev = make("");
    EXPECT_FALSE(dev->openAudio({0, 2}, pull));
    EXPECT_FALSE(dev->openAudio({44100, 0}, pull));
  }
  // Must be set before the next device is made. The first one is gone by then, as both write the
  // same trace file.
  env.noAudio = true;
  auto dev = make("");
  EXPECT_FALSE(dev->openAudio({44100, 2}, pull));
}

TEST_F(HeadlessDeviceTest, ShellIsTracedAndPlatformAnswersFromTheEnvironment) {
  env.platformId = 2;
  auto dev = make("");
  dev->sleep(5);
  EXPECT_TRUE(dev->startProgram("xdg-open", {"/usr/share/grimsaver/read me.txt"}));
  // The trace joins program and arguments with single spaces and does not quote a space inside an
  // argument.
  EXPECT_EQ(traceText(), "5 shell cmd=\"xdg-open /usr/share/grimsaver/read me.txt\"\n");
  EXPECT_EQ(dev->platformId(), 2u);
  EXPECT_EQ(dev->screenSize().w, 800);
}

TEST_F(HeadlessDeviceTest, ShutdownReleasesGrabAndShowsCursor) {
  auto dev = make("");
  dev->showCursor(false);
  dev->setInputGrab(true);
  EXPECT_FALSE(dev->cursorVisible());
  EXPECT_TRUE(dev->inputGrabbed());
  // Shutdown undoes both settings even if the caller never did, so neither outlasts the device's
  // use.
  dev->shutdown();
  EXPECT_TRUE(dev->cursorVisible());
  EXPECT_FALSE(dev->inputGrabbed());
  EXPECT_EQ(traceText(), "");  // the caller traces the cursor, not the device
}

}  // namespace
}  // namespace device
