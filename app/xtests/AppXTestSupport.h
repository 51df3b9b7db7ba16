// Helpers of the program's real-input tests: where to click a control, a control found by its caption,
// and a moment written to the millisecond for messages.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/RealInput.h"

inline AnsiString Stamp(TDateTime value)
{
    return FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", value);
}

inline TPoint Middle(TControl* control)
{
    return ScreenPointOf(control, {control->GetWidth() / 2, control->GetHeight() / 2});
}

// The first control under parent, at any depth, whose caption is the text.
inline TControl* FindByCaption(TWinControl* parent, const AnsiString& caption)
{
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* control = parent->GetControl(i);
        if (control->GetCaption() == caption)
            return control;
        if (auto* inner = dynamic_cast<TWinControl*>(control))
            if (TControl* found = FindByCaption(inner, caption))
                return found;
    }
    return nullptr;
}
