// Serialization of the collections: a count, then the elements.
#include "core/fwarchive.h"
#include "core/fwcoll.h"

// Writes a collection as one count and its elements in order, and reads it back in the same
// Serialize, which takes the direction from IsStoring. On loading, the count passes through
// ReadCheckedCount before anything is added, so one too large for the remaining data is refused at
// once. Lists append what they read, while arrays drop or resize their old contents. CPtrList and
// CPtrArray only get runtime class information and have no Serialize of their own.
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)

namespace {

// Smallest encodings: an object reference is a WORD, a string its length byte.
const ULONGLONG nMinObjectBytes = 2;
const ULONGLONG nMinStringBytes = 1;

// Reads a count and checks that that many elements of at least nMinBytes each remain.
DWORD ReadCheckedCount(CArchive& ar, ULONGLONG nMinBytes) {
  DWORD nCount = ar.ReadCount();
  // nMinBytes is 64 bits wide, so the product cannot wrap: 0x40000000 elements of 4 bytes give
  // 0x100000000, where a DWORD product would be 0.
  ar.RequireBytes(nCount * nMinBytes);
  return nCount;
}

// Reads a counted run of strings, handing each to addString.
template <class ADD>
void LoadStrings(CArchive& ar, ADD addString) {
  for (DWORD nCount = ReadCheckedCount(ar, nMinStringBytes); nCount > 0; nCount--) {
    CString str;
    ar >> str;
    addString(str);
  }
}

template <class LIST>
void StoreObjects(CArchive& ar, LIST& list) {
  ar.WriteCount((DWORD)list.GetCount());
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) ar << list.GetNext(pos);
}

}  // namespace

void CObList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    StoreObjects(ar, *this);
  } else {
    for (DWORD nCount = ReadCheckedCount(ar, nMinObjectBytes); nCount > 0; nCount--)
      AddTail(ar.ReadObject(nullptr));
  }
}

void CObList::SerializeOwned(CArchive& ar, const CRuntimeClass* pElementClass) {
  if (ar.IsStoring()) {
    StoreObjects(ar, *this);
  } else {
    // If an element fails to load, those already appended stay in the list.
    for (DWORD nCount = ReadCheckedCount(ar, nMinObjectBytes); nCount > 0; nCount--)
      AddTail(ar.ReadOwnedObject(pElementClass));
  }
}

void CStringList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)GetCount());
    for (POSITION pos = GetHeadPosition(); pos != nullptr;) ar << GetNext(pos);
  } else {
    LoadStrings(ar, [this](const CString& str) { AddTail(str); });
  }
}

void CObArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)GetSize());
    for (CObject* pOb : m_data) ar << pOb;
  } else {
    // Drops the pointers without deleting the objects they point to.
    RemoveAll();
    for (DWORD nCount = ReadCheckedCount(ar, nMinObjectBytes); nCount > 0; nCount--)
      Add(ar.ReadObject(nullptr));
  }
}

void CStringArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)GetSize());
    for (const CString& str : m_data) ar << str;
  } else {
    RemoveAll();
    LoadStrings(ar, [this](const CString& str) { Add(str); });
  }
}

void CDWordArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)GetSize());
    ar.Write(m_data.data(), (UINT)(m_data.size() * sizeof(DWORD)));
  } else {
    DWORD nCount = ReadCheckedCount(ar, sizeof(DWORD));
    // The array needs its full size before ReadExact writes straight into it: a count of 3 makes 3
    // elements and reads 12 bytes.
    SetSize((int)nCount);
    ar.ReadExact(m_data.data(), nCount * (UINT)sizeof(DWORD));
  }
}
