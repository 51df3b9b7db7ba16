/*
 * Checks the XML loader by writing documents to scratch files, loading them and looking at the
 * resulting tree or the exception. The tree leaves out whitespace that only lays out the markup
 * and has internal entities already replaced. Documents whose entities cannot be expanded or grow
 * too far are refused, and so are elements with too many attributes. The guard that counts
 * attributes is also fed directly, in pieces of several sizes. Scratch files belong to the test
 * that asked for them, which has to delete them.
 */
#include "framework/core/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

// Takes a C string, so the content ends at the first NUL; the caller deletes the file.
AnsiString WriteScratch(const char* bytes)
{
    std::random_device random;
    const auto path = std::filesystem::temp_directory_path() / ("vd-xml-" + std::to_string(random()) + ".xml");
    // Binary mode keeps line ends exactly as written. The stream is a temporary that closes at the
    // end of the statement, so the file is complete before its name is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

TEST(XmlDocument, BuildsTheTreeWithoutLayoutWhitespace)
{
    const AnsiString name = WriteScratch(
        "<?xml version=\"1.0\"?>\n"
        "<r a=\"1 &amp; 2\">\n  <e>Дуб &lt;x&gt;</e>\n  <blank> </blank>\n  <m>t<i>u</i></m><x></x>\n</r>\n");
    const TXmlNode root = LoadXmlFile(name);
    // Removed before the checks, since a failed ASSERT leaves the test at once.
    std::filesystem::remove(name.c_str());
    EXPECT_EQ(root.Name, "r");
    ASSERT_EQ(root.Attributes.size(), 1u);
    EXPECT_EQ(root.Attributes[0].second, "1 & 2");
    ASSERT_EQ(root.Children.size(), 4u);
    EXPECT_EQ(root.Children[0].Text, "Дуб <x>");
    // A single blank without a line break is content, so it stays as a text child.
    ASSERT_EQ(root.Children[1].Children.size(), 1u);
    EXPECT_EQ(root.Children[1].Text, " ");
    EXPECT_EQ(root.Children[2].Children.size(), 2u);
    EXPECT_EQ(root.Children[2].Children[0].Name, "#text");
    // An element's text joins that of its descendants in order: t from its own text and u from the
    // nested element.
    EXPECT_EQ(root.Children[2].Text, "tu");
    EXPECT_EQ(root.Children[3].Text, "");
}

// What a record element holds once layout is gone: its children's names and its text.
TEST(XmlDocument, OnlyLayoutWhitespaceIsLeftOut)
{
    // Whitespace goes only when it stands alone and includes a line break, so a single blank
    // stays. XML reading turns CR LF into LF, so a carriage return that is still there came from a
    // reference and marks the text as data; CDATA is kept too.
    struct Case {
        const char* record;
        std::vector<AnsiString> children;
        AnsiString text;
    } cases[] = {
        {"<row>\r\n</row>", {}, ""},
        {"<row>\n    \n  </row>", {}, ""},
        {"<row>\r\n<f>z</f>\r\n</row>", {"f"}, "z"},
        {"<row>\n  <f> </f>\n  <g>\n</g>\n</row>", {"f", "g"}, " "},
        {"<row> </row>", {"#text"}, " "},
        {"<row>&#13;\n</row>", {"#text"}, "\r\n"},
        {"<row>\tx\n</row>", {"#text"}, "\tx\n"},
        {"<row><![CDATA[\n]]></row>", {"#cdata-section"}, "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const AnsiString name = WriteScratch((AnsiString("<list>\r\n") + c.record + "\r\n</list>\r\n").c_str());
        const TXmlNode root = LoadXmlFile(name);
        std::filesystem::remove(name.c_str());
        // The line breaks around the record are layout as well, so the record must be the only
        // child.
        ASSERT_EQ(root.Children.size(), 1u);
        std::vector<AnsiString> children;
        for (const TXmlNode& child : root.Children[0].Children)
            children.push_back(child.Name);
        EXPECT_EQ(children, c.children);
        EXPECT_EQ(root.Children[0].Text, c.text);
    }
}

TEST(XmlDocument, InternalEntitiesAreExpandedInTextAttributesAndMarkup)
{
    const AnsiString name = WriteScratch(
        "<!DOCTYPE r [<!ENTITY x \"inner\"><!ENTITY both \"&x;+&x;\"><!ENTITY m \"<i>y</i>\">]>\n"
        "<r><a v=\"&x;!\">&x;</a><b>1 &both; 2</b><c>&m;</c><d>4</d></r>\n");
    const TXmlNode root = LoadXmlFile(name);
    std::filesystem::remove(name.c_str());
    ASSERT_EQ(root.Children.size(), 4u);
    EXPECT_EQ(root.Children[0].Attributes.at(0).second, "inner!");
    ASSERT_EQ(root.Children[0].Children.size(), 1u);
    EXPECT_EQ(root.Children[0].Text, "inner");
    ASSERT_EQ(root.Children[1].Children.size(), 1u) << "a replacement joins the text around it";
    EXPECT_EQ(root.Children[1].Text, "1 inner+inner 2");
    // Markup inside an entity becomes real elements: the child is i itself, with no node for the
    // entity around it.
    ASSERT_EQ(root.Children[2].Children.size(), 1u);
    EXPECT_EQ(root.Children[2].Children[0].Name, "i");
    EXPECT_EQ(root.Children[2].Text, "y");
    EXPECT_EQ(root.Children[3].Text, "4");
}

// Entities that cannot or must not be expanded refuse the document, quickly and without growing.
TEST(XmlDocument, EntitiesThatCannotBeExpandedOrExpandTooFarAreRefused)
{
    AnsiString laughs = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
    // Each level refers ten times to the one below, so the last would expand to 3 x 10^12
    // characters from a very short document.
    for (int i = 1; i <= 12; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            AnsiString refs;
            for (int k = 0; k < 10; ++k)
                refs += "&l" + std::to_string(i - 1) + ";";
            return refs;
        }() + "\">";
    laughs += "]>\n<r><f>&l12;</f></r>\n";
    // One large entity used many times: cheap to parse, costly to copy into every ancestor's text.
    AnsiString wide = "<!DOCTYPE r [<!ENTITY big \"" + AnsiString(100 * 1024, 'x') + "\">]>\n<r><row>";
    // 50,000 uses of 100 KiB come to about 5 GB of text.
    for (int i = 0; i < 50000; ++i)
        wide += "<f>&big;</f>";
    wide += "</row></r>\n";
    AnsiString inAttribute = "<!DOCTYPE r [<!ENTITY big \"" + AnsiString(100 * 1024, 'x') + "\">]>\n<r>";
    // The same amount through attribute values: 5,000 elements with ten references each.
    for (int i = 0; i < 5000; ++i)
        inAttribute += "<f a=\"&big;&big;&big;&big;&big;&big;&big;&big;&big;&big;\"/>";
    inAttribute += "</r>\n";
    // When a document names an external DTD, an undeclared entity is not by itself a
    // well-formedness error, so that case stands beside the plain one without a DTD.
    const AnsiString cases[] = {
        "<!DOCTYPE r [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>\n<r><x>&ext;</x></r>\n",
        "<!DOCTYPE r [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>\n<r><x a=\"&ext;\"/></r>\n",
        "<!DOCTYPE r SYSTEM \"missing.dtd\">\n<r><x>&undeclared;</x></r>\n",
        "<r><x>&undeclared;</x></r>\n",
        laughs,
        wide,
        inAttribute,
    };
    for (const AnsiString& bytes : cases) {
        // Cut short because some of these documents are very large.
        SCOPED_TRACE(bytes.substr(0, 80));
        const AnsiString name = WriteScratch(bytes.c_str());
        EXPECT_THROW(LoadXmlFile(name), EXmlParseError);
        std::filesystem::remove(name.c_str());
    }
}

// An element's attributes written out as name="value" pairs.
AnsiString Attributes(int count, const char* name = "a", bool numbered = true)
{
    AnsiString out;
    // Pairs begin with a blank, so the result can follow an element name directly: a count of 2
    // gives a0="0" a1="1". Without numbering the same name repeats.
    for (int k = 0; k < count; ++k)
        out += AnsiString(" ") + name + (numbered ? std::to_string(k) : "") + "=\"" + std::to_string(k) + "\"";
    return out;
}

// The same document as UTF-16, little-endian with its byte order mark.
AnsiString Utf16(const AnsiString& ascii)
{
    AnsiString out = "\xFF\xFE";
    // Right for ASCII input only, where a character is its own low byte followed by a zero high
    // byte.
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// An element may carry MaxXmlAttributes attributes; one with more is refused before the parser sees it,
// wherever the attributes hide: written out, as namespace declarations, in UTF-16, in an entity's text,
// or behind an encoding whose markup the bytes do not show.
TEST(XmlDocument, AnElementWithTooManyAttributesIsRefusedBeforeParsing)
{
    const AnsiString over = Attributes(MaxXmlAttributes + 1);
    struct Case {
        const char* what;
        AnsiString bytes;
        bool refused;
        // The crowded element usually stands on the second line. An XML declaration moves it to 3,
        // and for entity text the line of the entity's declaration is expected, which is 1.
        int line = 2;   // where a refusal is reported
    } cases[] = {
        {"at the bound", "<r>\n<e" + Attributes(MaxXmlAttributes) + "/>\n</r>\n", false},
        {"one over", "<r>\n<e" + over + "/>\n</r>\n", true},
        // The parser alone would call this one a redefined attribute, after comparing them all.
        {"one name over and over", "<r>\n<e" + Attributes(MaxXmlAttributes + 1, "a", false) + "/>\n</r>\n", true},
        {"namespace declarations", "<r>\n<e" + Attributes(MaxXmlAttributes + 1, "xmlns:p") + "/>\n</r>\n", true},
        {"UTF-16", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r>\n<e" + over + "/>\n</r>\n"), true, 3},
        {"entity text", "<!DOCTYPE r [<!ENTITY e '<e" + over + "/>'>]>\n<r>\n&e;</r>\n", true, 1},
        {"entity text with references", "<!DOCTYPE r [<!ENTITY e '&#60;e" +
             [&] {
                 // The equals signs and angle brackets are character references, so the file's
                 // bytes show no attributes until the entity value has been read. Counting up to
                 // and including the maximum gives one too many.
                 AnsiString refs;
                 for (int k = 0; k <= MaxXmlAttributes; ++k)
                     refs += " a" + std::to_string(k) + "&#61;\"1\"";
                 return refs;
             }() + "/&#62;'>]>\n<r>\n&e;</r>\n",
         true, 1},
        {"UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<r/>\n", true},
        // Equals signs in values, comments, CDATA, processing instructions and end tags are no attributes.
        {"signs elsewhere",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\n<e v=\"" + AnsiString(5000, '=') + "\" w='" +
             AnsiString(5000, '=') + "'/><!--" + over + "--><![CDATA[<e" + over + "/>]]><?p" + over + "?>\n</r>\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Used just to get a file name. The content is written separately because the UTF-16
        // document holds NULs, at which a C string would end.
        const AnsiString name = WriteScratch("");
        std::ofstream(name, std::ios::binary) << c.bytes;
        try {
            const TXmlNode root = LoadXmlFile(name);
            EXPECT_FALSE(c.refused);
        } catch (const EXmlParseError& e) {
            EXPECT_TRUE(c.refused) << e.Message();
            EXPECT_FALSE(e.Reason.empty()) << e.Message();
            // UTF-7 is refused for its encoding, not for a count, so neither the wording nor the
            // line applies.
            if (AnsiString(c.what) != "UTF-7") {
                EXPECT_NE(e.Reason.find("more than " + std::to_string(MaxXmlAttributes) + " attributes"),
                          AnsiString::npos) << e.Reason;
                EXPECT_EQ(e.Line, c.line);
            }
        }
        std::filesystem::remove(name.c_str());
    }
}

// The guard follows markup split anywhere between the pieces it is given.
TEST(XmlElementGuard, PiecesOfAnySizeGiveTheSameAnswer)
{
    // Full of near misses: a ]> inside a comment, > inside quoted values, and -- > and ]] > that
    // do not close anything. Losing track of the state between two pieces would miscount the
    // attributes.
    const AnsiString fine = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!-- ]> -->\n<!ENTITY e \"x>y\">]>\n<r a='>'>"
                            "<!-- -- > --><![CDATA[ ]] > ]]><e" + Attributes(MaxXmlAttributes) + "/></r>\n";
    // Cuts the seven closing characters, from the slash to the line break, and puts one more
    // attribute in front of them, which takes the element just past the maximum.
    const AnsiString hostile = fine.substr(0, fine.size() - 7) + " z=\"1\"/></r>\n";
    for (size_t piece : {1u, 2u, 3u, 7u, 511u, 4096u}) {
        SCOPED_TRACE(piece);
        for (const AnsiString* bytes : {&fine, &hostile}) {
            TXmlElementGuard guard;
            bool open = true;
            // Feeding stops at the first refusal, and Finish is asked only when all pieces were
            // accepted.
            for (size_t at = 0; at < bytes->size() && open; at += piece)
                open = guard.Feed(bytes->data() + at, std::min(piece, bytes->size() - at));
            open = open && guard.Finish();
            EXPECT_EQ(open, bytes == &fine) << guard.Reason();
        }
    }
}

TEST(XmlDocument, ReportsTheErrorCodeAndLine)
{
    const AnsiString name = WriteScratch("<a>\n<b>\n</a>\n");
    try {
        LoadXmlFile(name);
        ADD_FAILURE() << "parsed";
    } catch (const EXmlParseError& e) {
        EXPECT_NE(e.Code, 0);
        // The error belongs to the end tag that does not match, on the third line, not to the
        // element left open on the second.
        EXPECT_EQ(e.Line, 3);
    }
    std::filesystem::remove(name.c_str());
    // The file is gone by now, so this is a failure to read, and just the general exception type
    // is asked for.
    EXPECT_THROW(LoadXmlFile(name), Exception);
}

}  // namespace
