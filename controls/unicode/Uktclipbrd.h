// Wide text on the clipboard.
#pragma once

#include "framework/controls/Clipbrd.h"

class TUktClipboard : public TClipboard {
public:
    TUktClipboard() = default;
    // The Unicode text; when there is none (another program put only 8-bit text there), the 8-bit text
    // made wide.
    WideString GetAsWideText() const;
    // Puts both the 8-bit conversion and the Unicode text on the clipboard as one entry.
    void SetAsWideText(const WideString& value);
};

// The process's wide clipboard, made on first use.
TUktClipboard* UktClipboard();
