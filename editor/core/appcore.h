// What the application object does at start-up and shutdown apart from the
// framework: finding a running copy, the program folder, the skin pictures,
// the configuration file and the profile settings, and writing two settings
// back at exit, plus the loaders of library pictures.
#pragma once

#include "fwcore.h"
#include "inifile.h"
#include "settings.h"

// The main window class a running copy is found by.
extern const char kMainWindowClass[];  // "Cardwright32"

// The program folder (upper case, with its backslash) and the library folders.
extern CString g_strProgDir;
extern CString g_strLibsDir;
extern CString g_strLayoutDir;
extern CString g_strReadyDir;

// The pack of thumbnails in the Libs, Ready and Layout folders.
extern const char kPreviewPack[];  // "PREVIEW"

// A BMP file read into a packed DIB (global memory the caller frees), or NULL
// when the file is missing, unreadable or not a sound BMP file.
HGLOBAL LoadDibFile(const CString& path);

// A member of the program's own bitmap pack, or NULL (file errors included).
HGLOBAL TryLoadPackBitmap(LPCSTR lpszName);

// A skin or thumbnail picture by name and category (NULL: "CARDMAIN"), from
// the bitmap pack of its folder first, else from the loose file there:
// "CTGY..." the Libs folder's "PREVIEW" pack, "READY..." the Ready folder's,
// "LAYOUT..." the Layout folder's, any other category the program folder's
// pack of the category's own name.
HGLOBAL LoadLibBitmap(LPCSTR lpszName, LPCSTR lpszCategory);

// The skin pictures in load order: PATTERN.BMP, then each button's normal and
// pressed picture.
enum { kSkinBitmapCount = 31 };
extern const char* const kSkinBitmapNames[kSkinBitmapCount];

class CDtpDocCore;

enum AppMode { kModeNone = -1, kModeCard = 0, kModeCalendar = 1, kModeSticker = 2, kModePoster = 3 };

class CDtpAppCore {
 public:
  CDtpAppCore();
  ~CDtpAppCore();
  CDtpAppCore(const CDtpAppCore&) = delete;
  CDtpAppCore& operator=(const CDtpAppCore&) = delete;

  // A running copy's main window is brought to the front; TRUE when there was
  // one (this copy then ends without touching any setting).
  static BOOL ActivateRunningCopy();

  // Start-up after OLE: program folder, skin pictures, configuration file,
  // profile settings, undo names.
  void StartUp(LPCSTR lpszModulePath, const ProfileStore& profile);
  // Shutdown: "Import" and "Projects" written back, the configuration file saved
  // when changed, the skin pictures freed. Nothing is written when start-up
  // never ran (a second copy that ended early).
  void ShutDown();

  // The configuration file through the application: a section's key names
  // (NUL-separated), one value, one write.
  CString GetConfigKeys(const CString& section);
  CString GetConfigString(const CString& section, const CString& key);
  void WriteConfigString(const CString& section, const CString& key, const CString& value);

  // Places the pending list picture into the first picture frame of the
  // document's page 0 (not a backdrop or page frame); TRUE when it was placed.
  // The picture stays pending for the whole run: every document made from a
  // layout or opened afterwards gets it again.
  BOOL PlaceListImage(CDtpDocCore* pDoc) const;

  BOOL IsCardMode() const { return m_nMode == kModeCard; }
  BOOL IsCalendarMode() const { return m_nMode == kModeCalendar; }
  BOOL IsStickerMode() const { return m_nMode == kModeSticker; }
  BOOL IsPosterMode() const { return m_nMode == kModePoster; }

  int m_bDesignMode;
  CString m_strConfigPath;
  CIniFile* m_pConfig;
  CString m_strImportDir;
  CString m_strImportPreviewDir;
  CString m_strProjectsDir;
  int m_bSavePreview;
  float m_fPageFactor;
  // One skin picture, read at its first call after start-up (NULL where the
  // picture is missing or nIndex is out of range, before start-up and after
  // shutdown).
  HGLOBAL SkinPicture(int nIndex);
  HGLOBAL m_hSkin[kSkinBitmapCount];
  CString m_strListImage;
  int m_nMode;
  int m_bReuseCurrentDoc;

 private:
  ProfileStore m_profile;
  BOOL m_bStarted;
  BOOL m_bSkinRead[kSkinBitmapCount];
};
