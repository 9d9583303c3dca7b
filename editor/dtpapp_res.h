/* Resource ids of the editor's application object. */
#ifndef DTPAPP_RES_H
#define DTPAPP_RES_H

#define IDP_OLE_INIT_FAILED 100
#define IDD_ABOUTBOX        100

#endif
