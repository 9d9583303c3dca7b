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

// The names the exports below are bound by.
constexpr const char kIsMailSystemExist[] = "IsMailSystemExist";
constexpr const char kMailSvrSendFiles[] = "MailSvr_SendFiles";
constexpr const char kMailSvrTerminate[] = "MailSvr_Terminate";
constexpr const char kMailSvrLaunchMail[] = "MailSvr_LaunchMail";
constexpr const char kMsMailSendFiles[] = "msMail_SendFiles";
constexpr const char kLoadMapi[] = "Load_MAPI";
constexpr const char kMapiMailSendFiles[] = "mapiMail_SendFiles";

}  // namespace mailbridge

// The exports, declared once: the bridge compiles against them, and a program
// that loads it binds them by name with their type:
//   decltype(&MailSvr_SendFiles) sendFiles;
//   if (library.Bind(mailbridge::kMailSvrSendFiles, &sendFiles)) ...
// The file list is the mail file list (paths joined by "^") in a writable
// buffer: the bridge changes it in place. msMail_SendFiles and Load_MAPI are
// the main build's, mapiMail_SendFiles the second build's.
extern "C" {
int __cdecl IsMailSystemExist();
int __cdecl MailSvr_SendFiles(BYTE type, char* fileList);
int __cdecl MailSvr_Terminate(BYTE type);
int __cdecl MailSvr_LaunchMail(BYTE type);
int __cdecl msMail_SendFiles(char* fileList);
int __cdecl Load_MAPI(const char* library16, const char* library32);
int __cdecl mapiMail_SendFiles(char* fileList, const char* library32, const char* library16);
}
