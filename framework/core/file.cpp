// Files over a Windows handle and over the C runtime's streams.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>

#include <algorithm>

#include "core/fwfile.h"

// Gives files one interface over two backends: CFile calls Windows on m_hFile, and CStdioFile puts
// a C stream on top of the handle that CFile::Open obtained. m_bCloseOnDelete records ownership: a
// successful Open sets it, while an object attached to an existing handle or stream leaves that
// open when destroyed. Open reports failure by returning FALSE and filling pError; most other
// operations throw a CFileException. Once a stream exists it owns the handle, so CStdioFile clears
// m_hFile whenever it closes the stream.
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// Call this straight after the failed Windows call, before another call can change the thread's
// last error.
[[noreturn]] void ThrowLastError(const CString& strFileName) {
  CFileException::ThrowOsError((LONG)GetLastError(), strFileName);
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// The handle stays the caller's as far as the destructor is concerned, but an explicit Close or
// Abort does close it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : CFile() {
  CFileException e;
  // The details are copied into a new exception, because e is a local that ends with this
  // constructor.
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  // Abort ignores a failed CloseHandle, so the destructor does not throw.
  if (m_hFile != hFileNull && m_bCloseOnDelete) CFile::Abort();
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // The old handle is overwritten, not closed, so an open object must be closed before it is
  // opened again.
  m_bCloseOnDelete = FALSE;
  m_hFile = hFileNull;
  char szFullPath[MAX_PATH];
  DWORD nFull = GetFullPathNameA(lpszFileName, MAX_PATH, szFullPath, nullptr);
  // GetFullPathNameA returns 0 on failure and the size needed when the buffer is too small; in
  // both cases the name is kept as given.
  m_strFileName = (nFull > 0 && nFull < MAX_PATH) ? szFullPath : lpszFileName;

  DWORD dwAccess = 0;
  switch (nOpenFlags & 3) {
    case modeRead:
      dwAccess = GENERIC_READ;
      break;
    case modeWrite:
      dwAccess = GENERIC_WRITE;
      break;
    default:
      dwAccess = GENERIC_READ | GENERIC_WRITE;
      break;
  }
  DWORD dwShare = 0;
  // The sharing mode is one value in a bit field, not a set of flags. It names what others are
  // denied, so shareDenyWrite grants them reading; a share mode of 0 keeps everyone else out.
  switch (nOpenFlags & 0x70) {
    case shareDenyWrite:
      dwShare = FILE_SHARE_READ;
      break;
    case shareDenyRead:
      dwShare = FILE_SHARE_WRITE;
      break;
    case shareDenyNone:
      dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    default:  // shareCompat, shareExclusive
      break;
  }
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, (nOpenFlags & modeNoInherit) == 0};
  DWORD dwCreate = OPEN_EXISTING;
  // modeCreate alone empties an existing file, and with modeNoTruncate it keeps the contents.
  // Without modeCreate the file must exist, and modeNoTruncate has no effect.
  if (nOpenFlags & modeCreate) dwCreate = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

  HANDLE hFile = CreateFileA(lpszFileName, dwAccess, dwShare, &sa, dwCreate, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) {
    if (pError != nullptr) {
      pError->m_lOsError = (LONG)GetLastError();
      pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_hFile = hFile;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  DWORD dwRead = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &dwRead, nullptr)) ThrowLastError(m_strFileName);
  // At the end of the file ReadFile succeeds with 0 bytes, so callers see a short count and no
  // exception.
  return dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  DWORD dwWritten = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &dwWritten, nullptr)) ThrowLastError(m_strFileName);
  // A short write can still count as success for Windows. It is treated as a full disk, with -1
  // because there is no error number to pass on.
  if (dwWritten != nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
  LARGE_INTEGER distance;
  // The offset is sign-extended to 64 bits, so negative moves from the current position or the end
  // work.
  distance.QuadPart = lOff;
  LARGE_INTEGER newPos;
  if (!SetFilePointerEx(m_hFile, distance, &newPos, nFrom)) ThrowLastError(m_strFileName);
  return (LONG)newPos.QuadPart;
}

DWORD CFile::GetPosition() const {
  LARGE_INTEGER zero = {};
  LARGE_INTEGER pos;
  if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT)) ThrowLastError(m_strFileName);
  return (DWORD)pos.QuadPart;
}

DWORD CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError(m_strFileName);
  return (DWORD)size.QuadPart;
}

void CFile::SetLength(DWORD dwNewLen) {
  // SetEndOfFile cuts or extends at the file pointer, so the pointer is moved first and stays at
  // the new length afterwards.
  Seek((LONG)dwNewLen, begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError(m_strFileName);
}

void CFile::Flush() {
  if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile)) ThrowLastError(m_strFileName);
}

void CFile::Close() {
  HANDLE hFile = m_hFile;
  CString strFileName = m_strFileName;
  // The object is detached before the handle is closed, so if CloseHandle fails and this throws,
  // the destructor does not close it again. The name was copied for that exception.
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
  if (hFile != hFileNull && !CloseHandle(hFile)) ThrowLastError(strFileName);
}

void CFile::Abort() {
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CFile* CFile::Duplicate() const {
  HANDLE hDup = nullptr;
  if (m_hFile == hFileNull ||
      !DuplicateHandle(GetCurrentProcess(), m_hFile, GetCurrentProcess(), &hDup, 0, FALSE, DUPLICATE_SAME_ACCESS))
    ThrowLastError(m_strFileName);
  // The caller owns the returned object. Both handles refer to the same open file and share one
  // file pointer, so a Seek through one moves the other.
  CFile* pFile = new CFile(hDup);
  pFile->m_bCloseOnDelete = TRUE;
  pFile->m_strFileName = m_strFileName;
  return pFile;
}

void CFile::LockRange(DWORD dwPos, DWORD dwCount) {
  if (!LockFile(m_hFile, dwPos, 0, dwCount, 0)) ThrowLastError(m_strFileName);
}

void CFile::UnlockRange(DWORD dwPos, DWORD dwCount) {
  // Windows needs the same range that was locked; part of it, or two adjoining ranges together,
  // cannot be released in one call.
  if (!UnlockFile(m_hFile, dwPos, 0, dwCount, 0)) ThrowLastError(m_strFileName);
}

CString CFile::GetFileName() const {
  // ReverseFind gives -1 when nothing is found, so a bare name starts at 0. In C:\dir\a.txt the
  // last backslash is at 6 and the colon at 1, so the name starts at 7; in C:a.txt it starts at 2.
  int nSlash = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
  int nColon = m_strFileName.ReverseFind(':');
  return m_strFileName.Mid(std::max(nSlash, nColon) + 1);
}

CString CFile::GetFileTitle() const {
  CString strName = GetFileName();
  // Only the last extension goes: a.tar.gz gives a.tar, and a name whose only dot comes first
  // gives an empty title.
  int nDot = strName.ReverseFind('.');
  return nDot >= 0 ? strName.Left(nDot) : strName;
}

namespace {

void FillStatus(const WIN32_FILE_ATTRIBUTE_DATA& data, LPCSTR lpszFullName, CFileStatus& rStatus) {
  rStatus.m_ctime = data.ftCreationTime;
  rStatus.m_atime = data.ftLastAccessTime;
  rStatus.m_mtime = data.ftLastWriteTime;
  rStatus.m_size = (LONG)data.nFileSizeLow;
  rStatus.m_attribute = (BYTE)data.dwFileAttributes;
  lstrcpynA(rStatus.m_szFullName, lpszFullName, MAX_PATH);
}

}  // namespace

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  BY_HANDLE_FILE_INFORMATION info;
  if (m_hFile == hFileNull || !GetFileInformationByHandle(m_hFile, &info)) return FALSE;
  // The initializers must follow the member order of WIN32_FILE_ATTRIBUTE_DATA.
  WIN32_FILE_ATTRIBUTE_DATA data = {info.dwFileAttributes, info.ftCreationTime, info.ftLastAccessTime,
                                    info.ftLastWriteTime, info.nFileSizeHigh, info.nFileSizeLow};
  FillStatus(data, m_strFileName, rStatus);
  return TRUE;
}

BOOL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus) {
  char szFullPath[MAX_PATH];
  DWORD nFull = GetFullPathNameA(lpszFileName, MAX_PATH, szFullPath, nullptr);
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Failure is reported by FALSE without an exception, and rStatus is left as it was.
  if (nFull == 0 || nFull >= MAX_PATH || !GetFileAttributesExA(lpszFileName, GetFileExInfoStandard, &data))
    return FALSE;
  FillStatus(data, szFullPath, rStatus);
  return TRUE;
}

void CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  if (!MoveFileA(lpszOldName, lpszNewName)) ThrowLastError(lpszOldName);
}

void CFile::Remove(LPCSTR lpszFileName) {
  if (!DeleteFileA(lpszFileName)) ThrowLastError(lpszFileName);
}

// --- CStdioFile ------------------------------------------------------------

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

CStdioFile::CStdioFile(FILE* pOpenStream) : m_pStream(pOpenStream) {
  // The stream is borrowed: m_bCloseOnDelete stays FALSE, so the destructor detaches without
  // closing it.
  m_hFile = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(pOpenStream)));
}

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) : CStdioFile() {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile() {
  if (m_pStream != nullptr && m_bCloseOnDelete) CStdioFile::Abort();
  m_pStream = nullptr;
  // ~CFile runs next and must not find a handle that the stream has closed or that belongs to the
  // caller.
  m_hFile = hFileNull;
}

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_pStream = nullptr;
  if (!CFile::Open(lpszFileName, nOpenFlags & ~(UINT)(typeText | typeBinary), pError)) return FALSE;

  char szMode[4];
  int nMode = 0;
  int nFlags = 0;
  // Builds the stream mode and matching descriptor flags side by side. modeCreate with modeWrite
  // and typeBinary gives "wb"; modeReadWrite alone gives "r+t", which with its terminator just
  // fills szMode. An existing file opened with modeWrite gets 'a', so writes go to its end
  // whatever Seek has set.
  if (nOpenFlags & modeCreate) {
    szMode[nMode++] = (nOpenFlags & modeNoTruncate) ? 'a' : 'w';
  } else if (nOpenFlags & modeWrite) {
    szMode[nMode++] = 'a';
  } else {
    szMode[nMode++] = 'r';
  }
  if (szMode[0] == 'a') nFlags |= _O_APPEND;
  if (nOpenFlags & modeReadWrite) {
    szMode[nMode++] = '+';
    nFlags |= _O_RDWR;
  } else if (nOpenFlags & modeWrite) {
    nFlags |= _O_WRONLY;
  } else {
    nFlags |= _O_RDONLY;
  }
  if (nOpenFlags & typeBinary) {
    szMode[nMode++] = 'b';
    nFlags |= _O_BINARY;
  } else {
    szMode[nMode++] = 't';
    nFlags |= _O_TEXT;
  }
  szMode[nMode] = '\0';

  // Ownership moves up in steps: the descriptor takes over the handle, then the stream takes over
  // the descriptor. On failure only the topmost owner may be closed.
  int nHandle = _open_osfhandle(reinterpret_cast<intptr_t>(m_hFile), nFlags);
  if (nHandle != -1) m_pStream = _fdopen(nHandle, szMode);
  if (m_pStream == nullptr) {
    if (nHandle != -1) {
      _close(nHandle);  // closes the Windows handle too
      m_hFile = hFileNull;
    }
    // Closes the handle if no descriptor was made; otherwise m_hFile is already null and this only
    // resets the state.
    CFile::Abort();
    if (pError != nullptr) {
      pError->m_cause = CFileException::generic;
      pError->m_lOsError = errno;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  return TRUE;
}

void CStdioFile::ThrowStreamError() const {
  // For stream errors m_lOsError carries an errno value, not a Windows error number.
  AfxThrowFileException(errno == ENOSPC ? CFileException::diskFull : CFileException::generic, errno,
                        m_strFileName);
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  size_t nRead = fread(lpBuf, 1, nCount, m_pStream);
  // A short count alone means the end of the file; ferror tells a real error apart. The flag is
  // cleared so that the next read does not report it again.
  if (nRead < nCount && ferror(m_pStream)) {
    clearerr(m_pStream);
    ThrowStreamError();
  }
  return (UINT)nRead;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  // Data may wait in the stream's buffer, so a full disk can show up only in Flush or Close.
  if (fwrite(lpBuf, 1, nCount, m_pStream) != nCount) ThrowStreamError();
}

BOOL CStdioFile::ReadString(CString& rString) {
  rString.Empty();
  char szChunk[256];
  bool bAny = false;
  // Each pass takes up to 255 characters, so a line of 300 arrives as 255 and then 45 with the
  // newline, which is removed. An empty line returns TRUE with an empty string.
  while (fgets(szChunk, (int)sizeof szChunk, m_pStream) != nullptr) {
    bAny = true;
    size_t nLen = strlen(szChunk);
    if (nLen > 0 && szChunk[nLen - 1] == '\n') {
      szChunk[nLen - 1] = '\0';
      rString += szChunk;
      return TRUE;
    }
    rString += szChunk;
  }
  if (ferror(m_pStream)) {
    clearerr(m_pStream);
    ThrowStreamError();
  }
  // A last line without a newline still counts; FALSE means that nothing was left to read.
  return bAny;
}

LPSTR CStdioFile::ReadString(LPSTR lpsz, UINT nMax) {
  // Unlike the CString overload this keeps the newline, and it stores at most nMax - 1 characters
  // and a terminator.
  LPSTR lpszResult = fgets(lpsz, (int)nMax, m_pStream);
  if (lpszResult == nullptr && ferror(m_pStream)) {
    clearerr(m_pStream);
    ThrowStreamError();
  }
  return lpszResult;
}

void CStdioFile::WriteString(LPCSTR lpsz) {
  if (fputs(lpsz, m_pStream) == EOF) ThrowStreamError();
}

LONG CStdioFile::Seek(LONG lOff, UINT nFrom) {
  static const int kOrigin[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // nFrom is checked before it is used as an index into kOrigin.
  if (nFrom > end || fseek(m_pStream, lOff, kOrigin[nFrom]) != 0)
    AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  return ftell(m_pStream);
}

DWORD CStdioFile::GetPosition() const {
  long lPos = ftell(m_pStream);
  if (lPos < 0) AfxThrowFileException(CFileException::invalidFile, errno, m_strFileName);
  return (DWORD)lPos;
}

DWORD CStdioFile::GetLength() const {
  long lCurrent = ftell(m_pStream);
  // Seeking to the end also writes out buffered data, so the length includes it. The old position
  // is restored afterwards.
  if (lCurrent < 0 || fseek(m_pStream, 0, SEEK_END) != 0)
    AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  long lLength = ftell(m_pStream);
  fseek(m_pStream, lCurrent, SEEK_SET);
  return (DWORD)lLength;
}

void CStdioFile::Flush() {
  if (m_pStream != nullptr && fflush(m_pStream) != 0) ThrowStreamError();
}

void CStdioFile::Close() {
  FILE* pStream = m_pStream;
  m_pStream = nullptr;
  m_hFile = hFileNull;  // fclose closes it
  m_bCloseOnDelete = FALSE;
  // fclose also writes the buffer, so its failure can mean lost data and is thrown. The name is
  // emptied only afterwards because the exception uses it.
  if (pStream != nullptr && fclose(pStream) != 0) ThrowStreamError();
  m_strFileName.Empty();
}

void CStdioFile::Abort() {
  // Buffered output is still written here; only a failure to do so is ignored.
  if (m_pStream != nullptr) fclose(m_pStream);
  m_pStream = nullptr;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}
