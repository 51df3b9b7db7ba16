// One axis of a grid: extents, fixed band, scroll position and the pixel geometry that follows from them.
#include "framework/controls/GridsAxis.h"

#include "framework/controls/GridLimits.h"

#include <algorithm>
#include <cstdint>

namespace {

// Zero passes, so an entry can shrink to nothing and still keep the line after it; a negative
// extent becomes 0.
int ClampExtent(int value) { return std::clamp(value, 0, GridMaxExtent); }

// Callers add extents in 64 bits and narrow only here, so a very long axis stops at
// GridMaxPosition instead of wrapping round.
int ClampPosition(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, -GridMaxPosition, GridMaxPosition));
}

}  // namespace

void TGridAxis::SetCount(int value)
{
    value = std::max(0, value);
    FCount = value;
    FExtents.resize(static_cast<size_t>(value), FDefaultExtent);
    // At least one entry stays outside the fixed band while the axis has any: count 2 with 2 fixed
    // leaves 1 fixed.
    if (FFixed >= FCount)
        FFixed = std::max(0, FCount - 1);
    // Needs the corrected FFixed. The inner max keeps the upper bound from falling below the lower
    // one, which std::clamp requires; an empty axis gives 0.
    FFirst = std::clamp(FFirst, FFixed, std::max(FFixed, FCount - 1));
}

void TGridAxis::SetDefaultExtent(int value)
{
    value = ClampExtent(value);
    FDefaultExtent = value;
    std::fill(FExtents.begin(), FExtents.end(), value);
}

int TGridAxis::GetExtent(int index) const
{
    if (index < 0 || index >= FCount)
        return FDefaultExtent;
    return FExtents[static_cast<size_t>(index)];
}

void TGridAxis::SetExtent(int index, int value)
{
    if (index >= 0 && index < FCount)
        FExtents[static_cast<size_t>(index)] = ClampExtent(value);
}

int TGridAxis::FixedExtent() const
{
    std::int64_t sum = 0;
    for (int i = 0; i < FFixed && i < FCount; ++i)
        sum += std::int64_t(GetExtent(i)) + FLineWidth;
    return ClampPosition(sum);
}

int TGridAxis::Start(int index) const
{
    if (index < FFixed) {
        std::int64_t pos = 0;
        for (int i = 0; i < index; ++i)
            pos += std::int64_t(GetExtent(i)) + FLineWidth;
        return ClampPosition(pos);
    }
    std::int64_t pos = FixedExtent();
    if (index >= FFirst) {
        for (int i = FFirst; i < index; ++i)
            pos += std::int64_t(GetExtent(i)) + FLineWidth;
    } else {
        for (int i = index; i < FFirst; ++i)
            pos -= std::int64_t(GetExtent(i)) + FLineWidth;
    }
    return ClampPosition(pos);
}

int TGridAxis::IndexAt(int pos, int clientExtent) const
{
    if (pos < 0 || pos >= clientExtent)
        return -1;
    std::int64_t start = 0;
    for (int i = 0; i < FFixed && i < FCount; ++i) {
        const std::int64_t next = start + std::int64_t(GetExtent(i)) + FLineWidth;
        if (pos < next)
            return i;
        start = next;
    }
    // start is now the end of the fixed band, where FFirst is drawn; the entries scrolled out
    // between them can't be hit.
    for (int i = FFirst; i < FCount; ++i) {
        const std::int64_t next = start + std::int64_t(GetExtent(i)) + FLineWidth;
        if (pos < next)
            return i;
        start = next;
        if (start >= clientExtent)
            break;
    }
    return -1;
}

int TGridAxis::FullyVisibleCount(int clientExtent) const
{
    std::int64_t pos = FixedExtent();
    int count = 0;
    for (int i = FFirst; i < FCount; ++i) {
        pos += GetExtent(i);
        if (pos > clientExtent)
            break;
        pos += FLineWidth;
        ++count;
    }
    return std::max(count, FCount > FFixed ? 1 : 0);
}

int TGridAxis::DefaultFitCount(int clientExtent) const
{
    const std::int64_t step = std::int64_t(FDefaultExtent) + FLineWidth;
    // Extent and line width may both be 0, which would divide by zero below.
    if (step <= 0)
        return 1;
    return static_cast<int>(std::max<std::int64_t>(1, (std::int64_t(clientExtent) - FixedExtent()) / step));
}

// Counts an entry that shows only partly; gives FFirst - 1 when the fixed band leaves no room.
int TGridAxis::LastVisible(int clientExtent) const
{
    std::int64_t pos = FixedExtent();
    int last = FFirst - 1;
    for (int i = FFirst; i < FCount && pos < clientExtent; ++i) {
        last = i;
        pos += std::int64_t(GetExtent(i)) + FLineWidth;
    }
    return last;
}

int TGridAxis::MaxFirst(int clientExtent) const
{
    const std::int64_t room = std::int64_t(clientExtent) - FixedExtent();
    std::int64_t used = 0;
    int first = FCount;
    while (first > FFixed) {
        const std::int64_t extent = std::int64_t(GetExtent(first - 1)) + FLineWidth;
        // The second condition accepts the last entry even when it is larger than the room, so it
        // can still be scrolled to.
        if (used + extent - FLineWidth > room && first < FCount)
            break;
        used += extent;
        --first;
    }
    return std::max(FFixed, std::min(first, FCount - 1));
}

bool TGridAxis::IsVisible(int index, int clientExtent) const
{
    if (index < 0 || index >= FCount)
        return false;
    if (index < FFixed)
        return Start(index) < clientExtent;
    if (index < FFirst)
        return false;
    // Walks only the entries in view, so asking about a far entry costs no more than the screen.
    std::int64_t pos = FixedExtent();
    for (int i = FFirst; i < index; ++i) {
        pos += std::int64_t(GetExtent(i)) + FLineWidth;
        if (pos >= clientExtent)
            return false;
    }
    return pos < clientExtent;
}

// The target is the index after removal: moving 1 to 3 in A B C D gives A C D B. The fixed count
// and FFirst stay as they are.
void TGridAxis::Move(int from, int to)
{
    if (from < 0 || from >= FCount || to < 0 || to >= FCount || from == to)
        return;
    const int extent = FExtents[static_cast<size_t>(from)];
    FExtents.erase(FExtents.begin() + from);
    FExtents.insert(FExtents.begin() + to, extent);
}

void TGridAxis::Delete(int index)
{
    if (index < 0 || index >= FCount)
        return;
    FExtents.erase(FExtents.begin() + index);
    --FCount;
    if (FFixed >= FCount)
        FFixed = std::max(0, FCount - 1);
    FFirst = std::clamp(FFirst, FFixed, std::max(FFixed, FCount - 1));
}

// An index out of range is clamped here, whereas Delete ignores it. FFixed is unchanged, so
// inserting inside the fixed band pushes its last entry out.
void TGridAxis::Insert(int index)
{
    index = std::clamp(index, 0, FCount);
    FExtents.insert(FExtents.begin() + index, FDefaultExtent);
    ++FCount;
}

void TGridAxis::Delete(int index, int count)
{
    if (index < 0 || index >= FCount || count <= 0)
        return;
    // Trimmed by subtraction, as index + count could overflow for a huge count.
    count = std::min(count, FCount - index);
    FExtents.erase(FExtents.begin() + index, FExtents.begin() + index + count);
    FCount -= count;
    if (FFixed >= FCount)
        FFixed = std::max(0, FCount - 1);
    FFirst = std::clamp(FFirst, FFixed, std::max(FFixed, FCount - 1));
}

void TGridAxis::Insert(int index, int count)
{
    // A block that GridCountTakes refuses is dropped whole, not shortened.
    if (count <= 0 || !GridCountTakes(FCount, count))
        return;
    index = std::clamp(index, 0, FCount);
    FExtents.insert(FExtents.begin() + index, static_cast<size_t>(count), FDefaultExtent);
    FCount += count;
}
