/* Resource ids of the window-side tests and their test library. */
#ifndef WND_TEST_RES_H
#define WND_TEST_RES_H

/* Numbers shared by test code and resources, so that both name the same dialogs, strings, commands
   and controls. IDS_APP_TITLE is the string id from which AfxInitModuleApp takes an application's
   name when the constructor got none. */
#define IDS_APP_TITLE        0xE000
#define IDR_TOY              100
#define IDR_TOYDOC           101
#define ID_TOY_EDIT          0x8007
#define IDR_PRINTDOC         102
#define IDR_BADTOOLBAR       110
#define IDD_OLDSTYLE_BROWSE  207
#define IDD_DDX              200
#define IDD_HOST             201
#define IDD_PAGE             202
#define IDD_OWNERDRAW        203
#define IDD_SHEET_A          204
#define IDD_SHEET_B          205
#define IDD_SHEET_C          206
#define IDD_SHARED           300   /* the program and the library each have one */
#define IDS_SHARED           1     /* likewise */

/* Command ids must differ, since the message maps route by number alone. 0x8007 is taken too, by
   ID_TOY_EDIT further up. */
#define ID_MODE_A            0x8001
#define ID_MODE_B            0x8002
#define ID_TOY_NOHANDLER     0x8003
#define ID_TOY_REFRESH       0x8004
#define ID_TOY_APPONLY       0x8005
#define ID_TOY_LOCKED        0x8006
#define ID_PANE_MODE         0x8010

/* Control ids run without a gap from 1001 to 1019, the three radio buttons side by side at 1006 to
   1008. */
#define IDC_INT              1001
#define IDC_UINT             1002
#define IDC_FLOAT            1003
#define IDC_TEXT             1004
#define IDC_CHECK            1005
#define IDC_RADIO1           1006
#define IDC_RADIO2           1007
#define IDC_RADIO3           1008
#define IDC_LIST             1009
#define IDC_COMBO            1010
#define IDC_PAGEHOST         1011
#define IDC_PAGEEDIT         1012
#define IDC_SHAREDTEXT       1013
#define IDC_PICTURE          1014
#define IDC_REPORT           1015
#define IDC_LABEL            1016
#define IDC_BUTTON1          1017
#define IDC_BUTTON2          1018
#define IDC_BUTTON3          1019

#endif
