// Format-string parsing and comparison of the kit.
#include "controls/unicode/Uktformatstrutils.h"

#include "controls/unicode/Uktsystem.h"
#include "framework/core/TextCodec.h"

#include <algorithm>
#include <cstdint>

namespace {

bool IsDigit(WideChar c) { return c >= u'0' && c <= u'9'; }

AnsiString Narrow(const WideString& s) { return WideToUtf8(s); }

std::vector<WideString> SpecifierList(const WideString& formatStr)
{
    std::vector<WideString> list;
    TFormatStrParser parser(formatStr);
    while (parser.CopyToNextSpecifier()) {
        parser.ClearParsedText();
        if (parser.ParseFormatSpecifier())
            list.push_back(parser.ParsedText());
    }
    return list;
}

int SpecifierIndex(const WideString& specifier)
{
    const size_t colon = specifier.find(u':');
    if (colon == WideString::npos)
        return -1;
    return StrToIntDef(Narrow(specifier.substr(1, colon - 1)), -1);
}

// One entry per argument index: the first specifier text that used it and its class.
struct TArgumentTable {
    std::vector<WideString> Texts;
    std::vector<TUktFormatArgClass> Classes;
};

TArgumentTable BuildArgumentTable(const WideString& formatStr)
{
    const std::vector<WideString> specs = SpecifierList(formatStr);
    int running = -1;
    int highest = -1;
    for (const WideString& specifier : specs) {
        const int own = SpecifierIndex(specifier);
        running = own >= 0 ? own : running + 1;
        highest = std::max(highest, running);
    }
    TArgumentTable table;
    table.Texts.resize(static_cast<size_t>(highest + 1));
    table.Classes.resize(static_cast<size_t>(highest + 1), facInteger);
    running = -1;
    for (const WideString& specifier : specs) {
        const int own = SpecifierIndex(specifier);
        running = own >= 0 ? own : running + 1;
        const TUktFormatArgClass argClass = FormatSpecToArgClass(specifier.back());
        const auto i = static_cast<size_t>(running);
        if (!table.Texts[i].empty()) {
            if (table.Classes[i] != argClass)
                throw EFormatSpecError(Format("Argument types for index %d do not match. (%s <> %s)",
                                              {running, Narrow(table.Texts[i]), Narrow(specifier)}));
        } else {
            table.Texts[i] = specifier;
            table.Classes[i] = argClass;
        }
    }
    return table;
}

} // namespace

TFormatStrParser::TFormatStrParser(const WideString& format) : FFormat(format) {}

void TFormatStrParser::Consume()
{
    FParsedString.AddChar(FFormat[FPosition]);
    ++FPosition;
}

void TFormatStrParser::RaiseInvalid()
{
    throw EFormatSpecError("Invalid Format Specifier: " + Narrow(ParsedText() + Rest()));
}

void TFormatStrParser::ConsumeDigits()
{
    int digits = 0;
    while (!AtEnd() && IsDigit(Current())) {
        Consume();
        if (++digits >= 7)
            RaiseInvalid();
    }
}

bool TFormatStrParser::CopyToNextSpecifier()
{
    while (!AtEnd() && Current() != u'%')
        Consume();
    return !AtEnd();
}

bool TFormatStrParser::ParseFormatSpecifier()
{
    Consume(); // "%"
    if (AtEnd())
        return false;
    if (Current() == u' ' || Current() == u'%') {
        Consume();
        return false;
    }
    // Index lookahead: 1 to 6 digits right before a ":".
    size_t look = FPosition;
    while (look < FFormat.size() && IsDigit(FFormat[look]))
        ++look;
    const size_t digitCount = look - FPosition;
    if (digitCount >= 1 && digitCount <= 6 && look < FFormat.size() && FFormat[look] == u':') {
        ++FExplicitCount;
        FLastIndex = std::max(FLastIndex, StrToInt(Narrow(FFormat.substr(FPosition, digitCount))));
    } else {
        ++FImplicitCount;
        ++FLastIndex;
        FParsedString.AddString(Utf8ToWide(IntToStr(FLastIndex)) + u":");
    }
    // A "*" or digits here without a ":" after them are the width: the formatter then expects the
    // precision or the type next, never a sign or a second width, and the canonical form (which reads the
    // inserted index first) would refuse them, so they are no specifier here either. An index is digits:
    // a ":" after nothing is the formatter's type character, which it refuses, and an index taken from
    // the arguments ("*:") can neither be checked against a translation nor written out in canonical form.
    bool widthTaken = false;
    if (!AtEnd() && Current() == u'*') {
        ++FImplicitCount;
        ++FLastIndex;
        Consume();
        if (!AtEnd() && Current() == u':')
            RaiseInvalid();
        widthTaken = true;
    } else {
        const size_t start = FPosition;
        ConsumeDigits();
        if (FPosition > start && !AtEnd() && Current() == u':')
            Consume();
        else
            widthTaken = FPosition > start;
    }
    if (!widthTaken) {
        if (!AtEnd() && Current() == u'-')
            Consume();
        if (!AtEnd() && Current() == u'*') {
            ++FImplicitCount;
            ++FLastIndex;
            Consume();
        } else {
            ConsumeDigits();
        }
    }
    if (!AtEnd() && Current() == u'.') {
        Consume();
        // The formatter takes a "*" precision from the arguments as it takes a "*" width, so the
        // specifiers after it must number their arguments past it.
        if (!AtEnd() && Current() == u'*') {
            ++FImplicitCount;
            ++FLastIndex;
            Consume();
        } else
            ConsumeDigits();
    }
    if (AtEnd())
        RaiseInvalid();
    const WideChar type = Current();
    static const WideString types = u"defgmnpsuxDEFGMNPSUX";
    if (types.find(type) == WideString::npos)
        RaiseInvalid();
    Consume();
    return true;
}

TUktFormatArgClass FormatSpecToArgClass(WideChar typeChar)
{
    switch (typeChar) {
    case u'd': case u'D': case u'u': case u'U': case u'x': case u'X': return facInteger;
    case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'm': case u'M': case u'n': case u'N':
        return facFloating;
    case u'p': case u'P': return facPointer;
    case u's': case u'S': return facString;
    default:
        throw EUktInternalError("Internal Error: Unexpected format type (" + Narrow(WideString(1, typeChar)) + ")");
    }
}

WideString GetCanonicalFormatStr(const WideString& formatStr)
{
    TFormatStrParser parser(formatStr);
    while (parser.CopyToNextSpecifier())
        parser.ParseFormatSpecifier();
    if ((parser.ExplicitCount() == 0 && parser.ImplicitCount() == 1) ||
        (parser.ExplicitCount() > 0 && parser.ImplicitCount() == 0))
        return formatStr;
    return parser.ParsedText() + parser.Rest();
}

WideString ReplaceFloatingArgumentsInFormatString(const WideString& formatStr, TVarRecs args)
{
    TBufferedWideString result;
    TFormatStrParser parser(formatStr);
    for (;;) {
        parser.ClearParsedText();
        const bool more = parser.CopyToNextSpecifier();
        result.AddString(parser.ParsedText());
        if (!more)
            break;
        parser.ClearParsedText();
        const bool isSpecifier = parser.ParseFormatSpecifier();
        const WideString specifier = parser.ParsedText();
        // The framework formats a float as 8-bit text of the ANSI code page (its separators and
        // currency string are such text), so it comes back through the kit's ANSI conversion.
        if (isSpecifier && FormatSpecToArgClass(specifier.back()) == facFloating)
            result.AddString(UktAnsiToWide(Format(Narrow(specifier), args)));
        else
            result.AddString(specifier);
    }
    return result.Written() + parser.Rest();
}

void CompareFormatStrings(const WideString& formatStr1, const WideString& formatStr2)
{
    const TArgumentTable table1 = BuildArgumentTable(formatStr1);
    const TArgumentTable table2 = BuildArgumentTable(formatStr2);
    if (table1.Texts.size() != table2.Texts.size())
        throw EFormatSpecError("Number of format specifiers do not match.\r\n\r\n> " + Narrow(formatStr1) + "\r\n> " +
                               Narrow(formatStr2));
    for (size_t i = 0; i < table1.Texts.size(); ++i)
        if (table1.Classes[i] != table2.Classes[i])
            throw EFormatSpecError(Format("Argument types for index %d do not match. (%s <> %s)",
                                          {static_cast<int>(i), Narrow(table1.Texts[i]), Narrow(table2.Texts[i])}));
}

bool FormatStringsAreCompatible(const WideString& formatStr1, const WideString& formatStr2)
{
    const TArgumentTable table1 = BuildArgumentTable(formatStr1);
    const TArgumentTable table2 = BuildArgumentTable(formatStr2);
    return table1.Classes == table2.Classes;
}
