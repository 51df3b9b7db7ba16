// Request frames byte for byte, the read answer check, status words and the bus number grammar.

#include "BusTestSupport.h"

#include "bus/Kv11.h"
#include "bus/Kv14.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace bustest;

namespace {

// Checks the bus protocol helpers in both directions without a bus. BuildReadRequest and
// BuildWriteRequest turn a frame's address and a mnemonic into bytes, which are compared as hex,
// while ParseReadResponse takes answer bytes and stores raw text and number in the frame's row.
// HexDigitAt then picks digits out of that stored text, and FormatEditValue makes the text a write
// carries. RowOf links mnemonics to row numbers with a case-sensitive comparison and gives -1 when
// none matches, which callers here do not check.
int RowOf(const TBelvoDevice& frame, const char* mnemonic)
{
    for (int i = 0; i < frame.ParameterCount(); ++i)
        if (std::strcmp(frame.Parameter(i)->Mnemonic, mnemonic) == 0)
            return i;
    return -1;
}

class ProtocolTest : public ::testing::Test {
protected:
    void TearDown() override { ResetBus(); }
};

} // namespace

// Every request starts with EOT (04) and each address digit twice, so 4 and 5 become 34 34 35 35.
// A read ends with ENQ (05) after the mnemonic. A write puts mnemonic and value between STX (02)
// and ETX (03), then adds the XOR of all bytes after STX up to and including ETX: for SW with an
// empty value, 53 ^ 57 ^ 03 = 07. The address is outside the check, so the device, group and
// network writes of 1OF all end in 12; group replaces the second digit with 7E, network both.
TEST_F(ProtocolTest, RequestFramesMatchTheWorkedExamples)
{
    TKV14 at01(nullptr, 0, 1, 4);
    TKV14 at07(nullptr, 0, 7, 4);
    TKV11 at45(nullptr, 4, 5, 1);
    TKV14 at05(nullptr, 0, 5, 4);
    TKV14 at12(nullptr, 1, 2, 4);
    TKV11 at31(nullptr, 3, 1, 1);
    struct Case {
        const char* what;
        AnsiString request;
        std::string hex;
    } cases[] = {
        {"read 1PV @01", BuildReadRequest(at01, RowOf(at01, "1PV")), "04 30 30 31 31 31 50 56 05"},
        {"read II @07", BuildReadRequest(at07, 0), "04 30 30 37 37 49 49 05"},
        {"read Ks @45", BuildReadRequest(at45, RowOf(at45, "Ks")), "04 34 34 35 35 4B 73 05"},
        {"write 1OF device", BuildWriteRequest(at01, wmDevice, "1OF", "2.5"), "04 30 30 31 31 02 31 4F 46 32 2E 35 03 12"},
        {"write 1OF group", BuildWriteRequest(TKV14(nullptr, 3, 1, 4), wmGroup, "1OF", "2.5"),
         "04 33 33 7E 7E 02 31 4F 46 32 2E 35 03 12"},
        {"write 1OF network", BuildWriteRequest(at01, wmNetwork, "1OF", "2.5"),
         "04 7E 7E 7E 7E 02 31 4F 46 32 2E 35 03 12"},
        {"SW cleared", BuildWriteRequest(at12, wmDevice, "SW", ">0000"), "04 31 31 32 32 02 53 57 3E 30 30 30 30 03 39"},
        {"SW locked", BuildWriteRequest(at12, wmDevice, "SW", ">0005"), "04 31 31 32 32 02 53 57 3E 30 30 30 35 03 3C"},
        {"start 3KS", BuildWriteRequest(at05, wmDevice, "3KS", ">0102"), "04 30 30 35 35 02 33 4B 53 3E 30 31 30 32 03 15"},
        {"stop 4KS", BuildWriteRequest(at05, wmDevice, "4KS", ">0005"), "04 30 30 35 35 02 34 4B 53 3E 30 30 30 35 03 14"},
        {"start 1KS", BuildWriteRequest(at31, wmDevice, "1KS", ">0104"), "04 33 33 31 31 02 31 4B 53 3E 30 31 30 34 03 11"},
        {"set -1.5", BuildWriteRequest(at05, wmDevice, "1OF", FormatEditValue(-1.5f, 1)),
         "04 30 30 35 35 02 31 4F 46 2D 31 2E 35 03 3C"},
        {"empty value", BuildWriteRequest(at01, wmDevice, "SW", ""), "04 30 30 31 31 02 53 57 03 07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Hex(c.request), c.hex);
    }
}

TEST_F(ProtocolTest, BlockCheckMayBeCarriageReturnOrLineFeed)
{
    TKV14 at01(nullptr, 0, 1, 4);
    // The check can take any value the XOR yields: 31 ^ 4F ^ 46 ^ 31 ^ 03 = 0A, and with "6" as
    // the value 0D. Code that trims line ends from a frame would lose it.
    EXPECT_EQ(BuildWriteRequest(at01, wmDevice, "1OF", "1").back(), '\x0A');
    EXPECT_EQ(BuildWriteRequest(at01, wmDevice, "1OF", "6").back(), '\x0D');
    EXPECT_EQ(Hex(Answer("Kt", "1")), "02 4B 74 31 03 0D");
}

TEST_F(ProtocolTest, WriteRefusesControlCharactersItCannotCarry)
{
    TKV14 at01(nullptr, 0, 1, 4);
    // An ETX inside the value would end the block early for the receiver. The literal is split
    // because "\x035" would be read as one hex escape that swallows the 5.
    EXPECT_THROW(BuildWriteRequest(at01, wmDevice, "1OF", "2\x03" "5"), EConvertError);
    EXPECT_THROW(BuildWriteRequest(at01, wmDevice, "1OF", "2\r\n"), EConvertError);
}

// The echoed mnemonic is checked before the ETX, so an echo cut short gives bsMnemonic and not
// bsProtocol. Raw text is stored before the conversion to a number: "abc" replaces "old" while the
// value stays 1.5. Mnemonic, check and framing errors change neither. For "23.4" the right check
// is 2F, so 2E differs in one bit. A lone EOT counts as success with "NA" as the text, and NAK as
// success with nothing changed.
TEST_F(ProtocolTest, ReadAnswerStatusFollowsItsBytes)
{
    struct Case {
        const char* what;
        AnsiString answer;
        BusStatus status;
        AnsiString raw;   // raw text of 1PV afterwards (it starts as "old")
        float value;      // float of 1PV afterwards (it starts as 1.5)
    } cases[] = {
        {"number", Answer("1PV", "23.4"), bsOk, "23.4", 23.4f},
        {"filler after the check", Answer("1PV", "23.4") + AnsiString(5, '\x7F'), bsOk, "23.4", 23.4f},
        {"negative exponent", Answer("1PV", " -2.5e1 "), bsOk, " -2.5e1 ", -25.0f},
        {"empty value", Answer("1PV", ""), bsFormat, "", 1.5f},
        {"not a number", Answer("1PV", "abc"), bsFormat, "abc", 1.5f},
        {"locale words", Answer("1PV", "nan"), bsFormat, "nan", 1.5f},
        {"comma separator", Answer("1PV", "2,5"), bsFormat, "2,5", 1.5f},
        {"beyond single", Answer("1PV", "1e40"), bsFormat, "1e40", 1.5f},
        {"hex float", Answer("1PV", "0x1p3"), bsFormat, "0x1p3", 1.5f},
        {"other echo", Answer("1SP", "23.4"), bsMnemonic, "old", 1.5f},
        {"echo cut short", Bytes({0x02, '1', 'P'}), bsMnemonic, "old", 1.5f},
        {"check off by one bit", Answer("1PV", "23.4").substr(0, 9) + "\x2E", bsCheckSum, "old", 1.5f},
        {"no ETX", Bytes({0x02, '1', 'P', 'V', '2', '3'}), bsProtocol, "old", 1.5f},
        {"ETX without check", Bytes({0x02, '1', 'P', 'V', '2', 0x03}), bsProtocol, "old", 1.5f},
        {"lone EOT", Bytes({0x04}), bsOk, "NA", 1.5f},
        {"NAK", Bytes({0x15}), bsOk, "old", 1.5f},
        {"time-out", Bytes({0x83}), bsTimeOut, "old", 1.5f},
        {"other first byte", Bytes({0x06}), bsProtocol, "old", 1.5f},
        {"nothing", AnsiString(), bsProtocol, "old", 1.5f},
    };
    TKV14 frame(nullptr, 0, 1, 4);
    int row = RowOf(frame, "1PV");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parser writes into the one frame all cases share, so both fields are set again
        // first; otherwise a leftover from the previous case could pass for a result.
        frame.FRawValues[row] = "old";
        frame.FValues[row] = 1.5f;
        EXPECT_EQ(ParseReadResponse(frame, c.answer, row), c.status);
        EXPECT_EQ(frame.FRawValues[row], c.raw);
        EXPECT_FLOAT_EQ(frame.FValues[row], c.value);
    }
    // Masking with 0x7F drops the status's top bit, and what remains is the index into ErrorNames.
    EXPECT_EQ(ErrorNames[bsCheckSum & 0x7F], "CHESK_SUM");
    EXPECT_EQ(ErrorNames[bsTimeOut & 0x7F], "TIME_OUT");
    EXPECT_EQ(ErrorNames[bsOk & 0x7F], "");
}

TEST_F(ProtocolTest, TextRowsKeepTheirRawTextAndMnemonicsAreCaseSensitive)
{
    TKV14 frame(nullptr, 0, 1, 4);
    int status = RowOf(frame, "1KS");
    // A text row skips the conversion, so ">0101" is bsOk and not bsFormat, and the value stays 0.
    EXPECT_EQ(ParseReadResponse(frame, Answer("1KS", ">0101"), status), bsOk);
    EXPECT_EQ(frame.FRawValues[status], ">0101");
    EXPECT_FLOAT_EQ(frame.FValues[status], 0.0f);
    // 1Ks is a different mnemonic from 1KS, so ignoring case would store one row's answer in the
    // other.
    EXPECT_EQ(ParseReadResponse(frame, Answer("1Ks", "2"), status), bsMnemonic);
    EXPECT_EQ(ParseReadResponse(frame, Bytes({0x04}), status), bsOk);
    EXPECT_EQ(frame.FRawValues[status], "NA");
    EXPECT_EQ(ParseReadResponse(frame, Answer("1KS", ">0000"), status), bsOk);
    EXPECT_EQ(frame.FRawValues[status], ">0000");
}

// Positions count from 1 and include the ">": in ">8a0F" position 2 is 8 and position 5 is F, or
// 15. Position 0, a position past the end and the lower-case a all fail and leave digit untouched,
// which the preset 99 shows.
TEST_F(ProtocolTest, HexDigitAtReadsOnlyDigitsAndUpperCaseLetters)
{
    TKV14 frame(nullptr, 0, 1, 4);
    frame.FRawValues[1] = ">8a0F";
    struct Case {
        int position;
        bool ok;
        Byte digit;
    } cases[] = {{2, true, 8}, {3, false, 99}, {4, true, 0}, {5, true, 15}, {6, false, 99}, {0, false, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Byte digit = 99;
        EXPECT_EQ(HexDigitAt(frame, 1, c.position, digit), c.ok);
        EXPECT_EQ(digit, c.digit);
    }
}

// Ties round away from zero, so 0.25 with one decimal gives "0.3", where printf would normally
// give "0.2". A negative value that rounds to zero loses its sign, and a decimals value of 3 gives
// a single place.
TEST(FormatEditValue, RoundsToTheRowsDecimals)
{
    struct Case {
        float value;
        int decimals;
        AnsiString text;
    } cases[] = {
        {5.0f, 2, "5.00"}, {12.6f, 0, "13"}, {-1.5f, 1, "-1.5"}, {9.9f, 1, "9.9"},
        {0.25f, 1, "0.3"}, {-0.04f, 1, "0.0"}, {0.05f, 2, "0.05"}, {3.0f, 3, "3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatEditValue(c.value, c.decimals), c.text);
    }
}
