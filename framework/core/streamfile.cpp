// A file over an OLE stream.
#include <algorithm>
#include <vector>

#include "core/fwfile.h"

// Makes an OLE stream usable through the file interface. The stream comes from the constructor,
// Attach, or one of the opening methods, and the object holds a single reference that Close
// releases and Detach gives away. Opening methods drop the previous stream first and report
// failure as FALSE, with details in an optional exception object. Later operations fetch the
// pointer through Stream and pass the result to Check, so a missing stream or a failed call
// becomes a thrown exception.
IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

namespace {

// Several storage codes share one cause, so the mapping cannot be reversed; callers keep the
// original code as the OS error beside it.
int StreamErrorToCause(SCODE sc) {
  switch (sc) {
    case STG_E_FILENOTFOUND:
      return CFileException::fileNotFound;
    case STG_E_PATHNOTFOUND:
      return CFileException::badPath;
    case STG_E_TOOMANYOPENFILES:
      return CFileException::tooManyOpenFiles;
    case STG_E_ACCESSDENIED:
    case STG_E_FILEALREADYEXISTS:
      return CFileException::accessDenied;
    case STG_E_INVALIDHANDLE:
    case STG_E_INVALIDPOINTER:
    case STG_E_REVERTED:
      return CFileException::invalidFile;
    case STG_E_SEEKERROR:
      return CFileException::badSeek;
    case STG_E_SHAREVIOLATION:
      return CFileException::sharingViolation;
    case STG_E_LOCKVIOLATION:
      return CFileException::lockViolation;
    case STG_E_MEDIUMFULL:
      return CFileException::diskFull;
    case STG_E_READFAULT:
    case STG_E_WRITEFAULT:
      return CFileException::hardIO;
    default:
      return CFileException::generic;
  }
}

// Only the two access bits are used, and sharing flags in nOpenFlags are ignored: a storage
// requires its streams to be opened with STGM_SHARE_EXCLUSIVE.
DWORD StorageMode(DWORD nOpenFlags) {
  DWORD grfMode = STGM_SHARE_EXCLUSIVE;
  switch (nOpenFlags & 3) {
    case CFile::modeRead:
      grfMode |= STGM_READ;
      break;
    case CFile::modeWrite:
      grfMode |= STGM_WRITE;
      break;
    default:
      grfMode |= STGM_READWRITE;
      break;
  }
  return grfMode;
}

std::vector<WCHAR> WideName(LPCSTR lpszName) {
  // Passing -1 counts the terminator too, so "Data" needs 5 characters. A failed conversion gives
  // 0 and ends as an empty name.
  int nChars = MultiByteToWideChar(CP_ACP, 0, lpszName, -1, nullptr, 0);
  std::vector<WCHAR> wide((size_t)std::max(nChars, 1), L'\0');
  if (nChars > 0) MultiByteToWideChar(CP_ACP, 0, lpszName, -1, wide.data(), nChars);
  return wide;
}

// Returns FALSE in every case so that an opening method can report and leave in one statement;
// pError may be null.
BOOL Failed(SCODE sc, LPCSTR lpszName, CFileException* pError) {
  if (pError != nullptr) {
    pError->m_cause = StreamErrorToCause(sc);
    pError->m_lOsError = sc;
    pError->m_strFileName = lpszName;
  }
  return FALSE;
}

}  // namespace

COleStreamFile::COleStreamFile(IStream* lpStream) : m_lpStream(lpStream) {}

COleStreamFile::~COleStreamFile() { COleStreamFile::Abort(); }

// No AddRef is made, so the file takes over the caller's reference. The name was cleared by Abort,
// so later errors carry none.
void COleStreamFile::Attach(IStream* lpStream) {
  Abort();
  m_lpStream = lpStream;
}

IStream* COleStreamFile::Detach() {
  IStream* lpStream = m_lpStream;
  m_lpStream = nullptr;
  return lpStream;
}

// Throws instead of returning null, which lets callers use the result directly.
IStream* COleStreamFile::Stream() const {
  if (m_lpStream == nullptr) ThrowStreamError(STG_E_INVALIDHANDLE);
  return m_lpStream;
}

void COleStreamFile::Check(SCODE sc) const {
  if (FAILED(sc)) ThrowStreamError(sc);
}

void COleStreamFile::ThrowStreamError(SCODE sc) const {
  // Lack of memory is raised as a memory exception, not as a file error, so handlers must expect
  // both kinds.
  if (sc == E_OUTOFMEMORY || sc == STG_E_INSUFFICIENTMEMORY) AfxThrowMemoryException();
  AfxThrowFileException(StreamErrorToCause(sc), sc, m_strFileName);
}

BOOL COleStreamFile::OpenStream(IStorage* lpStorage, LPCSTR lpszStreamName, DWORD nOpenFlags,
                                CFileException* pError) {
  // The old stream is released even if the new one then fails to open.
  Abort();
  std::vector<WCHAR> name = WideName(lpszStreamName);
  IStream* lpStream = nullptr;
  SCODE sc = lpStorage->OpenStream(name.data(), nullptr, StorageMode(nOpenFlags), 0, &lpStream);
  if (FAILED(sc)) return Failed(sc, lpszStreamName, pError);
  m_lpStream = lpStream;
  m_strFileName = lpszStreamName;
  return TRUE;
}

BOOL COleStreamFile::CreateStream(IStorage* lpStorage, LPCSTR lpszStreamName, DWORD nOpenFlags,
                                  CFileException* pError) {
  Abort();
  std::vector<WCHAR> name = WideName(lpszStreamName);
  IStream* lpStream = nullptr;
  SCODE sc = S_OK;
  // If this open fails for whatever reason, lpStream stays null and the creation below decides the
  // result.
  if (nOpenFlags & modeNoTruncate) {  // keep an existing stream
    sc = lpStorage->OpenStream(name.data(), nullptr, StorageMode(nOpenFlags), 0, &lpStream);
  }
  if (lpStream == nullptr) {
    // Without modeCreate an existing stream of that name is an error, which is reported as
    // accessDenied.
    DWORD grfMode = StorageMode(nOpenFlags) | ((nOpenFlags & modeCreate) ? STGM_CREATE : STGM_FAILIFTHERE);
    sc = lpStorage->CreateStream(name.data(), grfMode, 0, 0, &lpStream);
  }
  if (FAILED(sc)) return Failed(sc, lpszStreamName, pError);
  m_lpStream = lpStream;
  m_strFileName = lpszStreamName;
  return TRUE;
}

BOOL COleStreamFile::CreateMemoryStream(CFileException* pError) {
  Abort();
  IStream* lpStream = nullptr;
  // With a null handle and TRUE, the stream allocates its own global block and frees it on the
  // last Release.
  SCODE sc = CreateStreamOnHGlobal(nullptr, TRUE, &lpStream);
  if (FAILED(sc)) return Failed(sc, "", pError);
  m_lpStream = lpStream;
  return TRUE;
}

BOOL COleStreamFile::Open(LPCSTR lpszFileName, UINT, CFileException* pError) {
  // A stream is opened inside its storage (OpenStream), never by a path.
  return Failed(STG_E_INVALIDFUNCTION, lpszFileName, pError);
}

// Reaching the end is not an error: the count returned is then smaller than nCount.
UINT COleStreamFile::Read(void* lpBuf, UINT nCount) {
  ULONG nRead = 0;
  Check(Stream()->Read(lpBuf, nCount, &nRead));
  return nRead;
}

void COleStreamFile::Write(const void* lpBuf, UINT nCount) {
  ULONG nWritten = 0;
  Check(Stream()->Write(lpBuf, nCount, &nWritten));
  // A stream may report success after storing only part of the data; that is turned into a
  // disk-full error.
  if (nWritten != nCount) ThrowStreamError(STG_E_MEDIUMFULL);
}

LONG COleStreamFile::Seek(LONG lOff, UINT nFrom) {
  LARGE_INTEGER move;
  move.QuadPart = lOff;
  ULARGE_INTEGER newPos = {};
  // nFrom is passed on unchanged, so begin, current and end must equal the STREAM_SEEK values.
  Check(Stream()->Seek(move, nFrom, &newPos));
  return (LONG)newPos.QuadPart;
}

DWORD COleStreamFile::GetPosition() const {
  LARGE_INTEGER zero = {};
  ULARGE_INTEGER pos = {};
  // A move of zero from the current place changes nothing but reports the position.
  Check(Stream()->Seek(zero, STREAM_SEEK_CUR, &pos));
  return (DWORD)pos.QuadPart;
}

DWORD COleStreamFile::GetLength() const {
  STATSTG stat = {};
  // STATFLAG_NONAME stops Stat from allocating a name that would have to be freed here.
  Check(Stream()->Stat(&stat, STATFLAG_NONAME));
  return (DWORD)stat.cbSize.QuadPart;
}

void COleStreamFile::SetLength(DWORD dwNewLen) {
  ULARGE_INTEGER size;
  size.QuadPart = dwNewLen;
  Check(Stream()->SetSize(size));
}

// Without a stream this does nothing, whereas reading or writing would throw.
void COleStreamFile::Flush() {
  if (m_lpStream != nullptr) Check(m_lpStream->Commit(STGC_DEFAULT));
}

// Releases without a commit. Clearing the pointer makes a repeated call harmless, as when the
// destructor follows an explicit Close.
void COleStreamFile::Close() {
  if (m_lpStream != nullptr) m_lpStream->Release();
  m_lpStream = nullptr;
  m_strFileName.Empty();
}

void COleStreamFile::Abort() { Close(); }
