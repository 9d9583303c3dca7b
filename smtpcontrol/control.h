// The SMTP control: takes a message (headers, and a text or a file) and sends it to
// the server named by its host property on a worker thread. Its events are raised
// on the thread that created it, from its hidden window, so a dialog's modal loop
// receives them like any other message.
#pragma once
#include <ocidl.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dispatch.h"
#include "docobjects.h"
#include "smtpclient.h"

namespace smtpctl {

class SmtpControl : public DispatchObject, public IConnectionPointContainer, public IConnectionPoint {
 public:
  SmtpControl();
  ~SmtpControl() override;

  // IUnknown through the dispatch base.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return DispatchObject::QueryInterface(riid, ppv); }
  STDMETHODIMP_(ULONG) AddRef() override { return DispatchObject::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return DispatchObject::Release(); }

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
  STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
  // IConnectionPoint (the one for the control's events)
  STDMETHODIMP GetConnectionInterface(IID* pIID) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override;

  // Messages from the worker thread, handled on the control's own thread.
  void OnWorkerMessage(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override;
  const DispName* Names() const override;
  void* QueryExtra(REFIID riid) override;

 private:
  struct Transfer;

  static DWORD WINAPI TransferThread(LPVOID parameter);
  HRESULT SendDoc(DISPPARAMS* params);
  void Cancel();
  void Finish(const SmtpOutcome& outcome);
  void FireProgress();
  void FireError(short number, const std::string& description);
  void FireStateChanged(short state);
  void FireCancel();
  void Fire(DISPID id, DISPPARAMS* params);

  HWND window_ = nullptr;
  std::wstring host_;
  long port_ = 25;
  long timeoutSeconds_ = 60;
  DocInput* docInput_;
  std::shared_ptr<Transfer> transfer_;  // the running transfer, if any
  std::vector<std::pair<DWORD, IDispatch*>> sinks_;
  DWORD nextCookie_ = 1;
};

// Registration of the control's window class; done once per module.
bool RegisterControlWindowClass();

}  // namespace smtpctl
