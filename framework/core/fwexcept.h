// Exceptions of the framework. They are thrown as heap pointers and caught as
// CException*; whoever handles one calls Delete().
#pragma once

#include "core/fwobject.h"
#include "core/fwstring.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete), m_bReported(FALSE) {}
  // Frees the exception unless it is a shared, preallocated one.
  void Delete();

  BOOL m_bAutoDelete;
  // Set by a thrower that has already told the user: whoever catches it last
  // stays silent.
  BOOL m_bReported;
};

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  explicit CMemoryException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
};

// Thrown after the user has been told (or chose to stop); handlers stay silent.
class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
 public:
  explicit CUserException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) { m_bReported = TRUE; }
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    generic,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };
  explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszFileName = nullptr)
      : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}

  // The cause that a Windows error code (GetLastError) stands for.
  static int OsErrorToException(LONG lOsError);
  [[noreturn]] static void ThrowOsError(LONG lOsError, LPCSTR lpszFileName = nullptr);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum {
    none,
    generic,     // malformed content that no other cause names
    readOnly,    // tried to write into an archive opened for loading
    endOfFile,   // the data ends before the value or record
    writeOnly,   // tried to read from an archive opened for storing
    badIndex,    // an object or class reference that the archive has not seen
    badClass,    // an unknown or non-serializable class, or one other than expected
    badSchema    // a class description with a schema the program does not have
  };
  explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr)
      : m_cause(cause), m_strFileName(lpszArchiveName) {}

  int m_cause;
  CString m_strFileName;
};

// An OLE or storage failure with its status code.
class COleException : public CException {
  DECLARE_DYNAMIC(COleException)
 public:
  explicit COleException(SCODE sc = S_OK) : m_sc(sc) {}
  // The status code an exception stands for (E_OUTOFMEMORY, E_UNEXPECTED, ...).
  static SCODE Process(const CException* pAnyException);

  SCODE m_sc;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName = nullptr);
[[noreturn]] void AfxThrowOleException(SCODE sc);
