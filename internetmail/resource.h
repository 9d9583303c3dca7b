// Resource ids of Imvex.dll.
#pragma once

// Strings
#define IDS_NO_SMTP_SERVER      1
#define IDS_PREFERENCES         2
#define IDS_SENDING_MESSAGE     3
#define IDS_FILE_TYPE_COLUMN    5
#define IDS_EXTENSIONS_COLUMN   6

// Dialogs
#define IDD_SEND_MAIL           130
#define IDD_SEND_PROGRESS       132
#define IDD_ADDRESS_BOOK        133
#define IDD_ATTACHMENTS         134
#define IDD_MIME_SETTING        161
#define IDD_CHARSET_SETTING     162
#define IDD_NEW_MIME_TYPE       163

// Controls of the MIME Type page
#define IDC_MIME_TABLE          1018
#define IDC_MIME_TYPE_EDIT      1019
#define IDC_MIME_EXTENSION_EDIT 1020
#define IDC_MIME_NEW_TYPE       3
#define IDC_MIME_REMOVE         4

// Controls of the Charset page
#define IDC_CHARSET_LIST        1020
#define IDC_ENCODING_LIST       1021

// Controls of the New MIME Type dialog
#define IDC_NEW_TYPE_EDIT       1021
#define IDC_NEW_EXTENSION_EDIT  1022

// Controls of the send dialog
#define IDC_TO_EDIT             131
#define IDC_FROM_EDIT           132
#define IDC_CC_EDIT             133
#define IDC_SUBJECT_EDIT        134
#define IDC_BODY_EDIT           135
#define IDC_SMTP_CONTROL        136
#define IDC_ATTACHMENT_LINE     137
#define IDC_MAIL_TO             1010
#define IDC_CC_BUTTON           1009
#define IDC_ATTACHMENT_BUTTON   3
#define IDC_PREFERENCES_BUTTON  4
#define IDC_SEND                1022

// Progress window
#define IDC_SEND_PROGRESS_BAR   1004

// Address book
#define IDC_ADDRESS_LIST        1007
#define IDC_ADDRESS_ADD         1008
#define IDC_ADDRESS_DEL         1009
#define IDC_ADDRESS_EDITOR      1011
#define IDC_ADDRESS_OK          1023

// Attachments dialog
#define IDC_ATTACH_FILES        3
#define IDC_ATTACH_DELETE       4
#define IDC_ATTACH_LIST         1009

// Bitmaps of the address book's Add and Del buttons
#define IDB_ADD_NORMAL          152
#define IDB_ADD_FOCUSED         153
#define IDB_DEL_NORMAL          154
#define IDB_DEL_FOCUSED         155
#define IDB_ADD_PRESSED         156
#define IDB_ADD_DISABLED        157
#define IDB_DEL_DISABLED        158
#define IDB_DEL_PRESSED         159
