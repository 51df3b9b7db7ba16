// Actions with wide captions and hints reaching their menu items and buttons, the standard actions with
// their wide dialogs and assignment; the common controls' wide hints.
#include "controls/unicode/Uktactnlist.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktextctrls.h"
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/UktGallery.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktdbgrids.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdactns.h"
#include "controls/unicode/Uktstdctrls.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/controls/Buttons.h"
#include "framework/testing/DialogScript.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>
#include <iterator>
#include <type_traits>
#include <memory>
#include <vector>

// Checks that wide captions and hints travel from actions to the menu items and controls linked to
// them, and that a client's own text survives. Many tests select code page 1252, where Cyrillic
// letters turn into question marks, so that any path through the 8-bit text shows up as a wrong
// result. The link tests near the end run the same steps over a table of client kinds, using small
// helpers to create, link and unlink each one. Other tests cover the gallery form with its
// docking, the edit and file actions with scripted dialogs, and assignment between actions.
TEST(UktAction, NewCaptionReachesClientsShowingTheOldOneEvenWithEqualAnsiForms)
{
    TAnsiCodePageScope ansi(1252);
    TUktActionList list(nullptr);
    TUktAction action(&list);
    action.SetCaption(u"Ж старт");
    action.SetHint(u"Пуск|Покреће комору");
    TUktMenuItem linked(nullptr), byHand(nullptr);
    linked.SetAction(&action);
    byHand.SetAction(&action);
    EXPECT_EQ(linked.GetCaption(), u"Ж старт");
    EXPECT_EQ(linked.GetHint(), u"Пуск|Покреће комору");
    // Changed after linking, so this item no longer shows the action's caption and the next change
    // must pass it by.
    byHand.SetCaption(u"Мој текст");

    action.SetCaption(u"Щ старт");   // the same "? ?????" in 8 bits
    EXPECT_EQ(linked.GetCaption(), u"Щ старт");
    EXPECT_EQ(byHand.GetCaption(), u"Мој текст");
    action.SetHint(u"Стоп");
    EXPECT_EQ(linked.GetHint(), u"Стоп");
}

// The last argument of UktActionChange asks to fill in only texts that are still at their
// defaults. With true, the item with its own texts keeps them; with false, the action's caption
// replaces even those.
TEST(UktAction, ActionChangeWithDefaultsKeepsAClientsOwnText)
{
    TUktAction action(nullptr);
    action.SetCaption(u"Отвори");
    action.SetHint(u"Отвара");
    TUktMenuItem named(nullptr), captioned(nullptr);
    named.SetName("OpenItem");
    // A caption equal to the component's name counts as a default, so the action may replace it.
    // The hint of this item is still empty and is filled as well.
    named.SetCaption(u"OpenItem");
    captioned.SetCaption(u"Своје");
    captioned.SetHint(u"Свој");
    UktActionChange(&named, &action, true);
    UktActionChange(&captioned, &action, true);
    EXPECT_EQ(named.GetCaption(), u"Отвори");
    EXPECT_EQ(named.GetHint(), u"Отвара");
    EXPECT_EQ(captioned.GetCaption(), u"Своје");
    EXPECT_EQ(captioned.GetHint(), u"Свој");
    UktActionChange(&captioned, &action, false);
    EXPECT_EQ(captioned.GetCaption(), u"Отвори");

    TUktAction copy(nullptr);
    copy.Assign(&action);
    EXPECT_EQ(copy.GetCaption(), u"Отвори");
    EXPECT_EQ(copy.GetHint(), u"Отвара");
}

TEST(UktCommonControls, WideHintsAndStatusText)
{
    TAnsiCodePageScope ansi(1252);
    TForm form(nullptr);
    TUktEdit edit(&form);
    edit.SetParent(&form);
    TUktUpDown upDown(&form);
    upDown.SetParent(&form);
    // A hint holds a short and a long part with a bar between them; WideGetLongHint gives the part
    // after the bar.
    upDown.SetHint(u"Опсег|Најнижа температура");
    EXPECT_EQ(WideGetLongHint(upDown.GetHint()), u"Најнижа температура");
    TUktStatusBar status(&form);
    status.SetParent(&form);
    status.SetSimpleText(u"Веза успостављена");
    EXPECT_EQ(status.GetSimpleText(), u"Веза успостављена");
    // The qualified call bypasses the kit's setter and changes only the framework's 8-bit text.
    // The wide getter has to notice this and give the new text, not the wide one kept from before.
    status.TStatusBar::SetSimpleText("Offline");
    EXPECT_EQ(status.GetSimpleText(), u"Offline");
    TUktProgressBar progress(&form);
    TUktTrackBar track(&form);
    progress.SetHint(u"Ω");
    track.SetHint(u"Ω");
    EXPECT_EQ(progress.GetHint(), u"Ω");
}

TEST(UktGallery, PlacesTheSampleAndPaintsIt)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 560);
    AddUnicodeControlsToGallery(&form);
    EXPECT_GT(form.GetComponentCount(), 10);
    // The sample is searched for by its type and password character, not by name, so the gallery
    // may place its controls in any order. If several match, the last one found is used.
    TUktEdit* password = nullptr;
    for (int i = 0; i < form.GetComponentCount(); ++i)
        if (auto* edit = dynamic_cast<TUktEdit*>(form.GetComponent(i)); edit && edit->GetPasswordChar())
            password = edit;
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->GetPasswordChar(), u'●');
    // The data-aware part shows the first kiln of its own database.
    TUktDBEdit* kiln = nullptr;
    TUktDBGrid* grid = nullptr;
    for (int i = 0; i < form.GetComponentCount(); ++i) {
        if (auto* edit = dynamic_cast<TUktDBEdit*>(form.GetComponent(i)))
            kiln = edit;
        if (auto* found = dynamic_cast<TUktDBGrid*>(form.GetComponent(i)))
            grid = found;
    }
    ASSERT_NE(kiln, nullptr);
    EXPECT_EQ(kiln->GetText(), u"Комора 1");
    ASSERT_NE(grid, nullptr);
    // Columns count from zero, so this is the third one.
    EXPECT_EQ(grid->GetColumns()->GetColumn(2)->GetTitle()->GetCaption(), u"Режим");
    form.Show();
    auto image = RenderToImage(&form);
    EXPECT_EQ(image->GetWidth(), form.GetWidth());
}

// A drag is played as mouse down, move and up, with each point given in the coordinates of the
// control that receives it. The first drag takes the kiln form out of the pages, the second puts
// it back.
TEST(UktGallery, TheDockedKilnDragsOutByItsTabAndBackOntoThePages)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 560);
    AddUnicodeFeaturesToGallery(&form);
    form.Show();
    TUktPageControl* pages = nullptr;
    for (int i = 0; i < form.GetComponentCount(); ++i)
        if (auto* found = dynamic_cast<TUktPageControl*>(form.GetComponent(i)); found && found->GetDockSite())
            pages = found;
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->GetDockClientCount(), 1);
    auto* kiln = dynamic_cast<TUktForm*>(pages->GetDockClients(0));
    ASSERT_NE(kiln, nullptr);
    // The count includes the sheet that holds the docked kiln, which is the last one; its tab
    // therefore has the index sheets - 1.
    const int sheets = pages->GetPageCount();

    const TRect tab = pages->TabRect(sheets - 1);
    SendMouseDown(pages, tab.Left + 3, tab.Top + 3);
    // The form is 800 wide, so x = 900 lies outside it and the drop leaves the kiln floating.
    SendMouseMove(&form, 900, 500);
    SendMouseUp(&form, 900, 500);
    ASSERT_EQ(kiln->GetParent(), nullptr) << "still docked";
    EXPECT_TRUE(kiln->Floating());
    EXPECT_EQ(pages->GetPageCount(), sheets - 1);

    // Now the kiln's own window is picked up, near the lower right corner of its client area, and
    // dropped on the middle of the pages.
    SendMouseDown(kiln, kiln->GetClientWidth() - 4, kiln->GetClientHeight() - 4);
    SendMouseMove(pages, pages->GetWidth() / 2, pages->GetHeight() / 2);
    SendMouseUp(pages, pages->GetWidth() / 2, pages->GetHeight() / 2);
    EXPECT_EQ(kiln->GetHostDockSite(), pages);
    ASSERT_EQ(pages->GetPageCount(), sheets);
    EXPECT_EQ(dynamic_cast<TUktTabSheet*>(pages->GetPages(sheets - 1))->GetCaption(), u"Пећ 3 · Peć 3");
}

TEST(UktEditDelete, RemovesTheCharacterAfterTheCaretAndIsAlwaysEnabled)
{
    TForm form(nullptr);
    TUktEdit edit(&form);
    edit.SetParent(&form);
    TUktEditDelete action(nullptr);
    action.SetCaption(u"Обриши");
    // Each caret position acts on "Пећ1": at 3 the digit goes, at 4 there is nothing after the
    // caret and the text stays, at 0 the first letter goes.
    struct Case {
        int caret;
        const char16_t* after;
    } cases[] = {{3, u"Пећ"}, {4, u"Пећ1"}, {0, u"ећ1"}};
    for (const Case& c : cases) {
        edit.SetText(u"Пећ1");
        edit.SetSelStart(c.caret);
        edit.SetSelLength(0);
        // Disabled beforehand, so that the check below proves UpdateTarget switches the action on,
        // even with the caret at the end.
        action.SetEnabled(false);
        action.UpdateTarget(&edit);
        EXPECT_TRUE(action.GetEnabled());
        action.ExecuteTarget(&edit);
        EXPECT_EQ(edit.GetText(), c.after);
    }
    edit.SetText(u"abcd");
    edit.SetSelStart(1);
    // The selection covers "bc". Only that is removed; the "d" after it stays, so the result is
    // "ad" and not "a".
    edit.SetSelLength(2);
    action.ExecuteTarget(&edit);
    EXPECT_EQ(edit.GetText(), u"ad");
}

TEST(UktAction, ALinkedControlDoesNotStoreTheActionsTextAndItsHintShowsTheShortcut)
{
    TForm form(nullptr);
    TUktButton button(&form);
    button.SetParent(&form);
    TUktAction action(nullptr);
    action.SetCaption(u"&Отвори");
    action.SetHint(u"Отвори|Отвара конфигурацију");
    action.SetShortCut(scCtrl | 'O');
    button.SetAction(&action);
    EXPECT_EQ(button.GetCaption(), u"&Отвори");
    // While the button shows the action's texts they belong to the action, so the form stream need
    // not hold a second copy.
    EXPECT_FALSE(button.IsCaptionStored());
    EXPECT_FALSE(button.IsHintStored());

    // The message carries the address of this record and the button's answer is read back from it.
    // The hint is the part before the bar, followed by the shortcut: "Отвори" and "(Ctrl+O)".
    THintInfo info;
    info.HintControl = &button;
    button.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(GetWideHintText(&info), u"Отвори (Ctrl+O)");
    // The application object is shared by the tests of the process, so the setting is put back
    // right after the message.
    UktApplication->SetHintShortCuts(false);
    THintInfo plain;
    plain.HintControl = &button;
    button.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&plain));
    UktApplication->SetHintShortCuts(true);
    EXPECT_EQ(GetWideHintText(&plain), u"Отвори");

    button.SetCaption(u"Своје");
    EXPECT_TRUE(button.IsCaptionStored());
    // Unlinked while both objects exist; the action was declared after the button and is destroyed
    // before it.
    button.SetAction(nullptr);
}

TEST(UktStandardActions, EditCutShowsItsWideCaptionOnALinkedButton)
{
    TForm form(nullptr);
    TUktButton button(&form);
    button.SetParent(&form);
    TUktEditCut cut(nullptr);
    cut.SetCaption(u"Исеци");
    button.SetAction(&cut);
    EXPECT_EQ(button.GetCaption(), u"Исеци");
    cut.SetCaption(u"Исеци све");
    EXPECT_EQ(button.GetCaption(), u"Исеци све");
    button.SetAction(nullptr);
}

// The script answers the dialogs in the order its answers were queued: the open dialog gets a
// file, the save dialog a cancel. Execute returns true for both, since it tells that the action
// ran; whether the user accepted is told by OnAccept and GetExecuteResult.
TEST(UktStandardActions, FileActionsShowWideDialogsThroughTheScript)
{
    TDialogScript script;
    TUktFileOpen open(nullptr);
    TUktFileSaveAs saveAs(nullptr);
    ASSERT_NE(open.GetDialog(), nullptr);
    ASSERT_NE(saveAs.GetDialog(), nullptr);
    int accepted = 0;
    open.OnAccept = [&](TObject*) { ++accepted; };
    open.GetDialog()->SetTitle(u"Отвори конфигурацију");
    script.ChooseFiles({"/tmp/Пећ 2.cfg"});
    script.Answer(mrCancel);
    EXPECT_TRUE(open.Execute());
    EXPECT_TRUE(saveAs.Execute());
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].Kind, dkOpen);
    EXPECT_EQ(script.Shown()[1].Kind, dkSave);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(open.GetDialog()->GetTitle(), u"Отвори конфигурацију");
    EXPECT_EQ(open.GetDialog()->GetFiles()->Get(0), u"/tmp/Пећ 2.cfg");
    EXPECT_FALSE(saveAs.GetExecuteResult());
}

TEST(UktStandardActions, AssignmentCopiesWideTextsDialogEventsFileNameAndSearchFind)
{
    TAnsiCodePageScope ansi(1252);
    // The three handlers append to this one text, so calling the copy's handlers shows which were
    // copied and that none were swapped.
    std::string fired;
    TUktFileOpenWith source(nullptr);
    source.SetCaption(u"Отвори са…");
    source.SetHint(u"Отвори са|Отвара извештај");
    source.BeforeExecute = [&](TObject*) { fired += "before "; };
    source.OnAccept = [&](TObject*) { fired += "accept "; };
    source.OnCancel = [&](TObject*) { fired += "cancel "; };
    source.SetFileName("/tmp/Извештај.pdf");

    TUktFileOpenWith copy(nullptr);
    copy.Assign(&source);
    EXPECT_EQ(copy.GetCaption(), u"Отвори са…");
    EXPECT_EQ(copy.GetHint(), u"Отвори са|Отвара извештај");
    EXPECT_EQ(copy.GetFileName(), "/tmp/Извештај.pdf");
    // Checked with ASSERT because the next lines call the handlers, which must not be empty.
    ASSERT_TRUE(copy.BeforeExecute && copy.OnAccept && copy.OnCancel);
    copy.BeforeExecute(&copy);
    copy.OnAccept(&copy);
    copy.OnCancel(&copy);
    EXPECT_EQ(fired, "before accept cancel ");

    // Between different dialog actions only the events travel; a framework action gives its 8-bit texts.
    TUktColorSelect colour(nullptr);
    colour.Assign(&source);
    EXPECT_TRUE(colour.OnAccept);
    TFileOpenWith plain(nullptr);
    plain.SetCaption("Open with");
    plain.SetFileName("/tmp/a.txt");
    copy.Assign(&plain);
    EXPECT_EQ(copy.GetCaption(), u"Open with");
    EXPECT_EQ(copy.GetFileName(), "/tmp/a.txt");
    // The plain action has no handler, and assigning it clears the one copied earlier.
    EXPECT_FALSE(copy.OnAccept);

    TUktSearchFind find(nullptr);
    TUktSearchFindNext next(nullptr), nextCopy(nullptr);
    next.SetSearchFind(&find);
    nextCopy.Assign(&next);
    // The copy refers to the same find action; it does not make one of its own.
    EXPECT_EQ(nextCopy.GetSearchFind(), &find);
}

namespace {

// One kind of kit client an action can be linked to; the menu item is the reference the controls follow.
struct TActionClientKind {
    const char* name;
    // Creates the client with the form as its owner, so callers do not delete it.
    TObject* (*make)(TForm& form);
};

// One instance of this template per class gives the table below plain function pointers of a
// single type.
template <class TClient>
TObject* MakeControl(TForm& form)
{
    auto* control = new TClient(&form);
    control->SetParent(&form);
    return control;
}

// A menu item is not a control and has no parent to set, so it cannot go through MakeControl.
TObject* MakeMenuItem(TForm& form) { return new TUktMenuItem(&form); }

// A row added here enters the control into four tests: three take the table through
// ControlsAndMenuItem, and the one on clicks and freed actions reads it directly because it needs
// a TControl.
const TActionClientKind LinkableControls[] = {
    {"button", MakeControl<TUktButton>},
    {"check box", MakeControl<TUktCheckBox>},
    {"radio button", MakeControl<TUktRadioButton>},
    {"label", MakeControl<TUktLabel>},
    {"static text", MakeControl<TUktStaticText>},
    {"panel", MakeControl<TUktPanel>},
    {"group box", MakeControl<TUktGroupBox>},
    {"tool button", MakeControl<TUktToolButton>},
    {"list view", MakeControl<TUktListView>},
    {"extended combo box", MakeControl<TUktWideTextControl<TComboBoxEx>>},
    {"speed button", MakeControl<TUktWideTextControl<TSpeedButton>>},
    {"edit", MakeControl<TUktEdit>},
};

std::vector<TActionClientKind> ControlsAndMenuItem()
{
    std::vector<TActionClientKind> kinds(std::begin(LinkableControls), std::end(LinkableControls));
    kinds.push_back({"menu item", MakeMenuItem});
    return kinds;
}

// Menu items and controls share no base class with a SetAction, so the client's type decides. The
// client must be one of the two; a null action unlinks it.
void LinkClient(TObject* client, TBasicAction* action)
{
    if (auto* item = dynamic_cast<TUktMenuItem*>(client))
        item->SetAction(action);
    else
        dynamic_cast<TControl*>(client)->SetAction(action);
}

// Under code page 1252 every Cyrillic text below has only question marks for its 8-bit form, so a client
// that takes the action's 8-bit text instead of the wide one shows them.
template <class TWideAction>
void CheckWideTextsReachEveryKindOfClient()
{
    // Action and form are new for each kind, so nothing carries over from one client to the next.
    for (const TActionClientKind& kind : ControlsAndMenuItem()) {
        SCOPED_TRACE(kind.name);
        TWideAction action(nullptr);
        action.SetCaption(u"Пуск печи");
        action.SetHint(u"Пуск|Покреће комору");
        TForm form(nullptr);
        TObject* client = kind.make(form);
        LinkClient(client, &action);
        EXPECT_EQ(UktActionClient_GetCaption(client), u"Пуск печи");
        EXPECT_EQ(UktActionClient_GetHint(client), u"Пуск|Покреће комору");

        action.SetCaption(u"Ж старт");
        EXPECT_EQ(UktActionClient_GetCaption(client), u"Ж старт");
        action.SetCaption(u"Щ старт");   // the same "? ?????" in 8 bits
        EXPECT_EQ(UktActionClient_GetCaption(client), u"Щ старт");
        action.SetHint(u"Стоп|Зауставља комору");
        EXPECT_EQ(UktActionClient_GetHint(client), u"Стоп|Зауставља комору");

        // A change of the framework's 8-bit caption of the same action reaches the client too.
        action.TCustomAction::SetCaption("Start");
        EXPECT_EQ(UktActionClient_GetCaption(client), u"Start");
        LinkClient(client, nullptr);
    }
}

} // namespace

// Runs the same steps for a plain kit action and for a standard one, whose wide texts must behave
// alike.
TEST(UktActionLink, EveryKindOfClientShowsTheWideCaptionAndHintOfAUnicodeAction)
{
    TAnsiCodePageScope ansi(1252);
    {
        SCOPED_TRACE("TUktAction");
        CheckWideTextsReachEveryKindOfClient<TUktAction>();
    }
    {
        SCOPED_TRACE("TUktEditCut");
        CheckWideTextsReachEveryKindOfClient<TUktEditCut>();
    }
}

TEST(UktActionLink, AClientChangedByHandKeepsItsTextThoughItsAnsiFormMatchesTheAction)
{
    TAnsiCodePageScope ansi(1252);
    for (const TActionClientKind& kind : ControlsAndMenuItem()) {
        SCOPED_TRACE(kind.name);
        TUktAction action(nullptr);
        action.SetCaption(u"Ж старт");
        action.SetHint(u"Пуск");
        TForm form(nullptr);
        // Two clients of the same kind hang on one action: one is left alone and must follow it,
        // the other is changed by hand and must not. Comparing the 8-bit forms would take both for
        // unchanged.
        TObject* linked = kind.make(form);
        TObject* byHand = kind.make(form);
        LinkClient(linked, &action);
        LinkClient(byHand, &action);
        UktActionClient_SetCaption(byHand, u"Ю текст");   // "? ?????" in 8 bits, as the action's caption
        UktActionClient_SetHint(byHand, u"Свој");         // "????" as the action's hint

        action.SetCaption(u"Покрени");
        action.SetHint(u"Стоп");
        // The links ask for the action's texts while its 8-bit ones change; that must not spoil them.
        EXPECT_EQ(action.GetCaption(), u"Покрени");
        EXPECT_EQ(action.GetHint(), u"Стоп");
        EXPECT_EQ(UktActionClient_GetCaption(linked), u"Покрени");
        EXPECT_EQ(UktActionClient_GetHint(linked), u"Стоп");
        EXPECT_EQ(UktActionClient_GetCaption(byHand), u"Ю текст");
        EXPECT_EQ(UktActionClient_GetHint(byHand), u"Свој");
        LinkClient(linked, nullptr);
        LinkClient(byHand, nullptr);
    }
}

TEST(UktActionLink, APlainFrameworkActionGivesItsAnsiTextsMadeWide)
{
    TAnsiCodePageScope ansi(1252);
    for (const TActionClientKind& kind : ControlsAndMenuItem()) {
        SCOPED_TRACE(kind.name);
        TAction action(nullptr);
        // The literal is split because a hex escape takes every hex digit that follows: unsplit,
        // the two f's of "ffnen" would be read as part of the number.
        action.SetCaption("\xD6" "ffnen");   // "Öffnen" in code page 1252
        action.SetHint("\xD6" "ffnet");
        TForm form(nullptr);
        TObject* client = kind.make(form);
        LinkClient(client, &action);
        EXPECT_EQ(UktActionClient_GetCaption(client), u"Öffnen");
        EXPECT_EQ(UktActionClient_GetHint(client), u"Öffnet");
        action.SetCaption("Schlie\xDF" "en");
        action.SetHint("Schlie\xDF" "t");
        EXPECT_EQ(UktActionClient_GetCaption(client), u"Schließen");
        EXPECT_EQ(UktActionClient_GetHint(client), u"Schließt");
        LinkClient(client, nullptr);
    }
}

TEST(UktActionLink, TheKitsLinkKeepsTheFrameworksRulesForClickEnabledCheckedAndAFreedAction)
{
    for (const TActionClientKind& kind : LinkableControls) {
        SCOPED_TRACE(kind.name);
        TForm form(nullptr);
        auto* control = dynamic_cast<TControl*>(kind.make(form));
        // Held by pointer so that the test can free the action while the control still exists.
        auto action = std::make_unique<TUktAction>(nullptr);
        int executed = 0, clicked = 0;
        action->OnExecute = [&](TObject*) { ++executed; };
        // Set before linking, to show that the link brings over the present state and not only
        // later changes.
        action->SetEnabled(false);
        action->SetChecked(true);
        control->SetAction(action.get());
        EXPECT_EQ(control->GetAction(), action.get());
        EXPECT_FALSE(control->GetEnabled());
        action->SetEnabled(true);
        EXPECT_TRUE(control->GetEnabled());
        if (auto* box = dynamic_cast<TCustomCheckBox*>(control)) {
            EXPECT_TRUE(box->GetChecked());
            action->SetChecked(false);
            EXPECT_FALSE(box->GetChecked());
        }
        if (auto* tool = dynamic_cast<TToolButton*>(control)) {
            // The action is still checked here, as the block above runs only for check box kinds.
            // A tool button shows that state as being pressed.
            EXPECT_TRUE(tool->GetDown());
            action->SetChecked(false);
            EXPECT_FALSE(tool->GetDown());
        }

        // The control has no click handler yet, so the click runs the action. Once it has its own,
        // that handler runs instead: executed stays at 1 and clicked becomes 1.
        control->Click();
        EXPECT_EQ(executed, 1);
        control->OnClick = [&](TObject*) { ++clicked; };
        control->Click();
        EXPECT_EQ(executed, 1);
        EXPECT_EQ(clicked, 1);

        // Freeing the action must clear the control's reference to it. The control's own handler
        // remains and counts the second click.
        action.reset();
        EXPECT_EQ(control->GetAction(), nullptr);
        control->Click();
        EXPECT_EQ(clicked, 2);
    }
}

TEST(UktAction, FreeSettersAndAssignFromAControlCarryWideTexts)
{
    TAnsiCodePageScope ansi(1252);
    TForm form(nullptr);
    TUktCustomAction wide(&form);
    TAction plain(&form);
    UktAction_SetCaption(&wide, u"Почни");
    UktAction_SetHint(&wide, u"Парење");
    // The same free function also takes a framework action, which holds 8-bit text only; under
    // code page 1252 the "é" becomes the byte E9.
    UktAction_SetCaption(&plain, u"Café");
    EXPECT_EQ(UktAction_GetCaption(&wide), u"Почни");
    EXPECT_EQ(UktAction_GetHint(&wide), u"Парење");
    EXPECT_EQ(plain.GetCaption(), "Caf\xE9");

    auto* button = new TUktButton(&form);
    button->SetCaption(u"Стани");
    button->SetHint(u"Хлађење");
    // Actions start enabled, so a disabled button is needed to see that Assign copies this state.
    button->SetEnabled(false);
    TUktAction fromControl(&form);
    fromControl.Assign(button);
    EXPECT_EQ(fromControl.GetCaption(), u"Стани");
    EXPECT_EQ(fromControl.GetHint(), u"Хлађење");
    EXPECT_FALSE(fromControl.GetEnabled());
}

TEST(UktActionLink, EachKindOfControlGetsTheWideLinkBuiltOnItsFrameworkLink)
{
    TForm form(nullptr);
    // Each row pairs a framework control with a test for the link class it should get. The lambdas
    // capture nothing and so convert to plain function pointers.
    struct Case { const char* name; TControl* control; bool (*matches)(TControlActionLink*); } cases[] = {
        {"extended combo box", new TComboBoxEx(&form), [](TControlActionLink* l) { return dynamic_cast<TUktComboBoxExActionLink*>(l) != nullptr; }},
        {"list view", new TListView(&form), [](TControlActionLink* l) { return dynamic_cast<TUktListViewActionLink*>(l) != nullptr; }},
        {"combo box", new TComboBox(&form), [](TControlActionLink* l) { return dynamic_cast<TUktWinControlActionLink*>(l) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller owns the new link, which is freed at the end of each pass while the form and
        // its controls still exist.
        const std::unique_ptr<TControlActionLink> link = UktControl_CreateActionLink(c.control);
        EXPECT_TRUE(c.matches(link.get()));
    }
    // Checked at compile time: the kit's link must derive from the framework's own link for this
    // control, or it would lose that link's behaviour.
    static_assert(std::is_base_of_v<TComboBoxExActionLink, TUktComboBoxExActionLink>);
}
