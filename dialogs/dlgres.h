/* Resource ids of the editor's text and caption dialogs. */
#ifndef DLGRES_H
#define DLGRES_H

/* The numbers tie the code to the dialog templates, so an id changed here has to change in the
   template as well. A control id needs to be unique just within its own dialog, which is why both
   dialogs can use the shared ids. */
#define IDD_CAPTION                134
#define IDD_TEXT                   133

/* Controls shared by both templates. */
#define IDC_TEXT_EDIT              1002
#define IDC_CAL_ATTRIBUTE          1007
#define IDC_FONT_SIZE              1010
#define IDC_PREVIEW                1457

/* Text dialog. */
#define IDC_ALIGN_LEFT             1004
#define IDC_ALIGN_CENTER           1016
#define IDC_ALIGN_RIGHT            1008
#define IDC_ALIGN_JUSTIFY          1019
#define IDC_VALIGN_TOP             1018
#define IDC_VALIGN_MIDDLE          1011
#define IDC_VALIGN_BOTTOM          1012
#define IDC_VALIGN_JUSTIFY         1013
#define IDC_FONT_FACE              1009
#define IDC_TEXT_COLOR             1014
#define IDC_BOLD                   1015
#define IDC_ITALIC                 1017
#define IDC_UNDERLINE              1020
#define IDC_STRIKEOUT              1021
#define IDC_ADJUST_FONT            1028
#define IDC_GROUP_HORIZONTAL       1075
#define IDC_GROUP_VERTICAL         1076

/* Caption dialog. */
#define IDC_EFFECT_LIST            1041
#define IDC_CAPTION_FACE           1034
#define IDC_FACE_COLOR             1055
#define IDC_OUTLINE                1042
#define IDC_OUTLINE_COLOR          1043
/* The four shadow choices are not consecutive: a range from 1050 to 1057 also takes in 1053, 1055
   and 1056, which belong to other controls. Name the ids one by one instead of looping or passing
   first and last. */
#define IDC_SHADOW_NONE            1050
#define IDC_SHADOW_SHADOW          1051
#define IDC_SHADOW_BLOCK           1052
#define IDC_SHADOW_BOLD            1057
#define IDC_SHADOW_POSITION        1056
#define IDC_SHADOW_COLOR           1053
#define IDC_SHAPE_LIST             1036
#define IDC_BLEND_NONE             1044
#define IDC_BLEND_DOWN             1046
#define IDC_BLEND_ACROSS           1045
#define IDC_BLEND_RADIANT          1047
#define IDC_BLEND_COLOR            1048
#define IDC_LAST_COLOR_CHECK       1210
#define IDC_LAST_COLOR             1049
#define IDC_GROUP_PREVIEW          1072
#define IDC_GROUP_FONT             1081
#define IDC_GROUP_SHAPE            1083
#define IDC_GROUP_EFFECT           1080
#define IDC_GROUP_SHADOW           1082
#define IDC_GROUP_BLEND            1084

/* The names of the 21 shapes, the four shadow positions and the 17 effects. */
#define IDS_SHAPE_FIRST            32987
#define IDS_POSITION_FIRST         33008
#define IDS_EFFECT_FIRST           33012

#endif
