// The selection, input, display and system components of the instrument library in the component stream:
// every published property set away from its default comes back through the setters as a form loads it,
// a fresh one writes only what is stored always, a stored value of the wrong kind is refused and one out of
// range meets the setter's own rule.

#include "controls/instruments/Blinker.h"
#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvcheckled.h"
#include "controls/instruments/Mvdesign.h"
#include "controls/instruments/Mvdigit.h"
#include "controls/instruments/Mvedit.h"
#include "controls/instruments/Mvlabel.h"
#include "controls/instruments/Mvlcd.h"
#include "controls/instruments/Mvlevelbar.h"
#include "controls/instruments/Mvrocker.h"
#include "controls/instruments/Mvspinner.h"
#include "controls/instruments/Mvsystem.h"
#include "controls/instruments/Mvwheel.h"
#include "controls/instruments/tests/MvStreamingFixture.h"

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mvmore {

// Doubles of the desktop's lock keys and notification area, so that nothing here touches the real ones.
class TLocksDouble : public TLockKeysBackend {
public:
    // Both pointers are borrowed from the fixture and followed again at every call, so a test that
    // changes Locks or LocksAvailable after a backend was made changes what that backend answers.
    // The map and the flag must outlive every double.
    TLocksDouble(std::map<TLockKey, bool>* on, const bool* available) : FOn(on), FAvailable(available) {}
    bool Available() const override { return *FAvailable; }
    // The map is reached through a pointer, so this const method may still use operator[], which
    // adds an entry that is off when a key is missing instead of failing.
    bool IsOn(TLockKey key) const override { return (*FOn)[key]; }
    bool CanSet(TLockKey) const override { return true; }
    // The comma expression stores the new state and then returns true. It does not look at
    // FAvailable, so a call made while the desktop counts as unavailable would still leave its
    // mark in the map, and a test can find it there.
    bool Set(TLockKey key, bool on) override { return (*FOn)[key] = on, true; }

private:
    std::map<TLockKey, bool>* FOn;
    const bool* FAvailable;
};

// Stands in for the notification area by remembering one flag: Show sets it, Hide clears it, and
// the icon and the hint are dropped. The flag belongs to the instance, so two tray icons with a
// double each do not see each other's state.
class TTrayDouble : public TTrayBackend {
public:
    bool Available() const override { return true; }
    void Show(const TIcon&, const WideString&) override { FShown = true; }
    void Hide() override { FShown = false; }
    bool Shown() const override { return FShown; }

private:
    bool FShown = false;
};

// Makes a bitmap of one colour and hands over its ownership. The cases pass Filled(...).get()
// straight into a call, so the bitmap dies at the end of that statement and the pointer is good
// only while the call runs.
std::unique_ptr<TBitmap> Filled(int w, int h, TColor color)
{
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w, h);
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->GetCanvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

// The Text overloads turn values of different types into strings, so that one vector can hold and
// compare them all. Callers cast integers, enums and flags to Int64 first: a plain int or bool
// converts equally well to Int64 and to double, and the call would be ambiguous.
std::string Text(Int64 v) { return std::to_string(v); }
std::string Text(double v)
{
    // Seventeen significant digits tell any two different doubles apart, while a whole number
    // stays short: 42.0 gives "42", the text a later case expects. The longest result, with sign,
    // point and a three-digit exponent, is 24 characters and fits the buffer.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}
// The quotes keep an empty text visible as '' in a failure message and apart from the words "none"
// and "empty" that other overloads return.
std::string Text(const AnsiString& v) { return "'" + std::string(v) + "'"; }
// A reference is compared by the component's name and not by its address, so the components that
// cases refer to need names of their own. A null reference reads "none".
std::string Text(TComponent* c) { return c ? std::string(c->GetName()) : std::string("none"); }
// Describes a picture by its size and its bottom right pixel, so Filled(60, 50, clRed) starts with
// "60x50 " followed by the colour as a number. Two pictures that agree in both read alike, so the
// test pictures have to differ in size or in that pixel.
std::string Text(TBitmap* b)
{
    // Without this check an empty bitmap would be asked for the pixel at -1, -1, and a null one
    // would be dereferenced.
    if (!b || b->GetEmpty())
        return "empty";
    return Text(Int64(b->GetWidth())) + "x" + Text(Int64(b->GetHeight())) + " " +
           Text(Int64(b->GetCanvas()->GetPixels(b->GetWidth() - 1, b->GetHeight() - 1)));
}
// Low and high end joined by a slash. The palette must exist, as there is no null check, and
// changing one end is enough to make the text differ from a fresh one.
std::string Text(TMvPalette* p) { return Text(Int64(p->GetLow())) + "/" + Text(Int64(p->GetHigh())); }

using TValues = std::vector<std::string>;

// One class in the stream: how to make one on the form, a setting of every own published property away
// from its default (set here, not taken from the product), and the values read back through the getters.
struct TCase {
    const char* name;
    // Called three times per case by the round trip test, for the fresh, the source and the copy.
    // Whatever it sets beyond the constructor is shared by all three and so does not count as a
    // change.
    std::function<TComponent*(TForm*)> make;
    // Has to move every entry that values returns away from the fresh state, or the round trip
    // test fails for that entry.
    std::function<void(TComponent*)> setAll;
    // Must return the same number of entries in the same order for any state of the component,
    // since the lists are compared index by index.
    std::function<TValues(TComponent*)> values;
};

// Makes a component with the form as its owner. Nothing in the tests deletes it: it lives until
// TearDown drops the form, so components of earlier cases stay on the form beside later ones.
template <class T>
T* MakeOn(TForm* form)
{
    auto* component = new T(form);
    // Decided at compile time, so that classes that are not controls, such as the bitmap list or
    // the file copier, need no SetParent for this template to compile.
    if constexpr (std::is_base_of_v<TControl, T>)
        component->SetParent(form);
    return component;
}

// Hides the class behind a function returning TComponent*, so that cases for different classes fit
// in one vector.
template <class T>
std::function<TComponent*(TForm*)> Maker()
{
    return [](TForm* form) -> TComponent* { return MakeOn<T>(form); };
}

// Builds a case from typed functions. The static_casts are unchecked and hold because Maker<T> in
// the same case makes the very T they cast to; a TCase written out by hand must keep that pairing
// itself. The functions are captured by value because the case outlives this call.
template <class T>
TCase Row(const char* name, std::function<void(T*)> setAll, std::function<TValues(T*)> values)
{
    return {name, Maker<T>(), [setAll](TComponent* c) { setAll(static_cast<T*>(c)); },
            [values](TComponent* c) { return values(static_cast<T*>(c)); }};
}

// Holds the form and the components that the cases refer to, and swaps the desktop backends for
// doubles while a test runs. Locks and LocksAvailable are declared after Form and would be
// destroyed before it, while key status components on the form may still hold doubles pointing at
// them; TearDown therefore drops the form explicitly.
struct StreamMore : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    // These three pointers do not own anything. The objects get Form as their owner in SetUp, so
    // the pointers are stale once TearDown has reset the form.
    TMvBitmapList* Glyphs = nullptr;
    TEdit* Edit = nullptr;
    TPopupMenu* Menu = nullptr;
    // The state of the simulated keyboard, shared by every lock key double of the test. All three
    // keys start off.
    std::map<TLockKey, bool> Locks{{lkNumLock, false}, {lkCapsLock, false}, {lkScrollLock, false}};
    // Clearing this makes the existing doubles report the lock keys as unavailable too, because
    // they read it through a pointer.
    bool LocksAvailable = true;
    AnsiString SavedTitle;

    void SetUp() override
    {
        // The factories go in before the first component is made, so that no component can ask for
        // a backend earlier and get the real one. This one captures the fixture, so it must be
        // withdrawn before the fixture dies.
        SetLockKeysBackendFactory([this] { return std::make_unique<TLocksDouble>(&Locks, &LocksAvailable); });
        SetTrayBackendFactory([] { return std::make_unique<TTrayDouble>(); });
        // A title no other program holds: reading a single-instance guard claims it.
        SavedTitle = Application->GetTitle();
        // The fixture's address and the time together make the title. Now() counts days, and a day
        // has 24 * 60 * 60 * 1000 = 86400000 milliseconds, so half a day gives 43200000; the cast
        // drops the fraction of a millisecond.
        Application->SetTitle("vd-stream-more-" + IntToStr(static_cast<Int64>(reinterpret_cast<std::uintptr_t>(this))) +
                              "-" + IntToStr(static_cast<Int64>(Now() * 86400000.0)));
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
        Glyphs = new TMvBitmapList(Form.get());
        // The names carry weight: the stream refers to a component by name, and Text prints that
        // name. The refusal cases also rely on Menu1 being a menu and on there being no Edit9.
        Glyphs->SetName("Glyphs");
        // The list holds this one bitmap, so index 0 is the last valid one. The larger indices
        // that the check box and radio button cases set point past the list.
        Glyphs->GetBitmaps()->Add(Filled(39, 13, clRed).get());
        Edit = new TEdit(Form.get());
        Edit->SetName("Edit1");
        Edit->SetParent(Form.get());
        Menu = new TPopupMenu(Form.get());
        Menu->SetName("Menu1");
    }
    void TearDown() override
    {
        // The form goes first, so its components are destroyed while the doubles, the lock map and
        // the test's title are still in place. The factories are cleared last, since the lock key
        // one points at this fixture.
        Form.reset();
        Application->SetTitle(SavedTitle);
        SetTrayBackendFactory(nullptr);
        SetLockKeysBackendFactory(nullptr);
    }
};

// Builds the round trip cases. The three components are captured as plain pointers, so the vector
// must not be used after their form is gone. The setters run in the order written in each case,
// while loading follows the order of the stream; several cases exist because the two orders
// differ.
std::vector<TCase> Cases(TMvBitmapList* glyphs, TEdit* edit, TPopupMenu* menu)
{
    using namespace Mvrocker;
    return {
        // A grayed state must survive the Checked that follows it in the stream.
        Row<TMvBitmapCheckBox>(
            "bitmap check box, grayed",
            [glyphs](TMvBitmapCheckBox* c) {
                c->SetLayout(ImageBottom);
                c->SetMargin(4);
                c->SetSpacing(9);
                c->SetState(vcbGrayed);
                c->SetEnabledGlyphIndex(2);
                // The largest int, far past the end of the list, checks that the index is carried
                // at full width and is not fitted to the bitmaps present when loading.
                c->SetDisabledGlyphIndex(INT_MAX);
                c->SetNumGlyphs(2);
                c->SetTransparentColor(clFuchsia);
                c->GetFont3D()->SetStyle(f3dSunken);
                c->GetFont3D()->SetShadowDepth(4);
                c->SetBitmapList(glyphs);
                c->SetTextureIndex(1);
                c->SetTextureStyle(cbtStretch);
                c->SetAllowGrayed(true);
                c->SetFocusColor(clRed);
                // A negative offset, so that a sign lost on the way through the stream would show.
                c->SetFocusOffset(-1);
            },
            [](TMvBitmapCheckBox* c) {
                return TValues{Text(Int64(c->GetLayout())), Text(Int64(c->GetMargin())), Text(Int64(c->GetSpacing())),
                               Text(Int64(c->GetState())), Text(Int64(c->GetEnabledGlyphIndex())),
                               Text(Int64(c->GetDisabledGlyphIndex())), Text(Int64(c->GetNumGlyphs())),
                               Text(Int64(c->GetTransparentColor())), Text(Int64(c->GetFont3D()->GetStyle())),
                               Text(Int64(c->GetFont3D()->GetShadowDepth())), Text(c->GetBitmapList()),
                               Text(Int64(c->GetTextureIndex())), Text(Int64(c->GetTextureStyle())),
                               Text(Int64(c->GetAllowGrayed())), Text(Int64(c->GetFocusColor())),
                               Text(Int64(c->GetFocusOffset()))};
            }),
        Row<TMvBitmapCheckBox>(
            "bitmap check box, checked", [](TMvBitmapCheckBox* c) { c->SetChecked(true); },
            [](TMvBitmapCheckBox* c) { return TValues{Text(Int64(c->GetChecked())), Text(Int64(c->GetState()))}; }),
        Row<TMvBitmapRadioButton>(
            "bitmap radio button",
            [glyphs](TMvBitmapRadioButton* c) {
                c->SetLayout(ImageTop);
                // Zero counts as a change here: the test demands that a fresh button reads
                // something else. Were the default margin ever to become 0, this line would need
                // another value.
                c->SetMargin(0);
                c->SetSpacing(-3);
                c->SetEnabledGlyphIndex(0);
                c->SetDisabledGlyphIndex(1);
                c->SetNumGlyphs(1);
                c->SetTransparentColor(clBlack);
                c->GetFont3D()->SetHighlightColor(clRed);
                c->SetBitmapList(glyphs);
                c->SetTextureIndex(0);
                c->SetTextureStyle(rbtStretch);
                c->SetChecked(true);
                c->SetFocusColor(clLime);
                c->SetFocusOffset(3);
            },
            [](TMvBitmapRadioButton* c) {
                return TValues{Text(Int64(c->GetLayout())), Text(Int64(c->GetMargin())), Text(Int64(c->GetSpacing())),
                               Text(Int64(c->GetEnabledGlyphIndex())), Text(Int64(c->GetDisabledGlyphIndex())),
                               Text(Int64(c->GetNumGlyphs())), Text(Int64(c->GetTransparentColor())),
                               Text(Int64(c->GetFont3D()->GetHighlightColor())), Text(c->GetBitmapList()),
                               Text(Int64(c->GetTextureIndex())), Text(Int64(c->GetTextureStyle())),
                               Text(Int64(c->GetChecked())), Text(Int64(c->GetFocusColor())),
                               Text(Int64(c->GetFocusOffset()))};
            }),
        Row<TMvRocker>(
            "rocker",
            [](TMvRocker* c) {
                c->SetDepth(7);
                c->SetShadowColor(clNavy);
                // Three different bytes, so that a colour whose channels were swapped on the way
                // would not compare equal.
                c->SetShadowLightColor(0x123456);
                c->SetHighlightColor(clYellow);
                c->SetOutlineColor(clMaroon);
                c->SetOutlineWidth(3);
                c->SetFocusColor(clRed);
                c->SetStyle(rsSwitch);
                // Here the style is set before the state, but the stream carries State ahead of
                // Style, as the list of names for a fresh rocker shows. Loading therefore has to
                // arrive at the same state from the opposite order.
                c->SetState(stLowerDown);
            },
            [](TMvRocker* c) {
                return TValues{Text(Int64(c->GetDepth())), Text(Int64(c->GetShadowColor())),
                               Text(Int64(c->GetShadowLightColor())), Text(Int64(c->GetHighlightColor())),
                               Text(Int64(c->GetOutlineColor())), Text(Int64(c->GetOutlineWidth())),
                               Text(Int64(c->GetFocusColor())), Text(Int64(c->GetState())), Text(Int64(c->GetStyle()))};
            }),
        // A range wholly below the fresh one; the control takes its face's size.
        Row<TMvWheel>(
            "wheel",
            [](TMvWheel* c) {
                // The minimum goes down first so that the range never turns inside out: -10 is
                // then above -500, and -123 lies between the two. Position comes last because it
                // has to fit the finished range.
                c->SetMinValue(-500);
                c->SetMaxValue(-10);
                c->SetPosition(-123);
                c->SetBackImage(Filled(60, 50, clRed).get());
                // Differs from the back image in both size and colour, so two pictures stored
                // under each other's names would be noticed.
                c->SetHandleImage(Filled(7, 7, clBlue).get());
                c->SetBaseAngle(30);
                c->SetRadius(25);
                c->SetTransparent(false);
            },
            [](TMvWheel* c) {
                // Width and height are read as well although no setter above names them: they have
                // to follow from the loaded picture, both on the source and on the copy.
                return TValues{Text(Int64(c->GetMaxValue())),  Text(Int64(c->GetMinValue())),
                               Text(Int64(c->GetPosition())),  Text(c->GetBackImage()),
                               Text(c->GetHandleImage()),      Text(Int64(c->GetBaseAngle())),
                               Text(Int64(c->GetRadius())),    Text(Int64(c->GetTransparent())),
                               Text(Int64(c->GetWidth())),     Text(Int64(c->GetHeight()))};
            }),
        Row<TMvStrEdit>(
            "text edit",
            [](TMvStrEdit* c) {
                c->SetValidKeys("0123456789");
                c->SetAlignment(taRightJustify);
            },
            [](TMvStrEdit* c) { return TValues{Text(c->GetValidKeys()), Text(Int64(c->GetAlignment()))}; }),
        // A range wholly below the fresh one: its maximum comes first and must not be refused.
        Row<TMvNumEdit>(
            "numeric edit",
            [](TMvNumEdit* c) {
                // The fractions .25, .5 and .75 are exact in binary and need no more than two
                // decimals, so neither the conversion to text nor SetDecimals(2) can blur the
                // comparison.
                c->SetMinValue(-50.25);
                c->SetMaxValue(-10.5);
                c->SetDecimals(2);
                c->SetValue(-12.75);
                c->SetRestoreOnEsc(true);
                c->SetAlignment(taCenter);
            },
            [](TMvNumEdit* c) {
                // The text is compared beside the value, since a copy could hold the right number
                // and still show the text it had before loading.
                return TValues{Text(c->GetMaxValue()), Text(c->GetMinValue()), Text(Int64(c->GetDecimals())),
                               Text(c->GetValue()),    Text(c->GetText()),     Text(Int64(c->GetRestoreOnEsc())),
                               Text(Int64(c->GetAlignment()))};
            }),
        Row<TMvLevelBar>(
            "level bar",
            [](TMvLevelBar* c) {
                // As with the wheel, the minimum moves first and the position last: -200, then -10
                // above it, then -40 between them.
                c->SetMinValue(-200);
                c->SetMaxValue(-10);
                c->SetPosition(-40);
                // The second zone is set before the first because the two share 100 percent: 10
                // and then 80 make 90. In the other order 80 would meet whatever share a fresh
                // second zone holds and could be turned down.
                c->SetPercent2(10);
                c->SetPercent1(80);
                // One end of each palette changes, a different pattern for each, so palettes
                // loaded into the wrong place show up. The untouched end tells whether loading
                // disturbed its neighbour.
                c->GetPalette1()->SetLow(clNavy);
                c->GetPalette2()->SetHigh(clWhite);
                c->GetPalette3()->SetLow(0x010101);
                // Bevel.OuterWidth is missing from the names a fresh level bar writes, so this
                // value reaches the stream only because it differs from its default.
                c->GetBevel()->SetOuterWidth(5);
                c->SetOrientation(voHorizontal);
                c->SetSpacing(3);
                c->SetTickHeight(4);
                c->SetStyle(psTopRight);
                c->SetStep(7);
            },
            [](TMvLevelBar* c) {
                return TValues{Text(Int64(c->GetMaxValue())),    Text(Int64(c->GetMinValue())),
                               Text(Int64(c->GetPosition())),    Text(Int64(c->GetPercent1())),
                               Text(Int64(c->GetPercent2())),    Text(c->GetPalette1()),
                               Text(c->GetPalette2()),           Text(c->GetPalette3()),
                               Text(Int64(c->GetBevel()->GetOuterWidth())), Text(Int64(c->GetOrientation())),
                               Text(Int64(c->GetSpacing())),     Text(Int64(c->GetTickHeight())),
                               Text(Int64(c->GetStyle())),       Text(Int64(c->GetStep()))};
            }),
        Row<TMvSpinner>(
            "spinner",
            [edit](TMvSpinner* c) {
                c->SetFocusControl(edit);
                c->SetOrientation(voHorizontal);
                c->GetPalette()->SetLow(clRed);
                c->GetPalette()->SetHigh(clYellow);
            },
            [](TMvSpinner* c) {
                return TValues{Text(c->GetFocusControl()), Text(Int64(c->GetOrientation())), Text(c->GetPalette())};
            }),
        Row<TMvLabel>(
            "effect label",
            [](TMvLabel* c) {
                c->SetAlignment(taLeftJustify);
                c->SetColorHighlight(clYellow);
                c->SetColorShadow(clNavy);
                c->SetStyle(lsShadow);
                c->SetLayout(tlBottom);
                c->SetShadowDepth(5);
                c->SetBitmap(Filled(8, 6, clGreen).get());
                c->SetAngle(90);
                c->SetTransparent(true);
            },
            [](TMvLabel* c) {
                return TValues{Text(Int64(c->GetAlignment())), Text(Int64(c->GetColorHighlight())),
                               Text(Int64(c->GetColorShadow())), Text(Int64(c->GetStyle())),
                               Text(Int64(c->GetLayout())),    Text(Int64(c->GetShadowDepth())),
                               Text(c->GetBitmap()),           Text(Int64(c->GetAngle())),
                               Text(Int64(c->GetTransparent()))};
            }),
        // Sizing itself, the label takes the size of the angle read while loading.
        TCase{"effect label sizing itself",
              [](TForm* form) -> TComponent* {
                  // Caption and automatic sizing belong to the making and not to setAll, so all
                  // three labels share them and the angle alone accounts for a different size. The
                  // caption is much wider than it is high, so a quarter turn changes both the
                  // width and the height.
                  auto* label = MakeOn<TMvLabel>(form);
                  label->SetCaption("Komora");
                  label->SetAutoSize(true);
                  return label;
              },
              [](TComponent* c) { static_cast<TMvLabel*>(c)->SetAngle(90); },
              [](TComponent* c) {
                  auto* label = static_cast<TMvLabel*>(c);
                  return TValues{Text(Int64(label->GetAngle())), Text(Int64(label->GetWidth())),
                                 Text(Int64(label->GetHeight()))};
              }},
        Row<TMvCheckLed>(
            "LED check box",
            [](TMvCheckLed* c) {
                c->SetCheckWidth(33);
                c->SetCheckHeight(11);
                c->SetChecked(true);
                c->SetLayout(ImageRight);
                c->SetMargin(2);
                c->SetSpacing(0);
                c->GetPalette()->SetLow(clBlack);
                c->SetCheckStyle(csRadioButton);
            },
            [](TMvCheckLed* c) {
                return TValues{Text(Int64(c->GetCheckWidth())), Text(Int64(c->GetCheckHeight())),
                               Text(Int64(c->GetChecked())),    Text(Int64(c->GetLayout())),
                               Text(Int64(c->GetMargin())),     Text(Int64(c->GetSpacing())),
                               Text(c->GetPalette()),           Text(Int64(c->GetCheckStyle()))};
            }),
        Row<TMvBitmapList>(
            "bitmap list", [](TMvBitmapList* c) { c->GetBitmaps()->Add(Filled(3, 2, clAqua).get()); },
            [](TMvBitmapList* c) { return TValues{Text(Int64(c->GetBitmaps()->GetCount())), Text(c->GetBitmap(0))}; }),
        Row<TMvStringList>(
            "string list",
            [](TMvStringList* c) {
                // The two words go in against the alphabet, so a list sorted on one side of the
                // stream and not on the other would read back as a different text.
                c->GetStrings()->Add("hrast");
                c->GetStrings()->Add("bukva");
                c->SetSorted(true);
            },
            [](TMvStringList* c) { return TValues{Text(c->GetStrings()->GetTextStr()), Text(Int64(c->GetSorted()))}; }),
        Row<TMvKeyStatus>(
            "key status",
            [](TMvKeyStatus* c) {
                c->SetKeys(TMvKeyStateTypes{ksCAPS, ksSCROLL});
                c->SetMonitorEvents(true);
            },
            [](TMvKeyStatus* c) {
                return TValues{Text(Int64(c->GetKeys().Bits())), Text(Int64(c->GetMonitorEvents()))};
            }),
        Row<TMvRunOnce>(
            "single instance",
            [](TMvRunOnce* c) {
                // Off is the changed state for this flag and the next one: the test requires that
                // a fresh guard reads differently, so both start switched on.
                c->RestorePrevInst = false;
                c->Terminate = false;
                c->MessageText = "Already running";
                c->ShowMessage = true;
            },
            [](TMvRunOnce* c) {
                return TValues{Text(Int64(c->RestorePrevInst)), Text(Int64(c->Terminate)), Text(c->MessageText),
                               Text(Int64(c->ShowMessage))};
            }),
        Row<TMvTrayIcon>(
            "tray icon",
            [menu](TMvTrayIcon* c) {
                TIcon icon;
                // Four pixels for a 2 by 2 icon. The last has another top byte than the rest, so
                // losing that byte in the stream would change the text.
                icon.SetPixels(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF});
                // The icon is a local of this function, so the pointer is good only during the
                // call.
                c->SetIcon(&icon);
                c->SetVisible(true);
                c->SetEnabled(false);
                c->SetHint("Komora");
                c->SetShowHint(true);
                c->SetPopupMenu(menu);
                c->SetHideTaskBtn(true);
                c->SetLeftBtnPopup(true);
            },
            [](TMvTrayIcon* c) {
                // All pixels go into one entry, so that the number of values stays the same for
                // icons of different sizes, as the size check in the test requires. The space
                // after each number keeps neighbours from running together.
                std::string pixels;
                for (DWORD p : c->GetIcon()->GetPixels())
                    pixels += Text(Int64(p)) + " ";
                return TValues{pixels,
                               Text(Int64(c->GetVisible())),
                               Text(Int64(c->GetEnabled())),
                               Text(c->GetHint()),
                               Text(Int64(c->GetShowHint())),
                               Text(c->GetPopupMenu()),
                               Text(Int64(c->GetHideTaskBtn())),
                               Text(Int64(c->GetLeftBtnPopup()))};
            }),
        Row<TMvCopyFile>(
            "file copier",
            [](TMvCopyFile* c) {
                c->DestFile = "/tmp/komora.bak";
                c->SourceFile = "/tmp/komora.db";
                // One more than 16 bits can hold, so a size squeezed into a narrower integer would
                // come back as another number.
                c->BufferSize = 65536;
                c->Overwrite = omEvent;
                c->CopyDateTime = false;
            },
            [](TMvCopyFile* c) {
                return TValues{Text(c->DestFile), Text(c->SourceFile), Text(Int64(c->BufferSize)),
                               Text(Int64(c->Overwrite)), Text(Int64(c->CopyDateTime))};
            }),
        Row<TMvDirScan>(
            "folder scanner",
            [](TMvDirScan* c) {
                c->Mask = "*.txt";
                c->Path = "/var/log";
                c->Recursive = false;
                c->Attributes = TFileAttributes{fatHidden, fatDirectory};
            },
            [](TMvDirScan* c) {
                return TValues{Text(c->Mask), Text(c->Path), Text(Int64(c->Recursive)), Text(Int64(c->Attributes.Bits()))};
            }),
        // An empty path scans the current folder, not the root: it must not come back as the root.
        Row<TMvDirScan>(
            "folder scanner with empty texts",
            [](TMvDirScan* c) {
                // Mask and Path are among the names that are stored even when unchanged, so the
                // empty texts are really written. Left out of the stream, they would come back as
                // whatever a fresh scanner starts with.
                c->Mask = "";
                c->Path = "";
            },
            [](TMvDirScan* c) { return TValues{Text(c->Mask), Text(c->Path)}; }),
        Row<TBlinker>(
            "blinking lamp",
            [](TBlinker* c) {
                c->SetBlink(true);
                c->SetShape(stCircle);
                c->SetOnColor(clLime);
                c->SetOffColor(clNavy);
                c->SetPeriod(250);
            },
            [](TBlinker* c) {
                return TValues{Text(Int64(c->GetBlink())), Text(Int64(c->GetShape())), Text(Int64(c->GetOnColor())),
                               Text(Int64(c->GetOffColor())), Text(Int64(c->GetPeriod()))};
            }),
        // The shapes a lamp starts with and the ones its stored defaults name must both come back.
        Row<TBlinker>(
            "blinking lamp, ellipse in red",
            [](TBlinker* c) {
                c->SetShape(stEllipse);
                c->SetOnColor(clRed);
            },
            [](TBlinker* c) { return TValues{Text(Int64(c->GetShape())), Text(Int64(c->GetOnColor()))}; }),
        // The value lies beyond the fresh maximum, and comes before the maximum in the stream.
        Row<TMvNum>(
            "LCD number",
            [](TMvNum* c) {
                c->SetDigits(6);
                // The maximum has to rise before the value: a fresh number brings 20000 down to
                // 9999, as a later case expects, so 15000 fits only once the limit is 20000.
                c->SetMax(20000);
                c->SetMin(-100);
                c->SetValue(15000);
                c->SetSpacing(0);
                c->SetStyle(ns5x7);
                c->SetLeadingZero(true);
                c->GetPalette()->SetHigh(clRed);
                c->SetAlignment(naRightJustify);
                c->SetZeroBlank(true);
                c->SetTransparent(true);
            },
            [](TMvNum* c) {
                return TValues{Text(Int64(c->GetDigits())),      Text(Int64(c->GetValue())),
                               Text(Int64(c->GetSpacing())),     Text(Int64(c->GetStyle())),
                               Text(Int64(c->GetLeadingZero())), Text(c->GetPalette()),
                               Text(Int64(c->GetAlignment())),   Text(Int64(c->GetMax())),
                               Text(Int64(c->GetMin())),         Text(Int64(c->GetZeroBlank())),
                               Text(Int64(c->GetTransparent())), Text(Int64(c->GetSigned()))};
            }),
        Row<TMvNum>(
            "LCD number, range below zero",
            [](TMvNum* c) {
                // The minimum drops first, then the maximum, then the value between them, so no
                // step asks for a number outside the range of that moment.
                c->SetMin(-100);
                c->SetMax(-10);
                c->SetValue(-50);
            },
            [](TMvNum* c) {
                return TValues{Text(Int64(c->GetValue())), Text(Int64(c->GetMax())), Text(Int64(c->GetMin()))};
            }),
        TCase{"LCD number sizing itself",
              [](TForm* form) -> TComponent* {
                  auto* num = MakeOn<TMvNum>(form);
                  num->SetAutoSize(true);
                  return num;
              },
              [](TComponent* c) { static_cast<TMvNum*>(c)->SetDigits(9); },
              [](TComponent* c) {
                  auto* num = static_cast<TMvNum*>(c);
                  // The height is left out on purpose of the check: every entry must differ from a
                  // fresh one, and more digits are expected to change the width.
                  return TValues{Text(Int64(num->GetDigits())), Text(Int64(num->GetWidth()))};
              }},
        // A momentary rocker held down from code.
        Row<TMvRocker>(
            "rocker, momentary, held from code", [](TMvRocker* c) { c->SetState(Mvrocker::stUpperDown); },
            [](TMvRocker* c) { return TValues{Text(Int64(c->GetState()))}; }),
        Row<TMvClock>(
            "clock, custom time",
            [](TMvClock* c) {
                c->SetThreaded(false);
                // Three different numbers, so hours, minutes and seconds stored under each other's
                // names would not compare equal.
                c->SetHours(13);
                c->SetMinutes(45);
                c->SetSeconds(30);
                c->SetClockType(ctCustom);
                c->SetShowSeconds(true);
                c->SetBlink(true);
                c->SetHours24(false);
                c->SetShowTimeZone(true);
                c->SetTransparent(true);
                c->GetPalette()->SetLow(clNavy);
                c->SetSpacing(5);
                c->SetStyle(ns7x13);
            },
            [](TMvClock* c) {
                return TValues{Text(Int64(c->GetThreaded())),     Text(Int64(c->GetHours())),
                               Text(Int64(c->GetMinutes())),      Text(Int64(c->GetSeconds())),
                               Text(Int64(c->GetClockType())),    Text(Int64(c->GetShowSeconds())),
                               Text(Int64(c->GetBlink())),        Text(Int64(c->GetHours24())),
                               Text(Int64(c->GetShowTimeZone())), Text(Int64(c->GetTransparent())),
                               Text(c->GetPalette()),             Text(Int64(c->GetSpacing())),
                               Text(Int64(c->GetStyle()))};
            }),
        Row<TMvClock>(
            "clock, running",
            [](TMvClock* c) {
                c->SetClockType(ctElapsed);
                c->SetActive(true);
            },
            [](TMvClock* c) { return TValues{Text(Int64(c->GetClockType())), Text(Int64(c->GetActive()))}; }),
        // A pattern set by hand must survive the decimal point that follows it in the stream.
        Row<TMvDigit>(
            "segment digit",
            [](TMvDigit* c) {
                // The decimal point is set before the pattern, so nothing after it can touch the
                // pattern on the source. 0x07 sets the three lowest bits.
                c->SetShowDecimal(true);
                c->SetBinaryValue(0x07);
                c->GetPalette()->SetHigh(clRed);
                c->SetActiveOnly(true);
                c->SetTransparent(true);
                c->SetOutlineColor(clWhite);
            },
            [](TMvDigit* c) {
                // The pattern is read twice, as a number and as a set of segments, so the two
                // views have to agree with the source after loading.
                return TValues{Text(Int64(c->GetBinaryValue())),  Text(Int64(c->GetSegments().Bits())),
                               Text(Int64(c->GetShowDecimal())),  Text(c->GetPalette()),
                               Text(Int64(c->GetActiveOnly())),   Text(Int64(c->GetTransparent())),
                               Text(Int64(c->GetOutlineColor()))};
            }),
        Row<TMvDigitGroup>(
            "segment digit group",
            [](TMvDigitGroup* c) {
                c->SetValue(-2.5);
                c->SetDecimals(1);
                c->SetDigits(6);
                c->GetPalette()->SetLow(clBlack);
                c->SetActiveOnly(true);
                c->SetLeadingZero(false);
                c->SetTransparent(true);
                c->SetOutlineColor(clRed);
            },
            [](TMvDigitGroup* c) {
                return TValues{Text(c->GetValue()),              Text(Int64(c->GetDecimals())),
                               Text(Int64(c->GetDigits())),      Text(c->GetPalette()),
                               Text(Int64(c->GetActiveOnly())),  Text(Int64(c->GetLeadingZero())),
                               Text(Int64(c->GetTransparent())), Text(Int64(c->GetOutlineColor()))};
            }),
    };
}

}  // namespace mvmore

using mvmore::StreamMore;

// For each case a changed source is stored and loaded into a new copy, which must then read the
// same through the getters. A fresh third component supplies the defaults, which prove that every
// compared value had really been moved.
TEST_F(StreamMore, EveryOwnPublishedPropertyComesBack)
{
    for (const mvmore::TCase& c : mvmore::Cases(Glyphs, Edit, Menu)) {
        SCOPED_TRACE(c.name);
        TComponent* fresh = c.make(Form.get());
        TComponent* source = c.make(Form.get());
        c.setAll(source);
        // Taken as text before the copy is loaded. All components share one form, so what the copy
        // does to its siblings, such as a radio button clearing the others, cannot alter what it
        // is compared with.
        const mvmore::TValues written = c.values(source);
        const mvmore::TValues defaults = c.values(fresh);
        // An assertion that ends the test, because the loop below indexes both lists by the length
        // of the first.
        ASSERT_EQ(written.size(), defaults.size());
        // Guards the test itself: a value left at its default would compare equal in the copy even
        // if it had never been stored.
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_NE(written[i], defaults[i]) << "value " << i << " is left at its default by the test";
        TComponent* copy = c.make(Form.get());
        mvstream::Load(mvstream::Store(source), copy);
        EXPECT_EQ(c.values(copy), written);
        // The flag must be gone after loading, or the setters would go on treating later changes
        // as values read from a stream.
        EXPECT_FALSE(copy->ComponentState().Contains(csLoading));
    }
}

// Stores an unchanged component of each class and compares the names in the stream with a fixed
// list. The comparison covers their order too, so moving a published property or changing which
// ones are stored unconditionally calls for an update here. The values are not looked at.
TEST_F(StreamMore, AFreshOneWritesOnlyWhatIsStoredAlways)
{
    using Names = std::vector<std::string>;
    // Dotted names are properties of an object inside the component. Each end of a palette is
    // stored on its own.
    const Names palette{"Palette.Low", "Palette.High"};
    const Names bevelAlways{"Bevel.InnerShadow", "Bevel.InnerHighlight", "Bevel.InnerWidth", "Bevel.InnerStyle",
                            "Bevel.InnerSpace",  "Bevel.InnerColor",     "Bevel.OuterShadow", "Bevel.OuterHighlight",
                            "Bevel.OuterStyle",  "Bevel.OuterOutline"};
    // The level bar writes its three palettes and then the bevel: six names and ten more make
    // sixteen, in that order.
    Names levelBar{"Palette1.Low", "Palette1.High", "Palette2.Low", "Palette2.High", "Palette3.Low", "Palette3.High"};
    levelBar.insert(levelBar.end(), bevelAlways.begin(), bevelAlways.end());
    Names clock{"Threaded"};
    clock.insert(clock.end(), palette.begin(), palette.end());
    struct Case {
        const char* name;
        std::function<TComponent*(TForm*)> make;
        Names names;
    };
    using mvmore::Maker;
    // An empty list means that a fresh component stores nothing but the end marker, which Names
    // reads as a name of length zero and stops at.
    const std::vector<Case> cases{
        {"bitmap check box", Maker<TMvBitmapCheckBox>(), {"Checked"}},
        {"bitmap radio button", Maker<TMvBitmapRadioButton>(), {}},
        {"rocker", Maker<TMvRocker>(),
         {"ShadowColor", "ShadowLightColor", "HighlightColor", "State", "Style"}},
        {"wheel (its built-in pictures)", Maker<TMvWheel>(), {"BackImage", "HandleImage"}},
        {"text edit", Maker<TMvStrEdit>(), {}},
        {"numeric edit", Maker<TMvNumEdit>(), {}},
        {"level bar", Maker<TMvLevelBar>(), levelBar},
        {"spinner", Maker<TMvSpinner>(), palette},
        {"effect label", Maker<TMvLabel>(), {}},
        {"LED check box", Maker<TMvCheckLed>(), palette},
        {"bitmap list", Maker<TMvBitmapList>(), {}},
        {"string list", Maker<TMvStringList>(), {}},
        {"key status", Maker<TMvKeyStatus>(), {}},
        {"single instance", Maker<TMvRunOnce>(),
         {"RestorePrevInst", "Terminate", "MessageText", "ShowMessage"}},
        {"tray icon", Maker<TMvTrayIcon>(), {}},
        {"file copier", Maker<TMvCopyFile>(), {"CopyDateTime"}},
        {"folder scanner", Maker<TMvDirScan>(), {"Mask", "Path"}},
        {"blinking lamp", Maker<TBlinker>(), {}},
        {"LCD number", Maker<TMvNum>(), palette},
        {"clock", Maker<TMvClock>(), clock},
        {"segment digit", Maker<TMvDigit>(), {"Segments", "Palette.Low", "Palette.High"}},
        {"segment digit group", Maker<TMvDigitGroup>(), palette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mvstream::Names(mvstream::Store(c.make(Form.get()))), c.names);
    }
}

// Feeds hand-made streams to fresh components. A value of the wrong kind, an unknown name or a
// reference that does not fit must throw EReadError, while a readable number out of range loads
// and ends where the setter puts it.
TEST_F(StreamMore, AStoredValueOfTheWrongKindIsRefusedAndOneOutOfRangeMeetsTheSetter)
{
    // A case with a value function expects loading to succeed and compares its result with
    // expected; with nullptr there the case expects a refusal and expected is not used.
    struct Case {
        const char* what;
        std::function<TComponent*(TForm*)> make;
        std::function<void(mvstream::TStreamText&)> write;
        std::function<std::string(TComponent*)> value;   // empty: refused with EReadError
        std::string expected;
    };
    using mvmore::Maker;
    using mvmore::Text;
    const std::vector<Case> cases{
        {"rocker depth as text", Maker<TMvRocker>(), [](auto& s) { s.Prop("Depth").WriteString("7"); }, nullptr, ""},
        {"rocker state of no such name", Maker<TMvRocker>(), [](auto& s) { s.Prop("State").WriteIdent("stMiddle"); },
         nullptr, ""},
        {"numeric edit maximum as text", Maker<TMvNumEdit>(), [](auto& s) { s.Prop("MaxValue").WriteString("50"); },
         nullptr, ""},
        {"numeric edit value as a whole number", Maker<TMvNumEdit>(), [](auto& s) { s.Prop("Value").WriteInteger(42); },
         [](TComponent* c) { return Text(static_cast<TMvNumEdit*>(c)->GetValue()); }, "42"},
        {"spinner focus control as a number", Maker<TMvSpinner>(),
         [](auto& s) { s.Prop("FocusControl").WriteInteger(1); }, nullptr, ""},
        {"spinner focus control naming a menu", Maker<TMvSpinner>(),
         [](auto& s) { s.Prop("FocusControl").WriteIdent("Menu1"); }, nullptr, ""},
        {"spinner focus control naming nothing on the form", Maker<TMvSpinner>(),
         [](auto& s) { s.Prop("FocusControl").WriteIdent("Edit9"); }, nullptr, ""},
        // A lamp read before it has a parent (and so a window) still blinks once it has one.
        {"blinking lamp without a parent yet", [](TForm* form) -> TComponent* { return new TBlinker(form); },
         [](auto& s) { s.Prop("Blink").WriteBoolean(true); },
         [](TComponent* c) { return Text(Int64(static_cast<TBlinker*>(c)->GetBlink())); }, "1"},
        {"LED width beyond its range", Maker<TMvCheckLed>(), [](auto& s) { s.Prop("CheckWidth").WriteInteger(99); },
         [](TComponent* c) { return Text(Int64(static_cast<TMvCheckLed*>(c)->GetCheckWidth())); }, "20"},
        {"second zone that would pass 100 %", Maker<TMvLevelBar>(), [](auto& s) { s.Prop("Percent2").WriteInteger(90); },
         [](TComponent* c) { return Text(Int64(static_cast<TMvLevelBar*>(c)->GetPercent2())); }, "25"},
        {"clock hour past the day", Maker<TMvClock>(),
         [](auto& s) {
             // The hour comes ahead of the clock type here, and the expected result for 30 is 0,
             // neither 30 nor the last hour of the day.
             s.Prop("Hours").WriteInteger(30);
             s.Prop("ClockType").WriteIdent("ctCustom");
         },
         [](TComponent* c) { return Text(Int64(static_cast<TMvClock*>(c)->GetHours())); }, "0"},
        {"number above the stored maximum", Maker<TMvNum>(), [](auto& s) { s.Prop("Value").WriteInteger(20000); },
         [](TComponent* c) { return Text(Int64(static_cast<TMvNum*>(c)->GetValue())); }, "9999"},
        {"digit pattern wider than a byte", Maker<TMvDigit>(), [](auto& s) { s.Prop("BinaryValue").WriteInteger(300); },
         [](TComponent* c) { return Text(Int64(static_cast<TMvDigit*>(c)->GetBinaryValue())); }, "255"},
        {"lamp period of no time", Maker<TBlinker>(), [](auto& s) { s.Prop("Period").WriteInteger(0); },
         [](TComponent* c) { return Text(Int64(static_cast<TBlinker*>(c)->GetPeriod())); }, "1"},
        {"key status keys as a number", Maker<TMvKeyStatus>(), [](auto& s) { s.Prop("Keys").WriteInteger(2); }, nullptr,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new builder for every case, since Bytes returns everything written so far and
        // properties of an earlier case would otherwise be loaded again.
        mvstream::TStreamText text;
        c.write(text);
        TComponent* component = c.make(Form.get());
        // An empty std::function tests as false, which is how the nullptr cases are told from the
        // others.
        if (!c.value) {
            EXPECT_THROW(mvstream::Load(text.Bytes(), component), EReadError);
        } else {
            mvstream::Load(text.Bytes(), component);
            EXPECT_EQ(c.value(component), c.expected);
        }
        // Checked on both paths: an exception in the middle of loading must not leave the
        // component marked as loading either.
        EXPECT_FALSE(component->ComponentState().Contains(csLoading));
    }
}

// Loading must accept keys that the desktop cannot set at that moment, so that a form still opens
// there. The test stores them while the lock keys are available, loads them after they have become
// unavailable, and then makes the same kind of change outside loading to see it refused.
TEST_F(StreamMore, KeysStoredOnAFormStillLoadWhereTheDesktopCannotSetThem)
{
    auto* source = new TMvKeyStatus(Form.get());
    source->SetKeys(TMvKeyStateTypes{ksCAPS});
    const AnsiString bytes = mvstream::Store(source);
    // Puts Caps Lock back to off whatever the source did to it, so that the check after loading
    // shows the effect of the copy alone.
    Locks[lkCapsLock] = false;

    // Switched before the copy is made, so the copy meets an unavailable desktop from its
    // construction on. The source's bytes are already taken.
    LocksAvailable = false;
    auto* copy = new TMvKeyStatus(Form.get());
    mvstream::Load(bytes, copy);
    // The copy keeps the keys it was given although the simulated Caps Lock is off.
    EXPECT_EQ(copy->GetKeys(), TMvKeyStateTypes{ksCAPS});
    // The double's Set would have written true here even while unavailable, so a false entry
    // proves that loading did not push the key to the desktop.
    EXPECT_FALSE(Locks[lkCapsLock]);
    // Outside loading the desktop's refusal is still reported.
    EXPECT_THROW(copy->SetKeys(TMvKeyStateTypes{ksNUM}), EMvException);
}
