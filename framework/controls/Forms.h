// Forms and the application: scrolling containers (TScrollingWinControl, TScrollBox), frames, forms with
// their border styles, positions, window states, MDI frames and children, modal showing with a modal
// result, closing with its query and actions; the application object (forms in creation order, the
// event loop, exceptions, hints, message boxes) and the screen (desktop size, forms, cursor, fonts).
#pragma once

#include "framework/controls/Controls.h"
#include "framework/controls/ScrollBarParts.h"

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class TMainMenu;
class TMenu;
class TPopupMenu;
class TMenuItem;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
    poOwnerFormCenter
};
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag>;
enum TScrollBarKind { sbHorizontal, sbVertical };
enum TTileMode { tbHorizontal, tbVertical };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TShortCutEvent = std::function<void(TWMKey& message, bool& handled)>;

class TScrollingWinControl;

// One scroll bar of a scrolling container: the range it scrolls over, the position, whether it shows.
class TControlScrollBar : public TPersistent {
public:
    TControlScrollBar(TScrollingWinControl* control, TScrollBarKind kind) : FControl(control), FKind(kind) {}
    void Assign(TPersistent* source) override;
    TScrollBarKind GetKind() const { return FKind; }
    int GetPosition() const { return FPosition; }
    void SetPosition(int value);
    int GetRange() const { return FRange; }
    void SetRange(int value);
    int GetIncrement() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = value > 0 ? value : 1; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    // Shown: visible and the range exceeds the client extent.
    bool IsScrollBarVisible() const;
    int ScrollPos() const { return IsScrollBarVisible() ? FPosition : 0; }
    int ControlSize() const;

private:
    friend class TScrollingWinControl;
    TScrollingWinControl* FControl;
    TScrollBarKind FKind;
    int FPosition = 0;
    int FRange = 0;
    int FIncrement = 8;
    bool FVisible = true;
};

class TScrollingWinControl : public TWinControl {
public:
    explicit TScrollingWinControl(TComponent* owner);
    ~TScrollingWinControl() override;
    TControlScrollBar* GetHorzScrollBar() const { return FHorzScrollBar.get(); }
    TControlScrollBar* GetVertScrollBar() const { return FVertScrollBar.get(); }
    bool GetAutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);
    // Scrolls so the control is in view.
    void ScrollInView(TControl* control);
    TRect GetNonClientInsets() const override;
    void UpdateScrollBars();
    // A part of a bar the container draws (right of and below the client area), in client coordinates;
    // empty while that bar is not shown.
    TRect ScrollPartRect(TScrollBarKind kind, TScrollBarPart part) const;

protected:
    void CreateParams(TCreateParams& params) override;
    void AlignControls(TControl* control, TRect& rect) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    bool DoMouseHWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void WMNCPaint(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    void WMSize(TWMSize& message) override;
    virtual void WMHScroll(TWMScroll& message);
    virtual void WMVScroll(TWMScroll& message);
    // The mouse on the bars (outside the client area): arrows step by the bar's Increment, the track pages
    // by the client extent, both repeating while held; the thumb drags.
    void WndProc(TMessage& message) override;

private:
    friend class TControlScrollBar;
    void CalcAutoRange();
    void ScrollTo(TControlScrollBar* bar, int position);
    TScrollBarLayout ScrollBarLayout(TScrollBarKind kind) const;
    int TrackPosition(TScrollBarKind kind) const;
    // One notch of a wheel on a bar: towards the end for a positive count, towards the start for a
    // negative one. False while the bar is not shown.
    bool WheelStep(TControlScrollBar* bar, int notches);
    std::unique_ptr<TControlScrollBar> FHorzScrollBar;
    std::unique_ptr<TControlScrollBar> FVertScrollBar;
    bool FAutoScroll = true;
    bool FUpdatingScrollBars = false;
    TScrollBarMouse FScrollBarMouse{this, 2};   // bar 0 horizontal, bar 1 vertical
};

class TScrollBox : public TScrollingWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    TBorderStyle FBorderStyle = bsSingle;
};

// A reusable group of controls placed on a form like a control.
class TCustomFrame : public TScrollingWinControl {
public:
    explicit TCustomFrame(TComponent* owner);
};
class TFrame : public TCustomFrame {
public:
    using TCustomFrame::TCustomFrame;
};

class TCustomForm : public TScrollingWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void Show();
    void Hide();
    // Shows the form modally and returns its ModalResult once it is set (mrCancel when the form is closed
    // otherwise or the application terminates).
    virtual int ShowModal();
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages now waiting have been handled.
    void Release();
    // The form's idle work, run while the application is idle: its actions refresh their state.
    virtual void UpdateActions();
    bool GetModal() const { return FFormState.Contains(fsModal); }
    TFormState GetFormState() const { return FFormState; }

    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value);
    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    // Greys or enables a command of the window's system menu (SC_CLOSE also greys an MDI child's close
    // button); a greyed command does nothing, whichever way the user asks for it.
    void EnableSystemMenuItem(int command, bool enabled);
    bool SystemMenuItemEnabled(int command) const;
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    TFormStyle GetFormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    TWindowState GetWindowState() const { return FWindowState; }
    void SetWindowState(TWindowState value);
    // The window system minimised, maximised or restored the form's window (a minimise button, an
    // iconify request, the task bar): the form takes the state without asking for it again and hears of
    // it through WM_SIZE (SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_RESTORED); the main form going into or out
    // of the minimised state minimises or restores the application (its window hooks, OnMinimize,
    // OnRestore). The window backend calls it.
    void WindowStateChangedBySystem(TWindowState state);
    // The bounds the form has in the normal state (kept while it is minimised or maximised).
    TRect GetNormalBounds() const;
    void SetNormalBounds(const TRect& rect);
    bool GetKeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    TWinControl* GetActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);
    void FocusControl(TWinControl* control);
    bool GetActive() const { return FActive; }
    TMainMenu* GetMenu() const { return FMenu; }
    void SetMenu(TMainMenu* value);
    // The menu bar a top-level form with a Menu shows above its client area: its height (0 without a bar),
    // the rectangle of a top-level item on it (window coordinates; empty when the item is not shown there),
    // and the item whose sub-menu is open.
    int GetMenuBarHeight() const;
    TRect GetMenuBarItemRect(const TMenuItem* item) const;
    TMenuItem* GetMenuBarOpenItem() const;
    // Selects a bar item as a click on it does: a disabled item does nothing, an item without sub-items
    // fires its Click, an item with sub-items runs its OnClick and then opens its sub-menu under it.
    void SelectMenuBarItem(TMenuItem* item);
    // The menu (or a menu item on it) changed: the bar is laid out and drawn again.
    void MenuBarChanged();
    TIcon* GetIcon() const { return FIcon.get(); }
    void SetIcon(TIcon* value);
    int GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    AnsiString GetHelpFile() const { return FHelpFile; }
    void SetHelpFile(const AnsiString& value) { FHelpFile = value; }
    int GetPixelsPerInch() const { return 96; }

    // MDI (frame side).
    int GetMDIChildCount() const;
    TCustomForm* GetMDIChild(int index) const;
    TCustomForm* MDIChildren(int index) const { return GetMDIChild(index); }
    TCustomForm* GetActiveMDIChild() const;
    // A child's place in the order its frame received its children (rising, never reused; 0: no child).
    int GetMDIChildOrder() const { return FMDIOrder; }
    void Cascade();
    void Tile();
    void ArrangeIcons();
    void Next();
    void Previous();
    TTileMode GetTileMode() const { return FTileMode; }
    void SetTileMode(TTileMode value) { FTileMode = value; }
    // The MDI client area of a frame in the form's client coordinates (what aligned controls leave free).
    TRect GetMDIClientRect() const;

    TPoint GetClientOrigin() const override;
    TRect GetNonClientInsets() const override;
    bool IsShowing() const override;
    void SetVisible(bool value) override;

    // Called by the control layer.
    void SendCancelMode(TControl* sender);
    void DefocusControl(TWinControl* control, bool removing);
    bool SetFocusedControl(TWinControl* control);
    void SetFocusToForm();
    virtual bool IsShortCut(TWMKey& message);
    TWinControl* GetFocusedControl() const { return FFocusedControl; }
    TCanvas* GetCanvas() const { return FCanvas.get(); }
    TCanvas* Canvas() const { return GetCanvas(); }

    // Controls that follow the form's size listen here instead of taking over OnResize: each resize runs
    // the form's own OnResize first, then every listener in the order added. A listener is known by the
    // object that added it (adding again replaces its handler) and must leave before that object is freed.
    void AddResizeListener(TObject* listener, TNotifyEvent handler);
    void RemoveResizeListener(TObject* listener);
    bool HasResizeListener(TObject* listener) const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TShortCutEvent OnShortCut;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    void PaintWindow(HDC dc) override;
    void PaintChildWindows(HDC dc) override;
    void AlignControls(TControl* control, TRect& rect) override;
    void UpdateBoundsRect(const TRect& rect) override;
    void Dispatch(TMessage& message) override;
    void CMDialogKey(TWMKey& message) override;
    void WMNCPaint(TMessage& message) override;
    void WMSize(TWMSize& message) override;
    void Resize() override;
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate();
    virtual void Deactivate();
    virtual void Paint();
    virtual void WMClose(TMessage& message);
    virtual void CMActivate(TMessage& message);
    virtual void CMDeactivate(TMessage& message);
    virtual void CMRelease(TMessage& message);
    void WMLButtonDown(TWMMouse& message) override;
    void WMLButtonUp(TWMMouse& message) override;
    void WMLButtonDblClk(TWMMouse& message) override;
    void WMMouseMove(TWMMouse& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    // An MDI child's own frame: what lies at a window point (HTCAPTION, HTCLOSE, HTLEFT ...), the frame
    // parts, and the moving, sizing and button presses the mouse makes on them.
    int MDIHitTest(TPoint windowPoint) const;
    TRect MDIFramePart(int hit) const;
    bool MDIFrameMouse(TWMMouse& message, Cardinal msg);
    void OpenSystemMenu();
    // A frame's MDI client area: scroll bars while a child runs past its edge; scrolling moves the children.
    void UpdateMDIScrollBars();
    void ScrollMDIClient(bool vertical, int position);
    friend class TApplication;
    friend class TScreen;
    void PaintMenuBar(HDC dc);
    TMenuItem* MenuBarItemAt(TPoint windowPoint) const;
    void SetActive(bool value);
    void PlaceOnShow();
    void ApplyWindowState();
    void MDIChildActivated(TCustomForm* child);
    TCustomForm* MDIFrame() const;
    void CloseModal();
    void ReleaseForm();
    bool FFormReleased = false;

    TFormState FFormState;
    TModalResult FModalResult = mrNone;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition FPosition = poDesigned;
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    TRect FNormalBounds;
    bool FKeyPreview = false;
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    std::unique_ptr<TControlCanvas> FCanvas;
    bool FConstructed = false;
    bool FActive = false;
    bool FPlaced = false;
    TMainMenu* FMenu = nullptr;
    std::unique_ptr<TIcon> FIcon;
    int FHelpContext = 0;
    AnsiString FHelpFile;
    TTileMode FTileMode = tbHorizontal;
    std::vector<TCustomForm*> FMDIChildren;   // frame: most recently activated first
    TCustomForm* FMDIParent = nullptr;        // child: its frame
    int FMDIOrder = 0;                        // child: see GetMDIChildOrder; frame: the last one given
    int FFrameTracking = 0;                   // child: the frame part the mouse holds (HTxxx, 0: none)
    bool FFramePressed = false;               // child: the held caption button shows pressed
    TPoint FFrameStart;                       // child: where the press was, on the screen
    TRect FFrameStartBounds;                  // child: the bounds then
    TPopupMenu* FSystemMenu = nullptr;        // child: made when first opened
    bool FCloseEnabled = true;                // SC_CLOSE of the system menu
    TPoint FMDIScroll;                        // frame: how far the client area is scrolled
    bool FMDIScrolling = false;               // frame: moving the children for a scroll
    bool FMDIHorzBar = false;                 // frame: the client area shows its horizontal bar
    std::vector<std::pair<TObject*, TNotifyEvent>> FResizeListeners;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* owner);
};

// A non-visual container for what a program's forms share (the connection, its tables, queries and stored
// procedures). Like a form it fires OnCreate once it is fully built (CreateForm, or the derived class's
// constructor calling AfterConstruction) and OnDestroy when it is freed, while the components it owns still
// exist. The screen lists the data modules alive.
class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* owner);
    ~TDataModule() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

protected:
    virtual void DoCreate();
    virtual void DoDestroy();

private:
    bool FConstructed = false;
    bool FDestroying = false;
};

// --- the application ---

using TExceptionEvent = std::function<void(TObject* sender, Exception* e)>;
using TIdleEvent = std::function<void(TObject* sender, bool& done)>;
using THintEvent = TNotifyEvent;
using TShowHintEvent = std::function<void(AnsiString& hintStr, bool& canShow, THintInfo& hintInfo)>;

// Answers a modal form when its modal loop starts (tests); nullptr lets the loop run for a person.
using TModalHook = std::function<void(TCustomForm* form)>;
// Answers a message box instead of showing one; the result is the IDxxx of the button "pressed".
using TMessageBoxHook = std::function<int(const AnsiString& text, const AnsiString& caption, UINT flags)>;
void SetModalHook(TModalHook hook);
// Lets the menu classes claim a key as a menu short-cut of the form before the control sees it.
using TFormShortCutHook = std::function<bool(TCustomForm* form, TWMKey& message)>;
void SetMenuShortCutHook(TFormShortCutHook hook);
void SetMessageBoxHook(TMessageBoxHook hook);

class THintAction;
// When the application's hint changes and it has no OnHint handler, its hint action runs: a THintAction
// carrying the hint. Without an OnExecute handler the action goes to the hint display: the status bar
// unit installs the AutoHint status bar there, so forms need not know the common controls.
using THintDisplay = bool (*)(THintAction& action);
void SetDefaultHintDisplay(THintDisplay display);
// Hands a hint action to the installed display; false when there is none or it showed nothing.
bool DisplayHintAction(THintAction& action);
// The application's hint action passes this hook before it runs; a hook that answers true has dealt
// with the hint itself (a control kit that keeps a wide application hint runs its own hint action in
// its place). nullptr removes it.
using THintActionHook = bool (*)(THintAction& action);
void SetHintActionHook(THintActionHook hook);

// Help commands of TApplication::HelpCommand.
constexpr int HELP_CONTEXT = 0x0001;
constexpr int HELP_QUIT = 0x0002;
constexpr int HELP_CONTENTS = 0x0003;
constexpr int HELP_HELPONHELP = 0x0004;
constexpr int HELP_FINDER = 0x000B;
constexpr int HELP_PARTIALKEY = 0x0105;

// Frees the application object with the forms and data modules it owns, then the widget application
// when Initialize made it. Run registers it to run at exit; a program may call it itself earlier.
// Safe to call more than once.
void ShutDownApplication();

// A hook on the application's window: it sees each message of that window (WM_SIZE with SIZE_MINIMIZED
// or SIZE_RESTORED as the application is minimised or restored); true keeps the message from the hooks
// after it.
using TWindowHook = std::function<bool(TMessage& message)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    // Makes the widget application when the program has none yet, and routes failures in event handlers
    // to HandleException.
    void Initialize();
    // Makes a form or a data module owned by the application and fires its OnCreate; the first form made this
    // way becomes the main form (a data module never does).
    template <typename TFormClass>
    void CreateForm(TFormClass*& reference)
    {
        static_assert(std::is_base_of_v<TCustomForm, TFormClass> || std::is_base_of_v<TDataModule, TFormClass>,
                      "CreateForm makes forms and data modules");
        auto* instance = new TFormClass(this);
        reference = instance;
        if constexpr (std::is_base_of_v<TCustomForm, TFormClass>)
            FormCreated(instance);
        else
            instance->AfterConstruction();
    }
    void FormCreated(TCustomForm* form);
    // Shows the main form and runs the event loop until Terminate (the main form closing terminates).
    void Run();
    void ProcessMessages();
    void HandleMessage();
    void Terminate();
    bool GetTerminated() const { return FTerminated; }
    bool Terminated() const { return FTerminated; }
    // The current exception goes to OnException when set, else to the exception dialog; EAbort is silent.
    void HandleException(TObject* sender);
    void HandleException(TObject* sender, std::exception_ptr error);
    void ShowException(Exception* e);
    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags = MB_OK);
    // Wide text, shown whole whatever the process code page (the message box hook gets its 8-bit form).
    int MessageBox(const WideString& text, const AnsiString& caption, UINT flags = MB_OK);
    // Minimise or restore the main form; the window hooks, then OnMinimize or OnRestore hear of it.
    void Minimize();
    void Restore();
    // Adds a hook after those there; the answer is the key that removes it. Hooks come and go in any
    // order, also while the hooks run (a hook removed then is not called any more).
    int HookMainWindow(TWindowHook hook);
    void UnhookMainWindow(int key);
    void BringToFront();
    void CancelHint();
    void ActivateHint(const TPoint& cursorPos);
    bool IsHintActive() const;
    THintWindow* GetHintWindow() const { return FHintWindow; }
    void HintMouseMessage(TControl* control, const TPoint& screenPoint);
    void DoIdle();

    TCustomForm* GetMainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* form) { FMainForm = form; }
    AnsiString GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& value) { FTitle = value; }
    AnsiString GetHint() const { return FHint; }
    void SetHint(const AnsiString& value);
    AnsiString GetHelpFile() const { return FHelpFile; }
    void SetHelpFile(const AnsiString& value) { FHelpFile = value; }
    // Opens the help file with the desktop's viewer, which has no topics, so every command and context
    // opens the whole file: the active form's HelpFile when it has one, else the application's. False
    // when there is no help file or the viewer refuses it (not an existing regular file).
    bool HelpCommand(int command, LPARAM data);
    bool HelpContext(int context);
    AnsiString GetExeName() const;
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    int GetHintPause() const { return FHintPause; }
    void SetHintPause(int value) { FHintPause = value; }
    int GetHintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(int value) { FHintShortPause = value; }
    int GetHintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int value) { FHintHidePause = value; }
    TColor GetHintColor() const { return FHintColor; }
    void SetHintColor(TColor value) { FHintColor = value; }
    // The class of the hint windows (empty: the framework's own); a control's CM_HINTSHOW may still
    // choose another for its hint. The next hint shows in a window of the new class.
    THintWindowClass GetHintWindowClass() const { return FHintWindowClass; }
    void SetHintWindowClass(THintWindowClass value);
    bool GetShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool value) { FShowMainForm = value; }
    HWND GetHandle() const { return 0; }
    bool GetActive() const { return FActive; }
    int ModalLevel() const { return FModalLevel; }
    void Notification(TComponent* component, TOperation operation) override;

    TExceptionEvent OnException;
    TIdleEvent OnIdle;
    THintEvent OnHint;
    TShowHintEvent OnShowHint;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;

private:
    friend class TCustomForm;
    int ShowMessageBox(const AnsiString& text, const WideString& wideText, const AnsiString& caption, UINT flags,
                       bool wide);
    // The application went into or out of the minimised state: its window hooks, then its event.
    void Minimized();
    void Restored();
    void CallWindowHooks(TMessage& message);
    void HintTimerExpired();
    void StopHintTimer();

    TCustomForm* FMainForm = nullptr;
    std::vector<std::pair<int, TWindowHook>> FWindowHooks;
    int FLastWindowHook = 0;
    bool FTerminated = false;
    bool FRunning = false;
    AnsiString FTitle;
    AnsiString FHint;
    AnsiString FHelpFile;
    bool FShowHint = true;
    int FHintPause = 500;
    int FHintShortPause = 50;
    int FHintHidePause = 2500;
    TColor FHintColor = clInfoBk;
    bool FShowMainForm = true;
    bool FActive = true;
    int FModalLevel = 0;
    THintWindow* FHintWindow = nullptr;
    THintWindowClass FHintWindowClass;
    THintWindowClass FHintWindowMadeAs;   // the class FHintWindow was made of
    TControl* FHintControl = nullptr;
    TPoint FHintCursor;
    Cardinal FHintTimer = 0;
    bool FHintShowing = false;
    bool FInitialized = false;
};

// --- the screen ---

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner);
    ~TScreen() override;

    int GetWidth() const;
    int GetHeight() const;
    int Width() const { return GetWidth(); }
    int Height() const { return GetHeight(); }
    TRect GetWorkAreaRect() const;
    int GetPixelsPerInch() const { return 96; }
    int GetFormCount() const { return static_cast<int>(FForms.size()); }
    // Forms in z-order, the most recently activated first.
    TCustomForm* GetForm(int index) const;
    TCustomForm* Forms(int index) const { return GetForm(index); }
    TCustomForm* GetActiveForm() const { return FActiveForm; }
    // Goes up each time a form leaves the list: a caller that walks forms while running their code
    // knows by it whether the forms it holds may be gone.
    unsigned GetFormRemovals() const { return FFormRemovals; }
    TWinControl* GetActiveControl() const;
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor value);
    HCURSOR GetCursors(int index) const { return GetCursorHandle(static_cast<TCursor>(index)); }
    void SetCursors(int index, HCURSOR handle) { SetCursorHandle(static_cast<TCursor>(index), handle); }
    TStrings* GetFonts();
    TFont* GetHintFont() const { return FHintFont.get(); }
    TFont* GetMenuFont() const { return FMenuFont.get(); }
    // Data modules in creation order.
    int GetDataModuleCount() const { return static_cast<int>(FDataModules.size()); }
    TDataModule* GetDataModule(int index) const;
    TDataModule* DataModules(int index) const { return GetDataModule(index); }

    TNotifyEvent OnActiveFormChange;
    TNotifyEvent OnActiveControlChange;

private:
    friend class TCustomForm;
    friend class TDataModule;
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void SetActiveForm(TCustomForm* form);
    std::vector<TCustomForm*> FForms;
    unsigned FFormRemovals = 0;
    std::vector<TDataModule*> FDataModules;
    TCustomForm* FActiveForm = nullptr;
    TCursor FCursor = crDefault;
    std::unique_ptr<TStringList> FFonts;
    std::unique_ptr<TFont> FHintFont;
    std::unique_ptr<TFont> FMenuFont;
};

extern TApplication* Application;
extern TScreen* Screen;
