// One program instance per folder: a lock on a file in the folder that the operating system releases
// when the holding process ends, however it ends (a crash or a kill included), so a stale lock never
// keeps the next start out. The file tells a second instance who holds the folder.
#pragma once

#include "framework/core/SysUtils.h"

VD_DECLARE_EXCEPTION(EFolderInUse, Exception);

class TFolderLock {
public:
    // Takes the lock of the folder (the file LockFileName in it, created when missing). Raises
    // EFolderInUse when another instance has it, with the program's own words: inUseText, whose five
    // "%s" take the folder and the holder's process number, user, host and start time in that order (a
    // missing "%s" leaves its value out, a sixth stays as it is). Raises EInOutError when the folder
    // cannot take a lock file.
    TFolderLock(const AnsiString& folder, const AnsiString& inUseText);
    // Releases the lock; the file stays, so a waiting start never races a removal.
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    const AnsiString& FileName() const { return FFileName; }

    static constexpr const char* LockFileName = ".vapordeck.lock";

private:
    AnsiString FFileName;
    int FFd = -1;
};
