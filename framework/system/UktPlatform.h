// The POSIX services the Unicode kit's wide file, folder, module and locale functions stand on.
// Names are UTF-8 paths; failures are reported by the result and by the calling thread's last
// error, an errno value, as the Windows functions the kit wraps report theirs.
#pragma once

#include "framework/core/Types.h"

#include <vector>

namespace UktPlatform {

// The calling thread's last error (errno values; 0 when none).
int GetLastError();
void SetLastError(int errorCode);

// errno values the kit names itself.
constexpr int ErrorNoEntry = 2;        // ENOENT
constexpr int ErrorAccess = 13;        // EACCES
constexpr int ErrorExists = 17;        // EEXIST
constexpr int ErrorInvalid = 22;       // EINVAL
constexpr int ErrorRange = 34;         // ERANGE
constexpr int ErrorNotSupported = 38;  // ENOSYS
constexpr int ErrorNoMoreFiles = 61;   // ENODATA

// The system's text for an error code; empty when the system has none for it.
AnsiString ErrorText(int errorCode);

// Full path of the running executable; empty when it cannot be told.
AnsiString ExecutablePath();
// The program's arguments, the program name first.
std::vector<AnsiString> CommandLineArguments();

// The locale the user chose (LC_ALL, LC_MESSAGES or LANG, as "sr_RS.UTF-8"); empty when none.
AnsiString UserLocaleName();

AnsiString GetCurrentDirectory();
bool SetCurrentDirectory(const AnsiString& path);
// The folder for temporary files ($TMPDIR or /tmp), with a trailing "/".
AnsiString TempDirectory();
AnsiString ComputerName();
AnsiString UserName();

struct TFileInfo {
    bool IsDirectory = false;
    bool IsWritable = false;
    Int64 Size = 0;
    // Last write: seconds since 1970 (UTC) and the nanoseconds within that second.
    Int64 ModifiedSeconds = 0;
    int ModifiedNanoseconds = 0;
    // Last change of content or status (set by the system on every write and rename, not settable
    // by programs), and the file's identity: a file replaced by a rename has a new one.
    Int64 ChangedSeconds = 0;
    int ChangedNanoseconds = 0;
    UInt64 Device = 0;
    UInt64 Inode = 0;
};
// False (last error set) when the name does not exist or cannot be examined.
bool GetFileInfo(const AnsiString& path, TFileInfo& info);

// Local broken-down time of a UTC second count.
struct TLocalTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
TLocalTime ToLocalTime(Int64 secondsSince1970);

// Opens or creates a file. access: 0 read, 1 write, 2 both. disposition as the Windows values:
// 1 create new, 2 create always, 3 open existing, 4 open always, 5 truncate existing.
// Returns a descriptor, or -1.
int OpenFile(const AnsiString& path, int access, int disposition);
bool CloseFile(int fd);
// Bytes transferred, or -1.
Int64 ReadFile(int fd, void* buffer, Int64 count);
Int64 WriteFile(int fd, const void* buffer, Int64 count);
// origin: 0 beginning, 1 current, 2 end. Returns the new position, or -1.
Int64 SeekFile(int fd, Int64 offset, int origin);

bool CreateDirectory(const AnsiString& path);
bool RemoveDirectory(const AnsiString& path);
bool DeleteFile(const AnsiString& path);
// Fails with ErrorExists when the target exists, as a move on Windows does.
bool MoveFile(const AnsiString& from, const AnsiString& to);
// Copies the bytes and the permissions through a temporary file put in place as one step, so a
// failed copy keeps the old target; with failIfExists an existing target, even one that appears
// during the copy, is never replaced (ErrorExists).
bool CopyFile(const AnsiString& from, const AnsiString& to, bool failIfExists);
// Replaces the file's content as one step (the run-time library's WriteFileAtomically): a failure
// or a crash leaves the old file whole; a new file gets the permissions the umask allows.
bool WriteFileAtomically(const AnsiString& path, const AnsiString& bytes);
// Adds or removes the write permission of owner, group and others.
bool SetWritable(const AnsiString& path, bool writable);
// The names in a folder, "." and ".." included; false when it cannot be read.
bool ListDirectory(const AnsiString& path, std::vector<AnsiString>& names);
// Free and total bytes of the file system holding the path.
bool DiskSpace(const AnsiString& path, UInt64& freeBytes, UInt64& totalBytes);
// Renames a file or folder, replacing an existing file of the new name in one step (a crash leaves the old
// or the new one, never neither). Fails with EXDEV across file systems.
bool RenameReplacing(const AnsiString& from, const AnsiString& to);
// Moves a file or folder into the desktop's trash, from where the user can restore it.
bool MoveToTrash(const AnsiString& path);
// True for a file that anyone may run (any execute permission).
bool IsExecutable(const AnsiString& path);
// True for a symbolic link (which a folder operation acts on itself, never on what it points to).
bool IsSymbolicLink(const AnsiString& path);

// The file system holding a path: its type ("ext4", "vfat", "tmpfs"), its label (empty when it has none),
// a serial number (a FAT volume's own serial, else the first 32 bits of the file system's UUID; 0 when it
// has neither), the longest file name it takes, and whether it is mounted read-only.
struct TVolumeInfo {
    AnsiString TypeName;
    AnsiString Label;
    Cardinal Serial = 0;
    Cardinal MaxNameLength = 255;
    bool ReadOnly = false;
};
bool VolumeInformation(const AnsiString& path, TVolumeInfo& info);

// Character type bits of one UTF-16 code unit (Windows CT_CTYPE1: upper 0x1, lower 0x2, digit 0x4,
// space 0x8, punctuation 0x10, control 0x20, blank 0x40, hex digit 0x80, alphabetic 0x100).
Word CharTypeBits(WideChar c);

// Shared libraries: a handle (0 on failure, with the loader's message in LoadLibraryError()).
std::uintptr_t LoadLibrary(const AnsiString& path);
bool FreeLibrary(std::uintptr_t module);
AnsiString LoadLibraryError();

} // namespace UktPlatform
