// Registration of the control files. Each case runs with HKEY_CLASSES_ROOT and
// HKEY_LOCAL_MACHINE of this process turned to empty keys of its own, so the
// prefix's real registrations (which other tests use) are never touched.
#include <gtest/gtest.h>

#include <string>

#include "imvex_fixture.h"
#include "registration.h"

using namespace imvextest;

namespace {

// Class keys are relative to HKEY_CLASSES_ROOT, while the type library keys below are full paths
// under HKEY_LOCAL_MACHINE. The sandbox turns the two roots to separate keys, so each constant has
// to be used with its own root.
const char kDocHeader[] = "CLSID\\{B7FC3591-8CE7-11CF-9754-00AA00C00908}";
const char kDocHeaders[] = "CLSID\\{B7FC3593-8CE7-11CF-9754-00AA00C00908}";
const char kDocInput[] = "CLSID\\{B7FC3596-8CE7-11CF-9754-00AA00C00908}";
const char kSmtp[] = "CLSID\\{B7FC3573-8CE7-11CF-9754-00AA00C00908}";
const char kSmtpLib[] = "SOFTWARE\\Classes\\TypeLib\\{B7FC3570-8CE7-11CF-9754-00AA00C00908}";
const char kDocLib[] = "SOFTWARE\\Classes\\TypeLib\\{B7FC35A4-8CE7-11CF-9754-00AA00C00908}";
// Ends with a backslash because the expected server paths are this text followed directly by the
// file name.
const char kFolder[] = "C:\\suite\\";

// Redirects the two registry roots for the whole process as long as an object lives. Code in
// libraries loaded meanwhile is redirected too, which the loading tests at the end depend on. Two
// objects must not overlap, since they would share one key and the first to go would undo the
// redirection for both.
class RegistrySandbox {
 public:
  RegistrySandbox() {
    // Clears what an interrupted run may have left, since the cases assume empty roots.
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\Classes").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &classes_, nullptr);
    RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\Machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &machine_, nullptr);
    // Both redirections must succeed; when the first fails, the second is not tried.
    overridden_ = RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_) == ERROR_SUCCESS &&
                  RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_) == ERROR_SUCCESS;
  }
  ~RegistrySandbox() {
    // A null key restores the real root. This happens before the handles are closed and the tree
    // is deleted, so the process never keeps a root turned to a deleted key. The destructor also
    // runs when an ASSERT leaves the test early.
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(classes_);
    RegCloseKey(machine_);
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
  }
  // Tests assert this before they write anything; otherwise their writes could land in the real
  // registry.
  bool Ready() const { return overridden_; }

 private:
  static constexpr const char* kRoot = "Software\\ImvexRegistrationTest";
  HKEY classes_ = nullptr;
  HKEY machine_ = nullptr;
  bool overridden_ = false;
};

bool KeyExists(HKEY root, const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

// The default value of a key; "<none>" when it has none, "<missing>" without the key.
std::string Value(HKEY root, const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return "<missing>";
  char data[1024] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the stored string has
  // no ending zero.
  DWORD size = sizeof data - 1;
  DWORD type = 0;
  LONG result = RegQueryValueExA(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(handle);
  // Any failed query ends here, including a value longer than the 1023 bytes offered.
  if (result != ERROR_SUCCESS) return "<none>";
  return type == REG_SZ ? std::string(data) : "<not a string>";
}

// Creates `key` below `root`, with a default value of `type` when `data` is given.
void SetValue(HKEY root, const std::string& key, DWORD type = REG_NONE, const void* data = nullptr, DWORD size = 0) {
  HKEY handle = nullptr;
  // A failed ASSERT leaves only this helper, not the calling test, which carries on with the
  // failure recorded. Missing parent keys are created along the way.
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr), ERROR_SUCCESS);
  if (data != nullptr) RegSetValueExA(handle, nullptr, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(handle);
}

void SetValue(const std::string& key, const std::string& value) {
  // The size of a registry string counts its ending zero, hence the + 1.
  SetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

// A fixture library beside the test program whose product version is the name's.
std::string VersionFile(const char* name) { return ProgramFolder() + name; }

void ExpectClass(const char* key, const char* name, const std::string& server, const char* typeLib,
                 const char* progId, const char* independent) {
  // Names the class in each failure message, since all the classes are checked by these same
  // lines.
  SCOPED_TRACE(key);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, key), name);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(key) + "\\InprocServer32"), server);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(key) + "\\TypeLib"), typeLib);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(key) + "\\ProgID"), progId);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(key) + "\\VersionIndependentProgID"), independent);
}

TEST(Registration, AFreshMachineGetsEveryClassAndBothTypeLibraries) {
  RegistrySandbox sandbox;
  ASSERT_TRUE(sandbox.Ready());
  CControlRegistrar registrar(kFolder);
  ASSERT_TRUE(registrar.RegisterMailControls());
  const char* docLib = "{B7FC35A4-8CE7-11CF-9754-00AA00C00908}";
  ExpectClass(kDocHeader, "NetManage DocHeader", "C:\\suite\\NMOCOD.DLL", docLib, "NMOCOD.DocHeader.1",
              "NMOCOD.DocHeader");
  ExpectClass(kDocHeaders, "NetManage DocHeaders", "C:\\suite\\NMOCOD.DLL", docLib, "NMOCOD.DocHeaders.1",
              "NMOCOD.DocHeaders");
  ExpectClass(kDocInput, "NetManage DocInput", "C:\\suite\\NMOCOD.DLL", docLib, "NMOCOD.DocInput.1",
              "NMOCOD.DocInput");
  ExpectClass(kSmtp, "NetManage SMTP", "C:\\suite\\SMTPCT.OCX", "{B7FC3570-8CE7-11CF-9754-00AA00C00908}",
              "NMCT.SMTP.1", "NMCT.SMTP");
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "NMCT.SMTP.1"));  // nothing under the ProgIDs

  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kSmtpLib) + "\\1.0"), "NetManage SMTP Client Control");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kSmtpLib) + "\\1.0\\FLAGS"), "2");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kSmtpLib) + "\\1.0\\0"), "<none>");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kSmtpLib) + "\\1.0\\0\\win32"), "C:\\suite\\SMTPCT.OCX");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kSmtpLib) + "\\1.0\\HELPDIR"), "C:\\suite\\");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kDocLib) + "\\1.0"), "NetManage Internet Support Objects");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kDocLib) + "\\1.0\\FLAGS"), "0");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kDocLib) + "\\1.0\\0\\win32"), "C:\\suite\\NMOCOD.DLL");
}

TEST(Registration, ProductVersionsDecideWhetherACopyIsKept) {
  struct Case {
    const char* file;
    int version;
    BOOL forced;
  };
  // The files cover each result from 0 to 4, with 0 for a file that does not exist. Only one of
  // them also turns on the forced overwrite; the cases below show its effect on the classes that
  // follow.
  const Case cases[] = {
      {"imvex_version6.dll", 3, FALSE},
      {"imvex_version512727.dll", 2, FALSE},
      {"imvex_version5002823.dll", 1, TRUE},
      {"imvex_version4.dll", 4, FALSE},
      {"missing.dll", 0, FALSE},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file);
    // A new registrar for each file, because the forced flag stays set once a file has raised it
    // and would spoil the later rows.
    CControlRegistrar registrar(kFolder);
    EXPECT_EQ(registrar.GetRegisteredControlVersion(VersionFile(test.file).c_str()), test.version);
    EXPECT_EQ(registrar.ForcedOverwrite(), test.forced);
  }
}

TEST(Registration, ANewerDocHeaderKeepsEverythingAsItIs) {
  for (const char* kept : {"imvex_version6.dll", "imvex_version512727.dll"}) {
    SCOPED_TRACE(kept);
    // Created inside the loop, so the second file starts with empty roots and not with the keys of
    // the first.
    RegistrySandbox sandbox;
    ASSERT_TRUE(sandbox.Ready());
    // Only the server path is set. Creating it also creates the class key above it, without a
    // value, which is the state the name check below relies on.
    SetValue(std::string(kDocHeader) + "\\InprocServer32", VersionFile(kept));
    CControlRegistrar registrar(kFolder);
    EXPECT_TRUE(registrar.RegisterMailControls());
    EXPECT_TRUE(registrar.KeepExisting());
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kDocHeader) + "\\InprocServer32"), VersionFile(kept));
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, kDocHeader), "NetManage DocHeader");  // a key without value gets its name
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::string(kDocHeader) + "\\TypeLib"));
    // One kept DocHeader stops the whole registration: the other classes and the type library are
    // absent, although RegisterMailControls still reports success.
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kDocHeaders));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kSmtp));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSmtpLib));
  }
}

TEST(Registration, ANewerControlIsKeptWhileTheDocumentClassesAreWritten) {
  RegistrySandbox sandbox;
  ASSERT_TRUE(sandbox.Ready());
  // The existing name, server and type library all differ from what registration would write, so
  // any overwrite shows up below.
  SetValue(kSmtp, "Someone's SMTP");
  SetValue(std::string(kSmtp) + "\\InprocServer32", VersionFile("imvex_version6.dll"));
  SetValue(std::string(kSmtp) + "\\TypeLib", "{00000000-0000-0000-0000-000000000000}");
  CControlRegistrar registrar(kFolder);
  EXPECT_TRUE(registrar.RegisterMailControls());
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kDocInput) + "\\InprocServer32"), "C:\\suite\\NMOCOD.DLL");
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, kSmtp), "Someone's SMTP");
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kSmtp) + "\\InprocServer32"), VersionFile("imvex_version6.dll"));
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kSmtp) + "\\TypeLib"), "{00000000-0000-0000-0000-000000000000}");
  // Keeping the control also leaves out both type libraries, even the one that belongs to the
  // document classes just written.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSmtpLib));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kDocLib));
}

// Once a 5.00.2823 copy was met, later classes are replaced whatever their version.
TEST(Registration, AnOldCopyForcesTheLaterClassesToBeReplaced) {
  RegistrySandbox sandbox;
  ASSERT_TRUE(sandbox.Ready());
  // DocHeader is examined before the SMTP class, so this copy raises the forced flag in time. The
  // version 6 file set next would otherwise be kept, as in the preceding test.
  SetValue(std::string(kDocHeader) + "\\InprocServer32", VersionFile("imvex_version5002823.dll"));
  SetValue(std::string(kSmtp) + "\\InprocServer32", VersionFile("imvex_version6.dll"));
  SetValue(std::string(kSmtp) + "\\TypeLib", "{00000000-0000-0000-0000-000000000000}");
  SetValue(std::string(kSmtp) + "\\ProgID", "Other.ProgID");
  CControlRegistrar registrar(kFolder);
  EXPECT_TRUE(registrar.RegisterMailControls());
  EXPECT_FALSE(registrar.KeepExisting());
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kDocHeader) + "\\InprocServer32"), "C:\\suite\\NMOCOD.DLL");
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kSmtp) + "\\InprocServer32"), "C:\\suite\\SMTPCT.OCX");
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kSmtp) + "\\TypeLib"), "{B7FC3570-8CE7-11CF-9754-00AA00C00908}");
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kSmtp) + "\\ProgID"), "Other.ProgID");  // not touched
  // Replacing a class renews its server but adds no ProgID; a class that was absent gets one, as
  // on a fresh machine.
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::string(kDocHeader) + "\\ProgID"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kSmtpLib));
}

TEST(Registration, AnExistingTypeLibraryKeyIsLeftAlone) {
  RegistrySandbox sandbox;
  ASSERT_TRUE(sandbox.Ready());
  // The presence of the library's key is what counts, not the version below it: with only 9.9
  // there, 1.0 is not added. The other library is decided separately and is still written.
  SetValue(HKEY_LOCAL_MACHINE, std::string(kSmtpLib) + "\\9.9");
  CControlRegistrar registrar(kFolder);
  EXPECT_TRUE(registrar.RegisterMailControls());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kSmtpLib) + "\\1.0"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kSmtpLib) + "\\9.9"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kDocLib) + "\\1.0\\0\\win32"));
}

// Each control file can also register itself where it lies.
TEST(Registration, ControlFilesRegisterThemselves) {
  RegistrySandbox sandbox;
  ASSERT_TRUE(sandbox.Ready());
  for (const char* file : {"SMTPCT.OCX", "NMOCOD.DLL"}) {
    SCOPED_TRACE(file);
    std::string path = testkit::JoinPath(testkit::BinDir(), file);
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr);
    // The entry point is looked up by name, as registration tools do, because the test does not
    // link against the control files.
    auto registerServer = reinterpret_cast<HRESULT(WINAPI*)()>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    EXPECT_EQ(registerServer(), S_OK);
    FreeLibrary(module);
  }
  // Read after both modules were unloaded. The server path has to be that of the loaded file
  // itself, not of a folder handed in.
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kSmtp) + "\\InprocServer32"),
            testkit::JoinPath(testkit::BinDir(), "SMTPCT.OCX"));
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kDocHeaders) + "\\InprocServer32"),
            testkit::JoinPath(testkit::BinDir(), "NMOCOD.DLL"));
  // Here the ProgIDs get keys of their own with CLSID and CurVer below them, which the registrar
  // does not write: the fresh machine test expects NMCT.SMTP.1 to be absent.
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "NMCT.SMTP.1\\CLSID"), "{B7FC3573-8CE7-11CF-9754-00AA00C00908}");
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "NMOCOD.DocInput\\CurVer"), "NMOCOD.DocInput.1");
}

// The library registers from its own folder when it loads, and refuses to load
// when the registration fails (here: a server value that is not a string).
TEST(Registration, TheLibraryLoadsOnlyWhenRegistrationSucceeds) {
  std::string library = testkit::JoinPath(testkit::InstallDir(), "Imvex.dll");
  {
    // The inner block ends this sandbox before the loop below creates its own, so the two never
    // overlap.
    RegistrySandbox sandbox;
    ASSERT_TRUE(sandbox.Ready());
    // Loading is the whole action: the keys checked below are written during this call, into the
    // redirected roots, and they remain after the library is freed.
    HMODULE module = LoadLibraryA(library.c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    FreeLibrary(module);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(kSmtp) + "\\InprocServer32"),
              testkit::JoinPath(testkit::InstallDir(), "SMTPCT.OCX"));
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kDocLib) + "\\1.0\\HELPDIR"), testkit::InstallDir() + "\\");
  }
  // Breaks the first class and then the control, so a failure is met both at the start and after
  // the document classes.
  for (const char* broken : {kDocHeader, kSmtp}) {
    SCOPED_TRACE(broken);
    RegistrySandbox sandbox;
    ASSERT_TRUE(sandbox.Ready());
    DWORD number = 1;
    // The server value exists but is a number, so it can be read as neither a path nor an absent
    // value.
    SetValue(HKEY_CLASSES_ROOT, std::string(broken) + "\\InprocServer32", REG_DWORD, &number, sizeof number);
    HMODULE module = LoadLibraryA(library.c_str());
    // LoadLibraryA returns null when the library's start-up reports failure, which is how a failed
    // registration becomes visible here.
    EXPECT_EQ(module, nullptr);
    if (module != nullptr) FreeLibrary(module);
    // The type libraries come after the classes, so a failure in either class leaves this key
    // unwritten.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSmtpLib));
  }
}

}  // namespace
