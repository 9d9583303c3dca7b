/* Resource ids of the Table Setting, Font Setting and Edit Item dialogs. */
#ifndef TABLEDLG_RES_H
#define TABLEDLG_RES_H

/* Names the numbers of three dialog templates and their controls, one block of control ids per
   dialog. A control id is looked up within its own dialog window, so blocks may share numbers:
   1008 is both IDC_TABLE_CLEAR_TEXT and IDC_FS_RIGHT. Within one block each number must stay
   unique and agree with the dialog template. */
#define IDD_TABLE_SETTING          200
#define IDD_EDIT_ITEM              203
#define IDD_FONT_SETTING           204

/* Table Setting. */
#define IDC_TABLE_PREVIEW          1105
#define IDC_TABLE_GROUP_PREVIEW    1114
#define IDC_TABLE_FRAME            1115
#define IDC_TABLE_ITEM_TEXT        1116
#define IDC_TABLE_GROUP_NUMBER     1117
#define IDC_TABLE_GROUP_LINES      1118
#define IDC_TABLE_COLUMNS_SPIN     1119
#define IDC_TABLE_COLUMNS          1120
#define IDC_TABLE_ROWS             1121
#define IDC_TABLE_ROWS_SPIN        1122
/* The five line styles run from 1123 to 1127 without a gap, so a range of ids can cover them. */
#define IDC_TABLE_LINES_NONE       1123
#define IDC_TABLE_LINES_ALL        1124
#define IDC_TABLE_LINES_VERTICAL   1125
#define IDC_TABLE_LINES_HORIZONTAL 1126
#define IDC_TABLE_LINES_CROSS      1127
#define IDC_TABLE_GROUP_SETTING    1128
#define IDC_TABLE_CLASS            1130
#define IDC_TABLE_FONT             1131
#define IDC_TABLE_ITEM             1094
#define IDC_TABLE_CLEAR_TEXT       1008
#define IDC_TABLE_CLEAR_ALL        1009
#define IDC_TABLE_EDIT_CLASSES     1010
#define IDC_TABLE_EDIT_ITEMS       1011

/* Font Setting. */
#define IDC_FS_LEFT                1004
/* Not consecutive with its neighbours: a range from IDC_FS_LEFT (1004) to IDC_FS_RIGHT (1008)
   would miss 1016. */
#define IDC_FS_CENTER              1016
#define IDC_FS_RIGHT               1008
#define IDC_FS_TOP                 1018
#define IDC_FS_MIDDLE              1011
#define IDC_FS_BOTTOM              1012
#define IDC_FS_FACE                1009
#define IDC_FS_SIZE                1010
#define IDC_FS_COLOR               1014
#define IDC_FS_BOLD                1015
#define IDC_FS_ITALIC              1017
#define IDC_FS_UNDERLINE           1020
#define IDC_FS_STRIKEOUT           1021
#define IDC_FS_GROUP_HORIZONTAL    1075
#define IDC_FS_GROUP_VERTICAL      1076
#define IDC_FS_GROUP_EFFECT        1106

/* Edit Item. */
#define IDC_EDIT_ITEM_TEXT         1109

#endif
