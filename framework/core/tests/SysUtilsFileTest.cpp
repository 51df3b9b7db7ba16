/*
 * Checks path helpers, file searches, file and folder operations, reads with a size limit, packed
 * time stamps, a few process services and the refusal of special files. Most tests that touch the
 * disk run in a fixture that creates a folder before the test and deletes it afterwards, with
 * helpers that write and search below it. The calls report failure in different ways (false, -1,
 * an error number or an exception), and the tests fix which one applies. The last test hands a
 * FIFO to one reader after another and checks that they give up at once.
 */
#include "framework/core/FileState.h"
#include "framework/core/IniFiles.h"
#include "framework/core/OfficeFiles.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class TTempFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the tick count keep the folders of different tests and runs apart. The
        // trailing slash lets the tests append file names directly to FRoot.
        FRoot = (fs::temp_directory_path() /
                 ("vd-sysutils-" + std::string(info->name()) + "-" + IntToStr(static_cast<Int64>(GetTickCount()))))
                    .string() +
                "/";
        // Clears anything left under the same name, since stray files would show up in the search
        // results.
        fs::remove_all(FRoot);
        fs::create_directories(FRoot);
    }
    void TearDown() override
    {
        std::error_code ec;
        // One test makes ro.txt read-only, so its permissions are restored before deletion. In the
        // other tests the file does not exist; the error lands in ec and is ignored instead of
        // being thrown.
        fs::permissions(FRoot + "ro.txt", fs::perms::owner_all, ec);
        fs::remove_all(FRoot, ec);
    }
    void Write(const AnsiString& name, const AnsiString& content)
    {
        // The stream is a temporary, so the file is flushed and closed by the end of the statement
        // and can be read right away. Binary mode keeps the bytes as given.
        std::ofstream(FRoot + name, std::ios::binary) << content;
    }
    // Runs a complete search: a result of 0 means that rec holds a match, and anything else ends
    // the loop. FindClose follows even when nothing matched. The names are sorted because a folder
    // lists its entries in no fixed order.
    std::vector<AnsiString> Find(const AnsiString& mask, int attr)
    {
        std::vector<AnsiString> names;
        TSearchRec rec;
        for (int result = FindFirst(FRoot + mask, attr, rec); result == 0; result = FindNext(rec))
            names.push_back(rec.Name);
        FindClose(rec);
        std::sort(names.begin(), names.end());
        return names;
    }

    AnsiString FRoot;
};

using Names = std::vector<AnsiString>;

}  // namespace

TEST(FilePaths, TextHelpers)
{
    // ExtractFilePath keeps the trailing slash and ExtractFileDir drops it, except for the root,
    // which stays "/". Only a dot in the last part starts an extension, so "/a.b/c" has none,
    // while ".bashrc" is extension from its first character.
    struct Case { const char* name; const char* path; const char* dir; const char* file; const char* ext; } cases[] = {
        {"/a/b/c.txt", "/a/b/", "/a/b", "c.txt", ".txt"},
        {"c", "", "", "c", ""},
        {"/a.b/c", "/a.b/", "/a.b", "c", ""},
        {"/etc", "/", "/", "etc", ""},
        {"a.tar.gz", "", "", "a.tar.gz", ".gz"},
        {"/home/.bashrc", "/home/", "/home", ".bashrc", ".bashrc"},
        {"dir/", "dir/", "dir", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileDir(c.name), c.dir);
        EXPECT_EQ(ExtractFileName(c.name), c.file);
        EXPECT_EQ(ExtractFileExt(c.name), c.ext);
        EXPECT_EQ(ExtractFileDrive(c.name), "");
    }
    // The dot belongs to the folder, so the extension is appended and nothing is replaced.
    EXPECT_EQ(ChangeFileExt("/a.b/c", ".x"), "/a.b/c.x");
    EXPECT_EQ(ChangeFileExt("c.txt", ".cfg"), "c.cfg");
    EXPECT_EQ(ChangeFileExt("c.txt", ""), "c");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    // The root keeps its slash, as removing it would leave an empty path.
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
    // Going up from the root stays at the root.
    EXPECT_EQ(ExpandFileName("/../x"), "/x");
    EXPECT_EQ(ExpandFileName("/a/b/"), "/a/b/");
    EXPECT_EQ(ExpandFileName("x/../y.txt"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "y.txt");
    EXPECT_TRUE(MatchesMask("Kv11.BMP", "kv*.bmp"));
    // "*.*" also matches a name without a dot.
    EXPECT_TRUE(MatchesMask("noext", "*.*"));
    EXPECT_FALSE(MatchesMask("a.txt", "?.log"));
    // The star has to try again: the first "ab" followed by "c" leaves "abd" over, so the match
    // succeeds only with the star covering "abc".
    EXPECT_TRUE(MatchesMask("abcabd", "*ab?"));
}

TEST_F(TTempFolder, FindFirstFiltersByMaskAndAttributes)
{
    Write("a.txt", "12345");
    Write("b.log", "");
    Write("noext", "x");
    Write(".hidden.txt", "");
    fs::create_directory(FRoot + "sub");
    fs::create_directory(FRoot + "dir.txt");

    // The attributes add kinds to the ordinary files and do not filter them out: faDirectory
    // brings in folders and faHidden brings in names with a leading dot. "." and ".." come with
    // faDirectory alone, although they start with a dot. Without that flag, the folder dir.txt is
    // left out even where the mask fits.
    struct Case { const char* mask; int attr; Names names; } cases[] = {
        {"*", 0, {"a.txt", "b.log", "noext"}},
        {"*.txt", 0, {"a.txt"}},
        {"*.*", 0, {"a.txt", "b.log", "noext"}},
        {"*", faDirectory, {".", "..", "a.txt", "b.log", "dir.txt", "noext", "sub"}},
        {"*.txt", faDirectory, {"a.txt", "dir.txt"}},
        {"*", faHidden, {".hidden.txt", "a.txt", "b.log", "noext"}},
        {"*", faAnyFile, {".", "..", ".hidden.txt", "a.txt", "b.log", "dir.txt", "noext", "sub"}},
        {"?.txt", faAnyFile, {"a.txt"}},
        {"x*", faAnyFile, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.mask, c.attr), c.names) << c.mask << " " << c.attr;

    TSearchRec rec;
    ASSERT_EQ(FindFirst(FRoot + "a.txt", faAnyFile, rec), 0);
    EXPECT_EQ(rec.Name, "a.txt");
    EXPECT_EQ(rec.Size, 5);
    EXPECT_EQ(rec.Attr, faArchive);
    EXPECT_EQ(FileDateToDateTime(rec.Time), FileDateToDateTime(FileAge(FRoot + "a.txt")));
    EXPECT_NE(FindNext(rec), 0);
    FindClose(rec);
    EXPECT_NE(FindNext(rec), 0) << "a closed search finds nothing";
    // A missing folder gives a nonzero result, not an exception.
    EXPECT_NE(FindFirst(FRoot + "missing/*", faAnyFile, rec), 0);
}

TEST_F(TTempFolder, FilesAndFolders)
{
    Write("a.txt", "x");
    EXPECT_TRUE(FileExists(FRoot + "a.txt"));
    EXPECT_FALSE(FileExists(FRoot));
    EXPECT_FALSE(FileExists(FRoot + "b.txt"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(FRoot));
    EXPECT_FALSE(DirectoryExists(FRoot + "a.txt"));

    // Creates several levels at once and accepts a trailing slash. An existing folder counts as
    // success here, whereas CreateDir returns false for one.
    EXPECT_TRUE(ForceDirectories(FRoot + "x/y/z/"));
    EXPECT_TRUE(DirectoryExists(FRoot + "x/y/z"));
    EXPECT_TRUE(ForceDirectories(FRoot + "x/y/z"));
    EXPECT_FALSE(CreateDir(FRoot + "x"));
    EXPECT_TRUE(CreateDir(FRoot + "w"));
    EXPECT_FALSE(RemoveDir(FRoot + "x"));  // not empty
    EXPECT_TRUE(RemoveDir(FRoot + "x/y/z"));
    EXPECT_THROW(ForceDirectories(""), EInOutError);

    Write("b.txt", "y");
    EXPECT_FALSE(RenameFile(FRoot + "a.txt", FRoot + "b.txt"));  // never replaces a file
    EXPECT_TRUE(RenameFile(FRoot + "a.txt", FRoot + "c.txt"));
    EXPECT_FALSE(FileExists(FRoot + "a.txt"));
    // "w" is a folder, which DeleteFile refuses to remove.
    EXPECT_FALSE(DeleteFile(FRoot + "w"));
    EXPECT_TRUE(DeleteFile(FRoot + "c.txt"));
    EXPECT_FALSE(DeleteFile(FRoot + "c.txt"));

    Write("ro.txt", "z");
    fs::permissions(FRoot + "ro.txt", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(FileGetAttr(FRoot + "ro.txt"), faArchive | faReadOnly);
    EXPECT_EQ(FileGetAttr(FRoot + "w"), faDirectory);
    EXPECT_EQ(FileGetAttr(FRoot + "nothing"), -1);

    // The current folder belongs to the whole process, so it is saved and put back; otherwise
    // later tests would run inside a folder that has been deleted.
    const AnsiString saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(FRoot + "w"));
    EXPECT_EQ(ExtractFileName(GetCurrentDir()), "w");
    EXPECT_TRUE(FileExists("../b.txt"));
    EXPECT_TRUE(SetCurrentDir(saved));
    EXPECT_FALSE(SetCurrentDir(FRoot + "nothing"));
}

TEST_F(TTempFolder, AReadWithALimitTakesAFileUpToItAndNothingOfALongerOne)
{
    Write("four.txt", "abcd");
    // A sparse file of 4 GiB: read whole, it would take that much memory.
    {
        std::ofstream huge(FRoot + "huge.bin", std::ios::binary);
    }
    // 4 GiB is 2^32 bytes, so a size cut to 32 bits would come out as 0 and slip under the limit.
    fs::resize_file(FRoot + "huge.bin", 4ull << 30);
    // The limit is inclusive: four bytes pass with a limit of 4 and give EFBIG with 3.
    struct Case {
        const char* name;
        std::size_t limit;
        int error;
        AnsiString bytes;
    } cases[] = {
        {"four.txt", 4, 0, "abcd"},
        {"four.txt", 100, 0, "abcd"},
        {"four.txt", 3, EFBIG, ""},
        {"four.txt", 0, EFBIG, ""},
        {"huge.bin", 1 << 20, EFBIG, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.limit));
        // Filled beforehand to show that a refused read empties the buffer and does not leave old
        // content in it.
        AnsiString bytes = "left over";
        EXPECT_EQ(ReadFileBytes(FRoot + c.name, bytes, c.limit), c.error);
        EXPECT_EQ(bytes, c.bytes);
    }
    fs::remove(FRoot + "huge.bin");
}

TEST_F(TTempFolder, PackedTimeStamps)
{
    Write("a.txt", "x");
    const TDateTime when = EncodeDate(2020, 5, 17) + EncodeTime(13, 45, 31, 0);
    const int packed = DateTimeToFileDate(when);
    // The fields are the year counted from 1980, month, day, hour, minute and half the seconds:
    // 2020 - 1980 = 40, and 31 / 2 = 15.
    EXPECT_EQ(packed, (40 << 25) | (5 << 21) | (17 << 16) | (13 << 11) | (45 << 5) | 15);
    // Two-second resolution: 31 s is stored as 30 s.
    EXPECT_EQ(FileDateToDateTime(packed), EncodeDate(2020, 5, 17) + EncodeTime(13, 45, 30, 0));
    ASSERT_EQ(FileSetDate(FRoot + "a.txt", packed), 0);
    EXPECT_EQ(FileAge(FRoot + "a.txt"), packed);
    EXPECT_EQ(FileAge(FRoot + "missing"), -1);
    EXPECT_NE(FileSetDate(FRoot + "missing", packed), 0);
    EXPECT_NE(FileSetDate(FRoot + "a.txt", 0), 0);  // month 0 is no date
    EXPECT_THROW(FileDateToDateTime(0), EConvertError);
    EXPECT_EQ(DateTimeToFileDate(EncodeDate(1970, 1, 1)), 0);  // before 1980 has no stamp
    // From 2044 the year field reaches the sign bit; the stamp still reads back.
    const TDateTime late = EncodeDate(2107, 12, 31) + EncodeTime(23, 59, 58, 0);
    EXPECT_LT(DateTimeToFileDate(late), 0);
    EXPECT_EQ(FileDateToDateTime(DateTimeToFileDate(late)), late);
}

TEST(ProcessServices, EnvironmentSleepAndTicks)
{
    EXPECT_FALSE(GetEnvironmentVariable("PATH").empty());
    EXPECT_EQ(GetEnvironmentVariable("VD_NO_SUCH_VARIABLE_SET"), "");
    const DWORD before = GetTickCount();
    Sleep(20);
    // Subtracting unsigned values stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ticks.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - before), 20u);
}

// A FIFO without a writer (or a device) given where a file is read is refused at once: nothing opens it
// in a way that waits, whatever reads it (the file unit, streams, INI files, workbooks and documents).
TEST(SpecialFiles, AreRefusedBeforeAnythingWaitsOnThem)
{
    TScratchFolder folder;
    struct Case {
        const char* Name;
        std::function<AnsiString(const AnsiString& fileName)> Read;   // what it said
        // Null where the reader puts the reason inside a longer message; the test then only
        // searches for the phrase.
        const char* Said;
    };
    // Turns an exception into its text. A reader that throws nothing yields "read", which cannot
    // contain the expected phrase, so the case fails.
    const auto message = [](const std::function<void()>& read) -> AnsiString {
        try {
            read();
        } catch (const Exception& e) {
            return e.what();
        }
        return "read";
    };
    const Case cases[] = {
        {"bytes.txt", [](const AnsiString& f) { AnsiString b; return SysErrorMessage(ReadFileBytes(f, b)); },
         "Not a regular file"},
        {"open.txt",
         [](const AnsiString& f) {
             int error = 0;
             FileClose(FileOpen(f, 0, error));
             return SysErrorMessage(error);
         },
         "Not a regular file"},
        {"create.txt",
         [](const AnsiString& f) {
             int error = 0;
             // Creating over an existing FIFO must be refused as well, since opening one for
             // writing can wait for a reader.
             FileClose(FileCreate(f, 0644, error));
             return SysErrorMessage(error);
         },
         "Not a regular file"},
        {"stream.bin", [&](const AnsiString& f) { return message([&] { TFileStream s(f, fmOpenRead); }); },
         nullptr},
        {"settings.ini",
         [&](const AnsiString& f) { return message([&] { TMemIniFile ini(f); ini.ReadString("a", "b", ""); }); },
         nullptr},
        {"book.xlsx", [&](const AnsiString& f) { return message([&] { WorkbookSheetNames(f); }); },
         nullptr},
        {"book.xls", [&](const AnsiString& f) { return message([&] { ReadWorkbookSheet(f, "", TSheetLimits()); }); },
         nullptr},
        {"letter.docx",
         [&](const AnsiString& f) { return message([&] { AppendDocumentTable(f, "here", TDocTable()); }); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString fifo = folder.File(c.Name);
        MakeFifo(fifo);
        // Filled by the lambda below, so the text can be checked once the read has ended.
        AnsiString said;
        EXPECT_TRUE(EndsWithoutAFifoWriter(fifo, [&] { said = c.Read(fifo); })) << "it waited on the FIFO";
        if (c.Said)
            EXPECT_EQ(said, c.Said);
        else
            EXPECT_NE(said.find("Not a regular file"), AnsiString::npos) << said;
    }
    // A device is no file either; the name of one is checked without opening it.
    AnsiString bytes;
    EXPECT_EQ(ReadFileBytes("/dev/null", bytes), ErrorNotRegularFile);
    EXPECT_EQ(CheckRegularFile("/dev/null"), ErrorNotRegularFile);
    // The FIFO made for the "book.xls" case is still in the folder. The two checks after this one
    // show that a folder and a missing name have error codes of their own.
    EXPECT_EQ(CheckRegularFile(folder.File("book.xls")), ErrorNotRegularFile);
    EXPECT_EQ(CheckRegularFile(folder.Path().string()), EISDIR);
    EXPECT_EQ(CheckRegularFile(folder.File("missing")), ENOENT);
}
