// The toolkit's side of the desktop services (see DesktopServices.h): the notification-area icon through
// the toolkit's tray support, the lock keys through the X11 keyboard extension when the session is X11.

#include "framework/controls/DesktopServices.h"

#include "framework/graphics/Graphics.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "framework/controls/qt/X11LockKeys.h"

#include <memory>

namespace {

TTrayBackendFactory& TrayFactory()
{
    // Built on the first call, so a factory can be set even while other static objects are still
    // being constructed. It holds nothing until SetTrayBackendFactory fills it.
    static TTrayBackendFactory factory;
    return factory;
}

TLockKeysBackendFactory& LockKeysFactory()
{
    static TLockKeysBackendFactory factory;
    return factory;
}

QIcon ToQIcon(const TIcon& icon)
{
    const std::vector<DWORD>& argb = icon.GetPixels();
    QImage image(icon.GetWidth(), icon.GetHeight(), QImage::Format_ARGB32);
    // The pixels are read row by row, first row on top, so the vector must hold width times height
    // entries: in an icon 16 wide, the pixel at x 3, y 2 is entry 2 * 16 + 3 = 35.
    for (int y = 0; y < icon.GetHeight(); ++y)
        for (int x = 0; x < icon.GetWidth(); ++x)
            image.setPixel(x, y, argb[static_cast<size_t>(y) * icon.GetWidth() + x]);
    return QIcon(QPixmap::fromImage(image));
}

class TQtTrayBackend : public TTrayBackend {
public:
    bool Available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void Show(const TIcon& icon, const WideString& tip) override
    {
        // The tray icon is made on the first Show and kept. Later calls only change its picture
        // and tip, so the signal is connected once and a click is reported once.
        if (!FIcon) {
            FIcon = std::make_unique<QSystemTrayIcon>();
            QObject::connect(FIcon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
                // Looked up at the moment of the click, so a handler may be set or replaced after
                // Show.
                if (!OnAction)
                    return;
                switch (reason) {
                case QSystemTrayIcon::Trigger: OnAction(taLeftClick); break;
                case QSystemTrayIcon::DoubleClick: OnAction(taDoubleClick); break;
                case QSystemTrayIcon::MiddleClick: OnAction(taMiddleClick); break;
                case QSystemTrayIcon::Context: OnAction(taContextMenu); break;
                default: break;
                }
            });
        }
        FIcon->setIcon(ToQIcon(icon));
        FIcon->setToolTip(QString::fromStdU16String(tip));
        FIcon->show();
    }
    void Hide() override
    {
        // The object outlives hiding, so the next Show reuses it with its connection. Before the
        // first Show there is nothing to hide.
        if (FIcon)
            FIcon->hide();
    }
    bool Shown() const override { return FIcon && FIcon->isVisible(); }

private:
    std::unique_ptr<QSystemTrayIcon> FIcon;
};

// The lock keys through the X11 keyboard extension (X11LockKeys.cpp keeps X11's names away from ours).
class TX11LockKeysBackend : public TLockKeysBackend {
public:
    // The display is opened once, here. When that yields null, the methods below all answer false
    // without calling X11LockKeys.
    TX11LockKeysBackend() : FDisplay(X11LockKeys::OpenDisplay()) {}
    bool Available() const override { return FDisplay != nullptr; }
    bool IsOn(TLockKey key) const override { return FDisplay && X11LockKeys::IsOn(FDisplay, key); }
    bool CanSet(TLockKey key) const override { return FDisplay && X11LockKeys::CanSet(FDisplay, key); }
    bool Set(TLockKey key, bool on) override { return FDisplay && X11LockKeys::Set(FDisplay, key, on); }

private:
    void* FDisplay;
};

}  // namespace

std::unique_ptr<TTrayBackend> CreateTrayBackend()
{
    // A factory that was set wins, and its result is returned as it is, with no fallback to the
    // toolkit's tray.
    if (TrayFactory())
        return TrayFactory()();
    return std::make_unique<TQtTrayBackend>();
}

void SetTrayBackendFactory(TTrayBackendFactory factory)
{
    // An empty factory brings the toolkit's tray back. Backends already created stay as they are.
    TrayFactory() = std::move(factory);
}

std::unique_ptr<TLockKeysBackend> CreateLockKeysBackend()
{
    if (LockKeysFactory())
        return LockKeysFactory()();
    // Made without asking for the session type; a caller learns from Available whether a display
    // was opened.
    return std::make_unique<TX11LockKeysBackend>();
}

void SetLockKeysBackendFactory(TLockKeysBackendFactory factory)
{
    LockKeysFactory() = std::move(factory);
}
