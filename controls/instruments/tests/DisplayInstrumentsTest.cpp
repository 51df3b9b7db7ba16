// The display instruments: level bar, LCD numbers and clock, segment digits, effect label and blinking
// lamp. Logic is checked through the controls' own queries, looks through rendered pixels, and
// everything that runs on time through the test clock.

#include "controls/instruments/Blinker.h"
#include "controls/instruments/Mvdigit.h"
#include "controls/instruments/Mvlabel.h"
#include "controls/instruments/Mvlcd.h"
#include "controls/instruments/Mvlevelbar.h"

#include "framework/controls/ExtCtrls.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test below builds one or more controls on a fresh, shown 400 x 300 form, sets properties,
// and compares queries or rendered pixels with fixed numbers. The fixture supplies the form and
// the helper that makes and parents a control; the aliases after it give each control its own
// suite name without adding state. Many tests depend on call order: a setter, render or clock step
// leaves state that the next expectation relies on. Timed tests put a test clock in place before
// making the control and then move time on by hand, so no test waits for real time.
struct InstrumentFixture : ::testing::Test {
    // gtest builds a new fixture object per test, so the form and the controls it owns never carry
    // over from one test to the next.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);

    void SetUp() override
    {
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
    }
    // The form is both owner and parent of the new control. Callers get a plain pointer that they
    // do not own and normally never delete.
    template <typename T>
    T* Make()
    {
        auto* control = new T(Form.get());
        control->SetParent(Form.get());
        return control;
    }
    // Right and Bottom are exclusive, and the division rounds down, so the result stays inside
    // even a one-pixel-high segment: Top 5 and Bottom 6 give y = 5.
    static TPoint Centre(const TRect& r) { return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
};

using LevelBar = InstrumentFixture;
using LcdNumber = InstrumentFixture;
using LcdClock = InstrumentFixture;
using SegmentDigit = InstrumentFixture;
using EffectLabel = InstrumentFixture;
using BlinkingLamp = InstrumentFixture;

}  // namespace

// --- level bar ---

TEST_F(LevelBar, DefaultBarSnapsToWholeSegmentsAndLightsItsZones)
{
    auto* bar = Make<TMvLevelBar>();
    EXPECT_EQ(bar->GetWidth(), 20);
    EXPECT_EQ(bar->GetHeight(), 170);
    // The render has to come before the next two checks: the height was still 170 above and is 169
    // after it.
    RenderToImage(bar);
    // Bevel insets 5 (outline, outer ring, inner ring of 2, inner space): 160 pixels of segments 2 apart
    // make 80 segments, and the bar snaps to 2 * 5 + 80 * 2 - 1.
    EXPECT_EQ(bar->GetSegmentCount(), 80);
    EXPECT_EQ(bar->GetHeight(), 169);

    // Zones: 48 green segments (60 %), 20 yellow (25 %), the rest red. Position, then segment k with its
    // expected colour: the limits of the lit run and of each zone.
    struct Case {
        int Position;
        int Segment;
        TColor Colour;
    };
    // Lit segments are position * 80 / 100. Position 50 lights 40, so segment 39 is the last
    // bright one and 40 the first dark one; position 85 lights 68, so 67 is bright yellow and 68
    // dark red. An unlit segment keeps the dark shade of its own zone.
    const Case cases[] = {
        {0, 0, clGreen},    {0, 79, clMaroon},  {50, 39, clLime},   {50, 40, clGreen},
        {50, 48, clOlive},  {60, 47, clLime},   {60, 48, clOlive},  {85, 67, clYellow},
        {85, 68, clMaroon}, {100, 79, clRed},   {100, 68, clRed},   {100, 48, clYellow},
    };
    for (const Case& c : cases) {
        bar->SetPosition(c.Position);
        auto image = RenderToImage(bar);
        const TPoint p = Centre(bar->SegmentRect(c.Segment));
        EXPECT_EQ(PixelOf(image.get(), p.X, p.Y), c.Colour) << "position " << c.Position << " segment " << c.Segment;
        // The query must agree with the pixel just read, so both are held to the same table entry.
        EXPECT_EQ(bar->SegmentColor(c.Segment), c.Colour);
    }
    // Segment 0 of a bottom-left bar is at the bottom, its last at the top.
    EXPECT_GT(bar->SegmentRect(0).Top, bar->SegmentRect(79).Top);
    // The 80 segments of 1 pixel with 79 gaps of 1 fill 159 pixels, from row 5 up to the exclusive
    // bottom 164.
    EXPECT_EQ(bar->SegmentRect(79).Top, 5);
    EXPECT_EQ(bar->SegmentRect(0).Bottom, 164);
}

TEST_F(LevelBar, TopRightBarLightsFromTheTopAndHorizontalBarsFromTheirEnds)
{
    auto* bar = Make<TMvLevelBar>();
    bar->SetStyle(psTopRight);
    bar->SetPosition(50);
    auto image = RenderToImage(bar);
    EXPECT_EQ(bar->SegmentRect(0).Top, 5);
    // Column 10 is the middle of the 20-pixel width. Row 5 is segment 0 and row 163 = 5 + 79 * 2
    // is segment 79, so the lit run now begins at the top.
    EXPECT_EQ(PixelOf(image.get(), 10, 5), clLime);
    EXPECT_EQ(PixelOf(image.get(), 10, 163), clMaroon);

    auto* wide = Make<TMvLevelBar>();
    // This render snaps the height to 169 first; turning the bar then swaps the two sizes, which
    // is why 169 x 20 is expected and not 170 x 20.
    RenderToImage(wide);
    wide->SetOrientation(voHorizontal);
    EXPECT_EQ(wide->GetWidth(), 169);
    EXPECT_EQ(wide->GetHeight(), 20);
    wide->SetPosition(100);
    RenderToImage(wide);
    EXPECT_EQ(wide->GetSegmentCount(), 80);
    EXPECT_EQ(wide->SegmentRect(0).Left, 5);
    // Reversing a horizontal bar moves segment 0 to the right end, where the exclusive edge is 169
    // - 5 = 164.
    wide->SetStyle(psTopRight);
    RenderToImage(wide);
    EXPECT_EQ(wide->SegmentRect(0).Right, 164);
}

TEST_F(LevelBar, RangeEventsAndZoneLimits)
{
    auto* bar = Make<TMvLevelBar>();
    std::vector<std::string> events;
    bar->OnChange = [&](TObject*) { events.push_back("change"); };
    bar->OnMinValue = [&](TObject*) { events.push_back("min"); };
    bar->OnMaxValue = [&](TObject*) { events.push_back("max"); };

    // The position is clamped to the maximum before it is stored, and the change event comes ahead
    // of the limit event.
    bar->SetPosition(150);
    EXPECT_EQ(bar->GetPosition(), 100);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "max"}));
    events.clear();
    // 150 clamps to 100 again, which equals the current position, so neither event may repeat.
    bar->SetPosition(150);
    EXPECT_TRUE(events.empty());
    bar->SetPosition(0);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "min"}));

    bar->SetPosition(80);
    events.clear();
    // Lowering the maximum below the position pulls the position from 80 down to 50 and raises the
    // same events as a direct move to the limit.
    bar->SetMaxValue(50);
    EXPECT_EQ(bar->GetPosition(), 50);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "max"}));
    bar->SetMinValue(50);   // not below the maximum
    EXPECT_EQ(bar->GetMinValue(), 0);

    // The two zones may not exceed 100 % together. With the second at 25, a first zone of 90 is
    // cut to 75. With the first back at 60, asking for a second of 50 would make 110, and the
    // second stays at 25.
    bar->SetPercent1(90);
    EXPECT_EQ(bar->GetPercent1(), 75);
    bar->SetPercent1(60);
    bar->SetPercent2(50);
    EXPECT_EQ(bar->GetPercent2(), 25);

    bar->SetTickHeight(0);
    EXPECT_EQ(bar->GetTickHeight(), 1);
    bar->SetSpacing(-1);   // would make a step of 0: refused
    EXPECT_EQ(bar->GetSpacing(), 1);
    bar->SetSpacing(0);
    RenderToImage(bar);
    EXPECT_EQ(bar->GetSegmentCount(), 159);   // 169 high after the first snap: 159 pixels inside the bevel
}

TEST_F(LevelBar, BevelChangeKeepsTheBarAreaOnlyOnceItWasMeasured)
{
    // Built without the helper because the bar must have no parent yet when its bevel first
    // changes.
    auto* bar = new TMvLevelBar(Form.get());
    bar->GetBevel()->SetBorderWidth(3);   // before any paint: nothing to keep, no collapse
    EXPECT_EQ(bar->GetWidth(), 20);
    EXPECT_EQ(bar->GetHeight(), 170);
    bar->SetParent(Form.get());
    RenderToImage(bar);
    // The measured area is taken with a border of 3. Once the border is gone the bevel needs 5
    // pixels per side, so the control must become the area plus 10 each way: the inner area is
    // kept and the outer size gives way.
    const TRect area = bar->GetBarArea();
    bar->GetBevel()->SetBorderWidth(0);
    EXPECT_EQ(bar->GetWidth(), area.Width() + 10);
    EXPECT_EQ(bar->GetHeight(), area.Height() + 10);
}

// --- LCD numbers ---

TEST_F(LcdNumber, CellsFollowValueDigitsPaddingAndSign)
{
    auto* num = Make<TMvNum>();
    struct Case {
        int Min;
        int Max;
        int Value;
        bool LeadingZero;
        bool ZeroBlank;
        std::vector<int> Cells;
    };
    // Cells 0 to 9 are digits, 10 is a blank, 12 a minus, and 11 the empty sign place of a
    // non-negative value. The range sets the cell count: 9999 needs four digits, and a negative
    // minimum adds a sign cell in front. Leading zeros win over zero blanking when both are on.
    // The magnitude of INT_MIN, 2147483648, does not fit in an int, so the last row checks that it
    // is split into digits without overflow.
    const Case cases[] = {
        {0, 9999, 42, false, false, {10, 10, 4, 2}},
        {0, 9999, 42, true, false, {0, 0, 4, 2}},
        {0, 9999, 0, false, true, {10, 10, 10, 10}},
        {0, 9999, 0, true, true, {0, 0, 0, 0}},
        {-10, 9999, -5, false, false, {12, 10, 10, 10, 5}},
        {-10, 9999, 5, false, false, {11, 10, 10, 10, 5}},
        {0, 999999, 123456, false, false, {1, 2, 3, 4, 5, 6}},
        {INT_MIN, 0, INT_MIN, false, false, {12, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
    };
    for (const Case& c : cases) {
        // Opening the range fully first keeps the bounds of one case from affecting those of the
        // next.
        num->SetMin(INT_MIN);
        num->SetMax(INT_MAX);
        num->SetMin(c.Min);
        num->SetMax(c.Max);
        num->SetLeadingZero(c.LeadingZero);
        num->SetZeroBlank(c.ZeroBlank);
        // The value goes in after the bounds, because it is clamped when it is set and not when a
        // bound moves.
        num->SetValue(c.Value);
        EXPECT_EQ(num->NumberCells(), c.Cells) << "value " << c.Value;
        RenderToImage(num);   // long texts run past the edge without harm
    }
    // The sign place depends on the lower bound: once the minimum is 0 the control no longer
    // counts as signed.
    num->SetMax(10);
    num->SetMin(0);
    EXPECT_FALSE(num->GetSigned());
}

TEST_F(LcdNumber, ValueIsClampedAndReportedOnlyWhenItChanges)
{
    auto* num = Make<TMvNum>();
    int changes = 0;
    num->OnChange = [&](TObject*) { ++changes; };
    num->SetValue(20000);
    EXPECT_EQ(num->GetValue(), 9999);
    // 12000 clamps to the 9999 already stored, so the count stays at one.
    num->SetValue(12000);
    EXPECT_EQ(changes, 1);
    num->SetMin(5000);   // the bounds do not re-clamp the value
    num->SetMax(9000);
    EXPECT_EQ(num->GetValue(), 9999);
    // Digit counts of 0 and 17 are refused, not clamped, so the default of 4 remains.
    num->SetDigits(0);
    num->SetDigits(17);
    EXPECT_EQ(num->GetDigits(), 4);
}

TEST_F(LcdNumber, DigitsAreDrawnInThePaletteColoursOnBlack)
{
    auto* num = Make<TMvNum>();
    // Left alignment puts the first cell at x = 0, so the fourth begins at 3 * 15 = 45 and the
    // pixel positions below hold.
    num->SetAlignment(naLeftJustify);
    num->SetValue(8);
    EXPECT_EQ(num->GetDigitWidth(), 13);
    EXPECT_EQ(num->GetDigitHeight(), 24);
    auto image = RenderToImage(num);
    // Cells are 13 + 2 apart and 1 pixel down in the 26-pixel control; the top bar lies at x 3..8.
    EXPECT_EQ(PixelOf(image.get(), 45 + 5, 1), clLime);    // the 8's top bar
    EXPECT_EQ(PixelOf(image.get(), 5, 1), clGreen);        // a blank cell's unlit top bar
    EXPECT_EQ(PixelOf(image.get(), 5, 3), clBlack);
    num->GetPalette()->SetHigh(clRed);
    image = RenderToImage(num);
    EXPECT_EQ(PixelOf(image.get(), 45 + 5, 1), clRed);

    num->SetAutoSize(true);
    num->SetStyle(ns5x7);
    // Auto-size follows the style: four cells 4 wide with three gaps of 2 give 22 pixels.
    EXPECT_EQ(num->GetWidth(), 4 * 4 + 3 * 2);
    EXPECT_EQ(num->GetHeight(), 7);
}

// --- LCD clock ---

TEST_F(LcdClock, RealTimeClockTicksInTwentyFourAndTwelveHours)
{
    // The whole part of the start time is the day and the fraction the time of day, so hours are
    // divided by 24.
    TTestClock clock(46023.0 + (13.0 + 59.0 / 60) / 24);   // 13:59:00
    auto* lcd = Make<TMvClock>();
    // Without a thread the ticks are handled inside AdvanceClock, so text and events can be
    // checked straight after it.
    lcd->SetThreaded(false);
    lcd->SetShowSeconds(true);
    std::vector<std::string> events;
    lcd->OnHoursChanged = [&](TObject*, Word h) { events.push_back("h" + std::to_string(h)); };
    lcd->OnMinutesChanged = [&](TObject*, Word m) { events.push_back("m" + std::to_string(m)); };
    lcd->OnSecondsChanged = [&](TObject*, Word s) { events.push_back("s" + std::to_string(s)); };
    lcd->SetActive(true);
    // The first tick reports hour, minute and second together, in that order, since none has been
    // reported before.
    AdvanceClock(1000);
    EXPECT_EQ(lcd->ClockText(), "13:59:01");
    EXPECT_EQ(events, (std::vector<std::string>{"h13", "m59", "s1"}));
    // 59 seconds on from 13:59:01 the carry runs through seconds and minutes into the hour.
    AdvanceClock(59000);
    EXPECT_EQ(lcd->ClockText(), "14:00:00");

    lcd->SetHours24(false);
    lcd->SetShowTimeZone(true);
    AdvanceClock(1000);
    EXPECT_EQ(lcd->ClockText(), "02:00:01");
    EXPECT_EQ(lcd->TimeZoneShown(), tzPM);
    RenderToImage(lcd);
    // A stopped clock holds its last text even though the test clock moves on by five seconds.
    lcd->SetActive(false);
    AdvanceClock(5000);
    EXPECT_EQ(lcd->ClockText(), "02:00:01");
}

TEST_F(LcdClock, MidnightAndNoonShowTwelveWithTheirZone)
{
    struct Case {
        double Hour;
        const char* Text;
        TMvTimeZone Zone;
    };
    // Hour 0 and hour 12 both read 12 and differ only in their zone; 23 becomes 23 - 12 = 11, and
    // 11.5 is half past eleven.
    const Case cases[] = {{0, "12:00", tzAM}, {11.5, "11:30", tzAM}, {12, "12:00", tzPM}, {23, "11:00", tzPM}};
    for (const Case& c : cases) {
        TTestClock clock(46023.0 + c.Hour / 24);
        auto* lcd = Make<TMvClock>();
        lcd->SetThreaded(false);
        lcd->SetHours24(false);
        lcd->SetShowTimeZone(true);
        // Calling the timer handler directly reads the current time once, with no need to activate
        // the clock or advance it.
        lcd->OnTimerEvent(lcd);
        EXPECT_EQ(lcd->ClockText(), c.Text);
        EXPECT_EQ(lcd->TimeZoneShown(), c.Zone);
        // Deleted here so that the control goes before the test clock of this pass, which ends
        // with the loop body.
        delete lcd;
    }
}

TEST_F(LcdClock, BlinkingSeparatorsShowOnEveryOtherTick)
{
    TTestClock clock;
    auto* lcd = Make<TMvClock>();
    lcd->SetThreaded(false);
    lcd->SetBlink(true);
    lcd->SetActive(true);
    std::vector<bool> shown;
    for (int i = 0; i < 4; ++i) {
        AdvanceClock(1000);
        shown.push_back(lcd->SeparatorsShown());
    }
    // Blinking starts from visible separators, so the first tick hides them.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
    // Separator dots of the 13 x 24 style sit in the 6-pixel column after the second digit.
    const int x0 = (lcd->GetWidth() - lcd->DisplayWidth()) / 2 + 2 * (13 + 2);
    // The four ticks above end with the separators visible, so this image is the lit one and one
    // more tick gives the dark one. Another tick added before this point would swap the two.
    auto lit = RenderToImage(lcd);
    AdvanceClock(1000);
    auto dark = RenderToImage(lcd);
    EXPECT_EQ(PixelOf(lit.get(), x0 + 2, 1 + 8), clLime);
    EXPECT_EQ(PixelOf(dark.get(), x0 + 2, 1 + 8), clBlack);
}

TEST_F(LcdClock, ElapsedCustomAndOutOfRangeTimes)
{
    TTestClock clock;
    auto* lcd = Make<TMvClock>();
    lcd->SetThreaded(false);
    lcd->SetClockType(ctElapsed);
    // With an interval of an hour, 25 hours need 25 ticks instead of 90000 at one per second.
    lcd->GetTimer()->SetInterval(3600 * 1000);
    lcd->SetActive(true);
    clock.Advance(25u * 3600 * 1000);
    EXPECT_EQ(lcd->ClockText(), "01:00");   // past a day, modulo 24 hours

    // Choosing the custom type stops the clock, and a later attempt to activate it has no effect.
    lcd->SetClockType(ctCustom);
    EXPECT_FALSE(lcd->GetActive());
    lcd->SetActive(true);
    EXPECT_FALSE(lcd->GetActive());
    lcd->SetHours(7);
    lcd->SetMinutes(5);
    // Values out of range are ignored, neither clamped nor wrapped, so 7 hours, 5 minutes and 0
    // seconds survive.
    lcd->SetHours(24);
    lcd->SetMinutes(60);
    lcd->SetSeconds(-1);
    EXPECT_EQ(lcd->ClockText(), "07:05");
    EXPECT_EQ(lcd->GetSeconds(), 0);
    EXPECT_TRUE(lcd->SeparatorsShown());
}

// --- segment digits ---

TEST_F(SegmentDigit, ValueAndSegmentsLightTheirBars)
{
    auto* digit = Make<TMvDigit>();
    digit->SetValue(7);
    // 0x51 = 64 + 16 + 1 has three bits set, one for each bar of a 7.
    EXPECT_EQ(digit->GetBinaryValue(), 0x51);
    // 50 x 60 cell: W 42, H 59, half thickness 3; bars centred at x 21, top y 3, middle y 29.
    auto image = RenderToImage(digit);
    EXPECT_EQ(PixelOf(image.get(), 21, 3), clLime);
    EXPECT_EQ(PixelOf(image.get(), 21, 29), clGreen);
    EXPECT_EQ(PixelOf(image.get(), 39, 15), clLime);   // upper right
    // With this set, unlit bars are left out instead of drawn dark, so the middle bar turns from
    // green to black. It stays on for the pixel checks further down.
    digit->SetActiveOnly(true);
    image = RenderToImage(digit);
    EXPECT_EQ(PixelOf(image.get(), 21, 29), clBlack);

    // The first three segments are the lowest three bits: 1 + 2 + 4 = 7. That is the pattern, not
    // the digit, although both happen to be 7 here.
    digit->SetSegments(TMvDigitSegments{seg1, seg2, seg3});
    EXPECT_EQ(digit->GetBinaryValue(), 7);
    digit->SetShowDecimal(true);   // the stored digit's pattern replaces the hand-set one
    EXPECT_EQ(digit->GetBinaryValue(), 0x51 | 0x80);
    // Bit 0x80 is the decimal point alone, so the point lights and the top bar disappears.
    digit->SetBinaryValue(0x80);
    image = RenderToImage(digit);
    EXPECT_EQ(PixelOf(image.get(), 45, 56), clLime);
    EXPECT_EQ(PixelOf(image.get(), 21, 3), clBlack);
    // 10 is not a single digit and is refused. The stored 7 also shows that setting patterns by
    // hand left the digit untouched.
    digit->SetValue(10);
    EXPECT_EQ(digit->GetValue(), 7);

    // OnChange sees the digit it reports.
    std::vector<int> reported;
    digit->OnChange = [&](TObject*) { reported.push_back(digit->GetValue()); };
    digit->SetValue(3);
    EXPECT_EQ(reported, (std::vector<int>{3}));
}

TEST_F(SegmentDigit, GroupShowsTheMagnitudeWithItsDecimalPoint)
{
    auto* group = Make<TMvDigitGroup>();
    struct Case {
        double Value;
        int Digits;
        int Decimals;
        bool LeadingZero;
        const char* Text;
    };
    // Values are rounded to the decimals, the sign is dropped and the point takes no cell of its
    // own, so "3.142" fills four. The digit count is a minimum: 12345.678 with one decimal needs
    // six digits and gets them despite a setting of 4. Without leading zeros the padding is
    // spaces.
    const Case cases[] = {
        {3.14159, 4, 3, true, "3.142"}, {0, 4, 3, true, "0.000"},   {-2.5, 4, 3, true, "2.500"},
        {7, 4, 0, false, "   7"},       {12345.678, 4, 1, true, "12345.7"},
    };
    for (const Case& c : cases) {
        group->SetDigits(c.Digits);
        group->SetDecimals(c.Decimals);
        group->SetLeadingZero(c.LeadingZero);
        group->SetValue(c.Value);
        EXPECT_EQ(group->DisplayText(), c.Text) << c.Value;
        RenderToImage(group);
    }
    // Both values are refused, so the 4 digits and 1 decimal of the last case remain.
    group->SetDigits(0);
    group->SetDecimals(-1);
    EXPECT_EQ(group->GetDigits(), 4);
    EXPECT_EQ(group->GetDecimals(), 1);

    // 3.142 in 120 x 35: four cells of 30; the first carries the lit point, the last none.
    group->SetDecimals(3);
    group->SetValue(3.14159);
    auto image = RenderToImage(group);
    // Cell 30 wide: W 25, H 34, t 2; the point is the rectangle (25, 30)-(29, 34).
    EXPECT_EQ(PixelOf(image.get(), 27, 32), clLime);
    // The last cell starts at 3 * 30 = 90, and the same spot inside it must stay dark.
    EXPECT_EQ(PixelOf(image.get(), 90 + 27, 32), clBlack);
}

TEST_F(SegmentDigit, NotANumberAndInfinityDrawBlankCells)
{
    auto* group = Make<TMvDigitGroup>();
    // Neither value has digits to show. The scan covers the whole control, so even a dark green
    // unlit bar would fail it.
    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        group->SetValue(value);
        auto image = RenderToImage(group);
        for (int y = 0; y < group->GetHeight(); ++y)
            for (int x = 0; x < group->GetWidth(); ++x)
                ASSERT_EQ(PixelOf(image.get(), x, y), clBlack) << x << "," << y;
    }
}

// --- effect label ---

TEST_F(EffectLabel, DefaultLabelCentresARaisedCaption)
{
    auto* label = Make<TMvLabel>();
    label->SetCaption("Kiln");
    EXPECT_EQ(label->GetWidth(), 100);
    EXPECT_EQ(label->GetHeight(), 25);
    EXPECT_EQ(label->GetFont()->GetSize(), 14);
    auto image = RenderToImage(label);
    const TPoint text = label->GetTextExtent();
    int x = 0, y = 0;
    // The coordinates come back through the two arguments. Both are half of the space left by the
    // text, rounded down.
    label->GetLayoutCoords(x, y);
    EXPECT_EQ(x, (100 - text.X) / 2);
    EXPECT_EQ(y, (25 - text.Y) / 2);
    // A raised caption needs a white highlight and a grey shadow. The scan accepts them at any
    // pixel, so it does not depend on the exact glyph shapes of the font.
    bool white = false, grey = false;
    for (int py = 0; py < 25; ++py)
        for (int px = 0; px < 100; ++px) {
            const TColor c = PixelOf(image.get(), px, py);
            white = white || c == clWhite;
            grey = grey || c == clGray;
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(grey);
}

TEST_F(EffectLabel, AutoSizeFollowsTheRotatedText)
{
    auto* label = Make<TMvLabel>();
    label->SetCaption("Steam");
    label->SetAutoSize(true);
    // Taken while the angle is 0 and used as the base for all sizes below; auto-size adds 4 pixels
    // in each direction.
    const TPoint text = label->GetTextExtent();
    EXPECT_EQ(label->GetWidth(), text.X + 4);
    EXPECT_EQ(label->GetHeight(), text.Y + 4);
    struct Case {
        int Angle;
        int Width;
        int Height;
    };
    // Text turned by an angle needs X * cos + Y * sin across, and at 45 degrees both factors are
    // the square root of 0.5. A 50 x 20 text would give 70 * 0.7071 = 49.5, cut to 49, plus 4 = 53
    // both ways.
    const int diagonal = static_cast<int>(std::trunc((text.X + text.Y) * std::sqrt(0.5))) + 4;
    const Case cases[] = {{90, text.Y + 4, text.X + 4}, {45, diagonal, diagonal}, {0, text.X + 4, text.Y + 4}};
    for (const Case& c : cases) {
        label->SetAngle(c.Angle);
        // One pixel of tolerance allows for rounding in the rotated size.
        EXPECT_NEAR(label->GetWidth(), c.Width, 1) << c.Angle;
        EXPECT_NEAR(label->GetHeight(), c.Height, 1) << c.Angle;
        RenderToImage(label);
    }
    // The last case put the angle back to 0, so a longer caption must show up as extra width.
    label->SetCaption("Steam chamber");
    EXPECT_GT(label->GetWidth(), text.X + 4);

    // An aligned label takes its width from the form, and auto-size must not override that even
    // when the text is turned.
    label->SetAlign(alTop);
    label->SetAngle(90);
    EXPECT_EQ(label->GetWidth(), Form->GetClientWidth());
    // 360 is refused, not wrapped to 0, so the earlier 90 stays.
    label->SetAngle(360);
    EXPECT_EQ(label->GetAngle(), 90);
}

TEST_F(EffectLabel, EveryStyleAndAngleDrawsItsEffectColours)
{
    auto* label = Make<TMvLabel>();
    // A square this large leaves room for the short caption at each of the three angles.
    label->SetBounds(0, 0, 120, 120);
    label->SetCaption("Ab");
    struct Case {
        TMvLabelStyle Style;
        bool Highlight;
        bool Shadow;
    };
    const Case cases[] = {{lsNone, false, false}, {lsRaised, true, true}, {lsLowered, true, true},
                          {lsShadow, false, true}};
    for (int angle : {0, 45, 90}) {
        label->SetAngle(angle);
        for (const Case& c : cases) {
            label->SetStyle(c.Style);
            auto image = RenderToImage(label);
            bool white = false, grey = false;
            for (int py = 0; py < 120; ++py)
                for (int px = 0; px < 120; ++px) {
                    const TColor pixel = PixelOf(image.get(), px, py);
                    white = white || pixel == clWhite;
                    grey = grey || pixel == clGray;
                }
            // Equality checks absence as strictly as presence: a plain label must show no white or
            // grey at all, and a shadowed one no white.
            EXPECT_EQ(white, c.Highlight) << "angle " << angle << " style " << int(c.Style);
            EXPECT_EQ(grey, c.Shadow) << "angle " << angle << " style " << int(c.Style);
        }
    }
}

// --- blinking lamp ---

TEST_F(BlinkingLamp, FrequencyAndPeriodAreKeptInRange)
{
    auto* lamp = Make<TBlinker>();
    EXPECT_EQ(lamp->GetWidth(), 50);
    EXPECT_EQ(lamp->GetHeight(), 40);
    struct Case {
        int Count;
        int Period;
    };
    // The period is 1000 / count in whole milliseconds, so 3 gives 333. 2000 would give 0 and is
    // raised to 1. Counts of 0 and below are ignored and must follow the 3, because they are
    // expected to keep its 333.
    const Case cases[] = {{2000, 1}, {3, 333}, {0, 333}, {-5, 333}, {1, 1000}};
    for (const Case& c : cases) {
        lamp->Frekvency(c.Count);
        EXPECT_EQ(lamp->GetPeriod(), c.Period) << c.Count;
    }
    lamp->SetPeriod(0);
    EXPECT_EQ(lamp->GetPeriod(), 1);
}

TEST_F(BlinkingLamp, BlinksOnTheClockAndReturnsToItsSteadyState)
{
    TTestClock clock;
    auto* lamp = Make<TBlinker>();
    lamp->SetPeriod(500);
    lamp->SetBlink(true);
    std::vector<bool> shown;
    for (int i = 0; i < 4; ++i) {
        AdvanceClock(500);
        shown.push_back(lamp->GetShown());
    }
    // The lamp starts unlit, so the first tick lights it and each later tick flips it.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
    // A fifth tick leaves the lamp lit, so that the switch-off below has something to undo.
    AdvanceClock(500);
    ASSERT_TRUE(lamp->GetShown());
    lamp->SetBlink(false);   // drawn lit, but never switched on: back to unlit
    EXPECT_FALSE(lamp->GetShown());
    // Four periods without a change show that the blinking has really stopped.
    AdvanceClock(2000);
    EXPECT_FALSE(lamp->GetShown());

    lamp->On();
    EXPECT_TRUE(lamp->GetShown());
    // A second call must leave the lamp off, not toggle it.
    lamp->Off();
    lamp->Off();
    EXPECT_FALSE(lamp->GetLit());
}

TEST_F(BlinkingLamp, ANewWindowKeepsItBlinking)
{
    TTestClock clock;
    auto* lamp = Make<TBlinker>();
    lamp->SetPeriod(500);
    lamp->SetBlink(true);
    AdvanceClock(500);
    ASSERT_TRUE(lamp->GetShown());

    auto* panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    lamp->SetParent(panel);
    // Creates the window for the new parent at once, before the next tick is due.
    lamp->HandleNeeded();
    AdvanceClock(500);
    // The lamp was lit before the move, so the next tick must darken it. Blinking carries on from
    // its old phase; starting again from unlit would light it here.
    EXPECT_FALSE(lamp->GetShown());
    // The same check for a window rebuilt under an unchanged parent: the next two ticks go on
    // alternating.
    lamp->RecreateWnd();
    lamp->HandleNeeded();
    AdvanceClock(500);
    EXPECT_TRUE(lamp->GetShown());
    AdvanceClock(500);
    EXPECT_FALSE(lamp->GetShown());
}

TEST_F(BlinkingLamp, EveryShapeShowsItsFaceInTheLitOrDarkenedColour)
{
    auto* lamp = Make<TBlinker>();
    lamp->SetColor(clBtnFace);
    lamp->SetOnColor(clRed);
    lamp->On();
    for (TShapeType shape : {stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle}) {
        lamp->SetShape(shape);
        for (bool lit : {true, false}) {
            lit ? lamp->On() : lamp->Off();
            auto image = RenderToImage(lamp);
            // The pixel is the middle of the 50 x 40 lamp, which lies inside each shape. An unlit
            // face is the lit colour with 0x80 taken from each channel, not below 0: red 0xFF
            // becomes 0x7F, and 0xC0 becomes 0x40.
            EXPECT_EQ(PixelOf(image.get(), 25, 20), lit ? clRed : static_cast<TColor>(0x7F)) << int(shape);
        }
    }
    // A round lamp in a wide control is centred: its corners show the control's colour.
    lamp->SetShape(stCircle);
    // The circle takes the smaller side, 40, and is centred across the width: (50 - 40) / 2 = 5
    // pixels on either side.
    EXPECT_EQ(lamp->LampRect(), Rect(5, 0, 45, 40));
    auto image = RenderToImage(lamp);
    EXPECT_EQ(PixelOf(image.get(), 1, 1), static_cast<TColor>(0xC0C0C0));

    // A system colour is resolved before it is darkened: button face 0xC0C0C0 becomes 0x404040.
    lamp->SetOnColor(clBtnFace);
    lamp->Off();
    EXPECT_EQ(lamp->FaceColor(), static_cast<TColor>(0x404040));
}
