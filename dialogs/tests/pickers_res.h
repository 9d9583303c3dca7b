/*
 * Holds the dialog template number the picker tests' `Host` creates its window from.
 */
#pragma once
#define IDD_PICKER_HOST 4200
