// The tray icon with HideTaskBtn when the main window is minimised through the window system (a window
// manager's minimise button, an iconify request), on a double of the notification area (the virtual
// screen has none): the icon goes into the tray and the main window off the screen, also after another
// icon, made first, was freed first.
#include "controls/instruments/Mvsystem.h"
#include "framework/controls/DesktopServices.h"
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TTrayDouble : public TTrayBackend {
public:
    bool Available() const override { return true; }
    void Show(const TIcon&, const WideString&) override { FShown = true; }
    void Hide() override { FShown = false; }
    bool Shown() const override { return FShown; }

private:
    bool FShown = false;
};

} // namespace

TEST(TrayIconOnScreen, MinimisingTheMainWindowThroughTheWindowSystemLeavesOnlyTheIcon)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    SetTrayBackendFactory([] { return std::make_unique<TTrayDouble>(); });
    auto form = std::make_unique<TForm>(nullptr);
    const AnsiString title = "Main window with a tray icon";
    form->SetCaption(title);
    form->SetBounds(80, 80, 300, 200);
    TCustomForm* savedMain = Application->GetMainForm();
    Application->SetMainForm(form.get());
    TIcon icon;
    icon.SetPixels(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    auto* first = new TMvTrayIcon(form.get());
    auto* tray = new TMvTrayIcon(form.get());
    for (TMvTrayIcon* each : {first, tray}) {
        each->SetIcon(&icon);
        each->SetHideTaskBtn(true);
    }
    delete first;
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));

    TRealInput input;
    const unsigned long window = input.WindowTitled(title);
    ASSERT_NE(window, 0u);
    input.Iconify(window);
    EXPECT_TRUE(WaitUntil([&] { return tray->GetInTray(); })) << "the icon did not go into the tray";
    EXPECT_FALSE(form->GetVisible());
    input.Sync();
    Application->ProcessMessages();
    EXPECT_EQ(input.WindowTitled(title), 0u) << "the main window is still on the screen";

    // Restoring is the program's: the window comes back, the icon stays.
    tray->ShowMainForm();
    EXPECT_TRUE(WaitUntil([&] { return input.WindowTitled(title) != 0; })) << "the window did not come back";
    EXPECT_EQ(form->GetWindowState(), wsNormal);
    EXPECT_TRUE(tray->GetInTray());

    delete tray;
    Application->SetMainForm(savedMain);
    SetTrayBackendFactory(nullptr);
}
