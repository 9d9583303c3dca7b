// Data on the OLE clipboard: a data source that offers global-memory blocks
// under clipboard formats, and a data object that reads what the clipboard
// (or any other source) offers.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <vector>

#include "core/fwfile.h"
#include "wnd/fwcmd.h"

// OLE for the calling thread, once, for the program's whole run; FALSE when it fails.
// The framework's own OLE users (the clipboard, embedded items, the Insert Object
// dialog) call it before their first OLE call, so a program may start OLE late.
BOOL AfxOleInit();

// The blocks a program puts on the clipboard. The source is reference-counted
// as the clipboard's data object: once SetClipboard succeeded the clipboard
// owns it and deletes it when other data replaces it; until then (and when
// SetClipboard failed) its creator deletes it.
class COleDataSource : public CCmdTarget {
 public:
  COleDataSource();
  ~COleDataSource() override;
  COleDataSource(const COleDataSource&) = delete;
  COleDataSource& operator=(const COleDataSource&) = delete;

  // Offers the block under the format (as TYMED_HGLOBAL); the source owns the
  // block from then on. A second block of the same format replaces the first.
  void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal);
  // Offers data on another medium: a storage (TYMED_ISTORAGE), a metafile
  // picture (TYMED_MFPICT), an enhanced metafile (TYMED_ENHMF) or a global
  // block. The source owns the medium from then on (and releases it); readers
  // get copies.
  void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium);
  // Makes the source the clipboard's content; FALSE when the clipboard refused
  // it (the caller still owns the source then).
  BOOL SetClipboard();
  // Renders what a source of this program left on the clipboard, so that it
  // outlives the program.
  static void FlushClipboard();

  IDataObject* GetInterface();

 private:
  class CDataObjectImpl;
  struct CacheEntry {
    CLIPFORMAT cfFormat;
    STGMEDIUM medium;
  };
  const CacheEntry* Find(CLIPFORMAT cfFormat) const;

  CDataObjectImpl* m_pImpl;  // the COM face, living inside this object
  std::vector<CacheEntry> m_cache;
  friend class CDataObjectImpl;
};

// A reader of an IDataObject: the clipboard's, or one attached.
class COleDataObject {
 public:
  COleDataObject();
  ~COleDataObject();
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;

  // The clipboard's data object; FALSE when the clipboard cannot be read.
  BOOL AttachClipboard();
  void Attach(IDataObject* lpDataObject, BOOL bAutoRelease = TRUE);
  void Release();

  // The format is offered as global memory.
  BOOL IsDataAvailable(CLIPFORMAT cfFormat);
  // A copy of the data in global memory that the caller frees; NULL when the
  // format is not offered that way.
  HGLOBAL GetGlobalData(CLIPFORMAT cfFormat);
  // The data as a file the caller deletes; the file is exactly as long as the
  // block the source handed over (which may be longer than its contents).
  // NULL when the format is not offered.
  CFile* GetFileData(CLIPFORMAT cfFormat);

  IDataObject* m_lpDataObject;
  BOOL m_bAutoRelease;
};
