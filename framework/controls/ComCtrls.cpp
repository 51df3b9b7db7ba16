// The common controls, painted with the canvas in the classic look (button-face colours, 3-D edges). This
// unit holds the status bar and the tool bar; tabs and pages, the range controls, the date controls, the
// list view and the tree view have units of their own (ComCtrlsTabs.cpp, ComCtrlsRange.cpp,
// ComCtrlsDates.cpp, ComCtrlsListView.cpp, ComCtrlsTreeView.cpp).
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

namespace {

// Text width in a font without a window: tab and tool-bar layout is needed before a window exists.
TCanvas* MeasureCanvas(TFont* font)
{
    // One bitmap serves all measuring and is kept for the life of the process. Its canvas takes on
    // the font of each call, so a caller has to finish measuring before the next call changes the
    // font.
    static TBitmap* measure = [] {
        auto* bitmap = new TBitmap;
        bitmap->SetWidth(1);
        bitmap->SetHeight(1);
        return bitmap;
    }();
    measure->GetCanvas()->GetFont()->Assign(font);
    return measure->GetCanvas();
}

AnsiString LongHintOf(const AnsiString& hint)
{
    // "Save|Saves the file" gives "Saves the file", "Save" gives itself and "Save|" gives an empty
    // text.
    const auto bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

TStatusBar* FindAutoHintBar(TWinControl* parent)
{
    if (!parent)
        return nullptr;
    // The search goes depth first in control order, so a bar nested inside an earlier child is
    // found before a bar that is a later direct child.
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* control = parent->GetControl(i);
        if (auto* bar = dynamic_cast<TStatusBar*>(control); bar && bar->GetAutoHint())
            return bar;
        if (auto* win = dynamic_cast<TWinControl*>(control))
            if (TStatusBar* bar = FindAutoHintBar(win))
                return bar;
    }
    return nullptr;
}

}  // namespace

namespace ComCtrlsInternal {

int MeasureText(TFont* font, const AnsiString& text) { return MeasureCanvas(font)->TextWidth(text); }

int MeasureText(TFont* font, const WideString& text) { return MeasureCanvas(font)->TextWidth(text); }

WideString WithoutAccel(const WideString& caption)
{
    WideString result;
    for (size_t i = 0; i < caption.size(); ++i) {
        // The ampersand is skipped and the character after it taken as it is: "&File" gives "File"
        // and "A && B" gives "A & B". One at the very end has nothing to mark and stays.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        result += caption[i];
    }
    return result;
}

// The rectangle is passed by value because DrawEdge gets a pointer to it and may write to it; the
// caller's copy stays as it was.
void Edge(TCanvas* canvas, TRect rect, UINT edge, UINT flags) { DrawEdge(canvas->GetHandle(), &rect, edge, flags); }

void Fill(TCanvas* canvas, const TRect& rect, TColor color)
{
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(color);
    canvas->FillRect(rect);
}

// A small filled triangle pointing up, down, left or right, centred in rect.
void Arrow(TCanvas* canvas, const TRect& rect, Word direction, bool enabled)
{
    const int cx = (rect.Left + rect.Right) / 2, cy = (rect.Top + rect.Bottom) / 2;
    // A quarter of the shorter side, but at least 2 so that the arrow stays visible in small
    // boxes. A 16 by 12 rectangle at the origin gives 3, so an up arrow has its base at y 7 from x
    // 5 to 11 and its tip at y 4.
    const int size = std::max(2, std::min(rect.Width(), rect.Height()) / 4);
    std::vector<TPoint> points;
    switch (direction) {
    case VK_UP: points = {{cx - size, cy + size / 2}, {cx + size, cy + size / 2}, {cx, cy - size / 2 - 1}}; break;
    case VK_DOWN: points = {{cx - size, cy - size / 2}, {cx + size, cy - size / 2}, {cx, cy + size / 2 + 1}}; break;
    case VK_LEFT: points = {{cx + size / 2, cy - size}, {cx + size / 2, cy + size}, {cx - size / 2 - 1, cy}}; break;
    default: points = {{cx - size / 2, cy - size}, {cx - size / 2, cy + size}, {cx + size / 2 + 1, cy}}; break;
    }
    const TColor color = enabled ? clBtnText : clGrayText;
    canvas->GetPen()->SetColor(color);
    canvas->GetBrush()->SetColor(color);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->Polygon(points);
}

}  // namespace ComCtrlsInternal

using namespace ComCtrlsInternal;

// --- TStatusPanel, TStatusPanels ----------------------------------------------------------------------

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TStatusPanel*>(source)) {
        FText = other->FText;
        FWidth = other->FWidth;
        FAlignment = other->FAlignment;
        FBevel = other->FBevel;
        FStyle = other->FStyle;
        // The fields are copied directly instead of through the setters, so the five of them are
        // reported as one change.
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

void TStatusPanel::SetText(const AnsiString& value)
{
    if (value == FText)
        return;
    FText = value;
    Changed(false);
}

void TStatusPanel::SetWidth(int value)
{
    // PanelRect adds the widths up, so a negative one would pull the following panels back over
    // the earlier ones.
    value = std::max(0, value);
    if (value == FWidth)
        return;
    FWidth = value;
    // A new width moves the panels that follow, so the change is reported for the whole collection
    // and not for this item alone.
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel value)
{
    if (value == FBevel)
        return;
    FBevel = value;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed(false);
}

TStatusPanels::TStatusPanels(TStatusBar* statusBar, TCollectionItemClass itemClass)
    : TCollection(std::move(itemClass)), FStatusBar(statusBar) {}

TPersistent* TStatusPanels::GetOwner() const { return FStatusBar; }

void TStatusPanels::Update(TCollectionItem*) { FStatusBar->Invalidate(); }

// --- TStatusBar ---------------------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner), FPanels(std::make_unique<TStatusPanels>(this))
{
    SetControlStyle(GetControlStyle() - csAcceptsControls + csOpaque);
    SetColor(clBtnFace);
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool value)
{
    if (value == FSimplePanel)
        return;
    FSimplePanel = value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString& value)
{
    if (value == FSimpleText)
        return;
    FSimpleText = value;
    // Paint shows the simple text under this same condition. The two tests have to stay in step,
    // or a new text would not appear.
    if (FSimplePanel || FPanels->Count() == 0)
        Invalidate();
}

void TStatusBar::SetSizeGrip(bool value)
{
    if (value == FSizeGrip)
        return;
    FSizeGrip = value;
    Invalidate();
}

bool TStatusBar::ShowHintText(const AnsiString& hint)
{
    if (!FAutoHint)
        return false;
    const AnsiString text = LongHintOf(hint);
    // The hint goes to the text that is on view. With panels that is the first one, whose own text
    // is overwritten and not put back here.
    if (FSimplePanel || FPanels->Count() == 0)
        SetSimpleText(text);
    else
        FPanels->GetItem(0)->SetText(text);
    if (OnHint)
        OnHint(this);
    return true;
}

bool TStatusBar::ExecuteHintAction(THintAction* action) { return ShowHintText(action->GetHint()); }

TRect TStatusBar::PanelRect(int index) const
{
    if (index < 0 || index >= FPanels->Count())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    const TRect client = GetClientRect();
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += FPanels->GetItem(i)->GetWidth();
    // The last panel takes the rest of the bar whatever its Width says. With widths 50 and 80 in a
    // bar 200 wide, panel 0 spans 0 to 50 and panel 1 spans 50 to 200.
    const int right = index == FPanels->Count() - 1 ? client.Right : left + FPanels->GetItem(index)->GetWidth();
    // Both sides are cut off at the client edge, so a panel that starts beyond it gets width 0;
    // Paint then skips it and PanelAtPos cannot hit it.
    return TRect(std::min(left, client.Right), client.Top + 2, std::min(right, client.Right), client.Bottom);
}

int TStatusBar::PanelAtPos(int x) const
{
    if (FSimplePanel)
        return -1;
    for (int i = 0; i < FPanels->Count(); ++i) {
        const TRect rect = PanelRect(i);
        // The right side is exclusive, so a position on the border between two panels belongs to
        // the right one.
        if (x >= rect.Left && x < rect.Right)
            return i;
    }
    return -1;
}

WideString TStatusBar::PanelDisplayText(TStatusPanel* panel) { return AnsiToWide(panel->GetText()); }

WideString TStatusBar::SimpleDisplayText() { return AnsiToWide(FSimpleText); }

void TStatusBar::ReplacePanels(std::unique_ptr<TStatusPanels> panels)
{
    // The old collection goes away with its panels, so panel pointers taken before this call must
    // not be used after it.
    FPanels = std::move(panels);
    Invalidate();
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect)
{
    if (OnDrawPanel)
        OnDrawPanel(this, panel, rect);
}

void TStatusBar::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    canvas->GetFont()->Assign(GetFont());
    canvas->GetBrush()->SetStyle(bsClear);
    const auto drawText = [&](const TRect& rect, const WideString& text, TAlignment alignment) {
        const int width = canvas->TextWidth(text);
        // In a panel from 50 to 150 a text 30 wide starts at 53 when left aligned, at 117 when
        // right aligned and at 85 when centred.
        int x = rect.Left + 3;
        if (alignment == taRightJustify)
            x = rect.Right - 3 - width;
        else if (alignment == taCenter)
            x = (rect.Left + rect.Right - width) / 2;
        const int y = (rect.Top + rect.Bottom - canvas->TextHeight(text)) / 2;
        // The clipping rectangle stays one pixel inside the panel, so a text that is too long is
        // cut off without painting over the bevel.
        canvas->TextRect(TRect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1), x, y, text);
    };
    if (FSimplePanel || FPanels->Count() == 0) {
        drawText(TRect(client.Left, client.Top + 2, client.Right, client.Bottom), SimpleDisplayText(), taLeftJustify);
    } else {
        for (int i = 0; i < FPanels->Count(); ++i) {
            TStatusPanel* panel = FPanels->GetItem(i);
            TRect rect = PanelRect(i);
            if (rect.Width() <= 0)
                continue;
            rect.Right -= 2;   // the gap between panels
            if (panel->GetBevel() != pbNone)
                Edge(canvas, rect, panel->GetBevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
            if (panel->GetStyle() == psOwnerDraw)
                DrawPanel(panel, TRect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1));
            else
                drawText(rect, PanelDisplayText(panel), panel->GetAlignment());
            // Filling or an OnDrawPanel handler may have changed the brush, and the next panel's
            // text needs it clear again.
            canvas->GetBrush()->SetStyle(bsClear);
        }
    }
    // The grip is three diagonal lines that start 4, 8 and 12 pixels from the right edge. It comes
    // last because it lies over the last panel.
    if (FSizeGrip) {
        canvas->GetPen()->SetColor(clBtnShadow);
        for (int i = 0; i < 3; ++i) {
            const int d = 4 + i * 4;
            canvas->MoveTo(client.Right - d, client.Bottom - 1);
            canvas->LineTo(client.Right, client.Bottom - 1 - d);
        }
    }
}

namespace {
TStatusBar* ApplicationHintBar()
{
    TStatusBar* bar = nullptr;
    if (Application && Application->GetMainForm())
        bar = FindAutoHintBar(Application->GetMainForm());
    // The active form is searched only when the main form is absent or has no bar with AutoHint,
    // so the main form's bar wins if both have one.
    if (!bar && Screen && Screen->GetActiveForm())
        bar = FindAutoHintBar(Screen->GetActiveForm());
    return bar;
}
}  // namespace

bool ShowHintInStatusBar(const AnsiString& hint)
{
    TStatusBar* bar = ApplicationHintBar();
    return bar && bar->ShowHintText(hint);
}

bool ShowHintActionInStatusBar(THintAction& action)
{
    TStatusBar* bar = ApplicationHintBar();
    return bar && bar->ExecuteHintAction(&action);
}

namespace {
// Status bars with AutoHint show the application's hints whenever this unit is part of the program.
const bool HintDisplayInstalled = (SetDefaultHintDisplay(&ShowHintActionInStatusBar), true);
}

// --- TToolButton --------------------------------------------------------------------------------------

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner)
{
    // MouseDown takes the capture and MouseUp calls Click in this class, so the flags for the
    // inherited handling of both are taken off.
    SetControlStyle(GetControlStyle() - csClickEvents - csCaptureMouse + csSetCaption);
    SetBounds(0, 0, 23, 22);
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(GetParent()); }

void TToolButton::SetStyle(TToolButtonStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    // Arrange gives separators and dividers a width of their own, so a change of style can shift
    // the buttons that follow.
    if (TToolBar* bar = ToolBar())
        bar->Arrange();
    Invalidate();
}

void TToolButton::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    Invalidate();
}

void TToolButton::SetDown(bool value)
{
    if (value == FDown)
        return;
    FDown = value;
    if (value && FGrouped && ToolBar()) {
        // Grouped check buttons next to each other form one group: one of them is down at a time.
        const std::vector<TToolButton*>& buttons = ToolBar()->FButtons;
        const auto at = std::find(buttons.begin(), buttons.end(), this);
        if (at != buttons.end()) {
            const auto grouped = [](TToolButton* b) { return b->FGrouped && b->FStyle == tbsCheck; };
            // Walks left until a neighbour is not a grouped check button; the loop after it does
            // the same to the right. With two grouped checks, a separator and a third check,
            // putting the first one down can raise the second but does not reach the third. The
            // neighbours' fields are set directly, so their own SetDown does not start further
            // walks.
            for (auto it = at; it != buttons.begin() && grouped(*(it - 1));) {
                --it;
                if ((*it)->FDown) {
                    (*it)->FDown = false;
                    (*it)->Invalidate();
                }
            }
            for (auto it = at + 1; it != buttons.end() && grouped(*it); ++it)
                if ((*it)->FDown) {
                    (*it)->FDown = false;
                    (*it)->Invalidate();
                }
        }
    }
    Invalidate();
}

void TToolButton::SetIndeterminate(bool value)
{
    if (value == FIndeterminate)
        return;
    FIndeterminate = value;
    Invalidate();
}

int TToolButton::GetIndex() const
{
    if (TToolBar* bar = ToolBar()) {
        const auto at = std::find(bar->FButtons.begin(), bar->FButtons.end(), this);
        if (at != bar->FButtons.end())
            return static_cast<int>(at - bar->FButtons.begin());
    }
    return -1;
}

void TToolButton::Click()
{
    if (FStyle == tbsSeparator || FStyle == tbsDivider)
        return;
    // The position changes before the inherited Click, so handlers see the new one. A grouped
    // button that is down stays down without AllowAllUp, but its click is still passed on.
    if (FStyle == tbsCheck) {
        if (!FDown)
            SetDown(true);
        else if (!FGrouped || FAllowAllUp)
            SetDown(false);
    }
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && GetEnabled() && FStyle != tbsSeparator && FStyle != tbsDivider) {
        FPressed = true;
        // With the capture, the release arrives here even when the mouse is let go outside, so
        // FPressed does not stay set.
        SetMouseCapture(true);
        Invalidate();
    }
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The press is remembered because FPressed is cleared before the inherited handler runs, while
    // the click is decided after it. A release outside the button ends the press without a click.
    const bool wasPressed = FPressed;
    if (button == mbLeft && FPressed) {
        FPressed = false;
        SetMouseCapture(false);
        Invalidate();
    }
    TGraphicControl::MouseUp(button, shift, x, y);
    if (wasPressed && x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight())
        Click();
}

void TToolButton::CMTextChanged(TMessage& message)
{
    TGraphicControl::CMTextChanged(message);
    // With captions shown the widest one sets the width of the other buttons too, so a new text
    // needs a new layout of the whole bar.
    if (TToolBar* bar = ToolBar(); bar && bar->GetShowCaptions())
        bar->Arrange();
    Invalidate();
}

void TToolButton::CMMouseEnter(TMessage& message)
{
    TGraphicControl::CMMouseEnter(message);
    // The flag is kept up to date in a bar that is not flat as well, but there the raised edge is
    // drawn regardless of it, so no repaint is needed.
    FHot = true;
    if (TToolBar* bar = ToolBar(); bar && bar->GetFlat())
        Invalidate();
}

void TToolButton::CMMouseLeave(TMessage& message)
{
    TGraphicControl::CMMouseLeave(message);
    FHot = false;
    if (TToolBar* bar = ToolBar(); bar && bar->GetFlat())
        Invalidate();
}

void TToolButton::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect rect(0, 0, GetWidth(), GetHeight());
    TToolBar* bar = ToolBar();
    if (FStyle == tbsSeparator)
        return;
    if (FStyle == tbsDivider) {
        // The left side of an etched edge alone gives a single vertical groove. In a divider 8
        // wide the rectangle runs from 3 to 5.
        Edge(canvas, TRect(rect.Width() / 2 - 1, 1, rect.Width() / 2 + 1, rect.Bottom - 1), EDGE_ETCHED, BF_LEFT);
        return;
    }
    const bool sunk = FPressed || FDown;
    // The highlight background tells a button that stays down from one that is just being pressed;
    // both get the sunken edge.
    if (FDown && !FPressed) {
        Fill(canvas, rect, clBtnHighlight);
    }
    if (sunk)
        Edge(canvas, rect, BDR_SUNKENOUTER);
    else if (!bar || !bar->GetFlat() || FHot)
        Edge(canvas, rect, BDR_RAISEDINNER);
    const int shift = sunk ? 1 : 0;
    int textTop = (rect.Height() - canvas->TextHeight("Wg")) / 2;
    // An index outside the list is not an error: no image is drawn and the caption keeps its
    // vertically centred position.
    if (bar && bar->GetImages() && FImageIndex >= 0 && FImageIndex < bar->GetImages()->GetCount()) {
        TCustomImageList* images = bar->GetImages();
        const bool captions = bar->GetShowCaptions();
        const int x = (rect.Width() - images->GetWidth()) / 2 + shift;
        const int y = (captions ? 3 : (rect.Height() - images->GetHeight()) / 2) + shift;
        // An indeterminate button shows its image in the disabled look, although it still takes
        // clicks.
        images->Draw(canvas, x, y, FImageIndex, GetEnabled() && !FIndeterminate);
        textTop = y + images->GetHeight() + 1;
    }
    if (bar && bar->GetShowCaptions()) {
        canvas->GetFont()->Assign(GetFont());
        if (!GetEnabled())
            canvas->GetFont()->SetColor(clGrayText);
        canvas->GetBrush()->SetStyle(bsClear);
        const WideString text = WithoutAccel(GetWideText());
        canvas->TextOut((rect.Width() - canvas->TextWidth(text)) / 2 + shift, textTop + shift, text);
    }
}

// --- TToolBar -----------------------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csAcceptsControls + csOpaque);
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

TToolButton* TToolBar::GetButtons(int index) const
{
    if (index < 0 || index >= GetButtonCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return FButtons[index];
}

void TToolBar::SetButtonWidth(int value)
{
    if (value == FButtonWidth || value <= 0)
        return;
    // The value is a minimum: Arrange may make the buttons wider for images or captions without
    // changing this field.
    FButtonWidth = value;
    Arrange();
}

void TToolBar::SetButtonHeight(int value)
{
    if (value == FButtonHeight || value <= 0)
        return;
    FButtonHeight = value;
    Arrange();
}

void TToolBar::SetImages(TCustomImageList* value)
{
    if (value == FImages)
        return;
    // The bar does not own the list. It leaves the old list's notification and joins the new
    // one's, so that Notification can drop the pointer when the list is freed.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = value;
    if (FImages)
        FImages->FreeNotification(this);
    Arrange();
    Invalidate();
}

void TToolBar::SetShowCaptions(bool value)
{
    if (value == FShowCaptions)
        return;
    FShowCaptions = value;
    Arrange();
    Invalidate();
}

void TToolBar::SetFlat(bool value)
{
    if (value == FFlat)
        return;
    FFlat = value;
    Invalidate();
}

void TToolBar::SetWrapable(bool value)
{
    if (value == FWrapable)
        return;
    FWrapable = value;
    Arrange();
}

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FImages) {
        FImages = nullptr;
        Invalidate();
    }
}

void TToolBar::Dispatch(TMessage& message)
{
    // FButtons is brought up to date first, and the message then still goes on to the base class.
    if (message.Msg == CM_CONTROLCHANGE)
        CMControlChange(message);
    TCustomControl::Dispatch(message);
}

void TToolBar::CMControlChange(TMessage& message)
{
    // WParam carries the control, and LParam is nonzero when it is added and zero when it is
    // removed. Buttons are appended, so FButtons keeps the order of insertion, which Arrange uses
    // from left to right.
    auto* button = dynamic_cast<TToolButton*>(reinterpret_cast<TControl*>(message.WParam));
    if (!button)
        return;
    if (message.LParam)
        FButtons.push_back(button);
    else
        FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), button), FButtons.end());
    Arrange();
}

void TToolBar::AlignControls(TControl* control, TRect& rect)
{
    TCustomControl::AlignControls(control, rect);
    // Running after the inherited alignment lets the positions from Arrange have the last word for
    // the buttons.
    Arrange();
}

void TToolBar::Arrange()
{
    // SetBounds and AdjustSize below can lead back here through AlignControls; the flag stops that
    // recursion.
    if (FArranging)
        return;
    FArranging = true;
    int width = FButtonWidth, height = FButtonHeight;
    if (FImages) {
        width = std::max(width, FImages->GetWidth() + 7);
        // Without captions nothing is added for text; a negative font height adds its absolute
        // value plus 4, and otherwise 17 is added. With images 16 high and a font height of -11
        // the row is at least 16 + 6 + 15 = 37 high.
        height = std::max(height, FImages->GetHeight() + 6 + (FShowCaptions ? GetFont()->GetHeight() < 0 ? -GetFont()->GetHeight() + 4 : 17 : 0));
    } else if (FShowCaptions) {
        height = std::max(height, MeasureText(GetFont(), "Wg") + 8);
    }
    if (FShowCaptions)
        for (TToolButton* button : FButtons)
            if (button->FStyle != tbsSeparator && button->FStyle != tbsDivider)
                width = std::max(width, MeasureText(GetFont(), WithoutAccel(button->GetWideText())) + 8);
    const int clientWidth = GetClientWidth();
    int x = 0, y = 0, extent = 0;
    for (TToolButton* button : FButtons) {
        if (!button->GetVisible())
            continue;
        const bool separator = button->FStyle == tbsSeparator || button->FStyle == tbsDivider;
        // 23 is the width the TToolButton constructor sets, so a separator still that wide counts
        // as unset and gets 8. Another positive width is kept.
        const int w = separator ? (button->GetWidth() > 0 && button->GetWidth() != 23 ? button->GetWidth() : 8) : width;
        // With buttons 23 wide and a client width of 100, four fit and take 92, and the fifth
        // starts the next row. The test for x > 0 keeps a button wider than the bar from leaving
        // an empty row before it.
        if (FWrapable && x > 0 && x + w > clientWidth) {
            x = 0;
            y += height;
        }
        button->SetBounds(x, y, w, height);
        x += w;
        extent = y + height;
    }
    // The extent is stored before AdjustSize because CanAutoSize works from it. FArranging is
    // still set during that call, so a change of size does not start a second layout.
    FRowsExtent = extent;
    AdjustSize();
    FArranging = false;
    Invalidate();
}

bool TToolBar::CanAutoSize(int&, int& newHeight)
{
    // Without a visible button there is no row to measure, and the bar keeps the height it has.
    if (FRowsExtent <= 0)
        return false;
    // The extent covers the client area only, so the difference between outer and client height is
    // added. Two rows of 22 in a bar 29 high with a client height of 27 give 44 + 2 = 46.
    newHeight = FRowsExtent + GetHeight() - GetClientHeight();
    return true;
}

void TToolBar::Paint() { Fill(GetCanvas(), GetClientRect(), GetColor()); }
