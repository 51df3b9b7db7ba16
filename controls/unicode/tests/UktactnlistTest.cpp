// Actions with wide captions and hints reaching their menu items; the common controls' wide hints.
#include "controls/unicode/Uktactnlist.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/UktGallery.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdactns.h"
#include "controls/unicode/Uktstdctrls.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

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
    byHand.SetCaption(u"Мој текст");

    action.SetCaption(u"Щ старт");   // the same "? ?????" in 8 bits
    EXPECT_EQ(linked.GetCaption(), u"Щ старт");
    EXPECT_EQ(byHand.GetCaption(), u"Мој текст");
    action.SetHint(u"Стоп");
    EXPECT_EQ(linked.GetHint(), u"Стоп");
}

TEST(UktAction, ActionChangeWithDefaultsKeepsAClientsOwnText)
{
    TUktAction action(nullptr);
    action.SetCaption(u"Отвори");
    action.SetHint(u"Отвара");
    TUktMenuItem named(nullptr), captioned(nullptr);
    named.SetName("OpenItem");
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
    upDown.SetHint(u"Опсег|Најнижа температура");
    EXPECT_EQ(WideGetLongHint(upDown.GetHint()), u"Најнижа температура");
    TUktStatusBar status(&form);
    status.SetParent(&form);
    status.SetSimpleText(u"Веза успостављена");
    EXPECT_EQ(status.GetSimpleText(), u"Веза успостављена");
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
    form.SetBounds(0, 0, 300, 380);
    AddUnicodeControlsToGallery(&form);
    EXPECT_GT(form.GetComponentCount(), 10);
    TUktEdit* password = nullptr;
    for (int i = 0; i < form.GetComponentCount(); ++i)
        if (auto* edit = dynamic_cast<TUktEdit*>(form.GetComponent(i)); edit && edit->GetPasswordChar())
            password = edit;
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->GetPasswordChar(), u'●');
    form.Show();
    auto image = RenderToImage(&form);
    EXPECT_EQ(image->GetWidth(), form.GetWidth());
}

TEST(UktEditDelete, RemovesTheCharacterAfterTheCaretAndIsAlwaysEnabled)
{
    TForm form(nullptr);
    TUktEdit edit(&form);
    edit.SetParent(&form);
    TUktEditDelete action(nullptr);
    action.SetCaption(u"Обриши");
    struct Case {
        int caret;
        const char16_t* after;
    } cases[] = {{3, u"Пећ"}, {4, u"Пећ1"}, {0, u"ећ1"}};
    for (const Case& c : cases) {
        edit.SetText(u"Пећ1");
        edit.SetSelStart(c.caret);
        edit.SetSelLength(0);
        action.SetEnabled(false);
        action.UpdateTarget(&edit);
        EXPECT_TRUE(action.GetEnabled());
        action.ExecuteTarget(&edit);
        EXPECT_EQ(edit.GetText(), c.after);
    }
    edit.SetText(u"abcd");
    edit.SetSelStart(1);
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
    EXPECT_FALSE(button.IsCaptionStored());
    EXPECT_FALSE(button.IsHintStored());

    THintInfo info;
    info.HintControl = &button;
    button.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(GetWideHintText(&info), u"Отвори (Ctrl+O)");

    button.SetCaption(u"Своје");
    EXPECT_TRUE(button.IsCaptionStored());
    button.SetAction(nullptr);
}
