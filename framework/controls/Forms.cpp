// Scrolling containers, frames, forms (showing, modal loops, closing, window states, MDI frames and
// children, focus within a form, dialog keys), the application object and the screen.
#include "framework/controls/Forms.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/ActnList.h"
#include "framework/controls/MenuText.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdActns.h"
#include "framework/controls/qt/ApplicationBackend.h"
#include "framework/controls/qt/MenuBackend.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Desktop.h"
#include "framework/system/EventLoop.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <utility>
#include <vector>
#include <string>

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {

TModalHook& ModalHook()
{
    static TModalHook hook;
    return hook;
}

TMessageBoxHook& MessageBoxHook()
{
    static TMessageBoxHook hook;
    return hook;
}

TFormShortCutHook& ShortCutHook()
{
    static TFormShortCutHook hook;
    return hook;
}

void WakeUiLoop()
{
    PostToUiThread([] {});
}

constexpr int MdiCaptionHeight = 18;
constexpr int MdiFrameWidth = 3;
constexpr int MdiButtonWidth = 16;
constexpr int MdiButtonHeight = 14;
constexpr int MdiIconSize = 16;
// The smallest an MDI child is sized to by its border: the caption with its buttons.
constexpr int MdiMinTrackWidth = 112;
constexpr int MdiMinTrackHeight = MdiCaptionHeight + 2 * MdiFrameWidth;
constexpr int ScrollBarSize = 17;
constexpr int MenuBarHeight = 20;
constexpr int MenuBarItemPadding = 7;

// The open sub-menu of each form's menu bar (a form has at most one open at a time).
struct TMenuBarState {
    std::unique_ptr<TNativePopup> Popup;
    TMenuItem* OpenItem = nullptr;
    int Height = 0;   // the bar height the controls were last aligned to
};

std::map<const TCustomForm*, TMenuBarState>& MenuBars()
{
    // Never destroyed: a bar's native menu belongs to the toolkit, which may be gone by the time the
    // process runs its static destructors (a form still alive then keeps its menu to the end).
    static auto& bars = *new std::map<const TCustomForm*, TMenuBarState>;
    return bars;
}

// The caption as the bar shows it: "&&" is a literal ampersand, a single "&" marks the underlined letter.
// The text is the one native menus show for the item (a control kit may keep wide captions).
WideString BarCaption(TMenuItem* item, int* underline)
{
    const WideString caption = MenuItemDisplayText(item);
    WideString text;
    if (underline)
        *underline = -1;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != u'&' && underline && *underline < 0)
                *underline = static_cast<int>(text.size());
        }
        text += caption[i];
    }
    return text;
}

int MenuTextWidth(const WideString& text)
{
    static TBitmap* measure = [] {
        auto* bitmap = new TBitmap();
        bitmap->SetWidth(1);
        bitmap->SetHeight(1);
        return bitmap;
    }();
    measure->GetCanvas()->GetFont()->Assign(Screen ? Screen->GetMenuFont() : nullptr);
    return measure->GetCanvas()->TextWidth(text);
}

// Where the visible items of a menu bar stand in a window of the given width: left to right, and on to
// a further row when an item would run past the right edge (an item wider than the window keeps a row
// of its own). Window coordinates.
std::vector<std::pair<TMenuItem*, TRect>> MenuBarLayout(TMenuItem* root, int windowWidth, int border)
{
    std::vector<std::pair<TMenuItem*, TRect>> layout;
    int x = border, y = border;
    for (int i = 0; i < root->GetCount(); ++i) {
        TMenuItem* item = root->GetItem(i);
        if (!item->GetVisible())
            continue;
        const int width = MenuTextWidth(BarCaption(item, nullptr)) + 2 * MenuBarItemPadding;
        if (x > border && x + width > windowWidth - border) {
            x = border;
            y += MenuBarHeight;
        }
        layout.push_back({item, {x, y, x + width, y + MenuBarHeight}});
        x += width;
    }
    return layout;
}

AnsiString ShortHint(const AnsiString& hint)
{
    const auto bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

AnsiString LongHint(const AnsiString& hint)
{
    const auto bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

}  // namespace

namespace {
struct TScrollFlags {
    bool Horz = false;
    bool Vert = false;
};
std::map<const TScrollingWinControl*, TScrollFlags>& ScrollFlags()
{
    static std::map<const TScrollingWinControl*, TScrollFlags> flags;
    return flags;
}
}  // namespace

void SetModalHook(TModalHook hook) { ModalHook() = std::move(hook); }
void SetMessageBoxHook(TMessageBoxHook hook) { MessageBoxHook() = std::move(hook); }
void SetMenuShortCutHook(TFormShortCutHook hook) { ShortCutHook() = std::move(hook); }

void ControlsInternal::HintMouseMove(TControl* control, const TPoint& screenPoint)
{
    if (Application)
        Application->HintMouseMessage(control, screenPoint);
}

void ControlsInternal::CancelHint()
{
    if (Application)
        Application->CancelHint();
}

void ControlsInternal::HandleException(TObject* sender)
{
    if (Application)
        Application->HandleException(sender, std::current_exception());
}

// --- TControlScrollBar ------------------------------------------------------------------------------

void TControlScrollBar::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TControlScrollBar*>(source)) {
        FRange = other->FRange;
        FIncrement = other->FIncrement;
        FVisible = other->FVisible;
        SetPosition(other->FPosition);
        return;
    }
    TPersistent::Assign(source);
}

int TControlScrollBar::ControlSize() const
{
    return FKind == sbHorizontal ? FControl->GetClientWidth() : FControl->GetClientHeight();
}

bool TControlScrollBar::IsScrollBarVisible() const
{
    auto it = ScrollFlags().find(FControl);
    if (it == ScrollFlags().end())
        return false;
    return FKind == sbHorizontal ? it->second.Horz : it->second.Vert;
}

void TControlScrollBar::SetPosition(int value)
{
    const int maximum = std::max(0, FRange - ControlSize());
    value = std::clamp(value, 0, maximum);
    if (value == FPosition)
        return;
    FControl->ScrollTo(this, value);
}

void TControlScrollBar::SetRange(int value)
{
    value = std::max(0, value);
    if (value == FRange)
        return;
    FRange = value;
    FControl->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    FControl->UpdateScrollBars();
}

// --- TScrollingWinControl ---------------------------------------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner), FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical))
{
    auto message = [](int bar) { return bar == sbHorizontal ? WM_HSCROLL : WM_VSCROLL; };
    FScrollBarMouse.Layout = [this](int bar) { return ScrollBarLayout(static_cast<TScrollBarKind>(bar)); };
    FScrollBarMouse.OnStep = [this, message](int bar, TScrollBarPart part) {
        const int code = part == spLineUp ? SB_LINEUP : part == spLineDown ? SB_LINEDOWN
                       : part == spPageUp ? SB_PAGEUP : SB_PAGEDOWN;
        Perform(message(bar), static_cast<WPARAM>(code), 0);
    };
    FScrollBarMouse.OnThumb = [this, message](int bar, int position, bool released) {
        Perform(message(bar), MakeWParam(released ? SB_THUMBPOSITION : SB_THUMBTRACK, position), 0);
    };
    FScrollBarMouse.OnRelease = [this, message](int bar) { Perform(message(bar), SB_ENDSCROLL, 0); };
}

TScrollingWinControl::~TScrollingWinControl() { ScrollFlags().erase(this); }

void TScrollingWinControl::SetAutoScroll(bool value)
{
    if (value == FAutoScroll)
        return;
    FAutoScroll = value;
    if (value)
        CalcAutoRange();
    else {
        FHorzScrollBar->FRange = 0;
        FVertScrollBar->FRange = 0;
        UpdateScrollBars();
    }
}


TRect TScrollingWinControl::GetNonClientInsets() const { return TWinControl::GetNonClientInsets(); }

void TScrollingWinControl::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    auto it = ScrollFlags().find(this);
    if (it != ScrollFlags().end()) {
        if (it->second.Horz)
            params.Style |= WS_HSCROLL;
        if (it->second.Vert)
            params.Style |= WS_VSCROLL;
    }
}

void TScrollingWinControl::UpdateScrollBars()
{
    if (FUpdatingScrollBars)
        return;
    FUpdatingScrollBars = true;
    TScrollFlags& flags = ScrollFlags()[this];
    const TScrollFlags old = flags;
    TRect insets = GetNonClientInsets();
    // The client extent without any scroll bar.
    const int rawWidth = FWidth - insets.Left - insets.Right + (old.Vert ? ScrollBarSize : 0);
    const int rawHeight = FHeight - insets.Top - insets.Bottom + (old.Horz ? ScrollBarSize : 0);
    bool vert = FVertScrollBar->FVisible && FVertScrollBar->FRange > rawHeight;
    bool horz = FHorzScrollBar->FVisible && FHorzScrollBar->FRange > rawWidth - (vert ? ScrollBarSize : 0);
    if (horz && !vert)
        vert = FVertScrollBar->FVisible && FVertScrollBar->FRange > rawHeight - ScrollBarSize;
    flags.Horz = horz;
    flags.Vert = vert;
    FUpdatingScrollBars = false;
    if (old.Horz != horz || old.Vert != vert) {
        Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(GetClientWidth(), GetClientHeight()));
        Invalidate();
    }
    // Keep the positions inside the new limits.
    for (TControlScrollBar* bar : {FHorzScrollBar.get(), FVertScrollBar.get()}) {
        const bool shown = bar->FKind == sbHorizontal ? horz : vert;
        const int maximum = shown ? std::max(0, bar->FRange - bar->ControlSize()) : 0;
        if (bar->FPosition > maximum)
            ScrollTo(bar, maximum);
    }
}

void TScrollingWinControl::ScrollTo(TControlScrollBar* bar, int position)
{
    const int delta = bar->FPosition - position;
    bar->FPosition = position;
    if (bar->FKind == sbHorizontal)
        ScrollBy(delta, 0);
    else
        ScrollBy(0, delta);
    Invalidate();
}

void TScrollingWinControl::CalcAutoRange()
{
    if (!FAutoScroll)
        return;
    int right = 0, bottom = 0;
    for (int i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControl(i);
        if (!c->GetVisible() || c->GetAlign() != alNone)
            continue;
        right = std::max(right, c->GetLeft() + c->GetWidth() + FHorzScrollBar->FPosition);
        bottom = std::max(bottom, c->GetTop() + c->GetHeight() + FVertScrollBar->FPosition);
    }
    FHorzScrollBar->FRange = right;
    FVertScrollBar->FRange = bottom;
    UpdateScrollBars();
}

void TScrollingWinControl::AlignControls(TControl* control, TRect& rect)
{
    TWinControl::AlignControls(control, rect);
    if (!ComponentState().Contains(csDestroying))
        CalcAutoRange();
}

void TScrollingWinControl::ScrollInView(TControl* control)
{
    if (!control || control->GetParent() != this)
        return;
    const TRect client = GetClientRect();
    if (control->GetLeft() < 0)
        FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + control->GetLeft());
    else if (control->GetLeft() + control->GetWidth() > client.Right)
        FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + control->GetLeft() + control->GetWidth() - client.Right);
    if (control->GetTop() < 0)
        FVertScrollBar->SetPosition(FVertScrollBar->FPosition + control->GetTop());
    else if (control->GetTop() + control->GetHeight() > client.Bottom)
        FVertScrollBar->SetPosition(FVertScrollBar->FPosition + control->GetTop() + control->GetHeight() - client.Bottom);
}

bool TScrollingWinControl::DoMouseWheelDown(TShiftState, TPoint)
{
    if (!FVertScrollBar->IsScrollBarVisible())
        return false;
    FVertScrollBar->SetPosition(FVertScrollBar->FPosition + FVertScrollBar->FIncrement * 3);
    return true;
}

bool TScrollingWinControl::DoMouseWheelUp(TShiftState, TPoint)
{
    if (!FVertScrollBar->IsScrollBarVisible())
        return false;
    FVertScrollBar->SetPosition(FVertScrollBar->FPosition - FVertScrollBar->FIncrement * 3);
    return true;
}

void TScrollingWinControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_HSCROLL: { TWMScroll m(message); WMHScroll(m); break; }
    case WM_VSCROLL: { TWMScroll m(message); WMVScroll(m); break; }
    default: TWinControl::Dispatch(message); break;
    }
}

namespace {
// trackPosition: the full position of the thumb being dragged on the bar, or -1.
void ScrollByCode(TControlScrollBar* bar, const TWMScroll& message, int trackPosition)
{
    int position = bar->GetPosition();
    switch (message.ScrollCode()) {
    case SB_LINEUP: position -= bar->GetIncrement(); break;
    case SB_LINEDOWN: position += bar->GetIncrement(); break;
    case SB_PAGEUP: position -= bar->ControlSize(); break;
    case SB_PAGEDOWN: position += bar->ControlSize(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The message has room for 16 bits of the position, which is never negative; a dragged thumb of a
        // longer range gives the rest.
        position = static_cast<Word>(message.Pos());
        if (trackPosition >= 0 && (trackPosition & 0xFFFF) == position)
            position = trackPosition;
        break;
    }
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = bar->GetRange(); break;
    default: return;
    }
    bar->SetPosition(position);
}
}  // namespace

TScrollBarLayout TScrollingWinControl::ScrollBarLayout(TScrollBarKind kind) const
{
    const TControlScrollBar* bar = kind == sbHorizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
    TScrollBarLayout layout;
    layout.Horizontal = kind == sbHorizontal;
    if (bar->IsScrollBarVisible()) {
        const int width = GetClientWidth(), height = GetClientHeight();
        layout.Bar = layout.Horizontal ? TRect(0, height, width, height + ScrollBarSize)
                                       : TRect(width, 0, width + ScrollBarSize, height);
    }
    layout.Position = bar->FPosition;
    layout.Page = bar->ControlSize();
    layout.Range = bar->FRange;
    return layout;
}

int TScrollingWinControl::TrackPosition(TScrollBarKind kind) const
{
    int position = -1;
    return FScrollBarMouse.TrackPosition(kind, position) ? position : -1;
}

TRect TScrollingWinControl::ScrollPartRect(TScrollBarKind kind, TScrollBarPart part) const
{
    const TScrollBarLayout layout = ScrollBarLayout(kind);
    return layout.Bar.Width() > 0 ? layout.PartRect(part) : TRect();
}

void TScrollingWinControl::WndProc(TMessage& message)
{
    if (FScrollBarMouse.Handle(message))
        return;
    TWinControl::WndProc(message);
}

void TScrollingWinControl::WMHScroll(TWMScroll& message)
{
    if (message.ScrollBar() == 0)
        ScrollByCode(FHorzScrollBar.get(), message, TrackPosition(sbHorizontal));
    else
        DefaultHandler(message.Message);
}

void TScrollingWinControl::WMVScroll(TWMScroll& message)
{
    if (message.ScrollBar() == 0)
        ScrollByCode(FVertScrollBar.get(), message, TrackPosition(sbVertical));
    else
        DefaultHandler(message.Message);
}

void TScrollingWinControl::WMSize(TWMSize& message)
{
    TWinControl::WMSize(message);
    if (!FUpdatingScrollBars)
        UpdateScrollBars();
}

void TScrollingWinControl::WMNCPaint(TMessage& message)
{
    TWinControl::WMNCPaint(message);
    const HDC dc = static_cast<HDC>(message.LParam);
    if (dc == 0)
        return;
    const TRect insets = GetNonClientInsets();
    for (TScrollBarKind kind : {sbVertical, sbHorizontal})
        PaintScrollBar(dc, ScrollBarLayout(kind), {insets.Left, insets.Top}, GetEnabled(), FScrollBarMouse.HeldPart(kind));
}

// --- TScrollBox, TCustomFrame ----------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner)
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
    SetParentColor(true);
}

void TScrollBox::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    RecreateWnd();
    Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(GetClientWidth(), GetClientHeight()));
}

void TScrollBox::CreateParams(TCreateParams& params)
{
    TScrollingWinControl::CreateParams(params);
    if (FBorderStyle == bsSingle) {
        if (GetCtl3D())
            params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            params.Style |= WS_BORDER;
    }
}

TCustomFrame::TCustomFrame(TComponent* owner) : TScrollingWinControl(owner)
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 320, 240);
    SetParentColor(true);
}

// --- TCustomForm ------------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner), FCanvas(std::make_unique<TControlCanvas>())
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FFormState += fsCreating;
    FCanvas->SetControl(this);
    TControl::SetVisible(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    Screen->AddForm(this);
}

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}

TCustomForm::~TCustomForm()
{
    MenuBars().erase(this);
    ReleaseForm();
    // A form that is not freed through delete (one on the stack) lets its child controls go while it is
    // still a form, as delete does: a child may still speak to the form on its way out.
    ReleaseWindow();
    FCanvas->SetControl(nullptr);
}

void TCustomForm::AfterConstruction()
{
    if (FConstructed)
        return;
    FConstructed = true;
    FFormState -= fsCreating;
    DoCreate();
}

void TCustomForm::BeforeDestruction()
{
    DoDestroy();
    ReleaseForm();
    TScrollingWinControl::BeforeDestruction();
}

void TCustomForm::ReleaseForm()
{
    if (FFormReleased)
        return;
    FFormReleased = true;
    if (FFormState.Contains(fsModal))
        FModalResult = mrCancel;
    for (TCustomForm* child : std::vector<TCustomForm*>(FMDIChildren)) {
        child->DestroyHandle();
        child->FMDIParent = nullptr;
        child->SetParentWindow(0);
    }
    FMDIChildren.clear();
    if (FMDIParent) {
        auto& list = FMDIParent->FMDIChildren;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        FMDIParent->Invalidate();
        TCustomForm* frame = FMDIParent;
        FMDIParent = nullptr;
        frame->UpdateMDIScrollBars();
    }
    if (Application && Application->FMainForm == this)
        Application->FMainForm = nullptr;
    if (Screen)
        Screen->RemoveForm(this);
    ScrollFlags().erase(this);
    if (ControlsInternal::FocusedWindow() && ContainsControl(ControlsInternal::FocusedWindow()))
        ControlsInternal::SetFocusedWindow(nullptr);
}

// --- TDataModule -----------------------------------------------------------------------------------

TDataModule::TDataModule(TComponent* owner) : TComponent(owner)
{
    if (Screen)
        Screen->FDataModules.push_back(this);
}

TDataModule::~TDataModule()
{
    if (Screen) {
        auto& list = Screen->FDataModules;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TDataModule::AfterConstruction()
{
    if (FConstructed)
        return;
    FConstructed = true;
    DoCreate();
}

void TDataModule::BeforeDestruction()
{
    // The owned components are still there: OnDestroy may close the connection they use.
    if (!FDestroying) {
        FDestroying = true;
        Destroying();
        DoDestroy();
    }
    TComponent::BeforeDestruction();
}

void TDataModule::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TDataModule::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action)
{
    if (OnClose)
        OnClose(this, action);
}

void TCustomForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TCustomForm::PaintWindow(HDC dc)
{
    if (!OnPaint)
        return;
    FCanvas->Lock();
    try {
        FCanvas->AttachToDC(dc);
        FCanvas->GetFont()->Assign(GetFont());
        FCanvas->GetBrush()->SetColor(GetColor());
        Paint();
    } catch (...) {
        FCanvas->FreeHandle();
        FCanvas->Unlock();
        throw;
    }
    FCanvas->FreeHandle();
    FCanvas->Unlock();
}

void TCustomForm::CreateParams(TCreateParams& params)
{
    TScrollingWinControl::CreateParams(params);
    if (GetParent())
        return;
    if (FFormStyle == fsMDIChild) {
        params.Style |= WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
        params.ExStyle |= WS_EX_MDICHILD;
        params.WndParent = FMDIParent && FMDIParent->HandleAllocated() ? FMDIParent->GetHandle() : GetParentWindow();
        return;
    }
    params.Style &= ~(WS_CHILD | WS_CLIPSIBLINGS | WS_DISABLED);
    switch (FBorderStyle) {
    case bsNone: params.Style |= WS_POPUP; break;
    case bsSingle:
    case bsToolWindow: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        params.Style |= WS_POPUP | WS_CAPTION;
        params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    }
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin)
        params.ExStyle |= WS_EX_TOOLWINDOW;
    if (FBorderStyle != bsNone) {
        if (FBorderIcons.Contains(biSystemMenu))
            params.Style |= WS_SYSMENU;
        if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
            if (FBorderIcons.Contains(biMinimize))
                params.Style |= WS_MINIMIZEBOX;
            if (FBorderIcons.Contains(biMaximize))
                params.Style |= WS_MAXIMIZEBOX;
        }
        if (FBorderIcons.Contains(biHelp))
            params.ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (FFormStyle == fsStayOnTop)
        params.ExStyle |= WS_EX_TOPMOST;
    params.WndParent = 0;
}

void TCustomForm::CreateWindowHandle(const TCreateParams& params)
{
    TScrollingWinControl::CreateWindowHandle(params);
    if (Backend() && !GetParent() && FFormStyle != fsMDIChild)
        Backend()->SetTopLevelFlags(params.Style, params.ExStyle, FFormStyle == fsStayOnTop, GetModal());
    // The MDI client area exists before the children's windows are made: they are placed inside it.
    if (Backend() && FFormStyle == fsMDIForm) {
        TRect rect = GetClientRect();
        AlignControls(nullptr, rect);
    }
}

TRect TCustomForm::GetNonClientInsets() const
{
    if (GetParent())
        return TScrollingWinControl::GetNonClientInsets();
    // A top-level form's frame belongs to the desktop's window manager: its bounds are its client area.
    const int border = GetBorderWidth() + (FFormStyle == fsMDIChild ? MdiFrameWidth : 0);
    TRect insets{border, border + (FFormStyle == fsMDIChild ? MdiCaptionHeight : GetMenuBarHeight()), border, border};
    auto it = ScrollFlags().find(this);
    if (it != ScrollFlags().end()) {
        if (it->second.Vert)
            insets.Right += ScrollBarSize;
        if (it->second.Horz)
            insets.Bottom += ScrollBarSize;
    }
    return insets;
}

TPoint TCustomForm::GetClientOrigin() const
{
    if (GetParent())
        return TScrollingWinControl::GetClientOrigin();
    const TRect insets = GetNonClientInsets();
    TPoint origin{GetLeft() + insets.Left, GetTop() + insets.Top};
    if (FMDIParent) {
        const TPoint frame = FMDIParent->GetClientOrigin();
        const TRect area = FMDIParent->GetMDIClientRect();
        origin.X += frame.X + area.Left;
        origin.Y += frame.Y + area.Top;
    }
    return origin;
}

bool TCustomForm::IsShowing() const
{
    if (GetParent())
        return TScrollingWinControl::IsShowing();
    if (FMDIParent)
        return GetVisible() && FMDIParent->IsShowing();
    return GetVisible();
}

TRect TCustomForm::GetMDIClientRect() const
{
    TRect rect = GetClientRect();
    for (int i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControl(i);
        if (!c->GetVisible())
            continue;
        switch (c->GetAlign()) {
        case alTop: rect.Top = std::max(rect.Top, c->GetTop() + c->GetHeight()); break;
        case alBottom: rect.Bottom = std::min(rect.Bottom, c->GetTop()); break;
        case alLeft: rect.Left = std::max(rect.Left, c->GetLeft() + c->GetWidth()); break;
        case alRight: rect.Right = std::min(rect.Right, c->GetLeft()); break;
        default: break;
        }
    }
    if (rect.Right < rect.Left)
        rect.Right = rect.Left;
    if (rect.Bottom < rect.Top)
        rect.Bottom = rect.Top;
    return rect;
}

void TCustomForm::AlignControls(TControl* control, TRect& rect)
{
    TScrollingWinControl::AlignControls(control, rect);
    if (FFormStyle != fsMDIForm)
        return;
    const TRect area = GetMDIClientRect();
    if (Backend()) {
        const TRect insets = GetNonClientInsets();
        const TRect window{area.Left + insets.Left, area.Top + insets.Top, area.Right + insets.Left, area.Bottom + insets.Top};
        Backend()->SetClientArea(&window);
    }
    for (TCustomForm* child : FMDIChildren)
        if (child->FWindowState == wsMaximized)
            child->ApplyWindowState();
    UpdateMDIScrollBars();
}

void TCustomForm::UpdateMDIScrollBars()
{
    if (FFormStyle != fsMDIForm || FMDIScrolling || !Backend())
        return;
    const TRect area = GetMDIClientRect();
    // The children's extent, counted from the start of the scrolled area. A maximised child fills the
    // area: no bars then.
    int right = 0, bottom = 0;
    bool maximized = false;
    for (TCustomForm* child : FMDIChildren) {
        if (!child->GetVisible() || child->FWindowState == wsMinimized)
            continue;
        maximized = maximized || child->FWindowState == wsMaximized;
        right = std::max(right, child->GetLeft() + child->GetWidth() + FMDIScroll.X);
        bottom = std::max(bottom, child->GetTop() + child->GetHeight() + FMDIScroll.Y);
    }
    bool horz = false, vert = false;
    if (!maximized)
        for (int pass = 0; pass < 2; ++pass) {
            horz = right > area.Width() - (vert ? ScrollBarSize : 0);
            vert = bottom > area.Height() - (horz ? ScrollBarSize : 0);
        }
    const int pageW = std::max(0, area.Width() - (vert ? ScrollBarSize : 0));
    const int pageH = std::max(0, area.Height() - (horz ? ScrollBarSize : 0));
    // Scrolled further than the children now reach (one moved back, or the area grew): scroll back.
    const TPoint limit{horz ? right - pageW : 0, vert ? bottom - pageH : 0};
    if (FMDIScroll.X > limit.X || FMDIScroll.Y > limit.Y) {
        ScrollMDIClient(false, std::min(FMDIScroll.X, std::max(0, limit.X)));
        ScrollMDIClient(true, std::min(FMDIScroll.Y, std::max(0, limit.Y)));
        return;   // ScrollMDIClient updated the bars
    }
    TWindowBackend::TClientScrollBar h, v;
    if (horz)
        h = {right, pageW, FMDIScroll.X};
    if (vert)
        v = {bottom, pageH, FMDIScroll.Y};
    Backend()->SetClientScrollBars(h, v, ScrollBarSize, [this](bool vertical, int position) {
        try {
            ScrollMDIClient(vertical, position);
        } catch (...) {
            ControlsInternal::HandleException(this);
        }
    });
    // The icons of minimised children sit above the horizontal bar.
    if (horz != FMDIHorzBar) {
        FMDIHorzBar = horz;
        ArrangeIcons();
    }
}

void TCustomForm::ScrollMDIClient(bool vertical, int position)
{
    const int delta = position - (vertical ? FMDIScroll.Y : FMDIScroll.X);
    if (delta != 0) {
        FMDIScrolling = true;
        try {
            const int dx = vertical ? 0 : -delta, dy = vertical ? -delta : 0;
            for (TCustomForm* child : std::vector<TCustomForm*>(FMDIChildren)) {
                // A maximised child keeps filling the area and a minimised one its place in the row of icons
                // at the bottom; where they go back to moves with the rest.
                if (child->FWindowState != wsNormal)
                    OffsetRect(&child->FNormalBounds, dx, dy);
                if (child->FWindowState == wsNormal)
                    child->SetBounds(child->GetLeft() + dx, child->GetTop() + dy, child->GetWidth(), child->GetHeight());
            }
        } catch (...) {
            FMDIScrolling = false;
            throw;
        }
        FMDIScrolling = false;
        (vertical ? FMDIScroll.Y : FMDIScroll.X) = position;
    }
    UpdateMDIScrollBars();
}

void TCustomForm::WMSize(TWMSize& message)
{
    TScrollingWinControl::WMSize(message);
    if (FFormStyle == fsMDIForm) {
        TRect rect = GetClientRect();
        AlignControls(nullptr, rect);
    }
}

void TCustomForm::Resize()
{
    if (FResizeListeners.empty()) {
        TScrollingWinControl::Resize();
        return;
    }
    // The listeners get their turn even when the form's own handler fails; that failure is dropped, as
    // the controls that once chained the handler did.
    try {
        TScrollingWinControl::Resize();
    } catch (const std::exception&) {
    }
    // A listener may leave (or make another leave) while the list is told: each is looked up again first.
    const auto listeners = FResizeListeners;
    for (const auto& [listener, handler] : listeners)
        if (HasResizeListener(listener) && handler)
            handler(this);
}

void TCustomForm::AddResizeListener(TObject* listener, TNotifyEvent handler)
{
    for (auto& entry : FResizeListeners)
        if (entry.first == listener) {
            entry.second = std::move(handler);
            return;
        }
    FResizeListeners.emplace_back(listener, std::move(handler));
}

void TCustomForm::RemoveResizeListener(TObject* listener)
{
    std::erase_if(FResizeListeners, [listener](const auto& entry) { return entry.first == listener; });
}

bool TCustomForm::HasResizeListener(TObject* listener) const
{
    return std::any_of(FResizeListeners.begin(), FResizeListeners.end(),
                       [listener](const auto& entry) { return entry.first == listener; });
}

void TCustomForm::UpdateBoundsRect(const TRect& rect)
{
    TRect bounds = rect;
    if (FMDIParent && FFormStyle == fsMDIChild && !FMDIParent->FMDIScrolling) {
        // An MDI child keeps its top-left corner inside the frame's client area (the scrolled-away part
        // of it included).
        const TRect area = FMDIParent->GetMDIClientRect();
        const TPoint scroll = FMDIParent->FMDIScroll;
        bounds.Left = std::clamp(bounds.Left, -scroll.X, std::max(-scroll.X, area.Width() - 24));
        bounds.Top = std::clamp(bounds.Top, -scroll.Y, std::max(-scroll.Y, area.Height() - 24));
        bounds.Right = bounds.Left + rect.Width();
        bounds.Bottom = bounds.Top + rect.Height();
    }
    TScrollingWinControl::UpdateBoundsRect(bounds);
    if (FMDIParent && FFormStyle == fsMDIChild)
        FMDIParent->UpdateMDIScrollBars();
}

void TCustomForm::PaintChildWindows(HDC dc)
{
    TScrollingWinControl::PaintChildWindows(dc);
    if (FFormStyle != fsMDIForm || FMDIChildren.empty())
        return;
    const TRect area = GetMDIClientRect();
    const int saved = SaveDC(dc);
    OffsetViewportOrgEx(dc, area.Left, area.Top, nullptr);
    IntersectClipRect(dc, 0, 0, area.Width(), area.Height());
    FillRect(dc, {0, 0, area.Width(), area.Height()}, static_cast<COLORREF>(ColorToRGB(clAppWorkSpace)));
    for (auto it = FMDIChildren.rbegin(); it != FMDIChildren.rend(); ++it)
        if ((*it)->GetVisible())
            (*it)->PaintTo(dc, (*it)->GetLeft(), (*it)->GetTop());
    RestoreDC(dc, saved);
}

void TCustomForm::WMNCPaint(TMessage& message)
{
    if (FFormStyle != fsMDIChild || GetParent()) {
        TScrollingWinControl::WMNCPaint(message);
        if (const HDC dc = static_cast<HDC>(message.LParam); dc != 0)
            PaintMenuBar(dc);
        return;
    }
    const HDC dc = static_cast<HDC>(message.LParam);
    if (dc == 0)
        return;
    const int w = GetWidth(), h = GetHeight();
    FillRect(dc, {0, 0, w, h}, static_cast<COLORREF>(ColorToRGB(clBtnFace)));
    FillRect(dc, {0, 0, w, 1}, static_cast<COLORREF>(ColorToRGB(cl3DLight)));
    FillRect(dc, {0, 0, 1, h}, static_cast<COLORREF>(ColorToRGB(cl3DLight)));
    FillRect(dc, {0, h - 1, w, h}, static_cast<COLORREF>(ColorToRGB(cl3DDkShadow)));
    FillRect(dc, {w - 1, 0, w, h}, static_cast<COLORREF>(ColorToRGB(cl3DDkShadow)));
    const bool active = FMDIParent && FMDIParent->GetActiveMDIChild() == this;
    const TRect caption{MdiFrameWidth, MdiFrameWidth, w - MdiFrameWidth, MdiFrameWidth + MdiCaptionHeight};
    FillRect(dc, caption, static_cast<COLORREF>(ColorToRGB(active ? clActiveCaption : clInactiveCaption)));
    const COLORREF ink = static_cast<COLORREF>(ColorToRGB(clBtnText));
    auto fill = [&](int x1, int y1, int x2, int y2, COLORREF color) { FillRect(dc, {x1, y1, x2, y2}, color); };
    TRect textRect{caption.Left + 4, caption.Top, caption.Right - 2, caption.Bottom};
    // The system menu's icon: a small window.
    if (const TRect icon = MDIFramePart(HTSYSMENU); icon.Width() > 0) {
        const int x = icon.Left, y = icon.Top;
        fill(x + 1, y + 3, x + 15, y + 14, ink);
        fill(x + 2, y + 4, x + 14, y + 13, static_cast<COLORREF>(ColorToRGB(clWindow)));
        fill(x + 2, y + 4, x + 14, y + 6, static_cast<COLORREF>(ColorToRGB(clHighlight)));
        textRect.Left = icon.Right + 2;
    }
    // The caption buttons, each a small push button with its glyph.
    for (const int hit : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
        TRect r = MDIFramePart(hit);
        if (r.Width() <= 0)
            continue;
        textRect.Right = std::min(textRect.Right, static_cast<int>(r.Left - 2));
        const bool pressed = FFrameTracking == hit && FFramePressed;
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
        const COLORREF glyph = hit == HTCLOSE && !FCloseEnabled ? static_cast<COLORREF>(ColorToRGB(clGrayText)) : ink;
        const int x = r.Left + (pressed ? 1 : 0), y = r.Top + (pressed ? 1 : 0);
        const bool restore = (hit == HTMAXBUTTON && FWindowState == wsMaximized) ||
                             (hit == HTMINBUTTON && FWindowState == wsMinimized);
        if (hit == HTCLOSE) {
            for (int i = 0; i < 7; ++i) {
                fill(x + 4 + i, y + 3 + i, x + 6 + i, y + 4 + i, glyph);
                fill(x + 10 - i, y + 3 + i, x + 12 - i, y + 4 + i, glyph);
            }
        } else if (restore) {
            fill(x + 5, y + 2, x + 12, y + 4, ink);    // the window behind
            fill(x + 11, y + 4, x + 12, y + 8, ink);
            fill(x + 10, y + 7, x + 11, y + 8, ink);
            fill(x + 5, y + 4, x + 6, y + 5, ink);
            fill(x + 3, y + 5, x + 10, y + 7, ink);    // the window in front
            fill(x + 3, y + 7, x + 4, y + 11, ink);
            fill(x + 9, y + 7, x + 10, y + 11, ink);
            fill(x + 3, y + 10, x + 10, y + 11, ink);
        } else if (hit == HTMAXBUTTON) {
            fill(x + 3, y + 2, x + 12, y + 4, ink);
            fill(x + 3, y + 4, x + 4, y + 11, ink);
            fill(x + 11, y + 4, x + 12, y + 11, ink);
            fill(x + 3, y + 10, x + 12, y + 11, ink);
        } else {
            fill(x + 4, y + 9, x + 10, y + 11, ink);
        }
    }
    TControlCanvas canvas;
    canvas.AttachToDC(dc);
    canvas.GetFont()->Assign(GetFont());
    canvas.GetFont()->SetStyle(TFontStyles{fsBold});
    canvas.GetFont()->SetColor(active ? clCaptionText : clInactiveCaptionText);
    canvas.GetBrush()->SetStyle(bsClear);
    if (textRect.Right > textRect.Left)
        canvas.TextRect(textRect, GetWideText(), TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine, tfNoPrefix, tfEndEllipsis});
    canvas.FreeHandle();
}

// --- an MDI child's frame ---

TRect TCustomForm::MDIFramePart(int hit) const
{
    const int w = GetWidth();
    const TRect none{0, 0, 0, 0};
    const TRect close = Bounds(w - MdiFrameWidth - 2 - MdiButtonWidth, MdiFrameWidth + 2, MdiButtonWidth, MdiButtonHeight);
    const bool system = FBorderIcons.Contains(biSystemMenu);
    switch (hit) {
    case HTSYSMENU:
        return system ? Bounds(MdiFrameWidth + 1, MdiFrameWidth + 1, MdiIconSize, MdiIconSize) : none;
    case HTCLOSE:
        return system ? close : none;
    case HTMAXBUTTON: {
        if (!system || !FBorderIcons.Contains(biMaximize))
            return none;
        TRect r = close;
        OffsetRect(&r, -(MdiButtonWidth + 2), 0);
        return r;
    }
    case HTMINBUTTON: {
        if (!system || !FBorderIcons.Contains(biMinimize))
            return none;
        TRect r = close;
        OffsetRect(&r, -(MdiButtonWidth + 2) - (FBorderIcons.Contains(biMaximize) ? MdiButtonWidth : 0), 0);
        return r;
    }
    default:
        return none;
    }
}

int TCustomForm::MDIHitTest(TPoint p) const
{
    const int w = GetWidth(), h = GetHeight();
    if (p.X < 0 || p.Y < 0 || p.X >= w || p.Y >= h)
        return HTNOWHERE;
    for (const int part : {HTSYSMENU, HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
        if (PtInRect(MDIFramePart(part), p))
            return part;
    if (FWindowState == wsNormal) {
        // The border, with corners that reach along the caption's height.
        const int corner = MdiFrameWidth + MdiCaptionHeight;
        const bool left = p.X < MdiFrameWidth, right = p.X >= w - MdiFrameWidth;
        const bool top = p.Y < MdiFrameWidth, bottom = p.Y >= h - MdiFrameWidth;
        const bool nearLeft = p.X < corner, nearRight = p.X >= w - corner;
        const bool nearTop = p.Y < corner, nearBottom = p.Y >= h - corner;
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    const TRect caption{MdiFrameWidth, MdiFrameWidth, w - MdiFrameWidth, MdiFrameWidth + MdiCaptionHeight};
    if (PtInRect(caption, p))
        return HTCAPTION;
    const TRect insets = GetNonClientInsets();
    if (PtInRect(TRect{insets.Left, insets.Top, w - insets.Right, h - insets.Bottom}, p))
        return HTCLIENT;
    return HTBORDER;
}

namespace {

TCursor FramePartCursor(int hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return crSizeWE;
    case HTTOP:
    case HTBOTTOM: return crSizeNS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return crSizeNWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return crSizeNESW;
    default: return crDefault;
    }
}

bool IsCaptionButton(int hit) { return hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON; }

}  // namespace

// Mouse messages that reach an MDI child outside its client area (client coordinates are negative or
// past the client size there) work its frame; true when the message was the frame's.
bool TCustomForm::MDIFrameMouse(TWMMouse& message, Cardinal msg)
{
    if (!FMDIParent || FFormStyle != fsMDIChild || GetParent())
        return false;
    const TRect insets = GetNonClientInsets();
    const TPoint windowPoint{message.XPos() + insets.Left, message.YPos() + insets.Top};
    const TPoint screen = ClientToScreen(message.Pos());
    const int hit = MDIHitTest(windowPoint);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (FFrameTracking == 0 && (hit == HTCLIENT || hit == HTNOWHERE))
            return false;
        FMDIParent->MDIChildActivated(this);
        if (hit == HTSYSMENU) {
            if (msg == WM_LBUTTONDBLCLK) {
                if (FCloseEnabled)
                    Close();
            } else
                OpenSystemMenu();
            return true;
        }
        if (msg == WM_LBUTTONDBLCLK && hit == HTCAPTION) {
            SetWindowState(FWindowState == wsNormal ? wsMaximized : wsNormal);
            return true;
        }
        if (hit == HTCLOSE && !FCloseEnabled)
            return true;
        FFrameTracking = hit;
        FFramePressed = IsCaptionButton(hit);
        FFrameStart = screen;
        FFrameStartBounds = GetBoundsRect();
        SetMouseCapture(true);
        if (FFramePressed)
            Invalidate();
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        if (FFrameTracking == 0) {
            if (msg == WM_LBUTTONUP)
                return false;
            if (Backend())
                Backend()->SetCursorShape(hit == HTCLIENT ? GetCursor() : FramePartCursor(hit));
            return hit != HTCLIENT && hit != HTNOWHERE;
        }
        // The release ends a move or a size where the pointer is (the window system may have merged the
        // last moves into it).
        const int dx = screen.X - FFrameStart.X, dy = screen.Y - FFrameStart.Y;
        const TRect b = FFrameStartBounds;
        TRect r = b;
        switch (FFrameTracking) {
        case HTCAPTION:
            if (FWindowState == wsNormal)
                OffsetRect(&r, dx, dy);
            break;
        case HTLEFT:
        case HTTOPLEFT:
        case HTBOTTOMLEFT: r.Left = std::min(b.Left + dx, b.Right - MdiMinTrackWidth); break;
        case HTRIGHT:
        case HTTOPRIGHT:
        case HTBOTTOMRIGHT: r.Right = std::max(b.Right + dx, b.Left + MdiMinTrackWidth); break;
        default: break;
        }
        switch (FFrameTracking) {
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT: r.Top = std::min(b.Top + dy, b.Bottom - MdiMinTrackHeight); break;
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT: r.Bottom = std::max(b.Bottom + dy, b.Top + MdiMinTrackHeight); break;
        default: break;
        }
        if (IsCaptionButton(FFrameTracking)) {
            const bool pressed = hit == FFrameTracking;
            if (pressed != FFramePressed) {
                FFramePressed = pressed;
                Invalidate();
            }
        } else if (r != GetBoundsRect()) {
            SetBounds(r.Left, r.Top, r.Width(), r.Height());
        }
        if (msg == WM_MOUSEMOVE)
            return true;
        const int held = FFrameTracking;
        FFrameTracking = 0;
        FFramePressed = false;
        SetMouseCapture(false);
        if (!IsCaptionButton(held))
            return true;
        Invalidate();
        if (hit != held)
            return true;
        if (held == HTCLOSE)
            Close();
        else if (held == HTMAXBUTTON)
            SetWindowState(FWindowState == wsMaximized ? wsNormal : wsMaximized);
        else
            SetWindowState(FWindowState == wsMinimized ? wsNormal : wsMinimized);
        return true;
    }
    default:
        return false;
    }
}

void TCustomForm::EnableSystemMenuItem(int command, bool enabled)
{
    if (command != SC_CLOSE || enabled == FCloseEnabled)
        return;
    FCloseEnabled = enabled;
    Invalidate();
}

bool TCustomForm::SystemMenuItemEnabled(int command) const { return command != SC_CLOSE || FCloseEnabled; }

void TCustomForm::OpenSystemMenu()
{
    if (!FSystemMenu) {
        FSystemMenu = new TPopupMenu(this);
        auto add = [this](const AnsiString& caption, std::function<void()> action) {
            auto* item = new TMenuItem(FSystemMenu);
            item->SetCaption(caption);
            if (action)
                item->OnClick = [action](TObject*) { action(); };
            FSystemMenu->GetItems()->Add(item);
            return item;
        };
        add("&Restore", [this] { SetWindowState(wsNormal); });
        add("Mi&nimize", [this] { SetWindowState(wsMinimized); });
        add("Ma&ximize", [this] { SetWindowState(wsMaximized); });
        add("-", nullptr);
        add("&Close", [this] {
            if (FCloseEnabled)
                Close();
        });
    }
    TMenuItem* items = FSystemMenu->GetItems();
    items->GetItem(0)->SetEnabled(FWindowState != wsNormal);
    items->GetItem(1)->SetEnabled(FWindowState != wsMinimized && FBorderIcons.Contains(biMinimize));
    items->GetItem(2)->SetEnabled(FWindowState != wsMaximized && FBorderIcons.Contains(biMaximize));
    items->GetItem(4)->SetEnabled(FCloseEnabled);
    const TRect icon = MDIFramePart(HTSYSMENU);
    const TRect insets = GetNonClientInsets();
    const TPoint at = ClientToScreen({icon.Left - insets.Left, icon.Bottom - insets.Top});
    FSystemMenu->Popup(at.X, at.Y);
}

void TCustomForm::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_CLOSE: WMClose(message); break;
    case WM_ACTIVATE: SetActive(message.WParamLo() != WA_INACTIVE); break;
    case CM_ACTIVATE: CMActivate(message); break;
    case CM_DEACTIVATE: CMDeactivate(message); break;
    case CM_RELEASE: CMRelease(message); break;
    case WM_MOUSEACTIVATE:
        if (FMDIParent && FFormStyle == fsMDIChild && !GetParent()) {
            if (FMDIParent->GetActiveMDIChild() != this)
                FMDIParent->MDIChildActivated(this);
            message.Result = MA_ACTIVATE;
            break;
        }
        TScrollingWinControl::Dispatch(message);
        break;
    case WM_NCHITTEST:
        if (FMDIParent && FFormStyle == fsMDIChild && !GetParent()) {
            const TPoint screen{static_cast<SmallInt>(message.LParamLo()), static_cast<SmallInt>(message.LParamHi())};
            const TPoint origin = ClientToScreen({0, 0});
            const TRect insets = GetNonClientInsets();
            message.Result = MDIHitTest({screen.X - origin.X + insets.Left, screen.Y - origin.Y + insets.Top});
            break;
        }
        TScrollingWinControl::Dispatch(message);
        break;
    default: TScrollingWinControl::Dispatch(message); break;
    }
}

void TCustomForm::WMLButtonUp(TWMMouse& message)
{
    if (!MDIFrameMouse(message, WM_LBUTTONUP))
        TScrollingWinControl::WMLButtonUp(message);
}

void TCustomForm::WMLButtonDblClk(TWMMouse& message)
{
    if (!MDIFrameMouse(message, WM_LBUTTONDBLCLK))
        TScrollingWinControl::WMLButtonDblClk(message);
}

void TCustomForm::WMMouseMove(TWMMouse& message)
{
    if (!MDIFrameMouse(message, WM_MOUSEMOVE))
        TScrollingWinControl::WMMouseMove(message);
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::CMActivate(TMessage&) { Activate(); }

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

void TCustomForm::CMRelease(TMessage&) { delete this; }

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    TScrollingWinControl::Notification(component, operation);
    if (operation == opRemove && component == FSystemMenu)
        FSystemMenu = nullptr;
    if (operation == opRemove && component == FMenu) {
        FMenu = nullptr;
        if (auto it = MenuBars().find(this); it != MenuBars().end()) {
            it->second.OpenItem = nullptr;
            if (it->second.Popup)
                it->second.Popup->Close();
        }
        MenuBarChanged();
    }
}

void TCustomForm::WMLButtonDown(TWMMouse& message)
{
    if (MDIFrameMouse(message, WM_LBUTTONDOWN))
        return;
    // Clicks above the client area land on the menu bar (client coordinates are negative there).
    if (GetMenuBarHeight() > 0 && message.YPos() < 0) {
        const TRect insets = GetNonClientInsets();
        if (TMenuItem* item = MenuBarItemAt({message.XPos() + insets.Left, message.YPos() + insets.Top}))
            SelectMenuBarItem(item);
        return;
    }
    if (FMDIParent)
        FMDIParent->MDIChildActivated(this);
    TScrollingWinControl::WMLButtonDown(message);
}

// --- showing and closing ---

void TCustomForm::SetVisible(bool value)
{
    if (value == GetVisible())
        return;
    if (value) {
        if (FMDIParent)
            FMDIParent->HandleNeeded();
        HandleNeeded();
        PlaceOnShow();
        FFormState += fsShowing;
        try {
            DoShow();
        } catch (...) {
            FFormState -= fsShowing;
            throw;
        }
        FFormState -= fsShowing;
        TScrollingWinControl::SetVisible(true);
        FFormState += fsVisible;
        ApplyWindowState();
        if (FMDIParent) {
            FMDIParent->MDIChildActivated(this);
            FMDIParent->UpdateMDIScrollBars();
        }
        else if (!GetParent())
            SetActive(true);
    } else {
        FFormState += fsShowing;
        try {
            DoHide();
        } catch (...) {
            FFormState -= fsShowing;
            throw;
        }
        FFormState -= fsShowing;
        TScrollingWinControl::SetVisible(false);
        FFormState -= fsVisible;
        if (FActive)
            SetActive(false);
        if (FMDIParent) {
            FMDIParent->Invalidate();
            FMDIParent->UpdateMDIScrollBars();
        }
    }
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
    if (Backend())
        Backend()->Raise();
    // The frame's top child is its active one, also when the focus already lies in the child.
    if (FMDIParent && FFormStyle == fsMDIChild && GetVisible())
        FMDIParent->MDIChildActivated(this);
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::PlaceOnShow()
{
    if (FPlaced || GetParent())
        return;
    FPlaced = true;
    TRect around{0, 0, Screen->GetWidth(), Screen->GetHeight()};
    bool center = false;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter: center = true; break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TCustomForm* host = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
        if (!host)
            host = Application->GetMainForm();
        if (host && host != this && !FMDIParent) {
            const TPoint origin = host->GetClientOrigin();
            around = Bounds(origin.X, origin.Y, host->GetClientWidth(), host->GetClientHeight());
        }
        center = true;
        break;
    }
    case poDefault:
    case poDefaultPosOnly: {
        static int defaultSlot = 0;
        const int offset = 8 + 22 * (defaultSlot++ % 8);
        SetBounds(offset, offset, GetWidth(), GetHeight());
        break;
    }
    default: break;
    }
    if (center && !FMDIParent)
        SetBounds(around.Left + (around.Width() - GetWidth()) / 2, around.Top + (around.Height() - GetHeight()) / 2,
                  GetWidth(), GetHeight());
}

int TCustomForm::ShowModal()
{
    if (GetVisible() || !GetEnabled() || GetModal() || FFormStyle == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    SetCaptureControl(nullptr);
    FFormState += fsModal;
    ++Application->FModalLevel;
    // The other windows stop taking input while the modal form is up.
    std::vector<TCustomForm*> disabled;
    for (int i = 0; i < Screen->GetFormCount(); ++i) {
        TCustomForm* form = Screen->GetForm(i);
        if (form != this && form->GetVisible() && form->GetEnabled() && !form->GetParent()) {
            form->SetEnabled(false);
            disabled.push_back(form);
        }
    }
    auto restore = [&] {
        for (TCustomForm* form : disabled)
            for (int i = 0; i < Screen->GetFormCount(); ++i)
                if (Screen->GetForm(i) == form)
                    form->SetEnabled(true);
        --Application->FModalLevel;
        FFormState -= fsModal;
    };
    int result = mrNone;
    try {
        FModalResult = mrNone;
        if (Backend())
            Backend()->SetTopLevelFlags(0, 0, FFormStyle == fsStayOnTop, true);
        Show();
        if (Backend()) {
            TCreateParams params;
            CreateParams(params);
            Backend()->SetTopLevelFlags(params.Style, params.ExStyle, FFormStyle == fsStayOnTop, true);
        }
        if (ModalHook())
            ModalHook()(this);
        for (;;) {
            if (FModalResult != mrNone) {
                CloseModal();
                if (FModalResult != mrNone)
                    break;
                continue;
            }
            if (Application->Terminated()) {
                FModalResult = mrCancel;
                break;
            }
            Application->HandleMessage();
        }
        result = FModalResult;
        if (GetVisible())
            Hide();
    } catch (...) {
        restore();
        if (GetVisible())
            Hide();
        throw;
    }
    restore();
    if (Backend()) {
        TCreateParams params;
        CreateParams(params);
        Backend()->SetTopLevelFlags(params.Style, params.ExStyle, FFormStyle == fsStayOnTop, false);
    }
    return result;
}

void TCustomForm::CloseModal()
{
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    switch (action) {
    case caNone: FModalResult = mrNone; break;
    case caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::SetModalResult(TModalResult value)
{
    FModalResult = value;
    if (GetModal())
        WakeUiLoop();
}

bool TCustomForm::CloseQuery()
{
    if (FFormStyle == fsMDIForm)
        for (TCustomForm* child : std::vector<TCustomForm*>(FMDIChildren))
            if (!child->CloseQuery())
                return false;
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    if (GetModal()) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    if (FFormStyle == fsMDIChild)
        action = FBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application->GetMainForm() == this) {
        Application->Terminate();
        if (action == caFree)
            Release();
        else if (action == caHide)
            Hide();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    default: Release(); break;
    }
}

void TCustomForm::Release() { PostControlMessage(this, CM_RELEASE, 0, 0); }

// --- appearance ---

void TCustomForm::SetBorderStyle(TFormBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    if (Backend() && !GetParent() && FFormStyle != fsMDIChild) {
        TCreateParams params;
        CreateParams(params);
        Backend()->SetTopLevelFlags(params.Style, params.ExStyle, FFormStyle == fsStayOnTop, GetModal());
    }
}

void TCustomForm::SetBorderIcons(TBorderIcons value)
{
    if (value == FBorderIcons)
        return;
    FBorderIcons = value;
    if (Backend() && !GetParent() && FFormStyle != fsMDIChild) {
        TCreateParams params;
        CreateParams(params);
        Backend()->SetTopLevelFlags(params.Style, params.ExStyle, FFormStyle == fsStayOnTop, GetModal());
    }
}

TCustomForm* TCustomForm::MDIFrame() const
{
    if (Application->GetMainForm() && Application->GetMainForm()->FFormStyle == fsMDIForm)
        return Application->GetMainForm();
    for (int i = 0; i < Screen->GetFormCount(); ++i)
        if (Screen->GetForm(i)->FFormStyle == fsMDIForm)
            return Screen->GetForm(i);
    return nullptr;
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
    if (value == FFormStyle)
        return;
    if (value == fsMDIChild) {
        TCustomForm* frame = MDIFrame();
        if (!frame || frame == this)
            throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        const bool hadHandle = HandleAllocated();
        if (hadHandle)
            DestroyHandle();
        FFormStyle = value;
        FMDIParent = frame;
        FMDIOrder = ++frame->FMDIOrder;
        frame->FMDIChildren.insert(frame->FMDIChildren.begin(), this);
        frame->HandleNeeded();
        SetParentWindow(frame->GetHandle());
        if (FPosition == poDefault || FPosition == poDefaultPosOnly || FPosition == poDesigned) {
            const int slot = static_cast<int>(frame->FMDIChildren.size()) - 1;
            SetBounds(slot * 22 % 176, slot * 22 % 176, GetWidth(), GetHeight());
        }
        FPlaced = true;
        // MDI children show as soon as they exist.
        SetVisible(true);
        return;
    }
    if (FFormStyle == fsMDIChild && FMDIParent) {
        auto& list = FMDIParent->FMDIChildren;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        FMDIParent->Invalidate();
        FMDIParent = nullptr;
        DestroyHandle();
        SetParentWindow(0);
    }
    FFormStyle = value;
    if (HandleAllocated())
        RecreateWnd();
    if (value == fsMDIForm) {
        TRect rect = GetClientRect();
        AlignControls(nullptr, rect);
    }
}

void TCustomForm::SetMenu(TMainMenu* value)
{
    if (value == FMenu)
        return;
    if (FMenu)
        FMenu->RemoveFreeNotification(this);
    FMenu = value;
    if (FMenu)
        FMenu->FreeNotification(this);
    MenuBarChanged();
}

int TCustomForm::GetMenuBarHeight() const
{
    if (!FMenu || GetParent() || FFormStyle == fsMDIChild)
        return 0;
    const auto layout = MenuBarLayout(FMenu->GetItems(), GetWidth(), GetBorderWidth());
    return layout.empty() ? 0 : layout.back().second.Bottom - GetBorderWidth();
}

TRect TCustomForm::GetMenuBarItemRect(const TMenuItem* item) const
{
    if (!item || GetMenuBarHeight() == 0 || item->GetParent() != FMenu->GetItems() || !item->GetVisible())
        return {};
    for (const auto& [each, rect] : MenuBarLayout(FMenu->GetItems(), GetWidth(), GetBorderWidth()))
        if (each == item)
            return rect;
    return {};
}

TMenuItem* TCustomForm::GetMenuBarOpenItem() const
{
    auto it = MenuBars().find(this);
    if (it == MenuBars().end() || !it->second.OpenItem)
        return nullptr;
    if (!MenuItemAlive(it->second.OpenItem) || !it->second.Popup || !it->second.Popup->IsOpen())
        return nullptr;
    return it->second.OpenItem;
}

void TCustomForm::SelectMenuBarItem(TMenuItem* item)
{
    const TRect rect = GetMenuBarItemRect(item);
    if (rect.Width() <= 0 || !item->GetEnabled())
        return;
    if (item->GetCount() == 0) {
        item->Click();
        return;
    }
    // The item may change its sub-items in OnClick (or even destroy itself): look again afterwards.
    item->PopupOpening();
    if (!MenuItemAlive(item) || GetMenuBarItemRect(item).Width() <= 0 || !item->GetEnabled())
        return;
    bool anyVisible = false;
    for (int i = 0; i < item->GetCount(); ++i)
        anyVisible = anyVisible || item->GetItem(i)->GetVisible();
    if (!anyVisible)
        return;
    TMenuBarState& state = MenuBars()[this];
    if (state.Popup)
        state.Popup->Close();
    else
        state.Popup = CreateNativePopup();
    state.OpenItem = item;
    const TRect insets = GetNonClientInsets();
    const TPoint below = ClientToScreen({rect.Left - insets.Left, rect.Bottom - insets.Top});
    state.Popup->Open(item, below);
    Invalidate();
}

void TCustomForm::MenuBarChanged()
{
    if (ComponentState().Contains(csDestroying))
        return;
    // Most changes (a caption, an enabled state, a sub-item) leave the bar's height alone: a repaint does.
    const int height = GetMenuBarHeight();
    int& aligned = MenuBars()[this].Height;
    if (height == aligned) {
        Invalidate();
        return;
    }
    aligned = height;
    TRect rect = GetClientRect();
    AlignControls(nullptr, rect);
    if (HandleAllocated())
        Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(GetClientWidth(), GetClientHeight()));
    Invalidate();
}

void TCustomForm::PaintMenuBar(HDC dc)
{
    const int height = GetMenuBarHeight();
    if (height == 0)
        return;
    const int border = GetBorderWidth();
    const TRect bar{border, border, GetWidth() - border, border + height};
    FillRect(dc, bar, static_cast<COLORREF>(ColorToRGB(clMenu)));
    FillRect(dc, {bar.Left, bar.Bottom - 1, bar.Right, bar.Bottom}, static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
    TControlCanvas canvas;
    canvas.AttachToDC(dc);
    canvas.GetFont()->Assign(Screen ? Screen->GetMenuFont() : GetFont());
    canvas.GetBrush()->SetStyle(bsClear);
    TMenuItem* open = GetMenuBarOpenItem();
    TMenuItem* root = FMenu->GetItems();
    for (int i = 0; i < root->GetCount(); ++i) {
        TMenuItem* item = root->GetItem(i);
        const TRect rect = GetMenuBarItemRect(item);
        if (rect.Width() <= 0)
            continue;
        TColor textColor = item->GetEnabled() ? clMenuText : clGrayText;
        if (item == open) {
            FillRect(dc, {rect.Left, rect.Top, rect.Right, rect.Bottom - 1}, static_cast<COLORREF>(ColorToRGB(clHighlight)));
            textColor = clHighlightText;
        }
        int underline = -1;
        const WideString text = BarCaption(item, &underline);
        canvas.GetFont()->SetColor(textColor);
        const int textHeight = canvas.TextHeight(text.empty() ? WideString(u"X") : text);
        const int x = rect.Left + MenuBarItemPadding;
        const int y = rect.Top + (MenuBarHeight - 1 - textHeight) / 2;
        canvas.TextOut(x, y, text);
        if (underline >= 0) {
            // A character outside the basic plane takes two code units.
            const std::size_t length =
                underline + 1 < static_cast<int>(text.size()) && text[underline] >= 0xD800 && text[underline] <= 0xDBFF ? 2 : 1;
            const int from = x + canvas.TextWidth(text.substr(0, underline));
            const int to = from + canvas.TextWidth(text.substr(underline, length));
            FillRect(dc, {from, y + textHeight - 1, to, y + textHeight}, static_cast<COLORREF>(ColorToRGB(textColor)));
        }
    }
    canvas.FreeHandle();
}

TMenuItem* TCustomForm::MenuBarItemAt(TPoint windowPoint) const
{
    if (GetMenuBarHeight() == 0)
        return nullptr;
    TMenuItem* root = FMenu->GetItems();
    for (int i = 0; i < root->GetCount(); ++i) {
        TMenuItem* item = root->GetItem(i);
        const TRect rect = GetMenuBarItemRect(item);
        if (windowPoint.X >= rect.Left && windowPoint.X < rect.Right && windowPoint.Y >= rect.Top &&
            windowPoint.Y < rect.Bottom)
            return item;
    }
    return nullptr;
}

void TCustomForm::SetIcon(TIcon* value)
{
    if (!FIcon)
        FIcon = std::make_unique<TIcon>();
    FIcon->Assign(value);
}

// --- window state ---

TRect TCustomForm::GetNormalBounds() const { return FWindowState == wsNormal ? GetBoundsRect() : FNormalBounds; }

void TCustomForm::SetNormalBounds(const TRect& rect)
{
    if (FWindowState == wsNormal)
        SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    else
        FNormalBounds = rect;
}

void TCustomForm::SetWindowState(TWindowState value)
{
    if (value == FWindowState)
        return;
    if (FWindowState == wsNormal)
        FNormalBounds = GetBoundsRect();
    FWindowState = value;
    ApplyWindowState();
}

void TCustomForm::ApplyWindowState()
{
    if (!GetVisible() && !FMDIParent)
        return;
    TRect area{0, 0, Screen->GetWidth(), Screen->GetHeight()};
    if (!FMDIParent)
        area = Screen->GetWorkAreaRect();
    else
        area = Bounds(0, 0, FMDIParent->GetMDIClientRect().Width(), FMDIParent->GetMDIClientRect().Height());
    switch (FWindowState) {
    case wsMaximized:
        SetBounds(area.Left, area.Top, area.Width(), area.Height());
        Perform(WM_SIZE, SIZE_MAXIMIZED, MakeLParam(GetClientWidth(), GetClientHeight()));
        break;
    case wsMinimized:
        if (FMDIParent) {
            SetBounds(0, area.Height() - (MdiCaptionHeight + 2 * MdiFrameWidth), 160, MdiCaptionHeight + 2 * MdiFrameWidth);
            FMDIParent->ArrangeIcons();
        } else if (Backend()) {
            Backend()->SetMinimized(true);
        }
        break;
    case wsNormal:
        if (FNormalBounds.Width() > 0 || FNormalBounds.Height() > 0)
            SetBounds(FNormalBounds.Left, FNormalBounds.Top, FNormalBounds.Width(), FNormalBounds.Height());
        if (!FMDIParent && Backend())
            Backend()->SetMinimized(false);
        break;
    }
}

// --- MDI ---

int TCustomForm::GetMDIChildCount() const
{
    int count = 0;
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible() || child->HandleAllocated())
            ++count;
    return count;
}

TCustomForm* TCustomForm::GetMDIChild(int index) const
{
    int i = 0;
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible() || child->HandleAllocated())
            if (i++ == index)
                return child;
    throw EListError(Format("List index out of bounds (%d)", {index}));
}

TCustomForm* TCustomForm::GetActiveMDIChild() const
{
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible())
            return child;
    return nullptr;
}

void TCustomForm::MDIChildActivated(TCustomForm* child)
{
    auto it = std::find(FMDIChildren.begin(), FMDIChildren.end(), child);
    if (it == FMDIChildren.end())
        return;
    TCustomForm* previous = GetActiveMDIChild();
    FMDIChildren.erase(it);
    FMDIChildren.insert(FMDIChildren.begin(), child);
    if (child->Backend())
        child->Backend()->Raise();
    if (previous != child) {
        if (previous) {
            previous->Deactivate();
            previous->Invalidate();
        }
        child->Activate();
        child->Invalidate();
    }
    Invalidate();
}

void TCustomForm::Cascade()
{
    const TRect area = GetMDIClientRect();
    const int step = MdiCaptionHeight + MdiFrameWidth;
    int slot = 0;
    for (auto it = FMDIChildren.rbegin(); it != FMDIChildren.rend(); ++it) {
        TCustomForm* child = *it;
        if (!child->GetVisible() || child->FWindowState == wsMinimized)
            continue;
        child->SetWindowState(wsNormal);
        const int offset = step * slot++;
        child->SetBounds(offset, offset, std::max(120, area.Width() * 3 / 4), std::max(80, area.Height() * 3 / 4));
    }
}

void TCustomForm::Tile()
{
    const TRect area = GetMDIClientRect();
    std::vector<TCustomForm*> tiles;
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible() && child->FWindowState != wsMinimized)
            tiles.push_back(child);
    const int count = static_cast<int>(tiles.size());
    for (int i = 0; i < count; ++i) {
        TCustomForm* child = tiles[static_cast<size_t>(i)];
        child->SetWindowState(wsNormal);
        if (FTileMode == tbHorizontal) {
            const int height = area.Height() / count;
            child->SetBounds(0, i * height, area.Width(), height);
        } else {
            const int width = area.Width() / count;
            child->SetBounds(i * width, 0, width, area.Height());
        }
    }
}

void TCustomForm::ArrangeIcons()
{
    TRect area = GetMDIClientRect();
    if (FMDIHorzBar)
        area.Bottom -= ScrollBarSize;
    const int height = MdiCaptionHeight + 2 * MdiFrameWidth;
    int slot = 0;
    for (auto it = FMDIChildren.rbegin(); it != FMDIChildren.rend(); ++it) {
        TCustomForm* child = *it;
        if (!child->GetVisible() || child->FWindowState != wsMinimized)
            continue;
        const int perRow = std::max(1, area.Width() / 160);
        child->SetBounds((slot % perRow) * 160, area.Height() - height * (1 + slot / perRow), 160, height);
        ++slot;
    }
}

void TCustomForm::Next()
{
    std::vector<TCustomForm*> visible;
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible())
            visible.push_back(child);
    if (visible.size() < 2)
        return;
    // The active child goes to the back; the one under it comes up.
    TCustomForm* active = visible.front();
    FMDIChildren.erase(std::find(FMDIChildren.begin(), FMDIChildren.end(), active));
    FMDIChildren.push_back(active);
    if (active->Backend())
        active->Backend()->Lower();
    active->Deactivate();
    MDIChildActivated(visible[1]);
    visible[1]->Activate();
}

void TCustomForm::Previous()
{
    std::vector<TCustomForm*> visible;
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible())
            visible.push_back(child);
    if (visible.size() < 2)
        return;
    MDIChildActivated(visible.back());
}

// --- activation and focus ---

void TCustomForm::SetActive(bool value)
{
    if (value == FActive)
        return;
    FActive = value;
    if (value) {
        Screen->SetActiveForm(this);
        Activate();
        SetFocusToForm();
    } else {
        Deactivate();
    }
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control == FActiveControl)
        return;
    if (control && (control == this || control->GetParentForm() != this ||
                    (!ComponentState().Contains(csLoading) && !control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    FActiveControl = control;
    if (FActive && !ComponentState().Contains(csLoading))
        ControlsInternal::SetFocusedWindow(control ? control : this);
    if (Screen->OnActiveControlChange)
        Screen->OnActiveControlChange(Screen);
}

void TCustomForm::FocusControl(TWinControl* control)
{
    const bool wasActive = FActive;
    SetActiveControl(control);
    // The control that was left may have taken the focus back in its exit handling (an edit that keeps
    // it while its text is invalid): that choice stands, and the focus is not pushed at control again,
    // which would run the same exit handling a second time.
    if (FActiveControl != control)
        return;
    if (!wasActive && GetVisible() && FActiveControl == control) {
        SetActive(true);
    }
    if (FActive && control && !control->Focused())
        ControlsInternal::SetFocusedWindow(control);
}

void TCustomForm::SetFocusToForm()
{
    if (!GetVisible())
        return;
    if (FActiveControl && FActiveControl->CanFocus())
        ControlsInternal::SetFocusedWindow(FActiveControl);
    else
        ControlsInternal::SetFocusedWindow(this);
}

bool TCustomForm::SetFocusedControl(TWinControl* control)
{
    if (FMDIParent && GetActive() == false)
        FMDIParent->MDIChildActivated(this);
    if (control != this)
        FActiveControl = control;
    if (!FFocusedControl)
        FFocusedControl = this;
    // Leave the controls that do not contain the new one, innermost first.
    while (FFocusedControl && !FFocusedControl->ContainsControl(control)) {
        TWinControl* leaving = FFocusedControl;
        FFocusedControl = leaving->GetParent() ? leaving->GetParent() : this;
        leaving->Perform(CM_EXIT);
        if (ControlsInternal::FocusedWindow() != control)
            return false;
        if (leaving == this)
            break;
    }
    if (!FFocusedControl)
        FFocusedControl = this;
    // Enter the controls down to the new one, outermost first.
    while (FFocusedControl != control) {
        TWinControl* entering = control;
        while (entering->GetParent() && entering->GetParent() != FFocusedControl)
            entering = entering->GetParent();
        FFocusedControl = entering;
        entering->Perform(CM_ENTER);
        if (ControlsInternal::FocusedWindow() != control)
            return false;
        if (!entering->GetParent())
            break;
    }
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    if (Screen->OnActiveControlChange)
        Screen->OnActiveControlChange(Screen);
    return true;
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing)
{
    if (!control)
        return;
    if (removing && FFocusedControl && control->ContainsControl(FFocusedControl))
        FFocusedControl = control->GetParent();
    if (FActiveControl && control->ContainsControl(FActiveControl))
        FActiveControl = nullptr;
    TWinControl* focused = ControlsInternal::FocusedWindow();
    if (focused && control->ContainsControl(focused))
        ControlsInternal::SetFocusedWindow(FActive && control != this ? this : nullptr);
}

void TCustomForm::SendCancelMode(TControl* sender)
{
    TWinControl* focused = ControlsInternal::FocusedWindow();
    if (focused && focused != sender && focused->GetParentForm() == this)
        focused->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
    if (TControl* capture = GetCaptureControl(); capture && capture != sender && capture->GetParentForm() == this)
        capture->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
}

bool TCustomForm::IsShortCut(TWMKey& message)
{
    bool handled = false;
    if (OnShortCut)
        OnShortCut(message, handled);
    if (!handled && ShortCutHook())
        handled = ShortCutHook()(this, message);
    return handled;
}

void TCustomForm::CMDialogKey(TWMKey& message)
{
    if (GetKeyState(VK_MENU) >= 0) {
        switch (message.CharCode()) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                message.Result() = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (FActiveControl && FActiveControl->GetParent()) {
                FActiveControl->GetParent()->SelectNext(FActiveControl,
                                                        message.CharCode() == VK_RIGHT || message.CharCode() == VK_DOWN, false);
                message.Result() = 1;
                return;
            }
            break;
        default: break;
        }
    }
    TScrollingWinControl::CMDialogKey(message);
}

// --- TApplication -----------------------------------------------------------------------------------

namespace {
// Whether Initialize made the widget application (a test main makes its own and ends it itself).
bool& OwnsQtApplication()
{
    static bool owns = false;
    return owns;
}
}  // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication()
{
    StopHintTimer();
}

void TApplication::Initialize()
{
    if (FInitialized)
        return;
    FInitialized = true;
    // A program with windows needs the widget application; it lives as long as the process.
    if (StartToolkitApplication())
        OwnsQtApplication() = true;
    SetExceptionHandler([](TObject* sender, std::exception_ptr error) {
        if (Application)
            Application->HandleException(sender, error);
    });
    if (FTitle.empty()) {
        AnsiString name = GetExeName();
        const auto slash = name.find_last_of('/');
        if (slash != AnsiString::npos)
            name = name.substr(slash + 1);
        FTitle = name;
    }
}

AnsiString TApplication::GetExeName() const { return ToolkitExeName(); }

void TApplication::FormCreated(TCustomForm* form)
{
    form->AfterConstruction();
    if (!FMainForm)
        FMainForm = form;
}

void TApplication::Run()
{
    Initialize();
    FRunning = true;
    if (FMainForm && FShowMainForm && !FTerminated) {
        if (FMainForm->GetWindowState() == wsMinimized)
            Minimize();
        FMainForm->Show();
    }
    while (!FTerminated && FMainForm)
        HandleMessage();
    FRunning = false;
    // The program ends after its loop: the application and its forms go first, the toolkit last. The
    // exit handler is registered now, after every static the forms and the toolkit have made so far,
    // so it runs before any of them is destroyed.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(ShutDownApplication);
    }
}

void ShutDownApplication()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (Application) {
        try {
            Application->CancelHint();
            // The forms and data modules, the last made first: their destructors stop workers and remove
            // what they made, while the window system is still there.
            Application->DestroyComponents();
        } catch (...) {
            // Ending anyway: a destructor's failure cannot be shown any more.
        }
        TApplication* application = Application;
        Application = nullptr;
        delete application;
    }
    if (OwnsQtApplication()) {
        OwnsQtApplication() = false;
        EndToolkitApplication();
    }
}

void TApplication::ProcessMessages() { ::ProcessMessages(); }

void TApplication::HandleMessage()
{
    RunPostedWork();
    WaitForToolkitEvents();
    RunPostedWork();
    DoIdle();
}

void TApplication::Terminate()
{
    FTerminated = true;
    WakeUiLoop();
    if (EventLoopRunning())
        QuitEventLoop(0);
}

void TCustomForm::UpdateActions() { UpdateFormActions(this); }

void TApplication::DoIdle()
{
    bool done = true;
    if (OnIdle)
        OnIdle(this, done);
    // The actions of the shown forms refresh their state (OnUpdate) while the application is idle.
    if (!Screen)
        return;
    std::vector<TCustomForm*> shown;
    for (int i = 0; i < Screen->GetFormCount(); ++i)
        if (TCustomForm* form = Screen->GetForm(i); form && form->GetVisible())
            shown.push_back(form);
    // An earlier OnUpdate may have closed and freed a form: only then are the rest looked up again.
    const unsigned removals = Screen->GetFormRemovals();
    for (TCustomForm* form : shown) {
        if (Screen->GetFormRemovals() != removals) {
            bool listed = false;
            for (int i = 0; i < Screen->GetFormCount() && !listed; ++i)
                listed = Screen->GetForm(i) == form;
            if (!listed)
                continue;
        }
        form->UpdateActions();
    }
}

void TApplication::HandleException(TObject* sender) { HandleException(sender, std::current_exception()); }

void TApplication::HandleException(TObject* sender, std::exception_ptr error)
{
    if (!error)
        return;
    auto report = [&](Exception& e) {
        try {
            if (OnException)
                OnException(sender, &e);
            else
                ShowException(&e);
        } catch (const std::exception& nested) {
            std::cerr << "Exception while reporting an exception: " << nested.what() << '\n';
        } catch (...) {
            std::cerr << "Exception while reporting an exception\n";
        }
    };
    try {
        std::rethrow_exception(error);
    } catch (EAbort&) {
        // An abort is the quiet way out of an operation: nothing to show.
    } catch (Exception& e) {
        report(e);
    } catch (const std::exception& e) {
        Exception wrapped(e.what());
        report(wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        report(wrapped);
    }
}

void TApplication::ShowException(Exception* e)
{
    AnsiString message = e->Message();
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    MessageBox(message, GetTitle(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    const AnsiString title = caption.empty() ? GetTitle() : caption;
    if (MessageBoxHook())
        return MessageBoxHook()(text, title, flags);
    struct TButtonSet {
        std::vector<int> Ids;
    };
    std::vector<int> ids;
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: ids = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: ids = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: ids = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: ids = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: ids = {IDRETRY, IDCANCEL}; break;
    default: ids = {IDOK}; break;
    }
    const size_t defaultIndex = std::min(ids.size() - 1, static_cast<size_t>((flags & MB_DEFMASK) >> 8));
    if (!ToolkitMessageBoxVisible()) {
        // Nobody can see a box here: the message goes to the error stream and the default button answers.
        std::cerr << title << ": " << text << '\n';
        return ids[defaultIndex];
    }
    // 8-bit text in the process code page.
    ++FModalLevel;
    int answer = 0;
    try {
        answer = ShowToolkitMessageBox(AnsiToWide(title), AnsiToWide(text), flags, ids, defaultIndex);
    } catch (...) {
        --FModalLevel;
        throw;
    }
    --FModalLevel;
    if (answer != 0)
        return answer;
    // Closed without a button: Cancel when it is offered, else the default.
    for (int id : ids)
        if (id == IDCANCEL)
            return IDCANCEL;
    return ids[defaultIndex];
}

void TApplication::Minimize()
{
    if (FMainForm)
        FMainForm->SetWindowState(wsMinimized);
    if (OnMinimize)
        OnMinimize(this);
}

void TApplication::Restore()
{
    if (FMainForm)
        FMainForm->SetWindowState(wsNormal);
    if (OnRestore)
        OnRestore(this);
}

void TApplication::BringToFront()
{
    if (FMainForm && FMainForm->Backend())
        FMainForm->Backend()->Raise();
}

namespace {
THintDisplay DefaultHintDisplay = nullptr;
THintActionHook HintActionHook = nullptr;
}

void SetDefaultHintDisplay(THintDisplay display) { DefaultHintDisplay = display; }

bool DisplayHintAction(THintAction& action) { return DefaultHintDisplay && DefaultHintDisplay(action); }

void SetHintActionHook(THintActionHook hook) { HintActionHook = hook; }

void TApplication::SetHint(const AnsiString& value)
{
    if (value == FHint)
        return;
    FHint = value;
    if (OnHint) {
        OnHint(this);
        return;
    }
    if (!DefaultHintDisplay && !HintActionHook)
        return;
    THintAction action(nullptr);
    action.SetHint(FHint);
    if (HintActionHook && HintActionHook(action))
        return;
    action.Execute();
}

void TApplication::SetShowHint(bool value)
{
    FShowHint = value;
    if (!value)
        CancelHint();
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FHintWindow) {
        FHintWindow = nullptr;
        FHintShowing = false;
    }
}

void TApplication::StopHintTimer()
{
    if (FHintTimer != 0) {
        RemoveTimer(FHintTimer);
        FHintTimer = 0;
    }
}

void TApplication::HintMouseMessage(TControl* control, const TPoint& screenPoint)
{
    FHintCursor = screenPoint;
    // The control that shows the hint: the first one up the parent chain with ShowHint.
    TControl* hintControl = control;
    while (hintControl && !hintControl->GetShowHint())
        hintControl = hintControl->GetParent();
    if (control)
        SetHint(LongHint(control->GetHint()));
    if (hintControl == FHintControl)
        return;
    CancelHint();
    FHintControl = hintControl;
    if (!FShowHint || !hintControl || ShortHint(hintControl->GetHint()).empty())
        return;
    FHintTimer = AddTimer(static_cast<Cardinal>(std::max(0, FHintPause)), [this] { HintTimerExpired(); });
}

void TApplication::HintTimerExpired()
{
    StopHintTimer();
    if (FHintShowing)
        CancelHint();
    else
        ActivateHint(FHintCursor);
}

void TApplication::ActivateHint(const TPoint& cursorPos)
{
    TControl* control = FHintControl;
    if (!control)
        return;
    THintInfo info;
    info.HintControl = control;
    info.HintPos = {cursorPos.X, cursorPos.Y + 20};
    info.HintMaxWidth = Screen->GetWidth();
    info.HintColor = FHintColor;
    info.CursorRect = control->GetClientRect();
    try {
        info.CursorPos = control->ScreenToClient(cursorPos);
    } catch (const EInvalidOperation&) {
        info.CursorPos = cursorPos;
    }
    info.HideTimeout = FHintHidePause;
    info.HintStr = ShortHint(control->GetHint());
    info.HintWindowClass = FHintWindowClass;
    bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
    if (OnShowHint)
        OnShowHint(info.HintStr, canShow, info);
    if (!canShow || info.HintStr.empty())
        return;
    if (FHintWindow && !(info.HintWindowClass == FHintWindowMadeAs)) {
        delete FHintWindow;
        FHintWindow = nullptr;
    }
    if (!FHintWindow) {
        FHintWindow = info.HintWindowClass.Create(this);
        FHintWindowMadeAs = info.HintWindowClass;
        FHintWindow->FreeNotification(this);
    }
    FHintWindow->SetColor(info.HintColor);
    TRect rect = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    rect = Bounds(info.HintPos.X, info.HintPos.Y, rect.Width(), rect.Height());
    FHintWindow->ActivateHintData(rect, info.HintStr, info.HintData);
    FHintShowing = true;
    if (info.HideTimeout > 0)
        FHintTimer = AddTimer(static_cast<Cardinal>(info.HideTimeout), [this] { HintTimerExpired(); });
}

bool TApplication::IsHintActive() const { return FHintShowing; }

void TApplication::SetHintWindowClass(THintWindowClass value)
{
    if (value == FHintWindowClass)
        return;
    CancelHint();
    FHintWindowClass = value;
}

void TApplication::CancelHint()
{
    StopHintTimer();
    if (FHintWindow && FHintShowing)
        FHintWindow->ReleaseHandle();
    FHintShowing = false;
    FHintControl = nullptr;
}

// --- TScreen ------------------------------------------------------------------------------------------

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), FHintFont(std::make_unique<TFont>()), FMenuFont(std::make_unique<TFont>())
{
    FHintFont->SetColor(clInfoText);
    FMenuFont->SetColor(clMenuText);
}

TScreen::~TScreen() = default;

int TScreen::GetWidth() const
{
    TRect bounds;
    return ToolkitScreenBounds(bounds) ? bounds.Width() : 1024;
}

int TScreen::GetHeight() const
{
    TRect bounds;
    return ToolkitScreenBounds(bounds) ? bounds.Height() : 768;
}

TRect TScreen::GetWorkAreaRect() const
{
    TRect area;
    if (ToolkitScreenWorkArea(area))
        return area;
    return {0, 0, GetWidth(), GetHeight()};
}

TCustomForm* TScreen::GetForm(int index) const
{
    if (index < 0 || index >= GetFormCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return FForms[static_cast<size_t>(index)];
}

TDataModule* TScreen::GetDataModule(int index) const
{
    if (index < 0 || index >= GetDataModuleCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return FDataModules[static_cast<size_t>(index)];
}

TWinControl* TScreen::GetActiveControl() const
{
    TWinControl* focused = ControlsInternal::FocusedWindow();
    if (focused && FActiveForm && focused != FActiveForm && focused->GetParentForm() == FActiveForm)
        return focused;
    return nullptr;
}

void TScreen::SetCursor(TCursor value)
{
    if (value == FCursor)
        return;
    const TCursor old = FCursor;
    FCursor = value;
    SetToolkitApplicationCursor(old, value);
}

TStrings* TScreen::GetFonts()
{
    if (!FFonts) {
        FFonts = std::make_unique<TStringList>();
        for (const AnsiString& family : ToolkitFontFamilies())
            FFonts->Add(family);
        FFonts->SetSorted(true);
    }
    return FFonts.get();
}

void TScreen::AddForm(TCustomForm* form) { FForms.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    ++FFormRemovals;
    if (FActiveForm == form) {
        FActiveForm = nullptr;
        for (TCustomForm* other : FForms)
            if (other->GetVisible() && !other->GetParent()) {
                FActiveForm = other;
                break;
            }
        if (OnActiveFormChange)
            OnActiveFormChange(this);
    }
}

void TScreen::SetActiveForm(TCustomForm* form)
{
    if (form == FActiveForm)
        return;
    TCustomForm* old = FActiveForm;
    FActiveForm = form;
    if (form) {
        FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
        FForms.insert(FForms.begin(), form);
    }
    if (old && old != form && std::find(FForms.begin(), FForms.end(), old) != FForms.end())
        old->SetActive(false);
    if (OnActiveFormChange)
        OnActiveFormChange(this);
}

// --- help -----------------------------------------------------------------------------------------------

bool TApplication::HelpCommand(int command, LPARAM)
{
    // The viewer is a program of its own: there is no help window of ours to close.
    if (command == HELP_QUIT)
        return true;
    // The active form's own help file wins over the application's.
    AnsiString file = FHelpFile;
    if (TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr; form && !form->GetHelpFile().empty())
        file = form->GetHelpFile();
    return !file.empty() && OpenDocument(file);
}

bool TApplication::HelpContext(int) { return HelpCommand(HELP_CONTEXT, 0); }
