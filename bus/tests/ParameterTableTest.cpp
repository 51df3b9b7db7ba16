// The models' parameter tables as data: shape, the rows the frame relies on, options and captions.

#include "BusTestSupport.h"

#include "bus/BusTexts.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace bustest;

namespace {

// Pins down the parameter tables of TKV14 and TKV11 by walking them through ParameterCount and
// Parameter. ShapeOf reduces a table to sets of row numbers and a writable total, and the shape
// tests compare these with sets built by Range. The later tests look at single rows, at captions
// that point to global language texts, and at FormatText, which fills such texts. Rows are
// identified by position, so inserting or moving one shifts the expectations for those after it.
struct TTableShape {
    int rows = 0;
    std::set<int> cyclic;
    std::set<int> text;   // rows kept as raw text only
    int writable = 0;
};

TTableShape ShapeOf(const TBelvoDevice& frame)
{
    TTableShape shape;
    shape.rows = frame.ParameterCount();
    for (int i = 0; i < shape.rows; ++i) {
        const ParameterDef* def = frame.Parameter(i);
        if (def->Cyclic)
            shape.cyclic.insert(i);
        if (!def->Numeric)
            shape.text.insert(i);
        // Writable is added as a number, so the total is a count of rows only while the flag is 0
        // or 1.
        shape.writable += def->Writable;
    }
    return shape;
}

// Both ends are included: Range(24, 27, {0, 1, 2}) gives the seven rows 0, 1, 2, 24, 25, 26 and
// 27. The set is taken by value, so it serves as seed and result.
std::set<int> Range(int first, int last, std::set<int> extra = {})
{
    for (int i = first; i <= last; ++i)
        extra.insert(i);
    return extra;
}

class ParameterTableTest : public ::testing::Test {
protected:
    // The caption test overwrites a global text, so language 0 is applied again after each test to
    // keep the change from reaching the next one.
    void TearDown() override
    {
        SetActiveLanguage(0);
        ResetBus();
    }
};

} // namespace

TEST_F(ParameterTableTest, KV14TableHasItsShape)
{
    TKV14 frame(nullptr, 0, 1, 4);
    TTableShape shape = ShapeOf(frame);
    EXPECT_EQ(shape.rows, 104);
    EXPECT_EQ(shape.cyclic, Range(12, 43, {1, 2}));
    EXPECT_EQ(shape.text, Range(24, 27, {0, 1, 2}));
    EXPECT_EQ(shape.writable, 68);
    EXPECT_STREQ(frame.Parameter(0)->Mnemonic, "II");
    EXPECT_STREQ(frame.Parameter(1)->Mnemonic, "SW");
    EXPECT_STREQ(frame.Parameter(2)->Mnemonic, "SY");
    EXPECT_STREQ(frame.Parameter(3)->Mnemonic, "V0");
    EXPECT_STREQ(frame.Parameter(103)->Mnemonic, "8LH");
    // Raw texts and values are indexed by row number, so both vectors need a slot for every table
    // row.
    EXPECT_EQ(frame.FRawValues.size(), 104u);
    EXPECT_EQ(frame.FValues.size(), 104u);
    EXPECT_EQ(frame.FModelCode, 11);
}

TEST_F(ParameterTableTest, KV11TableHasItsShape)
{
    TKV11 frame(nullptr, 0, 1, 1);
    TTableShape shape = ShapeOf(frame);
    EXPECT_EQ(shape.rows, 86);
    EXPECT_EQ(shape.cyclic, Range(12, 22, {1, 2, 3}));
    EXPECT_EQ(shape.text, std::set<int>({0, 1, 2, 3, 18}));
    EXPECT_EQ(shape.writable, 66);
    EXPECT_STREQ(frame.Parameter(0)->Mnemonic, "II");
    EXPECT_STREQ(frame.Parameter(1)->Mnemonic, "SW");
    EXPECT_STREQ(frame.Parameter(4)->Mnemonic, "V0");
    EXPECT_STREQ(frame.Parameter(85)->Mnemonic, "8WH");
    EXPECT_EQ(frame.FRawValues.size(), 86u);
    EXPECT_EQ(frame.FModelCode, 12);
}

TEST_F(ParameterTableTest, RowsCarryTheirFormats)
{
    TKV14 kv14(nullptr, 0, 1, 4);
    TKV11 kv11(nullptr, 0, 1, 1);
    struct Case {
        const TBelvoDevice& frame;
        int row;
        const char* mnemonic;
        int writable, decimals;
        float min, max;
        const char* label;
        Cardinal suffix;
        const char* optionAtMax;
    } cases[] = {
        {kv14, 52, "1OF", 1, 1, -99, 99, "OFS.", '1', nullptr},
        {kv14, 72, "1RS", 1, 1, 0, 999, "rSP ", ' ', nullptr},
        {kv14, 7, "SN", 0, 0, 0, 8, "5ond", ' ', "Linear signal"},
        {kv14, 60, "1WI", 1, 0, 0, 3, "Pch.", '1', "ch 4"},
        {kv14, 28, "1Ks", 0, 0, 0, 3, "    ", ' ', "Holdback"},
        {kv11, 17, "OL", 0, 0, 0, 100, " ", 0, nullptr},
        {kv11, 23, "DA", 1, 0, 1, 99, "dHA", 0, nullptr},
        {kv11, 31, "CT", 1, 0, 0, 1, "Ctr", 0, "Pid  "},
        {kv11, 20, "Kf", 0, 0, 0, 3, "    ", ' ', "Kraj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mnemonic);
        const ParameterDef* def = c.frame.Parameter(c.row);
        EXPECT_STREQ(def->Mnemonic, c.mnemonic);
        EXPECT_EQ(def->Writable, c.writable);
        EXPECT_EQ(def->Decimals, c.decimals);
        EXPECT_FLOAT_EQ(def->Min, c.min);
        EXPECT_FLOAT_EQ(def->Max, c.max);
        // Exactly four characters are read because a label such as "Pch." fills them and need not
        // end in a NUL. A shorter one is cut at its first NUL; without any, find gives npos and
        // substr keeps all four.
        std::string label(def->Label, 4);
        EXPECT_EQ(label.substr(0, label.find('\0')), c.label);
        EXPECT_EQ(def->Suffix, c.suffix);
        // Options are indexed by the row's value, so Max must be the last valid index: 1WI runs
        // from 0 to 3 and Options[3] is "ch 4". A null optionAtMax means that the row must have no
        // list.
        if (c.optionAtMax)
            EXPECT_STREQ(def->Options[static_cast<int>(def->Max)], c.optionAtMax);
        else
            EXPECT_EQ(def->Options, nullptr);
    }
}

TEST_F(ParameterTableTest, CaptionsFollowTheLanguageTexts)
{
    TKV11 kv11(nullptr, 0, 1, 1);
    TKV14 kv14(nullptr, 0, 1, 4);
    EXPECT_EQ(*kv11.Parameter(12)->Caption, u"Temperature");
    EXPECT_EQ(*kv11.Parameter(13)->Caption, u"Temperature II");
    EXPECT_EQ(*kv14.Parameter(11)->Caption, u"Scroll time");
    StrAmbientTemperature2 = u"Temperatura II";
    kv11.ApplyLanguage();
    EXPECT_EQ(*kv11.Parameter(13)->Caption, u"Temperatura II");
    // Addresses are compared, not texts: rows 16 to 19 must share the one global, and a copy with
    // equal wording would fail.
    for (int chamber = 0; chamber < 4; ++chamber)
        EXPECT_EQ(kv14.Parameter(16 + chamber)->Caption, &StrMeasuredValue);
}

TEST(FormatText, FillsArgumentsAndLeavesBadSpecifiersAlone)
{
    EXPECT_EQ(FormatText(StrStartProces, {u"3", u"3"}), u"Do you want to start PROGRAM 3 in CHAMBER 3?");
    EXPECT_EQ(FormatText(u"%d%% of %s", {u"50", u"x"}), u"50% of x");
    // The only argument goes to the first %s. The second %s has none left, and %x and the final %
    // are no known specifiers, so all three stay as written.
    EXPECT_EQ(FormatText(u"%s and %s and %x %", {u"one"}), u"one and %s and %x %");
    EXPECT_EQ(FormatText(StrMisplacedDevice, {u"0.7", u">1143"}),
              u"Misplaced device type with address: 0.7 and ID >1143.\\r\\nTry again?");
}
