// The grid's editor controls for the control gallery.
#include "grid/support/SgeditorsSample.h"

#include "grid/support/Sgcombo.h"
#include "grid/support/Sgedit.h"
#include "grid/support/Sgspin.h"
#include "grid/support/Sguni.h"

namespace {

// Builds a fixed scene of editor controls on one parent window, in columns under captions. Place
// creates a control of the wanted class, parents it and sets its bounds; Caption uses it for
// labels, and FillItems gives the narrow-text combo boxes one shared list of words.
// AddGridEditorsToGallery then uses the returned pointers to put the controls into the states to
// be shown. Within one control's setup, contents come before the choice that refers to them: items
// before an index, units before a unit, the spin type before its value.
template <class T>
T* Place(TWinControl* parent, int left, int top, int width, int height = 21)
{
    auto* control = new T(parent);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

void Caption(TWinControl* parent, int left, int top, const AnsiString& text)
{
    auto* label = Place<TLabel>(parent, left, top, 130, 16);
    label->SetCaption(text);
}

void FillItems(TCustomComboBox* combo)
{
    // The order matters to the callers: index 0 shows "Hrast", 1 shows "Bukva" and 2 shows
    // "Jasen".
    for (const char* item : {"Hrast", "Bukva", "Jasen", "Bor"})
        combo->Items()->Add(item);
}

}  // namespace

void AddGridEditorsToGallery(TWinControl* parent)
{
    // Flat combo boxes: at rest, hot with a sunken border, etched and disabled (the parent's colour),
    // without a button, and the framework's own look when not flat.
    Caption(parent, 8, 8, "Ravni / Равни");
    auto* plain = Place<TSGComboBox>(parent, 8, 26, 130);
    FillItems(plain);
    plain->SetItemIndex(0);
    auto* hot = Place<TSGComboBox>(parent, 8, 52, 130);
    FillItems(hot);
    hot->SetItemIndex(1);
    hot->SetFocusBorder(true);
    // The hot look comes from sending the control the mouse-enter message, so it does not depend
    // on where the real pointer is.
    hot->Perform(CM_MOUSEENTER);
    auto* etched = Place<TSGComboBox>(parent, 8, 78, 130);
    FillItems(etched);
    etched->SetEtched(true);
    etched->SetColor(clYellow);
    etched->SetText("Jasen");
    etched->SetEnabled(false);
    auto* simple = Place<TSGComboBox>(parent, 8, 104, 130);
    FillItems(simple);
    simple->SetStyle(csSimple);
    simple->SetText("Bor");
    auto* framed = Place<TSGComboBox>(parent, 8, 130, 130);
    FillItems(framed);
    framed->SetFlat(false);
    framed->SetItemIndex(2);
    auto* unicode = Place<TSGUniComboBox>(parent, 8, 156, 130);
    // FillItems cannot serve here: it adds narrow strings through TCustomComboBox, while this list
    // takes UTF-16 text.
    for (const char16_t* item : {u"Храст", u"Буква", u"Јасен"})
        unicode->GetItems()->Add(item);
    unicode->SetItemIndex(0);

    // Edits with a button: classic, flat with a caption, the editor off, a unit, the Unicode one.
    Caption(parent, 150, 8, "Dugme / Дугме");
    Place<TSgEditBtn>(parent, 150, 26, 130);
    auto* flat = Place<TSgEditBtn>(parent, 150, 52, 130);
    flat->GetButton()->SetFlat(true);
    flat->SetButtonCaption(u"...");
    flat->SetText("C:\\Baza");
    auto* locked = Place<TSgEditBtn>(parent, 150, 78, 130);
    locked->SetEditorEnabled(false);
    locked->SetText("12.5");
    locked->SetRightAlign(true);
    auto* unit = Place<TSgUnitEditBtn>(parent, 150, 104, 130);
    for (const char* each : {"mm", "cm", "m"})
        unit->GetUnits()->Add(each);
    unit->SetText("250");
    // The unit is picked by its text, so it has to be one of the strings added to the list just
    // above.
    unit->SetUnitID("mm");
    unit->SetUnitSize(24);
    auto* uniButton = Place<TSgUniEditBtn>(parent, 150, 130, 130);
    uniButton->SetText(u"Ђурђевак");

    // Spin edits: integer, float, date, time, sideways, flat buttons, disabled.
    Caption(parent, 292, 8, "Brojači / Бројачи");
    auto* integer = Place<TSgSpinEdit>(parent, 292, 26, 110);
    integer->SetValue(42);
    auto* real = Place<TSgSpinEdit>(parent, 292, 52, 110);
    // The type goes first, so that the precision and the value are given to a control already in
    // float mode. The date and time edits below keep the same order.
    real->SetSpinType(sptFloat);
    real->SetPrecision(2);
    real->SetFloatValue(72.5);
    real->SetEditAlign(eaRight);
    auto* date = Place<TSgSpinEdit>(parent, 292, 78, 110);
    date->SetSpinType(sptDate);
    date->SetDateValue(EncodeDate(2026, 3, 15));
    auto* time = Place<TSgSpinEdit>(parent, 292, 104, 110);
    time->SetSpinType(sptTime);
    time->SetTimeValue(EncodeTime(8, 30, 0, 0));
    auto* sideways = Place<TSgSpinEdit>(parent, 414, 26, 110);
    sideways->SetDirection(spHorizontal);
    sideways->SetValue(7);
    auto* flatSpin = Place<TSgSpinEdit>(parent, 414, 52, 110);
    flatSpin->SetSpinFlat(true);
    flatSpin->SetValue(3);
    auto* disabled = Place<TSgSpinEdit>(parent, 414, 78, 110);
    disabled->SetValue(100);
    disabled->SetEnabled(false);

    // The Unicode edit and memo.
    Caption(parent, 8, 190, "Unikod / Уникод");
    auto* edit = Place<TSgUniEdit>(parent, 8, 208, 200);
    edit->SetText(u"Сушара 1 – Komora 2");
    auto* memo = Place<TSgUniMemo>(parent, 220, 190, 300, 100);
    // The CR LF splits the text into two lines, one Cyrillic and one Latin, so the memo shows both
    // scripts.
    memo->SetText(u"Пропаривање букве: 8 сати на 85 °C.\r\nParenje bukve traje osam sati na temperaturi od 85 stepeni.");
}
