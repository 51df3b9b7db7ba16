// Finding in the string grid: the search over a range of cells under the find options, its continuation,
// the type-ahead lookup down one column; marking occurrences of a text with mini-HTML tags and removing
// the marks; running the cell checker over cells.
#include "framework/core/TextCodec.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sgcheck.h"
#include "grid/support/Sghtmle.h"

#include <algorithm>

namespace {

// Searches the string grid's cells for a text, and marks, unmarks or checks cell texts over
// ranges. Find and FindWide both lead to FindInternal, which stores the options and the folded
// text in fields, works out the range and the first cell, and asks MatchCell about one cell after
// another; MatchCell reads those fields, so they must be set before it runs. FindFirst and
// FindNext keep the last hit in FLastFindCell to continue from. The marking methods narrow down to
// MarkCells or UnMarkCells, which rewrite the cell texts themselves, and the range checks go
// through CheckCells to CheckCell.
const AnsiString HilightTag = "hi";
const AnsiString ErrorTag = "e";
// A search text of exactly two double quotes asks for empty cells; MatchCell tests for it before
// any other comparison.
const AnsiString EmptyCellText = "\"\"";

// Cuts a range of shown cells to the grid's cells.
void ClipToCells(const TVedIvuzedOvuv& grid, int& fromCol, int& fromRow, int& toCol, int& toRow)
{
    // The bounds are changed in place and may end up crossed: column 7 to 7 in a grid of five
    // columns becomes 7 to 4, so the callers' loops run zero times and no cell outside the grid is
    // touched.
    fromCol = std::max(fromCol, 0);
    fromRow = std::max(fromRow, 0);
    toCol = std::min(toCol, grid.GetColCount() - 1);
    toRow = std::min(toRow, grid.GetRowCount() - 1);
}

}  // namespace

// Searches from the cell after start, or from the edge of the range when start is (-1, -1), and
// returns (-1, -1) on a miss. It leaves FLastFindCell alone but replaces the stored text and
// options, so a Find between FindFirst and FindNext changes what FindNext looks for, though not
// where it goes on from.
TPoint TVedIvuzedOvuv::Find(TPoint start, const AnsiString& text, TFindParameters params)
{
    ExportNotification(esExportStart, -1);
    TPoint result{-1, -1};
    FindInternal(start, text, result, params, false, WideString());
    // The notification speaks of the scan, not of the search: Done when the scan ran to the end of its
    // range without a hit, Fail when a hit cut it short. Descendants that follow a search's progress
    // through this hook read it that way, so the pairing stays.
    ExportNotification(result.X == -1 && result.Y == -1 ? esExportDone : esExportFail, -1);
    return result;
}

// Passes an empty narrow text, so that only the wide text and wide cells count in MatchCell.
// Unlike Find it sends no start or end notification, though the scan still reports the rows it
// visits.
TPoint TVedIvuzedOvuv::FindWide(TPoint start, const WideString& text, TFindParameters params)
{
    TPoint result{-1, -1};
    FindInternal(start, AnsiString(), result, params, true, text);
    return result;
}

TPoint TVedIvuzedOvuv::FindFirst(const AnsiString& text, TFindParameters params)
{
    FLastFindCell = Find(TPoint{-1, -1}, text, params);
    return FLastFindCell;
}

// Goes on from the last hit. After a miss FLastFindCell is (-1, -1), which FindInternal takes as a
// fresh start, so the next call begins again at the edge of the range.
TPoint TVedIvuzedOvuv::FindNext()
{
    // The stored text is upper-cased already unless the search matches case, and upper-casing is
    // idempotent, so handing it back to Find repeats the same search.
    FLastFindCell = Find(FLastFindCell, FFindText, FFindParams);
    return FLastFindCell;
}

void TVedIvuzedOvuv::FindInternal(TPoint start, const AnsiString& text, TPoint& result, TFindParameters params,
                                  bool wide, const WideString& wideText)
{
    result = TPoint{-1, -1};
    FFindParams = params;
    const bool matchCase = params.Contains(fnMatchCase);
    // When FindNext is the caller, text is a reference to FFindText itself; the conditional yields
    // a temporary first, so the assignment does not read what it is overwriting.
    FFindText = matchCase ? text : AnsiUpperCase(text);
    FFindWideText = matchCase ? wideText : WideUpperCase(wideText);

    const int colCount = GetColCount();
    const int rowCount = GetRowCount();
    // With nothing but fixed columns or fixed rows there is no search, even under fnIncludeFixed.
    // The text and options are stored by now, so a later FindNext still has them.
    if (colCount == GetFixedCols() || colCount == 0 || rowCount == GetFixedRows() || rowCount == 0)
        return;
    int firstCol = 0;
    int lastCol = colCount - 1;
    int firstRow = 0;
    int lastRow = rowCount - 1;
    // Without fnIncludeFixed the range leaves out the fixed columns on both sides, the fixed rows
    // and the footers: ten rows with one fixed row and two footers give rows 1 to 7.
    if (!params.Contains(fnIncludeFixed)) {
        firstCol = GetFixedCols();
        lastCol = colCount - FFixedRightCols - 1;
        firstRow = GetFixedRows();
        lastRow = rowCount - FFixedFooters - 1;
    }
    // With the hidden columns the range runs over the stored columns, which outnumber the shown ones by them.
    if (params.Contains(fnIncludeHiddenColumns))
        lastCol += NumHiddenColumns();
    const bool rowByRow = params.Contains(fnDirectionLeftRight);
    const bool backward = params.Contains(fnBackward);

    int col = 0;
    int row = 0;
    // Only this case tests the starting cell itself; every other start names a cell already dealt
    // with, and the scan begins after it in the chosen direction.
    if (start.X == -1 && start.Y == -1) {
        col = backward ? lastCol : firstCol;
        row = backward ? lastRow : firstRow;
    } else if (rowByRow) {
        if (!backward) {
            if (start.X <= lastCol) {
                // This may be one past the last column. With columns 1 to 5 and a start at (5, 3),
                // col becomes 6, the scan finds nothing left in row 3 and moves on to column 1 of
                // row 4.
                col = start.X + 1;
                row = start.Y;
            } else if (start.Y <= lastRow) {
                col = firstCol;
                row = start.Y + 1;
            } else {
                // A start beyond the range in both directions has no following cell, so the search
                // begins again at the first one.
                col = firstCol;
                row = firstRow;
            }
        } else if (start.X >= firstCol) {
            col = start.X - 1;
            row = start.Y;
        } else if (start.Y >= firstRow) {
            col = lastCol;
            row = start.Y - 1;
        } else {
            col = lastCol;
            row = lastRow;
        }
    } else {
        // Column by column the roles swap: the row advances and the column follows. With rows 1 to
        // 7 and a start at (2, 7), row becomes 8, and the scan goes on at row 1 of column 3.
        if (!backward) {
            if (start.Y <= lastRow) {
                col = start.X;
                row = start.Y + 1;
            } else if (start.X <= lastCol) {
                col = start.X + 1;
                row = firstRow;
            } else {
                col = firstCol;
                row = firstRow;
            }
        } else if (start.Y >= firstRow) {
            col = start.X;
            row = start.Y - 1;
        } else if (start.X >= firstCol) {
            col = start.X - 1;
            row = lastRow;
        } else {
            col = lastCol;
            row = lastRow;
        }
    }

    // Shrinks the range to a single row, the preset one winning over the current one. This
    // overrides the limits set above, so a preset row 0 is searched even when fixed rows are
    // otherwise left out.
    if (params.Contains(fnFindInPresetRow)) {
        firstRow = lastRow = row = FFindPresetRow;
    } else if (params.Contains(fnFindInCurrentRow)) {
        firstRow = lastRow = row = GetRow();
    }
    // The same for a single column; together with a row restriction the range is one cell.
    if (params.Contains(fnFindInPresetCol)) {
        firstCol = lastCol = col = FFindPresetCol;
    } else if (params.Contains(fnFindInCurrentCol)) {
        firstCol = lastCol = col = GetCol();
    }
    // A preset row or column the grid does not have leaves nothing to search: its cells do not exist, and
    // an empty one would match a search for empty cells.
    const int colLimit = params.Contains(fnIncludeHiddenColumns) ? colCount - 1 + NumHiddenColumns() : colCount - 1;
    if (firstCol < 0 || lastCol > colLimit || firstRow < 0 || lastRow > rowCount - 1)
        return;

    // A restriction can pull the start back onto the start cell itself (the current row in a search column
    // by column, the current column row by row); FindNext would then give the same cell for ever. A search
    // begins after its start cell, so it steps on once more.
    if (!(start.X == -1 && start.Y == -1) && col == start.X && row == start.Y) {
        // For example, a forward search column by column in current row 4 from (2, 4) gets row 5
        // and is pulled back to 4. The step makes it 5 again, which is past the one-row range, so
        // the scan continues at (3, 4).
        if (rowByRow)
            col += backward ? -1 : 1;
        else
            row += backward ? -1 : 1;
    }

    // The start after a cell at the range's edge may lie one past it: the scan steps into the range or
    // ends, and never tests a cell outside it.
    auto found = [&](int c, int r) {
        // Sent before each cell is tested, not once per row: a row of five cells without a hit
        // reports its number five times.
        ExportNotification(esExportNewRow, r);
        if (!MatchCell(c, r, wide))
            return false;
        result = TPoint{c, r};
        if (params.Contains(fnAutoGoto)) {
            SetRow(r);
            SetCol(c);
        }
        return true;
    };
    if (rowByRow) {
        const int step = backward ? -1 : 1;
        // The first pass starts at the col worked out above, which may lie in the middle of the
        // row; later passes start at the edge because col is reset after the inner loop. Resetting
        // it before that loop would test cells again that lie before the start.
        for (; row >= firstRow && row <= lastRow; row += step) {
            for (; col >= firstCol && col <= lastCol; col += step)
                if (found(col, row))
                    return;
            col = backward ? lastCol : firstCol;
        }
    } else {
        const int step = backward ? -1 : 1;
        for (; col >= firstCol && col <= lastCol; col += step) {
            for (; row >= firstRow && row <= lastRow; row += step)
                if (found(col, row))
                    return;
            row = backward ? lastRow : firstRow;
        }
    }
}

// Tests one cell against the text and options FindInternal stored. The stored text is already
// upper-cased unless case matters, so here only the cell's text is folded.
bool TVedIvuzedOvuv::MatchCell(int col, int row, bool wide)
{
    const bool matchCase = FFindParams.Contains(fnMatchCase);
    // The scan runs over shown columns unless it takes the hidden ones too, and then over stored ones.
    if (!FFindParams.Contains(fnIncludeHiddenColumns))
        col = RemapCol(col);
    // Only the text of the requested kind is filled; the other stays empty.
    AnsiString cell;
    WideString wideCell;
    if (wide) {
        wideCell = GetWideCells(col, row);
        if (!matchCase)
            wideCell = WideUpperCase(wideCell);
    } else {
        cell = GetCellEx(col, row);
        if (FFindParams.Contains(fnIgnoreHTMLTags))
            cell = HTMLStrip(cell);
        if (!matchCase)
            cell = AnsiUpperCase(cell);
    }
    // This comes after the tags are stripped, so under fnIgnoreHTMLTags a cell whose stripped text
    // is empty counts as empty.
    if (FFindText == EmptyCellText)
        return cell.empty();
    if (FFindWideText == WideString(u"\"\""))
        return wideCell.empty();
    // A pattern match decides alone: fnMatchStart and fnMatchFull have no say in it.
    if (FFindParams.Contains(fnMatchRegular))
        return MatchStrEx(FFindText, cell, matchCase);
    int position = 0;
    if (wide) {
        position = StrPosWide(FFindWideText, wideCell);
    } else {
        const size_t at = cell.find(FFindText);
        // Turned into a position counted from 1, with 0 for none. "Total" in "Sub Total" is at
        // offset 4 and gives 5, which passes a plain search but fails fnMatchStart. An empty
        // search text is found at offset 0 in any cell and so gives 1.
        position = at == AnsiString::npos ? 0 : static_cast<int>(at) + 1;
    }
    const bool present = FFindParams.Contains(fnMatchStart) ? position == 1 : position > 0;
    const bool whole = !FFindParams.Contains(fnMatchFull) || (wide ? FFindWideText == wideCell : FFindText == cell);
    return present && whole;
}

// Returns the first row below the fixed ones whose stripped text begins with text, or -1. Only the
// cell's side is upper-cased, so the caller must pass text in upper case: "ab" never matches
// "Abc", while "AB" does. An empty text matches the first row tried.
int TVedIvuzedOvuv::Search(const AnsiString& text)
{
    if (GetRowCount() <= 1)
        return -1;
    // Looks in the sorted column while the sort is shown, otherwise in column 1.
    const int col = FSortSettings->GetShow() ? FSortSettings->Column : 1;
    for (int row = GetFixedRows(); row < GetRowCount(); ++row)
        if (AnsiUpperCase(StrippedCell(col, row).substr(0, text.size())) == text)
            return row;
    return -1;
}

// ---- Marking ----------------------------------------------------------------------------------

void TVedIvuzedOvuv::MarkCells(const AnsiString& text, const AnsiString& tag, bool caseSensitive, int fromCol,
                               int fromRow, int toCol, int toRow)
{
    // The columns are shown ones: a hidden column between them keeps its texts. A range reaching past the
    // grid marks the grid's cells in it.
    ClipToCells(*this, fromCol, fromRow, toCol, toRow);
    for (int row = fromRow; row <= toRow; ++row)
        for (int col = fromCol; col <= toCol; ++col) {
            // The cell is read and written under the same stored column; using the shown number
            // for either would hit a different column once one is hidden before it.
            const int realCol = RemapCol(col);
            SetCellEx(realCol, row, HiLight(GetCellEx(realCol, row), text, tag, caseSensitive));
        }
}

// Covers shown columns only, as MarkCells does, so marks in a column hidden since then stay in its
// texts.
void TVedIvuzedOvuv::UnMarkCells(const AnsiString& tag, int fromCol, int fromRow, int toCol, int toRow)
{
    ClipToCells(*this, fromCol, fromRow, toCol, toRow);
    for (int row = fromRow; row <= toRow; ++row)
        for (int col = fromCol; col <= toCol; ++col) {
            const int realCol = RemapCol(col);
            SetCellEx(realCol, row, UnHiLight(GetCellEx(realCol, row), tag));
        }
}

void TVedIvuzedOvuv::HilightInCell(bool caseSensitive, int col, int row, const AnsiString& text)
{
    MarkCells(text, HilightTag, caseSensitive, col, row, col, row);
}

// The flag governs the rows alone: col itself may be a fixed column and is still marked. Removing
// the marks takes the same flag, or those in fixed rows and footers remain.
void TVedIvuzedOvuv::HilightInCol(bool includeFixed, bool caseSensitive, int col, const AnsiString& text)
{
    if (includeFixed)
        MarkCells(text, HilightTag, caseSensitive, col, 0, col, GetRowCount() - 1);
    else
        MarkCells(text, HilightTag, caseSensitive, col, GetFixedRows(), col, GetRowCount() - FFixedFooters - 1);
}

// Here the flag governs the columns alone, and row may be a fixed row or a footer.
void TVedIvuzedOvuv::HilightInRow(bool includeFixed, bool caseSensitive, int row, const AnsiString& text)
{
    if (includeFixed)
        MarkCells(text, HilightTag, caseSensitive, 0, row, GetColCount() - 1, row);
    else
        MarkCells(text, HilightTag, caseSensitive, GetFixedCols(), row, GetColCount() - FFixedRightCols - 1, row);
}

void TVedIvuzedOvuv::HilightInGrid(bool includeFixed, bool caseSensitive, const AnsiString& text)
{
    if (includeFixed)
        MarkCells(text, HilightTag, caseSensitive, 0, 0, GetColCount() - 1, GetRowCount() - 1);
    else
        MarkCells(text, HilightTag, caseSensitive, GetFixedCols(), GetFixedRows(), GetColCount() - FFixedRightCols - 1,
                  GetRowCount() - FFixedFooters - 1);
}

void TVedIvuzedOvuv::UnHilightInCell(int col, int row) { UnMarkCells(HilightTag, col, row, col, row); }

void TVedIvuzedOvuv::UnHilightInCol(bool includeFixed, int col)
{
    if (includeFixed)
        UnMarkCells(HilightTag, col, 0, col, GetRowCount() - 1);
    else
        UnMarkCells(HilightTag, col, GetFixedRows(), col, GetRowCount() - FFixedFooters - 1);
}

void TVedIvuzedOvuv::UnHilightInRow(bool includeFixed, int row)
{
    if (includeFixed)
        UnMarkCells(HilightTag, 0, row, GetColCount() - 1, row);
    else
        UnMarkCells(HilightTag, GetFixedCols(), row, GetColCount() - FFixedRightCols - 1, row);
}

void TVedIvuzedOvuv::UnHilightInGrid(bool includeFixed)
{
    if (includeFixed)
        UnMarkCells(HilightTag, 0, 0, GetColCount() - 1, GetRowCount() - 1);
    else
        UnMarkCells(HilightTag, GetFixedCols(), GetFixedRows(), GetColCount() - FFixedRightCols - 1,
                    GetRowCount() - FFixedFooters - 1);
}

// The Mark methods take the same ranges as the Hilight ones but use the other tag, so each kind of
// mark is removed by its own methods.
void TVedIvuzedOvuv::MarkInCell(bool caseSensitive, int col, int row, const AnsiString& text)
{
    MarkCells(text, ErrorTag, caseSensitive, col, row, col, row);
}

void TVedIvuzedOvuv::MarkInCol(bool includeFixed, bool caseSensitive, int col, const AnsiString& text)
{
    if (includeFixed)
        MarkCells(text, ErrorTag, caseSensitive, col, 0, col, GetRowCount() - 1);
    else
        MarkCells(text, ErrorTag, caseSensitive, col, GetFixedRows(), col, GetRowCount() - FFixedFooters - 1);
}

void TVedIvuzedOvuv::MarkInRow(bool includeFixed, bool caseSensitive, int row, const AnsiString& text)
{
    if (includeFixed)
        MarkCells(text, ErrorTag, caseSensitive, 0, row, GetColCount() - 1, row);
    else
        MarkCells(text, ErrorTag, caseSensitive, GetFixedCols(), row, GetColCount() - FFixedRightCols - 1, row);
}

void TVedIvuzedOvuv::MarkInGrid(bool includeFixed, bool caseSensitive, const AnsiString& text)
{
    if (includeFixed)
        MarkCells(text, ErrorTag, caseSensitive, 0, 0, GetColCount() - 1, GetRowCount() - 1);
    else
        MarkCells(text, ErrorTag, caseSensitive, GetFixedCols(), GetFixedRows(), GetColCount() - FFixedRightCols - 1,
                  GetRowCount() - FFixedFooters - 1);
}

void TVedIvuzedOvuv::UnMarkInCell(int col, int row) { UnMarkCells(ErrorTag, col, row, col, row); }

void TVedIvuzedOvuv::UnMarkInCol(bool includeFixed, int col)
{
    if (includeFixed)
        UnMarkCells(ErrorTag, col, 0, col, GetRowCount() - 1);
    else
        UnMarkCells(ErrorTag, col, GetFixedRows(), col, GetRowCount() - FFixedFooters - 1);
}

void TVedIvuzedOvuv::UnMarkInRow(bool includeFixed, int row)
{
    if (includeFixed)
        UnMarkCells(ErrorTag, 0, row, GetColCount() - 1, row);
    else
        UnMarkCells(ErrorTag, GetFixedCols(), row, GetColCount() - FFixedRightCols - 1, row);
}

void TVedIvuzedOvuv::UnMarkInGrid(bool includeFixed)
{
    if (includeFixed)
        UnMarkCells(ErrorTag, 0, 0, GetColCount() - 1, GetRowCount() - 1);
    else
        UnMarkCells(ErrorTag, GetFixedCols(), GetFixedRows(), GetColCount() - FFixedRightCols - 1,
                    GetRowCount() - FFixedFooters - 1);
}

// Works on a text passed in and returns the result without touching a cell. Here text is the whole
// text and substring the part to mark, whereas in the methods for cells text is the part to mark.
AnsiString TVedIvuzedOvuv::HilightText(bool caseSensitive, const AnsiString& text, const AnsiString& substring)
{
    return HiLight(text, substring, HilightTag, caseSensitive);
}

AnsiString TVedIvuzedOvuv::MarkText(bool caseSensitive, const AnsiString& text, const AnsiString& substring)
{
    return HiLight(text, substring, ErrorTag, caseSensitive);
}

AnsiString TVedIvuzedOvuv::UnHilightText(const AnsiString& text) { return UnHiLight(text, HilightTag); }

AnsiString TVedIvuzedOvuv::UnMarkText(const AnsiString& text) { return UnHiLight(text, ErrorTag); }

// ---- Checking ---------------------------------------------------------------------------------

bool TVedIvuzedOvuv::CheckCell(int col, int row)
{
    // Without a checker every cell counts as good.
    if (!FCellChecker)
        return true;
    const AnsiString original = GetCellEx(col, row);
    if (FCellChecker->GetGotoCell()) {
        SetRow(row);
        SetCol(col);
    }
    // The steps build on each other: MarkError receives the text Correct returned, not the one in
    // the cell.
    AnsiString checked = original;
    if (FCellChecker->GetUseCorrect())
        checked = FCellChecker->Correct(col, row, checked);
    if (FCellChecker->GetUseMarkError())
        checked = FCellChecker->MarkError(col, row, checked);
    SetCellEx(col, row, checked);
    // True means the checker changed nothing. A cell that was successfully corrected therefore
    // also returns false.
    return checked == original;
}

bool TVedIvuzedOvuv::CheckCells(int fromCol, int fromRow, int toCol, int toRow)
{
    if (!FCellChecker)
        return true;
    FCellChecker->StartCheck();
    // CheckCell moves the current cell along when the checker asks for it, so the position is kept
    // here and put back after the range is done.
    const int currentRow = GetRow();
    const int currentCol = GetCol();
    bool allGood = true;
    ClipToCells(*this, fromCol, fromRow, toCol, toRow);
    // CheckCell stands on the left of the && so that it runs for each cell; the other way round,
    // the first bad cell would stop the rest from being corrected and marked.
    for (int row = fromRow; row <= toRow; ++row)
        for (int col = fromCol; col <= toCol; ++col)
            allGood = CheckCell(col, row) && allGood;
    FCellChecker->StopCheck();
    if (FCellChecker->GetGotoCell()) {
        SetRow(currentRow);
        SetCol(currentCol);
    }
    return allGood;
}

// Returns true only if no cell in the range was changed, which also holds for an empty range. The
// flag adds the fixed rows and footers; col is checked even if it is a fixed column.
bool TVedIvuzedOvuv::CheckCol(bool includeFixed, int col)
{
    return includeFixed ? CheckCells(col, 0, col, GetRowCount() - 1)
                        : CheckCells(col, GetFixedRows(), col, GetRowCount() - FFixedFooters - 1);
}

bool TVedIvuzedOvuv::CheckRow(bool includeFixed, int row)
{
    return includeFixed ? CheckCells(0, row, GetColCount() - 1, row)
                        : CheckCells(GetFixedCols(), row, GetColCount() - FFixedRightCols - 1, row);
}

bool TVedIvuzedOvuv::CheckGrid(bool includeFixed)
{
    return includeFixed ? CheckCells(0, 0, GetColCount() - 1, GetRowCount() - 1)
                        : CheckCells(GetFixedCols(), GetFixedRows(), GetColCount() - FFixedRightCols - 1,
                                     GetRowCount() - FFixedFooters - 1);
}
