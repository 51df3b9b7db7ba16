// Drags with the real pointer on a virtual X screen: cells and columns inside a grid, cells from one grid to
// another, and text and file lists to and from another program (a GTK window speaking the desktop's drag
// protocol). The pointer is moved from a thread of its own while this thread serves the windows, since a
// drag holds the event loop of the program that started it until the button is released.
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestFiles.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/GridDragDrop.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Polls a condition that other threads or programs make true, up to a deadline.
bool AwaitFromThread(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A press at from, a move in steps to to once the drag has begun, and the release once the target has
// seen the pointer there; on a thread of its own. The modifiers of held are pressed once the drag has
// begun and let go after the release.
class TGesture {
public:
    TGesture(TPoint from, TPoint to, std::function<bool()> begun, std::function<bool()> arrived,
             TShiftState held = {})
        : FThread([=, this] {
              TRealInput input;
              input.MoveTo(from);
              input.Sync();
              input.Press();
              input.Sync();
              bool ok = true;
              // A drag of another program starts only once the pointer moved past its threshold.
              for (int i = 1; i <= 3; ++i) {
                  input.MoveTo({from.X + 4 * i, from.Y});
                  input.Sync();
              }
              ok = AwaitFromThread(begun);
              if (ok)
                  input.HoldModifiers(held, true);
              for (int i = 1; ok && i <= 12; ++i) {
                  input.MoveTo({from.X + (to.X - from.X) * i / 12, from.Y + (to.Y - from.Y) * i / 12});
                  input.Sync();
                  std::this_thread::yield();
              }
              // Small moves at the target until it answers, as a hand would wiggle.
              for (int k = 0; ok && !arrived(); ++k) {
                  input.MoveTo({to.X + (k % 2), to.Y});
                  input.Sync();
                  ok = AwaitFromThread(arrived, std::chrono::seconds(1)) || k < 20;
              }
              input.Release();
              input.Sync();
              input.HoldModifiers(held, false);
              FFailed = !ok;
              FDone = true;
          })
    {
    }
    ~TGesture() { FThread.join(); }
    bool Done() const { return FDone; }
    bool Failed() const { return FFailed; }

private:
    std::atomic<bool> FDone{false};
    std::atomic<bool> FFailed{false};
    std::thread FThread;
};


// Two grids side by side on a form, both drop targets; a press on a grid starts the drag the test asks for.
struct TDragScene {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Left = nullptr;
    TVedIvuzedOvuv* Right = nullptr;
    // Set on this thread, read by the gesture's.
    std::atomic<bool> DragBegun{false};
    std::atomic<int> OverCol{-1}, OverRow{-1}, OverHits{0};
    std::atomic<bool> Dropped{false};

    TDragScene()
    {
        Form->SetBounds(40, 40, 520, 300);
        Left = MakeGrid(10);
        Right = MakeGrid(265);
        Form->Show();
    }

    TVedIvuzedOvuv* MakeGrid(int left)
    {
        auto* grid = new TVedIvuzedOvuv(Form.get());
        grid->SetParent(Form.get());
        grid->SetBounds(left, 10, 240, 220);
        // Every cell in view: a drag passing over a partly shown edge column or row would scroll the grid.
        grid->SetColCount(4);
        grid->SetRowCount(7);
        grid->SetDefaultColWidth(44);
        grid->GetNavigation()->AllowClipboardAlways = true;
        grid->GetDragDropSettings()->SetOleDropTarget(true);
        grid->OnOleDragOver = [this](TObject*, int row, int col, bool&) {
            OverHits = OverCol == col && OverRow == row ? OverHits + 1 : 1;
            OverCol = col;
            OverRow = row;
        };
        grid->OnOleDropped = [this](TObject*, const TGridRect&) { Dropped = true; };
        return grid;
    }

    // A press on the grid starts a text drag of the selection (set first), or a column drag.
    void DragTextOnPress(TVedIvuzedOvuv* grid, TGridRect selection)
    {
        grid->OnMouseDown = [this, grid, selection](TObject*, TMouseButton, TShiftState, int, int) {
            grid->SetSelection(selection);
            DragBegun = true;
            grid->OleDragText(selection.Left, selection.Top);
        };
    }

    static TPoint Cell(TVedIvuzedOvuv* grid, int col, int row)
    {
        const TRect r = grid->CellRect(col, row);
        return ScreenPointOf(grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }

    // The pointer has been seen over the cell three times in a row: a source in another program sends a
    // new position only once the last one was answered, so by then it knows the grid takes the drop.
    std::function<bool()> Over(int col, int row)
    {
        return [this, col, row] { return OverCol == col && OverRow == row && OverHits >= 3; };
    }
};

#define REQUIRE_SCREEN()                                                                                           \
    if (!RealScreenPresent())                                                                                      \
    GTEST_SKIP() << "no virtual X screen"

TEST(GridDragOnScreen, CellsMoveInsideAGridKeepingWhatLandsOnTheirOwnPlace)
{
    REQUIRE_SCREEN();
    TDragScene scene;
    ASSERT_TRUE(WaitUntilExposed(scene.Form.get()));
    TVedIvuzedOvuv* grid = scene.Left;
    grid->SetCells(1, 1, "a");
    grid->SetCells(2, 1, "b");
    scene.DragTextOnPress(grid, {1, 1, 2, 1});
    // Moved one column right: the target overlaps the source.
    TGesture gesture(TDragScene::Cell(grid, 1, 1), TDragScene::Cell(grid, 2, 1), [&] { return scene.DragBegun.load(); },
                     scene.Over(2, 1));
    ASSERT_TRUE(WaitUntil([&] { return gesture.Done() && scene.Dropped; }, 30000));
    EXPECT_FALSE(gesture.Failed());
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(1, 1).empty(); }, 10000));
    EXPECT_EQ(grid->GetCells(2, 1), "a");
    EXPECT_EQ(grid->GetCells(3, 1), "b");
}

TEST(GridDragOnScreen, CellsMoveToAnotherGrid)
{
    REQUIRE_SCREEN();
    TDragScene scene;
    ASSERT_TRUE(WaitUntilExposed(scene.Form.get()));
    scene.Left->SetCells(1, 2, "x");
    scene.Left->SetCells(1, 3, "y");
    scene.DragTextOnPress(scene.Left, {1, 2, 1, 3});
    {
        TGesture gesture(TDragScene::Cell(scene.Left, 1, 2), TDragScene::Cell(scene.Right, 2, 1),
                         [&] { return scene.DragBegun.load(); }, scene.Over(2, 1));
        ASSERT_TRUE(WaitUntil([&] { return gesture.Done() && scene.Dropped; }, 30000));
    }
    EXPECT_EQ(scene.Right->GetCells(2, 1), "x");
    EXPECT_EQ(scene.Right->GetCells(2, 2), "y");
    ASSERT_TRUE(WaitUntil([&] { return scene.Left->GetCells(1, 2).empty(); }, 10000)) << "a move clears the source";
    EXPECT_EQ(scene.Left->GetCells(1, 3), "");
}

// With a column hidden left of them, the moved cells are the ones shown: they leave the source, and the
// hidden column keeps its cells.
TEST(GridDragOnScreen, CellsMovedPastAHiddenColumnLeaveTheShownCellsOnly)
{
    REQUIRE_SCREEN();
    TDragScene scene;
    ASSERT_TRUE(WaitUntilExposed(scene.Form.get()));
    TVedIvuzedOvuv* grid = scene.Left;
    for (int col = 1; col < 4; ++col)
        grid->SetCellEx(col, 2, "c" + IntToStr(col));
    grid->HideColumn(1);
    scene.DragTextOnPress(grid, {1, 2, 1, 2});   // shows real column 2
    {
        TGesture gesture(TDragScene::Cell(grid, 1, 2), TDragScene::Cell(scene.Right, 2, 1),
                         [&] { return scene.DragBegun.load(); }, scene.Over(2, 1));
        ASSERT_TRUE(WaitUntil([&] { return gesture.Done() && scene.Dropped; }, 30000));
    }
    EXPECT_EQ(scene.Right->GetCells(2, 1), "c2");
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCellEx(2, 2).empty(); }, 10000)) << "the moved cell stays";
    EXPECT_EQ(grid->GetCellEx(1, 2), "c1") << "the hidden column lost its cell";
    EXPECT_EQ(grid->GetCellEx(3, 2), "c3");
}

// The texts of a grid's column 1, rows 1 on.
std::vector<AnsiString> ColumnTexts(TVedIvuzedOvuv* grid)
{
    std::vector<AnsiString> texts;
    for (int row = 1; row < grid->GetRowCount(); ++row)
        texts.push_back(grid->GetCells(1, row));
    return texts;
}

// Rows dragged by the grid itself (a press on selected rows of a row-select grid, which does not edit) and
// dropped higher up in the same grid, where they are inserted: a move takes them from their old place, a
// copy (Ctrl held) keeps them there too, and a grid that takes no paste refuses the drag, so nothing moves
// and nothing is lost.
TEST(GridDragOnScreen, RowsDraggedInsideAGridMoveCopyOrStayWhereTheyWere)
{
    REQUIRE_SCREEN();
    struct Case {
        const char* Name;
        bool TakesPastes;
        TShiftState Held;
        DWORD Effect;
        std::vector<AnsiString> Rows;
    } cases[] = {
        {"move", true, {}, DROPEFFECT_MOVE, {"r1", "r6", "r7", "r2", "r3", "r4", "r5"}},
        {"copy", true, {ssCtrl}, DROPEFFECT_COPY, {"r1", "r6", "r7", "r2", "r3", "r4", "r5", "r6", "r7"}},
        {"refused", false, {}, DROPEFFECT_NONE, {"r1", "r2", "r3", "r4", "r5", "r6", "r7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDragScene scene;
        ASSERT_TRUE(WaitUntilExposed(scene.Form.get()));
        TVedIvuzedOvuv* grid = scene.Left;
        grid->SetDefaultRowHeight(20);
        grid->SetRowCount(8);
        for (int row = 1; row < 8; ++row)
            grid->SetCells(1, row, "r" + IntToStr(row));
        grid->SetOptions(grid->GetOptions() + goRowSelect);
        grid->GetNavigation()->AllowClipboardAlways = c.TakesPastes;
        TDragDropSettings* settings = grid->GetDragDropSettings();
        settings->SetOleDropSource(true);
        settings->SetOleInsertRows(true);
        settings->SetOleRemoveRows(true);
        grid->SetSelection({1, 6, 3, 7});
        std::atomic<int> stops{0};
        std::atomic<int> effect{-1};
        grid->OnOleDragStart = [&](TObject*, int, int) { scene.DragBegun = true; };
        grid->OnOleDragStop = [&](TObject*, int stopEffect) {
            effect = stopEffect;
            ++stops;
        };
        TGesture gesture(TDragScene::Cell(grid, 1, 6), TDragScene::Cell(grid, 1, 2),
                         [&] { return scene.DragBegun.load(); }, scene.Over(1, 2), c.Held);
        ASSERT_TRUE(WaitUntil([&] { return gesture.Done() && stops > 0; }, 30000));
        EXPECT_FALSE(gesture.Failed());
        EXPECT_EQ(effect, static_cast<int>(c.Effect));
        EXPECT_EQ(ColumnTexts(grid), c.Rows);
    }
}

// Cells dragged from one grid to the other: a move clears them at the source only once the other grid
// holds them, a copy keeps them, and a drop the other grid refuses (its OnOleDrop, or a grid that takes no
// paste) leaves both grids as they were.
TEST(GridDragOnScreen, CellsDraggedToAnotherGridAnswerTheEffectThatHappened)
{
    REQUIRE_SCREEN();
    struct Case {
        const char* Name;
        std::function<void(TVedIvuzedOvuv*)> Target;
        TShiftState Held;
        DWORD Effect;
        bool Arrives;
    } cases[] = {
        {"move", [](TVedIvuzedOvuv*) {}, {}, DROPEFFECT_MOVE, true},
        {"copy", [](TVedIvuzedOvuv*) {}, {ssCtrl}, DROPEFFECT_COPY, true},
        {"refused by the event",
         [](TVedIvuzedOvuv* target) {
             target->OnOleDrop = [](TObject*, int, int, const AnsiString&, bool& allow) { allow = false; };
         },
         {}, DROPEFFECT_NONE, false},
        {"target takes no paste", [](TVedIvuzedOvuv* target) { target->GetNavigation()->AllowClipboardAlways = false; },
         {}, DROPEFFECT_NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDragScene scene;
        ASSERT_TRUE(WaitUntilExposed(scene.Form.get()));
        scene.Left->SetCells(1, 2, "x");
        scene.Left->SetCells(1, 3, "y");
        scene.Right->SetCells(2, 1, "old");
        c.Target(scene.Right);
        std::atomic<int> stops{0};
        std::atomic<int> effect{-1};
        scene.Left->OnOleDragStop = [&](TObject*, int stopEffect) {
            effect = stopEffect;
            ++stops;
        };
        scene.DragTextOnPress(scene.Left, {1, 2, 1, 3});
        TGesture gesture(TDragScene::Cell(scene.Left, 1, 2), TDragScene::Cell(scene.Right, 2, 1),
                         [&] { return scene.DragBegun.load(); }, scene.Over(2, 1), c.Held);
        ASSERT_TRUE(WaitUntil([&] { return gesture.Done() && stops > 0; }, 30000));
        EXPECT_EQ(effect, static_cast<int>(c.Effect));
        EXPECT_EQ(scene.Right->GetCells(2, 1), c.Arrives ? "x" : "old");
        EXPECT_EQ(scene.Right->GetCells(2, 2), c.Arrives ? "y" : "");
        const bool kept = c.Effect != DROPEFFECT_MOVE;
        EXPECT_EQ(scene.Left->GetCells(1, 2), kept ? "x" : "");
        EXPECT_EQ(scene.Left->GetCells(1, 3), kept ? "y" : "");
    }
}

TEST(GridDragOnScreen, ColumnDraggedByItsHeaderIsToldWhereItDrops)
{
    REQUIRE_SCREEN();
    TDragScene scene;
    ASSERT_TRUE(WaitUntilExposed(scene.Form.get()));
    TVedIvuzedOvuv* grid = scene.Left;
    grid->GetDragDropSettings()->SetOleColumnDragDrop(true);
    std::atomic<int> droppedOn{-1}, dragged{-1};
    grid->OnOleDropCol = [&](TObject*, int row, int col, int dropCol) {
        if (row == 0) {
            droppedOn = col;
            dragged = dropCol;
        }
    };
    grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        scene.DragBegun = true;
        grid->OleDragColumn(1);
    };
    TGesture gesture(TDragScene::Cell(grid, 1, 0), TDragScene::Cell(grid, 3, 0), [&] { return scene.DragBegun.load(); },
                     scene.Over(3, 0));
    ASSERT_TRUE(WaitUntil([&] { return gesture.Done() && droppedOn >= 0; }, 30000));
    EXPECT_EQ(droppedOn, 3);
    EXPECT_EQ(dragged, 1);
}

TEST(GridDragOnScreen, AHeaderPressMovedPastTheThresholdDragsItsColumnAndTellsTheEnd)
{
    REQUIRE_SCREEN();
    TDragScene scene;
    ASSERT_TRUE(WaitUntilExposed(scene.Form.get()));
    TVedIvuzedOvuv* grid = scene.Left;
    grid->GetDragDropSettings()->SetOleDropSource(true);
    grid->GetDragDropSettings()->SetOleColumnDragDrop(true);
    grid->SetEnhRowColMove(false);   // else an unselected header press moves the column inside the grid
    std::atomic<int> droppedOn{-1}, dragged{-1}, stops{0};
    std::atomic<bool> stopDropped{false};
    grid->OnOleDropCol = [&](TObject*, int row, int col, int dropCol) {
        if (row == 0) {
            droppedOn = col;
            dragged = dropCol;
        }
    };
    // While the pointer is over the target header, the floating caption follows it inside the grid.
    std::atomic<int> captionX{-10000}, captionBottom{-10000};
    auto over = grid->OnOleDragOver;
    grid->OnOleDragOver = [&, over](TObject* sender, int row, int col, bool& allow) {
        over(sender, row, col, allow);
        TPopupButton* caption = grid->GetMoveButton();
        if (row == 0 && col == 3 && caption->GetVisible()) {
            captionX = caption->GetLeft();
            captionBottom = caption->GetTop() + caption->GetHeight();
        }
    };
    // The grid starts the drag itself from the pointer moving over the pressed header.
    grid->OnOleDragStart = [&](TObject*, int, int) { scene.DragBegun = true; };
    grid->OnOleDragStop = [&](TObject*, int effect) {
        stopDropped = effect != DROPEFFECT_NONE;
        ++stops;
    };
    // The hand lets go once the target has seen the pointer and the caption has been over it.
    const std::function<bool()> overTarget = scene.Over(3, 0);
    TGesture gesture(TDragScene::Cell(grid, 1, 0), TDragScene::Cell(grid, 3, 0), [&] { return scene.DragBegun.load(); },
                     [&] { return overTarget() && captionX.load() != -10000; });
    ASSERT_TRUE(WaitUntil([&] { return gesture.Done() && stops > 0; }, 60000));
    // Whatever the release and the drop's end would still bring has come.
    TRealInput input;
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_FALSE(gesture.Failed());
    EXPECT_EQ(droppedOn, 3);
    EXPECT_EQ(dragged, 1);
    EXPECT_TRUE(stopDropped);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(grid->GetMoveButton()->GetVisible());
    // It may lag a move behind the pointer, but it stays on the header row inside the grid (its place is
    // in screen coordinates).
    const TRect target = grid->CellRect(3, 0);
    const TPoint origin = grid->ClientToScreen(TPoint{0, 0});
    EXPECT_GE(captionX, origin.X);
    EXPECT_LE(captionX, origin.X + grid->GetClientWidth());
    EXPECT_GE(captionBottom, origin.Y + target.Top - 2);
    EXPECT_LE(captionBottom, origin.Y + target.Bottom + 2);
}

// The other program, its report file, and its window on the screen.
struct TPeer {
    TScratchFolder Scratch{"vd-griddnd-"};
    std::filesystem::path Report = Scratch.Path() / "report.txt";
    std::unique_ptr<TChildProgram> Program;
    TRect Bounds;

    explicit TPeer(const std::vector<AnsiString>& arguments)
    {
        std::vector<AnsiString> args = {AnsiString(VD_SOURCE_DIR) + "/grid/exchange/xtests/dnd_peer.py", Report.string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        Program = std::make_unique<TChildProgram>("/usr/bin/python3", args, std::vector<std::pair<AnsiString, AnsiString>>{});
    }
    bool Reported(const AnsiString& line) const { return ReadBytes(Report.string()).find(line) != AnsiString::npos; }
    // How often the line was reported.
    size_t Times(const AnsiString& line) const
    {
        const AnsiString text = ReadBytes(Report.string());
        size_t count = 0;
        for (size_t at = text.find(line); at != AnsiString::npos; at = text.find(line, at + line.size()))
            ++count;
        return count;
    }
    // Waits for the window to be shown and finds where it lies.
    bool Ready()
    {
        if (!WaitUntil([&] { return Reported("ready\n"); }, 30000))
            return false;
        TRealInput input;
        return WaitUntil([&] {
            for (const TScreenWindow& window : input.Windows())
                if (window.Title == "dnd-peer" && window.Bounds.Right > window.Bounds.Left) {
                    Bounds = window.Bounds;
                    return true;
                }
            return false;
        }, 10000);
    }
    TPoint Middle() const { return {(Bounds.Left + Bounds.Right) / 2, (Bounds.Top + Bounds.Bottom) / 2}; }
};

TEST(GridDragOnScreen, TextDraggedToAnotherProgramArrivesThere)
{
    REQUIRE_SCREEN();
    TPeer peer({"target"});
    TDragScene scene;
    ASSERT_TRUE(WaitUntilExposed(scene.Form.get()));
    ASSERT_TRUE(peer.Ready()) << ReadBytes(peer.Report.string());
    scene.Left->SetCells(1, 1, "hello");
    scene.Left->SetCells(2, 1, "world");
    scene.Left->GetDragDropSettings()->SetOleCopyAlways(true);
    scene.DragTextOnPress(scene.Left, {1, 1, 2, 1});
    TGesture gesture(TDragScene::Cell(scene.Left, 1, 1), peer.Middle(), [&] { return scene.DragBegun.load(); },
                     // The protocol sends a new position only once the last one was answered: the third
                     // one means the peer's answers have reached the grid.
                     [&] { return peer.Times("over\n") >= 3; });
    ASSERT_TRUE(WaitUntil([&] { return gesture.Done() && peer.Reported("text "); }, 30000)) << ReadBytes(peer.Report.string());
    EXPECT_TRUE(peer.Reported("text hello\\tworld\n")) << ReadBytes(peer.Report.string());
    EXPECT_EQ(scene.Left->GetCells(1, 1), "hello") << "copied always";
}

TEST(GridDragOnScreen, TextAndAFileListFromAnotherProgramDropOnTheGrid)
{
    REQUIRE_SCREEN();
    {
        TPeer peer({"text", "from\tpeer"});
        TDragScene scene;
        ASSERT_TRUE(WaitUntilExposed(scene.Form.get()));
        ASSERT_TRUE(peer.Ready()) << ReadBytes(peer.Report.string());
        TGesture gesture(peer.Middle(), TDragScene::Cell(scene.Right, 1, 3), [] { return true; }, scene.Over(1, 3));
        ASSERT_TRUE(WaitUntil([&] { return gesture.Done() && scene.Dropped; }, 30000)) << ReadBytes(peer.Report.string());
        EXPECT_EQ(scene.Right->GetCells(1, 3), "from");
        EXPECT_EQ(scene.Right->GetCells(2, 3), "peer");
    }

    TScratchFolder files("vd-griddnd-");
    const std::filesystem::path csv = files.Path() / "Charge.csv";
    std::ofstream(csv, std::ios::binary) << "k1,k2\r\nv1,v2\r\n";
    TPeer peer({"files", "file://" + csv.string()});
    TDragScene scene;
    ASSERT_TRUE(WaitUntilExposed(scene.Form.get()));
    ASSERT_TRUE(peer.Ready()) << ReadBytes(peer.Report.string());
    std::atomic<bool> offered{false};
    AnsiString name;
    scene.Right->OnOleDropFile = [&](TObject*, int, int, const AnsiString& file, bool&) {
        name = file;
        offered = true;
    };
    TGesture gesture(peer.Middle(), TDragScene::Cell(scene.Right, 1, 1), [] { return true; }, scene.Over(1, 1));
    ASSERT_TRUE(WaitUntil([&] { return gesture.Done() && offered; }, 30000)) << ReadBytes(peer.Report.string());
    EXPECT_EQ(name, csv.string());
    EXPECT_EQ(scene.Right->GetCells(0, 0), "k1");
    EXPECT_EQ(scene.Right->GetCells(1, 1), "v2");
}

}  // namespace
