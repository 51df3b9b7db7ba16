// The grid in the form stream: its published properties written when they differ from their published
// defaults, and read back into another grid.
#include "framework/core/Filer.h"
#include "framework/testing/PublishedCheck.h"
#include "grid/core/Rudiviz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Streams the source's published properties into memory and loads them into a fresh grid built
// with a null owner, so the caller owns the result through the unique_ptr. The stream is not
// rewound here, so it has to arrive ready for reading.
std::unique_ptr<TVedIvuzedOvuv> ReadBack(TVedIvuzedOvuv* source)
{
    std::unique_ptr<TMemoryStream> stream = published_check::Written(source);
    auto target = std::make_unique<TVedIvuzedOvuv>(nullptr);
    ReadComponentState(stream.get(), target.get());
    return target;
}

TEST(GridStream, SizesLookAndTextsComeBackIntoAnotherGrid)
{
    // Each value set here has to differ from what a new grid already holds; otherwise its check
    // would pass even if the property never reached the stream.
    TVedIvuzedOvuv source(nullptr);
    source.SetColCount(7);
    source.SetFixedCols(2);
    source.SetRowCount(12);
    source.SetBounds(4, 5, 333, 222);
    source.SetLook(glSoft);
    source.SetSelectionColor(clYellow);
    source.SetFloatFormat("%.4f");
    source.SetWordWrap(false);
    source.GetFixedFont()->SetStyle(TFontStyles{fsBold});
    source.GetColumnHeaders()->Add("Kiln");
    source.GetColumnHeaders()->Add("Steam");

    std::unique_ptr<TVedIvuzedOvuv> target = ReadBack(&source);
    EXPECT_EQ(target->GetColCount(), 7);
    EXPECT_EQ(target->GetFixedCols(), 2);
    EXPECT_EQ(target->GetRowCount(), 12);
    EXPECT_EQ(target->GetLeft(), 4);
    EXPECT_EQ(target->GetWidth(), 333);
    EXPECT_EQ(target->GetHeight(), 222);
    EXPECT_EQ(target->GetLook(), glSoft);
    EXPECT_EQ(target->GetSelectionColor(), clYellow);
    EXPECT_EQ(target->GetFloatFormat(), "%.4f");
    EXPECT_FALSE(target->GetWordWrap());
    EXPECT_TRUE(target->GetFixedFont()->GetStyle().Contains(fsBold));
    EXPECT_EQ(target->GetColumnHeaders()->GetCommaText(), "Kiln,Steam");
}

TEST(GridStream, ANewGridWritesOnlyWhatItsConstructorSetsAwayFromThePublishedDefaults)
{
    TVedIvuzedOvuv grid(nullptr);
    const std::vector<std::string> expected = {
        "Left", "Top", "Width", "Height", "RowCount", "DefaultRowHeight", "ScrollBars", "FloatFormat",
        "ActiveCellFont.Color", "ActiveCellFont.Height", "ActiveCellFont.Name", "ActiveCellFont.Style",
        "FixedFont.Color", "FixedFont.Height", "FixedFont.Name", "FixedFont.Style",
        "PrintSettings.Font.Color", "PrintSettings.Font.Height", "PrintSettings.Font.Name",
        "PrintSettings.HeaderFont.Color", "PrintSettings.HeaderFont.Height", "PrintSettings.HeaderFont.Name",
        "PrintSettings.FooterFont.Color", "PrintSettings.FooterFont.Height", "PrintSettings.FooterFont.Name",
        "PrintSettings.FixedFont.Color", "PrintSettings.FixedFont.Height", "PrintSettings.FixedFont.Name",
        "PrintSettings.PageNumSep", "PrintSettings.DateFormat"};
    // Vector equality compares order as well as content, so the list follows the order of writing.
    // A property that the constructor newly moves off its published default needs an entry at its
    // exact place.
    EXPECT_EQ(published_check::WrittenNames(&grid), expected);
}

TEST(GridStream, AGridEqualToItsAncestorWritesNothingAndADifferentOneOnlyItsDifferences)
{
    TVedIvuzedOvuv ancestor(nullptr);
    ancestor.SetColCount(9);
    TVedIvuzedOvuv grid(nullptr);
    grid.SetColCount(9);
    // Each call uses a new stream and writer, so the size covers a single write. The grid is
    // captured by reference and is written in its state at the time of the call.
    const auto written = [&] {
        TMemoryStream stream;
        TWriter writer(&stream);
        writer.SetAncestor(&ancestor);
        writer.WriteProperties(&grid);
        return stream.GetSize();
    };
    EXPECT_EQ(written(), 1);   // the end marker alone
    // From here two properties differ from the ancestor: ColCount is 5 against 9, and FixedRows
    // becomes 0.
    grid.SetColCount(5);
    grid.SetFixedRows(0);
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.SetAncestor(&ancestor);
    writer.WriteProperties(&grid);
    // Writing leaves the position at the end of the data, so reading has to start again from 0.
    stream.SetPosition(0);
    TVedIvuzedOvuv target(nullptr);
    // The target starts from the ancestor's 9 columns, because the stream holds only differences.
    // Ending at 5 shows that ColCount was written and applied.
    target.SetColCount(9);
    ReadComponentState(&stream, &target);
    EXPECT_EQ(target.GetColCount(), 5);
    EXPECT_EQ(target.GetFixedRows(), 0);
}

}  // namespace

// Runs the parameterized PublishedRoundTrip tests on the grid class too, with PublishedClassName
// generating the test name suffix.
INSTANTIATE_TEST_SUITE_P(Grid, PublishedRoundTrip,
                         testing::Values(PublishedClass<TVedIvuzedOvuv>("TVedIvuzedOvuv")), PublishedClassName);
