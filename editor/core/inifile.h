// The configuration file: a whole INI-format text file kept in memory as a
// table of sections, read on first use and written back as a whole. The calls
// mirror the private-profile functions (a NULL section lists the sections, a
// NULL key lists a section's keys, a NULL key or value deletes), but the file
// is parsed and written here, never by the system.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "fwcore.h"

// Removes leading spaces, tabs, carriage returns and line feeds, and trailing
// spaces and tabs only.
void TrimBlanks(CString& text);

class CIniFile : public CObject {
 public:
  // An empty or NULL path means the program's name followed by ".ini"; a name
  // without a backslash lies in the Windows folder. Nothing is read yet.
  CIniFile(LPCSTR lpszPath, BOOL bAutoSave = FALSE, int nReserved = 0);
  ~CIniFile() override;  // saves when modified; a failure there is not reported

  // Builds the table from the file; leaves no table when the file cannot be read.
  void Load();
  // Writes the whole table through a temporary file that then replaces the old
  // one, so a failed save leaves the file as it was. FALSE on failure.
  BOOL Save();

  // Characters placed in lpReturned, not counting the final NUL (see the .cpp).
  int GetString(LPCSTR lpszSection, LPCSTR lpszKey, LPCSTR lpszDefault, LPSTR lpReturned, int nSize);
  BOOL WriteString(LPCSTR lpszSection, LPCSTR lpszKey, LPCSTR lpszValue);

  // The full path of a file name: one without a backslash lies in the Windows folder.
  static CString ResolvePath(LPCSTR lpszName);

  BOOL IsLoaded() const { return m_pSections != nullptr; }

  BOOL m_bModified;
  BOOL m_bAutoSave;
  int m_nReserved;  // kept for callers that pass it; nothing reads it

  // Sections in file order, each a list of "key=value" lines, with an index by
  // upper-cased name.
  struct Section {
    CString name;
    CStringList* lines;
  };
  struct Table {
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> index;
    CStringList* Find(const CString& upperName) const;
    CStringList* Add(const CString& upperName);
    void Remove(const CString& upperName);
    ~Table();
  };
  Table* m_pSections;
  CString m_strPath;

 private:
  void FreeTable();
};
