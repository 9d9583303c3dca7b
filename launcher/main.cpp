/*
 * Hands the process instance and show state to RunLauncher, returning its result.
 */
#include <windows.h>

#include "launcher.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) { return RunLauncher(instance, show); }
