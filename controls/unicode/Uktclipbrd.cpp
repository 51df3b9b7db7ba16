// Wide text on the clipboard.
#include "controls/unicode/Uktclipbrd.h"

#include "controls/unicode/Uktsystem.h"

#include <memory>

WideString TUktClipboard::GetAsWideText() const
{
    WideString result;
    const std::vector<Byte> bytes = GetBuffer(CF_UNICODETEXT);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const WideChar ch = static_cast<WideChar>(bytes[i] | (bytes[i + 1] << 8));
        if (ch == 0)
            break;
        result.push_back(ch);
    }
    if (result.empty())
        result = UktAnsiToWide(GetAsText());
    return result;
}

void TUktClipboard::SetAsWideText(const WideString& value)
{
    Open();
    try {
        SetAsText(UktWideToAnsi(value));
        std::vector<Byte> bytes;
        bytes.reserve((value.size() + 1) * 2);
        for (WideChar ch : value) {
            bytes.push_back(static_cast<Byte>(ch & 0xFF));
            bytes.push_back(static_cast<Byte>(ch >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        SetBuffer(CF_UNICODETEXT, bytes.data(), static_cast<int>(bytes.size()));
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

TUktClipboard* UktClipboard()
{
    static std::unique_ptr<TUktClipboard> clipboard = std::make_unique<TUktClipboard>();
    return clipboard.get();
}
