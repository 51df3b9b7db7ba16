// Hints: the text and place of the hint for the cell under the mouse, the mini-HTML hint window's size
// and place on the screen, and the balloon window's life while balloons are switched on and off.
#include "ExchangeTestSupport.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

namespace {

// Columns of 60 and rows of 21; column 1 holds a long marked-up text in row 1 and a short one in row 2.
struct HintGrid : ExchangeGrid {
    // The 60-pixel columns set up here decide what counts as large text: the row 1 text must be
    // too wide for its cell while "ok" must fit. Other widths or texts can turn the large-text
    // cases round.
    HintGrid() : ExchangeGrid(3, 4)
    {
        Grid->SetBorderStyle(bsNone);
        Grid->SetDefaultColWidth(60);
        Grid->SetCellEx(1, 1, "<b>a rather long text for this column</b>");
        Grid->SetCellEx(1, 2, "<i>ok</i>");
        Grid->SetCellEx(1, 0, "Header");
    }
    // Asks the hint of the cell's centre; the position comes back in client coordinates.
    AnsiString Hint(int col, int row, TPoint* position = nullptr)
    {
        // CellRect and CursorPos are in client coordinates, but HintPos comes back in screen
        // coordinates, hence the conversion before it is handed out.
        const TRect r = Grid->CellRect(col, row);
        THintInfo info;
        info.HintControl = Grid;
        info.CursorPos = TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        // Starting from clNone lets the check after the call show that ShowHintProc itself filled
        // in the grid's hint colour.
        info.HintColor = clNone;
        AnsiString hint;
        // canShow is not looked at after the call; the tests recognise "no hint" by an empty text.
        bool canShow = true;
        Grid->ShowHintProc(hint, canShow, info);
        EXPECT_EQ(info.HintColor, Grid->GetHintColor());
        if (position)
            *position = Grid->ScreenToClient(info.HintPos);
        return hint;
    }
};

}  // namespace

TEST(GridHints, FullTextsShowOnlyWhereTheSettingsAskForThem)
{
    // Each case sets the three switches and gives the text expected at one cell. Showing cells
    // gives "ok" for the short text, while the large-text switch gives nothing for it, because
    // "ok" fits into the column.
    struct Case {
        const char* name;
        bool showCells, largeText, htmlHint;
        int col, row;
        AnsiString hint;
    } cases[] = {
        {"nothing asked", false, false, false, 1, 1, ""},
        {"large text, markup removed", false, true, false, 1, 1, "a rather long text for this column"},
        {"large text, markup kept", false, true, true, 1, 1, "<b>a rather long text for this column</b>"},
        {"short text is not large", false, true, false, 1, 2, ""},
        {"every normal cell", true, false, false, 1, 2, "ok"},
        {"never a fixed cell", true, false, false, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case keeps the switches of one case from reaching the next.
        HintGrid g;
        g.Grid->SetHintShowCells(c.showCells);
        g.Grid->SetHintShowLargeText(c.largeText);
        g.Grid->SetHTMLHint(c.htmlHint);
        EXPECT_EQ(g.Hint(c.col, c.row), c.hint);
    }
}

TEST(GridHints, HintsSitBelowTheCellExceptOnCommentsAndFullTexts)
{
    HintGrid g;
    g.Grid->AddComment(2, 2, "remark");
    TPoint at;
    const TRect plain = g.Grid->CellRect(2, 1);
    // The position is filled in even when the cell has no hint text, so the default place can be
    // checked on an empty cell.
    EXPECT_EQ(g.Hint(2, 1, &at), "");
    // The default place is the cell's left edge, 6 pixels under its bottom: a cell ending at 42
    // gets its hint at 48.
    EXPECT_EQ(at, TPoint(plain.Left, plain.Bottom + 6));
    const TRect comment = g.Grid->CellRect(2, 2);
    EXPECT_EQ(g.Hint(2, 2, &at), "remark");
    // A comment's hint starts at the cell's top right corner, so it sits beside the cell and
    // leaves the text readable.
    EXPECT_EQ(at, TPoint(comment.Right, comment.Top));
    g.Grid->SetHintShowCells(true);
    const TRect full = g.Grid->CellRect(1, 2);
    g.Hint(1, 2, &at);
    // A full text is laid over the cell from its own top left corner, so it reads as the cell's
    // text continued.
    EXPECT_EQ(at, TPoint(full.Left, full.Top));
}

TEST(GridHints, TheGridsHintEventHasTheLastWordButNotOnTheFooterRow)
{
    HintGrid g;
    g.Grid->SetHintShowCells(true);
    // The handler receives the row before the column, while the cell calls take the column first.
    // Its text parameter already holds the grid's own hint, so a handler can extend it as well as
    // replace it.
    g.Grid->OnGridHint = [](TObject*, int row, int col, AnsiString& hint) {
        hint = "r" + IntToStr(row) + "c" + IntToStr(col) + ":" + hint;
    };
    // The markup is already gone when the handler runs: it sees "ok" and puts "r2c1:" in front.
    EXPECT_EQ(g.Hint(1, 2), "r2c1:ok");
    g.Grid->SetCellEx(1, 3, "sum");
    // The last of the four rows, row 3, now serves as the footer.
    g.Grid->GetFloatingFooter()->SetVisible(true);
    g.Grid->SetHintShowCells(false);
    g.Grid->SetHintShowLargeText(true);
    g.Grid->SetCellEx(1, 3, "a footer text much wider than the column");
    // The handler is still attached, so a call to it would have put "r3c1:" in front of the text.
    EXPECT_EQ(g.Hint(1, 3), "a footer text much wider than the column");
}

TEST(GridHints, TheHTMLHintWindowTakesTheTextsSizeAndStaysOnTheScreen)
{
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    auto* window = new THTMLHintWindow(form.get());
    const AnsiString text = "<b>Bold</b> and plain";
    // The 1000 is the widest the text may become. The right and bottom of the result serve below
    // as the text's width and height.
    const TRect measured = window->CalcHintRect(1000, text, nullptr);
    EXPECT_GT(measured.Right, 0);
    EXPECT_GT(measured.Bottom, 0);

    // Only the top left corner of the rectangle matters; the 1 by 1 size is replaced by the text's
    // size plus 16 across and 4 down. A text of 80 by 13 would give a window from (10, 20) to
    // (106, 37).
    window->ActivateHint(TRect{10, 20, 11, 21}, text);
    EXPECT_EQ(window->GetHintTextWidth(), measured.Right);
    EXPECT_EQ(window->GetBoundsRect(), (TRect{10, 20, 10 + measured.Right + 16, 20 + measured.Bottom + 4}));

    // Near the right and bottom edges it moves back onto the screen, 2 pixels inside.
    const int screenWidth = Screen->GetWidth(), screenHeight = Screen->GetHeight();
    // Only 5 by 3 pixels are left at this corner, so the window has to be shifted. On a screen
    // 1024 wide its right edge would end at 1022.
    window->ActivateHint(TRect{screenWidth - 5, screenHeight - 3, screenWidth, screenHeight}, text);
    EXPECT_EQ(window->GetLeft() + window->GetWidth(), screenWidth - 2);
    EXPECT_EQ(window->GetTop() + window->GetHeight(), screenHeight - 2);

    // A text wider than the screen keeps its own left edge rather than starting off the screen.
    AnsiString wide;
    // The limit of 100000 is far above the screen's width, so the measured width can grow past the
    // screen and end the loop.
    while (window->CalcHintRect(100000, wide, nullptr).Right <= screenWidth)
        wide += "wide words ";
    window->ActivateHint(TRect{30, 40, 31, 41}, wide);
    // Shifting this window like the one before would give a negative left edge: at 1116 wide on a
    // screen of 1024 it would start at -94.
    EXPECT_EQ(window->GetLeft(), 30);
    window->ReleaseHandle();
}

namespace {

// Counts the balloon windows among the components the grid owns. The cast gives null for other
// components, and each comparison adds 0 or 1. A count above 1 would mean that switching on again
// left an older window behind.
int BalloonWindows(TVedIvuzedOvuv* grid)
{
    int count = 0;
    for (int i = 0; i < grid->GetComponentCount(); ++i)
        count += dynamic_cast<TGridBalloonWindow*>(grid->GetComponent(i)) != nullptr;
    return count;
}

}  // namespace

TEST(GridHints, ABalloonWindowLivesExactlyWhileBalloonsAreOn)
{
    ExchangeGrid g(3, 4);
    // The grid's handle exists before balloons are switched on, and the balloon's ToolWindow is
    // compared with it below.
    g.Grid->HandleNeeded();
    TBalloonSettings* balloon = g.Grid->GetBalloon();
    EXPECT_EQ(g.Grid->GetToolTipHandle(), 0u);

    balloon->SetEnable(true);
    const HWND first = g.Grid->GetToolTipHandle();
    // This must stop the test on failure, because the next checks go through the balloon window's
    // pointer.
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(IsWindow(first));
    // The title and the icon are the defaults, as nothing has set them here.
    EXPECT_EQ(g.Grid->GetBalloonWindow()->Title, "ToolTipText");
    EXPECT_EQ(g.Grid->GetBalloonWindow()->TitleIcon, 3);
    EXPECT_EQ(g.Grid->GetBalloonWindow()->ToolWindow, g.Grid->GetHandle());

    // Switching on again keeps the one window.
    balloon->SetEnable(true);
    EXPECT_EQ(BalloonWindows(g.Grid), 1);
    EXPECT_EQ(g.Grid->GetToolTipHandle(), first);

    balloon->SetEnable(false);
    EXPECT_EQ(BalloonWindows(g.Grid), 0);
    EXPECT_EQ(g.Grid->GetToolTipHandle(), 0u);
    // The old handle value was kept to show that the platform window is destroyed and not merely
    // hidden.
    EXPECT_FALSE(IsWindow(first));

    // Repeated switching would pile up windows in the grid's component list if switching off did
    // not remove them.
    for (int round = 0; round < 3; ++round) {
        balloon->SetEnable(true);
        balloon->SetEnable(false);
    }
    EXPECT_EQ(BalloonWindows(g.Grid), 0);
    balloon->SetEnable(true);
    EXPECT_EQ(BalloonWindows(g.Grid), 1);
}

TEST(GridHints, BalloonDelaysAndTransparencyReachTheWindow)
{
    ExchangeGrid g(3, 4);
    g.Grid->HandleNeeded();
    TBalloonSettings* balloon = g.Grid->GetBalloon();
    // The values are set while no balloon window exists, so they must be stored in the settings
    // and handed over when the window is created.
    balloon->SetInitialDelay(250);
    balloon->SetTransparency(55);
    balloon->SetEnable(true);
    TGridBalloonWindow* window = g.Grid->GetBalloonWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->InitialDelay, 250);
    EXPECT_EQ(window->ReshowDelay, -1);    // -1 leaves the platform's own
    EXPECT_EQ(window->AutoPopDelay, -1);
    // Transparency counts the other way round from alpha: 255 - 55 = 200.
    EXPECT_EQ(window->Alpha, 200);
    // The window itself is see-through by that much.
    Byte alpha = 0;
    DWORD flags = 0;
    // The call fails for a window that has no layered attributes, and then the two values below
    // would mean nothing.
    ASSERT_TRUE(GetLayeredWindowAttributes(window->GetHandle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 200);
    // Alpha is the only attribute in use; no colour key is set.
    EXPECT_EQ(flags, LWA_ALPHA);
}

TEST(GridHints, ABalloonAsksTheGridForItsCellsTextEachTimeItShows)
{
    // Time moves only through Advance here, so the delays can be checked to the millisecond
    // without waiting. Declared before the grid, the clock is also destroyed after it.
    TTestClock clock;
    ExchangeGrid g(3, 4);
    g.Form->Show();
    g.Grid->SetCellEx(1, 1, "<b>Oak</b>\tboard");
    g.Grid->SetCellEx(2, 2, "Ash");
    std::vector<TPoint> asked;
    // This handler receives the column first, unlike OnGridHint. It changes the title and the icon
    // only, so the text checked below is the grid's own.
    g.Grid->OnCellBalloon = [&](TObject*, int col, int row, AnsiString& title, AnsiString&, int& icon) {
        asked.emplace_back(col, row);
        title = "Cell " + IntToStr(col) + "," + IntToStr(row);
        icon = 2;
    };
    g.Grid->GetBalloon()->SetInitialDelay(400);
    g.Grid->GetBalloon()->SetEnable(true);
    TGridBalloonWindow* balloon = g.Grid->GetBalloonWindow();
    ASSERT_NE(balloon, nullptr);
    // Sends the mouse message straight to the grid, aimed at the cell's centre; dx shifts the
    // point sideways to try a move within the same cell.
    auto moveTo = [&](int col, int row, int dx = 0) {
        const TRect r = g.Grid->CellRect(col, row);
        g.Grid->Perform(WM_MOUSEMOVE, 0, MakeLParam((r.Left + r.Right) / 2 + dx, (r.Top + r.Bottom) / 2));
    };

    moveTo(1, 1);
    // One millisecond short of the delay of 400 nothing shows, and the handler has not been asked:
    // that happens when the balloon appears, not when the mouse enters the cell.
    clock.Advance(399);
    EXPECT_FALSE(balloon->Shown());
    EXPECT_TRUE(asked.empty());
    clock.Advance(1);
    ASSERT_TRUE(balloon->Shown());
    EXPECT_EQ(asked, std::vector<TPoint>({TPoint(1, 1)}));
    // The balloon's text has its markup removed and the tab turned into a space.
    EXPECT_EQ(balloon->GetText(), "Oak board");
    EXPECT_EQ(balloon->Title, "Cell 1,1");
    EXPECT_EQ(balloon->TitleIcon, 2);
    EXPECT_EQ(g.Grid->GetBalloonCell(), TPoint(1, 1));

    // Moving inside the cell keeps it; moving to another cell takes it down and the next one asks again.
    moveTo(1, 1, 3);
    EXPECT_TRUE(balloon->Shown());
    moveTo(2, 2);
    EXPECT_FALSE(balloon->Shown());
    // (-1, -1) stands for no cell. It holds from the moment the balloon goes down until the next
    // one shows.
    EXPECT_EQ(g.Grid->GetBalloonCell(), TPoint(-1, -1));
    clock.Advance(400);
    ASSERT_TRUE(balloon->Shown());
    EXPECT_EQ(balloon->GetText(), "Ash");
    EXPECT_EQ(asked.back(), TPoint(2, 2));

    // It goes by itself after ten times the initial delay, and a click takes it down at once.
    clock.Advance(4000);
    // With an initial delay of 400 the balloon stays for 10 * 400 = 4000, so this advance ends it
    // without any mouse message.
    EXPECT_FALSE(balloon->Shown());
    moveTo(1, 1);
    clock.Advance(400);
    ASSERT_TRUE(balloon->Shown());
    g.Grid->Perform(WM_LBUTTONDOWN, 0, MakeLParam(5, 5));
    g.Grid->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    EXPECT_FALSE(balloon->Shown());
    // The three questions came from cells (1, 1), (2, 2) and (1, 1) again. The move within the
    // cell, the timeout and the click asked nothing.
    EXPECT_EQ(asked.size(), 3u);

    // Switched off, the grid's window procedure is its own again: moves raise no balloon.
    g.Grid->GetBalloon()->SetEnable(false);
    moveTo(2, 2);
    // 1000 is well past the delay of 400, so a balloon still waiting would have shown and asked a
    // fourth time.
    clock.Advance(1000);
    EXPECT_EQ(asked.size(), 3u);
}

TEST(GridHints, BalloonColoursSetWhileBalloonsAreOnPaintTheNextBalloon)
{
    TTestClock clock;
    ExchangeGrid g(3, 4);
    g.Form->Show();
    // The wide letters give the text many pixels. Only exact colour matches are counted, so pixels
    // blended with the background do not help.
    g.Grid->SetCellEx(1, 1, "WWWW MMMM WWWW");
    g.Grid->SetCellEx(2, 2, "MMMM WWWW MMMM");
    g.Grid->GetBalloon()->SetInitialDelay(100);
    g.Grid->GetBalloon()->SetEnable(true);
    TGridBalloonWindow* balloon = g.Grid->GetBalloonWindow();
    ASSERT_NE(balloon, nullptr);
    // Shows the balloon for the cell and counts its pixels of the background and of the text colour.
    auto show = [&](int cell, TColor background, TColor text, int& backgroundPixels, int& textPixels) {
        // The colours are changed while the balloon window already exists, so they have to reach
        // that window and not only one created later.
        g.Grid->GetBalloon()->SetBackgroundColor(background);
        g.Grid->GetBalloon()->SetTextColor(text);
        const TRect r = g.Grid->CellRect(cell, cell);
        g.Grid->Perform(WM_MOUSEMOVE, 0, MakeLParam(r.Left + 5, (r.Top + r.Bottom) / 2));
        clock.Advance(100);
        // A failed ASSERT leaves only this lambda, which must return nothing for that reason; the
        // counts come back through references. They stay 0 then, and the caller's checks fail as
        // well.
        ASSERT_TRUE(balloon->Shown());
        std::unique_ptr<TBitmap> image = RenderToImage(balloon);
        backgroundPixels = textPixels = 0;
        for (int y = 0; y < image->GetHeight(); ++y)
            for (int x = 0; x < image->GetWidth(); ++x) {
                const TColor c = PixelOf(image.get(), x, y);
                // Each comparison adds 0 or 1. ColorToRGB brings the expected colour into the same
                // form as the pixel read.
                backgroundPixels += c == ColorToRGB(background);
                textPixels += c == ColorToRGB(text);
            }
        // The click takes the balloon down, so the next case starts with none showing.
        g.Grid->Perform(WM_LBUTTONDOWN, 0, MakeLParam(5, 5));
        g.Grid->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
        ASSERT_FALSE(balloon->Shown());
    };
    struct Case {
        // The number serves as both column and row. The two cases use different cells, so the
        // second move enters a new cell and raises a new balloon.
        int cell;
        TColor background, text;
    } cases[] = {{1, 0x00C0FFC0, 0x00800000}, {2, 0x00C0C0FF, 0x00008000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.background);
        int backgroundPixels = 0, textPixels = 0;
        show(c.cell, c.background, c.text, backgroundPixels, textPixels);
        EXPECT_GT(backgroundPixels, 200) << "the balloon is not filled with its background colour";
        EXPECT_GT(textPixels, 5) << "the balloon's text is not in its text colour";
    }
}

TEST(GridHints, BalloonSettingsFireOnEveryEnableAndCopyWithoutTransparency)
{
    TBalloonSettings settings;
    int fired = 0;
    settings.OnEnableChange = [&](TObject*) { ++fired; };
    // SetEnable notifies even when the value stays the same: two calls with false count 2.
    settings.SetEnable(false);
    settings.SetEnable(false);
    EXPECT_EQ(fired, 2);

    TBalloonSettings other;
    other.SetTextColor(clRed);
    other.SetInitialDelay(10);
    other.SetTransparency(9);
    other.SetEnable(true);
    settings.Assign(&other);
    // Assign takes over the enabled state without notifying, so the count stays at 2 although
    // Enable went from false to true.
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(settings.GetTextColor(), clRed);
    EXPECT_EQ(settings.GetInitialDelay(), 10);
    EXPECT_TRUE(settings.GetEnable());
    // The other object's 9 is left behind; this one keeps its own 0.
    EXPECT_EQ(settings.GetTransparency(), 0);
}

TEST(GridHints, AnAnchorShowsItsTitleOrItsTargetWhenAnchorHintsAreOn)
{
    HintGrid g;
    // The link is repeated so that it reaches the middle of the 200-pixel column, the point where
    // Hint asks.
    g.Grid->SetColWidths(1, 200);
    g.Grid->SetCellEx(1, 1, "<a href=\"target\" title=\"tip\">link link link link link link link</a>");
    g.Grid->SetCellEx(1, 2, "<a href=\"there\">link link link link link link link</a>");
    EXPECT_EQ(g.Hint(1, 1), "");
    g.Grid->SetAnchorHint(true);
    // The title wins over the target when the anchor has both; the next line shows the target used
    // when there is no title.
    EXPECT_EQ(g.Hint(1, 1), "tip");
    EXPECT_EQ(g.Hint(1, 2), "there");
    // The handler gets the chosen anchor text by reference, so what it appends ends up in the
    // hint.
    g.Grid->OnAnchorHint = [](TObject*, int row, int, AnsiString& anchor) { anchor += "@" + IntToStr(row); };
    EXPECT_EQ(g.Hint(1, 2), "there@2");
}

TEST(GridHints, AnEditorsControlAsksForArrowsAndTabsOnlyWithTabNavigation)
{
    ExchangeGrid g(3, 4);
    std::vector<Cardinal> passedOn;
    // Stands in for the control's own window procedure: it notes each message that SubclassProc
    // passes on and answers 99, so a result of 99 means the message went through.
    g.Grid->FSavedWndProc = [&](TMessage& message) {
        passedOn.push_back(message.Msg);
        message.Result = 99;
    };
    TMessage message{};
    message.Msg = WM_GETDLGCODE;
    g.Grid->SubclassProc(message);
    EXPECT_EQ(message.Result, 99);
    g.Grid->SetOptions(g.Grid->GetOptions() + goTabs);
    // Cleared so that the 99 from the first call cannot be mistaken for a new answer.
    message.Result = 0;
    g.Grid->SubclassProc(message);
    // With goTabs the grid answers by itself, and the message is not passed on.
    EXPECT_EQ(message.Result, DLGC_WANTARROWS | DLGC_WANTTAB);
    message.Msg = WM_KEYDOWN;
    g.Grid->SubclassProc(message);
    // WM_GETDLGCODE is listed once although it was sent twice: only the first was passed on. Other
    // messages still go through with goTabs set.
    EXPECT_EQ(passedOn, (std::vector<Cardinal>{WM_GETDLGCODE, WM_KEYDOWN}));
}
