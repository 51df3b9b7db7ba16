// The drag-and-drop layer on the framework's data objects, drop targets and drags.
#include "grid/exchange/Sgdd.h"

#include <algorithm>

namespace {

// Turns the drag calls of the window system into virtual operations on a drop target, and runs
// outgoing drags of a text or a column. An incoming drag is judged on entry and moves reuse that
// answer, while a drop judges its own data again before handing the contents on. An outgoing drag
// packs its contents into a TSourceDataObject, and RunDrag relays feedback to the source and turns
// the final effect into a result code. Both directions read the one flag below, so switching rich
// text affects every target and source.
bool RtfAware = false;

}  // namespace

UINT RichTextDropFormat()
{
    static const UINT format = RegisterClipboardFormat("Rich Text Format");
    return format;
}

UINT GridColumnDropFormat()
{
    static const UINT format = RegisterClipboardFormat("Grid Column");
    return format;
}

void SetRTFAware(bool value) { RtfAware = value; }

bool GetRTFAware() { return RtfAware; }

DWORD StandardEffect(TShiftState shift, DWORD allowed)
{
    if (shift.Contains(ssCtrl))
        return DROPEFFECT_COPY;
    if (allowed & DROPEFFECT_MOVE)
        return DROPEFFECT_MOVE;
    return DROPEFFECT_COPY;
}

// --- reading dropped data --------------------------------------------------------------------------------

bool TEnumFormats::HasFormat(UINT format) const
{
    if (!FData)
        return false;
    if (format == CF_TEXT)
        return FData->HasFormat(CF_TEXT) || FData->HasFormat(CF_UNICODETEXT);
    return FData->HasFormat(format);
}

int TEnumFormats::SomeInt(UINT format) const
{
    if (!HasFormat(format))
        return -1;
    const std::vector<Byte> bytes = FData->GetData(format);
    if (bytes.size() < 4)
        return -1;
    // Each byte is widened to unsigned first, since shifting a promoted byte of 128 or more by 24
    // would overflow an int. Bytes 5, 1, 0, 0 give 5 + 256 = 261; four bytes of 255 give -1, the
    // same answer as absent data.
    return static_cast<int>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

AnsiString TEnumFormats::SomeText(UINT format) const
{
    if (!HasFormat(format))
        return {};
    if (format == CF_TEXT)
        return FData->GetText();
    const std::vector<Byte> bytes = FData->GetData(format);
    // Without a NUL the search ends at the end of the data and all bytes are taken.
    const auto end = std::find(bytes.begin(), bytes.end(), Byte(0));
    return AnsiString(bytes.begin(), end);
}

bool TEnumFormats::SomeFiles(TStrings* list) const
{
    // Cleared before the null check, so a failed read leaves no earlier names behind.
    list->Clear();
    if (!FData)
        return false;
    for (const AnsiString& file : FData->GetFiles())
        list->Add(file);
    return list->GetCount() > 0;
}

// --- drop target ---------------------------------------------------------------------------------------------

bool TSGDropTarget::Accepts(const TEnumFormats& formats) const
{
    // The text of a file drag is its list of URIs, not text for the grid.
    const bool text = formats.HasText() && !formats.HasFile();
    // Rich text is not tied to the absence of files: a file drag that also carries it can be taken
    // through AcceptText alone.
    return (text && AcceptText) || (formats.HasFile() && AcceptFiles) ||
           (formats.HasRTF() && RtfAware && AcceptText) || (formats.HasCol() && AcceptCols);
}

DWORD TSGDropTarget::DragEnter(const TDataObject& data, TShiftState shift, TPoint, DWORD allowed)
{
    const TEnumFormats formats(&data);
    FAccept = Accepts(formats);
    // Records what the drag holds, accepted or not, and is filled before DragMouseEnter so that an
    // override can read it.
    FDropFormats = {};
    if (formats.HasText() && !formats.HasFile())
        FDropFormats += dfText;
    if (formats.HasFile())
        FDropFormats += dfFile;
    if (formats.HasRTF())
        FDropFormats += dfRTF;
    if (formats.HasCol())
        FDropFormats += dfCol;
    DragMouseEnter();
    return FAccept ? StandardEffect(shift, allowed) : DROPEFFECT_NONE;
}

DWORD TSGDropTarget::DragOver(TShiftState shift, TPoint screenPoint, DWORD allowed)
{
    // A local copy, so a refusal at one point does not carry over to the next move.
    bool accept = FAccept;
    DragMouseMove(screenPoint, accept, FDropFormats);
    return accept ? StandardEffect(shift, allowed) : DROPEFFECT_NONE;
}

void TSGDropTarget::DragLeave() { DragMouseLeave(); }

DWORD TSGDropTarget::Drop(const TDataObject& data, TShiftState shift, TPoint screenPoint, DWORD allowed)
{
    const TEnumFormats formats(&data);
    // The drop may come without a move over this window first.
    FAccept = Accepts(formats);
    if (!FAccept)
        return DROPEFFECT_NONE;
    // Starts full for each drop because LimitDropEffect can only remove effects. If DropText
    // limits it to a copy and the source allows copy and move, the answer is a copy, and the
    // source keeps its data.
    FDropEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    if (formats.HasCol() && AcceptCols) {
        DropCol(screenPoint, formats.Col());
    } else {
        if (formats.HasRTF() && RtfAware && AcceptText)
            DropRTF(screenPoint, formats.RTF());
        else if (formats.HasText() && AcceptText && !formats.HasFile())
            DropText(screenPoint, formats.Text());
        if (formats.HasFile() && AcceptFiles) {
            TStringList files;
            formats.SomeFiles(&files);
            DropFiles(screenPoint, &files);
        }
    }
    const DWORD left = allowed & FDropEffects;
    // StandardEffect answers a copy even for an empty mask, so a drop that took nothing must be
    // answered before it.
    if (!(left & (DROPEFFECT_COPY | DROPEFFECT_MOVE)))
        return DROPEFFECT_NONE;
    return StandardEffect(shift, left);
}

// --- drop source and drags --------------------------------------------------------------------------------

void TSGDropSource::GiveFeedback(DWORD effect)
{
    // Stored before CurrentEffect runs, so an override sees the new state; RunDrag reads the last
    // value after the drag.
    FNoEffect = effect == DROPEFFECT_NONE;
    CurrentEffect(effect);
}

TSourceDataObject::TSourceDataObject(const AnsiString& text, const AnsiString& rtf, int col)
{
    if (!text.empty()) {
        SetText(text);
        // The extra byte is the terminating NUL of c_str, where SomeText stops reading.
        if (RtfAware && !rtf.empty())
            SetData(RichTextDropFormat(), rtf.c_str(), static_cast<int>(rtf.size()) + 1);
    }
    if (col != -1) {
        const uint32_t value = static_cast<uint32_t>(col);
        const Byte bytes[4] = {static_cast<Byte>(value), static_cast<Byte>(value >> 8), static_cast<Byte>(value >> 16),
                               static_cast<Byte>(value >> 24)};
        SetData(GridColumnDropFormat(), bytes, 4);
    }
}

namespace {

int32_t RunDrag(TSGDropSource* source, TWinControl* window, const TDataObject& data, DWORD allowed, DWORD& effect)
{
    // Clears what an earlier drag left, which would otherwise turn a drag without feedback into a
    // cancel.
    if (source)
        source->SetNoEffect(false);
    effect = DoDragDrop(
        window, data, allowed,
        [source](DWORD current) {
            if (source)
                source->GiveFeedback(current);
        },
        [source] {
            if (source)
                source->QueryContinueDrag();
        });
    if (effect == DROPEFFECT_NONE || (source && source->GetNoEffect()))
        return DRAGDROP_S_CANCEL;
    return DRAGDROP_S_DROP;
}

}  // namespace

int32_t StartTextDoDragDrop(TSGDropSource* source, TWinControl* window, const AnsiString& text,
                            const AnsiString& rtf, DWORD& effect, DWORD allowed)
{
    const TSourceDataObject data(text, rtf, -1);
    return RunDrag(source, window, data, allowed, effect);
}

int32_t StartColDoDragDrop(TSGDropSource* source, TWinControl* window, int col, DWORD allowed, DWORD& effect)
{
    const TSourceDataObject data("", "", col);
    return RunDrag(source, window, data, allowed, effect);
}
