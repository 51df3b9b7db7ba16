// The controllers' own view of their parameter tables: which mnemonics a model has, which of them an
// operator may write, and the limits a written value must keep. Kept apart from the application's
// tables on purpose: the simulator is a test double and must not share code with what it tests.
#pragma once

#include "framework/core/Types.h"

#include <vector>

enum class TKvModel { KV14, KV12, KV11 };

struct TKvRow {
    AnsiString Mnemonic;
    bool Writable = false;   // an operator or a configuration file may write it
    bool Numeric = false;    // the value is a number (else a status word or identity text)
    int Min = 0;             // limits in counts of the last shown digit (value x 10^Decimals)
    int Max = 0;
    int Decimals = 0;
};

// The rows of a model in table order (KV14 and KV12: 104, KV11: 86).
const std::vector<TKvRow>& KvRows(TKvModel model);
// The row of a mnemonic (compared byte for byte, case-sensitive), or null.
const TKvRow* KvFindRow(TKvModel model, const AnsiString& mnemonic);
// What the controller answers to "II".
AnsiString KvIdentity(TKvModel model);
// "KV14", "KV12", "KV11"; and back, case-insensitive (false for an unknown name).
AnsiString KvModelName(TKvModel model);
bool KvParseModel(const AnsiString& name, TKvModel& model);
// Chambers the controller drives: 4, 2 and 1.
int KvChamberCount(TKvModel model);
