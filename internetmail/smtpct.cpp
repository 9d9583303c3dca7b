/*
 * Talks to an SMTP ActiveX control by dispatch id, without a type library: calls go out as
 * VARIANTs through CDispatchDriver, and events come back through a connection point to a sink that
 * unpacks them for a CSmtpEventHandler. CreateControl has to return TRUE before properties are set
 * or a document is sent. Objects handed out by the getters carry a reference that the caller must
 * release, while objects passed to the event handler are only lent. DestroyControl cuts the event
 * connection before it lets the control go, and both the destructor and a repeated CreateControl
 * run it.
 */
#include "smtpct.h"

#include <ocidl.h>

#include <smtpctl/comobject.h>
#include <smtpctl/smtpctl.h>

namespace {

// The explicit length makes the conversion write no terminator, so ReleaseBuffer is told the size.
// The first call only measures: one wide character may become two bytes in a double-byte code
// page.
CString FromWide(const wchar_t* text, UINT length) {
  if (text == nullptr || length == 0) return CString();
  int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  CString narrow;
  LPSTR buffer = narrow.GetBuffer(size);
  WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), buffer, size, nullptr, nullptr);
  narrow.ReleaseBuffer(size);
  return narrow;
}

// Argument `index` in call order, read through a reference.
const VARIANT* EventArg(DISPPARAMS* params, UINT index) {
  if (params == nullptr || index >= params->cArgs) return nullptr;
  // COM stores the arguments last first: with cArgs = 2, index 0 is rgvarg[1] and index 1 is
  // rgvarg[0].
  const VARIANT* arg = &params->rgvarg[params->cArgs - 1 - index];
  if (V_VT(arg) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(arg) != nullptr) arg = V_VARIANTREF(arg);
  return arg;
}

short EventShort(DISPPARAMS* params, UINT index) {
  const VARIANT* arg = EventArg(params, index);
  if (arg == nullptr) return 0;
  VARIANT value;
  VariantInit(&value);
  // Converts into a local variant, so the control's argument stays unchanged. A value outside the
  // short range, such as 40000, fails to convert and yields 0, the same as a missing argument.
  if (FAILED(VariantChangeType(&value, const_cast<VARIANT*>(arg), 0, VT_I2))) return 0;
  return V_I2(&value);
}

// Hands the control's events to the dialog's handler.
class CSmtpEventSink : public smtpctl::ComObject<IDispatch, IID_IDispatch, smtpctl::DIID_SmtpEvents> {
 public:
  explicit CSmtpEventSink(CSmtpEventHandler* pHandler) : m_pHandler(pHandler) {}

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    if (m_pHandler == nullptr) return S_OK;
    switch (id) {
      case smtpctl::DISPID_Event_DocInput: {
        const VARIANT* arg = EventArg(params, 0);
        // The object is lent for the length of the call, without an AddRef. A handler that
        // attaches it to a CDispatchDriver must add a reference first, because the driver releases
        // what it holds.
        m_pHandler->OnDocInput(arg != nullptr && V_VT(arg) == VT_DISPATCH ? V_DISPATCH(arg) : nullptr);
        break;
      }
      case smtpctl::DISPID_Event_Error: {
        CString description;
        const VARIANT* arg = EventArg(params, 1);
        // The description is accepted by reference or by value; anything else leaves it empty. The
        // length comes from the BSTR itself, and SysStringLen gives 0 for a null one.
        if (arg != nullptr && V_VT(arg) == (VT_BSTR | VT_BYREF) && V_BSTRREF(arg) != nullptr)
          description = FromWide(*V_BSTRREF(arg), SysStringLen(*V_BSTRREF(arg)));
        else if (arg != nullptr && V_VT(arg) == VT_BSTR)
          description = FromWide(V_BSTR(arg), SysStringLen(V_BSTR(arg)));
        m_pHandler->OnError(EventShort(params, 0), description);
        break;
      }
      case smtpctl::DISPID_Event_Cancel:
        m_pHandler->OnCancel();
        break;
      case smtpctl::DISPID_Event_StateChanged:
        m_pHandler->OnStateChanged(EventShort(params, 0));
        break;
      default:
        break;
    }
    return S_OK;
  }
  // The control may still hold a reference to the sink after the handler is gone. Once detached, a
  // late event returns S_OK before any handler is touched.
  void Detach() { m_pHandler = nullptr; }

 private:
  CSmtpEventHandler* m_pHandler;
};

// The caller owns the BSTR and must VariantClear it. The measured length counts the terminator:
// "abc" gives 4, so 3 characters are allocated, and the fourth goes into the terminator slot
// SysAllocStringLen adds. Null or empty text gives an empty BSTR.
VARIANT StringVariant(LPCSTR text) {
  VARIANT value;
  VariantInit(&value);
  int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  V_VT(&value) = VT_BSTR;
  V_BSTR(&value) = SysAllocStringLen(nullptr, length > 0 ? length - 1 : 0);
  if (length > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, V_BSTR(&value), length);
  return value;
}

}  // namespace

// CDispatchDriver ------------------------------------------------------------------

void CDispatchDriver::AttachDispatch(LPDISPATCH lpDispatch) {
  ReleaseDispatch();
  m_lpDispatch = lpDispatch;
}

void CDispatchDriver::ReleaseDispatch() {
  if (m_lpDispatch != nullptr) m_lpDispatch->Release();
  m_lpDispatch = nullptr;
}

HRESULT CDispatchDriver::Invoke(DISPID id, WORD wFlags, VARIANT* args, UINT count, VARIANT* result) const {
  if (m_lpDispatch == nullptr) return E_POINTER;
  // IDispatch takes the arguments last first.
  VARIANT reversed[8];
  if (count > 8) return E_INVALIDARG;
  // These are shallow copies: strings and objects still belong to the caller, so the reversed
  // array must not be cleared.
  for (UINT i = 0; i < count; ++i) reversed[count - 1 - i] = args[i];
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {count ? reversed : nullptr, nullptr, count, 0};
  // IDispatch requires the new value of a property put to be named DISPID_PROPERTYPUT.
  if (wFlags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  if (result != nullptr) VariantInit(result);
  return m_lpDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, wFlags, &params, result, nullptr, nullptr);
}

HRESULT CDispatchDriver::GetProperty(DISPID id, VARTYPE vt, VARIANT* result) const {
  HRESULT hr = Invoke(id, DISPATCH_PROPERTYGET, nullptr, 0, result);
  // Converts in place when the control answers with another type, for example a VT_I2 where VT_I4
  // is wanted.
  if (SUCCEEDED(hr) && V_VT(result) != vt) hr = VariantChangeType(result, result, 0, vt);
  if (FAILED(hr)) VariantClear(result);
  return hr;
}

HRESULT CDispatchDriver::SetProperty(DISPID id, const VARIANT& value) const {
  VARIANT arg = value;
  return Invoke(id, DISPATCH_PROPERTYPUT, &arg, 1, nullptr);
}

// Document objects -------------------------------------------------------------------

LPDISPATCH CDocHeaders::Add(LPCSTR lpszName, LPCSTR lpszValue) {
  VARIANT args[2] = {StringVariant(lpszName), StringVariant(lpszValue)};
  VARIANT result;
  HRESULT hr = Invoke(smtpctl::DISPID_DocHeaders_Add, DISPATCH_METHOD, args, 2, &result);
  // Both strings are freed before the result is looked at, so the failure paths below need not do
  // it.
  VariantClear(&args[0]);
  VariantClear(&args[1]);
  if (FAILED(hr)) return nullptr;
  if (V_VT(&result) != VT_DISPATCH) {
    VariantClear(&result);
    return nullptr;
  }
  // The variant is deliberately not cleared: its reference passes to the caller.
  return V_DISPATCH(&result);
}

LPUNKNOWN CDocHeaders::Get_NewEnum() {
  VARIANT result;
  if (FAILED(GetProperty(smtpctl::DISPID_DocHeaders_NewEnum, VT_UNKNOWN, &result))) return nullptr;
  return V_UNKNOWN(&result);
}

LPDISPATCH CDocInput::GetHeaders() {
  VARIANT result;
  if (FAILED(GetProperty(smtpctl::DISPID_DocInput_Headers, VT_DISPATCH, &result))) return nullptr;
  return V_DISPATCH(&result);
}

long CDocInput::GetState() {
  VARIANT result;
  // A failed read also gives 0, so a caller cannot tell it from a real state of 0.
  if (FAILED(GetProperty(smtpctl::DISPID_DocInput_State, VT_I4, &result))) return 0;
  return V_I4(&result);
}

long CDocInput::GetBytesTransferred() {
  VARIANT result;
  if (FAILED(GetProperty(smtpctl::DISPID_DocInput_BytesTransferred, VT_I4, &result))) return 0;
  return V_I4(&result);
}

// Csmtpct ---------------------------------------------------------------------------

Csmtpct::~Csmtpct() { DestroyControl(); }

BOOL Csmtpct::CreateControl(CWnd* pParent, UINT nID, CSmtpEventHandler* pHandler) {
  DestroyControl();
  LPDISPATCH control = nullptr;
  if (FAILED(CoCreateInstance(smtpctl::CLSID_SMTP, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&control))))
    return FALSE;
  m_control.AttachDispatch(control);
  IConnectionPointContainer* container = nullptr;
  IConnectionPoint* point = nullptr;
  if (SUCCEEDED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
    if (SUCCEEDED(container->FindConnectionPoint(smtpctl::DIID_SmtpEvents, &point))) {
      CSmtpEventSink* sink = new CSmtpEventSink(pHandler);
      // On success the sink's first reference moves to m_pSink, and DestroyControl releases it; on
      // failure it is dropped at once.
      if (SUCCEEDED(point->Advise(sink, &m_dwCookie))) m_pSink = sink;
      else sink->Release();
      point->Release();
    }
    container->Release();
  }
  // Without a connected sink the handler would hear of no error, cancel or state change, so the
  // control is given up as well.
  if (m_pSink == nullptr) {
    m_control.ReleaseDispatch();
    return FALSE;
  }
  if (pParent != nullptr && pParent->GetSafeHwnd() != nullptr) {
    RECT none = {0, 0, 0, 0};
    // The window lacks WS_VISIBLE and its creation is not checked: the control works without it.
    Create("STATIC", "", WS_CHILD, none, pParent, nID);
  }
  return TRUE;
}

void Csmtpct::DestroyControl() {
  if (m_pSink != nullptr) {
    // Detaching comes first, so events fired while the connection is being undone no longer reach
    // the handler. The cast holds because CreateControl stores nothing but a CSmtpEventSink in
    // m_pSink.
    static_cast<CSmtpEventSink*>(m_pSink)->Detach();
    IConnectionPointContainer* container = nullptr;
    IConnectionPoint* point = nullptr;
    if (m_control.m_lpDispatch != nullptr &&
        SUCCEEDED(m_control.m_lpDispatch->QueryInterface(IID_IConnectionPointContainer,
                                                          reinterpret_cast<void**>(&container)))) {
      if (SUCCEEDED(container->FindConnectionPoint(smtpctl::DIID_SmtpEvents, &point))) {
        point->Unadvise(m_dwCookie);
        point->Release();
      }
      container->Release();
    }
    m_pSink->Release();
    m_pSink = nullptr;
  }
  m_control.ReleaseDispatch();
  if (m_hWnd != nullptr) DestroyWindow();
}

void Csmtpct::SetRemoteHost(LPCSTR lpszHost) {
  VARIANT value = StringVariant(lpszHost);
  m_control.SetProperty(smtpctl::DISPID_RemoteHost, value);
  VariantClear(&value);
}

void Csmtpct::SetRemotePort(long nPort) {
  VARIANT value;
  V_VT(&value) = VT_I4;
  V_I4(&value) = nPort;
  m_control.SetProperty(smtpctl::DISPID_RemotePort, value);
}

void Csmtpct::SetTimeout(long nSeconds) {
  VARIANT value;
  V_VT(&value) = VT_I4;
  V_I4(&value) = nSeconds;
  m_control.SetProperty(smtpctl::DISPID_Timeout, value);
}

BOOL Csmtpct::GetBusy() {
  VARIANT result;
  if (FAILED(m_control.GetProperty(smtpctl::DISPID_Busy, VT_BOOL, &result))) return FALSE;
  // Automation's true is -1, so the comparison turns it into an ordinary TRUE.
  return V_BOOL(&result) != VARIANT_FALSE;
}

void Csmtpct::Cancel() { m_control.Invoke(smtpctl::DISPID_Cancel, DISPATCH_METHOD, nullptr, 0, nullptr); }

LPDISPATCH Csmtpct::GetDocInput() {
  VARIANT result;
  if (FAILED(m_control.GetProperty(smtpctl::DISPID_DocInput, VT_DISPATCH, &result))) return nullptr;
  return V_DISPATCH(&result);
}

HRESULT Csmtpct::SendDoc(const VARIANT& locator, const VARIANT& headers, const VARIANT& text, const VARIANT& file,
                         const VARIANT& output) {
  VARIANT args[5] = {locator, headers, text, file, output};
  return m_control.Invoke(smtpctl::DISPID_SendDoc, DISPATCH_METHOD, args, 5, nullptr);
}
