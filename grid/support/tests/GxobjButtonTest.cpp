// The themed grid button: looks and colour schemes, glyphs and layout, states by mouse through the
// framework's input routing, check style, groups and the drop-down part, on both the classic road and
// the themed road of a visual-styles double; and pictures named by file.
#include "grid/support/Gxobj.h"

#include "grid/support/tests/PictureFiles.h"
#include "grid/support/tests/ThemeDouble.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// Exercises TRudIvizButton mostly on a shown form: a test makes a button, sets properties, sends
// mouse input in the button's own coordinates, then renders it to an image and reads single
// pixels, so state and painting are checked together. Clicks land in the fixture's Events list,
// which tests compare or count. Theme tests put a TThemeDouble on the stack, and its scope decides
// which part of the test sees a visual style. Buttons built without a form serve plain property
// checks. The TFilePicture test stands apart and works on bitmap files in the temporary directory.
TColor Rgb(int r, int g, int b)
{
    return static_cast<TColor>(RGB(r, g, b));
}

// Googletest builds a new fixture for each test, so the form and Events start fresh and no hot,
// down or group state carries over from one test to the next.
struct ButtonTest : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    std::vector<std::string> Events;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 300, 200);
        Form->SetColor(clWhite);
        Form->Show();
    }
    // The form is both owner and parent, so tests keep the raw pointer without deleting it. The
    // click handler captures the fixture; a test that wants no event recorded has to clear OnClick
    // itself.
    TRudIvizButton* Make(int left = 10, int top = 10, int width = 80, int height = 22)
    {
        auto* button = new TRudIvizButton(Form.get());
        button->SetParent(Form.get());
        button->SetBounds(left, top, width, height);
        button->OnClick = [this](TObject*) { Events.push_back("click"); };
        return button;
    }
    // Renders anew on each call, so two calls around a state change compare two paints. The
    // temporary image lives until PixelOf has returned. Tests that read several pixels of one look
    // keep the image instead.
    static TColor Pixel(TControl* control, int x, int y) { return PixelOf(RenderToImage(control).get(), x, y); }
    // A glyph of w x h in colour with its bottom-left pixel in fuchsia, the transparent colour.
    static std::unique_ptr<TBitmap> Glyph(int w, int h, TColor colour)
    {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetSize(w, h);
        bitmap->GetCanvas()->GetBrush()->SetColor(colour);
        bitmap->GetCanvas()->FillRect(Rect(0, 0, w, h));
        bitmap->GetCanvas()->SetPixels(0, h - 1, clFuchsia);
        return bitmap;
    }
};

}  // namespace

TEST_F(ButtonTest, StartsFlatWithTheDefaultColours)
{
    TRudIvizButton button(nullptr);
    EXPECT_EQ(button.GetWidth(), 23);
    EXPECT_EQ(button.GetHeight(), 22);
    EXPECT_TRUE(button.GetFlat());
    EXPECT_EQ(button.GetControlStyle(), (TControlStyle{csCaptureMouse, csDoubleClicks}));
    EXPECT_EQ(button.GetColor(), clBtnFace);
    EXPECT_EQ(button.GetColorHot(), Rgb(199, 199, 202));
    EXPECT_EQ(button.GetColorDown(), Rgb(210, 211, 216));
    EXPECT_EQ(button.GetColorChecked(), clGray);
    EXPECT_EQ(button.GetColorTo(), clNone);
    EXPECT_EQ(button.GetBorderColor(), clNone);
    EXPECT_EQ(button.GetMargin(), -1);
    EXPECT_EQ(button.GetSpacing(), 4);
    EXPECT_TRUE(button.GetShaded());
    EXPECT_TRUE(button.GetParentFont());

    // -1 is the lowest margin accepted; the setter ignores -2 and the old value stays.
    button.SetMargin(-2);
    EXPECT_EQ(button.GetMargin(), -1);
    button.SetMargin(3);
    EXPECT_EQ(button.GetMargin(), 3);
}

TEST_F(ButtonTest, LooksSetTheirColoursAndLeaveOthersAlone)
{
    // Expected colours per look. The clRed and clTeal borders of looks 2, 3 and 4 are the values
    // seeded before SetLook, so they show that these looks do not touch the two border colours.
    struct Case {
        int Look;
        TColor Color, ColorTo, Hot, HotTo, Down, DownTo, Checked, CheckedTo, BorderDown, BorderHot;
    } cases[] = {
        {0, Rgb(241, 241, 237), Rgb(235, 235, 223), Rgb(252, 252, 250), Rgb(237, 236, 229), Rgb(231, 230, 224),
         Rgb(225, 224, 216), Rgb(255, 255, 255), clNone, Rgb(122, 152, 175), Rgb(206, 206, 195)},
        {1, clBtnFace, clNone, Rgb(193, 210, 238), clNone, Rgb(152, 181, 226), clNone, Rgb(225, 230, 232), clNone,
         Rgb(49, 106, 197), Rgb(49, 106, 197)},
        {2, Rgb(218, 234, 253), Rgb(136, 174, 228), Rgb(255, 244, 204), Rgb(255, 208, 145), Rgb(254, 145, 78),
         Rgb(255, 211, 142), Rgb(255, 211, 142), Rgb(255, 173, 85), clRed, clTeal},
        {3, Rgb(234, 240, 207), Rgb(177, 192, 140), Rgb(255, 244, 204), Rgb(255, 208, 145), Rgb(254, 145, 78),
         Rgb(255, 211, 142), Rgb(255, 211, 142), Rgb(255, 173, 85), clRed, clTeal},
        {4, Rgb(225, 226, 236), Rgb(152, 150, 179), Rgb(255, 244, 204), Rgb(255, 208, 145), Rgb(254, 145, 78),
         Rgb(255, 211, 142), Rgb(255, 211, 142), Rgb(255, 173, 85), clRed, clTeal},
        {5, clBtnFace, clNone, clBtnFace, clNone, Rgb(210, 211, 216), clNone, Rgb(199, 199, 202), clNone, clNone,
         clNone},
        {6, Rgb(255, 255, 202), Rgb(255, 255, 166), Rgb(253, 240, 168), Rgb(252, 233, 124), Rgb(251, 224, 77),
         Rgb(252, 233, 122), Rgb(242, 230, 181), Rgb(237, 221, 156), clGray, clGray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Look);
        TRudIvizButton button(nullptr);
        // Each property is first given a value that differs from what a look sets, so a colour
        // left alone can be told from one that was written. BorderColor goes from clBlue to clNone
        // and Flat from false to true for all seven looks.
        button.SetBorderDownColor(clRed);
        button.SetBorderHotColor(clTeal);
        button.SetBorderColor(clBlue);
        button.SetFlat(false);
        button.SetLook(c.Look);
        EXPECT_EQ(button.GetColor(), c.Color);
        EXPECT_EQ(button.GetColorTo(), c.ColorTo);
        EXPECT_EQ(button.GetColorHot(), c.Hot);
        EXPECT_EQ(button.GetColorHotTo(), c.HotTo);
        EXPECT_EQ(button.GetColorDown(), c.Down);
        EXPECT_EQ(button.GetColorDownTo(), c.DownTo);
        EXPECT_EQ(button.GetColorChecked(), c.Checked);
        EXPECT_EQ(button.GetColorCheckedTo(), c.CheckedTo);
        EXPECT_EQ(button.GetBorderDownColor(), c.BorderDown);
        EXPECT_EQ(button.GetBorderHotColor(), c.BorderHot);
        EXPECT_EQ(button.GetBorderColor(), clNone);
        EXPECT_EQ(button.GetRounded(), c.Look == 0);
        EXPECT_TRUE(button.GetFlat());
    }
    // Look 7 is past the last look and changes nothing: Flat keeps its false and ColorHot its
    // initial value.
    TRudIvizButton button(nullptr);
    button.SetFlat(false);
    button.SetLook(7);
    EXPECT_FALSE(button.GetFlat());
    EXPECT_EQ(button.GetColorHot(), Rgb(199, 199, 202));
}

TEST_F(ButtonTest, ThemeAdaptFollowsTheColourScheme)
{
    TRudIvizButton classic(nullptr);
    classic.SetAutoThemeAdapt(true);   // no visual style: look 1
    EXPECT_EQ(classic.GetColorHot(), Rgb(193, 210, 238));

    struct Case {
        std::u16string Scheme;
        TColor Color;
    } cases[] = {
        {u"NormalColor", Rgb(218, 234, 253)},
        {u"HomeStead", Rgb(234, 240, 207)},
        {u"Metallic", Rgb(225, 226, 236)},
        {u"Royale", clBtnFace},
    };
    for (const Case& c : cases) {
        // The double must exist before AutoThemeAdapt is switched on, because the setter picks the
        // look at once. It ends with the loop body, so the next scheme starts clean. The expected
        // colours are those of looks 2, 3 and 4, while clBtnFace is the Color of looks 1 and 5.
        TThemeDouble theme(c.Scheme);
        TRudIvizButton button(nullptr);
        button.SetAutoThemeAdapt(true);
        EXPECT_EQ(button.GetColor(), c.Color);
    }

    // A theme change while AutoThemeAdapt is on applies the new scheme's look.
    TRudIvizButton* button = Make();
    button->SetAutoThemeAdapt(true);
    EXPECT_EQ(button->GetColor(), clBtnFace);
    TThemeDouble theme(u"Metallic");
    // The test sends the message itself, since the button has already chosen its look and needs a
    // signal to choose again.
    button->Perform(WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(button->GetColor(), Rgb(225, 226, 236));
}

TEST_F(ButtonTest, TheDisabledGlyphIsAGreyCopyOfTheGlyph)
{
    TBitmap glyph;
    // 24 bits per pixel store the three channels exactly, so the greys can be compared without
    // tolerance.
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(4, 1);
    const TColor colours[] = {clWhite, clBlack, Rgb(255, 0, 0), Rgb(200, 100, 50)};
    // The greys match 96 plus half the mean of the channels, in whole numbers. For (200, 100, 50)
    // the mean is 116, half of it 58, and 96 + 58 = 154. Black gives 96 and white 96 + 127 = 223,
    // so the result stays in a middle band.
    const int greys[] = {223, 96, 138, 154};
    for (int x = 0; x < 4; ++x)
        glyph.GetCanvas()->SetPixels(x, 0, colours[x]);
    TRudIvizButton button(nullptr);
    button.SetGlyph(&glyph);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(button.GetGlyphDisabled()->GetCanvas()->GetPixels(x, 0), Rgb(greys[x], greys[x], greys[x]));

    // A glyph-only button draws its glyph at its top-left corner; disabled, the grey copy.
    TRudIvizButton* shown = Make(10, 10, 30, 22);
    auto red = Glyph(8, 8, clRed);
    shown->SetGlyph(red.get());
    EXPECT_EQ(Pixel(shown, 0, 0), clRed);
    EXPECT_EQ(Pixel(shown, 7, 6), clRed);
    EXPECT_NE(Pixel(shown, 0, 7), clFuchsia);   // the transparent corner
    shown->SetEnabled(false);
    // 138 is the grey of pure red from the table above: mean 85, half 42, plus 96.
    EXPECT_EQ(Pixel(shown, 3, 3), Rgb(138, 138, 138));
}

TEST_F(ButtonTest, GlyphAndCaptionAreLaidOutAroundTheMargin)
{
    TRudIvizButton* button = Make(10, 10, 80, 22);
    auto glyph = Glyph(16, 16, clBlue);
    button->SetGlyph(glyph.get());
    button->SetCaption("Find");
    // Measured at run time on the button's own canvas, so the expected positions hold for
    // whichever font is in use.
    const int textWidth = button->GetCanvas()->TextWidth("Find");
    // The face shrinks twice to (2, 2, 78, 20): 76 x 18; the glyph sits at the margin left of the text.
    const int margin = (76 - 16 - 4 - textWidth + 1) / 2;
    auto image = RenderToImage(button);
    EXPECT_EQ(PixelOf(image.get(), 2 + margin, 3 + 1), clBlue);
    EXPECT_NE(PixelOf(image.get(), 2 + margin - 1, 3 + 1), clBlue);
    EXPECT_EQ(PixelOf(image.get(), 2 + margin + 15, 3 + 14), clBlue);
    EXPECT_NE(PixelOf(image.get(), 2 + margin + 16, 3 + 14), clBlue);

    button->SetLayout(blGlyphRight);
    image = RenderToImage(button);
    // The right layout mirrors the left one: the margin now counts from the face's right edge at
    // 78. With a margin of 16 the glyph's last column is 61.
    EXPECT_EQ(PixelOf(image.get(), 2 + 76 - margin - 1, 4), clBlue);
    EXPECT_NE(PixelOf(image.get(), 2 + 76 - margin, 4), clBlue);
}

TEST_F(ButtonTest, MarginsAndSpacingsAtTheEndsOfTheRangePutTheGlyphOffTheFace)
{
    struct Case {
        int Margin;
        int Spacing;
        TButtonLayout Layout;
    };
    // Plain int sums such as INT_MAX + 4 do not fit an int, and signed overflow is undefined in
    // C++, so the layout has to cope with these values for each of the four glyph positions.
    const Case cases[] = {
        {INT_MAX, 4, blGlyphLeft},         {INT_MAX, 4, blGlyphRight},   {INT_MAX, INT_MAX, blGlyphTop},
        {INT_MAX, -1, blGlyphBottom},     {-1, INT_MIN, blGlyphLeft},   {-1, INT_MAX, blGlyphRight},
        {INT_MAX - 1, INT_MIN, blGlyphTop}, {0, INT_MAX, blGlyphBottom},
    };
    TRudIvizButton* button = Make(10, 10, 80, 22);
    auto glyph = Glyph(16, 16, clBlue);
    button->SetGlyph(glyph.get());
    button->SetCaption("Find");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Margin << " " << c.Spacing << " " << static_cast<int>(c.Layout));
        button->SetMargin(c.Margin);
        button->SetSpacing(c.Spacing);
        button->SetLayout(c.Layout);
        auto image = RenderToImage(button);
        // Only a huge margin guarantees that no blue is left on the face. The other cases just
        // have to render without failing. ASSERT ends the test at the first blue pixel instead of
        // reporting up to 80 x 22 of them.
        if (c.Margin == INT_MAX || c.Margin == INT_MAX - 1) {
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 80; ++x)
                    ASSERT_NE(PixelOf(image.get(), x, y), clBlue) << x << "," << y;
        }
    }
    // The last case left the margin at 0, so this shows that -2 is ignored and not clamped to -1.
    button->SetMargin(-2);
    EXPECT_EQ(button->GetMargin(), 0);
}

TEST_F(ButtonTest, FlatFacesFollowTheMouse)
{
    TRudIvizButton* button = Make(10, 10, 80, 22);
    button->SetColor(clSilver);
    button->SetColorHot(clYellow);
    button->SetColorDown(clAqua);
    EXPECT_EQ(Pixel(button, 40, 11), clSilver);

    SendMouseMove(button, 40, 11);
    EXPECT_TRUE(button->GetHot());
    EXPECT_EQ(Pixel(button, 40, 11), clYellow);

    SendMouseDown(button, 40, 11);
    EXPECT_EQ(button->GetState(), bsDown);
    EXPECT_EQ(Pixel(button, 40, 11), clAqua);
    SendMouseUp(button, 40, 11);
    EXPECT_EQ(Events, std::vector<std::string>{"click"});
    EXPECT_EQ(button->GetState(), bsUp);

    // A gradient face runs from Color at the top to ColorTo at the bottom.
    SendMouseMove(Form.get(), 200, 150);
    EXPECT_FALSE(button->GetHot());
    button->SetColor(clBlack);
    button->SetColorTo(clWhite);
    auto image = RenderToImage(button);
    // Black to white keeps the three channels equal, so the low byte is enough. A linear ramp over
    // 22 rows gives about 24 at row 2 and 231 at row 19; the limits of 32 and 208 leave room for
    // coarser steps.
    EXPECT_LT(ColorToRGB(PixelOf(image.get(), 40, 2)) & 0xFF, 0x20);
    EXPECT_GT(ColorToRGB(PixelOf(image.get(), 40, 19)) & 0xFF, 0xD0);
}

TEST_F(ButtonTest, NonFlatButtonsUseTheClassicOrTheThemedPushButton)
{
    TRudIvizButton* button = Make(10, 10, 60, 22);
    button->SetFlat(false);
    button->SetAutoXPStyle(true);
    // No visual style: the classic raised push button, pushed while held.
    auto up = RenderToImage(button);
    EXPECT_EQ(PixelOf(up.get(), 0, 0), clWhite);
    EXPECT_EQ(PixelOf(up.get(), 59, 21), clBlack);
    SendMouseMove(button, 30, 11);
    SendMouseDown(button, 30, 11);
    auto pushed = RenderToImage(button);
    EXPECT_EQ(PixelOf(pushed.get(), 0, 0), clGray);
    SendMouseUp(button, 30, 11);

    // From here a visual style is active. The button was released before, and the pointer then
    // moves to the form so that the first themed paint shows the normal state.
    TThemeDouble theme;
    SendMouseMove(Form.get(), 200, 150);
    auto normal = RenderToImage(button);
    // PartColor gives the double's colour for a part and state. In the Windows button class, part
    // 1 is the push button, with state 1 normal and state 3 pressed.
    EXPECT_EQ(PixelOf(normal.get(), 30, 2), static_cast<TColor>(TThemeDouble::PartColor(1, 1)));
    SendMouseMove(button, 30, 11);
    SendMouseDown(button, 30, 11);
    auto down = RenderToImage(button);
    EXPECT_EQ(PixelOf(down.get(), 30, 2), static_cast<TColor>(TThemeDouble::PartColor(1, 3)));
    SendMouseUp(button, 30, 11);
    // Stops before front() would be called on an empty list. The theme is opened on the form's
    // window handle, and equal open and close counts show that painting keeps no theme handle.
    ASSERT_FALSE(theme.Calls.empty());
    EXPECT_EQ(theme.Calls.front().ClassName, u"button");
    EXPECT_EQ(theme.Calls.front().Window, Form->GetHandle());
    EXPECT_EQ(theme.OpenCount(), theme.CloseCount());

    // Without AutoXPStyle the classic button stays even with a style active.
    button->SetAutoXPStyle(false);
    EXPECT_EQ(Pixel(button, 0, 0), clWhite);
}

TEST_F(ButtonTest, ACheckButtonTogglesOnClicksReleasedOnIt)
{
    TRudIvizButton* button = Make();
    button->SetStyle(tasCheck);
    SendClick(button, 10, 10);
    EXPECT_TRUE(button->GetDown());
    SendClick(button, 10, 10);
    EXPECT_FALSE(button->GetDown());
    // Pressed on the button, released outside: nothing changes.
    SendMouseDown(button, 10, 10);
    // 150 is past the button's width of 80, so the release falls outside. The two full clicks
    // before remain the only events.
    SendMouseMove(button, 150, 10);
    SendMouseUp(button, 150, 10);
    EXPECT_FALSE(button->GetDown());
    EXPECT_EQ(Events.size(), 2u);
    // A plain button never stays down.
    TRudIvizButton* plain = Make(10, 50);
    // With neither check style nor a group index, SetDown(true) is ignored.
    plain->SetDown(true);
    EXPECT_FALSE(plain->GetDown());
}

TEST_F(ButtonTest, OneButtonOfAGroupIsDown)
{
    TRudIvizButton* first = Make(10, 10);
    TRudIvizButton* second = Make(10, 50);
    first->SetGroupIndex(1);
    second->SetGroupIndex(1);
    SendClick(first, 5, 5);
    EXPECT_TRUE(first->GetDown());
    SendClick(second, 5, 5);
    EXPECT_TRUE(second->GetDown());
    EXPECT_FALSE(first->GetDown());
    // Without AllowAllUp the down button cannot be clicked up.
    SendClick(second, 5, 5);
    EXPECT_TRUE(second->GetDown());
    second->SetAllowAllUp(true);
    // The setting belongs to the group: changing it on one member changes the others with the same
    // index.
    EXPECT_TRUE(first->GetAllowAllUp());
    SendClick(second, 5, 5);
    EXPECT_FALSE(second->GetDown());
}

TEST_F(ButtonTest, TheDropDownPartShowsTheMenuBelowTheButtonInsteadOfClicking)
{
    TRudIvizButton* button = Make(10, 10, 80, 22);
    button->SetDropDownButton(true);
    auto* menu = new TPopupMenu(Form.get());
    menu->GetItems()->Add(NewItem("Whole words", 0, false, true, nullptr, 0, "words"));
    button->SetDropDownMenu(menu);
    int dropDowns = 0;
    button->OnDropDown = [&](TObject*) { ++dropDowns; };
    bool shown = false;
    menu->OnPopup = [&](TObject*) { shown = true; };
    // x = 75 falls in the drop-down part and x = 60 below in the main part of the 80-pixel face.
    // The menu opens at the button's lower left corner, 10 + 22 = 32 in form coordinates.
    SendClick(button, 75, 10);
    EXPECT_EQ(dropDowns, 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(menu->GetPopupPoint(), Form->ClientToScreen(TPoint{10, 32}));
    EXPECT_TRUE(Events.empty());
    menu->CloseMenu();

    SendClick(button, 60, 10);
    EXPECT_EQ(Events, std::vector<std::string>{"click"});
    EXPECT_EQ(dropDowns, 1);

    // The button must drop its pointer when the menu is destroyed, or it would keep a dangling
    // one.
    delete menu;
    EXPECT_EQ(button->GetDropDownMenu(), nullptr);
}

TEST_F(ButtonTest, TheShadowIsAGreySilhouetteShownWhenHot)
{
    TRudIvizButton* button = Make(10, 10, 40, 30);
    auto glyph = Glyph(8, 8, clBlue);
    button->SetGlyph(glyph.get());
    button->SetShaded(true);
    TBitmap* shadow = button->GetShadow();
    ASSERT_EQ(shadow->GetWidth(), 8);
    // The shadow is read as a bitmap here. Opaque pixels turn grey, while the corner stays fuchsia
    // and so remains transparent when drawn.
    EXPECT_EQ(shadow->GetCanvas()->GetPixels(3, 3), clGray);
    EXPECT_EQ(shadow->GetCanvas()->GetPixels(0, 7), clFuchsia);
}

TEST_F(ButtonTest, AnActionGivesItsCaptionAndCheckedState)
{
    TRudIvizButton* button = Make();
    // A plain button does not stay down, so a group index is set to let the action's checked state
    // show as Down.
    button->SetGroupIndex(3);
    button->SetAllowAllUp(true);
    auto* action = new TAction(Form.get());
    action->SetCaption("Next");
    button->SetAction(action);
    EXPECT_EQ(button->GetCaption(), "Next");
    action->SetCaption("Previous");
    EXPECT_EQ(button->GetCaption(), "Previous");
    action->SetChecked(true);
    EXPECT_TRUE(button->GetDown());
    int executed = 0;
    action->OnExecute = [&](TObject*) { ++executed; };
    // With no handler of its own, the button's click runs the action, once.
    button->OnClick = nullptr;
    button->Click();
    EXPECT_EQ(executed, 1);
}

TEST(FilePicture, ReadsTheSizeWhenNamedAndTheFileOnEveryDraw)
{
    const std::string path = ::testing::TempDir() + "pic23_file_picture.bmp";
    picturefiles::WriteFile(path, picturefiles::MakeBmp(5, 4, clRed));
    TFilePicture picture;
    TBitmap sheet;
    sheet.SetSize(20, 20);
    sheet.GetCanvas()->GetBrush()->SetColor(clWhite);
    sheet.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
    picture.DrawPicture(sheet.GetCanvas(), Rect(0, 0, 20, 20));   // no name: nothing
    EXPECT_EQ(sheet.GetCanvas()->GetPixels(5, 5), clWhite);

    picture.SetFileName(path);
    EXPECT_EQ(picture.GetWidth(), 5);
    EXPECT_EQ(picture.GetHeight(), 4);
    // The 5 x 4 picture is stretched to the target: (9, 9) is its last pixel, and (10, 10) lies
    // outside because right and bottom are exclusive.
    picture.DrawPicture(sheet.GetCanvas(), Rect(0, 0, 10, 10));
    EXPECT_EQ(sheet.GetCanvas()->GetPixels(9, 9), clRed);
    EXPECT_EQ(sheet.GetCanvas()->GetPixels(10, 10), clWhite);

    // The file is read again on each draw.
    picturefiles::WriteFile(path, picturefiles::MakeBmp(5, 4, clBlue));
    picture.DrawPicture(sheet.GetCanvas(), Rect(0, 0, 10, 10));
    EXPECT_EQ(sheet.GetCanvas()->GetPixels(5, 5), clBlue);

    TFilePicture copy;
    copy.Assign(&picture);
    EXPECT_EQ(copy.GetFilename(), path);
    EXPECT_EQ(copy.GetWidth(), 5);
    TBitmap other;
    EXPECT_THROW(copy.Assign(&other), EConvertError);

    const std::string missing = ::testing::TempDir() + "pic23_missing.bmp";
    // The name is stored before the file is read. After the failure the picture holds the new name
    // with the old size, and a later draw throws as well.
    EXPECT_THROW(picture.SetFileName(missing), Exception);
    EXPECT_EQ(picture.GetFilename(), missing);
    EXPECT_EQ(picture.GetWidth(), 5);
    EXPECT_THROW(picture.DrawPicture(sheet.GetCanvas(), Rect(0, 0, 10, 10)), Exception);
}

TEST_F(ButtonTest, TheGlyphFollowsTheStateAndTheShadowFollowsTheHotGlyph)
{
    TRudIvizButton* button = Make(10, 10, 60, 30);
    auto normal = Glyph(8, 8, clBlue);
    auto hot = Glyph(8, 8, clLime);
    auto down = Glyph(8, 8, clRed);
    button->SetGlyph(normal.get());
    button->SetGlyphHot(hot.get());
    button->SetGlyphDown(down.get());
    button->SetCaption("Go");
    button->SetShaded(true);
    // Find the glyph's place from the normal look, then compare the looks there.
    auto image = RenderToImage(button);
    int gx = -1, gy = -1;
    // The first blue pixel in row order is the glyph's top-left corner, as only its bottom-left
    // pixel is transparent. The break leaves just the inner loop; the gx < 0 test ends the outer
    // one.
    for (int y = 0; y < 30 && gx < 0; ++y)
        for (int x = 0; x < 60; ++x)
            if (PixelOf(image.get(), x, y) == clBlue) {
                gx = x;
                gy = y;
                break;
            }
    ASSERT_GE(gx, 0);

    SendMouseMove(button, 40, 20);
    ASSERT_TRUE(button->GetHot());
    image = RenderToImage(button);
    // Hot: the glyph moves up and left by one and its grey shadow lies 2 pixels right and down of it.
    EXPECT_EQ(PixelOf(image.get(), gx - 1 + 1, gy - 1 + 1), clLime);
    // The hot glyph covers gx - 1 to gx + 6 and the shadow gx + 1 to gx + 8, so gx + 8 is the
    // shadow's last pixel, clear of the glyph.
    EXPECT_EQ(PixelOf(image.get(), gx - 1 + 9, gy - 1 + 9), clGray);

    SendMouseDown(button, 40, 20);
    // This point lies inside the 8 x 8 glyph whether it is drawn in its normal place or shifted by
    // one pixel.
    EXPECT_EQ(Pixel(button, gx + 1, gy + 1), clRed);
    SendMouseUp(button, 40, 20);
}

TEST_F(ButtonTest, TheCaptionsAcceleratorClicks)
{
    TRudIvizButton* button = Make();
    button->SetCaption("&Find");
    // A result of 1 means the key was taken. Another letter or a disabled button gives 0 and adds
    // no click.
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, 'F', 0), 1);
    EXPECT_EQ(Events, std::vector<std::string>{"click"});
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, 'X', 0), 0);
    button->SetEnabled(false);
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, 'F', 0), 0);
    EXPECT_EQ(Events.size(), 1u);
}
