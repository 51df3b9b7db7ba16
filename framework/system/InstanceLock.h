// One program instance per folder: a lock on a file in the folder that the operating system releases
// when the holding process ends, however it ends (a crash or a kill included), so a stale lock never
// keeps the next start out. The file tells a second instance who holds the folder.
#pragma once

#include "framework/core/SysUtils.h"

VD_DECLARE_EXCEPTION(EFolderInUse, Exception);

class TFolderLock {
public:
    // Takes the lock of the folder (the file LockFileName in it, created when missing). Raises
    // EFolderInUse naming the holder (process, user, host, since when) when another instance has it,
    // and EInOutError when the folder cannot take a lock file.
    explicit TFolderLock(const AnsiString& folder);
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
