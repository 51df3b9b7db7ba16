// Hostile inputs and interrupted saves: limits tested while a file is read, a vast empty grid saved
// without visiting its empty cells, an allocation failure reported as the loader's error, and every
// writer killed at random moments, which must leave the old file or the whole new one.
#include "grid/exchange/tests/ExchangeTestSupport.h"

#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <new>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A line of more fields than a grid has columns, and after them a quote never closed: the reader must
// stop at the first field too many, not read the whole line first.
TEST(ExchangeHostile, ACsvLineIsRefusedAtTheFirstFieldBeyondTheColumnLimit)
{
    TScratchFolder folder;
    AnsiString line;
    for (int k = 0; k < (1 << 16) + 10; ++k)
        line += "a,";
    WriteBytes(folder.File("wide.csv"), line + "\"never closed\r\n");
    GridFixture f;
    FillGrid(f.Grid, {{"1", "2"}, {"3", "4"}}, 0, 0);
    const TGridSnapshot before(f.Grid);
    try {
        f.Grid->LoadFromCSV(folder.File("wide.csv"));
        ADD_FAILURE() << "loaded";
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_EQ(e.Message(), "More than 65536 columns in file " + folder.File("wide.csv"));
    }
    EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
}

// 65,536 x 4,096 cells, two of them with text: the writers of the grid's own format visit the cells that
// hold something, not the 268 million empty ones.
TEST(ExchangeHostile, AVastEmptyGridSavesWithoutVisitingItsEmptyCells)
{
    TScratchFolder folder;
    GridFixture f;
    f.Grid->SetColCount(1 << 16);
    f.Grid->SetRowCount(1 << 12);
    f.Grid->SetCells(5, 7, "x");
    f.Grid->SetCells(60000, 4000, "y");
    f.Grid->SaveToFile(folder.File("vast.txt"));
    const AnsiString bytes = ReadBytes(folder.File("vast.txt"));
    EXPECT_TRUE(bytes.starts_with("65536,4096\r\ncw 0,64\r\n"));
    EXPECT_TRUE(bytes.ends_with("cw 65535,64\r\n5,7,x\r\n60000,4000,y\r\n"));

    TStringStream stream;
    f.Grid->SaveToStream(&stream);
    EXPECT_TRUE(stream.GetDataString().ends_with("cw 65535,64\r\n5,7,x\r\n60000,4000,y\r\n"));
    // (The grid's destruction frees records over its whole area: made small first, it ends quickly.)
    f.Grid->SetRowCount(1);
    f.Grid->SetColCount(1);
}

// Memory that runs out while a file loads, once the load has begun to change the grid, reaches the
// caller as that loader's own error and leaves the grid as it was: its counts, widths and every cell,
// those the load had written and those a smaller grid had dropped.
TEST(ExchangeHostile, RunningOutOfMemoryIsTheLoadersErrorAndLeavesTheGrid)
{
    TScratchFolder folder;
    const AnsiString name = folder.File("in");
    GridFixture source;
    FillGrid(source.Grid, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}}, 0, 0);
    struct Loader {
        const char* what;
        std::function<void(TVedIvuzedOvuv*)> save;
        std::function<void(TVedIvuzedOvuv*)> load;
        AnsiString source;
    };
    const std::vector<Loader> loaders = {
        {"native file", [&](TVedIvuzedOvuv* g) { g->SaveToFile(name); }, [&](TVedIvuzedOvuv* g) { g->LoadFromFile(name); },
         name},
        {"native stream", [&](TVedIvuzedOvuv* g) { g->SaveToFile(name); },
         [&](TVedIvuzedOvuv* g) {
             TStringStream stream(ReadBytes(name));
             g->LoadFromStream(&stream);
         },
         "the stream"},
        {"csv", [&](TVedIvuzedOvuv* g) { g->SaveToCSV(name); }, [&](TVedIvuzedOvuv* g) { g->LoadFromCSV(name); }, name},
        {"fixed width", [&](TVedIvuzedOvuv*) { WriteBytes(name, "a b c\r\nd e f\r\ng h i\r\n"); },
         [&](TVedIvuzedOvuv* g) {
             TIntList positions(0, 0);
             for (int p : {1, 3, 5, 6})
                 positions.Add(p);
             g->LoadFromFixed(name, &positions);
         },
         name},
        {"xml", [&](TVedIvuzedOvuv* g) { g->SaveToXML(name, "grid", "row", nullptr); },
         [&](TVedIvuzedOvuv* g) { g->LoadFromXML(name, false); }, name},
        {"workbook", [&](TVedIvuzedOvuv* g) { g->SaveToXLS(name, true); }, [&](TVedIvuzedOvuv* g) { g->LoadFromXLS(name); },
         name},
    };
    for (const Loader& loader : loaders) {
        SCOPED_TRACE(loader.what);
        loader.save(source.Grid);
        // Fewer columns and more rows than the file: the load adds columns and drops rows.
        GridFixture f;
        FillGrid(f.Grid, {{"1", "2"}, {"3", "4"}, {"5", "6"}, {"7", "8"}, {"9", "10"}}, 0, 0);
        f.Grid->SetColWidths(1, 91);
        const TGridSnapshot before(f.Grid);
        int loaded = 0;
        f.Grid->OnLoadCell = [&](TObject*, int, int, AnsiString&) {
            if (++loaded > 2)
                throw std::bad_alloc();
        };
        try {
            loader.load(f.Grid);
            ADD_FAILURE() << "loaded";
        } catch (const ZOriDidiDeriv& e) {
            EXPECT_EQ(e.Message(), "Not enough memory to load " + loader.source);
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "the allocation failure passed through";
        }
        EXPECT_GT(loaded, 2);
        EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
        // The grid takes the same file whole once memory is there.
        f.Grid->OnLoadCell = nullptr;
        loader.load(f.Grid);
        EXPECT_EQ(f.Grid->GetCells(2, 2), "i");
    }
}

// The grid's texts for save number n: its number in the first cell, the rest and the size following n.
void FillForSave(TVedIvuzedOvuv* grid, int n)
{
    const int rows = 150 + n % 7 * 20;
    grid->SetColCount(6);
    grid->SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 6; ++c)
            grid->SetCells(c, r, "r" + IntToStr(r) + "c" + IntToStr(c) + "-" + IntToStr(n * 31 + r));
    grid->SetCells(0, 0, "save " + IntToStr(n) + " end");
}

// The number of the save a file holds, or -1.
int SaveNumberIn(const AnsiString& bytes)
{
    const size_t at = bytes.find("save ");
    if (at == AnsiString::npos)
        return -1;
    return StrToIntDef(bytes.substr(at + 5, bytes.find(' ', at + 5) - at - 5), -1);
}

// Each writer saves over and over in a child process that is killed at a random moment. The file is
// then always the old one or a whole new one, and the next save leaves no temporary file behind.
TEST(ExchangeHostile, AWriterKilledAtAnyMomentLeavesTheOldOrAWholeNewFile)
{
    struct Writer {
        const char* what;
        std::function<void(TVedIvuzedOvuv*, const AnsiString&)> save;
    };
    const std::vector<Writer> writers = {
        {"native file", [](TVedIvuzedOvuv* g, const AnsiString& n) { g->SaveToFile(n); }},
        {"csv", [](TVedIvuzedOvuv* g, const AnsiString& n) { g->SaveToCSV(n); }},
        {"fixed width",
         [](TVedIvuzedOvuv* g, const AnsiString& n) {
             TIntList widths(0, 0);
             g->SaveToFixed(n, &widths);
         }},
        {"ascii", [](TVedIvuzedOvuv* g, const AnsiString& n) { g->SaveToASCII(n); }},
        {"html", [](TVedIvuzedOvuv* g, const AnsiString& n) { g->SaveToHTML(n); }},
        {"xml", [](TVedIvuzedOvuv* g, const AnsiString& n) { g->SaveToXML(n, "grid", "row", nullptr); }},
        {"binary", [](TVedIvuzedOvuv* g, const AnsiString& n) { g->SaveToBinFile(n); }},
    };
    std::mt19937 random(20261213);
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        TScratchFolder folder;
        TScratchFolder scratch;
        const AnsiString target = folder.File("grid.out");
        GridFixture f;
        const auto expected = [&](int n) {
            FillForSave(f.Grid, n);
            writer.save(f.Grid, scratch.File("expected"));
            return ReadBytes(scratch.File("expected"));
        };
        FillForSave(f.Grid, 0);
        writer.save(f.Grid, target);
        int previous = 0;
        for (int kill = 0; kill < 8; ++kill) {
            int ticks[2];
            ASSERT_EQ(::pipe(ticks), 0);
            const int first = (kill + 1) * 1000;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(ticks[0]);
                for (int n = first;; ++n) {
                    const char tick = 1;
                    if (::write(ticks[1], &tick, 1) != 1)
                        ::_exit(1);
                    FillForSave(f.Grid, n);
                    writer.save(f.Grid, target);
                }
            }
            ::close(ticks[1]);
            // Let the child begin a few saves, then kill it a random time into the last.
            const int started = 1 + static_cast<int>(random() % 3);
            int seen = 0;
            char tick = 0;
            while (seen < started && ::read(ticks[0], &tick, 1) == 1)
                ++seen;
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 20000);
            while (std::chrono::steady_clock::now() < until) {
            }
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ::close(ticks[0]);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the saver failed before it was killed";

            const AnsiString bytes = ReadBytes(target);
            const int found = SaveNumberIn(bytes);
            ASSERT_TRUE(found == previous || (found >= first && found < first + 1000))
                << "kill " << kill << ": neither the old nor a new file (" << found << ")";
            ASSERT_TRUE(bytes == expected(found)) << "kill " << kill << ": save " << found << " is torn";
            previous = found;
        }
        // The next save clears what the killed ones left.
        FillForSave(f.Grid, 1);
        writer.save(f.Grid, target);
        EXPECT_EQ(SaveNumberIn(ReadBytes(target)), 1);
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.File("")))
            ++entries;
        EXPECT_EQ(entries, 1u);
    }
}

}  // namespace
