// Values crossing the data layer: conversions between kinds and what is refused.

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/data/DbValue.h"

#include <gtest/gtest.h>

namespace {

// Checks what a TDbValue gives back when its content is asked for as another kind, and which
// content raises EConvertError. The cases run from plain conversions through date-times to text
// encodings. The last test switches the process-wide ANSI code page, so it saves the old page
// first and restores it at the end.
TEST(TDbValue, ConvertsBetweenKindsAndRefusesWhatIsNotANumber)
{
    EXPECT_EQ(TDbValue(" 42 ").AsInteger(), 42);
    // A fractional number is rounded, not cut off: 2.6 becomes 3.
    EXPECT_EQ(TDbValue(2.6).AsInteger(), 3);
    EXPECT_EQ(TDbValue(true).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(TDbValue("-1.5e2").AsFloat(), -150.0);
    EXPECT_TRUE(TDbValue("true").AsBoolean());
    EXPECT_FALSE(TDbValue(0).AsBoolean());
    EXPECT_EQ(TDbValue(false).AsString(), "False");
    EXPECT_EQ(TDbValue(0.1).AsString(), "0.1");
    // A single-precision reading keeps the digits it was read with.
    EXPECT_EQ(TDbValue(23.4f).AsFloat(), 23.4);

    TDbValue null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.AsInteger(), 0);
    EXPECT_EQ(null.AsString(), "");
    EXPECT_EQ(null.AsDateTime(), 0.0);

    // Null reads as 0, but text must be a whole integer: "1.5" is refused although the number 2.6
    // is rounded.
    for (const char* bad : {"", "4x", "1.5", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TDbValue(bad).AsInteger(), EConvertError);
    }
    EXPECT_THROW(TDbValue("1,5").AsFloat(), EConvertError);
    EXPECT_THROW(TDbValue("maybe").AsBoolean(), EConvertError);
    EXPECT_THROW(TDbValue(1e300).AsInteger(), EConvertError);
}

TEST(TDbValue, DateTimesReadTheStoredTextAndDayNumbers)
{
    const TDateTime when = EncodeDate(2026, 12, 12) + EncodeTime(8, 45, 30, 125);
    EXPECT_DOUBLE_EQ(TDbValue("2026-12-12 08:45:30.125").AsDateTime(), when);
    EXPECT_DOUBLE_EQ(TDbValue(when).AsDateTime(), when);
    EXPECT_EQ(TDbValue::DateTime(when).AsString(), "2026-12-12 08:45:30.125");
    EXPECT_EQ(TDbValue::DateTime(when).Kind(), TDbValueKind::DateTime);
    EXPECT_FALSE(TDbValue::DateTime(when) == TDbValue(when)) << "a date-time is not the same as its day number";
    // The first entry has the wrong layout; the next two have the right one but name a day and an
    // hour that do not exist.
    for (const char* bad : {"12/12/2026", "2026-02-30 10:00:00", "2026-12-12 24:00:00", "garbage"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TDbValue(bad).AsDateTime(), EConvertError);
    }
}

TEST(TDbValue, TextIsKeptInTheDatabaseFormWhateverTheAnsiCodePage)
{
    const int previous = GetACP();
    SetAnsiCodePage(1252);
    const TDbValue ansi("caf\xE9");
    EXPECT_EQ(ansi.AsUtf8(), "caf\xC3\xA9") << "8-bit text is taken in the ANSI page";
    EXPECT_EQ(ansi.AsString(), "caf\xE9");
    EXPECT_EQ(ansi.AsWideString(), u"caf\u00E9");
    // U+1F332 takes two UTF-16 units, yet page 1252 turns it into a single question mark.
    const TDbValue wide = TDbValue::Wide(u"\u0416 \U0001F332");
    EXPECT_EQ(wide.AsWideString(), u"\u0416 \U0001F332") << "wide text keeps what the page cannot hold";
    EXPECT_EQ(wide.AsString(), "? ?");
    EXPECT_EQ(wide.AsUtf8(), "\xD0\x96 \xF0\x9F\x8C\xB2");
    EXPECT_EQ(TDbValue::Utf8("caf\xC3\xA9"), ansi);
    SetAnsiCodePage(65001);
    // These two bytes are not valid UTF-8.
    EXPECT_EQ(TDbValue("\xFF\xFE").AsUtf8(), "\xFF\xFE") << "bytes under a UTF-8 page are kept as they are";
    SetAnsiCodePage(previous);
}

} // namespace
