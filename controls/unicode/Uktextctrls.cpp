// Extended controls with wide text.
#include "controls/unicode/Uktextctrls.h"

TUktImage::TUktImage(TComponent* owner)
    : TUktWideTextControl<TGraphicControl>(owner), FPicture(std::make_unique<TUktPicture>())
{
    FPicture->OnChange = [this](TObject* sender) { PictureChanged(sender); };
    SetBounds(GetLeft(), GetTop(), 105, 105);
}

TUktImage::~TUktImage() { FPicture->OnChange = nullptr; }

void TUktImage::SetStretch(bool value)
{
    if (value == FStretch)
        return;
    FStretch = value;
    Invalidate();
}

void TUktImage::SetCenter(bool value)
{
    if (value == FCenter)
        return;
    FCenter = value;
    Invalidate();
}

void TUktImage::PictureChanged(TObject*) { Invalidate(); }

void TUktImage::Paint()
{
    TGraphic* graphic = FPicture->GetGraphic();
    if (!graphic || graphic->GetEmpty())
        return;
    if (FStretch) {
        GetCanvas()->StretchDraw(GetClientRect(), graphic);
        return;
    }
    int x = 0, y = 0;
    if (FCenter) {
        x = (GetWidth() - graphic->GetWidth()) / 2;
        y = (GetHeight() - graphic->GetHeight()) / 2;
    }
    GetCanvas()->Draw(x, y, graphic);
}
