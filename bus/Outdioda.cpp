// The indicator lamp (see Outdioda.h).

#include "bus/Outdioda.h"

#include "framework/graphics/Graphics.h"

// Draws a two-colour lamp whose state lives only in the brush colour: construction leaves it dark,
// then LampOn and LampOff repaint the fill and may be repeated freely.
TOutDioda::TOutDioda(TComponent* owner) : TOutDioda(owner, 10, clRed, clMaroon) {}

TOutDioda::TOutDioda(TComponent* owner, int size, TColor onColor, TColor offColor)
    : TShape(owner), FOnColor(onColor), FOffColor(offColor)
{
    SetShape(stCircle);
    SetWidth(size);
    SetHeight(size);
    GetBrush()->SetColor(FOffColor);
    GetPen()->SetColor(FOffColor);
}

void TOutDioda::LampOn()
{
    GetBrush()->SetColor(FOnColor);
}

void TOutDioda::LampOff()
{
    GetBrush()->SetColor(FOffColor);
}
