/* Resource ids of the editor's main frame, tool bar, page status bar and view. */
#ifndef EDITOR_RES_H
#define EDITOR_RES_H

/* The main frame: menu, accelerators, icon, tool bar and document string. */
#define IDR_MAINFRAME          128
#define IDB_TOOLBAR_PICTURES   207
#define IDC_HAND_CURSOR        175
#define IDR_CONTEXT_MENU       138

/* The drawing tools' cursors. */
#define IDC_TOOL_MOVABLE       162  /* over a selected object that may be moved */
#define IDC_TOOL_ROTATE        173  /* over a handle in rotate mode, and while turning */
#define IDC_TOOL_MOVING        174  /* while a move is pending or under way */

/* The page status bar's panes and buttons. */
#define ID_PAGE_FRONT          129
#define ID_PAGE_INSIDE         130
#define ID_PAGE_BACK           131
#define ID_INDICATOR_PAGE      134

/* Messages of the clipboard commands. */
#define IDP_COPY_FAILED        33250
#define IDP_PASTE_FAILED       33251

/* The mode words of the title. */
#define IDS_MODE_CARD          33212
#define IDS_MODE_POSTER        33213
#define IDS_MODE_CALENDAR      33215
#define IDS_MODE_STICKER       33216

/* Commands of the menus and the tool bar. */
#define ID_SELECT_MODE         32770
#define ID_INSERT_TEXT         32771
#define ID_INSERT_CLIPART      32772
#define ID_INSERT_CAPTION      32773
#define ID_INSERT_FRAME        32774
#define ID_FILE_IMPORT         32777
#define ID_VIEW_50             32778
#define ID_VIEW_100            32779
#define ID_VIEW_25             32780
#define ID_VIEW_200            32781
#define ID_SELECT_CAPTION      32782
#define ID_INSERT_BACKDROP     32783
#define ID_SELECT_TEXT         32784
#define ID_SELECT_CLIPART      32785
#define ID_PREV_PAGE           32786
#define ID_NEXT_PAGE           32787
#define ID_PATTERN_LINE        32788
#define ID_SELECT_IMPORT       32789
#define ID_FILE_OPEN_TEMPLATE  32790
#define ID_OPEN_OBJECT         32795
#define ID_INSERT_OBJECT       32796
#define ID_FILE_PRINT_OPTION   32817
#define ID_BRING_TO_FRONT      32838
#define ID_SEND_TO_BACK        32839
#define ID_GROUP               32844
#define ID_UNGROUP             32845
#define ID_FRONT_COVER         32846
#define ID_INNER_PAGE          32847
#define ID_BACK_COVER          32848
#define ID_MOVE_DOWN           32857
#define ID_MOVE_UP             32859
#define ID_ROTATE_MODE         32937
#define ID_ROTATE_LEFT         32938
#define ID_ROTATE_RIGHT        32939
#define ID_MIRROR_HORIZONTAL   32940
#define ID_FLIP_VERTICAL       32942
#define ID_VIEW_ALL            32958
#define ID_YEAR_MONTH          32806
#define ID_CANCEL_EDIT         32768

#endif
