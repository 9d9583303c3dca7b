// Fuzz target for the readers of outside metafiles: each input is a metafile
// file (placeable or plain), opened as the editor's clip art opens it (its
// records checked, normalised, then scaled, turned and flipped into a frame and
// played at 100 % and at the largest zoom, on a plain and on a print-preview
// DC) and as the imaging library opens it (its records checked, then played
// into pixels). Seeds are metafiles recorded here through GDI with every kind
// of record the system writes.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzzcanvas.h"
#include "fuzzkit.h"
#include "imaging.h"
#include "metapic.h"
#include "recorded_metafiles.h"

namespace {

using fuzz::Canvas;

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  for (const std::string& bits : recorded::AllKinds()) {
    seeds.push_back(recorded::Placeable(bits, 300, 200));
    seeds.push_back(bits);
  }
  return seeds;
}

// The editor's road: the picture source of a frame, drawn as a page draws it.
void DrawClipArt(const std::string& path, fuzz::Rng& rng) {
  CMetaFile picture(path.c_str(), static_cast<int>(rng.Below(2)), FALSE);
  if (!picture.IsLoaded()) return;
  fuzz::Count(picture.IsRasterOnly() ? "clip art with text or bitmaps" : "clip art read");
  static const int angles[] = {0, 90, 30, 200, 315};
  for (int zoom : {100, 1600}) {
    Canvas canvas(200, 160);
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc(), 100, 100, nullptr);
    SetViewportExtEx(canvas.dc(), zoom, zoom, nullptr);
    HDC preview = nullptr;
    if (rng.OneIn(4)) {
      preview = CreateCompatibleDC(nullptr);
      canvas.cdc()->m_hAttribDC = preview;
    }
    RECT frame = {static_cast<LONG>(rng.Below(50)), static_cast<LONG>(rng.Below(50)), 0, 0};
    frame.right = frame.left + 1 + static_cast<LONG>(rng.Below(rng.OneIn(8) ? 30000 : 400));
    frame.bottom = frame.top + 1 + static_cast<LONG>(rng.Below(rng.OneIn(8) ? 30000 : 400));
    picture.SetStretch(rng.OneIn(3) ? FALSE : TRUE);
    picture.SetDisplaySize(&frame);
    if (rng.OneIn(3)) picture.ToggleFlip();
    picture.SetRotation(angles[rng.Below(sizeof angles / sizeof angles[0])]);
    picture.Draw(canvas.cdc(), &frame);
    canvas.cdc()->m_hAttribDC = canvas.dc();
    if (preview != nullptr) DeleteDC(preview);
  }
}

// The imaging library's road: the metafile played into pixels.
void LoadPicture(const std::string& path) {
  ImgFileInfo info = {};
  if (ImgGetFileInfo(path.c_str(), &info) != IMG_SUCCESS) return;
  ImgBitmap bitmap = {};
  if (ImgLoadFile(path.c_str(), &bitmap, 0) == IMG_SUCCESS) {
    fuzz::Count("pictures rendered");
    ImgFreeBitmap(&bitmap);
  }
}

void RunCase(const std::string& input, fuzz::Rng& rng) {
  const std::string path = fuzz::WorkFolder() + "\\case.wmf";
  if (!fuzz::WriteInput(path, input)) return;
  DrawClipArt(path, rng);
  LoadPicture(path);
}

}  // namespace

int main() {
  fuzz::Target target;
  target.name = "metafile";
  target.seeds = Seeds;
  target.run = RunCase;
  target.maxSize = 256 << 10;
  return fuzz::Main(target);
}
