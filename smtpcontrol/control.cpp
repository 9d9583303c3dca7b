/*
 * Exposes a mail sender as a COM automation object whose calls arrive by dispatch id. SendDoc
 * turns the collected headers and the text or file name into a job, stores it in transfer_ and
 * hands it to a worker thread, which talks back only by posting messages to the control's window.
 * OnWorkerMessage receives those on the window's thread, updates docInput_ and raises events to
 * the sinks registered through Advise. While transfer_ is set the control is busy and refuses a
 * second message; the done message clears it, and this also ends a job that was refused before any
 * thread started.
 */
#include "control.h"

#include <olectl.h>

#include <ctime>
#include <cwchar>

#include <smtpctl/smtpctl.h>

namespace smtpctl {

namespace {

const char kWindowClass[] = "SmtpControlNotify";
// The values must stay contiguous and in this order, because NotifyWindowProc tests for them as
// one range.
enum : UINT {
  WM_TRANSFER_BEGIN = WM_APP + 1,
  WM_TRANSFER_PROGRESS = WM_APP + 2,
  WM_TRANSFER_DONE = WM_APP + 3,
};

LRESULT CALLBACK NotifyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_TRANSFER_BEGIN && message <= WM_TRANSFER_DONE) {
    // The pointer is null until the constructor has stored it, so a message arriving earlier is
    // swallowed without effect.
    auto* control = reinterpret_cast<SmtpControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (control != nullptr) control->OnWorkerMessage(message, wParam, lParam);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Shared by the numeric property puts. The field is written only after conversion and the range
// check both succeed, so a rejected value leaves the old setting in place.
HRESULT PutLongInRange(DISPPARAMS* params, long lowest, long highest, long* field) {
  long value = 0;
  HRESULT hr = ArgLong(params, 0, &value);
  if (FAILED(hr)) return hr;
  if (value < lowest || value > highest) return E_INVALIDARG;
  *field = value;
  return S_OK;
}

// Ignores case, so "from" and "FROM" both match the header name From.
bool Equals(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

// "Thu, 17 Dec 2026 05:12:00 +0100", from the local clock.
std::string DateHeaderValue() {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  SYSTEMTIME local;
  GetLocalTime(&local);
  TIME_ZONE_INFORMATION zone;
  DWORD kind = GetTimeZoneInformation(&zone);
  // Windows defines the bias as UTC minus local time, in minutes, so the header's offset is its
  // negative. With Bias -60 and a DaylightBias of -60 in summer, the bias is -120 and the offset
  // +120, written as +0200.
  long bias = zone.Bias + (kind == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : kind == TIME_ZONE_ID_STANDARD ? zone.StandardBias : 0);
  long offset = -bias;
  char text[64];
  // The sign is printed separately and the hours and minutes come from the absolute value, so an
  // offset of -210 gives -0330. Months count from 1, and (1 + 11) % 12 maps January to index 0.
  // The names come from fixed English tables because the header's format does not follow the
  // user's locale.
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.wDayOfWeek % 7],
                local.wDay, months[(local.wMonth + 11) % 12], local.wYear, local.wHour, local.wMinute,
                local.wSecond, offset < 0 ? '-' : '+', (offset < 0 ? -offset : offset) / 60,
                (offset < 0 ? -offset : offset) % 60);
  return text;
}

}  // namespace

// State of one message, shared by the control and its worker through shared_ptr, so it lasts until
// both have let go. The worker reads the job and window and writes the outcome before it posts the
// done message; the control reads the outcome after that. Only cancel is touched by both sides
// while the job runs, hence the atomic.
struct SmtpControl::Transfer {
  std::atomic<bool> cancel{false};
  HANDLE thread = nullptr;
  HWND window = nullptr;
  SmtpJob job;
  SmtpOutcome outcome;
};

bool RegisterControlWindowClass() {
  WNDCLASSA windowClass = {};
  // Registering the same class name twice for a module fails, so a class left by an earlier
  // control counts as success.
  if (GetClassInfoA(ModuleInstance(), kWindowClass, &windowClass)) return true;
  windowClass.lpfnWndProc = NotifyWindowProc;
  windowClass.hInstance = ModuleInstance();
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassA(&windowClass) != 0;
}

SmtpControl::SmtpControl() : DispatchObject(DIID_SmtpControl), docInput_(new DocInput) {
  RegisterControlWindowClass();
  // A message-only window is never shown but still has a queue for posted messages, which brings
  // the worker's reports onto the creating thread.
  window_ = CreateWindowA(kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ModuleInstance(), nullptr);
  if (window_ != nullptr) SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The worker must end before the window it posts to is destroyed. Waiting here cannot deadlock on
// those reports, because they are posted and not sent. Reports still queued are not delivered, so
// no event follows the destruction.
SmtpControl::~SmtpControl() {
  if (transfer_ && transfer_->thread != nullptr) {
    transfer_->cancel = true;
    WaitForSingleObject(transfer_->thread, INFINITE);
    CloseHandle(transfer_->thread);
  }
  if (window_ != nullptr) DestroyWindow(window_);
  for (auto& sink : sinks_) sink.second->Release();
  docInput_->Release();
}

void* SmtpControl::QueryExtra(REFIID riid) {
  // The cast matters: the result travels as void*, so it must already point at the right base
  // subobject of this multiply derived class.
  if (IsEqualIID(riid, IID_IConnectionPointContainer)) return static_cast<IConnectionPointContainer*>(this);
  return nullptr;
}

const DispName* SmtpControl::Names() const {
  static const DispName names[] = {{L"RemoteHost", DISPID_RemoteHost}, {L"RemotePort", DISPID_RemotePort},
                                   {L"Timeout", DISPID_Timeout},       {L"Busy", DISPID_Busy},
                                   {L"Cancel", DISPID_Cancel},         {L"DocInput", DISPID_DocInput},
                                   {L"SendDoc", DISPID_SendDoc},       {nullptr, 0}};
  return names;
}

// Each id serves both reading and writing, with the flags deciding which. A put to a read-only
// property is answered as an unknown member.
HRESULT SmtpControl::Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  switch (id) {
    case DISPID_RemoteHost:
      if (IsPut(flags)) return ArgString(params, 0, &host_);
      return ReturnString(result, host_);
    case DISPID_RemotePort:
      // The upper bound lets SendDoc narrow the port to unsigned short without loss.
      if (IsPut(flags)) return PutLongInRange(params, 1, 65535, &port_);
      return ReturnLong(result, port_);
    case DISPID_Timeout:
      if (IsPut(flags)) return PutLongInRange(params, 1, 3600, &timeoutSeconds_);
      return ReturnLong(result, timeoutSeconds_);
    case DISPID_Busy:
      if (IsPut(flags)) return DISP_E_MEMBERNOTFOUND;
      // Stays true until the done message has been handled, even for a message that was refused at
      // once.
      return ReturnBool(result, transfer_ != nullptr);
    case DISPID_Cancel:
      Cancel();
      return S_OK;
    case DISPID_DocInput:
      if (IsPut(flags)) return DISP_E_MEMBERNOTFOUND;
      return ReturnDispatch(result, docInput_);
    case DISPID_SendDoc:
      return SendDoc(params);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// Returns an error only when busy or when the header list cannot be read. Other problems, such as
// a bad address or no host, return S_OK and reach the caller later through the Error and Cancel
// events.
HRESULT SmtpControl::SendDoc(DISPPARAMS* params) {
  if (transfer_) {
    // One message at a time: the headers gathered for this one go with it.
    docInput_->headers()->Clear();
    return E_FAIL;
  }
  // Arguments: locator (unused), header list, text, file, output (unused).
  VARIANT list;
  // Arg initialises the variant even when it fails, so clearing it below is valid on both paths
  // and drops the reference to the list.
  HRESULT hr = Arg(params, 1, VT_UNKNOWN, &list);
  std::vector<std::pair<std::wstring, std::wstring>> headers;
  if (SUCCEEDED(hr)) hr = ReadHeaderList(V_UNKNOWN(&list), &headers);
  VariantClear(&list);
  if (FAILED(hr)) return hr;
  std::wstring text, file;
  // Text and file are optional: a missing or unconvertible argument counts as empty. A file name
  // that is not empty selects the file as the body.
  if (FAILED(ArgString(params, 2, &text))) text.clear();
  if (FAILED(ArgString(params, 3, &file))) file.clear();
  // The headers were for this message; the next one starts from an empty collection.
  docInput_->headers()->Clear();

  auto transfer = std::make_shared<Transfer>();
  transfer->window = window_;
  SmtpJob& job = transfer->job;
  job.host = Narrow(host_);
  job.port = static_cast<unsigned short>(port_);
  // At most 3600 seconds, thus 3,600,000 milliseconds, which fits a DWORD.
  job.timeoutMs = static_cast<DWORD>(timeoutSeconds_) * 1000;
  job.bodyFromFile = !file.empty();
  job.filePath = Narrow(file);
  job.text = Narrow(text);

  SmtpOutcome refused;
  bool hasDate = false;
  for (const auto& header : headers) {
    std::string value = Narrow(header.second);
    if (Equals(header.first, L"Date")) hasDate = true;
    // The sender is the first address of the first From header that yields one; later From headers
    // still go into the header block.
    if (Equals(header.first, L"From") && job.sender.empty()) {
      std::vector<std::string> senders;
      std::string bad;
      if (!ParseAddressList(value, &senders, &bad)) {
        refused.error = ErrorBadAddress;
        refused.description = "The address \"" + bad + "\" cannot be used.";
      } else if (!senders.empty()) {
        job.sender = senders.front();
      }
    }
    if (Equals(header.first, L"To") || Equals(header.first, L"CC")) {
      std::string bad;
      // Recipients from several To and CC headers add up in one list. The refusal check keeps a
      // later bad recipient from replacing the problem already noted.
      if (!ParseAddressList(value, &job.recipients, &bad) && refused.error == 0) {
        refused.error = ErrorBadAddress;
        refused.description = "The address \"" + bad + "\" cannot be used.";
      }
    }
    bool addresses = Equals(header.first, L"To") || Equals(header.first, L"CC") || Equals(header.first, L"From");
    job.headerBlock += HeaderLine(Narrow(header.first), addresses ? AddressHeaderValue(value) : value);
  }
  // A Date header supplied by the caller wins; otherwise one is put in front of the block.
  if (!hasDate) job.headerBlock = "Date: " + DateHeaderValue() + "\r\n" + job.headerBlock;
  // Host and recipients are checked only when nothing was refused before, so a single problem is
  // reported per message.
  if (refused.error == 0 && job.host.empty()) {
    refused.error = ErrorNoHost;
    refused.description = "The SMTP server has not been specified.";
  }
  if (refused.error == 0 && job.recipients.empty()) {
    refused.error = ErrorNoRecipients;
    refused.description = "The message has no recipients.";
  }

  // Must be set before anything is posted, since OnWorkerMessage drops messages while there is no
  // transfer.
  transfer_ = transfer;
  docInput_->SetState(0);
  docInput_->SetBytesTransferred(0);
  if (refused.error != 0) {
    // Reported like a failed transfer: the caller hears of it through the events.
    transfer->outcome = refused;
    // Posting delays the events until SendDoc has returned to its caller and messages are being
    // dispatched again.
    PostMessageA(window_, WM_TRANSFER_DONE, 0, 0);
    return S_OK;
  }
  // A thread parameter is a raw pointer, so a heap copy of the shared_ptr carries the reference
  // across; the thread deletes it, or the failure branch does. The module reference taken with it
  // is likewise given back by whichever of the two runs.
  auto* threadCopy = new std::shared_ptr<Transfer>(transfer);
  ModuleAddRef();
  transfer->thread = CreateThread(nullptr, 0, TransferThread, threadCopy, 0, nullptr);
  if (transfer->thread == nullptr) {
    delete threadCopy;
    ModuleRelease();
    transfer->outcome.error = ErrorConnect;
    transfer->outcome.description = "The transfer cannot be started.";
    PostMessageA(window_, WM_TRANSFER_DONE, 0, 0);
  }
  return S_OK;
}

// Runs on the worker and touches only the Transfer, not the control, its sinks or docInput_. The
// done message is posted last, so it is queued behind the begin and progress reports.
DWORD WINAPI SmtpControl::TransferThread(LPVOID parameter) {
  std::shared_ptr<Transfer> own = *static_cast<std::shared_ptr<Transfer>*>(parameter);
  delete static_cast<std::shared_ptr<Transfer>*>(parameter);
  PostMessageA(own->window, WM_TRANSFER_BEGIN, 0, 0);
  own->outcome = RunSmtpJob(own->job, own->cancel,
                            [&](long bytes) { PostMessageA(own->window, WM_TRANSFER_PROGRESS, 0, bytes); });
  PostMessageA(own->window, WM_TRANSFER_DONE, 0, 0);
  ModuleRelease();
  return 0;
}

void SmtpControl::Cancel() {
  // Only raises the flag. The transfer remains current, and the caller learns of the end through
  // the done message.
  if (transfer_) transfer_->cancel = true;
}

void SmtpControl::OnWorkerMessage(UINT message, WPARAM, LPARAM lParam) {
  if (!transfer_) return;
  AddRef();  // an event handler may let the control go
  switch (message) {
    case WM_TRANSFER_BEGIN:
      docInput_->SetState(DocStateBegin);
      FireProgress();
      break;
    case WM_TRANSFER_PROGRESS:
      docInput_->SetState(DocStateTransferring);
      docInput_->SetBytesTransferred(static_cast<long>(lParam));
      FireProgress();
      break;
    case WM_TRANSFER_DONE: {
      // The local reference keeps the outcome alive after transfer_ is reset. A refused or
      // unstarted job has no thread handle, so the wait is skipped for it.
      std::shared_ptr<Transfer> done = transfer_;
      if (done->thread != nullptr) {
        WaitForSingleObject(done->thread, INFINITE);
        CloseHandle(done->thread);
        done->thread = nullptr;
      }
      // Cleared before the events are raised, so that a handler sees Busy as false and can call
      // SendDoc again straight away.
      transfer_.reset();
      Finish(done->outcome);
      break;
    }
  }
  Release();
}

// Raises the closing events: a sent message gives StateChanged, a cancelled one Cancel, and a
// failed one Error followed by Cancel.
void SmtpControl::Finish(const SmtpOutcome& outcome) {
  if (outcome.sent) {
    docInput_->SetState(DocStateEnd);
    FireStateChanged(StateDone);
  } else if (outcome.cancelled) {
    FireCancel();
  } else {
    FireError(outcome.error, outcome.description);
    FireCancel();
  }
}

void SmtpControl::FireProgress() {
  VARIANT argument;
  VariantInit(&argument);
  // Adds a reference to docInput_, which the VariantClear after the event releases.
  ReturnDispatch(&argument, docInput_);
  DISPPARAMS params = {&argument, nullptr, 1, 0};
  Fire(DISPID_Event_DocInput, &params);
  VariantClear(&argument);
}

void SmtpControl::FireStateChanged(short state) {
  VARIANT argument;
  VariantInit(&argument);
  V_VT(&argument) = VT_I2;
  V_I2(&argument) = state;
  DISPPARAMS params = {&argument, nullptr, 1, 0};
  Fire(DISPID_Event_StateChanged, &params);
}

void SmtpControl::FireCancel() {
  DISPPARAMS params = {nullptr, nullptr, 0, 0};
  Fire(DISPID_Event_Cancel, &params);
}

void SmtpControl::FireError(short number, const std::string& description) {
  // (short Number, BSTR* Description, long Scode, BSTR Source, BSTR HelpFile,
  //  long HelpContext, VARIANT_BOOL* CancelDisplay), last argument first.
  BSTR text = SysAllocString(Widen(description).c_str());
  VARIANT_BOOL cancelDisplay = VARIANT_FALSE;
  VARIANT arguments[7];
  for (VARIANT& argument : arguments) VariantInit(&argument);
  // Index 6 is the first parameter, Number, and index 0 the last, CancelDisplay.
  V_VT(&arguments[6]) = VT_I2;
  V_I2(&arguments[6]) = number;
  V_VT(&arguments[5]) = VT_BSTR | VT_BYREF;
  // Passed by reference, so a handler may replace the string; the SysFreeString below therefore
  // frees whatever text holds after the event.
  V_BSTRREF(&arguments[5]) = &text;
  V_VT(&arguments[4]) = VT_I4;
  V_I4(&arguments[4]) = static_cast<long>(CTL_E_CUSTOM_FIRST + number);
  V_VT(&arguments[3]) = VT_BSTR;
  V_BSTR(&arguments[3]) = SysAllocString(L"NMCT.SMTP");
  V_VT(&arguments[2]) = VT_BSTR;
  V_BSTR(&arguments[2]) = SysAllocString(L"");
  V_VT(&arguments[1]) = VT_I4;
  V_I4(&arguments[1]) = 0;
  V_VT(&arguments[0]) = VT_BOOL | VT_BYREF;
  V_BOOLREF(&arguments[0]) = &cancelDisplay;
  DISPPARAMS params = {arguments, nullptr, 7, 0};
  Fire(DISPID_Event_Error, &params);
  SysFreeString(text);
  // Only these two variants own strings. The others hold plain numbers or point at locals.
  VariantClear(&arguments[3]);
  VariantClear(&arguments[2]);
}

void SmtpControl::Fire(DISPID id, DISPPARAMS* params) {
  // A handler may advise or unadvise: call a copy of the list.
  std::vector<IDispatch*> targets;
  for (auto& sink : sinks_) {
    // The extra reference keeps a sink alive if an earlier handler unadvises it; it still gets
    // this event, while a sink added meanwhile waits for the next one. The handlers' return values
    // are ignored.
    sink.second->AddRef();
    targets.push_back(sink.second);
  }
  for (IDispatch* target : targets) {
    target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
    target->Release();
  }
}

// Connection point ---------------------------------------------------------------

STDMETHODIMP SmtpControl::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  if (ppEnum != nullptr) *ppEnum = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP SmtpControl::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  if (ppCP == nullptr) return E_POINTER;
  *ppCP = nullptr;
  // One connection point serves both ids, so a client that knows only IDispatch can connect too.
  if (!IsEqualIID(riid, DIID_SmtpEvents) && !IsEqualIID(riid, IID_IDispatch)) return CONNECT_E_NOCONNECTION;
  *ppCP = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP SmtpControl::GetConnectionInterface(IID* pIID) {
  if (pIID == nullptr) return E_POINTER;
  *pIID = DIID_SmtpEvents;
  return S_OK;
}

STDMETHODIMP SmtpControl::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
  if (ppCPC == nullptr) return E_POINTER;
  *ppCPC = static_cast<IConnectionPointContainer*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP SmtpControl::Advise(IUnknown* sink, DWORD* cookie) {
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  IDispatch* target = nullptr;
  // Prefers the event interface and falls back to plain IDispatch. The reference gained by
  // QueryInterface belongs to sinks_ until Unadvise or the destructor releases it.
  if (FAILED(sink->QueryInterface(DIID_SmtpEvents, reinterpret_cast<void**>(&target))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&target))))
    return CONNECT_E_CANNOTCONNECT;
  *cookie = nextCookie_++;
  sinks_.emplace_back(*cookie, target);
  return S_OK;
}

STDMETHODIMP SmtpControl::Unadvise(DWORD cookie) {
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->first == cookie) {
      // The pointer is copied out first because erase invalidates the iterator. Releasing comes
      // last, so the list is already consistent if the sink calls back.
      IDispatch* target = it->second;
      sinks_.erase(it);
      target->Release();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP SmtpControl::EnumConnections(IEnumConnections** ppEnum) {
  if (ppEnum != nullptr) *ppEnum = nullptr;
  return E_NOTIMPL;
}

}  // namespace smtpctl
