// The file roads refuse the database the process holds open: a descriptor of its own opened and closed
// on the file would drop the engine's POSIX locks, and the next outside reader would take the database
// for unheld and checkpoint away its journal.
#include "DataTestSupport.h"

#include "framework/core/Classes.h"
#include "framework/core/FileState.h"
#include "framework/core/IniFiles.h"
#include "framework/graphics/Graphics.h"
#include "framework/system/UktPlatform.h"

#include <functional>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const AnsiString Refusal = "It is a database this program has open";

// Whether another process finds a lock of this process on the file (a process never sees its own locks).
bool LockedForOthers(const AnsiString& fileName)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0;
        probe.l_len = 0;
        const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::_exit(locked ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The message of what the road threw, or the error code's text where the road reports by code.
AnsiString Outcome(const std::function<void()>& road)
{
    try {
        road();
    } catch (const Exception& error) {
        return error.Message();
    }
    return "(no error)";
}

AnsiString CodeText(int error) { return error == 0 ? AnsiString("(no error)") : SysErrorMessage(error); }

class HeldDatabaseTest : public TDatabaseTest {
protected:
    void SetUp() override
    {
        TDatabaseTest::SetUp();
        // A write puts the database in its journal mode with a journal beside it, as while recording.
        Connection->Execute("INSERT INTO OperatorTable (Name) VALUES ('a')");
        ASSERT_TRUE(LockedForOthers(DatabaseFile()));
    }
};

TEST_F(HeldDatabaseTest, EveryFileRoadRefusesTheHeldDatabaseWithoutDroppingItsLocks)
{
    const AnsiString db = DatabaseFile();
    const AnsiString link = Folder.File("picture.bmp");
    ASSERT_EQ(::symlink(db.c_str(), link.c_str()), 0);
    struct TRoad {
        const char* Name;
        std::function<AnsiString()> Run;
        // The refusal, in the message where the road throws; an expected text where it reports otherwise.
        AnsiString Expected;
    };
    const std::vector<TRoad> roads = {
        {"file stream read", [&] { return Outcome([&] { TFileStream(db, fmOpenRead | fmShareDenyWrite); }); },
         "Cannot open file \"" + db + "\". " + Refusal},
        {"file stream read-write", [&] { return Outcome([&] { TFileStream(db, fmOpenReadWrite); }); },
         "Cannot open file \"" + db + "\". " + Refusal},
        {"file stream create", [&] { return Outcome([&] { TFileStream(db, fmCreate); }); },
         "Cannot create file \"" + db + "\". " + Refusal},
        {"file stream read of the journal", [&] { return Outcome([&] { TFileStream(db + "-wal", fmOpenRead); }); },
         "Cannot open file \"" + db + "-wal\". " + Refusal},
        {"file stream write of the index", [&] { return Outcome([&] { TFileStream(db + "-shm", fmOpenWrite); }); },
         "Cannot open file \"" + db + "-shm\". " + Refusal},
        {"whole-file read", [&] { AnsiString bytes; return CodeText(ReadFileBytes(db, bytes)); }, Refusal},
        {"whole-file read with state",
         [&] {
             AnsiString bytes;
             TFileState state;
             return CodeText(ReadFileBytes(db, bytes, state));
         },
         Refusal},
        {"whole-file replacement", [&] { return CodeText(WriteFileAtomically(db, "x")); }, Refusal},
        {"whole-file save",
         [&] { return Outcome([&] { SaveBytesToFileWhole(db, "x", 1); }); },
         "Cannot create file \"" + db + "\". " + Refusal},
        {"text list load",
         [&] { return Outcome([&] { TStringList().LoadFromFile(db); }); },
         "Cannot open file \"" + db + "\". " + Refusal},
        {"text list save",
         [&] {
             return Outcome([&] {
                 TStringList lines;
                 lines.Add("x");
                 lines.SaveToFile(db);
             });
         },
         "Cannot create file \"" + db + "\". " + Refusal},
        {"INI file read", [&] { return TIniFile(db).ReadString("a", "b", "unread"); }, "unread"},
        {"INI file write", [&] { return Outcome([&] { TIniFile(db).WriteString("a", "b", "c"); }); },
         "Unable to write to " + db},
        {"INI document read", [&] { return Outcome([&] { TMemIniFile(db).ReadString("a", "b", ""); }); },
         "Cannot open file \"" + db + "\". " + Refusal},
        {"picture load through a link",
         [&] { return Outcome([&] { TBitmap().LoadFromFile(link); }); },
         "Cannot open file \"" + link + "\". " + Refusal},
        {"picture save through a link",
         [&] {
             return Outcome([&] {
                 TBitmap bitmap;
                 bitmap.SetWidth(2);
                 bitmap.SetHeight(2);
                 bitmap.SaveToFile(link);
             });
         },
         "Cannot create file \"" + link + "\". " + Refusal},
        {"platform open for reading",
         [&] {
             const int fd = UktPlatform::OpenFile(db, 0, 3);
             if (fd >= 0)
                 ::close(fd);
             return CodeText(fd >= 0 ? 0 : UktPlatform::GetLastError());
         },
         Refusal},
        {"platform open for writing",
         [&] {
             const int fd = UktPlatform::OpenFile(db, 1, 4);
             if (fd >= 0)
                 ::close(fd);
             return CodeText(fd >= 0 ? 0 : UktPlatform::GetLastError());
         },
         Refusal},
        {"platform copy from",
         [&] {
             return CodeText(UktPlatform::CopyFile(db, Folder.File("copy.db"), false) ? 0 : UktPlatform::GetLastError());
         },
         Refusal},
        {"platform copy onto",
         [&] {
             const AnsiString source = Folder.File("source.txt");
             WriteFileAtomically(source, "x");
             return CodeText(UktPlatform::CopyFile(source, db, false) ? 0 : UktPlatform::GetLastError());
         },
         Refusal},
    };
    for (const TRoad& road : roads) {
        SCOPED_TRACE(road.Name);
        EXPECT_EQ(road.Run(), road.Expected);
        EXPECT_TRUE(LockedForOthers(db)) << "the engine's lock on the database was dropped";
    }
    // Nothing was written into or over the database: the connection still reads and writes it.
    Connection->Execute("INSERT INTO OperatorTable (Name) VALUES ('b')");
    EXPECT_EQ(Scalar("SELECT count(*) FROM OperatorTable WHERE Name IN ('a', 'b')").AsInteger(), 2);
}

TEST_F(HeldDatabaseTest, TheFileIsAnOrdinaryFileAgainOnceTheConnectionCloses)
{
    const AnsiString copy = Folder.File("copy.db");
    AnsiString bytes;
    EXPECT_EQ(ReadFileBytes(DatabaseFile(), bytes), ErrorHeldDatabase);
    // Another file of the folder is no database of the program's.
    EXPECT_EQ(WriteFileAtomically(copy, "x"), 0);
    EXPECT_EQ(ReadFileBytes(copy, bytes), 0);
    Connection->Close();
    EXPECT_EQ(ReadFileBytes(DatabaseFile(), bytes), 0);
    EXPECT_GT(bytes.size(), 0u);
}

}  // namespace
