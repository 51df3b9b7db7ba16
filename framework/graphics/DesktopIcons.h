// The desktop's icons of files and folders, taken from the icon theme the toolkit provides.
#pragma once

#include "framework/graphics/Graphics.h"

// The icon of the file or folder at path, 16 pixels square (32 when large). When nothing exists there, the
// icon of the kind of file its name tells (a name ending in "/" is a folder). False, with icon unchanged, when
// the desktop's icon theme has no icon for it.
bool GetDesktopFileIcon(const AnsiString& path, bool large, TIcon& icon);

// One of the desktop's standard icons by number: 0 a file, 1 a folder, 2 a drive, 3 the computer, 4 the
// desktop, 5 the network, 6 the trash. False, with icon unchanged, for any other number or when the theme
// has no such icon.
bool GetDesktopStandardIcon(int index, bool large, TIcon& icon);

// The desktop's name for the kind of file at path ("PNG image", "Folder"); when nothing exists there, the kind
// its name tells (a name ending in "/" is a folder). Empty when the desktop's file types know nothing of it.
AnsiString GetDesktopFileTypeName(const AnsiString& path);

// Icons kept by handle for callers that pass icons around as handles: a copy of the icon stays in the table
// until DestroyIcon. An empty icon gets no handle (0).
HICON CreateIconHandle(const TIcon& icon);
// Copies the icon of a live handle into icon; false for 0 or a handle destroyed or never made.
bool GetIconFromHandle(HICON handle, TIcon& icon);
// False for a handle that is not live.
bool DestroyIcon(HICON handle);
