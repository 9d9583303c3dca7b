// The exported recorder dialog, driven as a user would from a second thread while
// RecVoiceFunc runs it modally on the test's thread. The rig's sound devices are
// ALSA's null device: recording gives silence, encoded by the system's GSM 6.10 codec.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testkit.h"
#include "wavebytes.h"

namespace {

constexpr int kPlay = 1007, kPause = 1001, kStop = 1002, kRecord = 1003, kSlider = 1004, kLength = 1005;

using RecVoiceFuncFn = void (*)(LPCSTR);
using IsWaveFn = int (*)(LPCSTR);

class Recorder : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA(testkit::JoinPath(testkit::BinDir(), "Sonvel.dll").c_str());
    ASSERT_NE(library_, nullptr) << GetLastError();
    recVoice_ = (RecVoiceFuncFn)GetProcAddress(library_, "RecVoiceFunc");
    isWave_ = (IsWaveFn)GetProcAddress(library_, "IsWave");
    ASSERT_NE(recVoice_, nullptr);
    ASSERT_NE(isWave_, nullptr);
    // The recorder dialog is the test's to drive; message boxes get OK.
    watcher_.SetAnswer([](const testkit::SeenDialog& dialog) {
      return dialog.title == "Voice Recorder" ? 0 : testkit::DefaultAnswer(dialog);
    });
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
  }

  std::string Path(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

  // Runs the dialog on `path` while `drive` works it from another thread. Should
  // the script end with the dialog still open, Cancel closes it.
  void Run(const std::string& path, const std::function<void()>& drive) {
    std::atomic<bool> done{false};
    std::thread driver([&] {
      dialog_ = nullptr;
      for (int i = 0; i < 2400 && dialog_ == nullptr; ++i) {  // 60 s: a loaded machine starts slowly
        // This process's own: another test program may show a recorder too.
        for (HWND window : testkit::TopLevelWindows(GetCurrentProcessId(), true)) {
          if (testkit::WindowClass(window) == "#32770" && testkit::WindowText(window) == "Voice Recorder")
            dialog_ = window;
        }
        if (dialog_ == nullptr) Sleep(25);
      }
      if (dialog_ != nullptr) {
        drive();
        if (!done) PostMessageA(dialog_, WM_COMMAND, IDCANCEL, 0);
      }
      noDialog_ = dialog_ == nullptr;
    });
    recVoice_(path.c_str());
    done = true;
    driver.join();
    EXPECT_FALSE(noDialog_) << "the recorder dialog never showed";
  }

  void Click(int id) {
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog_, id));
  }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(dialog_, id)) != FALSE; }
  // Play, Pause, Stop, Record, OK as a string of 0 and 1.
  std::string Buttons() {
    std::string state;
    for (int id : {kPlay, kPause, kStop, kRecord, IDOK}) state += Enabled(id) ? '1' : '0';
    return state;
  }
  std::string LengthText() { return testkit::WindowText(GetDlgItem(dialog_, kLength)); }
  int SliderMax() { return (int)SendDlgItemMessageA(dialog_, kSlider, TBM_GETRANGEMAX, 0, 0); }
  int SliderPos() { return (int)SendDlgItemMessageA(dialog_, kSlider, TBM_GETPOS, 0, 0); }
  bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    // A ceiling, not the time it takes: generous for a busy machine.
    timeoutMs = testkit::Ceiling(timeoutMs);
    for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
      if (condition()) return true;
      Sleep(20);
    }
    return condition();
  }
  // Records for about `ms` and stops; true once the file is written (state 4).
  bool RecordFor(DWORD ms) {
    Click(kRecord);
    if (Buttons() != "01100") return false;
    Sleep(ms);
    Click(kStop);
    return WaitRecorded();
  }
  // Stop shows the buttons of a finished recording at once; the file is written
  // when the device hands the buffer back, and then the length is shown.
  bool WaitRecorded() {
    return WaitFor([&] { return LengthText() != "3 : 00" && Buttons() == "10011"; }, 15000);
  }

  // The boxes the watcher saw besides the recorder dialogs, in the order it saw them.
  std::vector<testkit::SeenDialog> MessageBoxes() const {
    std::vector<testkit::SeenDialog> boxes;
    for (const auto& dialog : watcher_.Seen())
      if (dialog.title != "Voice Recorder") boxes.push_back(dialog);
    return boxes;
  }

  std::string LastSeenText() const {
    auto seen = watcher_.Seen();
    return seen.empty() ? std::string() : seen.back().text;
  }

  static DWORD DataSize(const std::string& file) {
    return file.size() >= 60 ? *reinterpret_cast<const DWORD*>(file.data() + 56) : 0;
  }

  HMODULE library_ = nullptr;
  RecVoiceFuncFn recVoice_ = nullptr;
  IsWaveFn isWave_ = nullptr;
  testkit::DialogWatcher watcher_;
  HWND dialog_ = nullptr;
  bool noDialog_ = false;
};

TEST_F(Recorder, RecordsStopsAndPlaysToTheEnd) {
  std::string path = Path("note.wav");
  Run(path, [&] {
    EXPECT_EQ(Buttons(), "00011");
    EXPECT_EQ(LengthText(), "3 : 00");
    EXPECT_EQ(SliderMax(), 180);
    Click(kRecord);
    EXPECT_EQ(Buttons(), "01100");
    EXPECT_EQ(LengthText(), "3 : 00");
    Sleep(500);
    Click(kStop);
    ASSERT_TRUE(WaitRecorded()) << Buttons();

    // The length shown and the slider's range are the recording's whole seconds.
    std::string file = testkit::ReadFile(path);
    DWORD size = DataSize(file);
    EXPECT_EQ(file.size(), 60u + size);
    EXPECT_GT(size, 0u);
    EXPECT_EQ(size % 65, 0u);
    int seconds = (int)(size / 1625);
    char expected[16];
    sprintf(expected, "%d : %02d", seconds / 60, seconds % 60);
    EXPECT_EQ(LengthText(), expected);
    EXPECT_EQ(SliderMax(), seconds) << LengthText() << " size " << size;
    EXPECT_EQ(isWave_(path.c_str()), 1);

    Click(kPlay);
    std::string playing = Buttons();
    EXPECT_TRUE(playing == "01101" || playing == "10011") << playing;  // a short note may be over already
    ASSERT_TRUE(WaitFor([&] { return Buttons() == "10011"; }, 20000)) << Buttons();
    EXPECT_EQ(SliderPos(), SliderMax());
    Click(IDOK);
  });
  EXPECT_EQ(isWave_(path.c_str()), 1);
  EXPECT_EQ(watcher_.Seen().size(), 1u) << "a message box: " << LastSeenText();
}

// The rig's null device delivers input far faster than real time (a second of
// waiting records most of a minute), so the three minutes fill up in seconds.
TEST_F(Recorder, AFullBufferEndsTheRecordingByItself) {
  std::string path = Path("full.wav");
  Run(path, [&] {
    Click(kRecord);
    ASSERT_TRUE(WaitFor([&] { return Buttons() == "10011"; }, 30000)) << Buttons();
    ASSERT_TRUE(WaitFor([&] { return SliderMax() == 180 && SliderPos() == 180; }, 2000));
    EXPECT_EQ(LengthText(), "3 : 00");
    Click(IDOK);
  });
  std::string file = testkit::ReadFile(path);
  EXPECT_EQ(DataSize(file), 292500u);
  EXPECT_EQ(file.size(), 292560u);
}

TEST_F(Recorder, PauseAndResumeMakeOneFile) {
  // Resumed after the device handed the first part back, and at once; the file
  // holds what was recorded and shows its length.
  for (DWORD pauseMs : {400u, 0u}) {
    SCOPED_TRACE(pauseMs);
    std::string path = Path("paused" + std::to_string(pauseMs) + ".wav");
    std::string shown;
    size_t seenBefore = watcher_.Seen().size();
    Run(path, [&] {
      Click(kRecord);
      Sleep(700);
      Click(kPause);
      EXPECT_EQ(Buttons(), "00110");
      Sleep(pauseMs);
      Click(kRecord);
      EXPECT_EQ(Buttons(), "01100");
      Sleep(700);
      Click(kStop);
      ASSERT_TRUE(WaitRecorded()) << Buttons();
      shown = LengthText();
      Click(IDOK);
    });
    EXPECT_EQ(watcher_.Seen().size(), seenBefore + 1) << "a message box: " << LastSeenText();
    std::string file = testkit::ReadFile(path);
    EXPECT_EQ(isWave_(path.c_str()), 1);
    DWORD size = DataSize(file);
    EXPECT_EQ(file.size(), 60u + size);
    EXPECT_EQ(size % 65, 0u);
    int seconds = (int)(size / 1625);
    char expected[16];
    sprintf(expected, "%d : %02d", seconds / 60, seconds % 60);
    EXPECT_EQ(shown, expected);
    EXPECT_GT(size, 0u);
  }
}

// A resumed recording gets only what is left of the three minutes, and the file
// holds both parts: recorded until the buffer is full, it holds the capacity (the
// second part alone would be short of it by the whole first part). Wine's wave
// mapper may hand a buffer that is not the whole capacity back one GSM block
// short, so the last block may be missing.
TEST_F(Recorder, PausedAndResumedRecordingFillsTheCapacityWithBothParts) {
  std::string path = Path("paused full.wav");
  std::string shown;
  Run(path, [&] {
    Click(kRecord);
    Sleep(700);  // the rig's device records most of a minute in this time
    Click(kPause);
    ASSERT_EQ(Buttons(), "00110");
    Click(kRecord);
    ASSERT_EQ(Buttons(), "01100");
    // The recording ends by itself when the buffer is full.
    ASSERT_TRUE(WaitFor([&] { return Buttons() == "10011"; }, 30000)) << Buttons();
    ASSERT_TRUE(WaitFor([&] { return SliderMax() >= 179 && SliderPos() == SliderMax(); }, 2000)) << SliderMax();
    shown = LengthText();
    Click(IDOK);
  });
  std::string file = testkit::ReadFile(path);
  DWORD size = DataSize(file);
  EXPECT_LE(size, 292500u);
  EXPECT_GE(size, 292500u - 65);
  EXPECT_EQ(size % 65, 0u);
  EXPECT_EQ(file.size(), 60u + size);
  EXPECT_EQ(shown, size == 292500u ? "3 : 00" : "2 : 59");
}

// Pausing holds the slider where it is; Stop ends the playback short of the end.
TEST_F(Recorder, PlaybackPausesResumesAndStops) {
  std::string path = Path("paused playback.wav");
  Run(path, [&] {
    ASSERT_TRUE(RecordFor(1000));  // most of a minute on the rig's device
    Click(kPlay);
    ASSERT_EQ(Buttons(), "01101");
    // The thumb starts over from the recording's end with the first tick.
    ASSERT_TRUE(WaitFor([&] { return SliderPos() >= 1 && SliderPos() < SliderMax(); }, 3000));
    Click(kPause);
    EXPECT_EQ(Buttons(), "10101");
    int held = SliderPos();
    Sleep(400);
    EXPECT_EQ(SliderPos(), held);
    Click(kPlay);
    EXPECT_EQ(Buttons(), "01101");
    Click(kStop);
    EXPECT_EQ(Buttons(), "10011");
    Sleep(300);
    EXPECT_LT(SliderPos(), SliderMax());
    Click(IDOK);
  });
  EXPECT_EQ(watcher_.Seen().size(), 1u) << "a message box: " << LastSeenText();
  EXPECT_EQ(isWave_(path.c_str()), 1);
}

// Stop straight from a pause still writes the file.
TEST_F(Recorder, StopWhilePausedWritesTheFile) {
  std::string path = Path("stopped_paused.wav");
  Run(path, [&] {
    Click(kRecord);
    Sleep(600);
    Click(kPause);
    Sleep(300);
    Click(kStop);
    ASSERT_TRUE(WaitRecorded()) << Buttons();
    Click(IDOK);
  });
  EXPECT_EQ(isWave_(path.c_str()), 1);
  EXPECT_GT(DataSize(testkit::ReadFile(path)), 0u);
}

TEST_F(Recorder, CancelWhileRecordingDeletesTheFile) {
  std::string path = Path("cancelled.wav");
  ASSERT_TRUE(testkit::WriteFile(path, "an earlier note"));
  for (int pausedFirst = 0; pausedFirst < 2; ++pausedFirst) {
    ASSERT_TRUE(testkit::WriteFile(path, "an earlier note"));
    Run(path, [&] {
      Click(kRecord);
      Sleep(300);
      if (pausedFirst) Click(kPause);
      Click(IDCANCEL);
    });
    EXPECT_FALSE(testkit::FileExists(path)) << "paused " << pausedFirst;
  }
  // Escape (as a system key) while recording does the same.
  ASSERT_TRUE(testkit::WriteFile(path, "an earlier note"));
  Run(path, [&] {
    Click(kRecord);
    Sleep(300);
    SendMessageA(dialog_, WM_SYSKEYDOWN, VK_ESCAPE, 0);
  });
  EXPECT_FALSE(testkit::FileExists(path));
}

TEST_F(Recorder, OkOrEscapeWhilePlayingKeepsTheFile) {
  std::string path = Path("kept.wav");
  for (int escape = 0; escape < 2; ++escape) {
    std::string recorded;
    Run(path, [&] {
      ASSERT_TRUE(RecordFor(800));
      recorded = testkit::ReadFile(path);
      Click(kPlay);
      if (escape) {
        SendMessageA(dialog_, WM_SYSKEYDOWN, VK_ESCAPE, 0);
      } else {
        Click(IDOK);
      }
    });
    EXPECT_FALSE(recorded.empty());
    EXPECT_TRUE(testkit::ReadFile(path) == recorded) << "escape " << escape;
  }
}

TEST_F(Recorder, CancelWhenIdleLeavesTheFileAlone) {
  std::string path = Path("untouched.wav");
  ASSERT_TRUE(testkit::WriteFile(path, "an earlier note"));
  Run(path, [&] { Click(IDCANCEL); });
  EXPECT_EQ(testkit::ReadFile(path), "an earlier note");
}

// Each failure shows its text in a box with an empty caption; the dialog goes back
// to its start and can record again.
TEST_F(Recorder, FileFailuresShowTheirMessages) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> spoil;  // done to the file between recording and playing
    const char* message;
    bool fileDeleted;
  } cases[] = {
      {"file gone", [](const std::string& p) { DeleteFileA(p.c_str()); }, "Cannot open voice file.", true},
      {"not a WAVE file", [](const std::string& p) { testkit::WriteFile(p, "plain text"); },
       "Cannot open voice file.", true},
      {"no data chunk",
       [](const std::string& p) { testkit::WriteFile(p, testkit::ReadFile(p).substr(0, 52)); },
       "The Voice file format error.", true},
      {"data cut short",
       [](const std::string& p) {
         std::string file = testkit::ReadFile(p);
         testkit::WriteFile(p, file.substr(0, file.size() - 10));
       },
       "Cannot read voice file.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path(std::string("spoilt ") + c.name + ".wav");
    size_t seenBefore = watcher_.Seen().size();
    size_t boxesBefore = MessageBoxes().size();
    Run(path, [&] {
      ASSERT_TRUE(RecordFor(400));
      c.spoil(path);
      Click(kPlay);
      ASSERT_TRUE(watcher_.WaitForCount(seenBefore + 2, 15000));
      EXPECT_TRUE(WaitFor([&] { return Buttons() == "00011"; }, 2000)) << Buttons();
      EXPECT_EQ(!testkit::FileExists(path), c.fileDeleted);
      // Recording again works after the failure.
      EXPECT_TRUE(RecordFor(300));
      Click(IDOK);
    });
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().text, c.message);
    EXPECT_EQ(boxes.back().title, "");
    // The second recording wrote the file again.
    EXPECT_EQ(isWave_(path.c_str()), 1);
  }
}

TEST_F(Recorder, AFileThatCannotBeCreatedIsReported) {
  std::string path = Path("no such folder\\note.wav");
  Run(path, [&] {
    Click(kRecord);
    Sleep(300);
    Click(kStop);
    ASSERT_TRUE(watcher_.WaitForCount(2, 15000));
    EXPECT_TRUE(WaitFor([&] { return Buttons() == "00011"; }, 2000)) << Buttons();
    Click(IDOK);
  });
  auto boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot create voice file.");
  EXPECT_EQ(boxes[0].title, "");
  EXPECT_FALSE(testkit::FileExists(path));
}

// A path the dialog cannot hold, or none, ends the call at once.
TEST_F(Recorder, UnusablePathsShowNoDialog) {
  std::string longPath = testkit::TestOut() + "\\" + std::string(300, 'n') + ".wav";
  for (const char* path : {static_cast<const char*>(nullptr), "", longPath.c_str()}) {
    recVoice_(path);
  }
  EXPECT_TRUE(watcher_.Seen().empty());
}

TEST_F(Recorder, IsWaveExport) {
  using namespace wavebytes;
  const std::string fmt = Chunk("fmt ", Pcm16Format());
  const std::string data = Chunk("data", "");
  struct Case {
    const char* name;
    std::string bytes;
    int expected;
  } cases[] = {
      {"tiny.wav", Riff(fmt + data), 1},
      {"tiny.avi", Riff(fmt + data, "AVI "), 0},
      {"nodata.wav", Riff(fmt), 0},
      {"datafirst.wav", Riff(data + fmt), 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(testkit::WriteFile(Path(c.name), c.bytes));
    EXPECT_EQ(isWave_(Path(c.name).c_str()), c.expected) << c.name;
  }
  EXPECT_EQ(isWave_(Path("missing.wav").c_str()), 0);
}

// Files the recorder did not write play too: another format goes to the device
// as its format chunk gives it, and an empty recording is over at once.
TEST_F(Recorder, OtherFormatsAndEmptyNotesPlay) {
  using namespace wavebytes;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"pcm", Riff(Chunk("fmt ", Pcm16Format()) + Chunk("data", std::string(4000, '\x80')))},
      {"empty", Riff(Chunk("fmt ", GsmFormat()) + Chunk("fact", Le32(0)) + Chunk("data", ""))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path(std::string("other ") + c.name + ".wav");
    size_t seenBefore = watcher_.Seen().size();
    Run(path, [&] {
      ASSERT_TRUE(RecordFor(300));
      ASSERT_TRUE(testkit::WriteFile(path, c.bytes));
      Click(kPlay);
      EXPECT_TRUE(WaitFor([&] { return Buttons() == "10011"; }, 10000)) << Buttons();
      EXPECT_EQ(SliderPos(), SliderMax());
      Click(IDOK);
    });
    EXPECT_EQ(watcher_.Seen().size(), seenBefore + 1) << "a message box: " << LastSeenText();
    EXPECT_TRUE(testkit::ReadFile(path) == c.bytes);
  }
}

// Without a sound device (sonvel_nodevice_test keeps Wine's sound drivers from
// loading) Record says so, and an earlier note stays.
TEST_F(Recorder, WithoutAnInputDeviceRecordIsRefused) {
  if (waveInGetNumDevs() != 0) GTEST_SKIP() << "runs in sonvel_nodevice_test";
  std::string path = Path("no device.wav");
  ASSERT_TRUE(testkit::WriteFile(path, "an earlier note"));
  Run(path, [&] {
    Click(kRecord);
    ASSERT_TRUE(watcher_.WaitForCount(2, 15000));
    EXPECT_EQ(Buttons(), "00011");
    Click(IDOK);
  });
  auto boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Audio input device error.");
  EXPECT_EQ(boxes[0].title, "");
  EXPECT_EQ(testkit::ReadFile(path), "an earlier note");
  testkit::WriteFile(Path("no device.ran"), "");
}

}  // namespace
