// The indicator face on its own: where the light comes from at every turn, which bevel sides are light,
// and how materials, their tinted copies and the hover colour reach the face.

#include "controls/instruments/Zurodoface.h"

#include "framework/graphics/Gdi.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

constexpr TColor Light = 0xFDFDFD;   // 0xDDDDDD + 32 per channel
constexpr TColor Dark = 0xBDBDBD;    // 0xDDDDDD - 32 per channel

std::unique_ptr<TBitmap> Solid(int w, int h, TColor color)
{
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w, h);
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->GetCanvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

struct TFace {
    TIAPolygonSet Lit, Unlit;
    TBitmap Bitmap;
    HRGN Clip = 0;
    ~TFace()
    {
        if (Clip)
            DeleteObject(Clip);
    }
    void Render(const TIAFaceParams& params) { RenderIndicatorFace(params, Lit, Unlit, Bitmap, Clip); }
    TColor At(int x, int y) { return Bitmap.GetCanvas()->GetPixels(x, y); }
};

// A square indicator, so a quarter turn keeps the face where it was: only a 4-pixel outer bevel.
TIAFaceParams SquareWithOuterBevel(TIABevelKind kind, int angle)
{
    TIAFaceParams p;
    TIAGeometryParams& g = p.Geometry;
    g.IndicatorWidth = g.IndicatorHeight = g.ControlWidth = g.ControlHeight = 60;
    g.SignNumber = 1;
    g.OuterBevel = kind;
    g.OuterBevelWidth = 4;
    g.InnerBevel = bkNone;
    g.Angle = angle;
    return p;
}

}  // namespace

TEST(IndicatorFace, LightOctantFollowsTheTurn)
{
    struct Case { int angle; int octant; } cases[] = {
        {0, 8}, {300, 1}, {600, 2}, {900, 2}, {1200, 3}, {1500, 4}, {1800, 4},
        {2100, 5}, {2400, 6}, {2700, 6}, {3000, 7}, {3300, 8}, {-900, 7}, {3600 + 900, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(LightOctant(c.angle), c.octant);
    }
}

TEST(IndicatorFace, RaisedBevelIsLightTowardsTheTopAndLeftOfTheScreenAtEveryQuarterTurn)
{
    // Sample points in the middle of each screen side of the bevel ring.
    for (int angle : {0, 900, 1800, 2700, -900}) {
        for (TIABevelKind kind : {bkUP, bkDown}) {
            SCOPED_TRACE(::testing::Message() << "angle " << angle << (kind == bkUP ? " raised" : " sunken"));
            TFace face;
            face.Render(SquareWithOuterBevel(kind, angle));
            const TColor topLeft = kind == bkUP ? Light : Dark;
            const TColor bottomRight = kind == bkUP ? Dark : Light;
            EXPECT_EQ(face.At(30, 1), topLeft);
            EXPECT_EQ(face.At(1, 30), topLeft);
            EXPECT_EQ(face.At(30, 58), bottomRight);
            EXPECT_EQ(face.At(58, 30), bottomRight);
            EXPECT_EQ(face.At(30, 5), static_cast<TColor>(0xDDDDDD));    // inside the ring: the face
        }
    }
}

TEST(IndicatorFace, LightAndDarkColoursResolveSystemColoursAndStopAtTheLimits)
{
    EXPECT_EQ(GetLColor(0xDDDDDD), Light);
    EXPECT_EQ(GetDColor(0xDDDDDD), Dark);
    EXPECT_EQ(GetLColor(0xF01008), static_cast<TColor>(0xFF3028));
    EXPECT_EQ(GetDColor(0xF01008), static_cast<TColor>(0xD00000));
    EXPECT_EQ(GetLColor(clBtnFace), static_cast<TColor>(0xE0E0E0));   // 0xC0C0C0 resolved first
}

TEST(IndicatorFace, ShadowModesTintTheUnlitSegmentsOfATexturedFace)
{
    // The unlit segments show the shadow copy of the background material: darkened by 32, lightened
    // by 32 or untouched.
    struct Case { TIAMaterialShadowMode mode; TColor unlit; } cases[] = {
        {msmDark, 0x204060}, {msmLight, 0x6080A0}, {msmNone, 0x406080},
    };
    auto material = Solid(4, 4, 0x406080);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TBitmap dark, light, shadow;
        MakeMaterialCopies(material.get(), c.mode, &dark, &light, &shadow);
        TIAFaceParams p;
        p.BackMaterial = material.get();
        p.DarkMaterial = &dark;
        p.LightMaterial = &light;
        p.ShadowMaterial = &shadow;
        p.MaterialMode = mmTile;
        TFace face;
        face.Render(p);
        EXPECT_EQ(face.At(100, 5), static_cast<TColor>(0x406080));   // background: the material itself
        EXPECT_EQ(face.At(50, 0), static_cast<TColor>(0x80A0C0));    // light bevel: lightened by 64
        EXPECT_EQ(face.At(50, 35), static_cast<TColor>(0x002040));   // dark bevel: darkened by 64
        EXPECT_EQ(face.At(13, 17), c.unlit);                         // middle of the blank first cell
    }
}

TEST(IndicatorFace, ForeMaterialTexturesLitSegmentsUnlessTheHoverColourApplies)
{
    auto fore = Solid(3, 3, 0x00AA55);
    for (bool hover : {false, true}) {
        SCOPED_TRACE(hover ? "hovered" : "not hovered");
        TIAFaceParams p;
        p.Geometry.Text = "8";
        p.ForeMaterial = fore.get();
        p.ForeMaterialMode = mmTile;
        p.HoverColor = hover;
        TFace face;
        face.Render(p);
        EXPECT_EQ(face.At(157, 17), hover ? p.NumberForeColor1 : static_cast<TColor>(0x00AA55));
        EXPECT_EQ(face.At(13, 17), p.NumberBackColor);
    }
}

TEST(IndicatorFace, StretchedMaterialCoversTheWholeFace)
{
    // Four coloured pixels stretched over 172 x 36: each quarter of the face takes one of them.
    auto material = Solid(2, 2, clRed);
    material->GetCanvas()->SetPixels(1, 0, clLime);
    material->GetCanvas()->SetPixels(0, 1, clBlue);
    material->GetCanvas()->SetPixels(1, 1, clYellow);
    TBitmap copy;
    copy.Assign(material.get());
    TIAFaceParams p;
    p.Geometry.OuterBevel = p.Geometry.InnerBevel = bkNone;
    p.Geometry.Gap = 20;   // keeps the cells away from the sample points
    p.BackMaterial = material.get();
    p.DarkMaterial = p.LightMaterial = p.ShadowMaterial = &copy;
    TFace face;
    face.Render(p);
    EXPECT_EQ(face.At(5, 5), clRed);
    EXPECT_EQ(face.At(166, 5), clLime);
    EXPECT_EQ(face.At(5, 30), clBlue);
    EXPECT_EQ(face.At(166, 30), clYellow);
}

TEST(IndicatorFace, HugeBevelsAndIndicatorsStayCheapAndInsideTheFace)
{
    // Bevel rings and cells far larger than the face: the regions are cut to the face, the rebuild
    // stays bounded and the clip region covers no more than the face and its border.
    TIAFaceParams p;
    p.Geometry.OuterBevelWidth = INT_MAX / 2;
    p.Geometry.IndicatorWidth = INT_MAX;
    p.Geometry.IndicatorHeight = INT_MAX;
    p.Geometry.Text = "8";
    p.TransparentMode = tmBackOnly;
    TFace face;
    face.Render(p);
    ASSERT_NE(face.Clip, 0u);
    TRect box;
    GetRgnBox(face.Clip, &box);
    EXPECT_GE(box.Left, -16);
    EXPECT_GE(box.Top, -16);
    EXPECT_LE(box.Right, 172 + 17);
    EXPECT_LE(box.Bottom, 36 + 17);
}

namespace {

// The face drawn whole for every text, and the same texts through one cache, side by side.
struct TCachedFace : TFace {
    TIAFaceCache Cache;
    void Render(const TIAFaceParams& params) { Cache.Render(params, Lit, Unlit, Bitmap, Clip); }
};

bool SamePixels(TBitmap& a, TBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(a.GetWidth()) * 4) != 0)
            return false;
    return true;
}

bool SameSet(const TIAPolygonSet& a, const TIAPolygonSet& b)
{
    return a.Points == b.Points && a.Counts == b.Counts && a.PolygonCount == b.PolygonCount;
}

}  // namespace

TEST(IndicatorFace, ACachedFaceRedrawsChangedCellsExactlyAsAWholeRebuildDraws)
{
    struct TCase {
        const char* Name;
        TIAFaceParams Params;
    };
    auto make = [](auto change) {
        TIAFaceParams p;
        change(p);
        return p;
    };
    const TCase cases[] = {
        {"panel readout", make([](TIAFaceParams& p) {
             TIAGeometryParams& g = p.Geometry;
             g.SignNumber = 4;
             g.IndicatorWidth = g.ControlWidth = 129;
             g.IndicatorHeight = g.ControlHeight = 41;
             g.InnerBevel = g.OuterBevel = bkNone;
             p.BackColor = p.NumberBackColor = clMaroon;
             p.NumberForeColor = clRed;
         })},
        {"default with bevels", make([](TIAFaceParams&) {})},
        {"thick nine segments, hover", make([](TIAFaceParams& p) {
             p.Geometry.Kind = ik9segment;
             p.Geometry.Style = isThick;
             p.Geometry.SignNumber = 6;
             p.Geometry.HoverWidth = true;
             p.HoverColor = true;
         })},
        {"matrix without gap", make([](TIAFaceParams& p) {
             p.Geometry.Kind = ik5x7matrix;
             p.Geometry.SignNumber = 5;
             p.Geometry.Gap = 0;
             p.Geometry.IndicatorHeight = p.Geometry.ControlHeight = 50;
         })},
        {"negative gap, thin", make([](TIAFaceParams& p) {
             p.Geometry.Gap = -6;
             p.Geometry.Style = isThin;
             p.Geometry.SignNumber = 3;
         })},
        {"quarter turn", make([](TIAFaceParams& p) {
             p.Geometry.Angle = 900;
             p.Geometry.ControlWidth = 36;
             p.Geometry.ControlHeight = 172;
         })},
        {"tilted", make([](TIAFaceParams& p) {
             p.Geometry.Angle = 300;
             p.Geometry.ControlWidth = 167;
             p.Geometry.ControlHeight = 117;
         })},
        {"cells in a tiny window", make([](TIAFaceParams& p) {
             p.Geometry.SignNumber = 12;
             p.Geometry.ControlWidth = 7;
             p.Geometry.ControlHeight = 5;
         })},
    };
    const char* const texts[] = {"",      "8.8.8.8", "12.5",  "12.6", " -3", "E",     "88:88", "AbC",
                                 "12.6.", ".",       "1234567890123", "H1", "H1", "b0 ", "12.5"};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCachedFace cached;
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            TIAFaceParams p = c.Params;
            p.Geometry.Text = text;
            TFace whole;
            whole.Render(p);
            cached.Render(p);
            ASSERT_TRUE(SamePixels(whole.Bitmap, cached.Bitmap));
            ASSERT_TRUE(SameSet(whole.Lit, cached.Lit));
            ASSERT_TRUE(SameSet(whole.Unlit, cached.Unlit));
        }
        // Anything but the text rebuilds the whole face, which is still the same.
        TIAFaceParams p = c.Params;
        p.Geometry.Text = "42";
        p.NumberForeColor = clLime;
        const int before = cached.Cache.GetFullRebuilds();
        TFace whole;
        whole.Render(p);
        cached.Render(p);
        EXPECT_EQ(cached.Cache.GetFullRebuilds(), before + 1);
        EXPECT_TRUE(SamePixels(whole.Bitmap, cached.Bitmap));
    }
}

TEST(IndicatorFace, APanelReadoutRedrawsOnlyTheCellsANewTextChanges)
{
    TIAFaceParams p;
    TIAGeometryParams& g = p.Geometry;
    g.SignNumber = 4;
    g.IndicatorWidth = g.ControlWidth = 129;
    g.IndicatorHeight = g.ControlHeight = 41;
    g.InnerBevel = g.OuterBevel = bkNone;
    g.Text = "12.5";
    TCachedFace face;
    face.Render(p);
    EXPECT_EQ(face.Cache.GetFullRebuilds(), 1);
    EXPECT_EQ(face.Cache.Render(p, face.Lit, face.Unlit, face.Bitmap, face.Clip), TRect{});   // nothing changed
    // Only the last cell changes: the changed part lies in the right quarter of the face.
    g.Text = "12.6";
    const TRect changed = face.Cache.Render(p, face.Lit, face.Unlit, face.Bitmap, face.Clip);
    EXPECT_EQ(face.Cache.GetFullRebuilds(), 1);
    EXPECT_GT(changed.Right, changed.Left);
    EXPECT_GE(changed.Left, 129 * 3 / 4 - 2);
    // A transparent face is always drawn whole.
    p.TransparentMode = tmAll;
    face.Render(p);
    g.Text = "12.7";
    face.Render(p);
    EXPECT_EQ(face.Cache.GetFullRebuilds(), 3);
}
