// One simulated controller: the raw value of every mnemonic of its model, the write rules (writable
// rows within their limits, the status word's operator bits, start and stop of a chamber) and a
// simple process in which running chambers heat toward their set point. Not thread-safe by itself;
// TKvSimulator serialises every call.
#pragma once

#include "tools/kvsim/KvTables.h"

#include <map>

class TKvController {
public:
    TKvController(int address, TKvModel model);

    int GetAddress() const { return FAddress; }
    TKvModel GetModel() const { return FModel; }
    bool Has(const AnsiString& mnemonic) const;
    // Raw value text; raises EListError for a mnemonic the model lacks.
    AnsiString GetRawValue(const AnsiString& mnemonic) const;
    void SetRawValue(const AnsiString& mnemonic, const AnsiString& value);

    // Applies a write whose text is the mnemonic followed by the value. The mnemonic is the longest
    // match (three characters before two); the KV11 also takes "1KS" for its "KS". True (ACK) when
    // accepted, false (NAK) for an unknown or read-only mnemonic, a value that is not a number, out
    // of range, or a malformed status word.
    bool Write(const AnsiString& text);

    // Moves the process on: running chambers heat toward their set point (1 degree a second), idle
    // ones cool toward 20.0; the phase and run times count; an alarm reset asked for is done.
    void Advance(double seconds);
    bool IsChamberRunning(int chamber) const;   // chamber 0-based

private:
    AnsiString Mnemonic(int chamber, const AnsiString& name) const;
    bool WriteStatusWord(const AnsiString& value);
    bool WriteStartStop(int chamber, const AnsiString& value);
    void SetStatusBit(int digit, int bit, bool on);

    int FAddress;
    TKvModel FModel;
    std::map<AnsiString, AnsiString> FValues;
    double FPhaseSeconds[4] = {};
    double FTotalSeconds[4] = {};
};

// Helpers of the simulator's value texts.
bool KvParseNumber(const AnsiString& text, double& value);
AnsiString KvFormatNumber(double value, int decimals);
