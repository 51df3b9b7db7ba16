// The gallery program on a virtual X screen, used with the real pointer and keyboard and closed as a
// person would close it: every page opened from the pages menu and clicked, a combo box used, the
// program closed. It must end cleanly (exit code 0, nothing reported by the sanitizers).
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Gdi.h"
#include "framework/testing/RealInput.h"
#include "tools/gallery/GalleryForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>

namespace {

// The first combo box that shows (it and all its parents visible).
TComboBox* FirstCombo(TWinControl* parent)
{
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* each = parent->GetControl(i);
        if (!each->GetVisible())
            continue;
        if (auto* combo = dynamic_cast<TComboBox*>(each))
            return combo;
        if (auto* inner = dynamic_cast<TWinControl*>(each))
            if (TComboBox* found = FirstCombo(inner))
                return found;
    }
    return nullptr;
}

std::optional<TScreenWindow> WindowTitled(TRealInput& input, const AnsiString& title)
{
    for (const TScreenWindow& each : input.Windows())
        if (each.Title == title)
            return each;
    return std::nullopt;
}

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

}  // namespace

TEST(GalleryOnScreen, EveryPageUsedThenClosedEndsCleanly)
{
    if (!TVirtualScreen::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    // The same gallery built here (headless) tells where its menu entries and controls lie: the
    // program lays them out with the same fonts and rules.
    auto layout = std::make_unique<TGalleryForm>(nullptr);
    layout->Show();
    layout->CreatePages();

    TVirtualScreen screen;
    TChildProgram gallery(GALLERY_EXE, {}, {{"DISPLAY", screen.Display()}, {"QT_QPA_PLATFORM", "xcb"}});
    TRealInput input(screen.Display());
    std::optional<TScreenWindow> main;
    ASSERT_TRUE(WaitUntil([&] { return (main = WindowTitled(input, layout->GetCaption())).has_value(); }, 60000))
        << "the gallery's window did not appear";

    const TRect pagesItem = layout->GetMenuBarItemRect(layout->PagesMenu);
    ASSERT_GT(pagesItem.Width(), 0);
    const TPoint pagesMenu{main->Bounds.Left + Centre(pagesItem).X, main->Bounds.Top + Centre(pagesItem).Y};
    // The pages menu drops from the bottom left corner of its item; a point just inside that corner is the
    // menu's, never a hint's (a hint shows below the pointer, at the item's centre).
    const TPoint insideMenu{main->Bounds.Left + pagesItem.Left + 4, main->Bounds.Top + pagesItem.Bottom + 4};
    for (std::size_t i = 0; i < layout->Pages.size(); ++i) {
        TGalleryPage* page = layout->Pages[i];
        SCOPED_TRACE(page->GetName());
        std::set<unsigned long> windowsBeforeMenu;
        for (const TScreenWindow& each : input.Windows())
            windowsBeforeMenu.insert(each.Id);
        input.Click(pagesMenu);
        // The keys go to the menu only once it is open. Another window that maps meanwhile (a hint of the
        // page closed last, late on a loaded machine) is not the menu, and keys sent then would be lost.
        const auto menuOpen = [&] {
            for (const TScreenWindow& each : input.Windows())
                if (!windowsBeforeMenu.count(each.Id) && PtInRect(each.Bounds, insideMenu))
                    return true;
            return false;
        };
        ASSERT_TRUE(WaitUntil(menuOpen, 20000)) << "the menu did not open";
        // The open menu takes the keyboard: step down to the page's entry and choose it.
        for (std::size_t step = 0; step <= i; ++step)
            input.Key(VK_DOWN);
        input.Key(VK_RETURN);
        std::optional<TScreenWindow> shown;
        ASSERT_TRUE(WaitUntil([&] { return (shown = WindowTitled(input, page->GetCaption())).has_value(); }, 20000))
            << "the page did not open";
        input.Click(Centre(shown->Bounds));
        if (TComboBox* combo = FirstCombo(page)) {
            // Open the combo box with a click and pick its second item with another.
            page->Show();
            const TPoint origin = combo->ClientToScreen({0, 0}), pageOrigin = page->ClientToScreen({0, 0});
            const TPoint at{shown->Bounds.Left + origin.X - pageOrigin.X, shown->Bounds.Top + origin.Y - pageOrigin.Y};
            const std::size_t windows = input.Windows().size();
            input.Click({at.X + combo->GetWidth() - 8, at.Y + combo->GetHeight() / 2});
            const int h = combo->GetItemHeight();
            ASSERT_TRUE(WaitUntil([&] { return input.Windows().size() > windows; })) << "the list did not open";
            input.Click({at.X + 20, at.Y + combo->GetHeight() + 1 + h + h / 2});
            ASSERT_TRUE(WaitUntil([&] { return input.Windows().size() == windows; })) << "the pick left the list open";
        }
        input.RequestClose(shown->Id);
        ASSERT_TRUE(WaitUntil([&] { return !WindowTitled(input, page->GetCaption()); }, 20000))
            << "the page did not close";
    }
    input.RequestClose(main->Id);
    int exitCode = -1;
    ASSERT_TRUE(gallery.WaitForExit(60000, exitCode)) << "the gallery did not end";
    EXPECT_EQ(exitCode, 0);
}
