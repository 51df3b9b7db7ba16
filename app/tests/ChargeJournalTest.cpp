// The file of what the database owes: read back exactly as written, a damaged one put aside with the
// reason and never taken, and a write that dies halfway leaves the previous file whole.

#include "app/ChargeJournal.h"
#include "framework/core/SysUtils.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

class ChargeJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        Folder = fs::temp_directory_path() / ("vd-owed-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(Folder);
        File = TChargeJournal::FileNameIn(Folder.string());
    }
    void TearDown() override
    {
        SetFileReplacementProbe(nullptr);
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    // Two kilns: one with a finished run whose charge is open and a run not opened yet (with readings
    // whose every bit counts), one with a run seen while the database could not tell.
    static void Fill(TChargeJournal& journal)
    {
        TOwedRun finished;
        finished.ChargeID = 41;
        finished.EndSeenAt = 46023.7123456789012;
        finished.Pending.push_back({{true, 61.3f, 70.0f, -0.1f}, 46023.60000000001});
        finished.Pending.push_back({{true, 1e-30f, 3.4e38f, NAN}, 46023.65});
        TOwedRun running;
        running.StartSeenAt = 46023.72;
        running.Pending.push_back({{true, 80.5f, 90.0f, 55.25f}, 46023.7201157407});
        journal.Of(3)[0].push_back(finished);
        journal.Of(3)[0].push_back(running);
        TOwedRun unknown;
        unknown.StartSeenAt = 46024.1;
        unknown.MayBeOpen = true;
        journal.Of(2147483647)[3].push_back(unknown);
    }

    fs::path Folder;
    AnsiString File;
};

TEST_F(ChargeJournalTest, WhatIsOwedIsReadBackToTheLastBitAndTheFileGoesOnceNothingIsOwed)
{
    TChargeJournal journal;
    journal.Open(File);
    EXPECT_TRUE(journal.Problem().empty());
    EXPECT_EQ(journal.Save(), 0);
    EXPECT_FALSE(fs::exists(File)) << "a file while nothing is owed";

    Fill(journal);
    ASSERT_EQ(journal.Save(), 0);
    const std::string written = Read(File);
    EXPECT_EQ(written.rfind("VAPORDECK-OWED 1\n", 0), 0u) << written;
    EXPECT_EQ(fs::status(File).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "what the database owes is as private as the database";

    // The next start of the program.
    TChargeJournal next;
    next.Open(File);
    EXPECT_TRUE(next.Problem().empty()) << next.Problem();
    ASSERT_TRUE(next.Owes(3));
    ASSERT_TRUE(next.Owes(2147483647));
    EXPECT_FALSE(next.Owes(1));
    const TOwedChamber& chamber = next.Of(3)[0];
    ASSERT_EQ(chamber.size(), 2u);
    EXPECT_EQ(chamber[0].ChargeID, 41);
    EXPECT_EQ(chamber[0].StartSeenAt, 0);
    EXPECT_EQ(chamber[0].EndSeenAt, 46023.7123456789012);
    ASSERT_EQ(chamber[0].Pending.size(), 2u);
    EXPECT_EQ(chamber[0].Pending[0].MeasuredAt, 46023.60000000001);
    EXPECT_EQ(chamber[0].Pending[0].Reading.AirTemperature, 61.3f);
    EXPECT_EQ(chamber[0].Pending[0].Reading.WoodTemperature, -0.1f);
    EXPECT_EQ(chamber[0].Pending[1].Reading.AirTemperature, 1e-30f);
    EXPECT_EQ(chamber[0].Pending[1].Reading.SetPoint, 3.4e38f);
    EXPECT_TRUE(std::isnan(chamber[0].Pending[1].Reading.WoodTemperature));
    EXPECT_EQ(chamber[1].StartSeenAt, 46023.72);
    EXPECT_EQ(chamber[1].EndSeenAt, 0);
    EXPECT_EQ(chamber[1].Pending[0].MeasuredAt, 46023.7201157407);
    for (const TOwedRun& run : chamber)
        EXPECT_TRUE(run.Restored) << "what was read back is checked against the database before it is written";
    EXPECT_TRUE(next.Of(2147483647)[3].front().MayBeOpen);
    EXPECT_EQ(next.Save(), 0);
    EXPECT_EQ(Read(File), written) << "nothing changed, yet the file was written otherwise";

    // Kiln 3's records stored: those of a kiln no window records (deleted from the table, or made
    // inactive) stay, under its own id. Then all of it stored: the file goes.
    for (TOwedChamber& owed : next.Of(3))
        owed.clear();
    EXPECT_EQ(next.Save(), 0);
    TChargeJournal kept;
    kept.Open(File);
    EXPECT_FALSE(kept.Owes(3));
    EXPECT_EQ(kept.Of(2147483647)[3].size(), 1u);
    next.Of(2147483647)[3].clear();
    EXPECT_EQ(next.Save(), 0);
    EXPECT_FALSE(fs::exists(File));
}

TEST_F(ChargeJournalTest, ADamagedOrForeignFileIsPutAsideWithItsReasonAndTheProgramOwesNothingFromIt)
{
    TChargeJournal sound;
    Fill(sound);
    const std::string good = TChargeJournal::Format({{3, sound.Of(3)}});
    const std::string run = "run 3 1 0 46023.5 0 0\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"no closing line", good.substr(0, good.rfind("end\n"))},
        {"another kind of file", "[Connection]\nTcpPort=4001\n"},
        {"a newer version", "VAPORDECK-OWED 2\n" + run + "end\n"},
        {"text after the end", good + "m 46023.5 1 2 3\n"},
        {"chamber 5", "VAPORDECK-OWED 1\nrun 3 5 0 46023.5 0 0\nend\n"},
        {"kiln 0", "VAPORDECK-OWED 1\nrun 0 1 0 46023.5 0 0\nend\n"},
        {"a moment out of range", "VAPORDECK-OWED 1\nrun 3 1 0 1e300 0 0\nend\n"},
        {"a measurement before a run", "VAPORDECK-OWED 1\nm 46023.5 1 2 3\n" + run + "end\n"},
        {"two runs that both go on", "VAPORDECK-OWED 1\n" + run + run + "end\n"},
        {"a number with trailing text", "VAPORDECK-OWED 1\nrun 3 1 0x10 46023.5 0 0\nend\n"},
        {"binary", std::string("VAPORDECK-OWED 1\n\0\xff\xfe run", 24) + "\nend\n"},
        {"longer than a journal can be", "VAPORDECK-OWED 1\n" + std::string(TChargeJournal::MaxFileBytes, '#')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(File, c.bytes);
        TChargeJournal journal;
        journal.Open(File);
        EXPECT_FALSE(journal.Problem().empty());
        EXPECT_FALSE(journal.Owes(3));
        EXPECT_FALSE(fs::exists(File));
        ASSERT_EQ(journal.SetAside(), File + ".damaged");
        EXPECT_EQ(Read(journal.SetAside().c_str()), c.bytes) << "the damaged file was changed";

        // A second damaged file does not take the first one's place; the journal works on.
        Write(File, c.bytes);
        TChargeJournal again;
        again.Open(File);
        EXPECT_EQ(again.SetAside(), File + ".damaged-2");
        EXPECT_EQ(Read(File + ".damaged"), c.bytes);
        Fill(again);
        EXPECT_EQ(again.Save(), 0);
        TChargeJournal read;
        read.Open(File);
        EXPECT_TRUE(read.Problem().empty()) << read.Problem();
        EXPECT_TRUE(read.Owes(3));
        fs::remove(File);
        fs::remove(File + ".damaged");
        fs::remove(File + ".damaged-2");
    }

    // A chamber at the limits is sound; one beyond is not.
    std::string full = "VAPORDECK-OWED 1\n";
    for (size_t i = 1; i < TChargeJournal::MaxOwedRuns; ++i)
        full += "run 3 1 0 46023.5 46023.6 0\n";
    full += run;
    for (size_t i = 0; i < TChargeJournal::MaxPendingMeasurements; ++i)
        full += "m 46023.5 1 2 3\n";
    for (const bool beyond : {false, true}) {
        SCOPED_TRACE(beyond);
        Write(File, full + (beyond ? "m 46023.5 1 2 3\n" : "") + "end\n");
        TChargeJournal journal;
        journal.Open(File);
        EXPECT_EQ(journal.Problem().empty(), !beyond) << journal.Problem();
        EXPECT_EQ(journal.Owes(3), !beyond);
    }
}

// The write dies halfway (the process is killed, the disk fills): part of the text is in the
// temporary, and the rest cannot be written.
void DieHalfway(const AnsiString& temporary, int fd)
{
    (void)!::write(fd, "VAPORDECK-OWED 1\nrun 3", 22);
    const int readOnly = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    ::dup2(readOnly, fd);
    ::close(readOnly);
}

TEST_F(ChargeJournalTest, AWriteThatDiesHalfwayLeavesThePreviousFileWholeAndIsDoneAtTheNextSave)
{
    TChargeJournal journal;
    journal.Open(File);
    Fill(journal);
    ASSERT_EQ(journal.Save(), 0);
    const std::string before = Read(File);

    journal.Of(3)[0].back().Pending.push_back({{true, 81, 90, 56}, 46023.73});
    SetFileReplacementProbe(DieHalfway);
    EXPECT_NE(journal.Save(), 0);
    SetFileReplacementProbe(nullptr);
    EXPECT_EQ(Read(File), before);
    TChargeJournal afterCrash;
    afterCrash.Open(File);
    EXPECT_TRUE(afterCrash.Problem().empty()) << afterCrash.Problem();
    EXPECT_EQ(afterCrash.Of(3)[0].back().Pending.size(), 1u);

    // The program went on: its next save writes what the failed one could not.
    EXPECT_EQ(journal.Save(), 0);
    TChargeJournal later;
    later.Open(File);
    EXPECT_EQ(later.Of(3)[0].back().Pending.size(), 2u);
}

} // namespace
