// Forms and the application object of the kit (accelerator test for wide captions).
#pragma once

#include "framework/core/Types.h"

// True when the typed character is the caption's hot key, compared without regard to case.
bool IsWideCharAccel(Word charCode, const WideString& caption);
