// The clipboard on Qt: one QMimeData per clipboard entry. Text is text/plain; "HTML Format" and "Rich
// Text Format" are also offered as text/html and text/rtf so other programs understand them; every
// registered format keeps its exact bytes under a private MIME type named after it, so a format put by
// this process (or another copy of it) comes back byte for byte. Without a GUI application object (a
// console tool) the clipboard lives in the process.
#include "framework/controls/Clipbrd.h"

#include "framework/controls/qt/MimeFormats.h"
#include "framework/core/SysUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <cstring>
#include <mutex>

namespace {

constexpr UINT FirstRegisteredFormat = 0xC000;
const char* const PrivatePrefix = "application/x-vd-format.";

struct TFormatNames {
    std::mutex Lock;
    std::vector<AnsiString> Names;   // index + FirstRegisteredFormat
};

TFormatNames& FormatNames()
{
    static TFormatNames names;
    return names;
}

QString PrivateMime(const AnsiString& name)
{
    return QString(PrivatePrefix) + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(name.c_str())));
}

QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

std::unique_ptr<QMimeData>& ProcessStore()
{
    static std::unique_ptr<QMimeData> store;
    return store;
}

const QMimeData* Published()
{
    if (QClipboard* clipboard = SystemClipboard())
        return clipboard->mimeData();
    return ProcessStore().get();
}

void Publish(std::unique_ptr<QMimeData> data)
{
    if (QClipboard* clipboard = SystemClipboard())
        clipboard->setMimeData(data.release());
    else
        ProcessStore() = std::move(data);
}

bool IsTextFormat(UINT format) { return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT; }

bool IsHtml(const AnsiString& name) { return SameText(name, "HTML Format"); }
bool IsRtf(const AnsiString& name) { return SameText(name, "Rich Text Format"); }

// The value of "Key:digits" in the header of an HTML clipboard description; -1 when absent or bad.
long long HeaderValue(const QByteArray& data, const char* key)
{
    const QByteArray header = data.left(512);
    const qsizetype at = header.indexOf(QByteArray(key) + ':');
    if (at < 0)
        return -1;
    qsizetype i = at + static_cast<qsizetype>(std::strlen(key)) + 1;
    long long value = 0;
    bool any = false;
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
    for (auto [startKey, endKey] : {std::pair{"StartHTML", "EndHTML"}, std::pair{"StartFragment", "EndFragment"}}) {
        const long long start = HeaderValue(data, startKey);
        long long end = HeaderValue(data, endKey);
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
    const auto number = [](qsizetype value) { return QByteArray::number(static_cast<qlonglong>(value)).rightJustified(10, '0'); };
    const qsizetype headerSize = QByteArray(pattern).replace("%1", number(0)).replace("%2", number(0))
                                     .replace("%3", number(0)).replace("%4", number(0)).size();
    const qsizetype fragmentStart = headerSize + body.indexOf("<!--StartFragment-->") + 20;
    const qsizetype fragmentEnd = headerSize + body.indexOf("<!--EndFragment-->");
    QByteArray header = pattern;
    header.replace("%1", number(headerSize)).replace("%2", number(headerSize + body.size()))
        .replace("%3", number(fragmentStart)).replace("%4", number(fragmentEnd));
    return header + body;
}

std::vector<Byte> ToBytes(const QByteArray& data) { return std::vector<Byte>(data.begin(), data.end()); }

}  // namespace

UINT RegisterClipboardFormat(const AnsiString& name)
{
    if (name.empty())
        return 0;
    TFormatNames& names = FormatNames();
    std::lock_guard<std::mutex> lock(names.Lock);
    for (size_t i = 0; i < names.Names.size(); ++i)
        if (SameText(names.Names[i], name))
            return FirstRegisteredFormat + static_cast<UINT>(i);
    if (names.Names.size() >= 0x3FFF)
        throw EOutOfResources("No more clipboard formats can be registered");
    names.Names.push_back(name);
    return FirstRegisteredFormat + static_cast<UINT>(names.Names.size() - 1);
}

AnsiString GetClipboardFormatName(UINT format)
{
    TFormatNames& names = FormatNames();
    std::lock_guard<std::mutex> lock(names.Lock);
    if (format < FirstRegisteredFormat || format - FirstRegisteredFormat >= names.Names.size())
        return {};
    return names.Names[format - FirstRegisteredFormat];
}

bool MimeFormats::Has(const QMimeData& data, UINT format)
{
    if (IsTextFormat(format))
        return data.hasText();
    const AnsiString name = GetClipboardFormatName(format);
    if (name.empty())
        return false;
    if (data.hasFormat(PrivateMime(name)))
        return true;
    if (IsHtml(name))
        return data.hasHtml();
    if (IsRtf(name))
        return data.hasFormat("text/rtf") || data.hasFormat("application/rtf");
    return false;
}

std::vector<UINT> MimeFormats::List(const QMimeData& source)
{
    const QMimeData* data = &source;
    std::vector<UINT> formats;
    if (data->hasText())
        formats.insert(formats.end(), {CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT});
    const auto add = [&](UINT format) {
        if (std::find(formats.begin(), formats.end(), format) == formats.end())
            formats.push_back(format);
    };
    for (const QString& mime : data->formats()) {
        if (mime.startsWith(PrivatePrefix))
            add(RegisterClipboardFormat(QUrl::fromPercentEncoding(mime.mid(static_cast<qsizetype>(std::strlen(PrivatePrefix))).toLatin1()).toUtf8().toStdString()));
        else if (mime == "text/html")
            add(RegisterClipboardFormat("HTML Format"));
        else if (mime == "text/rtf" || mime == "application/rtf")
            add(RegisterClipboardFormat("Rich Text Format"));
    }
    return formats;
}

void MimeFormats::Put(QMimeData& pending, UINT format, const void* data, int size)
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
        for (int i = 0; i + 1 < size; i += 2) {
            const char16_t unit = static_cast<char16_t>(static_cast<Byte>(bytes[i]) | (static_cast<Byte>(bytes[i + 1]) << 8));
            if (unit == 0)
                break;
            text.push_back(unit);
        }
        pending.setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    } else if (IsTextFormat(format)) {
        const size_t length = size > 0 ? strnlen(bytes, static_cast<size_t>(size)) : 0;
        pending.setText(QString::fromUtf8(bytes, static_cast<qsizetype>(length)));
    } else {
        const QByteArray raw(bytes, size);
        pending.setData(PrivateMime(name), raw);
        if (IsHtml(name))
            pending.setHtml(QString::fromUtf8(HtmlOfDescription(raw)));
        else if (IsRtf(name))
            pending.setData("text/rtf", raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0')));
    }
}

std::vector<Byte> MimeFormats::Get(const QMimeData& source, UINT format)
{
    const QMimeData* data = &source;
    if (format == CF_UNICODETEXT) {
        if (!data->hasText())
            return {};
        const QString text = data->text();
        std::vector<Byte> bytes;
        bytes.reserve(static_cast<size_t>(text.size()) * 2 + 2);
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
        QByteArray text = data->text().toUtf8();
        text.append('\0');
        return ToBytes(text);
    }
    const AnsiString name = GetClipboardFormatName(format);
    if (name.empty())
        return {};
    if (data->hasFormat(PrivateMime(name)))
        return ToBytes(data->data(PrivateMime(name)));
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

struct TClipboard::TImpl {
    int OpenCount = 0;
    bool Emptied = false;
    std::unique_ptr<QMimeData> Pending;

    const QMimeData* Current() const { return Emptied && Pending ? Pending.get() : Published(); }
};

TClipboard::TClipboard() : FImpl(std::make_unique<TImpl>()) {}

TClipboard::~TClipboard()
{
    if (FImpl->OpenCount > 0) {
        FImpl->OpenCount = 1;
        Close();
    }
}

void TClipboard::Open()
{
    if (FImpl->OpenCount++ == 0)
        FImpl->Emptied = false;
}

void TClipboard::Close()
{
    if (FImpl->OpenCount == 0)
        return;
    if (--FImpl->OpenCount > 0)
        return;
    if (FImpl->Emptied && FImpl->Pending)
        Publish(std::move(FImpl->Pending));
    FImpl->Pending.reset();
    FImpl->Emptied = false;
}

void TClipboard::Adding()
{
    if (!FImpl->Emptied) {
        FImpl->Pending = std::make_unique<QMimeData>();
        FImpl->Emptied = true;
    }
}

void TClipboard::Clear()
{
    Open();
    FImpl->Emptied = false;
    Adding();
    Close();
}

bool TClipboard::HasFormat(UINT format) const
{
    const QMimeData* data = FImpl->Current();
    return data && MimeFormats::Has(*data, format);
}

namespace {
std::vector<UINT> ListOf(const QMimeData* data) { return data ? MimeFormats::List(*data) : std::vector<UINT>(); }
}  // namespace

int TClipboard::GetFormatCount() const { return static_cast<int>(ListOf(FImpl->Current()).size()); }

UINT TClipboard::GetFormats(int index) const
{
    const std::vector<UINT> formats = ListOf(FImpl->Current());
    if (index < 0 || index >= static_cast<int>(formats.size()))
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return formats[index];
}

AnsiString TClipboard::GetAsText() const
{
    const QMimeData* data = FImpl->Current();
    return data && data->hasText() ? data->text().toUtf8().toStdString() : AnsiString();
}

void TClipboard::SetAsText(const AnsiString& value) { SetBuffer(CF_TEXT, value.c_str(), static_cast<int>(value.size()) + 1); }

WideString TClipboard::GetAsWideText() const
{
    const QMimeData* data = FImpl->Current();
    if (!data || !data->hasText())
        return {};
    const QString text = data->text();
    return WideString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

void TClipboard::SetAsWideText(const WideString& value)
{
    Open();
    Adding();
    FImpl->Pending->setText(QString::fromUtf16(value.data(), static_cast<qsizetype>(value.size())));
    Close();
}

int TClipboard::GetTextBuf(char* buffer, int bufferSize) const
{
    if (!buffer || bufferSize <= 0)
        return 0;
    const AnsiString text = GetAsText();
    const int count = std::min(static_cast<int>(text.size()), bufferSize - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(count));
    buffer[count] = '\0';
    return count;
}

void TClipboard::SetTextBuf(const char* buffer) { SetAsText(buffer ? AnsiString(buffer) : AnsiString()); }

void TClipboard::SetBuffer(UINT format, const void* data, int size)
{
    if (size < 0 || (size > 0 && !data))
        throw EInvalidOperation("Invalid clipboard data");
    if (!IsTextFormat(format) && GetClipboardFormatName(format).empty())
        throw EInvalidOperation(Format("Clipboard format %d is not registered", {static_cast<int>(format)}));
    Open();
    try {
        Adding();
        MimeFormats::Put(*FImpl->Pending, format, data, size);
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

std::vector<Byte> TClipboard::GetBuffer(UINT format) const
{
    const QMimeData* data = FImpl->Current();
    return data ? MimeFormats::Get(*data, format) : std::vector<Byte>();
}

namespace {

std::unique_ptr<TClipboard>& ProcessClipboard()
{
    static std::unique_ptr<TClipboard> clipboard;
    return clipboard;
}

}  // namespace

TClipboard* Clipboard()
{
    if (!ProcessClipboard())
        ProcessClipboard() = std::make_unique<TClipboard>();
    return ProcessClipboard().get();
}

TClipboard* SetClipboard(TClipboard* clipboard)
{
    ProcessClipboard().reset(clipboard);
    return clipboard;
}
