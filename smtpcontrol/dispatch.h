// A plain IDispatch object answering calls by dispatch id, with argument helpers.
// The control and the document objects derive from it; there is no type library.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string>

namespace smtpctl {

// Objects and locks alive in this module, for DllCanUnloadNow.
void ModuleAddRef();
void ModuleRelease();
bool ModuleInUse();
HINSTANCE ModuleInstance();  // the module the code was linked into
void SetModuleInstance(HINSTANCE instance);

struct DispName {
  const wchar_t* name;
  DISPID id;
};

class DispatchObject : public IDispatch {
 public:
  explicit DispatchObject(const IID& iid);
  virtual ~DispatchObject();
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT* argErr) override;

 protected:
  // One call; `flags` as Invoke got them. Arguments are read with Arg().
  virtual HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) = 0;
  virtual const DispName* Names() const = 0;  // ends with {nullptr, 0}
  // Other interfaces the object answers besides IUnknown, IDispatch and its own.
  virtual void* QueryExtra(REFIID) { return nullptr; }

  const IID& iid_;

 private:
  LONG refs_ = 1;
};

// The positional argument `index` (0 = first) converted to `type`; the value put by
// a property put is argument 0.
HRESULT Arg(DISPPARAMS* params, UINT index, VARTYPE type, VARIANT* out);
HRESULT ArgString(DISPPARAMS* params, UINT index, std::wstring* out);
HRESULT ArgLong(DISPPARAMS* params, UINT index, long* out);

bool IsGet(WORD flags);
bool IsPut(WORD flags);

HRESULT ReturnString(VARIANT* result, const std::wstring& text);
HRESULT ReturnLong(VARIANT* result, long value);
HRESULT ReturnBool(VARIANT* result, bool value);
HRESULT ReturnDispatch(VARIANT* result, IDispatch* object);  // adds a reference

std::wstring Widen(const std::string& text);   // ANSI code page
std::string Narrow(const std::wstring& text);  // ANSI code page

}  // namespace smtpctl
