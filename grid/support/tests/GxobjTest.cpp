// Integer lists of cells, sort-column lists and the list of controls placed in cells.
#include "grid/support/Gxobj.h"

#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the list classes through their public calls, without painting or input. Integer lists are
// compared as text or as the vector built here, and their change events are counted between steps.
// The sort list is read both through its accessors and as raw integers, and the control list is
// tested for lookup and lifetime.
std::vector<int> ItemsOf(const TIntList& list)
{
    std::vector<int> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetInteger(i));
    return items;
}

}  // namespace

TEST(IntList, StrValueAndChangeEvents)
{
    TIntList list(3, 7);
    int changes = 0;
    list.OnChange = [&](TObject* sender, int acol, int arow) {
        EXPECT_EQ(sender, &list);
        EXPECT_EQ(acol, 3);
        EXPECT_EQ(arow, 7);
        ++changes;
    };
    list.Add(3);
    list.Add(-1);
    list.Add(20);
    EXPECT_EQ(list.GetStrValue(), "3,-1,20");
    EXPECT_EQ(changes, 3);

    changes = 0;
    // One event per item added; emptying the old three items raises none. The blank after the
    // comma is accepted.
    list.SetStrValue("5, 6");
    EXPECT_EQ(ItemsOf(list), (std::vector<int>{5, 6}));
    EXPECT_EQ(changes, 2);

    changes = 0;
    list.Insert(0, 9);
    EXPECT_EQ(changes, 0);
    // Insert is silent, while setting and deleting raise one event each. The list goes 9,5,6 to
    // 8,5,6 to 5,6.
    list.SetInteger(0, 8);
    list.Delete(0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list.IndexOf(6), 1);
    EXPECT_EQ(list.IndexOf(42), -1);

    // The old contents are dropped first and items are added as they are parsed, so a bad entry
    // leaves those before it.
    EXPECT_THROW(list.SetStrValue("1,x,3"), EConvertError);
    EXPECT_EQ(ItemsOf(list), (std::vector<int>{1}));
    // The ends of the int range read back; one past them is no integer.
    list.SetStrValue("2147483647,-2147483648");
    EXPECT_EQ(list.GetStrValue(), "2147483647,-2147483648");
    for (const char* text : {"2147483648", "-2147483649", "99999999999999999999", "1.5"}) {
        EXPECT_THROW(list.SetStrValue(text), EConvertError) << text;
        EXPECT_EQ(list.GetCount(), 0) << text;
    }
    list.Clear();
    EXPECT_EQ(list.GetStrValue(), "");
    EXPECT_THROW(list.GetInteger(0), EListError);
}

TEST(SortIndexList, ColumnsAndDirections)
{
    TSortIndexList list;
    list.AddIndex(4, false);
    // The top bit marks a descending column and the rest is the column number. The cast is needed
    // because the stored int is negative.
    EXPECT_EQ(static_cast<unsigned>(list.GetInteger(0)), 0x80000004u);
    EXPECT_EQ(list.FindIndex(4), 0);
    EXPECT_EQ(list.GetSortColumns(0), 4);
    EXPECT_FALSE(list.GetSortDirections(0));
    list.ToggleIndex(4);
    EXPECT_EQ(list.GetInteger(0), 4);
    EXPECT_TRUE(list.GetSortDirections(0));
    // Toggling a column that is not listed neither adds it nor changes another.
    list.ToggleIndex(9);
    EXPECT_EQ(list.GetInteger(0), 4);
    EXPECT_EQ(list.GetCount(), 1);

    list.AddIndex(2, true);
    list.SetSortDirections(1, false);
    EXPECT_EQ(static_cast<unsigned>(list.GetInteger(1)), 0x80000002u);
    // Replacing the column keeps the direction bit, and FindIndex looks past that bit.
    list.SetSortColumns(1, 6);
    EXPECT_EQ(static_cast<unsigned>(list.GetInteger(1)), 0x80000006u);
    EXPECT_EQ(list.FindIndex(6), 1);
    // Reading and writing a direction agree: what was written reads back.
    for (bool ascending : {true, false}) {
        list.SetSortDirections(0, ascending);
        EXPECT_EQ(list.GetSortDirections(0), ascending);
    }
}

TEST(ControlList, OwnsItemsNotControls)
{
    TForm form(nullptr);
    TEdit edit(nullptr);
    TEdit other(nullptr);
    edit.SetParent(&form);
    auto list = std::make_unique<TControlList>();
    EXPECT_EQ(list->AddControl(1, 2, &edit), 0);
    EXPECT_EQ(list->AddControl(3, 4, &other), 1);
    EXPECT_EQ(list->ControlIndex(1, 2), 0);
    // Swapped coordinates do not match.
    EXPECT_EQ(list->ControlIndex(2, 1), -1);
    EXPECT_EQ(list->GetControl(1)->GetControl(), &other);
    EXPECT_TRUE(list->HasHandle(edit.GetHandle()));
    EXPECT_FALSE(list->HasHandle(0));
    // Removing an item shifts the later ones down, so index 1 becomes 0.
    list->RemoveControl(0);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->ControlIndex(3, 4), 0);
    list.reset();  // frees the remaining item; the controls live on
    edit.SetText("still here");
    EXPECT_EQ(edit.GetText(), "still here");
    edit.SetParent(nullptr);
}
