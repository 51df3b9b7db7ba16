// The rich edit's single-CR message model: positions, lengths and texts exchanged by message count a line
// break as one character, while the edit itself keeps CR LF breaks for its members, formats and views.
#include "framework/controls/ComCtrlsRich.h"

#include "framework/core/TextCodec.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The caller must pass an i below text.size(), as text[i] is read before any bounds test. A CR
// that is the last character is not a pair.
bool IsPairAt(const WideString& text, size_t i) { return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'; }

// Every break (CR, LF or CR LF) as CR LF.
WideString BreaksToCRLF(const WideString& text)
{
    // A CR LF pair is taken as one break, so text already in that form comes back equal to the
    // input; callers compare the two to learn whether anything changed. CR b LF becomes CR LF b CR
    // LF.
    WideString result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const WideChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (IsPairAt(text, i))
                ++i;
            result += u"\r\n";
        } else {
            result.push_back(c);
        }
    }
    return result;
}

AnsiString BreaksToCRLF(const AnsiString& text)
{
    AnsiString result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result += "\r\n";
        } else {
            result.push_back(c);
        }
    }
    return result;
}

// CR LF pairs as the one character CR.
WideString BreaksToCR(const WideString& text)
{
    WideString result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // For a pair this copies the CR and the step below skips the LF. A lone CR or LF is copied
        // as it stands.
        result.push_back(text[i]);
        if (IsPairAt(text, i))
            ++i;
    }
    return result;
}

}  // namespace

void TCustomRichEdit::SetMessageBreaks(TRichMessageBreaks value)
{
    if (FMessageBreaks == value)
        return;
    FMessageBreaks = value;
    // The text is rewritten only when some break in it is not yet CR LF. Switching back to rmbCRLF
    // leaves the text alone.
    if (value == rmbCR && BreaksToCRLF(FText) != FText)
        SetWideText(BreaksToCRLF(FText));
}

void TCustomRichEdit::CMTextChanged(TMessage& message)
{
    // A text set from outside may carry single CRs, as the messages count them.
    if (FMessageBreaks == rmbCR) {
        WideString normal = BreaksToCRLF(FText);
        // The normalised text is stored before the base handler runs, so that handler already sees
        // CR LF breaks.
        if (normal != FText)
            FText = std::move(normal);
    }
    TCustomMemo::CMTextChanged(message);
}

// Subtracts one for each CR LF pair that lies wholly before the position. In "ab", CR LF, "cd" the
// text position 4, in front of c, has one pair before it and becomes 3. Position 3, between CR and
// LF, also gives 3 because the pair is not complete there.
int TCustomRichEdit::TextToMessagePos(int position) const
{
    if (FMessageBreaks == rmbCRLF || position <= 0)
        return position;
    // A position past the end still loses only the pairs that exist, so its distance to the end is
    // kept.
    const size_t end = std::min(static_cast<size_t>(position), FText.size());
    int pairs = 0;
    for (size_t i = 0; i + 1 < end; ++i)
        if (IsPairAt(FText, i)) {
            ++pairs;
            ++i;
        }
    return position - pairs;
}

int TCustomRichEdit::MessageToTextPos(int position) const
{
    if (FMessageBreaks == rmbCRLF || position <= 0)
        return position;
    // Walks the text one message character at a time, a pair moving i by two. For "ab", CR LF,
    // "cd" the position 3 passes a, b and the pair, which leaves i at 4.
    size_t i = 0;
    int counted = 0;
    while (counted < position && i < FText.size()) {
        i += IsPairAt(FText, i) ? 2 : 1;
        ++counted;
    }
    // Past the end the position keeps its distance to it, as the messages' clamping expects.
    return static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(i) + (position - counted)));
}

// Converts incoming positions to text positions, lets DispatchCRLF do the work and converts a
// resulting position back. True means that the message was answered here with its Result set;
// false leaves it to the caller.
bool TCustomRichEdit::HandleSingleCRMessage(TMessage& message)
{
    // Negative values such as the -1 for "to the end" or "no match" are markers, not positions,
    // and pass through both lambdas unchanged.
    auto toText = [this](LPARAM position) { return position < 0 ? position : static_cast<LPARAM>(MessageToTextPos(static_cast<int>(position))); };
    auto toMessage = [this](LRESULT position) { return position < 0 ? position : static_cast<LRESULT>(TextToMessagePos(static_cast<int>(position))); };
    switch (message.Msg) {
    case WM_GETTEXT: {
        const AnsiString text = WideToAnsi(BreaksToCR(FText));
        auto* buffer = reinterpret_cast<char*>(message.LParam);
        const int size = static_cast<int>(message.WParam);
        message.Result = 0;
        if (buffer && size > 0) {
            // One place of the buffer is kept for the terminating zero: a size of 5 takes at most
            // 4 characters. Result counts the copied characters without that zero.
            const int count = std::min(size - 1, static_cast<int>(text.size()));
            std::memcpy(buffer, text.data(), static_cast<size_t>(count));
            buffer[count] = '\0';
            message.Result = count;
        }
        return true;
    }
    case WM_GETTEXTLENGTH:
        // Uses the same two conversions as WM_GETTEXT, so a buffer of this length plus one holds
        // the whole text.
        message.Result = static_cast<LRESULT>(WideToAnsi(BreaksToCR(FText)).size());
        return true;
    case EM_GETSEL: {
        const int start = TextToMessagePos(GetSelStart()), end = TextToMessagePos(GetSelStart() + GetSelLength());
        if (message.WParam)
            *reinterpret_cast<DWORD*>(message.WParam) = static_cast<DWORD>(start);
        if (message.LParam)
            *reinterpret_cast<DWORD*>(message.LParam) = static_cast<DWORD>(end);
        // Each half of the packed result has 16 bits, so larger positions are capped at 65535; the
        // pointers above receive the full values.
        message.Result = static_cast<LRESULT>(std::min(start, 0xFFFF) | (std::min(end, 0xFFFF) << 16));
        return true;
    }
    case EM_EXGETSEL:
        if (auto* range = reinterpret_cast<CHARRANGE*>(message.LParam)) {
            range->cpMin = TextToMessagePos(GetSelStart());
            range->cpMax = TextToMessagePos(GetSelStart() + GetSelLength());
        }
        message.Result = 0;
        return true;
    case EM_SETSEL:
        message.WParam = static_cast<WPARAM>(toText(static_cast<LPARAM>(message.WParam)));
        message.LParam = toText(message.LParam);
        DispatchCRLF(message);
        return true;
    case EM_EXSETSEL: {
        const auto* asked = reinterpret_cast<const CHARRANGE*>(message.LParam);
        if (!asked)
            return false;
        CHARRANGE range{static_cast<std::int32_t>(toText(asked->cpMin)), static_cast<std::int32_t>(toText(asked->cpMax))};
        // The converted range is a local copy, so the caller's structure is not altered. The
        // original pointer must go back into the message before the copy goes out of scope.
        message.LParam = reinterpret_cast<LPARAM>(&range);
        DispatchCRLF(message);
        message.LParam = reinterpret_cast<LPARAM>(asked);
        message.Result = toMessage(message.Result);
        return true;
    }
    case EM_EXLINEFROMCHAR:
        // The result is a line number, which is the same in both ways of counting, so only the
        // position going in is converted.
        message.LParam = toText(message.LParam);
        DispatchCRLF(message);
        return true;
    case EM_LINEFROMCHAR:
    case EM_LINELENGTH:
        message.WParam = static_cast<WPARAM>(toText(static_cast<LPARAM>(message.WParam)));
        DispatchCRLF(message);
        return true;
    case EM_LINEINDEX:
    case EM_CHARFROMPOS:
        DispatchCRLF(message);
        // Here the input is a line or a point, so only the resulting position is converted.
        message.Result = toMessage(message.Result);
        return true;
    case EM_GETSELTEXT: {
        // The caller's buffer holds the selection as the messages count it, and its terminating zero.
        const WideString selected = BreaksToCR(GetSelTextW());
        // The message carries no buffer size, so the caller must have room for the selection plus
        // one wide character. Result leaves out the zero.
        if (auto* buffer = reinterpret_cast<WideChar*>(message.LParam)) {
            std::copy(selected.begin(), selected.end(), buffer);
            buffer[selected.size()] = 0;
        }
        message.Result = static_cast<LRESULT>(selected.size());
        return true;
    }
    case EM_FINDTEXT:
    case EM_FINDTEXTW: {
        if (!message.LParam)
            return false;
        const LPARAM asked = message.LParam;
        // The search structure is taken by value, which keeps the caller's range as it was. The
        // lambda is generic because the two structures differ only in their text pointer type.
        auto convert = [&](auto find) {
            find.chrg.cpMin = static_cast<std::int32_t>(toText(find.chrg.cpMin));
            find.chrg.cpMax = static_cast<std::int32_t>(toText(find.chrg.cpMax));
            message.LParam = reinterpret_cast<LPARAM>(&find);
            DispatchCRLF(message);
        };
        if (message.Msg == EM_FINDTEXTW)
            convert(*reinterpret_cast<const FINDTEXTW*>(asked));
        else
            convert(*reinterpret_cast<const FINDTEXTA*>(asked));
        message.LParam = asked;
        message.Result = toMessage(message.Result);
        return true;
    }
    case EM_REPLACESEL:
    case EM_SETTEXTEX: {
        // Rich text ignores raw breaks, so both plain and rich text may have theirs made CR LF.
        const char* text = reinterpret_cast<const char*>(message.LParam);
        if (!text)
            return false;
        const AnsiString converted = BreaksToCRLF(AnsiString(text));
        message.LParam = reinterpret_cast<LPARAM>(converted.c_str());
        DispatchCRLF(message);
        // The converted string lives only in this block, so the message gets its own pointer back
        // before returning.
        message.LParam = reinterpret_cast<LPARAM>(text);
        return true;
    }
    default:
        return false;
    }
}
