// Drag and drop of the grid: its settings, the drop target that pastes dropped text, rich text and files and
// marks where a drop would land (scrolling at the edges), the drop source, and the grid's text and column
// drags with what a move does to the source cells afterwards.
#include "grid/exchange/GridDragDrop.h"

#include "grid/core/Rudiviz.h"
#include "grid/support/Gxobj.h"

#include <algorithm>

// --- settings -----------------------------------------------------------------------------------------------

TDragDropSettings::TDragDropSettings(TVedIvuzedOvuv* grid) : FGrid(grid) {}

TDragDropSettings::~TDragDropSettings()
{
    if (FOleDropTargetRegistered)
        RevokeDragDrop(FGrid);
}

void TDragDropSettings::SetOleDropTarget(bool value)
{
    FOleDropTarget = value;
    if (FGrid->GetComponentState().Contains(csDesigning))
        return;
    if (value) {
        if (!FGridDropTarget)
            FGridDropTarget = std::make_unique<TGridDropTarget>(FGrid);
        UpdateTarget();
        if (!FOleDropTargetRegistered) {
            try {
                RegisterDragDrop(FGrid, FGridDropTarget.get());
                FOleDropTargetRegistered = true;
            } catch (const EInvalidOperation&) {
                FOleDropTargetRegistered = false;
            }
        }
    } else if (FOleDropTargetRegistered) {
        RevokeDragDrop(FGrid);
        FOleDropTargetRegistered = false;
    }
}

void TDragDropSettings::SetOleAcceptText(bool value)
{
    FOleAcceptText = value;
    UpdateTarget();
}

void TDragDropSettings::SetOleAcceptFiles(bool value)
{
    FOleAcceptFiles = value;
    UpdateTarget();
}

void TDragDropSettings::SetOleDropRTF(bool value)
{
    SetRTFAware(value);
    FOleDropRTF = value;
}

void TDragDropSettings::SetOleColumnDragDrop(bool value)
{
    FOleColumnDragDrop = value;
    UpdateTarget();
}

void TDragDropSettings::UpdateTarget()
{
    if (!FGridDropTarget)
        return;
    FGridDropTarget->AcceptText = FOleAcceptText;
    FGridDropTarget->AcceptFiles = FOleAcceptFiles;
    FGridDropTarget->AcceptCols = FOleColumnDragDrop;
}

// --- grid helpers ---------------------------------------------------------------------------------------------

void TVedIvuzedOvuv::ShowDropArrow(int direction, int left, int top)
{
    TArrowWindow* arrow = FArrows[static_cast<size_t>(direction)];
    if (!arrow)
        return;
    arrow->SetBounds(left, top, arrow->GetWidth(), arrow->GetHeight());
    arrow->SetVisible(true);
}

void TVedIvuzedOvuv::HideDropArrows()
{
    for (int direction : {arrUp, arrDown, arrLeft})
        if (TArrowWindow* arrow = FArrows[static_cast<size_t>(direction)])
            arrow->SetVisible(false);
}

// --- drop target ----------------------------------------------------------------------------------------------

namespace {

// Text lands in the grid only as a paste does; a grid that takes no paste takes no dropped text.
bool TakesText(const TVedIvuzedOvuv& grid)
{
    return grid.GetOptions().Contains(goEditing) || grid.GetNavigation()->AllowClipboardAlways ||
           grid.GetMouseActions()->RangeSelectAndEdit;
}

}  // namespace

void TGridDropTarget::DragMouseMove(TPoint point, bool& accept, TDropFormats formats)
{
    TVedIvuzedOvuv& grid = *FGrid;
    int col = -1, row = -1;
    grid.ScreenToCell(point, col, row);
    accept = accept && col >= 0 && row >= 0;
    const bool columnDrag = formats.Contains(dfCol);
    // A drag of text alone (files load whatever the editing options) over a grid that cannot take it.
    if (!columnDrag && !formats.Contains(dfFile) && !TakesText(grid))
        accept = false;

    // Scrolling when the pointer reaches the edge rows and columns.
    if (!columnDrag && accept) {
        if (row == 0 && grid.GetTopRow() > grid.GetFixedRows())
            grid.SetTopRow(grid.GetTopRow() - 1);
        else if (row == grid.GetTopRow() + grid.GetVisibleRowCount() && row < grid.GetRowCount())
            grid.SetTopRow(grid.GetTopRow() + 1);
        if (grid.FOleScrollTicks % 2 == 0) {
            ++grid.FOleScrollTicks;
            if (col == 0 && grid.GetLeftCol() > grid.GetFixedCols())
                grid.SetLeftCol(grid.GetLeftCol() - 1);
            else if (col == grid.GetLeftCol() + grid.GetVisibleColCount() && col < grid.GetColCount())
                grid.SetLeftCol(grid.GetLeftCol() + 1);
        }
    }

    if (accept) {
        if (columnDrag)
            accept = row < grid.GetFixedRows() && col >= grid.GetFixedCols();
        else if (row < grid.GetFixedRows())
            accept = grid.GetRowCount() == 1 && grid.GetFixedRowAlways();
    }
    if (grid.OnOleDragOver)
        grid.OnOleDragOver(&grid, row, col, accept);

    if (accept && columnDrag) {
        const TRect cell = grid.CellRect(col, row);
        const TPoint topLeft = grid.ClientToScreen(TPoint(cell.Left, cell.Top));
        const TPoint bottom = grid.ClientToScreen(TPoint(cell.Left, cell.Bottom));
        grid.ShowDropArrow(arrDown, topLeft.X, topLeft.Y - 8);
        grid.ShowDropArrow(arrUp, bottom.X, bottom.Y);
        if (TArrowWindow* left = grid.FArrows[arrLeft])
            left->SetVisible(false);
    } else if (accept) {
        int markRow = row;
        if (markRow == 0 && grid.GetFixedRowAlways())
            markRow = 1;
        const int markCol =
            grid.FDragDropSettings->GetOleEntireRows() && grid.GetOptions().Contains(goRowSelect) ? grid.GetFixedCols() : col;
        const TRect cell = grid.CellRect(markCol, markRow);
        const TPoint at = grid.ClientToScreen(TPoint(cell.Left, cell.Top));
        grid.ShowDropArrow(arrLeft, at.X - 10, at.Y);
        for (int direction : {arrUp, arrDown})
            if (TArrowWindow* arrow = grid.FArrows[static_cast<size_t>(direction)])
                arrow->SetVisible(false);
    } else {
        grid.HideDropArrows();
    }
}

void TGridDropTarget::DragMouseLeave() { FGrid->HideDropArrows(); }

void TGridDropTarget::DropFailed()
{
    // A handler or a loader that raises ends the drop: what it did not do answers no effect, and no
    // mark of the drag stays on the screen while the event loop reports the failure.
    LimitDropEffect(DROPEFFECT_NONE);
    FGrid->HideDropArrows();
    if (FGrid->FMoveButton)
        FGrid->FMoveButton->SetVisible(false);
}

void TGridDropTarget::DropText(TPoint point, const AnsiString& text)
{
    try {
        DoDropText(point, text);
    } catch (...) {
        DropFailed();
        throw;
    }
}

void TGridDropTarget::DoDropText(TPoint point, const AnsiString& text)
{
    TVedIvuzedOvuv& grid = *FGrid;
    TDragDropSettings& settings = *grid.FDragDropSettings;
    int col = -1, row = -1;
    grid.ScreenToCell(point, col, row);
    bool allow = true;
    TPoint size;
    grid.PasteSize(text.c_str(), size);
    const bool rowSelect = grid.GetOptions().Contains(goRowSelect);
    if (rowSelect)
        col = settings.GetOleEntireRows() ? 0 : grid.GetFixedCols();
    if (grid.OnOleDrop)
        grid.OnOleDrop(&grid, row, col, text, allow);

    TGridRect selection = grid.GetSelection();
    if (!allow || col < 0 || row < 0 || !TakesText(grid))
        LimitDropEffect(DROPEFFECT_NONE);
    else {
        if (row == 0 && grid.GetFixedRowAlways() && grid.GetRowCount() == 1)
            row = 1;
        const TGridRect sourceBefore = grid.FSourceSelection;
        bool inserted = false;
        if (settings.GetOleInsertRows()) {
            // Rows inserted at or above the rows being dragged from this grid push them down.
            if (grid.FOleDragging && grid.FSourceSelection.Top >= row) {
                grid.FSourceSelection.Top += size.Y + 1;
                grid.FSourceSelection.Bottom += size.Y + 1;
                if (grid.FMouseActions->DisjunctRowSelect && row <= grid.FRowSelectList->Count())
                    for (int k = 0; k <= size.Y; ++k)
                        grid.FRowSelectList->Insert(row, nullptr);
            }
            const int topRow = grid.GetTopRow();
            grid.InsertRows(row, size.Y + 1);
            grid.SetTopRow(topRow > grid.GetFixedRows() ? std::min(topRow + 1, grid.GetRowCount() - 1) : topRow);
            inserted = true;
        }
        grid.PasteText(col, row, text.c_str());
        // A move takes the source away only when the grid holds all of the text; with none of it, rows
        // made for it go again and the drag changes nothing.
        if (grid.FPasteWritten == 0) {
            LimitDropEffect(DROPEFFECT_NONE);
            if (inserted) {
                grid.RemoveRows(row, size.Y + 1);
                if (grid.FOleDragging && grid.FSourceSelection.Top != sourceBefore.Top &&
                    grid.FMouseActions->DisjunctRowSelect && row <= grid.FRowSelectList->Count())
                    for (int k = 0; k <= size.Y; ++k)
                        grid.FRowSelectList->Delete(row);
                grid.FSourceSelection = sourceBefore;
            }
        } else if (grid.FPasteLeftOut > 0) {
            LimitDropEffect(DROPEFFECT_COPY);
        }
        selection.Left = std::max(col, grid.GetFixedCols());
        selection.Top = row;
        selection.Bottom = std::min(row + size.Y, grid.GetRowCount() - 1);
        selection.Right = std::min(rowSelect ? selection.Left + size.X - grid.GetFixedCols() : selection.Left + size.X - 1,
                                   grid.GetColCount() - 1);
        selection.Right = std::max(selection.Right, selection.Left);
        if (selection.Top < grid.GetRowCount() && selection.Left < grid.GetColCount())
            grid.SetSelection(selection);
        if (grid.FOleDragging) {
            grid.FOleDroppedHere = true;
            grid.FOleDropRect = selection;
        }
    }
    for (int direction : {arrLeft, arrDown})
        if (TArrowWindow* arrow = grid.FArrows[static_cast<size_t>(direction)])
            arrow->SetVisible(false);
    if (grid.FMoveButton)
        grid.FMoveButton->SetVisible(false);
    if (grid.OnOleDropped)
        grid.OnOleDropped(&grid, selection);
}

void TGridDropTarget::DropRTF(TPoint point, const AnsiString& rtf)
{
    try {
        DoDropRTF(point, rtf);
    } catch (...) {
        DropFailed();
        throw;
    }
}

void TGridDropTarget::DoDropRTF(TPoint point, const AnsiString& rtf)
{
    TVedIvuzedOvuv& grid = *FGrid;
    int col = -1, row = -1;
    grid.ScreenToCell(point, col, row);
    bool allow = true;
    if (grid.OnOleDrop)
        grid.OnOleDrop(&grid, row, col, rtf, allow);
    // The cell takes the rich text as a paste would: a cell that may not change keeps its text.
    if (allow && col >= 0 && row >= 0 && TakesText(grid) && grid.ClipboardEditable(col, row, true)) {
        grid.SetCellEx(grid.RemapCol(col), row, rtf);
        if (grid.FOleDragging) {
            grid.FOleDroppedHere = true;
            grid.FOleDropRect = TGridRect{col, row, col, row};
        }
    } else
        LimitDropEffect(DROPEFFECT_NONE);
    for (int direction : {arrLeft, arrDown})
        if (TArrowWindow* arrow = grid.FArrows[static_cast<size_t>(direction)])
            arrow->SetVisible(false);
}

void TGridDropTarget::DropCol(TPoint point, int dragged)
{
    try {
        DoDropCol(point, dragged);
    } catch (...) {
        DropFailed();
        throw;
    }
}

void TGridDropTarget::DoDropCol(TPoint point, int dragged)
{
    TVedIvuzedOvuv& grid = *FGrid;
    int col = -1, row = -1;
    grid.ScreenToCell(point, col, row);
    if (GetDropFormats().Contains(dfCol)) {
        for (int direction : {arrDown, arrUp})
            if (TArrowWindow* arrow = grid.FArrows[static_cast<size_t>(direction)])
                arrow->SetVisible(false);
        if (grid.FMoveButton)
            grid.FMoveButton->SetVisible(false);
    }
    // Moving the column is the handler's work: without one nothing happened.
    if (grid.OnOleDropCol)
        grid.OnOleDropCol(&grid, row, col, dragged);
    else
        LimitDropEffect(DROPEFFECT_NONE);
}

void TGridDropTarget::DropFiles(TPoint point, TStrings* files)
{
    try {
        DoDropFiles(point, files);
    } catch (...) {
        DropFailed();
        throw;
    }
}

void TGridDropTarget::DoDropFiles(TPoint point, TStrings* files)
{
    TVedIvuzedOvuv& grid = *FGrid;
    // The grid reads a file and never takes it over: a source that would move it keeps it.
    LimitDropEffect(DROPEFFECT_COPY);
    bool loaded = false;
    if (files->GetCount() == 1) {
        int col = -1, row = -1;
        grid.ScreenToCell(point, col, row);
        const AnsiString name = files->Get(0);
        bool allow = true;
        if (grid.OnOleDropFile)
            grid.OnOleDropFile(&grid, row, col, name, allow);
        // The kind of file is its extension, whatever else the name holds ("a.csv.bak" is no CSV file).
        const AnsiString ext = LowerCase(ExtractFileExt(name));
        const bool csv = ext == ".csv";
        const bool workbook = ext == ".xls" || ext == ".xlsx";
        if (allow && (csv || workbook)) {
            if (grid.OnOleDrop)
                grid.OnOleDrop(&grid, -1, -1, name, allow);
            if (allow) {
                if (csv)
                    grid.LoadFromCSV(name);
                else
                    grid.LoadFromXLS(name);
                loaded = true;
            }
        }
    }
    if (!loaded)
        LimitDropEffect(DROPEFFECT_NONE);
    for (int direction : {arrLeft, arrDown})
        if (TArrowWindow* arrow = grid.FArrows[static_cast<size_t>(direction)])
            arrow->SetVisible(false);
}

// --- drop source and the grid's drags ---------------------------------------------------------------------

void TGridDropSource::CurrentEffect(DWORD effect)
{
    if (effect == DROPEFFECT_COPY || effect == DROPEFFECT_MOVE)
        FLastEffect = effect;
}

void TGridDropSource::QueryDrag()
{
    TPopupButton* button = FGrid->FMoveButton;
    TPoint at;
    if (!button || !GetCursorPos(&at))
        return;
    // The caption is a popup: it follows the pointer in screen coordinates, inside the grid or beyond it.
    button->SetBounds(at.X, at.Y - button->GetHeight(), button->GetWidth(), button->GetHeight());
}

int TVedIvuzedOvuv::OleDragText(int pressedCol, int pressedRow)
{
    FSourceSelection = GetSelection();
    const AnsiString text = SelectedText();
    // The rich-text form is the pressed cell's text: offered only when that is all the drag holds, since a
    // target that takes it would take one cell of several and a move would lose the others.
    const bool oneCell = FSourceSelection.Left == FSourceSelection.Right && FSourceSelection.Top == FSourceSelection.Bottom &&
                         !FMouseActions->DisjunctRowSelect;
    const AnsiString rtf =
        oneCell && pressedCol >= 0 && pressedRow >= 0 ? GetCellEx(RemapCol(pressedCol), pressedRow) : AnsiString();
    TGridDropSource source(this);
    DWORD effect = DROPEFFECT_NONE;
    FOleDragging = true;
    FOleDroppedHere = false;
    int result = DRAGDROP_S_CANCEL;
    try {
        result = StartTextDoDragDrop(&source, this, text, rtf, effect, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    } catch (...) {
        FOleDragging = false;
        throw;
    }
    FOleDragging = false;
    if (result == DRAGDROP_S_DROP && effect == DROPEFFECT_MOVE)
        RemoveMovedSource();
    if (OnOleDragStop)
        OnOleDragStop(this, static_cast<int>(result == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE));
    return result;
}

void TVedIvuzedOvuv::RemoveMovedSource()
{
    const bool disjunct = FMouseActions->DisjunctRowSelect;
    if (FDragDropSettings->GetOleRemoveRows() && GetOptions().Contains(goRowSelect)) {
        if (disjunct)
            RemoveSelectedRows();
        else
            RemoveRows(FSourceSelection.Top, FSourceSelection.Bottom - FSourceSelection.Top + 1);
    } else if (!FDragDropSettings->GetOleCopyAlways()) {
        TGridRect source = FSourceSelection;
        if (disjunct) {
            source.Left = GetFixedCols();
            source.Right = GetColCount() - 1;
        }
        for (int row = source.Top; row <= source.Bottom && row < GetRowCount(); ++row) {
            if (disjunct && !DisplayRowSelected(row))
                continue;
            for (int col = source.Left; col <= source.Right && col < GetColCount(); ++col)
                // Cells the drop has just filled in this grid keep what was dropped there.
                if (!(FOleDroppedHere && FOleDropRect.Contains(col, row)))
                    ClearRect(ClearRectCol(col), row, ClearRectCol(col), row);
        }
    }
}

int TVedIvuzedOvuv::OleDragColumn(int col)
{
    TGridDropSource source(this);
    DWORD effect = DROPEFFECT_NONE;
    const int result = StartColDoDragDrop(&source, this, col, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
    if (OnOleDragStop)
        OnOleDragStop(this, static_cast<int>(result == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE));
    return result;
}
