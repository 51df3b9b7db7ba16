// Image lists: equal-sized images with transparency, drawn by index.
#pragma once

#include "framework/core/Classes.h"
#include "framework/graphics/Graphics.h"

#include <vector>

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* owner);
    ~TCustomImageList() override;
    void Assign(TPersistent* source) override;

    // Changing the size clears the list.
    int GetWidth() const { return FWidth; }
    void SetWidth(int value);
    int GetHeight() const { return FHeight; }
    void SetHeight(int value);
    int GetCount() const { return static_cast<int>(FImages.size()); }
    TColor GetBkColor() const { return FBkColor; }
    void SetBkColor(TColor value);
    TColor GetBlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor value) { FBlendColor = value; }
    TDrawingStyle GetDrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle value);
    TImageType GetImageType() const { return FImageType; }
    void SetImageType(TImageType value) { FImageType = value; }
    bool GetMasked() const { return FMasked; }
    void SetMasked(bool value);

    // Adds the image (a bitmap wider than Width adds one image per Width pixels). The mask is white
    // where the image is transparent; no mask makes every pixel opaque. Returns the first new index.
    int Add(TBitmap* image, TBitmap* mask);
    // As Add, with the pixels of maskColor transparent.
    int AddMasked(TBitmap* image, TColor maskColor);
    void Replace(int index, TBitmap* image, TBitmap* mask);
    void Delete(int index);
    void Clear();
    void Move(int curIndex, int newIndex);
    // Draws image index at (x, y); a disabled image is drawn greyed out.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    void Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type, bool enabled);
    // Sets image to Width x Height, filled with BkColor, with image index drawn on it.
    void GetBitmap(int index, TBitmap* image);
    // Overlay number overlay (0 to 14) stands for image imageIndex, drawn over another image by the
    // controls that show overlays; false for a bad number or index. GetOverlayImage: -1 when unset.
    bool Overlay(int imageIndex, int overlay);
    int GetOverlayImage(int overlay) const;

    TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    struct TImage {
        std::vector<DWORD> Argb;   // Width x Height, alpha 0 where transparent
    };
    int FWidth = 16;
    int FHeight = 16;
    TColor FBkColor = clNone;
    TColor FBlendColor = clNone;
    TDrawingStyle FDrawingStyle = dsNormal;
    TImageType FImageType = itImage;
    bool FMasked = true;
    std::vector<TImage> FImages;
    std::vector<int> FOverlays = std::vector<int>(15, -1);

    void CheckIndex(int index) const;
    std::vector<TImage> Slice(TBitmap* image, TBitmap* mask, bool useColor, TColor maskColor) const;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};
