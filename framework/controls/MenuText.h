// What native menus show and report for an item. By default the text is the item's display caption
// (caption, and the shortcut after a TAB) widened from the process code page, and pointing at an item
// makes its long hint the application's hint; a control kit that keeps wide captions and hints beside
// the 8-bit ones installs its own provider and handler.
#pragma once

#include "framework/core/Types.h"

class TMenuItem;

using TMenuTextProvider = WideString (*)(TMenuItem* item);
// nullptr puts the default back.
void SetMenuTextProvider(TMenuTextProvider provider);
WideString MenuItemDisplayText(TMenuItem* item);

// Called when the user points at an item of an open menu, and with nullptr when the menu closes.
using TMenuSelectHandler = void (*)(TMenuItem* item);
// nullptr puts the default back (the application's hint: the item's long hint, empty on closing).
void SetMenuSelectHandler(TMenuSelectHandler handler);
void MenuItemSelected(TMenuItem* item);
