#include "framework/core/XmlDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

AnsiString WriteScratch(const char* bytes)
{
    std::random_device random;
    const auto path = std::filesystem::temp_directory_path() / ("vd-xml-" + std::to_string(random()) + ".xml");
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

TEST(XmlDocument, BuildsTheTreeWithoutLayoutWhitespaceAndWithoutExternalEntities)
{
    const AnsiString name = WriteScratch(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>\n"
        "<r a=\"1 &amp; 2\">\n  <e>Дуб &lt;x&gt;</e>\n  <blank> </blank>\n  <m>t<i>u</i></m><x>&ext;</x>\n</r>\n");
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
