// The text a native menu shows for an item. By default the item's display caption (caption, and the
// shortcut after a TAB) widened from the process code page; a control kit that keeps wide captions beside
// the 8-bit ones installs its own provider.
#pragma once

#include "framework/core/Types.h"

class TMenuItem;

using TMenuTextProvider = WideString (*)(TMenuItem* item);
// nullptr puts the default back.
void SetMenuTextProvider(TMenuTextProvider provider);
WideString MenuItemDisplayText(TMenuItem* item);
