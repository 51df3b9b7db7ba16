// The instrument library's published properties in the component stream: every kind of value written and
// read back through the setters while loading, the stored rule, refused values, and the value classes.

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvbuttons.h"
#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvdesign.h"
#include "controls/instruments/Mvsystem.h"
#include "controls/instruments/Mvthreads.h"
#include "controls/instruments/Mvupdown.h"
#include "controls/instruments/Zurodoliquidindicator.h"
#include "framework/controls/Forms.h"
#include "controls/instruments/tests/MvStreamingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>


// Named rather than anonymous: the test files are compiled together, and these helpers' names are common.
namespace mvstreaming_test {

// The underlying type is Byte, and the values run from 0 without a gap, so an enumerator also
// serves as the index of its text in ProbeShapeNames.
enum TProbeShape : Byte { psRound, psSquare, psStar };
using TProbeShapes = TSet<TProbeShape>;
// Must stay in the enumerators' order, since the same table is handed to both the Enum and the Set
// property. psStar is 2 and stands at index 2; a swapped pair would put the wrong identifiers into
// the stream.
constexpr const char* ProbeShapeNames[] = {"psRound", "psSquare", "psStar"};

// A component with one property of every kind the library streams; it notes whether each setter ran
// while it was loading, and when Loaded ran.
class TProbe : public TComponent {
public:
    // There is no owner, because the tests keep probes on the stack and an owner would try to
    // delete them. The list is made here, while the picture and the bevel come from their member
    // initialisers, so all three exist before DefineProperties can use them.
    TProbe() : TComponent(nullptr) { FList.reset(new TStringList); }

    int GetCount() const { return FCount; }
    void SetCount(int v) { Note(); FCount = v; }
    Byte GetSmall() const { return FSmall; }
    // Keeps the value within 1 to 4. The out-of-range cases rely on this: an integer 300 from the
    // stream must end as 4, and -1 must arrive as 0 and end as 1. Had -1 wrapped to 255, it would
    // end as 4 instead.
    void SetSmall(Byte v) { Note(); FSmall = v < 1 ? 1 : (v > 4 ? 4 : v); }
    bool GetLit() const { return FLit; }
    void SetLit(bool v) { Note(); FLit = v; }
    TColor GetFace() const { return FFace; }
    void SetFace(TColor v) { Note(); FFace = v; }
    TProbeShape GetShape() const { return FShape; }
    void SetShape(TProbeShape v) { Note(); FShape = v; }
    TProbeShapes GetShapes() const { return FShapes; }
    void SetShapes(TProbeShapes v) { Note(); FShapes = v; }
    AnsiString GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& v) { Note(); FTitle = v; }
    WideString GetLabel() const { return FLabel; }
    void SetLabel(const WideString& v) { Note(); FLabel = v; }
    TBitmap* GetPicture() const { return FPicture.get(); }
    // Copies into the probe's own bitmap and takes no ownership of v. The tests pass temporaries
    // that are gone once the statement ends, so keeping the pointer would leave it dangling.
    void SetPicture(TBitmap* v) { Note(); FPicture->Assign(v); }
    // The list and the bevel have no setter. They are filled in place through the object the probe
    // owns, so reading them adds nothing to the setter counters.
    TStrings* GetList() const { return FList.get(); }
    TMvBevel* GetBevel() const { return FBevel.get(); }

    // Serves writing and reading alike, depending on the filer. The order of the declarations is
    // the order of the names in the stream, which the tests compare, so moving a line here means
    // changing the expected lists as well.
    void DefineProperties(TFiler* filer) override
    {
        using T = TProbe;
        TMvPublished<T> p(filer, this);
        // Always stored, even when it equals the initial 0. That makes Count the first name a
        // fresh probe writes.
        p.Int("Count", &T::GetCount, &T::SetCount, TMvStored::Always());
        // The default given here has to equal the initial FSmall. With another number, a fresh
        // probe would write the property, and a probe holding the declared default would leave it
        // out and come back with the initial value instead.
        p.Int("Small", &T::GetSmall, &T::SetSmall, 2);
        p.Bool("Lit", &T::GetLit, &T::SetLit, false);
        p.Color("Face", &T::GetFace, &T::SetFace, clBtnFace);
        p.Enum("Shape", &T::GetShape, &T::SetShape, ProbeShapeNames, psRound);
        // The default is given as 0, the set without members, which matches the freshly
        // constructed FShapes.
        p.Set("Shapes", &T::GetShapes, &T::SetShapes, ProbeShapeNames, 0);
        // No default is passed for the two texts, the picture and the list. A fresh probe, in
        // which they are empty, is expected to write none of them.
        p.Str("Title", &T::GetTitle, &T::SetTitle);
        p.Wide("Label", &T::GetLabel, &T::SetLabel);
        p.Bitmap("Picture", &T::GetPicture, &T::SetPicture);
        p.Strings("List", FList.get());
        // The bevel's own properties go into the stream under dotted names such as
        // Bevel.InnerStyle, after all the probe's other properties.
        p.Object("Bevel", FBevel.get());
    }
    // Records how many setters had run by this moment. If the count is still the same after the
    // load, no setter was called after Loaded.
    void Loaded() override
    {
        // The inherited call comes first, because it is what ends the csLoading state.
        TComponent::Loaded();
        ++LoadedCalls;
        SettersBeforeLoaded = Setters;
    }

    int Setters = 0;
    // Setters called straight from a test count here too, so the figure says something only about
    // a probe that was filled by a load alone.
    int SettersOutsideLoading = 0;
    int LoadedCalls = 0;
    // Starts at -1, which no real count can be, so a probe whose Loaded never ran cannot pass for
    // one that was loaded with no setters.
    int SettersBeforeLoaded = -1;

private:
    // Called at the start of each setter, before the value is kept. It looks at the component
    // state at that very moment, so a setter postponed until after loading would show up in
    // SettersOutsideLoading.
    void Note()
    {
        ++Setters;
        if (!ComponentState().Contains(csLoading))
            ++SettersOutsideLoading;
    }
    // The initial values of the fields up to FShape repeat the defaults declared in
    // DefineProperties. Change the two together, or the stored rule no longer fits the state of a
    // new probe.
    int FCount = 0;
    Byte FSmall = 2;
    bool FLit = false;
    TColor FFace = clBtnFace;
    TProbeShape FShape = psRound;
    TProbeShapes FShapes;
    AnsiString FTitle;
    WideString FLabel;
    std::unique_ptr<TBitmap> FPicture = std::make_unique<TBitmap>();
    std::unique_ptr<TStringList> FList;
    std::unique_ptr<TMvBevel> FBevel = std::make_unique<TMvBevel>();
};

// Returns a bitmap of one colour that the caller owns. The callers pass it on with get() inside a
// single statement, so the receiving setter has to copy it before the temporary is destroyed.
std::unique_ptr<TBitmap> Picture(int w, int h, TColor color)
{
    auto b = std::make_unique<TBitmap>();
    // The size must be set before painting, since an empty bitmap has no pixels to fill. The right
    // and bottom edges of the rectangle are exclusive, so 0, 0, w, h covers the whole picture.
    b->SetSize(w, h);
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->GetCanvas()->FillRect(Rect(0, 0, w, h));
    return b;
}


// Fills one probe directly, stores it, and loads the bytes into a second one. The values are
// checked first, then the counters that tell when the setters ran.
TEST(MvStreaming, EveryKindOfValueComesBackThroughItsSetterWhileLoading)
{
    TProbe source;
    // Negative and too large for 16 bits, so both the sign and the full width of the integer have
    // to survive.
    source.SetCount(-70000);
    source.SetSmall(3);
    source.SetLit(true);
    // Its three bytes all differ, so a swap of the colour channels would show.
    source.SetFace(0x123456);
    source.SetShape(psStar);
    // Leaves out the middle member, so a set that was treated as a range from the first to the
    // last would come back with psSquare in it.
    source.SetShapes(TProbeShapes{psRound, psStar});
    source.SetTitle("Komora 1");
    // The last letter lies outside Latin-1, so a label sent through a single-byte text would not
    // come back equal.
    source.SetLabel(u"Hrast \u0416");
    source.SetPicture(Picture(5, 3, clRed).get());
    source.GetList()->Add("a");
    // The inner blank shows that a line is kept whole rather than split into words.
    source.GetList()->Add("b c");
    source.GetBevel()->SetInnerStyle(Mvclasses::bsRaised);
    source.GetBevel()->SetBorderColor(clRed);

    const AnsiString bytes = mvstream::Store(&source);
    // The names expected at the start of the stream, in the order of the declarations. Only the
    // bevel's first name is listed, as its further names follow and are not pinned down here.
    const std::vector<std::string> expected{"Count", "Small", "Lit", "Face", "Shape", "Shapes", "Title", "Label",
                                            "Picture", "List", "Bevel.BorderColor"};
    const std::vector<std::string> names = mvstream::Names(bytes);
    // Has to stop the test on failure: the next line forms an iterator expected.size() places from
    // the beginning, which would run past the end of a shorter list.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(expected.size())), expected);
    // Searched for anywhere in the list, because its place depends on which other bevel properties
    // are written before it.
    EXPECT_NE(std::find(names.begin(), names.end(), "Bevel.InnerStyle"), names.end());

    TProbe copy;
    mvstream::Load(bytes, &copy);
    EXPECT_EQ(copy.GetCount(), -70000);
    EXPECT_EQ(copy.GetSmall(), 3);
    EXPECT_TRUE(copy.GetLit());
    EXPECT_EQ(copy.GetFace(), 0x123456);
    EXPECT_EQ(copy.GetShape(), psStar);
    EXPECT_EQ(copy.GetShapes(), (TProbeShapes{psRound, psStar}));
    EXPECT_EQ(copy.GetTitle(), "Komora 1");
    EXPECT_EQ(copy.GetLabel(), u"Hrast \u0416");
    // Checked with ASSERT so that the pixel below is not read from a picture that failed to
    // arrive. Pixel 4, 2 is the last one of the 5 x 3 picture.
    ASSERT_EQ(copy.GetPicture()->GetWidth(), 5);
    EXPECT_EQ(copy.GetPicture()->GetCanvas()->GetPixels(4, 2), clRed);
    EXPECT_EQ(copy.GetList()->GetTextStr(), source.GetList()->GetTextStr());
    EXPECT_EQ(copy.GetBevel()->GetInnerStyle(), Mvclasses::bsRaised);
    EXPECT_EQ(copy.GetBevel()->GetBorderColor(), clRed);

    // The copy was never touched by a direct setter call, so a count above zero could only come
    // from a setter that ran without csLoading during the load.
    EXPECT_EQ(copy.SettersOutsideLoading, 0);
    EXPECT_EQ(copy.LoadedCalls, 1);
    // Equal counts mean that Loaded came after the last setter.
    EXPECT_EQ(copy.SettersBeforeLoaded, copy.Setters);
    EXPECT_FALSE(copy.ComponentState().Contains(csLoading));
}

// A fresh probe differs from no declared default, so its own part of the stream shrinks to Count.
// The ten bevel names show that a nested object follows its own stored rule: they are written
// although nobody set them, while BorderColor is absent until it is changed.
TEST(MvStreaming, DeclaredDefaultsAreLeftOutAndStoredAlwaysIsWritten)
{
    TProbe fresh;
    // The colour's identifier where it has one, a number where not.
    EXPECT_EQ(mvstream::Names(mvstream::Store(&fresh)),
              (std::vector<std::string>{"Count", "Bevel.InnerShadow", "Bevel.InnerHighlight", "Bevel.InnerWidth",
                                        "Bevel.InnerStyle", "Bevel.InnerSpace", "Bevel.InnerColor",
                                        "Bevel.OuterShadow", "Bevel.OuterHighlight", "Bevel.OuterStyle",
                                        "Bevel.OuterOutline"}));
}

TEST(MvStreaming, ValuesOfTheWrongKindOrUnknownNamesRaiseAReadError)
{
    // One hand-written stream with a single property and the result it should have. check is
    // called for accepted values alone, which is why the refused cases can leave it null.
    struct Case {
        const char* what;
        std::function<void(mvstream::TStreamText&)> write;
        bool refused;
        std::function<bool(TProbe&)> check;
    };
    const std::vector<Case> cases{
        {"colour by name", [](auto& s) { s.Prop("Face").WriteIdent("clRed"); }, false,
         [](TProbe& p) { return p.GetFace() == clRed; }},
        {"colour by number", [](auto& s) { s.Prop("Face").WriteInteger(0x00FF00); }, false,
         [](TProbe& p) { return p.GetFace() == 0x00FF00; }},
        {"colour by unknown name", [](auto& s) { s.Prop("Face").WriteIdent("clNoSuch"); }, true, nullptr},
        {"colour as text", [](auto& s) { s.Prop("Face").WriteString("clRed"); }, true, nullptr},
        {"enumeration by unknown name", [](auto& s) { s.Prop("Shape").WriteIdent("psOval"); }, true, nullptr},
        {"enumeration by number", [](auto& s) { s.Prop("Shape").WriteInteger(1); }, true, nullptr},
        {"set with an unknown name",
         [](auto& s) {
             // Keep the reference: the list markers and the identifier must go to the same writer,
             // in this order, to form the value of one set. The identifier is not in
             // ProbeShapeNames, so the set is refused although its form is right.
             auto& w = s.Prop("Shapes");
             w.WriteListBegin();
             w.WriteIdent("psOval");
             w.WriteListEnd();
         },
         true, nullptr},
        {"integer as text", [](auto& s) { s.Prop("Count").WriteString("12"); }, true, nullptr},
        {"boolean as integer", [](auto& s) { s.Prop("Lit").WriteInteger(1); }, true, nullptr},
        {"text as integer", [](auto& s) { s.Prop("Title").WriteInteger(5); }, true, nullptr},
        {"unknown property", [](auto& s) { s.Prop("Colour").WriteIdent("clRed"); }, true, nullptr},
        {"nested enumeration by unknown name", [](auto& s) { s.Prop("Bevel.InnerStyle").WriteIdent("bsDeep"); },
         true, nullptr},
        // A number beyond the property's own type reaches the setter at that type's end, never wrapped.
        {"small number too large", [](auto& s) { s.Prop("Small").WriteInteger(300); }, false,
         [](TProbe& p) { return p.GetSmall() == 4; }},
        {"small number negative", [](auto& s) { s.Prop("Small").WriteInteger(-1); }, false,
         [](TProbe& p) { return p.GetSmall() == 1; }},
    };
    // Each case gets a stream and a probe of its own, so a value or a half-finished load cannot
    // leak into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mvstream::TStreamText text;
        c.write(text);
        TProbe probe;
        if (c.refused) {
            EXPECT_THROW(mvstream::Load(text.Bytes(), &probe), EReadError);
            // The failed read still ends the loading.
            EXPECT_FALSE(probe.ComponentState().Contains(csLoading));
            // Loaded runs once even when the read throws, so a component is not left waiting for
            // the end of a load that was broken off.
            EXPECT_EQ(probe.LoadedCalls, 1);
        } else {
            mvstream::Load(text.Bytes(), &probe);
            EXPECT_TRUE(c.check(probe));
        }
    }
}


// A value class in the stream: a fresh object, one that differs from it in every published property (set
// here, not taken from the product), and the property values read through the getters.
struct ValueClassCase {
    // Hides the concrete class behind TPersistent, so that one loop can handle all the classes.
    // The getters' results are widened to Int64, which lets numbers, enumerations, colours and
    // booleans share one vector.
    const char* name;
    std::function<std::unique_ptr<TPersistent>()> make;
    std::function<void(TPersistent*)> setAll;
    std::function<std::vector<Int64>(TPersistent*)> values;
};

// Wraps typed functions for the common table. The casts are unchecked and hold because the objects
// come from the same case's make, so never hand a case an object made by another. T must be
// spelled out by the caller, as it cannot be deduced from a lambda.
template <class T>
ValueClassCase ValueCase(const char* name, std::function<void(T*)> setAll, std::function<std::vector<Int64>(T*)> values)
{
    return {name, [] { return std::unique_ptr<TPersistent>(new T); },
            [setAll](TPersistent* o) { setAll(static_cast<T*>(o)); },
            [values](TPersistent* o) { return values(static_cast<T*>(o)); }};
}


// Round trip for the classes that are not components and so go through StoreObject and LoadObject.
// When a class gains a published property, add it to both setAll and values; a property missing
// from values is not tested at all.
TEST(MvStreaming, ValueClassesComeBackWhole)
{
    const std::vector<ValueClassCase> cases{
        ValueCase<TMvBevel>(
            "bevel",
            [](TMvBevel* b) {
                b->SetBorderWidth(3);
                b->SetBorderColor(clRed);
                b->SetInnerShadow(0x010203);
                b->SetInnerHighlight(clYellow);
                b->SetInnerWidth(2);
                b->SetInnerStyle(Mvclasses::bsNone);
                b->SetInnerOutline(osInner);
                // The extreme integers here and in the cases below check that the full range
                // passes through the stream unchanged.
                b->SetInnerSpace(INT_MAX);
                b->SetInnerColor(clAqua);
                b->SetOuterShadow(clMaroon);
                b->SetOuterHighlight(clOlive);
                b->SetOuterWidth(5);
                b->SetOuterStyle(Mvclasses::bsLowered);
                b->SetOuterOutline(osNone);
                b->SetOuterSpace(7);
                b->SetOuterColor(clTeal);
                b->SetVisible(false);
            },
            [](TMvBevel* b) {
                return std::vector<Int64>{b->GetBorderWidth(),    b->GetBorderColor(), b->GetInnerShadow(),
                                          b->GetInnerHighlight(), b->GetInnerWidth(),  b->GetInnerStyle(),
                                          b->GetInnerOutline(),   b->GetInnerSpace(),  b->GetInnerColor(),
                                          b->GetOuterShadow(),    b->GetOuterHighlight(), b->GetOuterWidth(),
                                          b->GetOuterStyle(),     b->GetOuterOutline(), b->GetOuterSpace(),
                                          b->GetOuterColor(),     b->GetVisible()};
            }),
        ValueCase<TMvPalette>(
            "palette", [](TMvPalette* p) { p->SetLow(0x111111); p->SetHigh(clRed); },
            [](TMvPalette* p) { return std::vector<Int64>{p->GetLow(), p->GetHigh()}; }),
        ValueCase<TMvPaletteEx>(
            "palette with two pairs",
            [](TMvPaletteEx* p) { p->SetLow1(clNavy); p->SetHigh1(clRed); p->SetLow2(clWhite); p->SetHigh2(0x654321); },
            [](TMvPaletteEx* p) { return std::vector<Int64>{p->GetLow1(), p->GetHigh1(), p->GetLow2(), p->GetHigh2()}; }),
        // A range wholly above the fresh one: its minimum comes first and must not be refused.
        ValueCase<TMvMinMax>(
            "range above the fresh one", [](TMvMinMax* r) { r->SetMaxValue(300); r->SetMinValue(200); r->SetPosition(250); },
            [](TMvMinMax* r) { return std::vector<Int64>{r->GetMinValue(), r->GetMaxValue(), r->GetPosition()}; }),
        ValueCase<TMvMinMax>(
            "range below the fresh one", [](TMvMinMax* r) { r->SetMinValue(INT_MIN); r->SetMaxValue(-5); r->SetPosition(-6); },
            [](TMvMinMax* r) { return std::vector<Int64>{r->GetMinValue(), r->GetMaxValue(), r->GetPosition()}; }),
        ValueCase<TMvTextOutline>(
            "text outline", [](TMvTextOutline* o) { o->SetColor(clRed); o->SetVisible(false); o->SetWidth(INT_MIN); },
            [](TMvTextOutline* o) { return std::vector<Int64>{o->GetColor(), o->GetVisible(), o->GetWidth()}; }),
        ValueCase<TMvRect>(
            "rectangle", [](TMvRect* r) { r->SetBounds(-1, INT_MAX, 30, INT_MIN); },
            [](TMvRect* r) { return std::vector<Int64>{r->GetLeft(), r->GetTop(), r->GetWidth(), r->GetHeight()}; }),
        ValueCase<TMvFont3D>(
            "3-D font",
            [](TMvFont3D* f) {
                f->SetStyle(f3dShadow);
                f->SetHighlightColor(clLime);
                f->SetShadowColor(0x0A0B0C);
                f->SetHighlightDepth(0);
                f->SetShadowDepth(9);
            },
            [](TMvFont3D* f) {
                return std::vector<Int64>{f->GetStyle(), f->GetHighlightColor(), f->GetShadowColor(),
                                          f->GetHighlightDepth(), f->GetShadowDepth()};
            }),
        ValueCase<TMvGlyphs>(
            "glyphs", [](TMvGlyphs* g) { g->SetBitmap(Picture(6, 2, clBlue).get()); g->SetNumGlyphs(3); },
            [](TMvGlyphs* g) {
                // Pixel 5, 1 is the last one of the 6 x 2 picture. An empty bitmap yields -1
                // instead, so the fresh object can be read without touching a pixel that is not
                // there.
                return std::vector<Int64>{Int64(g->GetBitmap()->GetWidth()), Int64(g->GetBitmap()->GetHeight()),
                                          g->GetBitmap()->GetEmpty() ? Int64(-1) : Int64(g->GetBitmap()->GetCanvas()->GetPixels(5, 1)),
                                          g->GetNumGlyphs()};
            }),
    };
    // Uses three objects of the class: one left fresh, one changed, and one that is filled from
    // the stream alone.
    for (const ValueClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = c.make();
        auto source = c.make();
        c.setAll(source.get());
        const std::vector<Int64> written = c.values(source.get());
        const std::vector<Int64> defaults = c.values(fresh.get());
        // Guards the test against itself. A property still at its default may be left out of the
        // stream, and the copy would then match without anything having been read. Both vectors
        // come from the same function, so one index fits both.
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_NE(written[i], defaults[i]) << "property " << i << " is left at its default by the test";
        auto copy = c.make();
        mvstream::LoadObject(mvstream::StoreObject(source.get()), copy.get());
        EXPECT_EQ(c.values(copy.get()), written);
    }
}


// What a test compares of a property: numbers, texts, and a picture by its size and two pixels.
std::string Print(Int64 v) { return std::to_string(v); }
// The quotes keep an empty text visible in a failure message and set it apart from the word used
// for an empty picture.
std::string Print(const AnsiString& v) { return "'" + std::string(v) + "'"; }
// Null and empty are tested first, since the last pixel of an empty bitmap would be at -1, -1.
// TwoTone(30, 10, clRed, clBlue) gives "30x10:", the number of clRed, a slash and the number of
// clBlue.
std::string Print(TBitmap* b)
{
    if (!b || b->GetEmpty())
        return "empty";
    return std::to_string(b->GetWidth()) + "x" + std::to_string(b->GetHeight()) + ":" +
           std::to_string(b->GetCanvas()->GetPixels(0, 0)) + "/" +
           std::to_string(b->GetCanvas()->GetPixels(b->GetWidth() - 1, b->GetHeight() - 1));
}
// Italic and bold become two digits side by side: an italic font prints 10 and a bold one 01.
std::string Print(TFont* f)
{
    return std::string(f->GetName()) + "/" + std::to_string(f->GetHeight()) + "/" + std::to_string(f->GetColor()) +
           "/" + std::to_string(f->GetStyle().Contains(fsItalic)) + std::to_string(f->GetStyle().Contains(fsBold)) +
           "/" + std::to_string(f->GetCharset()) + "/" + std::to_string(f->GetPitch());
}

// A picture whose two corner pixels differ.
std::unique_ptr<TBitmap> TwoTone(int w, int h, TColor first, TColor last)
{
    // Fill first, then set the corner; the other way round the fill would paint over it. In a 1 x
    // 1 picture the single pixel ends up with the second colour.
    auto b = Picture(w, h, first);
    b->GetCanvas()->SetPixels(w - 1, h - 1, last);
    return b;
}

// A control class in the stream: made on owner, given a value other than its default in every own
// published property by the test, and read through its getters.
struct ControlCase {
    // The component counterpart of ValueClassCase. The form is passed along because it owns what
    // make returns and because some setters need another component on it. Values are kept as text,
    // so pictures and fonts can be compared as well.
    const char* name;
    std::function<TComponent*(TForm* owner)> make;
    std::function<void(TComponent*, TForm* owner)> setAll;
    std::function<std::vector<std::string>(TComponent*)> values;
    std::vector<std::string> freshNames;   // what a new one writes: what is stored always
};

// As with ValueCase, the unchecked casts depend on the component having been made by the same
// case.
template <class T>
ControlCase Case(const char* name, std::function<void(T*, TForm*)> setAll, std::function<std::vector<std::string>(T*)> values,
                 std::vector<std::string> freshNames)
{
    return {name,
            [](TForm* owner) -> TComponent* {
                // The form owns the new component and deletes it, so the raw pointer must not be
                // deleted by the test.
                auto* c = new T(owner);
                // Decided at compile time, because a component that is no control need not have
                // SetParent and the call would not compile for it.
                if constexpr (std::is_base_of_v<TControl, T>)
                    c->SetParent(owner);
                return c;
            },
            [setAll](TComponent* c, TForm* owner) { setAll(static_cast<T*>(c), owner); },
            [values](TComponent* c) { return values(static_cast<T*>(c)); }, std::move(freshNames)};
}

// The form's bitmap list "Frames": two strips of three 10 x 10 frames and a mask.
TMvBitmapList* Frames(TForm* owner)
{
    // Reuses the list if the form already has one. A second component of the same name under one
    // owner would be refused.
    if (auto* list = dynamic_cast<TMvBitmapList*>(owner->FindComponent("Frames")))
        return list;
    auto* list = new TMvBitmapList(owner);
    // The name is what FindComponent looks for and what the tests print, so the list must have it
    // before anyone asks for it again.
    list->SetName("Frames");
    // Index 0, the white strip, is used as the mask by the animated button; index 1, the red one,
    // holds the pictures. Both are 30 wide, which makes three frames of 10.
    list->GetBitmaps()->Add(TwoTone(30, 10, clWhite, clBlack).get());
    list->GetBitmaps()->Add(TwoTone(30, 10, clRed, clBlue).get());
    return list;
}

// The table of controls. Each entry has to change all the properties its values function prints,
// or the loop that compares them with a fresh control fails.
std::vector<ControlCase> ControlCases()
{
    using S = std::vector<std::string>;
    return {
        Case<TMvTimer>(
            "timer",
            [](TMvTimer* t, TForm*) {
                t->SetEnabled(false);
                // Above INT_MAX but within 32 unsigned bits. If it were handled as a signed number
                // on the way, it would come back negative or cut off.
                t->SetInterval(4000000000u);
                t->SetSyncEvent(false);
                t->SetTimerType(ttSystem);
                t->SetPriority(tpHigher);
            },
            [](TMvTimer* t) {
                return S{Print(t->GetEnabled()), Print(t->GetInterval()), Print(t->GetSyncEvent()),
                         Print(t->GetTimerType()), Print(t->GetPriority())};
            },
            {}),
        Case<TMvThread>(
            "thread",
            [](TMvThread* t, TForm*) {
                t->SetEnabled(false);
                t->SetPriority(tpLowest);
                t->SetSyncEvent(false);
            },
            [](TMvThread* t) { return S{Print(t->GetEnabled()), Print(t->GetPriority()), Print(t->GetSyncEvent())}; },
            {}),
        Case<TMvUpDown>(
            "up-down button",
            [](TMvUpDown* b, TForm*) {
                // The two pictures differ in size and colour, so an exchange of up and down would
                // show. Both widths, 8 and 6, divide evenly by the two glyphs set below.
                b->SetGlyphsUp(TwoTone(8, 3, clRed, clYellow).get());
                b->SetGlyphsDown(TwoTone(6, 2, clBlue, clAqua).get());
                b->SetNumGlyphs(2);
                b->SetOrientation(voHorizontal);
                b->SetRepeatClick(false);
                b->SetRepeatPause(INT_MAX);
                b->SetTransparent(true);
            },
            [](TMvUpDown* b) {
                return S{Print(b->GetGlyphsUp()),   Print(b->GetGlyphsDown()), Print(b->GetNumGlyphs()),
                         Print(b->GetOrientation()), Print(b->GetRepeatClick()), Print(b->GetRepeatPause()),
                         Print(b->GetTransparent())};
            },
            {"GlyphsUp", "GlyphsDown"}),
        Case<TZUrodoLiquidIndicator>(
            "liquid-crystal indicator",
            [](TZUrodoLiquidIndicator* d, TForm*) {
                // Set before the colours. On a loaded indicator a scheme brings its own colours,
                // as the last test shows, and would replace those chosen below.
                d->SETColorScheme(csPlasma);
                d->SETSignNumber(6);
                d->SETIndicatorWidth(300);
                d->SETIndicatorHeight(50);
                d->SETIndicatorAngle(-900);
                d->SETIndicatorGap(0);
                // A sign, digits and a point in one text; it is printed in quotes and compared
                // exactly.
                d->SETIndicatorString("-12.5");
                d->SETIndicatorKind(ik5x7matrix);
                d->SETInnerBevel(bkNone);
                d->SETOuterBevel(bkDown);
                d->SETInnerBevelWidth(3);
                d->SETOuterBevelWidth(1);
                d->SETBevelColor(clRed);
                d->SETBackColor(clNavy);
                d->SETNumberForeColor(clLime);
                d->SETNumberForeColor1(clYellow);
                d->SETNumberBackColor(0x010101);
                d->SETIndicatorStyle(isThick);
                d->SETMouseAction(maBoth);
                d->SETTransparentMode(tmAll);
                d->SETBackMaterial(TwoTone(4, 4, clGray, clWhite).get());
                d->SETForeMaterial(TwoTone(3, 5, clGreen, clBlack).get());
                d->SETMaterialShadowMode(msmNone);
                d->SETMaterialMode(mmTile);
                d->SETForeMaterialMode(mmTile);
            },
            [](TZUrodoLiquidIndicator* d) {
                return S{Print(d->GetColorScheme()),      Print(d->GetSignNumber()),       Print(d->GetIndicatorWidth()),
                         Print(d->GetIndicatorHeight()),  Print(d->GetIndicatorAngle()),   Print(d->GetIndicatorGap()),
                         Print(d->GetIndicatorstring()),  Print(d->GetIndicatorKind()),    Print(d->GetInnerBevel()),
                         Print(d->GetOuterBevel()),       Print(d->GetInnerBevelWidth()),  Print(d->GetOuterBevelWidth()),
                         Print(d->GetBevelColor()),       Print(d->GetBackColor()),        Print(d->GetNumberForeColor()),
                         Print(d->GetNumberForeColor1()), Print(d->GetNumberBackColor()),  Print(d->GetIndicatorStyle()),
                         Print(d->GetMouseAction()),      Print(d->GetTransparentMode()),  Print(d->GetBackMaterial()),
                         Print(d->GetForeMaterial()),     Print(d->GetMaterialShadowMode()), Print(d->GetMaterialMode()),
                         Print(d->GetForeMaterialMode())};
            },
            {}),
        Case<TMvHyperButton>(
            "hyper button",
            [](TMvHyperButton* b, TForm*) {
                b->SetGlyph(TwoTone(5, 5, clRed, clBlue).get());
                b->SetBorderColor(clRed);
                b->SetBorderHighlight(clYellow);
                b->SetBorderShadow(clNavy);
                b->SetColorEnter(clLime);
                b->SetColorLeave(clTeal);
                b->SetLayout(ImageBottom);
                b->SetMargin(INT_MIN);
                b->SetSpacing(0);
                b->SetDisabledText(clMaroon);
                b->SetDisabledAnimate(false);
                b->SetTransparent(true);
            },
            [](TMvHyperButton* b) {
                return S{Print(b->GetGlyph()),      Print(b->GetBorderColor()), Print(b->GetBorderHighlight()),
                         Print(b->GetBorderShadow()), Print(b->GetColorEnter()), Print(b->GetColorLeave()),
                         Print(b->GetLayout()),     Print(b->GetMargin()),      Print(b->GetSpacing()),
                         Print(b->GetDisabledText()), Print(b->GetDisabledAnimate()), Print(b->GetTransparent())};
            },
            {}),
        Case<TMvShadowButton>(
            "shadow button",
            [](TMvShadowButton* b, TForm*) {
                // The brush and the pen are changed in place through their getters, so their
                // values reach the stream as properties of nested objects.
                b->GetBrush()->SetColor(clRed);
                b->GetBrush()->SetStyle(bsCross);
                b->GetPen()->SetColor(clBlue);
                b->GetPen()->SetMode(pmXor);
                b->GetPen()->SetStyle(psDot);
                b->GetPen()->SetWidth(3);
                b->SetDepth(9);
                b->SetDepthAdjust(-3);
                b->SetShadowColor(clRed);
                b->SetShadowOutline(clYellow);
                b->SetStyle(ssRectangle);
                b->SetDirection(sdTopLeft);
                b->SetTextAlign(vtaBottomRight);
                b->SetDisabledTextColor(clPurple);
                b->SetTransparent(true);
            },
            [](TMvShadowButton* b) {
                return S{Print(b->GetBrush()->GetColor()), Print(b->GetBrush()->GetStyle()), Print(b->GetPen()->GetColor()),
                         Print(b->GetPen()->GetMode()),    Print(b->GetPen()->GetStyle()),   Print(b->GetPen()->GetWidth()),
                         Print(b->GetDepth()),             Print(b->GetDepthAdjust()),       Print(b->GetShadowColor()),
                         Print(b->GetShadowOutline()),     Print(b->GetStyle()),             Print(b->GetDirection()),
                         Print(b->GetTextAlign()),         Print(b->GetDisabledTextColor()), Print(b->GetTransparent())};
            },
            {}),
        Case<TMvDemoButton>(
            "demo button",
            [](TMvDemoButton* b, TForm*) {
                // Both fonts run through the same statements but get different names, heights and
                // colours, so one arriving in place of the other is noticed. The heights also
                // cover both signs.
                for (TFont* f : {b->GetFontEnter(), b->GetFontLeave()}) {
                    f->SetName(f == b->GetFontEnter() ? "Courier" : "Times");
                    f->SetHeight(f == b->GetFontEnter() ? -20 : 30);
                    f->SetColor(f == b->GetFontEnter() ? clAqua : clFuchsia);
                    // Replaces the whole set, so the bold these fonts start with is removed. The
                    // stream has to carry that removal too, not just the added italic.
                    f->SetStyle(TFontStyles{fsItalic});
                    f->SetCharset(238);
                    f->SetPitch(fpFixed);
                }
                b->SetBitmap(TwoTone(7, 2, clOlive, clWhite).get());
                b->SetOutlineColor(clRed);
                b->SetShadowColor(clBlue);
                b->SetHighlightColor(clYellow);
                b->SetBevelWidth(255);
                b->SetOutlineWidth(0);
                b->SetTextAlignment(vtaTopLeft);
                b->SetDisabledTextColor(clGray);
                b->SetFocusColor(clRed);
                b->GetFont3D()->SetStyle(f3dSunken);
                b->GetFont3D()->SetHighlightColor(clRed);
                b->GetFont3D()->SetShadowColor(clRed);
                b->GetFont3D()->SetHighlightDepth(3);
                b->GetFont3D()->SetShadowDepth(4);
                b->SetFlat(true);
            },
            [](TMvDemoButton* b) {
                const TMvFont3D* f = b->GetFont3D();
                return S{Print(b->GetFontEnter()),        Print(b->GetFontLeave()),     Print(b->GetBitmap()),
                         Print(b->GetOutlineColor()),     Print(b->GetShadowColor()),   Print(b->GetHighlightColor()),
                         Print(b->GetBevelWidth()),       Print(b->GetOutlineWidth()),  Print(b->GetTextAlignment()),
                         Print(b->GetDisabledTextColor()), Print(b->GetFocusColor()),   Print(f->GetStyle()),
                         Print(f->GetHighlightColor()),   Print(f->GetShadowColor()),   Print(f->GetHighlightDepth()),
                         Print(f->GetShadowDepth()),      Print(b->GetFlat())};
            },
            // Both fonts are bold from the start.
            {"FontEnter.Color", "FontEnter.Height", "FontEnter.Name", "FontEnter.Style", "FontLeave.Color",
             "FontLeave.Height", "FontLeave.Name", "FontLeave.Style"}),
        Case<TMvPowerButton>(
            "power button",
            [](TMvPowerButton* b, TForm*) {
                b->SetActive(true);
                b->SetLedWidth(20);
                b->SetLedHeight(INT_MAX);
                b->SetLayout(ImageTop);
                b->SetMargin(3);
                b->SetSpacing(-2);
                // The palette is a nested object changed in place; it writes both its colours even
                // when untouched, hence the two names expected of a fresh button.
                b->GetPalette()->SetLow(clMaroon);
                b->GetPalette()->SetHigh(clRed);
                b->SetFocusColor(clLime);
                b->SetOutlineColor(clWhite);
                b->SetOutlineWidth(0);
                b->SetHighlightColor(clRed);
                b->SetShadowColor(clNavy);
                b->SetBevelWidth(5);
            },
            [](TMvPowerButton* b) {
                return S{Print(b->GetActive()),        Print(b->GetLedWidth()),      Print(b->GetLedHeight()),
                         Print(b->GetLayout()),        Print(b->GetMargin()),        Print(b->GetSpacing()),
                         Print(b->GetPalette()->GetLow()), Print(b->GetPalette()->GetHigh()), Print(b->GetFocusColor()),
                         Print(b->GetOutlineColor()),  Print(b->GetOutlineWidth()),  Print(b->GetHighlightColor()),
                         Print(b->GetShadowColor()),   Print(b->GetBevelWidth())};
            },
            {"Palette.Low", "Palette.High"}),
        // A switch that rests down on its last frame: Down is read after the list and the frame count.
        Case<TMvAniButton>(
            "animated button",
            [](TMvAniButton* b, TForm* owner) {
                b->SetThreaded(false);
                // Both indexes are set while the button has no list yet, so they must be kept as
                // given rather than limited to the pictures at hand.
                b->SetBitmapIndex(1);
                b->SetMaskIndex(0);
                b->SetBitmapList(Frames(owner));
                b->SetImageCount(3);
                b->SetInterval(250);
                b->SetSwitchStyle(true);
                // Comes after the list, the count of three and the switch style, the state a
                // button that rests down depends on.
                b->SetDown(true);
                b->SetTransparent(true);
            },
            [](TMvAniButton* b) {
                // The list is compared by name rather than by address, so a failure message stays
                // readable; a button without a list prints 'none'.
                return S{Print(b->GetThreaded()),   Print(b->GetBitmapIndex()), Print(b->GetMaskIndex()),
                         Print(b->GetBitmapList() ? b->GetBitmapList()->GetName() : AnsiString("none")),
                         Print(b->GetImageCount()), Print(b->GetInterval()),   Print(b->GetSwitchStyle()),
                         Print(b->GetDown()),       Print(b->GetTransparent())};
            },
            {"Threaded", "Interval", "Down"}),
        Case<TMvShapeBtn>(
            "shape button",
            [](TMvShapeBtn* b, TForm*) {
                b->SetBitmap(TwoTone(12, 12, clRed, clWhite).get());
                b->SetTransparent(true);
            },
            [](TMvShapeBtn* b) {
                // The up and down images are never set by the test, yet the loop demands that they
                // differ from a fresh button's. They therefore have to follow from the bitmap, and
                // the copy must arrive at the same ones.
                return S{Print(b->GetBitmap()), Print(b->GetTransparent()), Print(b->GetUpImage()),
                         Print(b->GetDownImage())};
            },
            {"Transparent", "BitmapData"}),
        Case<TMvBitmapButton>(
            "bitmap button",
            [](TMvBitmapButton* b, TForm*) {
                // Four glyphs of 10 pixels side by side, which fits the count set in the next
                // line.
                b->SetGlyph(TwoTone(40, 10, clRed, clLime).get());
                b->SetNumGlyphs(4);
                b->SetVIndent(0);
                b->SetHIndent(9);
                b->SetTransparentMode(tmPixel);
                b->SetTransparent(true);
            },
            [](TMvBitmapButton* b) {
                return S{Print(b->GetGlyph()),   Print(b->GetNumGlyphs()),       Print(b->GetVIndent()),
                         Print(b->GetHIndent()), Print(b->GetTransparentMode()), Print(b->GetTransparent())};
            },
            {}),
        Case<TMvBitmapImage>(
            "bitmap image",
            [](TMvBitmapImage* b, TForm* owner) {
                b->SetCenter(false);
                b->SetStretch(true);
                b->SetBitmapIndex(1);
                b->SetBitmapList(Frames(owner));
                b->SetTransparent(true);
            },
            [](TMvBitmapImage* b) {
                return S{Print(b->GetCenter()), Print(b->GetStretch()), Print(b->GetBitmapIndex()),
                         Print(b->GetBitmapList() ? b->GetBitmapList()->GetName() : AnsiString("none")),
                         Print(b->GetTransparent())};
            },
            {}),
    };
}


// Runs the table above: checks the test data, then what a fresh control writes, then the round
// trip. A new published property belongs in the setters, in the values and, if it is always
// stored, in freshNames.
TEST(MvStreaming, EveryInstrumentControlComesBackWithEveryPublishedProperty)
{
    for (const ControlCase& c : ControlCases()) {
        SCOPED_TRACE(c.name);
        // A form for each case: it owns the controls and the bitmap list, so everything goes away
        // together and the name Frames is free again for the next case.
        TForm form(nullptr);
        TComponent* fresh = c.make(&form);
        TComponent* source = c.make(&form);
        c.setAll(source, &form);
        const std::vector<std::string> written = c.values(source);
        const std::vector<std::string> defaults = c.values(fresh);
        // Must hold before the loop, which uses one index for both vectors.
        ASSERT_EQ(written.size(), defaults.size());
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_NE(written[i], defaults[i]) << "property " << i << " is left at its default by the test";
        // Compares the complete list in order, so a property that starts or stops being stored by
        // default is caught even if its value would still come back.
        EXPECT_EQ(mvstream::Names(mvstream::Store(fresh)), c.freshNames);

        // Made on the same form as the source, so a reference to the list Frames can be resolved
        // by its name there.
        TComponent* copy = c.make(&form);
        mvstream::Load(mvstream::Store(source), copy);
        EXPECT_EQ(c.values(copy), written);
        // Read twice over: what was read is what is written again.
        EXPECT_EQ(mvstream::Store(copy), mvstream::Store(source));
    }
}

// Read as a form loads it, the indicator ends loaded: the scheme read first stored only its name, and from
// now on a scheme brings its colours.
TEST(MvStreaming, AnIndicatorReadFromAStreamEndsLoaded)
{
    TForm form(nullptr);
    auto* source = new TZUrodoLiquidIndicator(&form);
    source->SETColorScheme(csBlack);
    // Set after the scheme, so the source holds a colour that is not the scheme's own and has to
    // be stored separately.
    source->SETNumberForeColor(clRed);
    auto* copy = new TZUrodoLiquidIndicator(&form);
    copy->SetParent(&form);   // a scheme tells the window to repaint
    mvstream::Load(mvstream::Store(source), copy);
    EXPECT_TRUE(copy->GetIsLoaded());
    // The stored red must win over whatever the scheme would bring, although the scheme was read
    // in the same load.
    EXPECT_EQ(copy->GetNumberForeColor(), clRed);
    copy->SETColorScheme(csSilver);
    // The same call that left the colours alone during loading now replaces the red with the
    // scheme's own value, which shows that the loaded state has taken effect.
    EXPECT_EQ(copy->GetNumberForeColor(), 0x363636);
}

}  // namespace mvstreaming_test
