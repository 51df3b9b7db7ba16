// Collation keys: a text compared many times over (as a sort compares it) has its key worked out once,
// and two keys compare byte by byte in the order the locale collation gives their texts.
#pragma once

#include "framework/core/Types.h"

#include <memory>

class TCollationKeys {
public:
    // Keys under the process-wide collation as it is when made: exact, or ignoring case.
    explicit TCollationKeys(bool ignoreCase);

    // Appends the key of an ANSI text to keys. Two keys compare (as unsigned bytes, a proper prefix
    // first) as AnsiCompareStr compares their texts, or AnsiCompareText when ignoring case.
    void Append(const AnsiString& text, AnsiString& keys);

private:
    std::shared_ptr<const void> FCollators;  // keeps the collator open while keys are made
    const void* FCollator = nullptr;
    WideString FWide;  // room reused from text to text
};
