// Resource ids of Parcelo.exe.
#pragma once

#define IDI_PARCELO 10

// Dialog templates.
#define IDD_SEND 1000          // choice of mail system
#define IDD_SEND_SAVE 1001     // the same with "Save as Attachment" and a package path
#define IDD_CHOOSE_DIR 1003    // old-style folder chooser
#define IDD_NOTE 1004          // the note shown while saving or sending
#define IDD_SOURCE 1005        // what to send

// Controls of the send dialogs.
#define IDC_MSMAIL 2000
#define IDC_CCMAIL 2001
#define IDC_NETSCAPE 2002
#define IDC_EUDORA 2003
#define IDC_SAVE_ONLY 2004
#define IDC_PACKAGE_PATH 2005
#define IDC_PACKAGE_BROWSE 2006
// Controls of the source dialog.
#define IDC_WHOLE_FOLDER 2007
#define IDC_SINGLE_FILE 2008
#define IDC_FOLDER_EDIT 2009
#define IDC_FOLDER_BROWSE 2010
#define IDC_FILE_EDIT 2011
#define IDC_FILE_BROWSE 2012
#define IDC_LAUNCH 2013
#define IDC_COMMAND_EDIT 2014
#define IDC_COMMAND_BROWSE 2015
#define IDC_PACK 2016
// Opens the read-me beside the program; no template carries it.
#define IDC_README 2019
#define IDC_NOTE_TEXT 2030

// Strings.
#define IDS_README_FILE 2500
#define IDS_FILTER_PROGRAMS 3000
#define IDS_FILTER_ALL 3001
#define IDS_LAUNCH_OUTSIDE 3100
#define IDS_PATH_MISSING 3101
#define IDS_CANNOT_WRITE 3102
#define IDS_NO_MSMAIL 3103
#define IDS_NO_CCMAIL 3104
#define IDS_NO_NETSCAPE 3105
#define IDS_NO_EUDORA 3106
#define IDS_SENDING 3107
#define IDS_SAVING 3108
#define IDS_NO_MAIL_SYSTEM 3109
#define IDS_NO_BRIDGE 3110
#define IDS_FOLDER_MISSING 3111
#define IDS_FILE_MISSING 3112
#define IDS_BRIDGE_VERSION 3113
#define IDS_BAD_PARAMETER 3114
// Asked before "Save only" replaces a file the user already has.
#define IDS_REPLACE_FILE 3115
