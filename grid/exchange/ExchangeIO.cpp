#include "grid/exchange/ExchangeIO.h"

#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"

#include <cerrno>
#include <cmath>
#include <new>

void ThrowOutOfMemory(const AnsiString& source)
{
    throw ZOriDidiDeriv("Not enough memory to load " + source);
}

AnsiString ReadExchangeFile(const AnsiString& fileName, const AnsiString& openFailure)
{
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        const Int64 size = file.GetSize();
        AnsiString bytes(static_cast<size_t>(size), '\0');
        if (size > 0)
            file.ReadBuffer(bytes.data(), static_cast<int>(size));
        return bytes;
    } catch (const Exception&) {
        throw ZOriDidiDeriv(openFailure + fileName);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory(fileName);
    }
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
