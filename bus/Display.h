// The panels' readout: the liquid-crystal indicator preset as a four-cell seven-segment display, red
// segments on maroon, without bevels. The panels place it, size it and write its text themselves.
#pragma once

#include "controls/instruments/Zurodoliquidindicator.h"

class TDisplay : public TZUrodoLiquidIndicator {
public:
    explicit TDisplay(TComponent* owner);
    ~TDisplay() override;
};
