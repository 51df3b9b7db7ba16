// The application object and the screen on Qt.
#include "framework/controls/qt/ApplicationBackend.h"

#include "framework/core/SysUtils.h"
#include "framework/graphics/qt/CursorBackend.h"
#include "framework/system/Desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>
#include <utility>

namespace {

// The program draws with the project's font configuration (the Windows face names mapped to fixed
// families, aliased and fully hinted) at 96 dots per inch, as its tests do, whatever the desktop says. A
// fonts.conf beside the program wins over the one of the source tree; FONTCONFIG_FILE set by the caller
// wins over both.
void UseProjectFonts()
{
    setenv("QT_FONT_DPI", "96", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    if (const char* chosen = std::getenv("FONTCONFIG_FILE"); chosen && *chosen)
        return;
    const AnsiString folder = GetExecutableFolder();
    if (!folder.empty()) {
        const AnsiString beside = folder + "/fonts.conf";
        if (FileExists(beside)) {
            setenv("FONTCONFIG_FILE", beside.c_str(), 1);
            return;
        }
    }
    if (FileExists(VD_FONTS_CONF))
        setenv("FONTCONFIG_FILE", VD_FONTS_CONF, 1);
}

// The program's loop waits on a handful of descriptors and its own timers; the toolkit's plain
// descriptor loop does that with one poll per wake-up, where the desktop library's general loop adds its
// source bookkeeping on every turn. Set by the caller, the variable is left as it is.
// Returns whether it set the variable; the loop is chosen when the application is made, so the
// variable is taken back after that and programs started later do not inherit it.
bool UseLeanEventLoop()
{
    if (std::getenv("QT_NO_GLIB"))
        return false;
    setenv("QT_NO_GLIB", "1", 1);
    return true;
}

QString ToQt(const WideString& text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

QScreen* PrimaryScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

}  // namespace

bool ToolkitApplicationExists() { return QCoreApplication::instance() != nullptr; }

bool StartToolkitApplication()
{
    if (QCoreApplication::instance())
        return false;
    UseProjectFonts();
    const bool leanLoopSet = UseLeanEventLoop();
    // A program with windows needs the widget application; it lives until EndToolkitApplication.
    static int argc = 1;
    static char name[] = "vapordeck";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    if (leanLoopSet)
        unsetenv("QT_NO_GLIB");
    return true;
}

void EndToolkitApplication() { delete QCoreApplication::instance(); }

AnsiString ToolkitExeName()
{
    if (!QCoreApplication::instance())
        return "";
    return QCoreApplication::applicationFilePath().toUtf8().toStdString();
}

void WaitForToolkitEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool ToolkitMessageBoxVisible()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

int ShowToolkitMessageBox(const WideString& title, const WideString& text, UINT flags, const std::vector<int>& ids,
                          std::size_t defaultIndex)
{
    QMessageBox box;
    box.setWindowTitle(ToQt(title));
    box.setText(ToQt(text));
    switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int id : ids) {
        QMessageBox::StandardButton standard = QMessageBox::Ok;
        switch (id) {
        case IDCANCEL: standard = QMessageBox::Cancel; break;
        case IDABORT: standard = QMessageBox::Abort; break;
        case IDRETRY: standard = QMessageBox::Retry; break;
        case IDIGNORE: standard = QMessageBox::Ignore; break;
        case IDYES: standard = QMessageBox::Yes; break;
        case IDNO: standard = QMessageBox::No; break;
        default: break;
        }
        buttons.emplace_back(static_cast<QAbstractButton*>(box.addButton(standard)), id);
    }
    if (defaultIndex < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons[defaultIndex].first));
    box.exec();
    for (const auto& [button, id] : buttons)
        if (box.clickedButton() == button)
            return id;
    return 0;
}

bool ToolkitScreenBounds(TRect& bounds)
{
    QScreen* screen = PrimaryScreen();
    if (!screen)
        return false;
    const QRect r = screen->geometry();
    bounds = Bounds(r.x(), r.y(), r.width(), r.height());
    return true;
}

bool ToolkitScreenWorkArea(TRect& area)
{
    QScreen* screen = PrimaryScreen();
    if (!screen)
        return false;
    const QRect r = screen->availableGeometry();
    area = Bounds(r.x(), r.y(), r.width(), r.height());
    return true;
}

void SetToolkitApplicationCursor(TCursor previous, TCursor value)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (value == crDefault) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else if (previous == crDefault || !QApplication::overrideCursor()) {
        QApplication::setOverrideCursor(CursorHandleToQCursor(GetCursorHandle(value)));
    } else {
        QApplication::changeOverrideCursor(CursorHandleToQCursor(GetCursorHandle(value)));
    }
}

std::vector<AnsiString> ToolkitFontFamilies()
{
    std::vector<AnsiString> families;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (const QString& family : QFontDatabase::families())
            families.push_back(family.toUtf8().toStdString());
    return families;
}
