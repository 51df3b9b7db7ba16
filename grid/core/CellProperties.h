// The string grid's per-cell record: attributes (colours, font, alignment, border, editor), the merged-block
// fields and the user's object, kept in the cell's object slot of the grid's store. A record owns nothing.
#pragma once

#include "framework/controls/Controls.h"

class TBaseGrid;

enum TVAlignment { vtaTop, vtaCenter, vtaBottom };
// The editor a cell opens with; edNone opens none.
enum TEditorType {
    edNormal, edSpinEdit, edComboEdit, edComboList, edEditBtn, edCheckBox, edDateEdit, edDateEditUpDown,
    edTimeEdit, edButton, edDataCheckBox, edNumeric, edPositiveNumeric, edFloat, edCapital, edMixedCase,
    edPassword, edUnitEditBtn, edLowerCase, edUpperCase, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit,
    edNumericEditBtn, edFloatEditBtn, edCustom, edRichEdit, edNone, edUniEditBtn, edUniComboEdit,
    edUniComboList, edUniEdit, edUniMemo
};
// The footer calculation of a column, kept in the last row's records.
enum TColumnCalcType { acNONE, acSUM, acAVG, acCOUNT, acMIN, acMAX, acSPREAD, acCUSTOM };

class TCellProperties : public TPersistent {
public:
    TCellProperties(TBaseGrid* grid, int col, int row);

    // Copies the attributes and the block fields; not the gradient end colour, the user object, the
    // graphic object, the footer calculation or the paint pass. EConvertError for another kind of source.
    void Assign(TPersistent* source) override;
    // The base cell of the block this record's cell (col, row) belongs to; the cell itself when not merged.
    TPoint GetBaseCell(int col, int row) const;
    // Puts the font attributes this record sets (colour, style, size, name) over font.
    void ApplyFont(TFont* font) const;

    void SetAlignment(TAlignment value) { Alignment = value; }
    // These repaint the record's cell.
    void SetBrushColor(TColor value);
    void SetBrushColorTo(TColor value);
    void SetVAlignment(TVAlignment value);
    void SetWordWrap(bool value);
    TBaseGrid* GetParentGrid() const { return FParentGrid; }

    int OwnerCol;
    int OwnerRow;
    TObject* CellObject = nullptr;
    TObject* FGraphicObj = nullptr;
    TBrushStyle BrushStyle = bsSolid;
    TColor BrushColor = clNone;
    TColor BrushColorTo = clNone;
    int FontSize = 0;
    TColor FontColor = clNone;
    TFontStyles FontStyle;
    int CellSpanY = -1;
    int CellSpanX = -1;
    int BorderWidth = 0;
    TColor BorderColor = 0;
    TAlignment Alignment = taLeftJustify;
    TVAlignment VAlignment = vtaTop;
    int FLastPaintPass = 0;
    bool WordWrap = true;
    bool IsBaseCell = true;
    TColumnCalcType FColumnCalc = acNONE;
    int NodeLevel = 0;
    TEditorType Editor = edNormal;
    AnsiString FontName;
    bool ReadOnly = false;
    TControl* Control = nullptr;

private:
    void Repaint();
    TBaseGrid* FParentGrid;
};
