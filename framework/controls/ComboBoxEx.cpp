// The extended combo box: its items carry images and indents, and its list draws them.
#include "framework/controls/ComboBoxEx.h"

#include "framework/core/TextCodec.h"

#include <algorithm>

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
    if (value == FCaption)
        return;
    FCaption = value;
    Changed(false);
}

AnsiString TComboExItem::GetDisplayName() const
{
    return FCaption.empty() ? TCollectionItem::GetDisplayName() : GetCaption();
}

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

void TComboExItems::Update(TCollectionItem*) { FComboBox->ItemsExChanged(); }

TComboBoxEx::TComboBoxEx(TComponent* owner) : TCustomComboBox(owner), FItemsEx(std::make_unique<TComboExItems>(this)) {}

TComboBoxEx::~TComboBoxEx()
{
    FItemsEx.reset();
    if (FImages)
        FImages->RemoveFreeNotification(this);
}

void TComboBoxEx::ItemsExChanged()
{
    const int selected = GetItemIndex();
    FEntries.clear();
    for (int i = 0; i < FItemsEx->GetCount(); ++i)
        FEntries.push_back({FItemsEx->GetItem(i)->GetWideCaption(), nullptr});
    FItemIndex = selected < static_cast<int>(FEntries.size()) ? selected : -1;
    PushItems();
    if (FItemIndex >= 0)
        SetTextQuietly(FEntries[static_cast<size_t>(FItemIndex)].Text);
    Invalidate();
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
    if (operation == opRemove && component == FImages)
        FImages = nullptr;
}

void TComboBoxEx::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas* canvas = GetCanvas();
    canvas->FillRect(rect);
    if (index < 0 || index >= FItemsEx->GetCount())
        return;
    const TComboExItem* item = FItemsEx->GetItem(index);
    int x = rect.Left + 2 + item->GetIndent() * IndentWidth;
    if (FImages && FImages->GetCount() > 0) {
        const bool selected = state.Contains(odSelected);
        const int image = selected && item->GetSelectedImageIndex() >= 0 ? item->GetSelectedImageIndex() : item->GetImageIndex();
        const int y = rect.Top + (rect.Height() - FImages->GetHeight()) / 2;
        if (image >= 0 && image < FImages->GetCount())
            FImages->Draw(canvas, x, y, image, GetEnabled());
        const int overlay = item->GetOverlayImageIndex() >= 0 ? FImages->GetOverlayImage(item->GetOverlayImageIndex()) : -1;
        if (overlay >= 0 && overlay < FImages->GetCount())
            FImages->Draw(canvas, x, y, overlay, GetEnabled());
        x += FImages->GetWidth() + 4;
    }
    TRect textRect = rect;
    textRect.Left = x;
    DrawTextW(canvas->GetHandle(), item->GetWideCaption(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

std::unique_ptr<TControlActionLink> TComboBoxEx::CreateActionLink() { return std::make_unique<TComboBoxExActionLink>(this); }
