// Helpers shared by the composer's in-process tests.
#pragma once
#include <windows.h>

#include <string>

// The folder of the test cards, given to the test program as --fixtures=<folder>.
std::string FixtureDir();

// Loads the composer's strings from the test program (which carries the
// composer's resources) and points the settings file into the test's folder.
void InitComposerForTest();

// Text form of the current card and its fields, as the card fixtures expect it.
std::string DumpCard(int result);

// Frees the current card's pictures and fields and zeroes the record.
void ResetCard();

// Adds a text field with the given lines to the current field list.
uint16_t AddTextField(const char* name, std::initializer_list<const char*> lines, RECT rect);

// The client area of a window of any process as the screen shows it, written
// as a 24-bit BMP file.
bool CaptureClient(HWND window, const std::string& bmpPath);

// An index file THUMBTAB.LIB of `count` entries: source "c:\\photos\\p<i>.bmp",
// thumbnail "<folder>~P<i in hex>.THM" (the folder ends with a backslash).
std::string ThumbIndexFileOf(const std::string& folder, int count);
