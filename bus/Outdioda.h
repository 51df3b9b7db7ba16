// The indicator lamp: a small circle lit in one colour and dark in another; its outline keeps the
// dark colour in both states.
#pragma once

#include "framework/controls/StdExtCtrls.h"

class TOutDioda : public TShape {
public:
    // A 10 x 10 lamp, red when lit and maroon when dark; shown dark.
    explicit TOutDioda(TComponent* owner);
    TOutDioda(TComponent* owner, int size, TColor onColor, TColor offColor);

    void LampOn();
    void LampOff();

    TColor GetOnColor() const { return FOnColor; }
    TColor GetOffColor() const { return FOffColor; }

private:
    TColor FOnColor;
    TColor FOffColor;
};
