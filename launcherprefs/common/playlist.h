// The screen saver's playlist file ("tlz.ini" in the Windows folder) and its
// picture folder. The launcher, its preference dialogs and the screen saver share
// both; the file is an ordinary profile file read and written key by key.
#pragma once

#include <windows.h>

#include <vector>

#include "fwcore.h"

// Messages between the preference pages and the widgets on them.
#define UM_APPLY 0x07E8
#define UM_FILEDELETED 0x07E9  // wParam: bare file name
#define UM_FILERENAMED 0x07EA  // wParam: new bare file name, lParam: old bare file name

// One entry of the playlist: a file name relative to the picture folder and the
// number of the transition that brings the picture in.
struct PlaylistItem {
  CString strFileName;
  int nEffect = 0;
};

// What a reader gets from the file.
struct PlaylistSettings {
  int nSpeed = 5;  // the saver advances every 100 - 10 * Speed milliseconds
  int nStep = 1;   // pixels a sliding transition advances per tick
  std::vector<PlaylistItem> items;
};

// Longest file name the preference dialogs and the screen saver read from an entry.
const int kDialogNameChars = 254;
const int kSaverNameChars = 255;

// A "Count" beyond this is taken as this many entries: no writer comes near it,
// and a damaged file must not keep a reader busy for billions of lookups.
const int kMaxPlaylistEntries = 10000;

// "<Windows folder>\tlz.ini".
CString PlaylistFilePath();

// The picture folder as installed (HKLM "Software\Quenlor\TalvoShuttle", "Inbox"),
// always ending with a backslash; "\" when the value is missing.
CString ReadPictureFolder();
// A folder value as read, with the backslash the readers add when it lacks one.
CString PictureFolderFromValue(LPCSTR lpszValue);

// The entries, speed and step as every reader sees them; a missing file reads as
// all defaults (no entries, speed 5, step 1).
PlaylistSettings ReadPlaylist(LPCSTR lpszPath, int nNameChars);

// Writes speed, count and every entry's file name and effect. Sections of entries
// beyond the new count stay in the file; readers stop at "Count". The file is
// prepared as a copy beside it and then put in place of the old one.
BOOL RewritePlaylist(LPCSTR lpszPath, int nSpeed, const std::vector<PlaylistItem>& items);

// Adds one entry after the last one (Count + 1), in the same way.
BOOL AppendPlaylistEntry(LPCSTR lpszPath, LPCSTR lpszFileName, int nEffect);
