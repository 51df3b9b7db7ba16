// Wide run-time utilities: replace, line breaks, wrapping, string runs, float text, error texts,
// paths, files and searches, dates and currency.
#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/tests/UktTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

// Runs the wide run-time routines on small inputs, mostly from tables of cases and expected
// results. The file tests use the real file system inside a TScratchFolder, and their steps build
// on one another, so their order matters. Date and currency tests choose a thread locale before
// they parse, because the same text can be valid in one locale and not in another, and set it to 0
// at the end. The decimal separator and the current directory are shared by the whole process too,
// so the tests that change them move them off the test's value before they finish.
TEST(WideReplace, WholeWordsIgnoreCaseAndFirstOnly)
{
    // With wholeWord set, a match inside a longer word is passed over, so "concat" stays, while
    // brackets, commas and full stops count as word borders. Without rfReplaceAll only the first
    // accepted match changes. An empty pattern matches nothing and leaves the text alone.
    struct Case {
        WideString text, oldPattern, newPattern;
        TReplaceFlags flags;
        bool wholeWord;
        WideString result;
    } cases[] = {
        {u"cat concat", u"cat", u"dog", rfReplaceAll, true, u"dog concat"},
        {u"concat cat cat", u"cat", u"dog", 0, true, u"concat dog cat"},
        {u"aaa", u"a", u"b", rfReplaceAll, false, u"bbb"},
        {u"aaa", u"a", u"b", 0, false, u"baa"},
        {u"AbcABC", u"abc", u"x", rfReplaceAll | rfIgnoreCase, false, u"xx"},
        {u"abc", u"", u"x", rfReplaceAll, false, u"abc"},
        {u"(cat),cat.", u"CAT", u"dog", rfReplaceAll | rfIgnoreCase, true, u"(dog),dog."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ukt_WideStringReplace(c.text, c.oldPattern, c.newPattern, c.flags, c.wholeWord), c.result)
            << WideToUtf8(c.text);
}

TEST(WideLineBreaks, EveryStyleAndAMatchingLength)
{
    // A CR directly before an LF forms one break with it, but a CR before another CR stands alone.
    // So "\r\r\n" is two breaks and gives "\n\n".
    struct Case {
        WideString text;
        TUktTextLineBreakStyle style;
        WideString result;
    } cases[] = {
        {u"a\r\r\nb", tlbsLF, u"a\n\nb"},
        {u"a\nb\u2028c\rd", tlbsCRLF, u"a\r\nb\r\nc\r\nd"},
        {u"a\r\nb\n", tlbsCR, u"a\rb\r"},
        {u"\r", tlbsCRLF, u"\r\n"},
        {u"", tlbsLF, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UktAdjustLineBreaks(c.text, c.style), c.result);
        // The length has to agree with the converted text in every row, or a buffer sized by it
        // would not fit. The lone "\r" shows growth, from one unit to two.
        EXPECT_EQ(UktAdjustLineBreaksLength(c.text, c.style), static_cast<int>(c.result.size()));
    }
}

TEST(WideWrap, BreaksAfterBreakCharactersAndKeepsQuotesWhole)
{
    // The blank after which a line breaks stays on that line and counts towards the width: "The
    // quick " is exactly ten units long.
    EXPECT_EQ(WideWrapText(u"The quick brown fox jumps", 10), u"The quick \r\nbrown fox \r\njumps");
    EXPECT_EQ(WideWrapText(u"short", 10), u"short");
    // The quoted part is 13 units long and has blanks inside, yet it is not broken, even though
    // the width is 6.
    EXPECT_EQ(WideWrapText(u"say 'a b c d e f' now", 6), u"say \r\n'a b c d e f' \r\nnow");
    // A line break already in the text starts the count afresh, so "two " is measured from zero
    // and not from "one".
    EXPECT_EQ(WideWrapText(u"one\r\ntwo three", 6), u"one\r\ntwo \r\nthree");
}

TEST(StringRuns, SplitUntilTheEmptyString)
{
    // Each string ends with a zero, and an empty string ends the run, hence the two zeros at the
    // end.
    const WideChar run[] = {u'a', 0, u'b', 0, 0};
    EXPECT_EQ(ExtractStringsFromStringArray(run), (TWideStringDynArray{u"a", u"b"}));
    // The raw run comes back with its inner zeros and both closing ones, five units in all.
    EXPECT_EQ(ExtractStringArrayStr(run), WideString(run, 5));
    const WideChar startsEmpty[] = {0, u'a', 0, 0};
    // An empty first string already ends the run, so the 'a' behind it is never reached.
    EXPECT_TRUE(ExtractStringsFromStringArray(startsEmpty).empty());
    const WideChar* p = u"x;y";
    // The call moves p past the separator, so the next call goes on with "y". After the last part
    // p rests on the terminating zero and does not step over it.
    EXPECT_EQ(ExtractStringFromStringArray(p, u';'), u"x");
    EXPECT_EQ(ExtractStringFromStringArray(p, u';'), u"y");
    EXPECT_EQ(*p, 0);
}

TEST(WideMisc, RtfDetectionTextPositionAndCharacterClasses)
{
    EXPECT_TRUE(IsRTF(u"{\\rtf1 x}"));
    // The signature counts only at the very start; even one blank before it makes the answer
    // false.
    EXPECT_FALSE(IsRTF(u" {\\rtf1"));
    EXPECT_TRUE(IsRTF(u"{urtf"));
    // Positions count from 1 and case is ignored; 0 means not found.
    EXPECT_EQ(WideTextPos(u"B", u"abc"), 2);
    EXPECT_EQ(WideTextPos(u"x", u"abc"), 0);
    EXPECT_EQ(Ukt_WideUpperCase(u"\u0436a"), u"\u0416A");
    EXPECT_TRUE(IsWideCharUpper(u'\u0416'));
    EXPECT_TRUE(IsWideCharLower(u'\u0436'));
    EXPECT_TRUE(IsWideCharDigit(u'7'));
    EXPECT_TRUE(IsWideCharSpace(u'\t'));
    EXPECT_TRUE(IsWideCharPunct(u','));
    // Unicode classes the plus sign as a mathematical symbol, but here it counts as punctuation.
    EXPECT_TRUE(IsWideCharPunct(u'+'));
    EXPECT_TRUE(IsWideCharCntrl(u'\x01'));
    EXPECT_TRUE(IsWideCharBlank(u' '));
    EXPECT_TRUE(IsWideCharXDigit(u'f'));
    EXPECT_FALSE(IsWideCharXDigit(u'g'));
    EXPECT_TRUE(IsWideCharAlpha(u'\u0416'));
    EXPECT_TRUE(IsWideCharAlphaNumeric(u'5'));
    EXPECT_FALSE(IsWideCharAlphaNumeric(u'-'));
}

TEST(EngUsFloat, PointTextWhateverTheLocaleAndNoGlobalChange)
{
    // The reference leads to the shared settings, so the separator changes for other code as well
    // until the last line puts the old one back.
    TFormatSettings& settings = GetFormatSettings();
    const char previous = settings.DecimalSeparator;
    settings.DecimalSeparator = ',';
    EXPECT_EQ(ENG_US_FloatToStr(1.5), u"1.5");
    EXPECT_EQ(ENG_US_StrToFloat(u"1.5"), 1.5);
    // The comma is accepted only because it is the current separator. Once that is a point again,
    // the same text raises EConvertError.
    EXPECT_EQ(ENG_US_StrToFloat(u"1,5"), 1.5);
    // The conversions must not leave a point behind in the shared settings.
    EXPECT_EQ(settings.DecimalSeparator, ',');
    settings.DecimalSeparator = '.';
    EXPECT_THROW(ENG_US_StrToFloat(u"1,5"), EConvertError);
    settings.DecimalSeparator = previous;
}

TEST(SystemErrors, KnownCodesHaveTextsOthersTheFallback)
{
    EXPECT_FALSE(WideSysErrorMessage(2).empty());
    EXPECT_EQ(WideSysErrorMessage(987654), u"Unspecified error (987654) from system.");
    // The number in the fallback text is the third argument, and the given library name takes the
    // place of "system".
    EXPECT_EQ(WideLibraryErrorMessage(u"mylib", 0x1234, 5), u"Unspecified error (5) from mylib.");
}

TEST(WidePaths, DrivesSharesAndBothDelimiters)
{
    // For a share, the drive is the server and share together. A root such as "C:\" keeps its
    // delimiter in dir, while "C:\a\" loses the last one. An extension starts at the last dot of
    // the file name only, so "C:\a.b\c" has none and ".profile" is all extension.
    struct Case {
        WideString name, drive, dir, fileName, ext;
    } cases[] = {
        {u"\\\\srv\\share\\dir\\f.txt", u"\\\\srv\\share", u"\\\\srv\\share\\dir", u"f.txt", u".txt"},
        {u"//srv/share/f", u"//srv/share", u"//srv/share", u"f", u""},
        {u"\\\\srv\\share", u"\\\\srv\\share", u"\\\\srv", u"share", u""},
        {u"\\\\", u"\\\\", u"\\\\", u"", u""},
        {u"C:rel\\x", u"C:", u"C:rel", u"x", u""},
        {u"C:\\", u"C:", u"C:\\", u"", u""},
        {u"C:\\a\\", u"C:", u"C:\\a", u"", u""},
        {u"rel\\x", u"", u"rel", u"x", u""},
        {u"a/b/c.txt", u"", u"a/b", u"c.txt", u".txt"},
        {u"C:\\a.b\\c", u"C:", u"C:\\a.b", u"c", u""},
        {u"file.", u"", u"", u"file.", u"."},
        {u"/x/.profile", u"", u"/x", u".profile", u".profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        EXPECT_EQ(WideExtractFileDrive(c.name), c.drive);
        EXPECT_EQ(WideExtractFileDir(c.name), c.dir);
        EXPECT_EQ(WideExtractFileName(c.name), c.fileName);
        EXPECT_EQ(WideExtractFileExt(c.name), c.ext);
    }
    EXPECT_EQ(WideChangeFileExt(u"a/b.txt", u".ini"), u"a/b.ini");
    // The dot belongs to the folder, so the new extension is appended and replaces nothing.
    EXPECT_EQ(WideChangeFileExt(u"a.d/b", u".ini"), u"a.d/b.ini");
    // The delimiter that gets added is '/', but a backslash already at the end is enough.
    EXPECT_EQ(WideIncludeTrailingPathDelimiter(u"a"), u"a/");
    EXPECT_EQ(WideIncludeTrailingPathDelimiter(u"a\\"), u"a\\");
    EXPECT_EQ(WideExcludeTrailingPathDelimiter(u"a/"), u"a");
    EXPECT_TRUE(WideIsPathDelimiter(u"a\\b", 2));
    // Index 4 lies past the three characters and answers false.
    EXPECT_FALSE(WideIsPathDelimiter(u"a\\b", 4));
    // The first argument is a set of characters. In "a.b\c" the dot stands at 2 and the backslash
    // at 4, and the later one wins.
    EXPECT_EQ(WideLastDelimiter(u".\\", u"a.b\\c"), 4);
}

TEST(WidePaths, RelativePaths)
{
    // The file name of the base is dropped first. From C:\a\b the way leads up one folder and down
    // into c, written with forward slashes.
    EXPECT_EQ(WideExtractRelativePath(u"C:\\a\\b\\x.txt", u"C:\\a\\c\\y.txt"), u"../c/y.txt");
    // No relative path leads to another drive, so the target comes back unchanged, backslash
    // included.
    EXPECT_EQ(WideExtractRelativePath(u"C:\\a\\b\\x.txt", u"D:\\y.txt"), u"D:\\y.txt");
    EXPECT_EQ(WideExtractRelativePath(u"/a/b/x", u"/a/b/c/y"), u"c/y");
    EXPECT_EQ(WideExtractRelativePath(u"/a/b/c/x", u"/a/y"), u"../../y");
    EXPECT_EQ(WideExtractRelativePath(u"/a/x", u"/a/y"), u"y");
}

TEST(WideFiles, ForceDirectoriesCreatesShortNamesAndOnlyRootsAreFree)
{
    TScratchFolder folder;
    EXPECT_THROW(WideForceDirectories(u""), EUktGeneralError);
    EXPECT_TRUE(WideForceDirectories(u"/"));
    EXPECT_TRUE(WideForceDirectories(u"C:"));
    // The next call passes a relative name, which is created in the current directory.
    EXPECT_TRUE(WideSetCurrentDir(folder.WidePath()));
    EXPECT_TRUE(WideForceDirectories(u"ab"));
    EXPECT_TRUE(WideDirectoryExists(folder.WidePath("ab")));
    EXPECT_TRUE(WideForceDirectories(folder.WidePath("x/\u0416/z/")));
    EXPECT_TRUE(WideDirectoryExists(folder.WidePath("x/\u0416/z")));
    folder.Write("file", "");
    // A plain file stands where a folder is needed, which gives false and not an exception.
    EXPECT_FALSE(WideForceDirectories(folder.WidePath("file/sub")));
    // Steps out of the scratch folder so that later tests do not run with it as their current
    // directory.
    EXPECT_TRUE(WideSetCurrentDir(u"/"));
}

TEST(WideFiles, AttributesCopiesRenamesAndSearchPaths)
{
    TScratchFolder folder;
    const WideString a = folder.WidePath("a.txt");
    const WideString b = folder.WidePath("b.txt");
    // A missing file counts as read-only, and trying to change its attribute fails.
    EXPECT_TRUE(WideFileIsReadOnly(folder.WidePath("missing")));
    EXPECT_FALSE(WideFileSetReadOnly(folder.WidePath("missing"), true));
    folder.Write("a.txt", "12345");
    EXPECT_TRUE(WideFileExists(a));
    EXPECT_FALSE(WideFileExists(folder.WidePath()));
    EXPECT_NE(WideFileAge(a), -1);
    TDateTime age = 0;
    EXPECT_TRUE(WideFileAge(a, age));
    EXPECT_GT(age, 40000.0);
    // The last argument forbids overwriting, so this copy succeeds and the same call on the next
    // line is refused.
    EXPECT_TRUE(WideCopyFile(a, b, true));
    EXPECT_FALSE(WideCopyFile(a, b, true));
    EXPECT_EQ(folder.Read("b.txt"), "12345");
    EXPECT_FALSE(WideRenameFile(a, b)); // the target exists
    // The target has to go first, since renaming does not replace an existing file.
    EXPECT_TRUE(WideDeleteFile(b));
    EXPECT_TRUE(WideRenameFile(a, b));
    // The list is separated by semicolons; its empty entry and the folder that does not exist are
    // passed over.
    EXPECT_EQ(WideFileSearch(u"b.txt", u";/nonexistent;" + folder.WidePath()), folder.WidePath("b.txt"));
    EXPECT_EQ(WideFileSearch(u"zz.txt", folder.WidePath()), u"");
    EXPECT_TRUE(WideCreateDir(folder.WidePath("d")));
    EXPECT_TRUE(WideRemoveDir(folder.WidePath("d")));
    // The ".." is resolved although no folder "q" exists.
    EXPECT_EQ(WideExpandFileName(folder.WidePath("q/../b.txt")), folder.WidePath("b.txt"));
    // No file system here has short names: an existing name answers its long path.
    EXPECT_EQ(WideExtractShortPathName(b), b);
    EXPECT_EQ(WideExtractShortPathName(folder.WidePath("missing.txt")), u"");
}

TEST(WideFiles, FindFirstSkipsExcludedEntries)
{
    TScratchFolder folder;
    std::filesystem::create_directories(folder.Path("sub"));
    folder.Write(".hidden", "x");
    TSearchRecW record;
    // With no attributes asked for, both the hidden file and the folder are left out, so nothing
    // matches. The failed search leaves an invalid handle in the record.
    EXPECT_EQ(WideFindFirst(folder.WidePath("*"), 0, record), static_cast<int>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(record.FindHandle, INVALID_HANDLE_VALUE);

    folder.Write("one.txt", "1");
    folder.Write("two.dat", "22");
    std::vector<WideString> names;
    for (int r = WideFindFirst(folder.WidePath("*.*"), 0, record); r == 0; r = WideFindNext(record))
        names.push_back(record.Name);
    WideFindClose(record);
    // The names are compared in order, so the search must deliver them in this one.
    EXPECT_EQ(names, (std::vector<WideString>{u"one.txt", u"two.dat"}));
    // Asking for faDirectory adds folders to the result but does not shut out plain files.
    ASSERT_EQ(WideFindFirst(folder.WidePath("*.dat"), faDirectory, record), 0);
    EXPECT_EQ(record.Name, u"two.dat");
    EXPECT_EQ(record.Size, 2);
    WideFindClose(record);
    // Closes the same record a second time, which has to be accepted.
    WideFindClose(record);
}

TEST(WideModules, ExecutableAndMissingPackage)
{
    // Module 0 stands for the running executable.
    EXPECT_FALSE(WideGetModuleFileName(0).empty());
    try {
        WideLoadPackage(u"/nonexistent/package.so");
        ADD_FAILURE() << "no error";
    } catch (const EPackageError& e) {
        // Only the beginning is compared; the text after the line break is left open.
        EXPECT_EQ(e.Message().rfind("Can't load package /nonexistent/package.so.\r\n", 0), 0u);
    }
}

TEST(WideDates, LocaleOrderAndTheErrorMessage)
{
    // Under the German locale the day comes first, with full stops between the parts.
    UktSetThreadLocale(0x0407);
    TDateTime value = 0;
    EXPECT_TRUE(UktTryStrToDate(u"24.12.2026", value));
    EXPECT_EQ(value, EncodeDate(2026, 12, 24));
    // The year-first form is understood although it is not the locale's own order.
    EXPECT_TRUE(UktTryStrToDateTime(u"2026-12-24 13:30", value));
    // The date is the whole number of days and the time the fraction, so 13:30 adds 0.5625.
    EXPECT_DOUBLE_EQ(value, EncodeDate(2026, 12, 24) + EncodeTime(13, 30, 0, 0));
    EXPECT_TRUE(UktTryStrToTime(u"1:05 PM", value));
    EXPECT_DOUBLE_EQ(value, EncodeTime(13, 5, 0, 0));
    // The form is right, but February has no 31st day.
    EXPECT_FALSE(ValidDateStr(u"31.02.2026"));
    EXPECT_EQ(UktStrToDateDef(u"nonsense", 5.0), 5.0);
    UktSetThreadLocale(0x0409);
    // The US locale puts the month first; read as day and month, 12/24 would be no date.
    EXPECT_TRUE(UktTryStrToDate(u"12/24/2026", value));
    EXPECT_EQ(value, EncodeDate(2026, 12, 24));
    try {
        UktStrToDate(u"abc");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        const AnsiString tail = "'abc' is not a valid date";
        // Only the end of the message is compared, so any text in front of it is allowed.
        EXPECT_EQ(e.Message().substr(e.Message().size() - tail.size()), tail);
    }
    UktSetThreadLocale(0);
}

TEST(WideCurrency, WindowsPatternsAndParsing)
{
    CURRENCYFMTW format;
    format.NumDigits = 2;
    format.LeadingZero = 1;
    format.Grouping = 3;
    format.lpDecimalSep = u".";
    format.lpThousandSep = u",";
    format.lpCurrencySymbol = u"$";
    const WideString positive[] = {u"$1,234.50", u"1,234.50$", u"$ 1,234.50", u"1,234.50 $"};
    for (UINT order = 0; order < 4; ++order) {
        format.PositiveOrder = order;
        // Amounts are integers in units of 1/10000, so 12345000 is 1,234.50.
        EXPECT_EQ(UktCurrToStr(12345000, &format), positive[order]);
    }
    struct Case {
        UINT order;
        WideString text;
    } negative[] = {{0, u"($1,234.50)"}, {1, u"-$1,234.50"}, {2, u"$-1,234.50"}, {3, u"$1,234.50-"},
                    {5, u"-1,234.50$"},  {8, u"-1,234.50 $"}, {15, u"(1,234.50 $)"}};
    for (const Case& c : negative) {
        format.NegativeOrder = c.order;
        EXPECT_EQ(UktCurrToStr(-12345000, &format), c.text);
    }
    format.NumDigits = 0;
    // The amount is 999.9999. Rounding carries it to 1000, so the thousands separator has to be
    // placed after rounding.
    EXPECT_EQ(UktCurrToStr(9999999, &format), u"1,000 $"); // half away from zero, positive order 3

    UktSetThreadLocale(0x0409);
    const CURRENCYFMTW defaults = GetDefaultCurrencyFmt();
    EXPECT_EQ(defaults.NumDigits, 2u);
    EXPECT_EQ(defaults.Grouping, 3u);
    EXPECT_EQ(WideString(defaults.lpCurrencySymbol), u"$");
    EXPECT_EQ(UktStrToCurr(u"$1,234.56"), 12345600);
    // Brackets mean a negative amount: 12.5 becomes -125000.
    EXPECT_EQ(UktStrToCurr(u"(12.5)"), -125000);
    EXPECT_FALSE(ValidCurrencyStr(u"12x"));
    // Empty text is no amount, so the default comes back as it is, without scaling.
    EXPECT_EQ(UktStrToCurrDef(u"", 7), 7);
    EXPECT_THROW(UktStrToCurr(u"abc"), EConvertError);
    // The amount's whole range, both ends, and one unit past each.
    EXPECT_EQ(UktStrToCurr(u"922337203685477.5807"), std::numeric_limits<Int64>::max());
    // The lowest amount lies one unit further from zero than the highest, so its digits do not fit
    // a positive Int64 that is negated afterwards.
    EXPECT_EQ(UktStrToCurr(u"-922337203685477.5808"), std::numeric_limits<Int64>::min());
    EXPECT_FALSE(ValidCurrencyStr(u"922337203685477.5808"));
    EXPECT_FALSE(ValidCurrencyStr(u"-922337203685477.5809"));
    // An unknown locale gives the caller's default.
    EXPECT_EQ(WideGetLocaleStr(0x7777, LOCALE_SCURRENCY, u"dflt"), u"dflt");
    UktSetThreadLocale(0);
}
