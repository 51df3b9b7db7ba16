// The standard controls' part of the gallery.
#include "framework/testing/GalleryStandard.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrlsRich.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Mask.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/core/SysUtils.h"

namespace {

// Fills parent with two group boxes of preset controls at fixed positions. Place makes the
// container that shows a control its owner too, so freeing parent takes down the whole tree. The
// event handlers run later and hold copies of control pointers, which is sound only while those
// controls live together in one group. One action links the list box, its popup menu and a button:
// its update handler looks at the list's selection, and its execute handler deletes the selected
// kiln.
template <typename T>
T* Place(TWinControl* parent, int left, int top, int width, int height)
{
    auto* control = new T(parent);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

}  // namespace

void AddStandardControlsToGallery(TWinControl* parent)
{
    auto* group = Place<TGroupBox>(parent, 8, 8, 560, 330);
    group->SetText("Standard controls");

    auto* nameLabel = Place<TLabel>(group, 12, 26, 70, 17);
    nameLabel->SetText("&Kiln name:");
    auto* name = Place<TEdit>(group, 90, 22, 140, 21);
    name->SetText("Kiln 1");
    // The K after the ampersand is the accelerator; a label cannot take the focus, so it goes to
    // this edit.
    nameLabel->SetFocusControl(name);

    Place<TLabel>(group, 12, 54, 70, 17)->SetText("Password:");
    auto* password = Place<TEdit>(group, 90, 50, 140, 21);
    // Masks the display only; the edit's text is still the word set below.
    password->SetPasswordChar(u'*');
    password->SetText("steam");

    Place<TLabel>(group, 12, 82, 70, 17)->SetText("Start time:");
    auto* start = Place<TMaskEdit>(group, 90, 78, 80, 21);
    // In the mask, 9 is an optional digit and 0 a required one. The 1 keeps the colon as part of
    // the text, which is why the value below is written with it, and the underscore marks blanks.
    start->SetEditMask("!90:00;1;_");
    start->SetText("06:30");

    auto* memo = Place<TMemo>(group, 12, 108, 218, 70);
    memo->Lines()->Add("Charge 42: beech, 18 m3");
    memo->Lines()->Add("Program: steaming 36 h");
    memo->SetScrollBars(ssVertical);

    auto* combo = Place<TComboBox>(group, 12, 186, 100, 21);
    // Accepts only entries of the list, so the choice is made by index. The second combo keeps its
    // default style and is given its value as text.
    combo->SetStyle(csDropDownList);
    for (const char* port : {"COM1", "COM2", "COM3", "COM4"})
        combo->Items()->Add(port);
    combo->SetItemIndex(0);
    auto* baud = Place<TComboBox>(group, 120, 186, 110, 21);
    for (const char* rate : {"1200", "2400", "4800", "9600", "19200"})
        baud->Items()->Add(rate);
    baud->SetText("9600");

    auto* list = Place<TListBox>(group, 12, 214, 218, 80);
    for (int kiln = 1; kiln <= 8; ++kiln)
        list->Items()->Add("Kiln " + IntToStr(kiln));
    list->SetItemIndex(0);

    auto* check = Place<TCheckBox>(group, 245, 22, 140, 17);
    check->SetText("&Log to file");
    check->SetChecked(true);
    auto* grayed = Place<TCheckBox>(group, 245, 42, 140, 17);
    grayed->SetText("Alarm sound");
    grayed->SetAllowGrayed(true);
    // The third state, neither checked nor unchecked; SetAllowGrayed lets clicks reach it as well.
    grayed->SetState(cbGrayed);

    auto* radio = Place<TRadioGroup>(group, 245, 64, 150, 90);
    radio->SetText("Temperature");
    for (const char* unit : {"Celsius", "Fahrenheit", "Kelvin"})
        radio->Items()->Add(unit);
    radio->SetItemIndex(0);

    auto* bar = Place<TScrollBar>(group, 245, 162, 150, 17);
    // Position first, then the range: 40 within 0 to 100.
    bar->SetParams(40, 0, 100);

    auto* bevel = Place<TBevel>(group, 245, 186, 150, 2);
    bevel->SetShape(bsTopLine);

    // The two arrays are paired by index: a lime circle, a yellow rounded rectangle and a red
    // square.
    const TShapeType shapes[] = {stCircle, stRoundRect, stSquare};
    const TColor colours[] = {clLime, clYellow, clRed};
    for (int i = 0; i < 3; ++i) {
        // A step of 40 for shapes 32 wide leaves gaps of 8, with left edges at 245, 285 and 325.
        auto* shape = Place<TShape>(group, 245 + i * 40, 196, 32, 32);
        shape->SetShape(shapes[i]);
        shape->GetBrush()->SetColor(colours[i]);
    }

    auto* paint = Place<TPaintBox>(group, 405, 22, 140, 60);
    // Runs at each repaint and reads the size afresh, so the drawing follows the control's current
    // bounds.
    paint->OnPaint = [paint](TObject*) {
        TCanvas* canvas = paint->GetCanvas();
        canvas->GetBrush()->SetColor(clWhite);
        canvas->GetPen()->SetColor(clBlack);
        canvas->Rectangle(0, 0, paint->GetWidth(), paint->GetHeight());
        canvas->GetPen()->SetColor(clBlue);
        canvas->MoveTo(4, paint->GetHeight() - 6);
        // Draws a jagged line above a baseline 6 from the bottom. At height 60 the baseline is 54
        // and the remainder lies in 0 to 49, so y stays within 5 to 54; x = 12 gives 144 % 50 = 44
        // and y = 10. The height must stay above 10, because the modulus is the height less 10.
        for (int x = 4; x < paint->GetWidth() - 4; x += 8)
            canvas->LineTo(x, paint->GetHeight() - 6 - (x * x) % (paint->GetHeight() - 10));
    };

    for (int i = 0; i < 3; ++i) {
        auto* speed = Place<TSpeedButton>(group, 405 + i * 26, 92, 24, 22);
        speed->SetText(AnsiString(1, static_cast<char>('A' + i)));
        // A shared group index other than 0 makes the buttons exclusive: pressing B releases A.
        // Just the first starts down.
        speed->SetGroupIndex(1);
        speed->SetDown(i == 0);
    }

    // A rich edit showing its own attributes: a bold centred heading and a red reading.
    auto* rich = Place<TRichEdit>(group, 405, 120, 145, 138);
    rich->SetWideText(u"Komora 1 / Комора 1\r\nTemperatura / Температура: 72 °C");
    rich->SetSelStart(0);
    // Covers the heading exactly: 8 characters, 3 for the separator and 8 more. Attributes apply
    // to the selection, so a different heading needs a different count.
    rich->SetSelLength(19);
    rich->SelAttributes()->SetStyle(TFontStyles{fsBold});
    rich->SelAttributes()->SetSize(10);
    rich->Paragraph()->SetAlignment(taCenter);
    // The reading "72 °C" is five characters long, so the selection starts five before the end of
    // the text.
    rich->SetSelStart(static_cast<int>(rich->GetWideText().size()) - 5);
    rich->SetSelLength(5);
    rich->SelAttributes()->SetColor(clRed);
    // Drops the selection, which would otherwise stay highlighted.
    rich->SetSelLength(0);

    auto* ok = Place<TButton>(group, 405, 266, 70, 25);
    ok->SetText("OK");
    // Enter presses this button, and Escape the one marked with SetCancel below.
    ok->SetDefault(true);
    auto* cancel = Place<TButton>(group, 480, 266, 70, 25);
    cancel->SetText("Cancel");
    cancel->SetCancel(true);

    // A popup menu on the list box whose items follow two actions.
    auto* actions = new TActionList(group);
    auto* remove = new TAction(group);
    remove->SetActionList(actions);
    remove->SetCaption("&Remove kiln");
    remove->SetShortCut(ShortCut(VK_DELETE, TShiftState{ssCtrl}));
    // The index is -1 when no kiln is selected, which disables the action and with it the menu
    // item and the button that use it.
    remove->OnUpdate = [remove, list](TObject*) { remove->SetEnabled(list->GetItemIndex() >= 0); };
    remove->OnExecute = [list](TObject*) { list->DeleteSelected(); };
    auto* popup = new TPopupMenu(group);
    auto* removeItem = new TMenuItem(group);
    // The item takes its caption, shortcut, enabled state and click from the action, so nothing is
    // set on it directly.
    removeItem->SetAction(remove);
    popup->Items()->Add(removeItem);
    popup->Items()->Add(NewLine());
    // Has its own handler and no action, so it stays enabled when no kiln is selected; that is
    // when it is most useful.
    popup->Items()->Add(NewItem("&Select first", 0, false, true, [list](TObject*) { list->SetItemIndex(0); }, 0, ""));
    list->SetPopupMenu(popup);
    auto* removeButton = Place<TButton>(group, 12, 298, 100, 25);
    removeButton->SetAction(remove);

    // Beside the first group: static text, radio buttons, a picture and two panels with a splitter.
    auto* more = Place<TGroupBox>(parent, 576, 8, 216, 330);
    more->SetText("More controls");

    auto* limitText = Place<TStaticText>(more, 12, 26, 90, 17);
    limitText->SetText("&Limit (°C):");
    auto* limit = Place<TEdit>(more, 110, 22, 90, 21);
    limit->SetText("95");
    limitText->SetFocusControl(limit);

    auto* automatic = Place<TRadioButton>(more, 12, 52, 180, 17);
    automatic->SetText("&Automatic control");
    // Radio buttons under one parent exclude each other, so choosing manual control clears this
    // one.
    automatic->SetChecked(true);
    Place<TRadioButton>(more, 12, 74, 180, 17)->SetText("&Manual control");

    // A kiln drawn into the image's own bitmap: a maroon house with a silver door.
    auto* picture = Place<TImage>(more, 12, 100, 48, 48);
    TBitmap* kiln = picture->GetPicture()->GetBitmap();
    // An empty bitmap has no area to draw on, so the size comes first; it equals that of the image
    // control.
    kiln->SetSize(48, 48);
    kiln->GetCanvas()->GetBrush()->SetColor(clMaroon);
    kiln->GetCanvas()->FillRect(Rect(0, 0, 48, 48));
    kiln->GetCanvas()->GetBrush()->SetColor(clSilver);
    // The corners are left, top, right and bottom: a door 32 wide and 28 high, with 8 of maroon on
    // either side, 16 above and 4 below.
    kiln->GetCanvas()->FillRect(Rect(8, 16, 40, 44));
    Place<TLabel>(more, 70, 116, 130, 17)->SetText("Kiln picture");

    auto* split = Place<TPanel>(more, 12, 160, 192, 156);
    split->SetCaption("");
    split->SetBevelOuter(bvLowered);
    auto* left = new TPanel(split);
    left->SetParent(split);
    left->SetAlign(alLeft);
    left->SetWidth(80);
    left->SetCaption("Plan");
    auto* splitter = new TSplitter(split);
    splitter->SetParent(split);
    splitter->SetAlign(alLeft);
    // Left-aligned controls are stacked in order of their left edges. Placing the splitter at the
    // panel's right edge docks it after the panel, which is the one it then resizes.
    splitter->SetLeft(left->GetLeft() + left->GetWidth());
    auto* right = new TPanel(split);
    right->SetParent(split);
    // Takes what the panel and splitter leave over, so it grows or shrinks as the splitter is
    // dragged.
    right->SetAlign(alClient);
    right->SetCaption("Details");
}
