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
