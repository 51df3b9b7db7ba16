// The language files the build installs beside the program: each is offered by the language table, and
// Help > Contents in each opens the operator's guide it names, written in its own language.

#include "app/Main.h"
#include "language/Ulanguage.h"

#include "framework/core/SysUtils.h"
#include "framework/system/Desktop.h"
#include "framework/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

namespace fs = std::filesystem;

TEST(ShippedLanguages, EachInstalledLanguageIsOfferedAndOpensItsOwnGuide)
{
    const fs::path installed = fs::path(VD_BINARY_DIR) / "app" / "Language";
    ASSERT_TRUE(fs::is_directory(installed)) << "the build puts the language files beside the program";
    TScratchFolder folder("vd-shipped-languages-");
    fs::copy(installed, folder.Path() / "Language");
    const AnsiString previousDir = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(folder.Path().string()));
    std::vector<AnsiString> opened;
    SetDocumentLauncher([&opened](const AnsiString& path) {
        opened.push_back(path);
        return true;
    });

    Jezici = TLangTable();
    EXPECT_TRUE(ReadAvailableLanguages());
    std::set<AnsiString> offered;
    for (int i = 1; i <= Jezici.Count; ++i) {
        const TLangItem& item = Jezici.Items[i];
        SCOPED_TRACE(item.NameLang);
        offered.insert(item.NameLang);
        opened.clear();
        EXPECT_TRUE(OpenHelpFile(item.FileHelp));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(fs::path(opened[0]), fs::canonical(folder.Path() / item.FileHelp));
        EXPECT_NE(ReadBytes(opened[0]).find("<html lang=\"" + item.NameUniq + "\">"), AnsiString::npos);
    }
    EXPECT_EQ(offered, (std::set<AnsiString>{"English", "Srpski (latinica)", "Српски (ћирилица)"}));

    SetDocumentLauncher(nullptr);
    SetCurrentDir(previousDir);
    Jezici = TLangTable();
}

TEST(ShippedLanguages, TheBuiltInLanguageOpensTheGuideOfItsTexts)
{
    // A fresh start runs on the built-in texts, the Serbian ones in the Latin script; their guide is
    // looked for as "default.htm" in the program's current folder.
    const fs::path program = fs::path(VD_BINARY_DIR) / "app";
    TScratchFolder folder("vd-built-in-guide-");
    fs::copy(program / "Language", folder.Path() / "Language");
    fs::copy_file(program / "default.htm", folder.Path() / "default.htm");
    const AnsiString previousDir = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(folder.Path().string()));
    std::vector<AnsiString> opened;
    SetDocumentLauncher([&opened](const AnsiString& path) {
        opened.push_back(path);
        return true;
    });

    EXPECT_TRUE(ReadAvailableLanguages());
    SetActiveLanguage(0);
    EXPECT_EQ(Jezici.Items[0].FileHelp, "default.htm");
    EXPECT_TRUE(OpenHelpFile(Jezici.Items[0].FileHelp));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]), fs::canonical(folder.Path() / "default.htm"));
    EXPECT_NE(ReadBytes(opened[0]).find("<html lang=\"sr-Latn\">"), AnsiString::npos);

    SetDocumentLauncher(nullptr);
    SetCurrentDir(previousDir);
    Jezici = TLangTable();
}
