// Extended controls with wide text.
#include "controls/unicode/Uktextctrls.h"

#include "framework/core/Filer.h"
#include "framework/core/Published.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>
#include <exception>

// Draws a picture control and runs a radio group whose buttons mirror a string list. The image
// repaints when its picture reports a change. In the group, changed items or finished streaming
// lead to UpdateButtons, which matches the buttons to the items, brings the index into range and
// lays the buttons out. A click travels the other way: the button asks the group's CanModify, and
// its OnClick lets the group store the new index. Both classes share FButtons, where a button's
// position is its item index.
TUktImage::TUktImage(TComponent* owner)
    : TUktWideTextControl<TGraphicControl>(owner), FPicture(std::make_unique<TUktPicture>())
{
    FPicture->OnChange = [this](TObject* sender) { PictureChanged(sender); };
    SetBounds(GetLeft(), GetTop(), 105, 105);
}

// The callback captures this control, so it is cut before the picture member is destroyed.
TUktImage::~TUktImage() { FPicture->OnChange = nullptr; }

void TUktImage::SetStretch(bool value)
{
    if (value == FStretch)
        return;
    FStretch = value;
    Invalidate();
}

void TUktImage::SetCenter(bool value)
{
    if (value == FCenter)
        return;
    FCenter = value;
    Invalidate();
}

void TUktImage::PictureChanged(TObject*) { Invalidate(); }

void TUktImage::Paint()
{
    TGraphic* graphic = FPicture->GetGraphic();
    if (!graphic || graphic->GetEmpty())
        return;
    // Stretching takes precedence: FCenter has no effect while FStretch is set.
    if (FStretch) {
        GetCanvas()->StretchDraw(GetClientRect(), graphic);
        return;
    }
    int x = 0, y = 0;
    if (FCenter) {
        // A graphic larger than the control gets a negative offset and keeps its middle in view:
        // 205 wide in a control of 105 gives x = -50.
        x = (GetWidth() - graphic->GetWidth()) / 2;
        y = (GetHeight() - graphic->GetHeight()) / 2;
    }
    GetCanvas()->Draw(x, y, graphic);
}

// --- radio group -----------------------------------------------------------------------------------------

TUktGroupButton::TUktGroupButton(TUktCustomRadioGroup* group) : TUktRadioButton(group), FGroup(group)
{
    // The button registers itself, and SetButtonCount relies on this to see the count grow.
    FGroup->FButtons.push_back(this);
    // Stays hidden until ArrangeButtons has given it bounds.
    SetVisible(false);
    SetEnabled(group->GetEnabled());
    SetParentShowHint(false);
    OnClick = [this](TObject*) { FGroup->ButtonClick(this); };
    SetParent(group);
}

TUktGroupButton::~TUktGroupButton()
{
    auto& buttons = FGroup->FButtons;
    // Removing itself here is what ends the delete loop in SetButtonCount; the group must still be
    // alive.
    buttons.erase(std::remove(buttons.begin(), buttons.end(), this), buttons.end());
}

void TUktGroupButton::ButtonClicked()
{
    // Drops a nested call that arrives while CanModify or a click handler is still running.
    if (FClickGuard)
        return;
    FClickGuard = true;
    try {
        if (FGroup->CanModify())
            TUktRadioButton::ButtonClicked();
    } catch (...) {
        // The exception stops here, so control goes on to release the guard below.
        if (Application)
            Application->HandleException(this, std::current_exception());
    }
    FClickGuard = false;
}

void TUktGroupButton::KeyDown(Word& key, TShiftState shift)
{
    // The group sees its buttons' keys first.
    FGroup->KeyDown(key, shift);
    // The group swallows a key by setting it to 0.
    if (key != 0)
        TUktRadioButton::KeyDown(key, shift);
}

void TUktGroupButton::KeyPress(WideChar& key)
{
    // The group sees its buttons' keys first (a data-aware group starts editing or resets on them).
    FGroup->KeyPress(key);
    TUktRadioButton::KeyPress(key);
    // CanModify is asked only for backspace (8) and space, because asking may itself start
    // editing.
    if ((key == 8 || key == u' ') && !FGroup->CanModify())
        key = 0;
}

void TUktGroupButton::WMSetFocus(TWMSetFocus& message)
{
    // An arrow key that brings the focus here checks the button as a click would, so the group may refuse
    // it; a group that is only entered (a click, Tab) is not asked, since a data-aware group's answer
    // starts editing.
    const bool arrowDown = GetKeyState(VK_LEFT) < 0 || GetKeyState(VK_RIGHT) < 0 || GetKeyState(VK_UP) < 0 ||
                           GetKeyState(VK_DOWN) < 0;
    if (arrowDown && !GetChecked() && !FGroup->CanModify()) {
        // Bypasses TUktRadioButton's handler, so the focus arrives without checking the button.
        TButtonControl::WMSetFocus(message);
        return;
    }
    TUktRadioButton::WMSetFocus(message);
}

TUktCustomRadioGroup::TUktCustomRadioGroup(TComponent* owner)
    : TUktGroupBox(owner), FItems(std::make_unique<TUktStringList>())
{
    FItems->OnChange = [this](TObject*) { ItemsChange(); };
}

TUktCustomRadioGroup::~TUktCustomRadioGroup()
{
    FDestroying = true;
    // The buttons must go while FButtons still exists, since their destructors erase themselves
    // from it.
    SetButtonCount(0);
    FItems->OnChange = nullptr;
}

int TUktCustomRadioGroup::GetFontHeight()
{
    // Measuring on a bitmap's canvas leaves the group's own canvas alone.
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.GetCanvas()->GetFont()->Assign(GetFont());
    TEXTMETRIC metrics;
    GetTextMetrics(measure.GetCanvas()->GetHandle(), &metrics);
    return metrics.tmHeight;
}

void TUktCustomRadioGroup::SetButtonCount(int count)
{
    while (GetButtonCount() < count)
        new TUktGroupButton(this);
    // Deleting from the back keeps the indices of the remaining buttons.
    while (GetButtonCount() > count)
        delete FButtons.back();
}

void TUktCustomRadioGroup::ArrangeButtons()
{
    if (FButtons.empty() || FDestroying || ComponentState().Contains(csLoading))
        return;
    const int textHeight = GetFontHeight();
    const int count = GetButtonCount();
    // Rounds up: 7 buttons in 3 columns give 3 per column.
    const int perColumn = (count + FColumns - 1) / FColumns;
    // A group too small for its buttons gives them no size rather than a negative one.
    const int buttonWidth = std::max(0, (GetWidth() - 10) / FColumns);
    const int free = std::max(0, GetHeight() - textHeight - 5);
    const int buttonHeight = free / perColumn;
    // Half of the leftover pixels go above the first row. Height 105, text height 13 and 4 per
    // column: 87 free, buttons 21 high, remainder 3, top margin 15.
    const int topMargin = textHeight + 1 + (free % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
        TUktGroupButton* button = FButtons[static_cast<size_t>(i)];
        button->SetBiDiMode(GetBiDiMode());
        // Fills column by column: with 3 per column, button 4 lands in column 1, row 1, both
        // counted from 0.
        int left = (i / perColumn) * buttonWidth + 8;
        if (UseRightToLeftAlignment())
            left = GetClientWidth() - left - buttonWidth;
        button->SetBounds(left, (i % perColumn) * buttonHeight + topMargin, buttonWidth, buttonHeight);
        button->SetVisible(true);
    }
}

void TUktCustomRadioGroup::UpdateButtons()
{
    SetButtonCount(FItems->GetCount());
    for (int i = 0; i < GetButtonCount(); ++i)
        FButtons[static_cast<size_t>(i)]->SetCaption(FItems->Get(i));
    // An index read from a stream was stored as it came; it is brought into range before a button has it.
    FItemIndex = std::clamp(FItemIndex, -1, GetButtonCount() - 1);
    if (FItemIndex >= 0) {
        // While this flag is set ButtonClick returns at once, so checking a button from code fires
        // neither OnChange nor Click.
        FSettingChecked = true;
        FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(true);
        FSettingChecked = false;
    }
    ArrangeButtons();
    Invalidate();
}

void TUktCustomRadioGroup::Loaded()
{
    TUktGroupBox::Loaded();
    // The items' changes were ignored while reading, so the buttons are made only now.
    UpdateButtons();
}

void TUktCustomRadioGroup::ReadState(TReader* reader)
{
    TUktGroupBox::ReadState(reader);
    UpdateButtons();
}

void TUktRadioGroup::DefineProperties(TFiler* filer)
{
    TUktCustomRadioGroup::DefineProperties(filer);
    TPublished<TUktRadioGroup>(filer, this)
        .Int("ItemIndex", &TUktRadioGroup::GetItemIndex, &TUktRadioGroup::SetItemIndex, -1)
        .Int("Columns", &TUktRadioGroup::GetColumns, &TUktRadioGroup::SetColumns, 1);
}

// ArrangeButtons already mirrors the buttons for right-to-left, so there is nothing to flip here.
void TUktCustomRadioGroup::FlipChildren(bool) {}

// Reports no children, because the buttons are rebuilt from the items.
void TUktCustomRadioGroup::GetChildren(const TGetChildProc&, TComponent*) {}

void TUktCustomRadioGroup::SetColumns(int value)
{
    value = std::clamp(value, 1, 16);
    if (value == FColumns)
        return;
    FColumns = value;
    ArrangeButtons();
    Invalidate();
}

void TUktCustomRadioGroup::SetItemIndex(int value)
{
    // The buttons may not exist yet, and clamping against none would turn a stored 2 into -1;
    // UpdateButtons clamps later.
    if (ComponentState().Contains(csReading)) {
        FItemIndex = value;
        return;
    }
    // With 3 buttons, 7 becomes 2; -1 means no selection.
    value = std::clamp(value, -1, GetButtonCount() - 1);
    if (value == FItemIndex)
        return;
    FSettingChecked = true;
    if (FItemIndex >= 0)
        FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(false);
    FItemIndex = value;
    if (FItemIndex >= 0)
        FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(true);
    FSettingChecked = false;
}

void TUktCustomRadioGroup::ButtonClick(TUktGroupButton* button)
{
    if (FSettingChecked)
        return;
    const auto it = std::find(FButtons.begin(), FButtons.end(), button);
    FItemIndex = static_cast<int>(it - FButtons.begin());
    // The index is stored first, so handlers read the new choice.
    if (OnChange)
        OnChange(this);
    Click();
}

void TUktCustomRadioGroup::ItemsChange()
{
    if (FDestroying || ComponentState().Contains(csReading))
        return;
    // A selection past the end moves to the last item, or to -1 when the list is empty.
    if (FItemIndex >= FItems->GetCount())
        FItemIndex = FItems->GetCount() - 1;
    UpdateButtons();
}

void TUktCustomRadioGroup::CMEnabledChanged(TMessage& message)
{
    TUktGroupBox::CMEnabledChanged(message);
    for (TUktGroupButton* button : FButtons)
        button->SetEnabled(GetEnabled());
}

void TUktCustomRadioGroup::CMFontChanged(TMessage& message)
{
    TUktGroupBox::CMFontChanged(message);
    // The text height sets the top margin and the row height, so a new font needs a new layout.
    ArrangeButtons();
}

void TUktCustomRadioGroup::BoundsChanged()
{
    TUktGroupBox::BoundsChanged();
    ArrangeButtons();
}
