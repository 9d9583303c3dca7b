// The layout printer's device context, made early on a worker thread and lent
// to one layout at a time.
#include "doc/fwprint.h"

#include <winspool.h>

#include <mutex>
#include <string>

namespace {

struct LayoutPrinter {
  std::recursive_mutex lock;  // held by the worker while it makes the context and by each borrow
  HANDLE worker = nullptr;  // closed only at the release, so any thread may wait on it
  HDC dc = nullptr;
  std::string name;  // the printer the context was made for
};

LayoutPrinter& State() {
  // Never destroyed: the context is given back by AfxReleaseLayoutPrinterDC,
  // not by a destructor that would run after the system's libraries are gone.
  static LayoutPrinter* state = new LayoutPrinter;
  return *state;
}

std::string DefaultPrinterName() {
  char name[512];
  DWORD size = sizeof name;
  return ::GetDefaultPrinterA(name, &size) ? std::string(name) : std::string();
}

// Makes the context for the current default printer unless it is the one held.
// Called with the lock held.
void MakeCurrent(LayoutPrinter& state) {
  std::string name = DefaultPrinterName();
  if (state.dc != nullptr && name == state.name) return;
  if (state.dc != nullptr) ::DeleteDC(state.dc);
  state.dc = name.empty() ? nullptr : ::CreateDCA("WINSPOOL", name.c_str(), nullptr, nullptr);
  state.name = state.dc != nullptr ? name : std::string();
}

DWORD WINAPI MakeEarly(LPVOID) {
  LayoutPrinter& state = State();
  // A borrow that holds the lock has made the context itself; the worker then
  // has nothing to do, and never waits for a thread that may be waiting for it.
  std::unique_lock<std::recursive_mutex> hold(state.lock, std::try_to_lock);
  if (hold.owns_lock() && state.dc == nullptr) MakeCurrent(state);
  return 0;
}

}  // namespace

void AfxPrepareLayoutPrinterDC() {
  LayoutPrinter& state = State();
  HANDLE worker;
  {
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    if (state.worker != nullptr || state.dc != nullptr) return;
    // Without a worker the first layout makes the context itself. It starts
    // once the lock is free, so that its first look at the lock finds it so.
    state.worker = ::CreateThread(nullptr, 0, MakeEarly, nullptr, CREATE_SUSPENDED, nullptr);
    worker = state.worker;
  }
  if (worker != nullptr) ::ResumeThread(worker);
}

void AfxWaitForLayoutPrinterDC() {
  LayoutPrinter& state = State();
  HANDLE worker;
  {
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    worker = state.worker;
  }
  if (worker != nullptr) ::WaitForSingleObject(worker, INFINITE);
}

void AfxReleaseLayoutPrinterDC() {
  AfxWaitForLayoutPrinterDC();
  LayoutPrinter& state = State();
  std::lock_guard<std::recursive_mutex> hold(state.lock);
  if (state.worker != nullptr) ::CloseHandle(state.worker);
  state.worker = nullptr;
  if (state.dc != nullptr) ::DeleteDC(state.dc);
  state.dc = nullptr;
  state.name.clear();
}

CLayoutPrinterDC::CLayoutPrinterDC() : m_hDC(nullptr), m_nSaved(0) {
  AfxWaitForLayoutPrinterDC();
  LayoutPrinter& state = State();
  state.lock.lock();
  MakeCurrent(state);
  m_hDC = state.dc;
  if (m_hDC != nullptr) m_nSaved = ::SaveDC(m_hDC);
}

CLayoutPrinterDC::~CLayoutPrinterDC() {
  if (m_hDC != nullptr && m_nSaved != 0) ::RestoreDC(m_hDC, m_nSaved);
  State().lock.unlock();
}
