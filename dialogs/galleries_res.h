/* Resource ids of the clip-art and backdrop galleries. */
#ifndef GALLERIES_RES_H
#define GALLERIES_RES_H

#define IDD_BACKDROP_GALLERY       216
#define IDD_CLIPART_GALLERY        217

#define IDC_GALLERY_CATEGORY       1003
#define IDC_GALLERY_LIST           1004
#define IDC_GALLERY_SHADING        1007
#define IDC_GALLERY_RATIO          1008
#define IDC_GALLERY_SHADDING       1009
#define IDC_GALLERY_IMPORT         1016
#define IDC_GALLERY_HELP           1059
#define IDC_GALLERY_OK             1060
#define IDC_GALLERY_CANCEL         1061
#define IDC_GALLERY_FRAME          1457

/* The first entry of the backdrop gallery. */
#define IDS_GALLERY_BLANK          33164

#endif
