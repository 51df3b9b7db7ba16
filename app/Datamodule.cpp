// The data module's components and the database connection.

#include "app/Datamodule.h"

#include "framework/core/SysUtils.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"

TDataModule1* DataModule1 = nullptr;

const char* const UncompleteChargeSQL =
    "SELECT * FROM ChargeTable WHERE ( KilnID = :kiln_id ) AND (Channel =:channel ) AND ( Complete = false );";

namespace {

TADOStoredProc* MakeProcedure(TComponent* owner, TADOConnection* connection, const char* name)
{
    auto* procedure = new TADOStoredProc(owner);
    procedure->SetName(AnsiString("ADOStoredProc") + name);
    procedure->SetConnection(connection);
    procedure->SetProcedureName(name);
    return procedure;
}

} // namespace

TDataModule1::TDataModule1(TComponent* owner) : TComponent(owner)
{
    SetName("DataModule1");
    RegisterVapordeckProcedures();

    ADOConnection1 = new TADOConnection(this);
    ADOConnection1->SetName("ADOConnection1");
    ADOConnection1->SetMode(cmReadWrite);
    ADOConnection1->SetLoginPrompt(false);

    ADOOperatorTable = new TADOTable(this);
    ADOOperatorTable->SetName("ADOOperatorTable");
    ADOOperatorTable->SetConnection(ADOConnection1);
    ADOOperatorTable->SetTableName("OperatorTable");

    ADOKilnTable = new TADOTable(this);
    ADOKilnTable->SetName("ADOKilnTable");
    ADOKilnTable->SetConnection(ADOConnection1);
    ADOKilnTable->SetTableName("KilnTable");

    ADOUncompleteChargeQuery = new TADOQuery(this);
    ADOUncompleteChargeQuery->SetName("ADOUncompleteChargeQuery");
    ADOUncompleteChargeQuery->SetConnection(ADOConnection1);
    ADOUncompleteChargeQuery->GetSQL()->SetText(UncompleteChargeSQL);
    ADOUncompleteChargeQuery->GetParameters()->ParamByName("kiln_id")->SetDataType(ftInteger);
    ADOUncompleteChargeQuery->GetParameters()->ParamByName("channel")->SetDataType(ftInteger);

    ADOStoredProcNewCharge = MakeProcedure(this, ADOConnection1, "NewCharge");
    ADOStoredProcInsertMeasurment = MakeProcedure(this, ADOConnection1, "InsertMeasurment");
    ADOStoredProcFinishCharge = MakeProcedure(this, ADOConnection1, "FinishCharge");
}

TDataModule1::~TDataModule1() = default;

namespace {

// Looks at the file read-only: it opens, and holds the program's tables. Another program's database
// at the name is left exactly as it is (a read-write open would turn its journal mode to the program's).
void LookAtDatabase(const AnsiString& fileName)
{
    TADOConnection look(nullptr);
    look.SetConnectionString("Data Source=" + fileName + ";Mode=Read");
    look.Open();
    for (const char* table : {"KilnTable", "ChargeTable", "MeasurmentTable"})
        look.GetDbConnection().TableColumns(table);
}

} // namespace

void TDataModule1::ConnectTo(const AnsiString& databaseFolder)
{
    ADOConnection1->Close();
    ADOConnection1->SetConnectionString(VapordeckConnectionString(databaseFolder));
    LookAtDatabase(DatabaseFileName());
    ADOConnection1->Open();
}

void TDataModule1::ReconnectIfWanted()
{
    if (!FReconnectWanted)
        return;
    FReconnectWanted = false;
    try {
        ADOConnection1->Reconnect();
    } catch (const std::exception&) {
        // The file cannot be opened now: the recording step fails as it would have and asks again.
    }
}

AnsiString TDataModule1::DatabaseFileName() const
{
    return ADOConnection1->ConnectionStringValue("Data Source");
}

void TDataModule1::WatchDatabaseFile()
{
    if (!FDatabaseAway) {
        if (!ADOConnection1->FileMoved())
            return;
        FDatabaseAway = true;
        FReconnectWanted = false;
        ADOConnection1->Release();
        return;
    }
    if (!FileExists(DatabaseFileName()))
        return;
    try {
        LookAtDatabase(DatabaseFileName());
        // A dataset's command may have opened the name meanwhile: that connection goes all the same.
        ADOConnection1->Release();
        ADOConnection1->Open();
        FDatabaseAway = false;
    } catch (const std::exception&) {
        // Not the program's database, or not sound, or not to be opened now: asked again at the next step.
        ADOConnection1->Release();
    }
}
