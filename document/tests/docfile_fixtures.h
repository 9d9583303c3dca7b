// Archive bytes spelled out by hand, for golden records and hand-made files,
// and the label sheet the document file tests use.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "framework.h"
#include "graphobj.h"
#include "pagestyle.h"

struct Bytes {
  std::string s;
  Bytes& b(unsigned v) {
    s += (char)(v & 0xFF);
    return *this;
  }
  Bytes& w(unsigned v) { return b(v).b(v >> 8); }
  Bytes& d(unsigned v) { return w(v & 0xFFFF).w(v >> 16); }
  Bytes& f(float v) {
    unsigned bits;
    memcpy(&bits, &v, sizeof bits);
    return d(bits);
  }
  Bytes& text(const std::string& t) {
    s += t;
    return *this;
  }
  Bytes& raw(const void* p, size_t n) {
    s.append(static_cast<const char*>(p), n);
    return *this;
  }
  // A short string: its length byte and its characters.
  Bytes& str(const std::string& t) { return b((unsigned)t.size()).text(t); }
  // A new class's first object: the class tag, schema 0 and the name.
  Bytes& newClass(const char* name) { return w(0xFFFF).w(0).w((unsigned)strlen(name)).text(name); }
  // A drawn object's common head as its record begins: rectangle, line and
  // fill styles, then the angle.
  Bytes& graph(const CGraphObj& o) {
    w(0).d(o.m_rect.left).d(o.m_rect.top).d(o.m_rect.right).d(o.m_rect.bottom);
    raw(&o.m_lineStyle, sizeof(LineStyle)).raw(&o.m_fillStyle, sizeof(FillStyle));
    return w(0).w(o.m_nAngle & 0xFFFF);
  }
};

// A record as it is written, through an archive that names the document.
inline std::string StoreRecord(CObject& record, CDocument* pDoc) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = pDoc;
    record.Serialize(ar);
  }
  std::string out(file.GetLength(), '\0');
  file.SeekToBegin();
  if (!out.empty()) file.Read(&out[0], (UINT)out.size());
  return out;
}

// Reads a record from the bytes through an archive that names the document;
// false when the archive refused them (it must be the archive's exception).
inline bool LoadRecord(CObject& record, std::string bytes, CDocument* pDoc) {
  CMemFile file(reinterpret_cast<BYTE*>(bytes.empty() ? nullptr : &bytes[0]), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load);
  ar.m_pDocument = pDoc;
  try {
    record.Serialize(ar);
  } catch (CException* e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CArchiveException)));
    e->Delete();
    ar.Abort();
    return false;
  }
  return true;
}

// The "A4 Label" sheet: 8 rows of 3 cells 66.7 x 33.9 mm on A4 portrait.
inline void MakeA4Label(CPageStyle& style) {
  style.m_nId = 1;
  style.m_strName = "A4 Label";
  style.m_nRows = 8;
  style.m_nColumns = 3;
  style.m_nCellShape = 0;
  style.m_nOrientation = 1;
  style.m_fPaperWidth = 210.0f;
  style.m_fPaperHeight = 297.0f;
  style.m_fTopMargin = 10.0f;
  style.m_fLeftMargin = 5.0f;
  style.m_fCellWidth = 66.7f;
  style.m_fCellHeight = 33.9f;
  style.m_fRowGap = 0.0f;
  style.m_fColumnGap = 2.5f;
}

// The A4 Label sheet as its record is written.
inline std::string A4LabelRecord() {
  Bytes record;
  record.f(210.0f).f(297.0f).f(10.0f).f(5.0f).f(66.7f).f(33.9f).f(0.0f).f(2.5f);
  record.d(8).d(3).d(0).d(0).str("A4 Label");
  return record.s;
}

// The sub-storages of a document file and the count of its embedded-item list
// (the first DWORD of "Contents"), read while the document may hold the file.
struct FileItems {
  std::vector<std::wstring> storages;
  DWORD listed = 0xFFFFFFFF;
};
inline FileItems ItemsInFile(const std::string& path) {
  FileItems items;
  IStorage* lpRoot = nullptr;
  if (FAILED(StgOpenStorage(std::wstring(path.begin(), path.end()).c_str(), nullptr,
                            STGM_READ | STGM_TRANSACTED | STGM_SHARE_DENY_NONE, nullptr, 0, &lpRoot)))
    return items;
  IEnumSTATSTG* lpEnum = nullptr;
  if (SUCCEEDED(lpRoot->EnumElements(0, nullptr, 0, &lpEnum))) {
    STATSTG stat;
    while (lpEnum->Next(1, &stat, nullptr) == S_OK) {
      if (stat.type == STGTY_STORAGE) items.storages.push_back(stat.pwcsName);
      CoTaskMemFree(stat.pwcsName);
    }
    lpEnum->Release();
  }
  IStream* lpStream = nullptr;
  if (SUCCEEDED(lpRoot->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &lpStream))) {
    lpStream->Read(&items.listed, sizeof items.listed, nullptr);
    lpStream->Release();
  }
  lpRoot->Release();
  return items;
}
