// The program's start-up settings as it reads them from the settings store: the main key (database
// folder, language, the main window's placement), the link settings, and each kiln's chart range and
// window place. Whatever a value holds (another type, another size, any number), the start must go on:
// no exception, every window placed on the area, and a second read gives what the first one used.
#include "fuzz/FuzzTarget.h"

#include "app/AppState.h"
#include "app/ChamberSettings.h"
#include "app/Main.h"
#include "app/MainLink.h"
#include "bus/LinkSettings.h"
#include "framework/core/SysUtils.h"
#include "framework/system/Registry.h"

#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

const TRect Area{0, 0, 1280, 1024};
constexpr int ChamberWidth = 500;
constexpr int ChamberHeight = 400;

void ExpectOnArea(const TRect& window)
{
    if (window.Left < Area.Left || window.Top < Area.Top || window.Right > Area.Right ||
        window.Bottom > Area.Bottom || window.Right < window.Left || window.Bottom < window.Top)
        __builtin_trap();
}

auto LinkValues()
{
    return std::make_tuple(ConnectionType.load(), CommPort, TcpIpAddress, TcpPort, BaudRate, TimeOutCom.load(),
                           TimeOutTCP.load(), LinkBaudRate(), GatewayHandshakeLine());
}

auto ChamberValues(const TChamberSettings& settings)
{
    return std::make_tuple(settings.Minimum, settings.Maksimum, settings.WindowState, settings.WindowLeft,
                           settings.WindowTop);
}

}  // namespace

VD_FUZZ_TARGET(startup_settings)
{
    static const bool quiet = [] {
        setenv("XDG_CONFIG_HOME", FuzzScratchFolder().c_str(), 1);
        setenv("HOME", FuzzScratchFolder().c_str(), 1);
        SetRegistryDiagnosticHandler([](const AnsiString&) {});
        return true;
    }();
    (void)quiet;
    const AnsiString name = RegistryFileName();
    ForceDirectories(ExtractFileDir(name));
    WriteFuzzFile(name, data, size);
    const AnsiString key = SettingsKey();
    try {
        ReadDatabaseFolderSetting(key);
        const AnsiString folder = DatabaseFolder;
        ReadLanguageSetting(key);
        const AnsiString language = LanguageName;
        const TMainPlacement placement = ReadMainPlacement(key);
        ExpectOnArea(MainWindowBounds(placement, Area));
        ReadLinkSettings(key);
        const auto link = LinkValues();

        // Every sub-key but the link's is a kiln's, as the chamber windows name them.
        std::vector<AnsiString> kilns;
        {
            TRegistry registry;
            if (registry.OpenKeyReadOnly(key))
                for (const AnsiString& kiln : registry.GetKeyNames())
                    if (!SameText(kiln, "Connection") && kilns.size() < 16)
                        kilns.push_back(kiln);
        }
        std::vector<TChamberSettings> chambers;
        for (size_t slot = 0; slot < kilns.size(); ++slot) {
            const TPoint first = FirstChamberPlace(int(slot), Area, ChamberWidth);
            chambers.push_back(ReadChamberSettings(key + kilns[slot] + "\\", first));
            const TChamberSettings& settings = chambers.back();
            ExpectOnArea(KeepOnArea(settings.WindowLeft, settings.WindowTop, ChamberWidth, ChamberHeight, Area));
        }

        // What the first start wrote back is what it used: the second start reads the same.
        ReadDatabaseFolderSetting(key);
        ReadLanguageSetting(key);
        const TMainPlacement again = ReadMainPlacement(key);
        ReadLinkSettings(key);
        if (DatabaseFolder != folder || LanguageName != language || again.WindowState != placement.WindowState ||
            again.Left != placement.Left || again.Top != placement.Top || again.Height != placement.Height ||
            again.Width != placement.Width || LinkValues() != link)
            __builtin_trap();
        for (size_t slot = 0; slot < kilns.size(); ++slot)
            if (ChamberValues(ReadChamberSettings(key + kilns[slot] + "\\")) != ChamberValues(chambers[slot]))
                __builtin_trap();
    } catch (const std::exception&) {
        // Any failure here would end the program's start.
        __builtin_trap();
    }
    // The copies of damaged files are the store's to keep, not the fuzzer's.
    for (int number = 1; number < 1000; ++number)
        if (!DeleteFile(name + ".bad" + (number == 1 ? AnsiString() : "-" + IntToStr(number))))
            break;
    return 0;
}
