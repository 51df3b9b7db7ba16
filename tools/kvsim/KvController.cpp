// The simulated controller's values and write rules. Status words are ">" and four hex digits; the
// controller owns digits 1-3 (outputs, chamber selection), the master may change only the
// keyboard-lock, re-read and alarm-reset bits of digit 4.

#include "tools/kvsim/KvController.h"
#include "framework/core/SysUtils.h"

#include <charconv>
#include <cmath>

namespace {

// This is where chamber readings start, the target a stopped chamber drifts back to, and the
// fallback when a running chamber's set point cannot be read.
constexpr double AmbientTemperature = 20.0;
constexpr double HeatingRate = 1.0;    // degrees a second

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Passing this check makes indexes 1 to 4 valid hex digits, so digit n of a status word is simply
// text[n] for the code that follows.
bool IsStatusWord(const AnsiString& text)
{
    if (text.size() != 5 || text[0] != '>')
        return false;
    for (size_t i = 1; i < 5; ++i)
        if (HexValue(text[i]) < 0)
            return false;
    return true;
}

} // namespace

bool KvParseNumber(const AnsiString& text, double& value)
{
    // Plain decimal only: sign, digits, optional fraction. No blanks, exponent, "nan" or "inf".
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "", "-"
    // and "." fail. Refusing zero digits also guarantees that text[0] exists below.
    if (digits == 0 || i != text.size() || text.size() > 32)
        return false;
    // std::from_chars takes a leading minus but not a plus, so the plus is stepped over.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    auto result = std::from_chars(begin, text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

AnsiString KvFormatNumber(double value, int decimals)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    AnsiString text(buffer, result.ptr);
    // A value such as -0.04 with one decimal comes out as "-0.0" and loses its sign; "-0.5" holds
    // another digit and keeps it.
    if (text.find_first_not_of("-0.") == AnsiString::npos && text[0] == '-')
        text.erase(0, 1);   // "-0.0" reads oddly on a display
    return text;
}

// The parameter rows are filled in first and the fixed entries after them, so the latter win where
// both name a mnemonic. The keys present in FValues decide what Has, GetRawValue and Write
// recognise.
TKvController::TKvController(int address, TKvModel model) : FAddress(address), FModel(model)
{
    for (const TKvRow& row : KvRows(model)) {
        AnsiString value;
        // Min is in counts of the last decimal: a Min of 50 with one decimal starts the value at
        // "5.0". Rows whose Min is zero or negative start at zero.
        if (!row.Numeric)
            value = ">0000";
        else
            value = KvFormatNumber(row.Min > 0 ? row.Min / std::pow(10.0, row.Decimals) : 0.0, row.Decimals);
        FValues[row.Mnemonic] = value;
    }
    const int chambers = KvChamberCount(model);
    FValues["II"] = KvIdentity(model);
    FValues["V0"] = "107";
    FValues["CN"] = std::to_string(chambers);
    // SY digit 2: one bit per active chamber.
    const char activeDigit = "0137F"[chambers];
    // The lookup sets the lowest bits, one for each chamber: two chambers give 3, hence ">0300".
    FValues["SY"] = AnsiString(">0") + activeDigit + "00";
    // The multi-chamber models get a CS entry for as many chambers as the KV14 has, with "0"
    // marking those this model lacks.
    for (int c = 0; c < KvChamberCount(TKvModel::KV14) && model != TKvModel::KV11; ++c)
        FValues[Mnemonic(c, "CS")] = c < chambers ? "1" : "0";
    for (int c = 0; c < chambers; ++c) {
        FValues[Mnemonic(c, "PV")] = KvFormatNumber(AmbientTemperature, 1);
        FValues[Mnemonic(c, "SP")] = KvFormatNumber(AmbientTemperature, 1);
    }
    if (model == TKvModel::KV11)
        for (const char* pv : {"2PV", "3PV", "4PV"})
            FValues[pv] = KvFormatNumber(AmbientTemperature, 1);
    // WriteStartStop reads these as program + 1, so programs 0 to 7 need exactly "1SL" to "8SL".
    for (int p = 1; p <= 8; ++p)
        FValues[std::to_string(p) + "SL"] = "80";
}

// The chamber index counts from zero: chamber 1 with "PV" gives "2PV". On the KV11 the index is
// ignored.
AnsiString TKvController::Mnemonic(int chamber, const AnsiString& name) const
{
    if (FModel != TKvModel::KV11)
        return std::to_string(chamber + 1) + name;
    // The single-chamber controller names its readings without a chamber digit, except the first input.
    return name == "PV" ? AnsiString("1PV") : name;
}

bool TKvController::Has(const AnsiString& mnemonic) const
{
    return FValues.count(mnemonic) != 0;
}

AnsiString TKvController::GetRawValue(const AnsiString& mnemonic) const
{
    auto it = FValues.find(mnemonic);
    if (it == FValues.end())
        throw EListError("Controller " + std::to_string(FAddress) + " (" + KvModelName(FModel) + ") has no parameter \"" +
                         mnemonic + "\"");
    return it->second;
}

void TKvController::SetRawValue(const AnsiString& mnemonic, const AnsiString& value)
{
    // Called only for its exception: the assignment below would otherwise add an unknown mnemonic.
    // The value itself is not checked, so unreadable text can be stored.
    GetRawValue(mnemonic);
    FValues[mnemonic] = value;
}

// The text is a mnemonic directly followed by its value, as in "1SP45.5". A false result means the
// write was refused and the stored values are unchanged.
bool TKvController::Write(const AnsiString& text)
{
    AnsiString mnemonic;
    size_t prefixLength = 0;
    // The longer mnemonic is tried first, so a two-character name cannot claim the start of a
    // three-character one.
    for (size_t length : {size_t(3), size_t(2)}) {
        if (text.size() < length)
            continue;
        AnsiString candidate = text.substr(0, length);
        // Only the lookup name is shortened; prefixLength stays 3, so the value still begins after
        // "1KS".
        if (FModel == TKvModel::KV11 && candidate == "1KS")
            candidate = "KS";   // the start and stop command of the single-chamber controller
        if (Has(candidate)) {
            mnemonic = candidate;
            prefixLength = length;
            break;
        }
    }
    if (mnemonic.empty())
        return false;
    const AnsiString value = text.substr(prefixLength);
    // Status words and start commands branch off here because their ">" values would fail the
    // numeric parsing below.
    if (mnemonic == "SW")
        return WriteStatusWord(value);
    for (int c = 0; c < 4; ++c)
        if (mnemonic == Mnemonic(c, "KS"))
            return WriteStartStop(c, value);
    const TKvRow* row = KvFindRow(FModel, mnemonic);
    if (!row || !row->Writable)
        return false;
    double number = 0;
    if (!KvParseNumber(value, number))
        return false;
    // Limits are compared in counts. With one decimal, "45.5" becomes 455 and is accepted if in
    // range, while "45.55" lies about half a count off and is refused. The small tolerance absorbs
    // binary rounding.
    double counts = number * std::pow(10.0, row->Decimals);
    double rounded = std::round(counts);
    if (std::fabs(counts - rounded) > 1e-6 || rounded < row->Min || rounded > row->Max)
        return false;
    FValues[mnemonic] = KvFormatNumber(rounded / std::pow(10.0, row->Decimals), row->Decimals);
    return true;
}

// The digit is a position from 1 to 4 and the bit a mask of 1, 2, 4 or 8: setting 8 in digit "5"
// gives "D". An unreadable word is first replaced by zeros.
void TKvController::SetStatusBit(int digit, int bit, bool on)
{
    AnsiString& sw = FValues["SW"];
    if (!IsStatusWord(sw))
        sw = ">0000";
    int value = HexValue(sw[digit]);
    value = on ? (value | bit) : (value & ~bit);
    sw[digit] = "0123456789ABCDEF"[value & 0xF];
}

// Digits 1 to 3 of the written word must be valid hex but are otherwise ignored: writing ">0006"
// over ">8008" gives ">8006".
bool TKvController::WriteStatusWord(const AnsiString& value)
{
    if (!IsStatusWord(value))
        return false;
    const int written = HexValue(value[4]);
    SetStatusBit(4, 4, (written & 4) != 0);   // keyboard lock
    SetStatusBit(4, 8, (written & 8) != 0);   // the master clears the re-read request
    // A zero here does not cancel a pending reset; the bit stays set until Advance clears it.
    if (written & 2)
        SetStatusBit(4, 2, true);             // alarm reset: done and cleared by the controller
    return true;
}

// Digit 2 is run or stop and digit 4 the program, counted from zero. ">0102" starts program 2,
// whose set point comes from "3SL": "80" is stored as "80.0".
bool TKvController::WriteStartStop(int chamber, const AnsiString& value)
{
    if (!IsStatusWord(value) || chamber >= KvChamberCount(FModel))
        return false;
    const int run = HexValue(value[2]);
    const int program = HexValue(value[4]);
    if (run > 1 || program > 7)
        return false;
    FValues[Mnemonic(chamber, "KS")] = AnsiString(">0") + char('0' + run) + "0" + char('0' + program);
    FValues[Mnemonic(chamber, "Ks")] = run ? "2" : "0";
    FValues[Mnemonic(chamber, "Kf")] = "0";
    FValues[Mnemonic(chamber, "Kt")] = "0";
    // Only a start clears the total time and loads a set point; a stop leaves both as they were.
    if (run) {
        FValues[Mnemonic(chamber, "KT")] = "0";
        FPhaseSeconds[chamber] = FTotalSeconds[chamber] = 0;
        double setPoint = 0;
        if (KvParseNumber(FValues[std::to_string(program + 1) + "SL"], setPoint))
            FValues[Mnemonic(chamber, "SP")] = KvFormatNumber(setPoint, 1);
    }
    return true;
}

bool TKvController::IsChamberRunning(int chamber) const
{
    if (chamber < 0 || chamber >= KvChamberCount(FModel))
        return false;
    // at() throws if there is no KS entry, and the constructor adds none beyond the parameter
    // rows.
    const AnsiString& ks = FValues.at(Mnemonic(chamber, "KS"));
    return ks.size() >= 3 && ks[2] == '1';
}

// Temperatures move first, since the lamp, the phase change and the timers depend on the new
// reading. A zero or negative time changes nothing, not even a pending alarm reset.
void TKvController::Advance(double seconds)
{
    if (seconds <= 0)
        return;
    // Moves a reading towards its target without overshooting: from 20.0 towards 80 at rate 1,
    // five seconds give 25.0. The result is kept as text with one decimal.
    auto move = [&](const AnsiString& mnemonic, double target, double rate) {
        double value = 0;
        if (!KvParseNumber(FValues[mnemonic], value))
            return value;   // a value a test made unreadable stays as it is
        double step = rate * seconds;
        value = std::fabs(target - value) <= step ? target : value + (target > value ? step : -step);
        FValues[mnemonic] = KvFormatNumber(value, 1);
        return value;
    };
    for (int c = 0; c < KvChamberCount(FModel); ++c) {
        const bool running = IsChamberRunning(c);
        double setPoint = AmbientTemperature;
        if (running && !KvParseNumber(FValues[Mnemonic(c, "SP")], setPoint))
            setPoint = AmbientTemperature;
        const double target = running ? setPoint : AmbientTemperature;
        double pv = move(Mnemonic(c, "PV"), target, HeatingRate);
        if (FModel == TKvModel::KV11) {
            move("2PV", target, HeatingRate);
            move("3PV", target, HeatingRate / 4);   // the wood follows slowly
            move("4PV", target, HeatingRate * 2);
        }
        // With a set point of 80 the lamp is lit at 79.4 and out at 79.5, though the reading goes
        // on to 80.
        const bool heating = running && pv < setPoint - 0.5;
        // Output lamp: KV14 digit 1 bit (8 >> chamber); KV11 OUT1 is digit 1 bit 8.
        SetStatusBit(1, 8 >> c, heating);
        if (FModel == TKvModel::KV11)
            FValues["OL"] = heating ? "100" : "0";
        if (running) {
            FTotalSeconds[c] += seconds;
            FPhaseSeconds[c] += seconds;
            // Kf changes once in a run; a later dip in temperature does not set it back. The phase
            // time restarts here, so Kt then counts from this moment while KT keeps the whole run.
            if (FValues[Mnemonic(c, "Kf")] == "0" && !heating) {
                FValues[Mnemonic(c, "Kf")] = "1";   // set point reached: steaming
                FPhaseSeconds[c] = 0;
            }
            // Whole minutes, cut off rather than rounded: 119 seconds show as "1".
            FValues[Mnemonic(c, "Kt")] = std::to_string(static_cast<long>(FPhaseSeconds[c] / 60));
            FValues[Mnemonic(c, "KT")] = std::to_string(static_cast<long>(FTotalSeconds[c] / 60));
        }
    }
    if (IsStatusWord(FValues["SW"]) && (HexValue(FValues["SW"][4]) & 2)) {
        SetStatusBit(4, 2, false);
        if (FModel == TKvModel::KV11)
            FValues["AL"] = ">0000";
    }
}
