/* Resource ids of the new-document flow: the curtain behind the layout gallery. */
#ifndef FLOWS_RES_H
#define FLOWS_RES_H

#define IDD_CURTAIN 130

#endif
