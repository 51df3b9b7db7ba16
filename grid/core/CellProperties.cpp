// The per-cell record of the string grid.
#include "grid/core/CellProperties.h"

#include "grid/core/Basegrid.h"

// Holds one cell's attributes and repaints that cell through its grid when a brush colour, the
// vertical alignment or word wrap is set. Word wrap starts as the grid's own setting, or true
// without a grid. A record without a grid takes the same changes but repaints nothing.
TCellProperties::TCellProperties(TBaseGrid* grid, int col, int row)
    : OwnerCol(col), OwnerRow(row), WordWrap(grid ? grid->GetWordWrap() : true), FParentGrid(grid)
{
}

void TCellProperties::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TCellProperties*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    IsBaseCell = other->IsBaseCell;
    CellSpanX = other->CellSpanX;
    CellSpanY = other->CellSpanY;
    OwnerRow = other->OwnerRow;
    OwnerCol = other->OwnerCol;
    Alignment = other->Alignment;
    BorderColor = other->BorderColor;
    BorderWidth = other->BorderWidth;
    BrushColor = other->BrushColor;
    BrushStyle = other->BrushStyle;
    FontColor = other->FontColor;
    FontStyle = other->FontStyle;
    FontName = other->FontName;
    FontSize = other->FontSize;
    ReadOnly = other->ReadOnly;
    Editor = other->Editor;
    VAlignment = other->VAlignment;
    // The owner cell has been copied by now, so this repaint goes to the source's coordinates, in
    // this record's own grid.
    SetWordWrap(other->WordWrap);
    NodeLevel = other->NodeLevel;
    Control = other->Control;
}

TPoint TCellProperties::GetBaseCell(int col, int row) const
{
    // In a covered cell the spans are its distance from the base: cell (5, 7) with spans 2 and 1
    // gives (3, 6).
    if (!IsBaseCell && CellSpanX != -1 && CellSpanY != -1)
        return {col - CellSpanX, row - CellSpanY};
    return {col, row};
}

void TCellProperties::ApplyFont(TFont* font) const
{
    // clNone, an empty style, size 0 and an empty name mean "not set", so a record cannot take
    // bold away from the font passed in.
    if (FontColor != clNone)
        font->SetColor(FontColor);
    if (!FontStyle.Empty())
        font->SetStyle(FontStyle);
    if (FontSize != 0)
        font->SetSize(FontSize);
    if (!FontName.empty())
        font->SetName(FontName);
}

void TCellProperties::Repaint()
{
    if (FParentGrid)
        FParentGrid->RepaintCell(OwnerCol, OwnerRow);
}

void TCellProperties::SetBrushColor(TColor value)
{
    BrushColor = value;
    Repaint();
}

void TCellProperties::SetBrushColorTo(TColor value)
{
    BrushColorTo = value;
    Repaint();
}

void TCellProperties::SetVAlignment(TVAlignment value)
{
    VAlignment = value;
    Repaint();
}

void TCellProperties::SetWordWrap(bool value)
{
    WordWrap = value;
    Repaint();
}
