// Code pages, UTF-7, UTF-8, UCS-2, resource strings, the command line and the kit's foundations.
#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/Uktsystem.h"
#include "controls/unicode/Uktwindows.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/core/TextCodec.h"
#include "framework/system/UktPlatform.h"
#include "framework/system/process/ChildProcess.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <sstream>

// Checks conversions between wide strings and bytes, then resource strings, command-line
// splitting, platform flags and error checks. Most conversion tables run in both directions, so a
// row must hold the encoder's exact output and not merely bytes the decoder would accept. Tests
// that change process-wide state, such as the ANSI code page, the resource-string hook or the
// default system code page, hold the change in a scope object or reset it by hand, because later
// tests run in the same process. One disabled test serves as a child program, which another test
// starts from this same executable.
TEST(Utf7, EncodesAndDecodesTheWorkedExamples)
{
    // The encoder closes a run with a hyphen only where the next character could be taken for part
    // of it: before a letter, digit or hyphen, but not before a full stop or at the end of the
    // text.
    struct Case {
        WideString wide;
        AnsiString utf7;
    } cases[] = {
        {u"Hi Mom -\u263A-!", "Hi Mom -+Jjo--!"},
        {u"A\u2262\u0391.", "A+ImIDkQ."},
        {u"\u00A31", "+AKM-1"},
        {u"+", "+-"},
        {u"a+b", "a+-b"},
        {u"~", "+AH4"},
        {u"~a", "+AH4-a"},
        {u"~.", "+AH4."},
        {u"\u65E5\u672C\u8A9E", "+ZeVnLIqe"},
        {u"\u00E9+", "+AOkAKw"},
        {u"a\\b", "a+AFw-b"},
        {u"\xD83D\xDE00", "+2D3eAA"},
        {u"Ab\u20AC", "Ab+IKw"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf7);
        // U+263A is padded with two zero bits to 001001 100011 101000, which is 9, 35 and 40, or
        // "Jjo". A plus sign that follows an encoded character stays in its run, so U+00E9 and '+'
        // together give "AOkAKw".
        EXPECT_EQ(WideStringToUTF7(c.wide), c.utf7);
        EXPECT_EQ(UTF7ToWideString(c.utf7), c.wide);
    }
}

TEST(Utf7, DecodingEndsRunsAtHyphensAndOtherCharacters)
{
    // The first hyphen closes the run and disappears; the second one is text.
    EXPECT_EQ(UTF7ToWideString("+AH4--"), u"~-");
    // The encoder leaves out this closing hyphen at the end of a text, but the decoder has to
    // accept it.
    EXPECT_EQ(UTF7ToWideString("+ZeVnLIqe-"), u"\u65E5\u672C\u8A9E");
    EXPECT_EQ(UTF7ToWideString("+AH4."), u"~.");
}

TEST(Utf7, IllFormedInputFailsAfterTheWholeInput)
{
    // "+AH5" leaves the bits 01 after its 16-bit unit, where only zero padding may stand. "+!" and
    // "a+" open a run that holds nothing, "+AA-" carries 12 bits, too few for a unit, and \xE9 is
    // no 7-bit character.
    for (const AnsiString& bad : {AnsiString("+AH5"), AnsiString("+!"), AnsiString("a+"), AnsiString("\xE9"),
                                  AnsiString("+AA-"), AnsiString("ok \xE9 ok")}) {
        SCOPED_TRACE(bad);
        try {
            UTF7ToWideString(bad);
            // This failure is not fatal, so the inputs that follow are still tried.
            ADD_FAILURE() << "no error";
        } catch (const EUktGeneralError& e) {
            EXPECT_EQ(e.Message(), "Invalid UTF7");
        }
    }
}

TEST(CodePages, RoundTripsAndTurnsUnmappableCharactersIntoQuestionMarks)
{
    struct Case {
        Cardinal codePage;
        AnsiString bytes;
        WideString wide;
    } cases[] = {
        {1250, "\xE8\x9A\x9E", u"\u010D\u0161\u017E"},
        {1251, "\xC6\xE8\xE2", u"\u0416\u0438\u0432"},
        {1252, "\x80\xE9", u"\u20AC\u00E9"},
        {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(StringToWideStringEx(c.bytes, c.codePage), c.wide);
        EXPECT_EQ(WideStringToStringEx(c.wide, c.codePage), c.bytes);
    }
    EXPECT_EQ(WideStringToStringEx(u"\u0416", 1252), "?");
    // The literal is split because a hex escape takes in all hex digits that follow, and 'b' is
    // one.
    EXPECT_EQ(WideStringToStringEx(u"a\u20ACb", 1251), "a\x88" "b");
    // Each character that is lost gives its own question mark.
    EXPECT_EQ(WideStringToStringEx(u"\u0416\u03A9", 1250), "??");
    EXPECT_EQ(WideStringToStringEx(u"x\u0E01", 932), "x?");
    // The five bytes 1252 leaves undefined read as the C1 controls of their value and write back.
    const AnsiString undefined = "\x81\x8D\x8F\x90\x9D";
    EXPECT_EQ(StringToWideStringEx(undefined, 1252), u"\u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(WideStringToStringEx(u"\u0081\u008D\u008F\u0090\u009D", 1252), undefined);
}

TEST(CodePages, AnsiConversionFollowsTheProcessCodePage)
{
    // The functions below take no code page argument, so the expected bytes hold only while 1252
    // is set.
    TAnsiCodePageScope ansi(1252);
    EXPECT_EQ(UktWideToAnsi(u"\u03A9"), "?");
    EXPECT_EQ(UktAnsiToWide("\x80"), u"\u20AC");
    EXPECT_FALSE(IsWideCharMappableToAnsi(u'\u0416'));
    EXPECT_TRUE(IsWideCharMappableToAnsi(u'A'));
    // A real question mark equals the substitute for unmappable characters, so a check that only
    // looked for '?' in the converted text would wrongly reject it.
    EXPECT_TRUE(IsWideCharMappableToAnsi(u'?'));
    EXPECT_FALSE(IsWideStringMappableToAnsi(u"ok\u0416"));
}

TEST(Utf8, BadBytesBecomeReplacementCharactersAndTheRestSurvives)
{
    // \xC3 opens a two-byte sequence that the end of the text cuts off.
    EXPECT_EQ(UTF8ToWideString("A\xC3"), u"A\uFFFD");
    EXPECT_EQ(UTF8ToWideString("a\xFF" "b"), u"a\uFFFD" "b");
    EXPECT_EQ(UTF8ToWideString("\xC0\xAF"), u"\uFFFD\uFFFD"); // overlong slash
    WideString strict;
    // The Try form reports malformed bytes by returning false, where the plain form puts in
    // replacement characters.
    EXPECT_FALSE(TryUTF8ToWideString("A\xC3", strict));
    EXPECT_TRUE(TryUTF8ToWideString("\xC3\xBF", strict));
    EXPECT_EQ(strict, u"\u00FF");
}

TEST(Utf8, CharactersAboveFFFFUseFourBytesAndEncodedSurrogatesReadBack)
{
    const WideString grinning = u"\xD83D\xDE00";
    EXPECT_EQ(WideStringToUTF8(grinning), "\xF0\x9F\x98\x80");
    EXPECT_EQ(UTF8ToWideString("\xF0\x9F\x98\x80"), grinning);
    // Other bytes read the same through the kit and the core.
    for (const char* bytes : {"\xED\x9F\xBF", "\xEE\x80\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "x\xE2\x82"}) {
        SCOPED_TRACE(bytes);
        // The first two entries are U+D7FF and U+E000, the neighbours of the surrogate range. F4
        // 90 80 80 would be U+110000, one past the last code point, and the final entry breaks off
        // inside a sequence.
        EXPECT_EQ(UTF8ToWideString(bytes), Utf8ToWide(bytes));
    }
    // A lone surrogate, which the kit writes as its own three bytes, reads back as itself, and a pair
    // written as two three-byte sequences (as older files have it) as the pair.
    WideString read;
    EXPECT_TRUE(TryUTF8ToWideString(WideStringToUTF8(u"a\xD800"), read));
    EXPECT_EQ(read, u"a\xD800");
    // A low surrogate before a high one is no pair, so both must come back as separate units.
    EXPECT_EQ(UTF8ToWideString(WideStringToUTF8(u"\xDC00" "b\xD83D")), u"\xDC00" "b\xD83D");
    // ED A0 BD is D83D and ED B8 80 is DE00; the decoder joins the two halves.
    EXPECT_EQ(UTF8ToWideString("\xED\xA0\xBD\xED\xB8\x80"), grinning);
    // A surrogate sequence that is cut short gives one replacement for both bytes, unlike C0 AF
    // above, where each byte gets its own.
    EXPECT_EQ(UTF8ToWideString("\xED\xA0"), u"\uFFFD");
    EXPECT_EQ(WideStringToUTF8(u"\u00FF"), "\xC3\xBF");
    EXPECT_EQ(StringToWideStringEx("\xE2\x82\xAC", CP_UTF8), u"\u20AC");
}

TEST(Ucs2, BytesAreLittleEndianUnitsAndAnOddByteIsIgnored)
{
    // The length is passed because the literal contains zero bytes, at which a plain C string
    // would end.
    EXPECT_EQ(UCS2ToWideString(AnsiString("\x41\x00\x42\x00\x43", 5)), u"AB");
    EXPECT_EQ(WideStringToUCS2(u"AB"), AnsiString("\x41\x00\x42\x00", 4));
    EXPECT_EQ(UCS2ToWideString(""), u"");
    WideString text = u"\x4100\x4200";
    // The function gets only a pointer and works in place, so the terminating zero has to mark the
    // end. 0x4100 becomes 0x0041, 'A'.
    StrSwapByteOrder(text.data());
    EXPECT_EQ(text, u"AB");
}

TEST(CodePages, CharacterSetsAndLocalesName)
{
    EXPECT_EQ(CharSetToCodePage(238), 1250u);
    EXPECT_EQ(CharSetToCodePage(204), 1251u);
    EXPECT_EQ(CharSetToCodePage(128), 932u);
    // A character set that cannot be translated raises an error, while an unknown locale falls
    // back.
    EXPECT_THROW(CharSetToCodePage(77), EOSError);
    EXPECT_EQ(LCIDToCodePage(0x081A), 1250u);
    EXPECT_EQ(LCIDToCodePage(0x0419), 1251u);
    TAnsiCodePageScope ansi(1252);
    EXPECT_EQ(LCIDToCodePage(0x7FFF), 1252u); // unknown locale: the ANSI code page
    EXPECT_EQ(KeyUnicode(0x263A), u'\u263A');
}

TEST(ResourceStrings, AddressesOfTextsAndStringTables)
{
    TAnsiCodePageScope ansi(1252);
    static const char signatureOnly[] = "\xEF\xBB\xBF";
    static const char signatureAndText[] = "\xEF\xBB\xBF\xC5\xBD";
    TResStringRec record;
    // Identifier has two uses: here it carries the address of a zero-terminated text, further down
    // the number of a string in a module's table.
    record.Identifier = reinterpret_cast<std::uintptr_t>(signatureOnly);
    // A signature with nothing after it is read as three ANSI characters. With text after it, as
    // in the next case, it is dropped and the rest is read as UTF-8.
    EXPECT_EQ(WideLoadResString(&record), u"\u00EF\u00BB\u00BF");
    record.Identifier = reinterpret_cast<std::uintptr_t>(signatureAndText);
    EXPECT_EQ(WideLoadResString(&record), u"\u017D");
    EXPECT_EQ(WideLoadResString(nullptr), u"");

    HMODULE module = 0x4242;
    UktRegisterStringResource(module, 7, WideString(5000, u'x'));
    record.Module = &module;
    record.Identifier = 7;
    // Table texts are cut at 4096 units, so 904 of the 5000 are lost.
    EXPECT_EQ(WideLoadResString(&record).size(), 4096u);
    record.Identifier = 8;
    EXPECT_EQ(WideLoadResString(&record), u"");

    // When the hook returns true, its value is the answer, even for identifier 8, which has no
    // text in the table.
    WideCustomLoadResString = [](const TResStringRec*, WideString& value) {
        value = u"translated";
        return true;
    };
    EXPECT_EQ(WideLoadResString(&record), u"translated");
    // The hook is global; left in place, it would answer every later load with "translated".
    WideCustomLoadResString = nullptr;
}

TEST(CommandLine, ArgumentsFollowTheQuotingRules)
{
    // The empty quotes inside c""d add nothing and do not split the word, so it reads as "cd".
    const WideString line = u"prog \"a b\" c\"\"d \"\" e";
    std::vector<WideString> arguments;
    WideString param;
    const WideChar* p = NextWideParam(line.c_str(), param);
    EXPECT_EQ(param, u"prog");
    for (;;) {
        p = NextWideParam(p, param);
        // An empty parameter means the end of the line. That works only because a lone "" is
        // skipped; otherwise the loop would stop before "e".
        if (param.empty())
            break;
        arguments.push_back(param);
    }
    EXPECT_EQ(arguments, (std::vector<WideString>{u"a b", u"cd", u"e"}));
    EXPECT_GE(WideParamCount(), 0);
    EXPECT_EQ(WideParamStr(WideParamCount() + 1), u"");
    // No argument stands before the program's name, however far back the index asks.
    for (const int index : {-1, INT_MIN})
        EXPECT_EQ(WideParamStr(index), u"") << index;
    EXPECT_FALSE(WideParamStr(0).empty());
}

// Run by the test below as a program of its own: prints the arguments it was given, one a line.
TEST(CommandLine, DISABLED_ChildPrintsItsArguments)
{
    for (int i = 1; i <= WideParamCount(); ++i)
        std::printf("param:%s\n", WideToUtf8(WideParamStr(i)).c_str());
    // The index one past the last argument has to give an empty text, which the parent checks by
    // this tag.
    std::printf("beyond:%s\n", WideToUtf8(WideParamStr(WideParamCount() + 1)).c_str());
}

// Starts this executable again with a filter that picks the disabled test above, then finds the
// tagged lines among the test framework's own output.
TEST(CommandLine, ArgumentsComeBackAsTheProgramWasGivenThem)
{
    // A double quote inside an argument is part of it and joins it to nothing; blanks and letters
    // outside ASCII stay; an empty argument is skipped.
    const TChildResult child = RunChildProgram(
        UktPlatform::ExecutablePath(),
        {"--gtest_filter=CommandLine.DISABLED_ChildPrintsItsArguments", "--gtest_also_run_disabled_tests",
         "x\"y", "z", "", "\"quoted\"", "a b", "\xD0\x9F\xD0\xB5\xD1\x9B"});
    ASSERT_TRUE(child.ExitedWith(0)) << child.Errors;
    std::vector<AnsiString> params;
    // Starts as "none" so that a missing "beyond:" line cannot pass for the empty text expected at
    // the end.
    AnsiString beyond = "none";
    std::istringstream lines(child.Output);
    for (AnsiString line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match only at the start of the line; 6 is the
        // length of "param:".
        if (line.rfind("param:", 0) == 0)
            params.push_back(line.substr(6));
        else if (line.rfind("beyond:", 0) == 0)
            beyond = line.substr(7);
    }
    EXPECT_EQ(params, (std::vector<AnsiString>{"--gtest_filter=CommandLine.DISABLED_ChildPrintsItsArguments",
                                               "--gtest_also_run_disabled_tests", "x\"y", "z", "\"quoted\"", "a b",
                                               "\xD0\x9F\xD0\xB5\xD1\x9B"}));
    EXPECT_EQ(beyond, "");
}

TEST(KitFoundations, PlatformFlagsFollowTheVersionNumbers)
{
    // Declaring the results constexpr also requires the function to work at compile time.
    constexpr TUktPlatformFlags w2000 = UktPlatformFlagsFor(VER_PLATFORM_WIN32_NT, 5, 0);
    constexpr TUktPlatformFlags xp = UktPlatformFlagsFor(VER_PLATFORM_WIN32_NT, 5, 1);
    constexpr TUktPlatformFlags vista = UktPlatformFlagsFor(VER_PLATFORM_WIN32_NT, 6, 0);
    constexpr TUktPlatformFlags me = UktPlatformFlagsFor(VER_PLATFORM_WIN32_WINDOWS, 4, 90);
    // The flags add up with the version: 5.0 sets neither IsXP nor a later one, 5.1 sets IsXP, and
    // 6.0 sets them all.
    EXPECT_TRUE(w2000.IsUnicode && !w2000.IsXP && !w2000.Is2003 && !w2000.IsVista);
    EXPECT_TRUE(xp.IsUnicode && xp.IsXP && !xp.Is2003 && !xp.IsVista);
    EXPECT_TRUE(vista.IsUnicode && vista.IsXP && vista.Is2003 && vista.IsVista);
    EXPECT_FALSE(me.IsUnicode);
    EXPECT_TRUE(Win32PlatformIsUnicode);
    // Together the two answers place the reported version at 5.1 or later, but before 7.0.
    EXPECT_TRUE(CheckWin32Version(5, 1));
    EXPECT_FALSE(CheckWin32Version(7, 0));
}

TEST(KitFoundations, ChecksRaiseTheLastSystemError)
{
    // A check hands back the value it was given, so it can be wrapped around a call.
    EXPECT_EQ(WinCheckH(42), 42u);
    int x = 0;
    EXPECT_EQ(WinCheckP(&x), &x);
    Ukt_SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_THROW(WinCheckH(0), EOSError);
    // For file handles the failure value is INVALID_HANDLE_VALUE, not zero.
    EXPECT_THROW(WinCheckFileH(INVALID_HANDLE_VALUE), EOSError);
    EXPECT_THROW(WinCheckP(nullptr), EOSError);
    EXPECT_EQ(DefaultSystemCodePage(), 0u);
    // Updates are passed as a set of bits, with the enumerator as the bit number. This one is
    // accepted without changing the default code page; the other raises ENotSupported.
    InstallUktSystemUpdates(1u << tsFixImplicitCodePage);
    EXPECT_EQ(DefaultSystemCodePage(), 0u);
    EXPECT_THROW(InstallUktSystemUpdates(1u << tsFixWideFormat), ENotSupported);
}

TEST(KitFoundations, ACodePageSetWhileTheKeeperLivesIsGivenBackAtItsEnd)
{
    {
        // The inner block ends the keeper's life before the default page is checked again.
        TUktDefaultCodePageKeeper keeper;
        SetDefaultSystemCodePage(1251);
        EXPECT_EQ(UktWideToAnsi(u"Ж"), "\xC6");
    }
    EXPECT_EQ(DefaultSystemCodePage(), 0u);
    SetDefaultSystemCodePage(CP_ACP);   // whatever happened, the tests after this one see the usual page
}
