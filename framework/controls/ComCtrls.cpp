// The common controls, painted with the canvas in the classic look (button-face colours, 3-D edges).
#include "framework/controls/ComCtrls.h"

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
    static TBitmap* measure = [] {
        auto* bitmap = new TBitmap;
        bitmap->SetWidth(1);
        bitmap->SetHeight(1);
        return bitmap;
    }();
    measure->GetCanvas()->GetFont()->Assign(font);
    return measure->GetCanvas();
}

int MeasureText(TFont* font, const AnsiString& text) { return MeasureCanvas(font)->TextWidth(text); }

int MeasureText(TFont* font, const WideString& text) { return MeasureCanvas(font)->TextWidth(text); }

WideString WithoutAccel(const WideString& caption)
{
    WideString result;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        result += caption[i];
    }
    return result;
}

void Edge(TCanvas* canvas, TRect rect, UINT edge, UINT flags = BF_RECT) { DrawEdge(canvas->GetHandle(), &rect, edge, flags); }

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

AnsiString LongHintOf(const AnsiString& hint)
{
    const auto bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

TStatusBar* FindAutoHintBar(TWinControl* parent)
{
    if (!parent)
        return nullptr;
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
    value = std::max(0, value);
    if (value == FWidth)
        return;
    FWidth = value;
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
    const int right = index == FPanels->Count() - 1 ? client.Right : left + FPanels->GetItem(index)->GetWidth();
    return TRect(std::min(left, client.Right), client.Top + 2, std::min(right, client.Right), client.Bottom);
}

int TStatusBar::PanelAtPos(int x) const
{
    if (FSimplePanel)
        return -1;
    for (int i = 0; i < FPanels->Count(); ++i) {
        const TRect rect = PanelRect(i);
        if (x >= rect.Left && x < rect.Right)
            return i;
    }
    return -1;
}

WideString TStatusBar::PanelDisplayText(TStatusPanel* panel) { return AnsiToWide(panel->GetText()); }

WideString TStatusBar::SimpleDisplayText() { return AnsiToWide(FSimpleText); }

void TStatusBar::ReplacePanels(std::unique_ptr<TStatusPanels> panels)
{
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
        int x = rect.Left + 3;
        if (alignment == taRightJustify)
            x = rect.Right - 3 - width;
        else if (alignment == taCenter)
            x = (rect.Left + rect.Right - width) / 2;
        const int y = (rect.Top + rect.Bottom - canvas->TextHeight(text)) / 2;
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
            canvas->GetBrush()->SetStyle(bsClear);
        }
    }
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
    SetControlStyle(GetControlStyle() - csClickEvents - csCaptureMouse + csSetCaption);
    SetBounds(0, 0, 23, 22);
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(GetParent()); }

void TToolButton::SetStyle(TToolButtonStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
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
        SetMouseCapture(true);
        Invalidate();
    }
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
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
    if (TToolBar* bar = ToolBar(); bar && bar->GetShowCaptions())
        bar->Arrange();
    Invalidate();
}

void TToolButton::CMMouseEnter(TMessage& message)
{
    TGraphicControl::CMMouseEnter(message);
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
        Edge(canvas, TRect(rect.Width() / 2 - 1, 1, rect.Width() / 2 + 1, rect.Bottom - 1), EDGE_ETCHED, BF_LEFT);
        return;
    }
    const bool sunk = FPressed || FDown;
    if (FDown && !FPressed) {
        Fill(canvas, rect, clBtnHighlight);
    }
    if (sunk)
        Edge(canvas, rect, BDR_SUNKENOUTER);
    else if (!bar || !bar->GetFlat() || FHot)
        Edge(canvas, rect, BDR_RAISEDINNER);
    const int shift = sunk ? 1 : 0;
    int textTop = (rect.Height() - canvas->TextHeight("Wg")) / 2;
    if (bar && bar->GetImages() && FImageIndex >= 0 && FImageIndex < bar->GetImages()->GetCount()) {
        TCustomImageList* images = bar->GetImages();
        const bool captions = bar->GetShowCaptions();
        const int x = (rect.Width() - images->GetWidth()) / 2 + shift;
        const int y = (captions ? 3 : (rect.Height() - images->GetHeight()) / 2) + shift;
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
    if (message.Msg == CM_CONTROLCHANGE)
        CMControlChange(message);
    TCustomControl::Dispatch(message);
}

void TToolBar::CMControlChange(TMessage& message)
{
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
    Arrange();
}

void TToolBar::Arrange()
{
    if (FArranging)
        return;
    FArranging = true;
    int width = FButtonWidth, height = FButtonHeight;
    if (FImages) {
        width = std::max(width, FImages->GetWidth() + 7);
        height = std::max(height, FImages->GetHeight() + 6 + (FShowCaptions ? GetFont()->GetHeight() < 0 ? -GetFont()->GetHeight() + 4 : 17 : 0));
    } else if (FShowCaptions) {
        height = std::max(height, MeasureText(GetFont(), "Wg") + 8);
    }
    if (FShowCaptions)
        for (TToolButton* button : FButtons)
            if (button->FStyle != tbsSeparator && button->FStyle != tbsDivider)
                width = std::max(width, MeasureText(GetFont(), WithoutAccel(button->GetWideText())) + 8);
    const int clientWidth = GetClientWidth();
    int x = 0, y = 0;
    for (TToolButton* button : FButtons) {
        if (!button->GetVisible())
            continue;
        const bool separator = button->FStyle == tbsSeparator || button->FStyle == tbsDivider;
        const int w = separator ? (button->GetWidth() > 0 && button->GetWidth() != 23 ? button->GetWidth() : 8) : width;
        if (FWrapable && x > 0 && x + w > clientWidth) {
            x = 0;
            y += height;
        }
        button->SetBounds(x, y, w, height);
        x += w;
    }
    FArranging = false;
    Invalidate();
}

void TToolBar::Paint() { Fill(GetCanvas(), GetClientRect(), GetColor()); }

// --- TCustomTabControl --------------------------------------------------------------------------------

TCustomTabControl::TCustomTabControl(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csAcceptsControls + csOpaque);
    SetColor(clBtnFace);
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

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
    if (operation == opRemove && component == FImages)
        FImages = nullptr;
}

int TCustomTabControl::GetImageIndex(int tabIndex)
{
    int index = TabImageIndex(tabIndex);
    if (OnGetImageIndex)
        OnGetImageIndex(this, tabIndex, index);
    return index;
}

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

void TCustomTabControl::SetTabIndexValue(int value)
{
    if (value == FTabIndex)
        return;
    FTabIndex = value;
    Invalidate();
}

void TCustomTabControl::TabsChanged()
{
    Realign();
    Invalidate();
}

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
    Edge(canvas, bottom ? TRect(client.Left, client.Top, client.Right, client.Bottom - FTabHeight)
                        : TRect(client.Left, client.Top + FTabHeight, client.Right, client.Bottom), EDGE_RAISED);
    canvas->GetFont()->Assign(GetFont());
    for (int i = 0;; ++i) {
        TRect rect = TabRect(i);
        if (rect.Width() <= 0)
            break;
        const bool selected = i == FTabIndex;
        if (selected)
            rect = bottom ? TRect(rect.Left - 2, rect.Top - 1, rect.Right + 2, rect.Bottom + 2)
                          : TRect(rect.Left - 2, rect.Top - 2, rect.Right + 2, rect.Bottom + 1);
        Fill(canvas, rect, GetColor());
        Edge(canvas, rect, EDGE_RAISED, bottom ? BF_LEFT | BF_BOTTOM | BF_RIGHT : BF_LEFT | BF_TOP | BF_RIGHT);
        // The caption of the i-th shown tab.
        WideString caption;
        for (int t = 0, shown = 0; t < TabCount(); ++t)
            if (TabShown(t) && shown++ == i) {
                caption = WithoutAccel(TabDisplayCaption(t));
                break;
            }
        canvas->GetBrush()->SetStyle(bsClear);
        int textLeft = rect.Left, textWidth = rect.Width();
        if (TabHasImage(i)) {
            const int image = GetImageIndex(i);
            FImages->Draw(canvas, rect.Left + 6, rect.Top + (rect.Height() - FImages->GetHeight()) / 2, image);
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
    if (index >= 0 && index != FTabIndex)
        SelectTab(index);
}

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
        const int next = forward ? (FTabIndex + 1) % shown : (FTabIndex <= 0 ? shown - 1 : FTabIndex - 1);
        if (key != VK_TAB && ((forward && FTabIndex == shown - 1) || (!forward && FTabIndex == 0)))
            return;   // arrows stop at the ends; Ctrl+Tab goes round
        SelectTab(next);
        key = 0;
    }
}

// --- TTabControl --------------------------------------------------------------------------------------

TTabControl::TTabControl(TComponent* owner) : TCustomTabControl(owner), FTabs(std::make_unique<TStringList>())
{
    FTabs->OnChange = [this](TObject*) {
        if (GetTabIndex() >= FTabs->GetCount())
            SetTabIndexValue(FTabs->GetCount() - 1);
        else if (GetTabIndex() < 0 && FTabs->GetCount() > 0)
            SetTabIndexValue(0);
        TabsChanged();
    };
}

TTabControl::~TTabControl() { FTabs->OnChange = nullptr; }

void TTabControl::SetTabIndex(int value)
{
    SetTabIndexValue(value >= 0 && value < FTabs->GetCount() ? value : -1);
}

int TTabControl::TabCount() const { return FTabs->GetCount(); }

WideString TCustomTabControl::TabDisplayCaption(int index) const { return AnsiToWide(TabCaption(index)); }

AnsiString TTabControl::TabCaption(int index) const { return FTabs->Get(index); }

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
    SetVisible(false);
    SetAlign(alClient);
}

TTabSheet::~TTabSheet()
{
    if (FPageControl)
        FPageControl->RemovePage(this);
}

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

void TTabSheet::SetTabVisible(bool value)
{
    if (value == FTabVisible)
        return;
    FTabVisible = value;
    if (FPageControl) {
        FPageControl->SyncTabIndex();
        FPageControl->TabsChanged();
    }
}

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

void TPageControl::RemovePage(TTabSheet* page)
{
    const auto at = std::find(FPages.begin(), FPages.end(), page);
    if (at == FPages.end())
        return;
    TTabSheet* next = page == FActivePage ? FindNextPage(page, true, true) : FActivePage;
    if (next == page)
        next = nullptr;
    FPages.erase(at);
    page->FPageControl = nullptr;
    if (page == FActivePage) {
        FActivePage = nullptr;
        SetActivePage(next);
    }
    SyncTabIndex();
    TabsChanged();
}

void TPageControl::MovePage(TTabSheet* page, int index)
{
    const auto at = std::find(FPages.begin(), FPages.end(), page);
    if (at == FPages.end())
        return;
    FPages.erase(at);
    index = std::clamp(index, 0, static_cast<int>(FPages.size()));
    FPages.insert(FPages.begin() + index, page);
    SyncTabIndex();
    TabsChanged();
}

void TPageControl::SyncTabIndex() { SetTabIndexValue(FActivePage ? FActivePage->GetTabIndex() : -1); }

void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->FPageControl != this)
        throw EInvalidOperation(Format("Tab sheet '%s' is not in this page control", {page->GetName()}));
    if (page == FActivePage)
        return;
    TTabSheet* old = FActivePage;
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

void TPageControl::SetActivePageIndex(int value)
{
    SetActivePage(value >= 0 && value < GetPageCount() ? FPages[value] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    if (FPages.empty())
        return nullptr;
    const int count = GetPageCount();
    auto at = std::find(FPages.begin(), FPages.end(), current);
    int start = at == FPages.end() ? (goForward ? count - 1 : 0) : static_cast<int>(at - FPages.begin());
    int i = start;
    for (int n = 0; n < count; ++n) {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        if (!checkTabVisible || FPages[i]->FTabVisible)
            return FPages[i];
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible)
{
    TTabSheet* page = FindNextPage(FActivePage, goForward, checkTabVisible);
    if (page && page != FActivePage && CanChange()) {
        SetActivePage(page);
        Change();
    }
}

void TPageControl::AlignControls(TControl* control, TRect& rect)
{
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
    for (TTabSheet* candidate : FPages)
        if (candidate->GetTabIndex() == index)
            page = candidate;
    if (!page || !CanChange())
        return false;
    SetActivePage(page);
    Change();
    return true;
}

// --- TUpDown ------------------------------------------------------------------------------------------

TUpDown::TUpDown(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() - csClickEvents - csDoubleClicks + csOpaque);
    SetColor(clBtnFace);
    SetBounds(0, 0, 17, 25);
}

void TUpDown::SetMin(int value)
{
    if (value == FMin)
        return;
    FMin = value;
    if (FMin <= FMax)
        SetPosition(FPosition);
}

void TUpDown::SetMax(int value)
{
    if (value == FMax)
        return;
    FMax = value;
    if (FMin <= FMax)
        SetPosition(FPosition);
}

void TUpDown::SetPosition(int value)
{
    // The range may run either way (Min above Max counts down).
    value = std::clamp(value, std::min(FMin, FMax), std::max(FMin, FMax));
    if (value == FPosition) {
        UpdateAssociate();
        return;
    }
    FPosition = value;
    UpdateAssociate();
}

void TUpDown::SetThousands(bool value)
{
    if (value == FThousands)
        return;
    FThousands = value;
    UpdateAssociate();
}

void TUpDown::SetOrientation(TUDOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    Invalidate();
}

void TUpDown::SetAlignButton(TUDAlignButton value)
{
    if (value == FAlignButton)
        return;
    FAlignButton = value;
    PlaceBesideAssociate();
}

void TUpDown::SetAssociate(TWinControl* value)
{
    if (value == FAssociate)
        return;
    if (value == this)
        throw EInvalidOperation("An up-down cannot be associated with itself");
    if (FAssociate) {
        FAssociate->WindowProc = std::move(FAssociateProc);
        FAssociate->RemoveFreeNotification(this);
    }
    FAssociate = value;
    if (!FAssociate)
        return;
    FAssociate->FreeNotification(this);
    FAssociateProc = FAssociate->WindowProc;
    FAssociate->WindowProc = [this, previous = FAssociateProc](TMessage& message) {
        if (message.Msg == WM_KEYDOWN && FArrowKeys && (message.WParam == VK_UP || message.WParam == VK_DOWN)) {
            Step(message.WParam == VK_UP ? btNext : btPrev);
            return;
        }
        previous(message);
    };
    PlaceBesideAssociate();
    UpdateAssociate();
}

TUpDown::~TUpDown() { SetAssociate(nullptr); }

void TUpDown::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FAssociate)
        FAssociate = nullptr;
}

void TUpDown::PlaceBesideAssociate()
{
    if (!FAssociate)
        return;
    // The associated control gives up the room the buttons take, as the classic buddy does.
    const TRect bounds = FAssociate->GetBoundsRect();
    const int width = GetWidth();
    if (GetParent() != FAssociate->GetParent())
        SetParent(FAssociate->GetParent());
    FAssociate->SetBounds(FAlignButton == udRight ? bounds.Left : bounds.Left + width, bounds.Top,
                          std::max(0, bounds.Width() - width), bounds.Height());
    SetBounds(FAlignButton == udRight ? bounds.Right - width : bounds.Left, bounds.Top, width, bounds.Height());
}

void TUpDown::UpdateAssociate()
{
    if (!FAssociate)
        return;
    AnsiString text = IntToStr(FPosition);
    if (FThousands) {
        const char separator = GetFormatSettings().ThousandSeparator;
        const bool negative = FPosition < 0;
        AnsiString digits = negative ? text.substr(1) : text;
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<size_t>(i), 1, separator);
        text = (negative ? "-" : "") + digits;
    }
    if (FAssociate->GetText() != text)
        FAssociate->SetText(text);
}

void TUpDown::Step(TUDBtnType button)
{
    if (FAssociate) {
        // A person may have typed a value into the associated control since the last step.
        AnsiString typed = FAssociate->GetText();
        typed.erase(std::remove(typed.begin(), typed.end(), GetFormatSettings().ThousandSeparator), typed.end());
        int value = 0;
        if (TryStrToInt(Trim(typed), value))
            FPosition = std::clamp(value, std::min(FMin, FMax), std::max(FMin, FMax));
    }
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    const int direction = (button == btNext ? 1 : -1) * (FMin <= FMax ? 1 : -1);
    const int low = std::min(FMin, FMax), high = std::max(FMin, FMax);
    long long next = static_cast<long long>(FPosition) + static_cast<long long>(direction) * FIncrement;
    if (next > high)
        next = FWrap ? low : high;
    else if (next < low)
        next = FWrap ? high : low;
    SetPosition(static_cast<int>(next));
    Invalidate();
    if (OnClick)
        OnClick(this, button);
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled())
        return;
    const TUDBtnType which = FOrientation == udVertical ? (y < GetClientHeight() / 2 ? btNext : btPrev)
                                                        : (x < GetClientWidth() / 2 ? btPrev : btNext);
    FPressed = which;
    if (FAssociate && FAssociate->CanFocus())
        FAssociate->SetFocus();
    Step(which);
}

void TUpDown::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (FPressed >= 0) {
        FPressed = -1;
        Invalidate();
    }
}

void TUpDown::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, clBtnFace);
    TRect next, prev;
    if (FOrientation == udVertical) {
        next = TRect(client.Left, client.Top, client.Right, client.Height() / 2);
        prev = TRect(client.Left, client.Height() / 2, client.Right, client.Bottom);
    } else {
        prev = TRect(client.Left, client.Top, client.Width() / 2, client.Bottom);
        next = TRect(client.Width() / 2, client.Top, client.Right, client.Bottom);
    }
    Edge(canvas, next, FPressed == btNext ? EDGE_SUNKEN : EDGE_RAISED);
    Edge(canvas, prev, FPressed == btPrev ? EDGE_SUNKEN : EDGE_RAISED);
    Arrow(canvas, next, FOrientation == udVertical ? VK_UP : VK_RIGHT, GetEnabled());
    Arrow(canvas, prev, FOrientation == udVertical ? VK_DOWN : VK_LEFT, GetEnabled());
}

// --- TProgressBar -------------------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 16);
}

void TProgressBar::SetMin(int value)
{
    if (value == FMin)
        return;
    FMin = value;
    if (FMin <= FMax)
        FPosition = std::clamp(FPosition, FMin, FMax);
    Invalidate();
}

void TProgressBar::SetMax(int value)
{
    if (value == FMax)
        return;
    FMax = value;
    if (FMin <= FMax)
        FPosition = std::clamp(FPosition, FMin, FMax);
    Invalidate();
}

void TProgressBar::SetPosition(int value)
{
    if (FMin <= FMax)
        value = std::clamp(value, FMin, FMax);
    if (value == FPosition)
        return;
    FPosition = value;
    Invalidate();
}

void TProgressBar::StepIt()
{
    long long next = static_cast<long long>(FPosition) + FStep;
    const long long range = static_cast<long long>(FMax) - FMin;
    if (range > 0 && (next > FMax || next < FMin)) {
        // Past either end the bar starts over from the other, as the classic bar does.
        next = ((next - FMin) % range + range) % range + FMin;
    }
    SetPosition(static_cast<int>(next));
}

void TProgressBar::StepBy(int delta)
{
    SetPosition(static_cast<int>(std::clamp(static_cast<long long>(FPosition) + delta, static_cast<long long>(INT32_MIN),
                                            static_cast<long long>(INT32_MAX))));
}

void TProgressBar::SetSmooth(bool value)
{
    if (value == FSmooth)
        return;
    FSmooth = value;
    Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    Invalidate();
}

TRect TProgressBar::BarRect() const
{
    const TRect inner(1, 1, std::max(1, GetClientWidth() - 1), std::max(1, GetClientHeight() - 1));
    const long long range = static_cast<long long>(FMax) - FMin;
    if (range <= 0)
        return TRect(inner.Left, inner.Top, inner.Left, inner.Bottom);
    const long long done = static_cast<long long>(FPosition) - FMin;
    if (FOrientation == TProgressBarOrientation::pbHorizontal)
        return TRect(inner.Left, inner.Top, inner.Left + static_cast<int>(inner.Width() * done / range), inner.Bottom);
    return TRect(inner.Left, inner.Bottom - static_cast<int>(inner.Height() * done / range), inner.Right, inner.Bottom);
}

void TProgressBar::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    Edge(canvas, client, BDR_SUNKENOUTER);
    const TRect bar = BarRect();
    if (FSmooth) {
        Fill(canvas, bar, clHighlight);
        return;
    }
    // Blocks with a gap, the last block cut at the bar's end.
    if (FOrientation == TProgressBarOrientation::pbHorizontal) {
        const int block = std::max(2, (bar.Height() * 2) / 3);
        for (int x = bar.Left; x < bar.Right; x += block + 2)
            Fill(canvas, TRect(x, bar.Top, std::min(x + block, bar.Right), bar.Bottom), clHighlight);
    } else {
        const int block = std::max(2, (bar.Width() * 2) / 3);
        for (int y = bar.Bottom; y > bar.Top; y -= block + 2)
            Fill(canvas, TRect(bar.Left, std::max(y - block, bar.Top), bar.Right, y), clHighlight);
    }
}

// --- TTrackBar ----------------------------------------------------------------------------------------

namespace {
constexpr int ThumbLength = 11;   // along the channel
constexpr int ThumbBreadth = 20;  // across it
}  // namespace

TTrackBar::TTrackBar(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetColor(clBtnFace);
    SetTabStop(true);
    SetBounds(0, 0, 150, 45);
}

void TTrackBar::SetMin(int value)
{
    if (value == FMin)
        return;
    FMin = value;
    if (FMax < FMin)
        FMax = FMin;
    FPosition = std::clamp(FPosition, FMin, FMax);
    Invalidate();
}

void TTrackBar::SetMax(int value)
{
    if (value == FMax)
        return;
    FMax = value;
    if (FMin > FMax)
        FMin = FMax;
    FPosition = std::clamp(FPosition, FMin, FMax);
    Invalidate();
}

void TTrackBar::SetPosition(int value)
{
    value = std::clamp(value, FMin, FMax);
    if (value == FPosition)
        return;
    FPosition = value;
    Invalidate();
}

void TTrackBar::ChangePosition(int value)
{
    value = std::clamp(value, FMin, FMax);
    if (value == FPosition)
        return;
    FPosition = value;
    Invalidate();
    if (OnChange)
        OnChange(this);
}

void TTrackBar::SetFrequency(int value)
{
    if (value == FFrequency || value <= 0)
        return;
    FFrequency = value;
    Invalidate();
}

void TTrackBar::SetOrientation(TTrackBarOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    // Turning the bar swaps its width and height, as the classic bar does.
    SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle value)
{
    if (value == FTickStyle)
        return;
    FTickStyle = value;
    Invalidate();
}

void TTrackBar::SetTickMarks(TTickMark value)
{
    if (value == FTickMarks)
        return;
    FTickMarks = value;
    Invalidate();
}

void TTrackBar::SetTick(int value)
{
    if (value <= FMin || value >= FMax)
        return;   // the ends always have their ticks
    if (std::find(FTicks.begin(), FTicks.end(), value) == FTicks.end()) {
        FTicks.push_back(value);
        Invalidate();
    }
}

void TTrackBar::ClearTicks()
{
    FTicks.clear();
    Invalidate();
}

TRect TTrackBar::Channel() const
{
    const int across = FTickMarks == tmTopLeft ? 12 : FTickMarks == tmBoth ? 12 : 8;
    if (FOrientation == trHorizontal)
        return TRect(8 + ThumbLength / 2, across + ThumbBreadth / 2 - 2, GetClientWidth() - 8 - ThumbLength / 2,
                     across + ThumbBreadth / 2 + 2);
    return TRect(across + ThumbBreadth / 2 - 2, 8 + ThumbLength / 2, across + ThumbBreadth / 2 + 2,
                 GetClientHeight() - 8 - ThumbLength / 2);
}

namespace {
int Along(long long offset, long long span, long long range) { return range <= 0 ? 0 : static_cast<int>(offset * span / range); }
}  // namespace

TRect TTrackBar::ThumbRect() const
{
    const TRect channel = Channel();
    const long long range = static_cast<long long>(FMax) - FMin;
    const long long offset = static_cast<long long>(FPosition) - FMin;
    if (FOrientation == trHorizontal) {
        const int centre = channel.Left + Along(offset, channel.Width(), range);
        const int middle = (channel.Top + channel.Bottom) / 2;
        return TRect(centre - ThumbLength / 2, middle - ThumbBreadth / 2, centre + ThumbLength / 2 + 1, middle + ThumbBreadth / 2);
    }
    const int centre = channel.Top + Along(offset, channel.Height(), range);
    const int middle = (channel.Left + channel.Right) / 2;
    return TRect(middle - ThumbBreadth / 2, centre - ThumbLength / 2, middle + ThumbBreadth / 2, centre + ThumbLength / 2 + 1);
}

int TTrackBar::PositionAt(int x, int y) const
{
    const TRect channel = Channel();
    const long long range = static_cast<long long>(FMax) - FMin;
    const int span = FOrientation == trHorizontal ? channel.Width() : channel.Height();
    const int offset = FOrientation == trHorizontal ? x - channel.Left : y - channel.Top;
    if (span <= 0 || range <= 0)
        return FMin;
    const long long value = FMin + (static_cast<long long>(std::clamp(offset, 0, span)) * range + span / 2) / span;
    return static_cast<int>(std::clamp<long long>(value, FMin, FMax));
}

void TTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled())
        return;
    if (CanFocus())
        SetFocus();
    const TRect thumb = ThumbRect();
    if (x >= thumb.Left && x < thumb.Right && y >= thumb.Top && y < thumb.Bottom) {
        FDragging = true;
        SetMouseCapture(true);
        return;
    }
    // A click beside the thumb moves it by a page towards the click.
    const bool before = FOrientation == trHorizontal ? x < thumb.Left : y < thumb.Top;
    ChangePosition(FPosition + (before ? -FPageSize : FPageSize));
}

void TTrackBar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (FDragging)
        ChangePosition(PositionAt(x, y));
}

void TTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (FDragging) {
        FDragging = false;
        SetMouseCapture(false);
    }
}

void TTrackBar::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    switch (key) {
    case VK_LEFT:
    case VK_UP: ChangePosition(FPosition - FLineSize); break;
    case VK_RIGHT:
    case VK_DOWN: ChangePosition(FPosition + FLineSize); break;
    case VK_PRIOR: ChangePosition(FPosition - FPageSize); break;
    case VK_NEXT: ChangePosition(FPosition + FPageSize); break;
    case VK_HOME: ChangePosition(FMin); break;
    case VK_END: ChangePosition(FMax); break;
    default: return;
    }
    key = 0;
}

void TTrackBar::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS;
}

void TTrackBar::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    const TRect channel = Channel();
    Fill(canvas, channel, clWindow);
    Edge(canvas, channel, EDGE_SUNKEN);
    // Ticks: the ends always, then every Frequency (tsAuto) or the set ones (tsManual).
    if (FTickStyle != tsNone) {
        std::vector<int> ticks{FMin, FMax};
        if (FTickStyle == tsAuto)
            for (long long v = static_cast<long long>(FMin) + FFrequency; v < FMax; v += FFrequency)
                ticks.push_back(static_cast<int>(v));
        else
            ticks.insert(ticks.end(), FTicks.begin(), FTicks.end());
        canvas->GetPen()->SetColor(clBtnText);
        const long long range = static_cast<long long>(FMax) - FMin;
        for (int tick : ticks) {
            const long long offset = static_cast<long long>(tick) - FMin;
            if (FOrientation == trHorizontal) {
                const int x = channel.Left + Along(offset, channel.Width(), range);
                if (FTickMarks != tmTopLeft) {
                    canvas->MoveTo(x, channel.Bottom + ThumbBreadth / 2 + 2);
                    canvas->LineTo(x, channel.Bottom + ThumbBreadth / 2 + 5);
                }
                if (FTickMarks != tmBottomRight) {
                    canvas->MoveTo(x, channel.Top - ThumbBreadth / 2 - 5);
                    canvas->LineTo(x, channel.Top - ThumbBreadth / 2 - 2);
                }
            } else {
                const int y = channel.Top + Along(offset, channel.Height(), range);
                if (FTickMarks != tmTopLeft) {
                    canvas->MoveTo(channel.Right + ThumbBreadth / 2 + 2, y);
                    canvas->LineTo(channel.Right + ThumbBreadth / 2 + 5, y);
                }
                if (FTickMarks != tmBottomRight) {
                    canvas->MoveTo(channel.Left - ThumbBreadth / 2 - 5, y);
                    canvas->LineTo(channel.Left - ThumbBreadth / 2 - 2, y);
                }
            }
        }
    }
    const TRect thumb = ThumbRect();
    Fill(canvas, thumb, clBtnFace);
    Edge(canvas, thumb, EDGE_RAISED);
    if (Focused())
        canvas->DrawFocusRect(TRect(1, 1, client.Right - 1, client.Bottom - 1));
}

// --- TDateTimePicker ------------------------------------------------------------------------------------

namespace {

TDateTime DatePart(TDateTime value) { return std::floor(value); }
TDateTime TimePart(TDateTime value) { return value - std::floor(value); }

}  // namespace

TDateTimePicker::TDateTimePicker(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 186, 21);
    FDateTime = Now();
}

void TDateTimePicker::Store(TDateTime value, bool notify)
{
    if (FMinDate != 0 && value < FMinDate)
        value = FMinDate;
    if (FMaxDate != 0 && value > FMaxDate)
        value = FMaxDate;
    if (value == FDateTime)
        return;
    FDateTime = value;
    Invalidate();
    if (notify && OnChange)
        OnChange(this);
}

void TDateTimePicker::SetDateTime(TDateTime value) { Store(value, false); }

TDateTime TDateTimePicker::GetDate() const { return DatePart(FDateTime); }

void TDateTimePicker::SetDate(TDateTime value) { Store(DatePart(value) + TimePart(FDateTime), false); }

TDateTime TDateTimePicker::GetTime() const { return TimePart(FDateTime); }

void TDateTimePicker::SetTime(TDateTime value) { Store(DatePart(FDateTime) + TimePart(value), false); }

void TDateTimePicker::SetKind(TDateTimeKind value)
{
    if (value == FKind)
        return;
    SetDroppedDown(false);
    FKind = value;
    FField = 0;
    FTyped.clear();
    Invalidate();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat value)
{
    if (value == FDateFormat)
        return;
    FDateFormat = value;
    FField = 0;
    Invalidate();
}

void TDateTimePicker::SetFormat(const AnsiString& value)
{
    if (value == FFormat)
        return;
    FFormat = value;
    FField = 0;
    Invalidate();
}

void TDateTimePicker::SetMinDate(TDateTime value)
{
    if (value != 0 && FMaxDate != 0 && value > FMaxDate)
        throw EInvalidOperation("MinDate is later than MaxDate");
    FMinDate = value;
    Store(FDateTime, false);
}

void TDateTimePicker::SetMaxDate(TDateTime value)
{
    if (value != 0 && FMinDate != 0 && value < FMinDate)
        throw EInvalidOperation("MaxDate is earlier than MinDate");
    FMaxDate = value;
    Store(FDateTime, false);
}

void TDateTimePicker::SetShowCheckbox(bool value)
{
    if (value == FShowCheckbox)
        return;
    FShowCheckbox = value;
    Invalidate();
}

void TDateTimePicker::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    FChecked = value;
    Invalidate();
}

AnsiString TDateTimePicker::EffectiveFormat() const
{
    if (!FFormat.empty())
        return FFormat;
    const TFormatSettings& settings = GetFormatSettings();
    if (FKind == dtkTime)
        return settings.LongTimeFormat;
    return FDateFormat == dfShort ? settings.ShortDateFormat : settings.LongDateFormat;
}

AnsiString TDateTimePicker::DisplayText() const { return FormatDateTime(EffectiveFormat(), FDateTime); }

std::vector<TDateTimePicker::TField> TDateTimePicker::Fields() const
{
    // The editable parts of the format; quoted text and day names are not fields.
    const AnsiString format = EffectiveFormat();
    std::vector<TField> fields;
    for (size_t i = 0; i < format.size();) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        if (format[i] == '"' || format[i] == '\'') {
            const size_t end = format.find(format[i], i + 1);
            i = end == AnsiString::npos ? format.size() : end + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == c)
            ++run;
        if (c == 'a' && (format.compare(i, 5, "am/pm") == 0 || format.compare(i, 5, "AM/PM") == 0 || format.compare(i, 3, "a/p") == 0)) {
            fields.push_back({fkAmPm, static_cast<int>(i), 5});
            i += format.compare(i, 3, "a/p") == 0 ? 3 : 5;
            continue;
        }
        const int start = static_cast<int>(i), length = static_cast<int>(run);
        switch (c) {
        case 'd': if (run <= 2) fields.push_back({fkDay, start, length}); break;
        case 'm': {
            // "m" after an hour is minutes, as in FormatDateTime.
            const bool minute = !fields.empty() && fields.back().Kind == fkHour && run <= 2;
            fields.push_back({minute ? fkMinute : fkMonth, start, length});
            break;
        }
        case 'y': fields.push_back({fkYear, start, length}); break;
        case 'h': fields.push_back({fkHour, start, length}); break;
        case 'n': fields.push_back({fkMinute, start, length}); break;
        case 's': fields.push_back({fkSecond, start, length}); break;
        default: break;
        }
        i += run;
    }
    return fields;
}

void TDateTimePicker::SetSelectedField(int value)
{
    const int count = static_cast<int>(Fields().size());
    value = count == 0 ? 0 : std::clamp(value, 0, count - 1);
    FTyped.clear();
    if (value == FField)
        return;
    FField = value;
    Invalidate();
}

void TDateTimePicker::ChangeField(TFieldKind kind, int delta, int typedValue)
{
    Word year, month, day, hour, minute, second, msec;
    DecodeDate(FDateTime, year, month, day);
    DecodeTime(FDateTime, hour, minute, second, msec);
    // Each field runs round within its own range, as the classic control does: the 31st plus one day
    // is the 1st of the same month.
    const auto roll = [&](int value, int low, int high) {
        if (typedValue >= 0)
            return std::clamp(typedValue, low, high);
        const int span = high - low + 1;
        return ((value - low + delta) % span + span) % span + low;
    };
    switch (kind) {
    case fkDay: day = static_cast<Word>(roll(day, 1, DaysInAMonth(year, month))); break;
    case fkMonth: month = static_cast<Word>(roll(month, 1, 12)); break;
    case fkYear: year = static_cast<Word>(typedValue >= 0 ? std::clamp(typedValue, 1, 9999) : std::clamp(year + delta, 1, 9999)); break;
    case fkHour: hour = static_cast<Word>(roll(hour, 0, 23)); break;
    case fkMinute: minute = static_cast<Word>(roll(minute, 0, 59)); break;
    case fkSecond: second = static_cast<Word>(roll(second, 0, 59)); break;
    case fkAmPm: hour = static_cast<Word>((hour + 12) % 24); break;
    }
    day = std::min<Word>(day, DaysInAMonth(year, month));
    Store(EncodeDate(year, month, day) + EncodeTime(hour, minute, second, msec), true);
}

void TDateTimePicker::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && shift.Contains(ssAlt))) {
        if (FKind == dtkDate) {
            SetDroppedDown(!FDroppedDown);
            key = 0;
        }
        return;
    }
    if (FDroppedDown) {
        // While the calendar is down the keys move its day; only Enter takes it.
        const TDateTime shown = FCalendar->GetDate();
        switch (key) {
        case VK_ESCAPE: SetDroppedDown(false); break;
        case VK_RETURN: CalendarPicked(shown); break;
        case VK_LEFT: FCalendar->SetDate(shown - 1); break;
        case VK_RIGHT: FCalendar->SetDate(shown + 1); break;
        case VK_UP: FCalendar->SetDate(shown - 7); break;
        case VK_DOWN: FCalendar->SetDate(shown + 7); break;
        case VK_PRIOR: FCalendar->SetDate(IncMonth(shown, -1)); break;
        case VK_NEXT: FCalendar->SetDate(IncMonth(shown, 1)); break;
        default: return;
        }
        key = 0;
        return;
    }
    const std::vector<TField> fields = Fields();
    if (fields.empty())
        return;
    FField = std::clamp(FField, 0, static_cast<int>(fields.size()) - 1);
    switch (key) {
    case VK_LEFT: SetSelectedField(FField == 0 ? static_cast<int>(fields.size()) - 1 : FField - 1); break;
    case VK_RIGHT: SetSelectedField((FField + 1) % static_cast<int>(fields.size())); break;
    case VK_UP: FTyped.clear(); ChangeField(fields[FField].Kind, 1); break;
    case VK_DOWN: FTyped.clear(); ChangeField(fields[FField].Kind, -1); break;
    case VK_PRIOR: FTyped.clear(); ChangeField(fields[FField].Kind, 10); break;
    case VK_NEXT: FTyped.clear(); ChangeField(fields[FField].Kind, -10); break;
    default: return;
    }
    key = 0;
}

void TDateTimePicker::KeyPress(WideChar& key)
{
    TCustomControl::KeyPress(key);
    const std::vector<TField> fields = Fields();
    if (fields.empty() || key < u'0' || key > u'9')
        return;
    FField = std::clamp(FField, 0, static_cast<int>(fields.size()) - 1);
    const TField field = fields[FField];
    if (field.Kind == fkAmPm)
        return;
    FTyped += static_cast<char>(key);
    key = 0;
    const int value = std::stoi(FTyped);
    const size_t digits = field.Kind == fkYear ? 4 : 2;
    const bool yearIncomplete = field.Kind == fkYear && FTyped.size() < digits;
    if (!yearIncomplete && !(value == 0 && field.Kind != fkHour && field.Kind != fkMinute && field.Kind != fkSecond))
        ChangeField(field.Kind, 0, value);
    if (FTyped.size() >= digits) {
        // A complete field moves on to the next one.
        const int next = std::min(FField + 1, static_cast<int>(fields.size()) - 1);
        FTyped.clear();
        FField = next;
        Invalidate();
    }
}

void TDateTimePicker::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (CanFocus())
        SetFocus();
    const TRect dropButton = DropDownButtonRect();
    if (x >= dropButton.Left && x < dropButton.Right && y >= dropButton.Top && y < dropButton.Bottom) {
        SetDroppedDown(!FDroppedDown);
        return;
    }
    int left = 3;
    if (FShowCheckbox) {
        if (x < 17) {
            SetChecked(!FChecked);
            if (OnChange)
                OnChange(this);
            return;
        }
        left = 19;
    }
    // The field under the mouse becomes the selected one.
    const AnsiString format = EffectiveFormat();
    const std::vector<TField> fields = Fields();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const AnsiString before = FormatDateTime(format.substr(0, static_cast<size_t>(fields[i].Start + fields[i].Length)), FDateTime);
        if (x < left + MeasureText(GetFont(), before)) {
            SetSelectedField(i);
            return;
        }
    }
    if (!fields.empty())
        SetSelectedField(static_cast<int>(fields.size()) - 1);
}

void TDateTimePicker::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS;
    // Enter and Escape belong to the open calendar, not to the form's default and cancel buttons.
    if (FDroppedDown)
        message.Result |= DLGC_WANTALLKEYS;
}

void TDateTimePicker::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetEnabled() ? GetColor() : clBtnFace);
    Edge(canvas, client, EDGE_SUNKEN);
    canvas->GetFont()->Assign(GetFont());
    int left = 3;
    if (FShowCheckbox) {
        TRect box(3, (client.Height() - 13) / 2, 16, (client.Height() - 13) / 2 + 13);
        Fill(canvas, box, clWindow);
        Edge(canvas, box, EDGE_SUNKEN);
        if (FChecked) {
            canvas->GetPen()->SetColor(clWindowText);
            canvas->MoveTo(box.Left + 3, box.Top + 6);
            canvas->LineTo(box.Left + 5, box.Top + 8);
            canvas->LineTo(box.Left + 10, box.Top + 3);
        }
        left = 19;
    }
    if (const TRect button = DropDownButtonRect(); button.Width() > 0) {
        Fill(canvas, button, clBtnFace);
        Edge(canvas, button, FDroppedDown ? EDGE_SUNKEN : EDGE_RAISED);
        Arrow(canvas, button, VK_DOWN, GetEnabled());
    }
    const AnsiString format = EffectiveFormat();
    const AnsiString text = DisplayText();
    const int top = (client.Height() - canvas->TextHeight(text)) / 2;
    canvas->GetBrush()->SetStyle(bsClear);
    if (!FChecked || !GetEnabled())
        canvas->GetFont()->SetColor(clGrayText);
    canvas->TextOut(left, top, text);
    const std::vector<TField> fields = Fields();
    if (Focused() && FChecked && FField < static_cast<int>(fields.size())) {
        const TField& field = fields[FField];
        const int from = left + canvas->TextWidth(FormatDateTime(format.substr(0, static_cast<size_t>(field.Start)), FDateTime));
        const AnsiString part = FormatDateTime(format.substr(static_cast<size_t>(field.Start), static_cast<size_t>(field.Length)), FDateTime);
        Fill(canvas, TRect(from, top, from + canvas->TextWidth(part), top + canvas->TextHeight(part)), clHighlight);
        canvas->GetFont()->SetColor(clHighlightText);
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->TextOut(from, top, part);
    }
}

// --- TMonthCalendar -------------------------------------------------------------------------------------

namespace {
constexpr int CalendarHeader = 24;
constexpr int CalendarDayNames = 18;
}  // namespace

TMonthCalendar::TMonthCalendar(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 191, 154);
    FDate = DatePart(Now());
    ShowMonth(FDate);
}

void TMonthCalendar::ShowMonth(TDateTime anyDayOfMonth)
{
    Word year, month, day;
    DecodeDate(anyDayOfMonth, year, month, day);
    const TDateTime first = EncodeDate(year, month, 1);
    if (first == FMonth)
        return;
    FMonth = first;
    if (HandleAllocated())
        RequestDayStates();
    Invalidate();
}

void TMonthCalendar::CreateWnd()
{
    TCustomControl::CreateWnd();
    RequestDayStates();
}

int TMonthCalendar::GetMonthRange(TDateTime& first, TDateTime& last) const
{
    const int lead = (DayOfWeek(FMonth) + 5) % 7;
    first = FMonth - lead;
    last = first + 41;
    Word firstYear, firstMonth, lastYear, lastMonth, day;
    DecodeDate(first, firstYear, firstMonth, day);
    DecodeDate(last, lastYear, lastMonth, day);
    return (lastYear - firstYear) * 12 + lastMonth - firstMonth + 1;
}

bool TMonthCalendar::SetDayState(const std::vector<Cardinal>& monthBoldInfo)
{
    TDateTime first, last;
    if (static_cast<int>(monthBoldInfo.size()) != GetMonthRange(first, last))
        return false;
    Word year, month, day;
    DecodeDate(first, year, month, day);
    FDayStateFirst = EncodeDate(year, month, 1);
    FDayStates = monthBoldInfo;
    Invalidate();
    return true;
}

bool TMonthCalendar::IsDayBold(TDateTime day) const
{
    Word year, month, dayOfMonth, firstYear, firstMonth, firstDay;
    DecodeDate(day, year, month, dayOfMonth);
    DecodeDate(FDayStateFirst, firstYear, firstMonth, firstDay);
    const int index = (year - firstYear) * 12 + month - firstMonth;
    return index >= 0 && index < static_cast<int>(FDayStates.size()) && (FDayStates[index] >> (dayOfMonth - 1)) & 1u;
}

void TMonthCalendar::RequestDayStates()
{
    TDateTime first, last;
    const int months = GetMonthRange(first, last);
    std::vector<Cardinal> states(static_cast<size_t>(months), 0);
    if (OnGetMonthInfo) {
        Word year, month, day;
        DecodeDate(first, year, month, day);
        for (int i = 0; i < months; ++i) {
            OnGetMonthInfo(this, year, month, states[i]);
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    SetDayState(states);
}

void TMonthCalendar::BoldDays(const std::vector<int>& days, Cardinal& monthBoldInfo)
{
    for (int day : days)
        if (day >= 1 && day <= 31)
            monthBoldInfo |= 1u << (day - 1);
}

void TMonthCalendar::SetDate(TDateTime value)
{
    value = DatePart(value);
    ShowMonth(value);
    if (value == FDate)
        return;
    FDate = value;
    Invalidate();
}

void TMonthCalendar::Select(TDateTime value)
{
    SetDate(value);
    if (OnClick)
        OnClick(this);
}

TRect TMonthCalendar::DayRect(int row, int column) const
{
    const int cellWidth = GetClientWidth() / 7;
    const int cellHeight = std::max(1, (GetClientHeight() - CalendarHeader - CalendarDayNames) / 6);
    const int left = (GetClientWidth() - cellWidth * 7) / 2 + column * cellWidth;
    const int top = CalendarHeader + CalendarDayNames + row * cellHeight;
    return TRect(left, top, left + cellWidth, top + cellHeight);
}

TDateTime TMonthCalendar::DayAt(int x, int y) const
{
    // Weeks start on Monday; the first row holds the month's first day.
    const int lead = (DayOfWeek(FMonth) + 5) % 7;
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column) {
            const TRect rect = DayRect(row, column);
            if (x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom)
                return FMonth + (row * 7 + column - lead);
        }
    return 0;
}

TRect TMonthCalendar::PrevButtonRect() const { return TRect(4, 3, 22, CalendarHeader - 3); }

TRect TMonthCalendar::NextButtonRect() const
{
    return TRect(GetClientWidth() - 22, 3, GetClientWidth() - 4, CalendarHeader - 3);
}

void TMonthCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (CanFocus())
        SetFocus();
    if (TurnMonthAt(x, y))
        return;
    const TDateTime day = DayAt(x, y);
    if (day != 0)
        Select(day);
}

bool TMonthCalendar::TurnMonthAt(int x, int y)
{
    const auto inside = [x, y](const TRect& r) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; };
    if (inside(PrevButtonRect())) {
        ShowMonth(IncMonth(FMonth, -1));
        return true;
    }
    if (inside(NextButtonRect())) {
        ShowMonth(IncMonth(FMonth, 1));
        return true;
    }
    return false;
}

void TMonthCalendar::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    switch (key) {
    case VK_LEFT: Select(FDate - 1); break;
    case VK_RIGHT: Select(FDate + 1); break;
    case VK_UP: Select(FDate - 7); break;
    case VK_DOWN: Select(FDate + 7); break;
    case VK_PRIOR: Select(IncMonth(FDate, -1)); break;
    case VK_NEXT: Select(IncMonth(FDate, 1)); break;
    default: return;
    }
    key = 0;
}

void TMonthCalendar::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS;
}

void TMonthCalendar::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    Fill(canvas, TRect(0, 0, client.Right, CalendarHeader), clBtnFace);
    Edge(canvas, PrevButtonRect(), EDGE_RAISED);
    Edge(canvas, NextButtonRect(), EDGE_RAISED);
    Arrow(canvas, PrevButtonRect(), VK_LEFT, true);
    Arrow(canvas, NextButtonRect(), VK_RIGHT, true);
    canvas->GetFont()->Assign(GetFont());
    canvas->GetBrush()->SetStyle(bsClear);
    const AnsiString title = FormatDateTime("mmmm yyyy", FMonth);
    canvas->TextOut((client.Width() - canvas->TextWidth(title)) / 2, (CalendarHeader - canvas->TextHeight(title)) / 2, title);
    const TFormatSettings& settings = GetFormatSettings();
    for (int column = 0; column < 7; ++column) {
        const AnsiString name = settings.ShortDayNames[(column + 1) % 7].substr(0, 2);
        const TRect cell = DayRect(0, column);
        canvas->TextOut(cell.Left + (cell.Width() - canvas->TextWidth(name)) / 2, CalendarHeader + 2, name);
    }
    const int lead = (DayOfWeek(FMonth) + 5) % 7;
    const TDateTime nextMonth = IncMonth(FMonth, 1);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column) {
            const TDateTime day = FMonth + (row * 7 + column - lead);
            const TRect cell = DayRect(row, column);
            Word y, m, d;
            DecodeDate(day, y, m, d);
            const AnsiString text = IntToStr(d);
            const bool inMonth = day >= FMonth && day < nextMonth;
            if (day == FDate) {
                Fill(canvas, cell, clHighlight);
                canvas->GetFont()->SetColor(clHighlightText);
            } else {
                canvas->GetFont()->SetColor(inMonth ? GetFont()->GetColor() : clGrayText);
            }
            const bool bold = IsDayBold(day);
            if (bold)
                canvas->GetFont()->SetStyle(GetFont()->GetStyle() + fsBold);
            canvas->GetBrush()->SetStyle(bsClear);
            canvas->TextOut(cell.Left + (cell.Width() - canvas->TextWidth(text)) / 2,
                            cell.Top + (cell.Height() - canvas->TextHeight(text)) / 2, text);
            if (bold)
                canvas->GetFont()->SetStyle(GetFont()->GetStyle());
        }
}

// --- the date picker's drop-down calendar -----------------------------------------------------------------

// The calendar a date picker drops down: a popup window below the picker that never takes the focus (the
// keys stay with the picker). A day is chosen when the button comes up over it.
class TDropDownCalendar : public TMonthCalendar {
public:
    explicit TDropDownCalendar(TDateTimePicker* picker) : TMonthCalendar(nullptr), FPicker(picker)
    {
        SetTabStop(false);
        SetVisible(false);
    }

protected:
    void CreateParams(TCreateParams& params) override
    {
        TMonthCalendar::CreateParams(params);
        params.Style = WS_POPUP | WS_BORDER;
        params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        params.WndParent = 0;
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        TCustomControl::MouseDown(button, shift, x, y);
        if (button == mbLeft)
            TurnMonthAt(x, y);
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        TCustomControl::MouseUp(button, shift, x, y);
        if (button != mbLeft || !FPicker->GetDroppedDown())
            return;
        if (const TDateTime day = DayAt(x, y); day != 0)
            FPicker->CalendarPicked(day);
    }

private:
    TDateTimePicker* FPicker;
};

TDateTimePicker::~TDateTimePicker() { FCalendar.reset(); }

TRect TDateTimePicker::DropDownButtonRect() const
{
    if (FKind != dtkDate)
        return TRect();
    const TRect client = GetClientRect();
    const int width = std::min(17, client.Width() / 2);   // the width of a scroll-bar arrow
    return TRect(client.Right - 2 - width, client.Top + 2, client.Right - 2, client.Bottom - 2);
}

void TDateTimePicker::SetDroppedDown(bool value)
{
    if (value == FDroppedDown || (value && FKind != dtkDate))
        return;
    if (!value) {
        FDroppedDown = false;
        if (FCalendar)
            FCalendar->SetVisible(false);
        Invalidate();
        if (OnCloseUp)
            OnCloseUp(this);
        return;
    }
    if (OnDropDown)
        OnDropDown(this);
    if (!FCalendar)
        FCalendar = std::make_unique<TDropDownCalendar>(this);
    FCalendar->SetFont(GetFont());
    FCalendar->SetDate(FDateTime);
    const TPoint origin = ClientToScreen({0, GetHeight()});
    FCalendar->SetBounds(origin.X, origin.Y, FCalendar->GetWidth(), FCalendar->GetHeight());
    FDroppedDown = true;
    if (HandleAllocated() && IsShowing()) {
        FCalendar->SetVisible(true);
        FCalendar->HandleNeeded();
    }
    Invalidate();
}

void TDateTimePicker::CalendarPicked(TDateTime day)
{
    SetDroppedDown(false);
    Store(DatePart(day) + TimePart(FDateTime), true);
}

void TDateTimePicker::Dispatch(TMessage& message)
{
    // A click anywhere else on the form closes the calendar without a change.
    if (message.Msg == CM_CANCELMODE) {
        SetDroppedDown(false);
        return;
    }
    TCustomControl::Dispatch(message);
}

void TDateTimePicker::CMExit(TMessage& message)
{
    SetDroppedDown(false);
    TCustomControl::CMExit(message);
}

// --- TListColumn, TListColumns ----------------------------------------------------------------------------

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

void TListColumn::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TListColumn*>(source)) {
        FCaption = other->FCaption;
        FWidth = other->FWidth;
        FAlignment = other->FAlignment;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

void TListColumn::SetCaption(const AnsiString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    Changed(false);
}

void TListColumn::SetWidth(int value)
{
    value = std::max(0, value);
    if (value == FWidth)
        return;
    FWidth = value;
    Changed(false);
}

void TListColumn::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Changed(false);
}

TListColumns::TListColumns(TListView* owner, TCollectionItemClass itemClass) : TCollection(std::move(itemClass)), FOwner(owner) {}

TPersistent* TListColumns::GetOwner() const { return FOwner; }

void TListColumns::Update(TCollectionItem*) { FOwner->Invalidate(); }

// --- TListItem, TListItems ----------------------------------------------------------------------------------

TListItem::TListItem(TListItems* owner) : FOwner(owner), FSubItems(std::make_unique<TStringList>())
{
    FSubItems->OnChange = [this](TObject*) { FOwner->Changed(); };
}

TListItem::~TListItem() { FSubItems->OnChange = nullptr; }

TListView* TListItem::GetListView() const { return FOwner->GetOwnerView(); }

TPersistent* TListItem::GetOwner() const { return FOwner; }

void TListItem::SetCaption(const AnsiString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    FOwner->Changed();
}

void TListItem::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    FOwner->Changed();
}

bool TListItem::GetSelected() const { return FVirtualIndex >= 0 ? GetListView()->SelectedAt(FVirtualIndex) : FSelected; }

void TListItem::SetIndent(int value)
{
    if (value == FIndent)
        return;
    FIndent = value;
    FOwner->Changed();
}

void TListItem::SetStateIndex(int value)
{
    if (value == FStateIndex)
        return;
    FStateIndex = value;
    FOwner->Changed();
}

void TListItem::SetOverlayIndex(int value)
{
    if (value == FOverlayIndex)
        return;
    FOverlayIndex = value;
    FOwner->Changed();
}

void TListItem::SetSelected(bool value)
{
    if (value == GetSelected())
        return;
    TListView* view = GetListView();
    if (FVirtualIndex >= 0) {
        const int index = FVirtualIndex;
        if (value && !view->FMultiSelect) {
            view->SelectRange(index, index);
            return;
        }
        if (value)
            view->FVirtualSelection.insert(index);
        else
            view->FVirtualSelection.erase(index);
        view->ItemSelectionChanged(this);
        return;
    }
    if (value && !view->FMultiSelect)
        for (const auto& other : FOwner->FItems)
            if (other.get() != this && other->FSelected) {
                other->FSelected = false;
                view->ItemSelectionChanged(other.get());
            }
    FSelected = value;
    view->ItemSelectionChanged(this);
}

int TListItem::GetIndex() const { return FOwner->IndexOf(this); }

void TListItem::Delete() { FOwner->Delete(GetIndex()); }

TListItems::TListItems(TListView* owner) : FOwner(owner) {}

TListItems::~TListItems() = default;

TListItem* TListItems::Add() { return Insert(GetCount()); }

TListItem* TListItems::Insert(int index)
{
    if (FVirtualCount >= 0)
        throw EListError("An owner-data list holds no items of its own");
    if (index < 0 || index > GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    FItems.insert(FItems.begin() + index, FOwner->CreateListItem(this));
    Changed();
    return FItems[index].get();
}

void TListItems::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    if (FVirtualCount >= 0) {
        // The owner's item index goes: the selection above it moves down by one.
        std::set<int> selection;
        for (int selected : FOwner->FVirtualSelection)
            if (selected != index)
                selection.insert(selected > index ? selected - 1 : selected);
        FOwner->FVirtualSelection = std::move(selection);
        --FVirtualCount;
        if (FOwner->FFocusIndex >= FVirtualCount)
            FOwner->FFocusIndex = FVirtualCount - 1;
        Changed();
        return;
    }
    std::unique_ptr<TListItem> item = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
    if (FOwner->FFocusIndex >= GetCount())
        FOwner->FFocusIndex = GetCount() - 1;
    if (item->FSelected && !FOwner->FDestroying) {
        item->FSelected = false;
        if (FOwner->OnSelectItem)
            FOwner->OnSelectItem(FOwner, item.get(), false);
    }
    Changed();
}

void TListItems::Clear()
{
    if (FVirtualCount >= 0) {
        SetCount(0);
        return;
    }
    BeginUpdate();
    while (!FItems.empty())
        Delete(GetCount() - 1);
    EndUpdate();
}

TListItem* TListItems::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    if (FVirtualCount < 0)
        return FItems[index].get();
    auto* self = const_cast<TListItems*>(this);
    if (!FScratch)
        FScratch = FOwner->CreateListItem(self);
    TListItem* item = FScratch.get();
    // The fetch fills a cleared item; what it sets is not a change of the list to repaint for.
    FFetching = true;
    try {
        item->FCaption.clear();
        item->FSubItems->Clear();
        item->FData = nullptr;
        item->FImageIndex = -1;
        item->FIndent = 0;
        item->FStateIndex = -1;
        item->FOverlayIndex = -1;
        item->FVirtualIndex = index;
        FOwner->OwnerDataFetch(item, TItemRequest{irText, irImage, irParam, irState, irIndent});
    } catch (...) {
        FFetching = false;
        throw;
    }
    FFetching = false;
    return item;
}

void TListItems::SetCount(int value)
{
    if (FVirtualCount < 0)
        return;
    value = std::max(0, value);
    if (value == FVirtualCount)
        return;
    FVirtualCount = value;
    auto& selection = FOwner->FVirtualSelection;
    selection.erase(selection.lower_bound(value), selection.end());
    if (FOwner->FFocusIndex >= value)
        FOwner->FFocusIndex = value - 1;
    Changed();
}

int TListItems::IndexOf(const TListItem* item) const
{
    if (FVirtualCount >= 0)
        return item && item == FScratch.get() ? item->FVirtualIndex : -1;
    for (int i = 0; i < GetCount(); ++i)
        if (FItems[i].get() == item)
            return i;
    return -1;
}

void TListItems::BeginUpdate() { ++FUpdateCount; }

void TListItems::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TListItems::Changed()
{
    if (FUpdateCount > 0 || FFetching || FOwner->FDestroying)
        return;
    FOwner->SetTopIndex(FOwner->FTopIndex);
    FOwner->Invalidate();
}

// --- TListView --------------------------------------------------------------------------------------------

TListView::TListView(TComponent* owner)
    : TCustomControl(owner), FColumns(std::make_unique<TListColumns>(this)), FItems(std::make_unique<TListItems>(this))
{
    SetControlStyle(GetControlStyle() + csOpaque + csDoubleClicks);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
}

TListView::~TListView()
{
    FDestroying = true;
    FItems.reset();
}

void TListView::SetViewStyle(TViewStyle value)
{
    if (value == FViewStyle)
        return;
    FViewStyle = value;
    FTopIndex = 0;
    Invalidate();
}

TListItem* TListView::GetSelected() const
{
    if (FOwnerData)
        return FVirtualSelection.empty() ? nullptr : FItems->GetItem(*FVirtualSelection.begin());
    for (int i = 0; i < FItems->GetCount(); ++i)
        if (FItems->GetItem(i)->FSelected)
            return FItems->GetItem(i);
    return nullptr;
}

void TListView::SetSelected(TListItem* item)
{
    if (FOwnerData) {
        const int index = item ? item->GetIndex() : -1;
        if (index < 0) {
            SelectRange(1, 0);
            return;
        }
        SelectRange(index, index);
        FFocusIndex = index;
        return;
    }
    for (int i = 0; i < FItems->GetCount(); ++i) {
        TListItem* other = FItems->GetItem(i);
        if (other != item && other->FSelected) {
            other->FSelected = false;
            ItemSelectionChanged(other);
        }
    }
    if (item) {
        item->SetSelected(true);
        FFocusIndex = item->GetIndex();
    }
}

int TListView::GetItemIndex() const
{
    const TListItem* item = GetSelected();
    return item ? item->GetIndex() : -1;
}

void TListView::SetItemIndex(int value)
{
    SetSelected(value >= 0 && value < FItems->GetCount() ? FItems->GetItem(value) : nullptr);
}

int TListView::GetSelCount() const
{
    if (FOwnerData)
        return static_cast<int>(FVirtualSelection.size());
    int count = 0;
    for (int i = 0; i < FItems->GetCount(); ++i)
        count += FItems->GetItem(i)->FSelected ? 1 : 0;
    return count;
}

void TListView::SetMultiSelect(bool value)
{
    if (value == FMultiSelect)
        return;
    FMultiSelect = value;
    if (!value)
        SetSelected(GetSelected());
}

void TListView::SetRowSelect(bool value)
{
    if (value == FRowSelect)
        return;
    FRowSelect = value;
    Invalidate();
}

void TListView::SetGridLines(bool value)
{
    if (value == FGridLines)
        return;
    FGridLines = value;
    Invalidate();
}

void TListView::SetShowColumnHeaders(bool value)
{
    if (value == FShowColumnHeaders)
        return;
    FShowColumnHeaders = value;
    Invalidate();
}

void TListView::SetSmallImages(TCustomImageList* value)
{
    if (value == FSmallImages)
        return;
    if (FSmallImages)
        FSmallImages->RemoveFreeNotification(this);
    FSmallImages = value;
    if (FSmallImages)
        FSmallImages->FreeNotification(this);
    Invalidate();
}

void TListView::SetLargeImages(TCustomImageList* value)
{
    if (value == FLargeImages)
        return;
    if (FLargeImages)
        FLargeImages->RemoveFreeNotification(this);
    FLargeImages = value;
    if (FLargeImages)
        FLargeImages->FreeNotification(this);
    Invalidate();
}

void TListView::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FSmallImages)
        FSmallImages = nullptr;
    if (component == FLargeImages)
        FLargeImages = nullptr;
    if (component == FStateImages)
        FStateImages = nullptr;
}

void TListView::SetStateImages(TCustomImageList* value)
{
    if (value == FStateImages)
        return;
    if (FStateImages)
        FStateImages->RemoveFreeNotification(this);
    FStateImages = value;
    if (FStateImages)
        FStateImages->FreeNotification(this);
    Invalidate();
}

void TListView::SetOwnerData(bool value)
{
    if (value == FOwnerData)
        return;
    FItems->Clear();
    FOwnerData = value;
    FItems->FVirtualCount = value ? 0 : -1;
    FItems->FScratch.reset();
    FVirtualSelection.clear();
    FFocusIndex = -1;
    FTopIndex = 0;
    Invalidate();
}

bool TListView::SelectedAt(int index) const
{
    if (FOwnerData)
        return FVirtualSelection.count(index) > 0;
    return index >= 0 && index < FItems->GetCount() && FItems->FItems[index]->FSelected;
}

void TListView::SelectRange(int from, int to)
{
    if (!FOwnerData) {
        for (int i = 0; i < FItems->GetCount(); ++i)
            if (SelectedAt(i) != (i >= from && i <= to)) {
                TListItem* item = FItems->GetItem(i);
                item->FSelected = !item->FSelected;
                ItemSelectionChanged(item);
            }
        return;
    }
    // Only the indexes whose state changes are fetched and told, so a range over a large list costs
    // what it changes.
    std::vector<int> changed;
    for (int selected : FVirtualSelection)
        if (selected < from || selected > to)
            changed.push_back(selected);
    for (int i = from; i <= to; ++i)
        if (!FVirtualSelection.count(i))
            changed.push_back(i);
    for (int index : changed) {
        if (FVirtualSelection.count(index))
            FVirtualSelection.erase(index);
        else
            FVirtualSelection.insert(index);
        ItemSelectionChanged(FItems->GetItem(index));
    }
}

bool TListView::OwnerDataFetch(TListItem* item, TItemRequest)
{
    if (!OnData)
        return false;
    OnData(this, item);
    return true;
}

int TListView::OwnerDataFind(TItemFind find, const WideString& findString, const TPoint& findPosition, void* findData, int startIndex,
                             TSearchDirection direction, bool wrap)
{
    int index = -1;
    if (OnDataFind)
        OnDataFind(this, find, WideToAnsi(findString), findPosition, findData, startIndex, direction, wrap, index);
    return index;
}

int TListView::FindCaptionIndex(int startIndex, const WideString& value, bool partial, bool inclusive, bool wrap)
{
    const int count = FItems->GetCount();
    if (count == 0)
        return -1;
    int first = std::max(0, inclusive ? startIndex : startIndex + 1);
    if (FOwnerData) {
        if (first >= count) {
            if (!wrap)
                return -1;
            first = 0;
        }
        const int found = OwnerDataFind(partial ? ifPartialString : ifExactString, value, TPoint(), nullptr, first, sdAll, wrap);
        return found >= 0 && found < count ? found : -1;
    }
    const WideString wanted = WideUpperCase(value);
    const auto matches = [&](int index) {
        const WideString caption = WideUpperCase(ItemDisplayText(FItems->GetItem(index), 0));
        return partial ? caption.size() >= wanted.size() && caption.compare(0, wanted.size(), wanted) == 0 : caption == wanted;
    };
    for (int i = first; i < count; ++i)
        if (matches(i))
            return i;
    if (wrap)
        for (int i = 0; i < std::min(first, count); ++i)
            if (matches(i))
                return i;
    return -1;
}

std::unique_ptr<TControlActionLink> TListView::CreateActionLink() { return std::make_unique<TListViewActionLink>(this); }

std::unique_ptr<TControlActionLink> TToolButton::CreateActionLink() { return std::make_unique<TToolButtonActionLink>(this); }

AnsiString TListView::GetSearchString() const { return WideToAnsi(FSearchText); }

void TListView::KeyPress(WideChar& key)
{
    TCustomControl::KeyPress(key);
    if (key < 32 || FItems->GetCount() == 0)
        return;
    // The tick counter wraps; the unsigned difference still measures the pause.
    const DWORD now = static_cast<DWORD>(TimerClockMs());
    if (static_cast<DWORD>(now - FSearchTick) >= 1000)
        FSearchText.clear();
    FSearchTick = now;
    FSearchText += key;
    const int current = FFocusIndex >= 0 ? FFocusIndex : GetItemIndex();
    const WideString first = WideUpperCase(FSearchText.substr(0, 1));
    bool stepping = true;
    for (size_t i = 1; i < FSearchText.size() && stepping; ++i)
        stepping = WideUpperCase(FSearchText.substr(i, 1)) == first;
    const int index = stepping ? FindCaptionIndex(current, FSearchText.substr(0, 1), true, false, true)
                               : FindCaptionIndex(std::max(0, current), FSearchText, true, true, true);
    key = 0;
    if (index < 0)
        return;
    SetSelected(FItems->GetItem(index));
    FFocusIndex = index;
    MakeVisible(index);
}

int TListView::RowHeight() const
{
    const int text = std::abs(GetFont()->GetHeight()) + 4;
    if (FViewStyle == vsIcon)
        return (FLargeImages ? FLargeImages->GetHeight() : 32) + text + 6;
    return std::max(text + 2, FSmallImages ? FSmallImages->GetHeight() + 1 : 0);
}

int TListView::HeaderHeight() const { return FViewStyle == vsReport && FShowColumnHeaders ? std::abs(GetFont()->GetHeight()) + 8 : 0; }

int TListView::VisibleRows() const { return std::max(1, (GetClientHeight() - HeaderHeight()) / RowHeight()); }

int TListView::IconColumns() const { return FViewStyle == vsIcon ? std::max(1, GetClientWidth() / 75) : 1; }

void TListView::SetTopIndex(int value)
{
    // The first shown row (for vsIcon: the first shown row of icons, as an item index).
    const int columns = IconColumns();
    const int rows = (FItems ? FItems->GetCount() : 0) + columns - 1;
    const int lastTop = std::max(0, (rows / columns - VisibleRows()) * columns);
    value = std::clamp(value - value % columns, 0, lastTop);
    if (value == FTopIndex)
        return;
    FTopIndex = value;
    Invalidate();
}

void TListView::MakeVisible(int index)
{
    const int columns = IconColumns();
    const int rowStart = index - index % columns;
    if (rowStart < FTopIndex)
        SetTopIndex(rowStart);
    else if (rowStart >= FTopIndex + VisibleRows() * columns)
        SetTopIndex(rowStart - (VisibleRows() - 1) * columns);
}

TRect TListView::ItemRect(int index) const
{
    if (index < 0 || index >= FItems->GetCount())
        return TRect();
    const int columns = IconColumns();
    const int row = (index - FTopIndex) / columns - ((index - FTopIndex) < 0 && (index - FTopIndex) % columns ? 1 : 0);
    const int top = HeaderHeight() + row * RowHeight();
    if (FViewStyle == vsIcon) {
        const int width = GetClientWidth() / columns;
        const int left = (index % columns) * width;
        return TRect(left, top, left + width, top + RowHeight());
    }
    int width = GetClientWidth();
    if (FViewStyle == vsReport && !FRowSelect && FColumns->Count() > 0)
        width = FColumns->GetItem(0)->GetWidth();
    return TRect(0, top, width, top + RowHeight());
}

TListItem* TListView::GetItemAt(int x, int y) const
{
    if (y < HeaderHeight())
        return nullptr;
    for (int i = FTopIndex; i < FItems->GetCount(); ++i) {
        const TRect rect = ItemRect(i);
        if (rect.Top > GetClientHeight())
            break;
        if (x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom)
            return FItems->GetItem(i);
    }
    return nullptr;
}

int TListView::ColumnAtPos(int x) const
{
    if (FViewStyle != vsReport)
        return -1;
    int left = 0;
    for (int i = 0; i < FColumns->Count(); ++i) {
        const int width = FColumns->GetItem(i)->GetWidth();
        if (x >= left && x < left + width)
            return i;
        left += width;
    }
    return -1;
}

void TListView::ItemSelectionChanged(TListItem* item)
{
    Invalidate();
    if (OnSelectItem)
        OnSelectItem(this, item, item->GetSelected());
    if (OnChange)
        OnChange(this);
}

void TListView::AlphaSort()
{
    if (FOwnerData)
        return;
    auto& items = FItems->FItems;
    std::stable_sort(items.begin(), items.end(), [this](const auto& a, const auto& b) {
        int compare = 0;
        if (OnCompare)
            OnCompare(this, a.get(), b.get(), 0, compare);
        else
            compare = CompareItems(a.get(), b.get());
        return compare < 0;
    });
    Invalidate();
}

std::unique_ptr<TListItem> TListView::CreateListItem(TListItems* owner)
{
    TListItemClass itemClass = ListItemClass<TListItem>();
    if (OnCreateItemClass)
        OnCreateItemClass(this, itemClass);
    return itemClass(owner);
}

WideString TListView::ItemDisplayText(TListItem* item, int column)
{
    if (column == 0)
        return AnsiToWide(item->FCaption);
    return column - 1 < item->FSubItems->GetCount() ? AnsiToWide(item->FSubItems->Get(column - 1)) : WideString();
}

WideString TListView::ColumnDisplayText(TListColumn* column) { return AnsiToWide(column->GetCaption()); }

int TListView::CompareItems(TListItem* item1, TListItem* item2) { return AnsiCompareText(item1->FCaption, item2->FCaption); }

void TListView::ReplaceColumns(std::unique_ptr<TListColumns> columns)
{
    FColumns = std::move(columns);
    Invalidate();
}

void TListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus())
        SetFocus();
    if (y < HeaderHeight()) {
        const int column = ColumnAtPos(x);
        if (column >= 0 && button == mbLeft && OnColumnClick)
            OnColumnClick(this, FColumns->GetItem(column));
        return;
    }
    TListItem* item = GetItemAt(x, y);
    if (button != mbLeft && item && item->GetSelected())
        return;   // a right click on the selection keeps it for the context menu
    if (FMultiSelect && shift.Contains(ssCtrl)) {
        if (item) {
            const int index = item->GetIndex();
            item->SetSelected(!item->GetSelected());
            FFocusIndex = index;
        }
        return;
    }
    if (FMultiSelect && shift.Contains(ssShift) && item && FFocusIndex >= 0) {
        const int from = std::min(FFocusIndex, item->GetIndex()), to = std::max(FFocusIndex, item->GetIndex());
        SelectRange(from, to);
        return;
    }
    SetSelected(item);
}

void TListView::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    const int count = FItems->GetCount();
    if (count == 0)
        return;
    const int columns = IconColumns();
    const int current = FFocusIndex >= 0 ? FFocusIndex : GetItemIndex();
    int next = current;
    switch (key) {
    case VK_UP: next = current < 0 ? 0 : current - columns; break;
    case VK_DOWN: next = current < 0 ? 0 : current + columns; break;
    case VK_LEFT: if (FViewStyle == vsIcon) next = current - 1; else return; break;
    case VK_RIGHT: if (FViewStyle == vsIcon) next = current + 1; else return; break;
    case VK_PRIOR: next = current - (VisibleRows() - 1) * columns; break;
    case VK_NEXT: next = current + (VisibleRows() - 1) * columns; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: return;
    }
    next = std::clamp(next, 0, count - 1);
    SetSelected(FItems->GetItem(next));
    MakeVisible(next);
    key = 0;
}

bool TListView::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    SetTopIndex(FTopIndex - (wheelDelta / 120) * 3 * IconColumns());
    return true;
}

void TListView::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS;
}

void TListView::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    canvas->GetFont()->Assign(GetFont());
    const auto text = [&](const TRect& cell, const WideString& value, TAlignment alignment, bool selected) {
        canvas->GetFont()->SetColor(selected ? clHighlightText : GetFont()->GetColor());
        canvas->GetBrush()->SetStyle(bsClear);
        const int width = canvas->TextWidth(value);
        int x = cell.Left + 2;
        if (alignment == taRightJustify)
            x = cell.Right - 2 - width;
        else if (alignment == taCenter)
            x = (cell.Left + cell.Right - width) / 2;
        canvas->TextRect(cell, x, cell.Top + (cell.Height() - canvas->TextHeight(value)) / 2, value);
    };
    const int headerHeight = HeaderHeight();
    if (headerHeight > 0) {
        int left = 0;
        for (int c = 0; c < FColumns->Count(); ++c) {
            TListColumn* column = FColumns->GetItem(c);
            const TRect cell(left, 0, left + column->GetWidth(), headerHeight);
            Fill(canvas, cell, clBtnFace);
            Edge(canvas, cell, EDGE_RAISED);
            text(TRect(cell.Left + 2, cell.Top, cell.Right - 2, cell.Bottom), ColumnDisplayText(column), column->GetAlignment(), false);
            left += column->GetWidth();
        }
        if (left < client.Right) {
            Fill(canvas, TRect(left, 0, client.Right, headerHeight), clBtnFace);
            Edge(canvas, TRect(left, 0, client.Right, headerHeight), EDGE_RAISED);
        }
    }
    for (int i = FTopIndex; i < FItems->GetCount(); ++i) {
        TListItem* item = FItems->GetItem(i);
        const TRect rect = ItemRect(i);
        if (rect.Top >= client.Bottom)
            break;
        const bool selected = item->GetSelected();
        if (FViewStyle == vsIcon) {
            int imageBottom = rect.Top + 3;
            if (FLargeImages && item->FImageIndex >= 0 && item->FImageIndex < FLargeImages->GetCount()) {
                const int imageLeft = rect.Left + (rect.Width() - FLargeImages->GetWidth()) / 2;
                FLargeImages->Draw(canvas, imageLeft, rect.Top + 3, item->FImageIndex);
                const int overlay = FLargeImages->GetOverlayImage(item->FOverlayIndex);
                if (overlay >= 0)
                    FLargeImages->Draw(canvas, imageLeft, rect.Top + 3, overlay);
                imageBottom += FLargeImages->GetHeight();
            } else {
                imageBottom += 32;
            }
            const TRect label(rect.Left + 1, imageBottom + 1, rect.Right - 1, rect.Bottom - 1);
            if (selected)
                Fill(canvas, label, clHighlight);
            text(label, ItemDisplayText(item, 0), taCenter, selected);
            continue;
        }
        int left = FSmallImages ? std::max(0, item->FIndent) * FSmallImages->GetWidth() : 0;
        if (FStateImages && item->FStateIndex >= 0 && item->FStateIndex < FStateImages->GetCount()) {
            FStateImages->Draw(canvas, left + 2, rect.Top + (rect.Height() - FStateImages->GetHeight()) / 2, item->FStateIndex);
            left += FStateImages->GetWidth() + 2;
        }
        if (FSmallImages && item->FImageIndex >= 0 && item->FImageIndex < FSmallImages->GetCount()) {
            const int imageTop = rect.Top + (rect.Height() - FSmallImages->GetHeight()) / 2;
            FSmallImages->Draw(canvas, left + 2, imageTop, item->FImageIndex);
            const int overlay = FSmallImages->GetOverlayImage(item->FOverlayIndex);
            if (overlay >= 0)
                FSmallImages->Draw(canvas, left + 2, imageTop, overlay);
            left += FSmallImages->GetWidth() + 4;
        }
        if (FViewStyle != vsReport) {
            const WideString caption = ItemDisplayText(item, 0);
            const TRect label(left, rect.Top, std::min(client.Right, left + canvas->TextWidth(caption) + 4), rect.Bottom);
            if (selected)
                Fill(canvas, label, clHighlight);
            text(label, caption, taLeftJustify, selected);
            continue;
        }
        if (selected)
            Fill(canvas, FRowSelect ? TRect(0, rect.Top, client.Right, rect.Bottom) : TRect(left, rect.Top, rect.Right, rect.Bottom), clHighlight);
        int x = 0;
        for (int c = 0; c < std::max(1, FColumns->Count()); ++c) {
            const int width = FColumns->Count() > 0 ? FColumns->GetItem(c)->GetWidth() : client.Width();
            const TAlignment alignment = FColumns->Count() > 0 ? FColumns->GetItem(c)->GetAlignment() : taLeftJustify;
            const WideString value = ItemDisplayText(item, c);
            const TRect cell(x + (c == 0 ? left : 0) + 2, rect.Top, x + width - 2, rect.Bottom);
            text(cell, value, alignment, selected && (c == 0 || FRowSelect));
            x += width;
            if (FGridLines) {
                canvas->GetPen()->SetColor(clBtnFace);
                canvas->MoveTo(x - 1, rect.Top);
                canvas->LineTo(x - 1, rect.Bottom);
            }
        }
        if (FGridLines) {
            canvas->GetPen()->SetColor(clBtnFace);
            canvas->MoveTo(0, rect.Bottom - 1);
            canvas->LineTo(client.Right, rect.Bottom - 1);
        }
    }
}

// --- TTreeNode ------------------------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : FOwner(owner), FParent(parent) {}

TTreeNode::~TTreeNode()
{
    for (TTreeNode* child : FChildren)
        delete child;
    FOwner->FItemIds.erase(FItemId);
}

void TTreeNode::SetText(const AnsiString& value)
{
    if (value == FText)
        return;
    FText = value;
    FOwner->Changed();
}

void TTreeNode::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    FOwner->Changed();
}

TTreeNode* TTreeNode::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw ETreeViewError(Format("List index out of bounds (%d)", {index}));
    return FChildren[index];
}

int TTreeNode::GetIndex() const
{
    const auto& siblings = FOwner->SiblingsOf(FParent);
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

int TTreeNode::GetLevel() const
{
    int level = 0;
    for (TTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

int TTreeNode::GetAbsoluteIndex() const
{
    int index = 0;
    for (TTreeNode* node = FOwner->GetFirstNode(); node && node != this; node = node->GetNext())
        ++index;
    return index;
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    const auto& siblings = FOwner->SiblingsOf(FParent);
    const int index = GetIndex();
    return index + 1 < static_cast<int>(siblings.size()) ? siblings[index + 1] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    const int index = GetIndex();
    return index > 0 ? FOwner->SiblingsOf(FParent)[index - 1] : nullptr;
}

TTreeNode* TTreeNode::GetNext() const
{
    if (!FChildren.empty())
        return FChildren.front();
    for (const TTreeNode* node = this; node; node = node->FParent)
        if (TTreeNode* sibling = node->GetNextSibling())
            return sibling;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const
{
    TTreeNode* node = GetPrevSibling();
    if (!node)
        return FParent;
    while (TTreeNode* last = node->GetLastChild())
        node = last;
    return node;
}

TTreeNode* TTreeNode::GetNextVisible() const
{
    if (!IsVisible())
        return nullptr;
    if (FExpanded && !FChildren.empty())
        return FChildren.front();
    for (const TTreeNode* node = this; node; node = node->FParent)
        if (TTreeNode* sibling = node->GetNextSibling())
            return sibling;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const
{
    if (!IsVisible())
        return nullptr;
    TTreeNode* node = GetPrevSibling();
    if (!node)
        return FParent;
    while (node->FExpanded && !node->FChildren.empty())
        node = node->FChildren.back();
    return node;
}

void TTreeNode::SetItem(int index, TTreeNode* value) { GetItem(index)->Assign(value); }

void TTreeNode::Assign(TPersistent* source)
{
    auto* node = dynamic_cast<TTreeNode*>(source);
    if (!node) {
        TPersistent::Assign(source);
        return;
    }
    SetText(node->FText);
    FData = node->FData;
    SetImageIndex(node->FImageIndex);
    FSelectedIndex = node->FSelectedIndex;
}

void TTreeNode::SetExpanded(bool value)
{
    if (value == FExpanded)
        return;
    TTreeView* view = FOwner->FOwner;
    bool allow = true;
    if (value && view->OnExpanding)
        view->OnExpanding(view, this, allow);
    else if (!value && view->OnCollapsing)
        view->OnCollapsing(view, this, allow);
    if (!allow)
        return;
    FExpanded = value;
    if (!value && view->FSelected && view->FSelected != this) {
        // A selection hidden inside the collapsed branch moves up to this node.
        for (TTreeNode* p = view->FSelected->FParent; p; p = p->FParent)
            if (p == this) {
                view->SetSelected(this);
                break;
            }
    }
    FOwner->Changed();
    if (value && view->OnExpanded)
        view->OnExpanded(view, this);
    else if (!value && view->OnCollapsed)
        view->OnCollapsed(view, this);
}

void TTreeNode::Expand(bool recurse)
{
    SetExpanded(true);
    if (recurse)
        for (TTreeNode* child : FChildren)
            child->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    if (recurse)
        for (TTreeNode* child : FChildren)
            child->Collapse(true);
    SetExpanded(false);
}

bool TTreeNode::GetSelected() const { return FOwner->FOwner->FSelected == this; }

void TTreeNode::SetSelected(bool value)
{
    TTreeView* view = FOwner->FOwner;
    if (value)
        view->SetSelected(this);
    else if (view->FSelected == this)
        view->SetSelected(nullptr);
}

bool TTreeNode::IsVisible() const
{
    for (TTreeNode* p = FParent; p; p = p->FParent)
        if (!p->FExpanded)
            return false;
    return true;
}

void TTreeNode::Delete() { FOwner->Delete(this); }

// --- TTreeNodes -----------------------------------------------------------------------------------------

TTreeNodes::TTreeNodes(TTreeView* owner) : FOwner(owner) {}

TTreeNodes::~TTreeNodes()
{
    for (TTreeNode* node : FRoots)
        delete node;
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int index, const AnsiString& text)
{
    return Attach(FOwner->CreateNode(this, parent), parent, index, text);
}

TTreeNode* TTreeNodes::Attach(TTreeNode* node, TTreeNode* parent, int index, const AnsiString& text)
{
    node->FParent = parent;
    node->FText = text;
    node->FItemId = FNextItemId++;
    FItemIds[node->FItemId] = node;
    auto& siblings = SiblingsOf(parent);
    siblings.insert(siblings.begin() + std::clamp(index, 0, static_cast<int>(siblings.size())), node);
    ClearCache();
    Changed();
    return node;
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* node, TTreeNode* sibling, const AnsiString& text, void* ptr)
{
    if (!node || node->FOwner != this || node->FItemId != 0)
        throw ETreeViewError("The node cannot be inserted into this tree");
    TTreeNode* parent = sibling ? sibling->FParent : nullptr;
    Attach(node, parent, sibling ? sibling->GetIndex() : static_cast<int>(SiblingsOf(parent).size()), text);
    node->FData = ptr;
    return node;
}

TTreeNode* TTreeNodes::GetNode(HTREEITEM itemId) const
{
    const auto found = FItemIds.find(itemId);
    return found == FItemIds.end() ? nullptr : found->second;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& text)
{
    TTreeNode* parent = sibling ? sibling->FParent : nullptr;
    return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), text);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const AnsiString& text) { return InsertAt(sibling ? sibling->FParent : nullptr, 0, text); }

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text)
{
    return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const AnsiString& text) { return InsertAt(parent, 0, text); }

TTreeNode* TTreeNodes::Insert(TTreeNode* node, const AnsiString& text)
{
    if (!node)
        return Add(nullptr, text);
    return InsertAt(node->FParent, node->GetIndex(), text);
}

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node || node->FOwner != this)
        throw ETreeViewError("The node is not in this tree");
    FOwner->NodeGone(node);
    auto& siblings = SiblingsOf(node->FParent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    ClearCache();
    delete node;
    Changed();
}

void TTreeNodes::Clear()
{
    BeginUpdate();
    while (!FRoots.empty())
        Delete(FRoots.back());
    EndUpdate();
}

int TTreeNodes::GetCount() const
{
    int count = 0;
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        ++count;
    return count;
}

TTreeNode* TTreeNodes::GetNodeFromIndex(int index) const
{
    TTreeNode* node = GetFirstNode();
    int i = 0;
    if (FNodeCache.Node && FNodeCache.Index <= index) {
        node = FNodeCache.Node;
        i = FNodeCache.Index;
    }
    for (; node && i < index; ++i)
        node = node->GetNext();
    if (index < 0 || !node)
        throw ETreeViewError(Format("List index out of bounds (%d)", {index}));
    FNodeCache = {index, node};
    return node;
}

void TTreeNodes::BeginUpdate() { ++FUpdateCount; }

void TTreeNodes::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TTreeNodes::Changed()
{
    if (FUpdateCount > 0 || FOwner->FDestroying)
        return;
    const int rows = static_cast<int>(FOwner->ShownRows().size());
    FOwner->FTopRow = std::clamp(FOwner->FTopRow, 0, std::max(0, rows - FOwner->VisibleRows()));
    FOwner->Invalidate();
}

// --- TTreeView ------------------------------------------------------------------------------------------

TTreeView::TTreeView(TComponent* owner) : TCustomControl(owner), FItems(std::make_unique<TTreeNodes>(this))
{
    SetControlStyle(GetControlStyle() + csOpaque + csDoubleClicks);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView()
{
    FDestroying = true;
    FSelected = nullptr;
    FItems.reset();
}

void TTreeView::NodeGone(TTreeNode* node)
{
    // The node and its whole branch go: a selection inside it moves to a neighbour.
    if (OnDeletion && !FDestroying) {
        std::function<void(TTreeNode*)> tell = [&](TTreeNode* n) {
            for (TTreeNode* child : n->FChildren)
                tell(child);
            OnDeletion(this, n);
        };
        tell(node);
    }
    bool selectionInside = false;
    for (TTreeNode* p = FSelected; p; p = p->FParent)
        if (p == node)
            selectionInside = true;
    if (selectionInside) {
        TTreeNode* next = node->GetNextSibling();
        if (!next)
            next = node->GetPrevSibling();
        if (!next)
            next = node->FParent;
        FSelected = nullptr;
        if (next && !FDestroying) {
            FSelected = next;
            if (OnChange)
                OnChange(this, next);
        }
    }
}

std::vector<TTreeNode*> TTreeView::ShownRows() const
{
    std::vector<TTreeNode*> rows;
    std::function<void(const std::vector<TTreeNode*>&)> add = [&](const std::vector<TTreeNode*>& nodes) {
        for (TTreeNode* node : nodes) {
            rows.push_back(node);
            if (node->FExpanded)
                add(node->FChildren);
        }
    };
    add(FItems->FRoots);
    return rows;
}

int TTreeView::RowHeight() const { return std::max(std::abs(GetFont()->GetHeight()) + 5, FImages ? FImages->GetHeight() + 1 : 0); }

int TTreeView::VisibleRows() const { return std::max(1, GetClientHeight() / RowHeight()); }

TTreeNode* TTreeView::GetTopItem() const
{
    const std::vector<TTreeNode*> rows = ShownRows();
    return FTopRow < static_cast<int>(rows.size()) ? rows[FTopRow] : nullptr;
}

void TTreeView::MakeVisible(TTreeNode* node)
{
    for (TTreeNode* p = node->FParent; p; p = p->FParent)
        if (!p->FExpanded)
            p->SetExpanded(true);
    const std::vector<TTreeNode*> rows = ShownRows();
    const int row = static_cast<int>(std::find(rows.begin(), rows.end(), node) - rows.begin());
    if (row < FTopRow)
        FTopRow = row;
    else if (row >= FTopRow + VisibleRows())
        FTopRow = row - VisibleRows() + 1;
    Invalidate();
}

void TTreeView::SetSelected(TTreeNode* node)
{
    if (node == FSelected)
        return;
    if (node && node->FOwner != FItems.get())
        throw ETreeViewError("The node is not in this tree");
    bool allow = true;
    if (OnChanging)
        OnChanging(this, node, allow);
    if (!allow)
        return;
    FSelected = node;
    if (node)
        MakeVisible(node);
    Invalidate();
    if (OnChange)
        OnChange(this, node);
}

void TTreeView::SetIndent(int value)
{
    if (value == FIndent || value < 0)
        return;
    FIndent = value;
    Invalidate();
}

void TTreeView::SetShowButtons(bool value)
{
    if (value == FShowButtons)
        return;
    FShowButtons = value;
    Invalidate();
}

void TTreeView::SetShowLines(bool value)
{
    if (value == FShowLines)
        return;
    FShowLines = value;
    Invalidate();
}

void TTreeView::SetShowRoot(bool value)
{
    if (value == FShowRoot)
        return;
    FShowRoot = value;
    Invalidate();
}

void TTreeView::SetImages(TCustomImageList* value)
{
    if (value == FImages)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = value;
    if (FImages)
        FImages->FreeNotification(this);
    Invalidate();
}

void TTreeView::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FImages)
        FImages = nullptr;
}

TRect TTreeView::NodeRect(TTreeNode* node) const
{
    const std::vector<TTreeNode*> rows = ShownRows();
    const auto at = std::find(rows.begin(), rows.end(), node);
    if (at == rows.end())
        return TRect();
    const int top = (static_cast<int>(at - rows.begin()) - FTopRow) * RowHeight();
    return TRect(0, top, GetClientWidth(), top + RowHeight());
}

TRect TTreeView::ButtonRect(TTreeNode* node) const
{
    const TRect row = NodeRect(node);
    if (row.Height() <= 0 || !node->GetHasChildren() || !FShowButtons || (!FShowRoot && !node->FParent))
        return TRect();
    const int level = node->GetLevel() + (FShowRoot ? 1 : 0);
    const int centreX = (level - 1) * FIndent + FIndent / 2 + 2;
    const int centreY = (row.Top + row.Bottom) / 2;
    return TRect(centreX - 4, centreY - 4, centreX + 5, centreY + 5);
}

TTreeNode* TTreeView::GetNodeAt(int, int y) const
{
    if (y < 0)
        return nullptr;
    const std::vector<TTreeNode*> rows = ShownRows();
    const int row = FTopRow + y / RowHeight();
    return row < static_cast<int>(rows.size()) ? rows[row] : nullptr;
}

void TTreeView::FullExpand()
{
    FItems->BeginUpdate();
    for (TTreeNode* node : FItems->FRoots)
        node->Expand(true);
    FItems->EndUpdate();
}

void TTreeView::FullCollapse()
{
    FItems->BeginUpdate();
    for (TTreeNode* node : FItems->FRoots)
        node->Collapse(true);
    FItems->EndUpdate();
}

void TTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus())
        SetFocus();
    TTreeNode* node = GetNodeAt(x, y);
    if (!node || button != mbLeft)
        return;
    const TRect buttonRect = ButtonRect(node);
    if (buttonRect.Width() > 0 && x >= buttonRect.Left - 2 && x < buttonRect.Right + 2) {
        node->SetExpanded(!node->FExpanded);
        return;
    }
    SetSelected(node);
}

void TTreeView::DblClick()
{
    TCustomControl::DblClick();
    if (FSelected && FSelected->GetHasChildren())
        FSelected->SetExpanded(!FSelected->FExpanded);
}

void TTreeView::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    const std::vector<TTreeNode*> rows = ShownRows();
    if (rows.empty())
        return;
    const int row = FSelected ? static_cast<int>(std::find(rows.begin(), rows.end(), FSelected) - rows.begin()) : -1;
    const int last = static_cast<int>(rows.size()) - 1;
    switch (key) {
    case VK_UP: SetSelected(rows[std::max(0, row - 1)]); break;
    case VK_DOWN: SetSelected(rows[std::min(last, row + 1)]); break;
    case VK_HOME: SetSelected(rows.front()); break;
    case VK_END: SetSelected(rows.back()); break;
    case VK_PRIOR: SetSelected(rows[std::max(0, row - VisibleRows() + 1)]); break;
    case VK_NEXT: SetSelected(rows[std::min(last, std::max(0, row) + VisibleRows() - 1)]); break;
    case VK_LEFT:
        if (!FSelected)
            return;
        if (FSelected->FExpanded && FSelected->GetHasChildren())
            FSelected->SetExpanded(false);
        else if (FSelected->FParent)
            SetSelected(FSelected->FParent);
        break;
    case VK_RIGHT:
        if (!FSelected || !FSelected->GetHasChildren())
            return;
        if (!FSelected->FExpanded)
            FSelected->SetExpanded(true);
        else
            SetSelected(FSelected->GetFirstChild());
        break;
    default: return;
    }
    key = 0;
}

bool TTreeView::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    const int rows = static_cast<int>(ShownRows().size());
    FTopRow = std::clamp(FTopRow - (wheelDelta / 120) * 3, 0, std::max(0, rows - VisibleRows()));
    Invalidate();
    return true;
}

void TTreeView::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS;
}

void TTreeView::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    canvas->GetFont()->Assign(GetFont());
    const std::vector<TTreeNode*> rows = ShownRows();
    const int height = RowHeight();
    for (int r = FTopRow; r < static_cast<int>(rows.size()); ++r) {
        TTreeNode* node = rows[r];
        const int top = (r - FTopRow) * height;
        if (top >= client.Bottom)
            break;
        const int level = node->GetLevel() + (FShowRoot ? 1 : 0);
        const int middle = top + height / 2;
        if (FShowLines && level > 0) {
            const int x = (level - 1) * FIndent + FIndent / 2 + 2;
            canvas->GetPen()->SetColor(clGrayText);
            canvas->MoveTo(x, middle);
            canvas->LineTo(level * FIndent, middle);
            canvas->MoveTo(x, top);
            canvas->LineTo(x, node->GetNextSibling() ? top + height : middle);
            // The lines of the ancestors that have further siblings pass by.
            int ancestorLevel = level - 1;
            for (TTreeNode* p = node->FParent; p && ancestorLevel > 0; p = p->FParent, --ancestorLevel)
                if (p->GetNextSibling()) {
                    const int px = (ancestorLevel - 1) * FIndent + FIndent / 2 + 2;
                    canvas->MoveTo(px, top);
                    canvas->LineTo(px, top + height);
                }
        }
        const TRect button = ButtonRect(node);
        if (button.Width() > 0) {
            Fill(canvas, button, clWindow);
            canvas->GetBrush()->SetColor(clGrayText);
            canvas->FrameRect(button);
            canvas->GetPen()->SetColor(clWindowText);
            canvas->MoveTo(button.Left + 2, (button.Top + button.Bottom) / 2);
            canvas->LineTo(button.Right - 2, (button.Top + button.Bottom) / 2);
            if (!node->FExpanded) {
                canvas->MoveTo((button.Left + button.Right) / 2, button.Top + 2);
                canvas->LineTo((button.Left + button.Right) / 2, button.Bottom - 2);
            }
        }
        int x = level * FIndent + 2;
        if (FImages) {
            const int image = node == FSelected && node->FSelectedIndex >= 0 ? node->FSelectedIndex : node->FImageIndex;
            if (image >= 0 && image < FImages->GetCount())
                FImages->Draw(canvas, x, top + (height - FImages->GetHeight()) / 2, image);
            x += FImages->GetWidth() + 2;
        }
        const WideString text = NodeDisplayText(node);
        const TRect label(x, top, x + canvas->TextWidth(text) + 4, top + height);
        const bool selected = node == FSelected;
        if (selected)
            Fill(canvas, label, Focused() ? clHighlight : clBtnFace);
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->GetFont()->SetColor(selected && Focused() ? clHighlightText : GetFont()->GetColor());
        canvas->TextOut(x + 2, top + (height - canvas->TextHeight(text)) / 2, text);
    }
}

TTreeNode* TTreeView::CreateNode(TTreeNodes* owner, TTreeNode* parent)
{
    TTreeNodeClass nodeClass = TreeNodeClass<TTreeNode>();
    if (OnCreateNodeClass)
        OnCreateNodeClass(this, nodeClass);
    return nodeClass(owner, parent);
}

WideString TTreeView::NodeDisplayText(TTreeNode* node) { return AnsiToWide(node->FText); }

void TTreeView::ReplaceNodes(std::unique_ptr<TTreeNodes> nodes)
{
    FSelected = nullptr;
    FItems = std::move(nodes);
    FTopRow = 0;
    Invalidate();
}

void TTreeView::SortNodes(const std::function<int(TTreeNode* node1, TTreeNode* node2)>& compare, bool recurse)
{
    const std::function<void(std::vector<TTreeNode*>&)> sortLevel = [&](std::vector<TTreeNode*>& siblings) {
        std::stable_sort(siblings.begin(), siblings.end(), [&](TTreeNode* a, TTreeNode* b) { return compare(a, b) < 0; });
        FItems->ClearCache();
        if (recurse)
            for (TTreeNode* node : siblings)
                sortLevel(node->FChildren);
    };
    sortLevel(FItems->FRoots);
    Invalidate();
}
