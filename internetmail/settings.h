// Imvex.ini beside the library: the last sender, the message's content settings,
// the address book and the tables of MIME types and character sets.
#pragma once
#include "framework.h"

// The folder of the module this code is linked into, ending with '\'.
CString GetModuleFolder();

class CMailSettings {
 public:
  CMailSettings();                          // Imvex.ini in the module's folder
  explicit CMailSettings(LPCSTR lpszPath);  // another settings file
  ~CMailSettings();
  CMailSettings(const CMailSettings&) = delete;
  CMailSettings& operator=(const CMailSettings&) = delete;

  CString GetSender();
  void SetSender(LPCSTR lpszSender);
  int GetTabStops();
  CString GetTextMimeType();
  CString GetTextCharSet();
  void SetTextCharSet(LPCSTR lpszCharSet);
  CString GetTextEncoding();
  void SetTextEncoding(LPCSTR lpszEncoding);
  CString GetAttachmentEncoding();
  // A new list (the caller deletes it), or nullptr when UserNumber is 0 or less.
  CStringList* GetAddressBook();
  // Replaces the whole [Address Book] section; FALSE when the file was not replaced.
  BOOL SetAddressBook(const CStringList& addresses);
  CString GetMimeType(LPCSTR lpszExtension);
  void GetMimeTypeKeys(CStringList& keys);
  void SetMimeTypes(const CStringList& types, const CStringList& extensions);
  void GetCharsetKeys(CStringList& keys);
  CString GetCharsetValue(LPCSTR lpszName);

  const CString& GetPath() const { return m_strPath; }

 private:
  CString ReadString(const CString& section, LPCSTR key, LPCSTR defaultValue);
  void ReadKeys(const CString& section, CStringList& keys);

  UINT32 m_nBufferSize;
  char* m_pBuffer;
  CString m_strPath;
  CString m_strGeneral;
  CString m_strAddressBook;
  CString m_strMimeType;
  CString m_strCharset;
};
