/*
 * Exercises the two ini file classes on real files in a scratch folder, checking reads through
 * their interface and writes byte by byte. The parameterised tests reach either class through Open
 * and the shared base, so one body states the rules both must keep; they call UpdateFile before
 * looking at the bytes on disk. The remaining tests cover what sets the classes apart: TIniFile
 * puts a write on disk at once unless an update is open, while TMemIniFile holds its changes until
 * UpdateFile. Failed writes, symbolic links, rival processes and grouped updates are tried on
 * TIniFile alone.
 */
#include "framework/core/IniFiles.h"
#include "framework/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Owns a uniquely named folder and removes it with all its contents on destruction, so its paths
// must not be used after the object is gone.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string of its
        // own rather than a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "vd-ini-XXXXXX").string();
        FPath = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(FPath); }
    AnsiString File(const AnsiString& name) const { return FPath + "/" + name; }
    const AnsiString& Path() const { return FPath; }

private:
    AnsiString FPath;
};

void WriteText(const AnsiString& fileName, const AnsiString& text)
{
    // Opening for output empties an existing file but does not replace it, so a second WriteText
    // to the same name is a change in place. Binary mode leaves the line ends as given.
    std::ofstream out(fileName, std::ios::binary);
    out << text;
}

// One comma-separated text lets a single comparison check the entries, their number and their
// order.
AnsiString Joined(TStrings& list)
{
    return list.GetCommaText();
}

// Both file classes read the same way; each test runs on both.
enum TKind { kIniFile, kMemIniFile };

// Hands back the base class, so the parameterised tests can only use what both classes offer.
std::unique_ptr<TCustomIniFile> Open(TKind kind, const AnsiString& fileName)
{
    if (kind == kIniFile)
        return std::make_unique<TIniFile>(fileName);
    return std::make_unique<TMemIniFile>(fileName);
}

// A new fixture object is built for each test and parameter, so both classes can use the same file
// names without meeting.
class IniFiles : public ::testing::TestWithParam<TKind> {
protected:
    TempFolder FFolder;
};

// Gathers the awkward input in one text: a key before any header, lines without a key or an equals
// sign, a section given twice in different case, a repeated key and an unclosed header.
// WritesKeepTheRestOfTheFile spells out the resulting bytes, so a change here must be repeated
// there.
const char* const Sample =
    "; settings of the plant\r\n"
    "orphan=before any section\r\n"
    "[Main]\r\n"
    "Key = value \r\n"
    "Count=0x1F\r\n"
    "damaged line without equals\r\n"
    "=no key\r\n"
    "Flag=1\r\n"
    "\r\n"
    "[Other]\r\n"
    "A=1\r\n"
    "[MAIN]\r\n"
    "Late=yes\r\n"
    "key=shadowed\r\n"
    "[Broken\r\n"
    "Lost=1\r\n"
    "[Tail]\r\n"
    "Z=26\r\n";

}  // namespace

TEST_P(IniFiles, ReadsSectionsAndKeysWithoutRegardToCase)
{
    AnsiString name = FFolder.File("sample.ini");
    WriteText(name, Sample);
    auto ini = Open(GetParam(), name);

    // The line is "Key = value " with blanks round both parts, which are dropped. The first block
    // also wins over "key=shadowed" in the later [MAIN].
    EXPECT_EQ(ini->ReadString("main", "KEY", "d"), "value");
    EXPECT_EQ(ini->ReadString("Main", "Late", "d"), "yes");  // the later [MAIN] adds to [Main]
    // A key above the first header belongs to no section, so asking for it in [Main] gives the
    // default.
    EXPECT_EQ(ini->ReadString("Main", "orphan", "d"), "d");
    EXPECT_EQ(ini->ReadString("Tail", "Z", "d"), "26");   // the damaged header did not swallow it
    EXPECT_EQ(ini->ReadString("Tail", "Lost", "d"), "d"); // keys under a damaged header belong nowhere
    EXPECT_EQ(ini->ReadString("Other", "Missing", "d"), "d");

    TStringList list;
    ini->ReadSections(&list);
    // The two blocks of [Main] count as one section, listed under its first spelling, and the
    // unclosed header is not listed.
    EXPECT_EQ(Joined(list), "Main,Other,Tail");
    ini->ReadSection("MAIN", &list);
    // Keys come in order of first appearance over both blocks: Late is added from the second,
    // while the repeated key and the two malformed lines are left out.
    EXPECT_EQ(Joined(list), "Key,Count,Flag,Late");
    ini->ReadSectionValues("Other", &list);
    EXPECT_EQ(Joined(list), "A=1");

    EXPECT_TRUE(ini->SectionExists("other"));
    EXPECT_FALSE(ini->SectionExists("Broken"));
    EXPECT_TRUE(ini->ValueExists("Main", "flag"));
    EXPECT_FALSE(ini->ValueExists("Main", "damaged line without equals"));
}

TEST_P(IniFiles, TypedReadsFallBackToTheDefault)
{
    AnsiString name = FFolder.File("typed.ini");
    WriteText(name,
              "[T]\nhex=0x1F\nHEX2=0X1f\ndollar=$1F\nbad=12abc\nbare=0x\nneg=-7\n"
              "on=2\noff=0\nword=true\nfloat=2.5\nnotfloat=2,5x\n");
    auto ini = Open(GetParam(), name);
    // Every read passes -1 as the default, so -1 marks a text refused as a number: 12abc has
    // letters after its digits, 0x has no digits and none is absent. The three hex spellings give
    // 1 * 16 + 15 = 31.
    struct Case {
        const char* key;
        int expected;
    } integers[] = {{"hex", 31}, {"hex2", 31}, {"dollar", 31}, {"bad", -1}, {"bare", -1}, {"neg", -7}, {"none", -1}};
    for (const Case& c : integers) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini->ReadInteger("T", c.key, -1), c.expected);
    }
    // The stored number is 2, so true is not limited to 1.
    EXPECT_TRUE(ini->ReadBool("T", "on", false));
    EXPECT_FALSE(ini->ReadBool("T", "off", true));
    EXPECT_TRUE(ini->ReadBool("T", "word", true));  // not a number: the default
    EXPECT_FALSE(ini->ReadBool("T", "word", false));
    EXPECT_DOUBLE_EQ(ini->ReadFloat("T", "float", 0), 2.5);
    // The text starts with a valid 2, yet the default 9 is expected: a number must be read whole
    // or not at all.
    EXPECT_DOUBLE_EQ(ini->ReadFloat("T", "notfloat", 9), 9);
}

TEST_P(IniFiles, AMissingFileReadsAsEmpty)
{
    auto ini = Open(GetParam(), FFolder.File("absent.ini"));
    EXPECT_EQ(ini->ReadString("S", "K", "default"), "default");
    EXPECT_EQ(ini->ReadInteger("S", "K", 5), 5);
    TStringList list;
    // The entry left in the list shows that ReadSections empties it even when there is no section
    // to add.
    list.Add("stale");
    ini->ReadSections(&list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(ini->SectionExists("S"));
    // Opening and reading must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("absent.ini")));
}

TEST_P(IniFiles, WritesKeepTheRestOfTheFile)
{
    AnsiString name = FFolder.File("sample.ini");
    WriteText(name, Sample);
    auto ini = Open(GetParam(), name);
    ini->WriteString("MAIN", "KEY", "new");       // keeps the spelling "Key"
    ini->WriteString("main", "Added", "x");       // at the end of the first [Main] block
    ini->WriteInteger("Fresh", "Number", 42);     // a new section at the end
    ini->WriteBool("Other", "B", true);
    ini->DeleteKey("Main", "late");
    ini->EraseSection("tail");  // with the blank line that separated it from [Fresh]
    // TMemIniFile reaches the disk only here, while TIniFile has already written each change;
    // after this call the same bytes are expected from both.
    ini->UpdateFile();

    // Only touched lines may differ. Key loses the blanks round its equals sign because its line
    // is written anew, Late goes from the second block while its neighbour stays, damaged lines
    // are kept as they were, and new lines take the CRLF of the file.
    EXPECT_EQ(ReadBytes(name),
              "; settings of the plant\r\n"
              "orphan=before any section\r\n"
              "[Main]\r\n"
              "Key=new\r\n"
              "Count=0x1F\r\n"
              "damaged line without equals\r\n"
              "=no key\r\n"
              "Flag=1\r\n"
              "Added=x\r\n"
              "\r\n"
              "[Other]\r\n"
              "A=1\r\n"
              "B=1\r\n"
              "[MAIN]\r\n"
              "key=shadowed\r\n"
              "[Broken\r\n"
              "Lost=1\r\n"
              "[Fresh]\r\n"
              "Number=42\r\n");
    // A second object has to read the disk, so these answers cannot come from what the first one
    // holds in memory.
    auto again = Open(GetParam(), name);
    EXPECT_EQ(again->ReadInteger("fresh", "number", 0), 42);
    EXPECT_EQ(again->ReadString("Main", "key", ""), "new");
}

TEST_P(IniFiles, RemovalsReachEveryBlockOfAMergedSection)
{
    AnsiString name = FFolder.File("sample.ini");
    WriteText(name, Sample);
    auto ini = Open(GetParam(), name);
    ini->DeleteKey("Main", "KEY");
    EXPECT_EQ(ini->ReadString("Main", "key", "gone"), "gone");  // the shadowed later key goes too
    // Late stands only in the second block, so the checks below fail if erasing stops after the
    // first.
    ini->EraseSection("main");
    EXPECT_FALSE(ini->SectionExists("Main"));
    EXPECT_EQ(ini->ReadString("Main", "Late", "gone"), "gone");
    // [Other] lies between the two erased blocks and must survive.
    EXPECT_EQ(ini->ReadString("Other", "A", ""), "1");
    TStringList sections;
    ini->ReadSections(&sections);
    EXPECT_EQ(Joined(sections), "Other,Tail");
}

TEST_P(IniFiles, TextsThatWouldBreakTheFileAreRefused)
{
    AnsiString name = FFolder.File("safe.ini");
    auto ini = Open(GetParam(), name);
    ini->WriteString("S", "K", "v");
    // Each text would read back as something else. Key a=b with value v would give the line a=b=v,
    // read as key a with value b=v; a line break starts a new line, a bracket ends the header
    // early and a semicolon turns the line into a comment.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"S", "K", "two\r\nlines"}, {"S", "a=b", "v"}, {"S]x", "K", "v"}, {"", "K", "v"}, {"S", "", "v"},
        {"S", ";K", "v"},           {"S\nT", "K", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnsiString(c.section) + "/" + c.key);
        try {
            ini->WriteString(c.section, c.key, c.value);
            FAIL() << "written";
        } catch (const EIniFileException& e) {
            // Both classes must refuse with the same message at the call itself, although
            // TMemIniFile would not touch the disk until UpdateFile.
            EXPECT_EQ(e.Message(), "Unable to write to " + name);
        }
    }
    ini->WriteString(" S ", " K ", "w");  // names are taken without surrounding blanks
    ini->UpdateFile();
    // A single key remains: " K " met the K written first and replaced v by w, and none of the
    // refused texts left a trace.
    EXPECT_EQ(ReadBytes(name), "[S]\r\nK=w\r\n");
}

TEST_P(IniFiles, BinaryValuesAreUpperCaseHex)
{
    auto ini = Open(GetParam(), FFolder.File("bin.ini"));
    // The length is given because the first byte is zero, where a plain C string would end.
    TStringStream bytes(AnsiString("\x00\xAB\x10", 3));
    // Writing starts at the current position, so the zero byte is skipped and AB 10 remain.
    bytes.SetPosition(1);
    ini->WriteBinaryStream("B", "Data", &bytes);
    EXPECT_EQ(ini->ReadString("B", "Data", ""), "AB10");
    TMemoryStream read;
    EXPECT_EQ(ini->ReadBinaryStream("B", "Data", &read), 2);
    EXPECT_EQ(AnsiString(static_cast<char*>(read.Memory()), 2), "\xAB\x10");
    // ZZ has an even length but no hex digits, so no bytes are expected from it.
    ini->WriteString("B", "Bad", "ZZ");
    EXPECT_EQ(ini->ReadBinaryStream("B", "Bad", &read), 0);
}

// The function names each instance after its class, so a failure shows which of the two broke.
INSTANTIATE_TEST_SUITE_P(BothFiles, IniFiles, ::testing::Values(kIniFile, kMemIniFile),
                         [](const auto& info) { return info.param == kIniFile ? "TIniFile" : "TMemIniFile"; });

TEST(IniFile, EveryWriteReachesTheDiskAtOnceAndQuotesAreRemoved)
{
    TempFolder folder;
    AnsiString name = folder.File("live.ini");
    TIniFile ini(name);
    ini.WriteString("S", "Quoted", "\"  padded  \"");
    // The quotes stay in the file and come off on reading, which is how a value keeps its outer
    // blanks.
    EXPECT_EQ(ReadBytes(name), "[S]\r\nQuoted=\"  padded  \"\r\n");
    EXPECT_EQ(ini.ReadString("S", "Quoted", ""), "  padded  ");

    // A file written with LF keeps LF; another writer's change is seen at the next read.
    WriteText(name, "[S]\nK=1\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
    ini.WriteInteger("S", "K", 2);
    EXPECT_EQ(ReadBytes(name), "[S]\nK=2\n");

    // Nothing to erase: the file is left alone.
    auto before = std::filesystem::last_write_time(name);
    // Neither name exists. A rewrite with identical bytes would still move the modification time
    // compared below.
    ini.EraseSection("None");
    ini.DeleteKey("S", "None");
    EXPECT_EQ(std::filesystem::last_write_time(name), before);
}

TEST(IniFile, AChangeKeepingSizeAndTimesIsStillSeen)
{
    TempFolder folder;
    AnsiString name = folder.File("same.ini");
    WriteText(name, "[S]\nK=1\n");
    // Times well in the past: the reader trusts them and answers from what it read.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    // Sets the access and modification times. The inode change time cannot be set this way and
    // still moves with each call.
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), old, 0), 0);
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    // Changed in place within the same second, to the same size, with the times put back.
    WriteText(name, "[S]\nK=2\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), old, 0), 0);
    // An object that relied on size and modification time alone would still answer 1 here.
    EXPECT_EQ(ini.ReadString("S", "K", ""), "2");
    // Another writer replaces the file; then this one writes and reads its own change and the other's.
    TIniFile other(name);
    other.WriteString("S", "L", "3");
    EXPECT_EQ(ini.ReadString("S", "L", ""), "3");
    ini.WriteString("S", "K", "4");
    EXPECT_EQ(other.ReadString("S", "K", ""), "4");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "4");
    // Once the file is gone the reader must give the default, not the last value it knew.
    std::filesystem::remove(name.c_str());
    EXPECT_EQ(ini.ReadString("S", "K", "gone"), "gone");
}

TEST(IniFile, AWriteThatCannotCreateTheFileRaises)
{
    TempFolder folder;
    // The parent folder does not exist. Constructing the object must still succeed, and the error
    // comes with the first write.
    TIniFile nowhere(folder.File("missing/folder.ini"));
    try {
        nowhere.WriteString("S", "K", "v");
        FAIL() << "written";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + folder.File("missing/folder.ini"));
    }
}

TEST(IniFile, AFailedWriteLeavesTheFileAndNoTemporaryBehind)
{
    // Two ways for a write to fail: the temporary file cannot be created (a folder closed to the
    // user; the superuser passes through it, so that way is only tried for others), or the disk
    // refuses bytes half way through the temporary file (a file-size limit stops every user).
    TempFolder folder;
    AnsiString name = folder.File("locked.ini");
    const AnsiString before = "[S]\r\nK=1\r\n";
    // 8192 bytes go well past the 1024 byte limit set below, so the write has to stop part of the
    // way through.
    const AnsiString longValue(8192, 'v');

    if (::geteuid() != 0) {
        WriteText(name, before);
        // Without write permission the folder still lets its file be read, but no new entry can be
        // made in it.
        std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        TIniFile ini(name);
        EXPECT_THROW(ini.WriteString("S", "K", "2"), EIniFileException);
        // Permissions return before the checks, and TempFolder could not remove the folder's
        // contents without them.
        std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
        EXPECT_EQ(ReadBytes(name), before);
        // A single entry in the folder means that no temporary file was left beside the ini file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    }

    WriteText(name, before);
    TIniFile ini(name);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the file-size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write call fails with an error instead.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user may raise the soft
    // one again.
    limited.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Kept for a check after the limit and handler are restored, so that no assertion can leave
    // the test while they are changed. It stays empty if nothing is thrown.
    AnsiString message;
    try {
        ini.WriteString("S", "K", longValue);
    } catch (const EIniFileException& e) {
        message = e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "Unable to write to " + name);
    EXPECT_EQ(ReadBytes(name), before);
    // The object must also forget the refused value, not just leave the file alone.
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    // Once the disk takes the bytes again, the same write goes through.
    ini.WriteString("S", "K", longValue);
    EXPECT_EQ(ini.ReadString("S", "K", ""), longValue);
}

TEST(IniFile, WritesThroughASymbolicLinkAndKeepsThePermissions)
{
    TempFolder folder;
    AnsiString target = folder.File("real.ini");
    AnsiString link = folder.File("link.ini");
    WriteText(target, "[S]\r\nK=1\r\n");
    ::chmod(target.c_str(), 0600);
    // Replacing the file under the name of the link would turn the link into a plain file, so the
    // write has to land on its target.
    std::filesystem::create_symlink(target, link);
    TIniFile ini(link);
    ini.WriteString("S", "K", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "[S]\r\nK=2\r\n");
    struct stat info {};
    ::stat(target.c_str(), &info);
    // A replacement file starts with permissions of its own, so 0600 must be carried over. The
    // mask drops the file type bits from st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(IniFile, TwoProcessesChangingDifferentKeysLoseNothing)
{
    TempFolder folder;
    AnsiString name = folder.File("shared.ini");
    std::vector<pid_t> children;
    for (const char* prefix : {"A", "B"}) {
        // After a fork the processes share no memory, so the two writers can only coordinate
        // through the file system.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child must leave through _exit on every path. Returning would run the rest of
            // the test program twice, and the destructor of folder would delete the files the
            // parent still needs.
            try {
                TIniFile ini(name);
                for (int i = 0; i < 40; ++i)
                    ini.WriteInteger("S", prefix + IntToStr(i), i);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // An exit status means something only if the child ended by itself, so that is tested
        // first.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TIniFile ini(name);
    TStringList keys;
    ini.ReadSection("S", &keys);
    // Two writers with 40 keys each make 80. A write based on a stale copy would drop keys of the
    // other and give fewer.
    EXPECT_EQ(keys.Count(), 80);
}

TEST(IniFile, AnUpdatesChangesReachTheFileInOneReplacementOrNotAtAll)
{
    TempFolder folder;
    const AnsiString name = folder.File("one.ini");
    {
        TIniFile ini(name);
        ini.WriteString("S", "Kept", "old");
    }
    // Ended: every change in one replacement, read back by this object and another.
    TIniFile ini(name);
    // The count covers the whole function, including the reads made while the update is still
    // open.
    const int replacements = CountFileReplacements(name, [&] {
        ini.BeginUpdate();
        for (int i = 0; i < 30; ++i)
            ini.WriteInteger("S", "K" + IntToStr(i), i);
        ini.BeginUpdate();   // a nested update joins the outer one
        ini.DeleteKey("S", "Kept");
        // Ends only the nested update; the check from a second object below shows that the file is
        // still untouched.
        ini.EndUpdate();
        EXPECT_EQ(ini.ReadInteger("S", "K29", -1), 29) << "the changes read back before the update ends";
        EXPECT_EQ(TIniFile(name).ReadString("S", "Kept", ""), "old") << "nothing reaches the file before the end";
        ini.EndUpdate();
    });
    // Thirty writes and one deletion arrive as one replacement.
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(TIniFile(name).ReadInteger("S", "K17", -1), 17);
    EXPECT_FALSE(TIniFile(name).ValueExists("S", "Kept"));

    // Cancelled, or left by an exception: the file and later reads keep what it held.
    ini.BeginUpdate();
    ini.WriteString("S", "K1", "changed");
    ini.CancelUpdate();
    // K1 got the value 1 in the loop above, and cancelling must bring it back for this same
    // object.
    EXPECT_EQ(ini.ReadString("S", "K1", ""), "1");
    try {
        TIniFile other(name);
        // The exception destroys this object with its update still open, so its destructor has to
        // drop the pending change rather than write it.
        other.BeginUpdate();
        other.WriteString("S", "K2", "changed");
        throw std::runtime_error("stopped half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(TIniFile(name).ReadString("S", "K2", ""), "2");
    EXPECT_EQ(CountFileReplacements(name, [&] { ini.WriteString("S", "K3", "x"); }), 1)
        << "after an update, each write goes to the file at once again";
}

TEST_P(IniFiles, BothReadersReadAValueAlike)
{
    AnsiString name = FFolder.File("quotes.ini");
    // Odd has an opening quote without a closing one, so it is read with the quote left in place.
    WriteText(name, "[S]\r\nDouble=\"  in  \"\r\nSingle='x'\r\nPadded=   p q   \r\nOdd=\"open\r\n"
                    "Hex=ABC\r\nNan=NAN\r\nInf=-INF\r\n");
    auto ini = Open(GetParam(), name);
    EXPECT_EQ(ini->ReadString("S", "Double", ""), "  in  ");
    EXPECT_EQ(ini->ReadString("S", "Single", ""), "x");
    EXPECT_EQ(ini->ReadString("S", "Padded", ""), "p q");
    EXPECT_EQ(ini->ReadString("S", "Odd", ""), "\"open");
    TStringList values;
    ini->ReadSectionValues("S", &values);
    // Listing the values takes the quotes off just as ReadString does.
    EXPECT_EQ(values.Get(0), "Double=  in  ");
    // A cut binary value and a number that is none are refused, not half read.
    TMemoryStream bytes;
    // ABC has three digits, half a byte too many, and the stream must stay empty rather than
    // receive AB.
    EXPECT_EQ(ini->ReadBinaryStream("S", "Hex", &bytes), 0);
    EXPECT_EQ(bytes.GetSize(), 0);
    // Common C number parsers accept NAN and INF, so such texts have to be turned down for the
    // default to appear.
    EXPECT_EQ(ini->ReadFloat("S", "Nan", 1.5), 1.5);
    EXPECT_EQ(ini->ReadFloat("S", "Inf", 1.5), 1.5);
}

TEST(MemIniFile, ChangesStayInMemoryUntilUpdateFile)
{
    TempFolder folder;
    AnsiString name = folder.File("mem.ini");
    WriteText(name, "[S]\r\nK=\"q\"\r\n");
    TMemIniFile ini(name);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "q");  // read as TIniFile reads it
    ini.WriteString("S", "New", "1");
    EXPECT_EQ(ReadBytes(name), "[S]\r\nK=\"q\"\r\n");
    ini.UpdateFile();
    // The untouched line keeps its quotes, although reading it gave the bare q.
    EXPECT_EQ(ReadBytes(name), "[S]\r\nK=\"q\"\r\nNew=1\r\n");

    TStringList lines;
    ini.GetStrings(&lines);
    // Comma text puts an entry holding quotes between quotes and doubles the inner ones, so the
    // line K="q" appears as "K=""q""".
    EXPECT_EQ(lines.GetCommaText(), "[S],\"K=\"\"q\"\"\",New=1");
    lines.SetText("[T]\nx=1");
    // The given lines replace the whole content, so [S] is gone from memory while the file still
    // has it.
    ini.SetStrings(&lines);
    EXPECT_FALSE(ini.SectionExists("S"));
    EXPECT_EQ(ini.ReadInteger("T", "X", 0), 1);

    // With false only the name changes and the content stays, so the next UpdateFile aims at a
    // folder that does not exist.
    ini.Rename(folder.File("no/folder/mem.ini"), false);
    try {
        ini.UpdateFile();
        FAIL() << "written";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + folder.File("no/folder/mem.ini") + "\". " + SysErrorMessage(ENOENT));
    }
    // With true the content is loaded again from the named file: [S] returns from disk and
    // replaces the lines set above.
    ini.Rename(name, true);
    EXPECT_EQ(ini.ReadString("S", "New", ""), "1");
}
