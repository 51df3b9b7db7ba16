#include "grid/exchange/ExchangeIO.h"

#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/SaveRange.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

void ThrowOutOfMemory(const AnsiString& source)
{
    throw ZOriDidiDeriv("Not enough memory to load " + source);
}

TGridLoadRestore::TGridLoadRestore(TVedIvuzedOvuv& grid)
    : FGrid(grid), FColCount(grid.GetColCount()), FRowCount(grid.GetRowCount()), FFixedCols(grid.GetFixedCols()),
      FFixedRows(grid.GetFixedRows())
{
    FWidths.reserve(static_cast<size_t>(FColCount));
    for (int c = 0; c < FColCount; ++c)
        FWidths.push_back(grid.GetColWidths(c));
    FHeights.reserve(static_cast<size_t>(FRowCount));
    for (int r = 0; r < FRowCount; ++r)
        FHeights.push_back(grid.GetRowHeights(r));
    grid.BeginCellJournal();
}

void TGridLoadRestore::Commit()
{
    FCommitted = true;
    FGrid.EndCellJournal();
}

TGridLoadRestore::~TGridLoadRestore()
{
    if (FCommitted)
        return;
    FGrid.RollBackCells();
    // The counts grow back first where they shrank, so the fixed counts always fit; what the load added
    // goes last. Putting back only gives back memory, but a grid's own handlers run on the way: whatever
    // they raise leaves the rest as it is.
    try {
        TLoadUpdate update(FGrid);
        FGrid.SetColCount(std::max(FGrid.GetColCount(), FColCount));
        FGrid.SetRowCount(std::max(FGrid.GetRowCount(), FRowCount));
        FGrid.SetFixedCols(FFixedCols);
        FGrid.SetFixedRows(FFixedRows);
        FGrid.SetColCount(FColCount);
        FGrid.SetRowCount(FRowCount);
        for (int c = 0; c < FColCount; ++c)
            if (FGrid.GetColWidths(c) != FWidths[static_cast<size_t>(c)])
                FGrid.SetColWidths(c, FWidths[static_cast<size_t>(c)]);
        for (int r = 0; r < FRowCount; ++r)
            if (FGrid.GetRowHeights(r) != FHeights[static_cast<size_t>(r)])
                FGrid.SetRowHeights(r, FHeights[static_cast<size_t>(r)]);
    } catch (...) {
    }
}

namespace {

// Opens the file and reads it whole into the buffer `allocate` gives for its size. A size past what one
// read takes (2 GB) fails as a file that cannot be read, before anything is allocated.
template <class Allocate>
void ReadWhole(const AnsiString& fileName, const AnsiString& openFailure, Allocate allocate)
{
    // A FIFO, a device or a socket is refused before anything waits on it, and says so.
    if (CheckRegularFile(fileName) == ErrorNotRegularFile)
        throw ZOriDidiDeriv(openFailure + fileName + ". " + SysErrorMessage(ErrorNotRegularFile));
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        const Int64 size = file.GetSize();
        if (size < 0 || size > std::numeric_limits<int>::max())
            throw ZOriDidiDeriv(openFailure + fileName);
        char* data = allocate(static_cast<size_t>(size));
        if (size > 0)
            file.ReadBuffer(data, static_cast<int>(size));
    } catch (const ZOriDidiDeriv&) {
        throw;
    } catch (const Exception&) {
        throw ZOriDidiDeriv(openFailure + fileName);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory(fileName);
    }
}

}  // namespace

AnsiString ReadExchangeFile(const AnsiString& fileName, const AnsiString& openFailure)
{
    AnsiString bytes;
    ReadWhole(fileName, openFailure, [&](size_t size) {
        bytes.resize(size);
        return bytes.data();
    });
    return bytes;
}

TExchangeBytes ReadExchangeBytes(const AnsiString& fileName, const AnsiString& openFailure)
{
    TExchangeBytes bytes;
    ReadWhole(fileName, openFailure, [&](size_t size) {
        bytes.FData = TLargeBlock(size);
        bytes.FSize = size;
        return bytes.FData.Data();
    });
    return bytes;
}

void WriteExchangeFile(const AnsiString& fileName, std::string_view bytes, bool append,
                       const AnsiString& createFailure)
{
    // The file is replaced whole: a save cut short leaves the old file, an append included.
    int error = 0;
    AnsiString old;
    if (append) {
        error = ReadFileBytes(fileName, old);
        if (error == ENOENT)
            error = 0;
    }
    if (error == 0) {
        TFileReplacement replacement(fileName);
        replacement.Write(old.data(), old.size());
        replacement.Write(bytes.data(), bytes.size());
        error = replacement.Commit();
    }
    if (error != 0)
        throw ZOriDidiDeriv(createFailure + fileName);
}

void TExchangeText::Reserve(size_t size)
{
    if (size > FCapacity)
        Grow(size - FSize);
}

void TExchangeText::Grow(size_t more)
{
    if (more > std::numeric_limits<size_t>::max() / 2 - FSize)
        throw std::bad_alloc();
    // Doubling keeps the copies of a growing text to about its own size.
    const size_t capacity = std::max({FSize + more, 2 * FCapacity, size_t{1} << 16});
    if (capacity < LargeBlockThreshold) {
        std::unique_ptr<char[]> room(new char[capacity]);
        if (FSize > 0)
            std::memcpy(room.get(), FData, FSize);
        FHeap = std::move(room);
        FData = FHeap.get();
    } else {
        TLargeBlock room(capacity);
        if (FSize > 0)
            std::memcpy(room.Data(), FData, FSize);
        FLarge = std::move(room);
        FHeap.reset();
        FData = FLarge.Data();
    }
    FCapacity = capacity;
}

TExchangeWriter::TExchangeWriter(const AnsiString& fileName, bool append, const AnsiString& createFailure,
                                 size_t sizeHint)
    : FFileName(fileName), FCreateFailure(createFailure)
{
    if (!append)
        FReplacement = std::make_unique<TFileReplacement>(fileName);
    // A big file gets room for a pass and the row that goes past it: one large page.
    FText.Reserve(append ? sizeHint : std::min(sizeHint, 2 * PassSize));
}

TExchangeWriter::~TExchangeWriter() = default;

void TExchangeWriter::PassOn()
{
    // A writer that failed ignores what follows; Commit reports it.
    FReplacement->Write(FText.View().data(), FText.Size());
    FText.Clear();
}

void TExchangeWriter::Commit()
{
    if (!FReplacement) {
        WriteExchangeFile(FFileName, FText.View(), true, FCreateFailure);
        return;
    }
    PassOn();
    if (FReplacement->Commit() != 0)
        throw ZOriDidiDeriv(FCreateFailure + FFileName);
}

int TProgressTracker::RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }
