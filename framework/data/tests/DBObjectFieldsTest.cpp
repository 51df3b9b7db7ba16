// Object fields made by a dataset with ObjectView from path-named columns, and the database grid's
// expandable columns over them: member columns, the title rows they need, the title rectangles and
// the expand button.
#include "framework/data/DBGrids.h"
#include "framework/data/tests/DataTestSupport.h"
#include "framework/testing/TestKit.h"

#include <memory>
#include <vector>

namespace {

class ObjectFieldTest : public TDatabaseTest {
protected:
    void SetUp() override
    {
        TDatabaseTest::SetUp();
        Connection->Execute("CREATE TABLE Site (ID INTEGER PRIMARY KEY, Name TEXT, City TEXT, Street TEXT, "
                            "Lat REAL, Lon REAL, R0 INTEGER, R1 INTEGER)");
        Connection->Execute("INSERT INTO Site VALUES (1, 'North yard', 'Springfield', 'Main street 4', 45.5, 19.25, "
                            "12, 14)");
        Connection->Execute("INSERT INTO Site VALUES (2, 'South yard', NULL, NULL, NULL, NULL, NULL, 7)");
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 300);
        Sites = new TADOQuery(Form.get());
        Sites->SetConnection(Connection.get());
        Sites->GetSQL()->SetText("SELECT ID, Name, City AS \"Address.City\", Street AS \"Address.Street\", "
                                 "Lat AS \"Address.Geo.Lat\", Lon AS \"Address.Geo.Lon\", R0 AS \"Readings[0]\", "
                                 "R1 AS \"Readings[1]\" FROM Site ORDER BY ID");
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Sites);
    }

    void TearDown() override
    {
        Form.reset();
        TDatabaseTest::TearDown();
    }

    // The grid over the sites with the columns built from the fields.
    TDBGrid* MakeGrid()
    {
        auto* grid = new TDBGrid(Form.get());
        grid->SetParent(Form.get());
        grid->SetBounds(0, 0, 650, 200);
        grid->SetDataSource(Source);
        return grid;
    }

    static std::vector<AnsiString> ColumnNames(TDBGrid* grid)
    {
        std::vector<AnsiString> names;
        for (int i = 0; i < grid->GetColumns()->Count(); ++i)
            names.push_back(grid->GetColumns()->GetColumn(i)->GetFieldName());
        return names;
    }

    std::unique_ptr<TForm> Form;
    TADOQuery* Sites = nullptr;
    TDataSource* Source = nullptr;
};

std::vector<AnsiString> FieldNames(const TFields* fields)
{
    std::vector<AnsiString> names;
    for (int i = 0; i < fields->Count(); ++i)
        names.push_back(fields->GetField(i)->GetFieldName());
    return names;
}

}  // namespace

TEST_F(ObjectFieldTest, ObjectViewGroupsPathNamedColumnsIntoStructuresAndArrays)
{
    // Without ObjectView every column is a field of its own, dots and brackets in its name.
    Sites->Open();
    EXPECT_EQ(FieldNames(Sites->GetFields()),
              (std::vector<AnsiString>{"ID", "Name", "Address.City", "Address.Street", "Address.Geo.Lat",
                                       "Address.Geo.Lon", "Readings[0]", "Readings[1]"}));
    EXPECT_EQ(Sites->FieldByName("Address.City")->GetParentField(), nullptr);
    EXPECT_THROW(Sites->SetObjectView(true), EDatabaseError) << "only while closed";
    Sites->Close();

    Sites->SetObjectView(true);
    Sites->Open();
    EXPECT_EQ(FieldNames(Sites->GetFields()), (std::vector<AnsiString>{"ID", "Name", "Address", "Readings"}));
    auto* address = dynamic_cast<TADTField*>(Sites->FieldByName("Address"));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(FieldNames(address->GetFields()), (std::vector<AnsiString>{"City", "Street", "Geo"}));
    auto* geo = dynamic_cast<TADTField*>(address->GetFields()->FieldByName("geo"));
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ(geo->GetParentField(), address);
    auto* readings = dynamic_cast<TArrayField*>(Sites->FieldByName("Readings"));
    ASSERT_NE(readings, nullptr);
    EXPECT_EQ(FieldNames(readings->GetFields()), (std::vector<AnsiString>{"Readings[0]", "Readings[1]"}));

    // Members are found from the dataset by their full names only.
    TField* lat = Sites->FieldByName("address.GEO.lat");
    EXPECT_EQ(lat->GetFullName(), "Address.Geo.Lat");
    EXPECT_EQ(lat->GetParentField(), geo);
    EXPECT_EQ(lat->GetIndex(), 0);
    EXPECT_EQ(Sites->FieldByName("Readings[1]")->GetFullName(), "Readings[1]");
    EXPECT_EQ(Sites->FindField("City"), nullptr);
    EXPECT_EQ(Sites->FindField("Address.Town"), nullptr);
    EXPECT_EQ(Sites->FindField("Readings[2]"), nullptr);

    // The members read their columns; an object field reads as its members' text, null when all are.
    EXPECT_EQ(Sites->FieldByName("Address.City")->GetAsString(), "Springfield");
    EXPECT_EQ(readings->GetFields()->GetField(1)->GetAsInteger(), 14);
    EXPECT_EQ(address->GetDisplayText(), "(Springfield, Main street 4, (45.5, 19.25))");
    EXPECT_EQ(readings->GetAsString(), "[12, 14]");
    Sites->Next();
    EXPECT_TRUE(address->IsNull());
    EXPECT_EQ(address->GetAsString(), "");
    EXPECT_EQ(readings->GetAsString(), "[, 7]");
    Sites->First();

    // The members are written and posted like any field; the object field itself takes no value. A
    // member's change is a change of the object fields it is in.
    std::vector<TField*> changed;
    Source->OnDataChange = [&](TObject*, TField* field) { changed.push_back(field); };
    Sites->Edit();
    EXPECT_THROW(address->SetAsString("(elsewhere)"), EDatabaseError);
    changed.clear();
    lat->SetAsFloat(46.25);
    EXPECT_EQ(changed, (std::vector<TField*>{lat, geo, address}));
    Sites->FieldByName("Address.City")->SetAsString("Novi Sad");
    Sites->FieldByName("Readings[0]")->SetAsInteger(13);
    Sites->Post();
    EXPECT_EQ(Scalar("SELECT City || '/' || R0 FROM Site WHERE ID = 1").AsString(), "Novi Sad/13");
    EXPECT_EQ(address->GetDisplayText(), "(Novi Sad, Main street 4, (46.25, 19.25))");
    Source->OnDataChange = nullptr;

    // A new record's defaults and the required check reach the members.
    Sites->FieldByName("Address.Street")->SetRequired(true);
    Sites->FieldByName("Readings[0]")->SetDefaultExpression("5");
    Sites->Append();
    EXPECT_EQ(Sites->FieldByName("Readings[0]")->GetAsInteger(), 5);
    Sites->FieldByName("Name")->SetAsString("East yard");
    EXPECT_THROW(Sites->Post(), EDatabaseError);
    Sites->Cancel();

    // Closing frees the fields made for the columns, members too; opening again makes them anew.
    Sites->Close();
    EXPECT_EQ(Sites->GetFieldCount(), 0);
    Sites->Open();
    EXPECT_EQ(Sites->FieldByName("Address.Street")->GetAsString(), "Main street 4");
}

TEST_F(ObjectFieldTest, NamesThatMakeNoObjectStayColumnsOfTheirOwn)
{
    const struct {
        const char* select;
        std::vector<AnsiString> fields;
    } cases[] = {
        // A column named like the structure beside its members.
        {"SELECT 1 AS \"A\", 2 AS \"A.B\", 3 AS \"C.D\"", {"A", "A.B", "C"}},
        // Members and elements under one name.
        {"SELECT 1 AS \"A.B\", 2 AS \"A[0]\", 3 AS \"X[0]\"", {"A.B", "A[0]", "X"}},
        // Names that are no paths.
        {"SELECT 1 AS \"A.\", 2 AS \".B\", 3 AS \"A[x]\", 4 AS \"A..B\", 5 AS \"A[1\"", {"A.", ".B", "A[x]", "A..B", "A[1"}},
    };
    for (const auto& c : cases) {
        auto query = Query(c.select);
        query->SetObjectView(true);
        query->Open();
        EXPECT_EQ(FieldNames(query->GetFields()), c.fields) << c.select;
    }
}

TEST_F(ObjectFieldTest, ExpandingAColumnShowsItsMembersUnderItsTitle)
{
    Sites->SetObjectView(true);
    Sites->Open();
    TDBGrid* grid = MakeGrid();
    TDBGridColumns* columns = grid->GetColumns();
    ASSERT_EQ(ColumnNames(grid), (std::vector<AnsiString>{"ID", "Name", "Address", "Readings"}));
    TColumn* address = columns->GetColumn(2);
    EXPECT_TRUE(address->GetExpandable());
    EXPECT_FALSE(columns->GetColumn(1)->GetExpandable());
    EXPECT_EQ(grid->GetTitleRowCount(), 1);
    const int titleHeight = grid->GetTitleRowHeight();
    const int firstRowTop = grid->CellRect(0, 0).Top;

    // The structure's members follow it; the column itself gives way to them; a second title row.
    grid->SetSelectedIndex(2);
    address->SetExpanded(true);
    ASSERT_EQ(ColumnNames(grid), (std::vector<AnsiString>{"ID", "Name", "Address", "Address.City",
                                                          "Address.Street", "Address.Geo", "Readings"}));
    TColumn* city = columns->GetColumn(3);
    TColumn* geo = columns->GetColumn(5);
    EXPECT_EQ(city->GetParentColumn(), address);
    EXPECT_EQ(city->GetField(), Sites->FieldByName("Address.City"));
    EXPECT_FALSE(address->Showing());
    EXPECT_EQ(grid->GetSelectedIndex(), 3) << "the selection moves to the first member";
    EXPECT_EQ(grid->GetTitleRowCount(), 2);
    EXPECT_EQ(grid->CellRect(0, 0).Top, firstRowTop + titleHeight + 1);
    EXPECT_EQ(grid->CellRect(3, -1).Height(), 2 * titleHeight + 1);

    // The structure's title spans its members in the upper row; each member's title is below it; a
    // column without members takes both rows.
    TColumn* master = nullptr;
    TRect rect = grid->CalcTitleRect(city, 0, master);
    EXPECT_EQ(master, address);
    EXPECT_EQ(rect, TRect(grid->CellRect(3, -1).Left, 0, grid->CellRect(5, -1).Right, titleHeight));
    rect = grid->CalcTitleRect(city, 1, master);
    EXPECT_EQ(master, city);
    EXPECT_EQ(rect, TRect(grid->CellRect(3, -1).Left, titleHeight + 1, grid->CellRect(3, -1).Right, 2 * titleHeight + 1));
    rect = grid->CalcTitleRect(columns->GetColumn(1), 1, master);
    EXPECT_EQ(master, columns->GetColumn(1));
    EXPECT_EQ(rect, grid->CellRect(1, -1));
    EXPECT_EQ(grid->CalcTitleRect(address, 0, master), TRect()) << "a column that gave way has no title of its own";
    EXPECT_EQ(master, nullptr);
    EXPECT_EQ(grid->CalcTitleRect(city, 2, master), TRect());

    // A nested structure adds a row; its members' values show in their cells.
    geo->SetExpanded(true);
    EXPECT_EQ(grid->GetTitleRowCount(), 3);
    TColumn* lon = columns->GetColumn(7);
    EXPECT_EQ(lon->GetFieldName(), "Address.Geo.Lon");
    EXPECT_EQ(lon->GetDepth(), 2);
    EXPECT_EQ(lon->GetField()->GetDisplayText(), "19.25");
    grid->CalcTitleRect(lon, 0, master);
    EXPECT_EQ(master, address);
    rect = grid->CalcTitleRect(lon, 1, master);
    EXPECT_EQ(master, geo);
    EXPECT_EQ(rect.Left, grid->CellRect(6, -1).Left);
    EXPECT_EQ(rect.Right, grid->CellRect(7, -1).Right);
    rect = grid->CalcTitleRect(city, 2, master);
    EXPECT_EQ(master, city) << "a member without members of its own reaches down to the last title row";
    EXPECT_EQ(rect.Bottom, 3 * titleHeight + 2);

    // A change of the fields' look builds the columns again, expanded as they were.
    Sites->FieldByName("Name")->SetDisplayLabel("Yard");
    EXPECT_EQ(columns->Count(), 9);
    EXPECT_TRUE(columns->GetColumn(5)->GetExpanded());

    // Collapsing the outer structure takes every column under it; the selection goes up to it.
    grid->SetSelectedIndex(7);
    columns->GetColumn(2)->SetExpanded(false);
    EXPECT_EQ(ColumnNames(grid), (std::vector<AnsiString>{"ID", "Name", "Address", "Readings"}));
    EXPECT_EQ(grid->GetSelectedIndex(), 2);
    EXPECT_EQ(grid->GetTitleRowCount(), 1);
    EXPECT_EQ(grid->CellRect(2, 0).Top, firstRowTop);
    EXPECT_EQ(grid->CellRect(2, 0).Height(), grid->GetDefaultRowHeight()) << "a former title row is a data row again";

    // An array whose elements are all hidden does not expand: it would leave nothing to show.
    for (const char* element : {"Readings[0]", "Readings[1]"})
        Sites->FieldByName(element)->SetVisible(false);
    columns->GetColumn(3)->SetExpanded(true);
    EXPECT_FALSE(columns->GetColumn(3)->GetExpanded());
    EXPECT_TRUE(columns->GetColumn(3)->Showing());
}

TEST_F(ObjectFieldTest, TheTitleButtonExpandsAndCollapsesAndIsDrawn)
{
    Sites->SetObjectView(true);
    Sites->Open();
    TDBGrid* grid = MakeGrid();
    Form->Show();
    grid->GetColumns()->GetColumn(2)->SetWidth(100);
    TColumn* readings = grid->GetColumns()->GetColumn(3);
    readings->SetWidth(120);
    TColumn* clicked = nullptr;
    grid->OnTitleClick = [&](TColumn* column) { clicked = column; };

    TColumn* master = nullptr;
    TRect title = grid->CalcTitleRect(readings, 0, master);
    TRect button = grid->TitleButtonRect(master, title);
    EXPECT_EQ(button, TRect(title.Right - DBGridTitleButtonWidth, title.Top, title.Right, title.Bottom));
    EXPECT_EQ(grid->TitleButtonRect(grid->GetColumns()->GetColumn(1), grid->CellRect(1, -1)), TRect());

    // Drawn: an arrow on the title's colour inside the button.
    const TRect border = grid->GetNonClientInsets();
    auto countDark = [&](TBitmap* image, const TRect& r) {
        int dark = 0;
        for (int x = r.Left + 1; x < r.Right - 1; ++x)
            for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
                dark += PixelOf(image, border.Left + x, border.Top + y) == clBlack ? 1 : 0;
        return dark;
    };
    auto image = RenderToImage(grid);
    EXPECT_GT(countDark(image.get(), button), 5);
    EXPECT_EQ(PixelOf(image.get(), border.Left + button.Left + 2, border.Top + button.Top + 2), ColorToRGB(clBtnFace));

    // A click on the caption is a title click; one on the button expands, and no title click.
    SendClick(grid, title.Left + 5, title.Top + 4);
    EXPECT_EQ(clicked, readings);
    clicked = nullptr;
    SendClick(grid, button.Left + 8, button.Top + 4);
    EXPECT_TRUE(readings->GetExpanded());
    EXPECT_EQ(clicked, nullptr);
    EXPECT_EQ(grid->GetColumns()->Count(), 6);

    // The expanded title spans both elements with the button at its right; a click anywhere in the
    // span is a click on that title; the button collapses again.
    TColumn* element = grid->GetColumns()->GetColumn(5);
    title = grid->CalcTitleRect(element, 0, master);
    EXPECT_EQ(master, readings);
    button = grid->TitleButtonRect(master, title);
    EXPECT_EQ(button.Right, grid->CellRect(5, -1).Right);
    SendClick(grid, grid->CellRect(5, -1).Left + 3, title.Top + 4);
    EXPECT_EQ(clicked, readings);
    SendClick(grid, button.Left + 8, button.Top + 4);
    EXPECT_FALSE(readings->GetExpanded());
    EXPECT_EQ(grid->GetColumns()->Count(), 4);
}
