// The grid's clipboard with another program on a real (virtual) X screen: xclip reads the text and the
// HTML the grid copied, and the grid pastes text that xclip put there. Every wait runs this program's
// event loop on the clock, so the selection is served while the other program asks for it.
#include "framework/controls/Clipbrd.h"
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestFiles.h"
#include "grid/core/Rudiviz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace {

constexpr Cardinal Patience = 30000;

bool XclipPresent() { return std::filesystem::exists("/usr/bin/xclip") || std::filesystem::exists("/bin/xclip"); }

// Runs a shell command line to its end while this program keeps serving the display.
bool RunToEnd(const AnsiString& command)
{
    TChildProgram child("/bin/sh", {"-c", command}, {});
    return WaitUntil([&] { return !child.Running(); }, Patience);
}

struct ClipGrid {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Grid = nullptr;
    ClipGrid()
    {
        Form->SetBounds(40, 40, 400, 300);
        Grid = new TVedIvuzedOvuv(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 380, 260);
        Grid->SetColCount(3);
        Grid->SetRowCount(3);
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(0);
        Grid->SetOptions(Grid->GetOptions() + goEditing);
    }
};

}  // namespace

TEST(GridClipboardOnScreen, AnotherProgramReadsTheCopiedTextAndHtml)
{
    if (!RealScreenPresent() || !XclipPresent())
        GTEST_SKIP() << "no virtual X screen or no xclip";
    ClipGrid g;
    g.Grid->SetCells(0, 0, "Дуб");
    g.Grid->SetCells(1, 0, "two\r\nlines");
    g.Grid->SetCells(0, 1, "71.5");
    g.Form->Show();
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TScratchFolder scratch("vd-gridclip-");

    g.Grid->SetSelection(TGridRect{0, 0, 1, 1});
    g.Grid->CopySelectionToClipboard();
    ASSERT_TRUE(RunToEnd("xclip -selection clipboard -o > '" + scratch.File("text") + "'"));
    EXPECT_EQ(ReadBytes(scratch.File("text")), "Дуб\t\"two\nlines\"\r\n71.5\t\r\n");

    g.Grid->CopyToClipBoardAsHTML();
    ASSERT_TRUE(RunToEnd("xclip -selection clipboard -o -t text/html > '" + scratch.File("html") + "'"));
    const AnsiString html = ReadBytes(scratch.File("html"));
    EXPECT_NE(html.find("<td class=\"c0\">Дуб</td>"), AnsiString::npos) << html;
    // Another program gets the document without the clipboard description in front of it.
    EXPECT_EQ(html.find("Version:"), AnsiString::npos) << html;
}

TEST(GridClipboardOnScreen, TheGridPastesWhatAnotherProgramCopied)
{
    if (!RealScreenPresent() || !XclipPresent())
        GTEST_SKIP() << "no virtual X screen or no xclip";
    ClipGrid g;
    g.Form->Show();
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TScratchFolder scratch("vd-gridclip-");
    {
        std::ofstream out(scratch.File("in"), std::ios::binary);
        out << "Jasen\t\"a \"\"b\"\"\nc\"\r\nJavor\t12\r\n";
    }
    // xclip hands the selection to a process of its own and ends; the text may reach the display later.
    ASSERT_TRUE(RunToEnd("xclip -selection clipboard -i < '" + scratch.File("in") + "'"));
    ASSERT_TRUE(WaitUntil([] { return Clipboard()->GetAsText().starts_with("Jasen"); }, Patience));
    g.Grid->PasteFromClipboard();
    EXPECT_EQ(g.Grid->GetCells(0, 0), "Jasen");
    EXPECT_EQ(g.Grid->GetCells(1, 0), "a \"b\"\r\nc");
    EXPECT_EQ(g.Grid->GetCells(0, 1), "Javor");
    EXPECT_EQ(g.Grid->GetCells(1, 1), "12");
}

// The clipboard keys typed on the real keyboard: Ctrl+C and Ctrl+Insert copy the selection, Ctrl+V and
// Shift+Insert paste at it, Ctrl+X and Shift+Delete cut it; none of them types a character into a cell.
TEST(GridClipboardOnScreen, TheClipboardKeysCopyCutAndPasteTheSelection)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    ClipGrid g;
    g.Grid->SetRowCount(6);
    g.Grid->GetNavigation()->AllowClipboardShortCuts = true;
    g.Grid->SetOptions(g.Grid->GetOptions() + goRangeSelect);
    g.Grid->SetCells(0, 0, "a");
    g.Grid->SetCells(1, 0, "b");
    g.Grid->SetCells(0, 1, "c");
    g.Grid->SetCells(1, 1, "d");
    g.Form->Show();
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TRealInput input;
    const auto click = [&](int col, int row) {
        const TRect r = g.Grid->CellRect(col, row);
        input.Click(ScreenPointOf(g.Grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
        return WaitUntil([&] { return g.Grid->GetCol() == col && g.Grid->GetRow() == row && g.Grid->Focused(); },
                         Patience);
    };
    const auto column = [&](int col) {
        AnsiString texts;
        for (int r = 0; r < g.Grid->GetRowCount(); ++r)
            texts += g.Grid->GetCells(col, r) + "|";
        return texts;
    };

    // The block a-d selected with Shift and the arrows, copied with Ctrl+C, pasted two rows down with Ctrl+V.
    ASSERT_TRUE(click(0, 0));
    input.Key(VK_RIGHT, TShiftState{ssShift});
    input.Key(VK_DOWN, TShiftState{ssShift});
    ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetSelection() == TGridRect{0, 0, 1, 1}; }, Patience));
    Clipboard()->SetAsText("none");
    input.Key('C', TShiftState{ssCtrl});
    ASSERT_TRUE(WaitUntil([] { return Clipboard()->GetAsText() == "a\tb\r\nc\td\r\n"; }, Patience))
        << Clipboard()->GetAsText();
    ASSERT_TRUE(click(0, 2));
    input.Key('V', TShiftState{ssCtrl});
    ASSERT_TRUE(WaitUntil([&] { return column(0) == "a|c|a|c|||" && column(1) == "b|d|b|d|||"; }, Patience))
        << column(0) << " " << column(1);

    // Ctrl+X empties the cell it copies; Shift+Insert puts it back one row lower.
    ASSERT_TRUE(click(1, 3));
    input.Key('X', TShiftState{ssCtrl});
    ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetCells(1, 3).empty() && Clipboard()->GetAsText() == "d"; }, Patience))
        << column(1) << " clipboard " << Clipboard()->GetAsText();
    ASSERT_TRUE(click(1, 4));
    input.Key(VK_INSERT, TShiftState{ssShift});
    ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetCells(1, 4) == "d"; }, Patience)) << column(1);

    // Ctrl+Insert copies, Shift+Delete cuts.
    ASSERT_TRUE(click(0, 0));
    input.Key(VK_INSERT, TShiftState{ssCtrl});
    ASSERT_TRUE(WaitUntil([] { return Clipboard()->GetAsText() == "a"; }, Patience)) << Clipboard()->GetAsText();
    ASSERT_TRUE(click(0, 1));
    input.Key(VK_DELETE, TShiftState{ssShift});
    ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetCells(0, 1).empty() && Clipboard()->GetAsText() == "c"; }, Patience))
        << "the cut cell holds " << g.Grid->GetCells(0, 1).size() << " bytes, the clipboard " << Clipboard()->GetAsText();

    // Delete alone changes nothing here (rows are not deleted by the key in this grid).
    ASSERT_TRUE(click(1, 1));
    input.Key(VK_DELETE);

    // No key typed a character or opened an editor, and every other cell is as it was.
    ASSERT_TRUE(input.WaitUntilHandled(Patience));
    EXPECT_FALSE(g.Grid->GetEditorMode());
    EXPECT_EQ(column(0), "a||a|c|||");
    EXPECT_EQ(column(1), "b|d|b||d||");
}

// The selection's resize handle dragged down with the real mouse copies the selection and fills the rows it
// was dragged over, in a grid without editing too; a read-only cell on the way keeps its text.
TEST(GridClipboardOnScreen, TheResizeHandleFillsTheRowsItIsDraggedOverButNoReadOnlyCell)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    ClipGrid g;
    g.Grid->SetRowCount(8);
    g.Grid->SetOptions(g.Grid->GetOptions() - goEditing);
    g.Grid->SetSelectionResizer(true);
    g.Grid->SetSelectionRectangle(true);
    g.Grid->GetNavigation()->AllowSmartClipboard = true;
    g.Grid->SetCells(1, 1, "7");
    g.Grid->SetCells(1, 3, "kept");
    g.Grid->SetReadOnly(1, 3, true);
    g.Grid->SetSelection(TGridRect{1, 1, 1, 1});
    g.Form->Show();
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TRealInput input;
    const TRect corner = g.Grid->CellRect(1, 1);
    const TRect target = g.Grid->CellRect(1, 5);
    input.Drag(ScreenPointOf(g.Grid, {corner.Right - 3, corner.Bottom - 3}),
               ScreenPointOf(g.Grid, {(target.Left + target.Right) / 2, (target.Top + target.Bottom) / 2}));
    ASSERT_TRUE(input.WaitUntilHandled(Patience));
    ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetSelection() == TGridRect{1, 1, 1, 5}; }, Patience))
        << g.Grid->GetSelection().Bottom;
    AnsiString column;
    for (int r = 0; r < g.Grid->GetRowCount(); ++r)
        column += g.Grid->GetCells(1, r) + "|";
    EXPECT_EQ(column, "|7|7|kept|7|7|||");
}
