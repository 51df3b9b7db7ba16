// The undo component of the string grid: a record of cell changes (column, row, new and old text) that
// steps back and forth, writing the cell and moving the current cell to it. It sits on the grid's form and
// is linked to the grid both ways; either side lets go when the other is freed.
#pragma once

#include "framework/core/Classes.h"

class TBaseGrid;

class TUndoRedoItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    void Assign(TPersistent* source) override;

    AnsiString Value;       // the text after the change
    AnsiString OrigValue;   // the text before it
    int Col = 0;            // storage column
    int Row = 0;            // storage row
};

class TUndoRedoCollection : public TCollection {
public:
    TUndoRedoCollection() : TCollection(CollectionItemClass<TUndoRedoItem>()) {}
    TUndoRedoItem* Item(int index) const { return static_cast<TUndoRedoItem*>(Items(index)); }
};

class TRudIvizUndoRedo : public TComponent {
public:
    explicit TRudIvizUndoRedo(TComponent* owner);
    ~TRudIvizUndoRedo() override;

    // Appends a change (dropping the oldest beyond MaxLevel); every recorded change counts as applied.
    virtual void RegisterChange(int col, int row, const AnsiString& oldText, const AnsiString& newText);
    // Writes the last applied change's old text back and makes its cell current. A change whose cell no
    // longer exists (rows or columns removed since), or holds neither the text the change left there nor
    // the text the step writes (another row moved into its place), is stepped over without writing or
    // moving; Redo likewise.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // Forgets every change; the level stays, so Undo and Redo do nothing until the next change.
    void Reset();

    int GetMaxLevel() const { return FMaxLevel; }
    void SetMaxLevel(int value) { FMaxLevel = value; }
    int GetUndoLevel() const { return FUndoLevel; }
    TUndoRedoCollection* GetUndoItems() const { return FUndoItems.get(); }
    TBaseGrid* GetUndoGrid() const { return FUndoGrid; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TBaseGrid;
    // Writes one item's text and moves to its cell, unless the cell is outside the grid now or does not
    // hold the expected text.
    void Apply(const TUndoRedoItem* item, const AnsiString& expected, const AnsiString& text);

    int FMaxLevel = 0;
    std::unique_ptr<TUndoRedoCollection> FUndoItems;
    int FUndoLevel = 0;
    TBaseGrid* FUndoGrid = nullptr;
};
