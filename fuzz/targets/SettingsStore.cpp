// The settings store file: the input is registry.reg; every key is read, and a change written back
// must leave every value that was read as it was.
#include "fuzz/FuzzTarget.h"

#include "framework/core/SysUtils.h"
#include "framework/system/Registry.h"

#include <cstdlib>
#include <map>

namespace {

void ReadAll(TRegistry& reg, const AnsiString& path, std::vector<std::pair<AnsiString, std::vector<Byte>>>& seen,
             int depth)
{
    if (depth > 8 || !reg.OpenKeyReadOnly(path))
        return;
    for (const AnsiString& name : reg.GetValueNames()) {
        const int size = reg.GetDataSize(name);
        std::vector<Byte> bytes(static_cast<std::size_t>(std::max(size, 0)));
        if (reg.GetDataType(name) == rdBinary && size > 0)
            reg.ReadBinaryData(name, bytes.data(), size);
        else if (reg.GetDataType(name) == rdString) {
            const AnsiString text = reg.ReadString(name);
            bytes.assign(text.begin(), text.end());
        }
        seen.push_back({path + "|" + name, bytes});
    }
    for (const AnsiString& child : reg.GetKeyNames())
        ReadAll(reg, path + "\\" + child, seen, depth + 1);
}

}  // namespace

VD_FUZZ_TARGET(settings_store)
{
    static const bool quiet = [] {
        setenv("XDG_CONFIG_HOME", FuzzScratchFolder().c_str(), 1);
        SetRegistryDiagnosticHandler([](const AnsiString&) {});
        return true;
    }();
    (void)quiet;
    const AnsiString name = RegistryFileName();
    ForceDirectories(ExtractFileDir(name));
    WriteFuzzFile(name, data, size);
    std::vector<std::pair<AnsiString, std::vector<Byte>>> before;
    std::vector<std::pair<AnsiString, std::vector<Byte>>> after;
    try {
        TRegistry reg;
        ReadAll(reg, "\\", before, 0);
        reg.CloseKey();
        if (reg.OpenKey("\\Software\\Fuzz", true))
            reg.WriteInteger("Written", 1);
        TRegistry again;
        ReadAll(again, "\\", after, 0);
    } catch (const Exception&) {
        return 0;
    }
    // The copies of damaged files are the store's to keep, not the fuzzer's.
    for (int number = 1; number < 1000; ++number)
        if (!DeleteFile(name + ".bad" + (number == 1 ? AnsiString() : "-" + IntToStr(number))))
            break;
    // What was read before the write reads the same after it.
    const std::map<AnsiString, std::vector<Byte>> written(after.begin(), after.end());
    for (const auto& value : before) {
        const auto found = written.find(value.first);
        const bool same = found != written.end() && found->second == value.second;
        if (!same && value.first.rfind("\\Software\\Fuzz|Written", 0) != 0)
            __builtin_trap();
    }
    return 0;
}
