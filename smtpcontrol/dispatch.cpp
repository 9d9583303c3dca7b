/*
 * Gives the module's COM objects their reference counting, name lookup and late-bound calls, so
 * that a derived class supplies just a name table and one Call method. Invoke normalises the
 * parameters and passes them to Call, which reads its arguments with the Arg helpers and fills the
 * result with the Return helpers. A module-wide counter, raised by each object's constructor and
 * lowered by its destructor, tells whether the module is still needed. The string helpers convert
 * between UTF-16 and the ANSI code page.
 */
#include "dispatch.h"

namespace smtpctl {

namespace {
LONG g_moduleRefs = 0;
HINSTANCE g_instance = nullptr;
}

void SetModuleInstance(HINSTANCE instance) { g_instance = instance; }
// Without a stored instance this falls back to the module of the running executable.
HINSTANCE ModuleInstance() { return g_instance != nullptr ? g_instance : GetModuleHandleA(nullptr); }

void ModuleAddRef() { InterlockedIncrement(&g_moduleRefs); }
void ModuleRelease() { InterlockedDecrement(&g_moduleRefs); }
// Exchanging 0 for 0 changes nothing and serves as an atomic read.
bool ModuleInUse() { return InterlockedCompareExchange(&g_moduleRefs, 0, 0) != 0; }

// A new object starts with one reference, which belongs to its creator. The id is kept by
// reference, so it must outlive the object.
DispatchObject::DispatchObject(const IID& iid) : iid_(iid) { ModuleAddRef(); }
DispatchObject::~DispatchObject() { ModuleRelease(); }

STDMETHODIMP DispatchObject::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, iid_)) {
    *ppv = static_cast<IDispatch*>(this);
  } else {
    *ppv = QueryExtra(riid);
  }
  if (*ppv == nullptr) return E_NOINTERFACE;
  // Works on the void* from QueryExtra only because every COM interface begins with the IUnknown
  // methods; QueryExtra must return a pointer to such an interface.
  static_cast<IUnknown*>(*ppv)->AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) DispatchObject::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) DispatchObject::Release() {
  // The count is kept in a local because refs_ no longer exists after the delete.
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP DispatchObject::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

STDMETHODIMP DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

// Only the first name, the member's, is looked up, ignoring case. Any further names are argument
// names, so asking for them makes the whole call fail, though the member's id is still filled in.
STDMETHODIMP DispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr) return E_POINTER;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (i > 0) {  // named arguments are not taken
      hr = DISP_E_UNKNOWNNAME;
      continue;
    }
    for (const DispName* entry = Names(); entry->name != nullptr; ++entry) {
      if (names[i] != nullptr && _wcsicmp(names[i], entry->name) == 0) ids[i] = entry->id;
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

STDMETHODIMP DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                    VARIANT* result, EXCEPINFO*, UINT* argErr) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  if (params == nullptr) params = &none;
  if (argErr != nullptr) *argErr = 0;
  VARIANT scratch;
  VariantInit(&scratch);
  // With a scratch result, Call can write its answer without testing for null, and whatever it
  // stored there is freed below. A caller's variant is initialised, not cleared, because it may
  // hold garbage.
  if (result == nullptr) result = &scratch;
  else VariantInit(result);
  HRESULT hr = Call(id, flags, params, result);
  VariantClear(&scratch);
  return hr;
}

// Methods count as gets because some automation clients set both flags when reading a property.
bool IsGet(WORD flags) { return (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0; }
bool IsPut(WORD flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }

// The caller owns the converted copy and must clear it if it holds a string or an object. It is
// initialised before any failure return, so clearing is valid then too.
HRESULT Arg(DISPPARAMS* params, UINT index, VARTYPE type, VARIANT* out) {
  VariantInit(out);
  // Named arguments sit at the front of rgvarg and positional ones behind them, in reverse. With
  // three positional arguments, index 0 reads rgvarg[2] and index 2 reads rgvarg[0].
  UINT positional = params->cArgs - params->cNamedArgs;
  // The value of a property put travels as the named argument DISPID_PROPERTYPUT.
  if (params->cNamedArgs == 1 && params->rgdispidNamedArgs != nullptr &&
      params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT) {
    if (index != 0) return DISP_E_PARAMNOTFOUND;
    return VariantChangeType(out, &params->rgvarg[0], 0, type);
  }
  if (index >= positional) return DISP_E_PARAMNOTFOUND;
  // Arguments arrive last first.
  VARIANT* source = &params->rgvarg[params->cArgs - 1 - index];
  // A by-reference variant (VARIANT*) is read through.
  if (V_VT(source) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(source) != nullptr)
    source = V_VARIANTREF(source);
  return VariantChangeType(out, source, 0, type);
}

HRESULT ArgString(DISPPARAMS* params, UINT index, std::wstring* out) {
  VARIANT value;
  HRESULT hr = Arg(params, index, VT_BSTR, &value);
  if (FAILED(hr)) return hr;
  // Taking the length from the BSTR keeps embedded null characters; a null BSTR becomes an empty
  // string.
  out->assign(V_BSTR(&value) ? V_BSTR(&value) : L"", V_BSTR(&value) ? SysStringLen(V_BSTR(&value)) : 0);
  VariantClear(&value);
  return S_OK;
}

HRESULT ArgLong(DISPPARAMS* params, UINT index, long* out) {
  VARIANT value;
  // The conversion also accepts text, so "25" arrives as 25. A VT_I4 value owns nothing and needs
  // no clearing.
  HRESULT hr = Arg(params, index, VT_I4, &value);
  if (FAILED(hr)) return hr;
  *out = V_I4(&value);
  return S_OK;
}

HRESULT ReturnString(VARIANT* result, const std::wstring& text) {
  V_VT(result) = VT_BSTR;
  V_BSTR(result) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return V_BSTR(result) != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReturnLong(VARIANT* result, long value) {
  V_VT(result) = VT_I4;
  V_I4(result) = value;
  return S_OK;
}

HRESULT ReturnBool(VARIANT* result, bool value) {
  V_VT(result) = VT_BOOL;
  // Automation's true is -1, not 1, hence the explicit constants.
  V_BOOL(result) = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ReturnDispatch(VARIANT* result, IDispatch* object) {
  V_VT(result) = VT_DISPATCH;
  V_DISPATCH(result) = object;
  if (object != nullptr) object->AddRef();
  return S_OK;
}

std::wstring Widen(const std::string& text) {
  // The conversion call rejects a zero length, so empty text is answered first. Otherwise one call
  // measures and a second fills; as the size is passed explicitly, no terminator is counted.
  if (text.empty()) return std::wstring();
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

// Characters that the ANSI code page lacks are replaced by a substitute, so a round trip through
// Widen may not restore the text.
std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string narrow(length, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length,
                      nullptr, nullptr);
  return narrow;
}

}  // namespace smtpctl
