// Resource ids of Imvex.dll.
#pragma once

// Strings
#define IDS_NO_SMTP_SERVER      1
#define IDS_PREFERENCES         2
#define IDS_SENDING_MESSAGE     3
#define IDS_FILE_TYPE_COLUMN    5
#define IDS_EXTENSIONS_COLUMN   6

// Dialogs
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
