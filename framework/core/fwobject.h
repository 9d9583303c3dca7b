// The root of the class family and its run-time class records: kind tests,
// creation by class and by name, and the schema that marks serializable classes.
#pragma once

#include "core/fwdefs.h"

// Schema of a class that can be created but not written to an archive.
#define FW_SCHEMA_NOT_SERIAL 0xFFFF

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;                        // FW_SCHEMA_NOT_SERIAL unless IMPLEMENT_SERIAL
  CObject* (*m_pfnCreateObject)();       // NULL unless the class is dynamically creatable
  CRuntimeClass* m_pBaseClass;           // NULL for CObject
  CRuntimeClass* m_pNextClass;           // chain of every registered class

  // A new object of this class, or NULL when the class cannot be created.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

  // The registered class of that exact name, or NULL.
  static CRuntimeClass* FromName(LPCSTR lpszClassName);
  static CObject* CreateObject(LPCSTR lpszClassName);

  // The class description of an archive: WORD schema, WORD name length, name.
  void Store(CArchive& ar) const;
  // Reads a class description; the class must be registered (else NULL).
  static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Links a class record into the chain that FromName searches.
struct CClassRegistration {
  explicit CClassRegistration(CRuntimeClass* pNewClass);
};

class CObject {
 public:
  static CRuntimeClass classCObject;
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  virtual void Serialize(CArchive& ar);

  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  BOOL IsSerializable() const;

 protected:
  CObject() = default;

 public:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)              \
 public:                                         \
  static CRuntimeClass class##class_name;        \
  virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
  DECLARE_DYNCREATE(class_name)    \
  friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                  \
  CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class class_name),      \
                                                 wSchema, pfnNew, RUNTIME_CLASS(base_class_name), \
                                                 nullptr};                                        \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }        \
  static const CClassRegistration fwRegister_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, FW_SCHEMA_NOT_SERIAL, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                        \
  CObject* class_name::CreateObject() { return new class_name; }                                \
  FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, FW_SCHEMA_NOT_SERIAL,                  \
                            class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                  \
  CObject* class_name::CreateObject() { return new class_name; }                                \
  FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)     \
  [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& pOb) {                       \
    pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                   \
    return ar;                                                                                  \
  }
