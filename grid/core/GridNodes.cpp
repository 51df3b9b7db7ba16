// Row nodes of the string grid: rows that head a span of rows which can be contracted (hidden) and
// expanded again, nested by the NodeLevel of their rows' column-0 records.
#include "grid/core/Rudiviz.h"

#include "grid/support/Gxobj.h"
#include "framework/controls/GridLimits.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// No grid nests nodes deeper; a walk through parents stops here whatever the data say.
constexpr int MaxNodeDepth = 65535;

}  // namespace

TCellGraphic* TVedIvuzedOvuv::NodeGraphic(int row)
{
    if (row < 0 || row >= GetRowCount())
        return nullptr;
    TCellGraphic* graphic = GetCellGraphic(0, row);
    return graphic && graphic->CellType == ctNode ? graphic : nullptr;
}

int TVedIvuzedOvuv::NextNodeRow(int row)
{
    for (int next = row + 1; next < GetRowCount(); ++next)
        if (IsNode(next))
            return next;
    return GetRowCount();
}

int TVedIvuzedOvuv::NodeEnd(int row, const TCellGraphic* node)
{
    // The span is compared with the rows left, never added to the row: a program may set any span.
    if (node->CellIndex > 0)
        return row + std::min(node->CellIndex, GetRowCount() - row);
    return NextNodeRow(row);
}

void TVedIvuzedOvuv::AddNodeLevel(int row, int delta)
{
    TCellProperties* record = GetCellProperties(0, row);
    if (!record)
        return;
    record->NodeLevel = std::max(0, record->NodeLevel + delta);
}

void TVedIvuzedOvuv::AddNode(int row, int span)
{
    const int displ = DisplRowIndex(row);
    if (displ < 0 || displ >= GetRowCount())
        return;
    // A span past the last row covers the rows there are.
    span = std::clamp(span, 0, GetRowCount() - displ);
    TCellGraphic* node = CreateCellGraphic(0, displ);
    node->CellType = ctNode;
    node->CellBoolean = false;
    node->CellIndex = span;
    node->CellAngle = displ;
    node->CellHAlign = haBeforeText;
    node->CellVAlign = vaCenter;
    node->CellValue = -1;
    for (int r = displ; r < displ + span; ++r)
        AddNodeLevel(r, 1);
    if (FNodeCount == 0)
        InvalidateCol(0);
    ++FNodeCount;
    if (GetCol() == 0 && GetColCount() > 1)
        SetCol(1);
}

TCellGraphic* TVedIvuzedOvuv::AddSummary(int row)
{
    // A row outside the grid (or hidden) has no cell to mark: nothing would ever free a record there.
    const int displ = DisplRowIndex(row);
    if (displ < 0 || displ >= GetRowCount())
        return nullptr;
    TCellGraphic* summary = CreateCellGraphic(0, displ);
    summary->CellType = ctSummary;
    return summary;
}

void TVedIvuzedOvuv::RemoveNode(int row)
{
    ExpandNode(row);
    const int displ = DisplRowIndex(row);
    TCellGraphic* node = NodeGraphic(displ);
    if (!node)
        return;
    const int end = displ + std::clamp(node->CellIndex, 0, GetRowCount() - displ);
    for (int r = displ; r < end; ++r)
        AddNodeLevel(r, -1);
    RemoveCellGraphic(0, displ, ctNode);
    if (FNodeCount > 0)
        --FNodeCount;
}

void TVedIvuzedOvuv::RemoveAllNodes()
{
    int row = 0;
    while (row < GetRowCount()) {
        TCellGraphic* node = NodeGraphic(row);
        if (!node) {
            ++row;
            continue;
        }
        ExpandNode(RealRowIndex(row));
        const int span = std::clamp(node->CellIndex, 0, GetRowCount() - row);
        for (int r = row; r < row + span; ++r)
            if (TCellProperties* record = FRecords.Find(0, r))
                record->NodeLevel = 0;
        RemoveCellGraphic(0, row, ctNode);
        if (FNodeCount > 0)
            --FNodeCount;
        row += std::max(1, span);
    }
}

bool TVedIvuzedOvuv::GetNodeState(int row)
{
    const TCellGraphic* node = NodeGraphic(row);
    return node && node->CellBoolean;
}

void TVedIvuzedOvuv::SetNodeState(int row, bool value)
{
    const TCellGraphic* node = NodeGraphic(row);
    if (!node || node->CellBoolean == value)
        return;
    if (value)
        ContractNode(RealRowIndex(row));
    else
        ExpandNode(RealRowIndex(row));
}

int TVedIvuzedOvuv::GetNodeLevel(int row)
{
    if (!NodeGraphic(row))
        return -1;
    const TCellProperties* record = FRecords.Find(0, row);
    return record ? record->NodeLevel : 0;
}

int TVedIvuzedOvuv::GetNodeSpan(int row)
{
    const TCellGraphic* node = NodeGraphic(row);
    return node ? node->CellIndex : -1;
}

void TVedIvuzedOvuv::SetNodeSpan(int row, int span)
{
    if (TCellGraphic* node = NodeGraphic(row))
        node->CellIndex = span;
}

void TVedIvuzedOvuv::UpdateNodeSpan(int row, int delta)
{
    if (TCellGraphic* node = NodeGraphic(row))
        node->CellIndex = ClampToInt(Int64{node->CellIndex} + delta);
}

void TVedIvuzedOvuv::ExpandNode(int row)
{
    if (FCellNode->GetExpandOne()) {
        for (int r = GetFixedRows(); r < GetRowCount(); ++r) {
            const TCellGraphic* other = NodeGraphic(r);
            if (other && !other->CellBoolean && RealRowIndex(r) != row)
                ContractNode(RealRowIndex(r));
        }
    }
    const int displ = DisplRowIndex(row);
    TCellGraphic* node = NodeGraphic(displ);
    if (!node || !node->CellBoolean || IsHiddenRow(row))
        return;
    // An open edit ends on its own row, before the rows that come back move it down.
    CloseEditorForColumns();
    node->CellBoolean = false;
    const int end = node->CellIndex > 0 ? displ + 1 : NextNodeRow(displ);
    const int first = RealRowIndex(displ), after = RealRowIndex(end);
    const int oldRow = GetRow(), oldTop = GetTopRow();
    const TGridOptions options = GetOptions();
    if (options.Contains(goRowSelect))
        SetOptions(options - goRowSelect);
    BeginUpdate();
    UnHideRows(first + 1, after - 1);
    EndUpdate();
    if (options.Contains(goRowSelect)) {
        SetOptions(GetOptions() + goRowSelect);
        SetRow(oldRow);
        SetTopRow(oldTop);
    }
    InvalidateRow(displ);
    // The rows that came back count in the footer's aggregates again.
    CalcFooter(-1);
}

void TVedIvuzedOvuv::ContractNode(int row)
{
    // Any editor closes, an edit control too: it would otherwise stand over the rows that move up.
    CloseEditorForColumns();
    const int displ = DisplRowIndex(row);
    TCellGraphic* node = NodeGraphic(displ);
    if (!node || node->CellBoolean || IsHiddenRow(row))
        return;
    node->CellBoolean = true;
    // The span counts stored rows, those that contracted inner nodes hide included: the rows to hide are
    // found by their real indexes, so rows hidden already inside the span shorten nothing.
    const int realEnd =
        node->CellIndex > 0
            ? static_cast<int>(std::min(Int64{row} + node->CellIndex, Int64{TotalRowCount()}))
            : RealRowIndex(NextNodeRow(displ));
    // An inner node that is contracted already: its hidden rows come back with the parent, so it is
    // marked expanded.
    for (int i = displ + 1; i < GetRowCount() && RealRowIndex(i) < realEnd; ++i) {
        TCellGraphic* inner = NodeGraphic(i);
        if (!inner || !inner->CellBoolean)
            continue;
        inner->CellBoolean = false;
        if (TControl* control = GetCellControls(1, i + 1))
            control->SetVisible(false);
    }
    if (realEnd - 1 > row)
        HideRows(row + 1, realEnd - 1);
    InvalidateRow(displ);
    CalcFooter(-1);
}

void TVedIvuzedOvuv::ExpandAll()
{
    if (NumHiddenRows() > 0)
        CloseEditorForColumns();
    UnHideRowList();
    for (int row = GetFixedRows(); row < GetRowCount(); ++row)
        if (TCellGraphic* node = NodeGraphic(row))
            node->CellBoolean = false;
    Invalidate();
    CalcFooter(-1);
}

void TVedIvuzedOvuv::ContractAll()
{
    CloseEditorForColumns();
    BeginUpdate();
    ExpandAll();
    TIntList list(0, 0);
    int row = GetFixedRows();
    while (row < GetRowCount()) {
        TCellGraphic* node = NodeGraphic(row);
        if (!node) {
            ++row;
            continue;
        }
        node->CellBoolean = true;
        // A node of span 0 reaches up to the next node row, as when it is contracted alone.
        const int end = NodeEnd(row, node);
        for (int r = row + 1; r < end; ++r)
            list.Add(r);
        row = std::max(row + 1, end);
    }
    HideRowList(&list);
    EndUpdate();
    CalcFooter(-1);
}

int TVedIvuzedOvuv::GetParentRow(int row)
{
    if (FNodeCount == 0)
        return -1;
    int level = MaxNodeDepth, answer = -1;
    if (NodeGraphic(row)) {
        level = GetNodeLevel(row);
        answer = row;
    }
    // The walk starts within the grid: rows past the last hold no node, and a row far beyond it would
    // take billions of steps to come back.
    for (int i = std::min(row, GetRowCount() - 1); i >= GetFixedRows(); --i) {
        const TCellGraphic* node = NodeGraphic(i);
        if (node && GetNodeLevel(i) < level && row - i < node->CellIndex)
            return i;
    }
    return answer;
}

int TVedIvuzedOvuv::NodeIndent(int row)
{
    if (FNodeCount == 0 || row < 0)
        return 0;
    const TCellProperties* record = FRecords.Find(0, row);
    if (!record)
        return 0;
    // Deep levels of a wide indent reach no further than a window is wide.
    const std::int64_t indent = std::int64_t{record->NodeLevel} * FCellNode->GetNodeIndent();
    return static_cast<int>(std::clamp<std::int64_t>(indent, -GridMaxExtent, GridMaxExtent));
}

bool TVedIvuzedOvuv::InNodeRect(int row, int x)
{
    const int level = GetNodeLevel(row);
    const int indent = FCellNode->GetNodeIndent();
    // The glyph is hit where it is drawn: the grid lays its columns out from the left also for a
    // right-to-left reading, so column 0 and its glyphs stand at the left there too.
    return (level - 1) * indent < x && x < level * indent;
}

int TVedIvuzedOvuv::GetNodeSpanType(int row)
{
    if (NodeGraphic(row))
        return 0;
    if (row >= GetRowCount() - GetFixedFooters() - 1)
        return 1;
    const TCellProperties* next = FRecords.Find(0, row + 1);
    if (!next)
        return 1;
    const TCellProperties* own = FRecords.Find(0, row);
    return next->NodeLevel >= (own ? own->NodeLevel : 0) ? 2 : 1;
}

void TVedIvuzedOvuv::InsertNormalRow(int row)
{
    // A row beyond the grid's rows (hidden ones counted) takes no insert, and no hidden row moves for it.
    if (row < 0 || row > TotalRowCount())
        return;
    InsertDisplayRows(DisplRowIndex(row), 1);
    for (int pos = HiddenLowerBound(row + 1); pos < FHiddenRows->Count(); ++pos)
        HiddenItem(pos)->SetIdx(HiddenItem(pos)->GetIdx() + 1);
}

void TVedIvuzedOvuv::RemoveNormalRow(int row)
{
    // The row's records go with it and the hidden rows after it move up by one.
    if (!IsHiddenRow(row))
        RemoveRowsInternal(DisplRowIndex(row), 1);
}

void TVedIvuzedOvuv::ShowNodeRow(int row)
{
    // A contracted node's hidden rows follow right after it, so the shown row just above the place of a
    // hidden row is the node that hides it; a row hidden any other way stays hidden.
    for (int depth = 0; IsHiddenRow(row) && depth < MaxNodeDepth; ++depth) {
        const int above = DisplRowIndex(row) - 1;
        const TCellGraphic* node = NodeGraphic(above);
        if (!node || !node->CellBoolean)
            return;
        ExpandNode(RealRowIndex(above));
    }
}

void TVedIvuzedOvuv::InsertChildRow(int row, int offset)
{
    // A row before the first, or a place above the first row, takes no insert: no span grows and no
    // hidden row moves for it.
    if (row < 0 || Int64{DisplRowIndex(row)} + offset < 0)
        return;
    // The parent is looked up where the row shows; the place of a hidden row may hold another row.
    ShowNodeRow(row);
    int parent = GetParentRow(DisplRowIndex(row));
    int level = 0;
    if (parent != -1) {
        UpdateNodeSpan(parent, 1);
        ExpandNode(RealRowIndex(parent));
        level = GetNodeLevel(parent);
        int current = parent, currentLevel = level;
        for (int depth = 0; currentLevel > 1 && depth < MaxNodeDepth; ++depth) {
            const int up = GetParentRow(current);
            if (up < GetFixedRows() || up == current || GetNodeLevel(up) >= currentLevel)
                break;
            UpdateNodeSpan(up, 1);
            ExpandNode(RealRowIndex(up));
            current = up;
            currentLevel = GetNodeLevel(up);
        }
    }
    // An offset past the last row puts the new row last; the sum of the two is taken in 64 bits.
    const int at = static_cast<int>(std::min(Int64{DisplRowIndex(row)} + offset, Int64{GetRowCount()}));
    // The hidden rows from the new row's real place on move down by one.
    const int realAt = RealRowIndex(at);
    const int before = GetRowCount();
    InsertDisplayRows(at, 1);
    if (GetRowCount() == before)
        return;
    for (int pos = HiddenLowerBound(realAt); pos < FHiddenRows->Count(); ++pos)
        HiddenItem(pos)->SetIdx(HiddenItem(pos)->GetIdx() + 1);
    if (parent != -1)
        if (TCellProperties* record = GetCellProperties(0, at))
            record->NodeLevel = level;
}

void TVedIvuzedOvuv::RemoveChildRow(int row)
{
    ShowNodeRow(row);
    int parent = GetParentRow(DisplRowIndex(row));
    if (parent != -1) {
        const int level = GetNodeLevel(parent);
        if (GetNodeSpan(parent) > 1)
            UpdateNodeSpan(parent, -1);
        for (int depth = 0; depth < MaxNodeDepth; ++depth) {
            ExpandNode(RealRowIndex(parent));
            if (GetNodeLevel(parent) <= 1)
                break;
            const int up = GetParentRow(parent);
            if (up == -1 || up == parent || GetNodeLevel(up) >= level)
                break;
            parent = up;
            if (GetNodeSpan(parent) > 1)
                UpdateNodeSpan(parent, -1);
        }
    }
    // The row shows now (its nodes are expanded); its place is taken again after the expansion.
    if (!IsHiddenRow(row))
        RemoveRowsInternal(DisplRowIndex(row), 1);
}
