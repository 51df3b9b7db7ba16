// Whole-file reads and writes of the exchange formats, with the grid's own failure messages.
#pragma once

#include "framework/core/Classes.h"
#include "framework/core/SysUtils.h"
#include "framework/system/LargeMemory.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

// The file's bytes; ZOriDidiDeriv openFailure + file name when it cannot be read or is 2 GB or longer.
AnsiString ReadExchangeFile(const AnsiString& fileName, const AnsiString& openFailure);
// The same bytes for a reader that only looks at them: read into a block of their own that nothing writes
// first, on large pages when the file is big.
class TExchangeBytes {
public:
    std::string_view View() const { return {FData.Data(), FSize}; }

private:
    friend TExchangeBytes ReadExchangeBytes(const AnsiString& fileName, const AnsiString& openFailure);
    TLargeBlock FData;
    size_t FSize = 0;
};
TExchangeBytes ReadExchangeBytes(const AnsiString& fileName, const AnsiString& openFailure);
// Raises ZOriDidiDeriv "Not enough memory to load " + source: how a load reports an allocation that failed.
[[noreturn]] void ThrowOutOfMemory(const AnsiString& source);
// Runs a load; an allocation that fails inside it reaches the caller as the loader's own error.
template <class Load> void GuardLoad(const AnsiString& source, Load&& load)
{
    try {
        load();
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory(source);
    }
}

class TVedIvuzedOvuv;
// What a load may change in a grid, kept from its start: the counts, the fixed counts, the column widths,
// the row heights and (through the cell store's journal) the cells. Unless Commit is called, the
// destructor puts them back as they were.
class TGridLoadRestore {
public:
    explicit TGridLoadRestore(TVedIvuzedOvuv& grid);
    ~TGridLoadRestore();
    TGridLoadRestore(const TGridLoadRestore&) = delete;
    TGridLoadRestore& operator=(const TGridLoadRestore&) = delete;
    void Commit();

private:
    TVedIvuzedOvuv& FGrid;
    int FColCount, FRowCount, FFixedCols, FFixedRows;
    std::vector<int> FWidths, FHeights;
    bool FCommitted = false;
};
// Runs a load into the grid: an allocation that fails inside it reaches the caller as the loader's own
// error, and any failure leaves the grid as it was (counts, sizes and cells).
template <class Load> void GuardLoad(TVedIvuzedOvuv& grid, const AnsiString& source, Load&& load)
{
    try {
        TGridLoadRestore restore(grid);
        load();
        restore.Commit();
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory(source);
    }
}

// Replaces the file whole with the bytes (or with its old bytes followed by them), through the framework's
// atomic writer: a save cut short leaves the old file. ZOriDidiDeriv createFailure + file name on failure.
void WriteExchangeFile(const AnsiString& fileName, std::string_view bytes, bool append,
                       const AnsiString& createFailure);

// The bytes of a file being made, in one buffer: from the heap while it is small, so that the next save
// reuses memory already touched instead of mapping and faulting in fresh pages each time, and on large
// pages once it is big (a million cells of text would otherwise fault in thousands of fresh small pages).
class TExchangeText {
public:
    void Reserve(size_t size);
    void Append(const char* data, size_t size)
    {
        if (size == 0)
            return;
        if (size > FCapacity - FSize)
            Grow(size);
        std::memcpy(FData + FSize, data, size);
        FSize += size;
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    void Append(char c)
    {
        if (FSize == FCapacity)
            Grow(1);
        FData[FSize++] = c;
    }
    std::string_view View() const { return {FData, FSize}; }
    size_t Size() const { return FSize; }
    // Empties the text and keeps its room.
    void Clear() { FSize = 0; }

private:
    void Grow(size_t more);

    std::unique_ptr<char[]> FHeap;  // the room while it is below LargeBlockThreshold
    TLargeBlock FLarge;             // the room from then on
    char* FData = nullptr;
    size_t FCapacity = 0;
    size_t FSize = 0;
};

// Writes a file that is made piece by piece through the framework's atomic writer. The bytes go on to the
// writer's temporary file a buffer at a time, so a file of any size touches only the buffer's memory, and
// the file takes its place whole at Commit; a save given up before then leaves the old file. An append
// keeps its bytes until Commit, where the old file is read and its bytes go first.
class TExchangeWriter {
public:
    // sizeHint: about how many bytes the file will have (a small file needs no large buffer).
    TExchangeWriter(const AnsiString& fileName, bool append, const AnsiString& createFailure, size_t sizeHint);
    TExchangeWriter(const TExchangeWriter&) = delete;
    TExchangeWriter& operator=(const TExchangeWriter&) = delete;
    ~TExchangeWriter();

    TExchangeText& Text() { return FText; }
    // Passes the bytes made so far on once they fill the buffer.
    void Pass()
    {
        if (FReplacement && FText.Size() >= PassSize)
            PassOn();
    }
    // Puts the file in place; ZOriDidiDeriv createFailure + file name when it cannot be written.
    void Commit();

private:
    static constexpr size_t PassSize = size_t{1} << 20;
    void PassOn();

    AnsiString FFileName;
    AnsiString FCreateFailure;
    std::unique_ptr<TFileReplacement> FReplacement;  // none for an append
    TExchangeText FText;
};

// Fires the progress event when the rounded percentage differs from the last one fired.
class TProgressTracker {
public:
    template <class Event> void Report(const Event& event, TObject* sender, double fraction)
    {
        if (!event)
            return;
        double percent = fraction * 100.0;
        if (percent < 0)
            percent = 0;
        if (percent > 100)
            percent = 100;
        const int value = RoundHalfEven(percent);
        if (value != FLast) {
            FLast = value;
            event(sender, static_cast<short>(value));
        }
    }

private:
    static int RoundHalfEven(double value);
    int FLast = -1;
};
