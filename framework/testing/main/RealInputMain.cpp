// Main of the test programs that drive real windows: a private virtual X screen (Xvfb) and Qt on it
// through its X11 platform, the project's fonts, a private settings folder. Without Xvfb the tests run
// on the headless platform and skip themselves (RealScreenPresent() is false).
#include "framework/testing/RealInput.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\nleak:libX11\nleak:libxcb\n";
}

int main(int argc, char** argv)
{
    const std::string suppressions = std::string("suppressions=") + VD_SOURCE_DIR + "/scripts/lsan.supp:print_suppressions=0";
    setenv("LSAN_OPTIONS", suppressions.c_str(), 0);
    const std::filesystem::path fontsConf = std::filesystem::path(VD_SOURCE_DIR) / "framework/graphics/fonts.conf";
    if (std::filesystem::exists(fontsConf))
        setenv("FONTCONFIG_FILE", fontsConf.c_str(), 1);
    QTemporaryDir configHome;
    setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    // The same event loop as the program runs (see StartToolkitApplication).
    setenv("QT_NO_GLIB", "1", 0);
    // The framework's helper programs (the reader) stand in the build's program folder.
    setenv("VAPORDECK_HELPERS", VD_HELPER_DIR, 0);

    // Listing the tests needs no screen.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string(argv[i]) == "--gtest_list_tests";
    std::unique_ptr<TVirtualScreen> screen;
    if (!listing && TVirtualScreen::Available()) {
        try {
            screen = std::make_unique<TVirtualScreen>();
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        setenv("DISPLAY", screen->Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int status = 0;
    {
        QApplication application(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
