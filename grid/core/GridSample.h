// Samples of the string grid for the control gallery: the report options' two-column grid of series
// names and colours (a column grid that sorts, filters and finds), a grid showing the kinds of cell it
// paints, and a grid of kilns and their charges as row nodes with rich-text notes. All are drawn the same
// way on every machine (no clock, no files, pictures drawn in code).
// The header stays free of the grid's own header, whose enumerations would meet the instrument library's
// in a program that shows both.
#pragma once

#include <typeinfo>

class TVedIvuzedOvuv;
class TWinControl;

struct TStringGridSample {
    TVedIvuzedOvuv* Series = nullptr;   // name and colour of each report series, in a column grid
};

// Places the grids on parent, the series grid on the left above the nodes grid.
TStringGridSample AddStringGridSampleToGallery(TWinControl* parent);
// The class of the sample's grids, for a caller that looks for them among a form's controls.
const std::type_info& StringGridClass();
// The class of the series grid, the column grid.
const std::type_info& ColumnGridClass();
