/* Resource ids of the Sticker Setting sheet, its pages and its Save As dialog. */
#ifndef STICKERDLG_RES_H
#define STICKERDLG_RES_H

/* Numbers the dialog templates, controls and messages of the sticker sheet so that templates and
   code refer to them by the same names. Control ids have to be unique only inside one template, so
   several return on different pages: 1115 is the portrait button, the rows spin and the caption
   check box, and 1116 is both the landscape button and the cell width. Look a control up through
   the page that holds it. */
#define IDD_PAGE_LAYOUT            198
#define IDD_STYLE_NAME             206
#define IDD_LABEL_PREVIEW          1555
#define IDD_CELL_SETTING           1556

/* Shared by the pages. */
#define IDC_STYLE_COMBO            1093
#define IDC_SHEET_PREVIEW          1113

/* Preview. */
#define IDC_LABEL_PREVIEW          1114
#define IDC_PORTRAIT               1115
#define IDC_LANDSCAPE              1116

/* Page Layout. */
#define IDC_PAPER_A4               1132
#define IDC_PAPER_LETTER           1133
#define IDC_PAPER_A6               1134
#define IDC_SHAPE_RECT             1108
#define IDC_SHAPE_ROUND            1109
#define IDC_SHAPE_CIRCLE           1110
#define IDC_TOP_MARGIN             1100
#define IDC_LEFT_MARGIN            1102
#define IDC_COLUMNS                1103
#define IDC_ROWS                   1104
#define IDC_COLUMN_GAP             1105
#define IDC_ROW_GAP                1106
#define IDC_CELL_WIDTH             1116
#define IDC_CELL_HEIGHT            1117
#define IDC_COLUMNS_SPIN           1112
#define IDC_ROWS_SPIN              1115
#define IDC_STYLE_NAME_SHOWN       1126
#define IDC_STYLE_SAVE             3
#define IDC_STYLE_SAVE_AS          1009
#define IDC_STYLE_DELETE           1010
#define IDC_LAYOUT_GROUP_PAPER     1140
#define IDC_LAYOUT_GROUP_SHAPE     1141
#define IDC_LAYOUT_GROUP_GRID      1142

/* Cell Setting. */
#define IDC_SHOW_CAPTION           1115
#define IDC_TRANSPARENT_CAPTION    1125
#define IDC_FIT_NO_TRIM            1119
#define IDC_FIT_TRIM               1120
#define IDC_ALIGN_LABEL            1124
/* First and last of nine consecutive ids, 2121 to 2129; keep the run unbroken so that it can be
   handled as one range. */
#define IDC_ALIGN_GRID_FIRST       2121
#define IDC_ALIGN_GRID_LAST        2129
#define IDC_CAPTION_FONT           1008
#define IDC_CELL_GROUP_CAPTION     1130
#define IDC_CELL_GROUP_FIT         1131

/* Save As. */
#define IDC_NEW_STYLE_NAME         1110

/* Messages. */
#define IDS_STYLE_DELETE_ASK       33203
#define IDS_STYLE_REPLACE_ASK      33204
#define IDS_PAPER_LIST_OPEN        33205
#define IDS_STYLE_NAME_INVALID     33207
#define IDS_STYLE_NAME_IN_USE      33208
#define IDS_STYLE_NONE_TO_DELETE   33209
#define IDS_STYLE_NONE_TO_SAVE     33210
#define IDS_PAPER_LIST_EMPTY       33211

#endif
