/* String ids of the page document: undo menu texts and action names. */
#ifndef DOCRES_H
#define DOCRES_H

#define IDS_UNDO_MENU             33166 /* "&Undo" */
#define IDS_REDO_MENU             33167 /* "&Redo" */
/* The seven fixed action names, in this order (g_strUndoNames). */
#define IDS_UNDO_CHANGE_POSITION  33168
#define IDS_UNDO_RESIZE           33169
#define IDS_UNDO_MOVE_RESIZE      33170
#define IDS_UNDO_ROTATE           33171
#define IDS_UNDO_MIRROR           33172
#define IDS_UNDO_PATTERN_LINE     33173
#define IDS_UNDO_YEAR_MONTH       33174
/* Names the commands pass to their actions. */
#define IDS_UNDO_IMPORT_IMAGE     33175
#define IDS_UNDO_BACKDROP         33176
#define IDS_UNDO_SELECT_CLIPART   33177
#define IDS_UNDO_PLANNER_ATTR     33178
#define IDS_UNDO_CALENDAR_ATTR    33179
#define IDS_UNDO_TEXT_ATTR        33180
#define IDS_UNDO_CAPTION_ATTR     33181
#define IDS_UNDO_MOVE             33182
#define IDS_UNDO_ADD_LINE         33183
#define IDS_UNDO_ADD_POLYLINE     33184
#define IDS_UNDO_ADD_POLYGON      33185
#define IDS_UNDO_ADD_POLYCURVE    33186
#define IDS_UNDO_ADD_OLE          33187
#define IDS_UNDO_PASTE            33188
#define IDS_UNDO_ADD_BACKDROP     33189
#define IDS_UNDO_ADD_FRAME        33190
#define IDS_UNDO_DELETE           33191
#define IDS_UNDO_ALIGN            33192
#define IDS_UNDO_GROUP            33193
#define IDS_UNDO_UNGROUP          33194
#define IDS_UNDO_ADD_OBJECT       33195
#define IDS_UNDO_TABLE_ATTR       33196
/* A document file of a newer format than this program reads. */
#define IDS_BAD_FILE_VERSION      33200
/* The name of a label layout that matches no saved style. */
#define IDS_CURRENT_SETTING       33206
/* The weekday names of a table's header row, SUN first. */
#define IDS_TABLE_SUN             32980
#define IDS_TABLE_MON             32981
#define IDS_TABLE_TUE             32982
#define IDS_TABLE_WED             32983
#define IDS_TABLE_THU             32984
#define IDS_TABLE_FRI             32985
#define IDS_TABLE_SAT             32986

#endif
