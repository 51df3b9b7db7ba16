// Format and WideFormat: the framework's pattern rules, written out here rather than handed to printf,
// so a wrong pattern or argument is a conversion error and never reads past the argument list.
#include "framework/core/SysUtils.h"

#include "framework/core/TextCodec.h"

#include <algorithm>

// Expands a pattern into narrow or wide text by walking it once, copying literal characters and
// replacing each % specifier with a converted argument. One template serves both string types: Run
// hands a specifier to Specifier, which reads index, width and precision, lets Convert produce the
// text and then pads it. The pattern position travels by reference through these calls, while the
// argument cursor is shared state that star values, explicit indexes and conversions move. Numbers
// are built as narrow text and widened at the end; a bad pattern or argument leaves by exception,
// so no partial result is returned.
WideString TVarRec::AsWideText() const
{
    switch (VType) {
    case vtWideString:
        return FWide ? *FWide : WideString(FWideText ? FWideText : u"");
    case vtWideChar:
        return WideString(1, static_cast<char16_t>(FInt));
    default:
        return AnsiToWide(AsText());
    }
}

namespace {

// The result type appears only in the return value, so callers must name it, as in
// FromAnsi<S>(text); each string type needs its own specialization.
template <typename S>
S FromAnsi(const AnsiString& s);

template <>
AnsiString FromAnsi<AnsiString>(const AnsiString& s)
{
    return s;
}

template <>
WideString FromAnsi<WideString>(const AnsiString& s)
{
    return AnsiToWide(s);
}

AnsiString ToAnsi(const AnsiString& s)
{
    return s;
}

AnsiString ToAnsi(const WideString& s)
{
    return WideToAnsi(s);
}

// The unnamed pointer carries no data. Overloads can't differ by return type alone, so Convert
// passes a typed null to select the narrow or wide version.
AnsiString TextArg(const TVarRec& arg, const AnsiString*)
{
    return arg.AsText();
}

WideString TextArg(const TVarRec& arg, const WideString*)
{
    return arg.AsWideText();
}

// Keeps at most `count` units; UTF-8 text is not cut inside a character.
AnsiString Truncate(const AnsiString& s, size_t count)
{
    if (s.size() <= count)
        return s;
    // s[cut] is the first byte to be dropped; while it is a continuation byte, the cut lies inside
    // a character and moves back. For bytes 61 C3 A9 and count 2, A9 moves the cut to 1, where C3
    // stops it, leaving one byte.
    size_t cut = count;
    if (GetACP() == 65001)
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
    return s.substr(0, cut);
}

WideString Truncate(const WideString& s, size_t count)
{
    return s.size() <= count ? s : s.substr(0, count);
}

AnsiString UnsignedText(UInt64 value, int base)
{
    static const char digits[] = "0123456789ABCDEF";
    char buffer[24];
    char* end = buffer + sizeof(buffer);
    char* p = end;
    // Digits are written from the end backwards. Testing after the first digit makes zero give
    // "0", and 24 chars cover the 20 decimal digits of the largest 64-bit value.
    do {
        *--p = digits[value % static_cast<UInt64>(base)];
        value /= static_cast<UInt64>(base);
    } while (value != 0);
    return AnsiString(p, end);
}

template <typename S>
class TFormatter {
public:
    // Pattern, arguments and settings are referenced, not copied, so they must outlive the
    // formatter; the callers use it within a single expression.
    TFormatter(const S& format, TVarRecs args, const TFormatSettings& settings)
        : FFormat(format), FArgs(args.begin()), FArgCount(args.size()), FSettings(settings)
    {
    }

    S Run()
    {
        S out;
        size_t p = 0;
        const size_t n = FFormat.size();
        while (p < n) {
            const auto c = FFormat[p];
            if (c != '%') {
                out.push_back(c);
                ++p;
                continue;
            }
            ++p;
            if (p >= n)
                Invalid();
            // Only an immediately doubled % is a literal. With anything between, as in "%5%", the
            // second % reaches Convert as a type and is refused.
            if (FFormat[p] == '%') {
                out.push_back(FFormat[p]);
                ++p;
                continue;
            }
            out += Specifier(p);
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const
    {
        throw EConvertError("Format '" + ToAnsi(FFormat) + "' invalid or incompatible with argument");
    }

    [[noreturn]] void Missing() const
    {
        throw EConvertError("No argument for format '" + ToAnsi(FFormat) + "'");
    }

    // The bounds check happens when an argument is taken, so an index written in the pattern may
    // be out of range until then. Arguments left over at the end are ignored.
    const TVarRec& NextArg()
    {
        if (FArgIndex >= FArgCount)
            Missing();
        return FArgs[FArgIndex++];
    }

    bool IsDigit(size_t p) const { return p < FFormat.size() && FFormat[p] >= '0' && FFormat[p] <= '9'; }

    // A number written in the pattern, or "*" for the next argument; -1 when neither is there.
    int Number(size_t& p)
    {
        if (p < FFormat.size() && FFormat[p] == '*') {
            ++p;
            const TVarRec& arg = NextArg();
            if (arg.VType != vtInteger && arg.VType != vtInt64)
                Invalid();
            const Int64 v = arg.AsInt64();
            // A negative star value becomes 0, because -1 is reserved for "no number"; it does not
            // turn on left alignment.
            return v < 0 ? 0 : static_cast<int>(std::min<Int64>(v, 1 << 20));
        }
        if (!IsDigit(p))
            return -1;
        Int64 value = 0;
        while (IsDigit(p)) {
            // Clamping at every digit keeps the value at or below 1048576, so a long run of digits
            // can't overflow.
            value = std::min<Int64>(value * 10 + (FFormat[p] - '0'), 1 << 20);
            ++p;
        }
        return static_cast<int>(value);
    }

    S Specifier(size_t& p)
    {
        const size_t n = FFormat.size();
        bool left = false;
        int width = -1;
        int precision = -1;
        // A leading number may be an index or a width, and only a following ':' tells which.
        // "%1:-8.3f" selects argument 1, then reads left alignment, width 8 and precision 3; "%8d"
        // keeps 8 as the width.
        int first = Number(p);
        if (first >= 0 && p < n && FFormat[p] == ':') {
            // The cursor stays moved for later specifiers: "%1:s %s" takes arguments 1 and 2.
            FArgIndex = static_cast<size_t>(first);
            ++p;
            first = -1;
        }
        if (first >= 0) {
            width = first;
        } else {
            if (p < n && FFormat[p] == '-') {
                left = true;
                ++p;
            }
            width = Number(p);
        }
        if (p < n && FFormat[p] == '.') {
            ++p;
            precision = Number(p);
            // A dot without a number means precision 0, whereas no dot leaves -1 and lets Convert
            // choose its default.
            if (precision < 0)
                precision = 0;
        }
        if (p >= n)
            Invalid();
        const auto type = FFormat[p];
        ++p;
        S text = Convert(type, precision);
        // Width is a minimum counted in string units, so narrow UTF-8 text is measured in bytes.
        // Longer text is never cut here.
        if (width > 0 && static_cast<int>(text.size()) < width) {
            const size_t pad = static_cast<size_t>(width) - text.size();
            if (left)
                text.append(pad, ' ');
            else
                text.insert(0, pad, ' ');
        }
        return text;
    }

    S Convert(char32_t type, int precision)
    {
        if (type >= 'A' && type <= 'Z')
            type = type - 'A' + 'a';
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            const TVarRec& arg = NextArg();
            if (arg.VType != vtInteger && arg.VType != vtInt64 && arg.VType != vtBoolean)
                Invalid();
            const Int64 v = arg.AsInt64();
            AnsiString digits;
            bool negative = false;
            if (type == 'd') {
                negative = v < 0;
                // Negating in unsigned arithmetic gives the right magnitude even for the lowest
                // Int64, whose positive value doesn't fit in Int64.
                digits = UnsignedText(negative ? UInt64(0) - static_cast<UInt64>(v) : static_cast<UInt64>(v), 10);
            } else {
                // An Integer shows its 32-bit pattern, an Int64 its 64-bit one.
                const UInt64 bits = arg.VType == vtInt64 ? static_cast<UInt64>(v)
                                                         : static_cast<UInt64>(static_cast<std::uint32_t>(v));
                // For -1, 'x' gives FFFFFFFF from an Integer and sixteen F digits from an Int64.
                digits = UnsignedText(bits, type == 'x' ? 16 : 10);
            }
            // Zeros go in before the sign is added, so -5 with "%.3d" becomes "-005".
            if (precision > 0 && static_cast<int>(digits.size()) < precision)
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            return FromAnsi<S>(negative ? "-" + digits : digits);
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            const TVarRec& arg = NextArg();
            // Integers are not converted to floating point here; passing one to these types is an
            // error.
            if (arg.VType != vtExtended)
                Invalid();
            const double v = arg.AsDouble();
            AnsiString text;
            // The pattern's precision takes FloatToStrF's third argument for 'e' and 'g', but the
            // fourth for 'f', 'n' and 'm', where the third is fixed at 18.
            switch (type) {
            case 'e':
                text = FloatToStrF(v, ffExponent, precision < 0 ? 15 : precision, 3, FSettings);
                break;
            case 'f':
                text = FloatToStrF(v, ffFixed, 18, precision < 0 ? 2 : precision, FSettings);
                break;
            case 'g':
                text = FloatToStrF(v, ffGeneral, precision < 0 ? 15 : precision, 3, FSettings);
                break;
            case 'n':
                text = FloatToStrF(v, ffNumber, 18, precision < 0 ? 2 : precision, FSettings);
                break;
            default:
                text = FloatToStrF(v, ffCurrency, 18, precision < 0 ? FSettings.CurrencyDecimals : precision,
                                   FSettings);
                break;
            }
            return FromAnsi<S>(text);
        }
        case 'p': {
            const TVarRec& arg = NextArg();
            if (arg.VType != vtPointer)
                Invalid();
            // Two hex digits per pointer byte give a fixed-length result, and any precision in the
            // pattern is ignored.
            return FromAnsi<S>(IntToHex(static_cast<Int64>(reinterpret_cast<std::uintptr_t>(arg.AsPointer())),
                                        static_cast<int>(sizeof(void*) * 2)));
        }
        case 's': {
            const TVarRec& arg = NextArg();
            S text;
            switch (arg.VType) {
            case vtString:
            case vtWideString:
            case vtChar:
            case vtWideChar:
                text = TextArg(arg, static_cast<const S*>(nullptr));
                break;
            case vtBoolean:
                text = FromAnsi<S>(BoolToStr(arg.AsInt64() != 0, true));
                break;
            default:
                Invalid();
            }
            // Cutting comes before Specifier pads, so "%6.3s" with "abcdef" gives three spaces and
            // "abc".
            if (precision >= 0)
                text = Truncate(text, static_cast<size_t>(precision));
            return text;
        }
        default:
            Invalid();
        }
    }

    const S& FFormat;
    const TVarRec* FArgs;
    size_t FArgCount;
    const TFormatSettings& FSettings;
    size_t FArgIndex = 0;
};

}  // namespace

AnsiString Format(const AnsiString& format, TVarRecs args)
{
    return Format(format, args, GetFormatSettings());
}

AnsiString Format(const AnsiString& format, TVarRecs args, const TFormatSettings& settings)
{
    return TFormatter<AnsiString>(format, args, settings).Run();
}

void FmtStr(AnsiString& result, const AnsiString& format, TVarRecs args)
{
    // The text is complete before the assignment, so result may be the same string as the pattern,
    // and it keeps its old value if formatting throws.
    result = Format(format, args);
}

WideString WideFormat(const WideString& format, TVarRecs args)
{
    return TFormatter<WideString>(format, args, GetFormatSettings()).Run();
}
