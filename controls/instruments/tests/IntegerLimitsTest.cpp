// The integer properties of the instrument controls at the ends of their type: set to INT_MIN, INT_MAX, 0
// and -1, then painted at several sizes and pressed in the middle. The sanitizers of the test build stop
// at the first overflow or bad access; the controls must come out of it usable.
#include "controls/instruments/Blinker.h"
#include "controls/instruments/Mvbuttons.h"
#include "controls/instruments/Mvlcd.h"
#include "controls/instruments/Mvlevelbar.h"
#include "controls/instruments/Mvwheel.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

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

#define VD_PROPERTY(Class, Property)                                                                      \
    TIntegerProperty                                                                                      \
    {                                                                                                     \
        #Class "." #Property, [](TForm* form, int value) -> TControl* {                                   \
            auto* control = Place<Class>(form);                                                           \
            try {                                                                                         \
                control->Set##Property(value);                                                            \
            } catch (const Exception&) {                                                                  \
                /* a value the control refuses with its own error is as good as one it takes */           \
            }                                                                                             \
            return control;                                                                               \
        }                                                                                                 \
    }

const std::vector<TIntegerProperty>& IntegerProperties()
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
        VD_PROPERTY(TMvWheel, MaxValue),
        VD_PROPERTY(TMvWheel, MinValue),
        VD_PROPERTY(TMvWheel, Position),
        VD_PROPERTY(TMvWheel, BaseAngle),
        VD_PROPERTY(TMvWheel, Radius),
    };
    return properties;
}

} // namespace

TEST(InstrumentIntegerLimits, EveryIntegerPropertyHoldsAtTheEndsOfItsType)
{
    TTestClock clock;
    const int values[] = {INT_MIN, INT_MAX, 0, -1};
    const TRect sizes[] = {Bounds(10, 10, 120, 90), Bounds(10, 10, 0, 0), Bounds(10, 10, 1, 1), Bounds(10, 10, 333, 47)};
    for (const TIntegerProperty& property : IntegerProperties()) {
        for (int value : values) {
            SCOPED_TRACE(property.Name + " = " + std::to_string(value));
            TForm form(nullptr);
            form.SetBounds(0, 0, 400, 300);
            form.Show();
            TControl* control = property.MakeWith(&form, value);
            for (const TRect& size : sizes) {
                control->SetBounds(size.Left, size.Top, size.Width(), size.Height());
                RenderToImage(&form);
            }
            const int x = control->GetWidth() / 2, y = control->GetHeight() / 2;
            SendMouseDown(control, x, y);
            SendMouseMove(control, x + 3, y + 2);
            SendMouseUp(control, x + 3, y + 2);
            AdvanceClock(1000);
            RenderToImage(&form);
        }
    }
}
