#include "settings.h"

#include "suite/win32_kit.h"

namespace {

const UINT32 kBufferSize = 4096;
// More addresses than anyone keeps by hand; a larger UserNumber is a damaged file.
const int kMaxAddresses = 10000;

// A value or key as the settings file may hold it: on one line. A line break in
// it (a caller can set a field's text to anything) would start keys and sections
// of its own; each CR and LF becomes a space.
CString OneLine(LPCSTR lpszText) {
  CString text(lpszText != nullptr ? lpszText : "");
  text.Replace('\r', ' ');
  text.Replace('\n', ' ');
  return text;
}

}  // namespace

CString GetModuleFolder() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&GetModuleFolder), &module);
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return CString();
  CString folder(path);
  return folder.Left(folder.ReverseFind('\\') + 1);
}

CMailSettings::CMailSettings() : CMailSettings(GetModuleFolder() + "Imvex.ini") {}

CMailSettings::CMailSettings(LPCSTR lpszPath)
    : m_nBufferSize(kBufferSize),
      m_pBuffer(new char[kBufferSize]),
      m_strPath(lpszPath),
      m_strGeneral("General"),
      m_strAddressBook("Address Book"),
      m_strMimeType("MIME Type"),
      m_strCharset("Charset") {}

CMailSettings::~CMailSettings() { delete[] m_pBuffer; }

CString CMailSettings::ReadString(const CString& section, LPCSTR key, LPCSTR defaultValue) {
  m_pBuffer[0] = '\0';
  GetPrivateProfileStringA(section, key, defaultValue, m_pBuffer, m_nBufferSize, m_strPath);
  m_pBuffer[m_nBufferSize - 1] = '\0';
  return CString(m_pBuffer);
}

void CMailSettings::ReadKeys(const CString& section, CStringList& keys) {
  // Key names come back as a list of zero-ended names with an empty one at its end.
  memset(m_pBuffer, 0, m_nBufferSize);
  DWORD length = GetPrivateProfileStringA(section, nullptr, "", m_pBuffer, m_nBufferSize, m_strPath);
  if (length > m_nBufferSize - 2) length = m_nBufferSize - 2;
  m_pBuffer[length] = '\0';
  m_pBuffer[length + 1] = '\0';
  for (const char* name = m_pBuffer; *name != '\0' && name < m_pBuffer + length; name += strlen(name) + 1)
    keys.AddTail(CString(name));
}

CString CMailSettings::GetSender() { return ReadString(m_strGeneral, "Sender", ""); }

void CMailSettings::SetSender(LPCSTR lpszSender) {
  WritePrivateProfileStringA(m_strGeneral, "Sender", OneLine(lpszSender), m_strPath);
}

int CMailSettings::GetTabStops() { return GetPrivateProfileIntA(m_strGeneral, "TabStops", 16, m_strPath); }

CString CMailSettings::GetTextMimeType() { return ReadString(m_strGeneral, "TextMIMEType", ""); }

CString CMailSettings::GetTextCharSet() { return ReadString(m_strGeneral, "TextCharSet", ""); }

void CMailSettings::SetTextCharSet(LPCSTR lpszCharSet) {
  WritePrivateProfileStringA(m_strGeneral, "TextCharSet", OneLine(lpszCharSet), m_strPath);
}

CString CMailSettings::GetTextEncoding() { return ReadString(m_strGeneral, "TextEncoding", ""); }

void CMailSettings::SetTextEncoding(LPCSTR lpszEncoding) {
  WritePrivateProfileStringA(m_strGeneral, "TextEncoding", OneLine(lpszEncoding), m_strPath);
}

CString CMailSettings::GetAttachmentEncoding() { return ReadString(m_strGeneral, "AtchEncoding", ""); }

CStringList* CMailSettings::GetAddressBook() {
  // The count comes from a file anyone can edit: a damaged count reads no more
  // than the limit.
  int count = GetPrivateProfileIntA(m_strAddressBook, "UserNumber", 0, m_strPath);
  if (count <= 0) return nullptr;
  if (count > kMaxAddresses) count = kMaxAddresses;
  CStringList* addresses = new CStringList(10);
  for (int i = 1; i <= count; ++i) {
    CString key;
    key.Format("User%d", i);
    addresses->AddTail(ReadString(m_strAddressBook, key, ""));
  }
  return addresses;
}

BOOL CMailSettings::SetAddressBook(const CStringList& addresses) {
  // The book is rewritten in a copy of the file that then replaces it, so a
  // failure halfway leaves the old file whole.
  suite::ReplacingFile replacing;
  if (!replacing.Begin(m_strPath, "ivx")) return FALSE;
  if (!replacing.CopyTarget()) return FALSE;
  LPCSTR temp = replacing.path();
  BOOL ok = TRUE;
  int count = 0;
  for (POSITION pos = addresses.GetHeadPosition(); pos != nullptr && ok;) {
    CString key;
    key.Format("User%d", ++count);
    ok = WritePrivateProfileStringA(m_strAddressBook, key, OneLine(addresses.GetNext(pos)), temp);
  }
  CString number;
  number.Format("%d", count);
  if (ok) ok = WritePrivateProfileStringA(m_strAddressBook, "UserNumber", number, temp);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, temp);  // flush the system's copy
  if (ok) ok = replacing.Commit(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
  replacing.Discard();
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_strPath);
  return ok;
}

CString CMailSettings::GetMimeType(LPCSTR lpszExtension) {
  return ReadString(m_strMimeType, lpszExtension, "application/octet-stream");
}

void CMailSettings::GetMimeTypeKeys(CStringList& keys) { ReadKeys(m_strMimeType, keys); }

void CMailSettings::SetMimeTypes(const CStringList& types, const CStringList& extensions) {
  WritePrivateProfileStringA(m_strMimeType, nullptr, nullptr, m_strPath);
  POSITION typePos = types.GetHeadPosition();
  POSITION extPos = extensions.GetHeadPosition();
  while (typePos != nullptr && extPos != nullptr) {
    const CString& type = types.GetNext(typePos);
    const CString& extension = extensions.GetNext(extPos);
    WritePrivateProfileStringA(m_strMimeType, OneLine(extension), OneLine(type), m_strPath);
  }
}

void CMailSettings::GetCharsetKeys(CStringList& keys) { ReadKeys(m_strCharset, keys); }

CString CMailSettings::GetCharsetValue(LPCSTR lpszName) { return ReadString(m_strCharset, lpszName, "us-ascii"); }
