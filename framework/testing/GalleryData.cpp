// The data-aware controls' part of the gallery. The database lives in a folder of its own under the
// temporary directory for as long as the gallery does.
#include "framework/testing/GalleryData.h"

#include "framework/controls/ExtCtrls.h"
#include "framework/data/ADODB.h"
#include "framework/data/DBCtrls.h"
#include "framework/data/DBGrids.h"
#include "framework/data/VapordeckSchema.h"

#include <filesystem>
#include <random>

namespace {

// Owns the temporary database: closes the connection and removes the folder when freed.
class TGalleryDatabase : public TComponent {
public:
    // Each step needs the one before it: the folder must exist before the database is created in
    // it, and the database before the connection opens. An exception from any step leaves the
    // constructor, so a finished object has an open connection.
    explicit TGalleryDatabase(TComponent* owner) : TComponent(owner)
    {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (;;) {
            FFolder = base / ("vd-gallery-" + std::to_string(random()));
            // Returns false when the folder already exists, in which case another number is drawn.
            // Creating the folder is thus what claims it, and two galleries running at once get
            // different ones. Other failures, such as a temporary directory without write access,
            // throw and end the loop.
            if (std::filesystem::create_directory(FFolder))
                break;
        }
        RegisterVapordeckProcedures();
        CreateVapordeckDatabase(VapordeckDatabasePath(FFolder.string()));
        Connection = new TADOConnection(this);
        Connection->SetLoginPrompt(false);
        Connection->SetConnectionString(VapordeckConnectionString(FFolder.string()));
        Connection->Open();
    }

    // Closes the connection first, so that it no longer holds the database files when the folder
    // goes. This body runs before the base class destructor, so Connection can still be used here.
    ~TGalleryDatabase() override
    {
        Connection->Close();
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of a
        // destructor; the folder is then left behind.
        std::filesystem::remove_all(FFolder, ignored);
    }

    // Owned by this component and open once the constructor returns; users borrow it and must not
    // delete it.
    TADOConnection* Connection = nullptr;

private:
    // Removed with everything in it, so it must only hold a folder that the constructor created
    // itself.
    std::filesystem::path FFolder;
};

// Takes owner and parent separately: owner frees the control, parent shows it, and the position is
// relative to parent. Here the controls sit on the panel but belong to the gallery's container.
template <typename TControlClass>
TControlClass* Place(TWinControl* owner, TWinControl* parent, int left, int top, int width, int height)
{
    auto* control = new TControlClass(owner);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

}  // namespace

// Works in stages: sample rows, then datasets with their sources, then the controls bound to those
// sources, and the opening of the datasets at the end. Datasets, sources and fields are owned by
// the database component, the visual controls by parent.
void AddDataControlsToGallery(TWinControl* parent)
{
    auto* database = new TGalleryDatabase(parent);
    TADOConnection* connection = database->Connection;
    connection->Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active, RegistryNo, Location) "
                        "VALUES ('Kiln 1', 11, 0, 1, 'R-101', 'North hall')");
    connection->Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active, RegistryNo, Location) "
                        "VALUES ('Kiln 2', 12, 1, 0, 'R-102', 'South hall')");
    // The KilnID values 1 and 2 must match the numbers the table gave the two kilns above, or the
    // lookup of the kiln's name finds no row.
    connection->Execute("INSERT INTO ChargeTable (KilnID, Channel, Comment, Complete) VALUES (1, 1, 'Beech 32 mm', 1)");
    connection->Execute("INSERT INTO ChargeTable (KilnID, Channel, Comment, Complete) VALUES (2, 2, 'Oak 50 mm', 0)");

    auto* kilns = new TADOTable(database);
    kilns->SetConnection(connection);
    kilns->SetTableName("KilnTable");
    // Controls bind to the source and not to the table, so all that share it follow the same
    // current kiln when the navigator moves.
    auto* kilnSource = new TDataSource(database);
    kilnSource->SetDataSet(kilns);
    auto* devices = new TADOTable(database);
    devices->SetConnection(connection);
    devices->SetTableName("DeviceTable");
    auto* deviceSource = new TDataSource(database);
    deviceSource->SetDataSet(devices);

    // A second dataset over the same table, kept for the name lookup, so that searching it does
    // not move the kiln shown in the edits.
    auto* kilnQuery = new TADOQuery(database);
    kilnQuery->SetConnection(connection);
    kilnQuery->GetSQL()->SetText("SELECT * FROM KilnTable;");
    auto* charges = new TADOQuery(database);
    charges->SetConnection(connection);
    charges->GetSQL()->SetText("SELECT * FROM ChargeTable ORDER BY StartTime DESC");
    struct FieldDef { const char* name; TFieldType type; } defs[] = {
        {"ChargeID", ftAutoInc}, {"Comment", ftWideString}, {"KilnID", ftSmallint}, {"Channel", ftInteger},
        {"Complete", ftBoolean}};
    for (const FieldDef& def : defs) {
        TField* field = CreateFieldOfType(def.type, database);
        field->SetFieldName(def.name);
        // Text needs a maximum length, here 50; the other types have a size of their own.
        if (def.type == ftWideString)
            field->SetSize(50);
        // The field joins the query with its name and size already set, and while the query is
        // still closed.
        field->SetDataSet(charges);
    }
    auto* kilnName = new TStringField(database);
    kilnName->SetFieldName("KilnName");
    // Not a column of ChargeTable: the value comes from taking the charge's KilnID, finding the
    // row of kilnQuery with the same KilnID and reading its Name. A charge whose KilnID belongs to
    // "Kiln 2" shows that text in the grid.
    kilnName->SetFieldKind(fkLookup);
    kilnName->SetLookupDataSet(kilnQuery);
    kilnName->SetKeyFields("KilnID");
    kilnName->SetLookupKeyFields("KilnID");
    kilnName->SetLookupResultField("Name");
    kilnName->SetDataSet(charges);
    auto* chargeSource = new TDataSource(database);
    chargeSource->SetDataSet(charges);

    auto* panel = Place<TPanel>(parent, parent, 8, 8, 440, 352);
    panel->SetName("GalleryData");
    // Cleared after SetName, since naming a control can also fill its caption.
    panel->SetCaption("");

    auto* navigator = Place<TDBNavigator>(parent, panel, 8, 8, 240, 25);
    navigator->SetDataSource(kilnSource);
    navigator->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbEdit, nbPost, nbCancel, nbRefresh});
    navigator->SetFlat(true);
    navigator->SetShowHint(true);

    auto* name = Place<TDBEdit>(parent, panel, 8, 40, 160, 21);
    name->SetDataSource(kilnSource);
    name->SetDataField("Name");
    auto* location = Place<TDBEdit>(parent, panel, 176, 40, 160, 21);
    location->SetDataSource(kilnSource);
    location->SetDataField("Location");
    auto* device = Place<TDBLookupComboBox>(parent, panel, 8, 68, 190, 21);
    device->SetDataSource(kilnSource);
    device->SetDataField("DeviceType");
    // Two sources work together here: DeviceType of the current kiln is looked up among the
    // DeviceType keys of the device table, and the matching row's DeviceDecs is displayed.
    // Choosing another entry puts its key into the kiln's field.
    device->SetListSource(deviceSource);
    device->SetKeyField("DeviceType");
    device->SetListField("DeviceDecs");
    auto* active = Place<TDBCheckBox>(parent, panel, 206, 68, 100, 21);
    active->SetCaption("Active");
    active->SetDataSource(kilnSource);
    active->SetDataField("Active");
    auto* registry = Place<TDBText>(parent, panel, 314, 72, 100, 17);
    registry->SetDataSource(kilnSource);
    registry->SetDataField("RegistryNo");

    auto* grid = Place<TDBGrid>(parent, panel, 8, 100, 424, 136);
    grid->SetDataSource(chargeSource);
    // Only the description can be edited in the grid. ChargeID is an auto-increment number and
    // KilnName a lookup result, so neither is meant for typing.
    struct ColumnDef { const char* field; const char* title; int width; bool readOnly; } columns[] = {
        {"ChargeID", "Charge id", 63, true}, {"Complete", "Completed", 72, true},
        {"Comment", "Process description", 160, false}, {"KilnName", "Automat", 77, true}};
    for (const ColumnDef& def : columns) {
        TColumn* column = grid->GetColumns()->Add();
        column->SetFieldName(def.field);
        column->GetTitle()->SetCaption(def.title);
        column->SetWidth(def.width);
        column->SetReadOnly(def.readOnly);
    }

    // The device type once more as buttons, the location as a combo with the usual halls, and the
    // selected charge's description in a memo.
    auto* deviceType = Place<TDBRadioGroup>(parent, panel, 8, 244, 200, 100);
    deviceType->SetCaption("Device type");
    TStringList deviceNames, deviceValues;
    for (const char* item : {"KV14", "KV12", "KV11"})
        deviceNames.Add(item);
    for (const char* value : {"0", "1", "2"})
        deviceValues.Add(value);
    // Captions and stored values are paired by position: a kiln with DeviceType 1 selects "KV12".
    // Both lists must keep the same length and order.
    deviceType->SetItems(&deviceNames);
    deviceType->SetValues(&deviceValues);
    deviceType->SetDataSource(kilnSource);
    deviceType->SetDataField("DeviceType");
    auto* hall = Place<TDBComboBox>(parent, panel, 216, 244, 160, 21);
    for (const char* item : {"North hall", "South hall", "Yard"})
        hall->GetItems()->Add(item);
    hall->SetDataSource(kilnSource);
    // The same field as the second edit above, so both show "North hall" for the first kiln.
    hall->SetDataField("Location");
    auto* description = Place<TDBMemo>(parent, panel, 216, 272, 216, 72);
    description->SetDataSource(chargeSource);
    // Also the grid's description column; the memo follows the row selected there, as both use
    // chargeSource.
    description->SetDataField("Comment");

    // Opened last, when the fields, the lookup and the bindings are all in place, so the controls
    // get their data from complete datasets.
    kilns->Open();
    devices->Open();
    charges->Open();
}
