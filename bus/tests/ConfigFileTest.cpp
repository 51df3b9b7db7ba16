// Controller configuration files: saved and loaded back, edited by hand, and files that do not fit.

#include "BusTestSupport.h"

#include "bus/Kv11.h"
#include "bus/Kv14.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace bustest;

namespace {

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFolder = std::filesystem::temp_directory_path() /
                  ("vd-bus-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(FFolder);
        FFrame = std::make_unique<TKV14>(nullptr, 0, 5, 4);
        // Online with every row read from a controller.
        TKvSimulator sim;
        sim.AddDevice(5, TKvModel::KV14);
        sim.SetRawValue(5, "PP", "5");
        sim.SetRawValue(5, "1SO", "60");
        while (FFrame->FState != dsOnline || !FFrame->FPendingReads.empty()) {
            ServeQueue(sim);
            FFrame->ProcessTick();
        }
        FFrame->FRawValues[56] = "NA";   // "1WE": this controller lacks it
    }
    void TearDown() override
    {
        FFrame.reset();
        ResetBus();
        std::filesystem::remove_all(FFolder);
    }

    AnsiString File(const char* name) const { return (FFolder / name).string(); }

    static AnsiString Read(const AnsiString& fileName)
    {
        std::ifstream file(fileName, std::ios::binary);
        return AnsiString((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    static void Write(const AnsiString& fileName, const AnsiString& content)
    {
        std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
        file << content;
    }

    // The saved file with line `row` replaced.
    AnsiString Edited(const AnsiString& saved, int row, const AnsiString& text) const
    {
        AnsiString result;
        std::size_t start = 0;
        for (int i = 0; start < saved.size(); ++i) {
            std::size_t end = saved.find("\r\n", start);
            result += (i == row ? text : saved.substr(start, end - start)) + "\r\n";
            start = end + 2;
        }
        return result;
    }

    std::filesystem::path FFolder;
    std::unique_ptr<TKV14> FFrame;
};

} // namespace

TEST_F(ConfigFileTest, SavedFileLoadedBackChangesNothing)
{
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    AnsiString saved = Read(name);
    EXPECT_EQ(saved.substr(0, 14), ">1084\r\n>0000\r\n");
    std::size_t lines = 0;
    for (std::size_t at = saved.find("\r\n"); at != AnsiString::npos; at = saved.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 104u);
    EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");

    std::size_t queued = RequestQueue.size();
    EXPECT_EQ(FFrame->LoadConfiguration(name), 0);
    EXPECT_EQ(RequestQueue.size(), queued);
    EXPECT_TRUE(FFrame->FPendingWrites.empty());
}

TEST_F(ConfigFileTest, OneEditedLineWritesOnceToTheGroupAsTyped)
{
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    Write(name, Edited(Read(name), 11, "12.0"));   // "PP"
    EXPECT_EQ(FFrame->LoadConfiguration(name), 1);
    ASSERT_EQ(FFrame->FPendingWrites.size(), 1u);
    EXPECT_EQ(FFrame->FPendingWrites.front().Tag, 11);
    EXPECT_EQ(Hex(RequestQueue.front().Bytes), Hex(Bytes({0x04, '0', '0', '~', '~', 0x02, 'P', 'P', '1', '2', '.', '0', 0x03,
                                                          'P' ^ 'P' ^ '1' ^ '2' ^ '.' ^ '0' ^ 0x03})));
}

TEST_F(ConfigFileTest, FileThatDoesNotFitQueuesNothing)
{
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    AnsiString saved = Read(name);
    struct Case {
        const char* what;
        AnsiString content;
    } cases[] = {
        {"not a number on a writable row", Edited(Edited(saved, 11, "12"), 44, "abc")},
        {"out of the row's range", Edited(Edited(saved, 11, "12"), 52, "10.0")},
        {"saved from another model", Edited(Edited(saved, 11, "12"), 0, ">1143")},
        {"too short", saved.substr(0, saved.find("\r\n", 200))},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(name, c.content);
        std::size_t queued = RequestQueue.size();
        EXPECT_THROW(FFrame->LoadConfiguration(name), EConvertError);
        EXPECT_EQ(RequestQueue.size(), queued);
        EXPECT_TRUE(FFrame->FPendingWrites.empty());
    }
    EXPECT_THROW(FFrame->LoadConfiguration(File("missing.cfg")), EFOpenError);
}

TEST_F(ConfigFileTest, MissingParametersAndExtraLinesAreLeftAlone)
{
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    AnsiString saved = Read(name);
    EXPECT_NE(saved.find("\r\nNA\r\n"), AnsiString::npos);
    Write(name, Edited(saved, 44, "") + "extra\r\nlines\r\n");
    EXPECT_EQ(FFrame->LoadConfiguration(name), 0);
}

TEST_F(ConfigFileTest, ValueWithLineBreaksStaysOnItsLine)
{
    FFrame->FRawValues[2] = ">05\r\n0";
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    AnsiString saved = Read(name);
    EXPECT_EQ(saved.substr(0, 22), ">1084\r\n>0000\r\n>05??0\r\n");
    EXPECT_EQ(FFrame->LoadConfiguration(name), 0);
}

TEST_F(ConfigFileTest, FailedSaveKeepsTheOldFile)
{
    EXPECT_THROW(FFrame->SaveConfiguration(File("no-such-folder/KV14.cfg")), EFCreateError);
    AnsiString name = File("KV14.cfg");
    Write(name, "old");
    std::filesystem::create_directory(name + ".tmp");   // the save cannot write beside it
    EXPECT_THROW(FFrame->SaveConfiguration(name), EStreamError);
    EXPECT_EQ(Read(name), "old");
}
