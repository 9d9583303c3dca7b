#include "inifile.h"

#include <string.h>

#include <string>

namespace {

bool IsQuote(char ch) { return ch == '\'' || ch == '"'; }

// One pair of matching surrounding quotes comes off a value longer than one character.
CString Unquote(LPCSTR lpsz) {
  CString value(lpsz);
  int length = value.GetLength();
  if (length > 1 && IsQuote(value[0]) && value[length - 1] == value[0]) return value.Mid(1, length - 2);
  return value;
}

// The key of a stored "key=value" line.
CString KeyOf(const CString& line) {
  int eq = line.Find('=');
  return eq < 0 ? line : line.Left(eq);
}

// Copies text into a caller's buffer, cut to nSize - 1 characters; the count placed.
int CopyOut(const CString& text, LPSTR lpReturned, int nSize) {
  if (lpReturned == nullptr || nSize <= 0) return 0;
  int count = text.GetLength() < nSize ? text.GetLength() : nSize - 1;
  memcpy(lpReturned, (LPCSTR)text, (size_t)count);
  lpReturned[count] = '\0';
  return count;
}

// Packs names one after another, each with its NUL, and an extra NUL at the end.
// A listing that does not fit is cut to nSize - 2 characters and ends with two
// NULs. Every listing is terminated, however small the buffer.
int PackList(const std::vector<CString>& names, LPSTR lpReturned, int nSize) {
  if (lpReturned == nullptr || nSize <= 0) return 0;
  if (nSize == 1) {
    lpReturned[0] = '\0';
    return 0;
  }
  int used = 0;
  for (const CString& name : names) {
    int need = name.GetLength() + 1;
    if (used + need + 1 > nSize) {
      int room = nSize - 2 - used;
      if (room > 0) memcpy(lpReturned + used, (LPCSTR)name, (size_t)room);
      lpReturned[nSize - 2] = '\0';
      lpReturned[nSize - 1] = '\0';
      return nSize - 2;
    }
    memcpy(lpReturned + used, (LPCSTR)name, (size_t)need);  // with its NUL
    used += need;
  }
  lpReturned[used] = '\0';
  // An empty listing is a single NUL; otherwise the count before the final NUL.
  if (used == 0 && nSize > 1) lpReturned[1] = '\0';
  return used;
}

std::string Key(const CString& upperName) { return std::string((LPCSTR)upperName, (size_t)upperName.GetLength()); }

}  // namespace

void TrimBlanks(CString& text) {
  text.TrimLeft(" \t\r\n");
  text.TrimRight(" \t");
}

CStringList* CIniFile::Table::Find(const CString& upperName) const {
  auto it = index.find(Key(upperName));
  return it == index.end() ? nullptr : sections[it->second].lines;
}

CStringList* CIniFile::Table::Add(const CString& upperName) {
  CStringList* lines = new CStringList(10);
  sections.push_back(Section{upperName, lines});
  index[Key(upperName)] = sections.size() - 1;
  return lines;
}

void CIniFile::Table::Remove(const CString& upperName) {
  auto it = index.find(Key(upperName));
  if (it == index.end()) return;
  size_t at = it->second;
  delete sections[at].lines;
  sections.erase(sections.begin() + (ptrdiff_t)at);
  index.erase(it);
  for (auto& entry : index)
    if (entry.second > at) entry.second--;
}

CIniFile::Table::~Table() {
  for (Section& section : sections) delete section.lines;
}

CIniFile::CIniFile(LPCSTR lpszPath, BOOL bAutoSave, int nReserved)
    : m_bModified(FALSE), m_bAutoSave(bAutoSave), m_nReserved(nReserved), m_pSections(nullptr) {
  if (lpszPath != nullptr && *lpszPath != '\0') {
    m_strPath = lpszPath;
  } else {
    char module[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    CString name(module);
    name = name.Mid(name.ReverseFind('\\') + 1);
    int dot = name.ReverseFind('.');
    if (dot >= 0) name = name.Left(dot);
    m_strPath = name + ".ini";
  }
}

CIniFile::~CIniFile() {
  if (m_bModified) Save();
  FreeTable();
}

void CIniFile::FreeTable() {
  delete m_pSections;
  m_pSections = nullptr;
}

CString CIniFile::ResolvePath(LPCSTR lpszName) {
  CString name(lpszName);
  if (name.Find('\\') >= 0) return name;
  char windows[MAX_PATH] = "";
  UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
  CString path(windows, length < MAX_PATH ? (int)length : 0);
  if (path.IsEmpty() || path[path.GetLength() - 1] != '\\') path += '\\';
  return path + name;
}

void CIniFile::Load() {
  FreeTable();
  CString path = ResolvePath(m_strPath);
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;

  // Read the whole file: lines of any length stay whole (a long value is never
  // split into pieces that would read as lines of their own).
  std::string content;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) content.append(chunk, got);
  CloseHandle(file);

  m_pSections = new Table;
  CStringList* current = nullptr;
  bool active = false;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    size_t next = end == std::string::npos ? content.size() : end + 1;
    if (end == std::string::npos) end = content.size();
    size_t stop = end;
    if (stop > start && content[stop - 1] == '\r') stop--;  // as a text-mode read gives it
    CString line(content.data() + start, (int)(stop - start));
    start = next;

    TrimBlanks(line);
    if (line.IsEmpty() || line[0] == ';') continue;
    if (line[0] == '[') {
      CString rest = line.Mid(1);
      int close = rest.ReverseFind(']');
      if (close < 2) continue;  // names shorter than two characters are not headers
      CString name = rest.Left(close);
      name.MakeUpper();
      if (m_pSections->Find(name) != nullptr) {
        active = false;  // a repeated section: its lines are dropped
      } else {
        current = m_pSections->Add(name);
        active = true;
      }
      continue;
    }
    int eq = line.Find('=');
    if (!active || current == nullptr || eq < 0) continue;
    CString key = line.Left(eq);
    TrimBlanks(key);
    key.MakeLower();
    CString value = line.Mid(eq + 1);
    TrimBlanks(value);
    // Quotes stay in the table, on the last line as on every other; reads remove them.
    current->AddTail(key + "=" + value);
  }
}

BOOL CIniFile::Save() {
  CString path = ResolvePath(m_strPath);
  if (m_pSections == nullptr) {
    // Nothing loaded: create the file empty when it is missing, but never
    // truncate one that exists and only could not be read.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return FALSE;
  }

  std::string text;
  for (const Section& section : m_pSections->sections) {
    text += '[';
    text.append((LPCSTR)section.name, (size_t)section.name.GetLength());
    text += "]\r\n";
    for (POSITION pos = section.lines->GetHeadPosition(); pos != nullptr;) {
      const CString& line = section.lines->GetNext(pos);
      text.append((LPCSTR)line, (size_t)line.GetLength());
      text += "\r\n";
    }
    text += "\r\n";
  }

  CString temp = path + ".$$$";
  HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  BOOL ok = WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) && written == text.size();
  ok = FlushFileBuffers(file) && ok;
  CloseHandle(file);
  if (!ok || !MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temp);
    return FALSE;
  }
  m_bModified = FALSE;
  return TRUE;
}

// With a section and a key: the key's value (the default when missing) without
// one pair of surrounding quotes, cut to nSize - 1 characters. With a NULL
// section: the section names; with a NULL key: the section's key names; each
// listing packs NUL-terminated names and ends with an extra NUL.
int CIniFile::GetString(LPCSTR lpszSection, LPCSTR lpszKey, LPCSTR lpszDefault, LPSTR lpReturned, int nSize) {
  if (m_pSections == nullptr) Load();
  CString fallback = Unquote(lpszDefault != nullptr ? lpszDefault : "");
  if (m_pSections == nullptr) return CopyOut(fallback, lpReturned, nSize);

  if (lpszSection == nullptr) {
    std::vector<CString> names;
    for (const Section& section : m_pSections->sections) names.push_back(section.name);
    return PackList(names, lpReturned, nSize);
  }
  CString section(lpszSection);
  section.MakeUpper();
  CStringList* lines = m_pSections->Find(section);
  if (lpszKey == nullptr) {
    std::vector<CString> names;
    if (lines != nullptr)
      for (POSITION pos = lines->GetHeadPosition(); pos != nullptr;) names.push_back(KeyOf(lines->GetNext(pos)));
    return PackList(names, lpReturned, nSize);
  }
  if (lines != nullptr) {
    for (POSITION pos = lines->GetHeadPosition(); pos != nullptr;) {
      const CString& line = lines->GetNext(pos);
      if (KeyOf(line).CompareNoCase(lpszKey) == 0) return CopyOut(Unquote(line.Mid(line.Find('=') + 1)), lpReturned, nSize);
    }
  }
  return CopyOut(fallback, lpReturned, nSize);
}

BOOL CIniFile::WriteString(LPCSTR lpszSection, LPCSTR lpszKey, LPCSTR lpszValue) {
  if (lpszSection == nullptr && lpszKey == nullptr && lpszValue == nullptr) {
    if (m_pSections != nullptr && m_bModified) Save();
    return FALSE;
  }
  if (m_pSections == nullptr) {
    Load();
    if (m_pSections == nullptr) {
      Save();  // creates a missing file, empty
      Load();
    }
    if (m_pSections == nullptr) return FALSE;
  }
  if (lpszSection == nullptr || *lpszSection == '\0') return FALSE;

  CString section(lpszSection);
  section.MakeUpper();
  CStringList* lines = m_pSections->Find(section);
  if (lines == nullptr) lines = m_pSections->Add(section);
  m_bModified = TRUE;

  if (lpszKey == nullptr) {
    m_pSections->Remove(section);
  } else {
    CString key(lpszKey);
    key.MakeLower();
    POSITION found = nullptr;
    for (POSITION pos = lines->GetHeadPosition(); pos != nullptr;) {
      POSITION here = pos;
      if (KeyOf(lines->GetNext(pos)).CompareNoCase(key) == 0) {
        found = here;
        break;
      }
    }
    if (found != nullptr) {
      if (lpszValue != nullptr)
        lines->SetAt(found, key + "=" + lpszValue);
      else
        lines->RemoveAt(found);
    } else if (lpszValue != nullptr) {
      lines->AddTail(key + "=" + lpszValue);
    }
  }
  return m_bAutoSave ? Save() : TRUE;
}
