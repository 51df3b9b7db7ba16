// The string grid's editors in a real window, opened with the real keyboard (F2) and mouse (a second click
// on the current cell), changed with real keys and written back to the cell by Enter.
#include "grid/core/GridEditors.h"
#include "grid/core/Rudiviz.h"

#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr Cardinal Patience = 20000;

struct ShownGrid {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Grid = nullptr;

    explicit ShownGrid(TEditorType editor)
    {
        Form->SetBounds(40, 40, 480, 260);
        Grid = new TVedIvuzedOvuv(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 440, 200);
        Grid->SetColCount(4);
        Grid->SetRowCount(4);
        Grid->SetColWidths(2, 120);
        Grid->SetOptions(Grid->GetOptions() + goEditing);
        for (const char* item : {"Bukva", "Hrast", "Jasen"})
            Grid->AddComboString(item);
        Grid->OnGetEditorType = [editor](TObject*, int col, int row, TEditorType& e) {
            if (col == 2 && row == 2)
                e = editor;
        };
        Form->Show();
    }
    // Each click lands at the other end of the cell from the click before (also the last one on the grid
    // before this one), so that two clicks in a row are never taken for a double click.
    TPoint NextCellPoint(int col, int row)
    {
        static bool right = false;
        right = !right;
        const TRect r = Grid->CellRect(col, row);
        return ScreenPointOf(Grid, {right ? r.Right - 10 : r.Left + 10, (r.Top + r.Bottom) / 2});
    }
    // The editor that holds the keyboard once the edit is open.
    bool EditorFocused()
    {
        TWinControl* control = Grid->GetActiveEditControl();
        if (!control && Grid->GetEditorMode())
            control = Grid->GetInplaceEditor();
        return control && control->Focused();
    }
};

struct EditorCase {
    const char* name;
    TEditorType editor;
    AnsiString cell;
    std::vector<Word> keys;
    std::function<bool(const AnsiString&)> written;
};

std::vector<EditorCase> Cases()
{
    const AnsiString day = DateToStr(EncodeDate(2024, 3, 9));
    return {
        {"text editor", edNormal, "ab", {VK_END, 'C'}, [](const AnsiString& s) { return s == "abc"; }},
        {"spin", edSpinEdit, "5", {VK_PRIOR}, [](const AnsiString& s) { return s == "6"; }},
        {"combo list", edComboList, "Bukva", {VK_DOWN}, [](const AnsiString& s) { return s == "Hrast"; }},
        {"edit with button", edEditBtn, "4", {VK_END, '2'}, [](const AnsiString& s) { return s == "42"; }},
        {"date picker", edDateEdit, day, {VK_UP},
         [day](const AnsiString& s) {
             TDateTime value = 0;
             return s != day && TryStrToDate(s, value);
         }},
    };
}

void OpenChangeAndEnter(ShownGrid& g, const EditorCase& c, bool byMouse, TRealInput& input)
{
    g.Grid->SetCells(2, 2, c.cell);
    input.Click(g.NextCellPoint(2, 2));
    ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetCol() == 2 && g.Grid->GetRow() == 2 && g.Grid->Focused(); },
                          Patience))
        << "the click did not make the cell current";
    if (byMouse)
        input.Click(g.NextCellPoint(2, 2));
    else
        input.Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
    for (Word key : c.keys)
        input.Key(key);
    input.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return c.written(g.Grid->GetCells(2, 2)); }, Patience))
        << "the cell holds " << g.Grid->GetCells(2, 2);
    ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
}

}  // namespace

TEST(GridEditOnScreen, EachEditorOpensByKeyAndByMouseAndWritesBack)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    for (const EditorCase& c : Cases()) {
        for (bool byMouse : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (byMouse ? " by mouse" : " by key"));
            ShownGrid g(c.editor);
            ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
            TRealInput input;
            OpenChangeAndEnter(g, c, byMouse, input);
        }
    }
}
