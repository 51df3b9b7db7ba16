/*
 * Checks that Abort raises EAbort and not some other exception type.
 */
#include "framework/core/SysUtils.h"

#include <gtest/gtest.h>

TEST(Abort, RaisesTheSilentException)
{
    EXPECT_THROW(Abort(), EAbort);
}
