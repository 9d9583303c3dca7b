// The in-process server of one module: the control (SMTPCT.OCX) or the document
// objects (NMOCOD.DLL), chosen when the module is built. Class factories, unloading
// and self-registration under HKEY_CLASSES_ROOT.
#include <windows.h>
#include <olectl.h>

#include <string>

#include <smtpctl/comobject.h>
#include <smtpctl/smtpctl.h>

#include "control.h"
#include "docobjects.h"

namespace smtpctl {

namespace {

// One row per class the module serves. DllGetClassObject, registration and unregistration walk the
// same table, so a class added there is served and registered together. create returns a new
// object with one reference, which the caller must release.
struct ServedClass {
  const GUID* clsid;
  const char* name;
  const char* progId;
  const char* versionIndependentProgId;
  const char* typeLib;
  IDispatch* (*create)();
};

#if defined(SMTPCT_CONTROL_MODULE)
const ServedClass kClasses[] = {
    {&CLSID_SMTP, "NetManage SMTP", "NMCT.SMTP.1", "NMCT.SMTP", "{B7FC3570-8CE7-11CF-9754-00AA00C00908}",
     []() -> IDispatch* { return new SmtpControl; }},
};
#else
const ServedClass kClasses[] = {
    {&CLSID_DocHeader, "NetManage DocHeader", "NMOCOD.DocHeader.1", "NMOCOD.DocHeader",
     "{B7FC35A4-8CE7-11CF-9754-00AA00C00908}", []() -> IDispatch* { return new DocHeader(L"", L""); }},
    {&CLSID_DocHeaders, "NetManage DocHeaders", "NMOCOD.DocHeaders.1", "NMOCOD.DocHeaders",
     "{B7FC35A4-8CE7-11CF-9754-00AA00C00908}", []() -> IDispatch* { return new DocHeaders; }},
    {&CLSID_DocInput, "NetManage DocInput", "NMOCOD.DocInput.1", "NMOCOD.DocInput",
     "{B7FC35A4-8CE7-11CF-9754-00AA00C00908}", []() -> IDispatch* { return new DocInput; }},
};
#endif

class ClassFactory : public ComObject<IClassFactory, IID_IClassFactory> {
 public:
  // The row is kept by reference, which works because kClasses has static storage. A live factory
  // keeps the module in use.
  explicit ClassFactory(const ServedClass& served) : served_(served) { ModuleAddRef(); }
  ~ClassFactory() override { ModuleRelease(); }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // The object starts with one reference. QueryInterface adds the client's own and Release drops
    // the first; when riid is not supported, that Release destroys the object.
    IDispatch* object = served_.create();
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  // Locks go into the same count as live factories and enumerators, so each lock needs its unlock
  // before the module can go.
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) ModuleAddRef();
    else ModuleRelease();
    return S_OK;
  }

 private:
  const ServedClass& served_;
};

// Gives the braced form used in registry keys; its 38 characters and terminating null fit both
// 64-element buffers.
std::string GuidText(const GUID& guid) {
  wchar_t wide[64];
  StringFromGUID2(guid, wide, 64);
  char text[64];
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

// Writes the key's default value, creating missing keys on the path. The size includes the
// terminating null, as REG_SZ data requires: "abc" is stored as 4 bytes.
bool SetKeyValue(const std::string& key, const std::string& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

}  // namespace

}  // namespace smtpctl

using namespace smtpctl;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    SetModuleInstance(instance);
    // Only process attach is handled, so thread notifications would do nothing here.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  for (const ServedClass& served : kClasses) {
    if (IsEqualCLSID(clsid, *served.clsid)) {
      ClassFactory* factory = new ClassFactory(served);
      HRESULT hr = factory->QueryInterface(riid, ppv);
      factory->Release();
      return hr;
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() { return ModuleInUse() ? S_FALSE : S_OK; }

STDAPI DllRegisterServer() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(ModuleInstance(), path, MAX_PATH);
  // A length equal to MAX_PATH means the path was cut off, and COM would be pointed to a wrong
  // file.
  if (length == 0 || length >= MAX_PATH) return SELFREG_E_CLASS;
  for (const ServedClass& served : kClasses) {
    std::string key = "CLSID\\" + GuidText(*served.clsid);
    // The entries link both ways: the class key names its ProgIDs, the versioned ProgID leads back
    // to the class, and the version-independent one leads to the versioned one through CurVer. The
    // chain stops at the first failed write, and keys already written stay.
    bool ok = SetKeyValue(key, served.name) && SetKeyValue(key + "\\InprocServer32", path) &&
              SetKeyValue(key + "\\TypeLib", served.typeLib) && SetKeyValue(key + "\\ProgID", served.progId) &&
              SetKeyValue(key + "\\VersionIndependentProgID", served.versionIndependentProgId) &&
              SetKeyValue(std::string(served.progId) + "\\CLSID", GuidText(*served.clsid)) &&
              SetKeyValue(std::string(served.versionIndependentProgId) + "\\CurVer", served.progId);
    if (!ok) return SELFREG_E_CLASS;
  }
  return S_OK;
}

STDAPI DllUnregisterServer() {
  for (const ServedClass& served : kClasses) {
    // Results are ignored, so a key that is already gone does not stop the rest. Each call removes
    // the subkeys as well.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + GuidText(*served.clsid)).c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, served.progId);
    RegDeleteTreeA(HKEY_CLASSES_ROOT, served.versionIndependentProgId);
  }
  return S_OK;
}
