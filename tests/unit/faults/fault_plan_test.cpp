// The fault plan: what GRIMSAVER_FAULT accepts and refuses, how calls are counted, and that
// every kit method named in it fails, at its start, on its counted call.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "device/faults.h"
#include "kit/ddraw/ddraw.h"
#include "kit/dsound/dsound.h"
#include "runtime/error.h"
#include "tests/support/private_folder.h"
#include "tests/support/run_time_error.h"
#include "tests/unit/dsound/fake_device.h"
#include "tests/unit/dsound/wave_builder.h"

namespace {

using device::FaultItem;
using device::FaultPlan;
using testsupport::errorOf;

// Flattens items to text such as "Blt@3=7;", so that one comparison covers call, count, code and
// order, and a failure prints both lists readably.
std::string describe(const std::vector<FaultItem>& items) {
  std::string s;
  for (const auto& f : items)
    s += f.call + "@" + std::to_string(f.n) + "=" + std::to_string(f.code) + ";";
  return s;
}

// The short forms lost@N and busy@N mean the Nth copy to the screen and are stored under "primary"
// with their fixed codes. Blanks around items are trimmed and empty items dropped. Codes may be
// names, decimal or hexadecimal; values above the signed range keep their 32 bits, so 4294967295
// is stored as -1.
TEST(FaultPlanGrammar, ReadsEveryForm) {
  // DDERR_GENERIC and E_FAIL are two names for this one value, so the cases use it for both.
  constexpr std::int32_t kGeneric = static_cast<std::int32_t>(0x80004005u);
  struct Case {
    const char* text;
    std::vector<FaultItem> want;
  } cases[] = {
      {"", {}},
      {",, ,", {}},
      {"lost@1", {{"primary", 1, device::kSurfaceLost}}},
      {"busy@3,lost@7",
       {{"primary", 3, device::kSurfaceBusy}, {"primary", 7, device::kSurfaceLost}}},
      {" lost@2 ,\tbusy@4 ",
       {{"primary", 2, device::kSurfaceLost}, {"primary", 4, device::kSurfaceBusy}}},
      {"primary@5=DDERR_GENERIC", {{"primary", 5, kGeneric}}},
      {"Blt@12=DDERR_SURFACELOST", {{"Blt", 12, device::kSurfaceLost}}},
      {"DirectSoundCreate@1=DSERR_NODRIVER", {{"DirectSoundCreate", 1, -2005401480}}},
      {"Play@2=0x88780096", {{"Play", 2, -2005401450}}},
      {"Play@2=0X88780096", {{"Play", 2, -2005401450}}},
      {"CreateSurface@1=7", {{"CreateSurface", 1, 7}}},
      {"CreateSurface@1=367", {{"CreateSurface", 1, 367}}},
      {"SetVolume@1=-2147024809", {{"SetVolume", 1, -2147024809}}},
      {"Restore@4294967295=0xFFFFFFFF", {{"Restore", 4294967295u, -1}}},
      {"GetStatus@1=4294967295", {{"GetStatus", 1, -1}}},
      {"SetPan@1=-2147483648", {{"SetPan", 1, INT32_MIN}}},
      // The first item for a call and count wins, as it always did for lost and busy.
      {"lost@2,busy@2", {{"primary", 2, device::kSurfaceLost}}},
      {"Blt@3=E_FAIL,Blt@3=E_INVALIDARG", {{"Blt", 3, kGeneric}}},
      // A copy to the screen is a Blt as well: the two counts are separate items.
      {"Blt@1=E_FAIL,primary@1=E_INVALIDARG",
       {{"Blt", 1, kGeneric}, {"primary", 1, static_cast<std::int32_t>(0x80070057u)}}},
  };
  for (const auto& c : cases) {
    const FaultPlan plan = FaultPlan::parse(c.text);
    EXPECT_EQ(describe(plan.items()), describe(c.want)) << c.text;
  }
}

// The whole text is refused if one item is bad, and the message quotes that item without its
// surrounding blanks. Names of calls and results are matched by case, counts run from 1 to
// 4294967295, and a code must fit 32 bits, signed or unsigned: 4294967296 and -2147483649 are each
// one step too far.
TEST(FaultPlanGrammar, RefusesWhatItCannotReadNamingTheItem) {
  struct Case {
    const char* text;
    const char* item;
    const char* why;
  } cases[] = {
      {"lost", "lost", "expected CALL@N=CODE"},
      {"@3=E_FAIL", "@3=E_FAIL", "expected CALL@N=CODE"},
      {"lost@0", "lost@0", "whole number from 1"},
      {"lost@", "lost@", "whole number from 1"},
      {"lost@x", "lost@x", "whole number from 1"},
      {"lost@-1", "lost@-1", "whole number from 1"},
      {"lost@4294967296", "lost@4294967296", "whole number from 1"},
      {"lost@1=E_FAIL", "lost@1=E_FAIL", "take no code"},
      {"gone@2=E_FAIL", "gone@2=E_FAIL", "no kit method \"gone\""},
      {"blt@1=E_FAIL", "blt@1=E_FAIL", "no kit method \"blt\""},
      {"ClipWindow@1=E_FAIL", "ClipWindow@1=E_FAIL", "no kit method"},
      {"Blt@1", "Blt@1", "no result code"},
      {"Blt@1=", "Blt@1=", "no result \"\""},
      {"Blt@1=E_FAILED", "Blt@1=E_FAILED", "no result \"E_FAILED\""},
      {"Blt@1=dderr_generic", "Blt@1=dderr_generic", "no result"},
      {"Blt@1=0", "Blt@1=0", "0 is success"},
      {"Blt@1=0x0", "Blt@1=0x0", "0 is success"},
      {"Blt@1=0x", "Blt@1=0x", "no result"},
      {"Blt@1=0x1FFFFFFFF", "Blt@1=0x1FFFFFFFF", "no result"},
      {"Blt@1=4294967296", "Blt@1=4294967296", "no result"},
      {"Blt@1=-2147483649", "Blt@1=-2147483649", "no result"},
      {"Blt@1=--5", "Blt@1=--5", "no result"},
      {"Blt@1=5x", "Blt@1=5x", "no result"},
      {"Blt@x=E_FAIL", "Blt@x=E_FAIL", "whole number from 1"},
      {"Blt@0=E_FAIL", "Blt@0=E_FAIL", "whole number from 1"},
      // Good items before a bad one do not save the plan.
      {"lost@1, Blt@2=nope ,busy@3", "Blt@2=nope", "no result \"nope\""},
  };
  for (const auto& c : cases) {
    try {
      FaultPlan::parse(c.text);
      // Records the failure and goes on, so one accepted text does not hide the cases after it.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const device::BadEnvironment& e) {
      const std::string what = e.what();
      // The message must start with the variable's name and the item; the reason may stand
      // anywhere after.
      EXPECT_EQ(what.rfind("GRIMSAVER_FAULT: cannot read \"" + std::string(c.item) + "\"", 0), 0u)
          << what;
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
    }
  }
}

// Each name the plan takes stands for the kit's own constant.
TEST(FaultPlanGrammar, ResultNamesAreTheKitsCodes) {
  namespace dd = kit::ddraw;
  namespace ds = kit::dsound;
  // The expected values come from the kits' headers rather than from numbers repeated here, so a
  // name that drifts from its kit's constant in the device's parser is caught.
  const std::map<std::string, std::int32_t> kit = {
      {"DDERR_SURFACELOST", dd::DDERR_SURFACELOST},
      {"DDERR_SURFACEBUSY", dd::DDERR_SURFACEBUSY},
      {"DDERR_GENERIC", dd::DDERR_GENERIC},
      {"DDERR_INVALIDPARAMS", dd::DDERR_INVALIDPARAMS},
      {"DDERR_OUTOFMEMORY", dd::DDERR_OUTOFMEMORY},
      {"DDERR_NODIRECTDRAWHW", dd::DDERR_NODIRECTDRAWHW},
      {"DSERR_NODRIVER", ds::DSERR_NODRIVER},
      {"DSERR_BUFFERLOST", ds::DSERR_BUFFERLOST},
      {"DSERR_INVALIDPARAM", ds::DSERR_INVALIDPARAM},
      {"E_OUTOFMEMORY", ds::E_OUTOFMEMORY},
      {"E_INVALIDARG", ds::E_INVALIDARG},
      {"E_FAIL", ds::E_FAIL},
  };
  for (const auto& [name, code] : kit) EXPECT_EQ(device::parseResultCode(name), code) << name;
  EXPECT_EQ(device::kSurfaceLost, dd::DDERR_SURFACELOST);
  EXPECT_EQ(device::kSurfaceBusy, dd::DDERR_SURFACEBUSY);
}

// take() counts a call under its name and returns the code planned for that count, or 0 to let the
// call go ahead. Calls to Play and GetStatus in between must not move Blt's count, so Blt fails on
// its own second and fourth calls.
TEST(FaultPlanCounting, EachMethodCountsItsOwnCallsFromOne) {
  FaultPlan plan = FaultPlan::parse("Blt@2=E_FAIL,Blt@4=DDERR_SURFACEBUSY,Play@1=7,primary@3=9");
  std::vector<std::int32_t> blt, play, other;
  for (int i = 0; i < 5; ++i) {
    blt.push_back(plan.take("Blt"));
    play.push_back(plan.take("Play"));
    other.push_back(plan.take("GetStatus"));
  }
  EXPECT_EQ(blt, (std::vector<std::int32_t>{0, static_cast<std::int32_t>(0x80004005u), 0,
                                            device::kSurfaceBusy, 0}));
  EXPECT_EQ(play, (std::vector<std::int32_t>{7, 0, 0, 0, 0}));
  EXPECT_EQ(other, (std::vector<std::int32_t>(5, 0)));
  // Copies to the screen are counted by the kit; the plan only answers for the nth.
  EXPECT_EQ(plan.primaryCopy(2), 0);
  // Asked twice on purpose: primaryCopy answers for the number it is given and keeps no count, so
  // the same question gets the same answer.
  EXPECT_EQ(plan.primaryCopy(3), 9);
  EXPECT_EQ(plan.primaryCopy(3), 9);
  EXPECT_EQ(FaultPlan().take("Blt"), 0);
}

// ---- the kit ----------------------------------------------------------------------------------

// A small screen over the fake device, sharing its plan as the program's screen does.
class Screen : public kit::ddraw::DisplayPort {
 public:
  explicit Screen(device::Device& dev) : dev_(dev) {}
  device::Size screenSize() override { return {16, 12}; }
  std::optional<device::Rect> clientRect(std::int32_t) override {
    return device::Rect{0, 0, 16, 12};
  }
  // A pointer to the device's own plan, not a copy: the plan is set after this screen is built,
  // and the kit must see the new one and share its counts with the sound calls.
  device::FaultPlan* faults() override { return &dev_.faults(); }
  // Counts the copies that reach the screen and ignores the pixels, which is enough to show that a
  // failed one never got this far.
  void present(const std::uint32_t*, int, int, int, const device::Rect&) override { ++presents; }
  int presents = 0;

 private:
  device::Device& dev_;
};

// Both kits on one fake device, with an object of every kind made before the plan is set.
struct Kits {
  // The setup itself calls methods that a plan can name, such as CreateSurface. It runs under the
  // device's initial plan, so none of these calls uses up a count of the plan a test sets later.
  Kits() {
    using namespace kit::ddraw;
    dd = ddGlobal.DirectDrawCreate();
    dd->SetCooperativeLevel(0, DDSCL_NORMAL);
    MhDDSURFACEDESC desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    primary = dd->CreateSurface(desc);
    back = offscreen(16, 12);
    sheet = dd->CreateSurfaceFromPicture(picture);
    clipper = dd->CreateClipper(0);

    wave = own.file("t.wav");
    // The file stays on disk as long as this object lives, because CreateSoundBufferFromWaveFile
    // is called on it again by the tests.
    wavetest::writeFile(wave, wavetest::riff({wavetest::fmtChunk(), wavetest::dataChunk(64)}));
    ds = dsGlobal.DirectSoundCreate(nullptr);
    ds->SetCooperativeLevel(1, kit::dsound::DSSCL_NORMAL);
    buffer = ds->CreateSoundBufferFromWaveFile(wave);
  }
  // Used by the setup for the back surface and by the CreateSurface case, which needs a creation
  // it can repeat.
  std::shared_ptr<kit::ddraw::MhDirectDrawSurface> offscreen(int w, int h) {
    kit::ddraw::MhDDSURFACEDESC desc;
    desc.dwFlags = kit::ddraw::DDSD_CAPS | kit::ddraw::DDSD_WIDTH | kit::ddraw::DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = kit::ddraw::DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = w;
    desc.dwHeight = h;
    return dd->CreateSurface(desc);
  }
  // Replaces the whole plan, counts included, so the next call of each method is its first.
  void plan(const std::string& text) { device.faults() = FaultPlan::parse(text); }

  // Declared first because the screen and the sound global below hold on to it. Members are built
  // in this order and destroyed in reverse, so the device outlives whatever refers to it.
  dsoundtest::FakeDevice device;
  Screen screen{device};
  kit::ddraw::MhDirectDrawGlobal ddGlobal{&screen, nullptr};
  std::shared_ptr<kit::ddraw::MhDirectDraw> dd;
  std::shared_ptr<kit::ddraw::MhDirectDrawSurface> primary, back, sheet;
  std::shared_ptr<kit::ddraw::MhDirectDrawClipper> clipper;
  // Twelve pixels of one colour, so that a single pixel read back shows whether the sheet was
  // drawn.
  rt::Picture picture{"sheet.BMP", 4, 3, std::vector<std::uint32_t>(12, 0x123456)};
  testsupport::PrivateFolder own;
  std::string wave;
  kit::dsound::MhDirectSoundGlobal dsGlobal{device};
  std::shared_ptr<kit::dsound::MhDirectSound> ds;
  std::shared_ptr<kit::dsound::MhDirectSoundBuffer> buffer;
};

TEST(FaultPlanKit, EveryMethodFailsOnItsCountedCall) {
  using namespace kit::ddraw;
  struct Call {
    const char* name;
    std::function<void(Kits&)> call;
  };
  // A method name found in both kits has a row for each, and Blt has one for an ordinary surface
  // and one for the screen, since these take different paths to the same count. Each call must be
  // repeatable, as it is made three times on the same objects.
  const std::vector<Call> calls = {
      {"DirectDrawCreate", [](Kits& k) { k.ddGlobal.DirectDrawCreate(); }},
      {"SetCooperativeLevel", [](Kits& k) { k.dd->SetCooperativeLevel(0, DDSCL_NORMAL); }},
      {"SetCooperativeLevel",
       [](Kits& k) { k.ds->SetCooperativeLevel(1, kit::dsound::DSSCL_NORMAL); }},
      {"GetDisplayMode", [](Kits& k) { k.dd->GetDisplayMode(); }},
      {"CreateSurface", [](Kits& k) { k.offscreen(2, 2); }},
      {"CreateSurfaceFromPicture", [](Kits& k) { k.dd->CreateSurfaceFromPicture(k.picture); }},
      {"CreateClipper", [](Kits& k) { k.dd->CreateClipper(0); }},
      {"SetClipper", [](Kits& k) { k.primary->SetClipper(k.clipper); }},
      {"SetHWnd", [](Kits& k) { k.clipper->SetHWnd(0, 5); }},
      {"SetColorKey", [](Kits& k) { k.sheet->SetColorKey(DDCKEY_SRCBLT, MhDDCOLORKEY{}); }},
      {"Blt", [](Kits& k) { k.back->Blt(0, 0, 4, 3, k.sheet, 0, 0, 4, 3, DDBLT_WAIT); }},
      {"Blt", [](Kits& k) { k.primary->Blt(0, 0, 16, 12, k.back, 0, 0, 16, 12, DDBLT_WAIT); }},
      {"BltFromPicture", [](Kits& k) { k.back->BltFromPicture(k.picture); }},
      {"Restore", [](Kits& k) { k.sheet->Restore(); }},
      {"Restore", [](Kits& k) { k.buffer->Restore(); }},
      {"DirectSoundCreate", [](Kits& k) { k.dsGlobal.DirectSoundCreate(nullptr); }},
      {"CreateSoundBufferFromWaveFile",
       [](Kits& k) { k.ds->CreateSoundBufferFromWaveFile(k.wave); }},
      {"Play", [](Kits& k) { k.buffer->Play(0, 0, 0); }},
      {"StopBuffer", [](Kits& k) { k.buffer->StopBuffer(); }},
      {"GetStatus", [](Kits& k) { k.buffer->GetStatus(); }},
      {"SetVolume", [](Kits& k) { k.buffer->SetVolume(-100); }},
      {"SetPan", [](Kits& k) { k.buffer->SetPan(100); }},
      {"SetCurrentPosition", [](Kits& k) { k.buffer->SetCurrentPosition(0); }},
  };
  // Goes through the names the plan accepts, so a name added there without a row above fails the
  // test instead of going unnoticed.
  for (std::string_view name : device::faultCalls()) {
    bool covered = false;
    for (const Call& c : calls) covered = covered || c.name == name;
    EXPECT_TRUE(covered) << name << " has no case";
  }
  for (const Call& c : calls) {
    // New objects for every row, so that no count, lost surface or playing buffer carries over to
    // the next.
    Kits k;
    // Only the second call may fail. The first shows that the failure does not come early, the
    // third that it is not repeated and left the objects usable. The GetStatus item is never
    // reached in three calls; it is there so that each plan holds more than the item under test.
    k.plan(std::string(c.name) + "@2=DDERR_OUTOFMEMORY,GetStatus@99=7");
    EXPECT_EQ(errorOf([&] { c.call(k); }), 0) << c.name << ": the first call";
    EXPECT_EQ(errorOf([&] { c.call(k); }), DDERR_OUTOFMEMORY) << c.name << ": the second call";
    EXPECT_EQ(errorOf([&] { c.call(k); }), 0) << c.name << ": the third call";
  }
}

TEST(FaultPlanKit, NamesSharedByBothKitsCountTogether) {
  // The program sets DirectDraw's cooperative level first, then DirectSound's.
  Kits k;
  // Count 2 falls on the DirectSound call only if the DirectDraw call before it was counted under
  // the same name.
  k.plan("SetCooperativeLevel@2=DSERR_INVALIDPARAM");
  EXPECT_EQ(errorOf([&] { k.dd->SetCooperativeLevel(0, kit::ddraw::DDSCL_NORMAL); }), 0);
  EXPECT_EQ(errorOf([&] { k.ds->SetCooperativeLevel(1, kit::dsound::DSSCL_NORMAL); }),
            kit::dsound::DSERR_INVALIDPARAM);
}

TEST(FaultPlanKit, AFailedCallDoesNothing) {
  using namespace kit::ddraw;
  Kits k;
  // A colour that the sheet does not hold, so any pixel drawn by the failed Blt would show.
  std::fill(k.back->pixels(), k.back->pixels() + 16 * 12, 0xAAAAAAu);
  // All three items are for count 1, but primary counts only copies to the screen. The Blt that
  // fails first goes to the back surface and leaves that count alone.
  k.plan("Blt@1=E_FAIL,Play@1=DSERR_BUFFERLOST,primary@1=DDERR_GENERIC");
  EXPECT_EQ(errorOf([&] { k.back->Blt(0, 0, 4, 3, k.sheet, 0, 0, 4, 3, DDBLT_WAIT); }),
            DDERR_GENERIC);
  EXPECT_EQ(k.back->pixel(0, 0), 0xAAAAAAu);
  EXPECT_EQ(errorOf([&] { k.buffer->Play(0, 0, 0); }), kit::dsound::DSERR_BUFFERLOST);
  EXPECT_EQ(k.buffer->GetStatus() & kit::dsound::DSBSTATUS_PLAYING, 0);
  // The first copy to the screen is the second Blt: the Blt count passes it, the copy fails.
  EXPECT_EQ(errorOf([&] { k.primary->Blt(0, 0, 16, 12, k.back, 0, 0, 16, 12, DDBLT_WAIT); }),
            DDERR_GENERIC);
  EXPECT_EQ(k.screen.presents, 0);
  // The second copy to the screen, for which nothing is planned: it goes through and makes the
  // only present.
  EXPECT_EQ(errorOf([&] { k.primary->Blt(0, 0, 16, 12, k.back, 0, 0, 16, 12, DDBLT_WAIT); }), 0);
  EXPECT_EQ(k.screen.presents, 1);
}

TEST(FaultPlanKit, ALostSurfaceInAnyBltLosesEverySurfaceUntilRestored) {
  using namespace kit::ddraw;
  Kits k;
  // Only the first Blt is planned to fail, so the same error from the second has to come from the
  // surfaces' own state.
  k.plan("Blt@1=DDERR_SURFACELOST");
  EXPECT_EQ(errorOf([&] { k.back->Blt(0, 0, 4, 3, k.sheet, 0, 0, 4, 3, DDBLT_WAIT); }),
            DDERR_SURFACELOST);
  for (const auto& s : {k.primary, k.back, k.sheet}) EXPECT_TRUE(s->isLost()) << s->name();
  EXPECT_EQ(errorOf([&] { k.back->Blt(0, 0, 4, 3, k.sheet, 0, 0, 4, 3, DDBLT_WAIT); }),
            DDERR_SURFACELOST)
      << "a real loss, not only the one call";
  // Only the two surfaces that take part in the next Blt are restored; the primary has no part in
  // it and is left lost.
  k.back->Restore();
  k.sheet->Restore();
  EXPECT_EQ(errorOf([&] { k.back->Blt(0, 0, 4, 3, k.sheet, 0, 0, 4, 3, DDBLT_WAIT); }), 0);
  EXPECT_EQ(k.back->pixel(0, 0), 0x123456u) << "the sheet drew its picture again";
}

}  // namespace
