// Controller configuration files: one raw value per table row, in table order, each line ended by
// CR LF. The line number alone ties a value to its row, so a load checks the whole file against the
// rows before anything is sent.

#include "bus/TdevConfig.h"

#include "bus/BusTexts.h"
#include "framework/core/FileState.h"
#include "framework/core/TextCodec.h"

#include <cerrno>
#include <cmath>
#include <vector>

namespace {

// A file of this model's rows holds a few kilobytes: even a value as long as the gateway's whole
// receive buffer on every row stays far below this. A larger file is no configuration file and is
// not read into memory.
constexpr std::size_t MaxConfigurationFileBytes = 1024 * 1024;
// A value the file asks to write goes out as typed, in one frame: a number of this model's rows needs
// fewer than ten characters, as a controller's 15-byte answer carries it. A longer line (leading zeros
// without end) would hold the bus for as long as it takes to send.
constexpr std::size_t MaxWrittenValueLength = 16;

// A value holding CR or LF would split its line and shift every later row onto the wrong parameter.
AnsiString OneLine(const AnsiString& value)
{
    AnsiString line = value;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return line;
}

// A refusal of the program's own checks, in the operator's language; the file is named without its
// folder, as the load's question names it.
AnsiString Refusal(const WideString& pattern, std::initializer_list<WideString> args)
{
    return WideToUtf8(FormatText(pattern, args));
}

WideString Text(const AnsiString& text)
{
    return Utf8ToWide(text);
}

WideString Number(Int64 value)
{
    return Text(IntToStr(value));
}

std::vector<AnsiString> ReadLines(const AnsiString& fileName)
{
    // Through the framework's reader, which refuses a FIFO or a device before anything waits on it.
    AnsiString content;
    if (const int error = ReadFileBytes(fileName, content, MaxConfigurationFileBytes); error == EFBIG)
        throw EReadError(Refusal(StrKonfigPrevelik, {Text(ExtractFileName(fileName)),
                                                      Number(static_cast<Int64>(MaxConfigurationFileBytes))}));
    else if (error != 0)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + SysErrorMessage(error));
    std::vector<AnsiString> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find_first_of("\r\n", start);
        if (end == AnsiString::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
        if (content[end] == '\r' && start < content.size() && content[start] == '\n')
            ++start;
    }
    return lines;
}

// What a configuration line may carry to a controller: an optional sign, digits and an optional "."
// fraction with no more significant decimals than the row shows. The line goes on the wire as typed,
// so blanks, exponents and control characters that the bus's number grammar would read are refused
// here rather than sent.
bool IsPlainValue(const AnsiString& text, int decimals)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::size_t fractionStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
        std::size_t significant = i - fractionStart;
        while (significant > 0 && text[fractionStart + significant - 1] == '0')
            --significant;
        if (static_cast<int>(significant) > decimals)
            return false;
    }
    return digits > 0 && i == text.size();
}

AnsiString LineFault(std::size_t index, const ParameterDef* def, const WideString& fault)
{
    return Refusal(StrKonfigRed, {Number(static_cast<Int64>(index + 1)), Text(def->Mnemonic), fault});
}

} // namespace

void SaveConfigurationFile(const AnsiString& fileName, const std::vector<TConfigRow>& rows)
{
    AnsiString content;
    for (const TConfigRow& row : rows)
        content += OneLine(row.Raw) + "\r\n";
    // Written whole or not at all: a failed or killed save leaves the old file.
    const int error = WriteFileAtomically(fileName, content);
    if (error != 0)
        throw EFCreateError("Cannot create file \"" + fileName + "\": " + SysErrorMessage(error));
}

std::vector<TConfigChange> ReadConfigurationFile(const AnsiString& fileName, const std::vector<TConfigRow>& rows)
{
    std::vector<AnsiString> lines = ReadLines(fileName);
    const int rowCount = static_cast<int>(rows.size());
    if (static_cast<int>(lines.size()) < rowCount)
        throw EConvertError(Refusal(StrKonfigMaloRedova, {Text(ExtractFileName(fileName)),
                                                          Number(static_cast<Int64>(lines.size())), Number(rowCount)}));
    if (lines[0] != rows[0].Raw)
        throw EConvertError(Refusal(StrKonfigDrugiKontroler,
                                    {Text(ExtractFileName(fileName)), Text(lines[0]), Text(rows[0].Raw)}));

    // Every line is checked before the first write is queued: a file that fails halfway must not
    // leave the controller half configured.
    std::vector<TConfigChange> changes;
    for (int i = 0; i < rowCount; ++i) {
        const ParameterDef* def = rows[static_cast<std::size_t>(i)].Def;
        if (def->Writable != 1)
            continue;
        const AnsiString& text = lines[static_cast<std::size_t>(i)];
        // "NA" (the saving controller lacked the parameter) and an empty line (it never answered for
        // it) hold no value for a writable row: the load stops there like at any other line that is
        // not a number, and since the whole file is checked first, nothing of it is written.
        if (text == "NA")
            throw EConvertError(LineFault(static_cast<std::size_t>(i), def, StrKonfigNA));
        float value = 0;
        if (!TryBusStrToFloat(text, value))
            throw EConvertError(LineFault(static_cast<std::size_t>(i), def, FormatText(StrKonfigNijeBroj, {Text(text)})));
        // An unchanged value is left alone even when the controller's own value lies beyond the limits.
        if (value == rows[static_cast<std::size_t>(i)].Value)
            continue;
        if (text.size() > MaxWrittenValueLength)
            throw EConvertError(LineFault(static_cast<std::size_t>(i), def,
                                          FormatText(StrKonfigPredugacka,
                                                     {Number(static_cast<Int64>(text.size())),
                                                      Number(static_cast<Int64>(MaxWrittenValueLength))})));
        if (!IsPlainValue(text, def->Decimals))
            throw EConvertError(LineFault(static_cast<std::size_t>(i), def,
                                          FormatText(StrKonfigDecimale, {Text(text), Number(def->Decimals)})));
        double counts = std::round(static_cast<double>(value) * std::pow(10.0, def->Decimals));
        if (counts < def->Min || counts > def->Max)
            throw EConvertError(LineFault(static_cast<std::size_t>(i), def, FormatText(StrKonfigVanOpsega, {Text(text)})));
        changes.push_back({i, text});
    }
    return changes;
}
