// Desktop icons through the toolkit's file icon provider and icon theme. Without a desktop session the
// toolkit names no theme or only the bare base theme, which holds no file icons; the freedesktop default
// theme, when installed, then stands in.
#include "framework/graphics/DesktopIcons.h"

#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

#include <vector>

namespace {

void EnsureIconTheme()
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QLatin1String("hicolor"))
        return;
    // The themes of the XDG data folders, which a toolkit without a desktop session does not search.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QLatin1String("/icons");
        if (QFileInfo(icons).isDir() && !paths.contains(icons))
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    for (const QString& folder : paths)
        if (QFileInfo(folder + QLatin1String("/Adwaita/index.theme")).isFile()) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
}

bool ToIcon(const QIcon& source, bool large, TIcon& icon)
{
    if (source.isNull())
        return false;
    const int side = large ? 32 : 16;
    const QPixmap pixmap = source.pixmap(side, side);
    if (pixmap.isNull())
        return false;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.width() != side || image.height() != side)
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<DWORD> pixels(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x)
            pixels[static_cast<size_t>(y) * side + x] = static_cast<DWORD>(line[x]);
    }
    icon.SetPixels(side, side, pixels);
    return true;
}

QIcon ThemeIcon(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QIcon icon = QIcon::fromTheme(QLatin1String(name));
        if (!icon.isNull())
            return icon;
    }
    return QIcon();
}

}  // namespace

bool GetDesktopFileIcon(const AnsiString& path, bool large, TIcon& icon)
{
    if (!qGuiApp || path.empty())
        return false;
    EnsureIconTheme();
    const QString name = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    const QFileInfo info(name);
    // A file is never opened to tell its kind: closing a descriptor of a file drops every POSIX lock
    // this process holds on it (a database's among them). A folder's icon and the kind its name
    // tells are all that is shown.
    if (info.isDir() || (!info.exists() && name.endsWith(QLatin1Char('/')))) {
        QAbstractFileIconProvider provider;
        if (ToIcon(provider.icon(QAbstractFileIconProvider::Folder), large, icon))
            return true;
        return ToIcon(ThemeIcon({"folder", "inode-directory"}), large, icon);
    }
    // The kind of file the name tells, as the desktop's file types know it.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    QIcon byType = QIcon::fromTheme(type.iconName());
    if (byType.isNull())
        byType = QIcon::fromTheme(type.genericIconName());
    if (byType.isNull())
        byType = ThemeIcon({"text-x-generic", "application-x-generic", "unknown"});
    return ToIcon(byType, large, icon);
}

bool GetDesktopStandardIcon(int index, bool large, TIcon& icon)
{
    if (!qGuiApp)
        return false;
    EnsureIconTheme();
    switch (index) {
    case 0: return ToIcon(ThemeIcon({"text-x-generic", "application-x-generic", "unknown"}), large, icon);
    case 1: return ToIcon(ThemeIcon({"folder", "inode-directory"}), large, icon);
    case 2: return ToIcon(ThemeIcon({"drive-harddisk"}), large, icon);
    case 3: return ToIcon(ThemeIcon({"computer"}), large, icon);
    case 4: return ToIcon(ThemeIcon({"user-desktop"}), large, icon);
    case 5: return ToIcon(ThemeIcon({"network-workgroup", "network-server"}), large, icon);
    case 6: return ToIcon(ThemeIcon({"user-trash"}), large, icon);
    default: return false;
    }
}

AnsiString GetDesktopFileTypeName(const AnsiString& path)
{
    if (path.empty())
        return AnsiString();
    const QString name = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    const QFileInfo info(name);
    QMimeDatabase types;
    // By the name alone, as the icon: the file is never opened.
    const QMimeType type = info.isDir() || (!info.exists() && name.endsWith(QLatin1Char('/')))
                               ? types.mimeTypeForName(QStringLiteral("inode/directory"))
                               : types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    if (!type.isValid())
        return AnsiString();
    return type.comment().toStdString();
}

namespace {

struct TIconTable {
    std::mutex Lock;
    std::map<HICON, std::unique_ptr<TIcon>> Icons;
    HICON Next = 0x20000;
};

TIconTable& IconTable()
{
    static TIconTable table;
    return table;
}

}  // namespace

HICON CreateIconHandle(const TIcon& icon)
{
    if (icon.GetEmpty())
        return 0;
    auto copy = std::make_unique<TIcon>();
    copy->SetPixels(icon.GetWidth(), icon.GetHeight(), icon.GetPixels());
    TIconTable& table = IconTable();
    std::lock_guard<std::mutex> lock(table.Lock);
    const HICON handle = table.Next++;
    table.Icons.emplace(handle, std::move(copy));
    return handle;
}

bool GetIconFromHandle(HICON handle, TIcon& icon)
{
    TIconTable& table = IconTable();
    std::lock_guard<std::mutex> lock(table.Lock);
    const auto it = table.Icons.find(handle);
    if (it == table.Icons.end())
        return false;
    icon.SetPixels(it->second->GetWidth(), it->second->GetHeight(), it->second->GetPixels());
    return true;
}

bool DestroyIcon(HICON handle)
{
    TIconTable& table = IconTable();
    std::lock_guard<std::mutex> lock(table.Lock);
    return table.Icons.erase(handle) > 0;
}
