// Values of the data layer and the ISO-8601 text form that date-times are stored in.

#include "framework/data/DbValue.h"

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <charconv>
#include <cmath>

namespace {

// Formats with 15 significant digits, so binary noise drops out (0.1 + 0.2 gives "0.3") but two
// doubles that differ only beyond the 15th digit give the same text. The general form turns to an
// exponent when the number gets long: 1e15 becomes "1e+15". The point is '.' in any locale.
AnsiString FloatText(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return AnsiString(buffer, result.ptr);
}

// Cuts spaces and control characters at both ends; blank text becomes empty.
AnsiString Trimmed(const AnsiString& s)
{
    size_t first = 0;
    size_t last = s.size();
    // Without the cast, bytes of 0x80 and up would be negative where char is signed, and UTF-8
    // characters at the ends would be cut off as blanks.
    while (first < last && static_cast<unsigned char>(s[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ')
        --last;
    return s.substr(first, last - first);
}

} // namespace

TDbValue::TDbValue(float value) : FKind(TDbValueKind::Float), FFloat(value)
{
    // Infinities and NaN keep the plainly widened value from the initializer; a finite value goes
    // through its shortest text and back.
    if (std::isfinite(value)) {
        char buffer[32];
        auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        double widened = 0;
        if (written.ec == std::errc() && std::from_chars(buffer, written.ptr, widened).ec == std::errc())
            FFloat = widened;
    }
}

TDbValue::TDbValue(const AnsiString& value) : FKind(TDbValueKind::Text)
{
    // Under a UTF-8 ANSI page the bytes are kept as they are, also those that are not a character.
    FText = GetACP() == 65001 ? value : WideToUtf8(AnsiToWide(value));
}

TDbValue TDbValue::Wide(const WideString& value)
{
    return Utf8(WideToUtf8(value));
}

TDbValue TDbValue::Utf8(AnsiString value)
{
    TDbValue result;
    result.FKind = TDbValueKind::Text;
    result.FText = std::move(value);
    return result;
}

// The day number shares FFloat with the Float kind; only FKind tells the two apart.
TDbValue TDbValue::DateTime(TDateTime value)
{
    TDbValue result;
    result.FKind = TDbValueKind::DateTime;
    result.FFloat = value;
    return result;
}

Int64 TDbValue::AsInteger() const
{
    switch (FKind) {
    case TDbValueKind::Null:
        return 0;
    case TDbValueKind::Integer:
    case TDbValueKind::Boolean:
        return FInteger;
    case TDbValueKind::Float:
    case TDbValueKind::DateTime:
        // The bound lies just below 2^63 (about 9.223e18), so llround cannot overflow. NaN needs
        // the isfinite test, since it would pass the comparison.
        if (!std::isfinite(FFloat) || std::fabs(FFloat) >= 9.2e18)
            throw EConvertError("'" + FloatText(FFloat) + "' is not a valid integer value");
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<Int64>(std::llround(FFloat));
    case TDbValueKind::Text: {
        const AnsiString text = Trimmed(FText);
        Int64 value = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character it cannot use, so the end pointer must be
        // checked too: "12abc" is refused, and so is "2.5", although a Float 2.5 converts. A
        // number beyond 64 bits fails through ec.
        if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
            throw EConvertError("'" + AsString() + "' is not a valid integer value");
        return value;
    }
    }
    return 0;
}

double TDbValue::AsFloat() const
{
    switch (FKind) {
    case TDbValueKind::Null:
        return 0.0;
    case TDbValueKind::Integer:
    case TDbValueKind::Boolean:
        return static_cast<double>(FInteger);
    case TDbValueKind::Float:
    case TDbValueKind::DateTime:
        return FFloat;
    case TDbValueKind::Text: {
        const AnsiString text = Trimmed(FText);
        double value = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole trimmed text must be one number with '.' as its decimal point: "1e3" is read,
        // "1,5" is refused.
        if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
            throw EConvertError("'" + AsString() + "' is not a valid floating point value");
        return value;
    }
    }
    return 0.0;
}

bool TDbValue::AsBoolean() const
{
    switch (FKind) {
    case TDbValueKind::Null:
        return false;
    case TDbValueKind::Integer:
    case TDbValueKind::Boolean:
        return FInteger != 0;
    case TDbValueKind::Float:
    case TDbValueKind::DateTime:
        return FFloat != 0.0;
    case TDbValueKind::Text: {
        const AnsiString text = Trimmed(FText);
        // Text is stricter than numbers: "2" and empty text raise, while an Integer 2 is true.
        if (SameText(text, "True") || text == "1")
            return true;
        if (SameText(text, "False") || text == "0")
            return false;
        throw EConvertError("'" + AsString() + "' is not a valid boolean value");
    }
    }
    return false;
}

AnsiString TDbValue::AsString() const
{
    switch (FKind) {
    case TDbValueKind::Null:
        return AnsiString();
    case TDbValueKind::Integer:
        return std::to_string(FInteger);
    case TDbValueKind::Boolean:
        return FInteger != 0 ? "True" : "False";
    case TDbValueKind::Float:
        return FloatText(FFloat);
    case TDbValueKind::DateTime:
        return DateTimeToIsoText(FFloat);
    case TDbValueKind::Text:
        return GetACP() == 65001 ? FText : WideToAnsi(Utf8ToWide(FText));
    }
    return AnsiString();
}

WideString TDbValue::AsWideString() const
{
    // Text goes straight from UTF-8 to UTF-16; a detour through AsString could lose characters to
    // the ANSI page.
    return FKind == TDbValueKind::Text ? Utf8ToWide(FText) : AnsiToWide(AsString());
}

AnsiString TDbValue::AsUtf8() const
{
    return FKind == TDbValueKind::Text ? FText : AsString();
}

TDateTime TDbValue::AsDateTime() const
{
    switch (FKind) {
    case TDbValueKind::Null:
        // The same result as midnight on 1899-12-30, so callers that must tell them apart test
        // IsNull first.
        return 0.0;
    case TDbValueKind::Text: {
        TDateTime value = 0;
        if (!TryIsoTextToDateTime(Trimmed(FText), value))
            throw EConvertError("'" + AsString() + "' is not a valid date and time");
        return value;
    }
    case TDbValueKind::Boolean:
        throw EConvertError("A boolean value is not a valid date and time");
    default:
        // Integer, Float and DateTime all end here as a day count: 1.5 is noon on 1899-12-31.
        return AsFloat();
    }
}

bool operator==(const TDbValue& a, const TDbValue& b)
{
    // No conversion takes place between kinds: Integer 1 equals neither Float 1.0 nor Boolean
    // true.
    if (a.FKind != b.FKind)
        return false;
    switch (a.FKind) {
    case TDbValueKind::Null:
        // Two nulls are equal here, unlike in SQL.
        return true;
    case TDbValueKind::Integer:
    case TDbValueKind::Boolean:
        return a.FInteger == b.FInteger;
    case TDbValueKind::Float:
    case TDbValueKind::DateTime:
        return a.FFloat == b.FFloat;
    case TDbValueKind::Text:
        return a.FText == b.FText;
    }
    return false;
}
