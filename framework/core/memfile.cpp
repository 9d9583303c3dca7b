// Files in memory: a heap block, and a movable global-memory block that can be
// handed to the clipboard.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "core/fwfile.h"

// Keeps a file's bytes in one growable block and tracks a position, a length and a capacity over
// it. Write and SetLength go through GrowFile, which obtains room from the virtual Alloc and
// Realloc, while Close gives the block back through Free. The derived class replaces those three
// to use global memory, keeping the handle beside the locked pointer in m_lpBuffer. Read, Write
// and Seek therefore work the same for both. Detach hands the block to the caller and leaves an
// empty file behind.
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes),
      m_nPosition(0),
      m_nBufferSize(0),
      m_nFileSize(0),
      m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : CMemFile(nGrowBytes) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() { CMemFile::Close(); }

// The caller keeps ownership, because m_bAutoDelete becomes FALSE. With a growth step the buffer
// may be passed to Realloc, so it must then come from the matching allocator, and its address can
// change; Detach returns the current one.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  Close();
  m_lpBuffer = lpBuffer;
  m_nBufferSize = nBufferSize;
  // Without a growth step the buffer holds the file's data; with one it is room to write into.
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_nGrowBytes = nGrowBytes;
  m_nPosition = 0;
  m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach() {
  BYTE* lpBuffer = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return lpBuffer;
}

BYTE* CMemFile::Alloc(DWORD nBytes) { return static_cast<BYTE*>(malloc(nBytes)); }

BYTE* CMemFile::Realloc(BYTE* lpMem, DWORD nBytes) { return static_cast<BYTE*>(realloc(lpMem, nBytes)); }

void CMemFile::Free(BYTE* lpMem) { free(lpMem); }

// Ensures capacity only; the file length is the caller's business. Capacity is rounded up to whole
// growth steps: with a step of 1024, a length of 1500 gives (1500 + 1023) / 1024 = 2 steps, or
// 2048 bytes.
void CMemFile::GrowFile(DWORD dwNewLen) {
  if (dwNewLen <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();  // a caller's fixed buffer
  // The sum is done in 64 bits because rounding up near 4 GB would wrap in a DWORD.
  ULONGLONG nNewBufferSize = ((ULONGLONG)dwNewLen + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
  if (nNewBufferSize > 0xFFFFFFFFull) AfxThrowMemoryException();
  BYTE* lpNew = m_lpBuffer == nullptr ? Alloc((DWORD)nNewBufferSize) : Realloc(m_lpBuffer, (DWORD)nNewBufferSize);
  // The members are still untouched here, so after a failed allocation the file keeps its data and
  // capacity.
  if (lpNew == nullptr) AfxThrowMemoryException();
  m_lpBuffer = lpNew;
  m_nBufferSize = (DWORD)nNewBufferSize;
}

// Reading at or past the end returns 0, and a read that crosses the end is cut short; neither
// throws.
UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (m_nPosition >= m_nFileSize || nCount == 0) return 0;
  UINT nRead = (UINT)std::min<DWORD>(nCount, m_nFileSize - m_nPosition);
  memcpy(lpBuf, m_lpBuffer + m_nPosition, nRead);
  m_nPosition += nRead;
  return nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  ULONGLONG nEnd = (ULONGLONG)m_nPosition + nCount;
  if (nEnd > 0xFFFFFFFFull) AfxThrowMemoryException();
  GrowFile((DWORD)nEnd);
  // For example, a 4-byte file written with 3 bytes at position 10 gets 6 zero bytes first and
  // ends up 13 long.
  if (m_nPosition > m_nFileSize)  // written past the end after a seek: the gap reads as zeros
    memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = (DWORD)nEnd;
  if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

// A position past the end is accepted and the file grows only when something is written there. A
// bad target throws before m_nPosition changes.
LONG CMemFile::Seek(LONG lOff, UINT nFrom) {
  LONGLONG lNewPos = lOff;
  if (nFrom == current)
    lNewPos += m_nPosition;
  else if (nFrom == end)
    lNewPos += m_nFileSize;
  else if (nFrom != begin)
    AfxThrowFileException(CFileException::badSeek);
  // The result is returned as a LONG, which limits positions to 0x7FFFFFFF.
  if (lNewPos < 0 || lNewPos > 0x7FFFFFFF) AfxThrowFileException(CFileException::badSeek);
  m_nPosition = (DWORD)lNewPos;
  return (LONG)lNewPos;
}

DWORD CMemFile::GetPosition() const { return m_nPosition; }

DWORD CMemFile::GetLength() const { return m_nFileSize; }

void CMemFile::SetLength(DWORD dwNewLen) {
  GrowFile(dwNewLen);
  // Shrinking leaves old bytes in the buffer, so a later extension must clear them or they would
  // reappear.
  if (dwNewLen > m_nFileSize) memset(m_lpBuffer + m_nFileSize, 0, dwNewLen - m_nFileSize);
  m_nFileSize = dwNewLen;
  if (m_nPosition > dwNewLen) m_nPosition = dwNewLen;
}

void CMemFile::Flush() {}

void CMemFile::Close() {
  if (m_lpBuffer != nullptr && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

void CMemFile::Abort() { Close(); }

// --- CSharedFile -------------------------------------------------------------

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes)
    : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags), m_hGlobalMemory(nullptr), m_bAllowGrow(TRUE) {}

CSharedFile::~CSharedFile() {
  // Close here, while Free is still this class's: the base would free() the block.
  Close();
}

BYTE* CSharedFile::Alloc(DWORD nBytes) {
  HGLOBAL hMem = GlobalAlloc(m_nAllocFlags, nBytes);
  if (hMem == nullptr) return nullptr;
  BYTE* lpMem = static_cast<BYTE*>(GlobalLock(hMem));
  // The handle is recorded only once the lock has succeeded, so a failure leaves no half-owned
  // block.
  if (lpMem == nullptr) {
    GlobalFree(hMem);
    return nullptr;
  }
  m_hGlobalMemory = hMem;
  return lpMem;
}

// Works from the handle, not the pointer it is given. The block is unlocked first because a locked
// one cannot be moved, and its address may differ afterwards.
BYTE* CSharedFile::Realloc(BYTE*, DWORD nBytes) {
  if (!m_bAllowGrow) return nullptr;
  GlobalUnlock(m_hGlobalMemory);
  HGLOBAL hNew = GlobalReAlloc(m_hGlobalMemory, nBytes, m_nAllocFlags);
  if (hNew == nullptr) {
    // The old block is still whole: lock it again so the file stays usable.
    m_lpBuffer = static_cast<BYTE*>(GlobalLock(m_hGlobalMemory));
    return nullptr;
  }
  m_hGlobalMemory = hNew;
  return static_cast<BYTE*>(GlobalLock(hNew));
}

void CSharedFile::Free(BYTE*) {
  if (m_hGlobalMemory == nullptr) return;
  GlobalUnlock(m_hGlobalMemory);
  GlobalFree(m_hGlobalMemory);
  m_hGlobalMemory = nullptr;
}

// The block is returned unlocked, as the clipboard expects, and the caller must now free it or
// pass it on.
HGLOBAL CSharedFile::Detach() {
  HGLOBAL hMem = m_hGlobalMemory;
  if (hMem != nullptr) GlobalUnlock(hMem);
  m_hGlobalMemory = nullptr;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  return hMem;
}

void CSharedFile::SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow) {
  Close();
  BYTE* lpMem = static_cast<BYTE*>(GlobalLock(hGlobalMemory));
  if (lpMem == nullptr) AfxThrowMemoryException();
  m_hGlobalMemory = hGlobalMemory;
  m_lpBuffer = lpMem;
  // GlobalSize can report more than was originally requested, so the file may be longer than the
  // data its creator stored.
  m_nBufferSize = m_nFileSize = (DWORD)GlobalSize(hGlobalMemory);
  m_nPosition = 0;
  m_bAllowGrow = bAllowGrow;
  m_bAutoDelete = TRUE;  // the file owns the block now, as it owns one it allocated
}
