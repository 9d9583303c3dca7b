/* Ids of the framework's standard messages; included by framework.rc and by code. */
#ifndef FW_RESID_H
#define FW_RESID_H

/* The resource script and the code meet only through these numbers, so a changed value needs both
   rebuilt together. */
#define IDS_FW_UNTITLED              61443 /* "Untitled" */
#define IDP_FW_FAILED_TO_OPEN_DOC    61697
#define IDP_FW_FAILED_TO_SAVE_DOC    61698
#define IDP_FW_ASK_TO_SAVE           61699
#define IDS_FW_IDLEMESSAGE           57345 /* "Ready" */
#define IDS_FW_PRINTTOFILE_TITLE     61450 /* "Print to File" */
#define IDS_FW_OPENFILE              61440 /* "Open" */
#define IDS_FW_PREVIEWPAGEDESC       61508 /* the preview's page description */
/* This value sits inside the run 61712 to 61723 used further down, so look through the whole list
   before taking a number that seems free. */
#define IDP_FW_FAILED_TO_START_PRINT 61722
#define IDD_FW_PRINTING              30721 /* the printing-progress dialog */
/* These three ids name controls inside the printing dialog; the dialog template and the code that
   fills the fields must agree on them. */
#define IDC_FW_PRINT_DOCNAME         30722
#define IDC_FW_PRINT_PRINTERNAME     30723
#define IDC_FW_PRINT_PAGENUM         30724
#define IDP_FW_PARSE_INT             61712
#define IDP_FW_PARSE_REAL            61713
#define IDP_FW_PARSE_INT_RANGE       61714
#define IDP_FW_PARSE_REAL_RANGE      61715
#define IDP_FW_PARSE_STRING_SIZE     61716
#define IDP_FW_PARSE_BYTE            61718
#define IDP_FW_PARSE_UINT            61719
#define IDP_FW_NO_MEMORY             61720 /* an exception no handler reported */
#define IDP_FW_FILE_ERROR            61721
#define IDP_FW_INTERNAL_FAILURE      61723
#define IDP_FW_NO_OLE_SAVE_AT_EXIT   61838
#define IDP_FW_FAILED_TO_CREATE      61839
#define IDP_FW_FAILED_TO_LAUNCH      61840
#define IDP_FW_STATIC_OBJECT         61841

/* Standard command ids of the framework's menus. */
#define ID_FILE_NEW            0xE100
/* Menu commands have to stay below 0xF000, where the Windows system-menu commands such as SC_SIZE
   begin; the highest one here is 0xE801. */
#define ID_FILE_OPEN           0xE101
#define ID_FILE_CLOSE          0xE102
#define ID_FILE_SAVE           0xE103
#define ID_FILE_SAVE_AS        0xE104
#define ID_FILE_PAGE_SETUP     0xE105
#define ID_FILE_PRINT_SETUP    0xE106
#define ID_FILE_PRINT          0xE107
#define ID_FILE_PRINT_DIRECT   0xE108
#define ID_FILE_PRINT_PREVIEW  0xE109
/* Only the ends of the recent-file range are named: 0xE110 to 0xE11F is 16 consecutive ids, so no
   other command may take a value in between. */
#define ID_FILE_MRU_FILE1      0xE110
#define ID_FILE_MRU_FILE16     0xE11F
#define ID_EDIT_CLEAR          0xE120
#define ID_EDIT_COPY           0xE122
#define ID_EDIT_CUT            0xE123
#define ID_EDIT_PASTE          0xE125
#define ID_EDIT_SELECT_ALL     0xE12A
#define ID_EDIT_UNDO           0xE12B
#define ID_EDIT_REDO           0xE12C
#define ID_APP_ABOUT           0xE140
#define ID_APP_EXIT            0xE141
#define ID_HELP_INDEX          0xE142
#define ID_HELP                0xE146
#define ID_VIEW_TOOLBAR        0xE800
#define ID_VIEW_STATUS_BAR     0xE801
/* Zero is kept for separators, so no real command may use it. */
#define ID_SEPARATOR           0

#endif
