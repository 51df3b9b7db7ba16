// The extended combo box: its items carry images and indents, and its list draws them.
#include "framework/controls/ComboBoxEx.h"

#include "framework/controls/qt/StdBackends.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/qt/CanvasBackend.h"

#include <algorithm>

// Fields are written directly rather than through the setters, so the collection hears of one
// change at the end instead of one per field. A null source or one of another type goes to the
// base class. Only the data pointer is copied, not what it points to.
void TComboExItem::Assign(TPersistent* source)
{
    auto* item = dynamic_cast<TComboExItem*>(source);
    if (!item) {
        TCollectionItem::Assign(source);
        return;
    }
    FCaption = item->FCaption;
    FImageIndex = item->FImageIndex;
    FSelectedImageIndex = item->FSelectedImageIndex;
    FOverlayImageIndex = item->FOverlayImageIndex;
    FIndent = item->FIndent;
    FData = item->FData;
    Changed(false);
}

AnsiString TComboExItem::GetCaption() const { return WideToAnsi(FCaption); }

void TComboExItem::SetCaption(const AnsiString& value) { SetWideCaption(AnsiToWide(value)); }

void TComboExItem::SetWideCaption(const WideString& value)
{
    // An equal caption ends here, which spares the combo box a rebuild of its whole entry list.
    if (value == FCaption)
        return;
    FCaption = value;
    Changed(false);
}

AnsiString TComboExItem::GetDisplayName() const
{
    return FCaption.empty() ? TCollectionItem::GetDisplayName() : GetCaption();
}

// Shared by the image and indent setters, which pass the field itself by reference. The collection
// is notified only when the value really changes.
void TComboExItem::SetInt(int& field, int value)
{
    if (value == field)
        return;
    field = value;
    Changed(false);
}

TComboExItems::TComboExItems(TComboBoxEx* comboBox)
    : TCollection(CollectionItemClass<TComboExItem>()), FComboBox(comboBox)
{
}

TComboExItem* TComboExItems::AddItem(const WideString& caption, int imageIndex, int selectedImageIndex,
                                     int overlayImageIndex, int indent, void* data)
{
    // The update bracket holds notifications back, so adding the item and setting its fields lead
    // to one rebuild of the combo's entries rather than several.
    BeginUpdate();
    TComboExItem* item = Add();
    item->SetWideCaption(caption);
    item->SetImageIndex(imageIndex);
    item->SetSelectedImageIndex(selectedImageIndex);
    item->SetOverlayImageIndex(overlayImageIndex);
    item->SetIndent(indent);
    item->SetData(data);
    EndUpdate();
    return item;
}

TPersistent* TComboExItems::GetOwner() const { return FComboBox; }

// Whichever item changed, the argument is ignored and the combo rebuilds its full list of
// captions.
void TComboExItems::Update(TCollectionItem*) { FComboBox->ItemsExChanged(); }

TComboBoxEx::TComboBoxEx(TComponent* owner) : TCustomComboBox(owner), FItemsEx(std::make_unique<TComboExItems>(this)) {}

TComboBoxEx::~TComboBoxEx()
{
    FItemsEx.reset();
    // The image list may outlive this control, so it must forget it here or it would later notify
    // a destroyed object.
    if (FImages)
        FImages->RemoveFreeNotification(this);
}

void TComboBoxEx::ItemsExChanged()
{
    // The selection has to be read before the entries are cleared, because it is put back from
    // this copy below.
    const int selected = GetItemIndex();
    FEntries.clear();
    for (int i = 0; i < FItemsEx->GetCount(); ++i)
        FEntries.push_back({FItemsEx->GetItem(i)->GetWideCaption(), nullptr});
    // With three entries left, a selection of 4 becomes -1, while a selection of 2 stays 2 even if
    // another item has moved to that place.
    FItemIndex = selected < static_cast<int>(FEntries.size()) ? selected : -1;
    PushItems();
    // The item now at the kept index may have a different caption, so the edit text is refreshed.
    // With no selection the text is left alone.
    if (FItemIndex >= 0)
        SetTextQuietly(FEntries[static_cast<size_t>(FItemIndex)].Text);
    FFaceView = nullptr;   // an item's images may have changed
    UpdateFace();
    Invalidate();
}

void TComboBoxEx::Dispatch(TMessage& message)
{
    TCustomComboBox::Dispatch(message);
    // Whatever changed the selection (a message, a key, the list, a new window) came through here.
    UpdateFace();
}

void TComboBoxEx::CreateWindowHandle(const TCreateParams& params)
{
    TCustomComboBox::CreateWindowHandle(params);
    FFaceView = nullptr;   // a new window shows nothing yet
    UpdateFace();
}

// Works out which image and overlay the edit part should show and compares them with the FFace
// fields, which describe the picture last sent. It runs after each dispatched message, so this
// comparison is what keeps it from redrawing every time.
void TComboBoxEx::UpdateFace()
{
    TNativeView* view = NativeView();
    int image = -1;
    int overlay = -1;
    const int index = GetItemIndex();
    // Without a window, an image list or a valid selection both indexes stay -1, which clears the
    // picture further down.
    if (view && FImages && index >= 0 && index < FItemsEx->GetCount()) {
        const TComboExItem* item = FItemsEx->GetItem(index);
        // An item with image 3 and selected image 5 shows 5 here; with a selected image of -1 it
        // shows 3.
        image = item->GetSelectedImageIndex() >= 0 ? item->GetSelectedImageIndex() : item->GetImageIndex();
        if (image >= FImages->GetCount())
            image = -1;
        // The item holds an overlay number, which the list translates into an image index. That
        // index needs its own check against the count.
        overlay = item->GetOverlayImageIndex() >= 0 ? FImages->GetOverlayImage(item->GetOverlayImageIndex()) : -1;
        if (overlay >= FImages->GetCount())
            overlay = -1;
    }
    const bool enabled = GetEnabled();
    if (view == FFaceView && image == FFaceImage && overlay == FFaceOverlay && FImages == FFaceImages &&
        enabled == FFaceEnabled)
        return;
    // The new state is recorded even when there is no window, so the next window differs from the
    // remembered null and gets its picture.
    FFaceView = view;
    FFaceImage = image;
    FFaceOverlay = overlay;
    FFaceImages = FImages;
    FFaceEnabled = enabled;
    if (!view)
        return;
    if (image < 0 && overlay < 0) {
        view->ShowFacePicture(QImage());
        return;
    }
    TBitmap picture;
    picture.SetWidth(FImages->GetWidth());
    picture.SetHeight(FImages->GetHeight());
    picture.GetCanvas()->GetBrush()->SetColor(GetColor());
    picture.GetCanvas()->FillRect(Rect(0, 0, picture.GetWidth(), picture.GetHeight()));
    if (image >= 0)
        FImages->Draw(picture.GetCanvas(), 0, 0, image, enabled);
    if (overlay >= 0)
        FImages->Draw(picture.GetCanvas(), 0, 0, overlay, enabled);
    view->ShowFacePicture(BitmapToImage(picture));
}

void TComboBoxEx::SetImages(TCustomImageList* value)
{
    if (value == FImages)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = value;
    if (FImages) {
        FImages->FreeNotification(this);
        // A row holds the whole image.
        if (GetItemHeight() < FImages->GetHeight() + 2)
            SetItemHeight(FImages->GetHeight() + 2);
    }
    UpdateFace();
    Invalidate();
}

void TComboBoxEx::SetStyle(TComboBoxExStyle value)
{
    if (value == FStyleEx)
        return;
    FStyleEx = value;
    TCustomComboBox::SetStyle(value == csExSimple ? csSimple : value == csExDropDownList ? csDropDownList : csDropDown);
}

void TComboBoxEx::Notification(TComponent* component, TOperation operation)
{
    TCustomComboBox::Notification(component, operation);
    if (operation == opRemove && component == FImages) {
        // The pointer is cleared before the face is updated, so UpdateFace finds no list, sees
        // both indexes as -1 and removes a picture that was showing.
        FImages = nullptr;
        FFaceImages = nullptr;
        UpdateFace();
    }
}

void TComboBoxEx::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    // A handler replaces the default drawing completely, the background included.
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas* canvas = GetCanvas();
    // The background is filled before the index is checked, so a row without an item is still
    // cleared.
    canvas->FillRect(rect);
    if (index < 0 || index >= FItemsEx->GetCount())
        return;
    const TComboExItem* item = FItemsEx->GetItem(index);
    // An item at indent 2 in a row starting at 0 begins at 0 + 2 + 2 * 10 = 22.
    int x = rect.Left + 2 + item->GetIndent() * IndentWidth;
    if (FImages && FImages->GetCount() > 0) {
        const bool selected = state.Contains(odSelected);
        const int image = selected && item->GetSelectedImageIndex() >= 0 ? item->GetSelectedImageIndex() : item->GetImageIndex();
        // Centres the image in the row: 16 pixels in a row of 18 start one pixel down.
        const int y = rect.Top + (rect.Height() - FImages->GetHeight()) / 2;
        if (image >= 0 && image < FImages->GetCount())
            FImages->Draw(canvas, x, y, image, GetEnabled());
        const int overlay = item->GetOverlayImageIndex() >= 0 ? FImages->GetOverlayImage(item->GetOverlayImageIndex()) : -1;
        if (overlay >= 0 && overlay < FImages->GetCount())
            FImages->Draw(canvas, x, y, overlay, GetEnabled());
        // The text moves right even when this item has no image, so captions of the same indent
        // line up.
        x += FImages->GetWidth() + 4;
    }
    TRect textRect = rect;
    textRect.Left = x;
    // DT_NOPREFIX keeps an ampersand in a caption as a plain character instead of underlining the
    // next one.
    DrawTextW(canvas->GetHandle(), item->GetWideCaption(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

std::unique_ptr<TControlActionLink> TComboBoxEx::CreateActionLink() { return std::make_unique<TComboBoxExActionLink>(this); }
