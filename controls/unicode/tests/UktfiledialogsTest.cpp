// File dialogs with wide texts, and the message dialog answered by a dialog script.
#include "controls/unicode/Uktdialogs.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/core/Filer.h"
#include "framework/testing/DialogScript.h"

#include <gtest/gtest.h>

TEST(UktOpenDialog, MultiSelectionGivesFilesAndTheFirstAsFileName)
{
    TDialogScript script;
    TUktOpenDialog dialog(nullptr);
    // The options are a local copy; the change reaches the dialog only through SetOptions.
    TOpenOptions options = dialog.GetOptions();
    options.Include(ofAllowMultiSelect);
    dialog.SetOptions(options);
    dialog.SetTitle(u"Отвори конфигурацију");
    // The answer is given to the script before Execute, which takes it instead of waiting for a
    // user.
    script.ChooseFiles({"/tmp/пећ/a.cfg", "/tmp/пећ/b.cfg"});
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(dialog.GetFiles()->GetCount(), 2);
    EXPECT_EQ(dialog.GetFiles()->Get(1), u"/tmp/пећ/b.cfg");
    EXPECT_EQ(dialog.GetFileName(), u"/tmp/пећ/a.cfg");
    EXPECT_EQ(dialog.GetTitle(), u"Отвори конфигурацију");

    script.Answer(mrCancel);
    EXPECT_FALSE(dialog.Execute());
    // A cancelled run empties the list, so the two names of the run before cannot be mistaken for
    // a new choice.
    EXPECT_EQ(dialog.GetFiles()->GetCount(), 0);
}

TEST(UktOpenDialog, FileNamesTheCodePageCannotHoldTravelWholeBothWays)
{
    // File names are the system's bytes whatever the 8-bit page of the texts: a name outside that page
    // reaches the dialog and comes back from it unchanged.
    TAnsiCodePageScope ansi(1252);
    TDialogScript script;
    AnsiString shownName, shownDir, shownFilter, shownExt, shownTitle;
    // Runs while the dialog is executing and records what the framework's dialog was handed.
    script.On([&](const TDialogRequest& request) {
        // Through the base type the getters give the 8-bit texts, not the wide ones of the kit's
        // dialog.
        auto* dialog = static_cast<TOpenDialog*>(request.Dialog);
        shownName = dialog->GetFileName();
        shownDir = dialog->GetInitialDir();
        shownFilter = dialog->GetFilter();
        shownExt = dialog->GetDefaultExt();
        shownTitle = dialog->GetTitle();
        dialog->SetChosenFiles({"/tmp/пећ/a.cfg", "/tmp/пећ/b.cfg"});
        return mrOk;
    });
    TUktOpenDialog dialog(nullptr);
    TOpenOptions options = dialog.GetOptions();
    options.Include(ofAllowMultiSelect);
    dialog.SetOptions(options);
    dialog.SetFileName(u"/tmp/пећ/стара.cfg");
    dialog.SetInitialDir(u"/tmp/пећ/");
    dialog.SetFilter(u"Конфигурације|*.cfg");
    dialog.SetDefaultExt(u"cfg");
    dialog.SetTitle(u"Öffnen");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(shownName, "/tmp/пећ/стара.cfg");
    // The separator at the end was already dropped by SetInitialDir.
    EXPECT_EQ(shownDir, "/tmp/пећ");
    EXPECT_EQ(shownFilter, "Конфигурације|*.cfg");
    EXPECT_EQ(shownExt, "cfg");
    // The literal is in two parts because f is a hex digit: joined, the escape would swallow the
    // letters after D6.
    EXPECT_EQ(shownTitle, "\xD6" "ffnen"); // a text a person reads stays in the 8-bit page
    ASSERT_EQ(dialog.GetFiles()->GetCount(), 2);
    EXPECT_EQ(dialog.GetFiles()->Get(0), u"/tmp/пећ/a.cfg");
    EXPECT_EQ(dialog.GetFiles()->Get(1), u"/tmp/пећ/b.cfg");
    EXPECT_EQ(dialog.GetFileName(), u"/tmp/пећ/a.cfg");
    // The wide properties must survive the trip through the 8-bit dialog unchanged.
    EXPECT_EQ(dialog.GetInitialDir(), u"/tmp/пећ");
    EXPECT_EQ(dialog.GetTitle(), u"Öffnen");

    script.ChooseFiles({"/tmp/пећ/a.cfg"});
    WideString fileName = u"/tmp/пећ/стара.cfg";
    // The name goes in as the suggestion and comes back as the choice. The last argument is false
    // here for opening; true asks for saving.
    EXPECT_TRUE(WidePromptForFileName(fileName, u"", u"cfg", u"", u"", false));
    EXPECT_EQ(fileName, u"/tmp/пећ/a.cfg");
}

TEST(UktOpenDialog, InitialDirDropsATrailingSeparatorExceptAfterADrive)
{
    TUktOpenDialog dialog(nullptr);
    struct Case {
        const char16_t* given;
        // "C:\" keeps its separator because "C:" alone means the current directory of that drive,
        // and a lone "\" would become empty.
        const char16_t* kept;
    } cases[] = {{u"C:\\Data\\", u"C:\\Data"}, {u"C:\\", u"C:\\"}, {u"/home/op/", u"/home/op"}, {u"\\", u"\\"}};
    for (const Case& c : cases) {
        dialog.SetInitialDir(c.given);
        EXPECT_EQ(dialog.GetInitialDir(), c.kept);
    }
}

TEST(WidePromptForFileName, SaveAsksTheOverwritePromptAndDefaultsTheFilter)
{
    TDialogScript script;
    AnsiString filter;
    // Starts false, so a true at the end can come only from the options the handler saw.
    bool overwrite = false;
    script.On([&](const TDialogRequest& request) {
        auto* dialog = static_cast<TOpenDialog*>(request.Dialog);
        filter = dialog->GetFilter();
        overwrite = dialog->GetOptions().Contains(ofOverwritePrompt);
        dialog->SetChosenFiles({"/tmp/izveštaj.txt"});
        return mrOk;
    });
    WideString fileName = u"old.txt";
    // The filter is passed empty, which makes the function put in the one for all files.
    EXPECT_TRUE(WidePromptForFileName(fileName, u"", u"txt", u"Сачувај", u"/tmp", true));
    EXPECT_EQ(fileName, u"/tmp/izveštaj.txt");
    EXPECT_EQ(filter, "All files (*.*)|*.*");
    EXPECT_TRUE(overwrite);
}

TEST(WideMessageDlg, ADialogScriptAnswersIt)
{
    TDialogScript script;
    script.Press(mbNo);
    EXPECT_EQ(WideMessageDlg(u"Обрисати пећ?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0), mrNo);
    // Asserted first, because the checks below read element 0.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Caption, "Confirm");
    // The default button is Yes although the script pressed No: the answer does not depend on the
    // default.
    EXPECT_EQ(script.Shown()[0].DefaultButton, mbYes);
}

// A file dialog on a form keeps its wide texts in the form stream, also those the 8-bit page cannot hold.
TEST(UktOpenDialog, ItsWideTextsTravelThroughTheFrameworksFiler)
{
    TAnsiCodePageScope ansi(1252);
    TUktSaveDialog dialog(nullptr);
    dialog.SetTitle(u"Сачувај пећ");
    dialog.SetFilter(u"Пећи (*.ini)|*.ini");
    dialog.SetFileName(u"/tmp/пећ-1.ini");
    dialog.SetInitialDir(u"/tmp/пећи");
    dialog.SetDefaultExt(u"ini");
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteProperties(&dialog);
    stream.SetPosition(0);
    // A fresh dialog with none of these texts set, so the values checked below come from the
    // stream.
    TUktSaveDialog back(nullptr);
    TReader reader(&stream);
    reader.ReadProperties(&back);
    // The Cyrillic letters do not exist in code page 1252; a text streamed in its 8-bit form would
    // come back as question marks.
    EXPECT_EQ(back.GetTitle(), u"Сачувај пећ");
    EXPECT_EQ(back.GetFilter(), u"Пећи (*.ini)|*.ini");
    EXPECT_EQ(back.GetFileName(), u"/tmp/пећ-1.ini");
    EXPECT_EQ(back.GetInitialDir(), u"/tmp/пећи");
    EXPECT_EQ(back.GetDefaultExt(), u"ini");
}

// The close check sees the chosen names in the wide list; a refusal keeps the dialog open for another
// choice.
TEST(UktOpenDialog, TheCloseCheckSeesTheChosenNamesInFiles)
{
    TDialogScript script;
    TUktOpenDialog dialog(nullptr);
    TOpenOptions options = dialog.GetOptions();
    options.Include(ofAllowMultiSelect);
    dialog.SetOptions(options);
    std::vector<std::vector<WideString>> seen;
    dialog.OnCanClose = [&](TObject*, bool& canClose) {
        std::vector<WideString> names;
        for (int i = 0; i < dialog.GetFiles()->GetCount(); ++i)
            names.push_back(dialog.GetFiles()->Get(i));
        seen.push_back(names);
        // The names are stored before the decision, so the size is 1 on the first call, which
        // refuses, and 2 on the second, which accepts.
        canClose = seen.size() > 1;
    };
    // Two choices are queued for a single Execute; the refusal of the first makes the dialog take
    // the second.
    script.ChooseFiles({"/tmp/пећ/a.cfg", "/tmp/пећ/b.cfg"});
    script.ChooseFiles({"/tmp/пећ/c.cfg"});
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<WideString>{u"/tmp/пећ/a.cfg", u"/tmp/пећ/b.cfg"}));
    EXPECT_EQ(seen[1], (std::vector<WideString>{u"/tmp/пећ/c.cfg"}));
    // The refused pair must be gone: the second choice replaces the list and is not added to it.
    ASSERT_EQ(dialog.GetFiles()->GetCount(), 1);
    EXPECT_EQ(dialog.GetFileName(), u"/tmp/пећ/c.cfg");
}
