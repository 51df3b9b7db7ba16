// The class library under every component of the system: the object roots (TObject, TPersistent,
// TComponent with ownership and free notification), pointer and string lists, collections and streams.
#include "framework/core/Classes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

namespace {

const char* const SListIndexError = "List index out of bounds (%d)";
const char* const SListCapacityError = "List capacity out of bounds (%d)";
const char* const SListCountError = "List count out of bounds (%d)";
const char* const SSortedListError = "Operation not allowed on sorted list";
const char* const SDuplicateString = "String list does not allow duplicates";

// The message with its single "%d" replaced by the number.
AnsiString WithNumber(const char* message, Int64 data)
{
    AnsiString text = message;
    AnsiString::size_type at = text.find("%d");
    if (at != AnsiString::npos)
        text.replace(at, 2, IntToStr(data));
    return text;
}

// Blank or control character: the separators of delimited text.
bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

AnsiString QuoteText(const AnsiString& s, char quote)
{
    AnsiString result(1, quote);
    for (char c : s) {
        result += c;
        if (c == quote)
            result += quote;
    }
    result += quote;
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TObject

AnsiString TObject::ClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    AnsiString name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Keep the last component of a qualified name, ignoring any template arguments.
    AnsiString::size_type end = name.find('<');
    AnsiString::size_type colon = name.rfind("::", end);
    if (colon != AnsiString::npos)
        name = name.substr(colon + 2);
    return name;
}

void TObject::operator delete(TObject* object, std::destroying_delete_t)
{
    // BeforeDestruction runs while every part of the object is alive, so overrides still see their
    // derived state and virtual calls reach the most derived class.
    object->BeforeDestruction();
    void* memory = dynamic_cast<void*>(object);
    object->~TObject();
    ::operator delete(memory);
}

// ---------------------------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(TPersistent* source)
{
    if (source != nullptr)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest)
{
    dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* source)
{
    AnsiString sourceName = source != nullptr ? source->ClassName() : AnsiString("nil");
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

// ---------------------------------------------------------------------------------------------
// TList

TList::~TList()
{
    FList.clear();
}

void TList::Error(const char* message, Int64 data)
{
    throw EListError(WithNumber(message, data));
}

void TList::Grow()
{
    int delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    SetCapacity(FCapacity + delta);
}

void TList::SetCapacity(int newCapacity)
{
    if (newCapacity < GetCount())
        Error(SListCapacityError, newCapacity);
    if (newCapacity != FCapacity) {
        if (newCapacity == 0)
            std::vector<void*>().swap(FList);
        else
            FList.reserve(static_cast<std::size_t>(newCapacity));
        FCapacity = newCapacity;
    }
}

int TList::Add(void* item)
{
    int index = GetCount();
    if (index == FCapacity)
        Grow();
    FList.push_back(item);
    if (item != nullptr)
        Notify(item, lnAdded);
    return index;
}

void TList::Insert(int index, void* item)
{
    if (index < 0 || index > GetCount())
        Error(SListIndexError, index);
    if (GetCount() == FCapacity)
        Grow();
    FList.insert(FList.begin() + index, item);
    if (item != nullptr)
        Notify(item, lnAdded);
}

void TList::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        Error(SListIndexError, index);
    void* item = FList[static_cast<std::size_t>(index)];
    FList.erase(FList.begin() + index);
    if (item != nullptr)
        Notify(item, lnDeleted);
}

int TList::Remove(void* item)
{
    int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

void* TList::Extract(void* item)
{
    int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    FList.erase(FList.begin() + index);
    if (item != nullptr)
        Notify(item, lnExtracted);
    return item;
}

int TList::IndexOf(void* item) const
{
    auto it = std::find(FList.begin(), FList.end(), item);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TList::Exchange(int index1, int index2)
{
    if (index1 < 0 || index1 >= GetCount())
        Error(SListIndexError, index1);
    if (index2 < 0 || index2 >= GetCount())
        Error(SListIndexError, index2);
    std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    if (newIndex < 0 || newIndex >= GetCount())
        Error(SListIndexError, newIndex);
    void* item = Get(curIndex);
    FList.erase(FList.begin() + curIndex);
    FList.insert(FList.begin() + newIndex, item);
}

void TList::Pack()
{
    for (int i = GetCount() - 1; i >= 0; --i)
        if (FList[static_cast<std::size_t>(i)] == nullptr)
            Delete(i);
}

void TList::Sort(const TListSortCompare& compare)
{
    if (GetCount() < 2)
        return;
    // The classic quicksort (not stable), with the scans kept inside the range so that an
    // inconsistent comparison cannot run off the ends.
    std::function<void(int, int)> quickSort = [&](int l, int r) {
        int i;
        do {
            i = l;
            int j = r;
            void* pivot = FList[static_cast<std::size_t>((l + r) / 2)];
            do {
                while (i < r && compare(FList[static_cast<std::size_t>(i)], pivot) < 0)
                    ++i;
                while (j > l && compare(FList[static_cast<std::size_t>(j)], pivot) > 0)
                    --j;
                if (i <= j) {
                    std::swap(FList[static_cast<std::size_t>(i)], FList[static_cast<std::size_t>(j)]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (l < j)
                quickSort(l, j);
            l = i;
        } while (i < r);
    };
    quickSort(0, GetCount() - 1);
}

void TList::Clear()
{
    SetCount(0);
    SetCapacity(0);
}

void* TList::First() const
{
    return Get(0);
}

void* TList::Last() const
{
    return Get(GetCount() - 1);
}

TList* TList::Expand()
{
    if (GetCount() == FCapacity)
        Grow();
    return this;
}

void* TList::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        Error(SListIndexError, index);
    return FList[static_cast<std::size_t>(index)];
}

void TList::Put(int index, void* item)
{
    if (index < 0 || index >= GetCount())
        Error(SListIndexError, index);
    void* old = FList[static_cast<std::size_t>(index)];
    if (old == item)
        return;
    FList[static_cast<std::size_t>(index)] = item;
    if (old != nullptr)
        Notify(old, lnDeleted);
    if (item != nullptr)
        Notify(item, lnAdded);
}

void TList::SetCount(int newCount)
{
    if (newCount < 0)
        Error(SListCountError, newCount);
    if (newCount > FCapacity)
        SetCapacity(newCount);
    if (newCount > GetCount())
        FList.resize(static_cast<std::size_t>(newCount), nullptr);
    else
        for (int i = GetCount() - 1; i >= newCount; --i)
            Delete(i);
}

void TList::Notify(void*, TListNotification)
{
}

// ---------------------------------------------------------------------------------------------
// TStream

void TStream::ReadBuffer(void* buffer, int count)
{
    if (count != 0 && (count < 0 || Read(buffer, count) != count))
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count)
{
    if (count != 0 && (count < 0 || Write(buffer, count) != count))
        throw EWriteError("Stream write error");
}

Int64 TStream::CopyFrom(TStream* source, Int64 count)
{
    if (count == 0) {
        source->SetPosition(0);
        count = source->GetSize();
    }
    const int bufferSize = 0xF000;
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
    Seek(newSize, soBeginning);
    if (!FileTruncate(static_cast<int>(FHandle), newSize))
        RaiseLastOSError();
}

// ---------------------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const AnsiString& fileName, Word mode) : TFileStream(fileName, mode, 0666)
{
}

TFileStream::TFileStream(const AnsiString& fileName, Word mode, Cardinal rights)
    : THandleStream(static_cast<HANDLE>(-1)), FFileName(fileName)
{
    int error = 0;
    if ((mode & fmCreate) == fmCreate) {
        const int fd = FileCreate(fileName, rights, error);
        if (fd < 0)
            throw EFCreateError("Cannot create file \"" + ExpandFileName(fileName) + "\". " + SysErrorMessage(error));
        FHandle = static_cast<HANDLE>(fd);
        return;
    }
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
    if (FPosition < 0 || count <= 0 || FPosition >= FSize)
        return 0;
    Int64 n = std::min<Int64>(FSize - FPosition, count);
    std::memcpy(buffer, static_cast<const char*>(FMemory) + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return static_cast<int>(n);
}

Int64 TCustomMemoryStream::Seek(Int64 offset, TSeekOrigin origin)
{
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

void TCustomMemoryStream::SaveToStream(TStream* stream)
{
    if (FSize > 0)
        stream->WriteBuffer(FMemory, static_cast<int>(FSize));
}

void TCustomMemoryStream::SaveToFile(const AnsiString& fileName)
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(&stream);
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
    void* memory = std::realloc(FMemory, static_cast<std::size_t>(newCapacity));
    if (memory == nullptr)
        throw EOutOfMemory("Out of memory while expanding memory stream");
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
    FPosition = std::clamp<Int64>(position, 0, GetSize());
    return FPosition;
}

void TStringStream::SetSize(Int64 newSize)
{
    if (newSize < 0)
        throw EStreamError("Invalid stream size " + IntToStr(newSize));
    FDataString.resize(static_cast<std::size_t>(newSize));
    if (FPosition > newSize)
        FPosition = newSize;
}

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
    Write(s.data(), static_cast<int>(s.size()));
}

// ---------------------------------------------------------------------------------------------
// TStrings

void TStrings::Error(const char* message, Int64 data)
{
    throw EStringListError(WithNumber(message, data));
}

TObject* TStrings::GetObject(int) const
{
    return nullptr;
}

void TStrings::Put(int index, const AnsiString& s)
{
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

void TStrings::PutObject(int, TObject*)
{
}

void TStrings::SetCapacity(int)
{
}

AnsiString TStrings::GetTextStr() const
{
    int count = GetCount();
    AnsiString result;
    for (int i = 0; i < count; ++i) {
        result += Get(i);
        result += "\r\n";
    }
    return result;
}

void TStrings::SetTextStr(const AnsiString& text)
{
    BeginUpdate();
    try {
        Clear();
        std::size_t p = 0;
        const std::size_t n = text.size();
        while (p < n) {
            std::size_t start = p;
            while (p < n && text[p] != '\r' && text[p] != '\n')
                ++p;
            Add(text.substr(start, p - start));
            if (p < n && text[p] == '\r')
                ++p;
            if (p < n && text[p] == '\n')
                ++p;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::Add(const AnsiString& s)
{
    int index = GetCount();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const AnsiString& s, TObject* object)
{
    int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::AddStrings(TStrings* strings)
{
    BeginUpdate();
    try {
        int count = strings->GetCount();
        for (int i = 0; i < count; ++i)
            AddObject(strings->Get(i), strings->GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object)
{
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    try {
        AnsiString s1 = Get(index1);
        AnsiString s2 = Get(index2);
        TObject* o1 = GetObject(index1);
        TObject* o2 = GetObject(index2);
        Put(index1, s2);
        Put(index2, s1);
        PutObject(index1, o2);
        PutObject(index2, o1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // Both indexes are checked first: an entry taken out must not be lost because it cannot be put
    // back.
    AnsiString s = Get(curIndex);
    if (newIndex < 0 || newIndex >= GetCount())
        Error(SListIndexError, newIndex);
    TObject* object = GetObject(curIndex);
    BeginUpdate();
    try {
        Delete(curIndex);
        InsertObject(newIndex, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::IndexOf(const AnsiString& s) const
{
    int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const
{
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        AnsiString s = Get(i);
        AnsiString::size_type at = s.find(FNameValueSeparator);
        if (at != AnsiString::npos && CompareStrings(s.substr(0, at), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(TObject* object) const
{
    int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

bool TStrings::Equals(TStrings* strings) const
{
    int count = GetCount();
    if (strings == nullptr || count != strings->GetCount())
        return false;
    for (int i = 0; i < count; ++i)
        if (Get(i) != strings->Get(i))
            return false;
    return true;
}

void TStrings::LoadFromFile(const AnsiString& fileName)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TStrings::LoadFromStream(TStream* stream)
{
    BeginUpdate();
    try {
        Int64 size = stream->GetSize() - stream->GetPosition();
        AnsiString text(static_cast<std::size_t>(std::max<Int64>(size, 0)), '\0');
        int n = text.empty() ? 0 : stream->Read(text.data(), static_cast<int>(text.size()));
        text.resize(static_cast<std::size_t>(std::max(n, 0)));
        SetTextStr(text);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::SaveToFile(const AnsiString& fileName)
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(&stream);
}

void TStrings::SaveToStream(TStream* stream)
{
    AnsiString text = GetTextStr();
    stream->WriteBuffer(text.data(), static_cast<int>(text.size()));
}

void TStrings::Assign(TPersistent* source)
{
    auto* strings = dynamic_cast<TStrings*>(source);
    if (strings == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    if (strings == this)
        return;
    BeginUpdate();
    try {
        Clear();
        FDelimiter = strings->FDelimiter;
        FQuoteChar = strings->FQuoteChar;
        FNameValueSeparator = strings->FNameValueSeparator;
        AddStrings(strings);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool)
{
}

int TStrings::CompareStrings(const AnsiString& s1, const AnsiString& s2) const
{
    return AnsiCompareText(s1, s2);
}

AnsiString TStrings::GetDelimitedText() const
{
    int count = GetCount();
    if (count == 1 && Get(0).empty())
        return AnsiString(2, FQuoteChar);
    AnsiString result;
    for (int i = 0; i < count; ++i) {
        AnsiString s = Get(i);
        bool quote = std::any_of(s.begin(), s.end(), [this](char c) {
            return IsBlankOrControl(c) || c == FQuoteChar || c == FDelimiter;
        });
        if (i > 0)
            result += FDelimiter;
        result += quote ? QuoteText(s, FQuoteChar) : s;
    }
    return result;
}

void TStrings::SetDelimitedText(const AnsiString& text)
{
    BeginUpdate();
    try {
        Clear();
        const std::size_t n = text.size();
        std::size_t p = 0;
        auto skipBlanks = [&] {
            while (p < n && IsBlankOrControl(text[p]))
                ++p;
        };
        skipBlanks();
        while (p < n) {
            AnsiString entry;
            if (text[p] == FQuoteChar) {
                // A quoted entry: doubled quotes stand for one; an unclosed quote runs to the end.
                ++p;
                while (p < n) {
                    if (text[p] == FQuoteChar) {
                        if (p + 1 < n && text[p + 1] == FQuoteChar) {
                            entry += FQuoteChar;
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    entry += text[p++];
                }
            } else {
                std::size_t start = p;
                while (p < n && !IsBlankOrControl(text[p]) && text[p] != FDelimiter)
                    ++p;
                entry = text.substr(start, p - start);
            }
            Add(entry);
            skipBlanks();
            if (p < n && text[p] == FDelimiter) {
                if (p + 1 == n)
                    Add(AnsiString());
                ++p;
                skipBlanks();
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

AnsiString TStrings::GetCommaText() const
{
    auto* self = const_cast<TStrings*>(this);
    char delimiter = FDelimiter;
    char quoteChar = FQuoteChar;
    self->FDelimiter = ',';
    self->FQuoteChar = '"';
    AnsiString result;
    try {
        result = GetDelimitedText();
    } catch (...) {
        self->FDelimiter = delimiter;
        self->FQuoteChar = quoteChar;
        throw;
    }
    self->FDelimiter = delimiter;
    self->FQuoteChar = quoteChar;
    return result;
}

void TStrings::SetCommaText(const AnsiString& text)
{
    FDelimiter = ',';
    FQuoteChar = '"';
    SetDelimitedText(text);
}

AnsiString TStrings::ExtractName(const AnsiString& s) const
{
    AnsiString::size_type at = s.find(FNameValueSeparator);
    return at == AnsiString::npos ? AnsiString() : s.substr(0, at);
}

AnsiString TStrings::GetValue(const AnsiString& name) const
{
    int index = IndexOfName(name);
    return index < 0 ? AnsiString() : GetValueFromIndex(index);
}

void TStrings::SetValue(const AnsiString& name, const AnsiString& value)
{
    int index = IndexOfName(name);
    if (!value.empty()) {
        AnsiString entry = name + FNameValueSeparator + value;
        if (index < 0)
            Add(entry);
        else
            PutNameValue(index, entry);
    } else if (index >= 0) {
        Delete(index);
    }
}

AnsiString TStrings::GetValueFromIndex(int index) const
{
    if (index < 0)
        return AnsiString();
    AnsiString s = Get(index);
    AnsiString::size_type at = s.find(FNameValueSeparator);
    return at == AnsiString::npos ? AnsiString() : s.substr(at + 1);
}

void TStrings::SetValueFromIndex(int index, const AnsiString& value)
{
    if (!value.empty()) {
        if (index < 0)
            index = Add(AnsiString(1, FNameValueSeparator) + value);
        else
            PutNameValue(index, GetName(index) + FNameValueSeparator + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

void TStrings::PutNameValue(int index, const AnsiString& entry)
{
    Put(index, entry);
}

// ---------------------------------------------------------------------------------------------
// TStringList

TStringList::~TStringList()
{
    // Nothing is announced while the list goes away.
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        Error(SListIndexError, index);
}

AnsiString TStringList::Get(int index) const
{
    CheckIndex(index);
    return FList[static_cast<std::size_t>(index)].FString;
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return FList[static_cast<std::size_t>(index)].FObject;
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Clear()
{
    if (FList.empty())
        return;
    Changing();
    std::vector<TStringItem>().swap(FList);
    FCapacity = 0;
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    FList.erase(FList.begin() + index);
    Changed();
}

void TStringList::Grow()
{
    int delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    SetCapacity(FCapacity + delta);
}

void TStringList::SetCapacity(int newCapacity)
{
    if (newCapacity < GetCount())
        Error(SListCapacityError, newCapacity);
    if (newCapacity == FCapacity)
        return;
    if (newCapacity == 0)
        std::vector<TStringItem>().swap(FList);
    else
        FList.reserve(static_cast<std::size_t>(newCapacity));
    FCapacity = newCapacity;
}

void TStringList::InsertItem(int index, const AnsiString& s, TObject* object)
{
    Changing();
    if (GetCount() == FCapacity)
        Grow();
    FList.insert(FList.begin() + index, TStringItem{s, object});
    Changed();
}

void TStringList::Insert(int index, const AnsiString& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const AnsiString& s, TObject* object)
{
    if (FSorted)
        Error(SSortedListError, 0);
    if (index < 0 || index > GetCount())
        Error(SListIndexError, index);
    InsertItem(index, s, object);
}

void TStringList::Put(int index, const AnsiString& s)
{
    if (FSorted)
        Error(SSortedListError, 0);
    CheckIndex(index);
    Changing();
    FList[static_cast<std::size_t>(index)].FString = s;
    Changed();
}

void TStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    Changing();
    FList[static_cast<std::size_t>(index)].FObject = object;
    Changed();
}

void TStringList::PutNameValue(int index, const AnsiString& entry)
{
    if (!FSorted) {
        Put(index, entry);
        return;
    }
    // A sorted list takes no Put: the entry leaves and comes back at its sorted place.
    TObject* object = GetObject(index);
    BeginUpdate();
    try {
        Delete(index);
        AddObject(entry, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStringList::Add(const AnsiString& s)
{
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const AnsiString& s, TObject* object)
{
    int index = GetCount();
    if (FSorted && Find(s, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            Error(SDuplicateString, 0);
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex != newIndex && FSorted)
        Error(SSortedListError, 0);
    TStrings::Move(curIndex, newIndex);
}

int TStringList::IndexOf(const AnsiString& s) const
{
    if (!FSorted)
        return TStrings::IndexOf(s);
    int index = -1;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(const AnsiString& s, int& index) const
{
    bool found = false;
    int l = 0;
    int h = GetCount() - 1;
    while (l <= h) {
        int middle = (l + h) / 2;
        int c = CompareStrings(FList[static_cast<std::size_t>(middle)].FString, s);
        if (c < 0) {
            l = middle + 1;
        } else {
            h = middle - 1;
            if (c == 0) {
                found = true;
                if (FDuplicates != dupAccept)
                    l = middle;
            }
        }
    }
    index = l;
    return found;
}

void TStringList::QuickSort(int l, int r, const TStringListSortCompare& compare)
{
    // The classic quicksort (not stable). The pivot follows its entry through the exchanges; the
    // scans stay inside the range so that an inconsistent comparison cannot run off the ends.
    int i;
    do {
        i = l;
        int j = r;
        int p = (l + r) / 2;
        do {
            while (i < r && compare(this, i, p) < 0)
                ++i;
            while (j > l && compare(this, j, p) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    std::swap(FList[static_cast<std::size_t>(i)], FList[static_cast<std::size_t>(j)]);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j)
            QuickSort(l, j, compare);
        l = i;
    } while (i < r);
}

void TStringList::Sort()
{
    CustomSort([](TStringList* list, int index1, int index2) {
        return list->CompareStrings(list->FList[static_cast<std::size_t>(index1)].FString,
                                    list->FList[static_cast<std::size_t>(index2)].FString);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    if (FSorted || GetCount() < 2)
        return;
    Changing();
    QuickSort(0, GetCount() - 1, compare);
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (FSorted == value)
        return;
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (FCaseSensitive == value)
        return;
    FCaseSensitive = value;
    if (FSorted) {
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

int TStringList::CompareStrings(const AnsiString& s1, const AnsiString& s2) const
{
    return FCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

// ---------------------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* owner)
{
    if (owner != nullptr)
        owner->InsertComponent(this);
}

void TComponent::BeforeDestruction()
{
    if (!FComponentState.Contains(csDestroying))
        Destroying();
    RemoveFreeNotifications();
}

TComponent::~TComponent()
{
    // A component destroyed without `delete` (a member or a local) passes here only; the steps are
    // safe to repeat.
    Destroying();
    RemoveFreeNotifications();
    DestroyComponents();
    if (FOwner != nullptr)
        FOwner->RemoveComponent(this);
}

void TComponent::Destroying()
{
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        FComponents[i]->Destroying();
}

void TComponent::RemoveFreeNotifications()
{
    // The list is read afresh each time: a notified component may free others, which then leave the
    // list themselves.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        other->RemoveNotification(this);
        other->Notification(this, opRemove);
    }
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        TComponent* component = FComponents.back();
        Remove(component);
        delete component;
    }
}

void TComponent::Insert(TComponent* component)
{
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end())
        FComponents.erase(it);
    component->FOwner = nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (component == nullptr || component->FOwner == this)
        return;
    ValidateRename(component, AnsiString(), component->FName);
    if (component->FOwner != nullptr)
        component->FOwner->RemoveComponent(component);
    Insert(component);
    if (FComponentState.Contains(csDesigning))
        component->SetDesigning(true);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (component == nullptr || component->FOwner != this)
        return;
    Notification(component, opRemove);
    Remove(component);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError(WithNumber(SListIndexError, index));
    return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (FOwner == nullptr)
        return -1;
    const auto& siblings = FOwner->FComponents;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

void TComponent::SetComponentIndex(int value)
{
    if (FOwner == nullptr)
        return;
    auto& siblings = FOwner->FComponents;
    int current = ComponentIndex();
    if (current < 0)
        return;
    value = std::clamp(value, 0, static_cast<int>(siblings.size()) - 1);
    if (value == current)
        return;
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + value, this);
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    if (name.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (SameText(component->FName, name))
            return component;
    return nullptr;
}

void TComponent::SetName(const TComponentName& newName)
{
    if (FName == newName)
        return;
    if (!newName.empty() && !IsValidIdent(newName))
        throw EComponentError("Component name \"" + newName + "\" is not a valid identifier");
    if (FOwner != nullptr)
        FOwner->ValidateRename(this, FName, newName);
    else
        ValidateRename(nullptr, FName, newName);
    ChangeName(newName);
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName)
{
    if (component == nullptr || newName.empty() || SameText(curName, newName))
        return;
    TComponent* existing = FindComponent(newName);
    if (existing != nullptr && existing != component)
        throw EComponentError("A component named " + newName + " already exists");
}

void TComponent::SetDesigning(bool value, bool setChildren)
{
    if (value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    if (setChildren)
        for (TComponent* component : FComponents)
            component->SetDesigning(value, true);
}

void TComponent::SetInline(bool value)
{
    if (value)
        FComponentState.Include(csInline);
    else
        FComponentState.Exclude(csInline);
}

void TComponent::SetDesignInstance(bool value)
{
    if (value)
        FComponentState.Include(csDesignInstance);
    else
        FComponentState.Exclude(csDesignInstance);
}

void TComponent::FreeNotification(TComponent* component)
{
    if (component == nullptr || component == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(component);
        component->FreeNotification(this);
    }
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveNotification(TComponent* component)
{
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component);
    if (it != FFreeNotifies.end())
        FFreeNotifies.erase(it);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (component == nullptr)
        return;
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component != nullptr)
        RemoveFreeNotification(component);
    // Handlers may free components of this owner: the index is kept inside the shrinking list.
    int i = ComponentCount() - 1;
    while (i >= 0) {
        FComponents[static_cast<std::size_t>(i)]->Notification(component, operation);
        --i;
        if (i >= ComponentCount())
            i = ComponentCount() - 1;
    }
}

void TComponent::Loaded()
{
    FComponentState.Exclude(csLoading);
}

void TComponent::Updating()
{
    FComponentState.Include(csUpdating);
}

void TComponent::Updated()
{
    FComponentState.Exclude(csUpdating);
}

// ---------------------------------------------------------------------------------------------
// TCollection, TCollectionItem

TCollection::TCollection(TCollectionItemClass itemClass) : FItemClass(std::move(itemClass))
{
}

TCollection::~TCollection()
{
    // No Update calls while the collection goes away.
    FUpdateCount = 1;
    while (!FItems.empty())
        delete FItems.back();
}

TCollectionItem* TCollection::Add()
{
    if (!FItemClass)
        throw EInvalidOperation("Collection has no item class");
    TCollectionItem* item = FItemClass(this);
    // An item class whose constructor does not join the collection given to it.
    if (item != nullptr && item->FCollection != this)
        item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int index)
{
    if (index < 0 || index > Count())
        throw EListError(WithNumber(SListIndexError, index));
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index)
{
    TCollectionItem* item = Items(index);
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    try {
        while (!FItems.empty())
            delete FItems.back();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (TCollectionItem* item : FItems)
        if (item->FID == id)
            return item;
    return nullptr;
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(WithNumber(SListIndexError, index));
    return FItems[static_cast<std::size_t>(index)];
}

void TCollection::SetItem(int index, TCollectionItem* value)
{
    Items(index)->Assign(value);
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    Changed();
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::Update(TCollectionItem*)
{
}

void TCollection::Notify(TCollectionItem*, TCollectionNotification)
{
}

void TCollection::Assign(TPersistent* source)
{
    auto* collection = dynamic_cast<TCollection*>(source);
    if (collection == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    if (collection == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : collection->FItems)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::InsertItem(TCollectionItem* item)
{
    FItems.push_back(item);
    item->FCollection = this;
    item->FID = FNextID++;
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    Notify(item, cnExtracting);
    // From the back: items are mostly freed last first and looked up just after being added.
    auto it = std::find(FItems.rbegin(), FItems.rend(), item);
    if (it != FItems.rend())
        FItems.erase(std::next(it).base());
    item->FCollection = nullptr;
    Changed();
}

int TCollection::IndexOfItem(const TCollectionItem* item) const
{
    auto it = std::find(FItems.rbegin(), FItems.rend(), item);
    return it == FItems.rend() ? -1 : static_cast<int>(FItems.rend() - it) - 1;
}

void TCollection::MoveItem(TCollectionItem* item, int newIndex)
{
    int current = IndexOfItem(item);
    if (current < 0 || current == newIndex)
        return;
    if (newIndex < 0 || newIndex >= Count())
        throw EListError(WithNumber(SListIndexError, newIndex));
    FItems.erase(FItems.begin() + current);
    FItems.insert(FItems.begin() + newIndex, item);
}

TCollectionItem::TCollectionItem(TCollection* collection)
{
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem()
{
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* value)
{
    if (FCollection == value)
        return;
    if (FCollection != nullptr)
        FCollection->RemoveItem(this);
    if (value != nullptr)
        value->InsertItem(this);
}

int TCollectionItem::GetIndex() const
{
    return FCollection != nullptr ? FCollection->IndexOfItem(this) : -1;
}

void TCollectionItem::SetIndex(int value)
{
    if (FCollection == nullptr || value == GetIndex())
        return;
    FCollection->MoveItem(this, value);
    Changed(true);
}

AnsiString TCollectionItem::GetDisplayName() const
{
    return ClassName();
}

void TCollectionItem::SetDisplayName(const AnsiString&)
{
    Changed(false);
}

void TCollectionItem::Changed(bool allItems)
{
    if (FCollection == nullptr || FCollection->FUpdateCount != 0)
        return;
    FCollection->Update(allItems ? nullptr : this);
}
