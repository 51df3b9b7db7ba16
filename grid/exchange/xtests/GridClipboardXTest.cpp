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
