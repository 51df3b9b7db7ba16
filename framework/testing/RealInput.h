// Real windows with real input for tests: a private virtual X screen, pointer and keyboard events sent
// through the X test extension (they reach the program exactly as a person's would, through the window
// system and the toolkit), the screen position of a control, and waiting on a condition while the
// event loop runs.
#pragma once

#include "framework/controls/Controls.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A virtual X server of the test's own (Xvfb, on a free display it picks itself). It ends with the
// object, and with the process that started it.
class TVirtualScreen {
public:
    // True when Xvfb is installed.
    static bool Available();
    // EInvalidOperation when the server cannot start.
    explicit TVirtualScreen(int width = 1024, int height = 768);
    ~TVirtualScreen();
    TVirtualScreen(const TVirtualScreen&) = delete;
    TVirtualScreen& operator=(const TVirtualScreen&) = delete;

    // ":N", for DISPLAY.
    const AnsiString& Display() const { return FDisplay; }

private:
    int FPid = -1;
    AnsiString FDisplay;
};

// A program started by a test, with extra environment variables; it is killed if it still runs when
// the object goes.
class TChildProgram {
public:
    // EInvalidOperation when it cannot start.
    TChildProgram(const AnsiString& path, const std::vector<AnsiString>& arguments,
                  const std::vector<std::pair<AnsiString, AnsiString>>& environment);
    ~TChildProgram();
    TChildProgram(const TChildProgram&) = delete;
    TChildProgram& operator=(const TChildProgram&) = delete;

    // Waits up to timeoutMs for the program to end; true with its exit code (128 + N for a signal N).
    bool WaitForExit(Cardinal timeoutMs, int& exitCode);
    bool Running();
    // The process id, for looking at the running program (its memory in /proc, say).
    int Pid() const { return FPid; }

private:
    int FPid = -1;
    int FStatus = -1;
};

// A top-level window of the display as the window system knows it.
struct TScreenWindow {
    unsigned long Id = 0;
    AnsiString Title;   // UTF-8
    TRect Bounds;       // on the screen
};

// Input through the X test extension on one display (an empty name: $DISPLAY).
class TRealInput {
public:
    explicit TRealInput(const AnsiString& display = AnsiString());
    ~TRealInput();
    TRealInput(const TRealInput&) = delete;
    TRealInput& operator=(const TRealInput&) = delete;

    void MoveTo(TPoint screen);
    // Moves the pointer by dx, dy from wherever it is now, in steps of at most 10 pixels, as a hand on
    // the mouse does: the screen's edges stop it, and a program that moves the pointer meanwhile (a
    // drag that goes on at the other edge) moves the start of the next step.
    void MoveBy(int dx, int dy);
    // Where the window system's pointer is now.
    TPoint PointerPosition();
    // The picture the pointer shows now, as the screen shows it (hot spot and 0xAARRGGBB pixels);
    // EInvalidOperation when the display cannot tell.
    TCursorImage PointerImage();
    void Press(TMouseButton button = mbLeft);
    void Release(TMouseButton button = mbLeft);
    void Click(TPoint screen, TMouseButton button = mbLeft);
    // Press at from, move there in steps, release at to.
    void Drag(TPoint from, TPoint to, TMouseButton button = mbLeft);
    // The wheel turned by notches at a screen point: away from the user for a positive count, toward the
    // user for a negative one (X buttons 4 and 5).
    void Wheel(TPoint screen, int notches);
    // A sideways wheel (or a tilted one) turned by notches at a screen point: to the right for a positive
    // count, to the left for a negative one (X buttons 7 and 6).
    void WheelSideways(TPoint screen, int notches);
    // A key pressed and released (virtual-key code), with the modifiers of shift held around it.
    void Key(Word virtualKey, TShiftState shift = {});
    // Types one character as a keyboard whose layout has it would (a Cyrillic letter, say): a key of
    // the display is given the character first when no key has it.
    void TypeCharacter(WideChar c);
    // Presses (down) or releases the modifier keys of shift (Ctrl, Alt, Shift), to hold them around
    // pointer input such as a drag.
    void HoldModifiers(TShiftState shift, bool down);

    // The mapped top-level windows, topmost last.
    std::vector<TScreenWindow> Windows();
    // The mapped top-level window of that title; 0 when none is.
    unsigned long WindowTitled(const AnsiString& title);
    // Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW).
    void RequestClose(unsigned long window);
    // Minimises a top-level window through the window system, as a window manager's minimise button or a
    // program's iconify request would, and restores it. The virtual screen has no window manager, so
    // the kit sends the request (WM_CHANGE_STATE to the root window) and does the manager's part itself:
    // the window's WM_STATE property becomes IconicState (NormalState) and the window is unmapped (mapped
    // again). The toolkit reports the state it reads from WM_STATE as the window's state.
    void Iconify(unsigned long window);
    void Deiconify(unsigned long window);
    // Sizes a top-level window through the window system, as a window manager does when the user drags
    // the window's border (the virtual screen has none: the kit does its part).
    void ResizeWindow(unsigned long window, int width, int height);
    // The top-level window that holds the keyboard focus (0 when none does).
    unsigned long FocusedWindow();
    // A 32-bit number property of a window (e.g. "_NET_WM_WINDOW_OPACITY"); false when the window has none.
    bool CardinalProperty(unsigned long window, const AnsiString& name, unsigned long& value);
    // Waits (handling nothing of this process) until the display has handled every request sent.
    void Sync();
    // Runs the event loop until this process has handled every pointer and key event sent so far, and
    // the messages they posted: a mark sent behind the events comes back through the window system
    // after them. For a check that typed keys are in (or not in) a field, however slow the machine.
    // False when the mark did not come back within timeoutMs or the process has no window.
    bool WaitUntilHandled(Cardinal timeoutMs = 60000);

private:
    // Clicks a wheel's X button once a notch.
    void Turn(TPoint screen, unsigned int button, int notches);
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// True when a picture the pointer showed is the drawn cursor's: same size and hot spot, the same pixels
// opaque and in the same colours. False for a standard shape's handle (the kit has no picture of it).
bool ShowsCursorPicture(const TCursorImage& shown, HCURSOR cursor);
// The screen point of a client point of control, from the window system's own idea of where the
// control's window is.
TPoint ScreenPointOf(TControl* control, TPoint client);
// An entry of a native popup menu open on the screen: its text as the menu shows it ("&" marks, and a
// shortcut after a TAB) and where it lies on the screen.
struct TNativeMenuEntry {
    WideString Text;
    TRect Bounds;
};
// The entries (separators left out) of the native popup menus open now, the first opened first.
std::vector<TNativeMenuEntry> OpenNativeMenuEntries();
// Runs the event loop until condition holds or timeoutMs passes; returns the condition's last value.
bool WaitUntil(const std::function<bool()>& condition, Cardinal timeoutMs = 5000);
// Runs the event loop until the window system has mapped and exposed the top-level window of control.
bool WaitUntilExposed(TControl* control, Cardinal timeoutMs = 5000);
// True when the program's windows are on a real (virtual) X screen; tests of real input skip otherwise.
bool RealScreenPresent();
