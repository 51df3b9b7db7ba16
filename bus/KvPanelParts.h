// The pieces the KV11 and KV14 panels build their picture area from. Both panels lay out the same kinds of
// readouts, buttons and lamps, so a change in how one of them looks applies to both.
#pragma once

#include "bus/Display.h"
#include "bus/Outdioda.h"
#include "framework/controls/Buttons.h"

// A readout on the picture area, as the panels place them.
inline TDisplay* MakeReadout(TWinControl* area, int left, int top, int width, int height, int cells,
                             const AnsiString& text, bool green)
{
    TDisplay* display = new TDisplay(area);
    display->SetParent(area);
    display->SetBounds(left, top, width, height);
    display->SETSignNumber(cells);
    display->SETIndicatorString(text);
    if (green) {
        display->SETBackColor(clGreen);
        display->SETNumberForeColor(clLime);
        display->SETNumberBackColor(clGreen);
    }
    display->SetVisible(true);
    display->SetShowHint(true);
    return display;
}

// A button on the picture area: flat, without caption or glyph, disabled until the panel is online.
inline TSpeedButton* MakeButton(TWinControl* area, const AnsiString& name, int left, int top, TNotifyEvent click)
{
    TSpeedButton* button = new TSpeedButton(area);
    button->SetName(name);
    button->SetParent(area);
    button->SetBounds(left, top, 32, 32);
    button->SetFlat(true);
    button->SetShowHint(true);
    button->OnClick = std::move(click);
    button->SetEnabled(false);
    return button;
}

// A lamp on the picture area at its natural size.
inline TOutDioda* MakeLamp(TWinControl* area, int left, int top)
{
    TOutDioda* lamp = new TOutDioda(area);
    lamp->SetParent(area);
    lamp->SetLeft(left);
    lamp->SetTop(top);
    lamp->SetShowHint(true);
    return lamp;
}
