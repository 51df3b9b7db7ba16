// The standard controls. State lives here; the native widget (qt/StdBackends) only shows it.
#include "framework/controls/StdCtrls.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Clipbrd.h"

#include "framework/controls/qt/StdBackends.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>

namespace {

constexpr DWORD ScrollBarHorz = 0x0000;
constexpr DWORD ScrollBarVert = 0x0001;
constexpr DWORD ButtonStylePush = 0x0000;
constexpr DWORD ButtonStyleDefPush = 0x0001;

constexpr WPARAM CommandWParam(Word code) { return static_cast<WPARAM>(code) << 16; }

bool IsLineBreak(WideChar ch) { return ch == u'\r' || ch == u'\n'; }

// Splits text into lines at CR LF, LF or CR.
std::vector<WideString> SplitLines(const WideString& text)
{
    std::vector<WideString> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i]))
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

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

bool IsWordChar(WideChar ch) { return ch > u' ' && ch != u'.' && ch != u',' && ch != u';' && ch != u':'; }

void FramedText(TCanvas* canvas, TRect rect, const WideString& text, UINT flags, bool enabled)
{
    canvas->GetBrush()->SetStyle(bsClear);
    if (enabled) {
        DrawTextW(canvas->GetHandle(), text, -1, &rect, flags);
        return;
    }
    // Disabled text: highlight one pixel down-right, then the shadow over it.
    TRect shifted = rect;
    OffsetRect(&shifted, 1, 1);
    const TColor keep = canvas->GetFont()->GetColor();
    canvas->GetFont()->SetColor(clBtnHighlight);
    DrawTextW(canvas->GetHandle(), text, -1, &shifted, flags);
    canvas->GetFont()->SetColor(clBtnShadow);
    DrawTextW(canvas->GetHandle(), text, -1, &rect, flags);
    canvas->GetFont()->SetColor(keep);
}

}  // namespace

AnsiString StripHotKey(const AnsiString& text)
{
    AnsiString result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                ++i;
            else
                continue;
        }
        result += text[i];
    }
    return result;
}

WideChar GetHotKey(const WideString& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        const WideString one = AnsiToWide(AnsiUpperCase(WideToAnsi(text.substr(i + 1, 1))));
        return one.empty() ? text[i + 1] : one[0];
    }
    return 0;
}

bool IsAccel(Word ch, const AnsiString& caption)
{
    const WideChar hot = GetHotKey(AnsiToWide(caption));
    if (hot == 0 || ch == 0)
        return false;
    const WideString one = AnsiToWide(AnsiUpperCase(WideToAnsi(WideString(1, static_cast<WideChar>(ch)))));
    return !one.empty() && one[0] == hot;
}

// --- TCustomLabel ---------------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner)
{
    FControlStyle += csOpaque;
    FControlStyle += csReplicatable;
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
    SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool value)
{
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value)
{
    if (value == FShowAccelChar)
        return;
    FShowAccelChar = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    if (value)
        FControlStyle -= csOpaque;
    else
        FControlStyle += csOpaque;
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* value)
{
    if (value == FFocusControl)
        return;
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value)
        value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

void TCustomLabel::SetAutoSize(bool value)
{
    TGraphicControl::SetAutoSize(value);
    AdjustBounds();
}

AnsiString TCustomLabel::GetLabelText() const { return GetText(); }

void TCustomLabel::DoDrawText(TRect& rect, UINT flags)
{
    // The label's own caption is drawn from its wide text (its 8-bit form may have lost characters); a
    // descendant's other label text is widened.
    const AnsiString labelText = GetLabelText();
    WideString text = labelText == GetText() ? GetWideText() : AnsiToWide(labelText);
    // An empty caption, or one that is only the accelerator mark, still measures as one line.
    if ((flags & DT_CALCRECT) != 0 && (text.empty() || (FShowAccelChar && text == u"&")))
        text += u' ';
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    if (flags & DT_CALCRECT) {
        DrawTextW(canvas->GetHandle(), text, -1, &rect, flags);
        return;
    }
    FramedText(canvas, rect, text, flags, GetEnabled());
}

void TCustomLabel::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect rect = GetClientRect();
    if (!FTransparent) {
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->FillRect(rect);
    }
    UINT flags = DT_EXPANDTABS;
    if (FWordWrap)
        flags |= DT_WORDBREAK;
    if (FAlignment == taCenter)
        flags |= DT_CENTER;
    else if (FAlignment == taRightJustify)
        flags |= DT_RIGHT;
    if (FLayout != tlTop) {
        TRect measured = rect;
        DoDrawText(measured, flags | DT_CALCRECT);
        const int offset = rect.Height() - measured.Height();
        rect.Top += FLayout == tlBottom ? offset : offset / 2;
    }
    DoDrawText(rect, flags);
}

void TCustomLabel::AdjustBounds()
{
    if (ComponentState().Contains(csLoading) || !GetAutoSize())
        return;
    TRect rect = GetClientRect();
    UINT flags = DT_CALCRECT | DT_EXPANDTABS;
    if (FWordWrap)
        flags |= DT_WORDBREAK;
    else
        rect.Right = rect.Left + 32767;
    DoDrawText(rect, flags);
    int left = GetLeft();
    if (FAlignment == taRightJustify)
        left += GetWidth() - rect.Width();
    else if (FAlignment == taCenter)
        left += (GetWidth() - rect.Width()) / 2;
    SetBounds(left, GetTop(), rect.Width(), rect.Height());
}

void TCustomLabel::CMTextChanged(TMessage& message)
{
    Invalidate();
    AdjustBounds();
    TGraphicControl::CMTextChanged(message);
}

void TCustomLabel::CMFontChanged(TMessage& message)
{
    TGraphicControl::CMFontChanged(message);
    AdjustBounds();
}

void TCustomLabel::Dispatch(TMessage& message)
{
    if (message.Msg == CM_DIALOGCHAR) {
        CMDialogChar(message);
        return;
    }
    TGraphicControl::Dispatch(message);
}

void TCustomLabel::CMDialogChar(TMessage& message)
{
    if (FFocusControl && GetEnabled() && FShowAccelChar && IsAccel(static_cast<Word>(message.WParam), GetText()) &&
        FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        message.Result = 1;
    }
}

// --- TCustomStaticText ----------------------------------------------------------------------------

TCustomStaticText::TCustomStaticText(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle += csOpaque;
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
    SetAutoSize(true);
}

void TCustomStaticText::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TCustomStaticText::SetBorderStyle(TStaticBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    AdjustBounds();
    Invalidate();
}

void TCustomStaticText::SetShowAccelChar(bool value)
{
    if (value == FShowAccelChar)
        return;
    FShowAccelChar = value;
    AdjustBounds();
    Invalidate();
}

void TCustomStaticText::SetFocusControl(TWinControl* value)
{
    if (value == FFocusControl)
        return;
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value)
        value->FreeNotification(this);
}

void TCustomStaticText::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

void TCustomStaticText::SetAutoSize(bool value)
{
    TCustomControl::SetAutoSize(value);
    AdjustBounds();
}

void TCustomStaticText::AdjustBounds()
{
    if (ComponentState().Contains(csLoading) || !GetAutoSize())
        return;
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    WideString text = GetWideText();
    if (text.empty())
        text = u" ";
    TRect rect(0, 0, 32767, 0);
    DrawTextW(canvas->GetHandle(), text, -1, &rect, DT_CALCRECT | DT_EXPANDTABS | (FShowAccelChar ? 0 : DT_NOPREFIX));
    // The border takes two pixels a side (one for a single line and one of spacing).
    const int border = FBorderStyle == sbsNone ? 0 : 4;
    SetBounds(GetLeft(), GetTop(), rect.Width() + border, rect.Height() + border);
}

void TCustomStaticText::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect rect = GetClientRect();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
    if (FBorderStyle == sbsSingle) {
        Frame3D(canvas, rect, clWindowFrame, clWindowFrame, 1);
    } else if (FBorderStyle == sbsSunken) {
        Frame3D(canvas, rect, clBtnShadow, clBtnHighlight, 1);
    }
    if (FBorderStyle != sbsNone)
        InflateRect(&rect, -1, -1);
    UINT flags = DT_EXPANDTABS | (FShowAccelChar ? 0 : DT_NOPREFIX);
    if (FAlignment == taCenter)
        flags |= DT_CENTER;
    else if (FAlignment == taRightJustify)
        flags |= DT_RIGHT;
    canvas->SetFont(GetFont());
    FramedText(canvas, rect, GetWideText(), flags, GetEnabled());
}

void TCustomStaticText::CMTextChanged(TMessage& message)
{
    AdjustBounds();
    Invalidate();
    TCustomControl::CMTextChanged(message);
}

void TCustomStaticText::CMFontChanged(TMessage& message)
{
    TCustomControl::CMFontChanged(message);
    AdjustBounds();
}

void TCustomStaticText::Dispatch(TMessage& message)
{
    if (message.Msg == CM_DIALOGCHAR) {
        if (FFocusControl && GetEnabled() && FShowAccelChar && IsAccel(static_cast<Word>(message.WParam), GetText()) &&
            FFocusControl->CanFocus()) {
            FFocusControl->SetFocus();
            message.Result = 1;
        }
        return;
    }
    TCustomControl::Dispatch(message);
}

// --- TTextEditControl -----------------------------------------------------------------------------

TTextEditControl::TTextEditControl(TComponent* owner) : TWinControl(owner)
{
    FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
}

TTextEditControl::~TTextEditControl() = default;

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
    SetSelection(start, std::clamp(start + value, 0, length));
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
    FUndoText = FText;
    FUndoAnchor = FAnchor;
    FUndoCaret = FCaret;
    FUndoValid = true;
    const WideString text = ApplyCharCase(value);
    FText.replace(static_cast<size_t>(start), static_cast<size_t>(GetSelLength()), text);
    FKnownText = FText;
    FAnchor = FCaret = start + static_cast<int>(text.size());
    FModified = true;
    PushToView();
    SendChange();
}

void TTextEditControl::SetSelText(const AnsiString& value) { SetSelTextW(AnsiToWide(value)); }

void TTextEditControl::SelectAll() { SetSelection(0, static_cast<int>(FText.size())); }

void TTextEditControl::ClearSelection()
{
    if (GetSelLength() > 0)
        SetSelTextW(WideString());
}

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
        text.erase(cut, text.end());
    } else {
        text = NormalizeBreaks(text);
    }
    ReplaceSelection(text, true);
}

void TTextEditControl::Undo()
{
    if (!FUndoValid)
        return;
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
    if (converted != FText)
        SetWideText(converted);
}

void TTextEditControl::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    RecreateWnd();
}

WideString TTextEditControl::GetDisplayText() const
{
    if (FPasswordChar != 0)
        return WideString(FText.size(), FPasswordChar);
    return FText;
}

WideString TTextEditControl::ApplyCharCase(const WideString& text) const
{
    switch (FCharCase) {
    case ecUpperCase: return AnsiToWide(AnsiUpperCase(WideToAnsi(text)));
    case ecLowerCase: return AnsiToWide(AnsiLowerCase(WideToAnsi(text)));
    default: return text;
    }
}

void TTextEditControl::SetSelection(int anchor, int caret)
{
    const int length = static_cast<int>(FText.size());
    anchor = std::clamp(anchor, 0, length);
    caret = std::clamp(caret, 0, length);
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
    FView->ShowSelection(GetSelStart(), shown ? GetSelLength() : 0);
}

void TTextEditControl::SetHideSelection(bool value)
{
    if (value == FHideSelection)
        return;
    FHideSelection = value;
    ShowSelectionOnView();
}

bool TTextEditControl::ReplaceSelection(const WideString& typed, bool canUndo)
{
    if (FReadOnly)
        return false;
    WideString text = ApplyCharCase(typed);
    const int start = GetSelStart();
    const int selLength = GetSelLength();
    if (FMaxLength > 0) {
        const int room = FMaxLength - (static_cast<int>(FText.size()) - selLength);
        if (room < static_cast<int>(text.size())) {
            text.resize(static_cast<size_t>(std::max(0, room)));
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
    FAnchor = FCaret = start + static_cast<int>(text.size());
    FModified = true;
    PushToView();
    SendChange();
    return true;
}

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

bool TTextEditControl::EditKeyDown(Word key, TShiftState shift)
{
    const int length = static_cast<int>(FText.size());
    const bool extend = shift.Contains(ssShift);
    const bool word = shift.Contains(ssCtrl);
    auto moveTo = [&](int caret) { SetSelection(extend ? FAnchor : caret, caret); };
    switch (key) {
    case VK_LEFT: {
        if (!extend && GetSelLength() > 0) {
            SetSelection(GetSelStart(), GetSelStart());
            return true;
        }
        int caret = FCaret;
        if (caret > 0) {
            --caret;
            if (caret > 0 && FText[static_cast<size_t>(caret)] == u'\n' && FText[static_cast<size_t>(caret - 1)] == u'\r')
                --caret;
            if (word) {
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
            if (FText[static_cast<size_t>(caret)] == u'\r' && caret + 1 < length && FText[static_cast<size_t>(caret + 1)] == u'\n')
                ++caret;
            ++caret;
            if (word) {
                while (caret < length && IsWordChar(FText[static_cast<size_t>(caret)]))
                    ++caret;
                while (caret < length && !IsWordChar(FText[static_cast<size_t>(caret)]))
                    ++caret;
            }
        }
        moveTo(caret);
        return true;
    }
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
            int end = FCaret + 1;
            if (FText[static_cast<size_t>(FCaret)] == u'\r' && end < length && FText[static_cast<size_t>(end)] == u'\n')
                ++end;
            FAnchor = end;
        }
        ReplaceSelection(WideString(), true);
        return true;
    }
    case VK_INSERT:
        if (shift.Contains(ssCtrl))
            Perform(WM_COPY);
        else if (shift.Contains(ssShift))
            Perform(WM_PASTE);
        return shift.Contains(ssCtrl) || shift.Contains(ssShift);
    default: return false;
    }
}

bool TTextEditControl::EditChar(WideChar ch)
{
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
            int start = FCaret - 1;
            if (start > 0 && FText[static_cast<size_t>(start)] == u'\n' && FText[static_cast<size_t>(start - 1)] == u'\r')
                --start;
            FAnchor = start;
        }
        ReplaceSelection(WideString(), true);
        return true;
    }
    default: break;
    }
    if (ch < u' ' || ch == 127)
        return false;
    if (FReadOnly) {
        MessageBeep(0);
        return true;
    }
    ReplaceSelection(WideString(1, ch), true);
    return true;
}

void TTextEditControl::PushToView()
{
    if (!FView)
        return;
    FView->ShowText(GetDisplayText());
    ShowSelectionOnView();
}

void TTextEditControl::SendChange()
{
    Perform(CN_COMMAND, CommandWParam(EN_CHANGE), static_cast<LPARAM>(HandleAllocated() ? GetHandle() : 0));
}

void TTextEditControl::Change()
{
    if (OnChange)
        OnChange(this);
}

void TTextEditControl::CNCommand(TMessage& message)
{
    if (message.WParamHi() == EN_CHANGE && !ComponentState().Contains(csLoading))
        Change();
}

void TTextEditControl::NativeTextEdited(const WideString& text)
{
    if (text == FText || FReadOnly)
        return;
    FUndoText = FText;
    FUndoAnchor = FAnchor;
    FUndoCaret = FCaret;
    FUndoValid = true;
    FText = FMaxLength > 0 && static_cast<int>(text.size()) > FMaxLength ? text.substr(0, static_cast<size_t>(FMaxLength)) : text;
    FText = ApplyCharCase(FText);
    FKnownText = FText;
    FAnchor = FCaret = static_cast<int>(FText.size());
    FModified = true;
    PushToView();
    SendChange();
}

void TTextEditControl::NativeInput(TNativeInput& input)
{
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
    const TNativeKind kind = !(params.Style & ES_MULTILINE) ? nkLineEdit : IsRichText() ? nkRichEdit : nkMemo;
    AttachBackend(CreateStdNativeWindow(this, kind, FView, input));
    FView->ShowReadOnly(FReadOnly);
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
    FView = nullptr;
    TWinControl::DestroyWindowHandle();
}

void TTextEditControl::Dispatch(TMessage& message)
{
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
        SetSelection(start, end);
        break;
    }
    case EM_REPLACESEL: {
        const char* text = reinterpret_cast<const char*>(message.LParam);
        const WideString wide = AnsiToWide(text ? AnsiString(text) : AnsiString());
        const bool keepReadOnly = FReadOnly;
        FReadOnly = false;   // EM_REPLACESEL writes into a read-only edit too
        ReplaceSelection(wide, message.WParam != 0);
        FReadOnly = keepReadOnly;
        break;
    }
    case EM_GETRECT:
        if (message.LParam)
            *reinterpret_cast<TRect*>(message.LParam) = FHasFormatRect ? FFormatRect : GetClientRect();
        break;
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
    case EM_GETLIMITTEXT: message.Result = FMaxLength > 0 ? FMaxLength : 0x7FFFFFFE; break;
    case EM_SETPASSWORDCHAR: SetPasswordChar(static_cast<WideChar>(message.WParam)); break;
    case EM_GETPASSWORDCHAR: message.Result = FPasswordChar; break;
    case EM_SETREADONLY: SetReadOnly(message.WParam != 0); message.Result = 1; break;
    case EM_CANUNDO: message.Result = FUndoValid ? 1 : 0; break;
    case EM_UNDO:
    case WM_UNDO: message.Result = FUndoValid ? 1 : 0; Undo(); break;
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
        const Word size = *reinterpret_cast<Word*>(buffer);
        const AnsiString line = WideToAnsi(FText.substr(static_cast<size_t>(start), static_cast<size_t>(LineEnd(start) - start)));
        const int count = std::min<int>(size, static_cast<int>(line.size()));
        std::copy_n(line.data(), count, buffer);
        message.Result = count;
        break;
    }
    case EM_CHARFROMPOS: {
        const int x = static_cast<SmallInt>(message.LParamLo()), y = static_cast<SmallInt>(message.LParamHi());
        const int index = FView ? FView->CharFromPos({x, y}) : -1;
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
    if (FAutoSelect && !IsMultiLine() && !GetKeyState(VK_LBUTTON))
        SelectAll();
    TWinControl::CMEnter(message);
}

void TTextEditControl::WMSetFocus(TWMSetFocus& message)
{
    TWinControl::WMSetFocus(message);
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
        const int height = measure.GetCanvas()->TextHeight(WideString(u"Wg")) + (FBorderStyle == bsSingle ? 8 : 2);
        SetHeight(height);
    }
}

void TTextEditControl::WMLButtonDown(TWMMouse& message)
{
    if (FView) {
        const int index = FView->CharFromPos({message.XPos(), message.YPos()});
        if (index >= 0) {
            const bool extend = GetShiftState().Contains(ssShift);
            SetSelection(extend ? FAnchor : index, index);
            FMouseSelecting = true;
        }
    }
    if (CanFocus() && !Focused())
        SetFocus();
    TWinControl::WMLButtonDown(message);
}

void TTextEditControl::WMMouseMove(TWMMouse& message)
{
    if (FMouseSelecting) {
        if (!(message.Keys() & MK_LBUTTON))
            FMouseSelecting = false;
        else if (FView)
            if (const int index = FView->CharFromPos({message.XPos(), message.YPos()}); index >= 0)
                SetSelection(FAnchor, index);
    }
    TWinControl::WMMouseMove(message);
}

// --- TMemoStrings ---------------------------------------------------------------------------------

std::vector<WideString> TMemoStrings::Lines() const
{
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
        if (i + 1 < lines.size() || finalBreak)
            text += u"\r\n";
    }
    FMemo->SetSelection(0, static_cast<int>(FMemo->FText.size()));
    const bool readOnly = FMemo->FReadOnly;
    FMemo->FReadOnly = false;
    if (text.empty() && FMemo->FText.empty()) {
        FMemo->FReadOnly = readOnly;
        return;
    }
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
    FMemo->SetSelection(start, start + static_cast<int>(lines[static_cast<size_t>(index)].size()));
    FMemo->SetSelTextW(AnsiToWide(s));
    FMemo->FReadOnly = readOnly;
}

AnsiString TMemoStrings::GetTextStr() const { return FMemo->GetText(); }

void TMemoStrings::SetTextStr(const AnsiString& text)
{
    const WideString normalized = NormalizeBreaks(AnsiToWide(text));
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
    auto* self = const_cast<TCustomMemo*>(this);
    const int line = static_cast<int>(self->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(FCaret), 0));
    const int start = static_cast<int>(self->Perform(EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    return {FCaret - start, line};
}

void TCustomMemo::SetCaretPos(const TPoint& value)
{
    int start = static_cast<int>(Perform(EM_LINEINDEX, static_cast<WPARAM>(std::max(0, value.Y)), 0));
    if (start < 0)
        start = static_cast<int>(GetWideText().size());
    const int position = std::min(start + std::max(0, value.X), LineEnd(start));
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
        if (line < 0 || line >= lineCount)
            return true;
        int start = static_cast<int>(Perform(EM_LINEINDEX, static_cast<WPARAM>(line), 0));
        const int position = std::min(start + caret.X, LineEnd(start));
        SetSelection(shift.Contains(ssShift) ? FAnchor : position, position);
        return true;
    }
    if (key == VK_RETURN && !FWantReturns && !shift.Contains(ssCtrl))
        return false;
    return TCustomEdit::EditKeyDown(key, shift);
}

bool TCustomMemo::EditChar(WideChar ch)
{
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
        if (!FWantTabs || GetReadOnly())
            return FWantTabs;
        ReplaceSelection(u"\t", true);
        return true;
    }
    return TCustomEdit::EditChar(ch);
}

// --- TButtonControl -------------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner)
{
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
    SetTabStop(true);
    SetColor(clBtnFace);
}

TButtonControl::~TButtonControl() = default;

std::unique_ptr<TControlActionLink> TButtonControl::CreateActionLink()
{
    return std::make_unique<TButtonActionLink>(this);
}

void TButtonControl::CreateNative(int kind)
{
    TNativeInput input;
    AttachBackend(CreateStdNativeWindow(this, static_cast<TNativeKind>(kind), FView, input));
    FView->ShowText(GetWideText());
    PushToView();
}

void TButtonControl::DestroyWindowHandle()
{
    FView = nullptr;
    TWinControl::DestroyWindowHandle();
}

void TButtonControl::CMTextChanged(TMessage& message)
{
    if (FView)
        FView->ShowText(GetWideText());
    TWinControl::CMTextChanged(message);
}

void TButtonControl::WMLButtonDown(TWMMouse& message)
{
    if (CanFocus() && !Focused())
        SetFocus();
    FPressed = true;
    FInside = true;
    SetMouseCapture(true);
    if (FView)
        FView->ShowDown(true);
    TWinControl::WMLButtonDown(message);
}

void TButtonControl::WMMouseMove(TWMMouse& message)
{
    if (FPressed) {
        const bool inside = PtInRect(GetClientRect(), TPoint{message.XPos(), message.YPos()});
        if (inside != FInside) {
            FInside = inside;
            if (FView)
                FView->ShowDown(inside);
        }
    }
    TWinControl::WMMouseMove(message);
}

void TButtonControl::WMLButtonUp(TWMMouse& message)
{
    const bool click = FPressed && PtInRect(GetClientRect(), TPoint{message.XPos(), message.YPos()});
    FPressed = false;
    FInside = false;
    SetMouseCapture(false);
    if (FView)
        FView->ShowDown(false);
    TWinControl::WMLButtonUp(message);
    if (click)
        ButtonClicked();
}

void TButtonControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_DIALOGCHAR: { TWMKey m(message); CMDialogChar(m); return; }
    case BM_CLICK:
        ButtonClicked();
        return;
    default: TWinControl::Dispatch(message); return;
    }
}

void TButtonControl::CMDialogChar(TWMKey& message)
{
    if (IsAccel(message.CharCode(), GetText()) && CanFocus()) {
        ButtonClicked();
        message.Result() = 1;
    }
}

// --- TCustomButton --------------------------------------------------------------------------------

TCustomButton::TCustomButton(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 75, 25);
}

void TCustomButton::SetDefault(bool value)
{
    if (value == FDefault)
        return;
    FDefault = value;
    // The default button is the active one while no other button has the focus.
    TWinControl* focused = GetFocus() ? FindControl(GetFocus()) : nullptr;
    if (!dynamic_cast<TCustomButton*>(focused))
        FActive = value;
    PushToView();
}

void TCustomButton::PushToView()
{
    if (FView)
        FView->ShowDefault(FActive);
}

void TCustomButton::CreateParams(TCreateParams& params)
{
    TButtonControl::CreateParams(params);
    params.Style |= FDefault ? ButtonStyleDefPush : ButtonStylePush;
}

void TCustomButton::CreateWindowHandle(const TCreateParams&) { CreateNative(nkPushButton); }

void TCustomButton::Click()
{
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm())
            form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TCustomButton::Dispatch(TMessage& message)
{
    if (message.Msg == CN_COMMAND) {
        if (message.WParamHi() == BN_CLICKED)
            Click();
        return;
    }
    TButtonControl::Dispatch(message);
}

void TCustomButton::WMGetDlgCode(TMessage& message)
{
    message.Result = DLGC_BUTTON | (FActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TCustomButton::WMKeyDown(TWMKey& message)
{
    if (message.CharCode() == VK_SPACE) {
        FSpaceDown = true;
        if (FView)
            FView->ShowDown(true);
    }
    TButtonControl::WMKeyDown(message);
}

void TCustomButton::WMKeyUp(TWMKey& message)
{
    const bool click = message.CharCode() == VK_SPACE && FSpaceDown;
    if (message.CharCode() == VK_SPACE) {
        FSpaceDown = false;
        if (FView)
            FView->ShowDown(false);
    }
    TButtonControl::WMKeyUp(message);
    if (click)
        ButtonClicked();
}

void TCustomButton::CMDialogKey(TWMKey& message)
{
    const Word key = message.CharCode();
    if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) && (GetKeyState(VK_MENU) >= 0) &&
        CanFocus()) {
        ButtonClicked();
        message.Result() = 1;
        return;
    }
    TButtonControl::CMDialogKey(message);
}

void TCustomButton::CMFocusChanged(TMessage& message)
{
    // Enter goes to the focused button when a button has the focus, else to the default button.
    auto* sender = reinterpret_cast<TWinControl*>(message.LParam);
    const bool active = dynamic_cast<TCustomButton*>(sender) ? sender == this : FDefault;
    if (active != FActive) {
        FActive = active;
        PushToView();
    }
    TButtonControl::CMFocusChanged(message);
}

// --- TCustomCheckBox ------------------------------------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 97, 17);
}

void TCustomCheckBox::SetState(TCheckBoxState value)
{
    if (value == FState)
        return;
    FState = value;
    PushToView();
    if (!ComponentState().Contains(csLoading))
        Click();
}

void TCustomCheckBox::SetAlignment(TLeftRight value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    RecreateWnd();
}

void TCustomCheckBox::PushToView()
{
    if (FView)
        FView->ShowChecked(FState == cbChecked ? BST_CHECKED : FState == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED);
}

void TCustomCheckBox::CreateWindowHandle(const TCreateParams&) { CreateNative(nkCheckBox); }

void TCustomCheckBox::Toggle()
{
    switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::WMKeyDown(TWMKey& message)
{
    if (message.CharCode() == VK_SPACE)
        FSpaceDown = true;
    TButtonControl::WMKeyDown(message);
}

void TCustomCheckBox::WMKeyUp(TWMKey& message)
{
    const bool toggle = message.CharCode() == VK_SPACE && FSpaceDown;
    if (message.CharCode() == VK_SPACE)
        FSpaceDown = false;
    TButtonControl::WMKeyUp(message);
    if (toggle)
        Toggle();
}

void TCustomCheckBox::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case BM_GETCHECK:
        message.Result = FState == cbChecked ? BST_CHECKED : FState == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
        return;
    case BM_SETCHECK: {
        const int check = static_cast<int>(message.WParam);
        const TCheckBoxState state = check == BST_CHECKED ? cbChecked : check == BST_INDETERMINATE ? cbGrayed : cbUnchecked;
        // BM_SETCHECK changes the look only; it does not click.
        FState = state;
        PushToView();
        return;
    }
    default: TButtonControl::Dispatch(message); return;
    }
}

void TCustomCheckBox::CMDialogChar(TWMKey& message)
{
    if (IsAccel(message.CharCode(), GetText()) && CanFocus()) {
        SetFocus();
        if (Focused())
            Toggle();
        message.Result() = 1;
    }
}

// --- TRadioButton ---------------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    FChecked = value;
    SetTabStop(value);
    PushToView();
    if (value) {
        // One checked button per parent: the others of the group go out.
        if (TWinControl* parent = GetParent())
            for (int i = 0; i < parent->GetControlCount(); ++i)
                if (auto* sibling = dynamic_cast<TRadioButton*>(parent->GetControl(i)); sibling && sibling != this)
                    sibling->SetChecked(false);
        if (!ComponentState().Contains(csLoading))
            Click();
    }
}

void TRadioButton::SetAlignment(TLeftRight value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    RecreateWnd();
}

void TRadioButton::PushToView()
{
    if (FView)
        FView->ShowChecked(FChecked ? BST_CHECKED : BST_UNCHECKED);
}

void TRadioButton::CreateWindowHandle(const TCreateParams&) { CreateNative(nkRadioButton); }

void TRadioButton::ButtonClicked()
{
    if (FChecked)
        Click();   // a click on the checked button still reports itself
    else
        SetChecked(true);
}

void TRadioButton::WMKeyDown(TWMKey& message)
{
    if (message.CharCode() == VK_SPACE)
        ButtonClicked();
    TButtonControl::WMKeyDown(message);
}

void TRadioButton::WMSetFocus(TWMSetFocus& message)
{
    TButtonControl::WMSetFocus(message);
    // Arrow keys move the focus through the group and check the button they reach.
    if (!FPressed && (GetKeyState(VK_LEFT) < 0 || GetKeyState(VK_RIGHT) < 0 || GetKeyState(VK_UP) < 0 ||
                      GetKeyState(VK_DOWN) < 0))
        SetChecked(true);
}

void TRadioButton::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case BM_GETCHECK: message.Result = FChecked ? BST_CHECKED : BST_UNCHECKED; return;
    case BM_SETCHECK:
        FChecked = message.WParam == BST_CHECKED;
        PushToView();
        return;
    default: TButtonControl::Dispatch(message); return;
    }
}

void TRadioButton::CMDialogChar(TWMKey& message)
{
    if (IsAccel(message.CharCode(), GetText()) && CanFocus()) {
        SetFocus();
        if (Focused())
            SetChecked(true);
        message.Result() = 1;
    }
}

// --- TCustomGroupBox ------------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                                  csReplicatable, csParentBackground};
    SetBounds(0, 0, 185, 105);
    SetColor(clBtnFace);
}

void TCustomGroupBox::AdjustClientRect(TRect& rect)
{
    TCustomControl::AdjustClientRect(rect);
    GetCanvas()->SetFont(GetFont());
    rect.Top += GetCanvas()->TextHeight(WideString(u"0"));
    InflateRect(&rect, -1, -1);
    if (GetCtl3D())
        InflateRect(&rect, -1, -1);
}

void TCustomGroupBox::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    const int textHeight = canvas->TextHeight(WideString(u"0"));
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(GetClientRect());
    TRect frame(0, textHeight / 2 - 1, GetWidth(), GetHeight());
    Frame3D(canvas, frame, clBtnShadow, clBtnHighlight, 1);
    Frame3D(canvas, frame, clBtnHighlight, clBtnShadow, 1);
    if (!GetWideText().empty()) {
        TRect textRect(0, 0, 0, 0);
        DrawTextW(canvas->GetHandle(), GetWideText(), -1, &textRect, DT_CALCRECT | DT_SINGLELINE);
        OffsetRect(&textRect, 8, 0);
        // The caption's background covers the frame line behind it.
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->FillRect(textRect);
        FramedText(canvas, textRect, GetWideText(), DT_SINGLELINE, GetEnabled());
    }
}

void TCustomGroupBox::CMTextChanged(TMessage& message)
{
    Invalidate();
    Realign();
    TCustomControl::CMTextChanged(message);
}

void TCustomGroupBox::CMFontChanged(TMessage& message)
{
    TCustomControl::CMFontChanged(message);
    Realign();
}

void TCustomGroupBox::Dispatch(TMessage& message)
{
    if (message.Msg == CM_DIALOGCHAR) {
        if (IsAccel(static_cast<Word>(message.WParam), GetText()) && CanFocus()) {
            SelectFirst();
            message.Result = 1;
            return;
        }
    }
    TCustomControl::Dispatch(message);
}

// --- list items -----------------------------------------------------------------------------------

namespace {
enum TItemsMsg { imAdd, imInsert, imDelete, imReset, imGetText, imGetTextLen, imGetCount, imGetData, imSetData,
                 imFindExact, imGetCurSel, imSetCurSel };
}  // namespace

AnsiString TListControlItems::Get(int index) const
{
    const auto length = FControl->Perform(Msg(imGetTextLen), static_cast<WPARAM>(index), 0);
    if (length < 0) {
        // A list box reports a bad index; a combo box reads it as an empty text.
        if (dynamic_cast<TCustomListBox*>(FControl))
            throw EListError(Format("List index out of bounds (%d)", {index}));
        return AnsiString();
    }
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const auto copied = FControl->Perform(Msg(imGetText), static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(std::max<LRESULT>(0, copied)));
    return buffer;
}

int TListControlItems::GetCount() const { return static_cast<int>(FControl->Perform(Msg(imGetCount))); }

void TListControlItems::Clear() { FControl->Perform(Msg(imReset)); }

void TListControlItems::Delete(int index) { FControl->Perform(Msg(imDelete), static_cast<WPARAM>(index), 0); }

void TListControlItems::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TListControlItems::InsertObject(int index, const AnsiString& s, TObject* object)
{
    const auto result = FControl->Perform(Msg(imInsert), static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
    if (result < 0)
        throw EOutOfResources("Unable to insert a line");
    if (object)
        PutObject(static_cast<int>(result), object);
}

int TListControlItems::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TListControlItems::AddObject(const AnsiString& s, TObject* object)
{
    const auto result = FControl->Perform(Msg(imAdd), 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (result < 0)
        throw EOutOfResources("Unable to insert a line");
    if (object)
        PutObject(static_cast<int>(result), object);
    return static_cast<int>(result);
}

void TListControlItems::Put(int index, const AnsiString& s)
{
    // The object and the selection stay with the position.
    const int selected = static_cast<int>(FControl->Perform(Msg(imGetCurSel)));
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
    if (selected == index)
        FControl->Perform(Msg(imSetCurSel), static_cast<WPARAM>(index), 0);
}

TObject* TListControlItems::GetObject(int index) const
{
    const auto data = FControl->Perform(Msg(imGetData), static_cast<WPARAM>(index), 0);
    if (data == -1) {
        if (index < 0 || index >= GetCount())
            throw EListError(Format("List index out of bounds (%d)", {index}));
    }
    return reinterpret_cast<TObject*>(data == -1 ? 0 : data);
}

void TListControlItems::PutObject(int index, TObject* object)
{
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    FControl->Perform(Msg(imSetData), static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
}

void TListControlItems::Exchange(int index1, int index2)
{
    if (index1 == index2)
        return;
    const int count = GetCount();
    if (index1 < 0 || index1 >= count)
        throw EListError(Format("List index out of bounds (%d)", {index1}));
    if (index2 < 0 || index2 >= count)
        throw EListError(Format("List index out of bounds (%d)", {index2}));
    // The selection moves with the item.
    const int selected = static_cast<int>(FControl->Perform(Msg(imGetCurSel)));
    const AnsiString text1 = Get(index1), text2 = Get(index2);
    TObject* object1 = GetObject(index1);
    TObject* object2 = GetObject(index2);
    BeginUpdate();
    Delete(index1);
    InsertObject(index1, text2, object2);
    Delete(index2);
    InsertObject(index2, text1, object1);
    EndUpdate();
    if (selected == index1)
        FControl->Perform(Msg(imSetCurSel), static_cast<WPARAM>(index2), 0);
    else if (selected == index2)
        FControl->Perform(Msg(imSetCurSel), static_cast<WPARAM>(index1), 0);
}

void TListControlItems::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    const int count = GetCount();
    if (curIndex < 0 || curIndex >= count)
        throw EListError(Format("List index out of bounds (%d)", {curIndex}));
    if (newIndex < 0 || newIndex >= count)
        throw EListError(Format("List index out of bounds (%d)", {newIndex}));
    const AnsiString text = Get(curIndex);
    TObject* object = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, text, object);
}

int TListControlItems::IndexOf(const AnsiString& s) const
{
    const auto found = FControl->Perform(Msg(imFindExact), static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str()));
    return found < 0 ? -1 : static_cast<int>(found);
}

TListBoxStrings::TListBoxStrings(TCustomListBox* listBox) : TListControlItems(listBox) {}

Cardinal TListBoxStrings::Msg(int what) const
{
    static constexpr Cardinal messages[] = {LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                            LB_GETTEXT, LB_GETTEXTLEN, LB_GETCOUNT, LB_GETITEMDATA, LB_SETITEMDATA,
                                            LB_FINDSTRINGEXACT, LB_GETCURSEL, LB_SETCURSEL};
    return messages[what];
}

TComboBoxStrings::TComboBoxStrings(TCustomComboBox* comboBox) : TListControlItems(comboBox) {}

Cardinal TComboBoxStrings::Msg(int what) const
{
    static constexpr Cardinal messages[] = {CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                            CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETCOUNT, CB_GETITEMDATA, CB_SETITEMDATA,
                                            CB_FINDSTRINGEXACT, CB_GETCURSEL, CB_SETCURSEL};
    return messages[what];
}

namespace {

// Case-insensitive search from after start, wrapping; prefix or whole text.
template <typename TEntries>
int FindEntry(const TEntries& entries, int start, const WideString& text, bool exact)
{
    const int count = static_cast<int>(entries.size());
    if (count == 0)
        return -1;
    const AnsiString wanted = AnsiUpperCase(WideToAnsi(text));
    if (start < -1 || start >= count)
        start = -1;
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        const AnsiString item = AnsiUpperCase(WideToAnsi(entries[static_cast<size_t>(index)].Text));
        if (exact ? item == wanted : item.compare(0, wanted.size(), wanted) == 0)
            return index;
    }
    return -1;
}

WideString MessageText(LPARAM lParam)
{
    const char* text = reinterpret_cast<const char*>(lParam);
    return AnsiToWide(text ? AnsiString(text) : AnsiString());
}

LRESULT CopyOut(const WideString& text, LPARAM buffer)
{
    const AnsiString ansi = WideToAnsi(text);
    if (buffer) {
        char* out = reinterpret_cast<char*>(buffer);
        std::copy(ansi.begin(), ansi.end(), out);
        out[ansi.size()] = '\0';
    }
    return static_cast<LRESULT>(ansi.size());
}

int DefaultItemHeight(TFont* font)
{
    TBitmap measure;
    measure.GetCanvas()->SetFont(font);
    return measure.GetCanvas()->TextHeight(WideString(u"Wg")) + 2;
}

}  // namespace

// --- TCustomListBox -------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), FItems(std::make_unique<TListBoxStrings>(this)), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    FScrollBarMouse.Layout = [this](int) { return ScrollBarLayout(); };
    FScrollBarMouse.OnStep = [this](int, TScrollBarPart part) { ScrollStep(part); };
    FScrollBarMouse.OnThumb = [this](int, int position, bool) { SetTopIndex(position); };
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::SetItems(TStrings* value) { FItems->Assign(value); }

int TCustomListBox::GetItemIndex() const
{
    return static_cast<int>(const_cast<TCustomListBox*>(this)->Perform(FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL));
}

void TCustomListBox::SetItemIndex(int value)
{
    if (GetItemIndex() == value)
        return;
    if (FMultiSelect)
        Perform(LB_SETCARETINDEX, static_cast<WPARAM>(value), 0);
    else
        Perform(LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

bool TCustomListBox::GetSelected(int index) const
{
    const auto result = const_cast<TCustomListBox*>(this)->Perform(LB_GETSEL, static_cast<WPARAM>(index), 0);
    if (result < 0)
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return result != 0;
}

void TCustomListBox::SetSelected(int index, bool value)
{
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    if (FMultiSelect)
        Perform(LB_SETSEL, value ? 1 : 0, index);
    else if (value)
        SetItemIndex(index);
    else if (FItemIndex == index)
        SetItemIndex(-1);
}

int TCustomListBox::GetSelCount() const
{
    return static_cast<int>(const_cast<TCustomListBox*>(this)->Perform(LB_GETSELCOUNT));
}

void TCustomListBox::SetMultiSelect(bool value)
{
    if (value == FMultiSelect)
        return;
    FMultiSelect = value;
    for (TEntry& entry : FEntries)
        entry.Selected = false;
    if (!value)
        FItemIndex = -1;
    PushToView();
}

void TCustomListBox::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    FSorted = value;
    if (!value)
        return;
    const WideString current = FItemIndex >= 0 && FItemIndex < GetCount() ? FEntries[static_cast<size_t>(FItemIndex)].Text : WideString();
    std::stable_sort(FEntries.begin(), FEntries.end(), [](const TEntry& a, const TEntry& b) {
        return AnsiCompareText(WideToAnsi(a.Text), WideToAnsi(b.Text)) < 0;
    });
    if (FItemIndex >= 0)
        FItemIndex = FindEntry(FEntries, -1, current, true);
    PushToView();
}

void TCustomListBox::SetStyle(TListBoxStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    RecreateWnd();
}

int TCustomListBox::GetItemHeight() const { return FItemHeight > 0 ? FItemHeight : DefaultItemHeight(GetFont()); }

void TCustomListBox::SetItemHeight(int value)
{
    if (value <= 0 || value == FItemHeight)
        return;
    FItemHeight = value;
    if (FView)
        FView->ShowItemHeight(value);
    Invalidate();
}

void TCustomListBox::SetTopIndex(int value)
{
    value = std::clamp(value, 0, std::max(0, GetCount() - 1));
    if (value == FTopIndex)
        return;
    FTopIndex = value;
    if (FView)
        FView->ShowTopIndex(value);
    Invalidate();
}

void TCustomListBox::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    RecreateWnd();
}

int TCustomListBox::VisibleRows() const { return std::max(1, GetClientHeight() / std::max(1, GetItemHeight())); }

TRect TCustomListBox::ItemRect(int index) const
{
    if (FStyle == lbOwnerDrawVariable) {
        int top = 0;
        for (int i = FTopIndex; i < index && i < GetCount(); ++i)
            top += FEntries[static_cast<size_t>(i)].Height;
        const int height = index >= 0 && index < GetCount() ? FEntries[static_cast<size_t>(index)].Height : GetItemHeight();
        return TRect(0, top, GetClientWidth(), top + height);
    }
    const int height = GetItemHeight();
    const int top = (index - FTopIndex) * height;
    return TRect(0, top, GetClientWidth(), top + height);
}

int TCustomListBox::ItemAtPos(const TPoint& pos, bool existing) const
{
    const int count = GetCount();
    if (pos.X < 0 || pos.X >= GetClientWidth() || pos.Y < 0)
        return existing ? -1 : count;
    int index = FTopIndex;
    int top = 0;
    while (index < count) {
        const int height = FStyle == lbOwnerDrawVariable ? FEntries[static_cast<size_t>(index)].Height : GetItemHeight();
        if (pos.Y < top + height)
            return index;
        top += height;
        ++index;
    }
    return existing ? -1 : count;
}

void TCustomListBox::MakeVisible(int index)
{
    if (index < 0)
        return;
    if (index < FTopIndex)
        SetTopIndex(index);
    else if (index >= FTopIndex + VisibleRows())
        SetTopIndex(index - VisibleRows() + 1);
}

void TCustomListBox::ClearSelection()
{
    if (FMultiSelect) {
        for (TEntry& entry : FEntries)
            entry.Selected = false;
        PushToView();
    } else {
        SetItemIndex(-1);
    }
}

void TCustomListBox::SelectAll()
{
    if (!FMultiSelect)
        return;
    Perform(LB_SETSEL, 1, -1);
}

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::AddItem(const AnsiString& item, TObject* object) { FItems->AddObject(item, object); }

void TCustomListBox::DeleteSelected()
{
    if (FMultiSelect) {
        for (int i = GetCount() - 1; i >= 0; --i)
            if (FEntries[static_cast<size_t>(i)].Selected)
                FItems->Delete(i);
    } else if (FItemIndex >= 0) {
        FItems->Delete(FItemIndex);
    }
}

WideString TCustomListBox::ItemText(int index) const
{
    if (index < 0 || index >= GetCount())
        return WideString();
    if (!IsVirtual())
        return FEntries[static_cast<size_t>(index)].Text;
    AnsiString data;
    if (OnData)
        OnData(const_cast<TCustomListBox*>(this), index, data);
    return AnsiToWide(data);
}

void TCustomListBox::SetCount(int value)
{
    if (!IsVirtual())
        throw EInvalidOperation("Operation not supported on a list box that is not virtual");
    Perform(LB_SETCOUNT, static_cast<WPARAM>(std::max(0, value)), 0);
}

int TCustomListBox::InsertEntry(int index, const WideString& text)
{
    if (IsVirtual())
        return LB_ERR;   // a virtual list holds no strings of its own
    if (index < 0) {
        index = GetCount();
        if (FSorted) {
            const AnsiString ansi = WideToAnsi(text);
            index = 0;
            while (index < GetCount() && AnsiCompareText(WideToAnsi(FEntries[static_cast<size_t>(index)].Text), ansi) <= 0)
                ++index;
        }
    }
    if (index > GetCount())
        return LB_ERR;
    TEntry entry;
    entry.Text = text;
    entry.Height = GetItemHeight();
    FEntries.insert(FEntries.begin() + index, entry);
    if (FStyle == lbOwnerDrawVariable) {
        int height = FEntries[static_cast<size_t>(index)].Height;
        MeasureItem(index, height);
        FEntries[static_cast<size_t>(index)].Height = height;
    }
    if (FItemIndex >= index)
        ++FItemIndex;
    if (FAnchorIndex >= index)
        ++FAnchorIndex;
    PushToView();
    return index;
}

void TCustomListBox::HandleListMessage(TMessage& message)
{
    const int count = GetCount();
    const int index = static_cast<int>(static_cast<LPARAM>(message.WParam));
    const bool valid = index >= 0 && index < count;
    switch (message.Msg) {
    case LB_ADDSTRING: message.Result = InsertEntry(-1, MessageText(message.LParam)); break;
    case LB_INSERTSTRING: message.Result = InsertEntry(index < 0 ? count : index, MessageText(message.LParam)); break;
    case LB_DELETESTRING:
        if (!valid) {
            message.Result = LB_ERR;
            break;
        }
        FEntries.erase(FEntries.begin() + index);
        if (FItemIndex == index)
            FItemIndex = FMultiSelect ? std::min(index, GetCount() - 1) : -1;
        else if (FItemIndex > index)
            --FItemIndex;
        if (FAnchorIndex >= index)
            FAnchorIndex = std::max(-1, FAnchorIndex - 1);
        if (FTopIndex >= GetCount())
            FTopIndex = std::max(0, GetCount() - 1);
        PushToView();
        message.Result = GetCount();
        break;
    case LB_RESETCONTENT:
        FEntries.clear();
        FItemIndex = FAnchorIndex = -1;
        FTopIndex = 0;
        PushToView();
        break;
    case LB_GETCOUNT: message.Result = count; break;
    case LB_GETTEXT: message.Result = valid ? CopyOut(ItemText(index), message.LParam) : LB_ERR; break;
    case LB_GETTEXTLEN: message.Result = valid ? static_cast<LRESULT>(WideToAnsi(ItemText(index)).size()) : LB_ERR; break;
    case LB_SETCOUNT: {
        if (!IsVirtual()) {
            message.Result = LB_ERR;
            break;
        }
        FEntries.assign(message.WParam, TEntry{WideString(), nullptr, false, GetItemHeight()});
        if (FItemIndex >= GetCount())
            FItemIndex = -1;
        if (FTopIndex >= GetCount())
            FTopIndex = 0;
        FAnchorIndex = -1;
        PushToView();
        break;
    }
    case LB_GETITEMDATA: message.Result = valid ? reinterpret_cast<LRESULT>(FEntries[static_cast<size_t>(index)].Object) : LB_ERR; break;
    case LB_SETITEMDATA:
        if (valid)
            FEntries[static_cast<size_t>(index)].Object = reinterpret_cast<TObject*>(message.LParam);
        message.Result = valid ? 0 : LB_ERR;
        break;
    case LB_GETCURSEL: message.Result = FItemIndex; break;
    case LB_SETCURSEL:
        if (FMultiSelect) {
            message.Result = LB_ERR;
            break;
        }
        FItemIndex = valid ? index : -1;
        MakeVisible(FItemIndex);
        PushToView();
        message.Result = valid ? index : LB_ERR;
        break;
    case LB_GETCARETINDEX: message.Result = FItemIndex; break;
    case LB_SETCARETINDEX:
        if (!valid) {
            message.Result = LB_ERR;
            break;
        }
        FItemIndex = index;
        MakeVisible(index);
        PushToView();
        break;
    case LB_GETANCHORINDEX: message.Result = FAnchorIndex; break;
    case LB_SETANCHORINDEX: FAnchorIndex = valid ? index : -1; break;
    case LB_GETSEL: {
        const int item = index;
        if (item < 0 || item >= count) {
            message.Result = LB_ERR;
            break;
        }
        message.Result = FMultiSelect ? FEntries[static_cast<size_t>(item)].Selected : item == FItemIndex;
        break;
    }
    case LB_SETSEL: {
        if (!FMultiSelect) {
            message.Result = LB_ERR;
            break;
        }
        const int item = static_cast<int>(message.LParam);
        if (item == -1) {
            for (TEntry& entry : FEntries)
                entry.Selected = message.WParam != 0;
        } else if (item >= 0 && item < count) {
            FEntries[static_cast<size_t>(item)].Selected = message.WParam != 0;
        } else {
            message.Result = LB_ERR;
            break;
        }
        PushToView();
        break;
    }
    case LB_GETSELCOUNT:
        message.Result = FMultiSelect ? std::count_if(FEntries.begin(), FEntries.end(), [](const TEntry& e) { return e.Selected; })
                                      : LB_ERR;
        break;
    case LB_GETSELITEMS: {
        if (!FMultiSelect) {
            message.Result = LB_ERR;
            break;
        }
        auto* out = reinterpret_cast<int*>(message.LParam);
        int written = 0;
        for (int i = 0; i < count && written < index; ++i)
            if (FEntries[static_cast<size_t>(i)].Selected)
                out[written++] = i;
        message.Result = written;
        break;
    }
    case LB_SELITEMRANGE: {
        if (!FMultiSelect) {
            message.Result = LB_ERR;
            break;
        }
        const int first = std::max(0, static_cast<int>(message.LParamLo()));
        const int last = std::min(count - 1, static_cast<int>(message.LParamHi()));
        for (int i = first; i <= last; ++i)
            FEntries[static_cast<size_t>(i)].Selected = message.WParam != 0;
        PushToView();
        break;
    }
    case LB_GETTOPINDEX: message.Result = FTopIndex; break;
    case LB_SETTOPINDEX: SetTopIndex(index); break;
    case LB_FINDSTRING: message.Result = FindEntry(FEntries, index, MessageText(message.LParam), false); break;
    case LB_FINDSTRINGEXACT: message.Result = FindEntry(FEntries, index, MessageText(message.LParam), true); break;
    case LB_SELECTSTRING: {
        const int found = FindEntry(FEntries, index, MessageText(message.LParam), false);
        if (found >= 0 && !FMultiSelect) {
            FItemIndex = found;
            MakeVisible(found);
            PushToView();
        }
        message.Result = found;
        break;
    }
    case LB_GETITEMHEIGHT:
        message.Result = FStyle == lbOwnerDrawVariable && valid ? FEntries[static_cast<size_t>(index)].Height : GetItemHeight();
        break;
    case LB_SETITEMHEIGHT:
        if (FStyle == lbOwnerDrawVariable && valid)
            FEntries[static_cast<size_t>(index)].Height = static_cast<int>(message.LParamLo());
        else
            SetItemHeight(static_cast<int>(message.LParamLo()));
        break;
    case LB_GETITEMRECT: {
        if (!valid) {
            message.Result = LB_ERR;
            break;
        }
        *reinterpret_cast<TRect*>(message.LParam) = ItemRect(index);
        message.Result = 1;
        break;
    }
    case LB_ITEMFROMPOINT: {
        const int item = ItemAtPos({static_cast<SmallInt>(message.LParamLo()), static_cast<SmallInt>(message.LParamHi())}, true);
        message.Result = item < 0 ? MakeLParam(std::max(0, count - 1), 1) : MakeLParam(item, 0);
        break;
    }
    default: DefaultHandler(message); break;
    }
}

// --- the scroll bar of a list the framework draws ---

namespace {
constexpr int ListScrollBarWidth = 17;
}  // namespace

TScrollBarLayout TCustomListBox::ScrollBarLayout() const
{
    TScrollBarLayout bar;
    if (!FView)
        bar.Bar = TRect(GetClientWidth(), 0, GetClientWidth() + ListScrollBarWidth, GetClientHeight());
    bar.Position = FTopIndex;
    bar.Page = VisibleRows();
    bar.Range = GetCount();
    return bar;
}

TRect TCustomListBox::ScrollPartRect(TScrollPart part) const { return ScrollBarLayout().PartRect(part); }

TCustomListBox::TScrollPart TCustomListBox::ScrollPartAt(TPoint clientPos) const
{
    return ScrollBarLayout().PartAt(clientPos);
}

void TCustomListBox::ScrollStep(TScrollPart part)
{
    const int maxTop = std::max(0, GetCount() - VisibleRows());
    int top = FTopIndex;
    switch (part) {
    case spLineUp: --top; break;
    case spLineDown: ++top; break;
    case spPageUp: top -= VisibleRows(); break;
    case spPageDown: top += VisibleRows(); break;
    default: return;
    }
    SetTopIndex(std::clamp(top, 0, maxTop));
}

void TCustomListBox::Dispatch(TMessage& message)
{
    // A press on the bar moves the rows only; the selection and the focus stay where they are.
    if (!FView && FScrollBarMouse.Handle(message))
        return;
    if (message.Msg == WM_NCPAINT) {
        TWinControl::Dispatch(message);
        if (!FView && message.LParam != 0) {
            const TRect insets = GetNonClientInsets();
            PaintScrollBar(static_cast<HDC>(message.LParam), ScrollBarLayout(), {insets.Left, insets.Top}, GetEnabled(),
                           FScrollBarMouse.HeldPart(0));
        }
        return;
    }
    if (message.Msg >= LB_ADDSTRING && message.Msg <= LB_ITEMFROMPOINT) {
        HandleListMessage(message);
        return;
    }
    if (message.Msg == WM_CHAR) {
        TWinControl::Dispatch(message);
        // A typed character selects the next item that starts with it.
        const auto ch = static_cast<WideChar>(message.WParam);
        if (ch > u' ' && !FMultiSelect) {
            const int found = FindEntry(FEntries, FItemIndex, WideString(1, ch), false);
            if (found >= 0)
                MoveCaret(found, TShiftState{}, false);
            message.WParam = 0;
        }
        return;
    }
    if (message.Msg == CN_COMMAND) {
        CNCommand(message);
        return;
    }
    TWinControl::Dispatch(message);
}

void TCustomListBox::CNCommand(TMessage& message)
{
    switch (message.WParamHi()) {
    case LBN_SELCHANGE: Changed(); Click(); break;
    case LBN_DBLCLK: DblClick(); break;
    default: break;
    }
}

void TCustomListBox::SendSelChange()
{
    Perform(CN_COMMAND, CommandWParam(LBN_SELCHANGE), static_cast<LPARAM>(HandleAllocated() ? GetHandle() : 0));
}

void TCustomListBox::MoveCaret(int index, TShiftState shift, bool byMouse)
{
    const int count = GetCount();
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (!FMultiSelect) {
        const bool changed = index != FItemIndex;
        FItemIndex = index;
        MakeVisible(index);
        PushToView();
        // A click reports itself even on the selected item; a key only when it moved the selection.
        if (changed || byMouse)
            SendSelChange();
        return;
    }
    if (FExtendedSelect && shift.Contains(ssShift) && FAnchorIndex >= 0) {
        if (!shift.Contains(ssCtrl))
            for (TEntry& entry : FEntries)
                entry.Selected = false;
        const int first = std::min(FAnchorIndex, index), last = std::max(FAnchorIndex, index);
        for (int i = first; i <= last; ++i)
            FEntries[static_cast<size_t>(i)].Selected = true;
    } else if (!FExtendedSelect || shift.Contains(ssCtrl)) {
        if (byMouse || !FExtendedSelect)
            FEntries[static_cast<size_t>(index)].Selected = !FEntries[static_cast<size_t>(index)].Selected;
        FAnchorIndex = index;
    } else {
        for (TEntry& entry : FEntries)
            entry.Selected = false;
        FEntries[static_cast<size_t>(index)].Selected = true;
        FAnchorIndex = index;
    }
    FItemIndex = index;
    MakeVisible(index);
    PushToView();
    SendSelChange();
}

void TCustomListBox::WMLButtonDown(TWMMouse& message)
{
    if (CanFocus() && !Focused())
        SetFocus();
    const int index = ItemAtPos(message.Pos(), true);
    if (index >= 0)
        MoveCaret(index, GetShiftState(), true);
    TWinControl::WMLButtonDown(message);
}

void TCustomListBox::WMLButtonDblClk(TWMMouse& message)
{
    TWinControl::WMLButtonDblClk(message);
    if (ItemAtPos(message.Pos(), true) >= 0)
        Perform(CN_COMMAND, CommandWParam(LBN_DBLCLK), 0);
}

void TCustomListBox::WMKeyDown(TWMKey& message)
{
    TWinControl::WMKeyDown(message);   // OnKeyDown may take the key
    const Word key = message.CharCode();
    const TShiftState shift = GetShiftState();
    const int current = std::max(FItemIndex, 0);
    switch (key) {
    case VK_UP: MoveCaret(FItemIndex < 0 ? 0 : current - 1, shift, false); break;
    case VK_DOWN: MoveCaret(FItemIndex < 0 ? 0 : current + 1, shift, false); break;
    case VK_HOME: MoveCaret(0, shift, false); break;
    case VK_END: MoveCaret(GetCount() - 1, shift, false); break;
    case VK_PRIOR: MoveCaret(current - VisibleRows() + 1, shift, false); break;
    case VK_NEXT: MoveCaret(current + VisibleRows() - 1, shift, false); break;
    case VK_SPACE:
        if (FMultiSelect && FItemIndex >= 0) {
            FEntries[static_cast<size_t>(FItemIndex)].Selected = !FEntries[static_cast<size_t>(FItemIndex)].Selected;
            FAnchorIndex = FItemIndex;
            PushToView();
            SendSelChange();
            break;
        }
        return;
    default: return;
    }
    message.SetCharCode(0);
}

void TCustomListBox::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

bool TCustomListBox::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    if (TWinControl::DoMouseWheelDown(shift, mousePos))
        return true;
    SetTopIndex(FTopIndex + 3);
    return true;
}

bool TCustomListBox::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    if (TWinControl::DoMouseWheelUp(shift, mousePos))
        return true;
    SetTopIndex(FTopIndex - 3);
    return true;
}

void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    FCanvas->FillRect(rect);
    if (index >= 0 && index < GetCount()) {
        // The default drawing: two pixels in, one line, centred vertically, no accelerators.
        TRect textRect = rect;
        textRect.Left += 2;
        DrawTextW(FCanvas->GetHandle(), ItemText(index), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

void TCustomListBox::MeasureItem(int index, int& height)
{
    if (OnMeasureItem)
        OnMeasureItem(this, index, height);
}

void TCustomListBox::PaintWindow(HDC dc)
{
    FCanvas->AttachToDC(dc);
    FCanvas->SetFont(GetFont());
    FCanvas->GetBrush()->SetColor(GetColor());
    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->FillRect(GetClientRect());
    for (int i = FTopIndex; i < GetCount(); ++i) {
        const TRect rect = ItemRect(i);
        if (rect.Top >= GetClientHeight())
            break;
        const bool selected = FMultiSelect ? FEntries[static_cast<size_t>(i)].Selected : i == FItemIndex;
        TOwnerDrawState state;
        if (selected)
            state += odSelected;
        if (i == FItemIndex && Focused())
            state += odFocused;
        if (!GetEnabled())
            state += odDisabled;
        FCanvas->GetFont()->SetColor(selected ? clHighlightText : GetFont()->GetColor());
        FCanvas->GetBrush()->SetColor(selected ? clHighlight : GetColor());
        FCanvas->GetBrush()->SetStyle(bsSolid);
        DrawItem(i, rect, state);
    }
    FCanvas->FreeHandle();
}

void TCustomListBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingle)
        params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWindowHandle(const TCreateParams& params)
{
    // Owner-drawn lists paint through the framework's canvas; standard ones show in the toolkit's list.
    if (IsOwnerDraw()) {
        TWinControl::CreateWindowHandle(params);
        return;
    }
    TNativeInput input;
    AttachBackend(CreateStdNativeWindow(this, nkListBox, FView, input));
    if (FItemHeight > 0)
        FView->ShowItemHeight(FItemHeight);
    PushToView();
}

void TCustomListBox::DestroyWindowHandle()
{
    FView = nullptr;
    TWinControl::DestroyWindowHandle();
}

void TCustomListBox::PushToView()
{
    if (!FView) {
        Invalidate();
        return;
    }
    std::vector<WideString> texts;
    texts.reserve(FEntries.size());
    for (int i = 0; i < GetCount(); ++i)
        texts.push_back(ItemText(i));
    FView->ShowItems(texts);
    for (int i = 0; i < GetCount(); ++i)
        FView->ShowItemSelected(i, FMultiSelect ? FEntries[static_cast<size_t>(i)].Selected : i == FItemIndex);
    FView->ShowItemIndex(FItemIndex);
    FView->ShowTopIndex(FTopIndex);
}

void TTextEditControl::SetTextQuietly(const WideString& text)
{
    FText = text;
    FKnownText = text;
    FAnchor = 0;
    FCaret = static_cast<int>(text.size());
    FUndoValid = false;
    PushToView();
}

// --- TCustomComboBox ------------------------------------------------------------------------------

// The list a combo box drops down: a popup window of its own below the combo box. It never takes the
// focus; the keys stay with the combo box.
class TComboDropList : public TCustomListBox {
public:
    explicit TComboDropList(TCustomComboBox* combo) : TCustomListBox(nullptr), FCombo(combo)
    {
        SetStyle(combo->GetStyle() == csOwnerDrawVariable ? lbOwnerDrawVariable : lbOwnerDrawFixed);
        SetTabStop(false);
        SetVisible(false);
    }

    void Track(int index)
    {
        if (index == FItemIndex)
            return;
        FItemIndex = index;
        MakeVisible(index);
        Invalidate();
    }

protected:
    void CreateParams(TCreateParams& params) override
    {
        TCustomListBox::CreateParams(params);
        params.Style = WS_POPUP | WS_BORDER | WS_VSCROLL;
        params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        params.WndParent = 0;
    }
    void WMLButtonDown(TWMMouse&) override {}
    void PaintWindow(HDC dc) override
    {
        // An owner-drawing handler draws on the combo box's canvas: it shows on this list meanwhile.
        FCombo->FCanvas->AttachToDC(dc);
        try {
            TCustomListBox::PaintWindow(dc);
        } catch (...) {
            FCombo->FCanvas->FreeHandle();
            throw;
        }
        FCombo->FCanvas->FreeHandle();
    }
    void MeasureItem(int index, int& height) override { FCombo->MeasureItem(index, height); }
    void WMMouseMove(TWMMouse& message) override
    {
        if (const int index = ItemAtPos(message.Pos(), true); index >= 0)
            Track(index);
        TCustomListBox::WMMouseMove(message);
    }
    void WMLButtonUp(TWMMouse& message) override
    {
        const int index = ItemAtPos(message.Pos(), true);
        TCustomListBox::WMLButtonUp(message);
        if (index >= 0)
            FCombo->DropListPicked(index);
    }
    void DrawItem(int index, TRect rect, TOwnerDrawState state) override
    {
        if (FCombo->DrawsItems()) {
            TCanvas* target = FCombo->GetCanvas();
            target->SetFont(GetCanvas()->GetFont());
            target->SetBrush(GetCanvas()->GetBrush());
            FCombo->DrawItem(index, rect, state);
            return;
        }
        TCustomListBox::DrawItem(index, rect, state);
    }

private:
    TCustomComboBox* FCombo;
};

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TTextEditControl(owner), FItems(std::make_unique<TComboBoxStrings>(this)), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
    // OnClick tells of a picked item (CBN_SELCHANGE), never of the click that opens the list.
    FControlStyle -= csClickEvents;
    SetBounds(0, 0, 145, 21);
    SetAutoSelect(true);
}

TCustomComboBox::~TCustomComboBox() { FDropList.reset(); }

void TCustomComboBox::SetItems(TStrings* value) { FItems->Assign(value); }

void TCustomComboBox::SetItemIndex(int value)
{
    if (value == FItemIndex)
        return;
    Perform(CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    SetDroppedDown(false);
    RecreateWnd();
}

int TCustomComboBox::GetItemHeight() const { return FItemHeight > 0 ? FItemHeight : DefaultItemHeight(GetFont()); }

void TCustomComboBox::SetItemHeight(int value)
{
    if (value > 0)
        FItemHeight = value;
}

void TCustomComboBox::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    FSorted = value;
    if (!value)
        return;
    const WideString current = FItemIndex >= 0 ? FEntries[static_cast<size_t>(FItemIndex)].Text : WideString();
    std::stable_sort(FEntries.begin(), FEntries.end(), [](const TEntry& a, const TEntry& b) {
        return AnsiCompareText(WideToAnsi(a.Text), WideToAnsi(b.Text)) < 0;
    });
    if (FItemIndex >= 0)
        FItemIndex = FindEntry(FEntries, -1, current, true);
    PushItems();
}

void TCustomComboBox::Clear()
{
    SetWideText(WideString());
    FItems->Clear();
}

void TCustomComboBox::AddItem(const AnsiString& item, TObject* object) { FItems->AddObject(item, object); }

int TCustomComboBox::InsertEntry(int index, const WideString& text)
{
    if (index < 0) {
        index = static_cast<int>(FEntries.size());
        if (FSorted) {
            const AnsiString ansi = WideToAnsi(text);
            index = 0;
            while (index < static_cast<int>(FEntries.size()) &&
                   AnsiCompareText(WideToAnsi(FEntries[static_cast<size_t>(index)].Text), ansi) <= 0)
                ++index;
        }
    }
    if (index > static_cast<int>(FEntries.size()))
        return CB_ERR;
    FEntries.insert(FEntries.begin() + index, TEntry{text, nullptr});
    if (FItemIndex >= index)
        ++FItemIndex;
    PushItems();
    return index;
}

void TCustomComboBox::PushItems()
{
    std::vector<WideString> texts;
    texts.reserve(FEntries.size());
    for (const TEntry& entry : FEntries)
        texts.push_back(entry.Text);
    if (FView) {
        FView->ShowItems(texts);
        FView->ShowItemIndex(FItemIndex);
    }
    if (FDropList) {
        FDropList->Items()->Clear();
        for (const WideString& text : texts)
            FDropList->Items()->Add(WideToAnsi(text));
    }
}

void TCustomComboBox::ChangeSelection(int index, bool byUser)
{
    if (index < -1 || index >= static_cast<int>(FEntries.size()))
        index = -1;
    const bool changed = index != FItemIndex || (index >= 0 && GetWideText() != FEntries[static_cast<size_t>(index)].Text);
    FItemIndex = index;
    SetTextQuietly(index >= 0 ? FEntries[static_cast<size_t>(index)].Text : WideString());
    if (FView)
        FView->ShowItemIndex(index);
    if (byUser && changed)
        Perform(CN_COMMAND, CommandWParam(CBN_SELCHANGE), static_cast<LPARAM>(HandleAllocated() ? GetHandle() : 0));
}

void TCustomComboBox::SetDroppedDown(bool value)
{
    if (value == FDroppedDown || (value && FStyle == csSimple))
        return;
    if (value) {
        Perform(CN_COMMAND, CommandWParam(CBN_DROPDOWN), 0);
        FDroppedDown = true;
        FDropList = std::make_unique<TComboDropList>(this);
        FDropList->SetFont(GetFont());
        FDropList->SetItemHeight(GetItemHeight());
        PushItems();
        static_cast<TComboDropList*>(FDropList.get())->Track(FItemIndex);
        const int rows = std::clamp(static_cast<int>(FEntries.size()), 1, FDropDownCount);
        const TPoint origin = ClientToScreen({0, GetHeight()});
        FDropList->SetBounds(origin.X, origin.Y, std::max(GetWidth(), FDroppedWidth), rows * GetItemHeight() + 2);
        if (HandleAllocated() && IsShowing()) {
            FDropList->SetVisible(true);
            FDropList->HandleNeeded();
        }
        if (FView)
            FView->ShowDown(true);
    } else {
        FDroppedDown = false;
        FDropList.reset();
        if (FView)
            FView->ShowDown(false);
        Perform(CN_COMMAND, CommandWParam(CBN_CLOSEUP), 0);
    }
}

void TCustomComboBox::DropListPicked(int index)
{
    if (index >= 0)
        ChangeSelection(index, true);
    SetDroppedDown(false);
}

void TCustomComboBox::SendChange()
{
    Perform(CN_COMMAND, CommandWParam(CBN_EDITCHANGE), static_cast<LPARAM>(HandleAllocated() ? GetHandle() : 0));
}

void TCustomComboBox::CNCommand(TMessage& message)
{
    switch (message.WParamHi()) {
    case CBN_DROPDOWN: DropDown(); break;
    case CBN_CLOSEUP: CloseUp(); break;
    case CBN_SELCHANGE:
        Click();
        Select();
        break;
    case CBN_EDITCHANGE: {
        // The typed text selects the item it names, if any.
        const int match = FindEntry(FEntries, -1, GetWideText(), true);
        FItemIndex = match;
        if (FView)
            FView->ShowItemIndex(match);
        Change();
        break;
    }
    default: break;
    }
}

void TCustomComboBox::Select()
{
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TCustomComboBox::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

void TCustomComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas* canvas = FCanvas.get();
    canvas->FillRect(rect);
    if (index >= 0 && index < static_cast<int>(FEntries.size())) {
        TRect textRect = rect;
        textRect.Left += 2;
        DrawTextW(canvas->GetHandle(), FEntries[static_cast<size_t>(index)].Text, -1, &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

void TCustomComboBox::MeasureItem(int index, int& height)
{
    if (OnMeasureItem)
        OnMeasureItem(this, index, height);
}

void TCustomComboBox::CreateParams(TCreateParams& params)
{
    TTextEditControl::CreateParams(params);
    params.Style |= WS_VSCROLL;
}

void TCustomComboBox::CreateWindowHandle(const TCreateParams&)
{
    TNativeInput input;
    NativeInput(input);
    FDroppedWidth = 0;
    AttachBackend(CreateStdNativeWindow(this, nkComboBox, FView, input));
    FView->ShowReadOnly(!IsEditable());
    PushItems();
    PushToView();
}

void TCustomComboBox::Dispatch(TMessage& message)
{
    if (message.Msg >= CB_GETEDITSEL && message.Msg <= CB_INITSTORAGE) {
        HandleComboMessage(message);
        return;
    }
    if (message.Msg == CM_CANCELMODE) {
        CMCancelMode(message);
        return;
    }
    if (message.Msg == WM_SYSKEYDOWN && (message.WParam == VK_DOWN || message.WParam == VK_UP)) {
        // Alt+Down and Alt+Up open and close the list, as they do in the system's combo box.
        TWMKey key(message);
        if (!DoKeyDown(key)) {
            SetDroppedDown(!FDroppedDown);
            message.WParam = 0;
        }
        return;
    }
    TTextEditControl::Dispatch(message);
}

void TCustomComboBox::HandleComboMessage(TMessage& message)
{
    const int count = static_cast<int>(FEntries.size());
    const int index = static_cast<int>(static_cast<LPARAM>(message.WParam));
    const bool valid = index >= 0 && index < count;
    switch (message.Msg) {
    case CB_GETEDITSEL: {
        const int start = GetSelStart(), end = start + GetSelLength();
        if (message.WParam)
            *reinterpret_cast<DWORD*>(message.WParam) = static_cast<DWORD>(start);
        if (message.LParam)
            *reinterpret_cast<DWORD*>(message.LParam) = static_cast<DWORD>(end);
        message.Result = MakeLParam(start, end);
        break;
    }
    case CB_SETEDITSEL: {
        if (!IsEditable()) {
            message.Result = CB_ERR;
            break;
        }
        const int start = static_cast<SmallInt>(message.LParamLo());
        const int end = static_cast<SmallInt>(message.LParamHi());
        if (start < 0)
            SetSelection(FCaret, FCaret);
        else
            SetSelection(start, end < 0 ? static_cast<int>(FText.size()) : end);
        message.Result = 1;
        break;
    }
    case CB_LIMITTEXT: SetMaxLength(static_cast<int>(message.WParam)); message.Result = 1; break;
    case CB_ADDSTRING: message.Result = InsertEntry(-1, MessageText(message.LParam)); break;
    case CB_INSERTSTRING: message.Result = InsertEntry(index < 0 ? count : index, MessageText(message.LParam)); break;
    case CB_DELETESTRING:
        if (!valid) {
            message.Result = CB_ERR;
            break;
        }
        FEntries.erase(FEntries.begin() + index);
        if (FItemIndex == index)
            FItemIndex = -1;
        else if (FItemIndex > index)
            --FItemIndex;
        PushItems();
        message.Result = static_cast<LRESULT>(FEntries.size());
        break;
    case CB_RESETCONTENT:
        FEntries.clear();
        FItemIndex = -1;
        // The list goes; an editable combo box keeps what its edit shows.
        if (!IsEditable())
            SetTextQuietly(WideString());
        PushItems();
        break;
    case CB_GETCOUNT: message.Result = count; break;
    case CB_GETCURSEL: message.Result = FItemIndex; break;
    case CB_SETCURSEL:
        ChangeSelection(valid ? index : -1, false);
        message.Result = valid ? index : CB_ERR;
        break;
    case CB_GETLBTEXT: message.Result = valid ? CopyOut(FEntries[static_cast<size_t>(index)].Text, message.LParam) : CB_ERR; break;
    case CB_GETLBTEXTLEN: message.Result = valid ? static_cast<LRESULT>(WideToAnsi(FEntries[static_cast<size_t>(index)].Text).size()) : CB_ERR; break;
    case CB_GETITEMDATA: message.Result = valid ? reinterpret_cast<LRESULT>(FEntries[static_cast<size_t>(index)].Object) : CB_ERR; break;
    case CB_SETITEMDATA:
        if (valid)
            FEntries[static_cast<size_t>(index)].Object = reinterpret_cast<TObject*>(message.LParam);
        message.Result = valid ? 0 : CB_ERR;
        break;
    case CB_FINDSTRING: message.Result = FindEntry(FEntries, index, MessageText(message.LParam), false); break;
    case CB_FINDSTRINGEXACT: message.Result = FindEntry(FEntries, index, MessageText(message.LParam), true); break;
    case CB_SELECTSTRING: {
        const int found = FindEntry(FEntries, index, MessageText(message.LParam), false);
        if (found >= 0)
            ChangeSelection(found, false);
        message.Result = found;
        break;
    }
    case CB_SHOWDROPDOWN: SetDroppedDown(message.WParam != 0); message.Result = 1; break;
    case CB_SETDROPPEDWIDTH:
        FDroppedWidth = std::max(0, static_cast<int>(static_cast<LPARAM>(message.WParam)));
        message.Result = std::max(GetWidth(), FDroppedWidth);
        break;
    case CB_GETDROPPEDWIDTH: message.Result = std::max(GetWidth(), FDroppedWidth); break;
    case CB_GETDROPPEDSTATE: message.Result = FDroppedDown ? 1 : 0; break;
    case CB_GETITEMHEIGHT: message.Result = GetItemHeight(); break;
    case CB_SETITEMHEIGHT: SetItemHeight(static_cast<int>(message.LParam)); break;
    case CB_GETDROPPEDCONTROLRECT: {
        const TPoint origin = ClientToScreen({0, 0});
        const int rows = std::clamp(count, 1, FDropDownCount);
        *reinterpret_cast<TRect*>(message.LParam) = Bounds(origin.X, origin.Y, GetWidth(), GetHeight() + rows * GetItemHeight() + 2);
        message.Result = 1;
        break;
    }
    default: DefaultHandler(message); break;
    }
}

bool TCustomComboBox::EditKeyDown(Word key, TShiftState shift)
{
    const int count = static_cast<int>(FEntries.size());
    if ((key == VK_DOWN || key == VK_UP) && shift.Contains(ssAlt)) {
        SetDroppedDown(!FDroppedDown);
        return true;
    }
    if (key == VK_F4) {
        SetDroppedDown(!FDroppedDown);
        return true;
    }
    if (FDroppedDown && (key == VK_RETURN || key == VK_ESCAPE)) {
        // Closing the list is all these keys do while it is open.
        SetDroppedDown(false);
        return true;
    }
    int target = -2;
    switch (key) {
    case VK_UP: target = FItemIndex < 0 ? 0 : FItemIndex - 1; break;
    case VK_DOWN: target = FItemIndex < 0 ? 0 : FItemIndex + 1; break;
    case VK_PRIOR: target = FItemIndex - (FDropDownCount - 1); break;
    case VK_NEXT: target = FItemIndex < 0 ? 0 : FItemIndex + (FDropDownCount - 1); break;
    case VK_HOME:
    case VK_END:
        if (IsEditable() && !FDroppedDown)
            break;
        target = key == VK_HOME ? 0 : count - 1;
        break;
    default: break;
    }
    if (target != -2) {
        if (count > 0) {
            target = std::clamp(target, 0, count - 1);
            if (target != FItemIndex)
                ChangeSelection(target, true);
            if (FDropList)
                static_cast<TComboDropList*>(FDropList.get())->Track(target);
        }
        return true;
    }
    if (!IsEditable())
        return key == VK_LEFT || key == VK_RIGHT || key == VK_DELETE;
    return TTextEditControl::EditKeyDown(key, shift);
}

bool TCustomComboBox::EditChar(WideChar ch)
{
    if (!IsEditable()) {
        // A list-only combo box selects the next item that starts with the character.
        if (ch >= u' ') {
            const int found = FindEntry(FEntries, FItemIndex, WideString(1, ch), false);
            if (found >= 0 && found != FItemIndex) {
                ChangeSelection(found, true);
                if (FDropList)
                    static_cast<TComboDropList*>(FDropList.get())->Track(found);
            }
        }
        return true;
    }
    if (ch == u'\r' || ch == u'\x1b')
        return true;
    return TTextEditControl::EditChar(ch);
}

void TCustomComboBox::WMLButtonDown(TWMMouse& message)
{
    // A list-only combo box opens and closes on a click anywhere; an editable one on its button.
    const int buttonWidth = GetHeight();
    if (!IsEditable() || message.XPos() >= GetClientWidth() - buttonWidth) {
        if (CanFocus() && !Focused())
            SetFocus();
        SetDroppedDown(!FDroppedDown);
        TWinControl::WMLButtonDown(message);
        return;
    }
    TTextEditControl::WMLButtonDown(message);
}

void TCustomComboBox::WMGetDlgCode(TMessage& message)
{
    TTextEditControl::WMGetDlgCode(message);
    if (FDroppedDown)
        message.Result |= DLGC_WANTALLKEYS;
}

void TCustomComboBox::CMTextChanged(TMessage& message)
{
    if (FText != FKnownText) {
        // A text set from outside: a list-only combo box selects the item it names.
        if (!IsEditable()) {
            const int found = FindEntry(FEntries, -1, FText, true);
            ChangeSelection(found, false);
        } else {
            SetTextQuietly(FText);
        }
    }
    TWinControl::CMTextChanged(message);
}

void TCustomComboBox::CMExit(TMessage& message)
{
    SetDroppedDown(false);
    TTextEditControl::CMExit(message);
}

void TCustomComboBox::CMCancelMode(TMessage& message)
{
    if (reinterpret_cast<TControl*>(message.LParam) != FDropList.get())
        SetDroppedDown(false);
}

// --- TScrollBar -----------------------------------------------------------------------------------

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner)
{
    FControlStyle -= csDoubleClicks;
    SetBounds(0, 0, 121, 17);
    SetTabStop(true);
}

TScrollBar::~TScrollBar() = default;

void TScrollBar::SetKind(TScrollBarKind value)
{
    if (value == FKind)
        return;
    FKind = value;
    if (!ComponentState().Contains(csLoading))
        SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    RecreateWnd();
}

void TScrollBar::SetParams(int position, int min, int max)
{
    if (max < min || max < FPageSize)
        throw EInvalidOperation("Scroll bar property out of range");
    position = std::clamp(position, min, max);
    const bool changed = position != FPosition;
    FMin = min;
    FMax = max;
    FPosition = position;
    PushToView();
    if (changed)
        Change();
}

void TScrollBar::SetPageSize(int value)
{
    if (value == FPageSize || value < 0 || value > FMax)
        return;
    FPageSize = value;
    PushToView();
}

void TScrollBar::Change()
{
    if (OnChange)
        OnChange(this);
}

void TScrollBar::Scroll(TScrollCode code, int thumbPos)
{
    int position = FPosition;
    const int last = FMax - std::max(FPageSize - 1, 0);
    switch (code) {
    case scLineUp: position -= FSmallChange; break;
    case scLineDown: position += FSmallChange; break;
    case scPageUp: position -= FLargeChange; break;
    case scPageDown: position += FLargeChange; break;
    case scPosition:
    case scTrack: position = thumbPos; break;
    case scTop: position = FMin; break;
    case scBottom: position = last; break;
    case scEndScroll: break;
    }
    position = std::clamp(position, FMin, std::max(FMin, last));
    if (OnScroll)
        OnScroll(this, code, position);
    SetPosition(position);
}

void TScrollBar::PushToView()
{
    if (FView)
        FView->ShowRange(FMin, FMax, FPosition, FPageSize);
}

void TScrollBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.Style |= FKind == sbHorizontal ? ScrollBarHorz : ScrollBarVert;
}

void TScrollBar::CreateWindowHandle(const TCreateParams&)
{
    TNativeInput input;
    input.Scrolled = [this](int code, int position) { Scroll(static_cast<TScrollCode>(code), position); };
    AttachBackend(CreateStdNativeWindow(this, FKind == sbHorizontal ? nkHorzScrollBar : nkVertScrollBar, FView, input));
    PushToView();
}

void TScrollBar::DestroyWindowHandle()
{
    FView = nullptr;
    TWinControl::DestroyWindowHandle();
}

void TScrollBar::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
        if (message.WParamLo() <= SB_ENDSCROLL)
            Scroll(static_cast<TScrollCode>(message.WParamLo()), static_cast<SmallInt>(message.WParamHi()));
        return;
    case SBM_SETPOS: {
        message.Result = FPosition;
        SetPosition(static_cast<int>(message.WParam));
        return;
    }
    case SBM_GETPOS: message.Result = FPosition; return;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        SetParams(FPosition, static_cast<int>(message.WParam), static_cast<int>(message.LParam));
        return;
    case SBM_GETRANGE:
        if (message.WParam)
            *reinterpret_cast<int*>(message.WParam) = FMin;
        if (message.LParam)
            *reinterpret_cast<int*>(message.LParam) = FMax;
        return;
    default: TWinControl::Dispatch(message); return;
    }
}

void TScrollBar::WMKeyDown(TWMKey& message)
{
    TWinControl::WMKeyDown(message);
    const bool horizontal = FKind == sbHorizontal;
    switch (message.CharCode()) {
    case VK_LEFT: if (horizontal) Scroll(scLineUp); else return; break;
    case VK_RIGHT: if (horizontal) Scroll(scLineDown); else return; break;
    case VK_UP: if (!horizontal) Scroll(scLineUp); else return; break;
    case VK_DOWN: if (!horizontal) Scroll(scLineDown); else return; break;
    case VK_PRIOR: Scroll(scPageUp); break;
    case VK_NEXT: Scroll(scPageDown); break;
    case VK_HOME: Scroll(scTop); break;
    case VK_END: Scroll(scBottom); break;
    default: return;
    }
    Scroll(scEndScroll);
    message.SetCharCode(0);
}

void TScrollBar::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS; }
