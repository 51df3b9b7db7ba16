// GIF pictures through giflib: the first frame on the logical screen, with the frame's transparent colour
// index as the bitmap's transparency. A damaged file raises EInvalidGraphic.
#pragma once

#include "framework/graphics/Graphics.h"

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;
    void Assign(TPersistent* source) override;

    bool GetEmpty() const override;
    int GetWidth() const override;
    void SetWidth(int value) override;
    int GetHeight() const override;
    void SetHeight(int value) override;
    int GetFrameCount() const { return FFrameCount; }
    TBitmap* GetBitmap() const { return FBitmap.get(); }

    // Reads the rest of the stream as one GIF file.
    void LoadFromStream(TStream* stream) override;
    // Writes the loaded file unchanged.
    void SaveToStream(TStream* stream) override;
    void DrawOn(TCanvas* canvas, const TRect& rect) override;

private:
    std::unique_ptr<TBitmap> FBitmap;
    std::vector<Byte> FData;
    int FFrameCount = 0;
};
