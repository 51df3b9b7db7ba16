// A main form minimised and restored through the window system (a window manager's minimise button, an
// iconify request): the form takes the state, and the application's window hooks, OnMinimize and
// OnRestore hear of it once, as they do when the program itself minimises.
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(WindowStateOnScreen, TheWindowSystemsMinimiseAndRestoreReachTheFormAndTheApplication)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetCaption("Minimised by the window system");
    form->SetBounds(80, 80, 300, 200);
    TCustomForm* savedMain = Application->GetMainForm();
    Application->SetMainForm(form.get());
    std::vector<WPARAM> hooked;
    const int hook = Application->HookMainWindow([&](TMessage& message) {
        if (message.Msg == WM_SIZE)
            hooked.push_back(message.WParam);
        return false;
    });
    int minimized = 0, restored = 0;
    Application->OnMinimize = [&](TObject*) { ++minimized; };
    Application->OnRestore = [&](TObject*) { ++restored; };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));

    TRealInput input;
    const unsigned long window = input.WindowTitled("Minimised by the window system");
    ASSERT_NE(window, 0u);
    input.Iconify(window);
    EXPECT_TRUE(WaitUntil([&] { return minimized > 0; })) << "the form did not hear of its minimising";
    EXPECT_EQ(form->GetWindowState(), wsMinimized);
    input.Deiconify(window);
    EXPECT_TRUE(WaitUntil([&] { return restored > 0; })) << "the form did not hear of its restoring";
    EXPECT_EQ(form->GetWindowState(), wsNormal);
    input.Sync();
    Application->ProcessMessages();

    // The program's own minimise and restore: told once each, though the window system echoes them.
    Application->Minimize();
    ASSERT_TRUE(input.WaitUntilHandled());
    Application->Restore();
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(minimized, 2);
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(hooked, (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_RESTORED, SIZE_MINIMIZED, SIZE_RESTORED}));

    Application->UnhookMainWindow(hook);
    Application->OnMinimize = nullptr;
    Application->OnRestore = nullptr;
    Application->SetMainForm(savedMain);
}
