// The standard edit controls: the text edit control under edits, memos and combo boxes (caret,
// selection, undo, clipboard, key handling), the memo's lines and the memo.
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdCtrlsInternal.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Clipbrd.h"

#include "framework/controls/qt/StdBackends.h"
#include "framework/core/CharBoundaries.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>

using namespace StdCtrlsInternal;

namespace {

// CR and LF each count as a break on their own here. Code that must take CR LF as one break, such
// as SplitLines, looks at the following character itself.
bool IsLineBreak(WideChar ch) { return ch == u'\r' || ch == u'\n'; }

// Splits text into lines at CR LF, LF or CR.
std::vector<WideString> SplitLines(const WideString& text)
{
    // The result has at least one element, because the text after the last break is added even
    // when it is empty: "" gives one empty line, and "a\r\n" gives "a" and "".
    std::vector<WideString> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i]))
            continue;
        lines.push_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair so that the pair ends one line, not two. For "a\r\nb"
        // the CR is at 1, i moves on to 2 and the next line starts at 3.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Turns each CR, LF or CR LF into CR LF, so "a\nb\rc" becomes "a\r\nb\r\nc". A CR LF pair is taken
// as a whole, so text that already has this form comes out unchanged.
WideString NormalizeBreaks(const WideString& text)
{
    WideString result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            result += u"\r\n";
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Decides where Ctrl+arrow stops and what a double click selects. Everything above the space
// counts as part of a word except the four marks listed, so hyphens and quotes join words, while
// tabs and line breaks separate them.
bool IsWordChar(WideChar ch) { return ch > u' ' && ch != u'.' && ch != u',' && ch != u';' && ch != u':'; }

}  // namespace

// --- TTextEditControl -----------------------------------------------------------------------------

TTextEditControl::TTextEditControl(TComponent* owner) : TWinControl(owner)
{
    // The fixed height suits a single line; TCustomMemo takes csFixedHeight out again in its own
    // constructor.
    FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
}

TTextEditControl::~TTextEditControl() = default;

// FAnchor is the end of the selection that stays put and FCaret the end that moves, so either may
// be the lower one. Anchor 7 with caret 3 gives start 3 and length 4. Both count UTF-16 units of
// FText.
int TTextEditControl::GetSelStart() const { return std::min(FAnchor, FCaret); }

int TTextEditControl::GetSelLength() const { return std::abs(FCaret - FAnchor); }

void TTextEditControl::SetSelStart(int value)
{
    const int length = static_cast<int>(FText.size());
    value = std::clamp(value, 0, length);
    SetSelection(value, value);
}

void TTextEditControl::SetSelLength(int value)
{
    const int start = GetSelStart();
    const int length = static_cast<int>(FText.size());
    // The sum is made in 64 bits because a caller may pass a huge length to mean "the rest". With
    // start 5 and the largest int it would overflow an int; here it is simply clamped to the text
    // length.
    SetSelection(start, static_cast<int>(std::clamp<Int64>(Int64(start) + value, 0, length)));
}

WideString TTextEditControl::GetSelTextW() const
{
    return FText.substr(static_cast<size_t>(GetSelStart()), static_cast<size_t>(GetSelLength()));
}

AnsiString TTextEditControl::GetSelText() const { return WideToAnsi(GetSelTextW()); }

void TTextEditControl::SetSelTextW(const WideString& value)
{
    // Programmatic replacement: read-only does not stop it (as EM_REPLACESEL), the limit does not apply.
    const int start = GetSelStart();
    // There is one undo step, which has to be stored before FText changes. Text, anchor and caret
    // belong together, and Undo puts all three back.
    FUndoText = FText;
    FUndoAnchor = FAnchor;
    FUndoCaret = FCaret;
    FUndoValid = true;
    const WideString text = ApplyCharCase(value);
    FText.replace(static_cast<size_t>(start), static_cast<size_t>(GetSelLength()), text);
    // FKnownText follows each change made by the control itself. CMTextChanged takes a difference
    // between the two as a text set from outside, and would then clear the undo step and move the
    // caret to the start.
    FKnownText = FText;
    FAnchor = FCaret = start + static_cast<int>(text.size());
    FModified = true;
    PushToView();
    SendChange();
}

void TTextEditControl::SetSelText(const AnsiString& value) { SetSelTextW(AnsiToWide(value)); }

void TTextEditControl::SelectAll() { SetSelection(0, static_cast<int>(FText.size())); }

// As the system's edit clears: through WM_CLEAR, which a read-only edit refuses.
void TTextEditControl::ClearSelection() { Perform(WM_CLEAR); }

void TTextEditControl::Clear() { SetWideText(WideString()); }

void TTextEditControl::CopyToClipboard()
{
    // A password edit never gives its text away.
    if (FPasswordChar != 0 || GetSelLength() == 0)
        return;
    Clipboard()->SetAsWideText(GetSelTextW());
}

void TTextEditControl::CutToClipboard()
{
    if (FPasswordChar != 0 || FReadOnly || GetSelLength() == 0)
        return;
    // The text is copied first, since ReplaceSelection removes it and collapses the selection that
    // GetSelTextW reads.
    Clipboard()->SetAsWideText(GetSelTextW());
    ReplaceSelection(WideString(), true);
}

void TTextEditControl::PasteFromClipboard()
{
    if (FReadOnly)
        return;
    WideString text = Clipboard()->GetAsWideText();
    if (!IsMultiLine()) {
        // A single-line edit keeps the first line of what is pasted.
        const auto cut = std::find_if(text.begin(), text.end(), IsLineBreak);
        // Pasting "one\r\ntwo" into a single-line edit inserts "one". Without a break the iterator
        // is the end of the text and nothing is erased.
        text.erase(cut, text.end());
    } else {
        text = NormalizeBreaks(text);
    }
    ReplaceSelection(text, true);
}

void TTextEditControl::Undo()
{
    // A read-only edit's text changes only by program (SetText, EM_REPLACESEL, the lines), never by
    // taking back an edit.
    if (!FUndoValid || FReadOnly)
        return;
    // Undo swaps the current state with the stored one instead of using it up. FUndoValid stays
    // set, so a second Undo brings back what the first took away.
    const WideString redo = FText;
    const int redoAnchor = FAnchor, redoCaret = FCaret;
    FText = FUndoText;
    FKnownText = FText;
    FAnchor = std::min(FUndoAnchor, static_cast<int>(FText.size()));
    FCaret = std::min(FUndoCaret, static_cast<int>(FText.size()));
    FUndoText = redo;
    FUndoAnchor = redoAnchor;
    FUndoCaret = redoCaret;
    FModified = true;
    PushToView();
    SendChange();
}

void TTextEditControl::SetMaxLength(int value)
{
    // Zero means no limit, and negative values become zero. Text already longer than a new limit
    // is not shortened; the limit counts only when text is typed, pasted or reported by the native
    // widget.
    FMaxLength = std::max(0, value);
}

void TTextEditControl::SetPasswordChar(WideChar value)
{
    if (value == FPasswordChar)
        return;
    FPasswordChar = value;
    PushToView();
}

void TTextEditControl::SetReadOnly(bool value)
{
    if (value == FReadOnly)
        return;
    FReadOnly = value;
    if (FView)
        FView->ShowReadOnly(value);
}

void TTextEditControl::SetCharCase(TEditCharCase value)
{
    if (value == FCharCase)
        return;
    FCharCase = value;
    const WideString converted = ApplyCharCase(FText);
    // Goes the way of a text set from outside, so when the conversion changes something
    // CMTextChanged also resets the caret, the undo step and the modified flag.
    if (converted != FText)
        SetWideText(converted);
}

void TTextEditControl::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    // The border is an extended window style that CreateParams chooses, so the window has to be
    // made anew. Text, selection and undo step live in the control and are shown again by
    // CreateWindowHandle.
    RecreateWnd();
}

WideString TTextEditControl::GetDisplayText() const
{
    // One mask character for each UTF-16 unit keeps positions in the view equal to positions in
    // FText, so the caret and mouse code needs no conversion for a password edit.
    if (FPasswordChar != 0)
        return WideString(FText.size(), FPasswordChar);
    return FText;
}

WideString TTextEditControl::ApplyCharCase(const WideString& text) const
{
    switch (FCharCase) {
    // Character by character on the wide text: a character the ANSI code page lacks keeps itself.
    case ecUpperCase: return WideUpperCase(text);
    case ecLowerCase: return WideLowerCase(text);
    default: return text;
    }
}

void TTextEditControl::SetSelection(int anchor, int caret)
{
    // Every road to the selection ends here, so here no end of it may split a surrogate pair (a
    // position from a message or a program may): an end inside a pair moves out of it so that the
    // selection covers the whole character, and an empty selection stands before it.
    const int length = static_cast<int>(FText.size());
    anchor = std::clamp(anchor, 0, length);
    caret = std::clamp(caret, 0, length);
    // With a surrogate pair at units 3 and 4, position 4 lies inside it: before(4) is 3 and
    // after(4) is 5. A selection from 1 to 4 thus becomes 1 to 5, one from 4 to 6 becomes 3 to 6,
    // and an empty one at 4 moves to 3.
    const auto before = [&](int position) { return CodePointBoundaryAtOrBefore(FText, position); };
    const auto after = [&](int position) { return before(position) == position ? position : position + 1; };
    if (anchor == caret) {
        anchor = caret = before(caret);
    } else if (anchor < caret) {
        anchor = before(anchor);
        caret = after(caret);
    } else {
        anchor = after(anchor);
        caret = before(caret);
    }
    // The comparison comes after clamping and moving the ends, so a request that amounts to the
    // present selection does not touch the view.
    if (anchor == FAnchor && caret == FCaret)
        return;
    FAnchor = anchor;
    FCaret = caret;
    ShowSelectionOnView();
}

void TTextEditControl::ShowSelectionOnView()
{
    if (!FView)
        return;
    // With HideSelection the selection only shows while the edit has the focus; it is kept all the
    // same and comes back when the focus returns.
    const bool shown = Focused() || !FHideSelection;
    if (shown)
        FView->ShowSelectionFrom(FAnchor, FCaret);
    else
        FView->ShowSelectionFrom(GetSelStart(), GetSelStart());
}

void TTextEditControl::SetHideSelection(bool value)
{
    if (value == FHideSelection)
        return;
    FHideSelection = value;
    ShowSelectionOnView();
}

// The common path for typing, pasting, cutting and deleting: it applies read-only, letter case and
// the length limit, then stores the undo step, changes the text and reports it. An empty text
// deletes the selection. Returns false when nothing was changed.
bool TTextEditControl::ReplaceSelection(const WideString& typed, bool canUndo)
{
    if (FReadOnly)
        return false;
    WideString text = ApplyCharCase(typed);
    const int start = GetSelStart();
    const int selLength = GetSelLength();
    if (FMaxLength > 0) {
        // The selected text is about to go, so its length counts as free. With a limit of 10, a
        // text of 9 and 2 selected, the room is 10 - (9 - 2) = 3. The room is negative when the
        // text already exceeds the limit, hence the max with zero below.
        const int room = FMaxLength - (static_cast<int>(FText.size()) - selLength);
        if (room < static_cast<int>(text.size())) {
            // Only whole characters fit.
            text.resize(static_cast<size_t>(CharBoundaryAtOrBefore(text, std::max(0, room))));
            // Beeps only if there is nothing to delete either. With a selection and no room left,
            // the call goes on and just removes the selected text.
            if (text.empty() && selLength == 0) {
                MessageBeep(0);
                return false;
            }
        }
    }
    if (text.empty() && selLength == 0)
        return false;
    if (canUndo) {
        FUndoText = FText;
        FUndoAnchor = FAnchor;
        FUndoCaret = FCaret;
        FUndoValid = true;
    }
    FText.replace(static_cast<size_t>(start), static_cast<size_t>(selLength), text);
    FKnownText = FText;
    // The selection collapses behind the inserted text. The fields are set directly because
    // PushToView shows the new text and the new selection together.
    FAnchor = FCaret = start + static_cast<int>(text.size());
    FModified = true;
    PushToView();
    SendChange();
    return true;
}

// Walks back to just after the previous break, or to 0. The position may equal the text length,
// since only the character before it is read. LineEnd is the counterpart and stops on the break
// itself, so the two enclose a line without its break.
int TTextEditControl::LineStart(int position) const
{
    while (position > 0 && !IsLineBreak(FText[static_cast<size_t>(position - 1)]))
        --position;
    return position;
}

int TTextEditControl::LineEnd(int position) const
{
    const int length = static_cast<int>(FText.size());
    while (position < length && !IsLineBreak(FText[static_cast<size_t>(position)]))
        ++position;
    return position;
}

// Returns true when the key is used up, also when it had nothing to do, such as Delete at the end
// of the text. DefaultHandler then clears the key so that the native widget does not apply it a
// second time.
bool TTextEditControl::EditKeyDown(Word key, TShiftState shift)
{
    const int length = static_cast<int>(FText.size());
    const bool extend = shift.Contains(ssShift);
    const bool word = shift.Contains(ssCtrl);
    // With Shift the anchor stays and only the caret moves; without it both go to the new place,
    // which drops the selection.
    auto moveTo = [&](int caret) { SetSelection(extend ? FAnchor : caret, caret); };
    switch (key) {
    case VK_LEFT: {
        // Without Shift an arrow key first collapses the selection to the end it points at, and
        // the caret makes no further step.
        if (!extend && GetSelLength() > 0) {
            SetSelection(GetSelStart(), GetSelStart());
            return true;
        }
        int caret = FCaret;
        if (caret > 0) {
            caret = PreviousCharBoundary(FText, caret);
            if (word) {
                // A word step to the left passes the separators first and then the word, ending at
                // the word's start. In "foo bar" the caret goes from 7 to 4, and from there to 0.
                while (caret > 0 && !IsWordChar(FText[static_cast<size_t>(caret)]))
                    --caret;
                while (caret > 0 && IsWordChar(FText[static_cast<size_t>(caret - 1)]))
                    --caret;
            }
        }
        moveTo(caret);
        return true;
    }
    case VK_RIGHT: {
        if (!extend && GetSelLength() > 0) {
            const int end = GetSelStart() + GetSelLength();
            SetSelection(end, end);
            return true;
        }
        int caret = FCaret;
        if (caret < length) {
            caret = NextCharBoundary(FText, caret);
            if (word) {
                // A word step to the right leaves the current word and then passes the separators,
                // ending at the start of the next word: from 0 to 4 in "foo bar".
                while (caret < length && IsWordChar(FText[static_cast<size_t>(caret)]))
                    ++caret;
                while (caret < length && !IsWordChar(FText[static_cast<size_t>(caret)]))
                    ++caret;
            }
        }
        moveTo(caret);
        return true;
    }
    // In a single-line edit, or with Ctrl, Home and End go to the ends of the whole text;
    // otherwise they stay within the caret's line.
    case VK_HOME: moveTo(word || !IsMultiLine() ? 0 : LineStart(FCaret)); return true;
    case VK_END: moveTo(word || !IsMultiLine() ? length : LineEnd(FCaret)); return true;
    case VK_DELETE: {
        if (FReadOnly)
            return true;
        if (shift.Contains(ssShift)) {
            Perform(WM_CUT);
            return true;
        }
        if (GetSelLength() == 0) {
            if (FCaret >= length)
                return true;
            // Stretches the selection over the next character so that ReplaceSelection deletes it
            // just like selected text. Backspace in EditChar does the same with the previous
            // character.
            FAnchor = NextCharBoundary(FText, FCaret);
        }
        ReplaceSelection(WideString(), true);
        return true;
    }
    case VK_INSERT:
        if (shift.Contains(ssCtrl))
            Perform(WM_COPY);
        else if (shift.Contains(ssShift))
            Perform(WM_PASTE);
        // Insert without Ctrl or Shift is not used here, and the key stays available to the native
        // widget.
        return shift.Contains(ssCtrl) || shift.Contains(ssShift);
    default: return false;
    }
}

bool TTextEditControl::EditChar(WideChar ch)
{
    // Each incoming unit takes the waiting high surrogate and clears it, so the half can only join
    // the unit that comes directly after it. Any other character in between drops it.
    const WideChar high = FPendingHighSurrogate;
    FPendingHighSurrogate = 0;
    switch (ch) {
    case 1: SelectAll(); return true;                 // Ctrl+A
    // The clipboard keys go through WM_COPY, WM_PASTE and WM_CUT, as they do in the system's edit, so
    // a control that refuses those messages refuses the keys too.
    case 3: Perform(WM_COPY); return true;            // Ctrl+C
    case 22: Perform(WM_PASTE); return true;          // Ctrl+V
    case 24: Perform(WM_CUT); return true;            // Ctrl+X
    case 26: Undo(); return true;                     // Ctrl+Z
    case 8: {                                         // Backspace
        if (FReadOnly)
            return true;
        if (GetSelLength() == 0) {
            if (FCaret == 0)
                return true;
            FAnchor = PreviousCharBoundary(FText, FCaret);
        }
        ReplaceSelection(WideString(), true);
        return true;
    }
    default: break;
    }
    // Control characters not handled above are left alone. TCustomMemo::EditChar therefore has to
    // deal with Enter and Tab before it calls this method.
    if (ch < u' ' || ch == 127)
        return false;
    if (FReadOnly) {
        MessageBeep(0);
        return true;
    }
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        // A character outside the basic plane arrives as two units, for example D83D and then
        // DE00. The first is held back until the second comes, so the pair enters the text as one
        // edit with one undo step and one change report.
        FPendingHighSurrogate = ch;
        return true;
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) {
        // Half of a character is no character: a trailing unit without its leading one goes nowhere.
        if (high)
            ReplaceSelection(WideString{high, ch}, true);
        return true;
    }
    ReplaceSelection(WideString(1, ch), true);
    return true;
}

void TTextEditControl::PushToView()
{
    if (!FView)
        return;
    // The text goes first because the selection positions refer to it; set the other way round,
    // they would be applied to the old text.
    FView->ShowText(GetDisplayText());
    ShowSelectionOnView();
}

void TTextEditControl::SendChange()
{
    // The change takes the route of a parent's notification: Dispatch passes CN_COMMAND to
    // CNCommand, which calls Change. It works without a window too, and the handle is asked for
    // only when it exists.
    Perform(CN_COMMAND, CommandWParam(EN_CHANGE), static_cast<LPARAM>(HandleAllocated() ? GetHandle() : 0));
}

void TTextEditControl::Change()
{
    if (OnChange)
        OnChange(this);
}

void TTextEditControl::CNCommand(TMessage& message)
{
    // While the component is being loaded, setting its properties changes the text as well; those
    // changes do not reach OnChange.
    if (message.WParamHi() == EN_CHANGE && !ComponentState().Contains(csLoading))
        Change();
}

// Takes over a text that the native widget changed by itself. A report equal to FText is dropped,
// so a widget that merely echoes what PushToView gave it starts no new round. The widget names no
// caret position, so the caret goes to the end.
void TTextEditControl::NativeTextEdited(const WideString& text)
{
    if (text == FText || FReadOnly)
        return;
    FUndoText = FText;
    FUndoAnchor = FAnchor;
    FUndoCaret = FCaret;
    FUndoValid = true;
    FText = FMaxLength > 0 && static_cast<int>(text.size()) > FMaxLength
                ? text.substr(0, static_cast<size_t>(CharBoundaryAtOrBefore(text, FMaxLength))) : text;
    FText = ApplyCharCase(FText);
    FKnownText = FText;
    FAnchor = FCaret = static_cast<int>(FText.size());
    FModified = true;
    // The limit or the letter case may have altered the reported text, so the result is written
    // back to the widget.
    PushToView();
    SendChange();
}

void TTextEditControl::NativeInput(TNativeInput& input)
{
    // The callback holds a plain pointer to this control, so the native side must not call it once
    // the control is gone.
    input.TextEdited = [this](const WideString& text) { NativeTextEdited(text); };
}

void TTextEditControl::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    if (FBorderStyle == bsSingle)
        params.ExStyle |= WS_EX_CLIENTEDGE;
    if (IsMultiLine())
        params.Style |= ES_MULTILINE;
}

void TTextEditControl::CreateWindowHandle(const TCreateParams& params)
{
    TNativeInput input;
    NativeInput(input);
    // The style decides between line edit and multi-line kinds, and CreateParams set it from
    // IsMultiLine. IsRichText matters only among the multi-line ones.
    const TNativeKind kind = !(params.Style & ES_MULTILINE) ? nkLineEdit : IsRichText() ? nkRichEdit : nkMemo;
    AttachBackend(CreateStdNativeWindow(this, kind, FView, input));
    // The setters store their value and skip the view while there is no window, so everything they
    // stored has to be handed to the new view here. Text and selection come last.
    FView->ShowReadOnly(FReadOnly);
    FView->ShowBackground(GetColor());
    if (kind == nkLineEdit && FLineAlignment != taLeftJustify)
        FView->ShowAlignment(FLineAlignment == taRightJustify ? 1 : 2);
    ShowFormatRect();
    PushToView();
}

void TTextEditControl::ShowFormatRect()
{
    if (!FView || IsMultiLine())
        return;
    if (!FHasFormatRect) {
        FView->ShowTextMargins(0, 0);
        return;
    }
    // A single-line view knows margins, not a rectangle. In a client area 100 wide, a rectangle
    // from 5 to 80 gives margins of 5 and 20; an edge outside the client area gives zero.
    FView->ShowTextMargins(std::max(0, FFormatRect.Left), std::max(0, GetClientWidth() - FFormatRect.Right));
}

void TTextEditControl::SetLineAlignment(TAlignment value)
{
    if (value == FLineAlignment)
        return;
    FLineAlignment = value;
    if (FView && !IsMultiLine())
        FView->ShowAlignment(value == taLeftJustify ? 0 : value == taRightJustify ? 1 : 2);
}

void TTextEditControl::DestroyWindowHandle()
{
    // The pointer is cleared before the base class takes the window down, so whatever runs during
    // that time finds no view and leaves it alone.
    FView = nullptr;
    TWinControl::DestroyWindowHandle();
}

void TTextEditControl::Dispatch(TMessage& message)
{
    // Both ranges are contiguous message numbers, and the second covers cut, copy, paste, clear
    // and undo. A message of the first range that HandleEditMessage does not know still ends in
    // DefaultHandler.
    if ((message.Msg >= EM_GETSEL && message.Msg <= EM_CHARFROMPOS) ||
        (message.Msg >= WM_CUT && message.Msg <= WM_UNDO)) {
        HandleEditMessage(message);
        return;
    }
    if (message.Msg == CN_COMMAND) {
        CNCommand(message);
        return;
    }
    TWinControl::Dispatch(message);
}

void TTextEditControl::HandleEditMessage(TMessage& message)
{
    const int length = static_cast<int>(FText.size());
    switch (message.Msg) {
    case EM_GETSEL: {
        const int start = GetSelStart(), end = start + GetSelLength();
        if (message.WParam)
            *reinterpret_cast<DWORD*>(message.WParam) = static_cast<DWORD>(start);
        if (message.LParam)
            *reinterpret_cast<DWORD*>(message.LParam) = static_cast<DWORD>(end);
        // The result packs both ends as 16-bit words, each capped at 65535, so only the pointers
        // carry larger positions. Start 2 and end 5 give 2 + 5 * 65536 = 327682.
        message.Result = static_cast<LRESULT>(std::min(start, 0xFFFF) | (std::min(end, 0xFFFF) << 16));
        break;
    }
    case EM_SETSEL: {
        // A start of -1 removes the selection; an end of -1 selects to the end of the text.
        const int start = static_cast<int>(static_cast<LPARAM>(message.WParam));
        int end = static_cast<int>(message.LParam);
        if (start < 0) {
            SetSelection(FCaret, FCaret);
            break;
        }
        if (end < 0)
            end = length;
        // The first value becomes the anchor and the second the caret, so a start above the end
        // selects backwards with the caret in front.
        SetSelection(start, end);
        break;
    }
    case EM_REPLACESEL: {
        const char* text = reinterpret_cast<const char*>(message.LParam);
        const WideString wide = AnsiToWide(text ? AnsiString(text) : AnsiString());
        const bool keepReadOnly = FReadOnly;
        FReadOnly = false;   // EM_REPLACESEL writes into a read-only edit too
        // Unlike SetSelTextW this goes through ReplaceSelection, so the length limit applies.
        // WParam says whether the replacement is stored as an undo step.
        ReplaceSelection(wide, message.WParam != 0);
        FReadOnly = keepReadOnly;
        break;
    }
    case EM_GETRECT:
        if (message.LParam)
            *reinterpret_cast<TRect*>(message.LParam) = FHasFormatRect ? FFormatRect : GetClientRect();
        break;
    case EM_GETMARGINS: {
        // The room the formatting rectangle leaves free at the left (low word) and right (high word).
        const int left = FHasFormatRect ? std::clamp(FFormatRect.Left, 0, 0xFFFF) : 0;
        const int right = FHasFormatRect ? std::clamp(GetClientWidth() - FFormatRect.Right, 0, 0xFFFF) : 0;
        message.Result = static_cast<LRESULT>(static_cast<DWORD>(left) | (static_cast<DWORD>(right) << 16));
        break;
    }
    case EM_SETRECT:
    case EM_SETRECTNP:
        // A null rectangle goes back to the whole client area.
        FHasFormatRect = message.LParam != 0;
        if (FHasFormatRect)
            FFormatRect = *reinterpret_cast<const TRect*>(message.LParam);
        ShowFormatRect();
        break;
    case EM_GETMODIFY: message.Result = FModified ? 1 : 0; break;
    case EM_SETMODIFY: FModified = message.WParam != 0; break;
    case EM_LIMITTEXT: SetMaxLength(static_cast<int>(message.WParam)); break;
    // No limit is stored as zero but reported as a very large number, so a caller can compare
    // lengths with the answer directly.
    case EM_GETLIMITTEXT: message.Result = FMaxLength > 0 ? FMaxLength : 0x7FFFFFFE; break;
    case EM_SETPASSWORDCHAR: SetPasswordChar(static_cast<WideChar>(message.WParam)); break;
    case EM_GETPASSWORDCHAR: message.Result = FPasswordChar; break;
    case EM_SETREADONLY: SetReadOnly(message.WParam != 0); message.Result = 1; break;
    case EM_CANUNDO: message.Result = FUndoValid ? 1 : 0; break;
    case EM_UNDO:
    // The answer uses the same two conditions that Undo tests, so it tells whether the call below
    // takes something back.
    case WM_UNDO: message.Result = FUndoValid && !FReadOnly ? 1 : 0; Undo(); break;
    case EM_EMPTYUNDOBUFFER: FUndoValid = false; break;
    case EM_SCROLLCARET: message.Result = 1; break;
    case EM_GETLINECOUNT: message.Result = IsMultiLine() ? static_cast<LRESULT>(SplitLines(FText).size()) : 1; break;
    case EM_LINEINDEX: {
        // -1: the line of the caret.
        int line = static_cast<int>(static_cast<LPARAM>(message.WParam));
        int position = 0, current = 0;
        if (line < 0)
            line = static_cast<int>(Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(FCaret), 0));
        while (current < line) {
            const int end = LineEnd(position);
            if (end >= length) {
                position = -1;
                break;
            }
            position = end + ((FText[static_cast<size_t>(end)] == u'\r' && end + 1 < length && FText[static_cast<size_t>(end + 1)] == u'\n') ? 2 : 1);
            ++current;
        }
        message.Result = position;
        break;
    }
    case EM_LINEFROMCHAR: {
        int position = static_cast<int>(static_cast<LPARAM>(message.WParam));
        if (position < 0)
            position = GetSelStart();
        position = std::min(position, length);
        int line = 0;
        for (int i = 0; i < position; ++i) {
            const WideChar ch = FText[static_cast<size_t>(i)];
            if (ch == u'\n' || (ch == u'\r' && !(i + 1 < length && FText[static_cast<size_t>(i + 1)] == u'\n')))
                ++line;
        }
        message.Result = IsMultiLine() ? line : 0;
        break;
    }
    case EM_LINELENGTH: {
        // The parameter is a character position anywhere in the line, not a line number. A
        // negative one means the caret's line, and the length leaves out the break.
        int position = static_cast<int>(static_cast<LPARAM>(message.WParam));
        if (position < 0)
            position = FCaret;
        position = std::min(position, length);
        message.Result = LineEnd(position) - LineStart(position);
        break;
    }
    case EM_GETLINE: {
        // The buffer's first word holds its size in bytes; the line is copied without a terminator.
        auto* buffer = reinterpret_cast<char*>(message.LParam);
        const int start = static_cast<int>(Perform(EM_LINEINDEX, message.WParam, 0));
        if (!buffer || start < 0) {
            message.Result = 0;
            break;
        }
        // The size has to be read before the copy, because the line is written over the same
        // bytes. A line number past the end never gets this far: EM_LINEINDEX answers -1 for it.
        const Word size = *reinterpret_cast<Word*>(buffer);
        // Whole characters only: a buffer too small for the line ends before the character that does
        // not fit, never inside its bytes.
        const WideString wide = FText.substr(static_cast<size_t>(start), static_cast<size_t>(LineEnd(start) - start));
        AnsiString line;
        for (int from = 0; from < static_cast<int>(wide.size());) {
            const int to = NextCharBoundary(wide, from);
            const AnsiString bytes = WideToAnsi(wide.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
            // Characters are converted one at a time, so their byte lengths are known before they
            // are added. With a size of 3 and two characters of two bytes each, only the first is
            // copied and the result is 2.
            if (line.size() + bytes.size() > size)
                break;
            line += bytes;
            from = to;
        }
        std::copy_n(line.data(), line.size(), buffer);
        message.Result = static_cast<LRESULT>(line.size());
        break;
    }
    case EM_CHARFROMPOS: {
        // The coordinates are signed 16-bit values; without the cast a point left of or above the
        // client area would turn into a large positive one.
        const int x = static_cast<SmallInt>(message.LParamLo()), y = static_cast<SmallInt>(message.LParamHi());
        const int index = CharAtClientPoint({x, y});
        message.Result = index < 0 ? length : index;
        break;
    }
    case WM_CUT: CutToClipboard(); break;
    case WM_COPY: CopyToClipboard(); break;
    case WM_PASTE: PasteFromClipboard(); break;
    case WM_CLEAR:
        if (!FReadOnly)
            ReplaceSelection(WideString(), true);
        break;
    default: DefaultHandler(message); break;
    }
}

void TTextEditControl::DefaultHandler(TMessage& message)
{
    switch (message.Msg) {
    case WM_KEYDOWN:
        // A key that EditKeyDown does not use keeps its WParam. In both cases the message ends
        // here and is not passed to the base class.
        if (EditKeyDown(static_cast<Word>(message.WParam), GetShiftState()))
            message.WParam = 0;   // used: the native widget must not apply it again
        return;
    case WM_CHAR:
        if (EditChar(static_cast<WideChar>(message.WParam)))
            message.WParam = 0;
        return;
    case WM_GETDLGCODE:
        message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        return;
    case WM_SETTEXT:
        TWinControl::DefaultHandler(message);
        return;
    default: TWinControl::DefaultHandler(message); return;
    }
}

void TTextEditControl::CMTextChanged(TMessage& message)
{
    if (FText != FKnownText) {
        // A text set from outside (WM_SETTEXT, SetWideText): the caret goes to the start, the undo
        // history and the modified flag are cleared, and the edit reports one change.
        const WideString converted = ApplyCharCase(FText);
        if (converted != FText)
            FText = converted;
        // FKnownText is brought up to date before the change is reported, so an OnChange handler
        // that sets the text again is compared with the current text, not with the old one.
        FKnownText = FText;
        FAnchor = FCaret = 0;
        FUndoValid = false;
        FModified = false;
        PushToView();
        SendChange();
    }
    TWinControl::CMTextChanged(message);
}

void TTextEditControl::CMEnter(TMessage& message)
{
    // While the left button is down the selection is left alone, so a click keeps the caret that
    // WMLButtonDown placed instead of selecting everything.
    if (FAutoSelect && !IsMultiLine() && !GetKeyState(VK_LBUTTON))
        SelectAll();
    TWinControl::CMEnter(message);
}

void TTextEditControl::WMSetFocus(TWMSetFocus& message)
{
    TWinControl::WMSetFocus(message);
    // ShowSelectionOnView asks Focused() when HideSelection is on, so the view needs an update at
    // each gain and loss of focus although the selection itself has not changed.
    ShowSelectionOnView();
}

void TTextEditControl::WMKillFocus(TWMKillFocus& message)
{
    TWinControl::WMKillFocus(message);
    ShowSelectionOnView();
}

void TTextEditControl::CMFontChanged(TMessage& message)
{
    TWinControl::CMFontChanged(message);
    if (!IsMultiLine() && GetAutoSize()) {
        TBitmap measure;
        measure.GetCanvas()->SetFont(GetFont());
        // Measures on a bitmap's canvas, so the height can be found without a window. A text
        // height of 13 gives 21 with the border and 15 without.
        const int height = measure.GetCanvas()->TextHeight(WideString(u"Wg")) + (FBorderStyle == bsSingle ? 8 : 2);
        SetHeight(height);
    }
}

void TTextEditControl::CMColorChanged(TMessage& message)
{
    TWinControl::CMColorChanged(message);
    if (FView)
        FView->ShowBackground(GetColor());
}

int TTextEditControl::CharAtClientPoint(TPoint client) const
{
    if (!FView)
        return -1;
    // The view counts from its outer corner, while messages count from the client area. With
    // insets of 2 on both sides the client point (10, 5) becomes (12, 7).
    const TRect insets = GetNonClientInsets();
    return FView->CharFromPos({client.X + insets.Left, client.Y + insets.Top});
}

void TTextEditControl::WMLButtonDown(TWMMouse& message)
{
    if (FView) {
        const int index = CharAtClientPoint({message.XPos(), message.YPos()});
        if (index >= 0) {
            const bool extend = GetShiftState().Contains(ssShift);
            const int caret = CharBoundaryAtOrBefore(FText, index);
            SetSelection(extend ? FAnchor : caret, caret);
            // From now on WMMouseMove extends the selection, with the anchor fixed at the place of
            // the press or, with Shift, at the old anchor.
            FMouseSelecting = true;
        }
    }
    if (CanFocus() && !Focused())
        SetFocus();
    TWinControl::WMLButtonDown(message);
}

void TTextEditControl::WMLButtonDblClk(TWMMouse& message)
{
    // The second press of a double click comes as this message alone: without taking the focus here, a
    // double click in an edit other than the focused one would leave the focus where it was.
    if (CanFocus() && !Focused())
        SetFocus();
    // Ends the drag begun by the first press; otherwise a small movement with the button still
    // down would replace the selected word.
    FMouseSelecting = false;
    if (FView) {
        const int index = CharAtClientPoint({message.XPos(), message.YPos()});
        const int length = static_cast<int>(FText.size());
        if (index >= 0 && index <= length) {
            int start = index;
            int end = index;
            // The search goes both ways from the clicked position. In "foo bar" position 5 selects
            // 4 to 7, and position 3, just behind the first word, selects 0 to 3. Between two
            // separators both ends stay equal and the selection is kept.
            while (start > 0 && IsWordChar(FText[static_cast<size_t>(start - 1)]))
                --start;
            while (end < length && IsWordChar(FText[static_cast<size_t>(end)]))
                ++end;
            if (start < end)
                SetSelection(start, end);
        }
    }
    TWinControl::WMLButtonDblClk(message);
}

void TTextEditControl::WMMouseMove(TWMMouse& message)
{
    if (FMouseSelecting) {
        // The button may have been released where this control saw nothing of it, so each movement
        // checks it again and a move without the button ends the selecting.
        if (!(message.Keys() & MK_LBUTTON))
            FMouseSelecting = false;
        else if (FView)
            if (const int index = CharAtClientPoint({message.XPos(), message.YPos()}); index >= 0)
                SetSelection(FAnchor, CharBoundaryAtOrBefore(FText, index));
    }
    TWinControl::WMMouseMove(message);
}

// --- TMemoStrings ---------------------------------------------------------------------------------

std::vector<WideString> TMemoStrings::Lines() const
{
    // "a\r\n" has one line here and an empty text none, whereas EM_GETLINECOUNT answers 2 and 1
    // for them. The numbers of the remaining lines are the same in both, so an index can be passed
    // on to EM_LINEINDEX.
    std::vector<WideString> lines = SplitLines(FMemo->GetWideText());
    // The empty line after a final break (or of an empty text) is not a line of the memo.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

void TMemoStrings::SetLines(const std::vector<WideString>& lines, bool finalBreak)
{
    WideString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        // Breaks stand between the lines, and finalBreak adds one at the end: "a" and "b" give
        // "a\r\nb", or "a\r\nb\r\n" with it.
        if (i + 1 < lines.size() || finalBreak)
            text += u"\r\n";
    }
    FMemo->SetSelection(0, static_cast<int>(FMemo->FText.size()));
    const bool readOnly = FMemo->FReadOnly;
    FMemo->FReadOnly = false;
    // Replacing nothing by nothing would still store an undo step, set the modified flag and
    // report a change.
    if (text.empty() && FMemo->FText.empty()) {
        FMemo->FReadOnly = readOnly;
        return;
    }
    // The whole text is replaced as a selection rather than with SetWideText, so the change can be
    // undone and counts as a modification.
    FMemo->SetSelTextW(text);
    FMemo->FReadOnly = readOnly;
    FMemo->SetSelection(0, 0);
}

AnsiString TMemoStrings::Get(int index) const
{
    const std::vector<WideString> lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return AnsiString();
    return WideToAnsi(lines[static_cast<size_t>(index)]);
}

int TMemoStrings::GetCount() const { return static_cast<int>(Lines().size()); }

void TMemoStrings::Clear() { FMemo->Clear(); }

void TMemoStrings::Delete(int index)
{
    std::vector<WideString> lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return;
    const WideString& text = FMemo->GetWideText();
    // Lines() drops the empty line after a final break, so whether there was one must be noted
    // here to rebuild the text the same way.
    const bool finalBreak = !text.empty() && IsLineBreak(text.back());
    lines.erase(lines.begin() + index);
    SetLines(lines, finalBreak && !lines.empty());
}

void TMemoStrings::Insert(int index, const AnsiString& s)
{
    if (index < 0)
        return;
    const WideString line = AnsiToWide(s);
    const WideString& text = FMemo->GetWideText();
    const std::vector<WideString> lines = Lines();
    // An index equal to the number of lines is allowed and appends; a larger one is ignored.
    if (index > static_cast<int>(lines.size()))
        return;
    int position;
    WideString insert;
    if (index < static_cast<int>(lines.size())) {
        position = static_cast<int>(FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(index), 0));
        insert = line + u"\r\n";
    } else {
        position = static_cast<int>(text.size());
        // Appending to a text without a final break starts a new line first.
        if (!text.empty() && !IsLineBreak(text.back()))
            insert = u"\r\n" + line;
        else
            insert = line + u"\r\n";
    }
    const bool readOnly = FMemo->FReadOnly;
    FMemo->FReadOnly = false;
    FMemo->SetSelection(position, position);
    FMemo->SetSelTextW(insert);
    FMemo->FReadOnly = readOnly;
}

void TMemoStrings::Put(int index, const AnsiString& s)
{
    const std::vector<WideString> lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return;
    const int start = static_cast<int>(FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(index), 0));
    const bool readOnly = FMemo->FReadOnly;
    FMemo->FReadOnly = false;
    // Selects only the characters of the line, without its break, so the lines around it stay as
    // they are.
    FMemo->SetSelection(start, start + static_cast<int>(lines[static_cast<size_t>(index)].size()));
    FMemo->SetSelTextW(AnsiToWide(s));
    FMemo->FReadOnly = readOnly;
}

AnsiString TMemoStrings::GetTextStr() const { return FMemo->GetText(); }

void TMemoStrings::SetTextStr(const AnsiString& text)
{
    const WideString normalized = NormalizeBreaks(AnsiToWide(text));
    // The same text set again leaves caret, undo step and modified flag alone and reports no
    // change. The comparison uses the normalized form, so a text that differs only in its kind of
    // breaks can count as equal.
    if (normalized == FMemo->GetWideText())
        return;
    FMemo->SetWideText(normalized);
}

void TMemoStrings::SetUpdateState(bool) {}

// --- TCustomMemo ----------------------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), FLines(std::make_unique<TMemoStrings>(this))
{
    SetBounds(0, 0, 185, 89);
    SetAutoSize(false);
    SetAutoSelect(false);
    FControlStyle -= csFixedHeight;
}

TCustomMemo::~TCustomMemo() = default;

bool TCustomMemo::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    if (TCustomEdit::DoMouseWheelDown(shift, mousePos))
        return true;
    // The base class goes first and may use the wheel up. Otherwise the view scrolls three lines,
    // and its answer tells whether the wheel was used.
    return NativeView() && NativeView()->ScrollLines(3);
}

bool TCustomMemo::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    if (TCustomEdit::DoMouseWheelUp(shift, mousePos))
        return true;
    return NativeView() && NativeView()->ScrollLines(-3);
}

void TCustomMemo::SetLines(TStrings* value) { FLines->Assign(value); }

void TCustomMemo::SetWordWrap(bool value)
{
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    if (FView)
        FView->ShowWordWrap(value);
}

void TCustomMemo::SetScrollBars(TScrollStyle value)
{
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    if (FView)
        FView->ShowScrollBars(value == ssHorizontal || value == ssBoth, value == ssVertical || value == ssBoth);
}

void TCustomMemo::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    if (FView)
        FView->ShowAlignment(value == taLeftJustify ? 0 : value == taRightJustify ? 1 : 2);
}

TPoint TCustomMemo::GetCaretPos() const
{
    // Perform is not const, but the two messages sent here only read the text.
    auto* self = const_cast<TCustomMemo*>(this);
    const int line = static_cast<int>(self->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(FCaret), 0));
    const int start = static_cast<int>(self->Perform(EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    return {FCaret - start, line};
}

void TCustomMemo::SetCaretPos(const TPoint& value)
{
    int start = static_cast<int>(Perform(EM_LINEINDEX, static_cast<WPARAM>(std::max(0, value.Y)), 0));
    // A line number past the end puts the caret at the end of the text, and an X past the end of
    // its line stops before the break. In "ab\r\ncd" the point (99, 1) gives position 6.
    if (start < 0)
        start = static_cast<int>(GetWideText().size());
    const int position = static_cast<int>(std::min<Int64>(Int64(start) + std::max(0, value.X), LineEnd(start)));
    SetSelection(position, position);
}

void TCustomMemo::CreateParams(TCreateParams& params)
{
    TCustomEdit::CreateParams(params);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
        params.Style |= WS_HSCROLL;
}

void TCustomMemo::CreateWindowHandle(const TCreateParams& params)
{
    TCustomEdit::CreateWindowHandle(params);
    // The base method has to run first, as it provides the view used here. It sets an alignment
    // only for single-line edits, so the memo hands over its own.
    FView->ShowWordWrap(FWordWrap);
    FView->ShowScrollBars(FScrollBars == ssHorizontal || FScrollBars == ssBoth, FScrollBars == ssVertical || FScrollBars == ssBoth);
    FView->ShowAlignment(FAlignment == taLeftJustify ? 0 : FAlignment == taRightJustify ? 1 : 2);
}

void TCustomMemo::WMGetDlgCode(TMessage& message)
{
    TCustomEdit::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS;
    if (FWantTabs)
        message.Result |= DLGC_WANTTAB;
    if (FWantReturns)
        message.Result |= DLGC_WANTALLKEYS;
    else
        message.Result &= ~DLGC_WANTALLKEYS;
}

void TCustomMemo::HandleEditMessage(TMessage& message) { TCustomEdit::HandleEditMessage(message); }

bool TCustomMemo::EditKeyDown(Word key, TShiftState shift)
{
    if (key == VK_UP || key == VK_DOWN) {
        const TPoint caret = GetCaretPos();
        const int lineCount = static_cast<int>(Perform(EM_GETLINECOUNT));
        const int line = caret.Y + (key == VK_UP ? -1 : 1);
        // On the first or last line the key does nothing but still counts as used, so the native
        // widget does not move its own caret.
        if (line < 0 || line >= lineCount)
            return true;
        int start = static_cast<int>(Perform(EM_LINEINDEX, static_cast<WPARAM>(line), 0));
        // Keeps the column as far as the target line reaches: from column 10 into a line of 4
        // characters the caret lands at column 4. The column is not remembered, so the next step
        // starts from 4. The boundary call keeps the caret from landing inside a character.
        const int position = CharBoundaryAtOrBefore(FText, std::min(start + caret.X, LineEnd(start)));
        SetSelection(shift.Contains(ssShift) ? FAnchor : position, position);
        return true;
    }
    if (key == VK_RETURN && !FWantReturns && !shift.Contains(ssCtrl))
        return false;
    return TCustomEdit::EditKeyDown(key, shift);
}

bool TCustomMemo::EditChar(WideChar ch)
{
    // Ctrl+Enter arrives as LF and plain Enter as CR; both insert the same CR LF. A read-only memo
    // swallows the character without a beep.
    if (ch == u'\r' || ch == u'\n') {
        // With WantReturns off only Ctrl+Enter breaks a line (Enter belongs to the default button).
        if (!FWantReturns && !GetShiftState().Contains(ssCtrl))
            return false;
        if (GetReadOnly())
            return true;
        ReplaceSelection(u"\r\n", true);
        return true;
    }
    if (ch == u'\t') {
        // With WantTabs the tab is used up even in a read-only memo; without it the character is
        // reported as unused.
        if (!FWantTabs || GetReadOnly())
            return FWantTabs;
        ReplaceSelection(u"\t", true);
        return true;
    }
    return TCustomEdit::EditChar(ch);
}

// Sets the text without reporting a change and without touching the modified flag. Updating
// FKnownText keeps CMTextChanged from treating it as a text from outside. The undo step is
// dropped, since it belongs to the former text, and the whole new text is selected with the caret
// at its end.
void TTextEditControl::SetTextQuietly(const WideString& text)
{
    FText = text;
    FKnownText = text;
    FAnchor = 0;
    FCaret = static_cast<int>(text.size());
    FUndoValid = false;
    PushToView();
}
