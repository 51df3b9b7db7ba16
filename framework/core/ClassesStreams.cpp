// The class library's streams: the stream base, handle and file streams, memory and string streams.
#include "framework/core/Classes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// TStream

void TStream::ReadBuffer(void* buffer, int count)
{
    // A short read counts as a failure, so on return the buffer holds exactly count bytes. A
    // negative count throws before Read is called, and a zero count never reaches Read.
    if (count != 0 && (count < 0 || Read(buffer, count) != count))
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count)
{
    // Same contract as ReadBuffer: a partial write throws, though the bytes already accepted by
    // Write stay written.
    if (count != 0 && (count < 0 || Write(buffer, count) != count))
        throw EWriteError("Stream write error");
}

Int64 TStream::CopyFrom(TStream* source, Int64 count)
{
    // Zero stands for the whole source, which is rewound first. A nonzero count copies from
    // wherever the source currently stands.
    if (count == 0) {
        source->SetPosition(0);
        count = source->GetSize();
    }
    const int bufferSize = 0xF000;
    // The buffer is never larger than the copy needs. For a count of 100000 it holds 61440 bytes,
    // and the loop moves 61440 and then 38560.
    std::vector<char> buffer(static_cast<std::size_t>(std::min<Int64>(count, bufferSize)));
    Int64 left = count;
    while (left > 0) {
        int n = static_cast<int>(std::min<Int64>(left, bufferSize));
        source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

Int64 TStream::GetSize()
{
    // The size is found by seeking to the end, so the old position is noted first and restored
    // afterwards. The handle must therefore be seekable for the result to mean anything.
    Int64 position = Seek(0, soCurrent);
    Int64 size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(Int64)
{
}

// ---------------------------------------------------------------------------------------------
// THandleStream

THandleStream::THandleStream(HANDLE handle) : FHandle(handle)
{
}

int THandleStream::Read(void* buffer, int count)
{
    return FileRead(static_cast<int>(FHandle), buffer, count);
}

int THandleStream::Write(const void* buffer, int count)
{
    return FileWrite(static_cast<int>(FHandle), buffer, count);
}

Int64 THandleStream::Seek(Int64 offset, TSeekOrigin origin)
{
    return FileSeek(static_cast<int>(FHandle), offset, origin == soBeginning ? 0 : (origin == soCurrent ? 1 : 2));
}

void THandleStream::SetSize(Int64 newSize)
{
    // Seeking first leaves the position at the new end once the file has been cut or extended.
    Seek(newSize, soBeginning);
    if (!FileTruncate(static_cast<int>(FHandle), newSize))
        RaiseLastOSError();
}

// ---------------------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const AnsiString& fileName, Word mode) : TFileStream(fileName, mode, 0666)
{
}

// The base starts with handle -1 and gets the real one only after a successful open. If this
// constructor throws, the destructor does not run, so no close is attempted on -1.
TFileStream::TFileStream(const AnsiString& fileName, Word mode, Cardinal rights)
    : THandleStream(static_cast<HANDLE>(-1)), FFileName(fileName)
{
    int error = 0;
    // All bits of fmCreate must be present; a mode sharing only some of them goes on to open an
    // existing file.
    if ((mode & fmCreate) == fmCreate) {
        const int fd = FileCreate(fileName, rights, error);
        if (fd < 0)
            throw EFCreateError("Cannot create file \"" + ExpandFileName(fileName) + "\". " + SysErrorMessage(error));
        FHandle = static_cast<HANDLE>(fd);
        return;
    }
    // Only the low two bits reach FileOpen; higher bits of the mode are dropped here.
    const int access = mode & 3;
    const int fd = FileOpen(fileName, access, error);
    if (fd < 0)
        throw EFOpenError("Cannot open file \"" + ExpandFileName(fileName) + "\". " + SysErrorMessage(error));
    FHandle = static_cast<HANDLE>(fd);
}

TFileStream::~TFileStream()
{
    FileClose(static_cast<int>(FHandle));
}

// ---------------------------------------------------------------------------------------------
// TCustomMemoryStream, TMemoryStream

void TCustomMemoryStream::SetPointer(void* memory, Int64 size)
{
    FMemory = memory;
    FSize = size;
}

int TCustomMemoryStream::Read(void* buffer, int count)
{
    // Seek does not limit the position, so it can be negative or past the end here; both read
    // nothing.
    if (FPosition < 0 || count <= 0 || FPosition >= FSize)
        return 0;
    // Clips the request to what is left: with size 10, position 8 and count 5, two bytes are
    // copied.
    Int64 n = std::min<Int64>(FSize - FPosition, count);
    std::memcpy(buffer, static_cast<const char*>(FMemory) + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return static_cast<int>(n);
}

Int64 TCustomMemoryStream::Seek(Int64 offset, TSeekOrigin origin)
{
    // The result is not clamped. A position past the end is legal and lets a later Write extend
    // the stream, while Read and Write return 0 at a negative one. From the end, size 100 and
    // offset -10 give 90.
    switch (origin) {
    case soBeginning:
        FPosition = offset;
        break;
    case soCurrent:
        FPosition += offset;
        break;
    case soEnd:
        FPosition = FSize + offset;
        break;
    }
    return FPosition;
}

// Writes the block from its start whatever the current position, which stays unchanged.
void TCustomMemoryStream::SaveToStream(TStream* stream)
{
    if (FSize > 0)
        stream->WriteBuffer(FMemory, static_cast<int>(FSize));
}

void TCustomMemoryStream::SaveToFile(const AnsiString& fileName)
{
    SaveBytesToFileWhole(fileName, FMemory, static_cast<std::size_t>(FSize));
}

void SaveBytesToFileWhole(const AnsiString& fileName, const void* data, std::size_t size)
{
    TFileReplacement replacement(fileName);
    replacement.Write(data, size);
    // A nonzero result from Commit is the system error number used in the message.
    if (const int error = replacement.Commit())
        throw EFCreateError("Cannot create file \"" + ExpandFileName(fileName) + "\". " + SysErrorMessage(error));
}

// The callback fills a memory stream first. If it throws, the file replacement has not yet begun.
void SaveToFileWhole(const AnsiString& fileName, const std::function<void(TStream* stream)>& write)
{
    TMemoryStream content;
    write(&content);
    SaveBytesToFileWhole(fileName, content.Memory(), static_cast<std::size_t>(content.GetSize()));
}

TMemoryStream::~TMemoryStream()
{
    std::free(FMemory);
}

void TMemoryStream::SetCapacity(Int64 newCapacity)
{
    if (newCapacity == FCapacity)
        return;
    if (newCapacity <= 0) {
        std::free(FMemory);
        FMemory = nullptr;
        FCapacity = 0;
        return;
    }
    // When realloc fails the old block is still valid, and FMemory and FCapacity are untouched, so
    // the stream keeps its content.
    void* memory = std::realloc(FMemory, static_cast<std::size_t>(newCapacity));
    if (memory == nullptr)
        throw EOutOfMemory("Out of memory while expanding memory stream");
    // Only the added tail is cleared. Together with the clearing in SetSize, this makes a gap left
    // by writing past the end read as zeros.
    if (newCapacity > FCapacity)
        std::memset(static_cast<char*>(memory) + FCapacity, 0, static_cast<std::size_t>(newCapacity - FCapacity));
    FMemory = memory;
    FCapacity = newCapacity;
}

void TMemoryStream::SetSize(Int64 newSize)
{
    if (newSize < 0)
        throw EStreamError("Invalid stream size " + IntToStr(newSize));
    Int64 oldPosition = FPosition;
    const Int64 memoryDelta = 0x2000;
    // Grow in steps; shrinking keeps the block unless the stream empties.
    if (newSize > FCapacity)
        SetCapacity((newSize + memoryDelta - 1) & ~(memoryDelta - 1));
    else if (newSize == 0)
        SetCapacity(0);
    // Clears the dropped bytes so that old data does not reappear if the stream grows again within
    // the same block. After shrinking to zero there is no block left to clear.
    if (newSize < FSize && FMemory != nullptr)
        std::memset(static_cast<char*>(FMemory) + newSize, 0, static_cast<std::size_t>(FSize - newSize));
    FSize = newSize;
    if (oldPosition > newSize)
        Seek(0, soEnd);
}

int TMemoryStream::Write(const void* buffer, int count)
{
    if (FPosition < 0 || count <= 0)
        return 0;
    Int64 end = FPosition + count;
    // Growing may move the block, so FMemory is used only after SetSize.
    if (end > FSize) {
        Int64 position = FPosition;
        SetSize(end);
        FPosition = position;
    }
    std::memcpy(static_cast<char*>(FMemory) + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition = end;
    return count;
}

void TMemoryStream::Clear()
{
    SetCapacity(0);
    FSize = 0;
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream)
{
    stream->SetPosition(0);
    Int64 count = stream->GetSize();
    // The block must be sized before reading because the data goes straight into FMemory. That
    // bypasses Write, so this stream's position is not advanced; SetSize only pulls it back if it
    // lay beyond the new end.
    SetSize(count);
    if (count != 0)
        stream->ReadBuffer(FMemory, static_cast<int>(count));
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

// ---------------------------------------------------------------------------------------------
// TStringStream

TStringStream::TStringStream(const AnsiString& dataString) : FDataString(dataString)
{
}

int TStringStream::Read(void* buffer, int count)
{
    // A negative count or a position at the end gives n of zero or less, and nothing is read.
    Int64 n = std::min<Int64>(GetSize() - FPosition, count);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, FDataString.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return static_cast<int>(n);
}

int TStringStream::Write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    // Overwrites in place and grows only past the end: six characters, position 4 and three bytes
    // give an end of 7, so the string is resized to 7.
    Int64 end = FPosition + count;
    if (end > GetSize())
        FDataString.resize(static_cast<std::size_t>(end));
    std::memcpy(FDataString.data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition = end;
    return count;
}

Int64 TStringStream::Seek(Int64 offset, TSeekOrigin origin)
{
    Int64 position = origin == soBeginning ? offset : (origin == soCurrent ? FPosition + offset : GetSize() + offset);
    // Unlike the memory stream, the position is held between 0 and the size. Write depends on
    // this, as it does not check for a negative position.
    FPosition = std::clamp<Int64>(position, 0, GetSize());
    return FPosition;
}

void TStringStream::SetSize(Int64 newSize)
{
    if (newSize < 0)
        throw EStreamError("Invalid stream size " + IntToStr(newSize));
    FDataString.resize(static_cast<std::size_t>(newSize));
    // Keeps the position within the shortened string, as Seek does.
    if (FPosition > newSize)
        FPosition = newSize;
}

// Returns fewer characters than asked when the end is near, and an empty string at the end,
// instead of throwing.
AnsiString TStringStream::ReadString(int count)
{
    Int64 n = std::min<Int64>(GetSize() - FPosition, count);
    if (n <= 0)
        return AnsiString();
    AnsiString result = FDataString.substr(static_cast<std::size_t>(FPosition), static_cast<std::size_t>(n));
    FPosition += n;
    return result;
}

void TStringStream::WriteString(const AnsiString& s)
{
    // Only the characters are written, with no length or terminator, so a reader must know how
    // many to ask for.
    Write(s.data(), static_cast<int>(s.size()));
}
