// The test kit: pictures of controls and forms (pixels or a PNG file), mouse and keyboard input sent the
// way the window system would route it, the test clock, and a script that answers modal forms and
// message boxes so tests never wait for a person.
#pragma once

#include "framework/controls/Forms.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TTestClock;

class TTextEditControl;

// What the widget of an edit, a memo or a rich edit shows: its text (a memo's lines broken by LF alone)
// and its selection from the fixed end to the caret, in the control's positions. False when the control
// has no widget.
struct TShownEdit {
    WideString Text;
    int Anchor = 0;
    int Caret = 0;
};
bool ShownEditOf(TTextEditControl* edit, TShownEdit& shown);
// The character index the widget of an edit lays out under a point of the screen; -1 without a widget.
int ShownCharAt(TTextEditControl* edit, TPoint screen);

// What the control shows, its windowed children included, as a 32-bit bitmap of its size. A windowless
// control is drawn over its parent's colour.
std::unique_ptr<TBitmap> RenderToImage(TControl* control);
// The same picture saved as a PNG file; EFCreateError when the file cannot be written.
void RenderToPng(TControl* control, const AnsiString& fileName);
// A picture saved as a PNG file; EFCreateError when the file cannot be written.
void SaveToPng(TBitmap* image, const AnsiString& fileName);
// A picture read from an image file (PNG and the other formats the toolkit reads) as a 32-bit bitmap;
// EFOpenError when the file is missing or not a picture.
std::unique_ptr<TBitmap> LoadPicture(const AnsiString& fileName);
// The colour of one pixel of a rendered picture (clNone outside it).
TColor PixelOf(TBitmap* image, int x, int y);
// A strip of square images of one colour each (size pixels), left to right: what image-list tests add.
std::unique_ptr<TBitmap> ColourStrip(std::initializer_list<TColor> colours, int size = 16);
// What the screen shows of a top-level window: waits (up to timeoutMs) until the window system has
// mapped and exposed it, lets it paint, then copies its pixels from the screen. EInvalidOperation when
// the window is not shown or never becomes exposed in time.
std::unique_ptr<TBitmap> GrabFromScreen(TWinControl* window, Cardinal timeoutMs = 5000);
// What the screen shows in a rectangle of screen coordinates, whichever windows lie there (popups
// included), after the posted work has been handled and the windows have had a moment to paint.
std::unique_ptr<TBitmap> GrabScreenArea(const TRect& screenRect);

// Mouse input at a client point of control (a windowless control receives it through its parent).
void SendMouseDown(TControl* control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = {});
void SendMouseUp(TControl* control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = {});
void SendMouseMove(TControl* control, int x, int y, TShiftState shift = {});
void SendClick(TControl* control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = {});
void SendDblClick(TControl* control, int x, int y, TShiftState shift = {});
void SendMouseWheel(TControl* control, int x, int y, int wheelDelta, TShiftState shift = {});

// A key press (down, its character when it makes one, up) to the focused window, or to target.
void SendKey(Word virtualKey, TShiftState shift = {});
void SendKeyTo(TWinControl* target, Word virtualKey, TShiftState shift = {});
// Characters one by one as WM_CHAR, to the focused window or target.
void TypeText(const WideString& text, TWinControl* target = nullptr);
void TypeText(const AnsiString& text, TWinControl* target = nullptr);

// Moves the installed test clock on (firing the timers that fall due) and handles the messages posted
// meanwhile. EInvalidOperation when no test clock is installed.
void AdvanceClock(Cardinal ms);
// Handles the messages and work posted so far.
void ProcessPendingMessages();
// The window system tells the program that the desktop's theme changed, as when the user picks
// another one; the windows hear of it once the posted work is handled.
void ChangeDesktopTheme();

// Answers modal forms and message boxes for as long as it lives. Answers are used in the order they
// were queued; a modal form or message box with no answer left makes ShowModal / MessageBox raise
// EInvalidOperation, so a test never hangs on a dialog it did not expect.
class TUiScript {
public:
    struct TMessageBoxCall {
        AnsiString Text;
        AnsiString Caption;
        UINT Flags = 0;
    };

    TUiScript();
    ~TUiScript();
    TUiScript(const TUiScript&) = delete;
    TUiScript& operator=(const TUiScript&) = delete;

    // The next modal form gets this modal result as soon as its modal loop starts.
    void AnswerModal(TModalResult result);
    // The next modal form is handed to action when its modal loop starts (it may set ModalResult, start
    // timers and advance the clock, press keys ...).
    void OnModal(std::function<void(TCustomForm* form)> action);
    // The next message box returns this IDxxx answer.
    void AnswerMessageBox(int answer);
    void OnMessageBox(std::function<int(const TMessageBoxCall& call)> action);

    const std::vector<TMessageBoxCall>& MessageBoxes() const { return FMessageBoxes; }
    const std::vector<TCustomForm*>& ModalForms() const { return FModalForms; }
    int PendingModalAnswers() const { return static_cast<int>(FModalAnswers.size()); }

private:
    std::deque<std::function<void(TCustomForm*)>> FModalAnswers;
    std::deque<std::function<int(const TMessageBoxCall&)>> FMessageBoxAnswers;
    std::vector<TMessageBoxCall> FMessageBoxes;
    std::vector<TCustomForm*> FModalForms;
};
