// The string grid's mouse buttons: presses, releases and double clicks above what the platform grid does
// (sizing zones, header selection, the fixed bands' own sizing, node glyphs, radio groups, check boxes,
// in-cell buttons, anchors and markup controls, the click that sorts, auto-sizing on a double click and
// the disjunct row, column and cell selections).
#include "grid/core/Rudiviz.h"

#include "framework/system/Desktop.h"
#include "grid/core/GridEditors.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace {

// Half-open: the right and bottom edges do not count, so of two cells sharing a border just one
// claims a point on it. Left 10 and Right 20 take x from 10 to 19; an empty rectangle takes no
// point.
bool PointIn(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// Only a to z change, one char for one, so the length and the positions stay the same.
// FollowAnchor relies on that when it uses a position found in the upper-case text to cut the
// original one.
AnsiString UpperAscii(AnsiString text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

constexpr AnsiString::size_type npos = AnsiString::npos;

}  // namespace

// ---- questions ----

bool TVedIvuzedOvuv::InSizeZone(int x, int y)
{
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    if (col < 0 || row < 0)
        return false;
    const TRect r = CellRect(col, row);
    bool result = false;
    // Within 3 pixels on either side of a border counts: with r.Left at 100, x from 97 to 103 is
    // in the zone.
    if (row <= GetFixedRowsEx() && GetOptions().Contains(goColSizing))
        result = std::abs(x - r.Left) < 4 || std::abs(x - r.Right) < 4;
    if (col <= GetFixedColsEx() && GetOptions().Contains(goRowSizing))
        result = std::abs(y - r.Top) < 4 || std::abs(y - r.Bottom) < 4;
    return result;
}

void TVedIvuzedOvuv::ScreenToCell(const TPoint& pt, int& col, int& row)
{
    const TPoint client = ScreenToClient(pt);
    MouseToCell(client.X, client.Y, col, row);
}

// Starts from what the grid as a whole permits, then lets GetCellReadOnly change the answer for
// this cell. RangeSelectAndEdit counts as permission even while goEditing is off, because the
// double click switches that option on later.
bool TVedIvuzedOvuv::InputCanEdit(int realCol, int row)
{
    bool canEdit = GridEdits() || FMouseActions->RangeSelectAndEdit;
    GetCellReadOnly(realCol, row, canEdit);
    return canEdit;
}

// Note the order of the parameters: row comes before col. The lookup steps back 5 pixels left or 4
// up, so that a press just past a border finds the cell before it: with a border at x = 100, a
// press at 102 looks up 97. The top row steps left only, the first column up only, other cells
// both ways.
void TVedIvuzedOvuv::CalcSizeCell(int x, int y, int row, int col)
{
    // The cell whose right (lower) border the press may be sizing.
    if (row == 0)
        MouseToCell(x - 5, y, FSizeCol, FSizeRow);
    else if (col != 0)
        MouseToCell(x - 5, y - 4, FSizeCol, FSizeRow);
    else
        MouseToCell(x, y - 4, FSizeCol, FSizeRow);
    // On a border it is the column (row) the press sizes: a column narrower than the step back lies
    // right of the cell found there.
    TGridState state = gsNormal;
    // The state starts as gsNormal, so unless a sizing state is reported the cell found by
    // stepping back stays as it is.
    int index = -1, pos = 0, offset = 0;
    TBaseGrid::CalcSizingState(x, y, state, index, pos, offset);
    if (state == gsColSizing)
        FSizeCol = index;
    else if (state == gsRowSizing)
        FSizeRow = index;
}

// Tells what lies under the point: a plain URL text, or an anchor or control inside markup. col is
// the display column, needed for the rectangle; realCol is the storage column, needed for the
// cell's data. The four strings are emptied first, so a false result leaves nothing from an
// earlier call in them.
bool TVedIvuzedOvuv::CellAnchorAt(int col, int realCol, int row, int x, int y, AnsiString& anchor,
                                  AnsiString& ctrlId, AnsiString& ctrlType, AnsiString& ctrlValue, TRect* controlRectOut)
{
    anchor.clear();
    ctrlId.clear();
    ctrlType.clear();
    ctrlValue.clear();
    const AnsiString text = GetCellEx(realCol, row);
    const bool html = ::TextType(text, FEnableHTML) == ttHTML;
    if (!html) {
        // In a cell without markup the whole text is the address, so the point within the cell
        // does not matter; controlRectOut is left untouched on this path.
        if (FURLShow && IsURL(text))
            anchor = text;
        return !anchor.empty();
    }
    // The rectangle the cell's markup is drawn in: inside the grid line, moved by the text offset (the
    // markup's own left margin pixel taken off as when painting).
    TRect r = CellRect(col, row);
    r.Left += GetGridLineWidth() + FXYOffset.X - 1;
    // The check box takes room left of the markup. Without this shift the point would be matched
    // against text lying one box width too far left.
    if (HasCheckBox(realCol, row))
        r.Left += FControlLook->GetCheckSize();
    r.Top += GetGridLineWidth() + FXYOffset.Y;
    TCanvas* canvas = GetCanvas();
    AnsiString plain, focusedHref, title;
    int extentX = 0, extentY = 0, anchorCount = 0, anchorNumber = 0;
    TRect anchorRect, controlRect;
    // The drawing routine itself does the hit test: it gets the point x, y and hands back the
    // anchor or the control there. Its rectangle and offsets must therefore agree with those used
    // for painting, or presses would hit the wrong link.
    HTMLDrawEx(canvas, text, r, FGridImages, x, y, -1, -1, 1, true, false, false, false, FBlinkOn, false, true, false,
               1.0, FURLColor, clNone, clNone, clGray, anchor, plain, focusedHref, title, extentX, extentY,
               anchorCount, anchorNumber, anchorRect, controlRect, ctrlId, ctrlValue, ctrlType, FImageCache,
               FPictureContainer, 0);
    if (controlRectOut)
        *controlRectOut = controlRect;
    return !anchor.empty() || !ctrlId.empty();
}

void TVedIvuzedOvuv::FollowAnchor(const AnsiString& anchor)
{
    const AnsiString upper = UpperAscii(anchor);
    const auto cellJump = upper.find("CELL://");
    if (cellJump == npos) {
        // Only web, file-transfer and mail addresses leave the program; any other scheme (a local file,
        // a program) reaches the application through OnAnchorClick alone.
        OpenLink(anchor);
        return;
    }
    TPoint target{-1, -1};
    if (!NameToCell(anchor.substr(cellJump + 7), target))
        return;
    // A jump to a cell outside the grid goes nowhere.
    if (target.X < GetFixedColsEx() || target.Y < GetFixedRowsEx() || target.X >= GetColCount() ||
        target.Y >= GetRowCount())
        return;
    // A link into a merged block goes to the block's base cell, the one a click on the block picks.
    const TGridRect block = ShownBlock(target.X, target.Y);
    // The base cell replaces the target only if it lies outside the fixed bands itself. For a
    // block that begins in a fixed row or column the jump stays on the cell the link named.
    if (block.Left >= GetFixedColsEx() && block.Top >= GetFixedRowsEx())
        target = {block.Left, block.Top};
    MoveColRow(target.X, target.Y, true, true);
    ScrollInView(target.X, target.Y);
}

// Takes a display row and flips the node in its column 0. CellBoolean true means the node is
// contracted, so it is expanded, and the other way round. The Before events can refuse through
// allow; the event after it is raised only when the change was made.
void TVedIvuzedOvuv::ToggleNodeAt(int row)
{
    TCellGraphic* node = GetCellGraphic(0, row);
    if (!node)
        return;
    // Looked up once before the rows change, so both events and the expansion or contraction name
    // the same row.
    const int realRow = RemapRowInv(row);
    bool allow = true;
    if (node->CellBoolean) {
        if (OnBeforeExpandNode)
            OnBeforeExpandNode(this, row, realRow, allow);
        if (allow) {
            ExpandNode(realRow);
            if (OnExpandNode)
                OnExpandNode(this, row, realRow);
        }
    } else {
        if (OnBeforeContractNode)
            OnBeforeContractNode(this, row, realRow, allow);
        if (allow) {
            ContractNode(realRow);
            if (OnContractNode)
                OnContractNode(this, row, realRow);
        }
    }
}

// ---- left press ----

void TVedIvuzedOvuv::WMLButtonDown(TWMMouse& message)
{
    const int x = message.XPos(), y = message.YPos();
    // A mouse message's key flags carry Shift and Ctrl but not Alt; GetShiftState adds Alt, which
    // the disjunct row selection tests below.
    const TShiftState shift = KeysToShiftState(message.Keys()) + GetShiftState();
    // Set before OnCanClickCell is asked, so it stays on for a refused press too, until the
    // release clears it.
    FLeftButtonDown = true;
    FKeepLeftColArmed = true;
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    bool allow = true;
    // The handler gets the cell under the pointer, -1 outside the cells, with the row before the
    // column. Check the order for each event: OnClickCell also takes the row first, while
    // OnSelectCell, OnButtonClick and OnCheckBoxClick take the column first.
    if (OnCanClickCell)
        OnCanClickCell(this, row, col, allow);
    if (!allow)
        return;

    if (FHoverZone == 5) {
        // The resize handle: the selection is copied now and pasted over the selection at the release;
        // the press starts a range drag anchored at the selection's top-left.
        FSourceSelection = GetSelection();
        CopySelectionToClipboard();
        FSelectionResizing = true;
        const TGridRect selection = GetSelection();
        if (!GetOptions().Contains(goEditing))
            PressInherited(message);
        // The inherited press picks the cell under the pointer; the saved selection is put back
        // before MouseMove starts to stretch it.
        SetSelection(selection);
        MouseMove({}, x, y);
        return;
    }

    FIncrementalText.clear();
    FPressedButtonCell = {-1, -1};
    // Where the view stood before the press. The inherited press may scroll a partly shown cell
    // into view, and the steps after it use these two to scroll back.
    const int leftCol = GetLeftCol(), topRow = GetTopRow();
    FDownLeftCol = leftCol;
    CalcSizeCell(x, y, row, col);
    if (FLook == glListView && (FHotHeaderCell.X >= 0 && FHotHeaderCell.Y >= 0) &&
        (FHotHeaderCell.X < GetFixedColsEx() || FHotHeaderCell.Y < GetFixedRowsEx()))
        RepaintCell(FHotHeaderCell.X, FHotHeaderCell.Y);
    // Both indexes can be -1 when the step back leaves the cells, so sizes are read only for a
    // cell that exists.
    if (FSizeCol >= 0 && FSizeRow >= 0) {
        FSizeStartWidth = GetColWidths(FSizeCol);
        FSizeStartHeight = GetRowHeights(FSizeRow);
    }
    // HeaderClickSort reads this point again at the release, to require that press and release
    // fell in the same row.
    FMouseDownPos = {x, y};
    const int fixedRows = GetFixedRowsEx(), fixedCols = GetFixedColsEx();

    if (col < 0 || row < 0) {
        if (GetEditorMode())
            HideEditor();
        if (!FFixedRowAlways)
            PressInherited(message);
        return;
    }
    // Judged by the cell under the pointer, before col and row are replaced by the base cell of
    // its merged block. The test further down with CellIsFixed uses the base cell, so the two can
    // differ.
    const bool fixedPress = row < fixedRows || col < fixedCols;
    // A press on a cell picks it: a hidden selection shows again.
    if (!fixedPress)
        FSelectionOff = false;
    const TPoint base = BaseCell(col, row);
    col = base.X;
    row = base.Y;
    // For a merged block this is the rectangle of the whole block, so the offsets from r.Left and
    // r.Top below count from the block's corner, not from the cell under the pointer.
    const TRect r = CellRect(col, row);
    FPlaceCaretAtClick = FMouseActions->CaretPositioning;

    // The grid's own sizing of its fixed columns and rows.
    if (FFixedSizeZoneCol) {
        // The press just draws the marker line; the width is set at the release, from where the
        // pointer is then. Returning here keeps the platform grid from starting a selection or a
        // sizing of its own.
        FSizingFixedCol = true;
        FSizingLineX = x;
        DrawSizingLine(x);
        return;
    }
    if (FFixedSizeZoneRow) {
        FSizingFixedRow = true;
        FSizingLineY = y;
        DrawSizingLineR(y);
        return;
    }
    const bool cellFixed = CellIsFixed(col, row);
    if ((fixedPress || cellFixed) && GetEditorMode())
        HideEditor();
    // CellIsFixed can hold for a cell outside the fixed bands. Such a cell is pushed like a
    // button, and further down it raises OnClickCell and returns before the inherited press, so it
    // does not become the current cell through the platform grid.
    const bool fixedInside = cellFixed && !fixedPress;
    if ((fixedPress || fixedInside) && FFixedAsButtons && GetOptions().Contains(goFixedVertLine) &&
        GetOptions().Contains(goFixedHorzLine)) {
        // The rectangle is kept so that the release repaints the same place without having to find
        // the cell again.
        FFixedButtonRect = r;
        FFixedButtonDown = true;
        RepaintCell(col, row);
    }
    const int realCol = RemapCol(col);

    // Node glyphs: in a fixed row they expand or contract every node, in a normal row their own.
    if (row < fixedRows && col == 0 && IsNode(row) && InNodeRect(row, x) && FMouseActions->NodeAllExpandContract) {
        // CellBoolean true stands for contracted here as in ToggleNodeAt, and is flipped once the
        // nodes have followed. There is no return: the press goes on as one on a header cell and
        // can still select or sort.
        if (TCellGraphic* node = GetCellGraphic(0, row)) {
            if (node->CellBoolean)
                ExpandAll();
            else
                ContractAll();
            node->CellBoolean = !node->CellBoolean;
            RepaintCell(0, row);
        }
    }
    if (row >= fixedRows && col == 0 && IsNode(row) && InNodeRect(row, x)) {
        ToggleNodeAt(row);
        // Contracting a node can take rows away, so the row is checked against the new count
        // before it becomes the current one.
        if (FMouseActions->MoveRowOnNodeClick && row < GetRowCount())
            SetRowEx(row);
        return;
    }
    if (IsRadio(realCol, row) && (InputCanEdit(realCol, row) || FControlLook->GetRadioAlwaysActive())) {
        if (GetEditorMode())
            HideEditor();
        HandleRadioClick(realCol, row, x - r.Left, y - r.Top);
        return;
    }
    // With nodes shown, a press in column 0 beside the glyph ends here, unless RowSelect needs it
    // to select the row.
    if (col == 0 && row >= fixedRows && HasNodes() && !FMouseActions->RowSelect)
        return;

    // A press on selected cells that may be dragged out only arms the drag: the selection stays until
    // the release, or the drag starts once the pointer moves on.
    FOleDragPending = false;
    const TDragDropSettings* drag = FDragDropSettings;
    // The press is passed on if a single one of these holds; the drag is armed only when all fail.
    // So the cell must be selected or, without FEnhRowColMove, be in a fixed row; editing must be
    // off; and the cell needs to be free of buttons and check boxes. The last term leaves the
    // borders to sizing: with r.Left 100 and r.Right 160, x of 100 to 103 and 157 to 159 are
    // passed on.
    const bool sendOn =
        (!IsSelected(col, row) && (row >= fixedRows || FEnhRowColMove)) || GetOptions().Contains(goEditing) ||
        HasButton(realCol, row) || HasCheckBox(realCol, row) || !drag->GetOleDropSource() ||
        ((FMouseActions->ColSelect || FMouseActions->AllSelect) && row < fixedRows) || col < fixedCols ||
        (GetOptions().Contains(goColSizing) && (x - r.Left < 4 || r.Right - x < 4));
    if (!sendOn) {
        FOleDragPending = true;
        // The click is reported at the press, although the selection waits for the release.
        if (OnClickCell)
            OnClickCell(this, row, col);
        return;
    }

    if (HasButton(realCol, row)) {
        if (GetEditorMode())
            HideEditor();
        // The cell is selected wherever in it the press falls, but the button goes down only when
        // the pointer is inside its rectangle. Either way the press stops here.
        SelectCell(col, row);
        if (PointIn(ButtonRect(col, row), x, y)) {
            PushButton(col, row, true);
            FPressedButtonCell = {col, row};
            // With the mouse captured, the release arrives even if the pointer has left the
            // control, so the button cannot stay down. The release gives the capture back.
            SetMouseCapture(true);
            if (OnClickCell)
                OnClickCell(this, row, col);
        }
        return;
    }

    FSizeGrabOffset = {0, 0};
    if (FSizeCol >= 0 && FSizeRow >= 0) {
        const TRect sizeRect = CellRect(FSizeCol, FSizeRow);
        FSizeGrabOffset = {x - sizeRect.Left, y - sizeRect.Top};
    }
    const bool ctrl = shift.Contains(ssCtrl);
    // Column 0 is left out under Hotmail row selection, because its check box toggles the row's
    // mark itself. Without Ctrl a new set begins, and Alt keeps the old marks. With Ctrl on a
    // marked row the mark cannot be removed yet: the release first turns the selection into marks,
    // and only then takes this one off.
    if (FMouseActions->DisjunctRowSelect && row >= fixedRows && (col != 0 || !FMouseActions->GetHotmailRowSelect())) {
        if (!ctrl) {
            FDragSelecting = true;
            if (!shift.Contains(ssAlt))
                ClearRowSelect();
        } else if (GetRowSelect(RowSelectIndex(row)))
            FUnselectOnRelease = true;
    }
    if (FMouseActions->DisjunctColSelect && col >= fixedCols) {
        if (!ctrl) {
            FDragSelecting = true;
            ClearColSelect();
        } else if (GetColSelect(col))
            FUnselectOnRelease = true;
    }

    // Anchors and markup controls.
    const AnsiString text = GetCellEx(realCol, row);
    const bool html = ::TextType(text, FEnableHTML) == ttHTML;
    if (FURLShow || html) {
        AnsiString anchor, ctrlId, ctrlType, ctrlValue;
        TRect controlRect;
        // A control goes before an anchor, and both end the press, so the platform grid neither
        // selects the cell nor opens its editor.
        if (CellAnchorAt(col, realCol, row, x, y, anchor, ctrlId, ctrlType, ctrlValue, &controlRect)) {
            bool autoHandle = true;
            if (!ctrlId.empty()) {
                // Starts as true, unlike InputCanEdit: a control in the markup works in a grid
                // without editing, and only the cell's own answer can stop it.
                bool canEdit = true;
                GetCellReadOnly(realCol, row, canEdit);
                if (canEdit) {
                    // A control editor still open writes its value into its cell first.
                    if (!FControlType.empty())
                        ControlExit(this);
                    const AnsiString type = UpperAscii(ctrlType);
                    if (type == "BUTTON") {
                        // Stored with the storage column; the release turns it back into a display
                        // column to repaint the cell.
                        FControlDownCell = {realCol, row};
                        FControlButtonDown = true;
                        RepaintCell(col, row);
                    } else if (type == "CHECK") {
                        // Whatever is not TRUE counts as unchecked: "true" becomes FALSE, and an
                        // empty value becomes TRUE. ctrlValue itself is not changed, so
                        // OnControlClick still gets the value from before the click.
                        SetCtrlVal(realCol, row, ctrlId, UpperAscii(ctrlValue) == "TRUE" ? "FALSE" : "TRUE");
                        RepaintCell(col, row);
                    }
                    if (OnControlClick)
                        OnControlClick(this, row, col, ctrlId, ctrlType, ctrlValue);
                    // An EDIT, PASSWORD, MASK or COMBO control opens its editor over the control.
                    ControlEnter(GetCellEx(realCol, row), type, ctrlId, ctrlValue, controlRect, col, realCol, row);
                }
                return;
            }
            // A handler that clears autoHandle has dealt with the link itself, and FollowAnchor is
            // skipped.
            if (OnAnchorClick)
                OnAnchorClick(this, row, col, anchor, autoHandle);
            if (autoHandle)
                FollowAnchor(anchor);
            return;
        }
        // The markup holds a control but the press missed it: the cell is selected on its own and
        // the press ends, so that no plain editor opens over the controls.
        if (html && UpperAscii(text).find("<CONTROL") != npos) {
            SetSelection({col, row, col, row});
            return;
        }
    }

    FPressedMoveIndex = -1;
    const bool rangeSelect = GetOptions().Contains(goRangeSelect);
    // The three blocks from here on select the whole grid, rows or columns, each for its own hover
    // zone. None of them returns, so the press still runs through the steps below.
    if (col < fixedCols && row < fixedRows && FMouseActions->AllSelect && rangeSelect && FHoverZone == 3) {
        if (CanFocus())
            SetFocus();
        TGridRect all{fixedCols, fixedRows, GetColCount() - 1, GetRowCount() - 1};
        UpdateSelectionRect(all);
        SetSelection(all);
        Invalidate();
    }
    if (col < fixedCols && row >= fixedRows && FMouseActions->RowSelect && rangeSelect && FHoverZone == 2) {
        const int previousTop = GetSelection().Top;
        if (GetEditorMode() && CanFocus())
            SetFocus();
        // SetSelection takes the first corner as the current cell and the second as the anchor.
        // After row 3, a Shift press on row 8 gives Top 8 and Bottom 3: rows 3 to 8 are selected
        // and row 8 is current. Without Shift both ends are the pressed row.
        SetSelection({fixedCols, row, GetColCount() - 1, shift.Contains(ssShift) ? previousTop : row});
        FHeaderSelectAnchor = row;
        Invalidate();
    }
    if (col >= fixedCols && row < fixedRows && FMouseActions->ColSelect && rangeSelect && FHoverZone == 1) {
        const int previousLeft = GetSelection().Left;
        if (GetEditorMode() && CanFocus())
            SetFocus();
        // The same with columns: the pressed column goes into Left, and with Shift the former left
        // column becomes the anchor in Right.
        SetSelection({col, fixedRows, shift.Contains(ssShift) ? previousLeft : col, GetRowCount() - 1});
        FHeaderSelectAnchor = col;
        Invalidate();
    }
    // A press in the fixed rows keeps its column, one in the fixed columns its row. The corner and
    // the normal cells leave the index at -1.
    if (row < fixedRows && col >= fixedCols)
        FPressedMoveIndex = col;
    else if (col < fixedCols && row >= fixedRows)
        FPressedMoveIndex = row;
    FMoveGrabOffset = {x - r.Left, y - r.Top};

    const bool canEdit = InputCanEdit(realCol, row);
    // A press on the box is handled here to its end and does not reach PressInherited, so what the
    // platform would do (focus, moving the current cell, OnMouseDown and the click) is done by
    // hand below. CheckAlwaysActive lets the box work in a cell that may not be edited.
    if ((canEdit || FControlLook->GetCheckAlwaysActive()) && HasCheckBox(realCol, row) &&
        IsInCheckBox(realCol, row, x, y)) {
        if (GetEditorMode())
            HideEditor();
        if (CanFocus())
            SetFocus();
        ToggleCheck(realCol, row, true);
        if (FShowModified->GetEnabled()) {
            SetRowModified(row, true);
            RepaintCell(0, row);
        }
        if (col == 0 && FMouseActions->GetHotmailRowSelect() && row >= fixedRows) {
            SetSelection({fixedCols, row, GetColCount() - 1, row});
            SetRowSelect(RowSelectIndex(row), !GetRowSelect(RowSelectIndex(row)));
            // The current row unchecked: it shows no selection, until a cell is picked again.
            if (row == GetRow() && !GetRowSelect(RowSelectIndex(row))) {
                HideSelection();
                FSelectionHidden = false;
            }
        }
        // Read after the toggle, so OnCheckBoxClick and the check of the whole column work with
        // the new state.
        bool state = false;
        GetCheckBoxState(realCol, row, state);
        if (!FNavigation->AlwaysEdit && row >= fixedRows && col >= fixedCols) {
            // The box's own click below is this press's one.
            FPressClickHeld = true;
            try {
                MoveColRow(col, row, true, true);
            } catch (...) {
                FPressClickHeld = false;
                throw;
            }
            FPressClickHeld = false;
        }
        if (OnCheckBoxClick)
            OnCheckBoxClick(this, col, row, state);
        if (FHideFocusRect)
            RepaintCell(col, row);
        // A box in a fixed row passes its new state on to its column, named by storage column.
        if (row < fixedRows && FMouseActions->CheckAllCheck) {
            if (state)
                CheckAll(realCol);
            else
                UnCheckAll(realCol);
        }
        // The inherited press would have raised this event; since it is skipped for a box, the
        // event is raised here, just before the click.
        if (OnMouseDown)
            OnMouseDown(this, mbLeft, shift, x, y);
        Click();
        return;
    }
    if (col >= fixedCols && row >= fixedRows && canEdit && FMouseActions->DirectEdit) {
        if (GetEditorMode())
            HideEditor();
        if (CanFocus())
            SetFocus();
    }
    const TGridRect block = FullCell(col, row);
    // True when the block was selected before this press, so it must be worked out before
    // PressInherited changes the selection. For merged cells it makes the first press select and a
    // further one open the editor.
    const bool inCell = PointIn(r, x, y) && GetSelection() == block;
    if (fixedInside) {
        if (OnClickCell)
            OnClickCell(this, row, col);
        return;
    }

    // The row or column just after the fully visible ones: with TopRow 1 and 10 visible rows, rows
    // 1 to 10 are fully shown and row 11 is the edge. Taken before the inherited press, which may
    // scroll and so change the answer.
    const bool atEdge = row == GetTopRow() + GetVisibleRowCount() || col == GetLeftCol() + GetVisibleColCount();
    if (!GetSelectionHidden()) {
        const bool alwaysEdit = FNavigation->AlwaysEdit;
        // AlwaysEdit is off during the inherited press alone and gets its old value back even when
        // a handler raises; otherwise one exception would switch the setting off for good.
        FNavigation->AlwaysEdit = false;
        try {
            PressInherited(message);
        } catch (...) {
            FNavigation->AlwaysEdit = alwaysEdit;
            throw;
        }
        FNavigation->AlwaysEdit = alwaysEdit;
    }
    // Leaving the selecting state ends the range drag, so a press on a partly shown cell does not
    // go on scrolling the grid.
    if (GetGridState() == gsSelecting && atEdge && FMouseActions->NoAutoRangeScroll)
        SetGridState(gsNormal);
    if (FMouseActions->NoScrollOnPartialRow && GetTopRow() != topRow)
        SetTopRow(topRow);
    if (GetOptions().Contains(goRowSelect) && FNavigation->KeepHorizScroll)
        RestoreLeftCol(leftCol);
    // A press within 3 pixels of a side border may be the start of a sizing and is not reported as
    // a click on the cell.
    const bool nearBorder = GetOptions().Contains(goColSizing) && (x - r.Left <= 3 || r.Right - x <= 3);
    if (!nearBorder && OnClickCell)
        OnClickCell(this, row, col);
    if (IsMergedCell(col, row) && !fixedPress) {
        bool canSelect = true;
        if (OnSelectCell)
            OnSelectCell(this, col, row, canSelect);
        // The block's far corner is the selection's anchor, so that its base cell is the current cell: where
        // the keys and the wheel would have put it, and the cell its editor edits.
        if (!GetOptions().Contains(goRowSelect) && canSelect)
            SetSelection({block.Right, block.Bottom, block.Left, block.Top});
        SelectBaseCell();
        if (inCell && canEdit && !GetEditorMode())
            ShowEditor();
    }
    // With DirectEdit the first press already opens the editor, except within 3 pixels of the side
    // borders. The selection is cut down to the one cell before that, since the inherited press
    // may have begun a range.
    if (x - r.Left > 3 && r.Right - x > 3 && !fixedPress && canEdit && FMouseActions->DirectEdit &&
        !HasStaticEdit(realCol, row) && !GetEditorMode()) {
        SetSelection({col, row, col, row});
        ShowEditor();
    }
}

void TVedIvuzedOvuv::PressInherited(TWMMouse& message)
{
    // The current cell moving under the press is no click of its own: the release clicks.
    FPressClickHeld = true;
    // The flag is cleared on both ways out. If an exception left it set, later clicks would be
    // held back as well.
    try {
        TBaseGrid::WMLButtonDown(message);
    } catch (...) {
        FPressClickHeld = false;
        throw;
    }
    FPressClickHeld = false;
}

// ---- left release ----

void TVedIvuzedOvuv::WMLButtonUp(TWMMouse& message)
{
    const int x = message.XPos(), y = message.YPos();
    const TShiftState shift = KeysToShiftState(message.Keys()) + GetShiftState();
    // Cleared before the inherited release, so the test after it sees only what this release did:
    // one that ended a move or a sizing must not sort as well.
    FMovePerformed = false;
    FColWidthChanged = false;
    FDragSelecting = false;
    FKeepLeftColArmed = false;
    FHoverZone = 0;
    if (FControlButtonDown) {
        FControlButtonDown = false;
        RepaintCell(RemapColInv(FControlDownCell.X), FControlDownCell.Y);
    }
    FLeftButtonDown = false;
    FHeaderSelectAnchor = -1;
    HideMoveFeedback();

    if (FSizingFixedCol) {
        FSizingFixedCol = false;
        FFixedSizeZoneCol = false;
        // The widths of the columns before the sized one give its left edge. With columns of 30
        // and 50 before it, a release at x = 120 makes it 40 wide.
        int before = 0;
        for (int col = 0; col < FFixedSizeCol; ++col)
            before += GetColWidths(col);
        // Released left of the column's start: the column closes, it never gets a negative width.
        int width = std::max(0, x - before);
        SetColWidths(FFixedSizeCol, width);
        if (OnEndColumnSize)
            OnEndColumnSize(this, FFixedSizeCol);
        if (OnUpdateColumnSize) {
            // The handler gets the width by reference and may change it; the new value is applied
            // only if it differs from the present width, and is cut at 0 again.
            OnUpdateColumnSize(this, FFixedSizeCol, width);
            if (width != GetColWidths(FFixedSizeCol))
                SetColWidths(FFixedSizeCol, std::max(0, width));
        }
        Invalidate();
    }
    if (FSizingFixedRow) {
        FSizingFixedRow = false;
        FFixedSizeZoneRow = false;
        int before = 0;
        for (int row = 0; row < FFixedSizeRow; ++row)
            before += GetRowHeights(row);
        SetRowHeights(FFixedSizeRow, std::max(0, y - before));
        if (OnEndRowSize)
            OnEndRowSize(this, FFixedSizeRow);
        Invalidate();
    }
    if (FFixedButtonDown) {
        FFixedButtonDown = false;
        if (HandleAllocated())
            ::InvalidateRect(GetHandle(), &FFixedButtonRect, FALSE);
    }

    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    const bool heldButton = FPressedButtonCell.X >= 0;
    if (heldButton) {
        // A copy, so the steps after OnButtonClick still deal with the button that was pressed,
        // whatever the handler does to the field.
        const TGridCoord held = FPressedButtonCell;
        if (col >= 0 && row >= 0) {
            bool canEdit = GridEdits();
            // A button in a cell that may not be edited raises no click, unless
            // NoDisabledButtonLook is set: such buttons look enabled and so answer.
            if (!FControlLook->GetNoDisabledButtonLook())
                GetCellReadOnly(RemapCol(held.X), held.Y, canEdit);
            if (canEdit || FControlLook->GetNoDisabledButtonLook()) {
                PushButton(held.X, held.Y, false);
                if (OnButtonClick)
                    OnButtonClick(this, held.X, held.Y);
            }
        }
        // Raises the button also when no click came of it: released outside the cells, or in a
        // cell that may not be edited.
        PushButton(held.X, held.Y, false);
        FPressedButtonCell = {-1, -1};
        SetMouseCapture(false);
    }
    ReleaseGridHint();
    // The press on an in-cell button never reached the platform grid, so neither does its release.
    if (heldButton && col >= 0 && row >= 0 && HasButton(RemapCol(col), row) && PointIn(ButtonRect(col, row), x, y))
        return;

    const int fixedRows = GetFixedRowsEx(), fixedCols = GetFixedColsEx();
    if (FOleDragPending) {
        // The drag never started: the release is a click that selects.
        FOleDragPending = false;
        if (col >= fixedCols && row >= fixedRows) {
            if (FMouseActions->DisjunctRowSelect && FDragDropSettings->GetOleDropSource()) {
                if (!shift.Contains(ssCtrl))
                    ClearRowSelect();
                else {
                    // With Ctrl the release just flips the row's mark; the current cell stays
                    // where it is. The platform grid still gets the release, so that its own press
                    // state ends.
                    SetRowSelect(RowSelectIndex(row), !GetRowSelect(RowSelectIndex(row)));
                    TBaseGrid::WMLButtonUp(message);
                    return;
                }
            }
            // On a merged block: the block, from its base cell, as a press selects it.
            const TGridRect block = FullCell(col, row);
            MoveColRow(block.Left, block.Top, true, true);
            if (GetOptions().Contains(goRowSelect))
                SetSelection({fixedCols, block.Top, GetColCount() - 1, block.Top});
            else
                SetSelection({block.Right, block.Bottom, block.Left, block.Top});
        }
    }
    // The order matters: SelectToRowSelect first marks the selected rows, and the Ctrl-pressed row
    // is unmarked after it, or it would be marked again. Footer rows are left out: with 20 rows
    // and 2 footers, row 17 is the last one that can be unmarked here.
    if (FMouseActions->DisjunctRowSelect && !(col == 0 && IsNode(row))) {
        SelectToRowSelect(false);
        if (FUnselectOnRelease && row >= fixedRows && row < GetRowCount() - FFixedFooters)
            SetRowSelect(RowSelectIndex(row), false);
        FUnselectOnRelease = false;
    }
    if (FMouseActions->DisjunctColSelect) {
        SelectToColSelect(false);
        if (FUnselectOnRelease && col >= fixedCols && col < GetColCount() - FFixedRightCols)
            SetColSelect(col, false);
        FUnselectOnRelease = false;
    }
    // Read before the inherited release, which puts the grid back to its normal state; afterwards
    // a finished move could no longer be told from a click.
    const bool moveEnded = GetGridState() == gsColMoving || GetGridState() == gsRowMoving;

    TBaseGrid::WMLButtonUp(message);

    if (FSelectionResizing) {
        // OnSelectionResize comes before any cell is written, with the source and the new range.
        // OnSelectionResized follows the paste and reads the selection again, because pasting may
        // have changed it.
        const TGridRect target = GetSelection();
        if (OnSelectionResize)
            OnSelectionResize(this, FSourceSelection, target);
        // The copied cells fill the new selection, also where editing is off; a cell that may not be
        // edited keeps its text.
        const bool suspended = FEditingSuspended;
        auto restore = [&] {
            FEditingSuspended = suspended;
            FSelectionResizing = false;
        };
        FEditingSuspended = true;
        try {
            PasteSelectionFromClipboard();
        } catch (...) {
            restore();
            throw;
        }
        restore();
        if (OnSelectionResized)
            OnSelectionResized(this, FSourceSelection, GetSelection());
    }

    if (FMovePerformed || FColWidthChanged || col < 0 || row < 0)
        return;
    if (col >= fixedCols || FSortSettings->FixedCols) {
        const int realCol = RemapCol(col);
        bool state = false;
        // This event and OnRadioMouseUp pass the storage column, whereas OnCheckBoxClick passes
        // the display column.
        if (HasCheckBox(realCol, row) && GetCheckBoxState(realCol, row, state) && OnCheckBoxMouseUp)
            OnCheckBoxMouseUp(this, realCol, row, state);
        int index = -1;
        if (IsRadio(realCol, row) && GetRadioIdx(realCol, row, index) && OnRadioMouseUp)
            OnRadioMouseUp(this, realCol, row, index);
    }
    // The click that sorts.
    if (FColSizedByDblClick) {
        // This is the release that follows an auto-sizing double click. The flag is used up here,
        // so that it stops this one sort and not the next.
        FColSizedByDblClick = false;
        return;
    }
    const TRect r = CellRect(col, row);
    if (row == 0 && GetOptions().Contains(goColSizing) && (std::abs(x - r.Left) <= 3 || std::abs(r.Right - x) <= 3))
        return;
    HeaderClickSort(col, row, x, moveEnded);
}

void TVedIvuzedOvuv::HeaderClickSort(int col, int row, int x, bool moveEnded)
{
    int pressCol = -1, pressRow = -1;
    MouseToCell(FMouseDownPos.X, FMouseDownPos.Y, pressCol, pressRow);
    const int realCol = RemapCol(col);
    const TRect r = CellRect(col, row);
    // The last 16 pixels of a filtered column hold its filter button.
    if (GetFilter(realCol) && x > r.Right - 16)
        return;
    // Sorts only if the press and the release were both in the sort row, no column or row was
    // being moved, and the grid has more than two rows.
    if (FSortSettings->GetRow() != row || row != pressRow || GetFixedRowsEx() == 0 || !FSortSettings->GetShow() ||
        moveEnded || GetRowCount() <= 2)
        return;
    bool doSort = true;
    if (OnCanSort)
        OnCanSort(this, realCol, doSort);
    if (!doSort) {
        // A refused sort still repaints the header cell, then leaves with the editor and the
        // merged columns untouched.
        RepaintCell(col, row);
        return;
    }
    if (GetEditorMode())
        HideEditor();
    // Merged columns merge again over the sorted order.
    if (FSortSettings->AutoColumnMerge)
        UndoColumnMerge();
    const int leftCol = GetLeftCol();
    // A comparison that raised leaves the rows where they were: their merged cells come back with them.
    struct TMergeAgainOnRaise {
        TVedIvuzedOvuv& Grid;
        // The number of exceptions in flight when the object is made. The destructor merges again
        // only if there are more by then: 0 at the start and 1 while a failed sort unwinds. On a
        // normal exit the numbers are equal and nothing happens, also when the sort itself runs
        // inside another unwinding.
        const int Raising = std::uncaught_exceptions();
        ~TMergeAgainOnRaise()
        {
            if (std::uncaught_exceptions() > Raising && Grid.GetSortSettings()->AutoColumnMerge) {
                // An exception leaving a destructor would end the program, so one from
                // ApplyColumnMerge stops here.
                try {
                    Grid.ApplyColumnMerge();
                } catch (...) {
                    // the comparison's exception is the one to report
                }
            }
        }
    } mergeAgain{*this};
    // A grid with nodes sorts each group within itself, so every node keeps its rows.
    auto sort = [this] {
        if (HasNodes())
            QSortGroup();
        else
            QSort();
    };
    if (FSortSettings->IndexShow) {
        const bool ascending = FSortSettings->InitSortDirection == sdAscending;
        // Shift adds the column to the sort, or turns its direction if it is already there.
        // Without Shift, the sole sort column turns its direction, and any other case starts a new
        // list. From {2}, Shift on 5 gives {2, 5}; a plain click on 5 then gives {5} in the
        // initial direction.
        if (GetShiftState().Contains(ssShift)) {
            if (FSortIndexList->FindIndex(realCol) < 0)
                FSortIndexList->AddIndex(realCol, ascending);
            else
                FSortIndexList->ToggleIndex(realCol);
        } else if (FSortIndexList->Count() == 1 && FSortIndexList->FindIndex(realCol) == 0)
            FSortIndexList->ToggleIndex(realCol);
        else {
            FSortIndexList->Clear();
            FSortIndexList->AddIndex(realCol, ascending);
        }
        FSortSettings->Column = realCol;
        if (HasNodes())
            QSortGroupIndexed();
        else
            QSortIndexed();
    } else if (FSortSettings->Column == realCol) {
        // With UndoSort the clicks on one header go round in three steps. With ascending as the
        // initial direction: ascending, descending, then the unsorted order. Column -1 matches no
        // header, so the next click starts again with the initial direction.
        if (FSortSettings->UndoSort && FSortSettings->Direction != FSortSettings->InitSortDirection) {
            QUnSort();
            FSortSettings->Column = -1;
        } else {
            FSortSettings->Direction = FSortSettings->Direction == sdAscending ? sdDescending : sdAscending;
            sort();
        }
    } else {
        FSortSettings->Direction = FSortSettings->InitSortDirection;
        FSortSettings->Column = realCol;
        sort();
    }
    if (FNavigation->KeepHorizScroll && GetOptions().Contains(goRowSelect)) {
        BeginUpdate();
        SetLeftCol(leftCol);
        EndUpdate();
    }
    if (FSortSettings->AutoColumnMerge)
        ApplyColumnMerge();
    Invalidate();
    // Column is -1 when this click undid the sort.
    if (OnClickSort)
        OnClickSort(this, FSortSettings->Column);
}

// ---- double click ----

void TVedIvuzedOvuv::AutoSizeOnBorder(int col)
{
    bool allow = true;
    // The handler can refuse through allow; OnEndColumnSize is raised only after the column was
    // sized.
    if (OnColumnSize)
        OnColumnSize(this, col, allow);
    if (!allow)
        return;
    AutoSizeCol(col);
    if (OnEndColumnSize)
        OnEndColumnSize(this, col);
}

// Repeats the conditions under which WMLButtonDown acts on a node glyph, in fixed rows as well as
// normal ones. The two must be changed together, or a double click would be sent on as a press
// that toggles nothing.
bool TVedIvuzedOvuv::PressTogglesNode(int x, int y)
{
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    if (col < 0 || row < 0)
        return false;
    const TPoint base = BaseCell(col, row);
    if (base.X != 0 || !IsNode(base.Y) || !InNodeRect(base.Y, x))
        return false;
    return base.Y >= GetFixedRowsEx() || FMouseActions->NodeAllExpandContract;
}

void TVedIvuzedOvuv::WMLButtonDblClk(TWMMouse& message)
{
    const int x = message.XPos(), y = message.YPos();
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    if (col == -1) {
        if (FFixedRowAlways)
            return;
        // Beyond the last column the double click is taken as one on the last header cell. Just
        // past that column's right border, up to 3 pixels, it still auto-sizes the column.
        col = GetColCount() - 1;
        row = 0;
    }
    if (row >= 0 && row < GetFixedRowsEx() && GetOptions().Contains(goColSizing) &&
        FMouseActions->AutoSizeColOnDblClick) {
        const TRect r = CellRect(col, row);
        // The left border belongs to the column before: a double click 2 pixels right of column
        // 4's left edge sizes column 3. Fixed columns are not sized this way.
        if (std::abs(x - r.Left) < 4 && col - 1 >= GetFixedColsEx()) {
            FColSizedByDblClick = true;
            AutoSizeOnBorder(col - 1);
            return;
        }
        if (std::abs(x - r.Right) < 4 && col >= GetFixedColsEx()) {
            FColSizedByDblClick = true;
            AutoSizeOnBorder(col);
            return;
        }
    }
    // The second of two quick presses on a node glyph is a press on the glyph all the same: it toggles
    // the node again, as the first one did.
    if (PressTogglesNode(x, y)) {
        // Windows sends a double-click message in place of the second press, so a press is made
        // from a copy with the same position and keys. The result is copied back for the caller.
        TMessage press = message.Message;
        press.Msg = WM_LBUTTONDOWN;
        TWMMouse pressMessage(press);
        WMLButtonDown(pressMessage);
        message.Message.Result = press.Result;
        return;
    }
    TBaseGrid::WMLButtonDblClk(message);
    if (OnDblClickCell) {
        // The raw display cell, -1 outside the cells.
        int clickCol = -1, clickRow = -1;
        // Looked up again because col and row above may by now stand for the last header cell
        // instead of the place that was clicked.
        MouseToCell(x, y, clickCol, clickRow);
        OnDblClickCell(this, clickRow, clickCol);
    }
    if (col >= 0 && row >= 0 && FMouseActions->RangeSelectAndEdit && InputCanEdit(RemapCol(col), row) &&
        !CellIsFixed(col, row) && row >= GetFixedRowsEx() && col >= GetFixedColsEx()) {
        SetOptions(GetOptions() + goEditing);
        const TPoint base = BaseCell(col, row);
        const TRect r = CellRect(base.X, base.Y);
        // A press 4 pixels inside the base cell's corner, past the 3 pixels that count as border,
        // with the editing option now on. For a merged block it lands on the base cell, wherever
        // in the block the double click was.
        MouseDown(mbLeft, {}, r.Left + 4, r.Top + 4);
    }
    if (col >= 0 && row >= 0 &&
        ((row < GetFixedRowsEx() && FMouseActions->FixedRowsEdit == fceDblClick) ||
         (col < GetFixedColsEx() && FMouseActions->FixedColsEdit == fceDblClick)))
        StartFixedEdit(col, row);
}

// ---- the platform's press and release ----

void TVedIvuzedOvuv::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    const TGridRect before = GetSelection();
    TBaseGrid::MouseDown(button, shift, x, y);
    SelectionDiffers(before);
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    // Outside the cells the indexes are -1, which is below the fixed counts as well, so the
    // negative test that follows is what keeps such a press from being taken for a fixed cell.
    const bool inFixedRows = row < GetFixedRowsEx(), inFixedCols = col < GetFixedColsEx();
    if (col < 0 || row < 0 || (!inFixedRows && !inFixedCols))
        return;
    // A click on a fixed cell edits it; with sizing on, only away from the borders that size.
    TRect inner = CellRect(col, row);
    inner.Left += 4;
    inner.Top += 4;
    inner.Right -= 4;
    inner.Bottom -= 4;
    const TGridFixedCellEdit rowsEdit = FMouseActions->FixedRowsEdit, colsEdit = FMouseActions->FixedColsEdit;
    // The fixed rows are asked first, so in the corner their left-click setting decides, and if
    // the press is on a sizing border there the columns' setting is not tried. A right click is
    // not tested against the borders.
    if (rowsEdit == fceLeftClick && button == mbLeft && inFixedRows) {
        if (!GetOptions().Contains(goColSizing) || PointIn(inner, x, y))
            StartFixedEdit(col, row);
    } else if (colsEdit == fceLeftClick && button == mbLeft && inFixedCols) {
        if (!GetOptions().Contains(goRowSizing) || PointIn(inner, x, y))
            StartFixedEdit(col, row);
    } else if ((rowsEdit == fceRightClick && button == mbRight && inFixedRows) ||
               (colsEdit == fceRightClick && button == mbRight && inFixedCols))
        StartFixedEdit(col, row);
}

void TVedIvuzedOvuv::StartFixedEdit(int col, int row)
{
    if (!FGridTransEdit || col < 0 || row < 0 || col >= GetColCount() || row >= GetRowCount())
        return;
    // An editor still open on another fixed cell must close first; if StopEdit refuses, it stays
    // where it is and no new one opens.
    if (FGridTransEdit->GetVisible() && !FGridTransEdit->StopEdit())
        return;
    const int realCol = RemapCol(col);
    bool canEdit = false;
    GetCellReadOnly(realCol, row, canEdit);
    if (canEdit)
        return;
    TRect r = CellRect(col, row);
    // One pixel inside the cell on each side. In a cell 1 pixel wide the width would be -1, so it
    // is held at 0.
    FGridTransEdit->SetBounds(r.Left + 1, r.Top + 1, std::max(0, r.Width() - 2), std::max(0, r.Height() - 2));
    FGridTransEdit->SetText(GetCellEx(realCol, row));
    FGridTransEdit->SetCell(realCol, row);
    FGridTransEdit->SetVisible(true);
    if (FGridTransEdit->CanFocus())
        FGridTransEdit->SetFocus();
}

void TVedIvuzedOvuv::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // A border dragged out of the control and let go there changes nothing.
    if ((x > GetWidth() && GetGridState() == gsColSizing) || (y > GetHeight() && GetGridState() == gsRowSizing)) {
        // Going back to the normal state and returning before the inherited release means the
        // dragged size is never applied.
        SetGridState(gsNormal);
        FUserColSizing = FUserRowSizing = false;
        Invalidate();
        return;
    }
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    if (FMouseActions->DisjunctCellSelect && button == mbLeft && col >= 0 && row >= 0) {
        const TPoint base = BaseCell(col, row);
        if (!CellIsFixed(base.X, base.Y) && base.X >= GetFixedColsEx() && base.Y >= GetFixedRowsEx()) {
            bool canSelect = true;
            if (OnSelectCell)
                OnSelectCell(this, base.X, base.Y, canSelect);
            if (!canSelect)
                return;
            // Ctrl flips this one cell and keeps the others; without it the set starts again from
            // the cell clicked. On a merged block the base cell stands for the block.
            if (shift.Contains(ssCtrl))
                SetSelectedCells(base.X, base.Y, !GetSelectedCells(base.X, base.Y));
            else {
                ClearSelectedCells();
                Invalidate();
                SetSelectedCells(base.X, base.Y, true);
            }
            const TGridRect sel = GetSelection();
            // After a drag over a range its cells join the set too. The base cell is skipped,
            // because it was settled above: marking it here would undo a Ctrl click that had just
            // unmarked it.
            if (sel.Left != sel.Right || sel.Top != sel.Bottom)
                for (int r = sel.Top; r <= sel.Bottom; ++r)
                    for (int c = sel.Left; c <= sel.Right; ++c)
                        if (c != base.X || r != base.Y)
                            SetSelectedCells(c, r, true);
            RepaintCell(base.X, base.Y);
        }
    }
    if (button == mbRight && GetGridState() == gsColMoving)
        return;
    const TGridRect before = GetSelection();
    TBaseGrid::MouseUp(button, shift, x, y);
    SelectionDiffers(before);
}

// ---- right button ----

void TVedIvuzedOvuv::WMRButtonDown(TWMMouse& message)
{
    TBaseGrid::WMRButtonDown(message);
    const int x = message.XPos(), y = message.YPos();
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    const bool normal = col >= GetFixedColsEx() && row >= GetFixedRowsEx() && !CellIsFixed(col, row);
    // A cell that is already selected is left alone, so a right click inside a selected range
    // keeps the range for a popup menu.
    if (FMouseActions->SelectOnRightClick && normal && !IsSelected(col, row)) {
        const int leftCol = GetLeftCol();
        if (FNavigation->KeepHorizScroll)
            BeginUpdate();
        const TPoint base = BaseCell(col, row);
        MoveColRow(base.X, base.Y, true, true);
        if (FNavigation->KeepHorizScroll) {
            SetLeftCol(leftCol);
            EndUpdate();
        }
        if (FMouseActions->DisjunctRowSelect) {
            // Ctrl flips the row's mark. Otherwise the marks are cut down to this row, unless a
            // popup menu is set, two or more rows are marked and this is one of them: then the set
            // stays for the menu to act on.
            if (GetShiftState().Contains(ssCtrl))
                SetRowSelect(RowSelectIndex(row), !GetRowSelect(RowSelectIndex(row)));
            else if (GetRowSelectCount() < 2 || !GetPopupMenu() || !GetRowSelect(RowSelectIndex(row))) {
                ClearRowSelect();
                SetRowSelect(RowSelectIndex(row), true);
            }
        }
    }
    if (OnRightClickCell)
        OnRightClickCell(this, row, col);
    // A left press on such a cell follows the address, so the right button opens its editor,
    // placed on the first shown cell of a merged block.
    if (FURLShow && FURLEdit && col >= 0 && row >= 0 && IsURL(GetCellEx(RemapCol(col), row))) {
        const TGridRect block = ShownBlock(col, row);
        MoveColRow(block.Left, block.Top, true, true);
        ShowEditor();
    }
}

void TVedIvuzedOvuv::WMRButtonUp(TWMMouse& message)
{
    if (FEnhRowColMove && (GetGridState() == gsRowMoving || GetGridState() == gsColMoving)) {
        message.Result() = 0;
        return;
    }
    TBaseGrid::WMRButtonUp(message);
}

// ---- radio groups ----

void TVedIvuzedOvuv::HandleRadioClick(int col, int row, int xOffset, int yOffset)
{
    // col is a storage column here, so RemapColInv is needed wherever a method takes a display
    // column. The offsets count from the top left of the cell, or of its merged block.
    const TPoint base = BaseCell(col, row);
    TCellGraphic* graphic = GetCellGraphic(base.X, base.Y);
    if (!graphic || graphic->CellType != ctRadio)
        return;
    TStrings* captions = graphic->GetStrings();
    if (!captions || captions->Count() == 0)
        return;
    // A radio group in a fixed cell changes its choice without becoming the current cell.
    if (!CellIsFixed(RemapColInv(base.X), base.Y))
        MoveColRow(RemapColInv(base.X), base.Y, true, true);
    const int size = FControlLook->GetControlStyle() >= Rudiviz::csWinXP ? 16 : FControlLook->GetRadioSize();
    TCanvas* canvas = GetCanvas();
    // The captions are measured in the font they are drawn in: the cell's own, over the grid's.
    const bool fixed = CellIsFixed(RemapColInv(base.X), base.Y);
    canvas->GetFont()->Assign(fixed ? FFixedFont : GetFont());
    GetCellColor(base.X, base.Y, TGridDrawState{}, canvas->GetBrush(), canvas->GetFont());
    int chosen = -1;
    // For a radio group CellBoolean means the items stand side by side; otherwise they stand one
    // below the other.
    if (graphic->CellBoolean) {
        // The items stand where they are drawn: from 2 pixels into the cell, each its box and its caption.
        int start = 2;
        for (int i = 0; i < captions->Count() && chosen < 0; ++i) {
            // Each item reaches up to the start of the next one. With a box of 16 and captions 30
            // and 40 wide, item 0 covers offsets 2 to 47 and item 1 covers 48 to 103; beyond the
            // last one nothing is chosen.
            const int end = start + size + canvas->TextWidth(captions->Strings(i));
            if (xOffset >= start && xOffset < end)
                chosen = i;
            start = end;
        }
    } else {
        const int height = std::max(size, canvas->TextHeight("gh"));
        if (height > 0 && yOffset >= 0 && yOffset / height < captions->Count())
            chosen = yOffset / height;
    }
    if (chosen < 0)
        return;
    // The index and the cell's text are set together, so the cell's value is the caption of the
    // chosen item.
    graphic->CellIndex = chosen;
    SetCellEx(base.X, base.Y, captions->Strings(chosen));
    RepaintCell(RemapColInv(base.X), base.Y);
}
