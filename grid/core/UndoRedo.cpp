// The string grid's undo component.
#include "grid/core/UndoRedo.h"

#include "grid/core/Basegrid.h"

void TUndoRedoItem::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TUndoRedoItem*>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    Value = other->Value;
    OrigValue = other->OrigValue;
    Col = other->Col;
    Row = other->Row;
}

TRudIvizUndoRedo::TRudIvizUndoRedo(TComponent* owner)
    : TComponent(owner), FUndoItems(std::make_unique<TUndoRedoCollection>())
{
}

TRudIvizUndoRedo::~TRudIvizUndoRedo() = default;

void TRudIvizUndoRedo::RegisterChange(int col, int row, const AnsiString& oldText, const AnsiString& newText)
{
    if (FMaxLevel > 0 && FUndoItems->Count() >= FMaxLevel)
        FUndoItems->Delete(0);
    auto* item = static_cast<TUndoRedoItem*>(FUndoItems->Add());
    item->Col = col;
    item->Row = row;
    item->Value = newText;
    item->OrigValue = oldText;
    FUndoLevel = FUndoItems->Count();
}

void TRudIvizUndoRedo::Apply(const TUndoRedoItem* item, const AnsiString& expected, const AnsiString& text)
{
    TBaseGrid* grid = FUndoGrid;
    const int col = grid->DisplColIndex(item->Col);
    if (item->Row < 0 || item->Row >= grid->GetRowCount() || item->Col < 0 || col < 0 || col >= grid->GetColCount())
        return;
    // The change is known by its cell's place; once rows or columns were inserted, removed, moved or
    // sorted, another record may stand there, and its text must not be overwritten. A cell that holds
    // the text the step writes already (a change undone before a later one was registered) is still the
    // change's own: the step moves there.
    const AnsiString current = grid->GetCellEx(item->Col, item->Row);
    if (current != expected && current != text)
        return;
    grid->SetCellEx(item->Col, item->Row, text);
    grid->SetCol(col);
    grid->SetRow(item->Row);
    grid->RepaintCell(grid->GetCol(), grid->GetRow());
}

void TRudIvizUndoRedo::Undo()
{
    if (!FUndoGrid || FUndoLevel <= 0 || FUndoLevel > FUndoItems->Count())
        return;
    const TUndoRedoItem* item = FUndoItems->Item(FUndoLevel - 1);
    Apply(item, item->Value, item->OrigValue);
    --FUndoLevel;
}

void TRudIvizUndoRedo::Redo()
{
    if (!FUndoGrid || FUndoLevel >= FUndoItems->Count())
        return;
    const TUndoRedoItem* item = FUndoItems->Item(FUndoLevel);
    ++FUndoLevel;
    Apply(item, item->OrigValue, item->Value);
}

bool TRudIvizUndoRedo::CanUndo() const { return FUndoLevel > 0 && FUndoLevel <= FUndoItems->Count(); }

bool TRudIvizUndoRedo::CanRedo() const { return FUndoLevel < FUndoItems->Count(); }

void TRudIvizUndoRedo::Reset() { FUndoItems->Clear(); }

void TRudIvizUndoRedo::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == FUndoGrid)
        FUndoGrid = nullptr;
    TComponent::Notification(component, operation);
}
