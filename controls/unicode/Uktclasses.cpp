// Wide string lists, synced texts, helpers, text builders and wide-named streams of the kit.
#include "controls/unicode/Uktclasses.h"

#include "controls/unicode/Uktstreaming.h"
#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/Uktwindows.h"
#include "framework/core/Published.h"
#include "framework/core/TextCodec.h"

#include <algorithm>
#include <limits>
#include <cstring>

using Uktwidestrings::TWideStringItem;

namespace {

// Pairs BeginUpdate with EndUpdate even when loading throws in between, so a failed load cannot
// leave the list in its updating state. The list must outlive the scope.
class TWideUpdateScope {
public:
    explicit TWideUpdateScope(Uktwidestrings::TWideStrings* list) : FList(list) { FList->BeginUpdate(); }
    ~TWideUpdateScope() { FList->EndUpdate(); }
    TWideUpdateScope(const TWideUpdateScope&) = delete;
    TWideUpdateScope& operator=(const TWideUpdateScope&) = delete;

private:
    Uktwidestrings::TWideStrings* FList;
};

// The bytes from the stream's position to its end (as many as it actually delivers).
AnsiString ReadRest(TStream* stream)
{
    const Int64 size = stream->GetSize() - stream->GetPosition();
    if (size <= 0)
        return AnsiString();
    // A stream reads at most 2 GiB at a time; a text that large is refused before anything is taken.
    if (size > std::numeric_limits<int>::max())
        throw EReadError("Stream too large to read as text");
    AnsiString bytes(static_cast<size_t>(size), '\0');
    // One Read call is made and the buffer is cut to what it delivered: 100 bytes asked for and 60
    // delivered give a 60-byte text, and a zero or negative result gives an empty one.
    const int read = stream->Read(bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<size_t>(read > 0 ? read : 0));
    return bytes;
}

void WriteBytes(TStream* stream, const AnsiString& bytes)
{
    if (!bytes.empty())
        stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

// Both values in the first test lead to creation; any other mode is passed to WideFileOpen as it
// is. A failure raises instead of returning, and since TUktFileStream calls this while building
// its base, no stream object then comes into being. On success the caller has to close the handle.
HANDLE OpenOrCreate(const WideString& fileName, Word mode)
{
    if (mode == fmCreate || mode == 0xFFFF) {
        const HANDLE handle = WideFileCreate(fileName);
        if (handle == INVALID_HANDLE_VALUE)
            throw EFCreateError(u"Cannot create file " + WideExpandFileName(fileName));
        return handle;
    }
    const HANDLE handle = WideFileOpen(fileName, mode);
    if (handle == INVALID_HANDLE_VALUE)
        throw EFOpenError(u"Cannot open file " + WideExpandFileName(fileName));
    return handle;
}

WideString ResourceTypeName(const WideChar* resType)
{
    // An integer type is a number carried in the pointer itself, so it has to be recognised before
    // the pointer is read as text. The number 10 becomes "#10"; a real string is copied.
    if (Ukt_Is_IntResource(resType))
        return u"#" + Utf8ToWide(IntToStr(static_cast<Int64>(reinterpret_cast<std::uintptr_t>(resType))));
    return WideString(resType);
}

} // namespace

// ---- Streams ------------------------------------------------------------------------------------

TUktFileStream::TUktFileStream(const WideString& fileName, Word mode) : THandleStream(OpenOrCreate(fileName, mode)) {}

// The kit opened the handle in OpenOrCreate, so this class closes it.
TUktFileStream::~TUktFileStream()
{
    if (FHandle != INVALID_HANDLE_VALUE)
        Ukt_CloseHandle(FHandle);
}

void TUktMemoryStream::LoadFromFile(const WideString& fileName)
{
    TUktFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TUktMemoryStream::SaveToFile(const WideString& fileName)
{
    WideSaveToFileWhole(fileName, [this](TStream* stream) { SaveToStream(stream); });
}

TUktResourceStream::TUktResourceStream(HMODULE instance, const WideString& resName, const WideChar* resType)
{
    Initialize(instance, resName, resType);
}

// A numeric id is turned into the "#" form that ResourceTypeName also uses, so id 5 is looked up
// under the name "#5".
TUktResourceStream::TUktResourceStream(HMODULE instance, Word resId, const WideChar* resType)
{
    Initialize(instance, u"#" + Utf8ToWide(IntToStr(resId)), resType);
}

// Both constructors end here. The stream is pointed straight at the registry's bytes without a
// copy, and a name and type with no match raise EResNotFound, so a constructed stream has data
// behind it.
void TUktResourceStream::Initialize(HMODULE instance, const WideString& name, const WideChar* resType)
{
    const std::vector<Byte>* data = UktFindResource(instance, name, ResourceTypeName(resType));
    if (!data)
        throw EResNotFound(u"Resource " + name + u" not found");
    // The registry keeps its bytes for the program's lifetime; this stream never writes to them.
    SetPointer(const_cast<Byte*>(data->data()), static_cast<Int64>(data->size()));
}

// Refusing writes is what keeps the const_cast in Initialize harmless to the registry's shared
// bytes.
int TUktResourceStream::Write(const void*, int)
{
    throw EStreamError("Can't write to a read-only resource stream");
}

void TUktResourceStream::SaveToFile(const WideString& fileName)
{
    WideSaveToFileWhole(fileName, [this](TStream* stream) { SaveToStream(stream); });
}

// The buffer size is raised to at least 1 because Read divides by it. The start position of minus
// one buffer puts the window before the stream, so the first Read finds nothing buffered. The
// stream's size is taken once here and limits all later reads.
TBufferedStreamReader::TBufferedStreamReader(TStream* stream, int bufferSize)
    : FStream(stream), FStreamSize(stream->GetSize()), FBufferSize(std::max(bufferSize, 1)),
      FBufferStartPosition(-std::max(bufferSize, 1))
{
    FBuffer.resize(static_cast<size_t>(FBufferSize));
}

void TBufferedStreamReader::FillBuffer(Int64 position)
{
    try {
        // Refill from the reader's own position: its seeks never move the wrapped stream.
        FStream->Seek(position, soBeginning);
        // Near the end less than a full buffer is asked for: with a size of 1000, a buffer of 256
        // and position 900, wanted is 100.
        const Int64 wanted = std::min<Int64>(FBufferSize, FStreamSize - position);
        int read = 0;
        // A stream may deliver fewer bytes than asked for, so reading goes on until the block is
        // complete or nothing more comes.
        while (read < wanted) {
            const int n = FStream->Read(FBuffer.data() + read, static_cast<int>(wanted) - read);
            if (n <= 0)
                break;
            read += n;
        }
        // A stream that ended early (it shrank after the reader took its size) fills only part.
        FBufferFilled = read;
        FBufferStartPosition = position;
    } catch (...) {
        // After a failure the window is put back in front of the stream and emptied, so a
        // half-overwritten buffer is not served by the next Read.
        FBufferStartPosition = -FBufferSize;
        FBufferFilled = 0;
        throw;
    }
}

// Works in three steps: bytes left in the buffer, then whole buffer-sized blocks read straight
// into the caller's memory, then a refill for the tail. With a buffer of 100 holding bytes 0 to 99
// of a 1000-byte stream and the position at 90, a read of 250 takes 10 from the buffer, 200
// directly and 40 after a refill at 300, ending at 340.
int TBufferedStreamReader::Read(void* buffer, int count)
{
    // Seek accepts positions before the start, so they are caught here; like positions at or
    // beyond the end, they read as zero bytes.
    if (FVirtualPosition < 0 || count < 0)
        return 0;
    const Int64 available = FStreamSize - FVirtualPosition;
    if (available <= 0)
        return 0;
    const int wanted = static_cast<int>(std::min<Int64>(count, available));
    auto* out = static_cast<Byte*>(buffer);
    int done = 0;
    // Counts the buffered bytes from the current position onward. A negative count means the
    // position lies past the window, and one above FBufferFilled means it lies before it: a window
    // at 100 with 50 bytes and position 90 give 60, so the buffer is not used.
    Int64 inBuffer = FBufferStartPosition + FBufferFilled - FVirtualPosition;
    if (inBuffer < 0 || inBuffer > FBufferFilled)
        inBuffer = 0;
    const int fromBuffer = static_cast<int>(std::min<Int64>(inBuffer, wanted));
    if (fromBuffer > 0) {
        std::memcpy(out, FBuffer.data() + (FVirtualPosition - FBufferStartPosition), static_cast<size_t>(fromBuffer));
        done = fromBuffer;
    }
    const int rest = wanted - done;
    // Rounded down to whole buffers, which leaves a tail shorter than one buffer; a single
    // FillBuffer call is therefore enough for it.
    const int direct = (rest / FBufferSize) * FBufferSize;
    if (direct > 0) {
        FStream->Seek(FVirtualPosition + done, soBeginning);
        int read = 0;
        while (read < direct) {
            const int n = FStream->Read(out + done + read, direct - read);
            if (n <= 0)
                break;
            read += n;
        }
        done += read;
        // The stream ended earlier than its recorded size. The bytes that did arrive are counted
        // and returned, and no refill is tried for the tail.
        if (read < direct) {
            FVirtualPosition += done;
            return done;
        }
    }
    const int remainder = wanted - done;
    if (remainder > 0) {
        FillBuffer(FVirtualPosition + done);
        // A refill cut short by the stream's end can hold less than the remainder, so the smaller
        // number is copied and the caller gets a short count.
        const int take = std::min(remainder, FBufferFilled);
        std::memcpy(out + done, FBuffer.data(), static_cast<size_t>(take));
        done += take;
    }
    // The position moves only after the data has been copied. If the wrapped stream throws, it
    // stays where it was and the same read can be tried again.
    FVirtualPosition += done;
    return done;
}

int TBufferedStreamReader::Write(const void*, int)
{
    throw EUktInternalError("Internal Error: class can not write.");
}

// Only the virtual position changes; the wrapped stream is moved later, when Read needs its bytes.
// An origin outside the three cases leaves the position alone.
Int64 TBufferedStreamReader::Seek(Int64 offset, TSeekOrigin origin)
{
    // Positions are not clamped to the stream, only kept inside the 64-bit range.
    const auto add = [](Int64 base, Int64 offset) {
        Int64 sum = 0;
        // An overflowing sum sticks at the end of the range it ran towards: the largest position
        // plus 1 stays the largest, instead of wrapping round to a negative one.
        if (__builtin_add_overflow(base, offset, &sum))
            return offset < 0 ? std::numeric_limits<Int64>::min() : std::numeric_limits<Int64>::max();
        return sum;
    };
    switch (origin) {
    case soBeginning: FVirtualPosition = offset; break;
    case soCurrent: FVirtualPosition = add(FVirtualPosition, offset); break;
    case soEnd: FVirtualPosition = add(FStreamSize, offset); break;
    }
    return FVirtualPosition;
}

// ---- BOM detection and the 8-bit view -----------------------------------------------------------

TUktStreamCharSet AutoDetectCharacterSet(TStream* stream)
{
    // A recognised mark stays consumed, so the caller goes on reading at the first byte of text.
    // In the other cases the stream returns to where it started, and no data is lost.
    const Int64 start = stream->GetPosition();
    const Int64 remaining = stream->GetSize() - start;
    Byte mark[3] = {};
    if (remaining >= 2) {
        const int read = stream->Read(mark, 2);
        if (read == 2 && mark[0] == 0xFF && mark[1] == 0xFE)
            return csUnicode;
        if (read == 2 && mark[0] == 0xFE && mark[1] == 0xFF)
            return csUnicodeSwapped;
        // The three-byte test needs the first two bytes again. For EF BB BF 41 the first read
        // takes EF BB, this seek returns to the start, and the second read finds the UTF-8 mark
        // and leaves the stream at 41.
        stream->Seek(start, soBeginning);
    }
    if (remaining >= 3) {
        const int read = stream->Read(mark, 3);
        if (read == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
            return csUtf8;
        stream->Seek(start, soBeginning);
    }
    return csAnsi;
}

// The qualified call runs the framework's own loader even in a subclass that overrides
// LoadFromStream.
void TAnsiStrings::LoadFromFile(const WideString& fileName)
{
    TUktFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    TStrings::LoadFromStream(&stream);
}

void TAnsiStrings::SaveToFile(const WideString& fileName)
{
    WideSaveToFileWhole(fileName, [this](TStream* stream) { TStrings::SaveToStream(stream); });
}

void TAnsiStrings::LoadFromFileEx(const WideString& fileName, Cardinal codePage)
{
    TUktFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStreamEx(&stream, codePage);
}

void TAnsiStrings::SaveToFileEx(const WideString& fileName, Cardinal codePage)
{
    WideSaveToFileWhole(fileName, [this, codePage](TStream* stream) {
        // The mark is put in front for UTF-8 alone; text in another code page starts directly with
        // its first character.
        if (codePage == CP_UTF8)
            WriteBytes(stream, "\xEF\xBB\xBF");
        SaveToStreamEx(stream, codePage);
    });
}

TAnsiStringsForWideStringsAdapter::TAnsiStringsForWideStringsAdapter(Uktwidestrings::TWideStrings* wideStrings,
                                                                     Cardinal adapterCodePage)
    : FWideStrings(wideStrings), FAdapterCodePage(adapterCodePage)
{
}

// Zero stands for the system's default page and is looked up on each call, so an adapter created
// with 0, as TUktStrings does, follows a later change of that default.
Cardinal TAnsiStringsForWideStringsAdapter::AdapterCodePage() const
{
    return FAdapterCodePage == 0 ? DefaultSystemCodePage() : FAdapterCodePage;
}

// The adapter keeps no strings of its own: each access converts to or from the wide list. A
// character missing from the code page is lost in the result but stays intact in the wide list
// until the 8-bit item is put back.
AnsiString TAnsiStringsForWideStringsAdapter::Get(int index) const
{
    return WideStringToStringEx(FWideStrings->Get(index), AdapterCodePage());
}

int TAnsiStringsForWideStringsAdapter::GetCount() const { return FWideStrings->GetCount(); }
void TAnsiStringsForWideStringsAdapter::Clear() { FWideStrings->Clear(); }
void TAnsiStringsForWideStringsAdapter::Delete(int index) { FWideStrings->Delete(index); }

void TAnsiStringsForWideStringsAdapter::Insert(int index, const AnsiString& s)
{
    FWideStrings->Insert(index, StringToWideStringEx(s, AdapterCodePage()));
}

void TAnsiStringsForWideStringsAdapter::Put(int index, const AnsiString& s)
{
    FWideStrings->Put(index, StringToWideStringEx(s, AdapterCodePage()));
}

TObject* TAnsiStringsForWideStringsAdapter::GetObject(int index) const { return FWideStrings->GetObject(index); }

void TAnsiStringsForWideStringsAdapter::PutObject(int index, TObject* object)
{
    FWideStrings->PutObject(index, object);
}

// Passing the state on makes a batch of changes through the 8-bit view count as one batch on the
// wide list too.
void TAnsiStringsForWideStringsAdapter::SetUpdateState(bool updating)
{
    if (updating)
        FWideStrings->BeginUpdate();
    else
        FWideStrings->EndUpdate();
}

void TAnsiStringsForWideStringsAdapter::LoadFromStreamEx(TStream* stream, Cardinal codePage)
{
    // The update starts before the stream is read, so even a read that throws passes through a
    // matching EndUpdate. The text is converted in full before SetTextStr replaces the old lines.
    TWideUpdateScope update(FWideStrings);
    FWideStrings->SetTextStr(StringToWideStringEx(ReadRest(stream), codePage));
}

void TAnsiStringsForWideStringsAdapter::SaveToStreamEx(TStream* stream, Cardinal codePage)
{
    WriteBytes(stream, WideStringToStringEx(FWideStrings->GetTextStr(), codePage));
}

// ---- TUktStrings --------------------------------------------------------------------------------

TUktStrings::TUktStrings() : FAnsiStrings(std::make_unique<TAnsiStringsForWideStringsAdapter>(this, 0)) {}

// The adapter holds a raw pointer back to this list, so it is dropped first, while the list's
// other members still exist.
TUktStrings::~TUktStrings() { FAnsiStrings.reset(); }

void TUktStrings::LoadFromFile(const WideString& fileName)
{
    TUktFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    FDetectedFileCharSet = AutoDetectCharacterSet(&stream);
    // Detection above has consumed the mark. LoadFromStream looks for it again, so without going
    // back to the start a marked UTF-16 file would be taken for 8-bit text.
    stream.SetPosition(0);
    LoadFromStream(&stream);
}

void TUktStrings::LoadFromStream(TStream* stream) { LoadFromStream_BOM(stream, true); }
void TUktStrings::SaveToStream(TStream* stream) { SaveToStream_BOM(stream, true); }

void TUktStrings::SaveToFile(const WideString& fileName)
{
    WideSaveToFileWhole(fileName, [this](TStream* stream) { SaveToStream(stream); });
}

void TUktStrings::LoadFromStream_BOM(TStream* stream, bool withBOM)
{
    TWideUpdateScope update(this);
    // Without a mark expected, the bytes are taken as UTF-16 in the normal order and nothing is
    // tested or skipped.
    const TUktStreamCharSet charSet = withBOM ? AutoDetectCharacterSet(stream) : csUnicode;
    const AnsiString bytes = ReadRest(stream);
    WideString text;
    switch (charSet) {
    case csUnicode:
    case csUnicodeSwapped:
        // A single byte cannot hold a UTF-16 character, so text stays empty and the list ends up
        // cleared.
        if (bytes.size() >= 2) {
            text = UCS2ToWideString(bytes);
            // Conversion comes first and swapping second: for a file FE FF 00 41 the bytes 00 41
            // are first taken as 0x4100 and then swapped to 0x0041, the letter A.
            if (charSet == csUnicodeSwapped)
                StrSwapByteOrder(text.data());
        }
        break;
    case csUtf8:
        // Ill-formed bytes become U+FFFD: one bad byte never costs the whole file.
        text = UTF8ToWideString(bytes);
        break;
    case csAnsi:
        text = UktAnsiToWide(bytes);
        break;
    }
    SetTextStr(text);
}

// The output is UTF-16 whatever character set the text was loaded from. A stream saved without the
// mark has to be loaded with withBOM false, or its bytes are read as 8-bit text.
void TUktStrings::SaveToStream_BOM(TStream* stream, bool withBOM)
{
    if (withBOM)
        WriteBytes(stream, "\xFF\xFE");
    WriteBytes(stream, WideStringToUCS2(GetTextStr()));
}

// ---- TUktStringList -----------------------------------------------------------------------------

TUktStringList::~TUktStringList()
{
    // The handlers are dropped first, so the rest of the teardown cannot call into code that
    // expects a working list.
    OnChange = nullptr;
    OnChanging = nullptr;
}

// The limit is FCount and not the size of FList, because FList also holds the unused entries up to
// FCapacity.
void TUktStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= FCount)
        Error(u"List index out of bounds (%d)", index);
}

WideString TUktStringList::Get(int index) const
{
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].FString;
}

TObject* TUktStringList::GetObject(int index) const
{
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].FObject;
}

void TUktStringList::Put(int index, const WideString& s)
{
    // Replacing a string in place could break the order that Find's binary search depends on.
    // PutObject has no such test, since objects play no part in the order.
    if (FSorted)
        Error(u"Operation not allowed on sorted list", 0);
    CheckIndex(index);
    Changing();
    FList[static_cast<size_t>(index)].FString = s;
    Changed();
}

void TUktStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    Changing();
    FList[static_cast<size_t>(index)].FObject = object;
    Changed();
}

// FList is kept exactly FCapacity entries long, with the first FCount in use. A capacity below the
// count is refused, as it would cut off live entries; this also catches negative values.
void TUktStringList::SetCapacity(int newCapacity)
{
    if (newCapacity < FCount)
        Error(u"List capacity out of bounds (%d)", newCapacity);
    FList.resize(static_cast<size_t>(newCapacity));
    FCapacity = newCapacity;
}

void TUktStringList::SetUpdateState(bool updating)
{
    if (updating) {
        // OnChanging has to fire before the flag is set, and below the flag is cleared before
        // OnChange fires; in the other order both events would be suppressed. A batch thus gives
        // one event at each end.
        Changing();
        FUpdating = true;
    } else {
        FUpdating = false;
        Changed();
    }
}

int TUktStringList::CompareStrings(const WideString& s1, const WideString& s2) const
{
    return FCaseSensitive ? WideCompareStr(s1, s2) : WideCompareText(s1, s2);
}

int TUktStringList::Add(const WideString& s) { return AddObject(s, nullptr); }

int TUktStringList::AddObject(const WideString& s, TObject* object)
{
    // An unsorted list appends at FCount. On a sorted one Find replaces this with the place that
    // keeps the order, even when it returns false.
    int index = FCount;
    if (FSorted && Find(s, index)) {
        switch (FDuplicates) {
        // The existing entry's index is returned, and the object passed in is not stored.
        case dupIgnore: return index;
        // There is no break here: the case relies on Error raising, and returning from it would go
        // on to insert the duplicate.
        case dupError: Error(u"String list does not allow duplicates", 0);
        case dupAccept: break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TUktStringList::Clear()
{
    // Clearing an empty list fires no events.
    if (FCount == 0)
        return;
    Changing();
    FList.clear();
    FCount = 0;
    FCapacity = 0;
    Changed();
}

void TUktStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    FList.erase(FList.begin() + index);
    // The erase shortens FList by one, so an empty entry is added at the end to keep its length
    // equal to FCapacity. With capacity 8 and 5 strings, a deletion leaves 4 strings and still 8
    // entries.
    FList.emplace_back();
    --FCount;
    Changed();
}

// Checks no index and fires no event; Exchange and CustomSort do that around it, so that a whole
// sort is reported as one change.
void TUktStringList::ExchangeItems(int index1, int index2)
{
    std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
}

void TUktStringList::Move(int curIndex, int newIndex)
{
    // Moving an entry onto itself is let through even on a sorted list, as it cannot disturb the
    // order.
    if (curIndex != newIndex && FSorted)
        Error(u"Operation not allowed on sorted list", 0);
    TUktStrings::Move(curIndex, newIndex);
}

void TUktStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    ExchangeItems(index1, index2);
    Changed();
}

// A binary search that needs the entries ordered by CompareStrings. Found or not, index receives
// the first place where s can stand: for "d" in a, c, e it tries c, then e, and gives 2. An empty
// list gives 0.
bool TUktStringList::Find(const WideString& s, int& index) const
{
    bool result = false;
    int l = 0;
    int h = FCount - 1;
    while (l <= h) {
        const int i = (l + h) / 2;
        const int c = CompareStrings(FList[static_cast<size_t>(i)].FString, s);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                result = true;
                // Setting l above h ends the search at the first hit. With dupAccept it goes on to
                // the left instead, so "b" in a, b, b, b gives index 1, the first of the equal
                // entries.
                if (FDuplicates != dupAccept)
                    l = i;
            }
        }
    }
    index = l;
    return result;
}

int TUktStringList::IndexOf(const WideString& s) const
{
    if (!FSorted)
        return TUktStrings::IndexOf(s);
    int index = -1;
    return Find(s, index) ? index : -1;
}

int TUktStringList::IndexOfName(const WideString& name) const
{
    if (!FSorted)
        return TUktStrings::IndexOfName(name);
    // Find seldom meets this key exactly, so its result is ignored and only the place it gives is
    // used. In Color=red, Size=10 the key "Size=" belongs just before "Size=10", which gives index
    // 1, and the prefix comparison then confirms it.
    const WideString key = name + GetNameValueSeparator();
    int index = -1;
    Find(key, index);
    // The place is FCount when the key sorts after all entries, and that slot holds no string in
    // use.
    if (index >= 0 && index < FCount &&
        CompareStrings(FList[static_cast<size_t>(index)].FString.substr(0, key.size()), key) == 0)
        return index;
    return -1;
}

void TUktStringList::Insert(int index, const WideString& s) { InsertObject(index, s, nullptr); }

void TUktStringList::InsertObject(int index, const WideString& s, TObject* object)
{
    if (FSorted)
        Error(u"Operation not allowed on sorted list", 0);
    // An index equal to FCount is allowed and appends.
    if (index < 0 || index > FCount)
        Error(u"List index out of bounds (%d)", index);
    InsertItem(index, s, object);
}

// Neither the index nor the sort order is checked here; AddObject and InsertObject answer for
// both.
void TUktStringList::InsertItem(int index, const WideString& s, TObject* object)
{
    Changing();
    if (FCount == FCapacity)
        Grow();
    // The tail moves up from its last entry so that nothing is overwritten before it has moved:
    // inserting at 1 in a, b, c sends c to 3 and b to 2. Grow has made sure that the entry at
    // FCount exists.
    std::move_backward(FList.begin() + index, FList.begin() + FCount, FList.begin() + FCount + 1);
    FList[static_cast<size_t>(index)] = {s, object};
    ++FCount;
    Changed();
}

void TUktStringList::Grow()
{
    // Small lists grow by 4, middle ones by 16 and large ones by a quarter, so the capacity runs
    // 0, 4, 8, 12, 28, 44, 60, 76, 95.
    const int delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    SetCapacity(FCapacity + delta);
}

void TUktStringList::Changed()
{
    if (!FUpdating && OnChange)
        OnChange(this);
}

void TUktStringList::Changing()
{
    if (!FUpdating && OnChanging)
        OnChanging(this);
}

void TUktStringList::Sort()
{
    CustomSort([](TUktStringList* list, int index1, int index2) {
        return list->CompareStrings(list->FList[static_cast<size_t>(index1)].FString,
                                    list->FList[static_cast<size_t>(index2)].FString);
    });
}

void TUktStringList::CustomSort(TWideStringListSortCompare compare)
{
    // A list marked as sorted is left alone, since another comparison would break the order Find
    // needs. Fewer than two strings need no work and fire no events.
    if (FSorted || FCount < 2)
        return;
    Changing();
    QuickSort(0, FCount - 1, compare);
    Changed();
}

void TUktStringList::QuickSort(int l, int r, TWideStringListSortCompare compare)
{
    // The smaller side of each split is sorted by a nested call and the larger one by the loop, so the nesting
    // stays within log2 of the count whatever order the strings come in.
    while (l < r) {
        int i = l;
        int j = r;
        // The compare function takes indexes, so the pivot is remembered by its place and not by a
        // copy of its text.
        int p = l + (r - l) / 2;
        do {
            // These scans have no bounds test: they stop at the pivot or at entries already
            // exchanged. The compare function must therefore give a consistent order, with 0 for
            // an entry against itself.
            while (compare(this, i, p) < 0)
                ++i;
            while (compare(this, j, p) > 0)
                --j;
            if (i <= j) {
                ExchangeItems(i, j);
                // When the exchange moves the pivot, p has to follow it. In b, c, a the pivot c at
                // 1 changes places with a at 2, so p becomes 2; otherwise the next comparisons
                // would be made against a.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - l < r - i) {
            if (l < j)
                QuickSort(l, j, compare);
            l = i;
        } else {
            if (i < r)
                QuickSort(i, r, compare);
            r = j;
        }
    }
}

void TUktStringList::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    // Sorting comes before the flag is set, because CustomSort does nothing on a list already
    // marked as sorted. Turning the flag off keeps the present order.
    if (value)
        Sort();
    FSorted = value;
}

void TUktStringList::SetCaseSensitive(bool value)
{
    if (value == FCaseSensitive)
        return;
    FCaseSensitive = value;
    if (FSorted) {
        // Sort() leaves a sorted list alone, so re-sort explicitly: a binary search over the old
        // order would miss entries under the new comparison.
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

// ---- Synced wide texts --------------------------------------------------------------------------

WideString GetSyncedWideString(WideString& wideField, const AnsiString& ansiValue)
{
    if (UktWideToAnsi(wideField) != ansiValue)
        wideField = UktAnsiToWide(ansiValue);
    return wideField;
}

void SetSyncedWideString(const WideString& value, WideString& wideField, const AnsiString& ansiValue,
                         const TSetAnsiStrEvent& setAnsiText)
{
    if (value == GetSyncedWideString(wideField, ansiValue))
        return;
    const AnsiString ansi = UktWideToAnsi(value);
    if (UktAnsiToWide(ansi) != value && ansiValue == ansi)
        setAnsiText(AnsiString());
    // The field is stored before the 8-bit text is set, so a handler that runs during the call and
    // reads through GetSyncedWideString finds the two in step and gets the new text.
    wideField = value;
    setAnsiText(ansi);
}

// ---- Helper components --------------------------------------------------------------------------

bool FindSortedListByTarget(TList* list, const TListTargetCompare& compare, void* target, int& index)
{
    bool result = false;
    int l = 0;
    int h = list->GetCount() - 1;
    while (l <= h) {
        const int i = (l + h) / 2;
        const int c = compare(list->Get(i), target);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                result = true;
                // Raising l above the lowered h ends the search at the first match.
                l = i;
            }
        }
    }
    // Without a match this is the place where the target would have to be inserted to keep the
    // order, and the helper's constructor uses it so.
    index = l;
    return result;
}

namespace {

// Helpers are ordered by the address of the component they serve. The addresses are compared as
// integers because the language gives no fixed order for unrelated pointers. The list must hold
// pointers stored as TWideComponentHelper, since the cast back from void* is unchecked.
int CompareHelperTarget(void* item, void* target)
{
    const auto served = reinterpret_cast<std::uintptr_t>(static_cast<TWideComponentHelper*>(item)->Component());
    const auto wanted = reinterpret_cast<std::uintptr_t>(target);
    return served < wanted ? -1 : served > wanted ? 1 : 0;
}

} // namespace

TWideComponentHelperList::~TWideComponentHelperList()
{
    // Helpers outliving their list must not reach back into it.
    for (int i = 0; i < GetCount(); ++i)
        static_cast<TWideComponentHelper*>(Get(i))->Notification(nullptr, opInsert);
    Clear();
}

// A helper needs both a component and a list, which this constructor cannot supply, so it refuses
// to build one.
TWideComponentHelper::TWideComponentHelper(TComponent* owner) : TComponent(owner)
{
    throw EUktInternalError("UKT Internal Error: TWideComponentHelper.Create should never be encountered.");
}

TWideComponentHelper::TWideComponentHelper(TComponent* component, TWideComponentHelperList* componentHelperList)
    : TComponent(nullptr), FComponent(component), FList(componentHelperList)
{
    // Asks the component to report its destruction, on which Notification deletes this helper. The
    // helper has no owner, so nothing else in this class ends its life.
    FComponent->FreeNotification(this);
    int index = 0;
    FindSortedListByTarget(FList, CompareHelperTarget, FComponent, index);
    // Inserting at the place found keeps the list ordered by component address, without which the
    // binary search in FindWideComponentHelper would miss entries.
    FList->Insert(index, this);
}

TWideComponentHelper::~TWideComponentHelper()
{
    // FList is null once the list has gone, and FComponent is null when the component's own
    // destruction started this; either way the partner is not touched again. Otherwise both drop
    // their pointer to the helper.
    if (FList)
        FList->Remove(this);
    if (FComponent)
        FComponent->RemoveFreeNotification(this);
}

// A null component with opInsert is a signal between the list's destructor and its helpers, so it
// is handled before the inherited code sees it.
void TWideComponentHelper::Notification(TComponent* component, TOperation operation)
{
    if (component == nullptr && operation == opInsert) {
        FList = nullptr; // the list is going
        return;
    }
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FComponent) {
        // Cleared before the delete so that the destructor does not call back into a component
        // that is being destroyed. The helper must live on the heap, and nothing may use it after
        // the next line.
        FComponent = nullptr;
        delete this;
    }
}

TWideComponentHelper* FindWideComponentHelper(TWideComponentHelperList* componentHelperList, TComponent* component)
{
    int index = 0;
    if (!FindSortedListByTarget(componentHelperList, CompareHelperTarget, component, index))
        return nullptr;
    auto* helper = static_cast<TWideComponentHelper*>(componentHelperList->Get(index));
    // Guards against a list whose order no longer matches the components; a component without a
    // helper is an ordinary case and has already returned null.
    if (helper->Component() != component)
        throw EUktInternalError("UKT Internal Error: FindWideComponentHelperIndex failed.");
    return helper;
}

// ---- Text builders ------------------------------------------------------------------------------

void TBufferedAnsiString::Clear()
{
    FLastWriteIndex = 0;
    // The buffer keeps its size, so the old characters must be zeroed: Value reads up to the first
    // zero, and after "Hello" a new "Hi" would otherwise come out as "Hillo".
    std::fill(FBuffer.begin(), FBuffer.end(), '\0');
}

void TBufferedAnsiString::AddChar(char c)
{
    ++FLastWriteIndex;
    if (FLastWriteIndex > static_cast<int>(FBuffer.size())) {
        // Each step adds the current size, but at least 32 and at most 256 characters, so the
        // buffer goes 32, 64, 128, 256, 512, 768.
        const size_t grow = std::min<size_t>(std::max<size_t>(32, FBuffer.size()), 256);
        FBuffer.append(grow, '\0');
    }
    FBuffer[static_cast<size_t>(FLastWriteIndex - 1)] = c;
}

void TBufferedAnsiString::AddString(const AnsiString& s)
{
    if (s.empty())
        return;
    if (static_cast<int>(FBuffer.size()) < FLastWriteIndex + static_cast<int>(s.size())) {
        const size_t delta = std::max<size_t>(FBuffer.size() / 2, 8);
        // Adds the smallest multiple of delta that exceeds the string's length, so it fits however
        // full the buffer is. With 32 characters, 30 of them used, and 40 to add, delta is 16 and
        // the growth 48, giving 80 for the 70 needed.
        FBuffer.append(delta * (s.size() / delta + 1), '\0');
    }
    std::copy(s.begin(), s.end(), FBuffer.begin() + FLastWriteIndex);
    FLastWriteIndex += static_cast<int>(s.size());
}

void TBufferedAnsiString::AddBuffer(const char* buffer, int count)
{
    // No buffer is an empty one.
    if (!buffer)
        return;
    // Copying ends at count characters or at a zero, whichever comes first, so count may exceed
    // the length of a terminated text.
    for (int i = 0; i < count && buffer[i]; ++i)
        AddChar(buffer[i]);
}

// The unused end of the buffer is zeros, so the first zero marks the end of the text. A completely
// full buffer has none, and find's npos then takes all of it. A zero passed to AddChar hides
// whatever is added after it.
AnsiString TBufferedAnsiString::Value() const { return FBuffer.substr(0, FBuffer.find('\0')); }

void TBufferedWideString::Clear()
{
    FLastWriteIndex = 0;
    // Zeroed for the same reason as in the 8-bit builder: Value looks for the first zero and not
    // at FLastWriteIndex.
    std::fill(FBuffer.begin(), FBuffer.end(), u'\0');
}

void TBufferedWideString::AddChar(WideChar c)
{
    ++FLastWriteIndex;
    if (FLastWriteIndex > static_cast<int>(FBuffer.size())) {
        const size_t grow = std::min<size_t>(std::max<size_t>(32, FBuffer.size()), 256);
        FBuffer.append(grow, u'\0');
    }
    FBuffer[static_cast<size_t>(FLastWriteIndex - 1)] = c;
}

void TBufferedWideString::AddString(const WideString& s)
{
    for (WideChar c : s)
        AddChar(c);
}

void TBufferedWideString::AddBuffer(const WideChar* buffer, int count)
{
    // No buffer is an empty one.
    if (!buffer)
        return;
    for (int i = 0; i < count && buffer[i]; ++i)
        AddChar(buffer[i]);
}

WideString TBufferedWideString::Value() const { return FBuffer.substr(0, FBuffer.find(u'\0')); }

bool ClassIsRegistered(const TGUID&) { return false; }

// ---- Wide form-stream properties ---------------------------------------------------------------------

bool RuntimeUTFStreaming = false;

// Writing adds a value when hasData is set and a writer is given; reading passes each stored value
// of that name to read, in stored order, so the last of several wins. The callbacks run before
// this returns, so they may capture the caller's locals by reference.
void TUktFiler::DefineProperty(const AnsiString& name, const std::function<void(const TUktStreamValue&)>& read,
                               const std::function<TUktStreamValue()>& write, bool hasData)
{
    // The name is recorded in both modes and even when no data exists, because
    // UktDefineThroughFiler asks this list whether a name is known.
    Defined.push_back(name);
    if (FWriting) {
        if (hasData && write)
            Properties.push_back({name, write()});
        return;
    }
    for (const TUktStreamProperty& property : Properties)
        if (property.Name == name && read)
            read(property.Value);
}

// Decides whether the UTF companion values are applied: for an owner in design mode, or for any
// owner while RuntimeUTFStreaming is set. Without an owner the answer is false even with that
// switch on.
bool UtfStreamingActive(const TUktFiler* reader)
{
    if (!reader->Owner())
        return false;
    if (reader->Owner()->ComponentState().Contains(csDesigning))
        return true;
    return RuntimeUTFStreaming;
}

namespace {

bool IsStored(const TUktPublishedProperty& property) { return !property.Stored || property.Stored(); }

const TUktPublishedProperty* FindAncestorProperty(const TUktFiler* filer, const TUktPublishedProperty& property)
{
    if (!filer->Ancestor())
        return nullptr;
    // A match needs the same kind and a getter as well as the name, so a property that changed its
    // kind counts as having no ancestor. The result points into the ancestor's list.
    for (const TUktPublishedProperty& candidate : *filer->Ancestor())
        if (candidate.Kind == property.Kind && SameText(candidate.Name, property.Name) && candidate.Get)
            return &candidate;
    return nullptr;
}

bool DiffersFromAncestor(const TUktFiler* filer, const TUktPublishedProperty& property)
{
    const TUktPublishedProperty* ancestor = FindAncestorProperty(filer, property);
    // With no ancestor value to compare with, the property counts as different and stays eligible
    // for writing.
    return !ancestor || ancestor->Get() != property.Get();
}

// A wide character is at its default when it cannot be both read and written, when it equals a valid
// ancestor's value, or else when it equals its declared default.
bool WideCharIsDefault(const TUktFiler* filer, const TUktPublishedProperty& property)
{
    if (!property.Get || !property.Set)
        return true;
    const WideString value = property.Get();
    const WideChar ch = value.empty() ? 0 : value[0];
    // A valid ancestor replaces the declared default altogether. A property missing there, or
    // empty, counts as character 0.
    if (filer->AncestorValid()) {
        const TUktPublishedProperty* ancestor = FindAncestorProperty(filer, property);
        const WideString ancestorValue = ancestor ? ancestor->Get() : WideString();
        return ch == (ancestorValue.empty() ? 0 : ancestorValue[0]);
    }
    return property.Default != NoDefault && ch == static_cast<WideChar>(property.Default);
}

// An 8-bit copy is worth writing for a text beyond ASCII: its UTF-8 form read back through the 8-bit
// page would not give the text. (With UTF-8 as the 8-bit page the round trip itself never differs, so the
// test is made on the characters.)
bool NeedsEightBitCopy(const WideString& text)
{
    return std::any_of(text.begin(), text.end(), [](WideChar ch) { return ch > 0x7F; });
}

TUktStreamValue StringValue(const AnsiString& text)
{
    TUktStreamValue value;
    // A vaString stores its length in one byte, so 255 bytes is its limit and a longer text takes
    // the vaLString form.
    value.Type = text.size() <= 255 ? vaString : vaLString;
    value.Text = text;
    return value;
}

// The text of a value that must be an 8-bit string; a value of any other type is refused.
const AnsiString& EightBitText(const TUktStreamValue& value)
{
    if (value.Type != vaString && value.Type != vaLString)
        throw EReadError("Invalid property value");
    return value.Text;
}

void SetWideChar(const TUktPublishedProperty& property, WideChar ch)
{
    // Character 0 is stored as an empty text, the counterpart of reading an empty text as 0.
    // Properties without a setter are skipped.
    if (property.Set)
        property.Set(ch == 0 ? WideString() : WideString(1, ch));
}

} // namespace

// Values go out as wide strings without any comparison with an ancestor; only a missing getter or
// a Stored answer of false holds one back.
void UktWritePublishedProperties(TUktFiler* writer, const std::vector<TUktPublishedProperty>& properties)
{
    for (const TUktPublishedProperty& property : properties) {
        if (!property.Get || !IsStored(property))
            continue;
        TUktStreamValue value;
        value.Type = vaWString;
        value.WideText = property.Get();
        writer->Properties.push_back({property.Name, value});
    }
}

void UktReadPublishedProperties(TUktFiler* reader, const std::vector<TUktPublishedProperty>& properties)
{
    for (const TUktPublishedProperty& property : properties) {
        // Recorded even when no value is present, so that an empty probe filer still learns the
        // name.
        reader->Defined.push_back(property.Name);
        for (const TUktStreamProperty& stored : reader->Properties)
            if (stored.Name == property.Name && property.Set)
                property.Set(stored.Value.Type == vaWString ? stored.Value.WideText : UktAnsiToWide(stored.Value.Text));
    }
}

void UktPersistent_AfterInherited_DefineProperties(TUktFiler* filer,
                                                   const std::vector<TUktPublishedProperty>& properties)
{
    for (const TUktPublishedProperty& property : properties) {
        if (property.Kind == pkWideString) {
            filer->DefineProperty(
                property.Name + "W",
                [&](const TUktStreamValue& value) {
                    // Read and dropped without decoding unless applied, so bad bytes there raise nothing.
                    if (UtfStreamingActive(filer) && property.Set)
                        property.Set(UTF8ToWideString(EightBitText(value)));
                },
                nullptr, false);
            const WideString current = property.Get ? property.Get() : WideString();
            const bool writeUtf7 = filer->Writing() && IsStored(property) && DiffersFromAncestor(filer, property) &&
                                   !current.empty() && NeedsEightBitCopy(current);
            filer->DefineProperty(
                property.Name + "_UTF7",
                [&](const TUktStreamValue& value) {
                    if (UtfStreamingActive(filer) && property.Set)
                        property.Set(UTF7ToWideString(EightBitText(value)));
                },
                [&] { return StringValue(WideStringToUTF7(property.Get())); }, writeUtf7);
        } else {
            const bool writeW = filer->Writing() && IsStored(property) && DiffersFromAncestor(filer, property) &&
                                !WideCharIsDefault(filer, property);
            filer->DefineProperty(
                property.Name + "W",
                [&](const TUktStreamValue& value) {
                    WideString text;
                    // One character may come as a short 8-bit or a wide string. Other types and
                    // texts of more than one character are refused, and an empty text stands for
                    // character 0.
                    if (value.Type == vaString)
                        text = UktAnsiToWide(value.Text);
                    else if (value.Type == vaWString)
                        text = value.WideText;
                    else
                        throw EReadError("Invalid property value");
                    if (text.size() > 1)
                        throw EReadError("Invalid property value");
                    SetWideChar(property, text.empty() ? 0 : text[0]);
                },
                [&] {
                    TUktStreamValue value;
                    value.Type = vaWString;
                    const WideString text = property.Get();
                    // Character 0 is written as a string of length one holding a zero, and the
                    // reader above turns it back into 0.
                    value.WideText = WideString(1, text.empty() ? 0 : text[0]);
                    return value;
                },
                writeW);
            filer->DefineProperty(
                property.Name + "_UTF7",
                [&](const TUktStreamValue& value) {
                    // This form is read but not written for a character. It is applied without
                    // asking UtfStreamingActive, and characters after the first are dropped.
                    const WideString text = UTF7ToWideString(EightBitText(value));
                    SetWideChar(property, text.empty() ? 0 : text[0]);
                },
                nullptr, false);
        }
    }
}

namespace {

// Every item is decoded before the list is touched: a value of the wrong type or an item that does not
// decode leaves the list as it was.
void ReadListInto(TUktStrings* list, const TUktStreamValue& value, const std::function<WideString(const AnsiString&)>& decode)
{
    if (value.Type != vaList)
        throw EReadError("Invalid property value");
    std::vector<WideString> lines;
    lines.reserve(value.Items.size());
    for (const TUktStreamValue& item : value.Items)
        lines.push_back(item.Type == vaWString ? item.WideText : decode(EightBitText(item)));
    list->BeginUpdate();
    try {
        list->Clear();
        for (const WideString& line : lines)
            list->Add(line);
    } catch (...) {
        // The update must be closed on this path as well, or the list would go on suppressing its
        // change events.
        list->EndUpdate();
        throw;
    }
    list->EndUpdate();
}

} // namespace

void TUktStrings::ReadData(const TUktStreamValue& value)
{
    // A list value supplies one string per line, while a single string is taken as the whole text
    // and split by SetTextStr.
    if (value.Type == vaList)
        ReadListInto(this, value, [](const AnsiString& s) { return UktAnsiToWide(s); });
    else
        SetTextStr(value.Type == vaWString ? value.WideText : UktAnsiToWide(EightBitText(value)));
}

void TUktStrings::ReadDataUTF8(const TUktFiler* reader, const TUktStreamValue& value)
{
    // An empty list takes the UTF-8 form even at run time: it is the only copy a reader may have.
    if (UtfStreamingActive(reader) || GetCount() == 0)
        ReadListInto(this, value, [](const AnsiString& s) { return UTF8ToWideString(s); });
}

void TUktStrings::ReadDataUTF7(const TUktFiler* reader, const TUktStreamValue& value)
{
    // An empty list does not make an exception here as it does for the UTF-8 form: when UTF
    // streaming is inactive the value is ignored.
    if (UtfStreamingActive(reader))
        ReadListInto(this, value, [](const AnsiString& s) { return UTF7ToWideString(s); });
}

TUktStreamValue TUktStrings::WriteDataUTF7() const
{
    TUktStreamValue value;
    value.Type = vaList;
    for (int i = 0; i < GetCount(); ++i)
        value.Items.push_back(StringValue(WideStringToUTF7(Get(i))));
    return value;
}

// Without an ancestor a list is stored when it has lines. With one it is stored when it differs,
// so a list emptied after inheriting lines is stored too. An ancestor that is not a wide list
// counts as different.
bool UktStringsStored(const Uktwidestrings::TWideStrings* list, const TPersistent* ancestor)
{
    if (!ancestor)
        return list->GetCount() > 0;
    const auto* ancestorList = dynamic_cast<const Uktwidestrings::TWideStrings*>(ancestor);
    return !ancestorList || !list->Equals(ancestorList);
}

void UktStrings_DefineProperties(TUktFiler* filer, TUktStrings* list)
{
    UktStrings_DefineProperties(filer, list, list->GetCount() > 0);
}

// Writing yields "Strings" with wide items and, for text beyond ASCII, an additional
// "WideStrings_UTF7". The two other names have no writer and are accepted only when reading.
void UktStrings_DefineProperties(TUktFiler* filer, TUktStrings* list, bool stored)
{
    filer->DefineProperty(
        "Strings", [&](const TUktStreamValue& value) { list->ReadData(value); },
        [&] {
            TUktStreamValue value;
            value.Type = vaList;
            for (int i = 0; i < list->GetCount(); ++i) {
                TUktStreamValue item;
                item.Type = vaWString;
                item.WideText = list->Get(i);
                value.Items.push_back(item);
            }
            return value;
        },
        stored);
    filer->DefineProperty("WideStrings", [&](const TUktStreamValue& value) { list->ReadData(value); }, nullptr, false);
    filer->DefineProperty(
        "WideStringsW", [&](const TUktStreamValue& value) { list->ReadDataUTF8(filer, value); }, nullptr, false);
    bool needsUtf7 = false;
    for (int i = 0; i < list->GetCount() && !needsUtf7; ++i)
        needsUtf7 = NeedsEightBitCopy(list->Get(i));
    // An emptied list that differs from its ancestor still writes an empty "Strings", but has no
    // line that would need the UTF-7 copy.
    filer->DefineProperty(
        "WideStrings_UTF7", [&](const TUktStreamValue& value) { list->ReadDataUTF7(filer, value); },
        [&] { return list->WriteDataUTF7(); }, stored && list->GetCount() > 0 && needsUtf7);
}

// ---- The list forms in the framework's component stream ------------------------------------------

namespace {

TUktStreamValue ReadStreamValue(TReader* reader)
{
    TUktStreamValue value;
    switch (reader->NextValue()) {
    case vaString:
    case vaLString:
        // NextValue looks at the type without consuming it, so it has to be noted before
        // ReadString moves the reader on.
        value.Type = reader->NextValue();
        value.Text = reader->ReadString();
        break;
    case vaWString:
        value.Type = vaWString;
        value.WideText = reader->ReadWideString();
        break;
    case vaList:
        value.Type = vaList;
        reader->ReadListBegin();
        while (!reader->EndOfList()) {
            // Refusing a list within a list also limits the recursion below to a single level.
            if (reader->NextValue() == vaList)
                throw EReadError("Invalid property value");   // the lists hold strings only
            value.Items.push_back(ReadStreamValue(reader));
        }
        reader->ReadListEnd();
        break;
    default:
        throw EReadError("Invalid property value");
    }
    return value;
}

void WriteStreamValue(TWriter* writer, const TUktStreamValue& value)
{
    switch (value.Type) {
    case vaWString: writer->WriteWideString(value.WideText); break;
    case vaList:
        writer->WriteListBegin();
        for (const TUktStreamValue& item : value.Items)
            WriteStreamValue(writer, item);
        writer->WriteListEnd();
        break;
    default: writer->WriteString(value.Text); break;
    }
}

} // namespace

// Joins the kit's property tables to the framework's filers. A writer gets the values that define
// collects in a temporary filer. A reader is handled one property at a time: define runs once to
// learn the names and once more with the value just read.
void UktDefineThroughFiler(TFiler* filer, TComponent* owner, const std::function<void(TUktFiler*)>& define)
{
    // An object nested in another's table (a control's wide list): its lines go to the writer or reader
    // under the nested object's dotted name.
    if (auto* nested = dynamic_cast<TPrefixFiler*>(filer)) {
        const AnsiString& prefix = nested->Prefix();
        UktDefineThroughFiler(nested->Outer(), owner, [&](TUktFiler* outer) {
            // The last character of the prefix is its dot and is cut off, so "Items." becomes
            // "Items". The call goes to the outer filer, which may itself be nested, so several
            // levels are unwrapped in turn.
            UktDefineNested(outer, prefix.substr(0, prefix.size() - 1), define);
        });
        return;
    }
    auto* reader = dynamic_cast<TReader*>(filer);
    if (!reader) {
        TUktFiler collected(true, owner);
        define(&collected);
        // The table has already left out what should not be stored, so everything collected is
        // passed on with its has-data argument true. The callbacks refer to values inside
        // collected, which must stay alive until they have run.
        for (const TUktStreamProperty& property : collected.Properties) {
            // A binary value keeps its type in the stream, so that the reader below takes it back.
            if (property.Value.Type == vaBinary)
                filer->DefineBinaryProperty(
                    property.Name, nullptr,
                    [&bytes = property.Value.Text](TStream* stream) {
                        stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
                    },
                    true);
            else
                filer->DefineProperty(property.Name, nullptr,
                                      [&value = property.Value](TWriter* writer) { WriteStreamValue(writer, value); },
                                      true);
        }
        return;
    }
    const AnsiString name = reader->GetPropName();
    if (name.empty())
        return;
    // The probe holds no values, so define records its names without a read callback firing. The
    // reader's own owner is preferred, since its design state decides whether the UTF forms are
    // applied.
    TUktFiler probe(false, reader->GetOwner() ? reader->GetOwner() : owner);
    define(&probe);
    // An unknown name is left unread, so that it stays available to whoever else defines it.
    if (std::find(probe.Defined.begin(), probe.Defined.end(), name) == probe.Defined.end())
        return;
    // Runs the table again with just this value present, so only the read callbacks registered
    // under its name are called.
    const auto readOne = [&](const TUktStreamValue& value) {
        TUktFiler one(false, reader->GetOwner() ? reader->GetOwner() : owner);
        one.Properties.push_back({name, value});
        define(&one);
    };
    // A binary value needs the framework's binary call, so the type is looked at before anything
    // is read. Its bytes are gathered whole into Text and then take the same path as other values.
    if (reader->NextValue() == vaBinary) {
        filer->DefineBinaryProperty(
            name,
            [&](TStream* stream) {
                TUktStreamValue value;
                value.Type = vaBinary;
                value.Text.resize(static_cast<size_t>(stream->GetSize()));
                if (!value.Text.empty())
                    stream->ReadBuffer(value.Text.data(), static_cast<int>(value.Text.size()));
                readOne(value);
            },
            nullptr, false);
        return;
    }
    filer->DefineProperty(name, [&](TReader* r) { readOne(ReadStreamValue(r)); }, nullptr, false);
}

// The stored flag is worked out against the filer's ancestor before the table is built. No owner
// is passed, so the UTF forms depend on the reader's owner, or on the list being empty for
// "WideStringsW".
void TUktStrings::DefineProperties(TFiler* filer)
{
    Uktwidestrings::TWideStrings::DefineProperties(filer);
    const bool stored = UktStringsStored(this, filer->GetAncestor());
    UktDefineThroughFiler(filer, nullptr, [this, stored](TUktFiler* kitFiler) {
        BeginUpdate();
        try {
            UktStrings_DefineProperties(kitFiler, this, stored);
        } catch (...) {
            // Each run of the table has its own update pair. Reading runs it twice, for the probe
            // and for the value, so a missing EndUpdate on an exception would leave the list
            // updating.
            EndUpdate();
            throw;
        }
        EndUpdate();
    });
}
