// The HTML table export: exact text, style classes shared by look, merged blocks as spans, a well-formed
// XHTML document, links, and the file with its header and footer.
#include "grid/exchange/tests/ExchangeTestSupport.h"

#include "framework/core/XmlDocument.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

namespace {

// Three by three with one fixed row and column, explicit colours and font.
void MakeHtmlFixture(TVedIvuzedOvuv* grid)
{
    // The two last arguments make one column and one row fixed, so the cells a, b, "c & d" and the
    // empty one form the body, starting at column 1, row 1.
    FillGrid(grid, {{"", "", ""}, {"", "a", "b"}, {"", "c & d", ""}}, 1, 1);
    // Without this the export would also hold the empty fixed row and column, and the expected
    // rows would have three cells each.
    grid->SetSaveFixedCells(false);
    // A TColor holds blue, green and red from the high byte down, so 0x00112233 is red 0x33, green
    // 0x22, blue 0x11 and has to come out in CSS as #332211.
    grid->SetColor(static_cast<TColor>(0x00112233));
    grid->GetFont()->SetName("Arial");
    grid->GetFont()->SetSize(10);
    grid->GetFont()->SetColor(static_cast<TColor>(0));
}

// The whole string is compared, so a change of attribute order, blanks or line ends fails here.
// With the settings untouched the "&" goes out unescaped, an empty cell holds a line break
// element, and four cells of one look share the class c0.
TEST(GridHtml, WritesTheTableText)
{
    GridFixture f;
    MakeHtmlFixture(f.Grid);
    EXPECT_EQ(f.Grid->SaveToHTMLString(),
              "<style>\r\n"
              ".c0 {background-color: #332211;color: #000000;font-size:10pt;font-family: Arial;vertical-align: top}\r\n"
              "</style>\r\n"
              "<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\"  width=\"100%\">\r\n"
              "<tr>\r\n<td class=\"c0\">a</td>\r\n<td class=\"c0\">b</td>\r\n</tr>\r\n"
              "<tr>\r\n<td class=\"c0\">c & d</td>\r\n<td class=\"c0\"><br></td>\r\n</tr>\r\n"
              "</table>\r\n");
}

TEST(GridHtml, LooksBecomeClassesInOrderOfFirstUseAndBlocksBecomeSpans)
{
    GridFixture f;
    MakeHtmlFixture(f.Grid);
    // Growing to four by four leaves a body of columns 1 to 3 and rows 1 to 3, room for a block of
    // two by two beside the first column.
    f.Grid->SetColCount(4);
    f.Grid->SetRowCount(4);
    // The first body cell gets a look of its own and is met first, so it takes c0. The plain look
    // of the other cells is met second and becomes c1.
    f.Grid->SetFontStyles(1, 1, TFontStyles{fsBold, fsItalic});
    f.Grid->SetAlignments(1, 1, taRightJustify);
    // The block starts at column 2, row 2 and spans two columns and two rows. Its text is set on
    // that top left cell, the one that is written.
    f.Grid->MergeCells(2, 2, 2, 2);
    f.Grid->SetCells(2, 2, "block");
    f.Grid->SetCells(1, 3, "two\r\nlines");
    // Switching wrapping off for this one cell puts nowrap on its tag, while its look stays c1:
    // wrapping is no part of the class.
    f.Grid->SetWordWraps(1, 3, false);
    const AnsiString html = f.Grid->SaveToHTMLString();
    EXPECT_NE(html.find(".c0 {background-color: #332211;color: #000000;font-size:10pt;font-style: italic;"
                        "font-weight: bold;font-family: Arial;text-align: right;vertical-align: top}\r\n"
                        ".c1 {background-color: #332211;color: #000000;font-size:10pt;font-family: Arial;"
                        "vertical-align: top}\r\n</style>"),
              AnsiString::npos)
        << html;
    // The row end right after the block's cell shows that column 3 of that row gets no cell of its
    // own.
    EXPECT_NE(html.find("<td class=\"c1\" colspan=\"2\" rowspan=\"2\">block</td>\r\n</tr>"), AnsiString::npos);
    // The covered cells of the block are left out: row 3 holds two cells.
    EXPECT_NE(html.find("<tr>\r\n<td class=\"c1\" nowrap>two<br>\nlines</td>\r\n</tr>"), AnsiString::npos) << html;
}

// The body's texts are escaped and their blanks kept as the settings say, hidden columns are left out, and
// the export reports its start, each body row after the header row, and its end.
TEST(GridHtml, BodyFollowsTheSettingsAndTheExportReportsEachRow)
{
    // The override keeps each state with its row in the order of the calls, so the test can
    // compare the sequence as well as the rows.
    struct TNotifyingGrid : public TVedIvuzedOvuv {
        using TVedIvuzedOvuv::TVedIvuzedOvuv;
        std::vector<std::pair<TGridExportState, int>> Seen;
        void ExportNotification(TGridExportState state, int row) override { Seen.emplace_back(state, row); }
    };
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TNotifyingGrid(form.get());
    grid->SetParent(form.get());
    // No fixed column and one fixed row: the header texts are exported because fixed cells are
    // saved here, yet row 0 is not among the reported rows.
    FillGrid(grid, {{"H1", "H2", "H3"}, {"a<b", "x y", "h"}, {"c", "d", "e"}}, 0, 1);
    grid->GetHTMLSettings()->ConvertSpecialChars = true;
    grid->GetHTMLSettings()->NonBreakingText = true;
    // Index 2 is the third column, so H3, h and e drop out and the row end follows directly after
    // the second cell.
    grid->HideColumn(2);
    const AnsiString html = grid->SaveToHTMLString();
    EXPECT_NE(html.find(">H1</td>\r\n<td class=\"c0\">H2</td>\r\n</tr>"), AnsiString::npos) << html;
    EXPECT_NE(html.find(">a&lt;b</td>\r\n"), AnsiString::npos) << html;
    EXPECT_NE(html.find(">x&nbsp;y</td>\r\n</tr>"), AnsiString::npos) << html;
    EXPECT_EQ(html.find("H3"), AnsiString::npos);
    // The start and the end belong to no row and carry -1.
    const std::vector<std::pair<TGridExportState, int>> expected = {
        {esExportStart, -1}, {esExportNewRow, 1}, {esExportNewRow, 2}, {esExportDone, -1}};
    EXPECT_EQ(grid->Seen, expected);
}

TEST(GridHtml, XhtmlIsAWellFormedDocumentWithQuotedLinks)
{
    GridFixture f;
    TScratchFolder folder;
    FillGrid(f.Grid, {{"Site", "Mail"}, {"see http://host/a b>c", "mailto:op@kiln"}, {"", "x"}}, 0, 1);
    f.Grid->GetHTMLSettings()->XHTML = true;
    // The list holds one width, which goes to the first column and shows up on the Site cell.
    f.Grid->GetHTMLSettings()->GetColWidths()->Add(120);
    f.Grid->SetURLShow(true);
    const AnsiString html = f.Grid->SaveToHTMLString();
    EXPECT_TRUE(html.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE html")) << html;
    EXPECT_NE(html.find("<a href=\"see http://host/a b&gt;c\">host/a b>c</a>"), AnsiString::npos) << html;
    EXPECT_NE(html.find("<a href=\"mailto:op@kiln\">op@kiln</a>"), AnsiString::npos);
    EXPECT_NE(html.find("width=\"120\">Site</td>"), AnsiString::npos);
    EXPECT_NE(html.find("><br/></td>"), AnsiString::npos);

    WriteBytes(folder.File("grid.xhtml"), html);
    TXmlNode root;
    // The asserts stop the test before Children[1] is read from a document that did not parse or
    // came out short.
    ASSERT_NO_THROW(root = LoadXmlFile(folder.File("grid.xhtml")));
    EXPECT_EQ(root.Name, "html");
    ASSERT_EQ(root.Children.size(), 2u);
    EXPECT_EQ(root.Children[1].Name, "table");
    // One header row and two body rows.
    EXPECT_EQ(root.Children[1].Children.size(), 3u);
}

TEST(GridHtml, FileHoldsHeaderTableAndFooterAndAppends)
{
    GridFixture f;
    TScratchFolder folder;
    MakeHtmlFixture(f.Grid);
    // The header has bare LF line ends and the footer none at its end. Both are written out with
    // CR LF, the footer gaining a final one.
    WriteBytes(folder.File("head.html"), "<html>\n<body>\n");
    WriteBytes(folder.File("foot.html"), "</body></html>");
    f.Grid->GetHTMLSettings()->HeaderFile = folder.File("head.html");
    f.Grid->GetHTMLSettings()->FooterFile = folder.File("foot.html");
    f.Grid->SaveToHTML(folder.File("out.html"));
    // The string ends with CR LF itself, so the further CR LF in the file leaves an empty line
    // between the table and the footer.
    const AnsiString table = f.Grid->SaveToHTMLString();
    EXPECT_EQ(ReadBytes(folder.File("out.html")), "<html>\r\n<body>\r\n" + table + "\r\n</body></html>\r\n");

    // A header that cannot be read is left out; appending keeps what the file held.
    f.Grid->GetHTMLSettings()->HeaderFile = folder.File("missing.html");
    f.Grid->GetHTMLSettings()->FooterFile = "";
    f.Grid->AppendToHTML(folder.File("out.html"));
    EXPECT_EQ(ReadBytes(folder.File("out.html")),
              "<html>\r\n<body>\r\n" + table + "\r\n</body></html>\r\n" + table + "\r\n");
    try {
        f.Grid->SaveToHTML(folder.File("no/dir/out.html"));
        FAIL();
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_EQ(e.Message(), "Cannot Create file " + folder.File("no/dir/out.html"));
    }
}

}  // namespace
