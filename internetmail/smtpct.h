// Wrappers over the SMTP control and its document objects, driven through
// IDispatch by dispatch id, and the sink that hands the control's events on.
#pragma once
#include "framework.h"

#include <oleauto.h>

// Holds one IDispatch and calls it by dispatch id.
class CDispatchDriver {
 public:
  CDispatchDriver() = default;
  ~CDispatchDriver() { ReleaseDispatch(); }
  CDispatchDriver(const CDispatchDriver&) = delete;
  CDispatchDriver& operator=(const CDispatchDriver&) = delete;

  // Takes over the caller's reference.
  void AttachDispatch(LPDISPATCH lpDispatch);
  void ReleaseDispatch();
  LPDISPATCH m_lpDispatch = nullptr;

  // `args` in call order; `result` (may be null) gets the returned value.
  HRESULT Invoke(DISPID id, WORD wFlags, VARIANT* args, UINT count, VARIANT* result) const;
  HRESULT GetProperty(DISPID id, VARTYPE vt, VARIANT* result) const;
  HRESULT SetProperty(DISPID id, const VARIANT& value) const;
};

class CDocHeaders : public CDispatchDriver {
 public:
  // The added header object (the caller releases it), or nullptr.
  LPDISPATCH Add(LPCSTR lpszName, LPCSTR lpszValue);
  // The collection's enumerator (the caller releases it), or nullptr.
  LPUNKNOWN Get_NewEnum();
};

class CDocInput : public CDispatchDriver {
 public:
  LPDISPATCH GetHeaders();  // the caller releases it
  long GetState();
  long GetBytesTransferred();
};

// Receives the control's events on the thread that created the control.
class CSmtpEventHandler {
 public:
  virtual ~CSmtpEventHandler() = default;
  virtual void OnDocInput(LPDISPATCH /*docInput*/) {}
  virtual void OnError(short /*number*/, const CString& /*description*/) {}
  virtual void OnCancel() {}
  virtual void OnStateChanged(short /*state*/) {}
};

class Csmtpct : public CWnd {
 public:
  Csmtpct() = default;
  ~Csmtpct() override;

  // Creates the control ("NMCT.SMTP.1") and connects `pHandler` to its events.
  // With a parent, a hidden child window with `nID` stands for it on the dialog.
  BOOL CreateControl(CWnd* pParent, UINT nID, CSmtpEventHandler* pHandler);
  void DestroyControl();
  BOOL IsCreated() const { return m_control.m_lpDispatch != nullptr; }

  void SetRemoteHost(LPCSTR lpszHost);
  void SetRemotePort(long nPort);
  void SetTimeout(long nSeconds);
  BOOL GetBusy();
  void Cancel();
  LPDISPATCH GetDocInput();  // the caller releases it
  HRESULT SendDoc(const VARIANT& locator, const VARIANT& headers, const VARIANT& text, const VARIANT& file,
                  const VARIANT& output);

 private:
  CDispatchDriver m_control;
  IUnknown* m_pSink = nullptr;
  DWORD m_dwCookie = 0;
};
