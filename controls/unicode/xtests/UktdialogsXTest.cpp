// The wide message dialog and input box answered as a person answers them, with the real keyboard and
// pointer on a screen without a window manager: Enter takes the default button, Escape and the close box
// the cancelling one, Tab and Space or Alt with a marked letter another button, a click any button;
// Ctrl+C copies the dialog as text; the input box takes typed text (at most 255 characters) with Enter
// and gives the default back on Escape. The wide file dialogs take a proposed name with Enter (whole,
// whatever the 8-bit page), a typed new name with its default extension, and nothing on Escape.
#include "controls/unicode/Uktclipbrd.h"
#include "controls/unicode/Uktdialogs.h"
#include "controls/unicode/Uktstdctrls.h"
#include "controls/unicode/Uktwindows.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/RealInput.h"
#include "framework/system/Timers.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace {

// The modal result the test gives a dialog that its input did not close, so that the test goes on.
constexpr int NotAnswered = 99;

// Runs steps on the shown dialog once it holds the keyboard; false when it never did.
bool WhenTheDialogHasTheKeyboard(TCustomForm* form, const AnsiString& title, TRealInput& input)
{
    if (!WaitUntilExposed(form, 20000))
        return false;
    return WaitUntil(
        [&] {
            const unsigned long window = input.WindowTitled(title);
            return window != 0 && input.FocusedWindow() == window;
        },
        20000);
}

template <typename T>
T* Named(TComponent* owner, const char* name)
{
    return dynamic_cast<T*>(owner->FindComponent(name));
}

TPoint MiddleOf(TControl* control) { return ScreenPointOf(control, {control->GetWidth() / 2, control->GetHeight() / 2}); }

// Shows a confirmation with Yes, No and Cancel, works it with act, and returns its answer.
int AnswerConfirmation(const std::function<void(TCustomForm* form, TRealInput& input)>& act)
{
    TUiScript script;
    script.OnModal([&](TCustomForm* form) {
        TRealInput input;
        if (!WhenTheDialogHasTheKeyboard(form, "Confirm", input)) {
            ADD_FAILURE() << "the dialog never had the keyboard";
            form->SetModalResult(NotAnswered);
            return;
        }
        act(form, input);
        if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 20000))
            form->SetModalResult(NotAnswered);
    });
    return WideMessageDlg(u"Пећ 3: прекинути сушење?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel}, 0);
}

} // namespace

TEST(UktMessageDialogOnScreen, KeysClicksAndTheCloseBoxGiveTheButtonsResults)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    struct Case {
        const char* what;
        std::function<void(TCustomForm*, TRealInput&)> act;
        int result;
    } cases[] = {
        {"Enter", [](TCustomForm*, TRealInput& input) { input.Key(VK_RETURN); }, mrYes},
        {"Escape", [](TCustomForm*, TRealInput& input) { input.Key(VK_ESCAPE); }, mrCancel},
        {"Tab, Space",
         [](TCustomForm* form, TRealInput& input) {
             input.Key(VK_TAB);
             ASSERT_TRUE(WaitUntil([&] { return Named<TUktButton>(form, "No")->Focused(); }))
                 << "Tab did not move on from the default button";
             input.Key(VK_SPACE);
         },
         mrNo},
        {"Alt+N", [](TCustomForm*, TRealInput& input) { input.Key('N', TShiftState{ssAlt}); }, mrNo},
        {"a click on Cancel",
         [](TCustomForm* form, TRealInput& input) { input.Click(MiddleOf(Named<TUktButton>(form, "Cancel"))); },
         mrCancel},
        {"a click on No", [](TCustomForm* form, TRealInput& input) { input.Click(MiddleOf(Named<TUktButton>(form, "No"))); },
         mrNo},
        {"the close box",
         [](TCustomForm*, TRealInput& input) { input.RequestClose(input.WindowTitled("Confirm")); }, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnswerConfirmation(c.act), c.result);
    }
}

TEST(UktMessageDialogOnScreen, CtrlCOnTheKeyboardCopiesTheDialogAndCtrlShiftCDoesNot)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    UktClipboard()->SetAsWideText(u"before");
    WideString afterShifted, afterCopy;
    TUiScript script;
    script.OnModal([&](TCustomForm* form) {
        TRealInput input;
        if (WhenTheDialogHasTheKeyboard(form, "Error", input)) {
            input.Key('C', TShiftState{ssCtrl, ssShift});
            EXPECT_TRUE(input.WaitUntilHandled());
            afterShifted = UktClipboard()->GetAsWideText();
            input.Key('C', TShiftState{ssCtrl});
            WaitUntil([&] { return UktClipboard()->GetAsWideText() != u"before"; });
            afterCopy = UktClipboard()->GetAsWideText();
            // The copy leaves the dialog open for its answer.
            EXPECT_EQ(form->GetModalResult(), mrNone);
            input.Key(VK_RETURN);
            if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 20000))
                form->SetModalResult(NotAnswered);
        } else {
            ADD_FAILURE() << "the dialog never had the keyboard";
            form->SetModalResult(NotAnswered);
        }
    });
    EXPECT_EQ(WideMessageDlg(u"Port COM1 - Ошибка", mtError, TMsgDlgButtons{mbYes, mbNoToAll}, 0), mrYes);
    EXPECT_EQ(afterShifted, u"before");
    const WideString divider = WideString(27, u'-') + u"\r\n";
    EXPECT_EQ(afterCopy, divider + u"Error\r\n" + divider + u"Port COM1 - Ошибка\r\n" + divider +
                             u"Yes   No to All   \r\n" + divider);
}

TEST(UktInputBoxOnScreen, TypedTextIsTakenWithEnterCutAt255AndEscapeKeepsTheDefault)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    struct Case {
        const char* what;
        std::vector<Word> keys;
        Word closing;
        WideString expected;
    } cases[] = {
        {"typed and confirmed", {'K', 'I', 'L', 'N', '7'}, VK_RETURN, u"kiln7"},
        {"typed and cancelled", {'K', 'I', 'L', 'N', '7'}, VK_ESCAPE, u"Пећ 1"},
        {"typed past the limit", std::vector<Word>(260, 'A'), VK_RETURN, WideString(255, u'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TUiScript script;
        script.OnModal([&](TCustomForm* form) {
            TRealInput input;
            if (!WhenTheDialogHasTheKeyboard(form, "Kiln", input)) {
                ADD_FAILURE() << "the input box never had the keyboard";
                form->SetModalResult(NotAnswered);
                return;
            }
            // The default is selected, so the first key replaces it.
            for (Word key : c.keys)
                input.Key(key);
            EXPECT_TRUE(input.WaitUntilHandled());
            input.Key(c.closing);
            if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 20000))
                form->SetModalResult(NotAnswered);
        });
        EXPECT_EQ(WideInputBox(u"Kiln", u"Name of the kiln:", u"Пећ 1"), c.expected);
    }
}

namespace {

// A person at the file dialog: once the window of the title has the keyboard, the keys are pressed
// there. The dialog runs its own loop; the hand works from a timer, which runs inside that loop.
class TFileDialogHand {
public:
    TFileDialogHand(const AnsiString& title, std::vector<std::pair<Word, TShiftState>> keys)
        : FTitle(title), FKeys(std::move(keys))
    {
        FTimer = AddTimer(50, [this] {
            if (Done)
                return;
            const unsigned long window = FInput.WindowTitled(FTitle);
            if (window == 0 || FInput.FocusedWindow() != window)
                return;
            Done = true;
            for (const auto& [key, shift] : FKeys)
                FInput.Key(key, shift);
            FInput.Sync();
        });
    }
    ~TFileDialogHand() { RemoveTimer(FTimer); }
    TFileDialogHand(const TFileDialogHand&) = delete;
    TFileDialogHand& operator=(const TFileDialogHand&) = delete;

    bool Done = false;

private:
    TRealInput FInput;
    AnsiString FTitle;
    std::vector<std::pair<Word, TShiftState>> FKeys;
    Cardinal FTimer = 0;
};

struct TScratchDir {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("ukt-file-dialog-" + std::to_string(std::random_device()()) + "-" +
                                                  std::to_string(GetTickCount()));
    TScratchDir() { std::filesystem::create_directories(Path); }
    ~TScratchDir() { std::filesystem::remove_all(Path); }
};

} // namespace

TEST(UktFileDialogOnScreen, EnterTakesTheProposedNameWholeTypingNamesANewFileAndEscapeCancels)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TScratchDir dir;
    const std::filesystem::path existing = dir.Path / "пећ-1.ini";
    std::ofstream(existing) << "[Description]\n";
    const WideString folder = Utf8ToWide(dir.Path.string());

    {
        // The proposed name, one the 8-bit page cannot hold, taken with Enter.
        TUktOpenDialog open(nullptr);
        open.SetTitle(u"Open the kiln file");
        open.SetFilter(u"Kiln files (*.ini)|*.ini");
        open.SetInitialDir(folder);
        open.SetFileName(Utf8ToWide(existing.string()));
        TFileDialogHand hand("Open the kiln file", {{VK_RETURN, {}}});
        ASSERT_TRUE(open.Execute()) << (hand.Done ? "Enter did not take the name" : "the dialog never had the keyboard");
        EXPECT_EQ(open.GetFileName(), Utf8ToWide(existing.string()));
        ASSERT_EQ(open.GetFiles()->GetCount(), 1);
        EXPECT_EQ(open.GetFiles()->Get(0), Utf8ToWide(existing.string()));
    }
    {
        // A new name typed into the save dialog takes the default extension.
        TUktSaveDialog save(nullptr);
        save.SetTitle(u"Save the kiln file");
        save.SetDefaultExt(u"ini");
        save.SetInitialDir(folder);
        TFileDialogHand hand("Save the kiln file", {{'K', {}}, {'I', {}}, {'L', {}}, {'N', {}}, {VK_RETURN, {}}});
        ASSERT_TRUE(save.Execute()) << (hand.Done ? "Enter did not take the name" : "the dialog never had the keyboard");
        EXPECT_EQ(save.GetFileName(), Utf8ToWide((dir.Path / "kiln.ini").string()));
    }
    {
        // Escape: no choice, and the list of files is empty.
        TUktOpenDialog open(nullptr);
        open.SetTitle(u"Open the kiln file");
        open.SetInitialDir(folder);
        open.SetFileName(Utf8ToWide(existing.string()));
        TFileDialogHand hand("Open the kiln file", {{VK_ESCAPE, {}}});
        EXPECT_FALSE(open.Execute());
        EXPECT_TRUE(hand.Done) << "the dialog never had the keyboard";
        EXPECT_EQ(open.GetFiles()->GetCount(), 0);
    }
}

// With multi-select, names typed in quotes into the name box are all chosen, each in the folder shown.
TEST(UktFileDialogOnScreen, TwoQuotedNamesTypedWithMultiSelectAreBothChosen)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TScratchDir dir;
    for (const char* name : {"a.txt", "b.txt"})
        std::ofstream(dir.Path / name) << "x";
    TUktOpenDialog open(nullptr);
    open.SetTitle(u"Open the logs");
    open.SetInitialDir(Utf8ToWide(dir.Path.string()));
    open.SetOptions(open.GetOptions() + ofAllowMultiSelect);
    TRealInput input;
    bool typed = false;
    const Cardinal timer = AddTimer(50, [&] {
        const unsigned long window = input.WindowTitled("Open the logs");
        if (typed || window == 0 || input.FocusedWindow() != window)
            return;
        typed = true;
        for (WideChar c : WideString(u"\"a.txt\" \"b.txt\""))
            input.TypeCharacter(c);
        input.Key(VK_RETURN);
        input.Sync();
    });
    // Should the dialog not close on Enter, Escape ends it after a while, so that the test goes on.
    const Cardinal guard = AddTimer(30000, [&] {
        input.Key(VK_ESCAPE);
        input.Sync();
    });
    const bool chosen = open.Execute();
    RemoveTimer(timer);
    RemoveTimer(guard);
    ASSERT_TRUE(typed) << "the dialog never had the keyboard";
    ASSERT_TRUE(chosen) << "Enter did not take the names";
    ASSERT_EQ(open.GetFiles()->GetCount(), 2);
    EXPECT_EQ(open.GetFiles()->Get(0), Utf8ToWide((dir.Path / "a.txt").string()));
    EXPECT_EQ(open.GetFiles()->Get(1), Utf8ToWide((dir.Path / "b.txt").string()));
}

// The title is wide text a person reads: under an 8-bit page it shows whole in the window system, in
// the file dialog and in the folder chooser.
TEST(UktFileDialogOnScreen, AWideTitleShowsWholeUnderAnEightBitPage)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TAnsiCodePageScope page(1252);
    const WideString title = u"Пећ 3: отвори 炉";
    const std::vector<std::pair<const char*, std::function<bool()>>> dialogs = {
        {"file dialog",
         [&] {
             TUktOpenDialog open(nullptr);
             open.SetTitle(title);
             return open.Execute();
         }},
        {"folder chooser",
         [&] {
             BROWSEINFOW info{};
             info.lpszTitle = title.c_str();
             void* chosen = Ukt_SHBrowseForFolderW(&info);
             Ukt_ILFree(chosen);
             return chosen != nullptr;
         }},
    };
    for (const auto& [name, run] : dialogs) {
        SCOPED_TRACE(name);
        // Whatever the dialog's window is called, the hand reads its title and closes it with Escape.
        TRealInput input;
        AnsiString shown;
        bool closed = false;
        const Cardinal timer = AddTimer(50, [&] {
            const unsigned long focused = input.FocusedWindow();
            for (const TScreenWindow& window : input.Windows())
                if (!closed && focused != 0 && window.Id == focused) {
                    shown = window.Title;
                    closed = true;
                    input.Key(VK_ESCAPE);
                    input.Sync();
                }
        });
        EXPECT_FALSE(run());
        RemoveTimer(timer);
        EXPECT_TRUE(closed) << "the dialog never had the keyboard";
        EXPECT_EQ(shown, WideToUtf8(title));
    }
}
