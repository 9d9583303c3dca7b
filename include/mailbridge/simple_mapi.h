// The three Simple MAPI entry points the mail bridge binds by name, with the
// flags and result codes it uses. Any Simple MAPI library ("MAPI32.DLL", the
// Eudora library, the test double) exports them undecorated, stdcall in the
// 32-bit build.
#pragma once
#include <windows.h>

namespace simplemapi {

using Session = ULONG_PTR;  // a logon session; 0 when none

constexpr ULONG kSuccess = 0;
constexpr ULONG kUserAbort = 1;
constexpr ULONG kFailure = 2;
constexpr ULONG kLoginFailure = 3;

constexpr ULONG kLogonUI = 0x00000001;
constexpr ULONG kNewSession = 0x00000002;

using LogonProc = ULONG(WINAPI*)(ULONG_PTR uiParam, LPSTR profileName, LPSTR password,
                                 ULONG flags, ULONG reserved, Session* session);
using LogoffProc = ULONG(WINAPI*)(Session session, ULONG_PTR uiParam, ULONG flags,
                                  ULONG reserved);
using SendDocumentsProc = ULONG(WINAPI*)(ULONG_PTR uiParam, LPSTR delimiter, LPSTR filePaths,
                                         LPSTR fileNames, ULONG reserved);

constexpr const char kLogonName[] = "MAPILogon";
constexpr const char kLogoffName[] = "MAPILogoff";
constexpr const char kSendDocumentsName[] = "MAPISendDocuments";

}  // namespace simplemapi
