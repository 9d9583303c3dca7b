// The serialization archive.
#include <string.h>

#include <algorithm>

#include "core/fwarchive.h"

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pDocument(nullptr),
      m_pFile(pFile),
      m_nMode(nMode),
      m_buffer((size_t)std::max(nBufSize, 128)),
      m_nMapCount(1),
      m_nObjectSchema(FW_SCHEMA_NOT_SERIAL),
      m_nLoadDepth(0) {
  m_lpBufCur = m_lpBufMax = m_buffer.data();
  if (IsLoading()) m_loadArray.push_back(LoadEntry{nullptr, false, false});  // index 0: NULL
  if (pFile != nullptr) m_strFileName = pFile->GetFilePath();
}

CArchive::~CArchive() {
  // As Close, but a destructor must not throw: a failure here has nobody left to report to.
  if (m_pFile != nullptr && !(m_nMode & bNoFlushOnDelete)) {
    try {
      Flush();
    } catch (CException* e) {
      e->Delete();
    }
  }
  Abort();
}

void CArchive::Fail(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

void CArchive::Flush() {
  if (m_pFile == nullptr) return;
  if (IsStoring()) {
    UINT nPending = (UINT)(m_lpBufCur - m_buffer.data());
    m_lpBufCur = m_buffer.data();  // even when the write fails, the bytes are not written twice
    m_pFile->Write(m_buffer.data(), nPending);
  } else if (m_lpBufMax != m_lpBufCur) {
    m_pFile->Seek(-(LONG)(m_lpBufMax - m_lpBufCur), CFile::current);
    m_lpBufCur = m_lpBufMax = m_buffer.data();
  }
}

void CArchive::Close() {
  Flush();
  m_pFile = nullptr;
}

void CArchive::Abort() {
  m_pFile = nullptr;
  m_lpBufCur = m_lpBufMax = m_buffer.data();
}

// Loading: makes at least nBytesNeeded bytes available in the buffer when the
// file has them (fewer only at its end).
void CArchive::FillBuffer(UINT nBytesNeeded) {
  UINT nUnread = (UINT)(m_lpBufMax - m_lpBufCur);
  if (nUnread >= nBytesNeeded || m_pFile == nullptr) return;
  memmove(m_buffer.data(), m_lpBufCur, nUnread);
  m_lpBufCur = m_buffer.data();
  m_lpBufMax = m_lpBufCur + nUnread;
  UINT nRoom = (UINT)m_buffer.size() - nUnread;
  while (nUnread < nBytesNeeded && nRoom > 0) {
    UINT nRead = m_pFile->Read(m_lpBufMax, nRoom);
    if (nRead == 0) break;
    m_lpBufMax += nRead;
    nUnread += nRead;
    nRoom -= nRead;
  }
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
  if (!IsLoading()) Fail(CArchiveException::writeOnly);
  BYTE* pDest = static_cast<BYTE*>(lpBuf);
  UINT nDone = 0;
  while (nDone < nMax) {
    if (m_lpBufCur == m_lpBufMax) {
      if (m_pFile == nullptr) break;
      UINT nLeft = nMax - nDone;
      if (nLeft >= m_buffer.size()) {  // large reads go straight to the caller's memory
        UINT nRead = m_pFile->Read(pDest + nDone, nLeft);
        if (nRead == 0) break;
        nDone += nRead;
        continue;
      }
      FillBuffer(nLeft);
      if (m_lpBufCur == m_lpBufMax) break;
    }
    UINT nCopy = std::min(nMax - nDone, (UINT)(m_lpBufMax - m_lpBufCur));
    memcpy(pDest + nDone, m_lpBufCur, nCopy);
    m_lpBufCur += nCopy;
    nDone += nCopy;
  }
  return nDone;
}

void CArchive::ReadExact(void* lpBuf, UINT nCount) {
  if (Read(lpBuf, nCount) != nCount) Fail(CArchiveException::endOfFile);
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (!IsStoring()) Fail(CArchiveException::readOnly);
  if (m_pFile == nullptr) Fail(CArchiveException::generic);
  const BYTE* pSrc = static_cast<const BYTE*>(lpBuf);
  while (nMax > 0) {
    UINT nRoom = (UINT)(m_buffer.data() + m_buffer.size() - m_lpBufCur);
    if (nRoom == 0) {
      Flush();
      if (nMax >= m_buffer.size()) {  // large writes go straight to the file
        m_pFile->Write(pSrc, nMax);
        return;
      }
      continue;
    }
    UINT nCopy = std::min(nRoom, nMax);
    memcpy(m_lpBufCur, pSrc, nCopy);
    m_lpBufCur += nCopy;
    pSrc += nCopy;
    nMax -= nCopy;
  }
}

void CArchive::RequireBytes(ULONGLONG nBytes) {
  if (!IsLoading()) Fail(CArchiveException::writeOnly);
  ULONGLONG nBuffered = (ULONGLONG)(m_lpBufMax - m_lpBufCur);
  if (nBytes <= nBuffered) return;
  if (m_pFile == nullptr) Fail(CArchiveException::endOfFile);
  ULONGLONG nLength = m_pFile->GetLength();
  ULONGLONG nPosition = m_pFile->GetPosition();
  ULONGLONG nInFile = nLength > nPosition ? nLength - nPosition : 0;
  if (nBytes > nBuffered + nInFile) Fail(CArchiveException::endOfFile);
}

DWORD CArchive::ReadCount() {
  WORD wCount;
  *this >> wCount;
  if (wCount != 0xFFFF) return wCount;
  DWORD dwCount;
  *this >> dwCount;
  return dwCount;
}

void CArchive::WriteCount(DWORD dwCount) {
  if (dwCount < 0xFFFF) {
    *this << (WORD)dwCount;
  } else {
    *this << (WORD)0xFFFF << dwCount;
  }
}

// A reference to a class (dwTagBit set) or object by its index.
void CArchive::WriteIndex(DWORD nIndex, DWORD dwTagBit) {
  if (nIndex < wBigObjectTag) {
    *this << (WORD)(nIndex | (dwTagBit >> 16));
  } else {
    *this << (WORD)wBigObjectTag << (DWORD)(nIndex | dwTagBit);
  }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  if (!IsStoring()) Fail(CArchiveException::readOnly);
  if (pClassRef == nullptr || pClassRef->m_wSchema == FW_SCHEMA_NOT_SERIAL) Fail(CArchiveException::badClass);
  auto it = m_storeMap.find(pClassRef);
  if (it != m_storeMap.end()) {
    WriteIndex(it->second, dwBigClassTag);
    return;
  }
  *this << (WORD)wNewClassTag;
  pClassRef->Store(*this);
  m_storeMap[pClassRef] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* pOb) {
  if (!IsStoring()) Fail(CArchiveException::readOnly);
  if (pOb == nullptr) {
    *this << (WORD)wNullTag;
    return;
  }
  auto it = m_storeMap.find(pOb);
  if (it != m_storeMap.end()) {
    WriteIndex(it->second, 0);
    return;
  }
  WriteClass(pOb->GetRuntimeClass());
  // The object is numbered before its record, so objects it holds come after it.
  m_storeMap[pOb] = m_nMapCount++;
  const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
  if (!IsLoading()) Fail(CArchiveException::writeOnly);
  WORD wTag;
  *this >> wTag;
  DWORD obTag;
  if (wTag == wBigObjectTag) {
    *this >> obTag;
  } else {
    obTag = ((DWORD)(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
  }

  CRuntimeClass* pClassRef;
  UINT nSchema;
  if (wTag == wNewClassTag) {
    pClassRef = CRuntimeClass::Load(*this, &nSchema);
    if (pClassRef == nullptr || pClassRef->m_wSchema == FW_SCHEMA_NOT_SERIAL ||
        pClassRef->m_pfnCreateObject == nullptr)
      Fail(CArchiveException::badClass);
    if (nSchema != pClassRef->m_wSchema) Fail(CArchiveException::badSchema);
    m_loadArray.push_back(LoadEntry{pClassRef, true, false});
    m_nMapCount++;
  } else if ((obTag & dwBigClassTag) == 0) {
    // A reference to an object (or NULL): no class follows.
    if (pObTag == nullptr) Fail(CArchiveException::badIndex);
    *pObTag = obTag;
    return nullptr;
  } else {
    DWORD nClassIndex = obTag & ~dwBigClassTag;
    if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].isClass)
      Fail(CArchiveException::badIndex);
    pClassRef = static_cast<CRuntimeClass*>(m_loadArray[nClassIndex].p);
    nSchema = pClassRef->m_wSchema;
  }
  if (pClassRefRequested != nullptr && !pClassRef->IsDerivedFrom(pClassRefRequested))
    Fail(CArchiveException::badClass);
  if (pSchema != nullptr) *pSchema = nSchema;
  if (pObTag != nullptr) *pObTag = 0;
  return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  return ReadObjectEx(pClassRefRequested, FALSE);
}

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* pClassRefRequested) {
  return ReadObjectEx(pClassRefRequested, TRUE);
}

CObject* CArchive::ReadObjectEx(const CRuntimeClass* pClassRefRequested, BOOL bNewOnly) {
  UINT nSchema = 0;
  DWORD obTag = 0;
  CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

  if (pClassRef == nullptr) {
    if (obTag >= m_loadArray.size()) Fail(CArchiveException::badIndex);
    const LoadEntry& entry = m_loadArray[obTag];
    if (entry.isClass || entry.dead) Fail(CArchiveException::badIndex);
    if (entry.p == nullptr) return nullptr;
    if (bNewOnly) Fail(CArchiveException::badIndex);
    CObject* pOb = static_cast<CObject*>(entry.p);
    if (pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested)) Fail(CArchiveException::badClass);
    return pOb;
  }

  // Deeply nested data would exhaust the stack long before any real document does.
  if (m_nLoadDepth >= nMaxLoadDepth) Fail(CArchiveException::generic);
  CObject* pOb = pClassRef->CreateObject();
  if (pOb == nullptr) Fail(CArchiveException::badClass);
  size_t nIndex = m_loadArray.size();
  m_loadArray.push_back(LoadEntry{pOb, false, false});
  m_nMapCount++;

  UINT nSavedSchema = m_nObjectSchema;
  m_nObjectSchema = nSchema;
  m_nLoadDepth++;
  try {
    pOb->Serialize(*this);
  } catch (...) {
    m_nLoadDepth--;
    m_nObjectSchema = nSavedSchema;
    // The half-read object goes, and with it whatever it owned; nothing read
    // since may be handed out again.
    for (size_t i = nIndex; i < m_loadArray.size(); i++)
      if (!m_loadArray[i].isClass) m_loadArray[i].dead = true;
    delete pOb;
    throw;
  }
  m_nLoadDepth--;
  m_nObjectSchema = nSavedSchema;
  return pOb;
}

CArchive& operator<<(CArchive& ar, const CString& string) {
  DWORD nLength = (DWORD)string.GetLength();
  if (nLength < 255) {
    ar << (BYTE)nLength;
  } else if (nLength < 0xFFFE) {
    ar << (BYTE)0xFF << (WORD)nLength;
  } else {
    ar << (BYTE)0xFF << (WORD)0xFFFF << nLength;
  }
  ar.Write((LPCSTR)string, nLength);
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& string) {
  BYTE bLength;
  ar >> bLength;
  DWORD nLength = bLength;
  if (bLength == 0xFF) {
    WORD wLength;
    ar >> wLength;
    nLength = wLength;
    if (wLength == 0xFFFE) {
      // Marks text of two-byte characters, which this program never writes.
      AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    }
    if (wLength == 0xFFFF) ar >> nLength;
  }
  if (nLength > 0x7FFFFFFE) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  ar.RequireBytes(nLength);
  CString result;
  ar.ReadExact(result.GetBufferSetLength((int)nLength), nLength);
  string = std::move(result);
  return ar;
}

CArchive& operator<<(CArchive& ar, SIZE size) { return ar << (int)size.cx << (int)size.cy; }

CArchive& operator<<(CArchive& ar, POINT point) { return ar << (int)point.x << (int)point.y; }

CArchive& operator<<(CArchive& ar, const RECT& rect) {
  return ar << (int)rect.left << (int)rect.top << (int)rect.right << (int)rect.bottom;
}

CArchive& operator>>(CArchive& ar, SIZE& size) { return ar >> size.cx >> size.cy; }

CArchive& operator>>(CArchive& ar, POINT& point) { return ar >> point.x >> point.y; }

CArchive& operator>>(CArchive& ar, RECT& rect) { return ar >> rect.left >> rect.top >> rect.right >> rect.bottom; }
