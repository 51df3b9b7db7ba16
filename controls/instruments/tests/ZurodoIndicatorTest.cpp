// The liquid-crystal indicator control: the readout configuration the panels use, the face colours,
// setter rules, loaded gating, rotation, hover, transparency and the posted repaint.

#include "controls/instruments/Zurodoliquidindicator.h"

#include "framework/graphics/Gdi.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr TColor Maroon = 0x000080;   // RGB (128, 0, 0)
constexpr TColor Red = 0x0000FF;      // RGB (255, 0, 0)

struct IndicatorFixture : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    void SetUp() override
    {
        Form->SetBounds(0, 0, 400, 300);
        Form->SetColor(clYellow);
        Form->Show();
    }
    // Made in code the way the panels' readout is: settings first, then parent and text.
    TZUrodoLiquidIndicator* Readout(const AnsiString& text, int cells = 4)
    {
        auto* d = new TZUrodoLiquidIndicator(Form.get());
        d->SETSignNumber(4);
        d->SetWidth(129);
        d->SetHeight(41);
        d->SETInnerBevel(bkNone);
        d->SETOuterBevel(bkNone);
        d->SETBackColor(Maroon);
        d->SETNumberForeColor(Red);
        d->SETNumberBackColor(Maroon);
        d->SetParent(Form.get());
        d->SetBounds(10, 20, 129, 41);
        d->SETSignNumber(cells);
        d->SETIndicatorString(text);
        ProcessPendingMessages();
        return d;
    }
    TZUrodoLiquidIndicator* LoadedIndicator()
    {
        auto* d = new TZUrodoLiquidIndicator(Form.get());
        d->IncludeComponentState(csLoading);
        d->SetParent(Form.get());
        d->Loaded();
        ProcessPendingMessages();
        return d;
    }
    static TColor Face(TZUrodoLiquidIndicator* d, int x, int y) { return d->GetFaceBitmap()->GetCanvas()->GetPixels(x, y); }
};

using Indicator = IndicatorFixture;

}  // namespace

TEST_F(Indicator, ReadoutShowsLitAndUnlitSegmentsInItsColours)
{
    TZUrodoLiquidIndicator* d = Readout("12.5");
    EXPECT_EQ(d->GetIndicatorWidth(), 129);
    EXPECT_EQ(d->GetIndicatorHeight(), 41);
    // Cells 31 x 37 from x = 2; centres of segments picked from the cell geometry.
    EXPECT_EQ(Face(d, 57, 12), Red);      // upper right of the "1" (cell 2)
    EXPECT_EQ(Face(d, 37, 27), Maroon);   // lower left of the "1": unlit
    EXPECT_EQ(Face(d, 90, 34), Red);      // decimal point of the "2" (cell 3)
    EXPECT_EQ(Face(d, 109, 20), Red);     // middle of the "5" (cell 4)
    EXPECT_EQ(Face(d, 18, 6), Maroon);    // top of the blank first cell
    EXPECT_EQ(Face(d, 127, 39), Maroon);  // the remainder on the right
    EXPECT_EQ(d->GetLitSet().PolygonCount, 2 + 5 + 1 + 5);
    EXPECT_EQ(d->GetUnlitSet().PolygonCount, 32 - 13);

    // What the window shows is the face.
    auto image = RenderToImage(d);
    EXPECT_EQ(PixelOf(image.get(), 57, 12), Red);
    EXPECT_EQ(PixelOf(image.get(), 37, 27), Maroon);
}

TEST_F(Indicator, FreshReadoutHasFourBlankCellsAndFewerCellsTakeFewerLetters)
{
    TZUrodoLiquidIndicator* blank = Readout("");
    EXPECT_EQ(blank->GetLitSet().PolygonCount, 0);
    EXPECT_EQ(blank->GetUnlitSet().PolygonCount, 32);
    EXPECT_EQ(Face(blank, 50, 0), Maroon);   // no bevel

    TZUrodoLiquidIndicator* three = Readout("ini", 3);
    // i, n, i: e; e c g; e
    EXPECT_EQ(three->GetLitSet().PolygonCount, 1 + 3 + 1);
    EXPECT_EQ(three->GetUnlitSet().PolygonCount, 24 - 5);

    TZUrodoLiquidIndicator* unknown = Readout("a");
    EXPECT_EQ(unknown->GetLitSet().PolygonCount, 0);
}

TEST_F(Indicator, DefaultFaceHasLitBevelsAndSilverColours)
{
    auto* d = new TZUrodoLiquidIndicator(Form.get());
    d->SetParent(Form.get());
    d->SETIndicatorString("8");
    ProcessPendingMessages();
    EXPECT_EQ(d->GetWidth(), 172);
    EXPECT_EQ(d->GetHeight(), 36);
    EXPECT_EQ(Face(d, 50, 0), static_cast<TColor>(0xFDFDFD));    // outer bevel, top: light
    EXPECT_EQ(Face(d, 1, 18), static_cast<TColor>(0xFDFDFD));    // left: light
    EXPECT_EQ(Face(d, 50, 35), static_cast<TColor>(0xBDBDBD));   // bottom: dark
    EXPECT_EQ(Face(d, 171, 18), static_cast<TColor>(0xBDBDBD));  // right: dark
    EXPECT_EQ(Face(d, 50, 2), static_cast<TColor>(0xBDBDBD));    // inner bevel reversed
    EXPECT_EQ(Face(d, 50, 33), static_cast<TColor>(0xFDFDFD));
    EXPECT_EQ(Face(d, 100, 5), static_cast<TColor>(0xDDDDDD));   // face
    EXPECT_EQ(Face(d, 157, 17), static_cast<TColor>(0x363636));  // middle of the "8" in the last cell
    EXPECT_EQ(Face(d, 13, 17), static_cast<TColor>(0xD3D3D3));   // middle of the blank first cell
}

TEST_F(Indicator, SettersIgnoreBadAndUnchangedValues)
{
    auto* d = new TZUrodoLiquidIndicator(Form.get());
    d->SETSignNumber(0);
    d->SETSignNumber(-3);
    EXPECT_EQ(d->GetSignNumber(), 10);
    d->SETInnerBevelWidth(0);
    d->SETOuterBevelWidth(-1);
    EXPECT_EQ(d->GetInnerBevelWidth(), 2);
    EXPECT_EQ(d->GetOuterBevelWidth(), 2);
    d->SETIndicatorString("42");
    const int rebuilds = d->GetRebuildCount();
    d->SETIndicatorString("42");
    d->SETBackColor(0xDDDDDD);
    EXPECT_EQ(d->GetRebuildCount(), rebuilds);
    d->SETSignNumber(4);   // made in code: stored, shown from the next rebuild
    EXPECT_EQ(d->GetRebuildCount(), rebuilds);
    EXPECT_EQ(d->GetUnlitSet().PolygonCount + d->GetLitSet().PolygonCount, 80);
    d->SETIndicatorGap(3);
    EXPECT_EQ(d->GetUnlitSet().PolygonCount + d->GetLitSet().PolygonCount, 32);
    d->SETColorScheme(csBlack);   // never applied to a control made in code
    EXPECT_EQ(d->GetBackColor(), static_cast<TColor>(0xDDDDDD));
    EXPECT_EQ(d->GetColorScheme(), csBlack);
}

TEST_F(Indicator, LoadedControlAppliesSchemesAndRotatesItsWindow)
{
    TZUrodoLiquidIndicator* d = LoadedIndicator();
    d->SETColorScheme(csBlack);
    EXPECT_EQ(d->GetBackColor(), clBlack);
    EXPECT_EQ(d->GetBevelColor(), clGray);
    EXPECT_EQ(d->GetNumberForeColor(), clWhite);
    EXPECT_EQ(d->GetNumberForeColor1(), static_cast<TColor>(0x0080FF));
    ProcessPendingMessages();
    EXPECT_EQ(Face(d, 100, 5), clBlack);

    d->SETIndicatorAngle(900);
    EXPECT_EQ(d->GetWidth(), 36);
    EXPECT_EQ(d->GetHeight(), 172);
    d->SetBounds(d->GetLeft(), d->GetTop(), 50, 200);
    EXPECT_EQ(d->GetIndicatorWidth(), 200);
    EXPECT_EQ(d->GetIndicatorHeight(), 50);

    TZUrodoLiquidIndicator* tilted = LoadedIndicator();
    tilted->SETIndicatorAngle(450);
    EXPECT_EQ(tilted->GetWidth(), 147);
    EXPECT_EQ(tilted->GetHeight(), 147);
    EXPECT_TRUE(tilted->HasWindowRgn());
    EXPECT_TRUE(tilted->PtInWindowRgn(Point(73, 73)));
    EXPECT_FALSE(tilted->PtInWindowRgn(Point(2, 2)));   // outside the turned outline

    auto* orphan = new TZUrodoLiquidIndicator(nullptr);
    orphan->IncludeComponentState(csLoading);
    orphan->Loaded();
    EXPECT_THROW(orphan->SETIndicatorAngle(900), EInvalidOperation);
    EXPECT_THROW(orphan->SETColorScheme(csWhite), EInvalidOperation);
    delete orphan;
}

TEST_F(Indicator, QuarterTurnedReadoutKeepsItsCellsReadingUpwards)
{
    TZUrodoLiquidIndicator* d = LoadedIndicator();
    d->SETSignNumber(4);
    d->SETInnerBevel(bkNone);
    d->SETOuterBevel(bkNone);
    d->SETNumberForeColor(Red);
    d->SETIndicatorString("8");
    d->SetBounds(10, 10, 129, 41);
    d->SETIndicatorAngle(900);
    ProcessPendingMessages();
    ASSERT_EQ(d->GetWidth(), 41);
    ASSERT_EQ(d->GetHeight(), 129);
    EXPECT_EQ(d->GetLitSet().PolygonCount, 7);
    EXPECT_EQ(d->GetUnlitSet().PolygonCount, 25);
    // The "8" sat in the last cell on the right; a quarter turn counter-clockwise puts it at the top,
    // its middle segment now upright at x ~ 20.
    EXPECT_EQ(Face(d, 20, 18), Red);
    EXPECT_NE(Face(d, 20, 110), Red);   // the blank first cell is at the bottom
}

TEST_F(Indicator, HoverRecoloursLitSegmentsThroughThePostedRepaint)
{
    TZUrodoLiquidIndicator* d = Readout("8");
    d->SETMouseAction(maColor);
    d->SETNumberForeColor1(clLime);
    int entered = 0, left = 0;
    d->onMouseEnter = [&](TObject*) { ++entered; };
    d->onMouseExit = [&](TObject*) { ++left; };
    SendMouseMove(Form.get(), 10 + 60, 20 + 20);
    EXPECT_TRUE(d->GetMouseInside());
    EXPECT_EQ(entered, 1);
    ProcessPendingMessages();
    EXPECT_EQ(Face(d, 109, 20), clLime);
    SendMouseMove(Form.get(), 300, 250);
    EXPECT_EQ(left, 1);
    ProcessPendingMessages();
    EXPECT_EQ(Face(d, 109, 20), Red);
}

TEST_F(Indicator, TransparentModesClipToTheDrawnParts)
{
    auto* d = new TZUrodoLiquidIndicator(Form.get());
    d->SetParent(Form.get());
    d->SETTransparentMode(tmAll);
    EXPECT_FALSE(d->GetControlStyle().Contains(csOpaque));
    ASSERT_NE(d->GetClipRegion(), 0u);
    EXPECT_TRUE(PtInRegion(d->GetClipRegion(), 50, 0));     // bevel
    EXPECT_FALSE(PtInRegion(d->GetClipRegion(), 100, 5));   // background
    EXPECT_FALSE(PtInRegion(d->GetClipRegion(), 13, 17));   // unlit segment
    auto image = RenderToImage(Form.get());
    EXPECT_EQ(PixelOf(image.get(), 100, 5), clYellow);      // the form shows through
    EXPECT_EQ(PixelOf(image.get(), 50, 0), static_cast<TColor>(0xFDFDFD));
    d->SETTransparentMode(tmBackOnly);
    EXPECT_TRUE(PtInRegion(d->GetClipRegion(), 13, 17));
    d->SETTransparentMode(tmNone);
    EXPECT_EQ(d->GetClipRegion(), 0u);
    EXPECT_TRUE(d->GetControlStyle().Contains(csOpaque));
}

TEST_F(Indicator, MaterialsTextureTheFaceAndEmptyOnesAreIgnored)
{
    auto* d = new TZUrodoLiquidIndicator(Form.get());
    TBitmap material;
    material.SetSize(4, 4);
    material.GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(0x406080));
    material.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    d->SETMaterialMode(mmTile);
    d->SETBackMaterial(&material);
    EXPECT_EQ(Face(d, 100, 5), static_cast<TColor>(0x406080));
    EXPECT_EQ(Face(d, 50, 0), static_cast<TColor>(0x80A0C0));    // lightened by 64
    EXPECT_EQ(Face(d, 50, 35), static_cast<TColor>(0x002040));   // darkened by 64
    EXPECT_EQ(Face(d, 13, 17), static_cast<TColor>(0x204060));   // shadow copy, darkened by 32
    TBitmap empty;
    d->SETBackMaterial(&empty);
    EXPECT_EQ(Face(d, 100, 5), static_cast<TColor>(0xDDDDDD));
    TBitmap flat;
    flat.SetSize(4, 0);   // no height: nothing to tile
    d->SETBackMaterial(&flat);
}

TEST_F(Indicator, ExtremeValuesAndPostsToAFreedControlAreSafe)
{
    TZUrodoLiquidIndicator* d = LoadedIndicator();
    d->SETIndicatorGap(INT_MAX);
    d->SETOuterBevelWidth(INT_MAX);
    d->SETIndicatorGap(INT_MIN);
    d->SETSignNumber(INT_MAX);
    d->SETIndicatorWidth(INT_MAX);
    EXPECT_LE(d->GetWidth(), 4096);
    d->SETIndicatorAngle(INT_MIN);
    ProcessPendingMessages();

    auto* gone = new TZUrodoLiquidIndicator(Form.get());
    gone->SetParent(Form.get());
    gone->SetWidth(100);   // posts a repaint to itself
    delete gone;
    ProcessPendingMessages();   // dropped
}

TEST_F(Indicator, LoadedSizeSettersRefitTheWindowAndHoverWidthThickensSegments)
{
    TZUrodoLiquidIndicator* d = LoadedIndicator();
    d->SETIndicatorWidth(200);
    EXPECT_EQ(d->GetWidth(), 200);
    d->SETIndicatorHeight(50);
    EXPECT_EQ(d->GetHeight(), 50);

    d->SETSignNumber(2);
    d->SETIndicatorString("8");
    d->SETMouseAction(maWidth);
    const Tpoints normal = d->GetLitSet().Points;
    SendMouseMove(Form.get(), 100, 25);
    ProcessPendingMessages();
    ASSERT_TRUE(d->GetMouseInside());
    const Tpoints hovered = d->GetLitSet().Points;
    ASSERT_EQ(hovered.size(), normal.size());
    // The top segment (third lit polygon) reaches further up and down while hovered.
    EXPECT_LT(hovered[2 * 6].Y, normal[2 * 6].Y + 1);
    EXPECT_GT(hovered[2 * 6 + 4].Y - hovered[2 * 6].Y, normal[2 * 6 + 4].Y - normal[2 * 6].Y);
    SendMouseMove(Form.get(), 390, 290);
    ProcessPendingMessages();
    EXPECT_EQ(d->GetLitSet().Points, normal);
}

TEST_F(Indicator, EverySetterRebuildsOnceForANewValueAndNotForTheSameOne)
{
    // Rebuilds right after the call (the ones a posted repaint adds come later), on a control made in
    // code and on one loaded from a form. The geometry setters only store until the control is loaded;
    // the scheme rebuilds through its posted repaint; materials act whatever they are given.
    TBitmap material;
    material.SetSize(2, 2);
    using TSetter = std::function<void(TZUrodoLiquidIndicator*, bool changed)>;
    struct Case { const char* name; TSetter set; int inCode; int loaded; bool sameActs; } cases[] = {
        {"SignNumber", [](auto* d, bool c) { d->SETSignNumber(c ? 3 : d->GetSignNumber()); }, 0, 1, false},
        {"IndicatorWidth", [](auto* d, bool c) { d->SETIndicatorWidth(c ? 150 : d->GetIndicatorWidth()); }, 0, 1, false},
        {"IndicatorHeight", [](auto* d, bool c) { d->SETIndicatorHeight(c ? 30 : d->GetIndicatorHeight()); }, 0, 1, false},
        {"IndicatorAngle", [](auto* d, bool c) { d->SETIndicatorAngle(c ? 450 : d->GetIndicatorAngle()); }, 0, 1, false},
        {"IndicatorGap", [](auto* d, bool c) { d->SETIndicatorGap(c ? 5 : d->GetIndicatorGap()); }, 1, 1, false},
        {"Indicatorstring", [](auto* d, bool c) { d->SETIndicatorString(c ? "1.5" : d->GetIndicatorstring()); }, 1, 1, false},
        {"IndicatorKind", [](auto* d, bool c) { d->SETIndicatorKind(c ? ik9segment : d->GetIndicatorKind()); }, 1, 1, false},
        {"InnerBevel", [](auto* d, bool c) { d->SETInnerBevel(c ? bkUP : d->GetInnerBevel()); }, 1, 1, false},
        {"OuterBevel", [](auto* d, bool c) { d->SETOuterBevel(c ? bkNone : d->GetOuterBevel()); }, 1, 1, false},
        {"InnerBevelWidth", [](auto* d, bool c) { d->SETInnerBevelWidth(c ? 3 : d->GetInnerBevelWidth()); }, 1, 1, false},
        {"OuterBevelWidth", [](auto* d, bool c) { d->SETOuterBevelWidth(c ? 3 : d->GetOuterBevelWidth()); }, 1, 1, false},
        {"BevelColor", [](auto* d, bool c) { d->SETBevelColor(c ? clRed : d->GetBevelColor()); }, 1, 1, false},
        {"BackColor", [](auto* d, bool c) { d->SETBackColor(c ? clRed : d->GetBackColor()); }, 1, 1, false},
        {"NumberForeColor", [](auto* d, bool c) { d->SETNumberForeColor(c ? clRed : d->GetNumberForeColor()); }, 1, 1, false},
        {"NumberForeColor1", [](auto* d, bool c) { d->SETNumberForeColor1(c ? clLime : d->GetNumberForeColor1()); }, 1, 1, false},
        {"NumberBackColor", [](auto* d, bool c) { d->SETNumberBackColor(c ? clRed : d->GetNumberBackColor()); }, 1, 1, false},
        {"IndicatorStyle", [](auto* d, bool c) { d->SETIndicatorStyle(c ? isThick : d->GetIndicatorStyle()); }, 1, 1, false},
        {"MouseAction", [](auto* d, bool c) { d->SETMouseAction(c ? maBoth : d->GetMouseAction()); }, 1, 1, false},
        {"TransparentMode", [](auto* d, bool c) { d->SETTransparentMode(c ? tmAll : d->GetTransparentMode()); }, 1, 1, false},
        {"ColorScheme", [](auto* d, bool c) { d->SETColorScheme(c ? csPlasma : d->GetColorScheme()); }, 0, 0, true},
        {"BackMaterial", [&](auto* d, bool) { d->SETBackMaterial(&material); }, 1, 1, true},
        {"ForeMaterial", [&](auto* d, bool) { d->SETForeMaterial(&material); }, 1, 1, true},
        {"MaterialShadowMode", [](auto* d, bool c) { d->SETMaterialShadowMode(c ? msmNone : d->GetMaterialShadowMode()); }, 1, 1, false},
        {"MaterialMode", [](auto* d, bool c) { d->SETMaterialMode(c ? mmTile : d->GetMaterialMode()); }, 1, 1, false},
        {"ForeMaterialMode", [](auto* d, bool c) { d->SETForeMaterialMode(c ? mmTile : d->GetForeMaterialMode()); }, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool loaded : {false, true}) {
            SCOPED_TRACE(loaded ? "loaded" : "made in code");
            TZUrodoLiquidIndicator* d = loaded ? LoadedIndicator() : new TZUrodoLiquidIndicator(Form.get());
            if (!loaded)
                d->SetParent(Form.get());
            ProcessPendingMessages();
            int before = d->GetRebuildCount();
            c.set(d, true);
            EXPECT_EQ(d->GetRebuildCount() - before, loaded ? c.loaded : c.inCode);
            ProcessPendingMessages();
            before = d->GetRebuildCount();
            c.set(d, false);
            EXPECT_EQ(d->GetRebuildCount() - before, c.sameActs ? (loaded ? c.loaded : c.inCode) : 0);
            ProcessPendingMessages();
            if (c.sameActs && loaded && std::string(c.name) == "ColorScheme") {
                EXPECT_EQ(d->GetRebuildCount() - before, 1) << "the posted repaint rebuilds";
            }
            delete d;
        }
    }
}

TEST_F(Indicator, InDesignModeEverySetterActsAtOnce)
{
    auto* d = new TZUrodoLiquidIndicator(Form.get());
    d->SetDesigning(true);
    d->SetParent(Form.get());
    ProcessPendingMessages();
    EXPECT_EQ(d->GetWidth(), 172);
    EXPECT_EQ(d->GetHeight(), 36);
    EXPECT_EQ(d->GetUnlitSet().PolygonCount, 80);   // ten blank seven-segment cells
    d->SETSignNumber(4);
    EXPECT_EQ(d->GetUnlitSet().PolygonCount, 32);
    d->SETColorScheme(csBlack);
    EXPECT_EQ(d->GetBackColor(), clBlack);
    d->SETIndicatorWidth(200);
    EXPECT_EQ(d->GetWidth(), 200);
}

TEST_F(Indicator, RefitsWithoutAParentLeaveTheParentAlone)
{
    // A loaded control that never got a parent, and one made in code that was turned before it was
    // sized: both refit their own bounds and skip the repaint of a parent they do not have.
    auto loaded = std::make_unique<TZUrodoLiquidIndicator>(nullptr);
    loaded->IncludeComponentState(csLoading);
    loaded->Loaded();
    loaded->SETIndicatorWidth(200);
    loaded->SETIndicatorHeight(50);
    EXPECT_EQ(loaded->GetWidth(), 200);
    EXPECT_EQ(loaded->GetHeight(), 50);

    auto turned = std::make_unique<TZUrodoLiquidIndicator>(nullptr);
    turned->SETIndicatorAngle(450);   // made in code: only stored
    EXPECT_EQ(turned->GetWidth(), 172);
    turned->SetWidth(100);            // the size handler refits to the turned 172 x 36 box
    EXPECT_EQ(turned->GetWidth(), 147);
    EXPECT_EQ(turned->GetHeight(), 147);
    ProcessPendingMessages();
}

TEST_F(Indicator, ClearingAMaterialKeepsTheControlsOwnBitmap)
{
    auto* d = new TZUrodoLiquidIndicator(Form.get());
    TBitmap material;
    material.SetSize(4, 4);
    d->SETBackMaterial(&material);
    d->SETForeMaterial(&material);
    TBitmap* back = d->GetBackMaterial();
    TBitmap* fore = d->GetForeMaterial();
    d->SETBackMaterial(nullptr);
    d->SETForeMaterial(nullptr);
    EXPECT_EQ(d->GetBackMaterial(), back);   // a caller holding it keeps a live object
    EXPECT_EQ(d->GetForeMaterial(), fore);
    EXPECT_EQ(back->GetWidth(), 0);
    EXPECT_EQ(fore->GetWidth(), 0);
    EXPECT_EQ(Face(d, 100, 5), static_cast<TColor>(0xDDDDDD));
}

TEST_F(Indicator, RepaintsPostedToAnIndicatorFreedBeforeThemAreDropped)
{
    // Every path that posts the repaint (a scheme, the pointer entering, a resize), then the control is
    // freed before the message loop runs; the sanitizer build sees any use of the freed control.
    for (int path = 0; path < 3; ++path) {
        SCOPED_TRACE(path);
        TZUrodoLiquidIndicator* d = LoadedIndicator();
        d->SetBounds(10, 20, 172, 36);
        if (path == 0)
            d->SETColorScheme(csWhite);
        else if (path == 1)
            SendMouseMove(Form.get(), 10 + 50, 20 + 10);
        else
            d->SetBounds(10, 20, 150, 40);
        const HWND handle = d->GetHandle();
        delete d;
        EXPECT_FALSE(IsWindow(handle));
        ProcessPendingMessages();
        // The form lives on without the control and still paints.
        EXPECT_EQ(Form->ControlCount(), 0);
        Form->Repaint();
    }
}
