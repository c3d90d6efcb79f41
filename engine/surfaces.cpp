// The DirectDraw surfaces: made once, copied to the screen once a pass, restored after a loss.
#include <cmath>

#include "engine/frm_scrnsavr.h"
#include "engine/program.h"
#include "runtime/numbers.h"
#include "runtime/text.h"

namespace engine {

using namespace kit::ddraw;

namespace {
// A whole-number size in scene units, scaled and rounded.
std::int32_t scaled(std::int32_t n, float scale) {
  return rt::toInt32(static_cast<float>(n) * scale);
}
}  // namespace

Program::Surface Program::MakeSheet(const char* name) {
  rt::Picture pic = rt::loadPicture(strPath + name);
  return ddMain->CreateSurfaceFromPicture(pic);
}

void Program::InitSurfaces() {
  strLastProc = "InitSurfaces";
  rt::onError([this] { MakeSurfaces(); }, [this](const rt::Error& e) { InitSurfacesHandler(e); });
}

void Program::MakeSurfaces() {
  frmScrnSavr.get();
  ddGlobal = std::make_unique<MhDirectDrawGlobal>(rt);
  ddMain = ddGlobal->DirectDrawCreate("");
  ddMain->SetCooperativeLevel(0, DDSCL_ALLOWREBOOT | DDSCL_NORMAL);

  MhDDSURFACEDESC desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  ddsPrimary = ddMain->CreateSurface(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  desc.dwWidth = iScreenWidth;
  desc.dwHeight = iScreenHeight;
  ddsBack = ddMain->CreateSurface(desc);

  auto clipper = ddMain->CreateClipper(0);
  clipper->SetHWnd(0, frmScrnSavr->hWnd());
  ddsPrimary->SetClipper(clipper);
  ddsPrimary->ClipWindow(frmScrnSavr->hWnd());

  frmScrnSavr->Show();
  desc = ddMain->GetDisplayMode();

  ddsBack->BltFromPicture(*frmBitmap->picture);
  frmBitmap->picture.reset();
  UpdatePrimary();

  ddsRFlame = MakeSheet("\\RFlame.BMP");
  ddsLFlame = MakeSheet("\\LFlame.BMP");
  ddsRTorch = MakeSheet("\\RTorch.BMP");
  ddsLTorch = MakeSheet("\\LTorch.BMP");
  MhDDCOLORKEY key;
  if (iScreenWidth > 640) {
    ddsLiteMask = MakeSheet("\\litemask.BMP");
    key.dwColorSpaceLowValue = 0;
    key.dwColorSpaceHighValue = 0;
    ddsLiteMask->SetColorKey(DDCKEY_SRCBLT, key);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = scaled(703, sngScaleX);
    desc.dwHeight = scaled(278, sngScaleY);
    ddsSkyCopy = ddMain->CreateSurface(desc);
    ddsSkyCopy->Blt(0, 0, desc.dwWidth, desc.dwHeight, ddsBack, 0, 0, desc.dwWidth, desc.dwHeight,
                    DDBLT_WAIT);
    ddsLava = MakeSheet("\\lava.BMP");
  }
  ddsLeftSouls = MakeSheet("\\lftsouls.BMP");
  ddsRightSoul = MakeSheet("\\righsoul.BMP");
  ddsPortal = MakeSheet("\\portal.BMP");
  ddsRunner = MakeSheet("\\runner.BMP");
  ddsRunner->SetColorKey(DDCKEY_SRCBLT, key);

  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  desc.dwWidth = scaled(45, sngScaleX);
  desc.dwHeight = scaled(55, sngScaleY);
  ddsRunnerSave = ddMain->CreateSurface(desc);
}

void Program::InitSurfacesHandler(const rt::Error& e) {
  UnloadSplash();
  ShowMouse();
  std::string text;
  std::int32_t number = e.number();
  if (number == rt::kErrFileNotFound) {
    text =
        "Could not find a bitmap file. It's possible the files in the screen saver's directory "
        "have been deleted or corrupted. Please re-install this product.";
  } else if (number == 367) {
    text = JoinLines({"General Error:",
                      std::string("This error is usually caused by an outdated copy of "
                                  "OLEAUT32.DLL in your system. This is a rare problem, but you "
                                  "can find a fix for this error on my web site at: ") +
                          kFixPage,
                      "", "General Error", "Error Number: " + rt::decimalText(number),
                      rt::errorText(number) + " in InitSurfaces sub."});
  } else {
    // A DirectDraw result code has no standard text: this raises error 5 for Main to report.
    std::string standard = rt::errorText(number);
    text = JoinLines(
        {"DirectDraw Error:",
         std::string("This error is generally caused by an outdated video driver. You can find "
                     "the latest drivers at ") +
             kDriversPage +
             ". If you're certain you have the latest driver as well as DirectX 2 (or higher) "
             "installed, " +
             ReportRequest("please copy down the following"),
         "", "DirectDraw Error", "Error Number: " + rt::decimalText(number),
         standard + " in InitSurfaces sub."});
  }
  ReportAndEnd(text);
}

void Program::UpdatePrimary() {
  rt::onError(
      [this] {
        ddsPrimary->Blt(iOffsetX, iOffsetY, iScreenWidth, iScreenHeight, ddsBack, 0, 0,
                        iScreenWidth, iScreenHeight, DDBLT_WAIT);
      },
      [this](const rt::Error& e) { UpdatePrimaryHandler(e); });
}

void Program::UpdatePrimaryHandler(const rt::Error& e) {
  if (e.number() == DDERR_SURFACELOST) {
    RestoreAll();
    return;
  }
  if (e.number() == DDERR_SURFACEBUSY) {
    // Go on without this copy; the next pass copies again.
    api.Sleep(50);
    rt.DoEvents();
    return;
  }
  ShowMouse();
  std::string text =
      JoinLines({"A general error has occurred:", ReportRequest("Please copy this down"), "",
                 "Error Number: " + rt::decimalText(e.number()),
                 rt::errorText(e.number()) + " in UpdatePrimary"});
  ReportAndEnd(text);
}

void Program::RestoreAll() {
  strLastProc = "RestoreAll";
  for (const Surface* s : {&ddsPrimary, &ddsBack, &ddsRFlame, &ddsLFlame, &ddsLTorch, &ddsRTorch,
                           &ddsLeftSouls, &ddsRightSoul, &ddsPortal, &ddsLiteMask, &ddsSkyCopy,
                           &ddsRunner, &ddsRunnerSave, &ddsLava}) {
    if (*s) (*s)->Restore();
  }
}

void Program::UnloadScreenSaverWindow() {
  if (frmScrnSavr.loaded()) rt.unload(*frmScrnSavr);
}

}  // namespace engine
