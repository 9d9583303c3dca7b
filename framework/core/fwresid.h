/* Ids of the framework's standard messages; included by framework.rc and by code. */
#ifndef FW_RESID_H
#define FW_RESID_H

#define IDS_FW_UNTITLED              61443 /* "Untitled" */
#define IDP_FW_FAILED_TO_OPEN_DOC    61697
#define IDP_FW_FAILED_TO_SAVE_DOC    61698
#define IDP_FW_ASK_TO_SAVE           61699
#define IDP_FW_PARSE_INT_RANGE       61714
#define IDP_FW_PARSE_REAL_RANGE      61715
#define IDP_FW_NO_OLE_SAVE_AT_EXIT   61838
#define IDP_FW_FAILED_TO_CREATE      61839

#endif
