// The installed suite holds every deliverable under its installed file name:
// each library loads, each program starts, shows its main window and ends
// cleanly when that window is closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testkit.h"

namespace {

const char* const kLibraries[] = {
    "bmpcodec.dll",  "gifcodec.dll", "TQ.dll",     "Bindoro32.dll", "Quenmail32.dll",
    "Imvex.dll",     "TalvoSetup.dll", "Sonvel.dll", "TQTwain.dll",
    // The SMTP control and its document objects, which Imvex.dll registers.
    "SMTPCT.OCX",    "NMOCOD.DLL",
};

struct ProgramCase {
  const char* file;
  const char* args;
  const char* windowClass;  // nullptr: any visible top-level window
};

const ProgramCase kPrograms[] = {
    {"cardmain.exe", "", "Cardwright32"},
    {"Glenvo.exe", "", "IMC_GLENVO10"},
    // Without a package behind it the viewer only unpacks nothing; its help box
    // shows that it starts, and closing the box ends it with 0.
    {"Pandor32.exe", "/?", "#32770"},
    {"Parcelo.exe", "", nullptr},
    {"Talvowiz.exe", "", "IMC_QARN40"},
    {"TalvoSaver.scr", "", nullptr},
};

TEST(Deliverables, EveryLibraryLoads) {
  for (const char* name : kLibraries) {
    std::string path = testkit::JoinPath(testkit::InstallDir(), name);
    HMODULE module = LoadLibraryA(path.c_str());
    EXPECT_NE(module, nullptr) << path << " error " << GetLastError();
    if (module) FreeLibrary(module);
  }
}

TEST(Deliverables, EveryProgramStartsAndClosesCleanly) {
  for (const ProgramCase& program : kPrograms) {
    SCOPED_TRACE(program.file);
    std::string path = testkit::JoinPath(testkit::InstallDir(), program.file);
    testkit::Process process;
    ASSERT_TRUE(process.Start(path, program.args)) << "error " << GetLastError();
    EXPECT_NE(process.WaitForWindow(program.windowClass, 20000), nullptr);
    process.CloseWindows();
    DWORD code = 1;
    ASSERT_TRUE(process.WaitForExit(20000, &code));
    EXPECT_EQ(code, 0u);
  }
}

}  // namespace
