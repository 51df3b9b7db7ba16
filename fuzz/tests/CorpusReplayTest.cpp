// Every input kept under fuzz/corpus/<target>/ (each one crashed a reader once) is fed again to the
// same entry function, built here with the project's compiler and sanitizers.
#include "fuzz/FuzzTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path CorpusRoot = fs::path(VD_SOURCE_DIR) / "fuzz" / "corpus";

TEST(FuzzCorpus, EveryCorpusFolderBelongsToATarget)
{
    ASSERT_FALSE(FuzzTargets().empty());
    if (!fs::exists(CorpusRoot))
        return;
    for (const auto& entry : fs::directory_iterator(CorpusRoot))
        EXPECT_TRUE(FuzzTargets().count(entry.path().filename().string()) == 1) << entry.path();
}

TEST(FuzzCorpus, KeptInputsReplayWithoutAFault)
{
    int replayed = 0;
    for (const auto& [name, entry] : FuzzTargets()) {
        const fs::path folder = CorpusRoot / name;
        if (!fs::exists(folder))
            continue;
        for (const auto& file : fs::directory_iterator(folder)) {
            if (!file.is_regular_file() || file.path().filename().string()[0] == '.')
                continue;
            SCOPED_TRACE(file.path().string());
            std::ifstream in(file.path(), std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
            ++replayed;
        }
    }
    RecordProperty("inputs_replayed", replayed);
}

}  // namespace
