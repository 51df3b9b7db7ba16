// A sample of cell markup for the control gallery: bold, colours, shadow, an error underline, a rule,
// bullets, a picture, an anchor and a control, drawn the same way on every machine.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/graphics/ImgList.h"

#include <memory>

// The sample's markup.
AnsiString MarkupSampleText();

// A control that paints the sample; its picture is a fixed 16 x 16 image in its own image list.
class TMarkupSample : public TGraphicControl {
public:
    explicit TMarkupSample(TComponent* owner);
    // Paints the sample onto canvas over rect, in the sample's font (Arial 10).
    void PaintTo(TCanvas* canvas, const TRect& rect);

protected:
    void Paint() override;

private:
    std::unique_ptr<TCustomImageList> FImages;
};

// Places a sample on parent, filling it.
TMarkupSample* AddMarkupSampleToGallery(TWinControl* parent);
