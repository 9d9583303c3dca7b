// Control ids of the slide-show settings, the same on the Screen Saver page and in
// the screen saver's settings dialog.
#pragma once

#define IDC_SPEED 1014
#define IDC_FILE_LIST 1017
#define IDC_PLAYLIST 1001
#define IDC_ADD_ALL 1020
#define IDC_ADD 1021
#define IDC_REMOVE 1022
#define IDC_REMOVE_ALL 1023
#define IDC_SLIDE_PREVIEW 1048
