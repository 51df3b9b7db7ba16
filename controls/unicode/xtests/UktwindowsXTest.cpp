// The folder chooser behind the kit's browse-for-folder call, on the screen: a folder name typed on the real
// keyboard and Enter choose it.
#include "controls/unicode/Uktwindows.h"
#include "framework/controls/Messages.h"
#include "framework/core/TextCodec.h"
#include "framework/system/Timers.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

TEST(UktFolderChooserOnScreen, ATypedFolderNameAndEnterChooseTheFolder)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("ukt-chooser-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(root / "archive");
    const AnsiString title = "Folder for the reports";

    // The chooser is modal: the keys are typed once its window is on the screen.
    TRealInput input;
    TTimer typist(nullptr);
    typist.SetInterval(50);
    bool typed = false;
    typist.OnTimer = [&](TObject*) {
        for (const TScreenWindow& window : input.Windows()) {
            if (window.Title != title || input.FocusedWindow() != window.Id)
                continue;
            typist.SetEnabled(false);
            for (char c : AnsiString("ARCHIVE"))
                input.Key(static_cast<Word>(c));
            input.Key(VK_RETURN);
            typed = true;
            return;
        }
    };
    typist.SetEnabled(true);

    void* rootList = Ukt_ILCreateFromPathW(Utf8ToWide(root.string()).c_str());
    WideChar display[MAX_PATH] = {};
    const WideString wideTitle = Utf8ToWide(title);
    BROWSEINFOW info;
    info.pidlRoot = rootList;
    info.pszDisplayName = display;
    info.lpszTitle = wideTitle.c_str();
    void* chosen = Ukt_SHBrowseForFolderW(&info);
    EXPECT_TRUE(typed);
    ASSERT_NE(chosen, nullptr);
    WideChar path[MAX_PATH] = {};
    EXPECT_TRUE(Ukt_SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(WideToUtf8(path), (root / "archive").string());
    EXPECT_EQ(WideString(display), u"archive");
    Ukt_ILFree(chosen);
    Ukt_ILFree(rootList);
    std::filesystem::remove_all(root);
}
