// The test kit: rendering through the controls' own paint path, input through the same routing the
// native windows use, the test clock and the dialog script.
#include "framework/testing/TestKit.h"

#include "framework/controls/qt/StdBackends.h"
#include "framework/controls/qt/WindowBackend.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/graphics/qt/CanvasBackend.h"
#include "framework/system/EventLoop.h"
#include "framework/system/TestClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

// Lets a test draw controls, feed them input, move the clock and answer dialogs from inside its
// own process. Rendering paints a control into a bitmap, while the two grabs read pixels off the
// screen and so run the event loop first. WindowPoint turns a control and a point into a window
// and a point in it, KeyTarget picks the window for a key, and TWinControl's RouteMouse and
// RouteKey take the message on. A TUiScript holds the dialog hooks while it lives; its answers
// must be queued before the dialog opens and are used in order.
std::unique_ptr<TBitmap> RenderToImage(TControl* control)
{
    auto image = std::make_unique<TBitmap>();
    image->SetPixelFormat(pf32bit);
    image->SetSize(std::max(1, control->GetWidth()), std::max(1, control->GetHeight()));
    TCanvas* canvas = image->GetCanvas();
    if (auto* window = dynamic_cast<TWinControl*>(control)) {
        window->PaintTo(canvas->GetHandle(), 0, 0);
        return image;
    }
    // A control without a window may leave parts of its area unpainted, so the parent's colour
    // goes down first.
    const TColor background = control->GetParent() ? control->GetParent()->GetColor() : clBtnFace;
    canvas->GetBrush()->SetColor(background);
    canvas->FillRect(Rect(0, 0, control->GetWidth(), control->GetHeight()));
    const HDC dc = canvas->GetHandle();
    const int saved = SaveDC(dc);
    // The clip keeps the control's drawing inside its own bounds; RestoreDC lifts it again, so
    // whoever draws on the returned bitmap later is not held to it.
    IntersectClipRect(dc, 0, 0, control->GetWidth(), control->GetHeight());
    try {
        // The DC travels in the WPARAM, which makes the control draw on the bitmap.
        control->Perform(WM_PAINT, static_cast<WPARAM>(dc), 0);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
    return image;
}

void RenderToPng(TControl* control, const AnsiString& fileName)
{
    std::unique_ptr<TBitmap> image = RenderToImage(control);
    SaveToPng(image.get(), fileName);
}

std::unique_ptr<TBitmap> LoadPicture(const AnsiString& fileName)
{
    QImage picture;
    if (!picture.load(QString::fromUtf8(fileName.c_str())))
        throw EFOpenError(Format("Cannot open file \"%s\"", {fileName}));
    auto image = std::make_unique<TBitmap>();
    // One fixed format, so ImageToBitmap gets the same pixel layout whatever the file held.
    ImageToBitmap(picture.convertToFormat(QImage::Format_ARGB32), *image);
    return image;
}

void SaveToPng(TBitmap* image, const AnsiString& fileName)
{
    const QImage picture = BitmapToImage(*image);
    if (!picture.save(QString::fromUtf8(fileName.c_str()), "PNG"))
        throw EFCreateError(Format("Cannot create file \"%s\"", {fileName}));
}

TColor PixelOf(TBitmap* image, int x, int y) { return image->GetCanvas()->GetPixels(x, y); }

std::unique_ptr<TBitmap> ColourStrip(std::initializer_list<TColor> colours, int size)
{
    auto strip = std::make_unique<TBitmap>();
    // Three colours at size 16 make a strip of 48 by 16, with the second colour in columns 16 to
    // 31.
    strip->SetSize(size * static_cast<int>(colours.size()), size);
    int left = 0;
    for (TColor colour : colours) {
        strip->GetCanvas()->GetBrush()->SetColor(colour);
        strip->GetCanvas()->FillRect(Rect(left, 0, left + size, size));
        left += size;
    }
    return strip;
}

std::unique_ptr<TBitmap> GrabFromScreen(TWinControl* window, Cardinal timeoutMs)
{
    if (!window || !window->GetVisible() || !window->HandleAllocated() || !window->Backend())
        throw EInvalidOperation("The window is not shown");
    QWidget* widget = window->Backend()->Widget();
    QElapsedTimer clock;
    clock.start();
    auto exposed = [widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); };
    // A timeout of 0 does not wait at all. The state is asked for again after the loop, as the
    // window may have come up in the last round.
    while (!exposed() && clock.elapsed() < static_cast<qint64>(timeoutMs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    if (!exposed())
        throw EInvalidOperation("The window was not exposed in time");
    // The first paint follows the expose event; a short quiet spell lets it and the flush reach the screen.
    widget->repaint();
    // Twenty rounds with 10 ms of sleep in each take at least 200 ms, even when no events arrive.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    QScreen* screen = widget->screen();
    if (!screen)
        throw EInvalidOperation("The window is on no screen");
    // The pixels are read off the screen, so a window lying over this one shows in the picture.
    const QPixmap shot = screen->grabWindow(widget->winId());
    auto image = std::make_unique<TBitmap>();
    ImageToBitmap(shot.toImage().convertToFormat(QImage::Format_ARGB32), *image);
    return image;
}

std::unique_ptr<TBitmap> GrabScreenArea(const TRect& screenRect)
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw EInvalidOperation("There is no screen");
    // Window 0 stands for the whole screen, and the rectangle picks the part to take from it.
    const QPixmap shot = screen->grabWindow(0, screenRect.Left, screenRect.Top, screenRect.Width(), screenRect.Height());
    auto image = std::make_unique<TBitmap>();
    ImageToBitmap(shot.toImage().convertToFormat(QImage::Format_ARGB32), *image);
    return image;
}

namespace {

struct TMouseTarget {
    TWinControl* Window;
    TPoint Point;
};

// A control without a window is reached through its parent: the point 3, 4 in a control at Left
// 20, Top 10 becomes 23, 14 in the parent.
TMouseTarget WindowPoint(TControl* control, int x, int y)
{
    if (auto* window = dynamic_cast<TWinControl*>(control))
        return {window, {x, y}};
    TWinControl* parent = control->GetParent();
    if (!parent)
        throw EInvalidOperation(Format("Control '%s' has no parent window", {control->GetName()}));
    return {parent, {x + control->GetLeft(), y + control->GetTop()}};
}

Cardinal ButtonMessage(TMouseButton button, bool down, bool doubleClick = false)
{
    // doubleClick outranks down, because the second press of a double click arrives as a message
    // of its own in place of the plain press.
    switch (button) {
    case mbRight: return doubleClick ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case mbMiddle: return doubleClick ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return doubleClick ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    }
}

// An explicit target wins, then the window with the focus, then the active form. The result is
// never null: with none of the three it throws.
TWinControl* KeyTarget(TWinControl* target)
{
    if (target)
        return target;
    if (TWinControl* focused = ControlsInternal::FocusedWindow())
        return focused;
    if (Screen->GetActiveForm())
        return Screen->GetActiveForm();
    throw EInvalidOperation("No window has the keyboard focus");
}

// The character a key makes on a US layout, 0 for none.
WideChar KeyCharacter(Word key, TShiftState shift)
{
    const bool upper = shift.Contains(ssShift);
    // Ctrl is looked at before Shift, so Ctrl+A gives 1 and Ctrl+Z gives 26 with or without Shift;
    // Ctrl with any other key gives no character.
    if (shift.Contains(ssCtrl)) {
        if (key >= 'A' && key <= 'Z')
            return static_cast<WideChar>(key - 'A' + 1);
        return 0;
    }
    // A letter's virtual key is the code of its capital, so 65 stays 'A' with Shift and becomes
    // 97, 'a', without. Caps Lock plays no part.
    if (key >= 'A' && key <= 'Z')
        return static_cast<WideChar>(upper ? key : key + 32);
    // A digit with Shift passes this test by and ends in the switch's default, so SendKeyTo sends
    // no WM_CHAR for it.
    if (key >= '0' && key <= '9' && !upper)
        return static_cast<WideChar>(key);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return static_cast<WideChar>('0' + key - VK_NUMPAD0);
    switch (key) {
    case VK_RETURN: return u'\r';
    case VK_BACK: return u'\b';
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 0x1B;
    case VK_SPACE: return u' ';
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_MULTIPLY: return u'*';
    case VK_DIVIDE: return u'/';
    case VK_DECIMAL: return u'.';
    default: return 0;
    }
}

}  // namespace

void SendMouseDown(TControl* control, int x, int y, TMouseButton button, TShiftState shift)
{
    const TMouseTarget target = WindowPoint(control, x, y);
    TWinControl::RouteMouse(target.Window, ButtonMessage(button, true), target.Point, shift);
}

void SendMouseUp(TControl* control, int x, int y, TMouseButton button, TShiftState shift)
{
    const TMouseTarget target = WindowPoint(control, x, y);
    TWinControl::RouteMouse(target.Window, ButtonMessage(button, false), target.Point, shift);
}

void SendMouseMove(TControl* control, int x, int y, TShiftState shift)
{
    const TMouseTarget target = WindowPoint(control, x, y);
    TWinControl::RouteMouse(target.Window, WM_MOUSEMOVE, target.Point, shift);
}

void SendClick(TControl* control, int x, int y, TMouseButton button, TShiftState shift)
{
    // Each step works out the window point anew: if the press makes the control move, the release
    // still lands on the same spot of the control. The control has to outlive its own press
    // handler.
    SendMouseMove(control, x, y, shift);
    SendMouseDown(control, x, y, button, shift);
    SendMouseUp(control, x, y, button, shift);
}

void SendDblClick(TControl* control, int x, int y, TShiftState shift)
{
    // The full sequence is press, release, double-click press, release. The target below is taken
    // after the first click, so it allows for a control which that click moved.
    SendClick(control, x, y, mbLeft, shift);
    const TMouseTarget target = WindowPoint(control, x, y);
    TWinControl::RouteMouse(target.Window, WM_LBUTTONDBLCLK, target.Point, shift);
    TWinControl::RouteMouse(target.Window, WM_LBUTTONUP, target.Point, shift);
}

void SendMouseWheel(TControl* control, int x, int y, int wheelDelta, TShiftState shift)
{
    const TMouseTarget target = WindowPoint(control, x, y);
    // The point is in the window's own coordinates, as for the other mouse messages here. By the
    // WM_MOUSEWHEEL convention one notch is 120, positive when turned away from the user.
    TWinControl::RouteMouse(target.Window, WM_MOUSEWHEEL, target.Point, shift, wheelDelta);
}

void SendKeyTo(TWinControl* target, Word virtualKey, TShiftState shift)
{
    target = KeyTarget(target);
    // A consumed key press yields no character, but the release below is sent in either case.
    const bool consumed = TWinControl::RouteKey(target, WM_KEYDOWN, virtualKey, shift);
    // The key may have moved the focus (Tab): its character goes where the focus is now.
    if (!consumed)
        if (const WideChar ch = KeyCharacter(virtualKey, shift))
            TWinControl::RouteKey(KeyTarget(nullptr), WM_CHAR, ch, shift);
    // The target given by the caller gets the press only; the release goes to whatever has the
    // focus by now.
    TWinControl::RouteKey(KeyTarget(nullptr), WM_KEYUP, virtualKey, shift);
}

void SendKey(Word virtualKey, TShiftState shift) { SendKeyTo(nullptr, virtualKey, shift); }

void TypeText(const WideString& text, TWinControl* target)
{
    // Only WM_CHAR is sent, so handlers for key presses and releases do not run. Without a target
    // the focus is looked up for each character, and text follows a focus that moves halfway.
    for (WideChar ch : text)
        TWinControl::RouteKey(KeyTarget(target), WM_CHAR, ch, TShiftState{});
}

void TypeText(const AnsiString& text, TWinControl* target) { TypeText(AnsiToWide(text), target); }

void AdvanceClock(Cardinal ms)
{
    TTestClock* clock = TTestClock::Installed();
    if (!clock)
        throw EInvalidOperation("No test clock is installed");
    // The clock moves first and the messages run after it, so what the new time has made due gets
    // its turn before the test goes on.
    clock->Advance(ms);
    ProcessPendingMessages();
}

void ProcessPendingMessages()
{
    RunPostedWork();
    ProcessMessages();
    // Handling messages may post more work, and this second pass picks it up. It is a single
    // round, not a loop until nothing is left.
    RunPostedWork();
}

void ChangeDesktopTheme()
{
    // Told to the application only: the widgets' own reaction (polishing again) is the toolkit's.
    QEvent change(QEvent::ThemeChange);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

// --- TUiScript ---

TUiScript::TUiScript()
{
    // Both hooks keep this pointer, so they must not outlive the script; the destructor takes them
    // out.
    SetModalHook([this](TCustomForm* form) {
        // Recorded before an answer is looked for, so the form is on the list even when the call
        // throws.
        FModalForms.push_back(form);
        if (FModalAnswers.empty())
            throw EInvalidOperation(Format("No answer is scripted for the modal form '%s'", {form->GetName()}));
        auto answer = std::move(FModalAnswers.front());
        // Off the queue before it runs: an answer that opens another modal form enters this hook
        // again and has to find the next answer there, not itself.
        FModalAnswers.pop_front();
        answer(form);
    });
    SetMessageBoxHook([this](const AnsiString& text, const AnsiString& caption, UINT flags) {
        FMessageBoxes.push_back({text, caption, flags});
        if (FMessageBoxAnswers.empty())
            throw EInvalidOperation(Format("No answer is scripted for the message box \"%s\"", {text}));
        auto answer = std::move(FMessageBoxAnswers.front());
        FMessageBoxAnswers.pop_front();
        return answer(FMessageBoxes.back());
    });
}

TUiScript::~TUiScript()
{
    // The hooks are cleared, not set back to earlier ones, so two scripts cannot be nested.
    SetModalHook(nullptr);
    SetMessageBoxHook(nullptr);
}

void TUiScript::AnswerModal(TModalResult result)
{
    FModalAnswers.push_back([result](TCustomForm* form) { form->SetModalResult(result); });
}

void TUiScript::OnModal(std::function<void(TCustomForm* form)> action) { FModalAnswers.push_back(std::move(action)); }

void TUiScript::AnswerMessageBox(int answer)
{
    // Message boxes have a queue apart from the modal forms, so the order counts only among the
    // message boxes.
    FMessageBoxAnswers.push_back([answer](const TMessageBoxCall&) { return answer; });
}

void TUiScript::OnMessageBox(std::function<int(const TMessageBoxCall& call)> action)
{
    FMessageBoxAnswers.push_back(std::move(action));
}

bool ShownEditOf(TTextEditControl* edit, TShownEdit& shown)
{
    TNativeView* view = edit ? edit->NativeView() : nullptr;
    // The text is fetched only once the selection is known; on false shown.Text keeps what it had.
    if (!view || !view->ShownSelection(shown.Anchor, shown.Caret))
        return false;
    shown.Text = view->ShownText();
    return true;
}

int ShownCharAt(TTextEditControl* edit, TPoint screen)
{
    TNativeView* view = edit ? edit->NativeView() : nullptr;
    if (!view || !edit->Backend() || !edit->Backend()->Widget())
        return -1;
    // With the widget's corner at 100, 50 on the screen, the screen point 110, 58 becomes 10, 8 in
    // the widget.
    const QPoint inWidget = edit->Backend()->Widget()->mapFromGlobal(QPoint(screen.X, screen.Y));
    return view->CharFromPos({inWidget.x(), inWidget.y()});
}
