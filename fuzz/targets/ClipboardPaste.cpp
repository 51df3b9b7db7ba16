// Pastes from the clipboard: the first byte picks the format the rest is put on the clipboard as (text,
// UTF-16 text, rich text, HTML, the grid's own cell format) and whether it goes at the current cell or
// fills the selection. A paste must end and keep the grid within its limits.
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Clipbrd.h"
#include "framework/controls/Forms.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/SaveRange.h"

#include <memory>

VD_FUZZ_TARGET(clipboard_paste)
{
    if (size == 0)
        return 0;
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetColCount(6);
    grid->SetRowCount(6);
    grid->SetCells(1, 1, "kept");
    const UINT formats[] = {CF_TEXT, CF_UNICODETEXT, RegisterClipboardFormat("Rich Text Format"),
                            RegisterClipboardFormat("HTML Format"), RegisterClipboardFormat("TVedIvuzedOvuv Cells")};
    const UINT format = formats[data[0] % 5];
    Clipboard()->Open();
    Clipboard()->Clear();
    Clipboard()->SetBuffer(format, data + 1, static_cast<int>(size - 1));
    Clipboard()->Close();
    try {
        if (data[0] & 0x80)
            grid->PasteSelectionFromClipboard();
        else
            grid->PasteFromClipboard();
    } catch (const Exception&) {
    }
    if (grid->GetColCount() > MaxLoadColCount || grid->GetRowCount() > MaxLoadRowCount)
        __builtin_trap();
    return 0;
}
