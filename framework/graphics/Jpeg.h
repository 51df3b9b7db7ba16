// JPEG pictures through libjpeg. A damaged or truncated file raises EInvalidGraphic; decoding never ends
// the process.
#pragma once

#include "framework/graphics/Graphics.h"

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;
    void Assign(TPersistent* source) override;

    bool GetEmpty() const override;
    int GetWidth() const override;
    // A JPEG image's size follows its data: EInvalidGraphicOperation.
    void SetWidth(int value) override;
    int GetHeight() const override;
    void SetHeight(int value) override;
    // 1 .. 100, used when the image is saved from pixels.
    int GetCompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int value);
    bool GetGrayscale() const { return FGrayscale; }
    void SetGrayscale(bool value);
    // The decoded pixels (24-bit).
    TBitmap* GetBitmap() const { return FBitmap.get(); }

    // Reads the rest of the stream as one JPEG file.
    void LoadFromStream(TStream* stream) override;
    // Writes the loaded file unchanged, or encodes the pixels assigned from a bitmap.
    void SaveToStream(TStream* stream) override;
    void DrawOn(TCanvas* canvas, const TRect& rect) override;

private:
    std::unique_ptr<TBitmap> FBitmap;
    std::vector<Byte> FData;
    int FQuality = 90;
    bool FGrayscale = false;
};
