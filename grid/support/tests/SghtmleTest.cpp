// Markup text utilities and the form controls embedded in cell markup.
#include "grid/support/Sghtmle.h"

#include "grid/support/tests/GridSupportTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The call is stored instead of its result, so the function under test runs inside CheckAll's
// loop, beside the comparison that reports it by name.
struct TTextCase {
    const char* name;
    std::function<AnsiString()> call;
    AnsiString expected;
};

// Both sides go through Visible, so the texts compared have been changed alike. A failed EXPECT_EQ
// doesn't return, and the remaining rows still run.
void CheckAll(std::initializer_list<TTextCase> cases)
{
    for (const TTextCase& c : cases)
        EXPECT_EQ(Visible(c.call()), Visible(c.expected)) << c.name;
}

// Four controls: a check box, an edit (written in lower case), a button and a combo box.
const AnsiString Markup =
    "a<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\"><control type=\"edit\" id=\"e1\" width=\"80\" "
    "value=\"x&amp;y\" prop=\"P1\"><CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\"><CONTROL TYPE=\"COMBO\" "
    "ID=\"k1\" PROP=\"a,b\">z";

}  // namespace

TEST(MarkupText, StripAndEscape)
{
    // A tag is cut only when its closing bracket exists: in "x<y>z<w" the "<y>" goes and the
    // trailing "<w" stays as text. HTMLStrip leaves entities encoded, so its result is still
    // markup and not plain text.
    CheckAll({
        {"strip", [] { return HTMLStrip("a<B>b</B><BR>c"); }, "ab\r\nc"},
        {"unclosed", [] { return HTMLStrip("a<b"); }, "a<b"},
        {"unclosed after a tag", [] { return HTMLStrip("x<y>z<w"); }, "xz<w"},
        {"only the exact BR", [] { return HTMLStrip("a<br/>b"); }, "ab"},
        {"HR", [] { return HTMLStrip("a<hr>b"); }, "a\r\nb"},
        {"entities stay", [] { return HTMLStrip("&amp;<i>x</i>"); }, "&amp;x"},
        {"quote", [] { return FixMarkup("a\"b"); }, "a&quot;b"},
        {"brackets", [] { return FixMarkup("<x>"); }, "&lt;x&gt;"},
        {"ampersand", [] { return FixMarkup("a&b"); }, "a&amp;b"},
        {"escaped twice", [] { return FixMarkup("&quot;"); }, "&amp;quot;"},
        // Text that resembles the escaping's own intermediate stays as it is.
        {"star amp", [] { return FixMarkup("*amp;"); }, "*amp;"},
        {"star amp any case", [] { return FixMarkup("x*AMP;y"); }, "x*AMP;y"},
        {"non-breaking", [] { return FixNonBreaking("a b  c"); }, "a&nbsp;b&nbsp;&nbsp;c"},
    });
}

// The decoder must not read its own output again. "&quot;" is escaped to "&amp;quot;" and must
// come back as "&quot;"; a second round of decoding would turn it into a bare quote.
TEST(MarkupText, UnescapeUndoesFixMarkupExactly)
{
    for (const AnsiString text : {"a\"b", "<x>", "a&b", "&quot;", "&amp;lt;", "*amp;", "5\" pipe & <tag>", ""})
        EXPECT_EQ(UnescapeMarkup(FixMarkup(text)), text) << text;
    // Entity names are accepted in any letter case, although FixMarkup writes them in lower case.
    EXPECT_EQ(UnescapeMarkup("&LT;b&Gt; &AMP; &quot;"), "<b> & \"");
}

TEST(MarkupText, HighlightWrapsVisibleText)
{
    // The opening tag goes right after the visible text before the match, ahead of any tags in
    // between, while the closing tag follows the last matched character. That is why <HI> lands
    // outside <B> but </HI> inside it. Matches don't overlap: "aaaa" holds two of "aa", not three.
    CheckAll({
        {"across a tag", [] { return HiLight("a<B>bc</B>", "bc", "HI", false); }, "a<HI><B>bc</HI></B>"},
        {"case-blind", [] { return HiLight("xabcx", "ABC", "HI", false); }, "x<HI>abc</HI>x"},
        {"case-sensitive", [] { return HiLight("xabcx", "ABC", "HI", true); }, "xabcx"},
        {"two apart", [] { return HiLight("ab-ab", "ab", "HI", false); }, "<HI>ab</HI>-<HI>ab</HI>"},
        // Matches that follow each other directly are each wrapped, the tags side by side.
        {"adjacent aa", [] { return HiLight("aaaa", "aa", "HI", false); }, "<HI>aa</HI><HI>aa</HI>"},
        {"adjacent ab", [] { return HiLight("abab", "ab", "HI", false); }, "<HI>ab</HI><HI>ab</HI>"},
        {"empty search", [] { return HiLight("a<B>b</B>", "", "HI", false); }, "a<B>b</B>"},
        {"tag text is not searched", [] { return HiLight("<B>x</B>", "B", "HI", false); }, "<B>x</B>"},
        {"unhighlight exact tags", [] { return UnHiLight("<hi>a</HI><HI x>b", "hi"); }, "a<HI x>b"},
    });
    // ASCII rules only: an accented capital is not the same letter.
    TCodePageScope cp1252(1252);
    // The literals are split because a hex escape takes in every hex digit that follows, and the
    // "c" of "cole" is one.
    EXPECT_EQ(HiLight("\xE9" "cole", "\xC9" "COLE", "HI", false), "\xE9" "cole");
}

TEST(MarkupText, HighlightingALongCellTakesOnePassOverIt)
{
    // Every match used to walk the whole markup again (tens of thousands of matches in a long cell
    // took minutes); the tags are now put in while the markup is copied once.
    AnsiString markup;
    // One match per round gives 20000 separate highlights.
    for (int i = 0; i < 20000; ++i)
        markup += "<B>ab</B> ";
    const AnsiString marked = HiLight(markup, "b", "HI", false);
    // The first 22 characters are the first marked cell with its space, 19 long, plus the <B> that
    // opens the second.
    EXPECT_EQ(marked.substr(0, 22), "<B>a<HI>b</HI></B> <B>");
    EXPECT_EQ(UnHiLight(marked, "HI"), markup);
}

TEST(MarkupText, UnHiLightGivesBackTheMarkup)
{
    // The round trip holds because none of these texts has an HI tag of its own, which UnHiLight
    // would remove as well. Pairs without a match, such as "b" in "aaaa", must pass through
    // untouched.
    for (const AnsiString markup : {"a<B>bc</B>", "aaaa", "abab", "x<I>ab</I>ab<BR>ab", "ab"})
        for (const AnsiString find : {"a", "ab", "b", "AB"})
            EXPECT_EQ(UnHiLight(HiLight(markup, find, "HI", false), "HI"), markup) << markup << " / " << find;
}

TEST(MarkupText, ReplaceFirstNoCase)
{
    AnsiString text = "abcabc";
    // The text is changed in place and the result tells whether a match was found. Just the "b" at
    // index 1 is replaced; the one at index 4 stays.
    EXPECT_TRUE(ReplaceFirstNoCase("B", "X", text));
    EXPECT_EQ(text, "aXcabc");
    EXPECT_FALSE(ReplaceFirstNoCase("z", "X", text));
    EXPECT_FALSE(ReplaceFirstNoCase("", "X", text));
    EXPECT_EQ(text, "aXcabc");
}

TEST(MarkupControls, FindAndReadControls)
{
    EXPECT_TRUE(HasHTMLControl(Markup));
    EXPECT_FALSE(HasHTMLControl("x"));

    // The walk stops at the edit and the combo box and passes over the check box and the button. A
    // skipped control still works as a starting point: after "c1" comes "e1". The last stop and an
    // unknown ID both give an empty string.
    struct Next { AnsiString after, next; } nexts[] = {{"", "e1"}, {"c1", "e1"}, {"e1", "k1"}, {"k1", ""}, {"zz", ""}};
    for (const Next& n : nexts)
        EXPECT_EQ(GetNextControlID(Markup, n.after), n.next) << n.after;

    AnsiString value;
    EXPECT_TRUE(GetControlValue(Markup, "e1", value));
    // The stored "x&amp;y" is decoded on reading, so callers get plain text.
    EXPECT_EQ(value, "x&y");
    EXPECT_FALSE(GetControlValue(Markup, "E1", value));  // IDs are case-sensitive
    EXPECT_EQ(GetControlProp(Markup, "e1"), "P1");
    EXPECT_EQ(GetControlProp(Markup, "c1"), "");

    // ParseControlTag is given the inside of the element, from the space after the element name up
    // to the closing bracket. It accepts lower-case attribute names and returns the type in
    // capitals.
    const THTMLControlTag tag = ParseControlTag(" type=\"edit\" id=\"e1\" width=\"80\" value=\"x&amp;y\"");
    EXPECT_EQ(tag.Type, "EDIT");
    EXPECT_EQ(tag.Width, "80");
    EXPECT_EQ(tag.Value, "x&y");
}

TEST(MarkupControls, SetControlValueRewritesOneElement)
{
    AnsiString markup = Markup;
    EXPECT_TRUE(SetControlValue(markup, "e1", "<5\""));
    // The element is written anew in a fixed attribute order with capital names, and the value is
    // escaped.
    const AnsiString rebuilt = "<CONTROL ID=\"e1\" VALUE=\"&lt;5&quot;\" WIDTH=\"80\" TYPE=\"EDIT\" PROP=\"P1\">";
    // This search is case-sensitive, so it finds the one element written in lower case, which is
    // e1.
    const size_t at = Markup.find("<control");
    const size_t end = Markup.find('>', at) + 1;
    EXPECT_EQ(markup, Markup.substr(0, at) + rebuilt + Markup.substr(end));
    AnsiString value;
    EXPECT_TRUE(GetControlValue(markup, "e1", value));
    EXPECT_EQ(value, "<5\"");

    EXPECT_TRUE(SetControlValue(markup, "b1", "Stop"));
    // A missing width is written out as an empty attribute, whereas a missing PROP is left out.
    EXPECT_NE(markup.find("<CONTROL ID=\"b1\" VALUE=\"Stop\" WIDTH=\"\" TYPE=\"BUTTON\">"), AnsiString::npos);

    const AnsiString before = markup;
    EXPECT_FALSE(SetControlValue(markup, "zz", "v"));
    EXPECT_EQ(markup, before);
}

TEST(MarkupControls, TypedValuesNeverRedefineTheControl)
{
    // A value the user typed that reads like attributes stays a value: the element keeps its ID,
    // type and width after any number of edits.
    AnsiString markup = "<CONTROL TYPE=\"EDIT\" ID=\"e1\" WIDTH=\"60\" VALUE=\"\">";
    // The markup carries over from row to row, so damage done by one value would show in the next.
    // The third value starts with a quote that would end the VALUE attribute if it were stored
    // unescaped.
    for (const AnsiString typed : {" TYPE=CHECK", "ID=x WIDTH=5", "\" TYPE=\"BUTTON", "a=b PROP=z"}) {
        ASSERT_TRUE(SetControlValue(markup, "e1", typed)) << typed;
        // Adding 8 skips "<CONTROL" and leaves the space in front of the first attribute, the form
        // ParseControlTag is given above.
        const size_t start = markup.find("<CONTROL ") + 8;
        const THTMLControlTag tag = ParseControlTag(markup.substr(start, markup.find('>') - start));
        EXPECT_EQ(tag.Type, "EDIT") << typed;
        EXPECT_EQ(tag.ID, "e1") << typed;
        EXPECT_EQ(tag.Width, "60") << typed;
        EXPECT_EQ(tag.Prop, "") << typed;
        EXPECT_EQ(tag.Value, typed);
    }
    EXPECT_EQ(GetNextControlID(markup, ""), "e1");
}
