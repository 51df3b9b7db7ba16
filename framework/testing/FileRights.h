// A test's read-only file that is read-only also when the tests run as the superuser, who otherwise
// writes any file whatever its permission bits say.
#pragma once

#include "framework/core/Types.h"

// While it lives, the calling thread's own file access obeys the files' permission bits: a file of
// mode 444 cannot be opened for writing, as for an ordinary user. For a process without the
// superuser's rights this changes nothing. The thread's rights come back when it goes.
class TFileRightsObeyed {
public:
    TFileRightsObeyed();
    ~TFileRightsObeyed();
    TFileRightsObeyed(const TFileRightsObeyed&) = delete;
    TFileRightsObeyed& operator=(const TFileRightsObeyed&) = delete;

private:
    unsigned FDropped = 0;
};

// Makes the file readable only (mode 444) or readable and writable by its owner (mode 644).
void SetFileWritable(const AnsiString& fileName, bool writable);
