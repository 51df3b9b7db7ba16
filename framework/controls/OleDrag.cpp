// Drag and drop: data objects on the toolkit's transfer data, with the clipboard's format rules; drop
// targets and drags through the toolkit's side (qt/TransferBackend).
#include "framework/controls/OleDrag.h"

#include "framework/controls/qt/TransferBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

// Implements the data object as a thin layer over clipboard-style data in FImpl, and forwards
// target registration and drags to DragDropBackend. Reads go through FImpl->Data(), while changes
// go to FImpl->Owned and are refused while FImpl->Borrowed is set. File lists take their own path:
// SetFiles stores names, and the CF_HDROP bytes are built from them on request.
TDataObject::TDataObject() : FImpl(std::make_unique<TImpl>()) {}

TDataObject::~TDataObject() = default;

void TDataObject::SetData(UINT format, const void* data, int size)
{
    if (FImpl->Borrowed)
        throw EInvalidOperation("The data of a drag in progress cannot be changed");
    // GetData builds this format from GetFiles, so raw bytes stored here would never be read back.
    if (format == CF_HDROP)
        throw EInvalidOperation("Files are set with SetFiles");
    FImpl->Owned->Put(format, data, size);
}

std::vector<Byte> TDataObject::GetData(UINT format) const
{
    if (format != CF_HDROP)
        return FImpl->Data().Get(format);
    const std::vector<AnsiString> files = GetFiles();
    if (files.empty())
        return {};
    // DROPFILES: offset of the names (20), the drop point (0, 0), not in the non-client area, wide names.
    std::vector<Byte> bytes(20, 0);
    // Both fields are four-byte little-endian numbers with small values, so setting the low byte
    // is enough.
    bytes[0] = 20;
    bytes[16] = 1;
    for (const AnsiString& file : files) {
        for (const WideChar c : Utf8ToWide(file)) {
            // UTF-16 units go low byte first: the name "ab" becomes 61 00 62 00, then 00 00 to end
            // it.
            bytes.push_back(static_cast<Byte>(c & 0xFF));
            bytes.push_back(static_cast<Byte>(c >> 8));
        }
        bytes.insert(bytes.end(), {0, 0});
    }
    // A further null unit ends the list; "ab" alone gives 20 + 4 + 2 + 2 = 28 bytes.
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

bool TDataObject::HasFormat(UINT format) const
{
    // The same test as in GetData, so the format is reported exactly when there are names to build
    // it from.
    if (format == CF_HDROP)
        return !GetFiles().empty();
    return FImpl->Data().Has(format);
}

std::vector<UINT> TDataObject::Formats() const
{
    std::vector<UINT> formats = FImpl->Data().Formats();
    if (!GetFiles().empty())
        formats.push_back(CF_HDROP);
    return formats;
}

// The extra byte is the terminating null, so empty text is still stored as one byte.
void TDataObject::SetText(const AnsiString& text) { SetData(CF_TEXT, text.c_str(), static_cast<int>(text.size()) + 1); }

AnsiString TDataObject::GetText() const
{
    return WideToAnsi(FImpl->Data().Text());
}

void TDataObject::SetFiles(const std::vector<AnsiString>& fileNames)
{
    if (FImpl->Borrowed)
        throw EInvalidOperation("The data of a drag in progress cannot be changed");
    FImpl->Owned->SetFiles(fileNames);
}

std::vector<AnsiString> TDataObject::GetFiles() const
{
    return FImpl->Data().Files();
}

// --- drop targets and drags -----------------------------------------------------------------------

void RegisterDragDrop(TWinControl* window, TDropTarget* target) { DragDropBackend::Register(window, target); }

void RevokeDragDrop(TWinControl* window) { DragDropBackend::Revoke(window); }

TDropTarget* GetDropTarget(TWinControl* window) { return DragDropBackend::Target(window); }

DWORD StandardDropEffect(TShiftState shift, DWORD allowed)
{
    // Ctrl never falls back to a move: with only DROPEFFECT_MOVE allowed, 2 & 1 gives 0, a
    // refusal.
    if (shift.Contains(ssCtrl))
        return allowed & DROPEFFECT_COPY;
    if (allowed & DROPEFFECT_MOVE)
        return DROPEFFECT_MOVE;
    return allowed & DROPEFFECT_COPY;
}

DWORD DoDragDrop(TWinControl* source, const TDataObject& data, DWORD allowedEffects)
{
    return DragDropBackend::Drag(source, data, allowedEffects, nullptr);
}

DWORD DoDragDrop(TWinControl* source, const TDataObject& data, DWORD allowedEffects,
                 const std::function<void(DWORD effect)>& feedback)
{
    return DragDropBackend::Drag(source, data, allowedEffects, feedback);
}

DWORD DoDragDrop(TWinControl* source, const TDataObject& data, DWORD allowedEffects,
                 const std::function<void(DWORD effect)>& feedback, const std::function<void()>& moved)
{
    return DragDropBackend::Drag(source, data, allowedEffects, feedback, moved);
}
