// A string grid on a form for the grid object's tests; the grid counts its whole-grid repaints.
#pragma once

#include "framework/controls/Forms.h"
#include "grid/core/Rudiviz.h"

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
