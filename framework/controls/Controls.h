// The control model: TControl (bounds, alignment, anchors, visibility, font and colour, text, mouse and
// key events, the window procedure), TWinControl (a native window created on demand, children, focus,
// tab order, capture), TGraphicControl (windowless, painted by its parent), TCustomControl (a window that
// paints itself with a canvas), the control canvas, the hint window, and the window-handle functions.
//
// Every message goes WindowProc -> WndProc -> Dispatch -> the message's handler -> DefaultHandler. A
// handler that does not call the inherited handler stops the message there. Handles are ids from a
// table: a post to a handle whose control is gone is dropped.
#pragma once

#include "framework/controls/Messages.h"
#include "framework/graphics/Cursors.h"
#include "framework/graphics/Graphics.h"

#include <functional>
#include <type_traits>
#include <memory>
#include <vector>

class TControl;
class TWinControl;
class TDockManager;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TControlActionLink;
class TWindowBackend;
class TDragObject;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using TAlignSet = TSet<TAlign>;
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TControlStyleFlag {
    csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
    csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
    csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground
};
using TControlStyle = TSet<TControlStyleFlag>;
enum TControlStateFlag {
    csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy,
    csCustomPaint, csDestroyingHandle, csDocking
};
using TControlState = TSet<TControlStateFlag>;
enum TDragMode { dmManual, dmAutomatic };
// What pressing and moving a dmAutomatic control (or BeginDrag) does: drag it onto a drop target, or
// dock it into a dock site or float it.
enum TDragKind { dkDrag, dkDock };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using TBevelWidth = int;
// The form border styles; a control's BorderStyle uses the first two.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent = std::function<void(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TKeyEvent = std::function<void(TObject* sender, Word& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, WideChar& key)>;
using TDragOverEvent = std::function<void(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;
using TStartDragEvent = std::function<void(TObject* sender, TDragObject*& dragObject)>;
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int x, int y)>;
using TWndMethod = std::function<void(TMessage& message)>;

// The object a drag carries when OnStartDrag supplies none: the control being dragged.
class TDragObject : public TObject {
public:
    TDragObject() = default;
    TControl* Control = nullptr;
};

// Limits SetBounds applies to a control's size; 0 means no limit.
class TSizeConstraints : public TPersistent {
public:
    explicit TSizeConstraints(TControl* control) : FControl(control) {}
    void Assign(TPersistent* source) override;
    int GetMinWidth() const { return FMinWidth; }
    void SetMinWidth(int value);
    int GetMinHeight() const { return FMinHeight; }
    void SetMinHeight(int value);
    int GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int value);
    int GetMaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int value);
    TNotifyEvent OnChange;

private:
    void Changed();
    TControl* FControl;
    int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// What a window is created with. Classes adjust it in CreateParams; the native part reads it.
struct TWndClassInfo {
    UINT style = CS_DBLCLKS;
};
struct TCreateParams {
    AnsiString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = 0;
    void* Param = nullptr;
    TWndClassInfo WindowClass;
    AnsiString WinClassName;
};

class THintWindow;

// A hint window class named as a class: it makes windows of that class and tells whether the class is,
// or publicly derives from, another one. An empty one stands for the framework's THintWindow.
class THintWindowClass {
public:
    THintWindowClass() = default;
    template <class T>
    static THintWindowClass Of()
    {
        static_assert(std::is_base_of_v<THintWindow, T>, "a hint window class derives from THintWindow");
        THintWindowClass result;
        result.FCreate = [](TComponent* owner) -> THintWindow* { return new T(owner); };
        result.FThrowNull = [] { throw static_cast<T*>(nullptr); };
        return result;
    }
    explicit operator bool() const { return FCreate != nullptr; }
    // The same class (two empty ones are the same).
    bool operator==(const THintWindowClass& other) const { return FCreate == other.FCreate; }
    // A new window of the class (of THintWindow for an empty one).
    THintWindow* Create(TComponent* owner) const;
    // True when the class is TBase or derives from it (false for an empty one).
    template <class TBase>
    bool InheritsFrom() const
    {
        if (!FThrowNull)
            return false;
        // A pointer to the class converts to a pointer to each of its public bases, and so does a
        // handler's match of a thrown pointer: the one test of derivation that needs no object.
        try {
            FThrowNull();
        } catch (TBase*) {
            return true;
        } catch (...) {
        }
        return false;
    }

private:
    THintWindow* (*FCreate)(TComponent* owner) = nullptr;
    void (*FThrowNull)() = nullptr;
};

// What CM_HINTSHOW hands the control under the mouse (LParam points at it); the control may change
// the text, the position or the timing, or answer non-zero to show no hint.
struct THintInfo {
    TControl* HintControl = nullptr;
    THintWindowClass HintWindowClass;
    TPoint HintPos;            // screen
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect;          // client coordinates of HintControl
    TPoint CursorPos;          // client coordinates of HintControl
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    AnsiString HintStr;
    void* HintData = nullptr;
};

// Docking (Docking.cpp, DockDrag.cpp). CM_DOCKCLIENT: WParam the TDragDockObject, LParam the point (site's
// client coordinates, packed). CM_UNDOCKCLIENT: WParam the new site (or nullptr), LParam the client; Result 1
// lets the client go. CM_DOCKNOTIFICATION: WParam the client, LParam the TDockNotifyRec of what the client got.
class TDragDockObject : public TDragObject {
public:
    explicit TDragDockObject(TControl* control) { Control = control; }
    TControl* GetControl() const { return Control; }
    // Where the client goes: in screen coordinates while it is dragged (a site's DockOver may change it);
    // CM_DOCKCLIENT gets it in the site's client coordinates.
    TRect DockRect;
    TWinControl* DragTarget = nullptr;    // the site (while dragged: the site under the pointer, or none)
    TPoint DragPos;                       // the pointer while dragged, screen
    // True while the drag would float the client (no site under the pointer, or the site refuses): the
    // dock rectangle then shows with a thick frame, over an accepting site with a thin one.
    bool Floating = true;
    int GetFrameWidth() const { return Floating ? 4 : 1; }
    // Over a site with a dock manager: the side of DropOnControl (nullptr: of the whole site) the client
    // goes to; alClient or alNone puts it into that control's place beside it.
    TAlign DropAlign = alNone;
    TControl* DropOnControl = nullptr;
};
struct TDockNotifyRec {
    Cardinal ClientMsg;   // WM_SETTEXT: MsgLParam is the new text, wide for a windowed client, 8-bit otherwise
    WPARAM MsgWParam;
    LPARAM MsgLParam;
    LRESULT MsgResult;
};
using TDockDropEvent = std::function<void(TObject* sender, TDragDockObject* source, int x, int y)>;
using TUnDockEvent = std::function<void(TObject* sender, TControl* client, TWinControl* newTarget, bool& allow)>;
using TDockOverEvent = std::function<void(TObject* sender, TDragDockObject* source, int x, int y, TDragState state, bool& accept)>;
using TGetSiteInfoEvent = std::function<void(TObject* sender, TControl* dockClient, TRect& influenceRect, TPoint mousePos, bool& canDock)>;
using TStartDockEvent = std::function<void(TObject* sender, TDragDockObject*& dragObject)>;
// A windowed control class named as a value: the function that makes one (CreateWinControlOf<T>).
using TWinControlClass = TWinControl* (*)(TComponent* owner);
template <class T>
TWinControl* CreateWinControlOf(TComponent* owner)
{
    return new T(owner);
}

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    void BeforeDestruction() override;

    // --- messages ---
    LRESULT Perform(Cardinal msg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT Perform(TMessage& message);
    // Replaceable window procedure (subclassing); by default it calls WndProc.
    TWndMethod WindowProc;
    virtual void WndProc(TMessage& message);
    // Routes a message to its handler; messages without one go to DefaultHandler.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    // --- docking ---
    // The site this control is docked in, or none.
    TWinControl* GetHostDockSite() const { return FHostDockSite; }
    // Leaves its site (when the site lets it go; the control is then without parent) and docks into
    // newDockSite at dockRect (its client coordinates; default: the control's size at the origin). A
    // newDockSite of nullptr only undocks. False when the old site refuses or the new one is no dock site.
    bool ManualDock(TWinControl* newDockSite, const TRect* dockRect = nullptr);
    // The same into a site with a dock manager: beside dropControl (nullptr: beside everything) on its
    // controlSide.
    bool ManualDock(TWinControl* newDockSite, TControl* dropControl, TAlign controlSide);
    // Becomes a client of newDockSite at rect; the site places it (DoAddDockClient).
    void Dock(TWinControl* newDockSite, const TRect& rect);
    // Leaves its site (when the site lets it go) and floats at screenRect: a form stands on its own there, any
    // other control docks into a new floating host (FloatingDockSiteClass) whose client area is screenRect.
    // False when the site refuses.
    bool ManualFloat(const TRect& screenRect);
    // A form standing on its own, or the only client of a floating host.
    bool Floating() const;
    TDragKind GetDragKind() const { return FDragKind; }
    void SetDragKind(TDragKind value) { FDragKind = value; }
    // The host a floating control docks into; empty: the framework's TCustomDockForm, except that a form
    // floats on its own.
    TWinControlClass GetFloatingDockSiteClass() const { return FFloatingDockSiteClass; }
    void SetFloatingDockSiteClass(TWinControlClass value) { FFloatingDockSiteClass = value; }
    // The size the control floats at (its size when it first docked, then its last floating size).
    int GetUndockWidth() const { return FUndockWidth > 0 ? FUndockWidth : FWidth; }
    void SetUndockWidth(int value) { FUndockWidth = value; }
    int GetUndockHeight() const { return FUndockHeight > 0 ? FUndockHeight : FHeight; }
    void SetUndockHeight(int value) { FUndockHeight = value; }
    virtual void DoStartDock(TDragDockObject*& dragObject);
    // target: the site the control docked into (x, y in its client coordinates), or nullptr when it floated
    // or the drag was cancelled (x, y on the screen).
    virtual void DoEndDock(TObject* target, int x, int y);
    TStartDockEvent OnStartDock;
    TEndDragEvent OnEndDock;

    // --- bounds ---
    int GetLeft() const { return FLeft; }
    void SetLeft(int value);
    int GetTop() const { return FTop; }
    void SetTop(int value);
    int GetWidth() const { return FWidth; }
    void SetWidth(int value);
    int GetHeight() const { return FHeight; }
    void SetHeight(int value);
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect GetBoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& rect) { SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); }
    virtual TRect GetClientRect() const;
    int GetClientWidth() const { return GetClientRect().Width(); }
    void SetClientWidth(int value);
    int GetClientHeight() const { return GetClientRect().Height(); }
    void SetClientHeight(int value);
    // The client area's top-left corner in screen coordinates.
    virtual TPoint GetClientOrigin() const;
    TPoint ClientToScreen(const TPoint& point) const;
    TPoint ScreenToClient(const TPoint& point) const;
    TPoint ClientToParent(const TPoint& point, TWinControl* parent = nullptr) const;
    TPoint ParentToClient(const TPoint& point, TWinControl* parent = nullptr) const;

    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign value);
    TAnchors GetAnchors() const { return FAnchors; }
    void SetAnchors(TAnchors value);
    TSizeConstraints* GetConstraints() const { return FConstraints.get(); }
    bool GetAutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool value);
    // Gives the size the content needs; false keeps the current size.
    virtual bool CanAutoSize(int& newWidth, int& newHeight);
    virtual bool CanResize(int& newWidth, int& newHeight);
    virtual void AdjustSize();

    // --- state ---
    bool GetVisible() const { return FVisible; }
    virtual void SetVisible(bool value);
    bool Visible() const { return FVisible; }
    void Show();
    void Hide();
    // Visible here and in every parent up to a shown form (or a parent without a parent).
    virtual bool IsShowing() const;
    bool GetEnabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    bool Enabled() const { return FEnabled; }
    TWinControl* GetParent() const { return FParent; }
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* value);
    bool HasParent() const { return FParent != nullptr; }

    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* value);
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    // Text through WM_GETTEXT / WM_SETTEXT; a change sends CM_TEXTCHANGED.
    AnsiString GetText() const;
    void SetText(const AnsiString& value);
    AnsiString GetCaption() const { return GetText(); }
    void SetCaption(const AnsiString& value) { SetText(value); }
    int GetTextLen() const;
    int GetTextBuf(char* buffer, int bufferSize) const;
    void SetTextBuf(const char* buffer);
    // The stored text in UTF-16; SetWideText stores it unchanged and sends CM_TEXTCHANGED.
    const WideString& GetWideText() const { return FText; }
    void SetWideText(const WideString& value);

    AnsiString GetHint() const { return FHint; }
    void SetHint(const AnsiString& value) { FHint = value; }
    bool GetShowHint() const;
    void SetShowHint(bool value);
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value);
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor value);
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    virtual void SetPopupMenu(TPopupMenu* value);
    TBiDiMode GetBiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode value);
    bool UseRightToLeftAlignment() const { return false; }
    bool UseRightToLeftReading() const { return false; }
    DWORD DrawTextBiDiModeFlags(DWORD flags) const { return flags; }

    TControlStyle GetControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value) { FControlStyle = value; }
    TControlStyle ControlStyle() const { return FControlStyle; }
    TControlState GetControlState() const { return FControlState; }
    void SetControlState(TControlState value) { FControlState = value; }
    TControlState ControlState() const { return FControlState; }

    // --- painting ---
    virtual void Invalidate();
    virtual void Repaint();
    virtual void Update();
    void Refresh() { Repaint(); }

    // --- input ---
    virtual void Click();
    virtual void DblClick();
    // The action the control shows (caption, enabled, hint, visible) and executes when clicked, unless
    // OnClick is set. A control whose link follows more of the action (a button's Checked) says so in
    // CreateActionLink.
    TBasicAction* GetAction() const;
    void SetAction(TBasicAction* value);
    void Notification(TComponent* component, TOperation operation) override;
    bool GetMouseCapture() const;
    void SetMouseCapture(bool value);
    void BringToFront();
    void SendToBack();
    virtual void SetZOrder(bool topMost);

    // --- drag ---
    TDragMode GetDragMode() const { return FDragMode; }
    void SetDragMode(TDragMode value) { FDragMode = value; }
    TCursor GetDragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor value) { FDragCursor = value; }
    void BeginDrag(bool immediate, int threshold = -1);
    void EndDrag(bool drop);
    bool Dragging() const;
    virtual void DragDrop(TObject* source, int x, int y);
    virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DoStartDrag(TDragObject*& dragObject);
    virtual void DoEndDrag(TObject* target, int x, int y);

    // The form the control sits on (nullptr for none).
    TCustomForm* GetParentForm() const;

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TNotifyEvent OnCanResize;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

protected:
    // Mouse handling in the order the classic framework calls it.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
    // A sideways wheel: a positive delta to the right. False: the control has no use for it.
    virtual bool DoMouseHWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual void Resize();
    // Sends CM_CHANGED to the control. Not virtual: a control's own Changed (one that fires its
    // OnChange) is a notification of its own and never stands in for this one.
    void Changed();
    // The link SetAction makes to an action.
    virtual std::unique_ptr<TControlActionLink> CreateActionLink();
    virtual void VisibleChanging() {}
    virtual void RequestAlign();
    virtual void UpdateBoundsRect(const TRect& rect);
    virtual bool GetEnabledForInput() const;
    // Called when the bounds change (after they are stored).
    virtual void BoundsChanged() {}

    // Message handlers.
    virtual void WMLButtonDown(TWMMouse& message);
    virtual void WMLButtonUp(TWMMouse& message);
    virtual void WMLButtonDblClk(TWMMouse& message);
    virtual void WMRButtonDown(TWMMouse& message);
    virtual void WMRButtonUp(TWMMouse& message);
    virtual void WMRButtonDblClk(TWMMouse& message);
    virtual void WMMButtonDown(TWMMouse& message);
    virtual void WMMButtonUp(TWMMouse& message);
    virtual void WMMButtonDblClk(TWMMouse& message);
    virtual void WMMouseMove(TWMMouse& message);
    // The wheel and the sideways wheel (WM_MOUSEWHEEL, WM_MOUSEHWHEEL).
    virtual void WMMouseWheel(TWMMouseWheel& message);
    virtual void WMCancelMode(TWMNoParams& message);
    virtual void WMPaint(TWMPaint& message);
    virtual void WMTimer(TWMTimer& message);
    virtual void CMEnabledChanged(TMessage& message);
    virtual void CMVisibleChanged(TMessage& message);
    virtual void CMFontChanged(TMessage& message);
    virtual void CMColorChanged(TMessage& message);
    virtual void CMTextChanged(TMessage& message);
    virtual void CMParentFontChanged(TMessage& message);
    virtual void CMParentColorChanged(TMessage& message);
    virtual void CMParentShowHintChanged(TMessage& message);
    virtual void CMShowHintChanged(TMessage& message);
    virtual void CMMouseEnter(TMessage& message);
    virtual void CMMouseLeave(TMessage& message);
    virtual void CMHintShow(TMessage& message);
    virtual void CMHitTest(TMessage& message);
    virtual void CMSysColorChange(TMessage& message);
    virtual void CMCursorChanged(TMessage& message);
    virtual void CMDrag(TMessage& message);

    void InvalidateControl(bool isVisible, bool isOpaque);
    void SendCancelMode(TControl* sender);

    std::unique_ptr<TFont> FFont;
    WideString FText;
    TControlStyle FControlStyle;
    TControlState FControlState;
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;

private:
    friend class TWinControl;
    friend struct TControlAccess;
    TWinControl* FHostDockSite = nullptr;
    void NotifyHostOfText();
    std::unique_ptr<TControlActionLink> FControlActionLink;
    void DoMouseDown(TWMMouse& message, TMouseButton button, TShiftState shift);
    void DoMouseUp(TWMMouse& message, TMouseButton button);
    void FontChanged(TObject* sender);
    void UpdateAnchorRules();
    void AnchorsParentResized(int oldWidth, int oldHeight, int newWidth, int newHeight);
    void ApplyConstraints(int& width, int& height) const;
    // Leaves the parent and the input state; runs from BeforeDestruction, or from the destructor of a
    // control that was not freed with delete.
    void ReleaseControl();
    bool FControlReleased = false;

    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    int FAnchorRight = 0;   // distance of the right edge from the parent's client width
    int FAnchorBottom = 0;
    std::unique_ptr<TSizeConstraints> FConstraints;
    bool FAutoSize = false;
    bool FVisible = true;
    bool FEnabled = true;
    bool FParentFont = true;
    TColor FColor = clWindow;
    bool FParentColor = false;
    AnsiString FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TCursor FCursor = crDefault;
    TPopupMenu* FPopupMenu = nullptr;
    TBiDiMode FBiDiMode = bdLeftToRight;
    TDragMode FDragMode = dmManual;
    TCursor FDragCursor = crDrag;
    TDragKind FDragKind = dkDrag;
    TWinControlClass FFloatingDockSiteClass = nullptr;
    int FUndockWidth = 0, FUndockHeight = 0;
    bool FUpdatingFont = false;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    void BeforeDestruction() override;

    // --- the window ---
    // Creates the window when it does not exist yet; a control without a parent window raises
    // EInvalidOperation "Control '<name>' has no parent window".
    HWND GetHandle();
    HWND Handle() { return GetHandle(); }
    bool HandleAllocated() const { return FHandle != 0; }
    void HandleNeeded();
    void RecreateWnd();
    // A window that sits on a native window outside the control tree (a top-level form has none).
    HWND GetParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND value);
    TWindowBackend* Backend() const { return FBackend.get(); }

    // --- children ---
    int GetControlCount() const { return static_cast<int>(FControls.size() + FWinControls.size()); }
    int ControlCount() const { return GetControlCount(); }
    // In z-order, bottom first: the windowless controls, then the windowed ones.
    TControl* GetControl(int index) const;
    TControl* Controls(int index) const { return GetControl(index); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(TControl* control) const;
    // The topmost visible child under a client point (enabled ones only unless allowDisabled).
    TControl* ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls = false) const;
    // --- docking ---
    // A dock site takes controls that dock into it as clients.
    bool GetDockSite() const { return FDockSite; }
    void SetDockSite(bool value);
    // A site that uses a dock manager (DockTree.h) lays its clients out beside each other in zones with
    // grabbers; the manager comes (CreateDockManager) once the control is a dock site and uses one.
    bool GetUseDockManager() const { return FUseDockManager; }
    void SetUseDockManager(bool value);
    TDockManager* GetDockManager() const { return FDockManager.get(); }
    int GetDockClientCount() const { return static_cast<int>(FDockClients.size()); }
    TControl* GetDockClients(int index) const { return FDockClients.at(static_cast<size_t>(index)); }
    TDockDropEvent OnDockDrop;
    TUnDockEvent OnUnDock;
    TDockOverEvent OnDockOver;
    TGetSiteInfoEvent OnGetSiteInfo;
    // A dragged control over the site (x, y: client coordinates): OnDockOver may refuse it or move the
    // source's DockRect; accept comes in true.
    virtual void DockOver(TDragDockObject* source, int x, int y, TDragState state, bool& accept);
    // Takes the source's control (CM_DOCKCLIENT), then OnDockDrop when it docked here.
    virtual void DockDrop(TDragDockObject* source, int x, int y);
    // Whether a dragged client may dock here while the pointer (screen) is in influenceRect (screen; by
    // default the site's window grown by 10 pixels); OnGetSiteInfo has the last word.
    virtual void GetSiteInfo(TControl* client, TRect& influenceRect, TPoint mousePos, bool& canDock);
    void Broadcast(TMessage& message);
    void NotifyControls(Cardinal msg);
    void DisableAlign();
    void EnableAlign();
    void Realign();
    // Mirrors the children left to right within the client area (left- and right-aligned ones change
    // sides, and so do their left and right anchors); allLevels: the windowed children's children too.
    virtual void FlipChildren(bool allLevels);
    // The child controls owned by root.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    bool AlignDisabled() const { return FAlignLevel > 0; }
    void ScrollBy(int deltaX, int deltaY);

    // --- focus ---
    virtual bool CanFocus() const;
    virtual bool Focused() const;
    virtual void SetFocus();
    int GetTabOrder() const;
    void SetTabOrder(int value);
    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    // The windowed descendants in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    void SelectFirst();

    // --- appearance ---
    int GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    bool GetDoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    TBrush* GetBrush() const { return FBrush.get(); }
    // The window region (nullptr: none): clips painting and hit testing. The control keeps a copy.
    void SetWindowRgn(HRGN region, bool redraw);
    bool HasWindowRgn() const;
    // The window region in window coordinates; nullptr when there is none.
    const class TRegionData* GetWindowRegion() const { return FWindowRegion.get(); }
    bool PtInWindowRgn(const TPoint& clientPoint) const;

    TRect GetClientRect() const override;
    TPoint GetClientOrigin() const override;
    // The non-client insets of the window (border, caption, scroll bars): left, top, right, bottom.
    virtual TRect GetNonClientInsets() const;
    // A window moves among its parent's windows (over or under all of them) and on the screen; a
    // window of its own (a form) rises over or sinks under the other windows of the desktop.
    void SetZOrder(bool topMost) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool value) override;
    bool IsShowing() const override;

    void Invalidate() override;
    void Repaint() override;
    void Update() override;
    void InvalidateRect(const TRect* rect, bool erase);

    // Paints the control with its children (windowed ones included) on dc at (x, y) of its logical
    // coordinates: what the window shows, whatever is on the screen.
    void PaintTo(HDC dc, int x, int y);
    void PaintTo(TCanvas* canvas, int x, int y);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    // Input entry points the native side and the test kit use: they route the event as the window
    // system would (capture, the windowless child under the point, enter/leave, hints, key preview,
    // dialog keys).
    static void RouteMouse(TWinControl* window, Cardinal msg, TPoint clientPoint, TShiftState shift, int wheelDelta = 0);
    static bool RouteKey(TWinControl* target, Cardinal msg, Word key, TShiftState shift);

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    // Makes the native part; the default is the framework's raster window. Controls whose native part is
    // a toolkit widget (an edit, a list) make theirs here.
    virtual void CreateWindowHandle(const TCreateParams& params);
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    void CreateHandle();
    void DestroyHandle();
    // Installs the native part a CreateWindowHandle override made.
    void AttachBackend(std::unique_ptr<TWindowBackend> backend);
    // Paints the windowed children (and, on an MDI frame, the MDI children) on dc, whose logical origin
    // is this control's client origin.
    virtual void PaintChildWindows(HDC dc);
    // True when a window without a parent is a window of its own (a form, a popup).
    bool IsTopLevelWindow();
    // A window of its own though it has a parent (a popup): it stands over its owner wherever that is,
    // its bounds are screen coordinates, and it is neither drawn nor hit inside its parent.
    bool IsOwnedPopup() const;

    virtual void AlignControls(TControl* control, TRect& rect);
    virtual void AdjustClientRect(TRect& rect);
    virtual void PaintWindow(HDC dc);
    void PaintControls(HDC dc, TControl* first);
    void PaintHandler(TWMPaint& message);
    virtual void ControlsAligned() {}
    virtual void ShowControl(TControl* control);

    virtual void KeyDown(Word& key, TShiftState shift);
    virtual void KeyUp(Word& key, TShiftState shift);
    virtual void KeyPress(WideChar& key);
    bool DoKeyDown(TWMKey& message);
    bool DoKeyUp(TWMKey& message);
    bool DoKeyPress(TWMKey& message);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void BoundsChangedWindow();
    void UpdateWindowBounds();

    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    void WMPaint(TWMPaint& message) override;
    virtual void WMEraseBkgnd(TWMEraseBkgnd& message);
    virtual void WMNCPaint(TMessage& message);
    virtual void WMSetFocus(TWMSetFocus& message);
    virtual void WMKillFocus(TWMKillFocus& message);
    virtual void WMKeyDown(TWMKey& message);
    virtual void WMKeyUp(TWMKey& message);
    virtual void WMChar(TWMKey& message);
    virtual void WMSysKeyDown(TWMKey& message);
    virtual void WMSize(TWMSize& message);
    virtual void WMMove(TWMMove& message);
    virtual void WMGetDlgCode(TMessage& message);
    virtual void CNKeyDown(TWMKey& message);
    virtual void CNChar(TWMKey& message);
    virtual void CMDialogKey(TWMKey& message);
    virtual void CMDialogChar(TWMKey& message);
    virtual void CMEnter(TMessage& message);
    virtual void CMExit(TMessage& message);
    // A client docks: by default it becomes a child at the dock rectangle.
    virtual void CMDockClient(TMessage& message);
    // A client asks to leave: OnUnDock may refuse; by default the client leaves its parent.
    virtual void CMUndockClient(TMessage& message);
    virtual void CMDockNotification(TMessage& message);
    virtual void DoAddDockClient(TControl* client, const TRect& rect);
    virtual void DoRemoveDockClient(TControl* client);
    // The manager the site takes when it becomes a dock site that uses one: by default the framework's
    // dock tree when the site has no manager yet, else nothing (the site keeps the one it has).
    virtual std::unique_ptr<TDockManager> CreateDockManager();
    virtual void CMFocusChanged(TMessage& message);
    virtual void CMChildKey(TMessage& message);
    virtual void CMInvalidate(TMessage& message);
    virtual void CMShowingChanged(TMessage& message);
    void CMEnabledChanged(TMessage& message) override;
    void CMVisibleChanged(TMessage& message) override;
    void CMColorChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    // Children that take their parent's ShowHint follow it.
    void CMShowHintChanged(TMessage& message) override;
    void CMParentFontChanged(TMessage& message) override;
    void CMParentColorChanged(TMessage& message) override;
    void CMSysColorChange(TMessage& message) override;

    std::vector<TControl*> FControls;      // windowless, bottom first
    std::vector<TWinControl*> FWinControls; // windowed, bottom first
    std::vector<TWinControl*> FTabList;

private:
    friend class TControl;
    friend class TCustomForm;
    friend struct TControlAccess;
    void Insert(TControl* control);
    void Remove(TControl* control);
    void AlignControl(TControl* control);
    void ParentResized(int oldWidth, int oldHeight);
    void ReleaseWindow();
    bool FWindowReleased = false;
    bool FDockSite = false;
    bool FUseDockManager = false;
    std::vector<TControl*> FDockClients;
    std::unique_ptr<TDockManager> FDockManager;
    void UpdateDockManager();
    // The site's own mouse input the manager takes (grabbers, splitters).
    bool DockManagerMouse(Cardinal msg, WPARAM keys, const TPoint& pos);

    HWND FHandle = 0;
    HWND FParentWindow = 0;
    std::unique_ptr<TWindowBackend> FBackend;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<class TRegionData> FWindowRegion;
    // PaintTo without the window region.
    void PaintUnshaped(HDC dc, int x, int y);
    int FAlignLevel = 0;
    bool FTabStop = false;
    int FBorderWidth = 0;
    bool FDoubleBuffered = false;
    bool FCtl3D = true;
    bool FAligning = false;
    int FLastClientWidth = 0;
    int FLastClientHeight = 0;
};

// A canvas that draws on a control: during painting on the paint target, at other times directly on the
// window's back buffer (what it draws shows until the next repaint).
class TControlCanvas : public TCanvas {
public:
    TControlCanvas() = default;
    ~TControlCanvas() override;
    TControl* GetControl() const { return FControl; }
    void SetControl(TControl* value);
    void FreeHandle();
    // Attaches the canvas to the paint target behind dc, with dc's origin and clip.
    void AttachToDC(HDC dc);
    void UpdateTextFlags() {}

protected:
    void CreateHandle() override;
    void Changed() override;

private:
    TControl* FControl = nullptr;
    bool FDirect = false;   // attached to the back buffer outside painting
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* GetCanvas() const { return FCanvas.get(); }
    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void WMPaint(TWMPaint& message) override;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* GetCanvas() const { return FCanvas.get(); }
    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;
    void DestroyWindowHandle() override;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// The small window hints appear in. ActivateHint places it at rect (screen) and shows it.
class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* owner);
    virtual void ActivateHint(TRect rect, const AnsiString& hint);
    virtual void ActivateHintData(TRect rect, const AnsiString& hint, void* data);
    virtual TRect CalcHintRect(int maxWidth, const AnsiString& hint, void* data);
    virtual bool IsHintMsg(TMessage& message);
    void ReleaseHandle();
    bool Active() const { return FActive; }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;

private:
    bool FActive = false;
};

// --- window-handle functions --------------------------------------------------------------------

// The windowed control behind a handle; nullptr for an unknown or destroyed handle.
TWinControl* FindControl(HWND handle);
bool IsWindow(HWND handle);
LRESULT SendMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam);
// Queues the message for the UI thread. False when the handle is unknown; a message whose window is
// destroyed before it is delivered is dropped.
bool PostMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam);
// Posts to a control by reference: dropped when the control is freed before delivery.
void PostControlMessage(TControl* control, Cardinal msg, WPARAM wParam, LPARAM lParam);
// Tells the program's windows of a change to the desktop, as the window system tells every window:
// CM_SYSCOLORCHANGE goes to the top-level windows, which pass it on to their controls; any other
// message (WM_THEMECHANGED, CM_SYSFONTCHANGED) to every window and to the windowless controls each holds.
void NotifyDesktopChange(Cardinal msg);
HWND GetParent(HWND handle);
BOOL IsWindowVisible(HWND handle);
BOOL IsWindowEnabled(HWND handle);
BOOL EnableWindow(HWND handle, BOOL enable);
BOOL ShowWindow(HWND handle, int command);
BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint);
BOOL GetClientRect(HWND handle, TRect* rect);
BOOL GetWindowRect(HWND handle, TRect* rect);
BOOL InvalidateRect(HWND handle, const TRect* rect, BOOL erase);
BOOL UpdateWindow(HWND handle);
BOOL ClientToScreen(HWND handle, TPoint* point);
BOOL ScreenToClient(HWND handle, TPoint* point);
int SetWindowRgn(HWND handle, HRGN region, BOOL redraw);
// Layered windows. A top-level window takes a constant opacity (LWA_ALPHA: 0 invisible .. 255 opaque; the
// window system shows it where the desktop composites) and a colour key (LWA_COLORKEY: pixels of that
// colour are left out of the window, neither shown nor hit). Any top-level window can be layered; a child
// window cannot (FALSE). GetLayeredWindowAttributes is FALSE for a window whose attributes were never set.
constexpr DWORD LWA_COLORKEY = 0x1;
constexpr DWORD LWA_ALPHA = 0x2;
constexpr DWORD ULW_COLORKEY = 0x1;
constexpr DWORD ULW_ALPHA = 0x2;
constexpr DWORD ULW_OPAQUE = 0x4;
constexpr Byte AC_SRC_OVER = 0;
constexpr Byte AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
    Byte BlendOp;
    Byte BlendFlags;
    Byte SourceConstantAlpha;
    Byte AlphaFormat;
};
BOOL SetLayeredWindowAttributes(HWND handle, COLORREF key, Byte alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND handle, COLORREF* key, Byte* alpha, DWORD* flags);
// Moves (position, screen coordinates), sizes and fills a layered top-level window at once: the source
// context's pixels from sourcePoint become the window's picture (from then on the window shows what
// these calls give it instead of painting itself, until SetLayeredWindowAttributes), and ULW_ALPHA takes the blend's constant alpha (a per-pixel source alpha counts as opaque), ULW_COLORKEY
// the key, ULW_OPAQUE neither. FALSE for a child window, a window whose attributes were set with
// SetLayeredWindowAttributes (the two ways exclude each other), and ULW_ALPHA without a blend.
BOOL UpdateLayeredWindow(HWND handle, HDC destination, const TPoint* position, const TSize* size, HDC source,
                         const TPoint* sourcePoint, COLORREF key, const BLENDFUNCTION* blend, DWORD flags);
HWND GetFocus();
HWND SetFocus(HWND handle);
HWND GetCapture();
HWND SetCapture(HWND handle);
BOOL ReleaseCapture();
// The windowless or windowed control that holds the mouse capture.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
// Window timers: WM_TIMER with the id reaches the window every interval on the UI thread. Setting an id
// again restarts it. Timers end with the window.
UINT SetTimer(HWND handle, UINT id, UINT intervalMs, void* unused = nullptr);
BOOL KillTimer(HWND handle, UINT id);
// Key state as the input routing last saw it: bit 15 set while the key is down.
SmallInt GetKeyState(int virtualKey);
void SetKeyDown(int virtualKey, bool down);
TShiftState GetShiftState();
// The mouse position in screen coordinates as the input routing last saw it.
BOOL GetCursorPos(TPoint* point);
BOOL SetCursorPos(int x, int y);
TWinControl* FindVCLWindow(const TPoint& screenPoint);
TControl* FindDragTarget(const TPoint& screenPoint, bool allowDisabled);
void MessageBeep(UINT type);
// Replaces the window system's beep for MessageBeep (nullptr restores it); tests count beeps with it.
using TMessageBeepHook = std::function<void(UINT type)>;
void SetMessageBeepHook(TMessageBeepHook hook);
// Shows a control's popup menu at a screen point (WM_CONTEXTMENU); the menu classes install it.
using TPopupMenuInvoker = std::function<bool(TPopupMenu* menu, TControl* control, TPoint screenPoint)>;
void SetPopupMenuInvoker(TPopupMenuInvoker invoker);

struct TWindowPlacement {
    UINT length = sizeof(TWindowPlacement);
    UINT flags = 0;
    UINT showCmd = SW_SHOWNORMAL;
    TPoint ptMinPosition;
    TPoint ptMaxPosition;
    TRect rcNormalPosition;
};
BOOL GetWindowPlacement(HWND handle, TWindowPlacement* placement);
BOOL SetWindowPlacement(HWND handle, const TWindowPlacement* placement);
