// The extended combo box: its items follow the image items, and its list draws each item's image at the
// item's indent, the selected image for the selected item, and overlays.
#include "framework/controls/ComboBoxEx.h"

#include "framework/controls/Forms.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks an extended combo box in two ways: through its item, selection and text properties, and
// by sampling pixels of the rendered list and form. SetUp builds a shown form with an empty combo
// and a separate image list; a test that needs pictures attaches the list itself with SetImages.
// Each image has its own plain colour, so one pixel is enough to tell which image was drawn.
struct ComboBoxExFixture : testing::Test {
    // Owns everything: the combo and the image list are created with this form as owner, so the
    // raw pointers below are not deleted in a teardown.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TComboBoxEx* Combo = nullptr;
    TImageList* Images = nullptr;
    void SetUp() override
    {
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
        Combo = new TComboBoxEx(Form.get());
        Combo->SetParent(Form.get());
        Combo->SetBounds(10, 10, 200, 24);
        // Images: 0 red, 1 blue, 2 green, 3 a yellow corner on fuchsia (transparent) as overlay 0.
        TBitmap strip;
        // Four 16-pixel cells side by side; cell i starts at x = i * 16, so the fuchsia cell
        // covers 48 to 63.
        strip.SetSize(64, 16);
        const TColor colours[] = {clRed, clBlue, clLime, clFuchsia};
        for (int i = 0; i < 4; ++i) {
            strip.GetCanvas()->GetBrush()->SetColor(colours[i]);
            strip.GetCanvas()->FillRect(Rect(i * 16, 0, i * 16 + 16, 16));
        }
        strip.GetCanvas()->GetBrush()->SetColor(clYellow);
        strip.GetCanvas()->FillRect(Rect(48, 0, 54, 6));
        Images = new TImageList(Form.get());
        // Fuchsia is masked out, which leaves only the 6 by 6 yellow corner of image 3 opaque. The
        // strip must be added before Overlay can refer to index 3.
        Images->AddMasked(&strip, clFuchsia);
        Images->Overlay(3, 0);
    }
};

}  // namespace

using ComboBoxEx = ComboBoxExFixture;

TEST_F(ComboBoxEx, TheItemsFollowTheImageItemsAndKeepTheSelection)
{
    Combo->ItemsEx()->AddItem(u"Пећ 1", 0);
    Combo->ItemsEx()->AddItem(u"Комора A", 1, 2, -1, 1);
    Combo->ItemsEx()->AddItem(u"Комора B", 1, -1, 0, 1);
    ASSERT_EQ(Combo->Items()->GetCount(), 3);
    EXPECT_EQ(Combo->ItemsEx()->GetItem(1)->GetIndent(), 1);
    Combo->SetItemIndex(1);
    EXPECT_EQ(Combo->GetWideText(), u"Комора A");

    Combo->ItemsEx()->GetItem(1)->SetWideCaption(u"Комора А1");
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Combo->GetWideText(), u"Комора А1");
    Combo->ItemsEx()->GetItem(0)->SetIndent(-3);
    EXPECT_EQ(Combo->ItemsEx()->GetItem(0)->GetIndent(), 0);
    // Item 2 lies behind the selected item 1, so the selection keeps its index.
    Combo->ItemsEx()->Delete(2);
    EXPECT_EQ(Combo->Items()->GetCount(), 2);
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    Combo->ItemsEx()->Delete(1);
    EXPECT_EQ(Combo->GetItemIndex(), -1) << "the selected item is gone";

    Combo->SetStyle(csExDropDownList);
    EXPECT_EQ(Combo->TCustomComboBox::GetStyle(), csDropDownList);
    TAction action(nullptr);
    Combo->SetAction(&action);
    // Set after the action is attached, so the check covers a later change reaching the combo, not
    // just the initial copy.
    action.SetCaption("Пећ 1");
    EXPECT_EQ(Combo->GetText(), "Пећ 1");
}

TEST_F(ComboBoxEx, TheListDrawsImagesAtTheIndentWithTheSelectedImageAndOverlays)
{
    Combo->SetImages(Images);
    EXPECT_GE(Combo->GetItemHeight(), 18);
    Combo->ItemsEx()->AddItem(u"Пећ 1", 0);
    Combo->ItemsEx()->AddItem(u"Комора A", 1, 2, -1, 2);
    Combo->ItemsEx()->AddItem(u"Комора B", 1, -1, 0, 1);
    Combo->SetItemIndex(1);
    Combo->SetDroppedDown(true);
    TCustomListBox* list = Combo->GetDropDownList();
    ASSERT_NE(list, nullptr);
    list->SetItemIndex(1);
    // One snapshot serves all the checks below, so the selection has to be set before it is taken.
    const auto image = RenderToImage(list);
    // The colour in the middle of an item's image, indent levels of IndentWidth pixels in.
    auto imageColour = [&](int index, int level, int dx = 8, int dy = 0) {
        const TRect row = list->ItemRect(index);
        return PixelOf(image.get(), row.Left + 2 + level * TComboBoxEx::IndentWidth + dx,
                       (row.Top + row.Bottom) / 2 + dy);
    };
    EXPECT_EQ(imageColour(0, 0), ColorToRGB(clRed));
    EXPECT_EQ(imageColour(1, 2), ColorToRGB(clLime)) << "the selected item shows its selected image";
    EXPECT_NE(imageColour(1, 0), ColorToRGB(clBlue)) << "nothing at the left of an indented item";
    EXPECT_EQ(imageColour(2, 1), ColorToRGB(clBlue));
    // The image's centre is (8, 8); dx = 2 and dy = -6 give its pixel (2, 2), inside the yellow
    // corner.
    EXPECT_EQ(imageColour(2, 1, 2, -6), ColorToRGB(clYellow)) << "the overlay's corner";
}

TEST_F(ComboBoxEx, TheEditPartShowsTheSelectedItemsImageBeforeItsText)
{
    Combo->ItemsEx()->AddItem(u"Пећ 1", 0);
    Combo->ItemsEx()->AddItem(u"Комора A", 1, 2, -1, 2);
    Combo->ItemsEx()->AddItem(u"Комора B", 1, -1, 0, 1);
    Combo->ItemsEx()->AddItem(u"Без слике", -1);
    // Renders the form anew on each call, so every check sees the combo's current state.
    auto faceColour = [&](int dx = 0, int dy = 0) {
        const auto image = RenderToImage(Form.get());
        return PixelOf(image.get(), Combo->GetLeft() + 10 + dx, Combo->GetTop() + Combo->GetHeight() / 2 + dy);
    };
    Combo->SetItemIndex(0);
    EXPECT_NE(faceColour(), ColorToRGB(clRed)) << "no image list, no picture";
    Combo->SetImages(Images);
    EXPECT_EQ(faceColour(), ColorToRGB(clRed));
    Combo->SetItemIndex(1);
    EXPECT_EQ(faceColour(), ColorToRGB(clLime)) << "the selected image, without the indent";
    Combo->SetItemIndex(2);
    EXPECT_EQ(faceColour(), ColorToRGB(clBlue));
    EXPECT_EQ(faceColour(-6, -6), ColorToRGB(clYellow)) << "the overlay's corner";
    Combo->ItemsEx()->GetItem(2)->SetImageIndex(0);
    EXPECT_EQ(faceColour(), ColorToRGB(clRed)) << "a changed item shows at once";
    Combo->SetItemIndex(3);
    EXPECT_EQ(faceColour(-8), ColorToRGB(clWindow)) << "an item without an image shows its text only";
    // Back to the red item first, otherwise the last check would pass even with the images still
    // drawn.
    Combo->SetItemIndex(0);
    delete Images;
    // The fixture's pointer would otherwise dangle.
    Images = nullptr;
    EXPECT_NE(faceColour(), ColorToRGB(clRed)) << "the image list is gone";
}
