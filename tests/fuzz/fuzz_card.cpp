// Fuzz target for the composer's card file reader, linked from the composer as
// it is: each input is read as a card file; a card that loads is checked for
// picture blocks at least as large as their descriptors say (the painting code
// relies on it) and written back and read again. Seeds: the --seeds folder's
// card files (*.GLV).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fieldlist.h"
#include "fuzzkit.h"
#include "glenvo.h"

namespace {

void ResetComposerCard() {
  FreeElementImages();
  FreeFieldList();
  std::memset(&Card, 0, sizeof Card);
  InitFieldList();
}

void CheckBlock(const char* what, HGLOBAL block, const ImageDesc& desc) {
  if (!block) return;
  size_t need = ImageBlockSize(desc);
  size_t have = GlobalSize(block);
  if (have < need) {
    char text[160];
    std::snprintf(text, sizeof text, "%s block of %zu bytes for a descriptor of %zu", what, have, need);
    fuzz::Report("inconsistent", text);
  }
}

void CheckCard() {
  CheckBlock("stamp", Card.stampImage, Card.stampDesc);
  CheckBlock("stamp mask", Card.stampMaskImage, Card.stampMaskDesc);
  CheckBlock("photo", Card.photoImage, Card.photoDesc);
  CheckBlock("frame", Card.frameImage, Card.frameDesc);
  CheckBlock("frame mask", Card.frameMaskImage, Card.frameMaskDesc);
  if (Card.wallpaperImage && GlobalSize(Card.wallpaperImage) < CanvasStride(Card.width) * Card.height)
    fuzz::Report("inconsistent", "wallpaper canvas smaller than the card");
}

void RunCase(const std::string& input, fuzz::Rng&) {
  std::string path = fuzz::WorkFolder() + "\\case.GLV";
  std::string again = fuzz::WorkFolder() + "\\again.GLV";
  if (!fuzz::WriteInput(path, input)) return;
  ResetComposerCard();
  if (ReadCardFile(nullptr, path.c_str()) == kCardRead) {
    fuzz::Count("cards read");
    CheckCard();
    if (OutputCardFile(nullptr, again.c_str())) {
      ResetComposerCard();
      if (ReadCardFile(nullptr, again.c_str()) == kCardRead) CheckCard();
    }
  }
  ResetComposerCard();
}

}  // namespace

int main() {
  fuzz::Target target;
  target.name = "card";
  target.seeds = [] {
    // The composer's folders, as its tests set them; stored paths are re-rooted there.
    lstrcpynA(SettingsFile, (fuzz::WorkFolder() + "\\Glenvo.INI").c_str(), sizeof SettingsFile);
    lstrcpynA(ProgramFolder, (fuzz::WorkFolder() + "\\").c_str(), sizeof ProgramFolder);
    InitResources(GetModuleHandleA(nullptr));
    lstrcpyA(Settings.wallPaperPath, "C:\\Kit\\Wallpapers\\");
    lstrcpyA(Settings.stampPath, "C:\\Kit\\Stamps\\");
    lstrcpyA(Settings.photoPath, "C:\\Kit\\Photos\\");
    lstrcpyA(Settings.framePath, "C:\\Kit\\Frames\\");
    InitFieldList();
    std::vector<std::string> seeds = fuzz::ReadSeedFiles(fuzz::SeedFolder(), "*.GLV");
    for (const std::string& file : fuzz::ReadSeedFiles(fuzz::SeedFolder(), "*.CTP")) seeds.push_back(file);
    return seeds;
  };
  target.run = RunCase;
  target.maxSize = 4 << 20;
  return fuzz::Main(target);
}
