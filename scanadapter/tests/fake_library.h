// A scanning library and a user in one: records what the adapter asks of them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "assembly.h"
#include "settings.h"

namespace tqtwain_test {

// Stands in for both service interfaces the adapter is handed, so a test can run adapter code
// without a scanner and then inspect what it asked for. A test sets the answers first, makes the
// call, then reads the records. The capability setters and the paper query go through one logging
// helper, which writes the request as text and decides between 0 and 1. The flavour, palette,
// cancel and box members bypass that helper, so the refusal list has no effect on them.
class FakeLibrary : public tqtwain::TransferServices, public tqtwain::CapabilityServices {
 public:
  // Answers.
  BOOL chocolate = TRUE;
  int flavourResult = 0;
  BYTE palette[1024] = {};
  std::vector<std::string> refuse;  // calls (by the name logged) that answer 1

  // Seen.
  std::vector<std::string> calls;
  int cancels = 0;
  std::vector<UINT> boxes;

  int GetPixelFlavor(BOOL* value) override {
    calls.push_back("flavour");
    // On a nonzero result the caller's variable stays untouched, so a test can see what the
    // adapter does with its own initial value.
    if (flavourResult == 0) *value = chocolate;
    return flavourResult;
  }
  int GetDSPalette(BYTE* target) override {
    calls.push_back("palette");
    memcpy(target, palette, sizeof palette);
    return 0;
  }
  void CancelAllXfer() override {
    calls.push_back("cancel");
    ++cancels;
  }
  void ShowStop(UINT id, HWND) override { boxes.push_back(id); }

  int SetXferMech(WORD flag) override { return Log("mech " + std::to_string(flag)); }
  int IsADFPaperLoaded(int* loaded) override {
    *loaded = paperLoaded;
    // The answer is stored even when this call is refused.
    return Log("paper?");
  }
  int SetADFEnable(int enable) override { return Log("adf " + std::to_string(enable)); }
  int SetPixelType(WORD flag) override { return Log("pixel " + std::to_string(flag)); }
  int SetBitDepth(WORD depth) override { return Log("depth " + std::to_string(depth)); }
  int SetXResolution(short dpi) override { return Log("xres " + std::to_string(dpi)); }
  int SetYResolution(short dpi) override { return Log("yres " + std::to_string(dpi)); }
  int SetImageLayout(double l, double t, double r, double b, WORD unit) override {
    char text[128];
    snprintf(text, sizeof text, "layout %.2f %.2f %.2f %.2f %u", l, t, r, b, unit);
    return Log(text);
  }
  int SetBrightness(short v, short lo, short hi) override {
    return Log("brightness " + std::to_string(v) + " " + std::to_string(lo) + " " + std::to_string(hi));
  }
  int SetContrast(short v, short lo, short hi) override {
    return Log("contrast " + std::to_string(v) + " " + std::to_string(lo) + " " + std::to_string(hi));
  }

  int paperLoaded = 0;

 private:
  int Log(const std::string& call) {
    calls.push_back(call);
    // Refusals match as prefixes: "adf" refuses both "adf 0" and "adf 1". The call is already
    // recorded by then, so a refused one still shows in the log.
    for (const std::string& refused : refuse)
      if (call.compare(0, refused.size(), refused) == 0) return 1;
    return 0;
  }
};

}  // namespace tqtwain_test
