// Lists (with POSITION) and arrays of object pointers, plain pointers, strings
// and DWORDs. The serializable ones write a count and then their elements.
#pragma once

#include <cstddef>
#include <vector>

#include "core/fwobject.h"
#include "core/fwstring.h"

namespace fwimpl {

// Doubly linked list; a POSITION is a pointer to a node.
template <class TYPE, class ARG_TYPE>
class ListOf {
 public:
  explicit ListOf(int nBlockSize) : m_nBlockSize(nBlockSize) {}
  ~ListOf() { RemoveAll(); }
  ListOf(const ListOf&) = delete;
  ListOf& operator=(const ListOf&) = delete;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // The list must not be empty.
  TYPE& GetHead() { return m_pNodeHead->data; }
  const TYPE& GetHead() const { return m_pNodeHead->data; }
  TYPE& GetTail() { return m_pNodeTail->data; }
  const TYPE& GetTail() const { return m_pNodeTail->data; }
  TYPE RemoveHead() {
    Node* pOld = m_pNodeHead;
    TYPE value = pOld->data;
    Unlink(pOld);
    return value;
  }
  TYPE RemoveTail() {
    Node* pOld = m_pNodeTail;
    TYPE value = pOld->data;
    Unlink(pOld);
    return value;
  }

  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(GetHeadPosition(), newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(GetTailPosition(), newElement); }
  // A NULL element (not a NULL list to append).
  POSITION AddHead(std::nullptr_t) { return AddHead(ARG_TYPE(nullptr)); }
  POSITION AddTail(std::nullptr_t) { return AddTail(ARG_TYPE(nullptr)); }
  void AddHead(const ListOf* pNewList) {
    for (POSITION pos = pNewList->GetTailPosition(); pos != nullptr;) AddHead(pNewList->GetPrev(pos));
  }
  void AddTail(const ListOf* pNewList) {
    for (POSITION pos = pNewList->GetHeadPosition(); pos != nullptr;) AddTail(pNewList->GetNext(pos));
  }
  void RemoveAll() {
    while (m_pNodeHead != nullptr) Unlink(m_pNodeHead);
  }

  POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
  POSITION GetTailPosition() const { return Pos(m_pNodeTail); }
  // Returns the element at rPosition and moves rPosition on (NULL after the last).
  TYPE& GetNext(POSITION& rPosition) { return Step(rPosition, true); }
  const TYPE& GetNext(POSITION& rPosition) const { return Step(rPosition, true); }
  TYPE& GetPrev(POSITION& rPosition) { return Step(rPosition, false); }
  const TYPE& GetPrev(POSITION& rPosition) const { return Step(rPosition, false); }
  TYPE& GetAt(POSITION position) { return At(position)->data; }
  const TYPE& GetAt(POSITION position) const { return At(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { At(pos)->data = newElement; }
  void RemoveAt(POSITION position) { Unlink(At(position)); }

  // A NULL position inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    Node* pNext = position != nullptr ? At(position) : m_pNodeHead;
    Node* pPrev = pNext != nullptr ? pNext->pPrev : nullptr;
    return Link(pPrev, pNext, newElement);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    Node* pPrev = position != nullptr ? At(position) : m_pNodeTail;
    Node* pNext = pPrev != nullptr ? pPrev->pNext : nullptr;
    return Link(pPrev, pNext, newElement);
  }

  // The first element equal to searchValue after startAfter (from the head when NULL).
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    Node* pNode = startAfter != nullptr ? At(startAfter)->pNext : m_pNodeHead;
    for (; pNode != nullptr; pNode = pNode->pNext)
      if (pNode->data == searchValue) return Pos(pNode);
    return nullptr;
  }
  // The position of the nIndex-th element (from 0), or NULL when out of range;
  // walked from the nearer end.
  POSITION FindIndex(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    Node* pNode;
    if (nIndex <= m_nCount / 2) {
      pNode = m_pNodeHead;
      while (nIndex-- > 0) pNode = pNode->pNext;
    } else {
      pNode = m_pNodeTail;
      for (int n = m_nCount - 1; n > nIndex; n--) pNode = pNode->pPrev;
    }
    return Pos(pNode);
  }

 protected:
  struct Node {
    Node* pNext;
    Node* pPrev;
    TYPE data;
  };
  static POSITION Pos(Node* pNode) { return reinterpret_cast<POSITION>(pNode); }
  // The element at rPosition; rPosition moves to the next (or previous) node.
  TYPE& Step(POSITION& rPosition, bool bForward) const {
    Node* pNode = At(rPosition);
    rPosition = Pos(bForward ? pNode->pNext : pNode->pPrev);
    return pNode->data;
  }
  static Node* At(POSITION pos) { return reinterpret_cast<Node*>(pos); }

  POSITION Link(Node* pPrev, Node* pNext, ARG_TYPE newElement) {
    Node* pNode = new Node{pNext, pPrev, TYPE(newElement)};
    (pPrev != nullptr ? pPrev->pNext : m_pNodeHead) = pNode;
    (pNext != nullptr ? pNext->pPrev : m_pNodeTail) = pNode;
    m_nCount++;
    return Pos(pNode);
  }
  void Unlink(Node* pNode) {
    (pNode->pPrev != nullptr ? pNode->pPrev->pNext : m_pNodeHead) = pNode->pNext;
    (pNode->pNext != nullptr ? pNode->pNext->pPrev : m_pNodeTail) = pNode->pPrev;
    m_nCount--;
    delete pNode;
  }

  Node* m_pNodeHead = nullptr;
  Node* m_pNodeTail = nullptr;
  int m_nCount = 0;
  int m_nBlockSize;
};

// Growable array. Indexes must lie inside the array except in SetAtGrow.
template <class TYPE, class ARG_TYPE>
class ArrayOf {
 public:
  ArrayOf() = default;
  ArrayOf(const ArrayOf&) = delete;
  ArrayOf& operator=(const ArrayOf&) = delete;

  int GetSize() const { return (int)m_data.size(); }
  int GetCount() const { return (int)m_data.size(); }
  BOOL IsEmpty() const { return m_data.empty(); }
  int GetUpperBound() const { return (int)m_data.size() - 1; }
  // New elements are zero (empty strings); nGrowBy is kept for compatibility.
  void SetSize(int nNewSize, int nGrowBy = -1) {
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
    m_data.resize(nNewSize > 0 ? (size_t)nNewSize : 0, TYPE());
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  TYPE GetAt(int nIndex) const { return m_data[nIndex]; }
  void SetAt(int nIndex, ARG_TYPE newElement) { m_data[nIndex] = newElement; }
  TYPE& ElementAt(int nIndex) { return m_data[nIndex]; }
  const TYPE* GetData() const { return m_data.data(); }
  TYPE* GetData() { return m_data.data(); }
  TYPE operator[](int nIndex) const { return m_data[nIndex]; }
  TYPE& operator[](int nIndex) { return m_data[nIndex]; }

  void SetAtGrow(int nIndex, ARG_TYPE newElement) {
    if (nIndex >= GetSize()) SetSize(nIndex + 1);
    m_data[nIndex] = newElement;
  }
  int Add(ARG_TYPE newElement) {
    m_data.push_back(newElement);
    return GetUpperBound();
  }
  int Append(const ArrayOf& src) {
    int nOldSize = GetSize();
    m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
    return nOldSize;
  }
  void Copy(const ArrayOf& src) {
    if (&src != this) m_data = src.m_data;
  }
  // Inserts nCount copies at nIndex; an index past the end grows the array first.
  void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1) {
    if (nIndex > GetSize()) SetSize(nIndex);
    m_data.insert(m_data.begin() + nIndex, (size_t)nCount, TYPE(newElement));
  }
  void InsertAt(int nStartIndex, const ArrayOf* pNewArray) {
    if (nStartIndex > GetSize()) SetSize(nStartIndex);
    std::vector<TYPE> copy(pNewArray->m_data);
    m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
  }
  void RemoveAt(int nIndex, int nCount = 1) {
    m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
  }

 protected:
  std::vector<TYPE> m_data;
  int m_nGrowBy = 0;
};

}  // namespace fwimpl

class CObList : public CObject, public fwimpl::ListOf<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)
 public:
  explicit CObList(int nBlockSize = 10) : ListOf(nBlockSize) {}
  // Storing: the count, then each element as an object reference. Loading
  // appends the elements read to the list.
  void Serialize(CArchive& ar) override;
  // As Serialize, but when loading every element must be a new object (or NULL)
  // of pElementClass, so that a list which owns its elements never receives one
  // that is already owned elsewhere.
  void SerializeOwned(CArchive& ar, const CRuntimeClass* pElementClass);
};

class CPtrList : public CObject, public fwimpl::ListOf<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  explicit CPtrList(int nBlockSize = 10) : ListOf(nBlockSize) {}
};

class CStringList : public CObject, public fwimpl::ListOf<CString, const CString&> {
  DECLARE_SERIAL(CStringList)
 public:
  explicit CStringList(int nBlockSize = 10) : ListOf(nBlockSize) {}
  // The count, then each string; loading appends.
  void Serialize(CArchive& ar) override;
};

class CObArray : public CObject, public fwimpl::ArrayOf<CObject*, CObject*> {
  DECLARE_SERIAL(CObArray)
 public:
  // The count, then each element as an object reference; loading replaces the contents.
  void Serialize(CArchive& ar) override;
};

class CPtrArray : public CObject, public fwimpl::ArrayOf<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
};

class CStringArray : public CObject, public fwimpl::ArrayOf<CString, const CString&> {
  DECLARE_SERIAL(CStringArray)
 public:
  // The count, then each string; loading replaces the contents.
  void Serialize(CArchive& ar) override;
};

class CDWordArray : public CObject, public fwimpl::ArrayOf<DWORD, DWORD> {
  DECLARE_SERIAL(CDWordArray)
 public:
  // The count, then each DWORD; loading replaces the contents.
  void Serialize(CArchive& ar) override;
};
