// Resource ids of Glenvo.exe (shared by the resource script and the code).
#pragma once

// Strings.
#define IDS_CAPTION 1
#define IDS_CANNOT_CREATE 7
#define IDS_UNTITLED 17
#define IDS_CREATE_WINDOW_FAIL 24
#define IDS_SAVE_PROMPT 25
#define IDS_SAVING 51
#define IDS_OPEN_FILTER 54
#define IDS_SAVE_FILTER 72
#define IDS_COLOR_FIRST 80
#define IDS_OPEN_TITLE 2224
#define IDS_SAVE_TITLE 2225
#define IDS_HINT_MENU_CLOSED 1000
#define IDS_HINT_SYSTEM_POPUP 1001
#define IDS_HINT_POPUP_FIRST 1010
#define IDS_NOT_ENOUGH_MEMORY 2
#define IDS_BAD_FORMAT 36
#define IDS_DEPTH_NOT_SUPPORTED 41
#define IDS_NO_STATUS 44
#define IDS_SAVE_IMAGE 65
#define IDS_MAKING_PHOTO_THUMB 100
#define IDS_STATUS_BAR_HINT 1068
#define IDS_CANVAS_STATUS 1064
#define IDS_CANNOT_READ_CARD 8
#define IDS_HINT_BUTTON_FIRST 2020
#define IDS_HINT_STATUS_BAR 2061

// Menu commands.
#define IDM_OPEN 101
#define IDM_SAVE 102
#define IDM_SAVE_AS 103
#define IDM_PRINTER_SETUP 105
#define IDM_PRINT 106
#define IDM_EXIT 107
#define IDM_ACQUIRE 108
#define IDM_SELECT_SOURCE 109
#define IDM_SEND_TO 117
#define IDM_UNDO 120
#define IDM_CUT 121
#define IDM_COPY 122
#define IDM_PASTE_PHOTO 123
#define IDM_CLEAR 124
#define IDM_CHANGE_STAMP 125
#define IDM_CHANGE_PHOTO 126
#define IDM_CHANGE_FRAME 127
#define IDM_CHANGE_WALLPAPER 128
#define IDM_PASTE_TEXT 135
#define IDM_ADD_TEXT 160
#define IDM_REDUCE_FONT 161
#define IDM_ENLARGE_FONT 162
#define IDM_REGULAR 163
#define IDM_BOLD 164
#define IDM_ITALIC 165
#define IDM_UNDERLINE 166
#define IDM_ABOUT 303
#define IDM_CLOSE_TEXT_DIALOG 1023

// Dialogs.
#define IDD_ABOUT 519
#define IDD_CHANGE 522
#define IDC_CHANGE_LIST 1120
#define IDC_CHANGE_REMOVE 1024
#define IDC_TEXT_EDIT 1152
#define IDD_PRINTING 510
#define IDS_PRINT_ERROR 18

// The text tool bar of the Text Setting dialog: its window, its lists and the
// bitmaps of its buttons.
#define IDC_TEXT_TOOLBAR 901
#define IDC_FACE_LIST 906
#define IDC_SIZE_LIST 907
#define IDC_COLOR_LIST 908
#define IDB_TOOL_BOLD 302
#define IDB_TOOL_ITALIC 303
#define IDB_TOOL_UNDERLINE 304
#define IDB_TOOL_LEFT 305
#define IDB_TOOL_CENTRE 306
#define IDB_TOOL_RIGHT 307
#define IDB_TOOL_APPLY 309

// Send To's page lines (9000 to 9016) and the messages of Send To and scanning.
#define IDS_NO_HANDOVER_FOLDER 9100
#define IDS_BAD_HANDOVER_FOLDER 9101
#define IDS_NO_JPEG_PLUGIN 9102
#define IDS_NO_CARD_PICTURE 9103
#define IDS_CANNOT_START_DISPATCHER 9104
#define IDS_SCAN_KEPT 9105

// Private message: open the path stored in [CardInfo] "CommandLine".
#define WM_OPEN_COMMAND_LINE (WM_USER + 101)
