// The mail system bridge, installed as "Quenmail32.dll": what a program that
// loads it by name binds. Every function is exported under the name given here.
#pragma once
#include <windows.h>

namespace mailbridge {

// Mail-system types of the bridge; also the bits of the presence mask.
constexpr BYTE kCcMail = 1;
constexpr BYTE kSimpleMapi = 2;
constexpr BYTE kEudora = 4;

// Send results: 0 handed over; kNothingSent means nothing was sent and the
// caller shows no message; any other value is a failure.
constexpr int kHandedOver = 0;
constexpr int kNothingSent = 131;

constexpr const char kLibraryFile[] = "Quenmail32.dll";
// The bridge's second build, under the same file name, lies in this folder of
// the installed suite. It exports mapiMail_SendFiles in place of
// msMail_SendFiles and Load_MAPI, and answers its MAPI sends 1 (sent) or 0.
constexpr const char kMapiMailFolder[] = "variant";

// Bound with GetProcAddress under these names. The file list is the mail file
// list (paths joined by "^") in a writable buffer: the bridge changes it in place.
using IsMailSystemExistProc = int(__cdecl*)();
using MailSvrSendFilesProc = int(__cdecl*)(BYTE type, char* fileList);
using MailSvrTerminateProc = int(__cdecl*)(BYTE type);
using MailSvrLaunchMailProc = int(__cdecl*)(BYTE type);
using MsMailSendFilesProc = int(__cdecl*)(char* fileList);
using LoadMapiProc = int(__cdecl*)(const char* library16, const char* library32);
using MapiMailSendFilesProc = int(__cdecl*)(char* fileList, const char* library32,
                                            const char* library16);

constexpr const char kIsMailSystemExist[] = "IsMailSystemExist";
constexpr const char kMailSvrSendFiles[] = "MailSvr_SendFiles";
constexpr const char kMailSvrTerminate[] = "MailSvr_Terminate";
constexpr const char kMailSvrLaunchMail[] = "MailSvr_LaunchMail";
constexpr const char kMsMailSendFiles[] = "msMail_SendFiles";
constexpr const char kLoadMapi[] = "Load_MAPI";
constexpr const char kMapiMailSendFiles[] = "mapiMail_SendFiles";

}  // namespace mailbridge
