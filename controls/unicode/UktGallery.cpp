// A sample of the kit's Unicode controls for the control gallery.
#include "controls/unicode/UktGallery.h"

#include "controls/unicode/Uktextctrls.h"
#include "controls/unicode/Uktstdctrls.h"

void AddUnicodeControlsToGallery(TWinControl* parent)
{
    const int left = 8;
    int top = 8;

    auto* title = new TUktLabel(parent);
    title->SetParent(parent);
    title->SetBounds(left, top, 300, 16);
    title->SetCaption(u"Парионица · Sušara · 乾燥室 · Ω");
    top += 24;

    auto* userLabel = new TUktLabel(parent);
    userLabel->SetParent(parent);
    userLabel->SetBounds(left, top + 3, 90, 16);
    userLabel->SetCaption(u"&Корисник:");
    auto* user = new TUktEdit(parent);
    user->SetParent(parent);
    user->SetBounds(left + 96, top, 160, 22);
    user->SetText(u"Đorđe Čolić");
    userLabel->SetFocusControl(user);
    top += 28;

    auto* passwordLabel = new TUktLabel(parent);
    passwordLabel->SetParent(parent);
    passwordLabel->SetBounds(left, top + 3, 90, 16);
    passwordLabel->SetCaption(u"&Лозинка:");
    auto* password = new TUktEdit(parent);
    password->SetParent(parent);
    password->SetBounds(left + 96, top, 160, 22);
    password->SetPasswordChar(u'●');
    password->SetText(u"тајна");
    passwordLabel->SetFocusControl(password);
    top += 30;

    auto* port = new TUktComboBox(parent);
    port->SetParent(parent);
    port->SetBounds(left, top, 120, 22);
    for (const char16_t* item : {u"COM1", u"COM2", u"/dev/ttyUSB0"})
        port->GetItems()->Add(item);
    port->SetText(u"COM1");
    auto* baud = new TUktComboBox(parent);
    baud->SetParent(parent);
    baud->SetStyle(csDropDownList);
    baud->SetBounds(left + 128, top, 128, 22);
    for (const char16_t* item : {u"9600", u"19200", u"38400"})
        baud->GetItems()->Add(item);
    baud->SetItemIndex(1);
    top += 30;

    auto* group = new TUktGroupBox(parent);
    group->SetParent(parent);
    group->SetBounds(left, top, 256, 72);
    group->SetCaption(u"Режим · Mode");
    auto* active = new TUktCheckBox(parent);
    active->SetParent(group);
    active->SetBounds(8, 18, 120, 20);
    active->SetCaption(u"&Активна");
    active->SetChecked(true);
    auto* manual = new TUktRadioButton(parent);
    manual->SetParent(group);
    manual->SetBounds(8, 42, 120, 20);
    manual->SetCaption(u"&Ручно");
    auto* automatic = new TUktRadioButton(parent);
    automatic->SetParent(group);
    automatic->SetBounds(130, 42, 120, 20);
    automatic->SetCaption(u"&Аутоматски");
    automatic->SetChecked(true);
    top += 80;

    auto* list = new TUktListBox(parent);
    list->SetParent(parent);
    list->SetBounds(left, top, 124, 64);
    for (const char16_t* item : {u"Комора 1", u"Komora 2", u"室 3"})
        list->GetItems()->Add(item);
    list->SetItemIndex(0);
    auto* memo = new TUktMemo(parent);
    memo->SetParent(parent);
    memo->SetBounds(left + 132, top, 124, 64);
    memo->GetLines()->Add(u"Температура 72 °C");
    memo->GetLines()->Add(u"Влажност 95 %");
    top += 72;

    auto* panel = new TUktPanel(parent);
    panel->SetParent(parent);
    panel->SetBounds(left, top, 160, 28);
    panel->SetCaption(u"Пара укључена ✓");
    auto* ok = new TUktButton(parent);
    ok->SetParent(parent);
    ok->SetBounds(left + 168, top, 88, 26);
    ok->SetCaption(u"&Потврди");
    ok->SetHint(u"Потврди|Чува подешавања");
    ok->SetShowHint(true);
}
