// Files: a Windows file handle, a text file over the C runtime, memory files
// (heap and shareable global memory) and a file over an OLE stream. Failures
// throw CFileException (CMemoryException when memory runs out).
#pragma once

#include <stdio.h>

#include "core/fwexcept.h"
#include "core/fwobject.h"
#include "core/fwstring.h"

struct CFileStatus {
  FILETIME m_ctime;
  FILETIME m_mtime;
  FILETIME m_atime;
  LONG m_size;
  BYTE m_attribute;
  char m_szFullName[MAX_PATH];
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = (int)0x8000
  };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
  static const HANDLE hFileNull;

  CFile();
  explicit CFile(HANDLE hFile);                        // attaches; not closed by the destructor
  CFile(LPCSTR lpszFileName, UINT nOpenFlags);          // throws CFileException
  ~CFile() override;

  // FALSE (and the cause in *pError when given) when the file cannot be opened.
  virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  virtual UINT Read(void* lpBuf, UINT nCount);          // fewer bytes only at the end of the file
  virtual void Write(const void* lpBuf, UINT nCount);
  virtual LONG Seek(LONG lOff, UINT nFrom);             // the new position
  virtual DWORD GetPosition() const;
  virtual DWORD GetLength() const;
  virtual void SetLength(DWORD dwNewLen);
  virtual void Flush();
  virtual void Close();
  virtual void Abort();                                 // closes, ignoring every failure
  virtual CFile* Duplicate() const;
  virtual void LockRange(DWORD dwPos, DWORD dwCount);
  virtual void UnlockRange(DWORD dwPos, DWORD dwCount);

  void SeekToBegin() { Seek(0, begin); }
  DWORD SeekToEnd() { return (DWORD)Seek(0, end); }

  CString GetFileName() const;    // "name.ext"
  CString GetFileTitle() const;   // "name"
  CString GetFilePath() const { return m_strFileName; }
  void SetFilePath(LPCSTR lpszNewName) { m_strFileName = lpszNewName; }
  BOOL GetStatus(CFileStatus& rStatus) const;
  static BOOL GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus);
  static void Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);
  static void Remove(LPCSTR lpszFileName);

  HANDLE m_hFile;

 protected:
  BOOL m_bCloseOnDelete;
  CString m_strFileName;
};

// A text or binary file through the C runtime's buffered streams. In text mode
// (typeText, the default) "\r\n" reads as "\n" and "\n" writes as "\r\n".
class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
 public:
  CStdioFile();
  explicit CStdioFile(FILE* pOpenStream);
  CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags);
  ~CStdioFile() override;

  // Reads one line (without its "\n"); FALSE at the end of the file.
  virtual BOOL ReadString(CString& rString);
  // Reads up to nMax - 1 characters of one line, keeping the "\n"; NULL at the end.
  virtual LPSTR ReadString(LPSTR lpsz, UINT nMax);
  virtual void WriteString(LPCSTR lpsz);

  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  LONG Seek(LONG lOff, UINT nFrom) override;
  DWORD GetPosition() const override;
  DWORD GetLength() const override;
  void Flush() override;
  void Close() override;
  void Abort() override;

  FILE* m_pStream;

 private:
  [[noreturn]] void ThrowStreamError() const;
};

// A file in a growable heap block. With a caller's buffer and no growth step
// the file cannot grow past that buffer.
class CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)
 public:
  explicit CMemFile(UINT nGrowBytes = 1024);
  CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  ~CMemFile() override;

  void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  // Hands the block to the caller (who frees it as the file would) and empties the file.
  BYTE* Detach();

  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  LONG Seek(LONG lOff, UINT nFrom) override;
  DWORD GetPosition() const override;
  DWORD GetLength() const override;
  void SetLength(DWORD dwNewLen) override;
  void Flush() override;
  void Close() override;
  void Abort() override;

 protected:
  // The block's memory; a derived file keeps it elsewhere (global memory).
  virtual BYTE* Alloc(DWORD nBytes);
  virtual BYTE* Realloc(BYTE* lpMem, DWORD nBytes);
  virtual void Free(BYTE* lpMem);
  virtual void GrowFile(DWORD dwNewLen);

  UINT m_nGrowBytes;
  DWORD m_nPosition;
  DWORD m_nBufferSize;
  DWORD m_nFileSize;
  BYTE* m_lpBuffer;
  BOOL m_bAutoDelete;  // the file frees its block
};

// A memory file in a movable global-memory block, as the clipboard exchanges
// them: allocated GMEM_MOVEABLE | GMEM_DDESHARE and grown in steps of 4096 bytes.
class CSharedFile : public CMemFile {
  DECLARE_DYNAMIC(CSharedFile)
 public:
  explicit CSharedFile(UINT nAllocFlags = GMEM_DDESHARE | GMEM_MOVEABLE, UINT nGrowBytes = 4096);
  ~CSharedFile() override;

  // Hands the block (unlocked) to the caller and empties the file.
  HGLOBAL Detach();
  // Reads (and with bAllowGrow writes) an existing block; its whole size is the file's size.
  void SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow = TRUE);

 protected:
  BYTE* Alloc(DWORD nBytes) override;
  BYTE* Realloc(BYTE* lpMem, DWORD nBytes) override;
  void Free(BYTE* lpMem) override;

  UINT m_nAllocFlags;
  HGLOBAL m_hGlobalMemory;
  BOOL m_bAllowGrow;
};

// A file over an OLE stream (the "Contents" stream of a compound file, for one).
// Stream failures throw CFileException carrying the SCODE as m_lOsError.
class COleStreamFile : public CFile {
  DECLARE_DYNAMIC(COleStreamFile)
 public:
  explicit COleStreamFile(IStream* lpStream = nullptr);  // takes over the reference
  ~COleStreamFile() override;

  void Attach(IStream* lpStream);      // takes over the reference
  IStream* Detach();                   // hands the reference back
  IStream* GetStream() const { return m_lpStream; }

  // Open flags as CFile's; streams inside a compound file are always share-exclusive.
  BOOL OpenStream(IStorage* lpStorage, LPCSTR lpszStreamName, DWORD nOpenFlags = modeReadWrite,
                  CFileException* pError = nullptr);
  BOOL CreateStream(IStorage* lpStorage, LPCSTR lpszStreamName,
                    DWORD nOpenFlags = modeReadWrite | modeCreate, CFileException* pError = nullptr);
  BOOL CreateMemoryStream(CFileException* pError = nullptr);

  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  LONG Seek(LONG lOff, UINT nFrom) override;
  DWORD GetPosition() const override;
  DWORD GetLength() const override;
  void SetLength(DWORD dwNewLen) override;
  void Flush() override;
  void Close() override;
  void Abort() override;

 protected:
  IStream* Stream() const;           // the stream; throws when none is attached
  void Check(SCODE sc) const;        // throws on a failure code
  [[noreturn]] void ThrowStreamError(SCODE sc) const;

  IStream* m_lpStream;
};
