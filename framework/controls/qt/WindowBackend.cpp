// The Qt side of windowed controls: a widget per window, Qt input events turned into routed messages,
// and for the framework's raster windows a back buffer painted through WM_PAINT with the TCanvas rules.
#include "framework/controls/qt/WindowBackend.h"

#include "framework/controls/qt/ClassicLook.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Gdi.h"
#include "framework/graphics/Raster.h"
#include "framework/graphics/qt/CanvasBackend.h"
#include "framework/graphics/qt/CursorBackend.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

#include <optional>

void TWindowBackend::RenderNative(TCanvasImpl& target, TPoint origin)
{
    QWidget* widget = Widget();
    if (!widget)
        return;
    const TRect box = Bounds(origin.X, origin.Y, widget->width(), widget->height());
    target.WithPainter(box, [&](QPainter& painter) {
        widget->render(&painter, QPoint(origin.X, origin.Y), QRegion(), QWidget::DrawChildren);
    });
}

void TWindowBackend::SetTopLevelFlags(DWORD, DWORD, bool, bool) {}

bool TWindowBackend::SetLayered(const TLayered&) { return false; }

void TWindowBackend::SetMinimized(bool minimized)
{
    QWidget* widget = Widget();
    if (!widget)
        return;
    if (minimized)
        widget->showMinimized();
    else if (widget->isMinimized())
        widget->showNormal();
}

void TWindowBackend::SetClientScrollBars(const TClientScrollBar&, const TClientScrollBar&, int,
                                         std::function<void(bool, int)>)
{
}

void WindowSystemBeep() { QApplication::beep(); }

void WindowSystemMovePointer(int x, int y)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QCursor::setPos(x, y);
}

Word QtKeyToVirtualKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<Word>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<Word>('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<Word>(VK_F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Select: return VK_SELECT;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Execute: return VK_EXECUTE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Period: return VK_DECIMAL;
    default: return 0;
    }
}

void RouteWheel(TWinControl* control, TPoint clientPoint, const QWheelEvent& wheel)
{
    const TShiftState shift = QtModifiersToShift(wheel.modifiers(), wheel.buttons());
    const QPoint delta = wheel.angleDelta();
    if (delta.y() != 0)
        TWinControl::RouteMouse(control, WM_MOUSEWHEEL, clientPoint, shift, delta.y());
    // The toolkit counts a turn to the left as positive; the message counts one to the right.
    if (delta.x() != 0)
        TWinControl::RouteMouse(control, WM_MOUSEHWHEEL, clientPoint, shift, -delta.x());
}

TShiftState QtModifiersToShift(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift += ssShift;
    if (modifiers & Qt::ControlModifier)
        shift += ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift += ssAlt;
    if (buttons & Qt::LeftButton)
        shift += ssLeft;
    if (buttons & Qt::RightButton)
        shift += ssRight;
    if (buttons & Qt::MiddleButton)
        shift += ssMiddle;
    return shift;
}

namespace {

// Raising and activating windows means nothing without a window system (and the headless platform
// complains about it).
bool WindowSystemPresent()
{
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

class TQtWindow;

// Marks the widgets that make up a window's MDI client area (not windows of controls of their own).
constexpr const char* ClientPartProperty = "vdClientPart";

class TRasterWidget : public QWidget {
public:
    explicit TRasterWidget(TQtWindow* owner) : FOwner(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Text composed with the desktop's input method arrives as input-method events.
        setAttribute(Qt::WA_InputMethodEnabled);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }
    void Detach() { FOwner = nullptr; }
    void SetOwner(TQtWindow* owner) { FOwner = owner; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TQtWindow* FOwner;
};

class TEventBridge : public QObject {
public:
    explicit TEventBridge(TQtWindow* owner) : FOwner(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TQtWindow* FOwner;
};

class TQtWindow : public TWindowBackend {
public:
    TQtWindow(TWinControl* control, QWidget* widget, bool native)
        : TWindowBackend(control), FWidget(widget), FNative(native), FBridge(this)
    {
        widget->installEventFilter(&FBridge);
        if (!native)
            FDirty = QRegion(0, 0, 1 << 20, 1 << 20);
        if (native && widget->testAttribute(Qt::WA_SetCursor))
            FOwnCursor = widget->cursor();
    }

    ~TQtWindow() override
    {
        if (auto* raster = dynamic_cast<TRasterWidget*>(FWidget.data()))
            raster->Detach();
        *FAlive = false;
        if (FWidget) {
            FWidget->removeEventFilter(&FBridge);
            FWidget->hide();
            // A window freed by its own input (a drop-down list closed by the click that picks an item)
            // goes once Qt has finished delivering that input to it.
            if (FFiltering > 0)
                FWidget->deleteLater();
            else
                delete FWidget.data();
        }
    }

    QWidget* Widget() const override { return FWidget.data(); }
    QWidget* ClientWidget() const override
    {
        if (FViewport)
            return FViewport.data();
        return FClientArea ? FClientArea.data() : FWidget.data();
    }
    bool IsNative() const override { return FNative; }
    bool TopLevel() const { return FWidget && FWidget->parentWidget() == nullptr; }

    void SetGeometry(const TRect& bounds) override
    {
        if (!FWidget)
            return;
        FSettingGeometry = true;
        if (TopLevel())
            FWidget->setGeometry(bounds.Left, bounds.Top, std::max(1, bounds.Width()), std::max(1, bounds.Height()));
        else
            FWidget->setGeometry(ParentClientOffset().x() + bounds.Left, ParentClientOffset().y() + bounds.Top,
                                 bounds.Width(), bounds.Height());
        FSettingGeometry = false;
        ApplyMask();
        // The children are cut to this window's client area: a window that grows shows the children
        // that now lie inside it (a dialog that sizes itself around its buttons as it is shown).
        TWinControl* control = Control();
        for (int i = 0; i < control->GetControlCount(); ++i)
            if (auto* child = dynamic_cast<TWinControl*>(control->GetControl(i)))
                if (TWindowBackend* window = child->Backend())
                    window->ParentAreaChanged();
        if (!FNative)
            Invalidate(nullptr);
    }

    // Child widgets sit in the parent's window coordinates; the control's bounds are client coordinates.
    QPoint ParentClientOffset() const
    {
        TWinControl* parent = Control()->GetParent();
        if (parent && parent->Backend() && FWidget && FWidget->parentWidget() == parent->Backend()->Widget()) {
            const TRect insets = parent->GetNonClientInsets();
            return {insets.Left, insets.Top};
        }
        return {0, 0};
    }

    void SetParentWidget(QWidget* parent) override
    {
        if (!FWidget)
            return;
        if (parent) {
            FWidget->setParent(parent);
        } else {
            FWidget->setParent(nullptr, FTopFlags);
        }
    }

    void SetOwnerWidget(QWidget* owner) override { FOwnerWidget = owner; }

    void SetVisible(bool visible) override
    {
        if (!FWidget)
            return;
        if (visible && TopLevel() && FModal)
            FWidget->setWindowModality(Qt::ApplicationModal);
        if (visible && TopLevel() && FOwnerWidget && FOwnerWidget->window()->windowHandle()) {
            FWidget->winId();
            if (FWidget->windowHandle())
                FWidget->windowHandle()->setTransientParent(FOwnerWidget->window()->windowHandle());
        }
        // A drop-down (a combo box's list, a picker's calendar: a tool or tip window) shown while a modal
        // dialog is up is the dialog's: as a window of no one's, the dialog's modality would swallow the
        // clicks on it.
        const Qt::WindowType type = Qt::WindowType(int(FTopFlags & Qt::WindowType_Mask));
        if (visible && TopLevel() && !FModal && (type == Qt::Tool || type == Qt::ToolTip))
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != FWidget) {
                FWidget->winId();
                if (FWidget->windowHandle() && modal->windowHandle())
                    FWidget->windowHandle()->setTransientParent(modal->windowHandle());
            }
        FWidget->setVisible(visible);
    }

    void SetEnabled(bool enabled) override
    {
        if (FWidget)
            FWidget->setEnabled(enabled);
    }

    void SetTitle(const WideString& text) override
    {
        if (FWidget && TopLevel())
            FWidget->setWindowTitle(WideToQString(text));
    }

    void SetCursorShape(TCursor cursor) override
    {
        if (!FWidget)
            return;
        // The handle too: a program may put another picture under the same cursor number.
        const HCURSOR handle = GetCursorHandle(cursor);
        if (FShapeSet && cursor == FShape && handle == FShapeHandle)
            return;
        FShapeSet = true;
        FShape = cursor;
        FShapeHandle = handle;
        if (cursor != crDefault)
            FWidget->setCursor(CursorHandleToQCursor(handle));
        else if (FOwnCursor)
            FWidget->setCursor(*FOwnCursor);   // a toolkit widget's own shape (an edit's I-beam)
        else if (FNative)
            FWidget->unsetCursor();
        else
            // The window's class shape, not its parent's Cursor.
            FWidget->setCursor(Qt::ArrowCursor);
    }

    void SetFocus() override
    {
        if (!FWidget)
            return;
        if (FNative)
            FWidget->setFocus(Qt::OtherFocusReason);
        else if (TopLevel() && FWidget->isVisible() && WindowSystemPresent())
            FWidget->activateWindow();
        else if (!TopLevel() && FWidget->window()->focusWidget())
            // A drawn control takes the keyboard from a native one of its window (an edit clicked before
            // it): the window's keys then come here and go on to the focused control.
            FWidget->setFocus(Qt::OtherFocusReason);
    }

    void Raise() override
    {
        if (FWidget && (!TopLevel() || WindowSystemPresent()))
            FWidget->raise();
    }

    void Lower() override
    {
        if (FWidget && (!TopLevel() || WindowSystemPresent()))
            FWidget->lower();
    }

    void Invalidate(const TRect* rect) override
    {
        if (!FWidget)
            return;
        if (!rect) {
            FDirty += QRect(0, 0, std::max(1, FWidget->width()), std::max(1, FWidget->height()));
            FWidget->update();
        } else {
            const QRect r(rect->Left, rect->Top, rect->Width(), rect->Height());
            FDirty += r;
            FWidget->update(r);
        }
    }

    void Update() override
    {
        if (!FWidget || !FWidget->isVisible())
            return;
        // Qt paints only a window the window system has exposed, which a window just shown is not until the
        // event loop runs: the pending part is drawn into the back buffer now, as a synchronous update
        // promises, and the paint event shows it.
        if (!FNative)
            RenderDirty();
        FWidget->repaint();
    }

    void Flush() override
    {
        if (FWidget)
            FWidget->update();
    }

    void SetRedraw(bool on) override
    {
        if (FRedrawOff == !on)
            return;
        FRedrawOff = !on;
        if (on && FWidget && !FDirty.isEmpty())
            FWidget->update(FDirty.boundingRect());
    }

    QImage* BackBuffer() override
    {
        if (FNative || !FWidget)
            return nullptr;
        EnsureBuffer();
        return &FBuffer;
    }

    void SetMask(const TRegionData* region) override
    {
        FHasRegion = region != nullptr;
        FRegion = QRegion();
        if (region)
            for (const TRegionData::TRow& row : region->Rows())
                for (const TRegionData::TSpan& span : row.Spans)
                    FRegion += QRect(span.X1, row.Y, span.X2 - span.X1, 1);
        ApplyMask();
    }

    void ParentAreaChanged() override { ApplyMask(); }

    // A child shows only inside its parent's client area: the parent's borders and scroll bars are the
    // parent's own (Qt clips a child only to the parent's whole widget). The window region, when there
    // is one, is cut to the same area.
    void ApplyMask()
    {
        if (!FWidget)
            return;
        QRegion mask = FRegion;
        bool masked = FHasRegion;
        TWinControl* parent = Control()->GetParent();
        if (!TopLevel() && parent && parent->Backend() && FWidget->parentWidget() == parent->Backend()->Widget()) {
            const TRect insets = parent->GetNonClientInsets();
            const QRect client(insets.Left, insets.Top, std::max(0, parent->GetWidth() - insets.Left - insets.Right),
                               std::max(0, parent->GetHeight() - insets.Top - insets.Bottom));
            const QRect own = FWidget->geometry();
            if (!client.contains(own)) {
                const QRegion visible(client.intersected(own).translated(-own.topLeft()));
                mask = masked ? mask.intersected(visible) : visible;
                masked = true;
            }
        }
        if (FHasKeyMask) {
            mask = masked ? mask.intersected(FKeyShown) : FKeyShown;
            masked = true;
        }
        if (!masked) {
            FWidget->clearMask();
            return;
        }
        // An empty mask would mean "no mask": a point outside the widget hides it entirely instead.
        if (mask.isEmpty())
            mask = QRegion(FWidget->width(), FWidget->height(), 1, 1);
        FWidget->setMask(mask);
    }

    bool SetLayered(const TLayered& layered) override
    {
        if (!FWidget || !TopLevel())
            return false;
        const bool painted = FLayered.Picture && !layered.Picture;
        FLayered = layered;
        if (painted)
            Invalidate(nullptr);
        // The window system applies the opacity (a compositing desktop shows it; without one the window
        // stays opaque, as every window there is).
        FWidget->setWindowOpacity(layered.Blended ? layered.Alpha / 255.0 : 1.0);
        UpdateKeyMask();
        return true;
    }

    // The colour key cuts the key-coloured pixels of what the window last drew out of its region.
    void UpdateKeyMask()
    {
        if (!FWidget)
            return;
        QRegion shown;
        const bool keyed = FLayered.Keyed && !FNative && !FBuffer.isNull();
        if (keyed) {
            const COLORREF key = FLayered.Key;
            const QRgb rgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
            const QImage drawn = FBuffer.convertToFormat(QImage::Format_RGB32);
            const int width = std::min(drawn.width(), FWidget->width());
            const int height = std::min(drawn.height(), FWidget->height());
            for (int y = 0; y < height; ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
                for (int x = 0; x < width;) {
                    while (x < width && (line[x] & 0xFFFFFF) == (rgb & 0xFFFFFF))
                        ++x;
                    const int start = x;
                    while (x < width && (line[x] & 0xFFFFFF) != (rgb & 0xFFFFFF))
                        ++x;
                    if (x > start)
                        shown += QRect(start, y, x - start, 1);
                }
            }
        }
        if (keyed == FHasKeyMask && shown == FKeyShown)
            return;
        FHasKeyMask = keyed;
        FKeyShown = shown;
        ApplyMask();
    }

    void SetClientArea(const TRect* rect) override
    {
        if (!FWidget)
            return;
        if (!rect) {
            delete FClientArea.data();
            return;
        }
        if (!FClientArea) {
            FClientArea = new QWidget(FWidget);
            FClientArea->setProperty(ClientPartProperty, true);
            // The children live in a viewport that leaves room for the scroll bars.
            FViewport = new QWidget(FClientArea);
            FViewport->setProperty(ClientPartProperty, true);
            FViewport->show();
            for (QPointer<QScrollBar>* bar : {&FHorzBar, &FVertBar}) {
                const bool vertical = bar == &FVertBar;
                *bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, FClientArea);
                (*bar)->setProperty(ClientPartProperty, true);
                (*bar)->hide();
                QScrollBar* made = bar->data();
                QObject::connect(made, &QAbstractSlider::valueChanged, made, [this, vertical, alive = FAlive](int value) {
                    if (*alive && !FSettingScroll && FScrolled)
                        FScrolled(vertical, value);
                });
            }
            // The frame's workspace colour behind the children, as the frame's own picture paints it.
            const TColor workspace = ColorToRGB(clAppWorkSpace);
            QPalette palette = FClientArea->palette();
            palette.setColor(QPalette::Window, QColor(GetRValue(workspace), GetGValue(workspace), GetBValue(workspace)));
            FClientArea->setPalette(palette);
            FClientArea->setAutoFillBackground(true);
            FClientArea->show();
        }
        FClientArea->setGeometry(rect->Left, rect->Top, rect->Width(), rect->Height());
        LayoutClientArea();
    }

    void LayoutClientArea()
    {
        if (!FClientArea)
            return;
        const int w = FClientArea->width(), h = FClientArea->height();
        const bool horz = FHorzBar && !FHorzBar->isHidden(), vert = FVertBar && !FVertBar->isHidden();
        const int viewW = std::max(0, w - (vert ? FBarThickness : 0)), viewH = std::max(0, h - (horz ? FBarThickness : 0));
        FViewport->setGeometry(0, 0, viewW, viewH);
        if (horz)
            FHorzBar->setGeometry(0, viewH, viewW, FBarThickness);
        if (vert)
            FVertBar->setGeometry(viewW, 0, FBarThickness, viewH);
    }

    void SetClientScrollBars(const TClientScrollBar& horz, const TClientScrollBar& vert, int thickness,
                             std::function<void(bool, int)> scrolled) override
    {
        if (!FClientArea)
            return;
        FScrolled = std::move(scrolled);
        FBarThickness = thickness;
        FSettingScroll = true;
        for (const auto& [bar, info] : {std::pair{FHorzBar.data(), horz}, std::pair{FVertBar.data(), vert}}) {
            const bool shown = info.Range > info.Page;
            if (shown) {
                bar->setRange(0, info.Range - info.Page);
                bar->setPageStep(std::max(1, info.Page));
                bar->setSingleStep(std::max(1, info.Page / 10));
                bar->setValue(info.Position);
            }
            bar->setVisible(shown);
        }
        FSettingScroll = false;
        LayoutClientArea();
    }

    void SetTopLevelFlags(DWORD style, DWORD exStyle, bool stayOnTop, bool modal) override
    {
        Qt::WindowFlags flags = Qt::Window;
        // A popup the pointer passes through (a hint) floats like a tooltip, whatever its border.
        if ((style & WS_POPUP) && (!(style & WS_CAPTION) || (exStyle & WS_EX_TRANSPARENT)))
            flags = Qt::ToolTip | Qt::FramelessWindowHint;
        else if (!(style & WS_CAPTION))
            flags |= Qt::FramelessWindowHint;
        else if (exStyle & WS_EX_TOOLWINDOW)
            flags = Qt::Tool;
        else if (exStyle & WS_EX_DLGMODALFRAME)
            flags = Qt::Dialog;
        if (style & WS_CAPTION) {
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (style & WS_SYSMENU)
                flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (style & WS_MINIMIZEBOX)
                flags |= Qt::WindowMinimizeButtonHint;
            if (style & WS_MAXIMIZEBOX)
                flags |= Qt::WindowMaximizeButtonHint;
            if (exStyle & WS_EX_CONTEXTHELP)
                flags |= Qt::WindowContextHelpButtonHint;
        }
        if (stayOnTop)
            flags |= Qt::WindowStaysOnTopHint;
        if (exStyle & WS_EX_TRANSPARENT)
            flags |= Qt::WindowTransparentForInput;
        FTopFlags = flags;
        FModal = modal;
        if (FWidget && TopLevel()) {
            const bool visible = FWidget->isVisible();
            FWidget->setWindowFlags(flags);
            FWidget->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
            if (visible)
                FWidget->show();
        }
    }

    void EnsureBuffer()
    {
        const QSize size(std::max(1, FWidget->width()), std::max(1, FWidget->height()));
        if (FBuffer.size() != size) {
            if (auto* custom = dynamic_cast<TCustomControl*>(Control()))
                if (auto* canvas = dynamic_cast<TControlCanvas*>(custom->GetCanvas()))
                    canvas->FreeHandle();
            for (int i = 0; i < Control()->GetControlCount(); ++i)
                if (auto* graphic = dynamic_cast<TGraphicControl*>(Control()->GetControl(i)))
                    if (auto* canvas = dynamic_cast<TControlCanvas*>(graphic->GetCanvas()))
                        canvas->FreeHandle();
            FBuffer = QImage(size, QImage::Format_RGB32);
            FBuffer.fill(Qt::white);
            FDirty = QRegion(0, 0, size.width(), size.height());
        }
    }

    // Draws the invalidated part of the window into the back buffer (the control's own paint messages).
    void RenderDirty()
    {
        if (FRendering)
            return;   // invalidated while painting: drawn the next time
        EnsureBuffer();
        if (FRedrawOff)
            return;   // the last picture stays; the invalidated part is drawn once redraw is on again
        if (FLayered.Picture) {
            FDirty = QRegion();
            return;
        }
        const QRegion dirty = FDirty.intersected(QRect(0, 0, FBuffer.width(), FBuffer.height()));
        if (dirty.isEmpty())
            return;
        FDirty = QRegion();
        const QRect box = dirty.boundingRect();
        ShowParentBehind(box);
        FRendering = true;
        TCanvas canvas;
        AttachCanvasToImage(canvas, &FBuffer);
        try {
            const HDC dc = canvas.GetHandle();
            IntersectClipRect(dc, box.left(), box.top(), box.right() + 1, box.bottom() + 1);
            ControlsInternal::PaintWindowOn(Control(), dc, nullptr);
        } catch (...) {
            DetachCanvas(canvas);
            FRendering = false;
            ControlsInternal::HandleException(Control());
            return;
        }
        DetachCanvas(canvas);
        FRendering = false;
    }

    // A child window starts from what its parent painted beneath it, so a window that leaves its
    // background alone (a transparent control) shows the parent there, as the window's picture does.
    void ShowParentBehind(const QRect& box)
    {
        TWinControl* parent = Control()->GetParent();
        if (TopLevel() || !parent || !parent->Backend() || FWidget->parentWidget() != parent->Backend()->Widget())
            return;
        auto* behind = dynamic_cast<TQtWindow*>(parent->Backend());
        if (!behind || behind->FNative || !behind->FWidget)
            return;
        behind->RenderDirty();
        QPainter painter(&FBuffer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(box, behind->FBuffer, box.translated(FWidget->pos()));
    }

    void Paint(QPaintEvent* event)
    {
        RenderDirty();
        QPainter painter(FWidget);
        painter.drawImage(event->rect(), FBuffer, event->rect());
        if (FLayered.Keyed)
            UpdateKeyMask();
    }

    bool Filter(QEvent* event);
    bool FilterEvent(QEvent* event);

    // Qt hands a mouse event that a toolkit widget left unaccepted on to its parent widget. The child's
    // control has had it already (routed from the child's own window), so the parent must not route it
    // a second time: a click would reach the child twice. The MDI client area is the window's own part.
    // A key that the native window of a child control did not use comes up to this widget; the child
    // has already routed it to its control.
    bool KeyPassedUpFromChild() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && FWidget && focus != FWidget.data() && FWidget->isAncestorOf(focus) &&
               !focus->property(ClientPartProperty).toBool();
    }

    bool PassedUpFromChild(QPoint point) const
    {
        // A disabled child takes no pointer event (the window system gives them to its parent), so what
        // arrives at its place while the pointer is held came to this window itself.
        QWidget* child = FWidget ? FWidget->childAt(point) : nullptr;
        return child && child->isEnabled() && !child->property(ClientPartProperty).toBool();
    }

    QPointer<QWidget> FWidget;
    QPointer<QWidget> FClientArea;
    QPointer<QWidget> FViewport;
    QPointer<QScrollBar> FHorzBar, FVertBar;
    std::function<void(bool, int)> FScrolled;
    int FBarThickness = 17;
    bool FSettingScroll = false;
    QRegion FRegion;
    bool FHasRegion = false;
    QRegion FKeyShown;
    bool FHasKeyMask = false;
    bool FNative;
    TEventBridge FBridge;
    QImage FBuffer;
    QRegion FDirty;
    bool FSettingGeometry = false;
    bool FRendering = false;
    bool FRedrawOff = false;
    bool FModal = false;
    Qt::WindowFlags FTopFlags = Qt::Window;
    std::optional<QCursor> FOwnCursor;
    QPointer<QWidget> FOwnerWidget;
    bool FShapeSet = false;
    TCursor FShape = crDefault;
    HCURSOR FShapeHandle = 0;
    // Input may free the window it reaches: false once it is gone.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    int FFiltering = 0;
};

void TRasterWidget::paintEvent(QPaintEvent* event)
{
    if (FOwner)
        FOwner->Paint(event);
}

bool TEventBridge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FOwner->FWidget.data())
        return false;
    return FOwner->Filter(event);
}

Cardinal MouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    const bool left = button == Qt::LeftButton, right = button == Qt::RightButton;
    switch (type) {
    case QEvent::MouseButtonPress: return left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    case QEvent::MouseButtonRelease: return left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : WM_MBUTTONUP;
    case QEvent::MouseButtonDblClick: return left ? WM_LBUTTONDBLCLK : right ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK;
    default: return WM_MOUSEMOVE;
    }
}

bool TQtWindow::Filter(QEvent* event)
{
    const std::shared_ptr<bool> alive = FAlive;
    ++FFiltering;
    const bool eaten = FilterEvent(event);
    if (!*alive)
        return true;
    --FFiltering;
    return eaten;
}

bool TQtWindow::FilterEvent(QEvent* event)
{
    TWinControl* control = Control();
    const bool native = FNative;
    const std::shared_ptr<bool> alive = FAlive;
    try {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            // A window made disabled while its control counts as enabled (a marker floating over other
            // windows) takes no mouse input at all.
            if (FWidget && FWidget->testAttribute(Qt::WA_ForceDisabled) && control->GetEnabled())
                return true;
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            if (PassedUpFromChild(p))
                return true;
            const TRect insets = control->GetNonClientInsets();
            QEvent::Type type = event->type();
            if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
                // A double click is two presses on one window: a quick press on another window after a
                // press on this one is a first press there.
                static HWND lastPressed = 0;
                const HWND pressed = control->HandleAllocated() ? control->GetHandle() : 0;
                if (type == QEvent::MouseButtonDblClick && pressed != lastPressed)
                    type = QEvent::MouseButtonPress;
                lastPressed = pressed;
            }
            const Cardinal msg = MouseMessage(type, mouse->button());
            TWinControl::RouteMouse(control, msg, {p.x() - insets.Left, p.y() - insets.Top},
                                    QtModifiersToShift(mouse->modifiers(), mouse->buttons()));
            return !native;
        }
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint p = wheel->position().toPoint();
            if (PassedUpFromChild(p))
                return true;
            const TRect insets = control->GetNonClientInsets();
            RouteWheel(control, {p.x() - insets.Left, p.y() - insets.Top}, *wheel);
            return !native;
        }
        case QEvent::Leave: {
            // A window that comes up under a pointer at rest (a hint) takes the pointer from no control:
            // the pointer has left only when it lies outside the window.
            QWidget* widget = FWidget.data();
            if (widget && widget->rect().contains(widget->mapFromGlobal(QCursor::pos())))
                return false;
            TControl* under = ControlsInternal::MouseControl();
            if (under && (under == control || under->GetParent() == control))
                ControlsInternal::SetMouseControl(nullptr, {0, 0}, nullptr);
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!FNative && KeyPassedUpFromChild())
                return true;
            TWinControl* target = control;
            if (!FNative) {
                TWinControl* focused = ControlsInternal::FocusedWindow();
                TCustomForm* form = control->GetParentForm();
                // Keys belong to the focused control. A popup outside every form (a combo box's list)
                // never has the focus, yet the window system gives it the keys whenever no window has
                // the input focus and the pointer rests on the popup.
                if (focused && (!form || focused->GetParentForm() == form))
                    target = focused;
            }
            const TShiftState shift = QtModifiersToShift(key->modifiers(), Qt::NoButton);
            const Word vk = QtKeyToVirtualKey(key->key());
            bool consumed = false;
            if (event->type() == QEvent::KeyRelease) {
                if (vk)
                    consumed = TWinControl::RouteKey(target, WM_KEYUP, vk, shift);
                return !native || consumed;
            }
            if (vk)
                consumed = TWinControl::RouteKey(target, WM_KEYDOWN, vk, shift);
            // The Delete key types nothing: the window system gives it the text DEL (127), which would reach
            // a control as a character after the key itself.
            if (!consumed && key->key() != Qt::Key_Delete) {
                const QString text = key->text();
                for (QChar ch : text)
                    if (TWinControl::RouteKey(target, WM_CHAR, ch.unicode(), shift))
                        consumed = true;
            }
            // Alt with a character is an accelerator or nothing: what no accelerator took is not typed
            // into a native view either.
            if (native && !consumed && shift.Contains(ssAlt) && !shift.Contains(ssCtrl) && !key->text().isEmpty())
                return true;
            return !native || consumed;
        }
        case QEvent::InputMethod: {
            // The text the input method commits reaches the focused control as wide characters, one
            // WM_CHAR per UTF-16 unit; a native widget takes it itself.
            if (FNative)
                return false;
            TWinControl* target = control;
            TWinControl* focused = ControlsInternal::FocusedWindow();
            TCustomForm* form = control->GetParentForm();
            if (focused && form && focused->GetParentForm() == form)
                target = focused;
            for (QChar ch : static_cast<QInputMethodEvent*>(event)->commitString())
                TWinControl::RouteKey(target, WM_CHAR, ch.unicode(), TShiftState{});
            return true;
        }
        case QEvent::Resize:
        case QEvent::Move: {
            if (FSettingGeometry || !TopLevel() || !FWidget->isVisible())
                return false;
            const QRect g = FWidget->geometry();
            if (g.x() != control->GetLeft() || g.y() != control->GetTop() || g.width() != control->GetWidth() ||
                g.height() != control->GetHeight()) {
                FSettingGeometry = true;
                control->SetBounds(g.x(), g.y(), g.width(), g.height());
                FSettingGeometry = false;
            }
            return false;
        }
        case QEvent::Close: {
            if (!TopLevel())
                return false;
            event->ignore();
            control->Perform(WM_CLOSE);
            return true;
        }
        case QEvent::WindowStateChange: {
            // The toolkit reports here what the window system did to the window (a minimise button, an
            // iconify request) as well as what the program asked for; a form already in the state it
            // reports ignores it.
            auto* form = dynamic_cast<TCustomForm*>(control);
            if (!form || !TopLevel())
                return false;
            const Qt::WindowStates state = FWidget->windowState();
            form->WindowStateChangedBySystem(state & Qt::WindowMinimized ? wsMinimized
                                             : state & (Qt::WindowMaximized | Qt::WindowFullScreen) ? wsMaximized
                                                                                                    : wsNormal);
            return false;
        }
        case QEvent::WindowActivate:
            control->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
            return false;
        case QEvent::WindowDeactivate:
            control->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
            return false;
        default:
            return false;
        }
    } catch (...) {
        if (*alive)
            FSettingGeometry = false;
        ControlsInternal::HandleException(control);
        return true;
    }
}

}  // namespace

std::unique_ptr<TWindowBackend> CreateRasterWindow(TWinControl* control, const TCreateParams& params)
{
    EnsureClassicLook();
    auto* widget = new TRasterWidget(nullptr);
    auto window = std::make_unique<TQtWindow>(control, widget, false);
    widget->SetOwner(window.get());
    widget->setObjectName(QString::fromUtf8(params.WinClassName.c_str()));
    if ((params.Style & WS_CHILD) == 0)
        window->SetTopLevelFlags(params.Style, params.ExStyle, (params.ExStyle & WS_EX_TOPMOST) != 0, false);
    return window;
}

std::unique_ptr<TWindowBackend> CreateNativeWindow(TWinControl* control, QWidget* widget)
{
    EnsureClassicLook();
    // The pointer moving over a native control without a button held is reported too (its hint, its
    // OnMouseMove), as over the windows the framework paints itself.
    widget->setMouseTracking(true);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->setMouseTracking(true);
    return std::make_unique<TQtWindow>(control, widget, true);
}
