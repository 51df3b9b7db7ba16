// The native side of a windowed control: one Qt widget per window. The framework's own raster window
// paints through WM_PAINT into a back buffer; a toolkit widget (line edit, combo box ...) can be the
// native part of a control instead, and then draws itself while its input still reaches the control as
// messages. Only framework .cpp files include this header.
#pragma once

#include "framework/controls/Controls.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QWheelEvent;
class TCanvasImpl;

class TWindowBackend {
public:
    explicit TWindowBackend(TWinControl* control) : FControl(control) {}
    virtual ~TWindowBackend() = default;
    TWindowBackend(const TWindowBackend&) = delete;
    TWindowBackend& operator=(const TWindowBackend&) = delete;

    TWinControl* Control() const { return FControl; }
    virtual QWidget* Widget() const = 0;
    // Where the child windows' widgets go (a form's MDI client area for MDI children).
    virtual QWidget* ClientWidget() const { return Widget(); }

    // The whole window (non-client part included), in the parent's client coordinates, or on the screen
    // for a top-level window.
    virtual void SetGeometry(const TRect& bounds) = 0;
    virtual void SetParentWidget(QWidget* parent) = 0;
    // The window a top-level window (a popup) stays over; nullptr for none.
    virtual void SetOwnerWidget(QWidget*) {}
    virtual void SetVisible(bool visible) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetTitle(const WideString& text) = 0;
    virtual void SetCursorShape(TCursor cursor) = 0;
    virtual void SetFocus() = 0;
    virtual void Raise() = 0;
    virtual void Lower() = 0;
    // Window coordinates; nullptr for the whole window.
    virtual void Invalidate(const TRect* rect) = 0;
    virtual void Update() = 0;
    // Shows what was drawn directly on the back buffer (outside painting) without repainting.
    virtual void Flush() = 0;
    // WM_SETREDRAW: while off, the window keeps showing its last picture and what is invalidated waits;
    // switched on again, the waiting part is painted.
    virtual void SetRedraw(bool) {}
    virtual QImage* BackBuffer() { return nullptr; }
    // True when a toolkit widget draws the window (PaintTo then renders the widget).
    virtual bool IsNative() const { return false; }
    // The native part's answer to a message the control left to DefaultHandler; false: not its message.
    virtual bool DefWindowProc(TMessage&) { return false; }
    // Renders a toolkit widget onto target at the device point origin.
    virtual void RenderNative(TCanvasImpl& target, TPoint origin);
    // The window region in window coordinates (nullptr: none): clips the window and its hit test.
    virtual void SetMask(const class TRegionData* region) = 0;
    // The parent's size or frame changed: a child window is cut to the parent's client area anew.
    virtual void ParentAreaChanged() {}
    // A frame's MDI client area in window coordinates (nullptr: none); ClientWidget() then returns it.
    virtual void SetClientArea(const TRect* rect) = 0;
    // The MDI client area's scroll bars: a bar shows while its range exceeds its page, at the right or
    // bottom edge of the area (thickness pixels), and the children's part of the area shrinks by it.
    // The user's scrolling reports the new position (0 .. range - page) to scrolled.
    struct TClientScrollBar {
        int Range = 0;
        int Page = 0;
        int Position = 0;
    };
    virtual void SetClientScrollBars(const TClientScrollBar& horz, const TClientScrollBar& vert, int thickness,
                                     std::function<void(bool vertical, int position)> scrolled);
    virtual void SetTopLevelFlags(DWORD style, DWORD exStyle, bool stayOnTop, bool modal);
    // A layered top-level window: a constant opacity (alpha 0 invisible .. 255 opaque) and, when keyed, a
    // colour whose pixels are left out of the window (neither shown nor hit). False for a child window,
    // which stays as it is.
    struct TLayered {
        bool Keyed = false;
        COLORREF Key = 0;
        bool Blended = false;
        Byte Alpha = 255;
        // Set with SetLayeredWindowAttributes (else by UpdateLayeredWindow, or never).
        bool FromAttributes = false;
        // The window shows the picture UpdateLayeredWindow gave it and no longer paints itself.
        bool Picture = false;
    };
    virtual bool SetLayered(const TLayered& layered);
    const TLayered& Layered() const { return FLayered; }
    // A top-level window shown minimised, or shown normally again when it is minimised.
    void SetMinimized(bool minimized);

protected:
    TLayered FLayered;

private:
    TWinControl* FControl;
};

// The framework's raster window (custom-drawn controls and containers), or a toolkit widget wrapped as the
// native part of a control (the control then owns the widget).
std::unique_ptr<TWindowBackend> CreateRasterWindow(TWinControl* control, const TCreateParams& params);
std::unique_ptr<TWindowBackend> CreateNativeWindow(TWinControl* control, QWidget* widget);

// The desktop's warning sound.
void WindowSystemBeep();
// Moves the window system's pointer to a screen point, as a person moving the mouse there would.
void WindowSystemMovePointer(int x, int y);

// Virtual-key code of a Qt key (0 when there is none) and the Qt key of a virtual key.
Word QtKeyToVirtualKey(int qtKey);
TShiftState QtModifiersToShift(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// A wheel event at a client point of control, routed as the window system's messages: the turn of the
// wheel as WM_MOUSEWHEEL, a sideways turn as WM_MOUSEHWHEEL (a touchpad may give both at once).
void RouteWheel(TWinControl* control, TPoint clientPoint, const QWheelEvent& wheel);
