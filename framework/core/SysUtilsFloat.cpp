// Floating-point text: general, fixed, number, currency and exponent forms, FormatFloat patterns and
// the strict text-to-float parser. Digits come from std::to_chars/from_chars (exact and independent of
// the C locale); the decimal rounding on top of them is half away from zero.
#include "framework/core/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Doubles become text, and text becomes doubles. On the way out, FloatToDecimal reduces a value to
// a TDecimal of at most 15 rounded digits, and the layout helpers place the sign, separators,
// currency text and exponent around those digits. FloatToStrF chooses a layout by format code,
// while FormatFloat splits a pattern into sections, measures the one that applies and then walks
// its text to fill the placeholders. On the way in, TryStrToFloat checks the text and rewrites it
// into the form from_chars accepts; StrToFloat, StrToFloatDef and Val build on it. The overloads
// without a settings argument read the one shared record behind GetFormatSettings.
constexpr int MaxPrecision = 15;  // significant decimal digits a double carries

// A value as decimal digits: 0.d1d2d3... x 10^Exponent, no trailing zeros; zero has no digits.
struct TDecimal {
    bool Negative = false;
    bool NaN = false;
    bool Infinite = false;
    // The point stands before the first digit, so 12.5 is Digits "125" with Exponent 2, and 0.05
    // is "5" with Exponent -1.
    int Exponent = 0;
    std::string Digits;

    // NaN and infinity have no digits either, so this is also true for them; the layout code tests
    // those flags before it asks for zero.
    bool IsZero() const { return Digits.empty(); }
};

// Restores the form the layout code counts on. FormatGeneral works out its decimals from the digit
// count, so a leftover zero would show up as an extra decimal.
void StripTrailingZeros(TDecimal& d)
{
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty()) {
        d.Exponent = 0;
        d.Negative = false;  // a value that rounds to zero has no sign
    }
}

// Keeps `keep` significant digits, rounding half away from zero.
void RoundDigits(TDecimal& d, int keep)
{
    // Nothing to cut. This also returns early for a value without digits when keep is zero or
    // more, so the index below stays in range.
    if (keep >= static_cast<int>(d.Digits.size()))
        return;
    // The last kept place lies at least one position left of the first digit, so the value is
    // under half a unit and becomes zero: 0.006 at one decimal has Exponent -2 and keep -1.
    if (keep < 0) {
        d.Digits.clear();
        StripTrailingZeros(d);
        return;
    }
    // With keep 0 the first digit alone decides: 0.6 at no decimals is "6" with Exponent 0, rounds
    // up, and the carry below turns it into "1" with Exponent 1.
    const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        // The carry runs left through the nines.
        while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') {
            d.Digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.Digits[static_cast<size_t>(i)];
        } else {
            // The carry ran past the first digit, so the number gains a place: 9.996 at two
            // decimals keeps "999", becomes "1000" with Exponent 2, and is stripped to "1", which
            // is 10.
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        }
    }
    StripTrailingZeros(d);
}

// Collects the mantissa digits without the point and reads the exponent after the 'e'. "2.34e+01"
// gives Digits "234" and Exponent 2.
TDecimal DecimalFromScientific(const char* first, const char* last, bool negative)
{
    // "d.ddde+XX" as written by to_chars.
    TDecimal d;
    d.Negative = negative;
    const char* p = first;
    while (p < last && *p != 'e') {
        if (*p >= '0' && *p <= '9')
            d.Digits.push_back(*p);
        ++p;
    }
    int exponent = 0;
    // from_chars rejects a leading '+', so that sign is stepped over; a '-' is left for it to
    // read.
    if (p < last)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), last, exponent);
    // Scientific form has one digit before the point and TDecimal has none, hence the shift by
    // one.
    d.Exponent = exponent + 1;
    // to_chars never writes leading zeros for a non-zero value.
    StripTrailingZeros(d);
    return d;
}

// The value with at most `precision` significant digits and at most `decimals` digits after the point.
TDecimal FloatToDecimal(double value, int precision, int decimals)
{
    TDecimal d;
    if (std::isnan(value)) {
        d.NaN = true;
        return d;
    }
    // The sign is stored apart and the digits are taken from the absolute value, so rounding works
    // on the magnitude and is symmetric for negative numbers.
    d.Negative = std::signbit(value);
    if (std::isinf(value)) {
        d.Infinite = true;
        return d;
    }
    if (value == 0) {
        // Negative zero is shown without a sign.
        d.Negative = false;
        return d;
    }
    char buffer[64];
    // One digit stands before the point, so asking for 14 after it yields 15 significant digits.
    // This first rounding hides binary noise: 1.005 is stored slightly below that value, comes out
    // as "1005" after stripping, and then rounds to 1.01 at two decimals.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value),
                                      std::chars_format::scientific, MaxPrecision - 1);
    d = DecimalFromScientific(buffer, result.ptr, d.Negative);
    precision = std::clamp(precision, 1, MaxPrecision);
    // Exponent counts the digits before the point, so adding the decimals gives the number of
    // digits to keep. For 1234.567 at two decimals that is 4 + 2 = 6; the smaller of this and the
    // precision wins. Callers pass 9999 decimals to leave the precision as the only limit.
    const Int64 byDecimals = static_cast<Int64>(d.Exponent) + decimals;
    RoundDigits(d, static_cast<int>(std::min<Int64>(precision, byDecimals)));
    return d;
}

AnsiString SpecialText(const TDecimal& d)
{
    if (d.NaN)
        return "NAN";
    return d.Negative ? "-INF" : "INF";
}

// Pads with zeros between the sign and the digits: exponent 5 with two digits and a forced sign is
// "+05". The negation is done in Int64 so that the lowest int does not overflow.
AnsiString ExponentText(int exponent, int minDigits, bool alwaysSign)
{
    AnsiString digits = IntToStr(exponent < 0 ? -static_cast<Int64>(exponent) : exponent);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    if (exponent < 0)
        return "-" + digits;
    return alwaysSign ? "+" + digits : digits;
}

// The integer digits of a decimal ("0" for none), with thousands separators when asked.
AnsiString IntegerPart(const TDecimal& d, char thousandSeparator)
{
    AnsiString digits;
    // Places beyond the stored digits are the stripped zeros: "12" with Exponent 4 gives "1200".
    // An Exponent of zero or less gives no digits here and falls to the "0" below.
    for (int i = 0; i < d.Exponent; ++i)
        digits.push_back(i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(i)] : '0');
    if (digits.empty())
        digits = "0";
    if (!thousandSeparator)
        return digits;
    AnsiString grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        grouped.push_back(digits[i]);
        // A separator follows a digit when a multiple of three digits is still to come, so
        // "1234567" is split after the 1 and the 4. The test for more than zero keeps one from
        // trailing the last digit.
        const size_t remaining = digits.size() - 1 - i;
        if (remaining > 0 && remaining % 3 == 0)
            grouped.push_back(thousandSeparator);
    }
    return grouped;
}

// Returns exactly `count` digits, starting at the point. A negative index is a zero between the
// point and the first digit: 0.05 has Exponent -1, so two places give "05".
AnsiString FractionPart(const TDecimal& d, int count)
{
    AnsiString digits;
    for (int i = 0; i < count; ++i) {
        const int index = d.Exponent + i;
        digits.push_back(index >= 0 && index < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(index)]
                                                                                 : '0');
    }
    return digits;
}

// Writes plain digits where the size allows and an exponent otherwise, without padding zeros in
// the fraction. The digits must already be rounded, because the precision here only decides when
// to switch form.
AnsiString FormatGeneral(const TDecimal& d, int precision, int expDigits, const TFormatSettings& settings)
{
    if (d.NaN || d.Infinite)
        return SpecialText(d);
    if (d.IsZero())
        return "0";
    AnsiString result = d.Negative ? "-" : "";
    const int count = static_cast<int>(d.Digits.size());
    // Exponent -3 is the last one written plainly: 0.0001 stays as it is and 0.00001 becomes
    // "1E-5". At precision 15, 1E14 is written out in full and 1E15 is not.
    if (d.Exponent > precision || d.Exponent < -3) {
        result.push_back(d.Digits[0]);
        if (count > 1) {
            result.push_back(settings.DecimalSeparator);
            result.append(d.Digits, 1, AnsiString::npos);
        }
        result.push_back('E');
        result += ExponentText(d.Exponent - 1, std::clamp(expDigits, 0, 4), false);
        return result;
    }
    result += IntegerPart(d, 0);
    // The stored digits right of the point plus the zeros before them: 12.5 gives 3 - 2 = 1, and
    // 0.05 gives 1 + 1 = 2. The result is negative for 1200, which then shows no point.
    const int decimals = count - std::max(d.Exponent, 0) + (d.Exponent < 0 ? -d.Exponent : 0);
    if (decimals > 0) {
        result.push_back(settings.DecimalSeparator);
        result += FractionPart(d, decimals);
    }
    return result;
}

// Always shows `precision` mantissa digits, so 1234.5 at precision 3 with two exponent digits is
// "1.23E+03". The precision must be at least 1 because the first digit is read unconditionally;
// FloatToStrF clamps it.
AnsiString FormatExponent(const TDecimal& d, int precision, int expDigits, const TFormatSettings& settings)
{
    if (d.NaN || d.Infinite)
        return SpecialText(d);
    AnsiString result = d.Negative ? "-" : "";
    AnsiString digits = d.Digits;
    // Pads with zeros. Callers round to no more digits than this, so nothing is cut off here, and
    // a zero value becomes all zeros.
    digits.resize(static_cast<size_t>(precision), '0');
    result.push_back(digits[0]);
    if (precision > 1) {
        result.push_back(settings.DecimalSeparator);
        result.append(digits, 1, AnsiString::npos);
    }
    result.push_back('E');
    result += ExponentText(d.IsZero() ? 0 : d.Exponent - 1, std::clamp(expDigits, 0, 4), true);
    return result;
}

// Returns the magnitude only. The caller adds the minus sign, since for currency its place depends
// on NegCurrFormat.
AnsiString FormatFixed(const TDecimal& d, int digits, char thousandSeparator, const TFormatSettings& settings)
{
    AnsiString result = IntegerPart(d, thousandSeparator);
    if (digits > 0) {
        result.push_back(settings.DecimalSeparator);
        result += FractionPart(d, digits);
    }
    return result;
}

// Expects a number without a sign and adds the sign or parentheses itself. Codes not listed use
// the default branch, which is also the layout for positive code 0 and negative code 1.
AnsiString PlaceCurrency(const AnsiString& number, bool negative, const TFormatSettings& settings)
{
    const AnsiString& c = settings.CurrencyString;
    if (!negative) {
        switch (settings.CurrencyFormat) {
        case 1: return number + c;
        case 2: return c + " " + number;
        case 3: return number + " " + c;
        default: return c + number;
        }
    }
    switch (settings.NegCurrFormat) {
    case 0: return "(" + c + number + ")";
    case 2: return c + "-" + number;
    case 3: return c + number + "-";
    case 4: return "(" + number + c + ")";
    case 5: return "-" + number + c;
    case 6: return number + "-" + c;
    case 7: return number + c + "-";
    case 8: return "-" + number + " " + c;
    case 9: return "-" + c + " " + number;
    case 10: return number + " " + c + "-";
    case 11: return c + " " + number + "-";
    case 12: return c + " -" + number;
    case 13: return number + "- " + c;
    case 14: return "(" + c + " " + number + ")";
    case 15: return "(" + number + " " + c + ")";
    default: return "-" + c + number;
    }
}

}  // namespace

TFormatSettings DefaultFormatSettings()
{
    return TFormatSettings();
}

TFormatSettings& GetFormatSettings()
{
    // Created on the first call and shared from then on. Writing through the returned reference
    // changes the result of later conversions that are not given their own settings.
    static TFormatSettings settings;
    return settings;
}

AnsiString FloatToStr(double value)
{
    return FloatToStr(value, GetFormatSettings());
}

AnsiString FloatToStr(double value, const TFormatSettings& settings)
{
    return FloatToStrF(value, ffGeneral, MaxPrecision, 0, settings);
}

AnsiString SingleToStr(float value)
{
    return SingleToStr(value, GetFormatSettings());
}

AnsiString SingleToStr(float value, const TFormatSettings& settings)
{
    if (std::isnan(value) || std::isinf(value) || value == 0)
        return FloatToStr(static_cast<double>(value), settings);
    // The shortest digits that read back as the same single, so 23.4f is "23.4", not the digits
    // of the widened double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value), std::chars_format::scientific);
    const TDecimal d = DecimalFromScientific(buffer, result.ptr, std::signbit(value));
    // The precision only sets the point where the exponent form starts; no digits are dropped,
    // since a single never needs as many as 15.
    return FormatGeneral(d, MaxPrecision, 0, settings);
}

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, GetFormatSettings());
}

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    // The precision lays the text out (up to 18 digits, as callers write it); the digits beyond the
    // 15 a double carries are zeros.
    const int layout = std::clamp(precision, 1, 18);
    // Rounding uses at most 15 digits while the layout may be wider, so the helpers fill the
    // remaining places with zeros.
    const int significant = std::min(layout, MaxPrecision);
    // For the fixed, number and currency formats this is the count of decimals; for general and
    // exponent it is the minimum count of exponent digits, limited further to 4.
    digits = std::clamp(digits, 0, 18);
    switch (format) {
    case ffExponent:
        return FormatExponent(FloatToDecimal(value, significant, 9999), layout, std::min(digits, 4), settings);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        const TDecimal d = FloatToDecimal(value, significant, digits);
        // Must come before the layout below: these values have no digits and Exponent 0, and would
        // print as an ordinary zero.
        if (d.NaN || d.Infinite)
            return SpecialText(d);
        // More integer digits than the precision allows: the general form.
        if (d.Exponent > layout)
            return FormatGeneral(d, layout, 0, settings);
        const char thousands = format == ffFixed ? '\0' : settings.ThousandSeparator;
        const AnsiString number = FormatFixed(d, digits, thousands, settings);
        // Negative is read after rounding, so -0.001 at two decimals takes the positive layout.
        if (format == ffCurrency)
            return PlaceCurrency(number, d.Negative, settings);
        return d.Negative ? "-" + number : number;
    }
    case ffGeneral:
    default:
        return FormatGeneral(FloatToDecimal(value, significant, 9999), layout, std::min(digits, 4), settings);
    }
}

// ---------------------------------------------------------------------------------------------
// FormatFloat

namespace {

// One pattern section with the counts ApplySection needs before it can place a digit. For
// "#,##0.0#" there are 4 integer places with at least 1 digit shown, and 2 decimal places of which
// 1 is always shown.
struct TFloatSection {
    AnsiString Text;
    int IntPlaceholders = 0;
    int MinIntDigits = 0;
    int FracZeros = 0;
    int FracPlaceholders = 0;
    bool Thousands = false;
    bool Scientific = false;
};

// Splits on ';' outside quotes.
std::vector<AnsiString> SplitSections(const AnsiString& format)
{
    // Starts with one section, so the result is never empty and sections[0] can be used without a
    // check. Empty sections are kept, because their position gives them their meaning.
    std::vector<AnsiString> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        // The quotes stay in the text, since the later passes need them to tell literals from
        // placeholders.
        sections.back().push_back(c);
    }
    return sections;
}

TFloatSection AnalyseSection(const AnsiString& text)
{
    TFloatSection s;
    s.Text = text;
    bool afterPoint = false;
    int firstZero = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            const size_t end = text.find(c, i + 1);
            // Jumps to the closing quote so that a 0 or # inside a literal is not counted. An
            // unclosed quote takes the rest of the section.
            i = end == AnsiString::npos ? text.size() : end;
        } else if ((c == 'E' || c == 'e') && i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) {
            s.Scientific = true;
            // The zeros after the exponent mark set the width of the exponent and must not be
            // counted as decimal places.
            break;
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            if (!afterPoint)
                s.Thousands = true;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++s.FracPlaceholders;
                if (c == '0')
                    s.FracZeros = s.FracPlaceholders;
            } else {
                if (c == '0' && firstZero < 0)
                    firstZero = s.IntPlaceholders;
                ++s.IntPlaceholders;
            }
        }
    }
    // Each place from the first 0 up to the point is mandatory, even a # among them: "#0#" needs 3
    // - 1 = 2 digits.
    s.MinIntDigits = firstZero < 0 ? 0 : s.IntPlaceholders - firstZero;
    return s;
}

// Rounds the magnitude to what the section can show, then copies the section text with digits in
// its placeholders. It sets roundedToZero so that FormatFloat can start again with another
// section.
AnsiString ApplySection(const TFloatSection& section, double magnitude, bool negative, const TFormatSettings& settings,
                        bool& roundedToZero)
{
    AnsiString intDigits;
    AnsiString fraction;
    int exponentValue = 0;
    if (section.Scientific) {
        // The mantissa has as many integer digits as the pattern has places before the point.
        const int intSlots = section.IntPlaceholders;
        const int significant = std::max(intSlots + section.FracPlaceholders, 1);
        TDecimal d = FloatToDecimal(magnitude, significant, 9999);
        roundedToZero = d.IsZero();
        // Moves the point behind the integer places. With "##0.0E+0", 12345 rounds to "1235" with
        // Exponent 5, so the exponent is 5 - 3 = 2 and the text is "123.5E+2".
        if (!d.IsZero())
            exponentValue = d.Exponent - intSlots;
        for (int i = 0; i < intSlots; ++i)
            intDigits.push_back(i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(i)] : '0');
        for (int i = intSlots; i < intSlots + section.FracPlaceholders; ++i)
            fraction.push_back(i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(i)] : '0');
    } else {
        TDecimal d = FloatToDecimal(magnitude, MaxPrecision, section.FracPlaceholders);
        roundedToZero = d.IsZero();
        // Below 1 the integer part is left empty, so "#.##" shows 0.5 as ".5"; a 0 before the
        // point brings the zero back through MinIntDigits.
        if (d.Exponent > 0)
            intDigits = IntegerPart(d, 0);
        fraction = FractionPart(d, section.FracPlaceholders);
    }
    // Optional places lose their trailing zeros, mandatory ones do not: 2.5 under "0.0##" goes
    // from "500" to "5".
    while (static_cast<int>(fraction.size()) > section.FracZeros && fraction.back() == '0')
        fraction.pop_back();
    if (static_cast<int>(intDigits.size()) < section.MinIntDigits)
        intDigits.insert(0, static_cast<size_t>(section.MinIntDigits) - intDigits.size(), '0');

    const AnsiString& text = section.Text;
    const int length = static_cast<int>(intDigits.size());
    const int slots = section.IntPlaceholders;
    AnsiString out = negative ? "-" : "";
    // Grouping counts from the right end of all integer digits, so separators fall correctly even
    // when one placeholder emits several digits.
    auto emitIntDigit = [&](int k) {
        out.push_back(intDigits[static_cast<size_t>(k)]);
        const int remaining = length - 1 - k;
        if (section.Thousands && remaining > 0 && remaining % 3 == 0)
            out.push_back(settings.ThousandSeparator);
    };
    int intIndex = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    // Without integer places there is nothing to trigger the integer digits, so they are written
    // at the point, at the exponent or at the end: ".00" shows 12.5 as "12.50".
    bool intEmitted = slots > 0;
    bool exponentDone = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (exponentDone && (c == '0' || c == '#')) {
            // The section's placeholders end at the exponent; later ones have no digits to show.
            continue;
        }
        if (c == '\'' || c == '"') {
            const size_t end = text.find(c, i + 1);
            const size_t stop = end == AnsiString::npos ? text.size() : end;
            out.append(text, i + 1, stop - i - 1);
            i = stop;
        } else if ((c == '0' || c == '#') && !afterPoint) {
            // Placeholders line up with the digits from the right, and the first one also takes
            // any surplus. For 12345 under "00-00" the first place has to = 5 - 4 + 1 = 2 and
            // writes "12", giving "123-45". With fewer digits than places, `to` is zero or less
            // for the leading ones and they write nothing.
            const int to = length - (slots - intIndex) + 1;
            const int from = intIndex == 0 ? 0 : to - 1;
            for (int k = std::max(from, 0); k < std::min(to, length); ++k)
                emitIntDigit(k);
            ++intIndex;
        } else if ((c == '0' || c == '#') && afterPoint) {
            if (fracIndex < static_cast<int>(fraction.size()))
                out.push_back(fraction[static_cast<size_t>(fracIndex)]);
            ++fracIndex;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
            if (!intEmitted) {
                for (int k = 0; k < length; ++k)
                    emitIntDigit(k);
                intEmitted = true;
            }
            // Tested after the trailing zeros are gone, so 5 under "0.##" is "5" and not "5.".
            if (!fraction.empty())
                out.push_back(settings.DecimalSeparator);
        } else if (c == ',') {
            // The thousands flag; it is not shown itself.
        } else if ((c == 'E' || c == 'e') && i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-') &&
                   section.Scientific) {
            if (!intEmitted) {
                for (int k = 0; k < length; ++k)
                    emitIntDigit(k);
                intEmitted = true;
            }
            // "E+" shows the sign of any exponent, "E-" only that of a negative one.
            const bool alwaysSign = text[i + 1] == '+';
            size_t j = i + 2;
            int zeros = 0;
            while (j < text.size() && (text[j] == '0' || text[j] == '#')) {
                if (text[j] == '0')
                    ++zeros;
                ++j;
            }
            out.push_back(c);
            out += ExponentText(exponentValue, std::min(zeros, 4), alwaysSign);
            // The loop's own increment then lands on the first character after the exponent
            // digits.
            i = j - 1;
            exponentDone = true;
        } else {
            out.push_back(c);
        }
    }
    // Reached by sections with neither integer places nor a point. A zero value has no integer
    // digits here, so a zero section made of plain text shows just that text.
    if (!intEmitted)
        for (int k = 0; k < length; ++k)
            emitIntDigit(k);
    return out;
}

}  // namespace

AnsiString FormatFloat(const AnsiString& format, double value)
{
    return FormatFloat(format, value, GetFormatSettings());
}

AnsiString FormatFloat(const AnsiString& format, double value, const TFormatSettings& settings)
{
    if (format.empty() || std::isnan(value) || std::isinf(value))
        return FloatToStr(value, settings);
    const std::vector<AnsiString> sections = SplitSections(format);
    // A missing or empty section falls back to the first one.
    auto sectionOrFirst = [&](size_t index) -> const AnsiString& {
        return index < sections.size() && !sections[index].empty() ? sections[index] : sections[0];
    };
    bool roundedToZero = false;
    const bool negative = value < 0;
    const bool hasZeroSection = sections.size() > 2 && !sections[2].empty();
    if (value == 0 && hasZeroSection)
        return ApplySection(AnalyseSection(sections[2]), 0.0, false, settings, roundedToZero);
    // A section written for negative values carries its own marking, so no minus is added: -5
    // under "0.00;(0.00)" is "(5.00)", while under "0.00" alone it is "-5.00".
    const bool ownNegativeSection = negative && sections.size() > 1 && !sections[1].empty();
    const TFloatSection section = AnalyseSection(negative ? sectionOrFirst(1) : sections[0]);
    AnsiString result =
        ApplySection(section, std::fabs(value), negative && !ownNegativeSection, settings, roundedToZero);
    // Only known after formatting, because the number of decimals belongs to the chosen section.
    // -0.001 under "0.00;(0.00)" is formatted again with the first section and gives "0.00".
    if (roundedToZero && value != 0) {
        // A value that shows as zero is formatted as zero: the zero section, and never "-0.00".
        if (hasZeroSection)
            return ApplySection(AnalyseSection(sections[2]), 0.0, false, settings, roundedToZero);
        return ApplySection(AnalyseSection(sections[0]), 0.0, false, settings, roundedToZero);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Text to float

bool TryStrToFloat(const AnsiString& s, double& value)
{
    return TryStrToFloat(s, value, GetFormatSettings());
}

// Accepts spaces around the number, a sign, digits with the separator from the settings, and an
// exponent. Thousands separators are refused. `value` is left untouched when the result is false.
bool TryStrToFloat(const AnsiString& s, double& value, const TFormatSettings& settings)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    std::string normal;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        // A '+' is dropped here because from_chars does not take one before the number.
        if (s[i] == '-')
            normal.push_back('-');
        ++i;
    }
    int digitCount = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        normal.push_back(s[i++]);
        ++digitCount;
    }
    if (i < n && s[i] == settings.DecimalSeparator) {
        normal.push_back('.');
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            normal.push_back(s[i++]);
            ++digitCount;
        }
    }
    // Refuses "", "-" and a lone separator. It also guarantees that `normal` is not empty for the
    // back() and [0] accesses below.
    if (digitCount == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        normal.push_back('e');
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            normal.push_back(s[i++]);
        int expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            normal.push_back(s[i++]);
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    while (i < n && s[i] == ' ')
        ++i;
    if (i != n)
        return false;
    if (normal.back() == '.')
        normal.pop_back();  // "1." is a number; from_chars wants a digit after the point
    // Gives the point a leading digit: "-.5" becomes "-0.5", and ".5" becomes "0.5" in the next
    // step.
    if (normal.size() > 1 && normal[0] == '-' && normal[1] == '.')
        normal.insert(1, "0");
    if (normal[0] == '.')
        normal.insert(0, "0");
    double parsed = 0;
    const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large is not a value a double can take.
        const size_t ePos = normal.find('e');
        // The search starts at the 'e', so the sign of the number itself does not count: "-1e-400"
        // yields negative zero, while "-1e400" is refused.
        if (ePos != std::string::npos && normal.find('-', ePos) != std::string::npos) {
            value = normal[0] == '-' ? -0.0 : 0.0;
            return true;
        }
        return false;
    }
    if (result.ec != std::errc() || result.ptr != normal.data() + normal.size())
        return false;
    value = parsed;
    return true;
}

double StrToFloat(const AnsiString& s)
{
    return StrToFloat(s, GetFormatSettings());
}

// Throws EConvertError with the text quoted in the message; use StrToFloatDef or TryStrToFloat
// where bad input is expected.
double StrToFloat(const AnsiString& s, const TFormatSettings& settings)
{
    double value = 0;
    if (!TryStrToFloat(s, value, settings))
        throw EConvertError("'" + s + "' is not a valid floating point value");
    return value;
}

double StrToFloatDef(const AnsiString& s, double defaultValue)
{
    return StrToFloatDef(s, defaultValue, GetFormatSettings());
}

double StrToFloatDef(const AnsiString& s, double defaultValue, const TFormatSettings& settings)
{
    double value = 0;
    return TryStrToFloat(s, value, settings) ? value : defaultValue;
}

// Reports through `code`: 0 for success, otherwise the 1-based position where reading stopped.
// "12x" gives code 3 and value 12. The point must be '.', whatever the shared settings say, and
// trailing spaces count as an error.
void Val(const AnsiString& s, double& value, int& code)
{
    size_t i = 0;
    const size_t n = s.size();
    double digitsRead = 0;
    auto fail = [&](size_t position) {
        value = digitsRead;
        code = static_cast<int>(position) + 1;
    };
    while (i < n && s[i] == ' ')
        ++i;
    std::string normal;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        normal.push_back(s[i++]);
    int digits = 0;
    auto readDigits = [&] {
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            digitsRead = digitsRead * 10 + (s[i] - '0');
            normal.push_back(s[i++]);
            ++digits;
        }
    };
    readDigits();
    if (i < n && s[i] == '.') {
        normal.push_back(s[i++]);
        readDigits();
    }
    if (digits == 0)
        return fail(i);
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        normal.push_back('e');
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            normal.push_back(s[i++]);
        // Checked before the exponent is read so that the error position is exact: "1e" stops at
        // index 2 and reports 3.
        if (i >= n || s[i] < '0' || s[i] > '9')
            return fail(i);
        // Exponent digits bypass readDigits, which would otherwise mix them into the value handed
        // back on failure.
        while (i < n && s[i] >= '0' && s[i] <= '9')
            normal.push_back(s[i++]);
    }
    if (i != n)
        return fail(i);
    double parsed = 0;
    // Made once: sorting calls Val for every comparison, and a settings record copies its strings.
    static const TFormatSettings builtIn = DefaultFormatSettings();
    // The grammar has been checked by now and the leading spaces are gone, so the shared parser
    // only has to do the conversion. "1e400" fails here and reports 6, one past the end of the
    // text.
    if (!TryStrToFloat(normal, parsed, builtIn))
        return fail(n);  // beyond the range of a double
    value = parsed;
    code = 0;
}
