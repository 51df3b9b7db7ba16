// Main of every test program: headless Qt with the project's fonts, and a private settings folder so
// no test reads or writes the developer's own settings.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Leaks inside the system libraries Qt loads are not ours; the same list is handed to the programs the
// tests start, through LSAN_OPTIONS.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\n";
}

int main(int argc, char** argv)
{
    // The framework's helper programs (the reader) stand in the build's program folder.
    setenv("VAPORDECK_HELPERS", VD_HELPER_DIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string suppressions = std::string("suppressions=") + VD_SOURCE_DIR + "/scripts/lsan.supp:print_suppressions=0";
    setenv("LSAN_OPTIONS", suppressions.c_str(), 0);
    const std::filesystem::path fontsConf = std::filesystem::path(VD_SOURCE_DIR) / "framework/graphics/fonts.conf";
    if (std::filesystem::exists(fontsConf))
        setenv("FONTCONFIG_FILE", fontsConf.c_str(), 1);

    QTemporaryDir configHome;
    setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    // The same event loop as the program runs (see StartToolkitApplication).
    setenv("QT_NO_GLIB", "1", 0);

    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
