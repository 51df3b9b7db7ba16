// The display instruments' gallery sample (see MvGallery.h).

#include "controls/instruments/MvGallery.h"

#include "controls/instruments/Blinker.h"
#include "controls/instruments/Mvdigit.h"
#include "controls/instruments/Mvlabel.h"
#include "controls/instruments/Mvlcd.h"
#include "controls/instruments/Mvlevelbar.h"

namespace {

template <typename T>
T* Place(TWinControl* parent, int left, int top)
{
    auto* control = new T(parent);
    control->SetParent(parent);
    control->SetLeft(left);
    control->SetTop(top);
    return control;
}

}  // namespace

void AddDisplayInstrumentsToGallery(TWinControl* parent)
{
    // Level bars: vertical at 0, 50 and 100 %, one lit from the top, one horizontal.
    int left = 8;
    for (int position : {0, 50, 100}) {
        auto* bar = Place<TMvLevelBar>(parent, left, 8);
        bar->SetPosition(position);
        left += 28;
    }
    auto* fromTop = Place<TMvLevelBar>(parent, left, 8);
    fromTop->SetStyle(psTopRight);
    fromTop->SetPosition(70);
    auto* across = Place<TMvLevelBar>(parent, 8, 190);
    across->SetOrientation(voHorizontal);
    across->SetTickHeight(3);
    across->SetPosition(80);

    // LCD numbers in two sizes, one signed, and a 12-hour clock with seconds and AM/PM that runs.
    auto* number = Place<TMvNum>(parent, 150, 8);
    number->SetValue(42);
    auto* signedNumber = Place<TMvNum>(parent, 150, 40);
    signedNumber->SetMin(-999);
    signedNumber->SetValue(-273);
    signedNumber->SetStyle(ns7x13);
    signedNumber->GetPalette()->SetLow(static_cast<TColor>(0x000040));
    signedNumber->GetPalette()->SetHigh(clRed);
    auto* clock = Place<TMvClock>(parent, 150, 64);
    clock->SetWidth(200);
    clock->SetShowSeconds(true);
    clock->SetHours24(false);
    clock->SetShowTimeZone(true);
    clock->SetBlink(true);
    clock->SetThreaded(false);
    clock->OnTimerEvent(clock);
    clock->SetActive(true);

    // Segment digits: one cell showing 7 with its point, and a group showing 3.142.
    auto* digit = Place<TMvDigit>(parent, 150, 100);
    digit->SetShowDecimal(true);
    digit->SetValue(7);
    auto* group = Place<TMvDigitGroup>(parent, 210, 112);
    group->SetValue(3.14159);

    // Effect labels: raised, lowered and shadowed at 0, 45 and 90 degrees.
    auto* raised = Place<TMvLabel>(parent, 360, 8);
    raised->SetCaption("Komora 1");
    raised->SetWidth(120);
    auto* lowered = Place<TMvLabel>(parent, 360, 40);
    lowered->SetCaption("Комора 2");
    lowered->SetStyle(lsLowered);
    lowered->SetAngle(45);
    lowered->SetAutoSize(true);
    auto* shadowed = Place<TMvLabel>(parent, 500, 8);
    shadowed->SetCaption("Para");
    shadowed->SetStyle(lsShadow);
    shadowed->SetColorShadow(clNavy);
    shadowed->SetAngle(90);
    shadowed->SetAutoSize(true);

    // Blinking lamps of every shape; two of them blink.
    left = 150;
    int index = 0;
    for (TShapeType shape : {stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle}) {
        auto* lamp = Place<TBlinker>(parent, left, 160);
        lamp->SetParentColor(true);
        lamp->SetShape(shape);
        lamp->SetOnColor(index % 2 ? clLime : clRed);
        if (index < 4)
            lamp->On();
        if (index == 4 || index == 5)
            lamp->SetBlink(true);
        left += 56;
        ++index;
    }
}
