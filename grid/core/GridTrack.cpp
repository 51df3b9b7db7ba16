// What the string grid does while the pointer moves over it and when it leaves: hot header tracking, header
// drag selection, the fixed bands' sizing zones and line, the hover zone, anchors entered and left, the
// refusal of row and column moves, and the bookkeeping after a row or column moved.
#include "grid/core/Rudiviz.h"

#include "grid/exchange/GridFooters.h"
#include "grid/support/Gxobj.h"
#include "framework/controls/Forms.h"
#include "framework/controls/OleDrag.h"
#include "grid/support/Gxutil.h"

#include <algorithm>
#include <cstdlib>

void TVedIvuzedOvuv::HeaderDragSelect(int col, int row, int x, int y)
{
    const int fixedRows = GetFixedRowsEx(), fixedCols = GetFixedColsEx();
    if (FHoverZone == 2 && FMouseActions->RowSelect) {
        if (row >= fixedRows && row <= GetRowCount() - FFixedFooters && row >= 0) {
            const int to = std::max(fixedRows, std::min(row, GetRowCount() - 1));
            SetSelection({fixedCols, FHeaderSelectAnchor, GetColCount() - 1, to});
        }
        if (y > GetHeight() - 4 && GetTopRow() + GetVisibleRowCount() < GetRowCount())
            SetTopRow(GetTopRow() + 1);
        else if (fixedRows > 0 && y < GetRowHeights(0) && GetTopRow() > fixedRows)
            SetTopRow(GetTopRow() - 1);
    } else if (FHoverZone == 1 && FMouseActions->ColSelect) {
        if (col >= fixedCols && col >= 0) {
            const int to = std::max(fixedCols, col);
            SetSelection({FHeaderSelectAnchor, fixedRows, to, GetRowCount() - 1});
        }
        // The columns scroll under a pointer held at either end, one per move, as the rows do.
        if (x > GetWidth() - 4 && GetLeftCol() + GetVisibleColCount() < GetColCount())
            SetLeftCol(GetLeftCol() + 1);
        else if (fixedCols > 0 && x < GetColWidths(0) && GetLeftCol() > fixedCols)
            SetLeftCol(GetLeftCol() - 1);
    }
}

void TVedIvuzedOvuv::UpdateHoverZone(int col, int row, int x, int y, bool overHandle)
{
    const int fixedRows = GetFixedRowsEx(), fixedCols = GetFixedColsEx();
    int zone = overHandle ? 5 : 0;
    if (col >= 0 && row >= 0) {
        if (row < fixedRows && col < fixedCols && FMouseActions->AllSelect)
            zone = 3;
        else if (row < fixedRows && col >= fixedCols && FMouseActions->ColSelect && !InSizeZone(x, y))
            zone = 1;
        else if (col < fixedCols && row >= fixedRows && FMouseActions->RowSelect && !InSizeZone(x, y) &&
                 !(IsNode(row) && InNodeRect(row, x)))
            zone = 2;
    }
    FHoverZone = zone;
    // Each zone has its cursor: the grid sets it and later restores the user's.
    TCursor wanted = FNormalCursor;
    if (zone == 1)
        wanted = crUpArrow;
    else if (zone == 2)
        wanted = crArrow;
    else if (zone == 3 || zone == 5)
        wanted = crSizeAll;
    if (GetCursor() != wanted) {
        FCursorSetByGrid = true;
        SetCursor(wanted);
    }
}

bool TVedIvuzedOvuv::InSelectionHandle(int x, int y)
{
    if (!FSelectionResizer || !FSelectionRectangle)
        return false;
    const TGridRect sel = GetSelection();
    const TRect cell = CellRect(sel.Right, sel.Bottom);
    return x >= cell.Right - 6 && x < cell.Right && y >= cell.Bottom - 6 && y < cell.Bottom;
}

void TVedIvuzedOvuv::MouseMove(TShiftState shift, int x, int y)
{
    const TGridRect before = GetSelection();
    if (FLeftButtonDown && FMouseActions->RangeSelectAndEdit && GetOptions().Contains(goEditing))
        SetOptions(GetOptions() - goEditing);
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    const int fixedRows = GetFixedRowsEx(), fixedCols = GetFixedColsEx();
    auto isHeader = [&](TGridCoord c) { return c.X >= 0 && c.Y >= 0 && (c.X < fixedCols || c.Y < fixedRows); };
    if (FLook == glListView && !(FHotHeaderCell == TGridCoord{col, row})) {
        if (isHeader(FHotHeaderCell))
            RepaintCell(FHotHeaderCell.X, FHotHeaderCell.Y);
        FHotHeaderCell = {col, row};
        if (isHeader(FHotHeaderCell))
            RepaintCell(col, row);
    }
    if (FHeaderSelectAnchor != -1 && FLeftButtonDown)
        HeaderDragSelect(col, row, x, y);

    // The fixed columns' and rows' own sizing zones and line.
    FFixedSizeZoneCol = false;
    if (GetFixedCols() > 0 && col >= 0 && row >= 0) {
        int x0 = 0;
        for (int i = 0; i < GetFixedCols(); ++i) {
            if (std::abs(GetColWidths(i) + x0 - x) < 3) {
                FFixedSizeCol = i;
                FFixedSizeZoneCol = FMouseActions->SizeFixedCol;
            }
            x0 += GetColWidths(i) + 1;
        }
    }
    if (FSizingFixedCol) {
        DrawSizingLine(FSizingLineX);
        FSizingLineX = x;
        DrawSizingLine(x);
    }
    FFixedSizeZoneRow = false;
    if (GetFixedRows() > 0 && col >= 0 && row >= 0) {
        int y0 = 0;
        for (int i = 0; i < GetFixedRows(); ++i) {
            if (std::abs(GetRowHeights(i) + y0 - y) < 3) {
                FFixedSizeRow = i;
                FFixedSizeZoneRow = FMouseActions->SizeFixedRow;
            }
            y0 += GetRowHeights(i) + 1;
        }
    }
    if (FSizingFixedRow) {
        DrawSizingLineR(FSizingLineY);
        FSizingLineY = y;
        DrawSizingLineR(y);
    }

    const bool overHandle = InSelectionHandle(x, y);

    if (FOleDragPending && col >= 0 && row >= 0 && FDragDropSettings->GetOleDropSource() && GetGridState() != gsColSizing &&
        !overHandle && (std::abs(x - FMouseDownPos.X) > 3 || std::abs(y - FMouseDownPos.Y) > 3)) {
        FOleDragPending = false;
        bool allow = true;
        const int realCol = RemapCol(col);
        if (OnOleDrag)
            OnOleDrag(this, row, realCol, GetCellEx(realCol, row), allow);
        if (!allow) {
            // Refused: the press goes on as a range selection.
            if (GetGridState() == gsNormal)
                SetGridState(gsSelecting);
        } else {
            if (OnOleDragStart)
                OnOleDragStart(this, row, realCol);
            StartOleDrag(col, row);
            return;
        }
    }

    switch (GetGridState()) {
    case gsColSizing: FUserColSizing = true; break;
    case gsRowSizing: FUserRowSizing = true; break;
    case gsColMoving: {
        bool allow = true;
        if (OnColumnMove)
            OnColumnMove(this, FPressedMoveIndex, allow);
        if (!allow)
            SetGridState(gsNormal);
        break;
    }
    case gsRowMoving: {
        bool allow = true;
        if (OnRowMove)
            OnRowMove(this, FPressedMoveIndex, allow);
        if (!allow)
            SetGridState(gsNormal);
        break;
    }
    default: break;
    }
    if (GetGridState() == gsColMoving || GetGridState() == gsRowMoving) {
        if (FEnhRowColMove && !FSizingFixedCol && !FSizingFixedRow && FPressedMoveIndex >= 0 &&
            (x != FMouseDownPos.X || y != FMouseDownPos.Y))
            ShowMoveFeedback(col, row, x, y, GetGridState() == gsColMoving);
    }

    if (!FLeftButtonDown || FHeaderSelectAnchor == -1)
        UpdateHoverZone(col, row, x, y, overHandle);

    // Anchors: the anchor cursor over a link, enter and exit events over markup links.
    bool anchorCursor = false;
    if (col >= 0 && row >= 0 && col < GetColCount() && row < GetRowCount() && FHoverZone == 0) {
        const int realCol = RemapCol(col);
        AnsiString anchor, ctrlId, ctrlType, ctrlValue;
        const AnsiString text = GetCellEx(realCol, row);
        const bool html = ::TextType(text, FEnableHTML) == ttHTML;
        if ((FURLShow || html) && CellAnchorAt(col, realCol, row, x, y, anchor, ctrlId, ctrlType, ctrlValue) &&
            !anchor.empty()) {
            anchorCursor = true;
            if (html && anchor != FHoverAnchor) {
                FHoverAnchor = anchor;
                if (OnAnchorEnter)
                    OnAnchorEnter(this, row, col, anchor);
            }
        } else if (!FHoverAnchor.empty()) {
            FHoverAnchor.clear();
            if (OnAnchorExit)
                OnAnchorExit(this, row, col, AnsiString());
        }
    }
    if (anchorCursor) {
        if (GetCursor() != crHandPoint) {
            FCursorSetByGrid = true;
            SetCursor(crHandPoint);
        }
    } else if (FHoverZone == 0 && GetCursor() != FNormalCursor) {
        FCursorSetByGrid = true;
        SetCursor(FNormalCursor);
    }
    // The hint shown belongs to the cell the pointer left: it goes, and the pause for the new cell's
    // starts at once, this move being the last the pointer may make.
    if (FHintCell.X >= 0 && (FHintCell.X != col || FHintCell.Y != row)) {
        FHintCell = {-1, -1};
        if (Application) {
            Application->CancelHint();
            Application->HintMouseMessage(this, ClientToScreen(TPoint{x, y}));
        }
    }

    TBaseGrid::MouseMove(shift, x, y);
    if (FFixedSizeZoneCol || FSizingFixedCol)
        ShowPointerShapeHere(crHSplit);
    else if (FFixedSizeZoneRow || FSizingFixedRow)
        ShowPointerShapeHere(crVSplit);

    if (FNavigation->KeepHorizScroll && FKeepLeftColArmed && GetGridState() != gsColMoving)
        RestoreLeftCol(FDownLeftCol);
    if ((FSizingFixedCol || FSizingFixedRow || FUserColSizing || FUserRowSizing) && FHintShowSizing) {
        // The hint sits at the top-left of the cell it measures: (0, 0) for the fixed bands' own sizing.
        AnsiString text;
        TGridCoord cell{0, 0};
        if (FSizingFixedCol)
            text = "cw=<b>" + IntToStr(FSizingLineX) + "</b>";
        else if (FSizingFixedRow)
            text = "rh=<b>" + IntToStr(FSizingLineY) + "</b>";
        else if (FUserColSizing) {
            cell = FSizeCol >= 0 ? TGridCoord{FSizeCol, std::max(0, FSizeRow)} : TGridCoord{GetColCount() - 1, 0};
            text = "cw=<b>" + IntToStr(x - CellRect(cell.X, cell.Y).Left - FSizeGrabOffset.X) + "</b>";
        } else {
            cell = FSizeRow >= 0 ? TGridCoord{std::max(0, FSizeCol), FSizeRow} : TGridCoord{0, GetRowCount() - 1};
            text = "rh=<b>" + IntToStr(y - CellRect(cell.X, cell.Y).Top - FSizeGrabOffset.Y) + "</b>";
        }
        const TRect r = CellRect(cell.X, cell.Y);
        ShowGridHint(text, ClientToScreen(TPoint{r.Left, r.Top}), 200);
    }
    SelectionDiffers(before);
}

void TVedIvuzedOvuv::ShowMoveFeedback(int col, int row, int x, int y, bool columns)
{
    const int index = FPressedMoveIndex;
    const int fixedRows = GetFixedRowsEx(), fixedCols = GetFixedColsEx();
    if (FMoveButton) {
        int width = 0, height = 0;
        if (columns) {
            FMoveButton->SetCaption(GetCellEx(RemapCol(index), 0));
            width = GetColWidths(index);
            height = GetRowHeights(std::clamp(GetRow(), 0, GetRowCount() - 1));
        } else {
            FMoveButton->SetCaption(GetCellEx(RemapCol(0), index));
            height = GetRowHeights(index);
            width = GetColWidths(std::clamp(col, 0, GetColCount() - 1));
        }
        const bool gradient = FLook == glGradient || FLook == glXP;
        FMoveButton->SetGradFrom(gradient ? FLookGradFrom : clNone);
        FMoveButton->SetGradTo(gradient ? FLookGradTo : clNone);
        // A header's images come from the grid's image list, in the caption as in the header.
        FMoveButton->SetCaptionImages(FGridImages);
        // The caption stays disabled: it lies under the pointer and must not take the pointer's moves
        // and the release that ends the move from the grid.
        // A popup of its own: placed in screen coordinates, so it may reach beyond the grid.
        const TPoint at = ClientToScreen(TPoint{x - FMoveGrabOffset.X, y - FMoveGrabOffset.Y});
        FMoveButton->SetBounds(at.X, at.Y, width, height);
        FMoveButton->SetVisible(true);
    }
    constexpr int arrowSize = 11;
    // The arrows are popups: they stand outside the grid, in screen coordinates, where they point into it.
    auto place = [&](int direction, int left, int top, bool shown) {
        TArrowWindow* arrow = FArrows[direction];
        if (!arrow)
            return;
        if (shown) {
            const TPoint at = ClientToScreen(TPoint{left, top});
            arrow->SetBounds(at.X, at.Y, arrowSize, arrowSize);
        }
        arrow->SetVisible(shown);
    };
    if (columns) {
        const bool target = col >= fixedCols && col < GetColCount() && IsCellVisible(col, 0);
        const TRect r = target ? CellRect(col, 0) : TRect();
        const int ax = (col < index ? r.Left : r.Right) - 5;
        place(arrUp, ax, r.Bottom, target);
        place(arrDown, ax, r.Top - 8, target);
        if (GetVisibleColCount() + fixedCols < GetColCount()) {
            if (x < FixedColsWidth() && GetLeftCol() > fixedCols) {
                SetLeftCol(GetLeftCol() - 1);
                Repaint();
            } else if (x > GetWidth() && GetLeftCol() + GetVisibleColCount() < GetColCount()) {
                SetLeftCol(GetLeftCol() + 1);
                Repaint();
            }
        }
    } else {
        const bool target = row >= fixedRows && row < GetRowCount() && IsCellVisible(0, row);
        const TRect r = target ? CellRect(0, row) : TRect();
        const int ay = (row < index ? r.Top : r.Bottom) - 5;
        place(arrLeft, r.Left - 10, ay, target);
        place(arrRight, r.Right, ay, target);
        if (GetVisibleRowCount() + fixedRows < GetRowCount()) {
            if (y < FixedRowsHeight() && GetTopRow() > fixedRows) {
                SetTopRow(GetTopRow() - 1);
                Repaint();
            } else if (y > GetHeight() && GetTopRow() + GetVisibleRowCount() < GetRowCount()) {
                SetTopRow(GetTopRow() + 1);
                Repaint();
            }
        }
    }
    if (GetCursor() != crDrag) {
        FCursorSetByGrid = true;
        SetCursor(crDrag);
    }
}

void TVedIvuzedOvuv::StartOleDrag(int col, int row)
{
    // The drag takes the release: the press is over when it returns. A move clears or removes the
    // source as the drag-and-drop settings say. A header drags its whole column, shown by the floating
    // caption that follows the pointer.
    if (row < GetFixedRowsEx() && col >= 0 && FDragDropSettings->GetOleColumnDragDrop()) {
        if (FMoveButton) {
            FMoveButton->SetCaption(GetCellEx(RemapCol(col), 0));
            const bool gradient = FLook == glGradient || FLook == glXP;
            FMoveButton->SetGradFrom(gradient ? FLookGradFrom : clNone);
            FMoveButton->SetGradTo(gradient ? FLookGradTo : clNone);
            FMoveButton->SetCaptionImages(FGridImages);
            // The caption is a popup placed in screen coordinates, like the one a row or column move
            // shows, and sits where the drag keeps it from the first move on: its lower left corner at
            // the pointer.
            TPoint at{0, 0};
            GetCursorPos(&at);
            FMoveButton->SetBounds(at.X, at.Y - GetRowHeights(0), GetColWidths(col), GetRowHeights(0));
            FMoveButton->SetVisible(true);
        }
        try {
            OleDragColumn(col);
        } catch (...) {
            HideMoveFeedback();
            throw;
        }
        HideMoveFeedback();
    } else
        OleDragText(col, row);
    // OleDragText and OleDragColumn tell the end through OnOleDragStop.
    FLeftButtonDown = false;
    FKeepLeftColArmed = false;
}

void TVedIvuzedOvuv::HideMoveFeedback()
{
    if (FMoveButton && FMoveButton->GetVisible()) {
        FMoveButton->SetVisible(false);
        FMoveButton->SetEnabled(false);
    }
    for (TArrowWindow* arrow : FArrows)
        if (arrow)
            arrow->SetVisible(false);
    if (GetCursor() == crDrag) {
        FCursorSetByGrid = true;
        SetCursor(FNormalCursor);
    }
}

void TVedIvuzedOvuv::CMMouseLeave(TMessage& message)
{
    TBaseGrid::CMMouseLeave(message);
    FFixedSizeZoneCol = false;
    FFixedSizeZoneRow = false;
    if (FLook == glListView && FHotHeaderCell.X >= 0 && FHotHeaderCell.Y >= 0 &&
        (FHotHeaderCell.X < GetFixedColsEx() || FHotHeaderCell.Y < GetFixedRowsEx()))
        RepaintCell(FHotHeaderCell.X, FHotHeaderCell.Y);
}

void TVedIvuzedOvuv::CMCursorChanged(TMessage& message)
{
    TBaseGrid::CMCursorChanged(message);
    // A cursor set by the program ends the hover zone the grid's own cursor stood for.
    if (!FCursorSetByGrid)
        FHoverZone = 0;
    FCursorSetByGrid = false;
}

void TVedIvuzedOvuv::ColumnMovedFollow(int realFrom, int realTo)
{
    FMovePerformed = true;
    auto follow = [&](int c) {
        if (c == realFrom)
            return realTo;
        if (realFrom < realTo && c > realFrom && c <= realTo)
            return c - 1;
        if (realTo < realFrom && c >= realTo && c < realFrom)
            return c + 1;
        return c;
    };
    FSortSettings->Column = follow(FSortSettings->Column);
    if (FSortSettings->IndexShow)
        for (int i = 0; i < FSortIndexList->Count(); ++i)
            FSortIndexList->SetSortColumns(i, follow(FSortIndexList->GetSortColumns(i)));
}

void TVedIvuzedOvuv::RowMoved(int FromIndex, int ToIndex)
{
    // The move taken back below: only the height and the current cell go back, the cells never moved.
    if (FUndoingRowMove)
        return;
    // The last row stays the footer row while a floating footer shows there: the platform has already
    // moved the row's height and the current cell, so both go back and the cells stay.
    if (ToIndex == GetRowCount() - 1 && FFloatingFooter && FFloatingFooter->GetVisible() &&
        FFloatingFooter->GetFooterStyle() == fsFixedLastRow) {
        FUndoingRowMove = true;
        MoveRow(ToIndex, FromIndex);
        FUndoingRowMove = false;
        return;
    }
    TBaseGrid::RowMoved(FromIndex, ToIndex);
    FMovePerformed = true;
}

TColor TVedIvuzedOvuv::GetArrowColor() const { return FArrows[arrUp] ? FArrows[arrUp]->GetColor() : clLime; }

void TVedIvuzedOvuv::SetArrowColor(TColor value)
{
    for (TArrowWindow* arrow : FArrows)
        if (arrow)
            arrow->SetColor(value);
}
