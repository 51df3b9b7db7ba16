// Xlib and the X test extension for the real-input kit.
#include "framework/testing/RealInputX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>

namespace XInputLink {

namespace {
::Display* X(void* link) { return static_cast<::Display*>(link); }

// Windows come and go while the kit looks at them (another process owns them): a request about a window
// that is gone fails, and that failure is no reason to end the test (Xlib's own handler exits).
int IgnoreErrors(::Display*, XErrorEvent*) { return 0; }
}  // namespace

// The pointer handed back is the Display itself, which the other functions here cast back with
// X(); it serves until Close. On failure nothing stays open and error is filled; on success error
// is left as it was.
void* Open(const std::string& display, std::string& error)
{
    // The handler holds for the whole process, not for one display, and replaces whichever was set
    // before.
    XSetErrorHandler(IgnoreErrors);
    ::Display* x = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!x) {
        error = "Cannot open the X display " + display;
        return nullptr;
    }
    int event, base, major, minor;
    // The call demands the four outputs, but only its answer counts: Motion, Button and Key all
    // send their events through this extension.
    if (!XTestQueryExtension(x, &event, &base, &major, &minor)) {
        XCloseDisplay(x);
        error = "The X display has no test extension";
        return nullptr;
    }
    return x;
}

void Close(void* link) { XCloseDisplay(X(link)); }

void Motion(void* link, int x, int y)
{
    // Screen -1 stands for the screen the pointer is on. The last argument is a delay, and
    // CurrentTime is 0, so the server acts at once.
    XTestFakeMotionEvent(X(link), -1, x, y, CurrentTime);
    // Xlib only queues the request; without the flush the pointer would stay put until a later
    // call emptied the queue. No reply is awaited, so call Sync when the server must have acted
    // first.
    XFlush(X(link));
}

void RelativeMotion(void* link, int dx, int dy)
{
    XTestFakeRelativeMotionEvent(X(link), dx, dy, CurrentTime);
    XFlush(X(link));
}

void PointerPosition(void* link, int& x, int& y)
{
    ::Display* display = X(link);
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int mask = 0;
    // Set before the query, so that one that fails gives 0, 0 and not the caller's old values.
    x = y = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
}

bool PointerImage(void* link, int& width, int& height, int& hotX, int& hotY, std::vector<unsigned int>& argb)
{
    ::Display* display = X(link);
    int event = 0, error = 0;
    if (!XFixesQueryExtension(display, &event, &error))
        return false;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return false;
    width = image->width;
    height = image->height;
    hotX = image->xhot;
    hotY = image->yhot;
    // A 24 by 24 picture gives 576 elements, and the loop below reads exactly that many pixels.
    argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // The pixels come as longs, one 32-bit pixel in each.
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = static_cast<unsigned int>(image->pixels[i] & 0xFFFFFFFFul);
    // The pixels lie in the same block as the image, so this one call frees both and the copy has
    // to be finished by now.
    XFree(image);
    return true;
}

void Button(void* link, unsigned int button, bool down)
{
    // Buttons have X's numbers: 1 left, 2 middle, 3 right, 4 and 5 the wheel. A pressed button
    // stays down on the server until a call with down false.
    XTestFakeButtonEvent(X(link), button, down ? True : False, CurrentTime);
    XFlush(X(link));
}

bool Key(void* link, unsigned long keysym, bool down)
{
    // Only the key code is sent, and the server adds the modifiers held at that time. For a symbol
    // that KeySymNeedsShift reports, the caller has to hold KsShiftL round this call.
    const KeyCode code = XKeysymToKeycode(X(link), keysym);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(X(link), code, down ? True : False, CurrentTime);
    XFlush(X(link));
    return true;
}

bool KeySymNeedsShift(void* link, unsigned long keysym)
{
    ::Display* display = X(link);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0)
        return false;
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(display, code, 1, &perCode);
    if (!syms)
        return false;
    // Column 0 is the plain symbol, column 1 the one with Shift. On the key that has ' and then ",
    // asking for " gives true and asking for ' gives false.
    const bool shifted = perCode > 1 && syms[0] != keysym && syms[1] == keysym;
    XFree(syms);
    return shifted;
}

bool MapKeySym(void* link, unsigned long keysym)
{
    ::Display* display = X(link);
    if (XKeysymToKeycode(display, keysym) != 0)
        return true;
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (!map)
        return false;
    int spare = 0;
    // Starts at the top and stops at the first code whose columns are all empty. 0 can mean "none
    // found" because X key codes begin at 8.
    for (int code = maxCode; code >= minCode && spare == 0; --code) {
        // The map is one flat list with perCode symbols for each code: with minCode 8 and perCode
        // 7, code 10 begins at index 14.
        const KeySym* syms = map + static_cast<ptrdiff_t>(code - minCode) * perCode;
        if (std::all_of(syms, syms + perCode, [](KeySym each) { return each == NoSymbol; }))
            spare = code;
    }
    XFree(map);
    if (spare == 0)
        return false;
    // The symbol fills both the plain and the shifted column, so it comes out with or without
    // Shift and KeySymNeedsShift answers false for it.
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(display, spare, 2, syms, 1);
    XSync(display, False);
    return true;
}

std::vector<TWindowInfo> MappedTopLevels(void* link)
{
    std::vector<TWindowInfo> windows;
    ::Display* x = X(link);
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned int count = 0;
    // The children come in stacking order, the bottom window first, and the result keeps that
    // order.
    if (!XQueryTree(x, root, &root, &parent, &children, &count))
        return windows;
    const Atom netName = XInternAtom(x, "_NET_WM_NAME", False), utf8 = XInternAtom(x, "UTF8_STRING", False);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window that has gone since the query fails here and is skipped. InputOnly windows show
        // nothing, and IsViewable drops the unmapped ones.
        if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.c_class != InputOutput ||
            attributes.map_state != IsViewable)
            continue;
        TWindowInfo each;
        each.Id = children[i];
        each.X = attributes.x;
        each.Y = attributes.y;
        each.Width = attributes.width;
        each.Height = attributes.height;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so at most 4096 bytes are read. A window without this
        // property, or with one of another type, is still listed, with an empty title.
        if (XGetWindowProperty(x, children[i], netName, 0, 1024, False, utf8, &type, &format, &items, &after,
                               &data) == Success &&
            data) {
            each.Title.assign(reinterpret_cast<const char*>(data), items);
            XFree(data);
        }
        windows.push_back(each);
    }
    if (children)
        XFree(children);
    return windows;
}

void RequestClose(void* link, unsigned long window)
{
    ::Display* x = X(link);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the server delivers to the client that created the window, whatever
    // events it selected. That program decides whether to close; the XSync below does not wait for
    // it.
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
}

unsigned long FocusedTopLevel(void* link)
{
    ::Display* x = X(link);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    const Window root = DefaultRootWindow(x);
    // None and PointerRoot are special values, not windows, so there is nothing to climb from.
    if (focus == None || focus == PointerRoot || focus == root)
        return 0;
    // Climb to the child of the root: the window the program mapped.
    for (;;) {
        Window rootOfTree = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, focus, &rootOfTree, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return focus;
        focus = parent;
    }
}

bool CardinalProperty(void* link, unsigned long window, const std::string& name, unsigned long& value)
{
    ::Display* x = X(link);
    // True looks the atom up without making it: a name the display has never met cannot be on a
    // window.
    const Atom atom = XInternAtom(x, name.c_str(), True);
    if (atom == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
        return false;
    // One unit was asked for, so a longer list passes too and gives its first value. When this is
    // false, value stays untouched.
    const bool found = data && type == XA_CARDINAL && format == 32 && count == 1;
    // Xlib hands each 32-bit item over as a long, which may be 64 bits wide; the mask keeps the
    // low half, so 0xFFFFFFFF reads as 4294967295.
    if (found)
        value = *reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul;
    if (data)
        XFree(data);
    return found;
}

void Sync(void* link) { XSync(X(link), False); }

unsigned long AtomOf(void* link, const std::string& name) { return XInternAtom(X(link), name.c_str(), False); }

void SetCardinalProperty(void* link, unsigned long window, unsigned long atom, unsigned long value)
{
    ::Display* x = X(link);
    // Format 32 data goes to Xlib as longs, whatever their width, hence a long and not a 32-bit
    // integer.
    const long data = static_cast<long>(value & 0xFFFFFFFFul);
    XChangeProperty(x, window, atom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&data), 1);
    XSync(x, False);
}
void SetIconic(void* link, unsigned long window, bool iconic)
{
    ::Display* x = X(link);
    if (iconic) {
        // What a program sends to ask for it (a WM_CHANGE_STATE message to the root window)...
        XIconifyWindow(x, window, DefaultScreen(x));
    }
    // ...and what a window manager does about it, or about its own minimise button: the ICCCM state
    // (Iconic 3, Normal 1) in WM_STATE, and the window unmapped, or mapped again.
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    const long data[2] = {iconic ? 3L : 1L, static_cast<long>(None)};
    XChangeProperty(x, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(data), 2);
    if (iconic)
        XUnmapWindow(x, window);
    else
        XMapWindow(x, window);
    XSync(x, False);
}

void ResizeWindow(void* link, unsigned long window, int width, int height)
{
    ::Display* x = X(link);
    // X refuses a size of zero, and a negative one would turn into a huge unsigned number, so 0
    // and -5 both become 1.
    XResizeWindow(x, window, static_cast<unsigned int>(std::max(1, width)), static_cast<unsigned int>(std::max(1, height)));
    XSync(x, False);
}

void Flush(void* link) { XFlush(X(link)); }

}  // namespace XInputLink
