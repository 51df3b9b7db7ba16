// The language files the build installs beside the program: each is offered by the language table, and
// Help > Contents in each opens the operator's guide it names, written in its own language.

#include "app/AppMessages.h"
#include "app/Main.h"
#include "language/Ulanguage.h"
#include "bus/BusTexts.h"
#include "bus/Kv11.h"
#include "controls/unicode/Uktdialogs.h"
#include "controls/unicode/Uktstdctrls.h"

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/controls/Buttons.h"
#include "framework/system/Desktop.h"
#include "framework/testing/TestFiles.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace fs = std::filesystem;

// Checks the installed language files by running the language table, the help launcher and a TKV11
// panel on a scratch copy of them. The tests make the scratch folder the current one, read the
// table into the global Jezici and then look at what the operator would get: a guide handed to the
// launcher, or the texts of a question box. The document launcher is replaced by a recorder, so no
// viewer starts. Current folder, launcher, Jezici, active language and BusMessageDlg are shared by
// the whole process, so a test that changes them sets them back at its end.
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

    // An empty table first, so that the languages counted below come from this folder and not from
    // an earlier test.
    Jezici = TLangTable();
    EXPECT_TRUE(ReadAvailableLanguages());
    std::set<AnsiString> offered;
    // Entry 0 is the built-in language, which has its own test below; the files read from the
    // folder start at 1, and Count is itself a valid index.
    for (int i = 1; i <= Jezici.Count; ++i) {
        const TLangItem& item = Jezici.Items[i];
        SCOPED_TRACE(item.NameLang);
        offered.insert(item.NameLang);
        // Emptied per language, so the size check below counts this language's launch alone.
        opened.clear();
        EXPECT_TRUE(OpenHelpFile(item.FileHelp));
        ASSERT_EQ(opened.size(), 1u);
        // canonical resolves symbolic links in the temporary folder's path and throws when the
        // file is missing, so the launcher must have been given the full, resolved path.
        EXPECT_EQ(fs::path(opened[0]), fs::canonical(folder.Path() / item.FileHelp));
        // The page's own lang attribute must match the table entry, which catches a guide
        // installed under the wrong language.
        EXPECT_NE(ReadBytes(opened[0]).find("<html lang=\"" + item.NameUniq + "\">"), AnsiString::npos);
    }
    EXPECT_EQ(offered, (std::set<AnsiString>{"English", "Srpski (latinica)", "Српски (ћирилица)"}));

    // The recorder holds a reference to the local opened, so it has to go before this function
    // returns.
    SetDocumentLauncher(nullptr);
    SetCurrentDir(previousDir);
    Jezici = TLangTable();
}

// Reads the shipped files first and then looks at entry 0, so it also shows that reading them
// leaves the built-in entry and its guide in place.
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

// Goes through three languages with the chamber stopped and running, six boxes in all, and
// compares whole texts, so a part left in another language fails.
TEST(ShippedLanguages, APanelsStartAndStopQuestionSpeaksEachShippedLanguageWhole)
{
    // The box a single-chamber panel's START opens, as the operator sees it: its caption, question and
    // buttons, all in the language chosen.
    const fs::path installed = fs::path(VD_BINARY_DIR) / "app" / "Language";
    TScratchFolder folder("vd-shipped-questions-");
    fs::copy(installed, folder.Path() / "Language");
    const AnsiString previousDir = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(folder.Path().string()));
    Jezici = TLangTable();
    ASSERT_TRUE(ReadAvailableLanguages());

    // The numbers in the questions come from the panel set up below: its second argument and
    // FProgram are counted from 0, the questions count from 1.
    struct Case {
        AnsiString language;
        WideString caption, start, stop, yes, no, cancel;
    } cases[] = {
        {"English", u"Warning", u"Do you want to start PROGRAM 3 in CHAMBER 1?",
         u"Are you sure you want to stop the process in CHAMBER 1?", u"&Yes", u"&No", u"Cancel"},
        {"Srpski (latinica)", u"Upozorenje", u"Da li zelite da pokrenete PROGRAM 3 u KOMORI 1?",
         u"Da li ste sigurni da zelite da zaustavite proces u KOMORI 1?", u"&Da", u"&Ne", u"Otkazi"},
        {"Српски (ћирилица)", u"Упозорење", u"Да ли желите да покренете ПРОГРАМ 3 у КОМОРИ 1?",
         u"Да ли сте сигурни да желите да зауставите процес у КОМОРИ 1?", u"&Да", u"&Не", u"Откажи"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The lookup has to come first: it leaves the index of the language found in
        // Jezici.Active, which the next line activates.
        ASSERT_TRUE(CheckRequestLanguage(c.language));
        SetActiveLanguage(Jezici.Active);
        // The panel's picture is not built for these tests: its report is not the box looked at.
        BusMessageDlg = nullptr;
        TKV11 panel(nullptr, 0, 7, 1);
        // Installed after the constructor has run, because START's question has to come up as a
        // real TUktMessageForm.
        InstallBusMessageDlg();
        // Counted from 0: the value 2 is asked about as PROGRAM 3.
        panel.FProgram = 2;
        for (const bool running : {false, true}) {
            panel.FRunning = running ? 1 : 0;
            // A new script for each pass, so the count of one modal form below covers this click
            // alone.
            TUiScript script;
            WideString question, caption;
            std::map<TModalResult, WideString> buttons;
            // Runs inside Click() while the box is up; the texts are copied out here because the
            // box is looked at no more after it closes.
            script.OnModal([&](TCustomForm* form) {
                auto* box = dynamic_cast<TUktMessageForm*>(form);
                ASSERT_NE(box, nullptr);
                question = box->Message->GetCaption();
                caption = box->GetCaption();
                for (int i = 0; i < box->GetComponentCount(); ++i)
                    if (auto* button = dynamic_cast<TUktButton*>(box->GetComponent(i)))
                        buttons[button->GetModalResult()] = button->GetCaption();
                form->SetModalResult(mrNo);
            });
            panel.FStartButton->Click();
            ASSERT_EQ(script.ModalForms().size(), 1u);
            EXPECT_EQ(WideToUtf8(question), WideToUtf8(running ? c.stop : c.start));
            EXPECT_EQ(WideToUtf8(caption), WideToUtf8(c.caption));
            // Keyed by modal result, so the order of the buttons does not matter, but a missing
            // one, one with a further result or a swapped caption fails.
            EXPECT_EQ(buttons, (std::map<TModalResult, WideString>{{mrYes, c.yes}, {mrNo, c.no}, {mrCancel, c.cancel}}));
        }
    }

    BusMessageDlg = nullptr;
    // Back to the built-in language while the table is still filled; it is emptied last.
    SetActiveLanguage(0);
    SetCurrentDir(previousDir);
    Jezici = TLangTable();
}
