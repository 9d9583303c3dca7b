/* Resource ids of the Frame Attribute dialog. */
#ifndef GRAPHPROP_RES_H
#define GRAPHPROP_RES_H

#define IDD_GRAPH_PROPERTY      192
#define IDC_GP_LINE_WIDTH       1351
#define IDC_GP_PATTERN          1108
#define IDC_GP_PATTERN_GROUP    1073
#define IDC_GP_FORE_COLOR       1114
#define IDC_GP_BACK_COLOR       1107
#define IDC_GP_PREVIEW_GROUP    1072
#define IDC_GP_PREVIEW          1457
#define IDC_GP_LINE_GROUP       1069
#define IDC_GP_LINE_COLOR       1077
#define IDC_GP_LINE_PREVIEW     1074
#define IDC_GP_LINE_ENDS        1079
#define IDC_GP_BALL_POINT       1117
#define IDC_GP_HELP             57670

/* The line-end pictures: plain, arrow at the end, arrow at the start, both. */
#define IDB_LINE_PLAIN          141
#define IDB_LINE_ARROW_END      142
#define IDB_LINE_ARROW_START    143
#define IDB_LINE_ARROW_BOTH     144

#endif
