// Wide text on the clipboard.
#include "controls/unicode/Uktclipbrd.h"

#include "controls/unicode/Uktsystem.h"

#include <memory>

WideString TUktClipboard::GetAsWideText() const
{
    WideString result = TClipboard::GetAsWideText();
    if (result.empty())
        result = UktAnsiToWide(GetAsText());
    return result;
}

void TUktClipboard::SetAsWideText(const WideString& value)
{
    // The framework's clipboard keeps the Unicode text and offers its 8-bit form from it, so both reads
    // agree with what was put there.
    TClipboard::SetAsWideText(value);
}

TUktClipboard* UktClipboard()
{
    static std::unique_ptr<TUktClipboard> clipboard = std::make_unique<TUktClipboard>();
    return clipboard.get();
}
