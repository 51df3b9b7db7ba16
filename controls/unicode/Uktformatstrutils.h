// Understanding of format strings: explicit argument indexes, pre-formatting of floating
// specifiers for the wide formatter, and the check that two format strings (a text and its
// translation) take the same arguments in the same types.
#pragma once

#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktsysutils.h"

VD_DECLARE_EXCEPTION(EFormatSpecError, EUktGeneralError);

// Argument classes of the specifier types: d u x integer, e f g m n floating, p pointer, s string.
enum TUktFormatArgClass { facInteger = 0, facFloating = 1, facPointer = 2, facString = 3 };

class TFormatStrParser : public TObject {
public:
    explicit TFormatStrParser(const WideString& format);

    // At a "%": parses it, appending what it consumed (with an inserted index) to the parsed text.
    // False when the "%" starts no specifier ("%%", "% ", a "%" at the end).
    bool ParseFormatSpecifier();
    // Copies the text up to the next "%" into the parsed text; false at the end of the format.
    bool CopyToNextSpecifier();
    void ClearParsedText() { FParsedString.Clear(); }
    // The parsed text whole: a zero unit in the format is text like any other.
    WideString ParsedText() const { return FParsedString.Written(); }
    WideString Rest() const { return FFormat.substr(FPosition); }

    int ExplicitCount() const { return FExplicitCount; }
    int ImplicitCount() const { return FImplicitCount; }
    int LastIndex() const { return FLastIndex; }

private:
    bool AtEnd() const { return FPosition >= FFormat.size(); }
    WideChar Current() const { return FFormat[FPosition]; }
    void Consume();
    void ConsumeDigits();
    [[noreturn]] void RaiseInvalid();

    WideString FFormat;
    size_t FPosition = 0;
    TBufferedWideString FParsedString;
    int FExplicitCount = 0;
    int FImplicitCount = 0;
    int FLastIndex = -1;
};

// The argument class of a specifier's type character; EUktInternalError for another character.
TUktFormatArgClass FormatSpecToArgClass(WideChar typeChar);

WideString GetCanonicalFormatStr(const WideString& formatStr);
WideString ReplaceFloatingArgumentsInFormatString(const WideString& formatStr, TVarRecs args);
// Raises EFormatSpecError when the two strings do not take the same arguments.
void CompareFormatStrings(const WideString& formatStr1, const WideString& formatStr2);
bool FormatStringsAreCompatible(const WideString& formatStr1, const WideString& formatStr2);
