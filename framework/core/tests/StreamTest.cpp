/*
 * Runs memory, string and file streams through the same reads, writes, seeks and resizes, then
 * checks what is particular to each kind, and finally how string lists and memory streams are
 * loaded from and saved to files. The stream position is the state that links the steps: most
 * expectations depend on where the call before left it. Tests that touch the disk work in a
 * temporary folder of their own, declared before the streams so that these are destroyed first.
 */
#include "framework/core/Classes.h"
#include "framework/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// Creates a uniquely named folder and deletes it with all its contents on destruction, so a test
// needs no cleanup of its own, even when an assertion ends it early.
class StreamTempFolder {
public:
    StreamTempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "vd-stream-XXXXXX").string();
        FPath = ::mkdtemp(pattern.data());
    }
    ~StreamTempFolder() { std::filesystem::remove_all(FPath); }
    AnsiString File(const AnsiString& name) const { return FPath + "/" + name; }

private:
    AnsiString FPath;
};

// Reads from the current position to the end, not the whole stream, and leaves the position at the
// end. At position 6 of 11 it returns 5 bytes.
AnsiString ReadAll(TStream& stream)
{
    AnsiString text(static_cast<std::size_t>(stream.GetSize() - stream.GetPosition()), '\0');
    stream.ReadBuffer(text.data(), static_cast<int>(text.size()));
    return text;
}

}  // namespace

// The same sequence on every kind of stream.
TEST(Stream, ReadWriteSeekAndSizeAgreeOnEveryStream)
{
    StreamTempFolder folder;
    std::vector<std::unique_ptr<TStream>> streams;
    streams.push_back(std::make_unique<TMemoryStream>());
    streams.push_back(std::make_unique<TStringStream>());
    streams.push_back(std::make_unique<TFileStream>(folder.File("data.bin"), fmCreate));
    for (auto& stream : streams) {
        SCOPED_TRACE(stream->ClassName());
        stream->WriteBuffer("hello world", 11);
        EXPECT_EQ(stream->GetPosition(), 11);
        EXPECT_EQ(stream->GetSize(), 11);
        // Offsets from the end are negative: 11 - 5 = 6, the start of "world".
        EXPECT_EQ(stream->Seek(-5, soFromEnd), 6);
        EXPECT_EQ(ReadAll(*stream), "world");
        EXPECT_EQ(stream->Seek(0, soFromBeginning), 0);
        stream->WriteBuffer("J", 1);  // overwrites in place
        // Writing "J" left the position at 1, so four further on is 5, the space between the
        // words.
        stream->Seek(4, soCurrent);
        char c = 0;
        EXPECT_EQ(stream->Read(&c, 1), 1);
        EXPECT_EQ(c, ' ');
        stream->SetPosition(0);
        EXPECT_EQ(ReadAll(*stream), "Jello world");
        // Read reports the end by returning 0, whereas ReadBuffer below throws when it cannot
        // deliver the full count.
        EXPECT_EQ(stream->Read(&c, 1), 0);  // at the end

        stream->SetSize(5);
        EXPECT_EQ(stream->GetSize(), 5);
        stream->SetPosition(0);
        EXPECT_EQ(ReadAll(*stream), "Jello");
        char buffer[10];
        // Only 2 of the 5 bytes remain from here, so asking for 3 must fail.
        stream->SetPosition(3);
        try {
            stream->ReadBuffer(buffer, 3);
            FAIL() << "read past the end";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Stream read error");
        }
    }
}

TEST(Stream, CopyFromZeroCopiesTheWholeSource)
{
    TStringStream source("0123456789");
    // A count of 0 ignores this position: the copy starts at the beginning and yields all 10
    // bytes, not the 3 that are left.
    source.SetPosition(7);
    TMemoryStream target;
    EXPECT_EQ(target.CopyFrom(&source, 0), 10);
    EXPECT_EQ(AnsiString(static_cast<char*>(target.Memory()), 10), "0123456789");

    // A count other than 0 copies from the current position, here bytes 2 to 4. That leaves the
    // source at 5 with 5 bytes to go, too few for the 100 requested next.
    source.SetPosition(2);
    TStringStream part;
    EXPECT_EQ(part.CopyFrom(&source, 3), 3);
    EXPECT_EQ(part.DataString(), "234");
    EXPECT_THROW(part.CopyFrom(&source, 100), EReadError);
}

TEST(Stream, MemoryStreamLoadsSavesAndFillsGapsWithZeros)
{
    StreamTempFolder folder;
    TMemoryStream stream;
    // Moving past the end of an empty stream is allowed; the write at 4 then makes the size 5 and
    // zeros fill the four bytes before it.
    stream.SetPosition(4);
    stream.WriteBuffer("x", 1);
    EXPECT_EQ(stream.GetSize(), 5);
    EXPECT_EQ(AnsiString(static_cast<char*>(stream.Memory()), 5), AnsiString("\0\0\0\0x", 5));

    stream.SaveToFile(folder.File("m.bin"));
    TMemoryStream loaded;
    loaded.LoadFromFile(folder.File("m.bin"));
    EXPECT_EQ(loaded.GetSize(), 5);
    EXPECT_EQ(loaded.GetPosition(), 0);
    EXPECT_EQ(static_cast<char*>(loaded.Memory())[4], 'x');

    loaded.Clear();
    EXPECT_EQ(loaded.GetSize(), 0);
    EXPECT_EQ(loaded.Memory(), nullptr);

    // Shrinking and growing again does not bring old bytes back.
    stream.SetSize(2);
    // Byte 4 held 'x' before the cut to 2, so growing back to 5 has to clear it.
    stream.SetSize(5);
    EXPECT_EQ(static_cast<char*>(stream.Memory())[4], '\0');
}

TEST(Stream, StringStreamReadsAndWritesStringsWithinItsText)
{
    TStringStream stream("abcdef");
    EXPECT_EQ(stream.ReadString(2), "ab");
    // Asking for more than is left returns the remaining four characters instead of throwing.
    EXPECT_EQ(stream.ReadString(100), "cdef");
    stream.SetPosition(2);
    stream.WriteString("XY");
    EXPECT_EQ(stream.DataString(), "abXYef");  // the rest stays
    stream.Seek(0, soEnd);
    stream.WriteString("!");
    EXPECT_EQ(stream.DataString(), "abXYef!");
    EXPECT_EQ(stream.Seek(100, soBeginning), 7);  // kept inside the text
    // Starts from 7, where the previous seek was held, and is stopped at 0 instead of going
    // negative.
    EXPECT_EQ(stream.Seek(-100, soCurrent), 0);
}

TEST(FileStream, OpenErrorsNameTheFileAndTheReason)
{
    StreamTempFolder folder;
    AnsiString missing = folder.File("missing.txt");
    try {
        TFileStream stream(missing, fmOpenRead | fmShareDenyWrite);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". " + SysErrorMessage(ENOENT));
    }
    // Creating fails with its own exception type and wording, though the system's reason is the
    // same as for the missing file above.
    AnsiString inMissingFolder = folder.File("no/such/file.txt");
    try {
        TFileStream stream(inMissingFolder, fmCreate);
        FAIL() << "created a file in a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + inMissingFolder + "\". " + SysErrorMessage(ENOENT));
    }
    // A folder opens for reading on Linux, but it is no file.
    EXPECT_THROW(TFileStream(folder.File(""), fmOpenRead), EFOpenError);
}

TEST(FileStream, ModesDecideWhatTheStreamMayDo)
{
    // Each stream below sits in its own block, so it is closed before the next one opens the same
    // file in another mode.
    StreamTempFolder folder;
    AnsiString name = folder.File("modes.txt");
    {
        TFileStream create(name, fmCreate | fmShareExclusive);
        create.WriteBuffer("first", 5);
    }
    {
        TFileStream reader(name, fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(ReadAll(reader), "first");
        try {
            reader.WriteBuffer("x", 1);
            FAIL() << "wrote to a read-only stream";
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), "Stream write error");
        }
    }
    {
        TFileStream writer(name, fmOpenReadWrite);
        // Moves behind "first" so that the write appends instead of replacing the first character.
        writer.Seek(0, soFromEnd);
        writer.WriteBuffer("+", 1);
        EXPECT_EQ(writer.FileName(), name);
    }
    {
        TFileStream again(name, 0xFFFF);  // the old create value empties the file
        EXPECT_EQ(again.GetSize(), 0);
    }
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
}

TEST(StringListFile, SavesWithCrLfAndLoadsAnyLineBreak)
{
    StreamTempFolder folder;
    AnsiString name = folder.File("list.txt");
    TStringList list;
    list.Add("one");
    list.Add("zwei \xC3\xBC");
    list.SaveToFile(name);
    // Binary mode hands over the bytes as stored, so the CR LF pairs and the two non-ASCII bytes
    // are compared exactly.
    std::ifstream in(name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "one\r\nzwei \xC3\xBC\r\n");

    {
        std::ofstream out(name, std::ios::binary);
        // One LF, one CR and a last line without a break: all three must load as separate lines.
        out << "a\nb\rc";
    }
    TStringList loaded;
    loaded.LoadFromFile(name);
    EXPECT_EQ(loaded.GetCommaText(), "a,b,c");
    EXPECT_THROW(loaded.LoadFromFile(folder.File("absent.txt")), EFOpenError);
    EXPECT_EQ(loaded.Count(), 3);  // a failed load leaves the list alone
}

// A save of a string list or a memory stream puts a new file in the old one's place whole (the atomic
// writer): another name of the old file (a hard link, a reader's open file) keeps the old content, and a
// save that cannot be made leaves the file as it was.
TEST(SaveToFile, ListsAndMemoryStreamsReplaceTheFileWhole)
{
    TScratchFolder folder;
    // Both names are declared outside the cases because the lambdas capture them by reference and
    // run later, in the loop.
    const AnsiString name = folder.File("lines.txt");
    const AnsiString other = folder.File("old-lines.txt");
    const struct Case {
        const char* What;
        std::function<void()> Save;
    } cases[] = {
        {"string list",
         [&] {
             TStringList lines;
             lines.Add("new");
             lines.SaveToFile(name);
         }},
        {"memory stream",
         [&] {
             TMemoryStream stream;
             stream.WriteBuffer("new\n", 4);
             stream.SaveToFile(name);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteBytes(name, "old\n");
        // After a save the two names belong to different files, and create_hard_link fails if its
        // target exists, so the link is removed and made anew for each case. In the first round
        // there is nothing to remove, which is no error.
        std::filesystem::remove(other);
        std::filesystem::create_hard_link(name, other);
        c.Save();
        // Only three characters are compared because the list ends its line with CR LF and the
        // memory stream with LF.
        EXPECT_EQ(ReadBytes(name).substr(0, 3), "new");
        // Both names led to the same file before the save, so writing into it directly would have
        // changed this content too.
        EXPECT_EQ(ReadBytes(other), "old\n") << "the file was overwritten in place";
    }
    // A folder that cannot take the new file: the save fails and the file keeps its content.
    const AnsiString locked = folder.File("locked");
    // Mode 0500, set below, forbids adding entries to the folder but does not stop writing to a
    // file already in it, so the failure comes from creating the new file.
    std::filesystem::create_directory(locked);
    WriteBytes(locked + "/kept.txt", "kept");
    ::chmod(locked.c_str(), 0500);
    // Root is not held back by permission bits, so the save would succeed and the check is
    // skipped.
    if (::geteuid() != 0) {
        TStringList lines;
        lines.Add("lost");
        EXPECT_THROW(lines.SaveToFile(locked + "/kept.txt"), EFCreateError);
        EXPECT_EQ(ReadBytes(locked + "/kept.txt"), "kept");
    }
    ::chmod(locked.c_str(), 0700);
}
