// Exceptions and the helpers that throw them.
#include "core/fwexcept.h"

// Turns failures into exception objects and translates between Windows error numbers,
// CFileException causes and OLE status codes. ThrowOsError picks a cause for a Windows error and
// throws it through AfxThrowFileException together with the original number.
// COleException::Process goes on from a caught exception to an SCODE. Exceptions are thrown as
// pointers, so a handler finishes with Delete, which frees the object only if m_bAutoDelete is
// set.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(COleException, CException)

void CException::Delete() {
  if (m_bAutoDelete) delete this;
}

int CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case NO_ERROR:
      return none;
    case ERROR_FILE_NOT_FOUND:
      return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    // A name that is already taken counts as accessDenied too; only the Windows error number tells
    // the two apart.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANNOT_MAKE:
      return accessDenied;
    case ERROR_INVALID_HANDLE:
      return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
      return removeCurrentDir;
    case ERROR_DIR_NOT_EMPTY:
      return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
      return badSeek;
    case ERROR_SHARING_VIOLATION:
      return sharingViolation;
    case ERROR_LOCK_VIOLATION:
      return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return diskFull;
    case ERROR_HANDLE_EOF:
      return endOfFile;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      return hardIO;
    default:
      return generic;
  }
}

void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName) {
  AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

// pAnyException must not be null. IsKindOf also matches derived classes, and an OLE exception
// hands back its own code unchanged.
SCODE COleException::Process(const CException* pAnyException) {
  if (pAnyException->IsKindOf(RUNTIME_CLASS(CMemoryException))) return E_OUTOFMEMORY;
  if (pAnyException->IsKindOf(RUNTIME_CLASS(COleException)))
    return static_cast<const COleException*>(pAnyException)->m_sc;
  if (pAnyException->IsKindOf(RUNTIME_CLASS(CArchiveException))) return STG_E_READFAULT;
  if (pAnyException->IsKindOf(RUNTIME_CLASS(CFileException))) {
    switch (static_cast<const CFileException*>(pAnyException)->m_cause) {
      case CFileException::fileNotFound:
        return STG_E_FILENOTFOUND;
      case CFileException::badPath:
        return STG_E_PATHNOTFOUND;
      case CFileException::accessDenied:
        return STG_E_ACCESSDENIED;
      case CFileException::sharingViolation:
        return STG_E_SHAREVIOLATION;
      case CFileException::diskFull:
        return STG_E_MEDIUMFULL;
      // Causes without a case above, such as badSeek or endOfFile, end as a read fault.
      default:
        return STG_E_READFAULT;
    }
  }
  // Reached by a CUserException, or by any other class not tested above.
  return E_UNEXPECTED;
}

void AfxThrowMemoryException() {
  // Preallocated: when memory has run out there may be none for the exception.
  static CMemoryException s_memoryException(FALSE);
  // This object is static and must not be freed, so a handler has to call Delete on it and not use
  // the delete operator.
  throw &s_memoryException;
}

void AfxThrowUserException() { throw new CUserException(); }

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}

void AfxThrowOleException(SCODE sc) { throw new COleException(sc); }
