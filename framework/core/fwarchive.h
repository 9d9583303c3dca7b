// The serialization archive: little-endian numbers, counted strings, counts,
// and object references numbered in writing order with one counter shared by
// classes and objects. Reading checks every length, count and reference and
// throws CArchiveException on anything the writer could not have produced.
#pragma once

#include <unordered_map>
#include <vector>

#include "core/fwexcept.h"
#include "core/fwfile.h"
#include "core/fwobject.h"
#include "core/fwstring.h"

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

  // nBufSize bytes are buffered between the archive and the file; lpBuf is not used.
  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
  CFile* GetFile() const { return m_pFile; }

  // Storing: writes the buffer to the file. Loading: gives the unread part of
  // the buffer back, so that the file stands where the archive has read to and
  // may be read directly before the archive goes on.
  void Flush();
  // Flushes and detaches from the file (which stays open).
  void Close();
  // Detaches without writing what is buffered.
  void Abort();

  // Raw bytes. Read returns fewer than nMax only at the end of the data.
  UINT Read(void* lpBuf, UINT nMax);
  // Reads exactly nCount bytes, else throws CArchiveException::endOfFile.
  void ReadExact(void* lpBuf, UINT nCount);
  void Write(const void* lpBuf, UINT nMax);

  // Throws CArchiveException::endOfFile unless nBytes more can be read. Readers
  // call it before allocating for a count or length that came from the data.
  void RequireBytes(ULONGLONG nBytes);

  // Counts: WORD n below 0xFFFF, else WORD 0xFFFF and DWORD n.
  DWORD ReadCount();
  void WriteCount(DWORD dwCount);

  // Object references. Reading creates new objects by their class name; a
  // reference must be to a class derived from pClassRefRequested (when given).
  CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
  // As ReadObject, but a back reference to an object read before is refused
  // (badIndex): for owners that delete what they read.
  CObject* ReadOwnedObject(const CRuntimeClass* pClassRefRequested);
  void WriteObject(const CObject* pOb);
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                           DWORD* pObTag = nullptr);
  void WriteClass(const CRuntimeClass* pClassRef);

  // Schema of the class whose object is being read.
  UINT GetObjectSchema() const { return m_nObjectSchema; }

  CArchive& operator<<(BYTE by) { return WriteValue(by); }
  CArchive& operator<<(char ch) { return WriteValue(ch); }
  CArchive& operator<<(WORD w) { return WriteValue(w); }
  CArchive& operator<<(short n) { return WriteValue(n); }
  CArchive& operator<<(int i) { return WriteValue(i); }
  CArchive& operator<<(UINT u) { return WriteValue(u); }
  CArchive& operator<<(LONG l) { return WriteValue(l); }
  CArchive& operator<<(DWORD dw) { return WriteValue(dw); }
  CArchive& operator<<(LONGLONG ll) { return WriteValue(ll); }
  CArchive& operator<<(ULONGLONG ull) { return WriteValue(ull); }
  CArchive& operator<<(float f) { return WriteValue(f); }
  CArchive& operator<<(double d) { return WriteValue(d); }

  CArchive& operator>>(BYTE& by) { return ReadValue(by); }
  CArchive& operator>>(char& ch) { return ReadValue(ch); }
  CArchive& operator>>(WORD& w) { return ReadValue(w); }
  CArchive& operator>>(short& n) { return ReadValue(n); }
  CArchive& operator>>(int& i) { return ReadValue(i); }
  CArchive& operator>>(UINT& u) { return ReadValue(u); }
  CArchive& operator>>(LONG& l) { return ReadValue(l); }
  CArchive& operator>>(DWORD& dw) { return ReadValue(dw); }
  CArchive& operator>>(LONGLONG& ll) { return ReadValue(ll); }
  CArchive& operator>>(ULONGLONG& ull) { return ReadValue(ull); }
  CArchive& operator>>(float& f) { return ReadValue(f); }
  CArchive& operator>>(double& d) { return ReadValue(d); }

  CArchive& operator<<(const CObject* pOb) { WriteObject(pOb); return *this; }
  CArchive& operator>>(CObject*& pOb) { pOb = ReadObject(nullptr); return *this; }
  CArchive& operator>>(const CObject*& pOb) { pOb = ReadObject(nullptr); return *this; }

  // The document being read or written, for records that depend on it.
  CDocument* m_pDocument;
  CString m_strFileName;

  // Tags of object references.
  enum : WORD { wNullTag = 0, wNewClassTag = 0xFFFF, wClassTag = 0x8000, wBigObjectTag = 0x7FFF };
  enum : DWORD { dwBigClassTag = 0x80000000 };
  // Objects may nest this deep when read; deeper data is refused.
  enum { nMaxLoadDepth = 1000 };

 private:
  template <class T>
  CArchive& WriteValue(T value) {  // the targets are little-endian
    Write(&value, sizeof value);
    return *this;
  }
  template <class T>
  CArchive& ReadValue(T& value) {
    ReadExact(&value, sizeof value);
    return *this;
  }
  void FillBuffer(UINT nBytesNeeded);
  void WriteIndex(DWORD nIndex, DWORD dwTagBit);
  CObject* ReadObjectEx(const CRuntimeClass* pClassRefRequested, BOOL bNewOnly);
  [[noreturn]] void Fail(int cause) const;

  struct LoadEntry {
    void* p;        // the class or object with this index; NULL for the null reference
    bool isClass;
    bool dead;      // an object that was freed when its record failed
  };

  CFile* m_pFile;
  UINT m_nMode;
  std::vector<BYTE> m_buffer;
  BYTE* m_lpBufCur;
  BYTE* m_lpBufMax;
  DWORD m_nMapCount;  // the next index
  UINT m_nObjectSchema;
  int m_nLoadDepth;
  std::unordered_map<const void*, DWORD> m_storeMap;  // classes and objects written
  std::vector<LoadEntry> m_loadArray;                  // by index
};

CArchive& operator<<(CArchive& ar, const CString& string);
CArchive& operator>>(CArchive& ar, CString& string);
// SIZE and POINT as two ints, RECT as four (left, top, right, bottom).
CArchive& operator<<(CArchive& ar, SIZE size);
CArchive& operator<<(CArchive& ar, POINT point);
CArchive& operator<<(CArchive& ar, const RECT& rect);
CArchive& operator>>(CArchive& ar, SIZE& size);
CArchive& operator>>(CArchive& ar, POINT& point);
CArchive& operator>>(CArchive& ar, RECT& rect);
