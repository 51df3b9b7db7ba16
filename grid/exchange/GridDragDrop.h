// The grid's side of drag and drop: its drag settings and drag-scroll options, the drop target that pastes
// dropped text, rich text and files into the grid and marks the drop position, and the drop source of its
// text and column drags.
#pragma once

#include "grid/core/DragScrollOptions.h"

#include "framework/core/Classes.h"
#include "grid/exchange/Sgdd.h"

#include <memory>

class TVedIvuzedOvuv;
class TGridDropTarget;

class TDragDropSettings : public TPersistent {
public:
    explicit TDragDropSettings(TVedIvuzedOvuv* grid);
    ~TDragDropSettings() override;

    // Makes the grid's window a drop target (with a drop target of its own), or stops it being one.
    bool GetOleDropTarget() const { return FOleDropTarget; }
    void SetOleDropTarget(bool value);
    // A press on selected cells may start a drag.
    bool GetOleDropSource() const { return FOleDropSource; }
    void SetOleDropSource(bool value) { FOleDropSource = value; }
    bool GetOleAcceptText() const { return FOleAcceptText; }
    void SetOleAcceptText(bool value);
    bool GetOleAcceptFiles() const { return FOleAcceptFiles; }
    void SetOleAcceptFiles(bool value);
    // Rich text is taken and offered (a switch of the whole program).
    bool GetOleDropRTF() const { return FOleDropRTF; }
    void SetOleDropRTF(bool value);
    // In row-select mode dropped text lands in column 0.
    bool GetOleEntireRows() const { return FOleEntireRows; }
    void SetOleEntireRows(bool value) { FOleEntireRows = value; }
    // A text drop first inserts as many rows as the text has.
    bool GetOleInsertRows() const { return FOleInsertRows; }
    void SetOleInsertRows(bool value) { FOleInsertRows = value; }
    // A move of whole rows removes the source rows.
    bool GetOleRemoveRows() const { return FOleRemoveRows; }
    void SetOleRemoveRows(bool value) { FOleRemoveRows = value; }
    // A move leaves the source cells as they are.
    bool GetOleCopyAlways() const { return FOleCopyAlways; }
    void SetOleCopyAlways(bool value) { FOleCopyAlways = value; }
    // A press in a fixed row drags the column; the grid then takes dropped columns.
    bool GetOleColumnDragDrop() const { return FOleColumnDragDrop; }
    void SetOleColumnDragDrop(bool value);

    // The drop target while OleDropTarget is set, and whether the window took it.
    TGridDropTarget* GetGridDropTarget() const { return FGridDropTarget.get(); }
    bool GetOleDropTargetRegistered() const { return FOleDropTargetRegistered; }

private:
    void UpdateTarget();
    TVedIvuzedOvuv* FGrid;
    std::unique_ptr<TGridDropTarget> FGridDropTarget;
    bool FOleDropTargetRegistered = false;
    bool FOleDropTarget = false;
    bool FOleDropSource = false;
    bool FOleAcceptText = true;
    bool FOleAcceptFiles = true;
    bool FOleDropRTF = false;
    bool FOleEntireRows = false;
    bool FOleInsertRows = false;
    bool FOleRemoveRows = false;
    bool FOleCopyAlways = false;
    bool FOleColumnDragDrop = false;
};

class TGridDropTarget : public TSGDropTarget {
public:
    explicit TGridDropTarget(TVedIvuzedOvuv* grid) : FGrid(grid) {}
    void DropText(TPoint point, const AnsiString& text) override;
    void DropCol(TPoint point, int col) override;
    void DropRTF(TPoint point, const AnsiString& rtf) override;
    void DropFiles(TPoint point, TStrings* files) override;
    void DragMouseMove(TPoint point, bool& accept, TDropFormats formats) override;
    void DragMouseLeave() override;

private:
    void DoDropText(TPoint point, const AnsiString& text);
    void DoDropRTF(TPoint point, const AnsiString& rtf);
    void DoDropCol(TPoint point, int dragged);
    void DoDropFiles(TPoint point, TStrings* files);
    // Ends a drop that raised.
    void DropFailed();

    TVedIvuzedOvuv* FGrid;
};

class TGridDropSource : public TSGDropSource {
public:
    explicit TGridDropSource(TVedIvuzedOvuv* grid) : FGrid(grid) {}
    // Remembers a copy or a move.
    void CurrentEffect(DWORD effect) override;
    // Keeps the dragged caption at the pointer.
    void QueryDrag() override;
    DWORD GetLastEffect() const { return FLastEffect; }

private:
    TVedIvuzedOvuv* FGrid;
    DWORD FLastEffect = DROPEFFECT_NONE;
};
