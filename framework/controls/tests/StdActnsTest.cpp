// The standard dialog, file, help and search actions, answered by a dialog script; documents go to a
// recording launcher instead of a viewer.
#include "framework/controls/Printers.h"
#include "framework/controls/StdActns.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/system/Desktop.h"
#include "framework/testing/DialogScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// Records what would be handed to the desktop's viewer, and a folder with one plain document.
class Documents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // std::string and not a literal or a temporary. After the call the same string holds the
        // name of the folder that was created.
        std::string pattern = (fs::temp_directory_path() / "vd-stdactns-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        Document = (Folder / "report.txt").string();
        std::ofstream(Document) << "report";
        // The recorder accepts whatever path it is given. When a test expects a refusal, the
        // refusal therefore has to come before the launcher is reached, and the length of Opened
        // shows that it did. The lambda holds a pointer to this fixture, so TearDown must
        // uninstall it before the fixture goes away.
        SetDocumentLauncher([this](const AnsiString& path) {
            Opened.push_back(path);
            return true;
        });
    }
    void TearDown() override
    {
        SetDocumentLauncher(nullptr);
        fs::remove_all(Folder);
    }

    fs::path Folder;
    AnsiString Document;
    std::vector<AnsiString> Opened;
};

// Answers the next find or replace dialog: sets its text and options and presses the button the
// options name.
void AnswerFind(TDialogScript& script, const AnsiString& findText, TFindOptions options, const AnsiString& replaceText = "")
{
    // The handler runs later, when the dialog opens, by which time the references passed to
    // AnswerFind may be dead. Capturing by value copies the two strings and the options into the
    // handler.
    script.On([=](const TDialogRequest& request) {
        // Another kind of dialog is cancelled instead of being dereferenced as null, so a wrong
        // dialog shows up as a failed expectation in the calling test. The second cast lets one
        // helper serve both searches: the replacement text is set when the dialog is a replace
        // dialog and ignored otherwise.
        auto* dialog = dynamic_cast<TFindDialog*>(request.Dialog);
        if (!dialog)
            return int(mrCancel);
        dialog->SetFindText(findText);
        dialog->SetOptions(options);
        if (auto* replace = dynamic_cast<TReplaceDialog*>(dialog))
            replace->SetReplaceText(replaceText);
        return int(mrOk);
    });
}

}  // namespace

TEST(CommonDialogAction, FiresBeforeExecuteThenAcceptOrCancelAndShowsItsOwnDialog)
{
    TDialogScript script;
    // Each row carries a factory and not an object, because an action keeps its dialog, handlers
    // and result. A fresh one per row keeps the answer of one row from leaking into the next.
    struct Case {
        std::function<TCommonDialogAction*()> make;
        TDialogKind kind;
        int answer;
        const char* events;
    } cases[] = {
        {[] { return new TColorSelect(nullptr); }, dkColor, mrOk, "before accept "},
        {[] { return new TColorSelect(nullptr); }, dkColor, mrCancel, "before cancel "},
        {[] { return new TFontEdit(nullptr); }, dkFont, mrOk, "before accept "},
        {[] { return new TPrintDlg(nullptr); }, dkPrint, mrCancel, "before cancel "},
        {[] { return new TFilePrintSetup(nullptr); }, dkPrinterSetup, mrCancel, "before cancel "},
        {[] { return new TFileOpen(nullptr); }, dkOpen, mrCancel, "before cancel "},
        {[] { return new TFileSaveAs(nullptr); }, dkSave, mrCancel, "before cancel "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<TCommonDialogAction> action(c.make());
        std::string events;
        action->BeforeExecute = [&](TObject*) { events += "before "; };
        action->OnAccept = [&](TObject*) { events += "accept "; };
        action->OnCancel = [&](TObject*) { events += "cancel "; };
        // The script is shared by the rows and its list of shown dialogs keeps growing, so the
        // check compares against the count taken just before. The answer must be queued before
        // Execute, which does not return until the dialog has been answered.
        const size_t shownBefore = script.Shown().size();
        script.Answer(c.answer);
        // No window is active: the action serves itself.
        EXPECT_TRUE(action->Execute());
        ASSERT_EQ(script.Shown().size(), shownBefore + 1);
        EXPECT_EQ(script.Shown().back().Kind, c.kind);
        EXPECT_EQ(action->GetExecuteResult(), c.answer == mrOk);
        EXPECT_EQ(events, c.events);
        // The action owns its dialog, so deleting the action at the end of the row takes the
        // dialog along. Code that keeps the dialog pointer must not outlive the action.
        EXPECT_EQ(action->GetDialog()->Owner(), action.get());
    }
}

TEST(CommonDialogAction, AcceptedColourIsReadInOnAccept)
{
    TDialogScript script;
    TColorSelect action(nullptr);
    // The start value differs from the colour the script picks, so a handler that is not called,
    // or that runs before the dialog has stored the choice, fails the comparison.
    TColor chosen = clNone;
    action.OnAccept = [&](TObject*) { chosen = action.GetDialog()->GetColor(); };
    script.ChooseColor(0x123456);
    action.Execute();
    EXPECT_EQ(chosen, 0x123456);
}

TEST(CommonDialogAction, PrinterSetupAppliesOrientationOnlyWhenConfirmed)
{
    TDialogScript script;
    TFilePrintSetup action(nullptr);
    // Printer() hands out an object shared beyond this test, so its orientation is put back at the
    // end. Setting portrait first gives both runs a known start, whatever the printer was set to.
    const TPrinterOrientation saved = Printer()->GetOrientation();
    Printer()->SetOrientation(poPortrait);
    // The dialog is changed to landscape and then cancelled, so the dialog and the printer
    // disagree. That makes the first check meaningful: the printer must still say portrait. The
    // reference cast throws when a different dialog appears.
    auto chooseLandscape = [](const TDialogRequest& request) {
        dynamic_cast<TPrinterSetupDialog&>(*request.Dialog).SetOrientation(poLandscape);
        return int(mrCancel);
    };
    script.On(chooseLandscape);
    action.Execute();
    EXPECT_EQ(Printer()->GetOrientation(), poPortrait);
    // The same change is made through the first handler, whose cancel result is dropped in favour
    // of mrOk. The button is then the sole difference between the two runs.
    script.On([&](const TDialogRequest& request) {
        chooseLandscape(request);
        return int(mrOk);
    });
    action.Execute();
    EXPECT_EQ(Printer()->GetOrientation(), poLandscape);
    Printer()->SetOrientation(saved);
}

TEST(SearchActions, FindSelectsTheMatchOrReportsItMissing)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    TSearchFind find(nullptr);
    find.SetControl(edit);
    TSearchFindFirst findFirst(nullptr);
    findFirst.SetControl(edit);
    // Positions count UTF-16 units. In the first row the selection covers 0 to 4, so a downward
    // search starts at 4 and meets the second word at 8. An underscore counts as part of a word,
    // which is why "kiln_a" is passed over. In the row with characters outside the BMP, the letter
    // fills units 0 and 1 and rules out the match at 2; the sign at 7 and 8 is no letter, so 9 is
    // accepted.
    struct Case {
        TSearchAction* action;
        const char16_t* text;
        int selStart, selLength;
        const char* findText;
        TFindOptions options;
        int foundAt;   // -1: not found, the selection stays
    } cases[] = {
        {&find, u"kiln 1, kiln 2", 0, 4, "kiln", {frDown}, 8},                 // after the selection
        {&find, u"kiln 1, Kiln 2", 0, 4, "kiln", {frDown, frMatchCase}, -1},
        {&find, u"kilns, kiln", 0, 0, "kiln", {frDown, frWholeWord}, 7},
        {&find, u"kiln_a kiln", 0, 0, "kiln", {frDown, frWholeWord}, 7},
        {&find, u"kiln 1, kiln 2", 8, 4, "kiln", {}, 0},                       // up, before the selection
        {&find, u"kiln 1, kiln 2", 0, 4, "kiln", {}, -1},
        {&find, u"Комора ПЕЋ, пећ", 0, 0, "пећ", {frDown}, 7},                // case folded beyond ASCII
        {&find, u"Комора ПЕЋ, пећ", 0, 0, "пећ", {frDown, frMatchCase}, 12},
        {&find, u"𐐀kiln 🔥kiln", 0, 0, "kiln", {frDown, frWholeWord}, 9},    // a letter outside the BMP, then a sign
        {&findFirst, u"kiln 1, kiln 2", 8, 4, "kiln", {frDown}, 0},            // from the beginning
        {&find, u"", 0, 0, "kiln", {frDown}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnsiString(c.findText) + " in " + WideToUtf8(c.text));
        // A new script per row makes Shown() start from zero, so the message box of a failed
        // search is the entry at index 1.
        TDialogScript script;
        edit->SetWideText(c.text);
        edit->SetSelStart(c.selStart);
        edit->SetSelLength(c.selLength);
        AnswerFind(script, c.findText, c.options);
        // Answers are used in the order they were queued: first the find dialog, then the button
        // of the message box. Queueing the press for a successful row would leave it pending and
        // fail the last check.
        if (c.foundAt < 0)
            script.Press(mbOK);
        c.action->ExecuteTarget(nullptr);
        if (c.foundAt >= 0) {
            EXPECT_EQ(edit->GetSelStart(), c.foundAt);
            // The expected length is taken after conversion to wide text. "пећ" is six bytes in
            // UTF-8 but three units in the edit, so the byte length would be wrong here.
            EXPECT_EQ(edit->GetSelLength(), static_cast<int>(Utf8ToWide(c.findText).size()));
        } else {
            EXPECT_EQ(edit->GetSelStart(), c.selStart);
            ASSERT_EQ(script.Shown().size(), 2u);
            EXPECT_EQ(script.Shown()[1].Text, AnsiString("Search string '") + c.findText + "' not found");
        }
        // Nothing may be left in the queue, which catches a dialog or message box that was
        // expected but did not appear.
        EXPECT_EQ(script.Pending(), 0);
    }
}

TEST(SearchActions, FindNextRepeatsTheSearchAndAsksWhenThereIsNoTextYet)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetText("set 10, set 20, set 30");
    TSearchFind find(nullptr);
    find.SetControl(edit);
    TSearchFindNext next(nullptr);
    TDialogScript script;
    // Update is what sets the enabled state, so it has to run before GetEnabled is read.
    next.Update();
    EXPECT_FALSE(next.GetEnabled());   // no find action to repeat
    next.SetSearchFind(&find);
    AnswerFind(script, "set", {frDown});
    EXPECT_TRUE(next.Execute());       // asks with the find dialog
    EXPECT_EQ(script.Shown().size(), 1u);
    // The caret starts at 0 with nothing selected, so the first match is the one at 0. Each repeat
    // goes on from the end of the selected match: from 3 it finds 8, from 11 it finds 16.
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_TRUE(next.Execute());
    EXPECT_EQ(edit->GetSelStart(), 8);
    EXPECT_TRUE(next.Execute());
    EXPECT_EQ(edit->GetSelStart(), 16);
    EXPECT_EQ(script.Shown().size(), 1u);   // repeated without a dialog

    TSearchFind* gone = new TSearchFind(nullptr);
    next.SetSearchFind(gone);
    // Deleting the find action must clear the reference held by the find-next action; otherwise
    // its next Update or Execute would follow a dangling pointer.
    delete gone;
    EXPECT_EQ(next.GetSearchFind(), nullptr);
}

TEST(SearchActions, ReplaceSwapsTheSelectedMatchAndReplaceAllEveryMatchOnce)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    TSearchReplace replace(nullptr);
    replace.SetControl(edit);
    // The rows leave out frDown, yet the next match is looked for after the replacement: in the
    // first row "b2" ends at 2 and the match at 3 is selected. Replace All works from the start of
    // the text and not from the caret: with the caret at 5, inside the word that begins at 4, that
    // word is still replaced. It leaves the caret behind the last replacement, here 4 + 6 = 10.
    struct Case {
        const char16_t* text;
        int selStart, selLength;
        const char* findText;
        const char* replaceText;
        TFindOptions options;
        const char16_t* after;
        int selAfter;
    } cases[] = {
        // The selection is a match: replaced, and the next match is selected.
        {u"a2 a2 a3", 0, 2, "a2", "b2", {frReplace}, u"b2 a2 a3", 3},
        {u"A1 a1 a1", 0, 2, "a1", "x", {frReplace}, u"x a1 a1", 2},
        // The selection is not a match: nothing is replaced, the next match is selected.
        {u"a1 a2 a1", 0, 0, "a1", "x", {frReplace}, u"a1 a2 a1", 0},
        // A replacement that holds the text is not replaced again.
        {u"a b a", 0, 0, "a", "aa", {frReplaceAll}, u"aa b aa", 7},
        {u"Пећ пећ ПЕЋ", 5, 0, "пећ", "Сушара", {frReplaceAll, frMatchCase}, u"Пећ Сушара ПЕЋ", 10},
        {u"kilns kiln", 0, 0, "kiln", "oven", {frReplaceAll, frWholeWord}, u"kilns oven", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        TDialogScript script;
        edit->SetWideText(c.text);
        edit->SetSelStart(c.selStart);
        edit->SetSelLength(c.selLength);
        AnswerFind(script, c.findText, c.options, c.replaceText);
        replace.ExecuteTarget(nullptr);
        EXPECT_EQ(edit->GetWideText(), c.after);
        EXPECT_EQ(edit->GetSelStart(), c.selAfter);
        EXPECT_EQ(script.Pending(), 0);
        // One dialog and no message box: when a replacement leaves no further match, or a match is
        // merely selected, the user is not told that something is missing.
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    // A cancelled dialog changes nothing and says nothing.
    {
        TDialogScript script;
        edit->SetText("kiln kiln");
        edit->SetSelStart(0);
        edit->SetSelLength(4);
        script.Answer(mrCancel);
        replace.ExecuteTarget(nullptr);
        EXPECT_EQ(edit->GetText(), "kiln kiln");
        // The selection is checked as well as the text, because a search that ran in spite of the
        // cancel could move it without changing a character.
        EXPECT_EQ(edit->GetSelLength(), 4);
        EXPECT_FALSE(replace.GetExecuteResult());
    }
    // Replace All with nothing to replace says so and leaves the text alone.
    TDialogScript script;
    edit->SetText("kiln");
    AnswerFind(script, "oven", {frReplaceAll}, "x");
    script.Press(mbOK);
    replace.ExecuteTarget(nullptr);
    EXPECT_EQ(edit->GetText(), "kiln");
    EXPECT_EQ(script.Shown().size(), 2u);
}

TEST(SearchActions, WorkOnTheFocusedEditOnly)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetText("kiln");
    auto* button = new TButton(&form);
    button->SetParent(&form);
    TSearchFind find(nullptr);
    // This action has no control assigned, so it judges a target by focus. The form has not been
    // shown yet, so even an edit is turned down.
    EXPECT_FALSE(find.HandlesTarget(edit));   // not focused
    form.Show();
    form.SetActiveControl(edit);
    EXPECT_TRUE(find.HandlesTarget(edit));
    EXPECT_FALSE(find.HandlesTarget(button));
    find.Update();
    EXPECT_TRUE(find.GetEnabled());
    // The edit keeps the focus and is still a valid target. It is the empty text that disables the
    // action on the next Update.
    edit->SetText("");
    find.Update();
    EXPECT_FALSE(find.GetEnabled());
}

TEST_F(Documents, FileOpenWithHandsTheFileToTheViewer)
{
    TDialogScript script;
    TFileOpenWith action(nullptr);
    // No FileName: the dialog asks, and the choice is opened without becoming the FileName.
    script.ChooseFiles({Document});
    EXPECT_TRUE(action.Execute());
    ASSERT_EQ(Opened.size(), 1u);
    // The viewer receives the resolved path. The temporary folder may be reached through a
    // symbolic link, so the expected value is resolved too before comparing.
    EXPECT_EQ(Opened[0], fs::canonical(Document).string());
    EXPECT_EQ(action.GetFileName(), "");

    script.Answer(mrCancel);
    action.Execute();
    EXPECT_EQ(Opened.size(), 1u);

    // A FileName opens without a dialog; one the viewer refuses is an error, not a silent success.
    action.SetFileName(Document);
    action.Execute();
    EXPECT_EQ(Opened.size(), 2u);
    // One path does not exist and the other is a folder. The recorder would accept both, so the
    // exception together with the unchanged count shows that the action checks the path before
    // handing it over.
    for (const fs::path& refused : {Folder / "missing.txt", Folder}) {
        action.SetFileName(refused.string());
        EXPECT_THROW(action.Execute(), EInOutError);
    }
    EXPECT_EQ(Opened.size(), 2u);
    EXPECT_EQ(script.Pending(), 0);
    // The two dialogs belong to the two runs without a FileName. None of the three runs with one
    // may add to the count.
    EXPECT_EQ(script.Shown().size(), 2u);
}

TEST_F(Documents, HelpActionsOpenTheApplicationsHelpFile)
{
    // The application object is shared by the tests in this program, so its help file is saved
    // here and restored at the end.
    const AnsiString savedHelpFile = Application->GetHelpFile();
    THelpContents contents(nullptr);
    THelpTopicSearch search(nullptr);
    THelpOnHelp onHelp(nullptr);
    Application->SetHelpFile("");
    contents.Update();
    EXPECT_FALSE(contents.GetEnabled());
    EXPECT_FALSE(contents.Execute());

    Application->SetHelpFile(Document);
    // The list type is spelled out because the three pointers have different types and a plain
    // braced list could not deduce a common one.
    for (THelpAction* action : std::initializer_list<THelpAction*>{&contents, &search, &onHelp}) {
        action->Update();
        EXPECT_TRUE(action->GetEnabled());
        EXPECT_TRUE(action->Execute());
    }
    EXPECT_EQ(Opened, std::vector<AnsiString>(3, fs::canonical(Document).string()));

    // The viewer refuses a folder; the application says so.
    Application->SetHelpFile(Folder.string());
    // Both calls report the refusal through their result instead of throwing, unlike
    // TFileOpenWith, and the recorder keeps its three entries.
    EXPECT_FALSE(Application->HelpCommand(HELP_CONTENTS, 0));
    EXPECT_FALSE(Application->HelpContext(12));
    EXPECT_EQ(Opened.size(), 3u);
    Application->SetHelpFile(savedHelpFile);
}

TEST(FileExit, AsksTheMainFormToClose)
{
    TForm form(nullptr);
    int asked = 0;
    // The form refuses, so the test application does not end.
    form.OnCloseQuery = [&](TObject*, bool& canClose) {
        ++asked;
        canClose = false;
    };
    // The main form is set to a local object for the length of the call. It has to be put back
    // before that object is destroyed, or the application would keep a dangling pointer.
    TCustomForm* savedMainForm = Application->GetMainForm();
    Application->SetMainForm(&form);
    TFileExit action(nullptr);
    // Execute reports that the action was carried out, not that the form closed: it returns true
    // although the close query refused.
    EXPECT_TRUE(action.Execute());
    Application->SetMainForm(savedMainForm);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Application->Terminated());
}
