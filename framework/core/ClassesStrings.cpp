// The class library's string lists: TStrings (names and values, delimited and comma text, objects
// beside the strings) and the sortable TStringList.
#include "framework/core/Classes.h"
#include "framework/core/ClassesInternal.h"

#include <algorithm>

using namespace ClassesInternal;

namespace {

// Implements string lists in two layers. TStrings builds text, delimited, name/value and stream
// handling out of a few primitives such as Get, Insert and Delete, which TStringList supplies over
// a vector of string and object pairs. Loading and assigning clear the list and refill it through
// Add or AddObject, so a sorted TStringList finds the place of an entry itself by binary search.
// Bulk changes run between BeginUpdate and EndUpdate, which share a counter, so that nested calls
// raise one OnChanging and one OnChange; the two must be paired even when an exception passes
// through.
const char* const SSortedListError = "Operation not allowed on sorted list";
const char* const SDuplicateString = "String list does not allow duplicates";

// Blank or control character: the separators of delimited text.
bool IsBlankOrControl(char c)
{
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise be negative,
    // compare below the space and count as a blank.
    return static_cast<unsigned char>(c) <= ' ';
}

// Quotes inside the text are doubled so that SetDelimitedText can tell them from the closing one:
// a"b becomes "a""b".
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
// TStrings

void TStrings::Error(const char* message, Int64 data)
{
    throw EStringListError(WithNumber(message, data));
}

// A list without room for objects reports none, and PutObject below drops what it is given;
// TStringList overrides both.
TObject* TStrings::GetObject(int) const
{
    return nullptr;
}

// Replaces by deleting and inserting, for lists with no direct way to overwrite. The object has to
// be fetched before Delete, which takes it away with the entry.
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

// The last entry gets a line break too, so a list holding one empty string gives "\r\n" and stays
// distinct from an empty list, which gives empty text.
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

// CR LF, a lone CR and a lone LF each end one line: "a\r\n\nb" gives a, an empty entry and b. A
// break at the very end adds no further entry, which matches what GetTextStr writes.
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
        // The update must be closed on the way out as well, or the counter would stay above zero
        // and later changes would go unannounced.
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
        // The count is taken once, so an unsorted list added to itself gains one copy of its
        // entries instead of growing without end.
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

// Both strings and both objects are read before the first Put, since that Put overwrites one of
// them. The objects are then set separately, because Put keeps the object already at its index.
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

// newIndex is the place in the finished list, counted after the entry is taken out: moving 0 to 2
// in A, B, C gives B, C, A.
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

// The name is what stands before the first separator; entries without one are passed over. Names
// are matched through CompareStrings, so a derived class's case rule applies here too.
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

// Compares the strings exactly and in order, not through CompareStrings, so lists that differ in
// letter case are unequal. Objects take no part.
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
        // A position past the end would make the size negative; it counts as nothing to read, and
        // the list ends up empty.
        AnsiString text(static_cast<std::size_t>(std::max<Int64>(size, 0)), '\0');
        int n = text.empty() ? 0 : stream->Read(text.data(), static_cast<int>(text.size()));
        // Read may deliver fewer bytes than asked for, so the text is cut to what came; otherwise
        // the zero padding would end up in the entries.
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
    SaveToFileWhole(fileName, [this](TStream* stream) { SaveToStream(stream); });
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
    // Without this, Clear would empty the source before it is copied.
    if (strings == this)
        return;
    BeginUpdate();
    try {
        Clear();
        // The separators travel with the strings, so names and delimited text are split the same
        // way in the copy.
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

// The state is announced before the counter goes up: TStringList::Changing is silent while the
// counter is above zero, so the other order would swallow OnChanging. EndUpdate mirrors this by
// counting down first.
void TStrings::BeginUpdate()
{
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the counter cannot go below zero.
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
    // A single empty entry is written as a pair of quotes, because empty text reads back as a list
    // with no entries.
    if (count == 1 && Get(0).empty())
        return AnsiString(2, FQuoteChar);
    AnsiString result;
    for (int i = 0; i < count; ++i) {
        AnsiString s = Get(i);
        // Quotes are added where SetDelimitedText would otherwise split the entry or take a quote
        // in it for an opening one. With comma and double quote, the entries "a b" and "c" are
        // written as "a b",c.
        bool quote = std::any_of(s.begin(), s.end(), [this](char c) {
            return IsBlankOrControl(c) || c == FQuoteChar || c == FDelimiter;
        });
        if (i > 0)
            result += FDelimiter;
        result += quote ? QuoteText(s, FQuoteChar) : s;
    }
    return result;
}

// Blanks separate unquoted entries just as the delimiter does: with a comma, the text a b,c gives
// three entries, while a,,b gives a, an empty entry and b.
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
                // A delimiter as the last character stands before one more, empty entry, which the
                // loop would end without adding: the text a, gives a and an empty entry.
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

// Borrows GetDelimitedText by switching the separators in this object for the length of the call,
// which is why constness is cast away. They are put back on the error path too, so the list's own
// separators survive a failure.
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

// Unlike GetCommaText, this leaves comma and double quote in force for later delimited text.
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

// An empty value removes the entry instead of storing a name with nothing behind it, and does
// nothing if the name is absent. Otherwise the first entry with that name is replaced, or a new
// one added.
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

// Splits at the first separator, so with = the entry a=b=c has the value b=c. An entry without a
// separator gives empty text.
AnsiString TStrings::GetValueFromIndex(int index) const
{
    if (index < 0)
        return AnsiString();
    AnsiString s = Get(index);
    AnsiString::size_type at = s.find(FNameValueSeparator);
    return at == AnsiString::npos ? AnsiString() : s.substr(at + 1);
}

// A negative index with a value adds a nameless entry that begins with the separator; with an
// empty value it does nothing.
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

// A step of its own so that TStringList can override it and move the entry to its sorted place,
// where Put would be refused.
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

// The vector's own indexing does no range check, so the methods that take an index from a caller
// come through here before they touch FList.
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

// Silent inside an update; EndUpdate brings the counter back to zero and then calls this once
// through SetUpdateState.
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
    // Swapping with an empty vector gives the memory back, which clear() need not do; FCapacity
    // goes to zero to stay in step.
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

// Steps are 4 up to a capacity of 8, then 16 up to 64, then a quarter: 0, 4, 8, 12, 28, 44, 60,
// 76, 95.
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
    // Zero gets past the check above only when the list is empty, so the swap loses no entry. For
    // a smaller nonzero capacity reserve does nothing, and just the recorded figure changes.
    if (newCapacity == 0)
        std::vector<TStringItem>().swap(FList);
    else
        FList.reserve(static_cast<std::size_t>(newCapacity));
    FCapacity = newCapacity;
}

// Checks neither index nor order; InsertObject and AddObject settle both before they call it.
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

// The index may equal the count, which appends. A sorted list refuses, since a place picked by the
// caller could break the order Find depends on.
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

// Allowed on a sorted list, because objects take no part in the order.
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

// On an unsorted list the entry goes to the end and FDuplicates is not consulted. On a sorted one
// Find sets index to the match or to the insertion place. With dupIgnore the match's index is
// returned and the given object is not stored; with dupAccept the new entry goes in before its
// equals.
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
    // Both indexes are checked before Changing, so a bad one raises its error with no event sent
    // and the list untouched.
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
    Changed();
}

// Moving an entry onto itself changes nothing, so a sorted list lets it through.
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

// Binary search, valid only while the entries are in CompareStrings order. Without a match, index
// is where s belongs: searching b in a, c gives 1.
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
                // Where duplicates are accepted the search goes on to the left, to the first of
                // the equals: b in a, b, b, c matches at 1 and ends there after checking 0.
                // Otherwise one match is enough, and setting l to it ends the loop, as h is
                // already below.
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
                // compare takes positions, not values, so p must move when its entry is swapped,
                // or the rest of the pass would measure against another entry. In 3, 1, 2 the
                // pivot 1 starts at index 1, the first swap takes it to 0, and p goes with it.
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
        // The right part, which starts at i, is sorted by another turn of the loop instead of a
        // second recursive call.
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
    // A sorted list is left alone, since another comparison would break the order Find searches
    // by.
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
    // Sorting has to come before the flag is set, because CustomSort returns at once on a sorted
    // list.
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (FCaseSensitive == value)
        return;
    FCaseSensitive = value;
    // The new case rule may change the order, so a sorted list is sorted again; the flag is
    // lowered meanwhile because CustomSort would otherwise return without sorting.
    if (FSorted) {
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

// Find and Sort both compare through here, so they agree on the order.
int TStringList::CompareStrings(const AnsiString& s1, const AnsiString& s2) const
{
    return FCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}
