// TControl: bounds, alignment requests, anchors, visibility, font and colour inheritance, text through
// the text messages, mouse handling and the window procedure chain; the control canvas, the windowless
// graphic control, the self-painting custom control and the hint window.
#include "framework/controls/Controls.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/DockTree.h"
#include "framework/controls/ActnList.h"
#include "framework/controls/Forms.h"
#include "framework/controls/qt/ClassicLook.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/graphics/Raster.h"
#include "framework/graphics/qt/CanvasBackend.h"

#include <algorithm>
#include <cstring>

// --- TSizeConstraints ----------------------------------------------------------------------------

void TSizeConstraints::Assign(TPersistent* source)
{
    // A source of another type goes to the base Assign. The four limits are copied straight into
    // the fields, so Changed runs once for the whole set and the control is not resized against a
    // half-copied mixture.
    if (auto* other = dynamic_cast<TSizeConstraints*>(source)) {
        FMinWidth = other->FMinWidth;
        FMinHeight = other->FMinHeight;
        FMaxWidth = other->FMaxWidth;
        FMaxHeight = other->FMaxHeight;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// Keeps the pair of limits consistent by moving the other one: with a maximum of 100, a minimum of
// 150 lifts the maximum to 150. Negative values are stored as 0, and a maximum of 0 means no
// limit, so it is left at 0.
void TSizeConstraints::SetMinWidth(int value)
{
    if (value == FMinWidth)
        return;
    FMinWidth = std::max(0, value);
    if (FMaxWidth > 0 && FMaxWidth < FMinWidth)
        FMaxWidth = FMinWidth;
    Changed();
}

// Follows the width rule for heights: the value set last wins, and a non-zero maximum below it is
// raised to match.
void TSizeConstraints::SetMinHeight(int value)
{
    if (value == FMinHeight)
        return;
    FMinHeight = std::max(0, value);
    if (FMaxHeight > 0 && FMaxHeight < FMinHeight)
        FMaxHeight = FMinHeight;
    Changed();
}

// Mirror of SetMinWidth: with a minimum of 80, a maximum of 50 pulls the minimum down to 50.
// Setting 0 lifts the upper limit and leaves the minimum as it was.
void TSizeConstraints::SetMaxWidth(int value)
{
    if (value == FMaxWidth)
        return;
    FMaxWidth = std::max(0, value);
    if (FMaxWidth > 0 && FMinWidth > FMaxWidth)
        FMinWidth = FMaxWidth;
    Changed();
}

// A non-zero maximum lowers a larger minimum to itself, so the two heights cannot contradict each
// other after a setter has run.
void TSizeConstraints::SetMaxHeight(int value)
{
    if (value == FMaxHeight)
        return;
    FMaxHeight = std::max(0, value);
    if (FMaxHeight > 0 && FMinHeight > FMaxHeight)
        FMinHeight = FMaxHeight;
    Changed();
}

// Passing the control its own current bounds looks idle, but SetBounds runs them through
// ApplyConstraints, so a control that now breaks a limit is resized at once. OnChange fires
// afterwards, when the new size is already in place.
void TSizeConstraints::Changed()
{
    if (FControl)
        FControl->SetBounds(FControl->GetLeft(), FControl->GetTop(), FControl->GetWidth(), FControl->GetHeight());
    if (OnChange)
        OnChange(this);
}

// --- TControl ---------------------------------------------------------------------------------------

TControl::TControl(TComponent* owner)
    : TComponent(owner), FFont(std::make_unique<TFont>()), FConstraints(std::make_unique<TSizeConstraints>(this))
{
    // The default style: the left button captures the mouse, presses become clicks, and double
    // clicks are reported as such. Several handlers below test these flags, so a derived control
    // changes its mouse behaviour by altering the set.
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Any change to the font object, including one made directly through it and not through
    // SetFont, arrives at FontChanged by this callback.
    FFont->OnChange = [this](TObject* sender) { FontChanged(sender); };
    // The window procedure is a replaceable function object. Code that hooks a control stores its
    // own function here and calls the previous one; the first link in the chain is the virtual
    // WndProc.
    WindowProc = [this](TMessage& message) { WndProc(message); };
}

// Repeats the release for a control whose BeforeDestruction has not done it; FControlReleased
// turns the second call into a no-op.
TControl::~TControl() { ReleaseControl(); }

void TControl::BeforeDestruction()
{
    TComponent::BeforeDestruction();
    ReleaseControl();
}

// Cuts the ties other objects hold to this control: the dock site's client list and its dock
// manager, the parent's child list, and the state kept in ControlsInternal. It can be reached from
// both BeforeDestruction and the destructor, so the flag is set before any work starts.
void TControl::ReleaseControl()
{
    if (FControlReleased)
        return;
    FControlReleased = true;
    if (FHostDockSite) {
        std::erase(FHostDockSite->FDockClients, this);
        if (TDockManager* manager = FHostDockSite->GetDockManager())
            manager->RemoveControl(this);
    }
    // Cleared before the parent is told, so nothing that runs during RemoveControl finds a dock
    // site this control has already left.
    FHostDockSite = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
    ControlsInternal::ControlGone(this);
}

// Sends a message directly to this control, without a queue. Result starts at 0, which callers
// read as not handled or as no answer.
LRESULT TControl::Perform(Cardinal msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    return Perform(message);
}

// Goes through WindowProc so that hooks see messages sent from code too. An emptied WindowProc
// falls back to WndProc.
LRESULT TControl::Perform(TMessage& message)
{
    if (WindowProc)
        WindowProc(message);
    else
        WndProc(message);
    return message.Result;
}

// First stop after the hooks: it normalises double clicks, starts automatic drags and tracks the
// left button, then hands the message to Dispatch. A change to message.Msg here decides which
// handler runs.
void TControl::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Rewritten before the drag test below, so for a control without csDoubleClicks the second
        // press counts as a plain press and can start a drag or produce another click.
        if (message.Msg == WM_LBUTTONDBLCLK && !FControlStyle.Contains(csDoubleClicks))
            message.Msg = WM_LBUTTONDOWN;
        if (message.Msg == WM_LBUTTONDOWN && FDragMode == dmAutomatic) {
            // An automatic drag starts on the press and takes the mouse; the press is not a click.
            BeginDrag(false);
            return;
        }
        // Records that the button went down on this control; WMCancelMode reads it to decide
        // whether a pending click has to be dropped.
        FControlState += csLButtonDown;
        break;
    case WM_RBUTTONDBLCLK:
        if (!FControlStyle.Contains(csDoubleClicks))
            message.Msg = WM_RBUTTONDOWN;
        break;
    case WM_MBUTTONDBLCLK:
        if (!FControlStyle.Contains(csDoubleClicks))
            message.Msg = WM_MBUTTONDOWN;
        break;
    case WM_LBUTTONUP:
        FControlState -= csLButtonDown;
        break;
    default:
        break;
    }
    Dispatch(message);
    // Runs after Dispatch, so the dock site is told once the control's own text handling is
    // finished.
    if (message.Msg == CM_TEXTCHANGED && FHostDockSite)
        NotifyHostOfText();
}

// Maps each message number to its virtual handler, wrapping mouse, paint and timer messages in
// typed views of the parameters. Numbers not listed go to DefaultHandler. Both wheel messages
// share WMMouseWheel, which looks at the number again to tell them apart.
void TControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN: { TWMMouse m(message); WMLButtonDown(m); break; }
    case WM_LBUTTONUP: { TWMMouse m(message); WMLButtonUp(m); break; }
    case WM_LBUTTONDBLCLK: { TWMMouse m(message); WMLButtonDblClk(m); break; }
    case WM_RBUTTONDOWN: { TWMMouse m(message); WMRButtonDown(m); break; }
    case WM_RBUTTONUP: { TWMMouse m(message); WMRButtonUp(m); break; }
    case WM_RBUTTONDBLCLK: { TWMMouse m(message); WMRButtonDblClk(m); break; }
    case WM_MBUTTONDOWN: { TWMMouse m(message); WMMButtonDown(m); break; }
    case WM_MBUTTONUP: { TWMMouse m(message); WMMButtonUp(m); break; }
    case WM_MBUTTONDBLCLK: { TWMMouse m(message); WMMButtonDblClk(m); break; }
    case WM_MOUSEMOVE: { TWMMouse m(message); WMMouseMove(m); break; }
    case WM_MOUSEWHEEL: { TWMMouseWheel m(message); WMMouseWheel(m); break; }
    case WM_MOUSEHWHEEL: { TWMMouseWheel m(message); WMMouseWheel(m); break; }
    case WM_CANCELMODE: { TWMNoParams m(message); WMCancelMode(m); break; }
    case WM_PAINT: { TWMPaint m(message); WMPaint(m); break; }
    case WM_TIMER: { TWMTimer m(message); WMTimer(m); break; }
    case CM_ENABLEDCHANGED: CMEnabledChanged(message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(message); break;
    case CM_FONTCHANGED: CMFontChanged(message); break;
    case CM_COLORCHANGED: CMColorChanged(message); break;
    case CM_TEXTCHANGED: CMTextChanged(message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(message); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(message); break;
    case CM_SHOWHINTCHANGED: CMShowHintChanged(message); break;
    case CM_MOUSEENTER: CMMouseEnter(message); break;
    case CM_MOUSELEAVE: CMMouseLeave(message); break;
    case CM_HINTSHOW: CMHintShow(message); break;
    case CM_HITTEST: CMHitTest(message); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(message); break;
    case CM_CURSORCHANGED: CMCursorChanged(message); break;
    case CM_DRAG: CMDrag(message); break;
    default: DefaultHandler(message); break;
    }
}

namespace {
// Holds the function that opens popup menus. Being a local static, it is constructed on first use,
// so SetPopupMenuInvoker works even when called during the start-up of another source file.
TPopupMenuInvoker& PopupInvoker()
{
    static TPopupMenuInvoker invoker;
    return invoker;
}
}  // namespace

// Installs the function that shows a popup menu. It receives the menu, the control and a screen
// point, and returns true when it has dealt with the request. Until one is set, context menu
// requests pass up the parents.
void SetPopupMenuInvoker(TPopupMenuInvoker invoker) { PopupInvoker() = std::move(invoker); }

// End of the message chain: it answers the text messages from FText and handles context menu
// requests. Text is kept wide and converted to the narrow encoding at this point, so lengths here
// count bytes of the converted text.
void TControl::DefaultHandler(TMessage& message)
{
    switch (message.Msg) {
    case WM_GETTEXT: {
        const AnsiString text = WideToAnsi(FText);
        auto* buffer = reinterpret_cast<char*>(message.LParam);
        const int size = static_cast<int>(message.WParam);
        // With no buffer or no room for even the terminator, nothing is written and the count is
        // 0.
        if (!buffer || size <= 0) {
            message.Result = 0;
            break;
        }
        // The size in WParam includes the terminator. For the text Button and a size of 5, four
        // characters and a zero are written and the result is 4.
        const int count = std::min(size - 1, static_cast<int>(text.size()));
        std::memcpy(buffer, text.data(), static_cast<size_t>(count));
        buffer[count] = '\0';
        message.Result = count;
        break;
    }
    case WM_GETTEXTLENGTH:
        message.Result = static_cast<LRESULT>(WideToAnsi(FText).size());
        break;
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(message.LParam);
        // A null pointer sets an empty text.
        FText = AnsiToWide(text ? AnsiString(text) : AnsiString());
        message.Result = 1;
        break;
    }
    case WM_CONTEXTMENU:
        if (FPopupMenu && PopupInvoker()) {
            // The coordinates are signed 16-bit halves: on a monitor left of the primary one the
            // low word 0xFFF6 has to read as -10, not 65526.
            TPoint at{static_cast<SmallInt>(message.LParamLo()), static_cast<SmallInt>(message.LParamHi())};
            // An LParam of -1 marks a request from the keyboard, which has no pointer position;
            // the menu then opens at the control's top left corner.
            if (message.LParam == -1)
                at = ClientToScreen({0, 0});
            if (PopupInvoker()(FPopupMenu, this, at))
                message.Result = 1;
        }
        // A control without a menu of its own passes the request up, as the window system does: a frame's
        // or a form's menu opens over any child that has none.
        if (message.Result == 0 && FParent)
            message.Result = FParent->Perform(WM_CONTEXTMENU, message.WParam, message.LParam);
        break;
    default:
        break;
    }
}

// --- bounds ---

void TControl::SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
void TControl::SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
void TControl::SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
void TControl::SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }

// A limit of 0 means none. The minimum is tested after the maximum, so it would win if the two
// ever disagreed.
void TControl::ApplyConstraints(int& width, int& height) const
{
    const TSizeConstraints& c = *FConstraints;
    if (c.GetMaxWidth() > 0 && width > c.GetMaxWidth())
        width = c.GetMaxWidth();
    if (c.GetMinWidth() > 0 && width < c.GetMinWidth())
        width = c.GetMinWidth();
    if (c.GetMaxHeight() > 0 && height > c.GetMaxHeight())
        height = c.GetMaxHeight();
    if (c.GetMinHeight() > 0 && height < c.GetMinHeight())
        height = c.GetMinHeight();
}

// Hook for derived controls, asked by SetBounds when the size would change. The references let an
// override adjust the size, and returning false refuses the whole change, position included.
bool TControl::CanResize(int&, int&) { return true; }

// Hook that supplies the size an auto-sized control wants. The base leaves both values as they
// are, so AdjustSize then asks for the current bounds and nothing moves.
bool TControl::CanAutoSize(int&, int&) { return true; }

// Does nothing unless AutoSize is on. The wanted size goes through SetBounds, so constraints and
// CanResize still apply to it.
void TControl::AdjustSize()
{
    if (!FAutoSize)
        return;
    int width = FWidth;
    int height = FHeight;
    if (CanAutoSize(width, height))
        SetBounds(FLeft, FTop, width, height);
}

void TControl::SetAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    if (value)
        AdjustSize();
}

// The central path for moving and sizing: the single-edge setters, AutoSize, constraints and
// anchors all come through here. It clamps the size, asks CanResize, stores the rectangle,
// re-measures the anchors, repaints both places and asks the parent to align.
void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    ApplyConstraints(width, height);
    if ((width != FWidth || height != FHeight) && !CanResize(width, height))
        return;
    // Tested after the limits and CanResize have had their say, because they may bring a request
    // back to the present bounds. This also ends the recursion when an alignment pass assigns a
    // control the place it already has.
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    const bool resized = width != FWidth || height != FHeight;
    // Must run before the fields change, since it marks the old rectangle. Passing false for
    // opaque makes the parent erase the area the control is leaving; the later Invalidate covers
    // the new one.
    InvalidateControl(FVisible, false);
    UpdateBoundsRect(Bounds(left, top, width, height));
    UpdateAnchorRules();
    BoundsChanged();
    Invalidate();
    RequestAlign();
    // A plain move does not raise Resize, and neither does a size set while the component is
    // loading.
    if (resized && !ComponentState().Contains(csLoading))
        Resize();
}

void TControl::UpdateBoundsRect(const TRect& rect)
{
    FLeft = rect.Left;
    FTop = rect.Top;
    FWidth = rect.Width();
    FHeight = rect.Height();
}

// For the base control the client area is the whole control, starting at 0,0. Controls with a
// frame report a smaller one.
TRect TControl::GetClientRect() const { return {0, 0, FWidth, FHeight}; }

// Keeps the difference between outer and client width: at an outer width of 110 and a client width
// of 100, asking for 200 sets the outer width to 210.
void TControl::SetClientWidth(int value) { SetWidth(FWidth - GetClientWidth() + value); }
void TControl::SetClientHeight(int value) { SetHeight(FHeight - GetClientHeight() + value); }

// Adds up the offsets recursively through the parents to reach screen coordinates. A control
// without a parent has no place on the screen, so the call throws.
TPoint TControl::GetClientOrigin() const
{
    if (!FParent)
        throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
    const TPoint origin = FParent->GetClientOrigin();
    return {origin.X + FLeft, origin.Y + FTop};
}

// Adds in 64 bits and clamps to int, so a point near the ends of the range stays at the limit and
// does not wrap round.
TPoint TControl::ClientToScreen(const TPoint& point) const
{
    const TPoint origin = GetClientOrigin();
    return {ClampToInt(Int64{point.X} + origin.X), ClampToInt(Int64{point.Y} + origin.Y)};
}

TPoint TControl::ScreenToClient(const TPoint& point) const
{
    const TPoint origin = GetClientOrigin();
    return {ClampToInt(Int64{point.X} - origin.X), ClampToInt(Int64{point.Y} - origin.Y)};
}

// Converts by way of the screen, so the given parent may be any window with a screen origin, not
// just the direct parent. Null selects the direct parent; with neither, it throws.
TPoint TControl::ClientToParent(const TPoint& point, TWinControl* parent) const
{
    if (!parent)
        parent = FParent;
    if (!parent)
        throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
    return parent->ScreenToClient(ClientToScreen(point));
}

TPoint TControl::ParentToClient(const TPoint& point, TWinControl* parent) const
{
    if (!parent)
        parent = FParent;
    if (!parent)
        throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
    return ScreenToClient(parent->ClientToScreen(point));
}

// Replaces the anchors with the set that suits the alignment, so anchors chosen earlier are lost.
// alTop, for example, holds left, top and right, letting the width follow the parent.
void TControl::SetAlign(TAlign value)
{
    if (value == FAlign)
        return;
    const TAlign old = FAlign;
    FAlign = value;
    FAnchors = TAnchors{akLeft, akTop};
    switch (value) {
    case alTop: FAnchors = TAnchors{akLeft, akTop, akRight}; break;
    case alBottom: FAnchors = TAnchors{akLeft, akRight, akBottom}; break;
    case alLeft: FAnchors = TAnchors{akLeft, akTop, akBottom}; break;
    case alRight: FAnchors = TAnchors{akRight, akTop, akBottom}; break;
    case alClient: FAnchors = TAnchors{akLeft, akTop, akRight, akBottom}; break;
    default: break;
    }
    // Alignment is requested first so that the distances measured below come from the place the
    // parent has given the control.
    if (old != alNone || value != alNone)
        RequestAlign();
    UpdateAnchorRules();
}

void TControl::SetAnchors(TAnchors value)
{
    if (value == FAnchors)
        return;
    FAnchors = value;
    UpdateAnchorRules();
}

// Stores the gaps to the parent's right and bottom edges, which AnchorsParentResized later
// restores. They are left alone while the parent is aligning: measuring in the middle of a pass
// would overwrite the gaps being restored.
void TControl::UpdateAnchorRules()
{
    if (!FParent || FParent->FAligning)
        return;
    const TRect client = FParent->GetClientRect();
    // Taken in 64 bits: a control placed at the ends of the int range keeps a distance held to it.
    FAnchorRight = ClampToInt(Int64{client.Width()} - FLeft - FWidth);
    FAnchorBottom = ClampToInt(Int64{client.Height()} - FTop - FHeight);
}

// Repositions an unaligned control after its parent changed size. Take left 70 and width 20 in a
// parent 100 wide, a gap of 10, growing to 150: anchored right, left becomes 120; anchored on both
// sides, the width becomes 70. Vertical anchors work the same way.
void TControl::AnchorsParentResized(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
    if (FAlign != alNone)
        return;
    Int64 left = FLeft, top = FTop, width = FWidth, height = FHeight;
    if (FAnchors.Contains(akRight)) {
        if (FAnchors.Contains(akLeft))
            width = Int64{newWidth} - FAnchorRight - left;
        else
            left = Int64{newWidth} - FAnchorRight - width;
    } else if (!FAnchors.Contains(akLeft) && oldWidth > 0) {
        // Neither side: the control keeps its centre at the same proportion of the width.
        left = ClampToInt((left + width / 2) * newWidth / oldWidth) - width / 2;
    }
    if (FAnchors.Contains(akBottom)) {
        if (FAnchors.Contains(akTop))
            height = Int64{newHeight} - FAnchorBottom - top;
        else
            top = Int64{newHeight} - FAnchorBottom - height;
    } else if (!FAnchors.Contains(akTop) && oldHeight > 0) {
        top = ClampToInt((top + height / 2) * newHeight / oldHeight) - height / 2;
    }
    // The sums are held in 64 bits until here. A parent smaller than the gaps can give a negative
    // width or height, which SetBounds raises to 0.
    SetBounds(ClampToInt(left), ClampToInt(top), ClampToInt(width), ClampToInt(height));
}

void TControl::RequestAlign()
{
    if (FParent)
        FParent->AlignControl(this);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }

// --- state ---

void TControl::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    VisibleChanging();
    FVisible = value;
    Perform(CM_VISIBLECHANGED, value ? 1 : 0);
    RequestAlign();
}

// Gives the parent the chance to bring this control into view before its own flag is set.
void TControl::Show()
{
    if (FParent)
        FParent->ShowControl(this);
    SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

// Visible on the screen requires every parent up the chain to be visible too; a control without a
// parent depends on its own flag alone.
bool TControl::IsShowing() const { return FVisible && (!FParent || FParent->IsShowing()); }

void TControl::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    Perform(CM_ENABLEDCHANGED);
}

// A control accepts input when it and all its parents are enabled. Its own FEnabled is not altered
// by a disabled parent.
bool TControl::GetEnabledForInput() const
{
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FEnabled)
            return false;
    return true;
}

// Leaves the old parent completely before entering the new one, so the control is not in two child
// lists at once. Null just removes it.
void TControl::SetParent(TWinControl* value)
{
    if (value == FParent)
        return;
    if (value == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (value)
        value->InsertControl(this);
}

// Copies the contents into the control's own font; the argument is not kept. A resulting change
// comes back through FontChanged.
void TControl::SetFont(TFont* value) { FFont->Assign(value); }

void TControl::FontChanged(TObject*)
{
    // A font changed by the user ends inheritance from the parent. FUpdatingFont is set while the
    // parent's font is being copied in, so that change does not switch inheritance off.
    if (!FUpdatingFont)
        FParentFont = false;
    Perform(CM_FONTCHANGED);
}

// Turning inheritance on copies the parent's font at once through CM_PARENTFONTCHANGED. Without a
// parent just the flag is stored.
void TControl::SetParentFont(bool value)
{
    if (value == FParentFont)
        return;
    FParentFont = value;
    if (FParent && value)
        Perform(CM_PARENTFONTCHANGED);
}

// A new colour set here ends inheritance from the parent; CMParentColorChanged relies on SetColor
// and restores the flag afterwards.
void TControl::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    if (FParent && value)
        Perform(CM_PARENTCOLORCHANGED);
}

// Asks through messages and does not read FText, so a hook or a derived control that keeps its
// text elsewhere can answer. The buffer has one byte more than the length for the terminator, and
// is then cut to the count really copied.
AnsiString TControl::GetText() const
{
    const int length = GetTextLen();
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetTextBuf(buffer.data(), length + 1);
    buffer.resize(static_cast<size_t>(std::max(0, copied)));
    return buffer;
}

int TControl::GetTextLen() const
{
    return static_cast<int>(const_cast<TControl*>(this)->Perform(WM_GETTEXTLENGTH));
}

int TControl::GetTextBuf(char* buffer, int bufferSize) const
{
    return static_cast<int>(const_cast<TControl*>(this)->Perform(WM_GETTEXT, static_cast<WPARAM>(bufferSize),
                                                                 reinterpret_cast<LPARAM>(buffer)));
}

// Stores the text first and announces it second, so handlers of CM_TEXTCHANGED read the new value.
// Unlike SetText, it announces even when the text is unchanged.
void TControl::SetTextBuf(const char* buffer)
{
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(buffer));
    Perform(CM_TEXTCHANGED);
}

void TControl::SetText(const AnsiString& value)
{
    if (GetText() == value)
        return;
    SetTextBuf(value.c_str());
}

// Writes FText directly, because the WM_SETTEXT route takes narrow text and could lose characters.
// As that message is bypassed, the title of an existing window has to be set here as well.
void TControl::SetWideText(const WideString& value)
{
    if (value == FText)
        return;
    FText = value;
    if (auto* win = dynamic_cast<TWinControl*>(this); win && win->Backend())
        win->Backend()->SetTitle(FText);
    Perform(CM_TEXTCHANGED);
}

bool TControl::GetShowHint() const { return FShowHint; }

void TControl::SetShowHint(bool value)
{
    // An equal value still has work to do while the setting is inherited: assigning it explicitly
    // detaches the control from its parent's ShowHint.
    if (value == FShowHint && !FParentShowHint)
        return;
    FShowHint = value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}

// Switching inheritance on takes the parent's value over straight away; switching it off keeps the
// present value as the control's own.
void TControl::SetParentShowHint(bool value)
{
    if (value == FParentShowHint)
        return;
    FParentShowHint = value;
    if (FParent && value)
        Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetCursor(TCursor value)
{
    if (value == FCursor)
        return;
    FCursor = value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* value) { FPopupMenu = value; }

void TControl::SetBiDiMode(TBiDiMode value)
{
    if (value == FBiDiMode)
        return;
    FBiDiMode = value;
    Perform(CM_BIDIMODECHANGED);
}

// --- painting ---

void TControl::InvalidateControl(bool isVisible, bool isOpaque)
{
    if (!FParent || !isVisible || FWidth <= 0 || FHeight <= 0)
        return;
    const TRect rect = GetBoundsRect();
    FParent->InvalidateRect(&rect, !isOpaque);
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

void TControl::Update()
{
    if (FParent)
        FParent->Update();
}

// Marks the area and has the parent paint now, without waiting for the next paint message.
void TControl::Repaint()
{
    if (!FParent || !FVisible)
        return;
    Invalidate();
    FParent->Update();
}

// --- input ---

void TControl::Click()
{
    // A linked action runs when no OnClick is assigned; an assigned OnClick takes precedence and
    // the action is then not executed from here.
    if (!OnClick && FControlActionLink && FControlActionLink->GetAction()) {
        FControlActionLink->Execute(this);
        return;
    }
    if (OnClick)
        OnClick(this);
}

std::unique_ptr<TControlActionLink> TControl::CreateActionLink() { return std::make_unique<TControlActionLink>(this); }

TBasicAction* TControl::GetAction() const { return FControlActionLink ? FControlActionLink->GetAction() : nullptr; }

// Swaps the action behind the control. An existing link object is reused for the new action, and
// null drops the link. csActionClient follows whether an action is attached.
void TControl::SetAction(TBasicAction* value)
{
    if (value == GetAction())
        return;
    // The notification is tied to one action, so the old one must be released before the link
    // points to another.
    if (TBasicAction* old = GetAction())
        old->RemoveFreeNotification(this);
    if (!value) {
        FControlActionLink.reset();
        FControlStyle -= csActionClient;
        return;
    }
    if (!FControlActionLink)
        FControlActionLink = CreateActionLink();
    FControlActionLink->SetAction(value);
    FControlStyle += csActionClient;
    // Asks to be told when the action is destroyed; Notification then drops the link, which would
    // otherwise hold a dangling pointer.
    value->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && FControlActionLink && component == FControlActionLink->GetAction()) {
        FControlActionLink.reset();
        FControlStyle -= csActionClient;
    }
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

// OnMouseWheel gets the first chance. If it leaves handled false, the sign of the delta selects
// the down or up hook; a delta of 0 reaches neither. A false return lets WMMouseWheel offer the
// turn to the parent.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (!handled) {
        if (wheelDelta < 0)
            handled = DoMouseWheelDown(shift, mousePos);
        else if (wheelDelta > 0)
            handled = DoMouseWheelUp(shift, mousePos);
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState, TPoint) { return false; }
bool TControl::DoMouseWheelUp(TShiftState, TPoint) { return false; }
bool TControl::DoMouseHWheel(TShiftState, int, TPoint) { return false; }

bool TControl::GetMouseCapture() const { return GetCaptureControl() == this; }

// Asking for false releases the mouse when this control holds it, and leaves a capture held by
// another control untouched.
void TControl::SetMouseCapture(bool value)
{
    if (GetMouseCapture() == value)
        return;
    SetCaptureControl(value ? this : nullptr);
}

void TControl::SendCancelMode(TControl* sender)
{
    if (TCustomForm* form = GetParentForm())
        form->SendCancelMode(sender);
}

// Common end of the button press handlers. The extra shift state carries ssDouble for a double
// click, and csNoStdEvents suppresses the event entirely.
void TControl::DoMouseDown(TWMMouse& message, TMouseButton button, TShiftState shift)
{
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseDown(button, KeysToShiftState(message.Keys()) + shift, message.XPos(), message.YPos());
}

void TControl::DoMouseUp(TWMMouse& message, TMouseButton button)
{
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseUp(button, KeysToShiftState(message.Keys()), message.XPos(), message.YPos());
}

// Sets up a click: other controls are told to leave their modes, the mouse is captured so that the
// release comes back here, and csClicked is noted. All this precedes OnMouseDown, so its handler
// sees the final state.
void TControl::WMLButtonDown(TWMMouse& message)
{
    SendCancelMode(this);
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents))
        FControlState += csClicked;
    DefaultHandler(message.Message);
    DoMouseDown(message, mbLeft, TShiftState{});
}

// Completes the click begun by WMLButtonDown. OnClick comes before OnMouseUp.
void TControl::WMLButtonUp(TWMMouse& message)
{
    DefaultHandler(message.Message);
    // The capture goes before Click, since a click handler may open another window that needs the
    // mouse.
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        // Cleared ahead of the handler, so a message processed while Click is running cannot
        // trigger the same click again.
        FControlState -= csClicked;
        const TRect client = GetClientRect();
        const TPoint p = message.Pos();
        // Releasing outside the control cancels the click. The right and bottom edges are
        // excluded: at a width of 75, X of 74 is inside and 75 is not.
        if (p.X >= client.Left && p.X < client.Right && p.Y >= client.Top && p.Y < client.Bottom)
            Click();
    }
    DoMouseUp(message, mbLeft);
}

// Does not set csClicked, so the release that follows a double click produces no further Click.
// The mouse is captured as for a single press.
void TControl::WMLButtonDblClk(TWMMouse& message)
{
    SendCancelMode(this);
    DefaultHandler(message.Message);
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents))
        DblClick();
    DoMouseDown(message, mbLeft, TShiftState{ssDouble});
}

void TControl::WMRButtonDown(TWMMouse& message)
{
    DefaultHandler(message.Message);
    DoMouseDown(message, mbRight, TShiftState{});
}

// OnMouseUp runs first; if the message is still unanswered, the release becomes a context menu
// request. The point is converted to screen coordinates because the request may travel up through
// parents with other origins.
void TControl::WMRButtonUp(TWMMouse& message)
{
    DefaultHandler(message.Message);
    DoMouseUp(message, mbRight);
    if (message.Message.Result == 0) {
        const TPoint screen = ClientToScreen(message.Pos());
        Perform(WM_CONTEXTMENU, 0, MakeLParam(screen.X, screen.Y));
    }
}

void TControl::WMRButtonDblClk(TWMMouse& message)
{
    DefaultHandler(message.Message);
    DoMouseDown(message, mbRight, TShiftState{ssDouble});
}

void TControl::WMMButtonDown(TWMMouse& message)
{
    DefaultHandler(message.Message);
    DoMouseDown(message, mbMiddle, TShiftState{});
}

void TControl::WMMButtonUp(TWMMouse& message)
{
    DefaultHandler(message.Message);
    DoMouseUp(message, mbMiddle);
}

void TControl::WMMButtonDblClk(TWMMouse& message)
{
    DefaultHandler(message.Message);
    DoMouseDown(message, mbMiddle, TShiftState{ssDouble});
}

void TControl::WMMouseMove(TWMMouse& message)
{
    DefaultHandler(message.Message);
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseMove(KeysToShiftState(message.Keys()), message.XPos(), message.YPos());
}

// Serves vertical and horizontal turns. The message is passed up with its original parameters, so
// each parent repeats the same decision until one handles it or the chain ends.
void TControl::WMMouseWheel(TWMMouseWheel& message)
{
    const TPoint pos{message.XPos(), message.YPos()};
    const TShiftState shift = KeysToShiftState(message.Keys());
    const bool handled = message.Message.Msg == WM_MOUSEHWHEEL ? DoMouseHWheel(shift, message.WheelDelta(), pos)
                                                                : DoMouseWheel(shift, message.WheelDelta(), pos);
    if (handled) {
        message.Message.Result = 1;
        return;
    }
    // Unhandled wheel turns go to the parent, as the window system passes them up.
    if (FParent)
        message.Message.Result = FParent->Perform(message.Message.Msg, message.Message.WParam, message.Message.LParam);
    else
        DefaultHandler(message.Message);
}

// Gives up the capture when something else interrupts the mouse. Dropping csClicked with it means
// a later release does not count as a click.
void TControl::WMCancelMode(TWMNoParams& message)
{
    DefaultHandler(message.Message);
    if (GetMouseCapture()) {
        SetMouseCapture(false);
        if (FControlState.Contains(csLButtonDown)) {
            FControlState -= csLButtonDown;
            FControlState -= csClicked;
        }
    }
}

void TControl::WMPaint(TWMPaint& message) { DefaultHandler(message.Message); }
void TControl::WMTimer(TWMTimer& message) { DefaultHandler(message.Message); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

// Passes true for visible because a control just hidden must still have its old area repainted. It
// counts as opaque only while shown, so hiding makes the parent erase the background.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque)); }

void TControl::CMFontChanged(TMessage&)
{
    ShowControlFont(dynamic_cast<TWinControl*>(this));
    Invalidate();
}

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMTextChanged(TMessage& message) { DefaultHandler(message); }

void TControl::CMParentFontChanged(TMessage&)
{
    if (!FParentFont || !FParent)
        return;
    // Assign calls FontChanged through the font's callback; the flag tells it that the change is
    // inherited. It must be reset on an exception too, or later changes by the user would be
    // mistaken for inherited ones.
    FUpdatingFont = true;
    try {
        FFont->Assign(FParent->GetFont());
    } catch (...) {
        FUpdatingFont = false;
        throw;
    }
    FUpdatingFont = false;
}

// A sender may hand over the colour in LParam by making WParam non-zero; otherwise the parent's
// present colour is read. SetColor clears FParentColor when the colour changes, so it is set again
// at the end.
void TControl::CMParentColorChanged(TMessage& message)
{
    if (!FParentColor || !FParent)
        return;
    const TColor color = message.WParam != 0 ? static_cast<TColor>(message.LParam) : FParent->GetColor();
    SetColor(color);
    FParentColor = true;
}

void TControl::CMParentShowHintChanged(TMessage&)
{
    if (!FParentShowHint || !FParent || FShowHint == FParent->GetShowHint())
        return;
    FShowHint = FParent->GetShowHint();
    // Passed on to the children that take it from this control in turn.
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::CMShowHintChanged(TMessage& message) { DefaultHandler(message); }

// Also tells the parent, naming this control in LParam. A non-zero LParam thus means that a child
// was entered, and the event fires just for the control the pointer itself reached. CMMouseLeave
// uses the same convention.
void TControl::CMMouseEnter(TMessage& message)
{
    if (FParent)
        FParent->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
    if (message.LParam == 0 && OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& message)
{
    if (FParent)
        FParent->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
    if (message.LParam == 0 && OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::CMHintShow(TMessage& message) { DefaultHandler(message); }

// Claims each point it is asked about. A control with transparent parts overrides this to let the
// pointer through there.
void TControl::CMHitTest(TMessage& message) { message.Result = HTCLIENT; }

void TControl::CMSysColorChange(TMessage& message) { DefaultHandler(message); }

void TControl::CMCursorChanged(TMessage& message)
{
    // A new Cursor shows at once where the pointer is: on this control, or on a window whose shape
    // stands for it where no windowless control under the pointer has a shape of its own.
    if (auto* window = dynamic_cast<TWinControl*>(this)) {
        TControl* under = ControlsInternal::MouseControl();
        ControlsInternal::ShowPointerShape(window, under && under->GetParent() == window ? under : window);
    } else if (ControlsInternal::MouseControl() == this) {
        ControlsInternal::ShowPointerShape(FParent, this);
    }
    DefaultHandler(message);
}

void TControl::CMDrag(TMessage& message) { DefaultHandler(message); }

void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

// Moves the control within its parent's list of windowless children, and repaints when the move
// reports a change.
void TControl::SetZOrder(bool topMost)
{
    if (!FParent || !ControlsInternal::MoveInZOrder(FParent->FControls, static_cast<TControl*>(this), topMost))
        return;
    Invalidate();
}

// --- drag ---

void TControl::BeginDrag(bool immediate, int threshold) { ControlsInternal::BeginDrag(this, immediate, threshold); }

// The drag is shared state in ControlsInternal and the call there names no control, so the test
// keeps one control from ending another's drag.
void TControl::EndDrag(bool drop)
{
    if (Dragging())
        ControlsInternal::EndDrag(drop);
}

bool TControl::Dragging() const { return ControlsInternal::Dragging(const_cast<TControl*>(this)); }

// Without a handler the drop is refused. With one, accept starts as true, so a handler that does
// not touch it accepts the source.
void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    accept = false;
    if (OnDragOver) {
        accept = true;
        OnDragOver(this, source, x, y, state, accept);
    }
}

void TControl::DragDrop(TObject* source, int x, int y)
{
    if (OnDragDrop)
        OnDragDrop(this, source, x, y);
}

void TControl::DoStartDrag(TDragObject*& dragObject)
{
    if (OnStartDrag)
        OnStartDrag(this, dragObject);
}

void TControl::DoEndDrag(TObject* target, int x, int y)
{
    if (OnEndDrag)
        OnEndDrag(this, target, x, y);
}

// Climbs to the topmost parent, beginning with the control itself, so a form without a parent
// returns itself. The result is null when the top of the chain is not a form.
TCustomForm* TControl::GetParentForm() const
{
    const TControl* control = this;
    while (control->FParent)
        control = control->FParent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

// --- TControlCanvas ---------------------------------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

// Lets go of the present drawing target before switching, because that target belongs to the old
// control.
void TControlCanvas::SetControl(TControl* value)
{
    if (value == FControl)
        return;
    FreeHandle();
    FControl = value;
}

void TControlCanvas::FreeHandle()
{
    if (HandleAllocated())
        DetachCanvas(*this);
    FDirect = false;
}

// Ties the canvas to an existing device context for the length of a paint: it shares the target's
// surface or painter and copies its state, so the origin and clipping set up by the caller hold
// here as well. An unknown context leaves the canvas detached.
void TControlCanvas::AttachToDC(HDC dc)
{
    TCanvasImpl* source = FindCanvasImpl(dc);
    if (!source) {
        FreeHandle();
        return;
    }
    if (source->Surface.Valid())
        AttachCanvasToSurface(*this, source->Surface);
    else if (source->Device)
        AttachCanvasToPainter(*this, source->Device);
    Impl().State = source->State;
    // Saved states belong to the previous target; restoring one of them here would bring back a
    // foreign origin or clip.
    Impl().Saved.clear();
    // The new device context knows nothing of this canvas's pen, brush and font: they are selected anew.
    Refresh();
    // Painting through a given context needs no flush after each operation, so Changed must not
    // treat this as direct drawing.
    FDirect = false;
}

// Called when drawing needs a context and none is attached. If there is no window, no handle or no
// buffer yet, it returns without attaching one.
void TControlCanvas::CreateHandle()
{
    // Outside painting the canvas draws straight on the window's back buffer.
    if (!FControl)
        return;
    TWinControl* window = dynamic_cast<TWinControl*>(FControl);
    TPoint offset{0, 0};
    // A windowless control borrows its parent's window, with its position there as the offset.
    if (!window) {
        window = FControl->GetParent();
        offset = {FControl->GetLeft(), FControl->GetTop()};
    }
    if (!window || !window->HandleAllocated() || !window->Backend())
        return;
    QImage* buffer = window->Backend()->BackBuffer();
    if (!buffer || buffer->isNull())
        return;
    AttachCanvasToImage(*this, buffer);
    // A context of its own, as the window system hands one out: default attributes, device origin at
    // the client corner, drawing kept to the client area; the canvas selects its objects into it anew.
    const TRect insets = window->GetNonClientInsets();
    const TRect client = window->GetClientRect();
    TCanvasImpl& impl = Impl();
    impl.State = TDcState();
    impl.Saved.clear();
    const HDC dc = impl.Handle;
    // The buffer is addressed from the window's outer corner, so the client area begins at the
    // insets. With insets of 2 and 20, client point 0,0 lies at 2,20 in the buffer.
    EnterWindowArea(dc, Bounds(insets.Left, insets.Top, client.Width(), client.Height()));
    if (!dynamic_cast<TWinControl*>(FControl)) {
        // A windowless control draws on its parent's context from its own corner, inside its bounds.
        SetViewportOrgEx(dc, offset.X, offset.Y, nullptr);
        IntersectClipRect(dc, 0, 0, FControl->GetWidth(), FControl->GetHeight());
    }
    Refresh();
    FDirect = true;
}

// After direct drawing, the back buffer has to be flushed to reach the screen. During painting
// FDirect is false and this part is skipped.
void TControlCanvas::Changed()
{
    TCanvas::Changed();
    if (!FDirect || !FControl)
        return;
    TWinControl* window = dynamic_cast<TWinControl*>(FControl);
    if (!window)
        window = FControl->GetParent();
    if (window && window->Backend())
        window->Backend()->Flush();
}

// --- TGraphicControl ------------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
}

// Detaches the canvas while the control still exists, since the canvas holds a plain pointer back
// to it.
TGraphicControl::~TGraphicControl() { FCanvas->SetControl(nullptr); }

// Draws on the device context carried in the message; without one there is nothing to draw on. The
// canvas borrows that context, so it is detached and unlocked on both the normal and the exception
// path before control returns to the sender.
void TGraphicControl::WMPaint(TWMPaint& message)
{
    if (message.DC() == 0)
        return;
    FCanvas->Lock();
    try {
        FCanvas->AttachToDC(static_cast<HDC>(message.DC()));
        FCanvas->GetFont()->Assign(FFont.get());
        Paint();
    } catch (...) {
        FCanvas->FreeHandle();
        FCanvas->Unlock();
        throw;
    }
    FCanvas->FreeHandle();
    FCanvas->Unlock();
}

// --- TCustomControl --------------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() { FCanvas->SetControl(nullptr); }

// Counterpart of the windowless WMPaint for a control with its own window. The font and the
// background colour are set before each Paint, so changes a previous Paint made to them do not
// carry over.
void TCustomControl::PaintWindow(HDC dc)
{
    FCanvas->Lock();
    try {
        FCanvas->AttachToDC(dc);
        FCanvas->GetFont()->Assign(FFont.get());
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

// The canvas may still be attached to the window's back buffer from direct drawing, so it is
// released before the window goes.
void TCustomControl::DestroyWindowHandle()
{
    FCanvas->FreeHandle();
    TWinControl::DestroyWindowHandle();
}

// --- THintWindow -------------------------------------------------------------------------------------

THintWindow* THintWindowClass::Create(TComponent* owner) const
{
    return FCreate ? FCreate(owner) : new THintWindow(owner);
}

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner)
{
    SetColor(clInfoBk);
    GetFont()->SetColor(clInfoText);
    // A hint stays hidden until ActivateHint gives it a text and a place.
    SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // Assigned, not added: the style bits of an ordinary child control are dropped, leaving a
    // bordered popup that is not confined to a parent.
    params.Style = WS_POPUP | WS_BORDER;
    // The pointer passes through a hint to the window under it: a hint shown under the pointer takes
    // nothing from the control it speaks for.
    params.ExStyle |= WS_EX_TRANSPARENT;
    params.WindowClass.style |= CS_SAVEBITS;
}

// Measures the text on a 1 by 1 bitmap, so no window needs to exist yet. tfCalcRect sizes the
// rectangle instead of drawing, and a maxWidth of 0 or less wraps at 300. The result starts at 0,0
// and the caller moves it into place.
TRect THintWindow::CalcHintRect(int maxWidth, const AnsiString& hint, void*)
{
    TBitmap measure;
    measure.SetSize(1, 1);
    TCanvas* canvas = measure.GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    TRect rect{0, 0, maxWidth > 0 ? maxWidth : 300, 0};
    canvas->TextRect(rect, hint, TTextFormat{tfCalcRect, tfLeft, tfWordBreak, tfNoPrefix});
    // Room for the margins used in Paint: a text measured at 100 by 13 gives a window of 106 by
    // 15.
    rect.Right += 6;
    rect.Bottom += 2;
    return rect;
}

// Text and bounds are set before the window is created and shown, so it does not appear first with
// the old hint or in the old place. Raising it puts it above the other windows.
void THintWindow::ActivateHint(TRect rect, const AnsiString& hint)
{
    FActive = true;
    SetCaption(hint);
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    HandleNeeded();
    SetVisible(true);
    if (Backend())
        Backend()->Raise();
    Invalidate();
}

void THintWindow::ActivateHintData(TRect rect, const AnsiString& hint, void*) { ActivateHint(rect, hint); }

// Tells whether a message should end a hint: keys, mouse buttons and wheel, activation changes and
// commands. The mouse range begins at WM_LBUTTONDOWN, just past WM_MOUSEMOVE, so merely moving the
// pointer does not count.
bool THintWindow::IsHintMsg(TMessage& message)
{
    return (message.Msg >= WM_KEYFIRST && message.Msg <= WM_KEYLAST) ||
           (message.Msg >= WM_LBUTTONDOWN && message.Msg <= WM_MOUSELAST) || message.Msg == CM_ACTIVATE ||
           message.Msg == CM_DEACTIVATE || message.Msg == CM_APPSYSCOMMAND || message.Msg == WM_COMMAND;
}

// Hides the hint and destroys its window while keeping the object; the next ActivateHint creates a
// new window through HandleNeeded.
void THintWindow::ReleaseHandle()
{
    FActive = false;
    SetVisible(false);
    DestroyHandle();
}

void THintWindow::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect rect = GetClientRect();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(rect);
    // The background is already filled, so the text is drawn with a clear brush and leaves no box
    // of its own.
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->GetFont()->SetColor(clInfoText);
    rect.Left += 2;
    rect.Top += 1;
    AnsiString text = GetCaption();
    // The wrapping flags match those in CalcHintRect, so lines break as they were measured.
    // tfNoPrefix shows an ampersand as it is, without turning it into an underline.
    canvas->TextRect(rect, text, TTextFormat{tfLeft, tfWordBreak, tfNoPrefix});
}
