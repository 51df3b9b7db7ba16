// The display instruments' gallery sample (see MvGallery.h).

#include "controls/instruments/MvGallery.h"

#include "controls/instruments/Blinker.h"
#include "controls/instruments/Mvbuttons.h"
#include "controls/instruments/Mvcheckled.h"
#include "controls/instruments/Mvdesign.h"
#include "controls/instruments/Mvdigit.h"
#include "controls/instruments/Mvlabel.h"
#include "controls/instruments/Mvlcd.h"
#include "controls/instruments/Mvedit.h"
#include "controls/instruments/Mvlevelbar.h"
#include "controls/instruments/Mvrocker.h"
#include "controls/instruments/Mvspinner.h"
#include "controls/instruments/Mvwheel.h"

#include <memory>
#include <vector>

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

// A strip of frames w x h: frame i shows a disc of colours[i] on the olive key colour the selectors
// leave out.
TBitmap* DiscStrip(int w, int h, const std::vector<TColor>& colours)
{
    auto* strip = new TBitmap();
    strip->SetSize(w * static_cast<int>(colours.size()), h);
    TCanvas* canvas = strip->GetCanvas();
    canvas->GetBrush()->SetColor(clOlive);
    canvas->FillRect(Rect(0, 0, strip->GetWidth(), h));
    for (size_t i = 0; i < colours.size(); ++i) {
        const int left = static_cast<int>(i) * w;
        canvas->GetPen()->SetColor(clBlack);
        canvas->GetBrush()->SetColor(colours[i]);
        canvas->Ellipse(left + 1, 1, left + w - 1, h - 1);
    }
    return strip;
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
    // The clock shows a set time, so the page looks the same on every run (and on screen as in a picture).
    auto* clock = Place<TMvClock>(parent, 150, 64);
    clock->SetWidth(200);
    clock->SetShowSeconds(true);
    clock->SetClockType(ctCustom);
    clock->SetHours(10);
    clock->SetMinutes(42);
    clock->SetSeconds(5);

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

    // Lamps of every shape, lit and unlit (steady, so every picture of the page is the same).
    left = 150;
    int index = 0;
    for (TShapeType shape : {stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle}) {
        auto* lamp = Place<TBlinker>(parent, left, 160);
        lamp->SetParentColor(true);
        lamp->SetShape(shape);
        lamp->SetOnColor(index % 2 ? clLime : clRed);
        if (index != 3)
            lamp->On();
        left += 56;
        ++index;
    }
}

void AddButtonInstrumentsToGallery(TWinControl* parent)
{
    // Hyper buttons: normal and disabled; shadow buttons: up and in two directions.
    auto* hyper = Place<TMvHyperButton>(parent, 8, 8);
    hyper->SetCaption("Pokreni");
    auto* hyperOff = Place<TMvHyperButton>(parent, 8, 40);
    hyperOff->SetCaption("Заустави");
    hyperOff->SetEnabled(false);
    auto* shadow = Place<TMvShadowButton>(parent, 120, 8);
    shadow->SetCaption("Sačuvaj");
    auto* shadowLeft = Place<TMvShadowButton>(parent, 120, 44);
    shadowLeft->SetCaption("Učitaj");
    shadowLeft->SetDirection(sdTopLeft);
    shadowLeft->SetStyle(ssRectangle);

    // Demo buttons (plain and flat) and power buttons (off, on, disabled).
    auto* demo = Place<TMvDemoButton>(parent, 240, 8);
    demo->SetCaption("&Demo");
    auto* flat = Place<TMvDemoButton>(parent, 240, 40);
    flat->SetCaption("Ravno");
    flat->SetFlat(true);
    int top = 8;
    for (int i = 0; i < 3; ++i) {
        auto* power = Place<TMvPowerButton>(parent, 400, top);
        power->SetCaption(i == 0 ? "Grejač" : i == 1 ? "Ventilator" : "Пара");
        power->SetActive(i == 1);
        power->SetEnabled(i != 2);
        top += 30;
    }

    // A bitmap list feeding an animated switch (latched down), a bitmap image and the selectors.
    auto* list = new TMvBitmapList(parent);
    std::unique_ptr<TBitmap> frames(DiscStrip(24, 24, {clGreen, clOlive, clLime}));
    list->GetBitmaps()->Add(frames.get());
    std::unique_ptr<TBitmap> checks(DiscStrip(13, 13, {clWhite, clLime, clGray}));
    list->GetBitmaps()->Add(checks.get());
    std::unique_ptr<TBitmap> radios(DiscStrip(13, 13, {clWhite, clRed}));
    list->GetBitmaps()->Add(radios.get());

    auto* ani = Place<TMvAniButton>(parent, 8, 80);
    ani->SetThreaded(false);
    ani->SetInterval(120);
    ani->SetBitmapList(list);
    ani->SetBitmapIndex(0);
    ani->SetImageCount(3);
    ani->SetSwitchStyle(true);
    ani->SetDown(true);
    auto* image = Place<TMvBitmapImage>(parent, 48, 80);
    image->SetBounds(48, 80, 60, 40);
    image->SetBitmapList(list);
    image->SetBitmapIndex(0);
    image->SetStretch(true);

    // A shape button: a filled circle on the face colour, ringed by its generated bevel.
    auto* shape = Place<TMvShapeBtn>(parent, 120, 90);
    auto picture = std::make_unique<TBitmap>();
    picture->SetSize(40, 40);
    picture->GetCanvas()->GetBrush()->SetColor(clBtnFace);
    picture->GetCanvas()->FillRect(Rect(0, 0, 40, 40));
    picture->GetCanvas()->GetPen()->SetColor(clTeal);
    picture->GetCanvas()->GetBrush()->SetColor(clTeal);
    picture->GetCanvas()->Ellipse(3, 3, 37, 37);
    shape->SetBitmap(picture.get());
    shape->SetCaption("OK");

    // A bitmap button of four frames.
    auto* bitmapButton = Place<TMvBitmapButton>(parent, 180, 90);
    bitmapButton->SetNumGlyphs(4);
    std::unique_ptr<TBitmap> glyph(DiscStrip(30, 30, {clGreen, clLime, clRed, clGray}));
    bitmapButton->SetGlyph(glyph.get());

    // Bitmap check boxes in their three states and a group of radio buttons.
    top = 104;
    const TMvCheckBoxState states[] = {vcbUnchecked, vcbChecked, vcbGrayed};
    const char* captions[] = {"Komora 1", "Komora 2", "Komora 3"};
    for (int i = 0; i < 3; ++i) {
        auto* box = Place<TMvBitmapCheckBox>(parent, 240, top);
        box->SetBitmapList(list);
        box->SetEnabledGlyphIndex(1);
        box->SetAllowGrayed(true);
        box->SetCaption(captions[i]);
        box->SetState(states[i]);
        top += 20;
    }
    top = 104;
    const char* choices[] = {"Ručno", "Automatski", "Ауто"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = Place<TMvBitmapRadioButton>(parent, 400, top);
        radio->SetBitmapList(list);
        radio->SetEnabledGlyphIndex(2);
        radio->SetCaption(choices[i]);
        radio->SetChecked(i == 1);
        top += 20;
    }
}

void AddInputInstrumentsToGallery(TWinControl* parent)
{
    // Rockers: at rest, upper half latched, lower half latched.
    int left = 8;
    for (Mvrocker::TMvRockerState state : {Mvrocker::stNone, Mvrocker::stUpperDown, Mvrocker::stLowerDown}) {
        auto* rocker = Place<TMvRocker>(parent, left, 8);
        if (state != Mvrocker::stNone) {
            rocker->SetStyle(rsSwitch);
            rocker->SetState(state);
        }
        left += 20;
    }
    auto* wheel = Place<TMvWheel>(parent, 70, 8);
    wheel->SetPosition(30);

    // Validating edits: digits only, a number with two decimals, a right-aligned one.
    auto* digits = Place<TMvStrEdit>(parent, 170, 8);
    digits->SetValidKeys("0123456789");
    digits->SetText("1234");
    auto* number = Place<TMvNumEdit>(parent, 170, 36);
    number->SetDecimals(2);
    number->SetValue(72.5);
    auto* right = Place<TMvNumEdit>(parent, 170, 64);
    right->SetAlignment(taRightJustify);
    right->SetValue(100);

    auto* spinner = Place<TMvSpinner>(parent, 320, 8);
    spinner->SetHeight(44);
    auto* across = Place<TMvSpinner>(parent, 360, 8);
    across->SetOrientation(voHorizontal);
    across->SetBounds(360, 8, 44, 24);

    // LED check boxes (off and on) and radio-style LEDs, one checked.
    int top = 100;
    for (int i = 0; i < 2; ++i) {
        auto* led = Place<TMvCheckLed>(parent, 8, top);
        led->SetCaption(i == 0 ? "Grejanje" : "Хлађење");
        led->SetChecked(i == 1);
        top += 28;
    }
    top = 100;
    for (int i = 0; i < 3; ++i) {
        auto* led = Place<TMvCheckLed>(parent, 170, top);
        led->SetCheckStyle(csRadioButton);
        led->SetCaption(i == 0 ? "Komora 1" : i == 1 ? "Komora 2" : "Komora 3");
        led->SetChecked(i == 1);
        top += 28;
    }
}
