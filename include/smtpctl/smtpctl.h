// The SMTP control (SMTPCT.OCX) and its document objects (NMOCOD.DLL): class ids,
// dispatch ids and event ids shared by the control and the internet mail sender.
// Everything goes through IDispatch by dispatch id; the interface ids below only
// name our own dispatch interfaces.
#pragma once
#include <windows.h>
#include <oleauto.h>

namespace smtpctl {

// {B7FC3573-8CE7-11CF-9754-00AA00C00908} "NMCT.SMTP.1"
inline constexpr GUID CLSID_SMTP = {0xB7FC3573, 0x8CE7, 0x11CF, {0x97, 0x54, 0x00, 0xAA, 0x00, 0xC0, 0x09, 0x08}};
// {B7FC3591-...} "NMOCOD.DocHeader.1"
inline constexpr GUID CLSID_DocHeader = {0xB7FC3591, 0x8CE7, 0x11CF, {0x97, 0x54, 0x00, 0xAA, 0x00, 0xC0, 0x09, 0x08}};
// {B7FC3593-...} "NMOCOD.DocHeaders.1"
inline constexpr GUID CLSID_DocHeaders = {0xB7FC3593, 0x8CE7, 0x11CF, {0x97, 0x54, 0x00, 0xAA, 0x00, 0xC0, 0x09, 0x08}};
// {B7FC3596-...} "NMOCOD.DocInput.1"
inline constexpr GUID CLSID_DocInput = {0xB7FC3596, 0x8CE7, 0x11CF, {0x97, 0x54, 0x00, 0xAA, 0x00, 0xC0, 0x09, 0x08}};

// Our dispatch interfaces (no type library stands behind them).
inline constexpr GUID DIID_SmtpControl = {0xf5e13b10, 0x3046, 0x4035, {0xb3, 0xc3, 0x46, 0xba, 0xd7, 0xa0, 0xe0, 0xca}};
inline constexpr GUID DIID_SmtpEvents = {0x12ce1d9f, 0x3240, 0x475d, {0x96, 0xd8, 0x5f, 0xef, 0xc0, 0x10, 0x8f, 0x07}};
inline constexpr GUID DIID_DocHeader = {0x9895fe13, 0xdc83, 0x4890, {0xa4, 0x07, 0x00, 0x57, 0x93, 0xb7, 0xea, 0x98}};
inline constexpr GUID DIID_DocHeaders = {0x250bba57, 0x4bf9, 0x4674, {0x84, 0x1d, 0xb9, 0x9a, 0x95, 0x08, 0x57, 0x49}};
inline constexpr GUID DIID_DocInput = {0x9172af01, 0xeade, 0x4873, {0x86, 0x9e, 0x83, 0x53, 0x0c, 0xa5, 0x82, 0x85}};

// The control.
inline constexpr DISPID DISPID_RemoteHost = 0;     // put/get string: server host name for the next send
inline constexpr DISPID DISPID_RemotePort = 1;     // put/get long: the server's port (25 unless the host says)
inline constexpr DISPID DISPID_Timeout = 2;        // put/get long: seconds to wait for the server at any step
inline constexpr DISPID DISPID_Busy = 509;         // get BOOL: TRUE while a transfer runs
inline constexpr DISPID DISPID_Cancel = 520;       // method: stops a running transfer (harmless when idle)
inline constexpr DISPID DISPID_DocInput = 1002;    // get dispatch: the document-input object
inline constexpr DISPID DISPID_SendDoc = 1005;     // method: locator, header list, text, file, output

// The document objects.
inline constexpr DISPID DISPID_DocHeader_Name = 1;
inline constexpr DISPID DISPID_DocHeader_Value = 2;
inline constexpr DISPID DISPID_DocHeaders_Item = 0;   // 1-based index
inline constexpr DISPID DISPID_DocHeaders_Count = 1;
inline constexpr DISPID DISPID_DocHeaders_Clear = 5;
inline constexpr DISPID DISPID_DocHeaders_Add = 4;    // name, value -> DocHeader
inline constexpr DISPID DISPID_DocHeaders_NewEnum = DISPID_NEWENUM;  // -4
inline constexpr DISPID DISPID_DocInput_Headers = 2;
inline constexpr DISPID DISPID_DocInput_State = 3;
inline constexpr DISPID DISPID_DocInput_BytesTransferred = 5;

// Events of the control.
inline constexpr DISPID DISPID_Event_DocInput = 1016;      // (document-input object): progress
inline constexpr DISPID DISPID_Event_Error = -608;         // the standard error event
inline constexpr DISPID DISPID_Event_Cancel = 552;         // (): a transfer has stopped without completing
inline constexpr DISPID DISPID_Event_StateChanged = 553;   // (short state)

// Document-input states as the progress event reports them.
inline constexpr long DocStateBegin = 1;
inline constexpr long DocStateTransferring = 3;
inline constexpr long DocStateEnd = 5;

// Control states of the state-change event.
inline constexpr short StateDone = 6;

// Error numbers of the error event.
inline constexpr short ErrorNoHost = 2;
inline constexpr short ErrorNoRecipients = 3;
inline constexpr short ErrorBadAddress = 4;
inline constexpr short ErrorConnect = 5;
inline constexpr short ErrorTimeout = 6;
inline constexpr short ErrorServer = 7;
inline constexpr short ErrorConnectionLost = 8;
inline constexpr short ErrorFile = 9;

}  // namespace smtpctl
