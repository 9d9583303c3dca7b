// Inside the mail system bridge: process-wide state and the helpers its send
// paths share. Everything runs on the thread that loaded the bridge.
#pragma once
#include <windows.h>
#include <ddeml.h>

#include <string>

// Both builds of the bridge come from these sources. BRIDGE_MAPIMAIL_BUILD makes
// the second one: it exports mapiMail_SendFiles (a send through a MAPI library
// the caller names) in place of msMail_SendFiles and Load_MAPI, answers MAPI
// sends 1 (sent) or 0, knows no Eudora, and finds cc:Mail by its window or its
// program file alone.

namespace bridge {

// The hidden window's timer that drives the cc:Mail connection retries.
constexpr UINT_PTR kRetryTimer = 1500;
constexpr UINT kRetryPeriodMs = 1500;

// Set at load.
extern HINSTANCE g_module;
extern HWND g_window;
extern int g_helperSwitch;  // WIN.INI [MAIL] SMI: cc:Mail through CWMAIL.EXE

// Registers the hidden window's class and creates the window; reads the helper switch.
bool Attach(HINSTANCE module);
// Undoes Attach and drops a mail library still loaded.
void Detach();

// A file in the bridge's own folder (where CW20.INI, CWMAIL.TXT and the helper lie).
std::string OwnFile(const char* name);
bool FileExists(const std::string& path);

// WIN.INI values, read with the bridge's buffer sizes.
std::string WinIniString(const char* section, const char* key);

// The program path of the Eudora App Paths entry; false when it cannot be read.
bool EudoraProgramPath(std::string* path);

// The cc:Mail helper CWMAIL.EXE: the bridge's own folder first, then the
// system folders and PATH. Never the current folder, which is the folder being
// mailed. Empty when there is none.
std::string FindHelper();

// Starts `commandLine` (program and arguments) with `show` and does not wait.
bool StartProgram(const std::string& commandLine, int show);
// Starts `program` (a full path) with `arguments` and waits for its end while
// dispatching the thread's messages. False when it could not be started.
bool RunAndWait(const std::string& program, const std::string& arguments);

// The send paths; each returns a send result.
int HelperSend(const char* fileList);
int DdeSend(char* fileList);
int MapiSend(char* fileList);
int EudoraSend(char* fileList);
// Logs off and unloads the MAPI library; the result of MailSvr_Terminate.
int MapiTerminate();
// Unloads a MAPI library without logging off (unloading of the bridge).
void DropMapi();
// Timer 1500 of the hidden window.
void OnRetryTimer();

}  // namespace bridge

// Exported: the hidden window's procedure and the DDE client callback.
extern "C" LRESULT CALLBACK TimerWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
extern "C" HDDEDATA CALLBACK DdeCallback(UINT type, UINT format, HCONV conversation, HSZ topic,
                                         HSZ item, HDDEDATA data, ULONG_PTR data1,
                                         ULONG_PTR data2);
