#include "framework/core/XmlDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

AnsiString WriteScratch(const char* bytes)
{
    std::random_device random;
    const auto path = std::filesystem::temp_directory_path() / ("vd-xml-" + std::to_string(random()) + ".xml");
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

TEST(XmlDocument, BuildsTheTreeWithoutLayoutWhitespace)
{
    const AnsiString name = WriteScratch(
        "<?xml version=\"1.0\"?>\n"
        "<r a=\"1 &amp; 2\">\n  <e>Дуб &lt;x&gt;</e>\n  <blank> </blank>\n  <m>t<i>u</i></m><x></x>\n</r>\n");
    const TXmlNode root = LoadXmlFile(name);
    std::filesystem::remove(name.c_str());
    EXPECT_EQ(root.Name, "r");
    ASSERT_EQ(root.Attributes.size(), 1u);
    EXPECT_EQ(root.Attributes[0].second, "1 & 2");
    ASSERT_EQ(root.Children.size(), 4u);
    EXPECT_EQ(root.Children[0].Text, "Дуб <x>");
    ASSERT_EQ(root.Children[1].Children.size(), 1u);
    EXPECT_EQ(root.Children[1].Text, " ");
    EXPECT_EQ(root.Children[2].Children.size(), 2u);
    EXPECT_EQ(root.Children[2].Children[0].Name, "#text");
    EXPECT_EQ(root.Children[2].Text, "tu");
    EXPECT_EQ(root.Children[3].Text, "");
}

// What a record element holds once layout is gone: its children's names and its text.
TEST(XmlDocument, OnlyLayoutWhitespaceIsLeftOut)
{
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
    ASSERT_EQ(root.Children[2].Children.size(), 1u);
    EXPECT_EQ(root.Children[2].Children[0].Name, "i");
    EXPECT_EQ(root.Children[2].Text, "y");
    EXPECT_EQ(root.Children[3].Text, "4");
}

// Entities that cannot or must not be expanded refuse the document, quickly and without growing.
TEST(XmlDocument, EntitiesThatCannotBeExpandedOrExpandTooFarAreRefused)
{
    AnsiString laughs = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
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
    for (int i = 0; i < 50000; ++i)
        wide += "<f>&big;</f>";
    wide += "</row></r>\n";
    AnsiString inAttribute = "<!DOCTYPE r [<!ENTITY big \"" + AnsiString(100 * 1024, 'x') + "\">]>\n<r>";
    for (int i = 0; i < 5000; ++i)
        inAttribute += "<f a=\"&big;&big;&big;&big;&big;&big;&big;&big;&big;&big;\"/>";
    inAttribute += "</r>\n";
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
        SCOPED_TRACE(bytes.substr(0, 80));
        const AnsiString name = WriteScratch(bytes.c_str());
        EXPECT_THROW(LoadXmlFile(name), EXmlParseError);
        std::filesystem::remove(name.c_str());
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
        EXPECT_EQ(e.Line, 3);
    }
    std::filesystem::remove(name.c_str());
    EXPECT_THROW(LoadXmlFile(name), Exception);
}

}  // namespace
