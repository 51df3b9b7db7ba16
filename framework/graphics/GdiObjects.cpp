// The graphics handle table.
#include "framework/graphics/GdiObjects.h"

#include <map>
#include <mutex>
#include <variant>

namespace GdiObjects {
namespace {

using TEntry = std::variant<TCanvasImpl*, TRegionData, LOGFONT, const TBitmap*>;

// One mutex guards both the map and the counter. Ids count up from 0x1000 and a deleted id is not
// put back into use, so a stale handle misses instead of naming a newer object.
struct TTable {
    std::mutex Mutex;
    std::map<HGDIOBJ, TEntry> Entries;
    HGDIOBJ Next = 0x1000;
};

TTable& Table()
{
    // Never destroyed: canvases held by other static objects (the global printer) release their
    // handles during exit, after this unit's statics would otherwise be gone.
    static TTable* table = new TTable;
    return *table;
}

HGDIOBJ Add(TEntry entry)
{
    TTable& t = Table();
    std::lock_guard lock(t.Mutex);
    const HGDIOBJ id = t.Next++;
    t.Entries.emplace(id, std::move(entry));
    return id;
}

template <typename T>
T* Find(HGDIOBJ id)
{
    TTable& t = Table();
    std::lock_guard lock(t.Mutex);
    auto it = t.Entries.find(id);
    if (it == t.Entries.end())
        return nullptr;
    // Yields null when the id exists but holds another kind of object. The pointer refers into a
    // map node, which stays in place while other entries come and go.
    return std::get_if<T>(&it->second);
}

} // namespace

// Only the pointer is stored, so the table does not own the canvas.
HGDIOBJ AddCanvas(TCanvasImpl* canvas) { return Add(canvas); }

TCanvasImpl* FindCanvas(HDC dc)
{
    TCanvasImpl** found = Find<TCanvasImpl*>(dc);
    return found ? *found : nullptr;
}

HRGN AddRegion(TRegionData region) { return Add(std::move(region)); }

TRegionData* FindRegion(HRGN region) { return Find<TRegionData>(region); }

HFONT AddFont(const LOGFONT& logFont) { return Add(logFont); }

// Copies the font out; logFont is left untouched when the result is false.
bool FindFont(HFONT font, LOGFONT& logFont)
{
    LOGFONT* found = Find<LOGFONT>(font);
    if (!found)
        return false;
    logFont = *found;
    return true;
}

HBITMAP AddBitmap(const TBitmap* bitmap) { return Add(bitmap); }

const TBitmap* FindBitmap(HBITMAP bitmap)
{
    const TBitmap** found = Find<const TBitmap*>(bitmap);
    return found ? *found : nullptr;
}

// Destroys a region or font held by value; for a canvas or bitmap only the table's pointer goes.
bool Delete(HGDIOBJ object)
{
    TTable& t = Table();
    std::lock_guard lock(t.Mutex);
    return t.Entries.erase(object) > 0;
}

} // namespace GdiObjects
