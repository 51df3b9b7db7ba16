// Drag and drop on Qt: a data object is a QMimeData with the clipboard's format rules; a drop target
// is an event filter on the window's widget that turns Qt's drag events into the target's calls, so a
// drag from this process and one from another program arrive the same way.
#include "framework/controls/OleDrag.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/qt/MimeFormats.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/core/SysUtils.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QUrl>

#include <cstring>
#include <map>

struct TDataObject::TImpl {
    std::unique_ptr<QMimeData> Owned = std::make_unique<QMimeData>();
    const QMimeData* Data = nullptr;   // borrowed while a drag event is delivered

    const QMimeData& Mime() const { return Data ? *Data : *Owned; }
};

TDataObject::TDataObject() : FImpl(std::make_unique<TImpl>()) {}

TDataObject::~TDataObject() = default;

void TDataObject::SetData(UINT format, const void* data, int size)
{
    if (FImpl->Data)
        throw EInvalidOperation("The data of a drag in progress cannot be changed");
    if (format == CF_HDROP)
        throw EInvalidOperation("Files are set with SetFiles");
    MimeFormats::Put(*FImpl->Owned, format, data, size);
}

std::vector<Byte> TDataObject::GetData(UINT format) const
{
    if (format != CF_HDROP)
        return MimeFormats::Get(FImpl->Mime(), format);
    const std::vector<AnsiString> files = GetFiles();
    if (files.empty())
        return {};
    // DROPFILES: offset of the names (20), the drop point (0, 0), not in the non-client area, wide names.
    std::vector<Byte> bytes(20, 0);
    bytes[0] = 20;
    bytes[16] = 1;
    for (const AnsiString& file : files) {
        const QString name = QString::fromUtf8(file.c_str());
        for (QChar c : name) {
            bytes.push_back(static_cast<Byte>(c.unicode() & 0xFF));
            bytes.push_back(static_cast<Byte>(c.unicode() >> 8));
        }
        bytes.insert(bytes.end(), {0, 0});
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

bool TDataObject::HasFormat(UINT format) const
{
    if (format == CF_HDROP)
        return !GetFiles().empty();
    return MimeFormats::Has(FImpl->Mime(), format);
}

std::vector<UINT> TDataObject::Formats() const
{
    std::vector<UINT> formats = MimeFormats::List(FImpl->Mime());
    if (!GetFiles().empty())
        formats.push_back(CF_HDROP);
    return formats;
}

void TDataObject::SetText(const AnsiString& text) { SetData(CF_TEXT, text.c_str(), static_cast<int>(text.size()) + 1); }

AnsiString TDataObject::GetText() const
{
    const QMimeData& mime = FImpl->Mime();
    return mime.hasText() ? mime.text().toUtf8().toStdString() : AnsiString();
}

void TDataObject::SetFiles(const std::vector<AnsiString>& fileNames)
{
    if (FImpl->Data)
        throw EInvalidOperation("The data of a drag in progress cannot be changed");
    QList<QUrl> urls;
    for (const AnsiString& name : fileNames)
        urls << QUrl::fromLocalFile(QString::fromUtf8(name.c_str()));
    FImpl->Owned->setUrls(urls);
}

std::vector<AnsiString> TDataObject::GetFiles() const
{
    std::vector<AnsiString> files;
    for (const QUrl& url : FImpl->Mime().urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toUtf8().toStdString());
    return files;
}

// --- drop targets --------------------------------------------------------------------------------------

namespace {

DWORD EffectsOf(Qt::DropActions actions)
{
    DWORD effects = DROPEFFECT_NONE;
    if (actions & Qt::CopyAction)
        effects |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction)
        effects |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction)
        effects |= DROPEFFECT_LINK;
    return effects;
}

Qt::DropActions ActionsOf(DWORD effects)
{
    Qt::DropActions actions;
    if (effects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

Qt::DropAction ActionOf(DWORD effect)
{
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

class TDropFilter;
std::map<TWinControl*, TDropFilter*>& Registered()
{
    static std::map<TWinControl*, TDropFilter*> registered;
    return registered;
}

class TDropFilter : public QObject {
public:
    TDropFilter(TWinControl* window, TDropTarget* target, QWidget* widget)
        : QObject(widget), FWindow(window), FTarget(target) {}
    ~TDropFilter() override
    {
        auto& registered = Registered();
        const auto at = registered.find(FWindow);
        if (at != registered.end() && at->second == this)
            registered.erase(at);
    }
    TDropTarget* Target() const { return FTarget; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        try {
            switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const TRect insets = FWindow->GetNonClientInsets();
                const QPoint p = drop->position().toPoint();
                const TPoint screen = FWindow->ClientToScreen({p.x() - insets.Left, p.y() - insets.Top});
                const TShiftState shift = QtModifiersToShift(drop->modifiers(), drop->buttons());
                const DWORD allowed = EffectsOf(drop->possibleActions());
                DWORD effect = DROPEFFECT_NONE;
                if (event->type() == QEvent::DragMove) {
                    effect = FTarget->DragOver(shift, screen, allowed);
                } else {
                    TDataObject data;
                    data.Impl().Data = drop->mimeData();
                    effect = event->type() == QEvent::DragEnter ? FTarget->DragEnter(data, shift, screen, allowed)
                                                                : FTarget->Drop(data, shift, screen, allowed);
                }
                // Only an effect the source allows can happen.
                effect &= allowed;
                if (effect != DROPEFFECT_NONE) {
                    drop->setDropAction(ActionOf(effect));
                    drop->accept();
                } else {
                    drop->ignore();
                }
                return true;
            }
            case QEvent::DragLeave:
                FTarget->DragLeave();
                return true;
            default:
                return false;
            }
        } catch (...) {
            ControlsInternal::HandleException(FWindow);
            if (event->type() != QEvent::DragLeave)
                static_cast<QDropEvent*>(event)->ignore();
            return true;
        }
    }

private:
    TWinControl* FWindow;
    TDropTarget* FTarget;
};

}  // namespace

void RegisterDragDrop(TWinControl* window, TDropTarget* target)
{
    if (!window || !target)
        throw EInvalidOperation("RegisterDragDrop needs a window and a target");
    if (Registered().count(window))
        throw EInvalidOperation(Format("'%s' is already a drop target", {window->GetName()}));
    window->HandleNeeded();
    QWidget* widget = window->Backend() ? window->Backend()->Widget() : nullptr;
    if (!widget)
        throw EInvalidOperation(Format("'%s' has no window to drop on", {window->GetName()}));
    auto* filter = new TDropFilter(window, target, widget);
    widget->setAcceptDrops(true);
    widget->installEventFilter(filter);
    Registered()[window] = filter;
}

void RevokeDragDrop(TWinControl* window)
{
    const auto at = Registered().find(window);
    if (at == Registered().end())
        return;
    TDropFilter* filter = at->second;
    Registered().erase(at);
    if (auto* widget = qobject_cast<QWidget*>(filter->parent()))
        widget->setAcceptDrops(false);
    delete filter;
}

TDropTarget* GetDropTarget(TWinControl* window)
{
    const auto at = Registered().find(window);
    return at == Registered().end() ? nullptr : at->second->Target();
}

DWORD StandardDropEffect(TShiftState shift, DWORD allowed)
{
    if (shift.Contains(ssCtrl))
        return allowed & DROPEFFECT_COPY;
    if (allowed & DROPEFFECT_MOVE)
        return DROPEFFECT_MOVE;
    return allowed & DROPEFFECT_COPY;
}

DWORD DoDragDrop(TWinControl* source, const TDataObject& data, DWORD allowedEffects)
{
    const QString platform = QGuiApplication::platformName();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || platform == "offscreen" || platform == "minimal")
        return DROPEFFECT_NONE;   // nobody can move a mouse here
    if (!source)
        throw EInvalidOperation("A drag needs a source window");
    source->HandleNeeded();
    QWidget* widget = source->Backend() ? source->Backend()->Widget() : nullptr;
    if (!widget)
        throw EInvalidOperation(Format("'%s' has no window to drag from", {source->GetName()}));
    auto* mime = new QMimeData;
    const QMimeData& from = data.Impl().Mime();
    for (const QString& type : from.formats())
        mime->setData(type, from.data(type));
    QDrag drag(widget);
    drag.setMimeData(mime);
    const Qt::DropActions actions = ActionsOf(allowedEffects);
    const Qt::DropAction result = drag.exec(actions, actions & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
    return EffectsOf(result) & allowedEffects;
}
