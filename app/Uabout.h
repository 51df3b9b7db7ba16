// The about box's unit. Holds GetMyDocuments, which the main window needs before any form exists.
#pragma once

#include "framework/core/Types.h"

// The user's Documents folder without a trailing separator; raises Exception "Ne mogu da nađem
// lokaciju foldera Documents !" when the desktop cannot tell it.
AnsiString GetMyDocuments();
