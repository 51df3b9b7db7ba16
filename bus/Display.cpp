// The panels' readout (see Display.h).

#include "bus/Display.h"

#include "framework/graphics/Graphics.h"

TDisplay::TDisplay(TComponent* owner) : TZUrodoLiquidIndicator(owner)
{
    // Made at run time, never loaded from a form: the geometry setters only store their values, and
    // the size changes below rebuild the face.
    SETSignNumber(4);
    SetWidth(129);
    SetHeight(41);
    SETInnerBevel(bkNone);
    SETOuterBevel(bkNone);
    SETBackColor(clMaroon);
    SETNumberForeColor(clRed);
    SETNumberBackColor(clMaroon);
}

TDisplay::~TDisplay() = default;
