#include "playlist.h"

#include <set>
#include <string>
#include <vector>

#include "suite/win32_kit.h"

namespace {

const char kSection[] = "PlayFile";

CString EntrySection(int n) {
  CString strSection;
  strSection.Format("File%d", n);
  return strSection;
}

BOOL WriteInt(LPCSTR lpszSection, LPCSTR lpszKey, int nValue, LPCSTR lpszPath) {
  char szValue[16];
  wsprintfA(szValue, "%d", nValue);
  return ::WritePrivateProfileStringA(lpszSection, lpszKey, szValue, lpszPath);
}

// Runs `write` on a copy of the file beside it and puts the copy in place of the
// file when every write succeeded, so that a failure half-way leaves the old
// file as it was.
template <class Write>
BOOL ReplaceThroughCopy(LPCSTR lpszPath, Write write) {
  suite::ReplacingFile replacing;
  if (!replacing.Begin(lpszPath, "tlz")) return FALSE;
  BOOL bOk = replacing.CopyTarget();
  if (bOk) bOk = write(replacing.path());
  // Lets go of the profile functions' cached copy, written out in full.
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, replacing.path());
  if (bOk) bOk = replacing.Commit(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  return bOk;
}

// The section names of a profile file, upper-cased; the listing grows until it
// fits, so that a file with many sections is listed whole.
std::string Upper(LPCSTR lpsz) {
  std::string text(lpsz);
  if (!text.empty()) ::CharUpperBuffA(&text[0], (DWORD)text.size());
  return text;
}

std::set<std::string> SectionNames(LPCSTR lpszPath) {
  std::set<std::string> names;
  std::vector<char> buffer(4096);
  for (;;) {
    DWORD nLen = ::GetPrivateProfileSectionNamesA(buffer.data(), (DWORD)buffer.size(), lpszPath);
    if (nLen < buffer.size() - 2 || buffer.size() >= (64u << 20)) break;
    buffer.assign(buffer.size() * 4, '\0');
  }
  for (const char* p = buffer.data(); *p != '\0'; p += lstrlenA(p) + 1) names.insert(Upper(p));
  return names;
}

}  // namespace

CString PlaylistFilePath() {
  char szWindows[MAX_PATH];
  UINT nLen = ::GetWindowsDirectoryA(szWindows, MAX_PATH);
  if (nLen == 0 || nLen >= MAX_PATH) szWindows[0] = '\0';
  return CString(szWindows) + "\\tlz.ini";
}

CString PictureFolderFromValue(LPCSTR lpszValue) {
  CString strFolder(lpszValue != nullptr ? lpszValue : "");
  if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] != '\\') strFolder += '\\';
  return strFolder;
}

CString ReadPictureFolder() {
  // 256 bytes as installed: a path of up to 255 characters and its terminating zero.
  char szValue[257] = "";
  HKEY hKey = nullptr;
  // Read access is all a reader needs; it is what an ordinary user gets under
  // HKEY_LOCAL_MACHINE.
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quenlor\\TalvoShuttle", 0, KEY_QUERY_VALUE, &hKey) ==
      ERROR_SUCCESS) {
    DWORD dwType = 0;
    DWORD cbValue = 256;
    if (::RegQueryValueExA(hKey, "Inbox", nullptr, &dwType, (BYTE*)szValue, &cbValue) != ERROR_SUCCESS ||
        (dwType != REG_SZ && dwType != REG_EXPAND_SZ) || cbValue > 256)
      cbValue = 0;
    szValue[cbValue] = '\0';
    ::RegCloseKey(hKey);
  }
  // A longer value is no folder of this system; cut short it would name another.
  if (lstrlenA(szValue) > 255) szValue[0] = '\0';
  return PictureFolderFromValue(szValue);
}

PlaylistSettings ReadPlaylist(LPCSTR lpszPath, int nNameChars) {
  PlaylistSettings settings;
  settings.nSpeed = (int)::GetPrivateProfileIntA(kSection, "Speed", 5, lpszPath);
  settings.nStep = (int)::GetPrivateProfileIntA(kSection, "Step", 1, lpszPath);
  int nCount = (int)::GetPrivateProfileIntA(kSection, "Count", 0, lpszPath);
  if (nCount < 0) nCount = 0;
  if (nCount > kMaxPlaylistEntries) nCount = kMaxPlaylistEntries;
  if (nNameChars < 1) nNameChars = 1;
  if (nNameChars > kSaverNameChars) nNameChars = kSaverNameChars;
  char szName[kSaverNameChars + 1];
  settings.items.reserve(nCount);
  // A count far above the entries present must not cost a file read per
  // missing entry: those read as empty without asking.
  std::set<std::string> sections = SectionNames(lpszPath);
  for (int n = 1; n <= nCount; n++) {
    CString strSection = EntrySection(n);
    if (sections.count(Upper(strSection)) == 0) {
      settings.items.push_back(PlaylistItem());
      continue;
    }
    ::GetPrivateProfileStringA(strSection, "FileName", "", szName, nNameChars + 1, lpszPath);
    PlaylistItem item;
    item.strFileName = szName;
    item.nEffect = (int)::GetPrivateProfileIntA(strSection, "Effect", 0, lpszPath);
    settings.items.push_back(item);
  }
  return settings;
}

BOOL RewritePlaylist(LPCSTR lpszPath, int nSpeed, const std::vector<PlaylistItem>& items) {
  return ReplaceThroughCopy(lpszPath, [&](LPCSTR lpszCopy) -> BOOL {
    if (!WriteInt(kSection, "Speed", nSpeed, lpszCopy)) return FALSE;
    if (!WriteInt(kSection, "Count", (int)items.size(), lpszCopy)) return FALSE;
    for (size_t i = 0; i < items.size(); i++) {
      CString strSection = EntrySection((int)i + 1);
      if (!::WritePrivateProfileStringA(strSection, "Filename", items[i].strFileName, lpszCopy)) return FALSE;
      if (!WriteInt(strSection, "Effect", items[i].nEffect, lpszCopy)) return FALSE;
    }
    return TRUE;
  });
}

BOOL AppendPlaylistEntry(LPCSTR lpszPath, LPCSTR lpszFileName, int nEffect) {
  return ReplaceThroughCopy(lpszPath, [&](LPCSTR lpszCopy) -> BOOL {
    int nCount = (int)::GetPrivateProfileIntA(kSection, "Count", 0, lpszCopy);
    if (nCount < 0) nCount = 0;
    if (nCount >= kMaxPlaylistEntries) return FALSE;
    CString strSection = EntrySection(nCount + 1);
    return WriteInt(kSection, "Count", nCount + 1, lpszCopy) &&
           ::WritePrivateProfileStringA(strSection, "Filename", lpszFileName != nullptr ? lpszFileName : "",
                                        lpszCopy) &&
           WriteInt(strSection, "Effect", nEffect, lpszCopy);
  });
}
