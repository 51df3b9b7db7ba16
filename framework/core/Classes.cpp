// The class library under every component of the system: the object roots (TObject, TPersistent,
// TComponent with ownership and free notification), pointer and string lists, collections and streams.
#include "framework/core/Classes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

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
        do {
            int i = l;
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
