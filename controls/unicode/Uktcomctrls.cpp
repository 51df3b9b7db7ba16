// Common controls with wide hints and captions.
#include "controls/unicode/Uktcomctrls.h"

#include "controls/unicode/Uktclasses.h"

WideString TUktStatusBar::GetSimpleText()
{
    return GetSyncedWideString(FWideSimpleText, TStatusBar::GetSimpleText());
}

void TUktStatusBar::SetSimpleText(const WideString& value)
{
    SetSyncedWideString(value, FWideSimpleText, TStatusBar::GetSimpleText(),
                        [this](const AnsiString& ansi) { TStatusBar::SetSimpleText(ansi); });
}
