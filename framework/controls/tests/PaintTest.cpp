// Painting: windowless controls on their parent's surface inside their own clip, self-painting windows,
// panels, z-order and the picture of a whole form.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Gdi.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Paints far beyond its bounds: only its own rectangle may change.
class TGreedyGraphic : public TGraphicControl {
public:
    explicit TGreedyGraphic(TComponent* owner) : TGraphicControl(owner) {}
    // Holds the clip box of the latest paint only, in the control's own coordinates, so a partial
    // repaint replaces the full box with a smaller one.
    TRect SeenClip;
    // Counts calls of Paint, so a test can tell a repaint from a picture left untouched.
    int Paints = 0;
    TColor Fill = clRed;

protected:
    void Paint() override
    {
        ++Paints;
        SeenClip = GetCanvas()->GetClipRect();
        GetCanvas()->GetBrush()->SetColor(Fill);
        GetCanvas()->FillRect(Rect(-1000, -1000, 1000, 1000));
        // Marks the control's origin. It must come after the fill, which would cover it: for a
        // control at (40, 30) the form's picture is blue there and has the fill colour at (41,
        // 30).
        GetCanvas()->SetPixels(0, 0, clBlue);
    }
};

// White client area with a black line from corner to corner. On a square control, points with
// equal x and y are black and points well off the diagonal are white, so two pixels tell whether
// it was painted and where its origin lies.
class TCrossControl : public TCustomControl {
public:
    explicit TCrossControl(TComponent* owner) : TCustomControl(owner) {}

protected:
    void Paint() override
    {
        TCanvas* canvas = GetCanvas();
        canvas->GetBrush()->SetColor(clWhite);
        canvas->FillRect(GetClientRect());
        canvas->GetPen()->SetColor(clBlack);
        canvas->MoveTo(0, 0);
        canvas->LineTo(GetWidth(), GetHeight());
    }
};

// Clips its client canvas with a region built in client coordinates and its frame with one built in
// window coordinates, and notes what each context says of its clip and origins.
class TClipProbe : public TCustomControl {
public:
    explicit TClipProbe(TComponent* owner) : TCustomControl(owner) {}
    // ClipBox and RegionBox describe the same selected region through two different calls;
    // LiftedClipBox is taken after that region is removed, and FrameClipBox comes from the frame's
    // own context.
    TRect ClipBox, RegionBox, LiftedClipBox, FrameClipBox;
    // GetClipRgn gives 1 for a region, 0 for none and -1 for an error, so starting at -1 keeps a
    // paint that never ran from looking like a result.
    int RegionKind = -1, LiftedRegionKind = -1;
    // Starts away from the expected (0, 0), so the check passes only if GetViewportOrgEx really
    // wrote to it.
    TPoint ViewportOrg{-1, -1}, DevicePoint;
    std::vector<bool> Visible;

protected:
    void Paint() override
    {
        TCanvas* canvas = GetCanvas();
        canvas->GetBrush()->SetColor(clWhite);
        canvas->FillRect(GetClientRect());
        const HDC dc = canvas->GetHandle();
        const HRGN region = CreateRectRgn(10, 10, 20, 20);
        SelectClipRgn(dc, region);
        // Selecting a clip region copies it, so the handle can be deleted at once while the clip
        // stays in force.
        DeleteObject(region);
        GetClipBox(dc, &ClipBox);
        // GetClipRgn fills a region that already exists, hence the empty one made here. It is used
        // again after the clip is lifted and deleted only then.
        const HRGN probe = CreateRectRgn(0, 0, 0, 0);
        RegionKind = GetClipRgn(dc, probe);
        GetRgnBox(probe, &RegionBox);
        GetViewportOrgEx(dc, &ViewportOrg);
        DevicePoint = {5, 5};
        LPtoDP(dc, &DevicePoint, 1);
        // Right and bottom edges are exclusive, so the region holds 10 to 19 on each axis. (10,
        // 10) is in and (9, 10) is out; the rectangle from 19 shares just the pixel (19, 19), and
        // the one ending at 10 stops at pixel 9 and shares none.
        Visible = {bool(PtVisible(dc, 10, 10)), bool(PtVisible(dc, 9, 10)), bool(RectVisible(dc, Rect(19, 19, 30, 30))),
                   bool(RectVisible(dc, Rect(0, 0, 10, 10)))};
        canvas->GetBrush()->SetColor(clRed);
        canvas->FillRect(Rect(-100, -100, 100, 100));
        // Lifting its own clip does not let the client canvas paint over the frame.
        SelectClipRgn(dc, 0);
        LiftedRegionKind = GetClipRgn(dc, probe);
        DeleteObject(probe);
        GetClipBox(dc, &LiftedClipBox);
        // Takes the whole client area out of the clip, so the blue fill below has nowhere to go.
        // Blue in the picture would mean the client canvas had reached the frame.
        ExcludeClipRect(dc, 0, 0, GetClientWidth(), GetClientHeight());
        canvas->GetBrush()->SetColor(clBlue);
        canvas->FillRect(Rect(-100, -100, 1000, 1000));
    }
    void WMNCPaint(TMessage& message) override
    {
        // The inherited frame goes first; run afterwards, it could cover the green corner.
        TCustomControl::WMNCPaint(message);
        // The message carries the device context of the whole window in LParam, so (0, 0) is the
        // window corner here, not the client corner.
        const HDC dc = static_cast<HDC>(message.LParam);
        const HRGN corner = CreateRectRgn(0, 0, 2, 2);
        SelectClipRgn(dc, corner);
        DeleteObject(corner);
        GetClipBox(dc, &FrameClipBox);
        // Of the 100 x 100 asked for, only the 2 x 2 corner region may turn green.
        FillRect(dc, Rect(0, 0, 100, 100), RGB(0, 255, 0));
    }
};

}  // namespace

TEST(Paint, ClipRegionsAndOriginsCountFromTheClientCornerAndTheFrameFromTheWindowCorner)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    auto* probe = new TClipProbe(&form);
    probe->SetParent(&form);
    probe->SetColor(clSilver);
    // Three pixels on each side leave a client area of 60 - 6 = 54 by 50 - 6 = 44, and put client
    // (x, y) at window (x + 3, y + 3).
    probe->SetBorderWidth(3);
    probe->SetBounds(0, 0, 60, 50);
    std::unique_ptr<TBitmap> image = RenderToImage(probe);   // window coordinates

    EXPECT_EQ(probe->ClipBox, Rect(10, 10, 20, 20));
    EXPECT_EQ(probe->RegionKind, 1);
    EXPECT_EQ(probe->RegionBox, Rect(10, 10, 20, 20));
    EXPECT_EQ(probe->ViewportOrg, Point(0, 0));
    EXPECT_EQ(probe->DevicePoint, Point(5, 5));
    EXPECT_EQ(probe->Visible, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(probe->LiftedRegionKind, 0);
    EXPECT_EQ(probe->LiftedClipBox, Rect(0, 0, 54, 44));
    EXPECT_EQ(probe->FrameClipBox, Rect(0, 0, 2, 2));
    struct TCase {
        TPoint At;
        TColor Color;
    } cases[] = {
        {{13, 13}, clRed}, {{22, 22}, clRed},      // client (10, 10) and (19, 19)
        {{12, 13}, clWhite}, {{23, 23}, clWhite},  // just outside the region
        {{0, 0}, clLime}, {{1, 1}, clLime},        // the frame's corner region
        {{2, 2}, clSilver}, {{59, 49}, clSilver}, {{2, 20}, clSilver}, {{57, 20}, clSilver}, {{20, 47}, clSilver},
        {{40, 40}, clWhite},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PixelOf(image.get(), c.At.X, c.At.Y), c.Color) << c.At.X << "," << c.At.Y;
}

TEST(Paint, GraphicControlIsPaintedByItsParentInsideItsOwnClip)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    form.SetColor(clSilver);
    auto* graphic = new TGreedyGraphic(&form);
    graphic->SetParent(&form);
    graphic->SetBounds(40, 30, 20, 10);

    std::unique_ptr<TBitmap> image = RenderToImage(&form);
    EXPECT_EQ(graphic->Paints, 1);
    EXPECT_EQ(graphic->SeenClip, Rect(0, 0, 20, 10));  // its own coordinates
    EXPECT_EQ(PixelOf(image.get(), 40, 30), clBlue);    // its (0, 0)
    EXPECT_EQ(PixelOf(image.get(), 41, 30), clRed);
    EXPECT_EQ(PixelOf(image.get(), 59, 39), clRed);
    // The control covers columns 40 to 59 and rows 30 to 39, so the first four points each lie one
    // pixel past a different edge.
    for (TPoint outside : {Point(39, 30), Point(60, 30), Point(40, 29), Point(40, 40), Point(0, 0), Point(199, 149)})
        EXPECT_EQ(PixelOf(image.get(), outside.X, outside.Y), clSilver) << outside.X << "," << outside.Y;
}

TEST(Paint, GraphicControlReachingBeyondItsParentIsCutAtTheParentAndCoveredByWindowedSiblings)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    form.SetColor(clSilver);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clWhite);
    panel->SetBounds(10, 10, 50, 50);
    auto* graphic = new TGreedyGraphic(panel);
    graphic->SetParent(panel);
    graphic->SetBounds(30, 30, 40, 40);   // 20 x 20 of it lie inside the panel
    auto* cover = new TPanel(panel);
    cover->SetParent(panel);
    cover->SetBevelOuter(bvNone);
    cover->SetColor(clLime);
    cover->SetBounds(35, 35, 5, 5);

    std::unique_ptr<TBitmap> image = RenderToImage(&form);
    // The clip box is cut by the panel's edge but not by the 5 x 5 sibling lying over the middle
    // of it.
    EXPECT_EQ(graphic->SeenClip, Rect(0, 0, 20, 20));
    struct TCase {
        TPoint At;   // form coordinates
        TColor Color;
    } cases[] = {
        {{41, 41}, clRed}, {{59, 59}, clRed}, {{40, 40}, clBlue},   // the graphic, its (0, 0) in blue
        {{39, 45}, clWhite},                                        // the panel beside it
        {{60, 45}, clSilver}, {{45, 60}, clSilver},                 // outside the panel: the form
        {{46, 46}, clLime}, {{49, 49}, clLime},                     // the windowed sibling over it
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PixelOf(image.get(), c.At.X, c.At.Y), c.Color) << c.At.X << "," << c.At.Y;
}

TEST(Paint, GraphicControlSeesTheUpdateAreaAsItsClipOnScreen)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    auto* graphic = new TGreedyGraphic(&form);
    graphic->SetParent(&form);
    graphic->SetBounds(40, 30, 20, 10);
    // The window must be shown first: the steps below depend on invalidated areas being painted by
    // Update.
    form.Show();
    form.Update();

    // Showing the form may paint more than once, so later counts are taken relative to this one.
    const int before = graphic->Paints;
    const TRect part = Rect(45, 32, 50, 35);   // form coordinates
    InvalidateRect(form.GetHandle(), &part, FALSE);
    form.Update();
    EXPECT_EQ(graphic->Paints, before + 1);
    // The update area less the control's position: 45 - 40 = 5 and 32 - 30 = 2, up to 50 - 40 = 10
    // and 35 - 30 = 5.
    EXPECT_EQ(graphic->SeenClip, Rect(5, 2, 10, 5));

    const TRect elsewhere = Rect(100, 100, 120, 120);
    InvalidateRect(form.GetHandle(), &elsewhere, FALSE);
    form.Update();
    EXPECT_EQ(graphic->Paints, before + 1);   // not in the update area: not painted

    graphic->Repaint();   // synchronous, the whole control
    EXPECT_EQ(graphic->Paints, before + 2);
    EXPECT_EQ(graphic->SeenClip, Rect(0, 0, 20, 10));
}

TEST(Paint, LaterSiblingsPaintOverEarlierOnesAndBringToFrontChangesTheOrder)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 100);
    auto* below = new TGreedyGraphic(&form);
    below->SetParent(&form);
    below->SetBounds(10, 10, 30, 30);
    below->Fill = clLime;
    auto* above = new TGreedyGraphic(&form);
    above->SetParent(&form);
    above->SetBounds(20, 20, 30, 30);
    above->Fill = clRed;
    // (25, 25) lies in both controls, which cover 10 to 39 and 20 to 49, and is clear of the blue
    // origin pixel of either.
    EXPECT_EQ(PixelOf(RenderToImage(&form).get(), 25, 25), clRed);
    below->BringToFront();
    EXPECT_EQ(PixelOf(RenderToImage(&form).get(), 25, 25), clLime);
    // The list runs from back to front, so the control brought forward now has the last of the two
    // indexes.
    EXPECT_EQ(form.GetControl(1), below);
}

TEST(Paint, WindowedChildrenAreDrawnOverTheParentAndHiddenOnesAreNot)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 120, 100);
    form.SetColor(clSilver);
    auto* cross = new TCrossControl(&form);
    cross->SetParent(&form);
    cross->SetBounds(10, 10, 40, 40);
    std::unique_ptr<TBitmap> image = RenderToImage(&form);
    EXPECT_EQ(PixelOf(image.get(), 10, 10), clBlack);   // the diagonal starts at the child's origin
    EXPECT_EQ(PixelOf(image.get(), 30, 30), clBlack);
    // Child coordinates (30, 10), well off the diagonal.
    EXPECT_EQ(PixelOf(image.get(), 40, 20), clWhite);
    EXPECT_EQ(PixelOf(image.get(), 50, 50), clSilver);  // outside the child
    cross->Hide();
    EXPECT_EQ(PixelOf(RenderToImage(&form).get(), 30, 30), clSilver);
}

TEST(Paint, PanelDrawsItsBevelsFromTheOutsideIn)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 50, 30);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    std::unique_ptr<TBitmap> image = RenderToImage(panel);
    // Pixels hold plain RGB values while these names are system colours, so they are resolved
    // before comparing.
    const TColor highlight = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow), face = ColorToRGB(clBtnFace);
    // The raised outer bevel is light at top and left and dark at bottom and right, with the
    // corners (0, 29) and (49, 0) going to the dark sides. The lowered inner bevel, one pixel
    // further in, is the reverse: dark at (1, 1), light at (48, 28).
    struct Case { int x, y; TColor color; } cases[] = {
        {0, 0, highlight}, {0, 29, shadow}, {49, 0, shadow}, {49, 29, shadow}, {10, 0, highlight},
        {1, 1, shadow}, {48, 28, highlight}, {10, 10, face},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelOf(image.get(), c.x, c.y), c.color) << c.x << "," << c.y;
}

TEST(Paint, WindowRegionClipsThePictureAndTheHitTest)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 100);
    form.SetColor(clSilver);
    auto* cross = new TCrossControl(&form);
    cross->SetParent(&form);
    cross->SetBounds(0, 0, 60, 60);
    // The region is handed over to the window, so unlike a region selected as a clip it is not
    // deleted here.
    cross->SetWindowRgn(CreateRectRgn(0, 0, 30, 30), true);
    std::unique_ptr<TBitmap> image = RenderToImage(&form);
    EXPECT_EQ(PixelOf(image.get(), 20, 10), clWhite);
    EXPECT_EQ(PixelOf(image.get(), 40, 40), clSilver);
    EXPECT_EQ(form.ControlAtPos(Point(10, 10), false, true), cross);
    // (40, 40) is inside the control's 60 x 60 bounds but outside its 30 x 30 region, so the hit
    // test must go by the region.
    EXPECT_EQ(form.ControlAtPos(Point(40, 40), false, true), nullptr);
}

TEST(Paint, OnlyATopLevelWindowIsLayeredAndItsAttributesReadBack)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 100);
    auto* child = new TPanel(&form);
    child->SetParent(&form);
    child->SetBounds(0, 0, 50, 50);
    const HWND handle = form.GetHandle();
    COLORREF key = 0;
    Byte alpha = 0;
    DWORD flags = 0;
    EXPECT_FALSE(GetLayeredWindowAttributes(handle, &key, &alpha, &flags)) << "never set";
    EXPECT_FALSE(SetLayeredWindowAttributes(child->GetHandle(), 0, 100, LWA_ALPHA)) << "a child window";
    EXPECT_FALSE(SetLayeredWindowAttributes(0, 0, 100, LWA_ALPHA));

    ASSERT_TRUE(SetLayeredWindowAttributes(handle, RGB(1, 2, 3), 77, LWA_ALPHA | LWA_COLORKEY));
    ASSERT_TRUE(GetLayeredWindowAttributes(handle, &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(1, 2, 3));
    EXPECT_EQ(alpha, 77);
    EXPECT_EQ(flags, LWA_ALPHA | LWA_COLORKEY);
    // Once the attributes have been set, UpdateLayeredWindow is refused for that window. That is
    // why the calls below need a second form that never had them.
    EXPECT_FALSE(UpdateLayeredWindow(handle, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, ULW_OPAQUE));

    TForm other(nullptr);
    other.SetBounds(0, 0, 40, 40);
    EXPECT_FALSE(UpdateLayeredWindow(other.GetHandle(), 0, nullptr, nullptr, 0, nullptr, 0, nullptr, ULW_ALPHA))
        << "no blend for the alpha";
    EXPECT_TRUE(UpdateLayeredWindow(other.GetHandle(), 0, nullptr, nullptr, 0, nullptr, 0, nullptr, ULW_OPAQUE));
}

TEST(Paint, RenderToPngWritesAFileAndReportsAnUnwritablePath)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 40, 30);
    // The process id keeps test runs going on at the same time from writing to the same file.
    const AnsiString path = ::testing::TempDir() + "controls-paint-" + std::to_string(::getpid()) + ".png";
    RenderToPng(&form, path);
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // The letters follow one leading byte, which is skipped. If the file could not be read the
    // buffer stays zero and the comparison fails.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_THROW(RenderToPng(&form, "/nonexistent-folder/x.png"), EFCreateError);
}
