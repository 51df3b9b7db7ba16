// The standard controls with wide text.
#include "controls/unicode/Uktstdctrls.h"

#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktsystem.h"
#include "controls/unicode/Uktsysutils.h"
#include "framework/controls/Messages.h"
#include "framework/data/DBCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/system/Timers.h"

#include <algorithm>

namespace {
// Format text for the index checks of the memo, combo box and list box item lists; the offending
// index goes to Error along with it and fills the %d.
const char16_t* const ListIndexError = u"List index out of bounds (%d)";
}

// --- hot keys of labels, buttons and boxes --------------------------------------------------------------

namespace {

// A label's or static text's hot key gives the focus to its FocusControl.
bool FocusByHotKey(TWinControl* focusControl, bool enabled, bool showAccelChar, Word charCode,
                   const WideString& caption)
{
    // CanFocus is asked last, once the key is known to match. A false answer leaves the message's
    // result to the caller, so the key can still be offered elsewhere.
    if (!focusControl || !enabled || !showAccelChar || !IsWideCharAccel(charCode, caption) ||
        !focusControl->CanFocus())
        return false;
    focusControl->SetFocus();
    return true;
}

} // namespace

// The text is taken by value because measuring may append a space to it. The caller's caption
// stays as it is.
bool UktLabel_DoDrawText(TCustomLabel* label, TRect& rect, UINT flags, WideString text)
{
    if ((flags & DT_CALCRECT) != 0 && (text.empty() || (label->GetShowAccelChar() && text == u"&")))
        text += u' ';
    if (!label->GetShowAccelChar())
        flags |= DT_NOPREFIX;
    TCanvas* canvas = label->GetCanvas();
    canvas->SetFont(label->GetFont());
    if ((flags & DT_CALCRECT) != 0) {
        // With DT_CALCRECT, DrawTextW paints nothing and writes the needed size into rect, so the
        // measuring pass ends here, before FramedText paints. The -1 lets the system find the
        // text's end at its terminator.
        DrawTextW(canvas->GetHandle(), text, -1, &rect, flags);
        return true;
    }
    FramedText(canvas, rect, text, flags, label->GetEnabled());
    return true;
}

void UktLabel_CMDialogChar(TCustomLabel* label, TMessage& message, const WideString& caption)
{
    // Without a match the result is left untouched rather than set to 0.
    if (FocusByHotKey(label->GetFocusControl(), label->GetEnabled(), label->GetShowAccelChar(),
                      static_cast<Word>(message.WParam), caption))
        message.Result = 1;
}

void TUktCustomLabel::CMDialogChar(TMessage& message) { UktLabel_CMDialogChar(this, message, GetCaption()); }

WideString TUktCustomLabel::GetWideLabelText() { return GetCaption(); }

AnsiString TUktCustomLabel::GetLabelText() const
{
    // GetWideLabelText is virtual and not const, hence the cast. Going through it means that a
    // descendant overriding the wide text changes this 8-bit form as well.
    return UktWideToAnsi(const_cast<TUktCustomLabel*>(this)->GetWideLabelText());
}

void TUktCustomLabel::DoDrawText(TRect& rect, UINT flags) { UktLabel_DoDrawText(this, rect, flags, GetWideLabelText()); }

// While the base constructors run, a virtual call cannot reach this class's AdjustBounds, so the
// size is worked out here, once the TStaticText part exists.
TUktStaticText::TUktStaticText(TComponent* owner) : TUktWideTextControl<TStaticText>(owner) { AdjustBounds(); }

void TUktStaticText::Loaded()
{
    // The base must run first: AdjustBounds returns without sizing as long as csLoading is set.
    TUktWideTextControl<TStaticText>::Loaded();
    AdjustBounds();
}

void TUktStaticText::AdjustBounds()
{
    if (ComponentState().Contains(csLoading) || !GetAutoSize())
        return;
    // The system's border is one pixel wide and high.
    constexpr int BorderWidth = 1, BorderHeight = 1;
    // A one-pixel bitmap lends a device context for measuring, so the control's own window is not
    // needed. The font has to be assigned to this canvas first, or the extent would be that of the
    // canvas's default font.
    TBitmap measure;
    measure.SetSize(1, 1);
    TCanvas* canvas = measure.GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    TSize size{};
    GetTextExtentPoint32W(canvas->GetHandle(), GetCaption(), &size);
    // Two borders on each of two sides make 4 in each direction: a text extent of 50 by 13 gives a
    // control of 54 by 17. The position is kept.
    SetBounds(GetLeft(), GetTop(), size.cx + 4 * BorderWidth, size.cy + 4 * BorderHeight);
}

void TUktStaticText::Dispatch(TMessage& message)
{
    // The message ends here whether or not the key matches. Passing it on would let the framework
    // class answer it from its own 8-bit caption.
    if (message.Msg == CM_DIALOGCHAR) {
        if (FocusByHotKey(GetFocusControl(), GetEnabled(), GetShowAccelChar(), static_cast<Word>(message.WParam),
                          GetCaption()))
            message.Result = 1;
        return;
    }
    TUktWideTextControl<TStaticText>::Dispatch(message);
}

// A free function that is also a friend of TUktButton, so it can reach the button's protected
// members. The result is set after the click has returned, and a button that cannot take the focus
// leaves the message unanswered.
void UktButton_CMDialogChar(TUktButton* button, TWMKey& message)
{
    if (IsWideCharAccel(message.CharCode(), button->GetCaption()) && button->CanFocus()) {
        button->ButtonClicked();
        message.Result() = 1;
    }
}

void TUktButton::CMDialogChar(TWMKey& message) { UktButton_CMDialogChar(this, message); }

void TUktCheckBox::CMDialogChar(TWMKey& message)
{
    if (IsWideCharAccel(message.CharCode(), GetCaption()) && CanFocus()) {
        SetFocus();
        // Setting the focus can run handlers that move it elsewhere, so the box toggles only if
        // the focus really arrived. The key counts as used either way.
        if (Focused())
            Toggle();
        message.Result() = 1;
    }
}

void TUktRadioButton::CMDialogChar(TWMKey& message)
{
    // Only the focus moves: checking stays with a click or the space bar, which a radio group can refuse.
    if (IsWideCharAccel(message.CharCode(), GetCaption()) && CanFocus()) {
        SetFocus();
        message.Result() = 1;
    }
}

void TUktGroupBox::Dispatch(TMessage& message)
{
    if (message.Msg == CM_DIALOGCHAR) {
        // The box's own hot key is tried before its children, so it wins over a child with the
        // same letter.
        if (IsWideCharAccel(static_cast<Word>(message.WParam), GetCaption()) && CanFocus()) {
            SelectFirst();
            message.Result = 1;
            return;
        }
        // Not the box's own hot key: its children are asked, the 8-bit caption is not.
        TCustomControl::Dispatch(message);
        return;
    }
    TUktWideTextControl<TGroupBox>::Dispatch(message);
}

// --- edit ------------------------------------------------------------------------------------------------

int UktCustomEdit_GetSelStart(TTextEditControl* edit) { return edit->GetSelStart(); }
void UktCustomEdit_SetSelStart(TTextEditControl* edit, int value) { edit->SetSelStart(value); }
int UktCustomEdit_GetSelLength(TTextEditControl* edit) { return edit->GetSelLength(); }
void UktCustomEdit_SetSelLength(TTextEditControl* edit, int value) { edit->SetSelLength(value); }

// Start and length are clamped against the text just read, so substr cannot throw. With 5
// characters, a start of 3 and a length of 10 give the last 2; a start of 7 becomes 5 and leaves a
// length of 0.
WideString UktCustomEdit_GetSelText(TTextEditControl* edit)
{
    const WideString text = UktControl_GetText(edit);
    const int start = std::clamp(edit->GetSelStart(), 0, static_cast<int>(text.size()));
    const int length = std::clamp(edit->GetSelLength(), 0, static_cast<int>(text.size()) - start);
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

void UktCustomEdit_SetSelText(TTextEditControl* edit, const WideString& value) { edit->SetSelTextW(value); }

WideChar UktCustomEdit_GetPasswordChar(const TTextEditControl* edit) { return edit->GetPasswordChar(); }

void UktCustomEdit_SetPasswordChar(TTextEditControl* edit, WideChar value)
{
    if (value != edit->GetPasswordChar())
        edit->SetPasswordChar(value);
}

// The answer is a character index into the whole text. EM_LINEINDEX takes a line of -1 as the line
// holding the caret.
int UktMemo_LineStart(HWND handle, int line)
{
    return static_cast<int>(SendMessage(handle, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
}

int UktMemo_LineLength(HWND handle, int line, int start)
{
    if (start == -1)
        start = UktMemo_LineStart(handle, line);
    // EM_LINELENGTH expects a character index, not a line number, and gives -1 a meaning of its
    // own: the unselected characters of the selected lines. A line that does not exist must
    // therefore stop here instead of being sent on.
    if (start < 0)
        return 0;
    return static_cast<int>(SendMessage(handle, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
}

WideString TUktCustomEdit::GetSelText() { return UktCustomEdit_GetSelText(this); }

// No password character gives an empty string, not a string holding a NUL; SetAnsiPasswordChar
// relies on this when it compares.
AnsiString TUktCustomEdit::GetAnsiPasswordChar() const
{
    const WideChar ch = GetPasswordChar();
    if (ch == 0)
        return AnsiString();
    if (ch < 256)
        return UktWideToAnsi(WideString(1, ch));
    return "*";
}

void TUktCustomEdit::SetAnsiPasswordChar(char value)
{
    // The step through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    const WideChar ch = static_cast<WideChar>(static_cast<unsigned char>(value));
    // Comparing the 8-bit forms keeps a wide character that they cannot express: when the current
    // one is 256 or above it reads as "*", and writing that "*" back leaves it in place. A value
    // of 0 is compared as an empty string.
    if (GetAnsiPasswordChar() == AnsiString(value == 0 ? 0 : 1, value))
        return;
    SetPasswordChar(ch);
}

// --- memo ------------------------------------------------------------------------------------------------

namespace {

// Where the lines of a memo text begin, as the edit window counts them: one line more than there are line
// breaks (an empty text has line 0, a text ending in a break has an empty last line).
struct TMemoLayout {
    // Runs parallel to Lengths, one entry per line in text order. LayOut fills both with at least
    // one entry.
    std::vector<int> Starts;
    // Code units in the line without its break, so a start plus its length is where the break, or
    // the end of the text, lies.
    std::vector<int> Lengths;
};

// Splits at CR LF, a lone CR or a lone LF. For "ab\r\ncd\r\n" the starts are 0, 4 and 8 and the
// lengths 2, 2 and 0; the last entry is the empty line after the final break.
TMemoLayout LayOut(const WideString& text)
{
    TMemoLayout layout;
    int start = 0;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const WideChar c = text[static_cast<size_t>(i)];
        if (c == u'\r' || c == u'\n') {
            layout.Starts.push_back(start);
            layout.Lengths.push_back(i - start);
            // Steps over the LF of a CR LF pair, which would otherwise count as a second break and
            // add an empty line.
            if (c == u'\r' && i + 1 < n && text[static_cast<size_t>(i + 1)] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // The rest after the last break becomes a line even when it is empty, so callers can rely on a
    // non-empty layout.
    layout.Starts.push_back(start);
    layout.Lengths.push_back(n - start);
    return layout;
}

} // namespace

// The line list stores a plain pointer back to the memo and belongs to it, so it must not be used
// after the memo is gone.
TUktCustomMemo::TUktCustomMemo(TComponent* owner)
    : TUktWideTextControl<TMemo>(owner), FLines(std::make_unique<TUktMemoStrings>(this))
{
}

TUktCustomMemo::~TUktCustomMemo() = default;

// Nothing is cached: each call reads and splits the memo's whole text. Get and GetCount both come
// through here, so a loop over them costs a full split per step. A single trailing empty line is
// dropped: "a\r\n\r\n" lays out as three lines and counts as two.
std::vector<WideString> TUktMemoStrings::Lines() const
{
    const WideString text = UktControl_GetText(FMemo);
    const TMemoLayout layout = LayOut(text);
    std::vector<WideString> lines;
    for (size_t i = 0; i < layout.Starts.size(); ++i)
        lines.push_back(text.substr(static_cast<size_t>(layout.Starts[i]), static_cast<size_t>(layout.Lengths[i])));
    // The list does not count the empty line after a final break (nor the one line of an empty memo).
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

WideString TUktMemoStrings::Get(int index) const
{
    const std::vector<WideString> lines = Lines();
    // The access below has no other guard, so Error must leave by an exception. The same holds for
    // the other index checks of these lists.
    if (index < 0 || index >= static_cast<int>(lines.size()))
        Error(ListIndexError, index);
    return lines[static_cast<size_t>(index)];
}

int TUktMemoStrings::GetCount() const { return static_cast<int>(Lines().size()); }

void TUktMemoStrings::Put(int index, const WideString& s)
{
    WideString text = UktControl_GetText(FMemo);
    const TMemoLayout layout = LayOut(text);
    // The check uses the list's count, not the layout's size, which can be one larger because of
    // the empty line after a final break. An index that passes is therefore valid in the layout
    // too.
    if (index < 0 || index >= GetCount())
        Error(ListIndexError, index);
    // Only the characters of the line are exchanged and its break stays. If s holds breaks itself,
    // the memo gains lines.
    text.replace(static_cast<size_t>(layout.Starts[static_cast<size_t>(index)]),
                 static_cast<size_t>(layout.Lengths[static_cast<size_t>(index)]), s);
    UktControl_SetText(FMemo, text);
}

void TUktMemoStrings::Clear() { UktControl_SetText(FMemo, WideString()); }

void TUktMemoStrings::Delete(int index)
{
    WideString text = UktControl_GetText(FMemo);
    const TMemoLayout layout = LayOut(text);
    if (index < 0 || index >= GetCount())
        Error(ListIndexError, index);
    const size_t start = static_cast<size_t>(layout.Starts[static_cast<size_t>(index)]);
    const size_t end = static_cast<size_t>(index) + 1 < layout.Starts.size()
                           ? static_cast<size_t>(layout.Starts[static_cast<size_t>(index) + 1])
                           : text.size();
    text.erase(start, end - start);
    UktControl_SetText(FMemo, text);
}

void TUktMemoStrings::Insert(int index, const WideString& s)
{
    // An index outside the list is reported as the other lists report it instead of being ignored.
    if (index < 0 || index > GetCount())
        Error(ListIndexError, index);
    WideString text = UktControl_GetText(FMemo);
    const TMemoLayout layout = LayOut(text);
    // The layout has an entry at index for each existing line, and also for appending after a
    // final break or to an empty memo; s then goes in with its own break behind it. "a\r\n" with
    // "b" inserted at 1 becomes "a\r\nb\r\n".
    if (index < static_cast<int>(layout.Starts.size())) {
        text.insert(static_cast<size_t>(layout.Starts[static_cast<size_t>(index)]), s + u"\r\n");
    } else {
        // Appending to a text without a final break: the break goes before the new line.
        const int previous = index - 1;
        const int length = layout.Lengths[static_cast<size_t>(previous)];
        if (length == 0)
            return;
        // The new line follows the last one's characters: "a\r\nb" with "c" inserted at 2 has its
        // last line at 3 with length 1, so the insertion at 4 gives "a\r\nb\r\nc". No final break
        // is added.
        text.insert(static_cast<size_t>(layout.Starts[static_cast<size_t>(previous)] + length), u"\r\n" + s);
    }
    UktControl_SetText(FMemo, text);
}

WideString TUktMemoStrings::GetTextStr() const { return UktControl_GetText(FMemo); }

void TUktMemoStrings::SetTextStr(const WideString& value)
{
    // Breaks are unified before the comparison, so assigning "a\nb" to a memo that holds "a\r\nb"
    // counts as no change and leaves the window's text alone.
    const WideString text = UktAdjustLineBreaks(value, tlbsCRLF);
    if (text != GetTextStr())
        UktControl_SetText(FMemo, text);
}

// --- combo box -------------------------------------------------------------------------------------------

TUktCustomComboBox::TUktCustomComboBox(TComponent* owner)
    : TUktComboCompletion<TUktWideTextControl<TComboBox>>(owner), FItems(std::make_unique<TUktComboBoxStrings>(this))
{
}

TUktCustomComboBox::~TUktCustomComboBox() = default;

WideString TUktComboBoxStrings::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        return WideString();
    return FCombo->FEntries[static_cast<size_t>(index)].Text;
}

int TUktComboBoxStrings::GetCount() const { return static_cast<int>(FCombo->FEntries.size()); }

// An item is replaced by deleting and inserting it. Its object and the selected index are read
// first because the deletion loses them, and the selection is set again only if this item had it.
void TUktComboBoxStrings::Put(int index, const WideString& s)
{
    if (index < 0 || index >= GetCount())
        Error(ListIndexError, index);
    TObject* object = GetObject(index);
    const int selected = FCombo->GetItemIndex();
    Delete(index);
    InsertObject(index, s, object);
    if (selected == index)
        FCombo->SetItemIndex(index);
}

// Texts are read from FEntries, but objects are reached through the framework's item list. The
// qualified call matters: the combo box's own GetItems returns this very list, so calling that one
// would recurse without end.
TObject* TUktComboBoxStrings::GetObject(int index) const { return FCombo->TComboBox::GetItems()->GetObject(index); }

void TUktComboBoxStrings::PutObject(int index, TObject* object)
{
    FCombo->TComboBox::GetItems()->PutObject(index, object);
}

int TUktComboBoxStrings::Add(const WideString& s)
{
    // The position is left to InsertEntry, so callers must use the returned index rather than
    // assume the end of the list.
    const int index = FCombo->InsertEntry(-1, s);
    if (index < 0)
        throw EOutOfResources("Unable to insert a line");
    return index;
}

void TUktComboBoxStrings::Insert(int index, const WideString& s)
{
    if (FCombo->InsertEntry(index, s) < 0)
        throw EOutOfResources("Unable to insert a line");
}

void TUktComboBoxStrings::Delete(int index) { FCombo->TComboBox::GetItems()->Delete(index); }

void TUktComboBoxStrings::Clear()
{
    // The text has to be read before the items go and set after, as clearing the items can take
    // the edit field's text with them.
    const WideString text = FCombo->GetText();
    FCombo->TComboBox::GetItems()->Clear();
    FCombo->SetText(text);
    FCombo->Update();
}

// Compares whole texts from the front, so the first of several equal items is found.
int TUktComboBoxStrings::IndexOf(const WideString& s) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (WideCompareText(Get(i), s) == 0)
            return i;
    return -1;
}

WideString TUktCustomComboBox::GetSelText()
{
    if (!IsEditable())
        return WideString();
    const WideString text = GetText();
    const int start = std::clamp(GetSelStart(), 0, static_cast<int>(text.size()));
    const int length = std::clamp(GetSelLength(), 0, static_cast<int>(text.size()) - start);
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

void TUktCustomComboBox::SetSelText(const WideString& value)
{
    if (IsEditable())
        SetSelTextW(value);
}

// Searches circularly and tries the start item last. With "Anna", "Bob", "Anton" and the prefix
// "an", a start of -1 finds 0, a start of 0 finds 2, and a start of 2 wraps to 0. An item that is
// the only match is thus found again from itself, which SelectMatch uses as its test for
// uniqueness.
template <class TBase>
int TUktComboCompletion<TBase>::FindPrefix(int start, const WideString& text)
{
    // The answer is used unchecked as an index into FEntries, so FindString must return -1 or a
    // valid one. It must also wrap round to startIndex itself, or a unique match would be taken
    // for an ambiguous one.
    if (auto* own = dynamic_cast<IUktComboFindString*>(this))
        return own->FindString(text, start);
    const int count = static_cast<int>(this->FEntries.size());
    if (count == 0)
        return -1;
    const WideString prefix = WideUpperCase(text);
    const int first = start < 0 || start >= count ? 0 : start + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const WideString& item = this->FEntries[static_cast<size_t>(i)].Text;
        if (item.size() >= prefix.size() && WideUpperCase(item.substr(0, prefix.size())) == prefix)
            return i;
    }
    return -1;
}

// Opening the list can replace the text and selection of the edit field, so all three are saved
// first. The text is put back before the selection, because setting a text resets it.
template <class TBase>
void TUktComboCompletion<TBase>::DropDownPreservingSelection()
{
    const WideString text = UktControl_GetText(this);
    const int start = this->GetSelStart();
    const int length = this->GetSelLength();
    this->SetDroppedDown(true);
    UktControl_SetText(this, text);
    this->SetSelStart(start);
    this->SetSelLength(length);
}

template <class TBase>
bool TUktComboCompletion<TBase>::SelectMatch(const WideString& searchText, bool uniqueMatchOnly, bool preserveDataEntryCase)
{
    int index = FindPrefix(-1, searchText);
    // A second search that starts at the match comes back to it only if no other item fits.
    if (uniqueMatchOnly && index != -1 && FindPrefix(index, searchText) != index)
        index = -1;
    if (index == -1)
        return false;
    const WideString item = this->FEntries[static_cast<size_t>(index)].Text;
    // Must be decided before SetItemIndex, which alters both the index and the text compared here.
    const bool changed = this->GetStyle() == csDropDown ? UktControl_GetText(this) != item : index != this->GetItemIndex();
    this->SetItemIndex(index);
    if (this->IsEditable()) {
        // Typed "an" against the item "Anna" shows "anna" when the typed case is kept, else
        // "Anna". The part after the typed characters, here 2 units from position 2, is then
        // selected, so the next key replaces it.
        const WideString text = preserveDataEntryCase && item.size() >= searchText.size()
                                    ? searchText + item.substr(searchText.size())
                                    : item;
        UktControl_SetText(this, text);
        this->SetSelStart(static_cast<int>(searchText.size()));
        // The minimum keeps the unsigned subtraction from wrapping when a custom search returns an
        // item shorter than the typed text.
        this->SetSelLength(static_cast<int>(text.size() - std::min(text.size(), searchText.size())));
    }
    if (changed) {
        this->Click();
        this->Select();
    }
    return true;
}

template <class TBase>
void TUktComboCompletion<TBase>::AutoCompleteKeyPress(WideChar& key)
{
    if (!FAutoComplete)
        return;
    // Backspace and Escape pass through unchanged; completing after a backspace would put back
    // what it had just removed.
    if (key == 8 || key == 27)
        return;
    if (key == 9) {
        if (FAutoDropDown && this->GetDroppedDown())
            this->SetDroppedDown(false);
        return;
    }
    // Happens before the text and selection are read, and with both preserved, so the completion
    // below works on what the user had typed.
    if (FAutoDropDown && !this->GetDroppedDown())
        DropDownPreservingSelection();
    const WideString text = UktControl_GetText(this);
    const int start = this->GetSelStart();
    // Typing inside the text inserts the character without completing.
    if (start + this->GetSelLength() != static_cast<int>(text.size()))
        return;
    // The search text is what stands before the selection plus the new key; the selected tail,
    // usually an earlier completion, is dropped. With "anna" shown and its last two letters
    // selected, typing "t" searches for "ant".
    const WideString searchText = text.substr(0, static_cast<size_t>(std::max(0, start))) + WideString(1, key);
    if (SelectMatch(searchText, GetAutoComplete_UniqueMatchOnly(), GetAutoComplete_PreserveDataEntryCase()))
        key = 0;
}

template <class TBase>
void TUktComboCompletion<TBase>::AutoSearchKeyPress(WideChar& key)
{
    if (!FAutoComplete)
        return;
    if (key == 8) {
        // Shortens the remembered prefix without searching again, so the selected item stays.
        if (!FSearchText.empty())
            FSearchText.pop_back();
        return;
    }
    if (key == 9) {
        if (FAutoDropDown && this->GetDroppedDown())
            this->SetDroppedDown(false);
        return;
    }
    if (key == 27)
        return;
    if (FAutoDropDown && !this->GetDroppedDown())
        this->SetDroppedDown(true);
    // The tick counter wraps; the unsigned difference still measures the pause.
    const DWORD now = static_cast<DWORD>(TimerClockMs());
    // A pause of 1250 or more starts a new prefix. Across a wrap, from 0xFFFFFF00 to 0x00000100,
    // the difference is 0x200, or 512, and the prefix is kept.
    if (static_cast<DWORD>(now - FLastSearchTick) >= 1250)
        FSearchText.clear();
    FLastSearchTick = now;
    // The prefix grows only when an item matches, so a mistyped key does not spoil the search for
    // the next one. That key stays nonzero and goes on to EditChar's remaining steps.
    if (SelectMatch(FSearchText + WideString(1, key), false, true)) {
        FSearchText += key;
        key = 0;
    }
}

template <class TBase>
bool TUktComboCompletion<TBase>::EditChar(WideChar ch)
{
    WideChar key = ch;
    if (this->IsEditable())
        AutoCompleteKeyPress(key);
    else if (this->GetStyle() == csDropDownList || this->GetStyle() == csOwnerDrawFixed || this->GetStyle() == csOwnerDrawVariable)
        AutoSearchKeyPress(key);
    // Completion and search report a used key by setting it to 0. Answering true here keeps the
    // character from being inserted as well, which would double it.
    if (key == 0)
        return true;
    // While the list is open, Enter and Escape are used up by closing it and do not reach the base
    // class.
    if ((key == 13 || key == 27) && this->GetDroppedDown()) {
        this->SetDroppedDown(false);
        return true;
    }
    return TBase::EditChar(key);
}

// The member bodies live in this source file, so other sources link against these two
// instantiations. Using the template on another base needs a further line here.
template class TUktComboCompletion<TUktWideTextControl<TComboBox>>;
template class TUktComboCompletion<TUktWideTextControl<TDBComboBox>>;

// --- list box --------------------------------------------------------------------------------------------

TUktCustomListBox::TUktCustomListBox(TComponent* owner)
    : TUktWideTextControl<TListBox>(owner), FItems(std::make_unique<TUktListBoxStrings>(this))
{
}

TUktCustomListBox::~TUktCustomListBox() = default;

// Takes over the framework's OnData slot: an 8-bit handler set earlier is replaced, and an empty
// value clears the slot. The adapter captures the list box rather than the handler, so it calls
// whatever FOnDataW holds at that moment.
void TUktCustomListBox::SetOnData(TLBGetWideDataEvent value)
{
    FOnDataW = std::move(value);
    // The framework asks its own event for what it shows; it gets the wide text through it.
    if (FOnDataW)
        OnData = [this](TWinControl* control, int index, AnsiString& data) {
            WideString text;
            FOnDataW(control, index, text);
            data = UktWideToAnsi(text);
        };
    else
        OnData = nullptr;
}

bool TUktCustomListBox::GetItemTextW(int index, WideString& text) const
{
    // Cleared first, so that a false answer leaves an empty text; ItemText relies on this and
    // ignores the answer.
    text.clear();
    if (!IsVirtual()) {
        if (index < 0 || index >= static_cast<int>(FEntries.size()))
            return false;
        text = FEntries[static_cast<size_t>(index)].Text;
        return true;
    }
    if (index < 0 || index >= GetCount())
        return false;
    auto* self = const_cast<TUktCustomListBox*>(this);
    // The wide handler comes first because OnData may be the adapter from SetOnData, and going
    // through it would lose characters the 8-bit code page lacks.
    if (FOnDataW) {
        FOnDataW(self, index, text);
        return true;
    }
    if (OnData) {
        AnsiString data;
        OnData(self, index, data);
        text = UktAnsiToWide(data);
        return true;
    }
    return false;
}

WideString TUktCustomListBox::ItemText(int index) const
{
    WideString text;
    GetItemTextW(index, text);
    return text;
}

// The wide interface is tried first because the kit's list and combo boxes are framework controls
// too and would otherwise lose characters in the 8-bit branches. A control that fits none of the
// three casts is passed over silently.
void WideListControl_AddItem(TControl* control, const WideString& item, TObject* object)
{
    if (auto* wide = dynamic_cast<IWideCustomListControl*>(control))
        wide->AddItem(item, object);
    else if (auto* list = dynamic_cast<TCustomListBox*>(control))
        list->AddItem(UktWideToAnsi(item), object);
    else if (auto* combo = dynamic_cast<TCustomComboBox*>(control))
        combo->AddItem(UktWideToAnsi(item), object);
}

// The wide items come as a separate argument because the framework type gives no access to them;
// the combo box's ItemIndex must count in that same list.
void UktComboBox_CopySelection(TCustomComboBox* combo, TUktStrings* items, TControl* destination)
{
    const int index = combo->GetItemIndex();
    if (index != -1)
        WideListControl_AddItem(destination, items->Get(index), items->GetObject(index));
}

void TUktCustomComboBox::CopySelection(TControl* destination) { UktComboBox_CopySelection(this, FItems.get(), destination); }

void TUktCustomListBox::CopySelection(TControl* destination)
{
    auto add = [destination](const WideString& text, TObject* object) {
        // Cut at the first NUL, as a window's item text would be.
        WideListControl_AddItem(destination, text.substr(0, text.find(u'\0')), object);
    };
    if (GetMultiSelect()) {
        for (int i = 0; i < FItems->GetCount(); ++i)
            if (GetSelected(i))
                add(FItems->Get(i), FItems->GetObject(i));
    } else if (GetItemIndex() != -1) {
        add(FItems->Get(GetItemIndex()), FItems->GetObject(GetItemIndex()));
    }
}

WideString TUktListBoxStrings::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        Error(ListIndexError, index);
    return FListBox->FEntries[static_cast<size_t>(index)].Text;
}

int TUktListBoxStrings::GetCount() const { return static_cast<int>(FListBox->FEntries.size()); }

void TUktListBoxStrings::Put(int index, const WideString& s)
{
    if (index < 0 || index >= GetCount())
        Error(ListIndexError, index);
    // Written straight into the entry, which leaves its object alone but bypasses the framework's
    // item list. The window must therefore be updated by hand: first the entries are pushed to the
    // view, then a repaint is asked for.
    FListBox->FEntries[static_cast<size_t>(index)].Text = s;
    FListBox->PushToView();
    FListBox->Invalidate();
}

TObject* TUktListBoxStrings::GetObject(int index) const
{
    if (index < 0 || index >= GetCount())
        Error(ListIndexError, index);
    return FListBox->FEntries[static_cast<size_t>(index)].Object;
}

// Stores the bare pointer; the object it replaces is not freed here.
void TUktListBoxStrings::PutObject(int index, TObject* object)
{
    if (index < 0 || index >= GetCount())
        Error(ListIndexError, index);
    FListBox->FEntries[static_cast<size_t>(index)].Object = object;
}

void TUktListBoxStrings::Insert(int index, const WideString& s)
{
    if (index < 0 || index > GetCount())
        Error(ListIndexError, index);
    if (FListBox->InsertEntry(index, s) < 0)
        throw EOutOfResources("Unable to insert a line");
}

void TUktListBoxStrings::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        Error(ListIndexError, index);
    // Qualified to reach the framework's item list. The list box's own GetItems returns this
    // object, and deleting through it would recurse.
    FListBox->TListBox::GetItems()->Delete(index);
}

void TUktListBoxStrings::Clear() { FListBox->TListBox::GetItems()->Clear(); }

void TUktListBoxStrings::Exchange(int index1, int index2)
{
    // Both indexes are checked before anything moves, so a bad one leaves the list unchanged.
    if (index1 < 0 || index1 >= GetCount())
        Error(ListIndexError, index1);
    if (index2 < 0 || index2 >= GetCount())
        Error(ListIndexError, index2);
    auto& entries = FListBox->FEntries;
    std::swap(entries[static_cast<size_t>(index1)], entries[static_cast<size_t>(index2)]);
    // A reference, so the assignments below change the list box's selected index itself. It
    // follows the item: if index1 was selected, index2 is afterwards.
    int& itemIndex = FListBox->FItemIndex;
    if (itemIndex == index1)
        itemIndex = index2;
    else if (itemIndex == index2)
        itemIndex = index1;
    FListBox->PushToView();
    FListBox->Invalidate();
}

void TUktListBoxStrings::Move(int curIndex, int newIndex)
{
    // Comes before the range checks, so equal indexes do nothing even when they lie outside the
    // list.
    if (curIndex == newIndex)
        return;
    if (curIndex < 0 || curIndex >= GetCount())
        Error(ListIndexError, curIndex);
    if (newIndex < 0 || newIndex >= GetCount())
        Error(ListIndexError, newIndex);
    auto& entries = FListBox->FEntries;
    auto entry = entries[static_cast<size_t>(curIndex)];
    entries.erase(entries.begin() + curIndex);
    // newIndex is the final position, counted after the removal. Moving 0 to 2 in A, B, C, D gives
    // B, C, A, D. The largest allowed newIndex equals the shortened size, which inserts at the
    // end.
    entries.insert(entries.begin() + newIndex, entry);
    int& itemIndex = FListBox->FItemIndex;
    // The selected index stays with its item. If that item moves, it takes newIndex; items between
    // the two positions shift by one. After moving 0 to 2, a selected C goes from 2 to 1; after
    // moving 3 to 1, a selected B goes from 1 to 2.
    if (itemIndex == curIndex)
        itemIndex = newIndex;
    else if (curIndex < itemIndex && itemIndex <= newIndex)
        --itemIndex;
    else if (newIndex <= itemIndex && itemIndex < curIndex)
        ++itemIndex;
    FListBox->PushToView();
    FListBox->Invalidate();
}
