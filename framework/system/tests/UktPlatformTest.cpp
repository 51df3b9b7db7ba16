// The Unicode kit's file services: copies and replacements keep permissions, follow the umask and
// never replace what they must not.
#include "framework/system/UktPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Exercises the file functions on real files, each test in a fresh temporary folder that is
// deleted afterwards. The tests compare contents, permission bits and the number of folder
// entries, and read GetLastError right after a call that failed.
class UktPlatformFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so it needs a string of its own
        // that it can change.
        std::string pattern = (fs::temp_directory_path() / "vd-uktplatform-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
    }
    void TearDown() override { fs::remove_all(FFolder); }
    AnsiString File(const char* name) const { return FFolder + "/" + name; }
    static AnsiString Read(const AnsiString& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static unsigned Mode(const AnsiString& name)
    {
        // Zeroed, so a file that cannot be examined yields mode 0.
        struct stat info {};
        ::stat(name.c_str(), &info);
        // Keeps the permission bits with setuid, setgid and sticky, and drops the file type.
        return info.st_mode & 07777;
    }
    int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(FFolder), {})); }

    AnsiString FFolder;
};

TEST_F(UktPlatformFiles, NewFilesFollowTheUmaskAndCopiesKeepTheSourceMode)
{
    // A mask of 077 turns the usual 0666 into 0600. It applies to the whole process, so it is put
    // back straight after the write.
    const mode_t previous = ::umask(077);
    EXPECT_TRUE(UktPlatform::WriteFileAtomically(File("private.txt"), "secret"));
    ::umask(previous);
    EXPECT_EQ(Mode(File("private.txt")), 0600u);

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // copy.
    std::ofstream(File("script")) << "run";
    ::chmod(File("script").c_str(), 0750);
    EXPECT_TRUE(UktPlatform::CopyFile(File("script"), File("copy"), false));
    EXPECT_EQ(Mode(File("copy")), 0750u);
    EXPECT_EQ(Read(File("copy")), "run");
}

TEST_F(UktPlatformFiles, FailIfExistsAndMovesNeverReplaceATarget)
{
    std::ofstream(File("source")) << "new";
    std::ofstream(File("target")) << "old";
    // The last argument true forbids replacing the target; the same call with false below
    // overwrites it.
    EXPECT_FALSE(UktPlatform::CopyFile(File("source"), File("target"), true));
    EXPECT_EQ(UktPlatform::GetLastError(), UktPlatform::ErrorExists);
    EXPECT_FALSE(UktPlatform::MoveFile(File("source"), File("target")));
    EXPECT_EQ(UktPlatform::GetLastError(), UktPlatform::ErrorExists);
    EXPECT_EQ(Read(File("target")), "old");
    EXPECT_EQ(Entries(), 2);  // no temporary left behind

    EXPECT_TRUE(UktPlatform::CopyFile(File("source"), File("target"), false));
    EXPECT_EQ(Read(File("target")), "new");
    EXPECT_TRUE(UktPlatform::MoveFile(File("source"), File("moved")));
    EXPECT_FALSE(UktPlatform::CopyFile(File("missing"), File("other"), true));
    EXPECT_EQ(UktPlatform::GetLastError(), UktPlatform::ErrorNoEntry);
}

}  // namespace
