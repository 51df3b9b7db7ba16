// Tabs and pages: the tab control base with its tab rows and scroll buttons, the tab control, tab sheets
// and the page control, painted with the canvas in the classic look.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ComCtrlsInternal.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdActns.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cmath>

using namespace ComCtrlsInternal;

// --- TCustomTabControl --------------------------------------------------------------------------------

TCustomTabControl::TCustomTabControl(TComponent* owner) : TCustomControl(owner)
{
    // Paint fills the whole client area, which is what csOpaque promises.
    SetControlStyle(GetControlStyle() + csAcceptsControls + csOpaque);
    SetColor(clBtnFace);
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

// Zero and negative heights are ignored. Realign is needed besides the repaint because
// AdjustClientRect takes the tab height off the area left to the children.
void TCustomTabControl::SetTabHeight(int value)
{
    if (value == FTabHeight || value <= 0)
        return;
    FTabHeight = value;
    Realign();
    Invalidate();
}

void TCustomTabControl::SetImages(TCustomImageList* value)
{
    if (value == FImages)
        return;
    // The notification request moves along with the pointer, so that Notification hears when the
    // current list is destroyed.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = value;
    if (FImages)
        FImages->FreeNotification(this);
    Invalidate();
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // Drops the pointer when the image list is being destroyed; measuring and painting would
    // otherwise use a dead object.
    if (operation == opRemove && component == FImages)
        FImages = nullptr;
}

// The index counts shown tabs, not all tabs. The event gets the control's own choice and may
// replace it; a negative result means no image.
int TCustomTabControl::GetImageIndex(int tabIndex)
{
    int index = TabImageIndex(tabIndex);
    if (OnGetImageIndex)
        OnGetImageIndex(this, tabIndex, index);
    return index;
}

void TCustomTabControl::UpdateTabImages()
{
    // The images are asked for while the tabs are painted.
    Invalidate();
}

// Measuring and painting both ask this, so a tab is widened for an image exactly when one is
// drawn. An index outside the list counts as no image. OnGetImageIndex runs on each call, so its
// handler is called often and should be quick.
bool TCustomTabControl::TabHasImage(int tabIndex)
{
    if (!FImages)
        return false;
    const int image = GetImageIndex(tabIndex);
    return image >= 0 && image < FImages->GetCount();
}

void TCustomTabControl::SetHotTrack(bool value)
{
    if (value == FHotTrack)
        return;
    FHotTrack = value;
    // The old hot tab is forgotten, so turning tracking on again starts without a highlight until
    // the mouse moves.
    FHotIndex = -1;
    Invalidate();
}

void TCustomTabControl::SetTabPosition(TTabPosition value)
{
    if (value == FTabPosition)
        return;
    FTabPosition = value;
    Realign();
    Invalidate();
}

void TCustomTabControl::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (!FHotTrack)
        return;
    const int index = IndexOfTabAt(x, y);
    // Repaints only when the mouse crosses to another tab or leaves the tabs, not on each move.
    if (index == FHotIndex)
        return;
    FHotIndex = index;
    Invalidate();
}

void TCustomTabControl::CMMouseLeave(TMessage& message)
{
    TCustomControl::CMMouseLeave(message);
    if (FHotIndex < 0)
        return;
    FHotIndex = -1;
    Invalidate();
}

// The index counts shown tabs, the same numbering as FTabIndex. Widths are added up from x = 2:
// with captions 40 and 30 wide and no images, the first tab spans 2 to 54 and the second 54 to 96.
// An index past the last shown tab gives an empty rectangle, which IndexOfTabAt and Paint take as
// the end of the row.
TRect TCustomTabControl::TabRect(int index)
{
    if (index < 0)
        return TRect();
    int x = 2, shown = 0;
    const int top = FTabPosition == tpBottom ? GetClientHeight() - FTabHeight : 2;
    const int bottom = FTabPosition == tpBottom ? GetClientHeight() - 2 : FTabHeight;
    for (int i = 0; i < TabCount(); ++i) {
        if (!TabShown(i))
            continue;
        // The i runs over all tabs and fits the caption, while the image is asked for by the shown
        // number. The padding also keeps a tab with an empty caption from looking like the end
        // marker.
        int width = MeasureText(GetFont(), WithoutAccel(TabDisplayCaption(i))) + 12;
        if (TabHasImage(shown))
            width += FImages->GetWidth() + 4;
        if (shown == index)
            return TRect(x, top, x + width, bottom);
        x += width;
        ++shown;
    }
    return TRect();
}

// Returns the shown number of the tab, or -1 outside the band or beside the last tab. The right
// edge is excluded, so a point on the border of two tabs belongs to the second.
int TCustomTabControl::IndexOfTabAt(int x, int y)
{
    const int bandTop = FTabPosition == tpBottom ? GetClientHeight() - FTabHeight : 0;
    if (y < bandTop || y >= bandTop + FTabHeight)
        return -1;
    for (int i = 0;; ++i) {
        const TRect rect = TabRect(i);
        if (rect.Width() <= 0)
            return -1;
        if (x >= rect.Left && x < rect.Right)
            return i;
    }
}

// Without a handler the change is allowed. SelectTab asks this before anything is altered.
bool TCustomTabControl::CanChange()
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change()
{
    if (OnChange)
        OnChange(this);
}

// Stores the index and repaints without raising OnChanging or OnChange, and without a range check;
// that is left to the callers.
void TCustomTabControl::SetTabIndexValue(int value)
{
    if (value == FTabIndex)
        return;
    FTabIndex = value;
    Invalidate();
}

// For changes to the number, order or captions of the tabs: the children are laid out again and
// the row is repainted.
void TCustomTabControl::TabsChanged()
{
    Realign();
    Invalidate();
}

// Takes off a margin of 4 on each side and the tab band. With a client area of 289 by 193 and a
// tab height of 20, tabs on top leave (4, 24, 285, 189) and tabs at the bottom (4, 4, 285, 169).
// The std::max calls keep a tiny control from yielding a negative size.
void TCustomTabControl::AdjustClientRect(TRect& rect)
{
    TCustomControl::AdjustClientRect(rect);
    if (FTabPosition == tpBottom) {
        rect = TRect(rect.Left + 4, rect.Top + 4, std::max(rect.Left + 4, rect.Right - 4),
                     std::max(rect.Top + 4, rect.Bottom - FTabHeight - 4));
        return;
    }
    rect = TRect(rect.Left + 4, rect.Top + FTabHeight + 4, std::max(rect.Left + 4, rect.Right - 4),
                 std::max(rect.Top + FTabHeight + 4, rect.Bottom - 4));
}

void TCustomTabControl::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    const bool bottom = FTabPosition == tpBottom;
    // The raised frame goes round the page area alone; the band of tabs stays outside it.
    Edge(canvas, bottom ? TRect(client.Left, client.Top, client.Right, client.Bottom - FTabHeight)
                        : TRect(client.Left, client.Top + FTabHeight, client.Right, client.Bottom), EDGE_RAISED);
    canvas->GetFont()->Assign(GetFont());
    for (int i = 0;; ++i) {
        TRect rect = TabRect(i);
        if (rect.Width() <= 0)
            break;
        const bool selected = i == FTabIndex;
        // The selected tab grows over its neighbours and one pixel into the page frame, which
        // hides the frame line beneath it.
        if (selected)
            rect = bottom ? TRect(rect.Left - 2, rect.Top - 1, rect.Right + 2, rect.Bottom + 2)
                          : TRect(rect.Left - 2, rect.Top - 2, rect.Right + 2, rect.Bottom + 1);
        Fill(canvas, rect, GetColor());
        // The side towards the page gets no edge, so tab and page look joined.
        Edge(canvas, rect, EDGE_RAISED, bottom ? BF_LEFT | BF_BOTTOM | BF_RIGHT : BF_LEFT | BF_TOP | BF_RIGHT);
        // The caption of the i-th shown tab.
        WideString caption;
        // Turns the shown number i into an index over all tabs. The count goes up only for shown
        // tabs, since TabShown is tested first. With tab 0 hidden, i = 0 finds t = 1.
        for (int t = 0, shown = 0; t < TabCount(); ++t)
            if (TabShown(t) && shown++ == i) {
                caption = WithoutAccel(TabDisplayCaption(t));
                break;
            }
        // A clear brush lets the text be drawn without a background box over the tab just filled.
        canvas->GetBrush()->SetStyle(bsClear);
        int textLeft = rect.Left, textWidth = rect.Width();
        if (TabHasImage(i)) {
            const int image = GetImageIndex(i);
            FImages->Draw(canvas, rect.Left + 6, rect.Top + (rect.Height() - FImages->GetHeight()) / 2, image);
            // The caption is centred in the space that is left beside the image.
            textLeft += FImages->GetWidth() + 4;
            textWidth -= FImages->GetWidth() + 4;
        }
        canvas->GetFont()->SetColor(FHotTrack && i == FHotIndex && !selected ? clHotLight : GetFont()->GetColor());
        canvas->TextOut(textLeft + (textWidth - canvas->TextWidth(caption)) / 2,
                        rect.Top + (rect.Height() - canvas->TextHeight(caption)) / 2, caption);
        if (selected && Focused())
            canvas->DrawFocusRect(TRect(rect.Left + 3, rect.Top + 3, rect.Right - 3, rect.Bottom - 2));
    }
}

void TCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    const int index = IndexOfTabAt(x, y);
    if (index < 0)
        return;
    // A pressed tab takes the keyboard, so the arrows and Ctrl+Tab go on from it.
    if (CanFocus())
        SetFocus();
    // Pressing the selected tab again takes the focus but raises no change events.
    if (index != FTabIndex)
        SelectTab(index);
}

// Works in shown numbers and wraps round. With three shown tabs, forward from 2 gives 0 and back
// from 0 gives 2. With no selection (-1), forward gives 0 and back gives the last. The result is
// -1 when no tab is shown.
int TCustomTabControl::NextShownTab(bool forward) const
{
    int shown = 0;
    for (int i = 0; i < TabCount(); ++i)
        shown += TabShown(i) ? 1 : 0;
    if (shown == 0)
        return -1;
    return forward ? (FTabIndex + 1) % shown : (FTabIndex <= 0 ? shown - 1 : FTabIndex - 1);
}

// The base runs first, so a key it has set to 0 matches nothing below. With no tab shown the key
// is left as it is.
void TCustomTabControl::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    int shown = 0;
    for (int i = 0; i < TabCount(); ++i)
        shown += TabShown(i) ? 1 : 0;
    if (shown == 0)
        return;
    if (key == VK_RIGHT || key == VK_LEFT || (key == VK_TAB && shift.Contains(ssCtrl))) {
        const bool forward = key == VK_RIGHT || (key == VK_TAB && !shift.Contains(ssShift));
        const int next = NextShownTab(forward);
        // With three shown tabs, Right on tab 2 and Left on tab 0 return here, and the key is not
        // marked as used.
        if (key != VK_TAB && ((forward && FTabIndex == shown - 1) || (!forward && FTabIndex == 0)))
            return;   // arrows stop at the ends; Ctrl+Tab goes round
        SelectTab(next);
        // Zero marks the key as used, even when OnChanging refused the new tab.
        key = 0;
    }
}

void TCustomTabControl::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    // Asks for the arrow keys, which dialog navigation would otherwise use to move the focus;
    // KeyDown needs them. The flag is added to what the base has answered.
    message.Result |= DLGC_WANTARROWS;
}

// Handles Ctrl+Tab pressed while a control inside a page has the focus. When the tab control
// itself is active the key is left to KeyDown, so the tab does not move twice. Combinations with
// Alt are not taken.
void TCustomTabControl::CMDialogKey(TWMKey& message)
{
    // GetKeyState is negative while a key is held down.
    if (message.CharCode() == VK_TAB && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        TCustomForm* form = GetParentForm();
        TWinControl* active = form ? form->GetActiveControl() : nullptr;
        if (active && active != this && ContainsControl(active)) {
            if (const int next = NextShownTab(GetKeyState(VK_SHIFT) >= 0); next >= 0)
                SelectTab(next);
            message.Result() = 1;
            return;
        }
    }
    TCustomControl::CMDialogKey(message);
}

// --- TTabControl --------------------------------------------------------------------------------------

TTabControl::TTabControl(TComponent* owner) : TCustomTabControl(owner), FTabs(std::make_unique<TStringList>())
{
    // Keeps the selection within the list as strings come and go. Cutting three tabs to one with
    // tab 2 selected selects tab 0, emptying the list gives -1, and the first string added to an
    // empty list is selected. These moves raise no OnChange event of the control.
    FTabs->OnChange = [this](TObject*) {
        if (GetTabIndex() >= FTabs->GetCount())
            SetTabIndexValue(FTabs->GetCount() - 1);
        else if (GetTabIndex() < 0 && FTabs->GetCount() > 0)
            SetTabIndexValue(0);
        TabsChanged();
    };
}

// The list is destroyed after this body has run, so the handler is taken off first; it would
// otherwise reach into a control that is being torn down.
TTabControl::~TTabControl() { FTabs->OnChange = nullptr; }

// Any value outside the list clears the selection to -1. Setting the index from code raises
// neither OnChanging nor OnChange.
void TTabControl::SetTabIndex(int value)
{
    SetTabIndexValue(value >= 0 && value < FTabs->GetCount() ? value : -1);
}

int TTabControl::TabCount() const { return FTabs->GetCount(); }

WideString TCustomTabControl::TabDisplayCaption(int index) const { return AnsiToWide(TabCaption(index)); }

AnsiString TTabControl::TabCaption(int index) const { return FTabs->Get(index); }

// The path for mouse and keyboard: OnChanging may refuse, then the index is stored, and OnChange
// sees the new one.
bool TTabControl::SelectTab(int index)
{
    if (!CanChange())
        return false;
    SetTabIndexValue(index);
    Change();
    return true;
}

// --- TTabSheet ----------------------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner)
{
    SetControlStyle(GetControlStyle() + csAcceptsControls);
    SetColor(clBtnFace);
    // A sheet starts hidden and SetActivePage shows it. With alClient the visible sheet fills the
    // area that AdjustClientRect leaves.
    SetVisible(false);
    SetAlign(alClient);
}

TTabSheet::~TTabSheet()
{
    // Leaves the page list before the sheet is gone, so the control keeps no pointer to it and can
    // activate another page.
    if (FPageControl)
        FPageControl->RemovePage(this);
}

// The sheet leaves its old control first, then changes its parent, then joins the new list, where
// InsertPage sets FPageControl. A null value leaves it without control and parent.
void TTabSheet::SetPageControl(TPageControl* value)
{
    if (value == FPageControl)
        return;
    if (FPageControl)
        FPageControl->RemovePage(this);
    SetParent(value);
    if (value)
        value->InsertPage(this);
}

// Position among all pages, including those with a hidden tab; compare GetTabIndex, which counts
// the shown tabs.
int TTabSheet::GetPageIndex() const
{
    if (!FPageControl)
        return -1;
    const auto& pages = FPageControl->FPages;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int value)
{
    if (FPageControl)
        FPageControl->MovePage(this, value);
}

// Hides or shows the tab alone. An active page stays active, with a tab index of -1 while its tab
// is hidden.
void TTabSheet::SetTabVisible(bool value)
{
    if (value == FTabVisible)
        return;
    FTabVisible = value;
    if (FPageControl) {
        // Hiding a tab shifts those after it: with A, B and C shown and C active, hiding A moves
        // the selected index from 2 to 1.
        FPageControl->SyncTabIndex();
        FPageControl->TabsChanged();
    }
}

// Counts the shown tabs in front of this page. It is -1 without a page control or with a hidden
// tab, so such a page matches no tab on screen.
int TTabSheet::GetTabIndex() const
{
    if (!FPageControl || !FTabVisible)
        return -1;
    int index = 0;
    for (TTabSheet* page : FPageControl->FPages) {
        if (page == this)
            return index;
        if (page->FTabVisible)
            ++index;
    }
    return -1;
}

void TTabSheet::CMTextChanged(TMessage& message)
{
    TWinControl::CMTextChanged(message);
    // A new caption changes the width of the tab and so the place of those after it.
    if (FPageControl)
        FPageControl->TabsChanged();
}

// --- TPageControl -------------------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

TPageControl::~TPageControl()
{
    // The sheets may outlive the control's bookkeeping (their owner frees them later).
    for (TTabSheet* page : FPages)
        page->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

TTabSheet* TPageControl::GetPages(int index) const
{
    if (index < 0 || index >= GetPageCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return FPages[index];
}

// A page added while none is active becomes the active one; otherwise it is hidden. FPageControl
// is set first because SetActivePage throws for a page that belongs elsewhere.
void TPageControl::InsertPage(TTabSheet* page)
{
    FPages.push_back(page);
    page->FPageControl = this;
    if (!FActivePage)
        SetActivePage(page);
    else
        page->SetVisible(false);
    TabsChanged();
}

// Removing the active page activates the next one with a shown tab, going round at the end: from
// A, B and C with C active, A follows. The successor must be found before the erase, as the search
// starts from the place of the page.
void TPageControl::RemovePage(TTabSheet* page)
{
    const auto at = std::find(FPages.begin(), FPages.end(), page);
    if (at == FPages.end())
        return;
    TTabSheet* next = page == FActivePage ? FindNextPage(page, true, true) : FActivePage;
    // The search goes full circle and may come back to the page itself, in which case there is no
    // successor.
    if (next == page)
        next = nullptr;
    FPages.erase(at);
    page->FPageControl = nullptr;
    if (page == FActivePage) {
        // Cleared first so that SetActivePage does not hide the removed page or raise its OnHide.
        FActivePage = nullptr;
        SetActivePage(next);
    }
    // Needed even when the active page stays, as its tab may have moved up one place. It also
    // covers a null successor, for which SetActivePage returns early.
    SyncTabIndex();
    TabsChanged();
}

void TPageControl::MovePage(TTabSheet* page, int index)
{
    const auto at = std::find(FPages.begin(), FPages.end(), page);
    if (at == FPages.end())
        return;
    FPages.erase(at);
    // The index is clamped after the erase and so is the final place of the page. Moving A to 2 in
    // A, B, C leaves B, C, inserts at the end and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(FPages.size()));
    FPages.insert(FPages.begin() + index, page);
    SyncTabIndex();
    TabsChanged();
}

// FTabIndex is derived from FActivePage, so this must follow each change to the order, the
// visibility or the choice of pages.
void TPageControl::SyncTabIndex() { SetTabIndexValue(FActivePage ? FActivePage->GetTabIndex() : -1); }

// Raises OnShow and OnHide of the sheets but not OnChanging or OnChange, which belong to SelectTab
// and SelectNextPage. Null leaves no page active.
void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->FPageControl != this)
        throw EInvalidOperation(Format("Tab sheet '%s' is not in this page control", {page->GetName()}));
    if (page == FActivePage)
        return;
    TTabSheet* old = FActivePage;
    // Set before the events, so a handler that asks for the active page gets the new one. The new
    // page is shown before the old one is hidden, so the area is not left bare in between.
    FActivePage = page;
    if (page) {
        page->BringToFront();
        page->SetVisible(true);
        if (page->OnShow)
            page->OnShow(page);
    }
    if (old) {
        // Focus inside the page that goes away moves to the page control.
        if (TCustomForm* form = GetParentForm())
            if (TWinControl* active = form->GetActiveControl(); active && (active == old || old->ContainsControl(active)) && CanFocus())
                SetFocus();
        old->SetVisible(false);
        if (old->OnHide)
            old->OnHide(old);
    }
    SyncTabIndex();
}

int TPageControl::GetActivePageIndex() const { return FActivePage ? FActivePage->GetPageIndex() : -1; }

// An index out of range leaves no page active instead of throwing, unlike GetPages.
void TPageControl::SetActivePageIndex(int value)
{
    SetActivePage(value >= 0 && value < GetPageCount() ? FPages[value] : nullptr);
}

// Goes round the list and tries current itself last, so the result can be current when no other
// page fits. Callers compare for that.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    if (FPages.empty())
        return nullptr;
    const int count = GetPageCount();
    auto at = std::find(FPages.begin(), FPages.end(), current);
    // An unknown or null current starts at the end opposite to the direction, so the first step
    // lands on page 0 going forward and on the last page going back.
    int start = at == FPages.end() ? (goForward ? count - 1 : 0) : static_cast<int>(at - FPages.begin());
    int i = start;
    for (int n = 0; n < count; ++n) {
        // Adding count before the remainder keeps the backward step from going below zero: with
        // three pages, 0 leads to 2.
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        if (!checkTabVisible || FPages[i]->FTabVisible)
            return FPages[i];
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible)
{
    TTabSheet* page = FindNextPage(FActivePage, goForward, checkTabVisible);
    // Staying on the same page raises no events. OnChanging is asked before the switch and
    // OnChange follows it.
    if (page && page != FActivePage && CanChange()) {
        SetActivePage(page);
        Change();
    }
}

void TPageControl::AlignControls(TControl* control, TRect& rect)
{
    // The base aligns the visible sheet; the loop below places the hidden ones.
    TCustomTabControl::AlignControls(control, rect);
    // Every sheet covers the display area, shown or not, so the children of a hidden sheet are laid
    // out (aligned, anchored) against its real size before it comes forward.
    TRect display = GetClientRect();
    AdjustClientRect(display);
    for (TTabSheet* page : FPages)
        if (page->GetParent() == this && !page->GetVisible())
            page->SetBounds(display.Left, display.Top, display.Width(), display.Height());
}

int TPageControl::TabCount() const { return GetPageCount(); }

AnsiString TPageControl::TabCaption(int index) const { return FPages[index]->GetCaption(); }

WideString TPageControl::TabDisplayCaption(int index) const { return FPages[index]->GetWideText(); }

// The index counts shown tabs, so it is matched with GetTabIndex rather than used on FPages
// directly.
int TPageControl::TabImageIndex(int tabIndex) const
{
    for (TTabSheet* page : FPages)
        if (page->GetTabIndex() == tabIndex)
            return page->GetImageIndex();
    return -1;
}

bool TPageControl::TabShown(int index) const { return FPages[index]->FTabVisible; }

bool TPageControl::SelectTab(int index)
{
    TTabSheet* page = nullptr;
    // Turns the shown number from mouse or keyboard into a page. With the tab of page 0 hidden,
    // number 0 means page 1.
    for (TTabSheet* candidate : FPages)
        if (candidate->GetTabIndex() == index)
            page = candidate;
    if (!page || !CanChange())
        return false;
    SetActivePage(page);
    Change();
    return true;
}
