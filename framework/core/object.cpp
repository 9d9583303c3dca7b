// Run-time class records and the chain of registered classes.
#include <string.h>

#include "core/fwarchive.h"

namespace {
// Constant-initialised, so registrations made during static construction of
// any translation unit find it ready.
CRuntimeClass* g_pFirstClass = nullptr;
}  // namespace

// The root of each inheritance chain: its null base pointer is what ends the walk in
// IsDerivedFrom.
CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), FW_SCHEMA_NOT_SERIAL,
                                       nullptr, nullptr, nullptr};
static const CClassRegistration fwRegister_CObject(RUNTIME_CLASS(CObject));

// Links the record itself at the head of the list, without a copy, so the record must live as long
// as lookups are made.
CClassRegistration::CClassRegistration(CRuntimeClass* pNewClass) {
  pNewClass->m_pNextClass = g_pFirstClass;
  g_pFirstClass = pNewClass;
}

CObject* CRuntimeClass::CreateObject() const {
  // A class without a creation function yields NULL, so callers must test the result.
  return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

// A class counts as derived from itself. Records are compared by address, not by name, and a null
// argument gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* pClass = this; pClass != nullptr; pClass = pClass->m_pBaseClass)
    if (pClass == pBaseClass) return TRUE;
  return FALSE;
}

// The newest registration comes first, so it wins if two classes share a name.
CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (lpszClassName == nullptr) return nullptr;
  for (CRuntimeClass* pClass = g_pFirstClass; pClass != nullptr; pClass = pClass->m_pNextClass)
    if (strcmp(pClass->m_lpszClassName, lpszClassName) == 0) return pClass;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  CRuntimeClass* pClass = FromName(lpszClassName);
  return pClass != nullptr ? pClass->CreateObject() : nullptr;
}

// Load reads this same layout: schema, length, then the name without its NUL. "CObject" is stored
// with length 7 and seven bytes.
void CRuntimeClass::Store(CArchive& ar) const {
  WORD nLen = (WORD)strlen(m_lpszClassName);
  ar << (WORD)m_wSchema << nLen;
  ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
  // No registered name is this long; a longer one cannot name a class of ours.
  const WORD nMaxNameLength = 255;
  WORD wSchema = 0;
  WORD nLen = 0;
  ar >> wSchema >> nLen;
  // Checked before the read, since the length comes from the archive and szClassName holds 255
  // characters plus the terminator. The name bytes stay unread in this case.
  if (nLen > nMaxNameLength) return nullptr;
  char szClassName[nMaxNameLength + 1];
  ar.ReadExact(szClassName, nLen);
  szClassName[nLen] = '\0';
  if (strlen(szClassName) != nLen) return nullptr;  // an embedded NUL
  *pwSchemaNum = wSchema;
  // An unknown class also gives NULL, but by then the schema number has been handed back.
  return FromName(szClassName);
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const {
  return GetRuntimeClass()->m_wSchema != FW_SCHEMA_NOT_SERIAL;
}
