// The classic look of the toolkit's widgets: the "Windows" style (bevelled frames, sunken white check
// boxes, flat arrows) with a palette taken from the system-colour table, and the canvas's own fonts.
#include "framework/controls/qt/ClassicLook.h"

#include "framework/controls/qt/WindowBackend.h"
#include "framework/graphics/qt/CanvasBackend.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

namespace {

QColor SystemColor(TColor color)
{
    const Integer rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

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
}

void ShowControlFont(TWinControl* control)
{
    if (!control || !control->Backend() || !control->Backend()->IsNative() || !control->Backend()->Widget())
        return;
    control->Backend()->Widget()->setFont(LogFontToQFont(control->GetFont()->GetLogFont()));
}
