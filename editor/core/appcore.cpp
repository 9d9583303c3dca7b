/*
 * Carries the application's settings, configuration file and skin pictures from start-up to
 * shutdown. StartUp fills the folder globals and members from the profile, and LoadLibBitmap
 * builds its paths from those same globals, so library pictures can be found only after it has
 * run. SkinPicture then loads through LoadLibBitmap on demand and keeps the handles, while the
 * configuration calls work on the table held by m_pConfig. ShutDown writes settings back and
 * releases both.
 */
#include "appcore.h"

#include <string.h>

#include "clippack.h"
#include "listfile.h"
#include "undo.h"

const char kMainWindowClass[] = "Cardwright32";
const char kPreviewPack[] = "PREVIEW";

CString g_strProgDir;
CString g_strLibsDir;
CString g_strLayoutDir;
CString g_strReadyDir;

const char* const kSkinBitmapNames[kSkinBitmapCount] = {
    "PATTERN.BMP", "OK.BMP",     "OKD.BMP",      "CANCEL.BMP",  "CANCELD.BMP",  "HELP.BMP",    "HELPD.BMP",
    "SETUP.BMP",   "SETUPD.BMP", "YRMONTH.BMP",  "YRMONTHD.BMP", "CALATTR.BMP", "CALATTRD.BMP", "NETWORK.BMP",
    "NETWORKD.BMP", "PRINT.BMP", "PRINTD.BMP",   "PREVIEW.BMP", "PREVIEWD.BMP", "IMPORT.BMP",  "IMPORTD.BMP",
    "SHADING.BMP", "SHADINGD.BMP", "SAVE.BMP",   "SAVED.BMP",   "SAVEAS.BMP",   "SAVEASD.BMP", "FONT.BMP",
    "FONTD.BMP",   "DELETE.BMP", "DELETED.BMP"};

HGLOBAL LoadDibFile(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return nullptr;
  try {
    return ReadDibFile(&file);
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
}

HGLOBAL TryLoadPackBitmap(LPCSTR lpszName) {
  try {
    return LoadPackBitmap(lpszName);
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
}

HGLOBAL LoadLibBitmap(LPCSTR lpszName, LPCSTR lpszCategory) {
  if (lpszName == nullptr) return nullptr;
  const char* category = lpszCategory != nullptr ? lpszCategory : "CARDMAIN";
  CString base = g_strProgDir;
  CString pack = category;
  // The match is by prefix and case-sensitive: "LAYOUT2" selects the Layout folder, while
  // "layout2" would be taken as the name of a pack in the program folder.
  if (strncmp(category, "CTGY", 4) == 0) {
    base = g_strLibsDir;
    pack = kPreviewPack;
  } else if (strncmp(category, "READY", 5) == 0) {
    base = g_strReadyDir;
    pack = kPreviewPack;
  } else if (strncmp(category, "LAYOUT", 6) == 0) {
    base = g_strLayoutDir;
    pack = kPreviewPack;
  }
  HGLOBAL dib = nullptr;
  try {
    // Folder and name are joined without a separator, so each folder string must already end with
    // a backslash.
    dib = LoadNamedPackBitmap(base + pack, lpszName);
  } catch (CException* e) {
    // A pack that throws leaves dib null, so the loose file is still tried.
    e->Delete();
  }
  return dib != nullptr ? dib : LoadDibFile(base + lpszName);
}

CDtpAppCore::CDtpAppCore()
    : m_bDesignMode(0), m_pConfig(nullptr), m_bSavePreview(0), m_fPageFactor(1.0f), m_nMode(kModeNone),
      m_bReuseCurrentDoc(0), m_bStarted(FALSE) {
  for (int i = 0; i < kSkinBitmapCount; i++) {
    m_hSkin[i] = nullptr;
    m_bSkinRead[i] = FALSE;
  }
}

// An earlier explicit ShutDown does no harm, as it clears the flag, the pointer and the handles it
// has dealt with.
CDtpAppCore::~CDtpAppCore() { ShutDown(); }

BOOL CDtpAppCore::ActivateRunningCopy() {
  HWND running = FindWindowA(kMainWindowClass, nullptr);
  if (running == nullptr) return FALSE;
  SetForegroundWindow(running);
  ShowWindow(running, SW_SHOW);
  UpdateWindow(running);
  return TRUE;
}

void CDtpAppCore::StartUp(LPCSTR lpszModulePath, const ProfileStore& profile) {
  m_profile = profile;
  // Must come first: reading the settings takes this folder as input.
  g_strProgDir = ProgramFolderFromModule(lpszModulePath);

  DtpSettings settings = ReadDtpSettings(profile, g_strProgDir);
  m_strConfigPath = settings.configPath;
  // Automatic saving is off, so writes stay in memory until ShutDown deletes the object.
  m_pConfig = new CIniFile(m_strConfigPath, FALSE, 0);
  m_pConfig->Load();
  m_bDesignMode = settings.designMode;
  g_strLibsDir = settings.libsDir;
  g_strLayoutDir = settings.layoutDir;
  g_strReadyDir = settings.readyDir;
  m_strProjectsDir = settings.projectsDir;
  m_strImportDir = settings.importDir;
  m_strImportPreviewDir = settings.importPreviewDir;
  m_bSavePreview = settings.savePreview;
  m_fPageFactor = settings.pageFactor;
  LoadUndoNames();
  m_bStarted = TRUE;
}

HGLOBAL CDtpAppCore::SkinPicture(int nIndex) {
  // Each picture is read when a window first shows it: reading all of them
  // at once delayed the layout gallery's first paint by the ones it never shows.
  if (nIndex < 0 || nIndex >= kSkinBitmapCount) return nullptr;
  // The separate flag remembers a failed load too, so a missing picture costs one attempt, not one
  // per paint. The handle stays owned by this object; callers must not free it.
  if (m_bStarted && !m_bSkinRead[nIndex]) {
    m_hSkin[nIndex] = LoadLibBitmap(kSkinBitmapNames[nIndex], nullptr);
    m_bSkinRead[nIndex] = TRUE;
  }
  return m_hSkin[nIndex];
}

void CDtpAppCore::ShutDown() {
  if (m_bStarted) {
    DtpSettings back;
    back.importDir = m_strImportDir;
    back.projectsDir = m_strProjectsDir;
    WriteDtpSettingsBack(m_profile, back);
    m_bStarted = FALSE;
  }
  delete m_pConfig;  // saves the configuration file when it was changed
  m_pConfig = nullptr;
  for (int i = 0; i < kSkinBitmapCount; i++) {
    if (m_hSkin[i] != nullptr) GlobalFree(m_hSkin[i]);
    m_hSkin[i] = nullptr;
    m_bSkinRead[i] = FALSE;
  }
}

CString CDtpAppCore::GetConfigKeys(const CString& section) {
  if (m_pConfig == nullptr) return CString();
  const int size = 32766;
  CString keys;
  // Keys "a" and "bc" come back as "a", NUL, "bc", NUL with a count of 5; a plain ReleaseBuffer
  // would stop at the first NUL.
  int count = m_pConfig->GetString(section, nullptr, "", keys.GetBuffer(size), size);
  keys.ReleaseBuffer(count);  // keeps the NULs between the names
  return keys;
}

// A missing key and an empty value both give an empty string.
CString CDtpAppCore::GetConfigString(const CString& section, const CString& key) {
  if (m_pConfig == nullptr) return CString();
  const int size = 32766;
  CString value;
  int count = m_pConfig->GetString(section, key, "", value.GetBuffer(size), size);
  value.ReleaseBuffer(count);
  return value;
}

// An empty value stores "key=" and does not delete the key, because a CString never converts to a
// null pointer.
void CDtpAppCore::WriteConfigString(const CString& section, const CString& key, const CString& value) {
  if (m_pConfig != nullptr) m_pConfig->WriteString(section, key, value);
}

BOOL CDtpAppCore::PlaceListImage(CDtpDocCore* pDoc) const {
  return !m_strListImage.IsEmpty() && PlaceListPicture(pDoc, m_strListImage);
}
