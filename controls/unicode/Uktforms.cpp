// Forms and the application object of the kit.
#include "controls/unicode/Uktforms.h"

#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktsystem.h"
#include "framework/core/TextCodec.h"

bool IsWideCharAccel(Word charCode, const WideString& caption)
{
    const WideString hotkey = WideGetHotkey(caption);
    if (hotkey.empty())
        return false;
    return WideUpperCase(WideString(1, KeyUnicode(charCode))) == WideUpperCase(hotkey);
}
