// The integer properties of the instrument controls at the ends of their type: set to INT_MIN, INT_MAX, 0
// and -1, then painted at several sizes, pressed in the middle and given a key. The sanitizers of the test
// build stop at the first overflow or bad access, a drawing loop per pixel of a width never ends within
// the test's time, and an allocation of gigabytes fails: the controls must come out of it usable.
#include "controls/instruments/Blinker.h"
#include "controls/instruments/Mvbuttons.h"
#include "controls/instruments/Mvcheckled.h"
#include "controls/instruments/Mvdesign.h"
#include "controls/instruments/Mvdigit.h"
#include "controls/instruments/Mvedit.h"
#include "controls/instruments/Mvlabel.h"
#include "controls/instruments/Mvlcd.h"
#include "controls/instruments/Mvlevelbar.h"
#include "controls/instruments/Mvrocker.h"
#include "controls/instruments/Mvsystem.h"
#include "controls/instruments/Mvupdown.h"
#include "controls/instruments/Mvwheel.h"
#include "controls/instruments/Zurodoliquidindicator.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TIntegerProperty {
    std::string Name;
    // Makes the control on the form and sets the property to the value.
    std::function<TControl*(TForm* form, int value)> MakeWith;
};

template <typename TClass>
TClass* Place(TForm* form)
{
    auto* control = new TClass(form);
    control->SetParent(form);
    control->SetBounds(10, 10, 120, 90);
    return control;
}

// A bitmap list of two strips on the form, for the controls that show a list's bitmaps by index.
TMvBitmapList* Bitmaps(TForm* form)
{
    auto* list = new TMvBitmapList(form);
    for (TColor colour : {clRed, clBlue}) {
        TBitmap strip;
        strip.SetSize(40, 10);
        strip.GetCanvas()->GetBrush()->SetColor(colour);
        strip.GetCanvas()->FillRect(Rect(0, 0, 40, 10));
        list->GetBitmaps()->Add(&strip);
    }
    return list;
}

// Label: the name the trace shows; Set: a statement that sets the value on control (with form at hand).
#define VD_SETTING(Class, Label, Set)                                                                     \
    TIntegerProperty                                                                                      \
    {                                                                                                     \
        #Class "." Label, [](TForm* form, int value) -> TControl* {                                       \
            auto* control = Place<Class>(form);                                                           \
            (void)form;                                                                                   \
            try {                                                                                         \
                Set;                                                                                      \
            } catch (const Exception&) {                                                                  \
                /* a value the control refuses with its own error is as good as one it takes */           \
            }                                                                                             \
            return control;                                                                               \
        }                                                                                                 \
    }
#define VD_PROPERTY(Class, Property) VD_SETTING(Class, #Property, control->Set##Property(value))
#define VD_INDICATOR(Property) VD_SETTING(TZUrodoLiquidIndicator, #Property, control->SET##Property(value))
#define VD_LISTED(Class, Property)                                                                        \
    VD_SETTING(Class, #Property, {                                                                        \
        control->SetBitmapList(Bitmaps(form));                                                            \
        control->Set##Property(value);                                                                    \
    })
#define VD_BEVEL(Property)                                                                                \
    VD_SETTING(TMvLevelBar, "Bevel." #Property, control->GetBevel()->Set##Property(value))
#define VD_FONT3D(Class, Style, Property)                                                                 \
    VD_SETTING(Class, "Font3D." #Style "." #Property, {                                                   \
        control->SetCaption("Caption");                                                                   \
        control->GetFont3D()->SetStyle(Style);                                                            \
        control->GetFont3D()->Set##Property(value);                                                       \
    })

// The lamp, the hyper and shadow buttons, the LCD numbers and clock, the level bar and its bevel, the wheel,
// the digit group and the effect label.
const std::vector<TIntegerProperty>& DisplayProperties()
{
    static const std::vector<TIntegerProperty> properties = {
        VD_PROPERTY(TBlinker, Period),
        VD_PROPERTY(TMvHyperButton, Margin),
        VD_PROPERTY(TMvHyperButton, Spacing),
        VD_PROPERTY(TMvShadowButton, Depth),
        VD_PROPERTY(TMvShadowButton, DepthAdjust),
        VD_PROPERTY(TMvNum, Value),
        VD_PROPERTY(TMvNum, Max),
        VD_PROPERTY(TMvNum, Min),
        VD_PROPERTY(TMvNum, Spacing),
        VD_PROPERTY(TMvClock, Spacing),
        VD_PROPERTY(TMvClock, Hours),
        VD_PROPERTY(TMvClock, Minutes),
        VD_PROPERTY(TMvClock, Seconds),
        VD_PROPERTY(TMvLevelBar, MaxValue),
        VD_PROPERTY(TMvLevelBar, MinValue),
        VD_PROPERTY(TMvLevelBar, Position),
        VD_PROPERTY(TMvLevelBar, Spacing),
        VD_PROPERTY(TMvLevelBar, TickHeight),
        VD_PROPERTY(TMvLevelBar, Step),
        VD_PROPERTY(TMvLevelBar, Percent1),
        VD_PROPERTY(TMvLevelBar, Percent2),
        VD_SETTING(TMvLevelBar, "Step taken from either end of the range", {
            control->SetMinValue(INT_MIN);
            control->SetMaxValue(INT_MAX);
            control->SetStep(value);
            for (int position : {INT_MIN, INT_MAX, 0}) {
                control->SetPosition(position);
                control->StepIt();
                control->SetPosition(position);
                control->StepBy(value);
            }
        }),
        VD_PROPERTY(TMvWheel, MaxValue),
        VD_PROPERTY(TMvWheel, MinValue),
        VD_PROPERTY(TMvWheel, Position),
        VD_PROPERTY(TMvWheel, BaseAngle),
        VD_PROPERTY(TMvWheel, Radius),
        VD_BEVEL(BorderWidth),
        VD_BEVEL(InnerWidth),
        VD_BEVEL(InnerSpace),
        VD_BEVEL(OuterWidth),
        VD_BEVEL(OuterSpace),
        VD_PROPERTY(TMvDigitGroup, Decimals),
        VD_PROPERTY(TMvDigitGroup, Digits),
        VD_PROPERTY(TMvLabel, ShadowDepth),
        VD_SETTING(TMvLabel, "ShadowDepth in the shadow style", {
            control->SetStyle(lsShadow);
            control->SetShadowDepth(value);
        }),
        VD_PROPERTY(TMvLabel, Angle),
    };
    return properties;
}

// The liquid-crystal readout, whose every change rebuilds its whole face.
const std::vector<TIntegerProperty>& ReadoutProperties()
{
    static const std::vector<TIntegerProperty> properties = {
        VD_INDICATOR(SignNumber),
        VD_INDICATOR(IndicatorWidth),
        VD_INDICATOR(IndicatorHeight),
        VD_INDICATOR(IndicatorAngle),
        VD_INDICATOR(IndicatorGap),
        VD_INDICATOR(InnerBevelWidth),
        VD_INDICATOR(OuterBevelWidth),
    };
    return properties;
}

// The buttons, switches and edits.
const std::vector<TIntegerProperty>& InputProperties()
{
    static const std::vector<TIntegerProperty> properties = {
        VD_PROPERTY(TMvDemoButton, BevelWidth),
        VD_PROPERTY(TMvDemoButton, OutlineWidth),
        VD_FONT3D(TMvDemoButton, f3dRaised, HighlightDepth),
        VD_FONT3D(TMvDemoButton, f3dSunken, ShadowDepth),
        VD_FONT3D(TMvDemoButton, f3dShadow, ShadowDepth),
        VD_PROPERTY(TMvPowerButton, LedWidth),
        VD_PROPERTY(TMvPowerButton, LedHeight),
        VD_PROPERTY(TMvPowerButton, Margin),
        VD_PROPERTY(TMvPowerButton, Spacing),
        VD_PROPERTY(TMvPowerButton, OutlineWidth),
        VD_PROPERTY(TMvPowerButton, BevelWidth),
        VD_LISTED(TMvAniButton, BitmapIndex),
        VD_LISTED(TMvAniButton, MaskIndex),
        VD_LISTED(TMvAniButton, ImageCount),
        VD_SETTING(TMvAniButton, "ImageCount of a switch set down and played", {
            control->SetThreaded(false);
            control->SetInterval(10);
            control->SetSwitchStyle(true);
            control->SetBitmapList(Bitmaps(form));
            control->SetBitmapIndex(0);
            control->SetImageCount(value);
            control->SetDown(true);
        }),
        VD_LISTED(TMvAniButton, Interval),
        VD_PROPERTY(TMvCheckLed, CheckWidth),
        VD_PROPERTY(TMvCheckLed, CheckHeight),
        VD_PROPERTY(TMvCheckLed, Margin),
        VD_PROPERTY(TMvCheckLed, Spacing),
        VD_PROPERTY(TMvBitmapButton, VIndent),
        VD_PROPERTY(TMvBitmapButton, HIndent),
        VD_SETTING(TMvBitmapButton, "VIndent and HIndent of a glyph sized to it", {
            TBitmap glyph;
            glyph.SetSize(40, 20);
            control->SetGlyph(&glyph);
            control->SetAutoSize(true);
            control->SetVIndent(value);
            control->SetHIndent(value);
        }),
        VD_LISTED(TMvBitmapImage, BitmapIndex),
        VD_LISTED(TMvBitmapCheckBox, Margin),
        VD_LISTED(TMvBitmapCheckBox, Spacing),
        VD_LISTED(TMvBitmapCheckBox, EnabledGlyphIndex),
        VD_LISTED(TMvBitmapCheckBox, DisabledGlyphIndex),
        VD_LISTED(TMvBitmapCheckBox, TextureIndex),
        VD_LISTED(TMvBitmapCheckBox, FocusOffset),
        VD_LISTED(TMvBitmapRadioButton, Margin),
        VD_LISTED(TMvBitmapRadioButton, FocusOffset),
        VD_FONT3D(TMvBitmapCheckBox, f3dShadow, ShadowDepth),
        VD_SETTING(TMvNumEdit, "Decimals", {
            control->SetValue(12.5);
            control->SetDecimals(value);
        }),
        VD_PROPERTY(TMvRocker, Depth),
        VD_PROPERTY(TMvRocker, OutlineWidth),
        VD_PROPERTY(TMvUpDown, RepeatPause),
    };
    return properties;
}

// Each property at INT_MIN, INT_MAX, 0 and -1 on a control of its own, painted at four sizes, pressed,
// keyed and given a second of the clock.
void EveryValueHolds(const std::vector<TIntegerProperty>& properties)
{
    TTestClock clock;
    const int values[] = {INT_MIN, INT_MAX, 0, -1};
    const TRect sizes[] = {Bounds(10, 10, 120, 90), Bounds(10, 10, 0, 0), Bounds(10, 10, 1, 1), Bounds(10, 10, 333, 47)};
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    form.Show();
    for (const TIntegerProperty& property : properties) {
        for (int value : values) {
            SCOPED_TRACE(property.Name + " = " + std::to_string(value));
            std::unique_ptr<TControl> control(property.MakeWith(&form, value));
            for (const TRect& size : sizes) {
                control->SetBounds(size.Left, size.Top, size.Width(), size.Height());
                RenderToImage(control.get());
            }
            const int x = control->GetWidth() / 2, y = control->GetHeight() / 2;
            SendMouseDown(control.get(), x, y);
            SendMouseMove(control.get(), x + 3, y + 2);
            SendMouseUp(control.get(), x + 3, y + 2);
            if (auto* windowed = dynamic_cast<TWinControl*>(control.get())) {
                SendKeyTo(windowed, VK_SPACE);
                SendKeyTo(windowed, VK_UP);
            }
            AdvanceClock(1000);
            RenderToImage(&form);
        }
    }
}

} // namespace

// Three suites, so that the test runner can take them side by side.
TEST(InstrumentIntegerLimits, EveryIntegerPropertyHoldsAtTheEndsOfItsType)
{
    EveryValueHolds(DisplayProperties());
}

TEST(InputControlIntegerLimits, EveryIntegerPropertyHoldsAtTheEndsOfItsType)
{
    EveryValueHolds(InputProperties());
}

TEST(ReadoutIntegerLimits, EveryIntegerPropertyHoldsAtTheEndsOfItsType)
{
    EveryValueHolds(ReadoutProperties());
}

// An auto-sized control takes the size its content and spacing ask for only as far as its picture can still
// be made: a size beyond that would fail at every paint with "Bitmap size ... too large".
TEST(InstrumentIntegerLimits, AnAutoSizedControlStaysDrawableWhateverSizeItIsAskedFor)
{
    struct Case {
        std::string name;
        std::function<TControl*(TForm*)> make;   // auto-sized, then asked for the huge size
        int minWidth, minHeight;                 // it still grows
        bool render;                             // painting both sides at their largest would take half a gigabyte
    };
    auto button = [](int hIndent, int vIndent) {
        return [hIndent, vIndent](TForm* form) -> TControl* {
            auto* button = Place<TMvBitmapButton>(form);
            TBitmap glyph;
            glyph.SetSize(40, 20);
            button->SetGlyph(&glyph);
            button->SetAutoSize(true);
            button->SetHIndent(hIndent);
            button->SetVIndent(vIndent);
            return button;
        };
    };
    const std::vector<Case> cases{
        {"bitmap button, HIndent INT_MAX", button(INT_MAX, 2), 1000, 23, true},
        {"bitmap button, VIndent INT_MAX", button(2, INT_MAX), 43, 1000, true},
        {"bitmap button, both indents INT_MAX", button(INT_MAX, INT_MAX), 1000, 1000, false},
        {"LCD number, Spacing INT_MAX",
         [](TForm* form) -> TControl* {
             auto* number = Place<TMvNum>(form);
             number->SetAutoSize(true);
             number->SetSpacing(INT_MAX);
             return number;
         },
         1000, 1, true},
        {"effect label, a caption of 20,000 characters",
         [](TForm* form) -> TControl* {
             auto* label = Place<TMvLabel>(form);
             label->SetAutoSize(true);
             label->SetCaption(AnsiString(20000, 'W'));
             return label;
         },
         1000, 1, true},
    };
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    form.Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TControl> control;
        EXPECT_NO_THROW(control.reset(c.make(&form)));
        if (!control)
            continue;
        const int w = control->GetWidth(), h = control->GetHeight();
        EXPECT_GE(w, c.minWidth);
        EXPECT_GE(h, c.minHeight);
        EXPECT_LE(w, MaxBitmapSide);
        EXPECT_LE(h, MaxBitmapSide);
        EXPECT_LE(Int64(w) * h * 4, MaxBitmapBytes);
        if (c.render) {
            EXPECT_NO_THROW(RenderToImage(&form));
        }
    }
}
