// A string grid on a form for the grid object's tests; the grid counts its whole-grid repaints.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/testing/TestKit.h"
#include "grid/core/Rudiviz.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <memory>

class TCountingGrid : public TVedIvuzedOvuv {
public:
    using TVedIvuzedOvuv::TVedIvuzedOvuv;
    int Invalidations = 0;
    int FooterUpdates = 0;
    void Invalidate() override
    {
        ++Invalidations;
        TVedIvuzedOvuv::Invalidate();
    }
    void FloatFooterUpdate() override
    {
        ++FooterUpdates;
        TVedIvuzedOvuv::FloatFooterUpdate();
    }
    using TVedIvuzedOvuv::FSaveWithHTML;
    using TVedIvuzedOvuv::FSkipInvalidate;
    using TVedIvuzedOvuv::NodeIndent;
    using TVedIvuzedOvuv::SortXRef;
};

struct GridFixture {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TCountingGrid* Grid = nullptr;

    GridFixture()
    {
        Form->SetBounds(0, 0, 500, 400);
        Grid = new TCountingGrid(Form.get());
        Grid->SetParent(Form.get());
    }
};

// The smallest rectangle holding every pixel of the area whose colour is none of the background ones: what
// is drawn there. {INT_MAX, INT_MAX, INT_MIN, INT_MIN} when nothing is.
inline TRect InkBounds(TBitmap* image, const TRect& area, std::initializer_list<TColor> background)
{
    TRect drawn{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (const TColor c = PixelOf(image, x, y);
                std::find(background.begin(), background.end(), c) == background.end()) {
                drawn.Left = std::min(drawn.Left, x);
                drawn.Top = std::min(drawn.Top, y);
                drawn.Right = std::max(drawn.Right, x + 1);
                drawn.Bottom = std::max(drawn.Bottom, y + 1);
            }
    return drawn;
}
