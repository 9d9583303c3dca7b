/* Resource ids of the calendar dialogs: Year/Month, the date attributes of a
   text or caption, Calendar Attribute and Planner Calendar. */
#ifndef CALDLGS_RES_H
#define CALDLGS_RES_H

/* A dialog id has to be unique among the dialogs of the module, while a control id only has to be
   unique inside its own dialog. That is why 1009 can serve IDC_YM_MONTHS, IDC_CA_FACE and
   IDC_PL_FACE at once. */
#define IDD_YEAR_MONTH            142
#define IDD_CAL_TEXT_ATTR         176
#define IDD_CALENDAR_ATTR         1545
#define IDD_PLANNER               1546

/* Year/Month. */
#define IDC_YM_YEAR               1007
#define IDC_YM_MONTHS             1009
#define IDC_YM_YEARLY             1027
#define IDC_YM_SPIN               1029
#define IDC_YM_GROUP_YEAR         1063
#define IDC_YM_GROUP_MONTH        1064

/* Date attributes: the date-part radio group in its order, the seven flags,
   year and month. */
#define IDC_DA_NONE               1017
#define IDC_DA_YEAR               1018
#define IDC_DA_MONTH              1019
/* The ids do not rise with the order of the group: this button stands fourth with 1022, and the
   two after it have 1020 and 1021. Subtracting IDC_DA_NONE from an id therefore does not give the
   place in the group. */
#define IDC_DA_WEEK               1022
#define IDC_DA_NUMBER             1020
#define IDC_DA_DATE               1021
#define IDC_DA_BOX                1029
#define IDC_DA_NEWYEAR            1030
#define IDC_DA_NEWMONTH           1031
#define IDC_DA_NEWBODY            1032
#define IDC_DA_DYNAMIC_ROW        1033
#define IDC_DA_PLANNER            1034
#define IDC_DA_LUNAR              1035
#define IDC_DA_MONTH_ROW          1036
#define IDC_DA_WEEK_ROW           1037
#define IDC_DA_HIDE_MONTH         1038
#define IDC_DA_HIDE_WEEK          1039
#define IDC_DA_YEAR_MONTH         1071
#define IDC_DA_YEAR_TEXT          1072
#define IDC_DA_MONTH_TEXT         1073

/* Calendar Attribute. */
#define IDC_CA_FACE               1009
#define IDC_CA_SIZE               1010
#define IDC_CA_COLOR              1014
#define IDC_CA_BOLD               1015
#define IDC_CA_ITALIC             1017
#define IDC_CA_UNDERLINE          1020
#define IDC_CA_YEAR_MONTH         1037
#define IDC_CA_LUNAR              1038
#define IDC_CA_WEEK               1039
#define IDC_CA_MONTH              1040
#define IDC_CA_PREVIEW            1041
#define IDC_CA_PLANNER            1043
#define IDC_CA_TARGET             1044
#define IDC_CA_WEEK_STYLE         1057
#define IDC_CA_AUTO_SCALING       1059
#define IDC_CA_NORMAL             1060
/* The five grid ids are not one unbroken run. 1065 and 1066 lie between them and belong to
   IDC_CA_GROUP_STYLE and IDC_CA_SMALL, so a range from 1062 to 1068 would take in those two as
   well. */
#define IDC_CA_GRID_NONE          1062
#define IDC_CA_GRID_VERTICAL      1063
#define IDC_CA_GRID_HORIZONTAL    1064
#define IDC_CA_GROUP_STYLE        1065
#define IDC_CA_SMALL              1066
#define IDC_CA_GRID_ALL           1067
#define IDC_CA_GRID_CROSS         1068
#define IDC_CA_GROUP_LINES        1069
#define IDC_CA_GROUP_EFFECT       1070
#define IDC_CA_GROUP_COLORS       1071

/* Planner Calendar. */
#define IDC_PL_TEXT               1002
/* The alignment ids are scattered: left, center and right are 1004, 1016 and 1008, and top, middle
   and bottom are 1018, 1011 and 1012. Code has to map each id by name and cannot use an offset. */
#define IDC_PL_LEFT               1004
#define IDC_PL_RIGHT              1008
#define IDC_PL_FACE               1009
#define IDC_PL_SIZE               1010
#define IDC_PL_MIDDLE             1011
#define IDC_PL_BOTTOM             1012
#define IDC_PL_COLOR              1014
#define IDC_PL_BOLD               1015
#define IDC_PL_CENTER             1016
#define IDC_PL_ITALIC             1017
#define IDC_PL_TOP                1018
#define IDC_PL_UNDERLINE          1020
#define IDC_PL_STRIKEOUT          1021
#define IDC_PL_DAY                1026
#define IDC_PL_YEAR_MONTH         1037
#define IDC_PL_PREVIEW            1038
#define IDC_PL_CLEAR_ALL          1052
#define IDC_PL_CLEAR_TEXT         1053
#define IDC_PL_ATTRIBUTES         1065
#define IDC_PL_GROUP_HORIZONTAL   1075
#define IDC_PL_GROUP_VERTICAL     1076

/* A string table id, which is numbered apart from the dialog and control ids. */
#define IDS_MON_FRI               33098

#endif
