// InitSurfaces: every DirectDraw object of the saver run, made once, with its own report.
#include "engine/frm_scrnsavr.h"
#include "engine/program.h"
#include "runtime/numbers.h"
#include "runtime/text.h"

namespace engine {

using namespace kit::ddraw;
using namespace modules;

namespace {
// A whole-number size in scene units, scaled and rounded.
std::int32_t scaled(std::int32_t n, float scale) {
  // On a screen 1024 pixels wide the scale is 1.28, so 703 units become 899.84 and then 900.
  return rt::toInt32(static_cast<float>(n) * scale);
}
}  // namespace

// The name is appended to strPath as it stands, so it has to bring its own leading backslash. No
// scale is applied here: the scene addresses frames in the sheet's own pixels and scales only the
// target rectangle.
Surfaces::Surface Program::makeSheet(const char* name) {
  rt::Picture pic = rt::loadPicture(modMain.strPath + name);
  return surfaces.ddMain->CreateSurfaceFromPicture(std::move(pic));
}

void Program::InitSurfaces() {
  modMain.strLastProc = "InitSurfaces";
  rt::onError([this] { makeSurfaces(); }, [this](const rt::Error& e) { initSurfacesHandler(e); });
}

void Program::makeSurfaces() {
  Surfaces& s = surfaces;
  const std::int16_t iScreenWidth = modMain.iScreenWidth;
  frmScrnSavr.get();
  s.ddGlobal = std::make_unique<MhDirectDrawGlobal>(rt);
  s.ddMain = s.ddGlobal->DirectDrawCreate("");
  // At the normal level the primary surface is shared with the desktop and cannot be flipped,
  // hence the plain offscreen surface as back buffer and the clipper on the primary.
  s.ddMain->SetCooperativeLevel(0, DDSCL_ALLOWREBOOT | DDSCL_NORMAL);

  MhDDSURFACEDESC desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  s.ddsPrimary = s.ddMain->CreateSurface(desc);
  // dwFlags names the fields that count; without the height and width bits the two sizes below
  // would be ignored.
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  desc.dwWidth = iScreenWidth;
  desc.dwHeight = modMain.iScreenHeight;
  s.ddsBack = s.ddMain->CreateSurface(desc);

  // The clipper ties copies to the primary to the visible part of the saver's window, so other
  // parts of the desktop are not painted over.
  auto clipper = s.ddMain->CreateClipper(0);
  clipper->SetHWnd(0, frmScrnSavr->hWnd());
  s.ddsPrimary->SetClipper(clipper);
  s.ddsPrimary->ClipWindow(frmScrnSavr->hWnd());

  frmScrnSavr->Show();
  desc = s.ddMain->GetDisplayMode();

  // The background has to reach ddsBack before its picture is dropped on the next line, and before
  // ddsSkyCopy is taken from ddsBack further down.
  s.ddsBack->BltFromPicture(*frmBitmap->picture);
  frmBitmap->picture.reset();
  s.UpdatePrimary();

  s.ddsRFlame = makeSheet("\\RFlame.BMP");
  s.ddsLFlame = makeSheet("\\LFlame.BMP");
  s.ddsRTorch = makeSheet("\\RTorch.BMP");
  s.ddsLTorch = makeSheet("\\LTorch.BMP");
  MhDDCOLORKEY key;
  // Scene::lavaAndLightningStage turns back at this same limit, so narrower screens do without the
  // surfaces made in this block. The two tests have to stay in step.
  if (iScreenWidth > 640) {
    s.ddsLiteMask = makeSheet("\\litemask.BMP");
    key.dwColorSpaceLowValue = 0;
    key.dwColorSpaceHighValue = 0;
    s.ddsLiteMask->SetColorKey(DDCKEY_SRCBLT, key);
    // GetDisplayMode has overwritten desc, so flags, caps and size are set again before it can
    // describe a new surface.
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = scaled(703, modMain.sngScaleX);
    desc.dwHeight = scaled(278, modMain.sngScaleY);
    s.ddsSkyCopy = s.ddMain->CreateSurface(desc);
    // Taken before any lightning is drawn, so this is the dark sky that ends a flash. Nothing is
    // stretched, because ddsBack is already in screen pixels.
    s.ddsSkyCopy->Blt(0, 0, desc.dwWidth, desc.dwHeight, s.ddsBack, 0, 0, desc.dwWidth,
                      desc.dwHeight, DDBLT_WAIT);
    s.ddsLava = makeSheet("\\lava.BMP");
  }
  s.ddsLeftSouls = makeSheet("\\lftsouls.BMP");
  s.ddsRightSoul = makeSheet("\\righsoul.BMP");
  s.ddsPortal = makeSheet("\\portal.BMP");
  s.ddsRunner = makeSheet("\\runner.BMP");
  s.ddsRunner->SetColorKey(DDCKEY_SRCBLT, key);

  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  // 45 by 55 units is the runner unclipped and unshrunk, the largest piece of background that
  // drawRunner saves.
  desc.dwWidth = scaled(45, modMain.sngScaleX);
  desc.dwHeight = scaled(55, modMain.sngScaleY);
  s.ddsRunnerSave = s.ddMain->CreateSurface(desc);
}

void Program::initSurfacesHandler(const rt::Error& e) {
  // The splash of saverSetUp can still be up and the mouse hidden, so both are undone before a
  // message is shown.
  frmAboutBox.Unload();
  modMain.ShowMouse();
  std::string text;
  std::int32_t number = e.number();
  if (number == rt::kErrFileNotFound) {
    text =
        "Could not find a bitmap file. It's possible the files in the screen saver's directory "
        "have been deleted or corrupted. Please re-install this product.";
  } else if (number == 367) {
    text = joinLines({"General Error:",
                      std::string("This error is usually caused by an outdated copy of "
                                  "OLEAUT32.DLL in your system. This is a rare problem, but you "
                                  "can find a fix for this error on my web site at: ") +
                          kFixPage,
                      "", "General Error", "Error Number: " + rt::decimalText(number),
                      rt::errorText(number) + " in InitSurfaces sub."});
  } else {
    // A DirectDraw result code has no standard text: this raises error 5 for Main to report.
    std::string standard = rt::errorText(number);
    text = joinLines(
        {"DirectDraw Error:",
         std::string("This error is generally caused by an outdated video driver. You can find "
                     "the latest drivers at ") +
             kDriversPage +
             ". If you're certain you have the latest driver as well as DirectX 2 (or higher) "
             "installed, " +
             reportRequest("please copy down the following"),
         "", "DirectDraw Error", "Error Number: " + rt::decimalText(number),
         standard + " in InitSurfaces sub."});
  }
  modMain.reportAndEnd(text);
}

}  // namespace engine
