// Clipboard entries and drag data on QMimeData, the system clipboard, and drag and drop on Qt. A drop
// target is an event filter on the window's widget that turns Qt's drag events into the target's
// calls, so a drag from this process and one from another program arrive the same way. Without a GUI
// application object (a console tool) the clipboard lives in the process.
#include "framework/controls/qt/TransferBackend.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <map>
#include <memory>

namespace {

// Marks the MIME types that carry a named clipboard format. PrivateMime adds the prefix and
// MimeList strips it by its length, so both must use this one constant.
const char* const PrivatePrefix = "application/x-vd-format.";

// Percent-encodes the UTF-8 name so that spaces and other special characters fit in a MIME type:
// "HTML Format" becomes "application/x-vd-format.HTML%20Format". MimeList undoes the same steps in
// reverse order.
QString PrivateMime(const AnsiString& name)
{
    return QString(PrivatePrefix) + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(name.c_str())));
}

// These three formats share the single text entry of the QMimeData and never get a private entry;
// the conversions happen in MimePut and MimeGet.
bool IsTextFormat(UINT format) { return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT; }

bool IsHtml(const AnsiString& name) { return SameText(name, "HTML Format"); }
bool IsRtf(const AnsiString& name) { return SameText(name, "Rich Text Format"); }

// The value of "Key:digits" in the header of an HTML clipboard description; -1 when absent or bad.
long long HeaderValue(const QByteArray& data, const char* key)
{
    // Looking only at the first 512 bytes keeps a long document from being searched through when a
    // key is absent.
    const QByteArray header = data.left(512);
    const qsizetype at = header.indexOf(QByteArray(key) + ':');
    if (at < 0)
        return -1;
    // Steps over the key and its colon to the first digit. "StartHTML:0000000105" gives 105, while
    // "StartHTML:-1" stops at the minus sign with no digit read and so counts as absent.
    qsizetype i = at + static_cast<qsizetype>(std::strlen(key)) + 1;
    long long value = 0;
    bool any = false;
    // The bound is tested before each multiplication, so value stays below 10^13 however many
    // digits follow and cannot overflow.
    while (i < header.size() && header[i] >= '0' && header[i] <= '9' && value < 1000000000000LL) {
        value = value * 10 + (header[i] - '0');
        any = true;
        ++i;
    }
    return any ? value : -1;
}

// The HTML inside an HTML clipboard description; offsets that do not fit the data are ignored, and a
// text without the description's header is taken as HTML as it is.
QByteArray HtmlOfDescription(const QByteArray& data)
{
    if (!data.startsWith("Version:"))
        return data;
    const long long size = data.size();
    // The whole document is preferred and the fragment is the fallback, used for instance when
    // StartHTML is -1 or its range is empty. With neither range usable the result is empty.
    for (auto [startKey, endKey] : {std::pair{"StartHTML", "EndHTML"}, std::pair{"StartFragment", "EndFragment"}}) {
        const long long start = HeaderValue(data, startKey);
        long long end = HeaderValue(data, endKey);
        // A description may claim more than was delivered, so the end is cut to the data. A
        // missing end stays -1 and fails the test against start below.
        if (end > size)
            end = size;
        if (start >= 0 && start < end)
            return data.mid(start, end - start);
    }
    return {};
}

// An HTML clipboard description of html, whose fragment is what lies between the fragment markers
// (or the whole text when it has none).
QByteArray DescriptionOfHtml(const QByteArray& html)
{
    QByteArray body = html;
    if (!body.contains("<!--StartFragment-->"))
        body = "<html><body>\r\n<!--StartFragment-->" + body + "<!--EndFragment-->\r\n</body></html>";
    const QByteArray pattern = "Version:0.9\r\nStartHTML:%1\r\nEndHTML:%2\r\nStartFragment:%3\r\nEndFragment:%4\r\n";
    // Every offset is padded to ten digits, so the header has the same length whatever the numbers
    // are. That is what allows the offsets to be worked out before the real header is written.
    const auto number = [](qsizetype value) { return QByteArray::number(static_cast<qlonglong>(value)).rightJustified(10, '0'); };
    // Measures the header with zeros filled in, since the offsets count from the start of the
    // header itself. With this pattern it comes to 105 bytes.
    const qsizetype headerSize = QByteArray(pattern).replace("%1", number(0)).replace("%2", number(0))
                                     .replace("%3", number(0)).replace("%4", number(0)).size();
    // The 20 is the length of the start marker, so the fragment begins just after it. For
    // "<b>x</b>" the wrapped body puts the marker at 14: the fragment starts at 105 + 14 + 20 =
    // 139 and ends at 147. Changing the marker means changing this number.
    const qsizetype fragmentStart = headerSize + body.indexOf("<!--StartFragment-->") + 20;
    const qsizetype fragmentEnd = headerSize + body.indexOf("<!--EndFragment-->");
    QByteArray header = pattern;
    header.replace("%1", number(headerSize)).replace("%2", number(headerSize + body.size()))
        .replace("%3", number(fragmentStart)).replace("%4", number(fragmentEnd));
    return header + body;
}

std::vector<Byte> ToBytes(const QByteArray& data) { return std::vector<Byte>(data.begin(), data.end()); }

// Tells whether MimeGet could deliver the format, so the two must accept the same MIME types. An
// unregistered format has no name and is reported as absent.
bool MimeHas(const QMimeData& data, UINT format)
{
    if (IsTextFormat(format))
        return data.hasText();
    const AnsiString name = GetClipboardFormatName(format);
    if (name.empty())
        return false;
    // An entry stored under the format's own name counts first; the standard HTML and RTF types
    // are what other programs usually offer instead.
    if (data.hasFormat(PrivateMime(name)))
        return true;
    if (IsHtml(name))
        return data.hasHtml();
    if (IsRtf(name))
        return data.hasFormat("text/rtf") || data.hasFormat("application/rtf");
    return false;
}

// Translates the MIME types back to format numbers. Any text is announced in all three text
// formats, because MimeGet can convert it to each of them.
std::vector<UINT> MimeList(const QMimeData& source)
{
    const QMimeData* data = &source;
    std::vector<UINT> formats;
    if (data->hasText())
        formats.insert(formats.end(), {CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT});
    // One format can turn up under two MIME types: MimePut stores "HTML Format" both privately and
    // as text/html. The check keeps it in the list once.
    const auto add = [&](UINT format) {
        if (std::find(formats.begin(), formats.end(), format) == formats.end())
            formats.push_back(format);
    };
    for (const QString& mime : data->formats()) {
        // Cuts off the prefix, decodes the percent signs and registers the name, so a private
        // format that this process has not used before still gets a number here.
        if (mime.startsWith(PrivatePrefix))
            add(RegisterClipboardFormat(QUrl::fromPercentEncoding(mime.mid(static_cast<qsizetype>(std::strlen(PrivatePrefix))).toLatin1()).toUtf8().toStdString()));
        else if (mime == "text/html")
            add(RegisterClipboardFormat("HTML Format"));
        else if (mime == "text/rtf" || mime == "application/rtf")
            add(RegisterClipboardFormat("Rich Text Format"));
    }
    return formats;
}

// Stores the bytes in the form that both this framework and other programs can read. The arguments
// and the format are checked before pending is touched, so a refused call leaves it as it was.
// Null data is accepted when size is 0.
void MimePut(QMimeData& pending, UINT format, const void* data, int size)
{
    if (size < 0 || (size > 0 && !data))
        throw EInvalidOperation("Invalid clipboard data");
    const auto* bytes = static_cast<const char*>(data);
    AnsiString name;
    if (!IsTextFormat(format)) {
        name = GetClipboardFormatName(format);
        if (name.empty())
            throw EInvalidOperation(Format("Clipboard format %d is not registered", {static_cast<int>(format)}));
    }
    if (format == CF_UNICODETEXT) {
        // UTF-16 up to the first NUL character.
        std::u16string text;
        // Two bytes make one unit, low byte first: 41 00 42 00 00 00 gives "AB". An odd byte at
        // the end is left out because the loop needs a full pair.
        for (int i = 0; i + 1 < size; i += 2) {
            const char16_t unit = static_cast<char16_t>(static_cast<Byte>(bytes[i]) | (static_cast<Byte>(bytes[i + 1]) << 8));
            if (unit == 0)
                break;
            text.push_back(unit);
        }
        pending.setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    } else if (IsTextFormat(format)) {
        // 8-bit text is in the process's ANSI code page (the OEM text too: the framework has one 8-bit page).
        const size_t length = size > 0 ? strnlen(bytes, static_cast<size_t>(size)) : 0;
        const WideString text = AnsiToWide(AnsiString(bytes, length));
        pending.setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    } else {
        const QByteArray raw(bytes, size);
        // The private entry keeps the bytes exactly as given, so MimeGet returns them unchanged.
        // The standard entries below are converted copies for programs that do not know the
        // private type.
        pending.setData(PrivateMime(name), raw);
        if (IsHtml(name))
            pending.setHtml(QString::fromUtf8(HtmlOfDescription(raw)));
        else if (IsRtf(name))
            pending.setData("text/rtf", raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0')));
    }
}

// Returns the bytes in the layout the format's readers expect, converting where only a standard
// MIME type is there. An empty vector means the format is absent; text that is present but empty
// still yields its terminator.
std::vector<Byte> MimeGet(const QMimeData& source, UINT format)
{
    const QMimeData* data = &source;
    if (format == CF_UNICODETEXT) {
        if (!data->hasText())
            return {};
        const QString text = data->text();
        std::vector<Byte> bytes;
        bytes.reserve(static_cast<size_t>(text.size()) * 2 + 2);
        // The reverse of the loop in MimePut: each unit is written low byte first, and two zero
        // bytes close the text. "A" becomes 41 00 00 00.
        for (QChar c : text) {
            bytes.push_back(static_cast<Byte>(c.unicode() & 0xFF));
            bytes.push_back(static_cast<Byte>(c.unicode() >> 8));
        }
        bytes.insert(bytes.end(), {0, 0});
        return bytes;
    }
    if (IsTextFormat(format)) {
        if (!data->hasText())
            return {};
        const QString text = data->text();
        const AnsiString ansi = WideToAnsi(WideString(reinterpret_cast<const char16_t*>(text.utf16()),
                                                      static_cast<size_t>(text.size())));
        std::vector<Byte> bytes(ansi.begin(), ansi.end());
        bytes.push_back(0);
        return bytes;
    }
    const AnsiString name = GetClipboardFormatName(format);
    if (name.empty())
        return {};
    // The private entry goes first because it holds the original bytes; the HTML and RTF cases
    // below rebuild a description or add a terminator instead.
    if (data->hasFormat(PrivateMime(name)))
        return ToBytes(data->data(PrivateMime(name)));
    // Qt hands over plain markup, so the header with its offsets is built anew around it.
    if (IsHtml(name) && data->hasHtml())
        return ToBytes(DescriptionOfHtml(data->html().toUtf8()));
    if (IsRtf(name)) {
        for (const char* mime : {"text/rtf", "application/rtf"})
            if (data->hasFormat(mime)) {
                QByteArray rtf = data->data(mime);
                rtf.append('\0');
                return ToBytes(rtf);
            }
    }
    return {};
}

// Data the object owns (new data), or a view of data owned elsewhere (the clipboard's, a drop's).
class TMimeTransferData : public TTransferData {
public:
    // FData is set from FOwned, which works because FOwned is declared first and members are
    // initialised in order of declaration. Swapping the two fields would break this.
    TMimeTransferData() : FOwned(std::make_unique<QMimeData>()), FData(FOwned.get()) {}
    // The borrowed data is not copied and must outlive this object. FOwned stays null, which makes
    // Writable refuse every change.
    explicit TMimeTransferData(const QMimeData* borrowed) : FData(borrowed) {}

    bool Has(UINT format) const override { return MimeHas(*FData, format); }
    std::vector<UINT> Formats() const override { return MimeList(*FData); }
    void Put(UINT format, const void* bytes, int size) override { MimePut(Writable(), format, bytes, size); }
    std::vector<Byte> Get(UINT format) const override { return MimeGet(*FData, format); }
    bool HasText() const override { return FData->hasText(); }
    WideString Text() const override
    {
        if (!FData->hasText())
            return {};
        const QString text = FData->text();
        return WideString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    }
    void SetText(const WideString& text) override
    {
        Writable().setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }
    void SetFiles(const std::vector<AnsiString>& fileNames) override
    {
        QList<QUrl> urls;
        for (const AnsiString& name : fileNames)
            urls << QUrl::fromLocalFile(QString::fromUtf8(name.c_str()));
        Writable().setUrls(urls);
    }
    // Links that are not local files, such as web addresses, are left out, so the result can be
    // shorter than the list of URLs or empty.
    std::vector<AnsiString> Files() const override
    {
        std::vector<AnsiString> files;
        for (const QUrl& url : FData->urls())
            if (url.isLocalFile())
                files.push_back(url.toLocalFile().toUtf8().toStdString());
        return files;
    }

    const QMimeData& Mime() const { return *FData; }
    // The data itself, for the clipboard to take over.
    std::unique_ptr<QMimeData> Release() { return std::move(FOwned); }

private:
    // All changing methods go through here, so that neither borrowed nor already released data can
    // be altered.
    QMimeData& Writable()
    {
        if (!FOwned)
            throw EInvalidOperation("Data owned elsewhere cannot be changed");
        return *FOwned;
    }

    // Null for a borrowed view and after Release; this is the only mark that tells the two kinds
    // of object apart.
    std::unique_ptr<QMimeData> FOwned;
    const QMimeData* FData;
};

// Null when there is no application object or only a QCoreApplication, in which case the callers
// fall back on ProcessStore.
QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

std::unique_ptr<QMimeData>& ProcessStore()
{
    static std::unique_ptr<QMimeData> store;
    return store;
}

// Translates a set of actions bit by bit; ActionsOf is its counterpart. Bits other than copy, move
// and link are dropped in both directions.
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

// Qt wants one action where the effects may hold several, so the first match wins in the order
// move, copy, link: copy and move together give a move.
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
// At most one filter per window. The map does not own the filters: each belongs to the widget it
// watches and takes its own entry out when it is destroyed.
std::map<TWinControl*, TDropFilter*>& Registered()
{
    static std::map<TWinControl*, TDropFilter*> registered;
    return registered;
}

// Lives as a child of the watched widget, so the widget's end is also the end of the registration.
// The target is only referred to and must stay alive until then or until Revoke.
class TDropFilter : public QObject {
public:
    TDropFilter(TWinControl* window, TDropTarget* target, QWidget* widget)
        : QObject(widget), FWindow(window), FTarget(target) {}
    ~TDropFilter() override
    {
        auto& registered = Registered();
        // The window serves only as a key here and is not called. The entry is erased only if it
        // still names this filter, so another filter registered for the same window would keep its
        // place.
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
                // Qt's position counts from the widget's outer corner, while ClientToScreen
                // expects client coordinates. With insets of 2 and 20, the point (12, 30) becomes
                // (10, 10).
                const TRect insets = FWindow->GetNonClientInsets();
                const QPoint p = drop->position().toPoint();
                const TPoint screen = FWindow->ClientToScreen({p.x() - insets.Left, p.y() - insets.Top});
                const TShiftState shift = QtModifiersToShift(drop->modifiers(), drop->buttons());
                const DWORD allowed = EffectsOf(drop->possibleActions());
                DWORD effect = DROPEFFECT_NONE;
                // A move passes no data to the target; what it needs to know about the contents
                // has to be learnt in DragEnter.
                if (event->type() == QEvent::DragMove) {
                    effect = FTarget->DragOver(shift, screen, allowed);
                } else {
                    TDataObject data;
                    // The view lies on the stack and refers to the event's own data, so a target
                    // that wants the contents later must take them out during this call.
                    const TMimeTransferData borrowed(drop->mimeData());
                    data.Impl().Borrowed = &borrowed;
                    effect = event->type() == QEvent::DragEnter ? FTarget->DragEnter(data, shift, screen, allowed)
                                                                : FTarget->Drop(data, shift, screen, allowed);
                }
                // Only an effect the source allows can happen.
                effect &= allowed;
                if (effect != DROPEFFECT_NONE) {
                    // The action is set before accepting because the target's choice can differ
                    // from what Qt proposed. If only a copy is allowed and the target answers copy
                    // and move, the mask above leaves the copy.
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
            // Exceptions from the target must not travel through Qt's event handling, so they are
            // reported here and the drag is refused. Of the events that reach this point, only
            // DragLeave is no QDropEvent, hence the test before the cast.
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

std::unique_ptr<TTransferData> NewTransferData() { return std::make_unique<TMimeTransferData>(); }

// Gives a read-only view, or null when there is nothing to show. It refers to the clipboard's own
// data, so it should be read at once and not kept until the contents are replaced.
std::unique_ptr<TTransferData> ClipboardBackend::Published()
{
    const QMimeData* data = nullptr;
    if (QClipboard* clipboard = SystemClipboard())
        data = clipboard->mimeData();
    else
        data = ProcessStore().get();
    return data ? std::make_unique<TMimeTransferData>(data) : nullptr;
}

// Takes the data out of the entry and hands it on; the emptied entry is destroyed on return. A
// null entry, one of another class and a borrowed view all end in the exception, before the
// clipboard is changed.
void ClipboardBackend::Publish(std::unique_ptr<TTransferData> entry)
{
    auto* mime = dynamic_cast<TMimeTransferData*>(entry.get());
    std::unique_ptr<QMimeData> data = mime ? mime->Release() : nullptr;
    if (!data)
        throw EInvalidOperation("Only new data can be put on the clipboard");
    if (QClipboard* clipboard = SystemClipboard())
        clipboard->setMimeData(data.release());
    else
        ProcessStore() = std::move(data);
}

// Everything that can be refused without a widget is checked before HandleNeeded, so a bad call
// does not create a native window.
void DragDropBackend::Register(TWinControl* window, TDropTarget* target)
{
    if (!window || !target)
        throw EInvalidOperation("RegisterDragDrop needs a window and a target");
    if (Registered().count(window))
        throw EInvalidOperation(Format("'%s' is already a drop target", {window->GetName()}));
    window->HandleNeeded();
    QWidget* widget = window->Backend() ? window->Backend()->Widget() : nullptr;
    if (!widget)
        throw EInvalidOperation(Format("'%s' has no window to drop on", {window->GetName()}));
    // The widget is the filter's parent and deletes it, so no other owner is needed. Revoke may
    // delete it earlier.
    auto* filter = new TDropFilter(window, target, widget);
    widget->setAcceptDrops(true);
    widget->installEventFilter(filter);
    Registered()[window] = filter;
}

// Does nothing for a window that is not registered, so it can be called twice.
void DragDropBackend::Revoke(TWinControl* window)
{
    const auto at = Registered().find(window);
    if (at == Registered().end())
        return;
    TDropFilter* filter = at->second;
    // The filter's pointer was copied first because erasing invalidates the iterator. With the
    // entry gone, the filter's destructor finds nothing left to remove.
    Registered().erase(at);
    if (auto* widget = qobject_cast<QWidget*>(filter->parent()))
        widget->setAcceptDrops(false);
    delete filter;
}

TDropTarget* DragDropBackend::Target(TWinControl* window)
{
    const auto at = Registered().find(window);
    return at == Registered().end() ? nullptr : at->second->Target();
}

// Runs a whole drag and returns only when it has ended, with the effect that took place or
// DROPEFFECT_NONE. Both callbacks are called from inside the drag's event loop, while this call is
// still on the stack.
DWORD DragDropBackend::Drag(TWinControl* source, const TDataObject& data, DWORD allowedEffects,
                           const std::function<void(DWORD effect)>& feedback, const std::function<void()>& moved)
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
    // The cast is unchecked: the data object must hold a TMimeTransferData. Its entries are copied
    // because the drag owns its data and can outlive the caller's object.
    const QMimeData& from = static_cast<const TMimeTransferData&>(data.Impl().Data()).Mime();
    for (const QString& type : from.formats())
        mime->setData(type, from.data(type));
    // On the heap and owned by the widget: after a drop on another program the toolkit still answers that
    // program's requests for the data from the drag, and frees it itself once they are done.
    auto* drag = new QDrag(widget);
    drag->setMimeData(mime);
    QMetaObject::Connection feedbackLink;
    if (feedback)
        feedbackLink = QObject::connect(drag, &QDrag::actionChanged, [&feedback](Qt::DropAction action) {
            try {
                feedback(EffectsOf(action));
            } catch (...) {
                ControlsInternal::HandleException(nullptr);
            }
        });
    // The toolkit's drag keeps the pointer's moves to itself: the pointer is looked at while the drag's
    // own event loop runs, and a move is told.
    std::unique_ptr<QTimer> pointerWatch;
    if (moved) {
        pointerWatch = std::make_unique<QTimer>();
        pointerWatch->setInterval(15);
        // The pointer is compared with its last position every 15 ms, so a resting pointer causes
        // no calls and several quick moves are told as one.
        QObject::connect(pointerWatch.get(), &QTimer::timeout, [&moved, last = QCursor::pos()]() mutable {
            const QPoint now = QCursor::pos();
            if (now == last)
                return;
            last = now;
            try {
                moved();
            } catch (...) {
                ControlsInternal::HandleException(nullptr);
            }
        });
        pointerWatch->start();
    }
    const Qt::DropActions actions = ActionsOf(allowedEffects);
    // A move is the default when the source allows it, otherwise a copy; the person and the target
    // can still settle on another of the allowed actions.
    const Qt::DropAction result = drag->exec(actions, actions & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
    // Stops the timer before the function returns, since its handler also holds a reference to the
    // caller's callback.
    pointerWatch.reset();
    if (feedbackLink)
        QObject::disconnect(feedbackLink);
    // The mask keeps the answer within what the caller allowed, and an ignored drop comes out as
    // DROPEFFECT_NONE.
    return EffectsOf(result) & allowedEffects;
}
