// Forms: showing, modal loops, closing, appearance and the menu bar, window states, focus within a
// form, dialog keys; data modules. Scrolling containers and frames are in FormsScrolling.cpp, MDI
// frames and children in FormsMdi.cpp, the application object and the screen in FormsApplication.cpp.
#include "framework/controls/Forms.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/FormsInternal.h"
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

using namespace FormsInternal;

// Carries forms through their life: the constructor enters them in Screen, SetVisible shows,
// places and activates them, ShowModal pumps messages until a modal result stands, and ReleaseForm
// cuts their links. Screen must exist before the first form, whose constructor uses it untested.
// An MDI frame holds its children front to back in FMDIChildren, with positions counted from
// GetMDIClientRect. MenuBarLayout serves measuring, hit testing and painting of the menu bar
// alike. FActiveControl remembers which control should have the focus, while FFocusedControl
// tracks how far the exit and enter messages have got.
TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {

// A static inside a function is built at first use, so a hook can be set from another file's
// static initialisers whatever their order.
TModalHook& ModalHook()
{
    static TModalHook hook;
    return hook;
}

TFormShortCutHook& ShortCutHook()
{
    static TFormShortCutHook hook;
    return hook;
}

constexpr int MenuBarHeight = 20;
constexpr int MenuBarItemPadding = 7;

// The caption as the bar shows it: "&&" is a literal ampersand, a single "&" marks the underlined letter.
// The text is the one native menus show for the item (a control kit may keep wide captions).
WideString BarCaption(TMenuItem* item, int* underline)
{
    const WideString caption = MenuItemDisplayText(item);
    WideString text;
    if (underline)
        *underline = -1;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "S&ave && E&xit" gives "Save & Exit" with underline 1: the first marked letter wins and
        // the doubled ampersand marks nothing. A lone "&" at the very end has no letter after it
        // and is kept as text.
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
    // One bitmap of a single pixel, made at the first call and kept, lends its canvas for
    // measuring. The font is assigned at each call, so a changed menu font takes effect.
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
        // In a window 100 wide without border, items of 60 and 50 do not fit together (110 > 100),
        // so the second starts a new row at x 0, y 20. The test x > border keeps the first item of
        // a row from wrapping, which would leave an empty row.
        if (x > border && x + width > windowWidth - border) {
            x = border;
            y += MenuBarHeight;
        }
        layout.push_back({item, {x, y, x + width, y + MenuBarHeight}});
        x += width;
    }
    return layout;
}

}  // namespace

namespace FormsInternal {

TMessageBoxHook& MessageBoxHook()
{
    static TMessageBoxHook hook;
    return hook;
}

void WakeUiLoop()
{
    // An empty job is enough: it gives a waiting loop something to handle, after which ShowModal
    // looks at FModalResult again.
    PostToUiThread([] {});
}

std::map<const TCustomForm*, TMenuBarState>& MenuBars()
{
    // Never destroyed: a bar's native menu belongs to the toolkit, which may be gone by the time the
    // process runs its static destructors (a form still alive then keeps its menu to the end).
    static auto& bars = *new std::map<const TCustomForm*, TMenuBarState>;
    return bars;
}

}  // namespace FormsInternal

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

// Must be called from within a catch block, since std::current_exception is empty elsewhere.
void ControlsInternal::HandleException(TObject* sender)
{
    if (Application)
        Application->HandleException(sender, std::current_exception());
}

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner), FCanvas(std::make_unique<TControlCanvas>())
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Stays set until AfterConstruction, which removes it just before OnCreate runs.
    FFormState += fsCreating;
    FCanvas->SetControl(this);
    // The base version is named because the form's own SetVisible would go through the show and
    // hide events.
    TControl::SetVisible(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    Screen->AddForm(this);
}

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}

TCustomForm::~TCustomForm()
{
    // The menu state is keyed by the form's address, so it has to go with the form. If
    // BeforeDestruction has run, ReleaseForm has done its work already and returns at once.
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
    // Set before OnCreate runs, so a second call does not fire the event again, even when the
    // handler failed the first time.
    FConstructed = true;
    FFormState -= fsCreating;
    DoCreate();
}

void TCustomForm::BeforeDestruction()
{
    // OnDestroy runs while the form is still in the screen's list and its MDI links are whole;
    // ReleaseForm then cuts both.
    DoDestroy();
    ReleaseForm();
    TScrollingWinControl::BeforeDestruction();
}

void TCustomForm::ReleaseForm()
{
    if (FFormReleased)
        return;
    // Reached from BeforeDestruction and again from the destructor; the flag makes the second call
    // do nothing.
    FFormReleased = true;
    if (FFormState.Contains(fsModal))
        FModalResult = mrCancel;
    // The children live on as objects but lose their windows, which lay inside this frame's. A
    // copy is walked, so a change to FMDIChildren along the way does not matter.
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
        // The frame works out its scroll bars only after this child has left its list, so the
        // child's extent no longer counts.
        TCustomForm* frame = FMDIParent;
        FMDIParent = nullptr;
        frame->UpdateMDIScrollBars();
    }
    if (Application && Application->FMainForm == this)
        Application->FMainForm = nullptr;
    if (Screen)
        Screen->RemoveForm(this);
    // Keyed by address as well: an entry left behind could pass to a later form made in the same
    // place.
    ScrollFlags().erase(this);
    // The focus must not stay on the form or on a control inside it once they go.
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
        // Set before the event, so a second call skips OnDestroy; the base step below runs each
        // time.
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
    // The device context belongs to the caller, so the canvas lets go of it on both ways out.
    // Without the catch, a failing OnPaint would leave the canvas locked and tied to a context
    // that may soon be gone.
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

// Besides window creation, the border setters and ShowModal call this with a fresh record just to
// read the styles for SetTopLevelFlags. It must therefore do no more than fill in params.
void TCustomForm::CreateParams(TCreateParams& params)
{
    TScrollingWinControl::CreateParams(params);
    // A form embedded in another control is an ordinary child window and takes none of the frame
    // styles below.
    if (GetParent())
        return;
    if (FFormStyle == fsMDIChild) {
        params.Style |= WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
        params.ExStyle |= WS_EX_MDICHILD;
        // The frame's window is preferred when it exists; otherwise the parent window stored in
        // the form serves. The early return means that border style and icons do not affect an MDI
        // child's styles.
        params.WndParent = FMDIParent && FMDIParent->HandleAllocated() ? FMDIParent->GetHandle() : GetParentWindow();
        return;
    }
    // The base class prepares a child window; a top-level form must shed those styles before it
    // gets its own.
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
        // This leaves bsSingle and bsSizeable: dialogs and tool windows get no minimise or
        // maximise button, whatever the border icons say.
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
    // Passing GetModal keeps a window modal when it is made, or made again, during ShowModal.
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
    // An MDI child has its caption where a top-level form has its menu bar. For a top-level form
    // with border width 2 and a one-row menu of 20 the insets are 2, 22, 2, 2 before scroll bars.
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
    // An MDI child's position counts from the frame's MDI area. With Left 10, a left inset of 4,
    // the frame's client origin at 100 and the area starting at 50, the child's client area starts
    // at 164 on the screen.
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

// Takes the client area and moves each edge in to the innermost visible control aligned there.
// With a height of 300, toolbars ending at 30 and 50 and a status bar starting at 280, the area
// runs from 50 to 280. It reads the controls' present places, so it is right only once they have
// been aligned.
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
    // Bars that overlap in a small form would give a negative size; the area becomes empty
    // instead.
    if (rect.Right < rect.Left)
        rect.Right = rect.Left;
    if (rect.Bottom < rect.Top)
        rect.Bottom = rect.Top;
    return rect;
}

void TCustomForm::AlignControls(TControl* control, TRect& rect)
{
    // The base class has to place the aligned controls first, because GetMDIClientRect measures
    // them.
    TScrollingWinControl::AlignControls(control, rect);
    if (FFormStyle != fsMDIForm)
        return;
    const TRect area = GetMDIClientRect();
    if (Backend()) {
        const TRect insets = GetNonClientInsets();
        // The backend takes window coordinates and area is in client coordinates. This is a shift
        // and not a shrink, which is why the left and top insets are added to the far corner too.
        const TRect window{area.Left + insets.Left, area.Top + insets.Top, area.Right + insets.Left, area.Bottom + insets.Top};
        Backend()->SetClientArea(&window);
    }
    // A maximised child is as large as the area, so it has to be fitted again whenever the area
    // changes.
    for (TCustomForm* child : FMDIChildren)
        if (child->FWindowState == wsMaximized)
            child->ApplyWindowState();
    UpdateMDIScrollBars();
}

void TCustomForm::UpdateMDIScrollBars()
{
    // While ScrollMDIClient moves the children, each move ends up here; the flag keeps the bars
    // from being worked out from half-moved children.
    if (FFormStyle != fsMDIForm || FMDIScrolling || !Backend())
        return;
    const TRect area = GetMDIClientRect();
    // The children's extent, counted from the start of the scrolled area. A maximised child fills the
    // area: no bars then.
    int right = 0, bottom = 0;
    bool maximized = false;
    for (TCustomForm* child : FMDIChildren) {
        // Hidden children and the icons of minimised ones do not make the area scroll.
        if (!child->GetVisible() || child->FWindowState == wsMinimized)
            continue;
        maximized = maximized || child->FWindowState == wsMaximized;
        // Adding the scroll offset undoes the shift: a child at Left 300 with width 200 in an area
        // scrolled by 50 reaches to 550.
        right = std::max(right, child->GetLeft() + child->GetWidth() + FMDIScroll.X);
        bottom = std::max(bottom, child->GetTop() + child->GetHeight() + FMDIScroll.Y);
    }
    bool horz = false, vert = false;
    // Each bar takes room from the other direction, so one can call for the other. Say a bar is 16
    // wide, the area 400 by 300 and the extent 395 by 350: the first pass finds only the vertical
    // bar, the second sees 395 > 384 and adds the horizontal one.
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
    // The backend calls this function later, so a failure goes to the application's handler and
    // does not travel through toolkit code.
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
    // Content moves against the scroll position: going from 10 to 30 gives a delta of 20 and
    // shifts the children by -20.
    const int delta = position - (vertical ? FMDIScroll.Y : FMDIScroll.X);
    if (delta != 0) {
        // Tells UpdateBoundsRect not to hold the children inside the area and UpdateMDIScrollBars
        // not to run for every child moved.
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
            // If the flag stayed set after a failure, the frame would no longer update its bars or
            // limit its children's positions.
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
    // Walking a copy also keeps a handler alive while it runs, even if it takes its own listener
    // off the list.
    for (const auto& [listener, handler] : listeners)
        if (HasResizeListener(listener) && handler)
            handler(this);
}

// A listener has one entry: adding it again replaces its handler and keeps its place in the order
// of calls.
void TCustomForm::AddResizeListener(TObject* listener, TNotifyEvent handler)
{
    for (auto& entry : FResizeListeners)
        if (entry.first == listener) {
            entry.second = std::move(handler);
            return;
        }
    FResizeListeners.emplace_back(listener, std::move(handler));
}

// The list holds plain pointers, so a listener has to remove itself before it is destroyed.
// Removing one that is not listed does nothing.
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
        // In an area 400 wide scrolled by 50, Left is held between -50 and 376, so at least 24
        // pixels of the area remain to the right of the corner. The inner max keeps the upper
        // limit from falling below the lower one in a very narrow area, which std::clamp does not
        // allow.
        bounds.Left = std::clamp(bounds.Left, -scroll.X, std::max(-scroll.X, area.Width() - 24));
        bounds.Top = std::clamp(bounds.Top, -scroll.Y, std::max(-scroll.Y, area.Height() - 24));
        // Only the position is limited; the requested size is kept.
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
    // With the origin at the area's corner the children can be painted at their own Left and Top,
    // and the clip keeps them off the toolbars around it. RestoreDC undoes both.
    OffsetViewportOrgEx(dc, area.Left, area.Top, nullptr);
    IntersectClipRect(dc, 0, 0, area.Width(), area.Height());
    FillRect(dc, {0, 0, area.Width(), area.Height()}, static_cast<COLORREF>(ColorToRGB(clAppWorkSpace)));
    // The list is front to back, so it is painted from its end for the front child to come out on
    // top.
    for (auto it = FMDIChildren.rbegin(); it != FMDIChildren.rend(); ++it)
        if ((*it)->GetVisible())
            (*it)->PaintTo(dc, (*it)->GetLeft(), (*it)->GetTop());
    RestoreDC(dc, saved);
}

void TCustomForm::WMNCPaint(TMessage& message)
{
    if (FFormStyle != fsMDIChild || GetParent()) {
        // The base class draws its part first and the menu bar goes over it. LParam carries the
        // device context, and without one the bar is not drawn.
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
    // The caption text starts with the whole bar and gives up room to the icon on the left and to
    // each button on the right.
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
        // An empty rectangle means that the child does not have this button now.
        if (r.Width() <= 0)
            continue;
        // The minimum over the buttons makes the text end 2 pixels before the leftmost one,
        // whatever the order of the loop.
        textRect.Right = std::min(textRect.Right, static_cast<int>(r.Left - 2));
        const bool pressed = FFrameTracking == hit && FFramePressed;
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
        const COLORREF glyph = hit == HTCLOSE && !FCloseEnabled ? static_cast<COLORREF>(ColorToRGB(clGrayText)) : ink;
        // A pressed button moves its glyph one pixel right and down, along with the sunken frame.
        const int x = r.Left + (pressed ? 1 : 0), y = r.Top + (pressed ? 1 : 0);
        // The button that led to the present state offers the way back: the maximise button of a
        // maximised child and the minimise button of a minimised one show the restore glyph.
        const bool restore = (hit == HTMAXBUTTON && FWindowState == wsMaximized) ||
                             (hit == HTMINBUTTON && FWindowState == wsMinimized);
        if (hit == HTCLOSE) {
            for (int i = 0; i < 7; ++i) {
                // Two strokes, each 2 pixels wide, cross over seven rows: row 0 fills 4 to 6 and
                // 10 to 12, row 3 fills 7 to 9 twice, and row 6 has the two sides exchanged.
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
    // On a narrow child the icon and buttons may leave no room, and then no text is drawn.
    if (textRect.Right > textRect.Left)
        canvas.TextRect(textRect, GetWideText(), TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine, tfNoPrefix, tfEndEllipsis});
    // The context belongs to the sender of the message, so the local canvas gives it up before it
    // is destroyed.
    canvas.FreeHandle();
}

// --- an MDI child's frame ---

void TCustomForm::SetVisible(bool value)
{
    if (value == GetVisible())
        return;
    if (value) {
        // The child's window lies inside the frame's, so the frame's has to exist first.
        if (FMDIParent)
            FMDIParent->HandleNeeded();
        HandleNeeded();
        // Marks the time in which OnShow runs. If the handler fails, the mark is taken off and the
        // form stays hidden, because the base class has not been told to show it yet.
        FFormState += fsShowing;
        try {
            DoShow();
        } catch (...) {
            FFormState -= fsShowing;
            throw;
        }
        FFormState -= fsShowing;
        // Placed after OnShow, which may still size the form: a centred form is centred as it is shown.
        PlaceOnShow();
        TScrollingWinControl::SetVisible(true);
        FFormState += fsVisible;
        // Has to follow the change of visibility: for a hidden top-level form ApplyWindowState
        // does nothing, so a state set before showing takes effect here.
        ApplyWindowState();
        // An MDI child becomes active through its frame and a top-level form by itself; a form
        // embedded in another control is not activated by being shown.
        if (FMDIParent) {
            FMDIParent->MDIChildActivated(this);
            FMDIParent->UpdateMDIScrollBars();
        }
        else if (!GetParent())
            SetActive(true);
    } else {
        FFormState += fsShowing;
        // A failing OnHide leaves the form visible, since the base class hides it only afterwards.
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
    // Does nothing for a form that is already visible; the steps below then just bring it to the
    // front.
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
    // Runs for the first showing only, so a form that was moved, hidden and shown again stays
    // where it was.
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
        // An owner that is not a form, such as the application, leads to the main form. Without
        // any other form to centre on, the whole screen stays the reference.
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
        // Successive forms step down the screen at 8, 30, 52 and so on to 162; the ninth starts at
        // 8 again.
        const int offset = 8 + 22 * (defaultSlot++ % 8);
        SetBounds(offset, offset, GetWidth(), GetHeight());
        break;
    }
    default: break;
    }
    if (center && !FMDIParent) {
        // Centred on a short or edge owner the form could reach past the screen; it is kept on it, its
        // top left corner first when it is larger than the screen, so its caption stays in reach.
        const int left = around.Left + (around.Width() - GetWidth()) / 2;
        const int top = around.Top + (around.Height() - GetHeight()) / 2;
        // On a screen 1000 wide, a form of 300 centred on an owner at 900 with width 100 would
        // start at 800; the limit 1000 - 300 brings it to 700.
        SetBounds(std::max(0, std::min(left, Screen->GetWidth() - GetWidth())),
                  std::max(0, std::min(top, Screen->GetHeight() - GetHeight())), GetWidth(), GetHeight());
    }
}

int TCustomForm::ShowModal()
{
    // The form must be hidden, enabled, not modal already and no MDI child. The test comes before
    // any change, so a refused call leaves nothing to undo.
    if (GetVisible() || !GetEnabled() || GetModal() || FFormStyle == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    // Otherwise a control holding the mouse would go on getting its messages behind the modal
    // form.
    SetCaptureControl(nullptr);
    FFormState += fsModal;
    ++Application->FModalLevel;
    // The other windows stop taking input while the modal form is up.
    std::vector<TCustomForm*> disabled;
    for (int i = 0; i < Screen->GetFormCount(); ++i) {
        TCustomForm* form = Screen->GetForm(i);
        // Only forms that are enabled now are noted. Those an outer ShowModal has disabled stay so
        // when this one ends.
        if (form != this && form->GetVisible() && form->GetEnabled() && !form->GetParent()) {
            form->SetEnabled(false);
            disabled.push_back(form);
        }
    }
    // A noted form may have been destroyed in the meantime, so its pointer is only compared with
    // the screen's list until it is found there.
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
        // Show may have made the window only now, so the styles are sent once it is there, still
        // with the modal flag.
        if (Backend()) {
            TCreateParams params;
            CreateParams(params);
            Backend()->SetTopLevelFlags(params.Style, params.ExStyle, FFormStyle == fsStayOnTop, true);
        }
        // Called once, with the form on screen and before the first message is handled. If the
        // hook sets a modal result, the loop goes straight to closing.
        if (ModalHook())
            ModalHook()(this);
        for (;;) {
            if (FModalResult != mrNone) {
                // CloseModal puts the result back to mrNone when the form is not to close, and the
                // loop then goes on waiting.
                CloseModal();
                if (FModalResult != mrNone)
                    break;
                continue;
            }
            // When the application ends, the form closes as cancelled without CloseQuery or
            // OnClose being asked.
            if (Application->Terminated()) {
                FModalResult = mrCancel;
                break;
            }
            Application->HandleMessage();
        }
        // Taken before Hide, whose OnHide handler could still change FModalResult.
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
    // The styles are sent once more without the modal flag, so the form can later be shown as an
    // ordinary one.
    if (Backend()) {
        TCreateParams params;
        CreateParams(params);
        Backend()->SetTopLevelFlags(params.Style, params.ExStyle, FFormStyle == fsStayOnTop, false);
    }
    return result;
}

void TCustomForm::CloseModal()
{
    // Starting from caNone makes a refused CloseQuery end like an OnClose handler that picks
    // caNone: the result is cleared and the form stays open.
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    switch (action) {
    case caNone: FModalResult = mrNone; break;
    // Release only posts a message, so the form still exists while ShowModal finishes and reads
    // its result.
    case caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::SetModalResult(TModalResult value)
{
    FModalResult = value;
    // The modal loop may be asleep waiting for a message; without the wake-up it would notice the
    // result only at the next one.
    if (GetModal())
        WakeUiLoop();
}

bool TCustomForm::CloseQuery()
{
    // A frame asks its children first. One refusal settles the matter, and neither the remaining
    // children nor the frame's own OnCloseQuery are asked.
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
    // Only the result is set here. The loop in ShowModal sees it and runs CloseQuery and OnClose
    // through CloseModal, so asking here too would ask twice.
    if (GetModal()) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    // An MDI child is minimised by default, or stays open if it has no minimise icon; OnClose may
    // choose otherwise.
    if (FFormStyle == fsMDIChild)
        action = FBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone)
        return;
    // Closing the main form ends the application for every action but caNone. caMinimize then
    // neither minimises nor hides the form.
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

// Posted and not done at once, because the call often comes from one of the form's own handlers,
// which must return before the form goes.
void TCustomForm::Release() { PostControlMessage(this, CM_RELEASE, 0, 0); }

// --- appearance ---

void TCustomForm::SetBorderStyle(TFormBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    // An existing top-level window takes the new styles directly, without being made again. If
    // there is no window yet, CreateParams picks the style up later.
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
    // The main form is preferred if it is an MDI frame; otherwise the first frame in the screen's
    // list is taken, and null says there is none.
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
        // Checked before anything is changed, so after the exception the form still has its old
        // style and window.
        if (!frame || frame == this)
            throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        const bool hadHandle = HandleAllocated();
        // The old window is a top-level one. It is destroyed while the old style still holds, and
        // SetVisible makes a new one inside the frame.
        if (hadHandle)
            DestroyHandle();
        FFormStyle = value;
        FMDIParent = frame;
        FMDIOrder = ++frame->FMDIOrder;
        // The front of the list is the top child, so a new child appears above the others.
        frame->FMDIChildren.insert(frame->FMDIChildren.begin(), this);
        frame->HandleNeeded();
        SetParentWindow(frame->GetHandle());
        if (FPosition == poDefault || FPosition == poDefaultPosOnly || FPosition == poDesigned) {
            const int slot = static_cast<int>(frame->FMDIChildren.size()) - 1;
            // Children cascade by 22 pixels: the first stands at 0, the second at 22, the eighth
            // at 154, and the ninth at 176 % 176 = 0 again.
            SetBounds(slot * 22 % 176, slot * 22 % 176, GetWidth(), GetHeight());
        }
        // The place is settled now, so the showing below must not let PlaceOnShow move the form
        // again.
        FPlaced = true;
        // MDI children show as soon as they exist.
        SetVisible(true);
        return;
    }
    if (FFormStyle == fsMDIChild && FMDIParent) {
        auto& list = FMDIParent->FMDIChildren;
        // The child leaves the frame's list before its window is destroyed, so the frame no longer
        // paints or measures it.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        FMDIParent->Invalidate();
        FMDIParent = nullptr;
        DestroyHandle();
        SetParentWindow(0);
    }
    FFormStyle = value;
    if (HandleAllocated())
        RecreateWnd();
    // A new frame has to tell the backend where its MDI area lies; AlignControls does that.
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
    // The menu will announce its own destruction to this form, which otherwise would keep a
    // pointer to a dead menu.
    if (FMenu)
        FMenu->FreeNotification(this);
    MenuBarChanged();
}

int TCustomForm::GetMenuBarHeight() const
{
    if (!FMenu || GetParent() || FFormStyle == fsMDIChild)
        return 0;
    const auto layout = MenuBarLayout(FMenu->GetItems(), GetWidth(), GetBorderWidth());
    // The last item stands in the lowest row, so its bottom edge gives the height: with border 2
    // and two rows that is 42 - 2 = 40. A menu without visible items takes no room at all.
    return layout.empty() ? 0 : layout.back().second.Bottom - GetBorderWidth();
}

TRect TCustomForm::GetMenuBarItemRect(const TMenuItem* item) const
{
    // A height other than 0 proves that FMenu is set, so it may be used after that test. Null,
    // hidden and nested items get an empty rectangle, which callers recognise by its width.
    if (!item || GetMenuBarHeight() == 0 || item->GetParent() != FMenu->GetItems() || !item->GetVisible())
        return {};
    for (const auto& [each, rect] : MenuBarLayout(FMenu->GetItems(), GetWidth(), GetBorderWidth()))
        if (each == item)
            return rect;
    return {};
}

TMenuItem* TCustomForm::GetMenuBarOpenItem() const
{
    // Looks the form up with find, since the index operator would add an entry for a mere
    // question.
    auto it = MenuBars().find(this);
    if (it == MenuBars().end() || !it->second.OpenItem)
        return nullptr;
    // OpenItem is not cleared when the popup closes or the item is destroyed, so the pointer
    // counts only if the item still lives and the popup is open.
    if (!MenuItemAlive(it->second.OpenItem) || !it->second.Popup || !it->second.Popup->IsOpen())
        return nullptr;
    return it->second.OpenItem;
}

void TCustomForm::SelectMenuBarItem(TMenuItem* item)
{
    // A null item gives an empty rectangle, so the return below comes before item is used.
    const TRect rect = GetMenuBarItemRect(item);
    if (rect.Width() <= 0 || !item->GetEnabled())
        return;
    // A top item without sub-items works as a plain button.
    if (item->GetCount() == 0) {
        item->Click();
        return;
    }
    // The item may change its sub-items in OnClick (or even destroy itself): look again afterwards.
    item->PopupOpening();
    if (!MenuItemAlive(item) || GetMenuBarItemRect(item).Width() <= 0 || !item->GetEnabled())
        return;
    // If all the sub-items are hidden, no empty popup is opened.
    bool anyVisible = false;
    for (int i = 0; i < item->GetCount(); ++i)
        anyVisible = anyVisible || item->GetItem(i)->GetVisible();
    if (!anyVisible)
        return;
    TMenuBarState& state = MenuBars()[this];
    // A form keeps one native popup and uses it for every item of the bar; it is closed before it
    // opens for another.
    if (state.Popup)
        state.Popup->Close();
    else
        state.Popup = CreateNativePopup();
    state.OpenItem = item;
    const TRect insets = GetNonClientInsets();
    // The item's rectangle is in window coordinates and ClientToScreen wants client ones. With no
    // border and one row, the bottom edge 20 less the top inset 20 gives 0, right below the bar.
    const TPoint below = ClientToScreen({rect.Left - insets.Left, rect.Bottom - insets.Top});
    state.Popup->Open(item, below);
    Invalidate();
}

void TCustomForm::MenuBarChanged()
{
    // Beyond this test the index operator would add an entry to MenuBars, which a form being
    // destroyed must not leave behind.
    if (ComponentState().Contains(csDestroying))
        return;
    // Most changes (a caption, an enabled state, a sub-item) leave the bar's height alone: a repaint does.
    const int height = GetMenuBarHeight();
    int& aligned = MenuBars()[this].Height;
    if (height == aligned) {
        Invalidate();
        return;
    }
    // Stored before the alignment, so a call that comes back here meanwhile finds the height up to
    // date and only repaints.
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
            // The highlight stops one pixel short of the row's bottom, where the bar's shadow line
            // runs.
            FillRect(dc, {rect.Left, rect.Top, rect.Right, rect.Bottom - 1}, static_cast<COLORREF>(ColorToRGB(clHighlight)));
            textColor = clHighlightText;
        }
        int underline = -1;
        const WideString text = BarCaption(item, &underline);
        canvas.GetFont()->SetColor(textColor);
        const int textHeight = canvas.TextHeight(text.empty() ? WideString(u"X") : text);
        const int x = rect.Left + MenuBarItemPadding;
        // One pixel of the row is left out of the centring: a text 13 high starts (20 - 1 - 13) /
        // 2 = 3 below the row's top.
        const int y = rect.Top + (MenuBarHeight - 1 - textHeight) / 2;
        canvas.TextOut(x, y, text);
        if (underline >= 0) {
            // A character outside the basic plane takes two code units.
            const std::size_t length =
                underline + 1 < static_cast<int>(text.size()) && text[underline] >= 0xD800 && text[underline] <= 0xDBFF ? 2 : 1;
            // The mark is placed by the width of the text before the letter. BarCaption counts the
            // index without the ampersands, so it fits the text drawn here.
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
        // Takes window coordinates. Left and top edges belong to the item, right and bottom ones
        // do not, so a point between two neighbours hits just one.
        if (windowPoint.X >= rect.Left && windowPoint.X < rect.Right && windowPoint.Y >= rect.Top &&
            windowPoint.Y < rect.Bottom)
            return item;
    }
    return nullptr;
}

void TCustomForm::SetIcon(TIcon* value)
{
    // The form has an icon object of its own, made at the first call, and value stays the
    // caller's.
    if (!FIcon)
        FIcon = std::make_unique<TIcon>();
    FIcon->Assign(value);
}

// --- window state ---

TRect TCustomForm::GetNormalBounds() const { return FWindowState == wsNormal ? GetBoundsRect() : FNormalBounds; }

void TCustomForm::SetNormalBounds(const TRect& rect)
{
    // In the normal state the form moves at once; otherwise the rectangle waits until
    // ApplyWindowState returns to wsNormal.
    if (FWindowState == wsNormal)
        SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    else
        FNormalBounds = rect;
}

void TCustomForm::SetWindowState(TWindowState value)
{
    if (value == FWindowState)
        return;
    // Saved only on leaving wsNormal. A form that is maximised, then minimised, then restored thus
    // gets back its first bounds and not the maximised ones.
    if (FWindowState == wsNormal)
        FNormalBounds = GetBoundsRect();
    FWindowState = value;
    ApplyWindowState();
}

void TCustomForm::WindowStateChangedBySystem(TWindowState state)
{
    if (state == FWindowState || FMDIParent)
        return;
    const TWindowState previous = FWindowState;
    if (previous == wsNormal)
        FNormalBounds = GetBoundsRect();
    // The system has already changed the window, so ApplyWindowState is not called; the state is
    // recorded and the size message tells the controls.
    FWindowState = state;
    const WPARAM kind = state == wsMinimized ? SIZE_MINIMIZED : state == wsMaximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    Perform(WM_SIZE, kind, MakeLParam(GetClientWidth(), GetClientHeight()));
    // Only the main form speaks for the application. Going from minimised straight to maximised
    // counts as restored too, since just the previous state is looked at.
    if (!Application || Application->GetMainForm() != this)
        return;
    if (state == wsMinimized)
        Application->Minimized();
    else if (previous == wsMinimized)
        Application->Restored();
}

void TCustomForm::ApplyWindowState()
{
    // A hidden top-level form waits until SetVisible calls this again; an MDI child is arranged
    // even while hidden.
    if (!GetVisible() && !FMDIParent)
        return;
    TRect area{0, 0, Screen->GetWidth(), Screen->GetHeight()};
    // A top-level form gets the part of the screen that the desktop leaves free. An MDI child's
    // area starts at 0, 0, because its position counts from the corner of the MDI area.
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
            // A minimised child shrinks to its caption bar at the bottom of the area; ArrangeIcons
            // then finds its place among the others.
            SetBounds(0, area.Height() - (MdiCaptionHeight + 2 * MdiFrameWidth), 160, MdiCaptionHeight + 2 * MdiFrameWidth);
            FMDIParent->ArrangeIcons();
        } else if (Backend()) {
            Backend()->SetMinimized(true);
        }
        break;
    case wsNormal:
        // Empty bounds mean that none were saved, as on the first showing of a normal form, and
        // the present ones stay.
        if (FNormalBounds.Width() > 0 || FNormalBounds.Height() > 0)
            SetBounds(FNormalBounds.Left, FNormalBounds.Top, FNormalBounds.Width(), FNormalBounds.Height());
        if (!FMDIParent && Backend())
            Backend()->SetMinimized(false);
        break;
    }
}

// --- MDI ---

void TCustomForm::SetActive(bool value)
{
    if (value == FActive)
        return;
    // Set before the events, so a handler that asks for the same state again returns at once.
    FActive = value;
    if (value) {
        // The screen knows the new active form before OnActivate runs, and the focus moves last,
        // so a handler can still choose FActiveControl.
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
    // The control must lie in this form and be able to take the focus. While the form is loading
    // the second demand is waived, as the control may not be ready yet.
    if (control && (control == this || control->GetParentForm() != this ||
                    (!ComponentState().Contains(csLoading) && !control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    FActiveControl = control;
    // The focus really moves only in an active form; otherwise the choice is kept until
    // SetFocusToForm uses it.
    if (FActive && !ComponentState().Contains(csLoading))
        ControlsInternal::SetFocusedWindow(control ? control : this);
    if (Screen->OnActiveControlChange)
        Screen->OnActiveControlChange(Screen);
}

void TCustomForm::FocusControl(TWinControl* control)
{
    // Read before SetActiveControl, whose handlers may activate the form themselves.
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
    // Covers a control that already was FActiveControl without having the focus: SetActiveControl
    // returned early for it.
    if (FActive && control && !control->Focused())
        ControlsInternal::SetFocusedWindow(control);
}

void TCustomForm::SetFocusToForm()
{
    if (!GetVisible())
        return;
    // If the remembered control cannot take the focus now, the form itself does.
    if (FActiveControl && FActiveControl->CanFocus())
        ControlsInternal::SetFocusedWindow(FActiveControl);
    else
        ControlsInternal::SetFocusedWindow(this);
}

// Sends exit and enter messages along the way from the old control to the new one. From an edit in
// panel A to one in panel B, CM_EXIT goes to the old edit and panel A, then CM_ENTER to panel B
// and the new edit. A false result means that a handler moved the focus elsewhere.
bool TCustomForm::SetFocusedControl(TWinControl* control)
{
    if (FMDIParent && GetActive() == false)
        FMDIParent->MDIChildActivated(this);
    // The form does not become its own active control, so FActiveControl keeps its value when the
    // form takes the focus.
    if (control != this)
        FActiveControl = control;
    if (!FFocusedControl)
        FFocusedControl = this;
    // Leave the controls that do not contain the new one, innermost first.
    while (FFocusedControl && !FFocusedControl->ContainsControl(control)) {
        TWinControl* leaving = FFocusedControl;
        // Moved up before the message is sent, so a focus change made by the handler starts from
        // the right place and does not make the same control exit twice.
        FFocusedControl = leaving->GetParent() ? leaving->GetParent() : this;
        leaving->Perform(CM_EXIT);
        // The handler has moved the focus, and that change runs its own course; carrying on here
        // would send messages for a control that no longer has it.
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
        // Climbs from the new control to the child just below FFocusedControl, so that each round
        // enters one level further down.
        while (entering->GetParent() && entering->GetParent() != FFocusedControl)
            entering = entering->GetParent();
        FFocusedControl = entering;
        entering->Perform(CM_ENTER);
        if (ControlsInternal::FocusedWindow() != control)
            return false;
        // A control without a parent is the top of its chain; going on could find no further level
        // to enter.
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
    // Only a control that is being removed shifts this pointer, and no CM_EXIT is sent for it. One
    // that is just hidden or disabled still gets its exit message later.
    if (removing && FFocusedControl && control->ContainsControl(FFocusedControl))
        FFocusedControl = control->GetParent();
    if (FActiveControl && control->ContainsControl(FActiveControl))
        FActiveControl = nullptr;
    TWinControl* focused = ControlsInternal::FocusedWindow();
    // The focus falls back to the form if it is active and is not itself the one going; otherwise
    // nothing has it.
    if (focused && control->ContainsControl(focused))
        ControlsInternal::SetFocusedWindow(FActive && control != this ? this : nullptr);
}

void TCustomForm::SendCancelMode(TControl* sender)
{
    TWinControl* focused = ControlsInternal::FocusedWindow();
    if (focused && focused != sender && focused->GetParentForm() == this)
        focused->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
    // The capture is read only after the focused control has had its message, since its handler
    // may have let go of the mouse.
    if (TControl* capture = GetCaptureControl(); capture && capture != sender && capture->GetParentForm() == this)
        capture->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
}

bool TCustomForm::IsShortCut(TWMKey& message)
{
    bool handled = false;
    if (OnShortCut)
        OnShortCut(message, handled);
    // The form's own handler comes first; the hook is asked only about keys it did not take.
    if (!handled && ShortCutHook())
        handled = ShortCutHook()(this, message);
    return handled;
}

void TCustomForm::CMDialogKey(TWMKey& message)
{
    // GetKeyState is negative while a key is down, so this reads as Alt being up. With Alt held,
    // every key goes on to the base class.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (message.CharCode()) {
        case VK_TAB:
            // Ctrl+Tab is left to the base class. Shift turns the direction round, and the last
            // argument limits the search to tab stops.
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
            // Arrow keys move among the children of the active control's parent, forward for right
            // and down, and do not ask for a tab stop.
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
