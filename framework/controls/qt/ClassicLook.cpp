// The classic look of the toolkit's widgets: the "Windows" style (bevelled frames, sunken white check
// boxes, flat arrows) with a palette taken from the system-colour table, and the canvas's own fonts.
#include "framework/controls/qt/ClassicLook.h"

#include "framework/controls/qt/WindowBackend.h"
#include "framework/graphics/qt/CanvasBackend.h"
#include "framework/system/EventLoop.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include <set>

namespace {

QColor SystemColor(TColor color)
{
    const Integer rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Hears what the toolkit tells the application of the desktop and passes it to the windows once the
// toolkit is done telling its own widgets: a new theme or style as WM_THEMECHANGED, a new palette as
// CM_SYSCOLORCHANGE, a new font as CM_SYSFONTCHANGED. A change the toolkit tells many widgets of is
// passed on once.
class TDesktopWatch : public QObject {
public:
    explicit TDesktopWatch(QObject* application) : QObject(application), FStyle(QApplication::style()) {}
    ~TDesktopWatch() override { RemovePostedWork(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool toApplication = watched == QCoreApplication::instance();
        switch (event->type()) {
        case QEvent::ThemeChange: Pass(WM_THEMECHANGED); break;
        case QEvent::StyleChange:
            // A widget's own style sheet changes its style too; only a new style of the whole
            // application is the desktop's.
            if (QApplication::style() != FStyle) {
                FStyle = QApplication::style();
                Pass(WM_THEMECHANGED);
            }
            break;
        case QEvent::ApplicationPaletteChange:
            if (toApplication)
                Pass(CM_SYSCOLORCHANGE);
            break;
        case QEvent::ApplicationFontChange:
            if (toApplication)
                Pass(CM_SYSFONTCHANGED);
            break;
        default: break;
        }
        return false;
    }

private:
    void Pass(Cardinal msg)
    {
        if (!FPending.insert(msg).second || FPending.size() > 1)
            return;
        PostToUiThread([this] {
            while (!FPending.empty()) {
                const Cardinal next = *FPending.begin();
                FPending.erase(FPending.begin());
                NotifyDesktopChange(next);
            }
        }, this);
    }

    QPointer<QStyle> FStyle;
    std::set<Cardinal> FPending;
};

}  // namespace

QPalette ClassicPalette()
{
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        auto set = [&](QPalette::ColorRole role, TColor color) { palette.setColor(group, role, SystemColor(color)); };
        set(QPalette::Window, clBtnFace);
        set(QPalette::Button, clBtnFace);
        set(QPalette::Base, clWindow);
        set(QPalette::AlternateBase, clBtnFace);
        set(QPalette::WindowText, disabled ? clGrayText : clWindowText);
        set(QPalette::Text, disabled ? clGrayText : clWindowText);
        set(QPalette::ButtonText, disabled ? clGrayText : clBtnText);
        set(QPalette::PlaceholderText, clGrayText);
        set(QPalette::BrightText, clBtnHighlight);
        // The bevels: white light, grey shadow, black outer shadow.
        set(QPalette::Light, clBtnHighlight);
        set(QPalette::Midlight, cl3DLight);
        set(QPalette::Mid, clBtnShadow);
        set(QPalette::Dark, clBtnShadow);
        set(QPalette::Shadow, cl3DDkShadow);
        // A selection stays navy when its window loses the focus, as the classic lists keep it.
        set(QPalette::Highlight, disabled ? clBtnFace : clHighlight);
        set(QPalette::HighlightedText, disabled ? clGrayText : clHighlightText);
        set(QPalette::ToolTipBase, clInfoBk);
        set(QPalette::ToolTipText, clInfoText);
        set(QPalette::Link, clHotLight);
    }
    return palette;
}

void EnsureClassicLook()
{
    static QPointer<QCoreApplication> done;
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || done == application)
        return;
    done = application;
    if (QStyle* style = QStyleFactory::create("Windows"))
        QApplication::setStyle(style);
    QApplication::setPalette(ClassicPalette());
    const TFont standard;
    QApplication::setFont(LogFontToQFont(standard.GetLogFont()));
    application->installEventFilter(new TDesktopWatch(application));
}

void ShowFontOnWidget(QWidget* widget, TFont* font)
{
    widget->setFont(LogFontToQFont(font->GetLogFont()));
    // The text takes the font's colour, as the canvas draws it (a disabled widget keeps its grey); a push
    // button's caption keeps the button text colour, as the platform's does.
    const QColor colour = SystemColor(font->GetColor());
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, colour);
        palette.setColor(group, QPalette::WindowText, colour);
    }
    widget->setPalette(palette);
}

void ShowControlFont(TWinControl* control)
{
    if (!control || !control->Backend() || !control->Backend()->IsNative() || !control->Backend()->Widget())
        return;
    ShowFontOnWidget(control->Backend()->Widget(), control->GetFont());
}
