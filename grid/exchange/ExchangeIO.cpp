#include "grid/exchange/ExchangeIO.h"

#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"

#include <cmath>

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
    }
}

void WriteExchangeFile(const AnsiString& fileName, const AnsiString& bytes, bool append,
                       const AnsiString& createFailure)
{
    try {
        const bool exists = append && FileExists(fileName);
        TFileStream file(fileName, exists ? fmOpenWrite : fmCreate);
        if (exists)
            file.Seek(0, soEnd);
        if (!bytes.empty())
            file.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    } catch (const Exception&) {
        throw ZOriDidiDeriv(createFailure + fileName);
    }
}

int TProgressTracker::RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }
