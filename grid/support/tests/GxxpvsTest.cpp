// The visual-styles binding on a platform without the library, and with a double of it.
#include "grid/support/Gxxpvs.h"

#include "grid/support/tests/ThemeDouble.h"

#include <gtest/gtest.h>

// Checks the function pointers that bind the grid to the visual-styles library, in two states.
// With no library, the loaded and active queries answer false and the pointers are null; while a
// double is alive, styles count as active, and its destruction brings the null state back. The
// pointers are state shared by both tests, so a double that outlived its block would break the
// null checks of the other test.
TEST(VisualStylesBinding, NothingIsBoundWithoutTheLibrary)
{
    EXPECT_FALSE(ThemeLibraryLoaded());
    EXPECT_FALSE(ThemesActive());
    // Function pointers do not convert to const void* implicitly; the casts let entries of
    // different signatures share one array and one loop.
    const void* pointers[] = {
        reinterpret_cast<const void*>(OpenThemeData), reinterpret_cast<const void*>(CloseThemeData),
        reinterpret_cast<const void*>(DrawThemeBackground), reinterpret_cast<const void*>(DrawThemeBackgroundEx),
        reinterpret_cast<const void*>(DrawThemeText), reinterpret_cast<const void*>(GetThemeBackgroundContentRect),
        reinterpret_cast<const void*>(GetThemeBackgroundExtent), reinterpret_cast<const void*>(GetThemeTextExtent),
        reinterpret_cast<const void*>(GetThemeTextMetrics), reinterpret_cast<const void*>(GetThemeBackgroundRegion),
        reinterpret_cast<const void*>(HitTestThemeBackground), reinterpret_cast<const void*>(DrawThemeEdge),
        reinterpret_cast<const void*>(DrawThemeIcon), reinterpret_cast<const void*>(IsThemePartDefined),
        reinterpret_cast<const void*>(IsThemeBackGroundPartiallyTransparent),
        reinterpret_cast<const void*>(GetThemeColor), reinterpret_cast<const void*>(GetThemeMetric),
        reinterpret_cast<const void*>(GetThemeString), reinterpret_cast<const void*>(GetThemeBool),
        reinterpret_cast<const void*>(GetThemeInt), reinterpret_cast<const void*>(GetThemeEnumValue),
        reinterpret_cast<const void*>(GetThemePosition), reinterpret_cast<const void*>(GetThemeFont),
        reinterpret_cast<const void*>(GetThemeRect), reinterpret_cast<const void*>(GetThemeMargins),
        reinterpret_cast<const void*>(GetThemeIntList), reinterpret_cast<const void*>(SetWindowTheme),
        reinterpret_cast<const void*>(GetThemeFilename), reinterpret_cast<const void*>(GetThemeSysColor),
        reinterpret_cast<const void*>(GetThemeSysColorBrush), reinterpret_cast<const void*>(GetThemeSysBool),
        reinterpret_cast<const void*>(GetThemeSysSize), reinterpret_cast<const void*>(GetThemeSysFont),
        reinterpret_cast<const void*>(GetThemeSysString), reinterpret_cast<const void*>(GetThemeSysInt),
        reinterpret_cast<const void*>(IsThemeActive), reinterpret_cast<const void*>(IsAppThemed),
        reinterpret_cast<const void*>(GetWindowTheme), reinterpret_cast<const void*>(EnableThemeDialogTexture),
        reinterpret_cast<const void*>(IsThemeDialogTextureEnabled), reinterpret_cast<const void*>(GetThemeAppProperties),
        reinterpret_cast<const void*>(SetThemeAppProperties), reinterpret_cast<const void*>(GetCurrentThemeName),
        reinterpret_cast<const void*>(GetThemeDocumentationProperty),
        reinterpret_cast<const void*>(DrawThemeParentBackground), reinterpret_cast<const void*>(EnableTheming),
    };
    // An entry dropped from the array fails here instead of going unchecked. Adding one needs a
    // higher number too.
    EXPECT_EQ(std::size(pointers), 46u);
    for (const void* pointer : pointers)
        EXPECT_EQ(pointer, nullptr);
}

TEST(VisualStylesBinding, ADoubleOfTheLibraryMakesStylesActiveForItsLifetime)
{
    {
        // The inner block ends the double's life before the last two checks, which depend on its
        // destructor having undone the binding.
        TThemeDouble theme;
        EXPECT_TRUE(ThemesActive());
        // Active styles do not imply that each function is bound: this pointer stays null while
        // the double lives, so a caller has to test the pointer as well.
        EXPECT_EQ(DrawThemeBackgroundEx, nullptr);
    }
    EXPECT_FALSE(ThemesActive());
    EXPECT_EQ(OpenThemeData, nullptr);
}
