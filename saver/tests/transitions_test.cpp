// The fifteen transitions drawn step by step onto memory bitmaps, the show's
// ticks over a playlist, and the command line.
#include <gtest/gtest.h>

#include <string>

#include "../../launcherprefs/tests/dialog_script.h"
#include "prefs_testkit.h"
#include "slidewnd.h"
#include "testkit.h"

namespace {

const COLORREF kOld = RGB(200, 30, 30);
const COLORREF kOutside = RGB(10, 20, 250);
const int kMargin = 3;

COLORREF PatternAt(int x, int y) { return RGB((x * 5) & 0xFF, (y * 7) & 0xFF, (x + y) & 0x7F); }

// The new picture: a bitmap of the area's size whose every pixel differs from its
// neighbours.
struct Picture {
  Canvas canvas;
  Picture(int cx, int cy) : canvas(cx, cy, 0) {
    for (int y = 0; y < cy; y++)
      for (int x = 0; x < cx; x++) SetPixel(canvas.Dc(), x, y, PatternAt(x, y));
  }
};

// Pixels of the area (0, 0, cx, cy) that differ from `want(x, y)`.
template <typename Want>
int Mismatches(const Canvas& target, int cx, int cy, Want want) {
  int bad = 0;
  for (int y = 0; y < cy; y++)
    for (int x = 0; x < cx; x++)
      if (target.At(x, y) != want(x, y)) bad++;
  return bad;
}

// Pixels of the margin right of and below the area that were drawn over.
int MarginTouched(const Canvas& target, int cx, int cy) {
  int bad = 0;
  for (int y = 0; y < cy + kMargin; y++)
    for (int x = 0; x < cx + kMargin; x++)
      if ((x >= cx || y >= cy) && target.At(x, y) != kOutside) bad++;
  return bad;
}

// The target: the old picture on the area, the margin's colour around it.
void PrepareTarget(Canvas& target, int cx, int cy) {
  HBRUSH old = CreateSolidBrush(kOld);
  RECT area = {0, 0, cx, cy};
  FillRect(target.Dc(), &area, old);
  DeleteObject(old);
}

int ExpectedTicks(int effect, int cx, int cy, int step) {
  int w = cx + 1, h = cy + 1;
  auto steps = [&](int length, int per) { return (length + per - 1) / per; };
  if (effect == 0) return steps(h, 2 * step) + 1;
  if (effect >= 13 && effect <= 14) return 17;
  if (effect < 0 || effect > 14) return 1;
  bool vertical = effect == 1 || effect == 2 || effect == 5 || effect == 6 || effect == 9 || effect == 10;
  return steps(vertical ? h : w, step) + 1;
}

TEST(Transitions, EveryEffectEndsOnTheNewPictureWithinTheArea) {
  const struct {
    int cx, cy, step;
  } sizes[] = {{37, 23, 1}, {37, 23, 3}, {16, 41, 4}, {5, 3, 7}};
  for (const auto& size : sizes) {
    Picture picture(size.cx, size.cy);
    for (int effect = -1; effect <= 15; effect++) {
      SCOPED_TRACE(testing::Message() << size.cx << "x" << size.cy << " step " << size.step << " effect " << effect);
      Canvas target(size.cx + kMargin, size.cy + kMargin, kOutside);
      PrepareTarget(target, size.cx, size.cy);
      RECT area = {0, 0, size.cx, size.cy};
      TransitionState state;
      state.nStep = size.step;
      state.nEffect = effect;
      int ticks = 0;
      BOOL done = FALSE;
      while (!done && ticks < 10000) {
        done = StepTransition(target.Dc(), picture.canvas.Dc(), &area, 0, 0, &state);
        ticks++;
        ASSERT_EQ(MarginTouched(target, size.cx, size.cy), 0) << "drawn outside the area on tick " << ticks;
      }
      EXPECT_EQ(ticks, ExpectedTicks(effect, size.cx, size.cy, size.step));
      if (effect < 0 || effect > 14) {
        EXPECT_EQ(Mismatches(target, size.cx, size.cy, [](int, int) { return kOld; }), 0) << "nothing is drawn";
      } else {
        EXPECT_EQ(Mismatches(target, size.cx, size.cy, PatternAt), 0);
      }
    }
  }
}

TEST(Transitions, PacingOfAFullScreenArea) {
  Canvas target(640, 480, kOld), picture(640, 480, RGB(1, 2, 3));
  RECT area = {0, 0, 640, 480};
  const struct {
    int effect, step, ticks;
  } cases[] = {{1, 1, 482}, {1, 4, 122}, {0, 1, 242}, {3, 2, 322}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " step " << c.step);
    TransitionState state;
    state.nEffect = c.effect;
    state.nStep = c.step;
    int ticks = 1;
    while (!StepTransition(target.Dc(), picture.Dc(), &area, 0, 0, &state) && ticks < 5000) ticks++;
    EXPECT_EQ(ticks, c.ticks);
  }
}

// The fade mixes the picture with a grey brush bit by bit: black on the first
// tick, the picture through ever lighter greys, the exact picture on the 17th.
TEST(Transitions, FadeStartsBlackAndBrightensToThePicture) {
  Picture picture(20, 10);
  Canvas target(20, 10, kOld);
  RECT area = {0, 0, 20, 10};
  TransitionState state;
  state.nEffect = 13;
  for (int tick = 1; tick <= 16; tick++) {
    SCOPED_TRACE(tick);
    ASSERT_FALSE(StepTransition(target.Dc(), picture.canvas.Dc(), &area, 0, 0, &state));
    int grey = (tick - 1) * 255 / 16;
    EXPECT_EQ(Mismatches(target, 20, 10, [&](int x, int y) {
                COLORREF colour = PatternAt(x, y);
                return RGB(GetRValue(colour) & grey, GetGValue(colour) & grey, GetBValue(colour) & grey);
              }),
              0);
  }
  ASSERT_TRUE(StepTransition(target.Dc(), picture.canvas.Dc(), &area, 0, 0, &state));
  EXPECT_EQ(Mismatches(target, 20, 10, PatternAt), 0);
}

TEST(Transitions, StepsBelowOneCountAsOne) {
  Picture picture(9, 7);
  Canvas target(9, 7, kOld);
  RECT area = {0, 0, 9, 7};
  for (int step : {0, -3}) {
    TransitionState state;
    state.nEffect = 5;
    state.nStep = step;
    int ticks = 1;
    while (!StepTransition(target.Dc(), picture.canvas.Dc(), &area, 0, 0, &state) && ticks < 100) ticks++;
    EXPECT_EQ(ticks, 9) << step;
  }
}

TEST(CommandLine, FirstArgumentChoosesTheMode) {
  const struct {
    std::vector<std::string> args;
    SaverMode mode;
    UINT_PTR host;
  } cases[] = {
      {{}, kSaverSettings, 0},
      {{"/c"}, kSaverSettings, 0},
      {{"/c:1234"}, kSaverSettings, 0},
      {{"-C"}, kSaverSettings, 0},
      {{"/s"}, kSaverFullScreen, 0},
      {{"-s"}, kSaverFullScreen, 0},
      {{"s"}, kSaverFullScreen, 0},
      {{"/S"}, kSaverFullScreen, 0},
      {{"/p", "1234"}, kSaverPreview, 1234},
      {{"/P", "4294967295"}, kSaverPreview, 4294967295u},
      {{"/p"}, kSaverNone, 0},
      {{"/p", "12ab"}, kSaverNone, 0},
      {{"/p", ""}, kSaverNone, 0},
      {{"/a"}, kSaverNone, 0},
      {{"//s"}, kSaverNone, 0},
      {{""}, kSaverNone, 0},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const std::string& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
    HWND host = reinterpret_cast<HWND>(1);
    std::string joined;
    for (const std::string& arg : c.args) joined += "[" + arg + "]";
    EXPECT_EQ(ScreenSaverCommandLine((int)argv.size(), argv.data(), &host), c.mode) << joined;
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(host), c.host) << joined;
  }
  EXPECT_TRUE(IsCommandSwitch("-p", 'p'));
  EXPECT_FALSE(IsCommandSwitch("/P", 'p'));
}

// ---- the show's ticks in a window

class SlideShow : public ::testing::Test {
 protected:
  CWnd host_;
  std::string folder_;
  std::string playlist_;

  void SetUp() override {
    RecordingApp().m_boxes.clear();
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "show", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, 0));
    folder_ = FreshFolder("inbox") + "\\";
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, "Software\\Quenlor\\TalvoShuttle", "Inbox", REG_SZ, folder_.c_str(),
                    (DWORD)folder_.size() + 1);
    playlist_ = (LPCSTR)PlaylistFilePath();
  }
  void TearDown() override {
    host_.DestroyWindow();
    DeleteFileA(playlist_.c_str());
    PumpApp(10);
  }
  // A show over the playlist file's text, its timer stopped: the test ticks.
  CSlideWnd* Start(const std::string& playlistText) {
    Spill(playlist_, playlistText);
    CSlideWnd* show = new CSlideWnd;
    RECT rect = {0, 0, 40, 30};
    if (!show->CreateSlideWindow(0, WS_CHILD | WS_VISIBLE, rect, &host_)) return nullptr;
    show->KillTimer(1);
    return show;
  }
};

TEST_F(SlideShow, SkipsMissingAndUnknownPicturesAndStartsOverAtTheEnd) {
  Spill(folder_ + "a.bmp", dialogscript::SolidBmp(4, 4, RGB(0, 200, 0)));
  CSlideWnd* show = Start(
      "[PlayFile]\r\nSpeed=5\r\nStep=40\r\nCount=3\r\n[File1]\r\nFilename=gone.bmp\r\nEffect=5\r\n"
      "[File2]\r\nFilename=a.bmp\r\nEffect=15\r\n[File3]\r\nFilename=a.bmp\r\nEffect=5\r\n");
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->m_playlist.size(), 3u);
  EXPECT_EQ(show->m_state.nStep, 40);
  show->Tick();  // gone.bmp: skipped
  EXPECT_FALSE(show->m_bInTransition);
  EXPECT_EQ(show->m_nPosition, 1u);
  show->Tick();  // a.bmp with an unknown effect: loaded ...
  EXPECT_TRUE(show->m_bInTransition);
  show->Tick();  // ... and done at once
  EXPECT_FALSE(show->m_bInTransition);
  show->Tick();  // the third entry, effect 5 with 40-pixel steps: one drawing step, then done
  EXPECT_TRUE(show->m_bInTransition);
  EXPECT_EQ(show->m_state.nEffect, 5);
  show->Tick();
  show->Tick();
  EXPECT_FALSE(show->m_bInTransition);
  show->Tick();  // back to the first entry, skipped again
  EXPECT_EQ(show->m_nPosition, 1u);
  EXPECT_TRUE(RecordingApp().m_boxes.empty());
}

// No message box from the tick: its loop would take the activation that ends a
// full-screen saver (the program is run that way in talvosaver_modes_test).
TEST_F(SlideShow, AFileThatIsNoPictureIsSkippedInSilence) {
  Spill(folder_ + "broken.bmp", "BM and then nothing");
  Spill(folder_ + "a.bmp", dialogscript::SolidBmp(4, 4, RGB(0, 200, 0)));
  CSlideWnd* show = Start("[PlayFile]\r\nCount=2\r\n[File1]\r\nFilename=broken.bmp\r\nEffect=1\r\n"
                          "[File2]\r\nFilename=a.bmp\r\nEffect=1\r\n");
  ASSERT_NE(show, nullptr);
  show->Tick();
  EXPECT_FALSE(show->m_bInTransition);
  EXPECT_EQ(show->m_hPicture, nullptr);
  EXPECT_EQ(show->m_nPosition, 1u);
  show->Tick();
  EXPECT_TRUE(show->m_bInTransition);
  EXPECT_NE(show->m_hPicture, nullptr);
  EXPECT_TRUE(RecordingApp().m_boxes.empty());
}

TEST_F(SlideShow, AnEmptyPlaylistDoesNothingAndDefaultsApply) {
  CSlideWnd* show = Start("[PlayFile]\r\nSpeed=0\r\n");
  ASSERT_NE(show, nullptr);
  show->Tick();
  EXPECT_FALSE(show->m_bInTransition);
  EXPECT_EQ(show->m_state.nSpeed, 0);
  EXPECT_EQ(show->m_state.nStep, 1);
  show->DestroyWindow();  // deletes itself
}

}  // namespace
