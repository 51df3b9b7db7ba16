// Whole-file reads and writes of the exchange formats, with the grid's own failure messages.
#pragma once

#include "framework/core/Classes.h"
#include "framework/core/SysUtils.h"

#include <memory>
#include <new>
#include <string_view>

// The file's bytes; ZOriDidiDeriv openFailure + file name when it cannot be read or is 2 GB or longer.
AnsiString ReadExchangeFile(const AnsiString& fileName, const AnsiString& openFailure);
// The same bytes for a reader that only looks at them: read into memory nothing writes first.
class TExchangeBytes {
public:
    std::string_view View() const { return {FData.get(), FSize}; }

private:
    friend TExchangeBytes ReadExchangeBytes(const AnsiString& fileName, const AnsiString& openFailure);
    std::unique_ptr<char[]> FData;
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
// Replaces the file whole with the bytes (or with its old bytes followed by them), through the framework's
// atomic writer: a save cut short leaves the old file. ZOriDidiDeriv createFailure + file name on failure.
void WriteExchangeFile(const AnsiString& fileName, const AnsiString& bytes, bool append,
                       const AnsiString& createFailure);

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
