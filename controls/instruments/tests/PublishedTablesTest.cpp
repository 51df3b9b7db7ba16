// Every instrument class through the generic check of the published-property tables.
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
#include "controls/instruments/Mvspinner.h"
#include "controls/instruments/Mvsystem.h"
#include "controls/instruments/Mvthreads.h"
#include "controls/instruments/Mvupdown.h"
#include "controls/instruments/Mvwheel.h"
#include "controls/instruments/Zurodoliquidindicator.h"
#include "framework/testing/PublishedCheck.h"

// Runs the shared round-trip suite once per listed class, with the template argument choosing the
// type and the string naming it. The compiler does not compare the two, so they have to be kept in
// step by hand. A second argument maps a property name to the reason why a value written to it may
// not read back in a new instance. For example, the number edit starts with both limits at 0, so
// writing 5 to Value is held at 0. The last argument builds each test's name from its entry, and
// GoogleTest needs those names to be unique. A new control needs its header and an entry here.
INSTANTIATE_TEST_SUITE_P(
    Instruments, PublishedRoundTrip,
    testing::Values(PublishedClass<TBlinker>("TBlinker", {{"Blink", "blinking starts the control's window timer; a control without a parent has no window"}}), PublishedClass<TMvHyperButton>("TMvHyperButton"),
                    PublishedClass<TMvShadowButton>("TMvShadowButton"), PublishedClass<TMvDemoButton>("TMvDemoButton"),
                    PublishedClass<TMvPowerButton>("TMvPowerButton"), PublishedClass<TMvAniButton>("TMvAniButton", {{"Down", "stays up unless the button is a switch (SwitchStyle)"}}),
                    PublishedClass<TMvShapeBtn>("TMvShapeBtn"), PublishedClass<TMvCheckLed>("TMvCheckLed"),
                    PublishedClass<TMvBitmapButton>("TMvBitmapButton"), PublishedClass<TMvBitmapImage>("TMvBitmapImage"),
                    PublishedClass<TMvBitmapCheckBox>("TMvBitmapCheckBox"),
                    PublishedClass<TMvBitmapRadioButton>("TMvBitmapRadioButton"), PublishedClass<TMvDigit>("TMvDigit"),
                    PublishedClass<TMvDigitGroup>("TMvDigitGroup"), PublishedClass<TMvStrEdit>("TMvStrEdit"),
                    PublishedClass<TMvNumEdit>("TMvNumEdit", {{"Value", "held within MinValue..MaxValue, both 0 in a new edit"}}), PublishedClass<TMvLabel>("TMvLabel"),
                    PublishedClass<TMvNum>("TMvNum"), PublishedClass<TMvClock>("TMvClock", {{"Hours", "a running clock takes the time of day"},
                                                          {"Minutes", "a running clock takes the time of day"},
                                                          {"Seconds", "a running clock takes the time of day"}}),
                    PublishedClass<TMvLevelBar>("TMvLevelBar"), PublishedClass<TMvRocker>("TMvRocker"),
                    PublishedClass<TMvSpinButton>("TMvSpinButton"),
                    PublishedClass<TMvTimerSpinButton>("TMvTimerSpinButton"), PublishedClass<TMvSpinner>("TMvSpinner"),
                    PublishedClass<TMvBitmapList>("TMvBitmapList"), PublishedClass<TMvStringList>("TMvStringList"),
                    PublishedClass<TMvKeyStatus>("TMvKeyStatus", {{"Keys", "sets the desktop's lock keys, which the test desktop refuses"}}), PublishedClass<TMvRunOnce>("TMvRunOnce"),
                    PublishedClass<TMvTrayIcon>("TMvTrayIcon"), PublishedClass<TMvCopyFile>("TMvCopyFile"),
                    PublishedClass<TMvDirScan>("TMvDirScan"), PublishedClass<TMvTimer>("TMvTimer"),
                    PublishedClass<TMvThread>("TMvThread"), PublishedClass<TMvUpDown>("TMvUpDown"),
                    PublishedClass<TMvWheel>("TMvWheel"), PublishedClass<TZUrodoLiquidIndicator>("TZUrodoLiquidIndicator")),
    PublishedClassName);
