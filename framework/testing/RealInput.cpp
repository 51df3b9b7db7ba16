// Real input for tests: Xvfb started with -displayfd, events through the X test extension.
#include "framework/testing/RealInput.h"

#include "framework/controls/qt/WindowBackend.h"
#include "framework/testing/RealInputX11.h"
#include "framework/testing/TestKit.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

// --- the virtual screen ---

bool TVirtualScreen::Available()
{
    // An unset PATH becomes an empty list, so the answer is false. Empty entries are skipped, and
    // a file named Xvfb counts only when this process may execute it.
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((std::filesystem::path(dir) / "Xvfb").c_str(), X_OK) == 0)
            return true;
    return false;
}

// Starts the server as a child process and blocks until it reports its display number through a
// pipe. The object is complete only once that number has arrived, so Display() can be used as soon
// as the constructor returns.
TVirtualScreen::TVirtualScreen(int width, int height)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw EInvalidOperation("Cannot start Xvfb: no pipe");
    // Width, height and colour depth in the form -screen takes: the default size gives
    // "1024x768x24".
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The child gets the number of the pipe's write end as text. A descriptor made by pipe() stays
    // open across execvp, so the same number is valid inside the server.
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw EInvalidOperation("Cannot start Xvfb: no process");
    }
    if (pid == 0) {
        // The server ends with the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        // With -displayfd the server picks a free display itself and writes its number to the
        // pipe, so parallel tests do not have to agree on one. With -noreset it keeps its state
        // when the last client disconnects, for instance between two programs of one test.
        const char* args[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", "96",
                              "-nolisten", "tcp", "-noreset", nullptr};
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execvp("Xvfb", const_cast<char* const*>(args));
        ::_exit(127);
    }
    // The parent's copy of the write end has to be closed before reading. Otherwise the pipe would
    // never report its end, and a child that exits early (127 when execvp fails) would be noticed
    // only after the full 20 seconds.
    FPid = pid;
    ::close(fds[1]);
    std::string text;
    QElapsedTimer clock;
    clock.start();
    // The number may arrive in pieces, so only the newline marks it as whole. Polling in slices of
    // 200 ms lets the 20 second limit be checked even when nothing is written.
    while (text.find('\n') == std::string::npos && clock.elapsed() < 20000) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char buffer[32];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // Zero means that no process holds the write end any more, so no number can follow.
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // The destructor does not run for an object whose constructor throws, so the child is ended
    // and reaped here.
    if (text.find('\n') == std::string::npos) {
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
        throw EInvalidOperation("Xvfb did not start");
    }
    // The text "7\n" gives the display name ":7".
    FDisplay = ":" + text.substr(0, text.find('\n'));
}

TVirtualScreen::~TVirtualScreen()
{
    if (FPid > 0) {
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
    }
}

// --- child programs ---

TChildProgram::TChildProgram(const AnsiString& path, const std::vector<AnsiString>& arguments,
                             const std::vector<std::pair<AnsiString, AnsiString>>& environment)
{
    // The list holds pointers into path and arguments, which both outlive the fork and the exec.
    // By convention the first entry is the program's own path, and execv needs the null pointer at
    // the end.
    std::vector<const char*> argv{path.c_str()};
    for (const AnsiString& each : arguments)
        argv.push_back(each.c_str());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw EInvalidOperation("Cannot start " + path);
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The child starts with a copy of this process's environment. The last argument, 1, makes
        // a given value replace an inherited one, such as DISPLAY.
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(path.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    // Only a failed fork is reported by an exception. A path that execv cannot run shows up later,
    // as exit code 127 from WaitForExit.
    FPid = pid;
}

TChildProgram::~TChildProgram()
{
    // Running() also collects a program that has already ended, so the signal is sent only when
    // the child was still there at that check.
    if (Running()) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
}

// Looks without blocking, and keeps the exit status when the child has ended. The system hands out
// that status only once, so it is stored in FStatus, where -1 means not collected yet, and later
// calls answer from there.
bool TChildProgram::Running()
{
    if (FStatus >= 0 || FPid <= 0)
        return false;
    int status = 0;
    if (::waitpid(FPid, &status, WNOHANG) == FPid) {
        // A program that returns 3 gives 3; one ended by SIGKILL (9) gives 128 + 9 = 137.
        FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return false;
    }
    return true;
}

// Asks Running() every 10 ms. A timeout of 0 still looks once, and exitCode is left untouched when
// the time runs out.
bool TChildProgram::WaitForExit(Cardinal timeoutMs, int& exitCode)
{
    QElapsedTimer clock;
    clock.start();
    while (Running()) {
        if (clock.elapsed() >= static_cast<qint64>(timeoutMs))
            return false;
        QThread::msleep(10);
    }
    exitCode = FStatus;
    return FStatus >= 0;
}

// --- input ---

struct TRealInput::TImpl {
    void* Link = nullptr;
};

TRealInput::TRealInput(const AnsiString& display) : FImpl(std::make_unique<TImpl>())
{
    std::string error;
    FImpl->Link = XInputLink::Open(display, error);
    if (!FImpl->Link)
        throw EInvalidOperation(error);
}

TRealInput::~TRealInput() { XInputLink::Close(FImpl->Link); }

namespace {

// The X numbering of the pointer buttons: 1 left, 2 middle, 3 right. Any other value of button
// counts as left.
unsigned int ButtonNumber(TMouseButton button) { return button == mbRight ? 3 : button == mbMiddle ? 2 : 1; }

// Returns 0 for a key without an entry, which Key() turns into an exception. Virtual-key codes of
// letters and digits are their ASCII codes, so an offset is enough: 'C' becomes KsLetterA + 2.
unsigned long VirtualKeyToKeySym(Word key)
{
    using namespace XInputLink;
    if (key >= 'A' && key <= 'Z')
        return KsLetterA + (key - 'A');
    if (key >= '0' && key <= '9')
        return KsDigit0 + (key - '0');
    if (key >= VK_F1 && key <= VK_F12)
        return KsF1 + (key - VK_F1);
    switch (key) {
    case VK_BACK: return KsBackSpace;
    case VK_TAB: return KsTab;
    case VK_RETURN: return KsReturn;
    case VK_SHIFT: return KsShiftL;
    case VK_CONTROL: return KsControlL;
    case VK_MENU: return KsAltL;
    case VK_ESCAPE: return KsEscape;
    case VK_SPACE: return KsSpace;
    case VK_PRIOR: return KsPrior;
    case VK_NEXT: return KsNext;
    case VK_END: return KsEnd;
    case VK_HOME: return KsHome;
    case VK_LEFT: return KsLeft;
    case VK_UP: return KsUp;
    case VK_RIGHT: return KsRight;
    case VK_DOWN: return KsDown;
    case VK_INSERT: return KsInsert;
    case VK_DELETE: return KsDelete;
    case VK_ADD: return KsKeypadAdd;
    case VK_SUBTRACT: return KsKeypadSubtract;
    case VK_CAPITAL: return KsCapsLock;
    default: return 0;
    }
}

}  // namespace

void TRealInput::MoveTo(TPoint screen) { XInputLink::Motion(FImpl->Link, screen.X, screen.Y); }

void TRealInput::MoveBy(int dx, int dy)
{
    // The longer axis decides the number of steps, rounded up: 25, -7 gives max(3, 1) = 3 steps. A
    // move of 0, 0 gives no steps and sends nothing.
    const int steps = std::max((std::abs(dx) + 9) / 10, (std::abs(dy) + 9) / 10);
    int doneX = 0, doneY = 0;
    for (int i = 1; i <= steps; ++i) {
        // Each target is computed from the whole distance, and only the difference to the last
        // target is sent, so rounding does not add up. For dx = 25 in 3 steps the targets are 8,
        // 16 and 25, sent as 8, 8 and 9.
        const int toX = dx * i / steps, toY = dy * i / steps;
        XInputLink::RelativeMotion(FImpl->Link, toX - doneX, toY - doneY);
        doneX = toX;
        doneY = toY;
        // Each step is handled before the next: a program that moves the pointer on a step moves
        // where the next one starts, as it would under a person's hand.
        WaitUntilHandled();
    }
}

TPoint TRealInput::PointerPosition()
{
    int x = 0, y = 0;
    XInputLink::PointerPosition(FImpl->Link, x, y);
    return {x, y};
}

TCursorImage TRealInput::PointerImage()
{
    TCursorImage image;
    std::vector<unsigned int> argb;
    int hotX = 0, hotY = 0;
    if (!XInputLink::PointerImage(FImpl->Link, image.Width, image.Height, hotX, hotY, argb))
        throw EInvalidOperation("The display does not tell the pointer's picture");
    image.HotSpot = {hotX, hotY};
    image.Argb.assign(argb.begin(), argb.end());
    return image;
}

bool ShowsCursorPicture(const TCursorImage& shown, HCURSOR cursor)
{
    TCursorImage expected;
    if (!GetCursorImage(cursor, expected))
        return false;
    if (shown.Width != expected.Width || shown.Height != expected.Height || shown.HotSpot.X != expected.HotSpot.X ||
        shown.HotSpot.Y != expected.HotSpot.Y || shown.Argb.size() != expected.Argb.size())
        return false;
    for (size_t i = 0; i < expected.Argb.size(); ++i) {
        // The opacity byte must match exactly, but the colour counts only where the pixel is not
        // fully transparent: 0x00FFFFFF equals 0x00000000, while 0xFF000001 differs from
        // 0xFF000000.
        const DWORD want = expected.Argb[i], got = shown.Argb[i];
        if ((want >> 24) != (got >> 24) || ((want >> 24) != 0 && (want & 0xFFFFFF) != (got & 0xFFFFFF)))
            return false;
    }
    return true;
}

void TRealInput::Press(TMouseButton button) { XInputLink::Button(FImpl->Link, ButtonNumber(button), true); }

void TRealInput::Release(TMouseButton button) { XInputLink::Button(FImpl->Link, ButtonNumber(button), false); }

// On return the display has handled the click, but this process may not have seen it yet;
// WaitUntilHandled() covers that part.
void TRealInput::Click(TPoint screen, TMouseButton button)
{
    MoveTo(screen);
    Press(button);
    Release(button);
    Sync();
}

void TRealInput::Drag(TPoint from, TPoint to, TMouseButton button)
{
    MoveTo(from);
    Press(button);
    // The steps in between give the program a series of moves with the button held, instead of one
    // jump. From 0 to 100 they are 12, 25, 37, 50, 62, 75, 87 and 100, so the last one lands
    // exactly on the end point before the release.
    constexpr int Steps = 8;
    for (int i = 1; i <= Steps; ++i)
        MoveTo({from.X + (to.X - from.X) * i / Steps, from.Y + (to.Y - from.Y) * i / Steps});
    Release(button);
    Sync();
}

// The sign picks the button and Turn() uses only the size of the count, so 0 notches just moves
// the pointer.
void TRealInput::Wheel(TPoint screen, int notches) { Turn(screen, notches > 0 ? 4 : 5, notches); }

void TRealInput::WheelSideways(TPoint screen, int notches) { Turn(screen, notches > 0 ? 7 : 6, notches); }

void TRealInput::Turn(TPoint screen, unsigned int button, int notches)
{
    // Button events carry no position of their own here: they go to whatever lies under the
    // pointer, so it has to be moved first.
    MoveTo(screen);
    for (int i = 0; i < std::abs(notches); ++i) {
        XInputLink::Button(FImpl->Link, button, true);
        XInputLink::Button(FImpl->Link, button, false);
    }
    Sync();
}

void TRealInput::Key(Word virtualKey, TShiftState shift)
{
    // The lookup comes before any key goes down, so an unknown key throws without leaving a
    // modifier held on the display.
    const unsigned long sym = VirtualKeyToKeySym(virtualKey);
    if (sym == 0)
        throw EInvalidOperation("No X key for virtual key " + std::to_string(virtualKey));
    std::vector<unsigned long> held;
    if (shift.Contains(ssCtrl))
        held.push_back(XInputLink::KsControlL);
    if (shift.Contains(ssAlt))
        held.push_back(XInputLink::KsAltL);
    if (shift.Contains(ssShift))
        held.push_back(XInputLink::KsShiftL);
    for (unsigned long each : held)
        XInputLink::Key(FImpl->Link, each, true);
    XInputLink::Key(FImpl->Link, sym, true);
    XInputLink::Key(FImpl->Link, sym, false);
    // The modifiers come up in reverse order, as nested holds do. Ctrl+Shift+A is sent as Ctrl
    // down, Shift down, A down, A up, Shift up, Ctrl up.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XInputLink::Key(FImpl->Link, *it, false);
    Sync();
}

void TRealInput::TypeCharacter(WideChar c)
{
    // Latin-1 characters are their own key symbols; every other one is its code point with bit 24 set.
    const unsigned long sym = c < 0x100 ? c : 0x01000000ul | c;
    // This has to come before the question about Shift and the key press, because the character
    // may have had no key until now.
    if (!XInputLink::MapKeySym(FImpl->Link, sym))
        throw EInvalidOperation("No free X key for character " + std::to_string(c));
    // A character on the upper level of its key (a '"', an 'A') is typed with Shift, as a person does.
    const bool shift = XInputLink::KeySymNeedsShift(FImpl->Link, sym);
    if (shift)
        XInputLink::Key(FImpl->Link, XInputLink::KsShiftL, true);
    XInputLink::Key(FImpl->Link, sym, true);
    XInputLink::Key(FImpl->Link, sym, false);
    if (shift)
        XInputLink::Key(FImpl->Link, XInputLink::KsShiftL, false);
    Sync();
}

// The display keeps the keys down until they are released, so a call with down needs a matching
// one without it, for the same modifiers. Otherwise later clicks and keys arrive modified.
void TRealInput::HoldModifiers(TShiftState shift, bool down)
{
    if (shift.Contains(ssCtrl))
        XInputLink::Key(FImpl->Link, XInputLink::KsControlL, down);
    if (shift.Contains(ssAlt))
        XInputLink::Key(FImpl->Link, XInputLink::KsAltL, down);
    if (shift.Contains(ssShift))
        XInputLink::Key(FImpl->Link, XInputLink::KsShiftL, down);
    Sync();
}

unsigned long TRealInput::WindowTitled(const AnsiString& title)
{
    // When several windows share the title, the first in the order of Windows() is returned.
    for (const TScreenWindow& window : Windows())
        if (window.Title == title)
            return window.Id;
    return 0;
}

std::vector<TScreenWindow> TRealInput::Windows()
{
    std::vector<TScreenWindow> windows;
    for (const XInputLink::TWindowInfo& each : XInputLink::MappedTopLevels(FImpl->Link))
        windows.push_back({each.Id, each.Title, Bounds(each.X, each.Y, each.Width, each.Height)});
    return windows;
}

void TRealInput::RequestClose(unsigned long window) { XInputLink::RequestClose(FImpl->Link, window); }

void TRealInput::Iconify(unsigned long window) { XInputLink::SetIconic(FImpl->Link, window, true); }

void TRealInput::Deiconify(unsigned long window) { XInputLink::SetIconic(FImpl->Link, window, false); }

void TRealInput::ResizeWindow(unsigned long window, int width, int height)
{
    XInputLink::ResizeWindow(FImpl->Link, window, width, height);
}

unsigned long TRealInput::FocusedWindow() { return XInputLink::FocusedTopLevel(FImpl->Link); }

bool TRealInput::CardinalProperty(unsigned long window, const AnsiString& name, unsigned long& value)
{
    return XInputLink::CardinalProperty(FImpl->Link, window, name, value);
}

void TRealInput::Sync() { XInputLink::Sync(FImpl->Link); }

namespace {

// Counts the changes of the mark property on this process's windows as the toolkit reads them from
// the display, in the order the display sent them: behind every input event sent before the mark.
class TInputMarkFilter : public QAbstractNativeEventFilter {
public:
    // Zero, which X uses for no atom, until WaitUntilHandled() sets it, so no change is counted
    // before then.
    std::atomic<unsigned long> Atom{0};
    std::atomic<unsigned long> Seen{0};

    // Returns false in every case: the filter only watches, and the toolkit still gets each event.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only tells that another client sent the event, so it is masked off before
        // the type is compared.
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        // Deleting the property raises the same event type, so only a newly written value counts
        // as a mark.
        if (change->atom == Atom.load() && change->state == XCB_PROPERTY_NEW_VALUE)
            ++Seen;
        return false;
    }
};

TInputMarkFilter& InputMarkFilter()
{
    // Installed once and kept for the life of the process: the application holds a pointer to it.
    static TInputMarkFilter* filter = [] {
        auto* made = new TInputMarkFilter;
        QCoreApplication::instance()->installNativeEventFilter(made);
        return made;
    }();
    return *filter;
}

}  // namespace

bool TRealInput::WaitUntilHandled(Cardinal timeoutMs)
{
    XInputLink::Sync(FImpl->Link);
    // Any window of this process will do, since the display sends it all its events in one stream; one
    // on the screen is surely watched for property changes.
    unsigned long window = 0;
    // Takes a visible window when there is one, or else the first that has a handle. The handle is
    // tested first because winId() would create a native window where none exists yet.
    for (QWindow* each : QGuiApplication::topLevelWindows())
        if (each->handle() && (window == 0 || each->isVisible())) {
            window = static_cast<unsigned long>(each->winId());
            if (each->isVisible())
                break;
        }
    if (window == 0 || !QCoreApplication::instance())
        return false;
    TInputMarkFilter& filter = InputMarkFilter();
    // The atom has to be in the filter before the property is written, or the filter could not
    // recognise the change.
    filter.Atom = XInputLink::AtomOf(FImpl->Link, "_VAPORDECK_INPUT_MARK");
    // The count is also read before the mark is sent. The wait looks for a rise of this count, not
    // for the value stored in the property.
    const unsigned long before = filter.Seen.load();
    XInputLink::SetCardinalProperty(FImpl->Link, window, filter.Atom.load(), before + 1);
    if (!WaitUntil([&] { return filter.Seen.load() > before; }, timeoutMs))
        return false;
    // The toolkit has read every event before the mark; what it queued and what the controls posted
    // while handling them is delivered now.
    ProcessPendingMessages();
    // Toolkit events run between two passes over the messages: the first pass empties what is
    // already posted, and the second delivers what these events post in turn.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ProcessPendingMessages();
    return true;
}

// --- positions and waiting ---

TPoint ScreenPointOf(TControl* control, TPoint client)
{
    // A control without a window of its own is placed relative to its parent, so its Left and Top
    // are added until a windowed control is reached. Point 3, 4 in a label at 10, 20 becomes 13,
    // 24 in the parent.
    TControl* windowed = control;
    while (windowed && !dynamic_cast<TWinControl*>(windowed)) {
        client = {client.X + windowed->GetLeft(), client.Y + windowed->GetTop()};
        windowed = windowed->GetParent();
    }
    auto* window = dynamic_cast<TWinControl*>(windowed);
    if (!window || !window->HandleAllocated() || !window->Backend() || !window->Backend()->Widget())
        throw EInvalidOperation("The control has no window on the screen");
    // The widget's origin is the outer corner of the control, while client points count from
    // inside its border. With insets of 2 on the left and top, 13, 24 becomes 15, 26 before it is
    // mapped to the screen.
    const TRect insets = window->GetNonClientInsets();
    const QPoint global =
        window->Backend()->Widget()->mapToGlobal(QPoint(client.X + insets.Left, client.Y + insets.Top));
    return {global.x(), global.y()};
}

bool WaitUntil(const std::function<bool()>& condition, Cardinal timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Events are processed before each look at the condition, and the time is checked after it, so
    // even a timeout of 0 gives the condition one chance.
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition())
            return true;
        if (clock.elapsed() >= static_cast<qint64>(timeoutMs))
            return false;
        // The X server answers from another process: give it a moment instead of spinning.
        QThread::msleep(5);
    }
}

bool WaitUntilExposed(TControl* control, Cardinal timeoutMs)
{
    // Only a windowed control with a backend widget can be waited for; for anything else the
    // answer is false at once, without running the event loop.
    auto* window = dynamic_cast<TWinControl*>(control);
    if (!window || !window->Backend() || !window->Backend()->Widget())
        return false;
    QWidget* top = window->Backend()->Widget()->window();
    // The native window may be created only while the loop runs, so its handle is fetched anew at
    // each check.
    return WaitUntil([top] { return top->windowHandle() && top->windowHandle()->isExposed(); }, timeoutMs);
}

std::vector<TNativeMenuEntry> OpenNativeMenuEntries()
{
    std::vector<QMenu*> menus;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            menus.push_back(menu);
    // A sub-menu opens beside its parent: it is the one whose parent menu is open too.
    std::stable_sort(menus.begin(), menus.end(), [&](QMenu* a, QMenu* b) {
        // Menu a sorts before b when it is found among b's ancestors, at whatever depth. Menus
        // that are not related keep the order in which the toolkit lists them, because the sort is
        // stable.
        for (QObject* up = b->parent(); up; up = up->parent())
            if (up == a)
                return true;
        return false;
    });
    std::vector<TNativeMenuEntry> entries;
    for (QMenu* menu : menus)
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            // The geometry is relative to the menu, so its corner is mapped to the screen and a
            // click can be aimed at the entry.
            const QRect local = menu->actionGeometry(action);
            const QPoint topLeft = menu->mapToGlobal(local.topLeft());
            const QString text = action->text();
            entries.push_back({WideString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())),
                               Bounds(topLeft.x(), topLeft.y(), local.width(), local.height())});
        }
    return entries;
}

// "xcb" is the name of Qt's X11 platform plugin. Under another one, such as "offscreen", events
// sent to an X display would not reach the windows.
bool RealScreenPresent() { return QGuiApplication::platformName() == "xcb"; }
