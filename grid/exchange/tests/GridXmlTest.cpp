// XML files: the bytes written, documents read into rows and columns, and refusals.
#include "framework/core/TextCodec.h"
#include "framework/core/XmlDocument.h"
#include "grid/exchange/SaveRange.h"
#include "grid/exchange/tests/ExchangeTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(GridXml, WritesRecordsWithStandardEntities)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, {{"", "", ""}, {"", "a", "b"}, {"", "c & d", ""}}, 1, 1);
    f.Grid->SetSaveFixedCells(false);
    f.Grid->SaveToXML(folder.File("x1.xml"), "grid", "row", nullptr);
    EXPECT_EQ(ReadBytes(folder.File("x1.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<grid>\r\n<row>\r\n<FIELD0>a</FIELD0>\r\n"
              "<FIELD1>b</FIELD1>\r\n</row>\r\n<row>\r\n<FIELD0>c &amp; d</FIELD0>\r\n<FIELD1/>\r\n</row>\r\n</grid>\r\n");

    TStringList names;
    names.Add("name");
    f.Grid->SaveToXML(folder.File("named.xml"), "list", "rec", &names);
    EXPECT_NE(ReadBytes(folder.File("named.xml")).find("<name>a</name>\r\n<FIELD1>b</FIELD1>"), AnsiString::npos);
}

TEST(GridXml, ReadsElementsAsColumnsWithTheirNamesAsHeaders)
{
    TScratchFolder folder;
    WriteBytes(folder.File("in.xml"), "<grid>\n  <row><name>Oak</name><qty>12</qty></row>\n"
                                      "  <row><name>Ash &amp; &gt; $amp</name><qty>7</qty></row>\n</grid>\n");
    GridFixture f;
    f.Grid->LoadFromXML(folder.File("in.xml"), false);
    EXPECT_EQ(f.Grid->GetColCount(), 3);
    EXPECT_EQ(f.Grid->GetRowCount(), 3);
    EXPECT_EQ(f.Grid->GetCells(1, 0), "name");
    EXPECT_EQ(f.Grid->GetCells(2, 0), "qty");
    EXPECT_EQ(f.Grid->GetCells(1, 1), "Oak");
    EXPECT_EQ(f.Grid->GetCells(2, 2), "7");
    EXPECT_EQ(f.Grid->GetCells(1, 2), "Ash & > $amp");

    WriteBytes(folder.File("attr.xml"), "<list><item id=\"1\" kind=\"Дуб\"/><item id=\"2\" kind=\"😀\"/></list>");
    GridFixture g;
    g.Grid->LoadFromXML(folder.File("attr.xml"), false);
    EXPECT_EQ(g.Grid->GetCells(1, 0), "id");
    EXPECT_EQ(g.Grid->GetCells(2, 0), "kind");
    EXPECT_EQ(g.Grid->GetCells(2, 1), "Дуб");
    EXPECT_EQ(g.Grid->GetCells(2, 2), "😀");
}

TEST(GridXml, RefusesAMissingOrMalformedFileAndLeavesTheGridAsItWas)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, {{"1", "2"}, {"3", "4"}}, 0, 0);
    const TGridSnapshot before(f.Grid);
    WriteBytes(folder.File("bad.xml"), "<grid>\n<row><a>1</a></row>\n<row><a>2</b></row>\n</grid>\n");
    try {
        f.Grid->LoadFromXML(folder.File("bad.xml"), false);
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().starts_with("XMLDOM Parsing error ")) << e.Message();
        EXPECT_TRUE(e.Message().ends_with(" on line 3")) << e.Message();
    }
    EXPECT_TRUE(TGridSnapshot(f.Grid) == before);

    // An element with more attributes than one may carry is refused before it is parsed, saying why.
    AnsiString attributes;
    for (int k = 0; k <= MaxXmlAttributes; ++k)
        attributes += " f" + std::to_string(k) + "=\"1\"";
    WriteBytes(folder.File("wide.xml"), "<grid>\n<row" + attributes + "/>\n</grid>\n");
    try {
        f.Grid->LoadFromXML(folder.File("wide.xml"), false);
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().starts_with("XMLDOM Parsing error ")) << e.Message();
        EXPECT_NE(e.Message().find(" on line 2: "), AnsiString::npos) << e.Message();
        EXPECT_NE(e.Message().find("attributes"), AnsiString::npos) << e.Message();
    }
    EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    try {
        f.Grid->LoadFromXML(folder.File("none.xml"), false);
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "XML file not found");
    }
    EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
}

// With nested rows an element with attributes ends its row; the level decides the column the next one
// starts at, and a first record without attributes has no row of its own.
TEST(GridXml, NestedRowsFollowTheElementsWithAttributes)
{
    TScratchFolder folder;
    struct Case {
        const char* document;
        std::vector<std::vector<AnsiString>> cells;
    } cases[] = {
        {"<list>\n<item id=\"1\" kind=\"a\">\n<sub>t</sub>\n<sub>u</sub>\n</item>\n<item id=\"2\"/>\n</list>\n",
         {{"", "", "", ""}, {"", "1", "a", ""}, {"", "2", "t", "u"}}},
        {"<list><group><item id=\"1\"/><item id=\"2\"/></group></list>", {{"", "", "", ""}, {"", "1", "", ""}, {"", "", "", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        WriteBytes(folder.File("nested.xml"), c.document);
        GridFixture f;
        f.Grid->SetSaveFixedCells(false);
        f.Grid->LoadFromXML(folder.File("nested.xml"), true);
        std::vector<std::vector<AnsiString>> cells(static_cast<size_t>(f.Grid->GetRowCount()));
        for (int r = 0; r < f.Grid->GetRowCount(); ++r)
            for (int col = 0; col < f.Grid->GetColCount(); ++col)
                cells[static_cast<size_t>(r)].push_back(f.Grid->GetCells(col, r));
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(GridXml, WhatTheGridWritesReadsBackWithoutLayoutInItsCells)
{
    TScratchFolder folder;
    GridFixture f;
    const std::vector<std::vector<AnsiString>> rows = {
        {"", "", "", ""},
        {"", "a", "b c", " "},
        {"", "", "", ""},
        {"", "z", "", ""},
        {"", "x\r\ny", "\r\n", "\tq\t"},
    };
    FillGrid(f.Grid, rows, 1, 1);
    f.Grid->SetSaveFixedCells(false);
    f.Grid->SaveToXML(folder.File("round.xml"), "grid", "row", nullptr);

    GridFixture g;
    FillGrid(g.Grid, {{"", ""}, {"", ""}}, 1, 1);
    g.Grid->SetSaveFixedCells(false);
    g.Grid->LoadFromXML(folder.File("round.xml"), false);
    ASSERT_EQ(g.Grid->GetRowCount(), 5);
    ASSERT_EQ(g.Grid->GetColCount(), 4);
    for (int r = 1; r < 5; ++r)
        for (int c = 1; c < 4; ++c)
            EXPECT_EQ(g.Grid->GetCells(c, r), rows[static_cast<size_t>(r)][static_cast<size_t>(c)]) << c << "," << r;
}

// Empty cells, at the ends and in the middle, and the cells a merged block covers are written as empty
// fields, so every text comes back in its column; a file written without them still loads.
TEST(GridXml, EveryCellKeepsItsColumn)
{
    TScratchFolder folder;
    const std::vector<std::vector<AnsiString>> rows = {
        {"a", "", "c", ""},
        {"", "", "", "z"},
        {"", "", "", ""},
        {"m", "covered", "n", "\n  "},
    };
    for (const bool names : {false, true}) {
        SCOPED_TRACE(names ? "field names" : "numbered fields");
        GridFixture f;
        FillGrid(f.Grid, rows, 0, 0);
        f.Grid->MergeCells(0, 3, 2, 1);
        f.Grid->SetSaveFixedCells(false);
        TStringList fieldNames;
        for (const char* name : {"one", "two", "three", "four"})
            fieldNames.Add(name);
        f.Grid->SaveToXML(folder.File("cells.xml"), "grid", "row", names ? &fieldNames : nullptr);

        GridFixture g;
        FillGrid(g.Grid, {{"old"}}, 0, 0);
        g.Grid->SetSaveFixedCells(false);
        g.Grid->LoadFromXML(folder.File("cells.xml"), false);
        ASSERT_EQ(g.Grid->GetColCount(), 4);
        ASSERT_EQ(g.Grid->GetRowCount(), 4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(g.Grid->GetCells(c, r), r == 3 && c == 1 ? "" : rows[r][c]) << c << "," << r;
    }

    // One column: the field's name is its header, not the record's.
    GridFixture one;
    FillGrid(one.Grid, {{"h"}, {"v"}}, 0, 1);
    one.Grid->SetSaveFixedCells(false);
    TStringList name;
    name.Add("qty");
    one.Grid->SaveToXML(folder.File("one.xml"), "grid", "row", &name);
    GridFixture back;
    back.Grid->LoadFromXML(folder.File("one.xml"), false);
    EXPECT_EQ(back.Grid->GetCells(1, 0), "qty");
    EXPECT_EQ(back.Grid->GetCells(1, 1), "v");

    // The way files were written before: empty cells left out. Each record's texts load in order.
    WriteBytes(folder.File("old.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<grid>\r\n<row>\r\n"
                                       "<FIELD0>a</FIELD0>\r\n<FIELD2>c</FIELD2>\r\n</row>\r\n<row>\r\n"
                                       "<FIELD1>b</FIELD1>\r\n</row>\r\n</grid>\r\n");
    GridFixture old;
    FillGrid(old.Grid, {{""}}, 0, 0);
    old.Grid->SetSaveFixedCells(false);
    old.Grid->LoadFromXML(folder.File("old.xml"), false);
    EXPECT_EQ(old.Grid->GetCells(0, 0), "a");
    EXPECT_EQ(old.Grid->GetCells(1, 0), "c");
    EXPECT_EQ(old.Grid->GetCells(0, 1), "b");
}

// A text XML cannot hold, even as a reference, or a name that is not an element name stops the save with
// the reason, and the file already there stays as it was.
TEST(GridXml, ASaveThatCouldNotBeReadBackFailsAndKeepsTheOldFile)
{
    TScratchFolder folder;
    WriteBytes(folder.File("kept.xml"), "old bytes");
    struct Case {
        AnsiString Text;
        AnsiString Field;
        AnsiString Reason;
    } cases[] = {
        {"a\x01" "b", "f", "holds character 0x01"},
        {"back\x08space", "f", "holds character 0x08"},
        {"v\x0Btab", "f", "holds character 0x0B"},
        {"form\x0C" "feed", "f", "holds character 0x0C"},
        {"bad \xFF" " byte", "f", "holds character 0xFF"},
        {"ok", "two words", "\"two words\" is not an XML element name"},
        {"ok", "1st", "\"1st\" is not an XML element name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        GridFixture f;
        FillGrid(f.Grid, {{"x", c.Text}}, 0, 0);
        f.Grid->SetSaveFixedCells(false);
        TStringList names;
        names.Add("first");
        names.Add(c.Field);
        try {
            f.Grid->SaveToXML(folder.File("kept.xml"), "grid", "row", &names);
            ADD_FAILURE() << "saved";
        } catch (const ZOriDidiDeriv& e) {
            EXPECT_NE(e.Message().find(c.Reason), AnsiString::npos) << e.Message();
        }
        EXPECT_EQ(ReadBytes(folder.File("kept.xml")), "old bytes");
    }
}

// A list, record or field name the writer takes comes back as the header the reader makes of it; a name
// XML or a reader that knows namespaces would refuse (a colon, a character that is no name character,
// one that may not start a name) stops the save before the file is touched. Names are read in the code
// page the file declares.
TEST(GridXml, ElementNamesTheWriterTakesReadBackAndOthersAreRefused)
{
    struct Case {
        int CodePage;
        AnsiString List;
        AnsiString Record;
        AnsiString Field;
        bool Taken;
    } cases[] = {
        {65001, "grid", "row", "a-b.c_d9", true},
        {65001, "grid", "row", "_x", true},
        {65001, "grid", "row", "\xc3\xa9t\xc3\xa9", true},        // été
        {65001, "grid", "row", "\xe5\x90\x8d\xe5\x89\x8d", true},  // two ideographs
        {65001, "grid", "row", "a\xc2\xb7" "b", true},               // a middle dot inside a name
        {65001, "grid", "row", "\xf0\x90\x80\x80x", true},            // a character past U+FFFF
        {65001, "grid", "row", "a:b", false},
        {65001, "grid", "row", ":a", false},
        {65001, "grid", "p:row", "f", false},
        {65001, "g:rid", "row", "f", false},
        {65001, "grid", "row", "a\xc3\x97" "b", false},               // a multiplication sign
        {65001, "grid", "row", "a\xc3\xb7" "b", false},               // a division sign
        {65001, "grid", "row", "\xc2\xb7" "a", false},                // a middle dot first
        {65001, "grid", "row", "a\xe2\x80\xa8" "b", false},           // a line separator
        {65001, "grid", "row", "-a", false},
        {65001, "grid", "row", "a\xff", false},
        {1252, "grid", "row", "caf\xe9", true},
        {1252, "grid", "row", "a\xd7" "b", false},
        {1252, "grid", "row", "a\xb7" "b", true},
        {1252, "grid", "row", "\xb7" "a", false},
    };
    TScratchFolder folder;
    struct TCodePage {
        int Saved = GetACP();
        ~TCodePage() { SetAnsiCodePage(Saved); }
    } codePage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.List + " " + c.Record + " " + c.Field + " in " + std::to_string(c.CodePage));
        SetAnsiCodePage(c.CodePage);
        WriteBytes(folder.File("names.xml"), "old bytes");
        GridFixture f;
        FillGrid(f.Grid, {{"v", "w"}}, 0, 0);
        f.Grid->SetSaveFixedCells(false);
        TStringList names;
        names.Add(c.Field);
        try {
            f.Grid->SaveToXML(folder.File("names.xml"), c.List, c.Record, &names);
            EXPECT_TRUE(c.Taken) << "saved";
        } catch (const ZOriDidiDeriv& e) {
            EXPECT_FALSE(c.Taken) << e.Message();
            EXPECT_NE(e.Message().find("is not an XML element name"), AnsiString::npos) << e.Message();
            EXPECT_EQ(ReadBytes(folder.File("names.xml")), "old bytes");
            continue;
        }
        GridFixture back;
        try {
            back.Grid->LoadFromXML(folder.File("names.xml"), false);
        } catch (const Exception& e) {
            ADD_FAILURE() << "the grid's reader refuses what its writer took: " << e.Message();
            continue;
        }
        EXPECT_EQ(back.Grid->GetCells(1, 0), c.Field);
        EXPECT_EQ(back.Grid->GetCells(2, 0), "FIELD1");
        EXPECT_EQ(back.Grid->GetCells(1, 1), "v");
        EXPECT_EQ(back.Grid->GetCells(2, 1), "w");
    }
}

TEST(GridXml, InternalEntitiesLoadAndOthersRefuseTheFile)
{
    TScratchFolder folder;
    WriteBytes(folder.File("inner.xml"), "<!DOCTYPE grid [<!ENTITY x \"inner\"><!ENTITY amp2 \"&#38;#38;\">]>\n"
                                         "<grid><row><a>&x;</a><b>2</b><c>&amp2;</c></row></grid>\n");
    GridFixture f;
    f.Grid->SetSaveFixedCells(false);
    f.Grid->LoadFromXML(folder.File("inner.xml"), false);
    EXPECT_EQ(f.Grid->GetCells(1, 1), "inner");
    EXPECT_EQ(f.Grid->GetCells(2, 1), "2");
    EXPECT_EQ(f.Grid->GetCells(3, 1), "&");

    // An entity that cannot be expanded, or one that expands beyond reason, changes nothing.
    AnsiString wide = "<!DOCTYPE grid [<!ENTITY big \"" + AnsiString(100 * 1024, 'x') + "\">]>\n<grid><row>";
    for (int i = 0; i < 50000; ++i)
        wide += "<f>&big;</f>";
    wide += "</row></grid>\n";
    const AnsiString refused[] = {
        "<!DOCTYPE grid [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>\n<grid><row><a>&ext;</a><b>2</b></row></grid>\n",
        "<!DOCTYPE grid SYSTEM \"grid.dtd\">\n<grid><row><a>&nowhere;</a><b>2</b></row></grid>\n",
        wide,
    };
    FillGrid(f.Grid, {{"1", "2"}, {"3", "4"}}, 0, 0);
    const TGridSnapshot before(f.Grid);
    for (const AnsiString& bytes : refused) {
        SCOPED_TRACE(bytes.substr(0, 70));
        WriteBytes(folder.File("bad.xml"), bytes);
        try {
            f.Grid->LoadFromXML(folder.File("bad.xml"), false);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().starts_with("XMLDOM Parsing error ")) << e.Message();
        }
        EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    }
}

// Wider than the grid's column limit, or within it (beside the fixed column) but with more cells than a
// load may make (a row of 65,535 fields and 600 short rows after it): refused before the grid changes.
TEST(GridXml, ADocumentWiderThanTheGridsLimitChangesNothing)
{
    TScratchFolder folder;
    for (const int fields : {MaxLoadColCount + 1, MaxLoadColCount - 1}) {
        AnsiString wide = "<grid><row>";
        for (int i = 0; i < fields; ++i)
            wide += "<f>1</f>";
        wide += "</row>";
        for (int i = 0; fields < MaxLoadColCount && i < 600; ++i)
            wide += "<row><f>1</f><f>2</f></row>";
        WriteBytes(folder.File("wide.xml"), wide + "</grid>");
        GridFixture f;
        FillGrid(f.Grid, {{"1", "2"}, {"3", "4"}}, 1, 1);
        const TGridSnapshot before(f.Grid);
        EXPECT_THROW(f.Grid->LoadFromXML(folder.File("wide.xml"), false), ZOriDidiDeriv) << fields;
        EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    }
}

}  // namespace
