// Owner-only files: made new with owner access only, never over a file or through a link that is
// already there; the empty-file check.
#include "framework/system/OwnerFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs CreateOwnerOnlyFile and IsEmptyRegularFile against real files and checks the result as well
// as what is on disk afterwards. SetUp makes a fresh folder before a test body runs and keeps its
// path in FFolder; PathOf places bare names inside it, and TearDown removes it with its contents.
// So fixed names such as "new.db" cannot meet leftovers of another test or run.
class OwnerFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so they must end the text, and the
        // buffer must be writable; afterwards pattern holds the real path.
        std::string pattern = (fs::temp_directory_path() / "vd-ownerfiles-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
    }
    void TearDown() override { fs::remove_all(FFolder); }
    AnsiString PathOf(const char* name) const { return (fs::path(FFolder) / name).string(); }
    AnsiString FFolder;
};

}  // namespace

TEST_F(OwnerFilesTest, ANewFileIsTheOwnersAloneAndNothingThereIsTakenOver)
{
    AnsiString reason;
    ASSERT_TRUE(CreateOwnerOnlyFile(PathOf("new.db"), reason)) << reason;
    EXPECT_EQ(fs::status(PathOf("new.db")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::file_size(PathOf("new.db")), 0u);

    { std::ofstream(PathOf("kept.db")) << "precious"; }
    EXPECT_FALSE(CreateOwnerOnlyFile(PathOf("kept.db"), reason));
    EXPECT_EQ(reason, std::strerror(EEXIST));
    // "precious" is 8 bytes, so this size shows that the refused call did not truncate the file.
    EXPECT_EQ(fs::file_size(PathOf("kept.db")), 8u);

    // A link planted at the name is refused, and its target is not made.
    fs::create_symlink(PathOf("elsewhere.db"), PathOf("link.db"));
    EXPECT_FALSE(CreateOwnerOnlyFile(PathOf("link.db"), reason));
    EXPECT_FALSE(fs::exists(PathOf("elsewhere.db")));

    EXPECT_FALSE(CreateOwnerOnlyFile(PathOf("no folder/new.db"), reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));
}

TEST_F(OwnerFilesTest, OnlyARegularFileOfNoBytesIsEmpty)
{
    { std::ofstream(PathOf("empty")); }
    { std::ofstream(PathOf("full")) << "x"; }
    fs::create_symlink(PathOf("empty"), PathOf("link to empty"));
    fs::create_directory(PathOf("folder"));
    struct Case { const char* name; bool empty; } cases[] = {
        {"empty", true}, {"link to empty", true}, {"full", false}, {"folder", false}, {"missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsEmptyRegularFile(PathOf(c.name)), c.empty);
    }
}
