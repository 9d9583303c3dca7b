/* Resource ids of the layout gallery. */
#ifndef LAYOUTDLG_RES_H
#define LAYOUTDLG_RES_H

#define IDD_LAYOUT_GALLERY       215

#define IDC_LAYOUT_CATEGORY      1003
#define IDC_LAYOUT_LIST          1004
#define IDC_LAYOUT_PREVIEW       1457

/* The message of a layout the configuration names but the Ready folder lacks. */
#define IDS_LAYOUT_FILE_NOT_FOUND 33109

#endif
