// The ANSI string.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "core/fwexcept.h"
#include "core/fwmodule.h"
#include "core/fwstring.h"

namespace {

// It is shared by all empty strings, so nothing but a NUL may ever be stored in it; the
// m_nAllocLength tests guard this.
char g_chNil = '\0';  // the buffer of every string that has allocated nothing

int SafeLength(LPCSTR lpsz) { return lpsz != nullptr ? (int)strlen(lpsz) : 0; }

// The cast matters where char is signed: a lead byte such as 0x81 would otherwise be negative.
bool IsLeadByte(char ch) { return IsDBCSLeadByte((BYTE)ch) != FALSE; }

// The index of the character after the one at nIndex (a double-byte
// character counts as one).
int NextChar(LPCSTR psz, int nIndex, int nLength) {
  // A lead byte in the last place has no partner and counts as one character, so the index never
  // passes nLength.
  return (IsLeadByte(psz[nIndex]) && nIndex + 1 < nLength) ? nIndex + 2 : nIndex + 1;
}

bool IsWhiteSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// strchr also finds the terminator of the set, so a NUL must be refused beforehand.
bool InSet(LPCSTR lpszSet, char ch) { return ch != '\0' && strchr(lpszSet, ch) != nullptr; }

}  // namespace

CString::CString() : m_pchData(&g_chNil), m_nDataLength(0), m_nAllocLength(0) {}

// Delegating to the default constructor first means the destructor will run, and the members are
// valid, if the copy throws.
CString::CString(const CString& stringSrc) : CString() {
  AssignCopy(stringSrc.m_pchData, stringSrc.m_nDataLength);
}

CString::CString(CString&& stringSrc) noexcept
    : m_pchData(stringSrc.m_pchData),
      m_nDataLength(stringSrc.m_nDataLength),
      m_nAllocLength(stringSrc.m_nAllocLength) {
  // The source must let go of the buffer, or both destructors would free it.
  stringSrc.m_pchData = &g_chNil;
  stringSrc.m_nDataLength = stringSrc.m_nAllocLength = 0;
}

CString::CString(LPCSTR lpsz) : CString() { AssignCopy(lpsz, SafeLength(lpsz)); }

CString::CString(LPCSTR lpch, int nLength) : CString() { AssignCopy(lpch, nLength); }

CString::CString(char ch, int nRepeat) : CString() {
  if (nRepeat > 0) {
    AllocBuffer(nRepeat);
    memset(m_pchData, ch, nRepeat);
  }
}

CString::~CString() { Release(); }

void CString::Release() {
  if (m_nAllocLength != 0) free(m_pchData);
  m_pchData = &g_chNil;
  m_nDataLength = m_nAllocLength = 0;
}

// Makes room for nLen characters (contents undefined) and sets the length.
void CString::AllocBuffer(int nLen) {
  if (nLen <= 0) {
    Release();
    return;
  }
  if (nLen > m_nAllocLength) {
    LPSTR pNew = static_cast<LPSTR>(malloc((size_t)nLen + 1));
    // The old buffer is released only after the new one exists, so a failed allocation leaves the
    // string as it was.
    if (pNew == nullptr) AfxThrowMemoryException();
    Release();
    m_pchData = pNew;
    m_nAllocLength = nLen;
  }
  m_nDataLength = nLen;
  m_pchData[nLen] = '\0';
}

// An ordinary assignment reuses the buffer when it is large enough; a null source or a length of
// zero or less empties the string.
void CString::AssignCopy(LPCSTR lpsz, int nLen) {
  if (nLen <= 0 || lpsz == nullptr) {
    Empty();
    return;
  }
  // For s = (LPCSTR)s + 2 with "abcdef", AllocBuffer would cut or free the very text being copied.
  // The temporary takes "cdef" first and is then moved in.
  if (lpsz >= m_pchData && lpsz <= m_pchData + m_nDataLength) {  // a piece of itself
    CString copy(lpsz, nLen);
    *this = std::move(copy);
    return;
  }
  AllocBuffer(nLen);
  memcpy(m_pchData, lpsz, nLen);
}

void CString::AppendCopy(LPCSTR lpsz, int nLen) {
  if (nLen <= 0 || lpsz == nullptr) return;
  int nOldLength = m_nDataLength;
  if (nOldLength + nLen <= m_nAllocLength) {
    memmove(m_pchData + nOldLength, lpsz, nLen);
  } else {
    // Grow geometrically so that a loop of appends stays linear.
    int nNewAlloc = std::max(nOldLength + nLen, m_nAllocLength * 2);
    LPSTR pNew = static_cast<LPSTR>(malloc((size_t)nNewAlloc + 1));
    if (pNew == nullptr) AfxThrowMemoryException();
    memcpy(pNew, m_pchData, nOldLength);
    memcpy(pNew + nOldLength, lpsz, nLen);  // lpsz may lie in the old buffer: still valid here
    Release();
    m_pchData = pNew;
    m_nAllocLength = nNewAlloc;
  }
  m_nDataLength = nOldLength + nLen;
  m_pchData[m_nDataLength] = '\0';
}

// Keeps the buffer for reuse, unlike Release. An unallocated string is empty already and must not
// write to g_chNil.
void CString::Empty() {
  if (m_nAllocLength != 0) {
    m_nDataLength = 0;
    m_pchData[0] = '\0';
  }
}

CString& CString::operator=(const CString& stringSrc) {
  if (this != &stringSrc) AssignCopy(stringSrc.m_pchData, stringSrc.m_nDataLength);
  return *this;
}

CString& CString::operator=(CString&& stringSrc) noexcept {
  if (this != &stringSrc) {
    Release();
    m_pchData = stringSrc.m_pchData;
    m_nDataLength = stringSrc.m_nDataLength;
    m_nAllocLength = stringSrc.m_nAllocLength;
    stringSrc.m_pchData = &g_chNil;
    stringSrc.m_nDataLength = stringSrc.m_nAllocLength = 0;
  }
  return *this;
}

CString& CString::operator=(LPCSTR lpsz) {
  AssignCopy(lpsz, SafeLength(lpsz));
  return *this;
}

CString& CString::operator=(char ch) {
  AssignCopy(&ch, 1);
  return *this;
}

CString& CString::operator+=(const CString& string) {
  AppendCopy(string.m_pchData, string.m_nDataLength);
  return *this;
}

CString& CString::operator+=(LPCSTR lpsz) {
  AppendCopy(lpsz, SafeLength(lpsz));
  return *this;
}

CString& CString::operator+=(char ch) {
  AppendCopy(&ch, 1);
  return *this;
}

CString operator+(const CString& string1, const CString& string2) {
  CString s(string1);
  s += string2;
  return s;
}

CString operator+(const CString& string, LPCSTR lpsz) {
  CString s(string);
  s += lpsz;
  return s;
}

CString operator+(LPCSTR lpsz, const CString& string) {
  CString s(lpsz);
  s += string;
  return s;
}

CString operator+(const CString& string, char ch) {
  CString s(string);
  s += ch;
  return s;
}

CString operator+(char ch, const CString& string) {
  CString s(ch);
  s += string;
  return s;
}

// NULL compares equal to an empty string. The comparison stops at the first NUL, even if the
// counted length goes further.
int CString::Compare(LPCSTR lpsz) const { return strcmp(m_pchData, lpsz != nullptr ? lpsz : ""); }

int CString::CompareNoCase(LPCSTR lpsz) const {
  return lstrcmpiA(m_pchData, lpsz != nullptr ? lpsz : "");
}

int CString::Collate(LPCSTR lpsz) const { return lstrcmpA(m_pchData, lpsz != nullptr ? lpsz : ""); }

CString CString::Mid(int nFirst) const { return Mid(nFirst, m_nDataLength - nFirst); }

// The start is clamped before the count is applied, so Mid(-2, 3) gives the first three
// characters, not one.
CString CString::Mid(int nFirst, int nCount) const {
  nFirst = std::max(nFirst, 0);
  nCount = std::max(nCount, 0);
  if (nFirst >= m_nDataLength) return CString();
  nCount = std::min(nCount, m_nDataLength - nFirst);
  return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const {
  nCount = std::min(std::max(nCount, 0), m_nDataLength);
  return CString(m_pchData, nCount);
}

CString CString::Right(int nCount) const {
  nCount = std::min(std::max(nCount, 0), m_nDataLength);
  return CString(m_pchData + m_nDataLength - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR lpszCharSet) const {
  // strspn gives the length of the leading run made up of characters in the set, which is empty if
  // the first one is not in it.
  return Left((int)strspn(m_pchData, lpszCharSet));
}

CString CString::SpanExcluding(LPCSTR lpszCharSet) const {
  return Left((int)strcspn(m_pchData, lpszCharSet));
}

void CString::MakeUpper() {
  // The text is changed in place with its length given, which skips the call for the shared empty
  // buffer.
  if (m_nDataLength > 0) CharUpperBuffA(m_pchData, m_nDataLength);
}

void CString::MakeLower() {
  if (m_nDataLength > 0) CharLowerBuffA(m_pchData, m_nDataLength);
}

void CString::MakeReverse() { std::reverse(m_pchData, m_pchData + m_nDataLength); }

void CString::TrimRight() {
  int nEnd = m_nDataLength;
  while (nEnd > 0 && IsWhiteSpace(m_pchData[nEnd - 1])) nEnd--;
  // Trimming goes through a temporary that is moved in, so pointers taken earlier into the buffer
  // become invalid; an untrimmed string keeps its buffer.
  if (nEnd != m_nDataLength) *this = Left(nEnd);
}

void CString::TrimRight(char chTarget) {
  char szTarget[2] = {chTarget, '\0'};
  TrimRight(szTarget);
}

void CString::TrimRight(LPCSTR lpszTargets) {
  int nEnd = m_nDataLength;
  while (nEnd > 0 && InSet(lpszTargets, m_pchData[nEnd - 1])) nEnd--;
  if (nEnd != m_nDataLength) *this = Left(nEnd);
}

void CString::TrimLeft() {
  int nStart = 0;
  while (nStart < m_nDataLength && IsWhiteSpace(m_pchData[nStart])) nStart++;
  if (nStart != 0) *this = Mid(nStart);
}

void CString::TrimLeft(char chTarget) {
  char szTarget[2] = {chTarget, '\0'};
  TrimLeft(szTarget);
}

void CString::TrimLeft(LPCSTR lpszTargets) {
  int nStart = 0;
  while (nStart < m_nDataLength && InSet(lpszTargets, m_pchData[nStart])) nStart++;
  if (nStart != 0) *this = Mid(nStart);
}

int CString::Replace(char chOld, char chNew) {
  int nCount = 0;
  if (chOld == chNew) return 0;
  for (int i = 0; i < m_nDataLength; i++) {
    if (m_pchData[i] == chOld) {
      m_pchData[i] = chNew;
      nCount++;
    }
  }
  return nCount;
}

// The result is built apart, so both arguments may point into this string. The search resumes
// after each match and inserted text is not examined again: replacing "aa" by "b" in "aaa" gives
// "ba" and returns 1.
int CString::Replace(LPCSTR lpszOld, LPCSTR lpszNew) {
  int nOldLen = SafeLength(lpszOld);
  if (nOldLen == 0) return 0;
  int nNewLen = SafeLength(lpszNew);
  CString result;
  int nCount = 0;
  int nStart = 0;
  for (int nFound; (nFound = Find(lpszOld, nStart)) >= 0; nStart = nFound + nOldLen) {
    result.AppendCopy(m_pchData + nStart, nFound - nStart);
    result.AppendCopy(lpszNew, nNewLen);
    nCount++;
  }
  // Without a match the string and its buffer stay untouched.
  if (nCount > 0) {
    result.AppendCopy(m_pchData + nStart, m_nDataLength - nStart);
    *this = std::move(result);
  }
  return nCount;
}

// Closes the gaps in place; nKept never overtakes i, so no unread character is overwritten.
int CString::Remove(char chRemove) {
  int nKept = 0;
  for (int i = 0; i < m_nDataLength; i++)
    if (m_pchData[i] != chRemove) m_pchData[nKept++] = m_pchData[i];
  int nRemoved = m_nDataLength - nKept;
  if (nRemoved > 0) {
    m_nDataLength = nKept;
    m_pchData[nKept] = '\0';
  }
  return nRemoved;
}

int CString::Insert(int nIndex, char ch) {
  char sz[2] = {ch, '\0'};
  return Insert(nIndex, sz);
}

int CString::Insert(int nIndex, LPCSTR pstr) {
  // An index past the end appends and a negative one inserts at the front.
  nIndex = std::min(std::max(nIndex, 0), m_nDataLength);
  CString result(m_pchData, nIndex);
  result += pstr;
  result.AppendCopy(m_pchData + nIndex, m_nDataLength - nIndex);
  *this = std::move(result);
  return m_nDataLength;
}

int CString::Delete(int nIndex, int nCount) {
  nIndex = std::max(nIndex, 0);
  if (nCount > 0 && nIndex < m_nDataLength) {
    nCount = std::min(nCount, m_nDataLength - nIndex);
    // The extra 1 moves the terminator as well. Delete(1, 2) on "abcdef" moves the 4 bytes "def"
    // and NUL, leaving "adef".
    memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, m_nDataLength - nIndex - nCount + 1);
    m_nDataLength -= nCount;
  }
  return m_nDataLength;
}

int CString::Find(char ch, int nStart) const {
  if (nStart < 0) nStart = 0;
  // The walk starts at 0 even for a later nStart, because character boundaries are known only from
  // the beginning.
  for (int i = 0; i < m_nDataLength; i = NextChar(m_pchData, i, m_nDataLength))
    if (i >= nStart && m_pchData[i] == ch) return i;
  return -1;
}

int CString::Find(LPCSTR lpszSub, int nStart) const {
  int nSubLen = SafeLength(lpszSub);
  if (nStart < 0) nStart = 0;
  for (int i = 0; i + nSubLen <= m_nDataLength; i = NextChar(m_pchData, i, m_nDataLength)) {
    if (i >= nStart && memcmp(m_pchData + i, lpszSub, nSubLen) == 0) return i;
    // Only an empty lpszSub gets this far, as the loop condition then holds at the terminator too.
    if (i == m_nDataLength) break;
  }
  return -1;
}

// Scans forward and remembers the last hit: going backwards, a byte could not be told from the
// trail half of a character.
int CString::ReverseFind(char ch) const {
  int nFound = -1;
  for (int i = 0; i < m_nDataLength; i = NextChar(m_pchData, i, m_nDataLength))
    if (m_pchData[i] == ch) nFound = i;
  return nFound;
}

int CString::FindOneOf(LPCSTR lpszCharSet) const {
  for (int i = 0; i < m_nDataLength; i = NextChar(m_pchData, i, m_nDataLength))
    if (InSet(lpszCharSet, m_pchData[i])) return i;
  return -1;
}

void CString::FormatV(LPCSTR lpszFormat, va_list argList) {
  va_list argCopy;
  // The measuring pass uses up its argument list, so it needs a copy and leaves argList for the
  // real formatting.
  va_copy(argCopy, argList);
  int nLength = vsnprintf(nullptr, 0, lpszFormat, argCopy);
  va_end(argCopy);
  // Covers both an empty result and a formatting error, which vsnprintf reports as a negative
  // value.
  if (nLength <= 0) {
    Empty();
    return;
  }
  // Formatting into a separate string allows an argument to point into this one, as in
  // s.Format("%s!", (LPCSTR)s).
  CString result;
  result.AllocBuffer(nLength);
  vsnprintf(result.m_pchData, (size_t)nLength + 1, lpszFormat, argList);
  *this = std::move(result);
}

void CString::Format(LPCSTR lpszFormat, ...) {
  va_list argList;
  va_start(argList, lpszFormat);
  FormatV(lpszFormat, argList);
  va_end(argList);
}

void CString::Format(UINT nFormatID, ...) {
  CString strFormat;
  // If the string is missing, the format is empty and so is the result.
  strFormat.LoadString(nFormatID);
  va_list argList;
  va_start(argList, nFormatID);
  FormatV(strFormat, argList);
  va_end(argList);
}

BOOL CString::LoadString(UINT nID) {
  // LoadStringA gives no length up front: grow the buffer until the text fits.
  for (int nSize = 256; nSize <= 65536; nSize *= 2) {
    LPSTR pBuf = GetBuffer(nSize);
    int nLen = ::LoadStringA(AfxGetResourceHandle(), nID, pBuf, nSize);
    // A length of nSize - 1 may mean the text was cut, so even an exact fit is retried: 255
    // characters in the 256-byte buffer lead to a pass with 512.
    if (nLen < nSize - 1) {
      ReleaseBuffer(nLen);
      return nLen > 0;
    }
  }
  ReleaseBuffer();
  return TRUE;
}

// Existing text is kept and the pointer holds until the string next reallocates. After writing,
// call ReleaseBuffer so that the length matches the contents.
LPSTR CString::GetBuffer(int nMinBufLength) {
  if (nMinBufLength > m_nAllocLength) {
    // AllocBuffer may free the old text, so it is saved first and copied back with its terminator.
    CString copy(*this);
    int nOldLength = m_nDataLength;
    AllocBuffer(nMinBufLength);
    memcpy(m_pchData, copy.m_pchData, (size_t)nOldLength + 1);
    m_nDataLength = nOldLength;
  }
  if (m_nAllocLength == 0) {  // callers may write the terminator of an empty buffer
    AllocBuffer(1);
    m_pchData[0] = '\0';
    m_nDataLength = 0;
  }
  return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
  // Nothing was allocated, so there is nothing to measure and the shared buffer must not be
  // written.
  if (m_nAllocLength == 0) return;
  // The search for the terminator is bounded by the capacity, in case the caller filled the buffer
  // without one.
  if (nNewLength < 0) nNewLength = (int)strnlen(m_pchData, (size_t)m_nAllocLength);
  nNewLength = std::min(nNewLength, m_nAllocLength);
  m_nDataLength = nNewLength;
  m_pchData[nNewLength] = '\0';
}

// Characters beyond the old length are undefined until the caller fills them in.
LPSTR CString::GetBufferSetLength(int nNewLength) {
  GetBuffer(nNewLength);
  m_nDataLength = std::max(nNewLength, 0);
  m_pchData[m_nDataLength] = '\0';
  return m_pchData;
}

void CString::FreeExtra() {
  if (m_nDataLength < m_nAllocLength) {
    // The copy is allocated to the exact length. For an empty string it allocates nothing, so the
    // whole buffer is given up.
    CString copy(m_pchData, m_nDataLength);
    *this = std::move(copy);
  }
}

void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString) {
  CString result;
  for (LPCSTR p = lpszFormat; *p != '\0'; p++) {
    // Only one digit is read, so "%10" means the first text followed by "0". A percent sign before
    // anything else is kept as it is.
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      int i = p[1] - '1';
      // A placeholder with no text supplied disappears from the result.
      if (i < nString && rglpsz[i] != nullptr) result += rglpsz[i];
      p++;
    } else {
      result += *p;
    }
  }
  // rString is replaced last, so the format and the texts may point into it.
  rString = std::move(result);
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1) {
  CString strFormat;
  strFormat.LoadString(nIDS);
  // A single argument serves as an array of one, so "%2" in the message would be dropped.
  AfxFormatStrings(rString, strFormat, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2) {
  CString strFormat;
  strFormat.LoadString(nIDS);
  LPCSTR rglpsz[2] = {lpsz1, lpsz2};
  AfxFormatStrings(rString, strFormat, rglpsz, 2);
}
