#include "grid/exchange/ExchangeIO.h"

#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

void ThrowOutOfMemory(const AnsiString& source)
{
    throw ZOriDidiDeriv("Not enough memory to load " + source);
}

namespace {

// Opens the file and reads it whole into the buffer `allocate` gives for its size. A size past what one
// read takes (2 GB) fails as a file that cannot be read, before anything is allocated.
template <class Allocate>
void ReadWhole(const AnsiString& fileName, const AnsiString& openFailure, Allocate allocate)
{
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
        bytes.FData = std::make_unique_for_overwrite<char[]>(std::max<size_t>(size, 1));
        bytes.FSize = size;
        return bytes.FData.get();
    });
    return bytes;
}

void WriteExchangeFile(const AnsiString& fileName, const AnsiString& bytes, bool append,
                       const AnsiString& createFailure)
{
    // The file is replaced whole: a save cut short leaves the old file, an append included.
    int error = 0;
    if (append) {
        AnsiString whole;
        error = ReadFileBytes(fileName, whole);
        if (error == ENOENT)
            error = WriteFileAtomically(fileName, bytes);
        else if (error == 0)
            error = WriteFileAtomically(fileName, whole.append(bytes));
    } else {
        error = WriteFileAtomically(fileName, bytes);
    }
    if (error != 0)
        throw ZOriDidiDeriv(createFailure + fileName);
}

int TProgressTracker::RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }
