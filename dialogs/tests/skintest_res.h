/*
 * Ids for the tests' dialogs, from 4100, and controls, from 4110.
 */
#pragma once
#define IDD_SKIN_TEST 4100
#define IDD_BUTTON_HOST 4101
#define IDC_LABEL 4110
#define IDC_CHECK 4111
#define IDC_EDIT 4112
#define IDC_LIST 4113
#define IDC_GROUP 4114
