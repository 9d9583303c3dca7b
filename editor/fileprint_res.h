/* Resource ids of the editor's document file dialogs and of the Print Option
   dialog with its page preview pane. */
#ifndef FILEPRINT_RES_H
#define FILEPRINT_RES_H

/* The file dialogs' child templates: Open with the first page's preview,
   Save As with the standard controls only. */
#define IDD_FILE_OPEN_PREVIEW  1537
#define IDD_FILE_SAVE          270
#define IDC_FILE_PREVIEW_FRAME 1009
#define IDC_FILE_PREVIEW_GROUP 1072
#define IDC_FILE_STANDARD      1119  /* where the dialog's own controls go */
#define IDC_FILE_NAME          1152  /* the dialog's file-name field */

/* The Print Option dialog. */
#define IDD_PRINT_OPTION       188
#define IDC_PRINT_NOW          3
#define IDC_PREVIEW_NOW        4     /* a Preview button; the template has none */
#define IDC_CUT_LINE           1022
#define IDC_TWO_SIDES          1025
#define IDC_SPLIT              1032
#define IDC_INNER_PAGE         1033
#define IDC_COVER_PAGE         1034
#define IDC_POSTER_GROUP       1077
#define IDC_CARD_GROUP         1079
#define IDC_SPLIT_LABEL        1088
#define IDC_PREVIEW_AREA       1457

/* The file-type filters, one per document kind. */
#define IDS_FILTER_POSTERS     33154
#define IDS_FILTER_CARDS       33155
#define IDS_FILTER_CALENDARS   33158
#define IDS_FILTER_STICKERS    33201

#endif
