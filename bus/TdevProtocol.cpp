// Frames of the controller bus: requests built for a device frame, answers checked and stored.
// Every answer byte after the block check is filler from the serial read and is ignored.

#include "bus/Tdev.h"

#include <charconv>
#include <cmath>
#include <limits>

using namespace BusChar;

namespace {

// Only 0 to 9 give a digit character; nothing checks the range, so 10 would give ':'.
char DigitChar(Byte digit)
{
    return static_cast<char>(digit | 0x30);
}

bool HasControlChar(const AnsiString& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            return true;
    return false;
}

} // namespace

// Group and unit digits are each sent twice, so the mnemonic starts at index 5 and ends before the
// closing ENQ. AnswerMatches cuts it out by these positions.
AnsiString BuildReadRequest(const TBelvoDevice& frame, int row)
{
    AnsiString request;
    request += EOT;
    request += DigitChar(frame.FGroupDigit);
    request += DigitChar(frame.FGroupDigit);
    request += DigitChar(frame.FUnitDigit);
    request += DigitChar(frame.FUnitDigit);
    request += frame.Parameter(row)->Mnemonic;
    request += ENQ;
    return request;
}

// STX at index 5 is what marks a request as a write for AnswerMatches, which then accepts only ACK
// or NAK.
AnsiString BuildWriteRequest(const TBelvoDevice& frame, WriteMode mode, const AnsiString& mnemonic,
                             const AnsiString& value)
{
    // Control characters delimit the frame: an ETX inside the value, for instance, would end the
    // text early.
    if (HasControlChar(mnemonic) || HasControlChar(value))
        throw EConvertError("A control character cannot be sent inside a write of \"" + mnemonic + "\"");
    AnsiString request;
    request += EOT;
    char group = mode == wmNetwork ? Wildcard : DigitChar(frame.FGroupDigit);
    char unit = mode == wmDevice ? DigitChar(frame.FUnitDigit) : Wildcard;
    request += group;
    request += group;
    request += unit;
    request += unit;
    request += STX;
    AnsiString text = mnemonic + value + ETX;
    request += text;
    // The check covers mnemonic, value and ETX but not STX. For "PV" with "1": 0x50 ^ 0x56 ^ 0x31
    // ^ 0x03 = 0x34.
    char check = 0;
    for (char c : text)
        check ^= c;
    request += check;
    return request;
}

BusStatus ParseReadResponse(TBelvoDevice& frame, AnsiString answer, int row)
{
    if (answer.empty())
        return bsProtocol;
    const ParameterDef* def = frame.Parameter(row);
    switch (answer[0]) {
    case STX: {
        AnsiString mnemonic = def->Mnemonic;
        // Compared before the block check, so a damaged mnemonic is reported as bsMnemonic, not
        // bsCheckSum.
        for (std::size_t k = 0; k < mnemonic.size(); ++k)
            if (k + 1 >= answer.size() || answer[k + 1] != mnemonic[k])
                return bsMnemonic;
        std::size_t etx = answer.find(ETX, 1);
        // An ETX that is the last byte has no block check after it: as broken as no ETX at all.
        if (etx == AnsiString::npos || etx + 1 >= answer.size())
            return bsProtocol;
        // The received check byte is included in the XOR, so an intact message comes to 0.
        char check = 0;
        for (std::size_t k = 1; k <= etx + 1; ++k)
            check ^= answer[k];
        if (check != 0)
            return bsCheckSum;
        std::size_t valueStart = 1 + mnemonic.size();
        AnsiString value = answer.substr(valueStart, etx - valueStart);
        // Stored before the conversion: on bsFormat the row holds the new text beside its previous
        // number.
        frame.FRawValues[row] = value;
        if (def->Numeric == 1) {
            float number = 0;
            if (!TryBusStrToFloat(value, number))
                return bsFormat;
            frame.FValues[row] = number;
        }
        return bsOk;
    }
    // The row's text becomes "NA" while its number stays as it was.
    case EOT:
        frame.FRawValues[row] = "NA";
        return bsOk;
    case NAK:
        return bsOk;
    // The worker files this single byte as the answer when an exchange brought none.
    case static_cast<char>(bsTimeOut):
        return bsTimeOut;
    default:
        return bsProtocol;
    }
}

// Positions count from 1. Lower-case letters are refused, and digit is left untouched on false.
bool HexDigitAt(const TBelvoDevice& frame, int row, int position, Byte& digit)
{
    const AnsiString& raw = frame.FRawValues[row];
    if (position < 1 || static_cast<std::size_t>(position) > raw.size())
        return false;
    char c = raw[position - 1];
    if (c >= '0' && c <= '9') {
        digit = static_cast<Byte>(c - '0');
        return true;
    }
    if (c >= 'A' && c <= 'F') {
        digit = static_cast<Byte>(c - 'A' + 10);
        return true;
    }
    return false;
}

AnsiString FormatEditValue(float value, int decimals)
{
    // Any count other than 0 or 2 is shown with one decimal.
    int shown = decimals == 0 ? 0 : decimals == 2 ? 2 : 1;
    double scale = std::pow(10.0, shown);
    double counts = std::round(static_cast<double>(value) * scale);
    if (counts == 0)
        counts = 0; // no "-0.0"
    bool negative = counts < 0;
    AnsiString digits = IntToStr(static_cast<Int64>(std::fabs(counts)));
    if (shown > 0) {
        // Pads so a digit stands before the point: -0.25 with two decimals gives counts -25, "25",
        // "025", "0.25", then "-0.25".
        while (static_cast<int>(digits.size()) <= shown)
            digits.insert(0, 1, '0');
        digits.insert(digits.size() - shown, 1, '.');
    }
    return negative ? "-" + digits : digits;
}

// Unlike in HexDigitAt, k is a zero-based index, and index 0 is refused.
bool PlainDigitAt(const AnsiString& raw, int k, Byte& digit)
{
    if (k < 1 || static_cast<std::size_t>(k) >= raw.size())
        return false;
    int c = static_cast<unsigned char>(raw[static_cast<std::size_t>(k)]);
    // 'A' is 65, less 7 is 58 (0x3A), masked to 10. Other characters are not rejected but masked
    // as well.
    digit = static_cast<Byte>((c <= '9' ? c : c - 7) & 0x0F);
    return true;
}

int TruncValue(float value)
{
    if (std::isnan(value))
        return 0;
    // The float constant rounds to 2147483648, the first value beyond int; casting it would be
    // undefined.
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

AnsiString GeneralFloatText(float value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so result.ptr sets the length.
    return AnsiString(buffer, result.ptr);
}
