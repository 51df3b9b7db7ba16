// The clipboard on the toolkit's transfer data (qt/TransferBackend): text, HTML, rich text and the
// formats registered by name. Between Open and Close the formats put form one new entry, published on
// the outermost Close; outside Open every put publishes an entry of its own.
#include "framework/controls/Clipbrd.h"

#include "framework/controls/qt/TransferBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <cstring>
#include <mutex>

namespace {

// Keeps a process-wide table of named formats and a clipboard object that collects data in a
// pending entry before handing it to ClipboardBackend. Each put runs through Open, Adding and
// Close: Adding starts the pending entry at the first put of an open period, and the outermost
// Close publishes it. Reads go through TImpl::Current, so a caller that has put something while
// open reads its own unpublished data, and otherwise the published entry.
constexpr UINT FirstRegisteredFormat = 0xC000;

struct TFormatNames {
    std::mutex Lock;
    std::vector<AnsiString> Names;   // index + FirstRegisteredFormat
};

TFormatNames& FormatNames()
{
    // A function-local static is built on the first call, so code that registers formats during
    // static initialisation finds the table ready.
    static TFormatNames names;
    return names;
}

bool IsTextFormat(UINT format) { return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT; }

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
    // With 0x3FFF names the last index is 0x3FFE and the last number 0xFFFE, so the numbers stay
    // within 16 bits.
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

struct TClipboard::TImpl {
    int OpenCount = 0;
    bool Emptied = false;
    std::unique_ptr<TTransferData> Pending;

    // What the clipboard shows now: the entry being put together, else the published one.
    struct TView {
        // Owns the published data while the view lives. Data points here or at Pending, so it must
        // not be kept after the view is gone.
        std::unique_ptr<TTransferData> Published;
        const TTransferData* Data = nullptr;
    };
    TView Current() const
    {
        TView view;
        if (Emptied && Pending) {
            view.Data = Pending.get();
        } else {
            view.Published = ClipboardBackend::Published();
            view.Data = view.Published.get();
        }
        return view;
    }
};

TClipboard::TClipboard() : FImpl(std::make_unique<TImpl>()) {}

TClipboard::~TClipboard()
{
    // Setting the count to 1 makes this Close the outermost one, so data put under Opens that were
    // not closed is still published.
    if (FImpl->OpenCount > 0) {
        FImpl->OpenCount = 1;
        Close();
    }
}

void TClipboard::Open()
{
    // Only the outermost Open resets the flag; if a nested one did, the next put would start a new
    // entry and lose the formats already collected.
    if (FImpl->OpenCount++ == 0)
        FImpl->Emptied = false;
}

void TClipboard::Close()
{
    if (FImpl->OpenCount == 0)
        return;
    if (--FImpl->OpenCount > 0)
        return;
    // An Open and Close without a put between them leaves the clipboard as it was.
    if (FImpl->Emptied && FImpl->Pending)
        ClipboardBackend::Publish(std::move(FImpl->Pending));
    FImpl->Pending.reset();
    FImpl->Emptied = false;
}

void TClipboard::Adding()
{
    if (!FImpl->Emptied) {
        FImpl->Pending = NewTransferData();
        FImpl->Emptied = true;
    }
}

void TClipboard::Clear()
{
    Open();
    // Dropping the flag makes Adding replace what has been collected with an empty entry. Outside
    // Open that entry is published at once; inside, it waits for the outermost Close.
    FImpl->Emptied = false;
    Adding();
    Close();
}

bool TClipboard::HasFormat(UINT format) const
{
    const TImpl::TView view = FImpl->Current();
    return view.Data && view.Data->Has(format);
}

namespace {
std::vector<UINT> ListOf(const TTransferData* data) { return data ? data->Formats() : std::vector<UINT>(); }
}  // namespace

// The temporary view lives to the end of the full expression, so the data it owns is still there
// while ListOf reads it.
int TClipboard::GetFormatCount() const { return static_cast<int>(ListOf(FImpl->Current().Data).size()); }

UINT TClipboard::GetFormats(int index) const
{
    const std::vector<UINT> formats = ListOf(FImpl->Current().Data);
    if (index < 0 || index >= static_cast<int>(formats.size()))
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return formats[index];
}

AnsiString TClipboard::GetAsText() const
{
    const TImpl::TView view = FImpl->Current();
    return view.Data ? WideToAnsi(view.Data->Text()) : AnsiString();
}

void TClipboard::SetAsText(const AnsiString& value) { SetBuffer(CF_TEXT, value.c_str(), static_cast<int>(value.size()) + 1); }

WideString TClipboard::GetAsWideText() const
{
    const TImpl::TView view = FImpl->Current();
    return view.Data ? view.Data->Text() : WideString();
}

void TClipboard::SetAsWideText(const WideString& value)
{
    Open();
    Adding();
    FImpl->Pending->SetText(value);
    Close();
}

int TClipboard::GetTextBuf(char* buffer, int bufferSize) const
{
    if (!buffer || bufferSize <= 0)
        return 0;
    const AnsiString text = GetAsText();
    // One byte is kept for the NUL: with a bufferSize of 4, "abcdef" gives 3 bytes and the result
    // 3.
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
    // The three text formats need no registration; another predefined number such as CF_LOCALE has
    // no name here and is refused.
    if (!IsTextFormat(format) && GetClipboardFormatName(format).empty())
        throw EInvalidOperation(Format("Clipboard format %d is not registered", {static_cast<int>(format)}));
    Open();
    try {
        Adding();
        FImpl->Pending->Put(format, data, size);
    } catch (...) {
        // Without this Close a failed put would leave the count raised, and later puts would wait
        // for an outermost Close that does not come.
        Close();
        throw;
    }
    Close();
}

std::vector<Byte> TClipboard::GetBuffer(UINT format) const
{
    const TImpl::TView view = FImpl->Current();
    return view.Data ? view.Data->Get(format) : std::vector<Byte>();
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
    // Pointers kept from earlier Clipboard calls are invalid after this. With nullptr, the next
    // Clipboard call makes a fresh object.
    ProcessClipboard().reset(clipboard);
    return clipboard;
}
