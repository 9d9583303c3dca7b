// Helpers shared by the composer's in-process tests.
#pragma once
#include <windows.h>

#include <cstdint>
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

// Runs what was posted to this thread, until nothing is left.
void DrainMessages();

// A movable block of `size` bytes, each `value`.
HGLOBAL FilledBlock(size_t size, uint8_t value);

// A folder of that name in the test's output folder (made when missing), with
// its closing backslash.
std::string OutFolder(const std::string& name);

// The current card's 200 x 200 frame (of grey 40, 24 bits a pixel as its
// description says) and its mask: the 40-pixel border opaque, the window
// inside it open.
void FillFrameWithOpenWindow();

// The composer's strings loaded and its main window made, 640 x 480 above
// whatever other tests show on the shared screen (so that the lists' entries
// are drawn); false when the window cannot be made.
bool OpenMainWindowForTest();

// The desk's lists look into the folders "cards", "stamps", "photos", "frames"
// and "walls" of the test's output, its thumbnails into "thumbs", and the
// installed plug-ins read the kit's pictures.
void UseOutputFoldersForDesk();

// The desk's lists all look into one empty folder of the test's output.
void UseEmptyFolderForDesk();
