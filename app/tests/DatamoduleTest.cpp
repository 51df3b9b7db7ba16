// The data module's connection: the database file of the folder, opened read-write, never created.

#include "app/Datamodule.h"

#include "AppTestSupport.h"

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

// Connecting a data module to a folder is checked from both sides: a missing, damaged or foreign
// Baza.db must raise an exception, leave the module disconnected and change nothing on disk, while
// a usable one must open and serve the datasets. The refusal tests build their own temporary
// folder and a local TDataModule1, then look at the files after the failed ConnectTo. The last
// test works through the fixture's global DataModule1, inserting a row before opening the table
// that reads it.
TEST(Datamodule, AMissingDatabaseFileFailsAndIsNotCreated)
{
    std::random_device random;
    const auto folder = std::filesystem::temp_directory_path() / ("vd-nodb-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    TDataModule1 dataModule(nullptr);
    EXPECT_THROW(dataModule.ConnectTo(folder.string()), Exception);
    EXPECT_FALSE(dataModule.ADOConnection1->GetConnected());
    EXPECT_FALSE(std::filesystem::exists(folder / "Baza.db"));
    // The same module is used again after its failed attempt, so a refusal must leave it fit for
    // another ConnectTo.
    EXPECT_THROW(dataModule.ConnectTo((folder / "missing-folder").string()), Exception);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing-folder"));
    std::filesystem::remove_all(folder);
}

// Reads in binary so the comparison is byte for byte. A file that cannot be opened yields an empty
// string, not an error.
std::string ContentOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Datamodule, ADamagedFileOrAnotherProgramsDatabaseIsRefusedAndLeftAsItLies)
{
    namespace fs = std::filesystem;
    std::random_device random;
    const fs::path folder = fs::temp_directory_path() / ("vd-refused-" + std::to_string(random()));
    fs::create_directories(folder);
    const fs::path file = folder / "Baza.db";
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;  // a part of the refusal's text
    } cases[] = {
        {"a page overwritten",
         [&] {
             CreateVapordeckDatabase(file.string());
             TADOConnection connection(nullptr);
             connection.SetConnectionString(VapordeckConnectionString(folder.string()));
             connection.Open();
             for (int i = 0; i < 400; ++i)
                 connection.Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES ('Komora " +
                                        IntToStr(i) + "', 11, 0, 1)",
                                    TParameters());
             connection.Close();
             // Opening with both in and out keeps the existing bytes; out alone would truncate the
             // database.
             std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
             // Goes to 12288 bytes before the end: in a file of 163840 bytes the overwrite covers
             // 151552 to 155647, and the length stays the same. The 400 rows make the file long
             // enough for this offset.
             bytes.seekp(static_cast<std::streamoff>(fs::file_size(file) - 3 * 4096));
             bytes << std::string(4096, '\x55');
         },
         "malformed"},
        {"another program's database",
         [&] {
             sqlite3* db = nullptr;
             // The loop has just removed the file, so SQLite starts a new one here. A failed
             // ASSERT leaves only this lambda, not the whole test.
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text TEXT)", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         "KilnTable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The side files must go too, or a journal left by the previous case would lie beside the
        // next database.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(file.string() + suffix);
        c.make();
        const std::string before = ContentOf(file);
        TDataModule1 dataModule(nullptr);
        try {
            dataModule.ConnectTo(folder.string());
            ADD_FAILURE() << "the file was taken";
        } catch (const Exception& error) {
            // The text tells the two refusals apart, so a case cannot pass by failing for the
            // wrong reason.
            EXPECT_NE(error.Message().find(c.message), AnsiString::npos) << error.Message();
        }
        EXPECT_FALSE(dataModule.ADOConnection1->GetConnected());
        EXPECT_EQ(ContentOf(file), before) << "the refused file was written";
        // The existence check comes first because file_size throws on a missing file.
        EXPECT_TRUE(!fs::exists(folder / "Baza.db-wal") || fs::file_size(folder / "Baza.db-wal") == 0)
            << "a journal beside the refused file holds something to replay";
    }
    fs::remove_all(folder);
}

class DatamoduleOnFile : public TAppDatabaseTest {};

TEST_F(DatamoduleOnFile, TheDatasetsReachTheSchema)
{
    EXPECT_TRUE(DataModule1->ADOConnection1->GetConnected());
    TParameters parameters;
    Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES ('Kiln A', 12, 1, 1)", parameters);

    DataModule1->ADOKilnTable->Open();
    // Fatal on purpose: the field reads below need a current row.
    ASSERT_FALSE(DataModule1->ADOKilnTable->IsEmpty());
    EXPECT_EQ(DataModule1->ADOKilnTable->FieldByName("DeviceAdr")->GetAsInteger(), 12);
    EXPECT_TRUE(DataModule1->ADOKilnTable->FieldByName("Active")->GetAsBoolean());
    // FindField returns null for an unknown name, so each missing column is reported by name and
    // the loop goes on.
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
