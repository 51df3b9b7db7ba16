// Framework-internal table of graphics handles: each HDC, HRGN, HFONT and HBITMAP is an id that maps to
// the object behind it here, so a stale or foreign handle is refused instead of dereferenced.
#pragma once

#include "framework/graphics/Gdi.h"
#include "framework/graphics/Raster.h"

class TCanvasImpl;
class TBitmap;

namespace GdiObjects {

HGDIOBJ AddCanvas(TCanvasImpl* canvas);
TCanvasImpl* FindCanvas(HDC dc);
HRGN AddRegion(TRegionData region);
// The region behind a handle (null for anything else); valid until the handle is deleted.
TRegionData* FindRegion(HRGN region);
HFONT AddFont(const LOGFONT& logFont);
bool FindFont(HFONT font, LOGFONT& logFont);
HBITMAP AddBitmap(const TBitmap* bitmap);
const TBitmap* FindBitmap(HBITMAP bitmap);
// Removes any kind of handle; false when the id is unknown.
bool Delete(HGDIOBJ object);

} // namespace GdiObjects
