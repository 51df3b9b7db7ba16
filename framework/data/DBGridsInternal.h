// Between the database grid's units (DBGrids.cpp, DBGridsColumns.cpp): text measured in a font.
#pragma once

#include "framework/graphics/Graphics.h"

namespace DBGridsInternal {

int MeasureTextWidth(TFont* font, const AnsiString& text);

}  // namespace DBGridsInternal
