// Cursor handles and the cursor list.
#include "framework/graphics/Cursors.h"

#include "framework/core/SysUtils.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

// StandardId alone tells the two kinds of handle apart: an IDC id for a standard shape, whose
// Image stays empty, and 0 for a drawn cursor.
struct TCursorEntry {
    int StandardId = 0;
    TCursorImage Image;
};

// Mutex guards all the other members. Both kinds of handle are numbered from Next, so they cannot
// collide, and since counting starts at 0x2000 the value 0 is free to mean "no cursor".
struct TCursorTable {
    std::mutex Mutex;
    std::map<HCURSOR, TCursorEntry> Handles;
    std::map<int, HCURSOR> Standard;       // IDC id -> handle
    std::map<AnsiString, HCURSOR> Named;   // upper-cased name -> handle
    std::map<TCursor, HCURSOR> List;       // cursor number -> handle set by the program
    HCURSOR Next = 0x2000;
};

TCursorTable& Table()
{
    static TCursorTable table;
    return table;
}

bool IsStandardId(int id)
{
    // The ids form three runs with gaps between them: 32647, for instance, lies between
    // IDC_SIZEALL and IDC_NO and is refused.
    return (id >= IDC_ARROW && id <= IDC_UPARROW) || (id >= IDC_SIZENWSE && id <= IDC_SIZEALL)
           || (id >= IDC_NO && id <= IDC_HELP);
}

// Makes the handle on first request and returns the same one afterwards. The caller must already
// hold t.Mutex; locking here would deadlock, because std::mutex is not recursive.
HCURSOR StandardHandle(TCursorTable& t, int id)
{
    auto it = t.Standard.find(id);
    if (it != t.Standard.end())
        return it->second;
    const HCURSOR handle = t.Next++;
    t.Handles[handle].StandardId = id;
    t.Standard[id] = handle;
    return handle;
}

// Numbers without a shape of their own, such as crDefault and crDrag, end at the arrow. So would
// crNone, which is why GetCursorHandle deals with it first.
int StandardIdFor(TCursor cursor)
{
    switch (cursor) {
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass: return IDC_WAIT;
    case crSQLWait: return IDC_WAIT;
    case crNo: return IDC_NO;
    case crNoDrop: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    case crHSplit: return IDC_SIZEWE;
    case crVSplit: return IDC_SIZENS;
    default: return IDC_ARROW;
    }
}

} // namespace

// Checks and converts the drawing before the table is touched, so a throw leaves an earlier cursor
// of that name as it was.
void RegisterCursorResource(const AnsiString& name, const TPixelMap& map, int hotX, int hotY)
{
    CheckPixelMap(map);
    TCursorImage image;
    image.Width = static_cast<int>(std::strlen(map.Rows[0]));
    image.Height = static_cast<int>(map.Rows.size());
    if (hotX < 0 || hotY < 0 || hotX >= image.Width || hotY >= image.Height)
        throw EInvalidGraphic("Cursor hot spot (" + IntToStr(hotX) + ", " + IntToStr(hotY) + ") lies outside the "
                              + IntToStr(image.Width) + " x " + IntToStr(image.Height) + " image");
    image.HotSpot = {hotX, hotY};
    for (const char* row : map.Rows)
        for (const char* p = row; *p; ++p)
            for (const TPixelMapEntry& e : map.Legend)
                if (e.Key == *p) {
                    // clNone has to be caught before ColorToRGB, as it stands for transparency and
                    // not for a colour; it becomes a pixel with alpha 0.
                    if (e.Color == clNone) {
                        image.Argb.push_back(0);
                    } else {
                        const DWORD rgb = static_cast<DWORD>(ColorToRGB(e.Color));
                        // Swaps red and blue, since a TColor keeps red in its low byte, and sets
                        // full alpha: 0x00FF8000 becomes 0xFF0080FF.
                        image.Argb.push_back(0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
                    }
                    break;
                }
    TCursorTable& t = Table();
    std::lock_guard lock(t.Mutex);
    const AnsiString key = UpperCase(name);
    auto it = t.Named.find(key);
    HCURSOR handle;
    if (it != t.Named.end()) {
        // Keeping the old handle lets code that already holds it get the new drawing.
        handle = it->second;
    } else {
        handle = t.Next++;
        t.Named[key] = handle;
    }
    t.Handles[handle] = TCursorEntry{0, image};
}

HCURSOR LoadCursor(HINSTANCE instance, int id)
{
    if (instance == 0 && IsStandardId(id)) {
        TCursorTable& t = Table();
        std::lock_guard lock(t.Mutex);
        return StandardHandle(t, id);
    }
    // A nonzero instance takes this path even for a standard id, so it looks up "#32512" and not
    // the arrow. No lock is held here, as the overload takes it.
    return LoadCursor(instance, "#" + IntToStr(id));
}

// The instance plays no part: registered names form one list, matched without regard to case.
HCURSOR LoadCursor(HINSTANCE, const AnsiString& name)
{
    TCursorTable& t = Table();
    std::lock_guard lock(t.Mutex);
    auto it = t.Named.find(UpperCase(name));
    return it == t.Named.end() ? 0 : it->second;
}

int GetStandardCursorId(HCURSOR cursor)
{
    TCursorTable& t = Table();
    std::lock_guard lock(t.Mutex);
    auto it = t.Handles.find(cursor);
    return it == t.Handles.end() ? 0 : it->second.StandardId;
}

bool GetCursorImage(HCURSOR cursor, TCursorImage& image)
{
    TCursorTable& t = Table();
    std::lock_guard lock(t.Mutex);
    auto it = t.Handles.find(cursor);
    // A standard cursor has no pixels to give, so it fails like an unknown handle and leaves image
    // untouched; GetStandardCursorId identifies it instead.
    if (it == t.Handles.end() || it->second.StandardId != 0)
        return false;
    image = it->second.Image;
    return true;
}

HCURSOR GetCursorHandle(TCursor cursor)
{
    TCursorTable& t = Table();
    std::lock_guard lock(t.Mutex);
    // The program's own entry comes first, so it can replace a built-in number, crNone included.
    auto it = t.List.find(cursor);
    if (it != t.List.end())
        return it->second;
    if (cursor == crNone)
        return 0;
    return StandardHandle(t, StandardIdFor(cursor));
}

void SetCursorHandle(TCursor cursor, HCURSOR handle)
{
    TCursorTable& t = Table();
    std::lock_guard lock(t.Mutex);
    // Handle 0 removes the entry, and the number falls back to its built-in shape. For crNone, 0
    // is itself a valid setting and is stored.
    if (handle == 0 && cursor != crNone)
        t.List.erase(cursor);
    else
        t.List[cursor] = handle;
}
