// The run-time library: exceptions, text and number conversions, date-times, files and paths.
#include "framework/core/SysUtils.h"

void Abort()
{
    throw EAbort("Operation aborted");
}
