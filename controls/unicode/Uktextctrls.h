// Extended controls with wide text: the image with a wide-named picture and the panel with a wide
// caption.
#pragma once

#include "controls/unicode/Uktgraphics.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/ExtCtrls.h"

#include <memory>

// Shows its picture at its top-left corner, or stretched over its client area.
class TUktImage : public TUktWideTextControl<TGraphicControl> {
public:
    explicit TUktImage(TComponent* owner);
    ~TUktImage() override;
    TUktPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(TPicture* value) { FPicture->Assign(value); }
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool value);
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool value);

protected:
    void Paint() override;

private:
    void PictureChanged(TObject* sender);
    std::unique_ptr<TUktPicture> FPicture;
    bool FStretch = false;
    bool FCenter = false;
};

class TUktPanel : public TUktWideTextControl<TPanel> {
public:
    using TUktWideTextControl<TPanel>::TUktWideTextControl;
};
