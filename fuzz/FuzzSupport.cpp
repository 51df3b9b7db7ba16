// What every fuzz target shares: the registry of entries, a scratch folder, and in a fuzzer program
// the headless Qt application that the graphics and the panels need.
#include "fuzz/FuzzTarget.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifdef VD_FUZZER_BUILD
#include "framework/controls/Forms.h"
#endif

std::map<std::string, TFuzzEntry>& FuzzTargets()
{
    static std::map<std::string, TFuzzEntry> targets;
    return targets;
}

bool RegisterFuzzTarget(const char* name, TFuzzEntry entry)
{
    FuzzTargets()[name] = entry;
    return true;
}

AnsiString FuzzScratchFolder()
{
    static const AnsiString folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vd-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return AnsiString(pattern);
    }();
    return folder;
}

void WriteFuzzFile(const AnsiString& fileName, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

#ifdef VD_FUZZER_BUILD
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", FuzzScratchFolder().c_str(), 1);
    // The reader program stands in the build's program folder, not beside the fuzz program.
    setenv("VAPORDECK_HELPERS", VD_HELPER_DIR, 0);
    (void)argc;
    (void)argv;
    Application->Initialize();
    return 0;
}
#endif
