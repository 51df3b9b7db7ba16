// What the device frame, its configuration files and the bus worker share: the bus's control
// characters, the outcome of an exchange, write modes, the parameter rows every controller model
// publishes, and the bus's number grammar.
#pragma once

#include "framework/core/SysUtils.h"

// Control characters of the bus.
namespace BusChar {
inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr char EOT = 0x04;
inline constexpr char ENQ = 0x05;
inline constexpr char ACK = 0x06;
inline constexpr char NAK = 0x15;
inline constexpr char Wildcard = '~';
} // namespace BusChar

enum DeviceState : Byte { dsIdentify = 0, dsReadAll = 1, dsOnline = 2, dsDeclined = 3 };

// Outcome of one exchange; bit 7 is always set, the low bits index ErrorNames.
enum BusStatus : Byte {
    bsOk = 0x80,
    bsCheckSum = 0x81,
    bsMnemonic = 0x82,
    bsTimeOut = 0x83,
    bsProtocol = 0x84,
    bsFormat = 0x85,
};

enum WriteMode : int { wmDevice = 0, wmGroup = 1, wmNetwork = 2 };

// Error label texts by status & 0x7F; fixed protocol names, never translated.
extern const AnsiString ErrorNames[6];

// One row of a model's parameter table. Limits are in display counts (value x 10^Decimals); on an
// option row they are option indexes.
struct ParameterDef {
    int Cyclic;
    const char* Mnemonic;
    int Writable;
    int MenuGroup;
    int Numeric;
    float Max;
    float Min;
    int Decimals;
    char Label[4];
    Cardinal Suffix;
    const WideString* Caption;
    const char* const* Options;
};

// The bus's number grammar, whatever the locale: optional blanks, optional sign, digits with an
// optional "." fraction, optional exponent, optional blanks. Anything else, an empty text, or a
// number beyond single precision is refused.
bool TryBusStrToFloat(const AnsiString& text, float& value);
