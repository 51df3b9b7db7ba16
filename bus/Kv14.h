// The four-chamber controller KV14, also fitted with two chambers as the KV12: its 104-row parameter
// table and the device frame that serves it.
#pragma once

#include "bus/Tdev.h"

inline constexpr int KV14ParameterCount = 104;

extern ParameterDef KV14Parameters[KV14ParameterCount];

// Points every row's caption at its language text again (done once when the program starts, and by
// ApplyLanguage).
void FillKV14Captions();

class TKV14 : public TBelvoDevice {
public:
    // chamberCount: 4 for a KV14, 2 for a KV12.
    TKV14(Byte groupDigit, Byte unitDigit, int chamberCount);

    int ParameterCount() const override;
    const ParameterDef* Parameter(int i) const override;
    // The controller answers ">1084" to "II", whether it serves four chambers or two.
    bool Identify() override;
    void ApplyLanguage() override;

    int FChamberCount = 4;
};
