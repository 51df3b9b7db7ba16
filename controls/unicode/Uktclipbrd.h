// Wide text on the clipboard.
#pragma once

#include "framework/controls/Clipbrd.h"

class TUktClipboard : public TClipboard {
public:
    TUktClipboard() = default;
    // The Unicode text; when there is none (another program put only 8-bit text there), the 8-bit text
    // made wide.
    WideString GetAsWideText() const;
    // Puts the text on the clipboard; the framework's 8-bit text then reads as its conversion.
    void SetAsWideText(const WideString& value);
};

// The process's wide clipboard, made on first use.
TUktClipboard* UktClipboard();
