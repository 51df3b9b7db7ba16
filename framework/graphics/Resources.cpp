// The resource registry.
#include "framework/graphics/Resources.h"

#include "framework/graphics/BitmapImpl.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

// Keeps pixel maps and raw byte blocks in two process-wide maps under upper-cased names, and
// paints a pixel map into a 24-bit bitmap when it is loaded. Registering checks a pixel map before
// storing it; loading copies it out and paints it, which checks it again. One mutex guards both
// maps. A lookup finds only what was registered before it, and an unknown name gives false with
// the caller's output untouched.
struct TRegistry {
    std::mutex Mutex;
    std::map<AnsiString, TPixelMap> Bitmaps;
    std::map<AnsiString, std::vector<Byte>> Data;
};

TRegistry& Registry()
{
    // Built on the first call, so namespace-scope objects in other units can register during
    // start-up whatever their initialization order.
    static TRegistry registry;
    return registry;
}

} // namespace

void CheckPixelMap(const TPixelMap& map)
{
    for (size_t i = 0; i < map.Legend.size(); ++i)
        for (size_t j = i + 1; j < map.Legend.size(); ++j)
            if (map.Legend[i].Key == map.Legend[j].Key)
                throw EInvalidGraphic(AnsiString("Pixel map legend repeats the key '") + map.Legend[i].Key + "'");
    if (map.Rows.empty())
        throw EInvalidGraphic("Pixel map has no rows");
    // The first row sets the width the others must match, so the test for no rows has to come
    // first.
    const size_t width = std::strlen(map.Rows[0]);
    if (width == 0)
        throw EInvalidGraphic("Pixel map rows are empty");
    for (size_t y = 0; y < map.Rows.size(); ++y) {
        const char* row = map.Rows[y];
        if (std::strlen(row) != width)
            throw EInvalidGraphic("Pixel map row " + IntToStr(static_cast<Int64>(y)) + " has "
                                  + IntToStr(static_cast<Int64>(std::strlen(row))) + " pixels, not "
                                  + IntToStr(static_cast<Int64>(width)));
        for (size_t x = 0; x < width; ++x) {
            bool known = false;
            for (const TPixelMapEntry& e : map.Legend)
                known = known || e.Key == row[x];
            if (!known)
                throw EInvalidGraphic(AnsiString("Pixel map uses the key '") + row[x] + "' at row "
                                      + IntToStr(static_cast<Int64>(y)) + " that its legend lacks");
        }
    }
}

void PixelMapToBitmap(const TPixelMap& map, TBitmap& bitmap)
{
    CheckPixelMap(map);
    DWORD lookup[256];
    for (DWORD& v : lookup)
        v = 0xFFFFFF;
    // The cast keeps the index in 0 to 255 where char is signed: a key of -28 uses slot 228.
    for (const TPixelMapEntry& e : map.Legend)
        lookup[static_cast<Byte>(e.Key)] = e.Color == clNone ? 0xFFFFFF : ColorToPixel(e.Color);
    TBitmap result;
    result.SetPixelFormat(pf24bit);
    const int width = static_cast<int>(std::strlen(map.Rows[0]));
    const int height = static_cast<int>(map.Rows.size());
    result.SetSize(width, height);
    // The surface holds a raw pointer to the pixels, so it is taken after format and size are set.
    TSurface s = result.Impl().GetSurface();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.Set(x, y, lookup[static_cast<Byte>(map.Rows[y][x])]);
    bitmap.Assign(&result);
}

void RegisterBitmapResource(const AnsiString& name, const TPixelMap& map)
{
    CheckPixelMap(map);
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    // This copies the row pointers, not their characters, so the strings must outlive the entry,
    // as literals do.
    r.Bitmaps[UpperCase(name)] = map;
}

bool BitmapResourceExists(const AnsiString& name)
{
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    return r.Bitmaps.count(UpperCase(name)) > 0;
}

bool LoadBitmapResource(const AnsiString& name, TBitmap& bitmap)
{
    TPixelMap map;
    {
        TRegistry& r = Registry();
        std::lock_guard lock(r.Mutex);
        auto it = r.Bitmaps.find(UpperCase(name));
        if (it == r.Bitmaps.end())
            return false;
        // Copied so that painting runs after the lock is released.
        map = it->second;
    }
    PixelMapToBitmap(map, bitmap);
    return true;
}

void RegisterDataResource(const AnsiString& name, const std::vector<Byte>& data)
{
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    r.Data[UpperCase(name)] = data;
}

bool FindDataResource(const AnsiString& name, std::vector<Byte>& data)
{
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    auto it = r.Data.find(UpperCase(name));
    if (it == r.Data.end())
        return false;
    data = it->second;
    return true;
}
