// The cell text checker and its sentence-capitalising descendant.
#include "grid/support/Sgcheck.h"

#include "grid/support/tests/GridSupportTestUtil.h"

#include <gtest/gtest.h>

TEST(CellChecker, BaseClassChangesNothing)
{
    TVedIvuzedOvuvCheck check(nullptr);
    EXPECT_FALSE(check.GetGotoCell() || check.GetAutoCorrect() || check.GetAutoMarkError() || check.GetUseCorrect() ||
                 check.GetUseMarkError());
    EXPECT_EQ(check.Correct(1, 2, "hello. world"), "hello. world");
    EXPECT_EQ(check.MarkError(1, 2, "teh"), "teh");
    EXPECT_EQ(check.ReplaceOnce("abcabc", "b", "X"), "aXcabc");
    EXPECT_EQ(check.ReplaceOnce("abc", "z", "X"), "abc");
    EXPECT_EQ(check.ReplaceOnce("abc", "", "X"), "abc");
    EXPECT_EQ(check.HiLight("a teh b", "teh", "E", true), "a <E>teh</E> b");
}

TEST(CellChecker, CapitalCheckCapitalisesSentences)
{
    TCapitalCheck check(nullptr);
    struct Case { AnsiString text, corrected; } cases[] = {
        {"hello. world! yes? no", "Hello. World! Yes? No"},
        {"a.  b", "A.  b"},
        {" abc", " abc"},
        {"x.y", "X.y"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check.Correct(0, 0, c.text), c.corrected) << c.text;
    TCodePageScope cp1252(1252);
    EXPECT_EQ(check.Correct(0, 0, "\xE9. \xE9"), "\xE9. \xE9");  // accented letters stay
}

TEST(CellChecker, ReplaceOnceFindsWholeCharacters)
{
    // In a double-byte page the second byte of a character may equal an ASCII letter: 0x83 0x41 is one
    // katakana character, so "A" is first found after it.
    TCodePageScope cp932(932);
    TVedIvuzedOvuvCheck check(nullptr);
    EXPECT_EQ(AnsiPos("A", "\x83\x41" "A"), 3);
    EXPECT_EQ(check.ReplaceOnce("\x83\x41" "A", "A", "b"), "\x83\x41" "b");
}
