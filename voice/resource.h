// Resource ids of Sonvel.dll.
#pragma once

#define IDD_VOICEREC 1000

// recorder_test.cpp repeats these values as its own constants, all but IDC_START, so a control
// renumbered here must be renumbered there too.
#define IDC_PAUSE 1001
#define IDC_STOP 1002
#define IDC_RECORD 1003
#define IDC_SLIDER 1004
#define IDC_LENGTH 1005
#define IDC_START 1006
#define IDC_PLAY 1007

#define IDS_CANNOT_CREATE 1
#define IDS_WRITE_FAULT 2
#define IDS_CANNOT_OPEN 3
#define IDS_FORMAT_ERROR 4
#define IDS_NO_MEMORY 5
#define IDS_OUTPUT_ERROR 6
#define IDS_CANNOT_OPEN_OUTPUT 7
#define IDS_CANNOT_READ 8
#define IDS_INPUT_ERROR 9
