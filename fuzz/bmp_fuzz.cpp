// libFuzzer target: the bitmap reader, from bytes and from a file, and the kit's surfaces made
// from what it gives.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "kit/ddraw/ddraw.h"
#include "runtime/error.h"
#include "runtime/picture.h"

using namespace kit::ddraw;

namespace {

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "bmp_fuzz: %s\n", what);
  std::abort();
}

// A screen the sheets are never shown on.
class NoScreen : public DisplayPort {
 public:
  device::Size screenSize() override { return {64, 48}; }
  std::optional<device::Rect> clientRect(std::int32_t) override { return std::nullopt; }
  std::int32_t primaryFault(std::uint32_t) override { return 0; }
  void present(const std::uint32_t*, int, int, int, const device::Rect&) override {}
};

// The file loadPicture reads, in a folder of this process's own, removed at exit.
struct Scratch {
  std::string folder;
  std::string file;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/grim_bmp_fuzz." +
             std::to_string(::getpid());
    check(::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST, "scratch folder");
    file = folder + "/Fuzzed.BMP";
  }
  ~Scratch() {
    ::unlink(file.c_str());
    ::rmdir(folder.c_str());
  }
};

// What the program does with a sheet: a surface of the picture's size, copied with its colour
// key onto a smaller surface, and a picture stretched over a whole surface.
void useAsSheet(const rt::Picture& pic) {
  NoScreen screen;
  MhDirectDrawGlobal global(&screen, nullptr);
  auto dd = global.DirectDrawCreate("");
  dd->SetCooperativeLevel(0, DDSCL_NORMAL);
  MhDDSURFACEDESC desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  desc.dwWidth = 64;
  desc.dwHeight = 48;
  auto back = dd->CreateSurface(desc);
  back->BltFromPicture(pic);

  auto sheet = dd->CreateSurfaceFromPicture(pic);
  MhDDCOLORKEY key;
  sheet->SetColorKey(DDCKEY_SRCBLT, key);
  // One cell from the middle of the sheet, as a scene copies it, and the whole sheet squeezed.
  const int cw = pic.width < 45 ? pic.width : 45;
  const int ch = pic.height < 55 ? pic.height : 55;
  check(back->Blt(3, 2, cw < 61 ? cw : 61, ch < 46 ? ch : 46, sheet, (pic.width - cw) / 2,
                  (pic.height - ch) / 2, cw, ch, DDBLT_WAIT | DDBLT_KEYSRC) == DD_OK,
        "cell copy");
  check(back->Blt(0, 0, 0, 0, sheet, 0, 0, 0, 0, DDBLT_WAIT) == DD_OK, "whole copy");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rt::Picture pic;
  try {
    pic = rt::decodeBmp(data, size, "Fuzzed.BMP");
  } catch (const rt::Error& e) {
    check(e.number() == rt::kErrInvalidPicture, "a refusal other than invalid picture");
    return 0;
  }
  check(pic.name == "Fuzzed.BMP", "name");
  check(pic.width > 0 && pic.height > 0 && pic.width <= 16384 && pic.height <= 16384, "size");
  check(pic.pixels.size() == static_cast<std::size_t>(pic.width) * pic.height, "pixel count");
  for (std::uint32_t p : pic.pixels) check(p <= 0xFFFFFF, "pixel beyond 24 bits");

  // The same bytes from a file give the same picture.
  static const Scratch scratch;
  const std::string& path = scratch.file;
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0,
        "scratch file");
  const rt::Picture loaded = rt::loadPicture(path);
  check(loaded.name == "Fuzzed.BMP", "loaded name");
  check(loaded.width == pic.width && loaded.height == pic.height && loaded.pixels == pic.pixels,
        "file and memory disagree");

  if (pic.pixels.size() <= (1u << 20)) useAsSheet(pic);  // larger ones only cost time
  return 0;
}
