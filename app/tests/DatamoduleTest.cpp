// The data module's connection: the database file of the folder, opened read-write, never created.

#include "app/Datamodule.h"

#include "AppTestSupport.h"

namespace {

TEST(Datamodule, AMissingDatabaseFileFailsAndIsNotCreated)
{
    std::random_device random;
    const auto folder = std::filesystem::temp_directory_path() / ("vd-nodb-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    TDataModule1 dataModule(nullptr);
    EXPECT_THROW(dataModule.ConnectTo(folder.string()), Exception);
    EXPECT_FALSE(dataModule.ADOConnection1->GetConnected());
    EXPECT_FALSE(std::filesystem::exists(folder / "Baza.db"));
    EXPECT_THROW(dataModule.ConnectTo((folder / "missing-folder").string()), Exception);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing-folder"));
    std::filesystem::remove_all(folder);
}

class DatamoduleOnFile : public TAppDatabaseTest {};

TEST_F(DatamoduleOnFile, TheDatasetsReachTheSchema)
{
    EXPECT_TRUE(DataModule1->ADOConnection1->GetConnected());
    TParameters parameters;
    Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES ('Kiln A', 12, 1, 1)", parameters);

    DataModule1->ADOKilnTable->Open();
    ASSERT_FALSE(DataModule1->ADOKilnTable->IsEmpty());
    EXPECT_EQ(DataModule1->ADOKilnTable->FieldByName("DeviceAdr")->GetAsInteger(), 12);
    EXPECT_TRUE(DataModule1->ADOKilnTable->FieldByName("Active")->GetAsBoolean());
    for (const char* field : {"KilnID", "Name", "DeviceType", "RegistryNo", "Location", "Valid"})
        EXPECT_NE(DataModule1->ADOKilnTable->FindField(field), nullptr) << field;

    DataModule1->ADOOperatorTable->Open();
    for (const char* field : {"OperatorID", "Name", "Priority", "Password"})
        EXPECT_NE(DataModule1->ADOOperatorTable->FindField(field), nullptr) << field;

    // Reconnecting to the same folder closes the open datasets first.
    DataModule1->ConnectTo(FolderName());
    EXPECT_FALSE(DataModule1->ADOKilnTable->GetActive());
    EXPECT_TRUE(DataModule1->ADOConnection1->GetConnected());
}

} // namespace
