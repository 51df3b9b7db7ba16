// The state of a file on disk, to tell whether its content may have changed without reading it.
#pragma once

#include "framework/core/SysUtils.h"

// What tells one content of a file from another without reading it: the file's identity, size and
// modification and change times (nanoseconds), and when it was looked at. Two equal states of a name
// mean the same content, as far as the file system can tell; a file changed within the same tick of its
// clock keeps its times, so a state taken less than SettleNs after the file's last change proves nothing
// (Settled is false).
struct TFileState {
    TFileIdentity Identity;
    Int64 Size = -1;
    Int64 ModifiedNs = 0;
    Int64 ChangedNs = 0;
    Int64 TakenNs = 0;
    static constexpr Int64 SettleNs = 2000000000;
    bool SameContent(const TFileState& other) const
    {
        return Identity == other.Identity && Size == other.Size && ModifiedNs == other.ModifiedNs &&
               ChangedNs == other.ChangedNs;
    }
    bool Settled() const
    {
        return Size >= 0 && (ModifiedNs > ChangedNs ? ModifiedNs : ChangedNs) + SettleNs < TakenNs;
    }
};
// The state of the file a name leads to; false when there is none.
bool GetFileState(const AnsiString& fileName, TFileState& state);
// As ReadFileBytes; state is the file's state taken before its bytes were read, so a change during the
// read leaves a state that no later look matches.
int ReadFileBytes(const AnsiString& fileName, AnsiString& bytes, TFileState& state);
// As ReadFileBytes for a file of at most maxBytes: a longer one is not read beyond that and gives EFBIG,
// so a file chosen by mistake (or made to exhaust memory) costs no more than maxBytes + 1.
int ReadFileBytes(const AnsiString& fileName, AnsiString& bytes, std::size_t maxBytes);
