// Masked edits: the mask parser, typing into the mask's positions and the check on leaving.
#include "framework/controls/Mask.h"

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <cwctype>

namespace {

// What ParseMask makes of a mask text. TCustomMaskEdit keeps the three values in fields of its own
// and rebuilds this struct by position, so the order of the members matters.
struct TParsedMask {
    std::vector<TCustomMaskEdit::TMaskPosition> Positions;
    bool SaveLiterals = true;
    WideChar Blank = u'_';
};

bool IsMaskChar(WideChar ch)
{
    switch (ch) {
    case u'0': case u'9': case u'#': case u'L': case u'l': case u'A': case u'a': case u'C': case u'c': return true;
    default: return false;
    }
}

// Works in two passes: the first splits off the save flag and the blank, the second turns the
// pattern into positions. "00/00;0;*" gives five positions, the third a literal "/", with literals
// not saved and "*" as blank.
TParsedMask ParseMask(const WideString& mask)
{
    TParsedMask parsed;
    // The pattern ends at the first ";" that is not quoted; then the save flag and the blank character.
    size_t end = mask.size();
    for (size_t i = 0; i < mask.size(); ++i) {
        // Steps over the quoted character as well, so that a quoted ";" stays part of the pattern.
        if (mask[i] == u'\\') {
            ++i;
            continue;
        }
        if (mask[i] == u';') {
            end = i;
            break;
        }
    }
    const WideString pattern = mask.substr(0, end);
    if (end < mask.size()) {
        const WideString rest = mask.substr(end + 1);
        const size_t second = rest.find(u';');
        const WideString save = rest.substr(0, second);
        // Literals are dropped only if this part begins with "0"; an empty part or other text
        // keeps them.
        parsed.SaveLiterals = save.empty() || save[0] != u'0';
        // With no second ";" or nothing after it, the blank keeps its default, the underscore.
        // Characters after the first one are ignored.
        if (second != WideString::npos && second + 1 < rest.size())
            parsed.Blank = rest[second + 1];
    }
    // The case mode is no position of its own: it sticks to the positions that follow until
    // another mark changes it. In ">LL<LL" the first two letters go to upper case, the last two to
    // lower.
    int caseMode = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const WideChar ch = pattern[i];
        TCustomMaskEdit::TMaskPosition position;
        switch (ch) {
        case u'!': continue;
        case u'>':
            if (i + 1 < pattern.size() && pattern[i + 1] == u'<') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = 1;
            }
            continue;
        case u'<': caseMode = 2; continue;
        case u'\\':
            // A backslash at the very end quotes nothing and adds no position.
            if (i + 1 >= pattern.size())
                continue;
            position.Literal = true;
            position.Char = pattern[++i];
            break;
        case u'_':
            position.Literal = true;
            position.Char = u' ';
            break;
        default:
            position.Literal = !IsMaskChar(ch);
            position.Char = ch;
            break;
        }
        position.Case = caseMode;
        parsed.Positions.push_back(position);
    }
    return parsed;
}

// Above 0xBF each code unit passes as a letter, so accented letters don't depend on what the C
// locale's iswalpha knows.
bool IsLetter(WideChar ch) { return ch > 127 ? std::iswalpha(static_cast<wint_t>(ch)) != 0 || ch > 0xBF : std::iswalpha(ch) != 0; }
bool IsDigit(WideChar ch) { return ch >= u'0' && ch <= u'9'; }

// Tests a character against one position and may change it on the way: with a case mode set, ch
// comes back converted, so callers must store ch and not the character they passed in.
bool AcceptsChar(const TCustomMaskEdit::TMaskPosition& position, WideChar& ch)
{
    if (position.Literal)
        return false;
    if (position.Case != 0) {
        const WideString one = AnsiToWide(position.Case == 1 ? AnsiUpperCase(WideToAnsi(WideString(1, ch)))
                                                             : AnsiLowerCase(WideToAnsi(WideString(1, ch))));
        // The conversion runs through the 8-bit code page. A result that isn't exactly one unit is
        // ignored and the character stays as typed.
        if (one.size() == 1)
            ch = one[0];
    }
    const bool optional = position.Char == u'9' || position.Char == u'#' || position.Char == u'l' ||
                          position.Char == u'a' || position.Char == u'c';
    // Optional positions take a space as "left empty"; a required digit or letter position refuses
    // it further down.
    if (ch == u' ' && optional)
        return true;
    switch (position.Char) {
    case u'0':
    case u'9': return IsDigit(ch);
    case u'#': return IsDigit(ch) || ch == u'+' || ch == u'-';
    case u'L':
    case u'l': return IsLetter(ch);
    case u'A':
    case u'a': return IsLetter(ch) || IsDigit(ch);
    default: return ch >= u' ';
    }
}

// The shown text for a value: with saved literals the value lines up with the whole mask, else it fills
// the editable positions in order. Characters a position refuses stay blank.
WideString ToEditText(const TParsedMask& mask, const WideString& value)
{
    WideString result;
    size_t next = 0;
    for (const TCustomMaskEdit::TMaskPosition& position : mask.Positions) {
        if (position.Literal) {
            result += position.Char;
            // Steps over the literal only if the value holds it. With "00/00" and saved literals,
            // both "12/34" and "1234" show as "12/34". Without saved literals the "/" of "12/34"
            // is offered to the next digit position and refused, which gives "12/_3".
            if (mask.SaveLiterals && next < value.size() && value[next] == position.Char)
                ++next;
            continue;
        }
        // The character is used up even when the position refuses it, so the ones after it keep
        // their places: "1x34" becomes "1_/34". A short value leaves blanks and a long one is cut
        // at the last position.
        WideChar ch = next < value.size() ? value[next++] : mask.Blank;
        if (ch == mask.Blank || ch == u' ' || !AcceptsChar(position, ch))
            ch = mask.Blank;
        result += ch;
    }
    return result;
}

// The way back from ToEditText. Blanks turn into spaces instead of vanishing, so the places
// survive: "1_/3_" gives "1 /3 " with saved literals and "1 3 " without.
WideString ToValue(const TParsedMask& mask, const WideString& editText)
{
    WideString result;
    for (size_t i = 0; i < mask.Positions.size() && i < editText.size(); ++i) {
        if (mask.Positions[i].Literal) {
            if (mask.SaveLiterals)
                result += editText[i];
            continue;
        }
        result += editText[i] == mask.Blank ? u' ' : editText[i];
    }
    return result;
}

}  // namespace

AnsiString FormatMaskText(const AnsiString& editMask, const AnsiString& value)
{
    return WideToAnsi(FormatMaskTextW(AnsiToWide(editMask), AnsiToWide(value)));
}

WideString FormatMaskTextW(const WideString& editMask, const WideString& value)
{
    const TParsedMask mask = ParseMask(editMask);
    // A mask without positions counts as no mask, so the value passes through as it is.
    if (mask.Positions.empty())
        return value;
    WideString text = ToEditText(mask, value);
    // The text has exactly one character for each position, so one index serves both. A literal
    // that happens to equal the blank character is kept.
    for (size_t i = 0; i < text.size(); ++i)
        if (!mask.Positions[i].Literal && text[i] == mask.Blank)
            text[i] = u' ';
    return text;
}

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::SetEditMask(const AnsiString& value)
{
    if (value == FEditMask)
        return;
    // The value has to be read with the old positions, so this comes before the fields are
    // replaced. Afterwards the old text would be picked apart by the new mask.
    const WideString current = IsMasked() ? EditTextToValue(GetWideText()) : GetWideText();
    FEditMask = value;
    const TParsedMask mask = ParseMask(AnsiToWide(value));
    FPositions = mask.Positions;
    FSaveLiterals = mask.SaveLiterals;
    FBlank = mask.Blank;
    // What was typed is spread over the new mask; when the mask is removed, the bare value is
    // shown without the old blanks.
    SetTextQuietly(IsMasked() ? ValueToEditText(current) : current);
    SetSelection(0, 0);
}

bool TCustomMaskEdit::Accepts(const TMaskPosition& position, WideChar& ch) const { return AcceptsChar(position, ch); }

WideString TCustomMaskEdit::ValueToEditText(const WideString& value) const
{
    return ToEditText(TParsedMask{FPositions, FSaveLiterals, FBlank}, value);
}

WideString TCustomMaskEdit::EditTextToValue(const WideString& editText) const
{
    return ToValue(TParsedMask{FPositions, FSaveLiterals, FBlank}, editText);
}

AnsiString TCustomMaskEdit::GetEditText() const { return WideToAnsi(GetWideText()); }

void TCustomMaskEdit::SetEditText(const AnsiString& value)
{
    if (!IsMasked()) {
        SetText(value);
        return;
    }
    // The shown text is taken as it stands where it fits the mask.
    WideString text = AnsiToWide(value);
    WideString result;
    for (size_t i = 0; i < FPositions.size(); ++i) {
        const TMaskPosition& position = FPositions[i];
        // Character i belongs to position i, with no shifting around literals: under "00/00" the
        // text "1234" gives "12/4_", as the "3" falls on the slash.
        WideChar ch = i < text.size() ? text[i] : FBlank;
        if (position.Literal)
            ch = position.Char;
        else if (ch != FBlank && !Accepts(position, ch))
            ch = FBlank;
        result += ch;
    }
    SetWideText(result);
}

// First position at or after from that can be typed into, or -1 if only literals follow. A
// negative start counts as 0.
int TCustomMaskEdit::NextEditable(int from) const
{
    for (int i = std::max(0, from); i < static_cast<int>(FPositions.size()); ++i)
        if (!FPositions[static_cast<size_t>(i)].Literal)
            return i;
    return -1;
}

// The position before itself is not looked at. In "00/00" a caret at 3 gives 1, because position 2
// is the slash.
int TCustomMaskEdit::PreviousEditable(int before) const
{
    for (int i = std::min(before, static_cast<int>(FPositions.size())) - 1; i >= 0; --i)
        if (!FPositions[static_cast<size_t>(i)].Literal)
            return i;
    return -1;
}

// Blanks the half-open range from start to end. Literals stay and the length doesn't change, which
// keeps the text lined up with FPositions.
void TCustomMaskEdit::ClearRange(int start, int end)
{
    for (int i = start; i < end && i < static_cast<int>(FText.size()); ++i)
        if (!FPositions[static_cast<size_t>(i)].Literal)
            FText[static_cast<size_t>(i)] = FBlank;
}

bool TCustomMaskEdit::EditChar(WideChar ch)
{
    // Control characters other than backspace (8) get no masked handling and go to the plain edit.
    if (!IsMasked() || (ch < u' ' && ch != 8))
        return TCustomEdit::EditChar(ch);
    if (GetReadOnly()) {
        MessageBeep(0);
        return true;
    }
    // Kept both to undo a refused character and to tell at the end whether anything changed.
    const WideString before = FText;
    int caret = GetSelStart();
    if (ch == 8) {
        if (GetSelLength() > 0) {
            // Backspace over a selection blanks it and leaves the caret at its start; without one,
            // it blanks the nearest editable position to the left and moves there, jumping over
            // literals.
            ClearRange(caret, caret + GetSelLength());
        } else if (const int previous = PreviousEditable(caret); previous >= 0) {
            FText[static_cast<size_t>(previous)] = FBlank;
            caret = previous;
        }
    } else {
        if (GetSelLength() > 0)
            ClearRange(caret, caret + GetSelLength());
        const int at = NextEditable(caret);
        WideChar typed = ch;
        if (at < 0 || !Accepts(FPositions[static_cast<size_t>(at)], typed)) {
            // The selection may already have been blanked for this character, so a refusal puts
            // the whole text back. The caret and the selection haven't been touched yet.
            FText = before;
            MessageBeep(0);
            return true;
        }
        FText[static_cast<size_t>(at)] = typed;
        const int next = NextEditable(at + 1);
        // Jumps over literals: typing the second digit of "00/00" at position 1 puts the caret on
        // 3. After the last editable position it stands right behind it.
        caret = next < 0 ? at + 1 : next;
    }
    FAnchor = FCaret = caret;
    if (FText != before) {
        // Marks the text as the edit's own. CMTextChanged takes a text that differs from
        // FKnownText for a value from outside and would spread it over the mask again.
        FKnownText = FText;
        SetModified(true);
        PushToView();
        SendChange();
    } else {
        // Nothing changed in the text, but the caret or the selection may have, and the view has
        // to show that.
        PushToView();
    }
    return true;
}

bool TCustomMaskEdit::EditKeyDown(Word key, TShiftState shift)
{
    if (!IsMasked())
        return TCustomEdit::EditKeyDown(key, shift);
    if (key == VK_ESCAPE) {
        Reset();
        return true;
    }
    // Shift+Delete is left to the base class. Plain Delete blanks the selection or the next
    // editable position, and the caret stays at the start instead of moving on as it does after
    // typing.
    if (key == VK_DELETE && !shift.Contains(ssShift)) {
        if (GetReadOnly())
            return true;
        const WideString before = FText;
        if (GetSelLength() > 0)
            ClearRange(GetSelStart(), GetSelStart() + GetSelLength());
        else if (const int at = NextEditable(GetSelStart()); at >= 0)
            FText[static_cast<size_t>(at)] = FBlank;
        FAnchor = FCaret = GetSelStart();
        if (FText != before) {
            FKnownText = FText;
            SetModified(true);
            PushToView();
            SendChange();
        }
        return true;
    }
    return TCustomEdit::EditKeyDown(key, shift);
}

void TCustomMaskEdit::DefaultHandler(TMessage& message)
{
    if (IsMasked()) {
        switch (message.Msg) {
        case WM_GETTEXTLENGTH:
            // Reports the value, not the shown text, and counts bytes in the 8-bit encoding
            // without the terminator, to match what WM_GETTEXT copies.
            message.Result = static_cast<LRESULT>(WideToAnsi(EditTextToValue(FText)).size());
            return;
        case WM_GETTEXT: {
            const AnsiString text = WideToAnsi(EditTextToValue(FText));
            auto* buffer = reinterpret_cast<char*>(message.LParam);
            const int size = static_cast<int>(message.WParam);
            if (!buffer || size <= 0) {
                message.Result = 0;
                return;
            }
            // One byte is kept for the terminator: a buffer of 4 gets "12/" from "12/34", and the
            // result is 3.
            const int count = std::min(size - 1, static_cast<int>(text.size()));
            std::copy_n(text.data(), count, buffer);
            buffer[count] = '\0';
            message.Result = count;
            return;
        }
        case CM_WANTSPECIALKEY:
            // Escape undoes the changes of a modified masked edit instead of cancelling the form.
            if (message.WParam == VK_ESCAPE && GetModified()) {
                message.Result = 1;
                return;
            }
            break;
        default: break;
        }
    }
    TCustomEdit::DefaultHandler(message);
}

void TCustomMaskEdit::CMTextChanged(TMessage& message)
{
    // A text set from outside is a value: it is spread over the mask's positions.
    if (IsMasked() && FText != FKnownText)
        FText = ValueToEditText(FText);
    TCustomEdit::CMTextChanged(message);
}

void TCustomMaskEdit::CMEnter(TMessage& message)
{
    // Taken on each entry, as the text that Reset goes back to.
    FOriginal = FText;
    TCustomEdit::CMEnter(message);
}

void TCustomMaskEdit::CMExit(TMessage& message)
{
    // ValidateEdit throws on an incomplete text, and then the base class's exit handling isn't
    // reached.
    if (IsMasked())
        ValidateEdit();
    TCustomEdit::CMExit(message);
}

void TCustomMaskEdit::Reset()
{
    if (!GetModified())
        return;
    SetTextQuietly(FOriginal);
    SetModified(false);
    SendChange();
}

void TCustomMaskEdit::ValidateEdit()
{
    for (size_t i = 0; i < FPositions.size() && i < FText.size(); ++i) {
        const WideChar kind = FPositions[i].Char;
        // Only 0, L, A and C must be filled. The optional kinds and the literals pass, so a mask
        // made of those alone never fails here.
        const bool required = !FPositions[i].Literal && (kind == u'0' || kind == u'L' || kind == u'A' || kind == u'C');
        if (required && FText[i] == FBlank) {
            // The caret is set before the throw, so the user lands on the first gap.
            SetSelection(static_cast<int>(i), static_cast<int>(i));
            throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
        }
    }
}
