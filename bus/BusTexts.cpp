// The tolerant formatter of language texts, the byte/text conversions and the message hook.

#include "bus/BusTexts.h"

#include "framework/core/TextCodec.h"

// Formats, converts and presents the bus's texts. The formatter and the byte conversions keep no
// state, while the message functions go through two global hooks that start empty: the lapsing one
// falls back to the plain one, and that one to a fixed answer worked out from the offered buttons.
TBusMessageDlg BusMessageDlg;
TBusLapsingMessageDlg BusLapsingMessageDlg;

WideString FormatText(const WideString& pattern, std::initializer_list<WideString> args)
{
    WideString result;
    const WideString* next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        WideChar c = pattern[i];
        if (c != u'%' || i + 1 >= pattern.size()) {
            result += c;
            continue;
        }
        WideChar specifier = pattern[i + 1];
        if (specifier == u'%') {
            result += u'%';
            ++i;
        } else if ((specifier == u's' || specifier == u'd') && next != args.end()) {
            result += *next++;
            ++i;
        } else {
            // Copies the percent sign alone; the next pass copies the letter, so "%x" stays "%x"
            // and uses up no argument.
            result += c;
        }
    }
    return result;
}

WideString WideFromBytes(const AnsiString& bytes)
{
    WideString text;
    text.reserve(bytes.size());
    for (char c : bytes)
        text += static_cast<WideChar>(static_cast<unsigned char>(c));
    return text;
}

AnsiString BytesFromWide(const WideString& text)
{
    AnsiString bytes;
    bytes.reserve(text.size());
    // Gives one byte per character: values below 0x100 are kept, so the output of WideFromBytes
    // converts back unchanged, and the rest become '?'.
    for (WideChar c : text)
        bytes += c < 0x100 ? static_cast<char>(c) : '?';
    return bytes;
}

AnsiString UiText(const WideString& text) { return WideToAnsi(text); }

int ShowBusMessage(const WideString& text, TBusDlgKind kind, int buttons)
{
    if (BusMessageDlg)
        return BusMessageDlg(text, kind, buttons);
    // Cancel is tested before OK, so buttons 3 (bdbOk with bdbCancel) answers bdrCancel.
    if (buttons & bdbCancel)
        return bdrCancel;
    if (buttons & bdbOk)
        return bdrOk;
    if (buttons & bdbYes)
        return bdrYes;
    return bdrNo;
}

int ShowBusMessageWhile(const WideString& text, TBusDlgKind kind, int buttons, std::function<bool()> holds)
{
    if (BusLapsingMessageDlg)
        return BusLapsingMessageDlg(text, kind, buttons, std::move(holds));
    return ShowBusMessage(text, kind, buttons);
}
