// The extended combo box: items with an image (another while selected, and an overlay) and an indent,
// drawn in its list at their indent with the image before the text. Its edit part shows the selected
// item's image (with its overlay) before the text.
#pragma once

#include "framework/controls/ActnList.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/ImgList.h"

#include <memory>

class TComboBoxEx;

class TComboExItem : public TCollectionItem {
public:
    explicit TComboExItem(TCollection* collection) : TCollectionItem(collection) {}
    void Assign(TPersistent* source) override;
    AnsiString GetCaption() const;
    void SetCaption(const AnsiString& value);
    WideString GetWideCaption() const { return FCaption; }
    void SetWideCaption(const WideString& value);
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value) { SetInt(FImageIndex, value); }
    // -1: the item shows its ImageIndex while selected too.
    int GetSelectedImageIndex() const { return FSelectedImageIndex; }
    void SetSelectedImageIndex(int value) { SetInt(FSelectedImageIndex, value); }
    // An overlay number of the image list (-1: none).
    int GetOverlayImageIndex() const { return FOverlayImageIndex; }
    void SetOverlayImageIndex(int value) { SetInt(FOverlayImageIndex, value); }
    // Indent levels of IndentWidth pixels each.
    int GetIndent() const { return FIndent; }
    void SetIndent(int value) { SetInt(FIndent, value < 0 ? 0 : value); }
    void* GetData() const { return FData; }
    void SetData(void* value) { FData = value; }
    AnsiString GetDisplayName() const override;

private:
    void SetInt(int& field, int value);
    WideString FCaption;
    int FImageIndex = -1;
    int FSelectedImageIndex = -1;
    int FOverlayImageIndex = -1;
    int FIndent = 0;
    void* FData = nullptr;
};

class TComboExItems : public TCollection {
public:
    explicit TComboExItems(TComboBoxEx* comboBox);
    TComboExItem* Add() { return static_cast<TComboExItem*>(TCollection::Add()); }
    TComboExItem* AddItem(const WideString& caption, int imageIndex, int selectedImageIndex = -1,
                          int overlayImageIndex = -1, int indent = 0, void* data = nullptr);
    TComboExItem* GetItem(int index) const { return static_cast<TComboExItem*>(TCollection::Items(index)); }
    TComboExItem* Items(int index) const { return GetItem(index); }
    TPersistent* GetOwner() const override;

protected:
    void Update(TCollectionItem* item) override;

private:
    TComboBoxEx* FComboBox;
};

// The link of an extended combo box: as any windowed control's.
class TComboBoxExActionLink : public TWinControlActionLink {
public:
    using TWinControlActionLink::TWinControlActionLink;
};

enum TComboBoxExStyle { csExDropDown, csExSimple, csExDropDownList };

class TComboBoxEx : public TCustomComboBox {
public:
    static constexpr int IndentWidth = 10;

    explicit TComboBoxEx(TComponent* owner);
    ~TComboBoxEx() override;
    // The items with their images and indents; Items holds their captions and follows them.
    TComboExItems* GetItemsEx() const { return FItemsEx.get(); }
    TComboExItems* ItemsEx() const { return FItemsEx.get(); }
    void SetItemsEx(TComboExItems* value) { FItemsEx->Assign(value); }
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* value);
    TComboBoxExStyle GetStyle() const { return FStyleEx; }
    void SetStyle(TComboBoxExStyle value);
    void Notification(TComponent* component, TOperation operation) override;

protected:
    friend class TComboExItems;
    bool DrawsItems() const override { return true; }
    void DrawItem(int index, TRect rect, TOwnerDrawState state) override;
    std::unique_ptr<TControlActionLink> CreateActionLink() override;
    // The captions go to the combo's items; the selection stays on its index where it still exists.
    void ItemsExChanged();
    void Dispatch(TMessage& message) override;
    void CreateWindowHandle(const TCreateParams& params) override;

private:
    // Shows the selected item's image in the edit part when it differs from what is shown.
    void UpdateFace();
    TNativeView* FFaceView = nullptr;
    int FFaceImage = -1;
    int FFaceOverlay = -1;
    TCustomImageList* FFaceImages = nullptr;
    bool FFaceEnabled = true;

    std::unique_ptr<TComboExItems> FItemsEx;
    TCustomImageList* FImages = nullptr;
    TComboBoxExStyle FStyleEx = csExDropDown;
};
