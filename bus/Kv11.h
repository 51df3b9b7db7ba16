// The single-chamber controller KV11: its 86-row parameter table and the device frame that serves it.
#pragma once

#include "bus/Tdev.h"

inline constexpr int KV11ParameterCount = 86;

extern ParameterDef KV11Parameters[KV11ParameterCount];

// Points every row's caption at its language text again (done once when the program starts, and by
// ApplyLanguage).
void FillKV11Captions();

class TKV11 : public TBelvoDevice {
public:
    // chamberCount is always 1 and not used; it keeps the constructor alike for every model.
    TKV11(Byte groupDigit, Byte unitDigit, int chamberCount);

    int ParameterCount() const override;
    const ParameterDef* Parameter(int i) const override;
    // The controller answers ">1143" to "II".
    bool Identify() override;
    void ApplyLanguage() override;
};
