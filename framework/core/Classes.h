// The class library under every component of the system: the object roots (TObject, TPersistent,
// TComponent with ownership and free notification), pointer and string lists, collections and streams.
#pragma once

#include "framework/core/SysUtils.h"
#include "framework/core/Types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

class TObject;
class TPersistent;
class TComponent;
class TStream;
class TStrings;
class TStringList;
class TCollection;
class TCollectionItem;
class TFiler;

using TNotifyEvent = std::function<void(TObject* sender)>;

// ---------------------------------------------------------------------------------------------
// Sets of enumeration values (at most 64 of them, numbered from 0), the counterpart of a Pascal set:
// TComponentState state{csLoading, csReading}; state.Contains(csLoading); state += csDesigning.

template <typename E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items)
    {
        for (E item : items)
            Include(item);
    }

    constexpr bool Contains(E item) const { return (FBits & Bit(item)) != 0; }
    constexpr TSet& Include(E item)
    {
        FBits |= Bit(item);
        return *this;
    }
    constexpr TSet& Exclude(E item)
    {
        FBits &= ~Bit(item);
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint64_t Bits() const { return FBits; }
    static constexpr TSet FromBits(std::uint64_t bits)
    {
        TSet result;
        result.FBits = bits;
        return result;
    }

    constexpr TSet& operator+=(E item) { return Include(item); }
    constexpr TSet& operator-=(E item) { return Exclude(item); }
    constexpr TSet& operator+=(TSet other)
    {
        FBits |= other.FBits;
        return *this;
    }
    constexpr TSet& operator-=(TSet other)
    {
        FBits &= ~other.FBits;
        return *this;
    }
    friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.FBits | b.FBits); }
    friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.FBits & ~b.FBits); }
    friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.FBits & b.FBits); }
    friend constexpr TSet operator+(TSet a, E item) { return a.Include(item); }
    friend constexpr TSet operator-(TSet a, E item) { return a.Exclude(item); }
    friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

private:
    static constexpr std::uint64_t Bit(E item) { return std::uint64_t(1) << (static_cast<unsigned>(item) & 63u); }

    std::uint64_t FBits = 0;
};

// ---------------------------------------------------------------------------------------------
// TObject: the root of the framework's classes. Objects are reference types: no copies; Assign
// copies state where a class supports it.
//
// `delete` on any TObject first calls the virtual BeforeDestruction() while the whole object is
// still alive (a destroying operator delete), then runs the destructors. TObject must therefore be
// the first base of a class that also derives from something else.

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // The class name without namespace, e.g. "TStringList".
    virtual AnsiString ClassName() const;

    // C++ cannot call this after the most derived constructor on its own: a class that needs it
    // calls it at the end of that constructor.
    virtual void AfterConstruction() {}
    // Called by `delete` before any destructor runs (see above).
    virtual void BeforeDestruction() {}

    static void operator delete(TObject* object, std::destroying_delete_t);
};

// ---------------------------------------------------------------------------------------------
// TPersistent: objects that can copy their state from another object with Assign.

class TPersistent : public TObject {
public:
    // Copies the state of source. A source this class cannot take asks the source's AssignTo; when
    // neither knows the pair, EConvertError "Cannot assign a %s to a %s".
    virtual void Assign(TPersistent* source);
    // Copies this object's state to dest; the default reports that the assignment is impossible.
    virtual void AssignTo(TPersistent* dest);
    // The object that owns this one (null when none).
    virtual TPersistent* GetOwner() const { return nullptr; }
    // Where a class declares the extra values it stores in a component stream (the filer belongs to
    // the stream reader and writer).
    virtual void DefineProperties(TFiler*) {}

protected:
    [[noreturn]] void AssignError(TPersistent* source);
};

// ---------------------------------------------------------------------------------------------
// TList: an ordered list of untyped pointers (also used for integers cast to pointers).

// How a text lines up in its room (controls, and a field's preferred placing of its value).
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
using TListSortCompare = std::function<int(void* item1, void* item2)>;

class TList : public TObject {
public:
    TList() = default;
    ~TList() override;

    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    // Deletes the first occurrence; returns its former index or -1.
    int Remove(void* item);
    // Removes the first occurrence without it counting as deleted; returns it, or null when absent.
    void* Extract(void* item);
    int IndexOf(void* item) const;
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Removes every null entry.
    void Pack();
    void Sort(const TListSortCompare& compare);
    virtual void Clear();
    void* First() const;
    void* Last() const;
    TList* Expand();

    void* Get(int index) const;
    void Put(int index, void* item);
    void* Items(int index) const { return Get(index); }
    int GetCount() const { return static_cast<int>(FList.size()); }
    int Count() const { return GetCount(); }
    // A larger count adds null entries; a smaller one deletes from the end.
    void SetCount(int newCount);
    int GetCapacity() const { return FCapacity; }
    void SetCapacity(int newCapacity);

protected:
    // Told of every non-null pointer that enters or leaves the list. Destructors of derived classes
    // that act on lnDeleted must Clear() themselves: the base destructor no longer reaches them.
    virtual void Notify(void* ptr, TListNotification action);
    [[noreturn]] static void Error(const char* message, Int64 data);

private:
    void Grow();

    std::vector<void*> FList;
    int FCapacity = 0;
};

// ---------------------------------------------------------------------------------------------
// Streams

enum TSeekOrigin { soBeginning, soCurrent, soEnd };
// The older names of the seek origins.
constexpr TSeekOrigin soFromBeginning = soBeginning;
constexpr TSeekOrigin soFromCurrent = soCurrent;
constexpr TSeekOrigin soFromEnd = soEnd;

// File open modes: one access mode, optionally or-ed with a share mode. fmCreate creates the file
// or empties an existing one (the old value 0xFFFF is accepted too). Share modes are accepted and
// not enforced (Linux has no mandatory share locks).
constexpr Word fmCreate = 0xFF00;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

class TStream : public TObject {
public:
    // Read and Write move up to count bytes and return how many they moved.
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    // Returns the new position.
    virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;

    // All of count or EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, int count);
    void WriteBuffer(const void* buffer, int count);
    // Copies count bytes from the source's position; count 0 copies the whole source from its start.
    // Returns the number of bytes copied.
    Int64 CopyFrom(TStream* source, Int64 count);

    Int64 GetPosition() { return Seek(0, soCurrent); }
    void SetPosition(Int64 position) { Seek(position, soBeginning); }
    virtual Int64 GetSize();
    virtual void SetSize(Int64 newSize);
};

// A stream over an open file descriptor, which it does not close.
class THandleStream : public TStream {
public:
    explicit THandleStream(HANDLE handle);

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    // Truncates or extends the file; a failure raises EOSError.
    void SetSize(Int64 newSize) override;

    HANDLE Handle() const { return FHandle; }
    HANDLE GetHandle() const { return FHandle; }

protected:
    HANDLE FHandle;
};

// A file opened or created by name; the file is closed with the stream. Failures raise
// EFCreateError "Cannot create file \"%s\". %s" or EFOpenError "Cannot open file \"%s\". %s" with
// the full file name and the system's reason.
class TFileStream : public THandleStream {
public:
    TFileStream(const AnsiString& fileName, Word mode);
    TFileStream(const AnsiString& fileName, Word mode, Cardinal rights);
    ~TFileStream() override;

    const AnsiString& FileName() const { return FFileName; }
    const AnsiString& GetFileName() const { return FFileName; }

private:
    AnsiString FFileName;
};

// Saves a file whole through the atomic writer (TFileReplacement, SysUtils.h): what write puts into the
// stream takes the file's place only once write has returned, old content or new, never a mix. A save
// that fails raises EFCreateError "Cannot create file \"%s\". %s"; it and an exception from write leave
// the old content.
void SaveToFileWhole(const AnsiString& fileName, const std::function<void(TStream* stream)>& write);
// The same for a block of bytes.
void SaveBytesToFileWhole(const AnsiString& fileName, const void* data, std::size_t size);

// A stream over a block of memory it does not manage itself.
class TCustomMemoryStream : public TStream {
public:
    int Read(void* buffer, int count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override { return FSize; }

    void* Memory() const { return FMemory; }
    void* GetMemory() const { return FMemory; }
    void SaveToStream(TStream* stream);
    void SaveToFile(const AnsiString& fileName);

protected:
    void SetPointer(void* memory, Int64 size);

    void* FMemory = nullptr;
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

// A growing stream in memory. Bytes between the old end and a write made past it read as zero.
class TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;

    int Write(const void* buffer, int count) override;
    void SetSize(Int64 newSize) override;

    void Clear();
    // Replaces the content by the whole of stream (read from its start); the position stays where
    // it was unless the new content is shorter.
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const AnsiString& fileName);

    Int64 GetCapacity() const { return FCapacity; }
    void SetCapacity(Int64 newCapacity);

private:
    Int64 FCapacity = 0;
};

// A stream over an 8-bit string.
class TStringStream : public TStream {
public:
    explicit TStringStream(const AnsiString& dataString = AnsiString());

    int Read(void* buffer, int count) override;
    // Overwrites in place and extends the string where the write passes its end.
    int Write(const void* buffer, int count) override;
    // The position stays within 0 and the string's length.
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override { return static_cast<Int64>(FDataString.size()); }
    void SetSize(Int64 newSize) override;

    // Up to count bytes from the position.
    AnsiString ReadString(int count);
    void WriteString(const AnsiString& s);

    const AnsiString& DataString() const { return FDataString; }
    const AnsiString& GetDataString() const { return FDataString; }

private:
    AnsiString FDataString;
    Int64 FPosition = 0;
};

// ---------------------------------------------------------------------------------------------
// TStrings: the abstract list of 8-bit strings, each with an object reference.

class TStrings : public TPersistent {
public:
    TStrings() = default;

    // The five operations every list supplies.
    virtual AnsiString Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Insert(int index, const AnsiString& s) = 0;

    virtual TObject* GetObject(int index) const;
    // Replaces the string and keeps the object.
    virtual void Put(int index, const AnsiString& s);
    virtual void PutObject(int index, TObject* object);
    virtual int GetCapacity() const { return GetCount(); }
    virtual void SetCapacity(int newCapacity);
    // Every entry followed by CR LF.
    virtual AnsiString GetTextStr() const;
    // Replaces the entries by the lines of text: CR LF, LF and CR each end a line, a final line
    // break adds no empty line.
    virtual void SetTextStr(const AnsiString& text);

    virtual int Add(const AnsiString& s);
    virtual int AddObject(const AnsiString& s, TObject* object);
    void Append(const AnsiString& s) { Add(s); }
    virtual void AddStrings(TStrings* strings);
    virtual void InsertObject(int index, const AnsiString& s, TObject* object);
    virtual void Exchange(int index1, int index2);
    // Both indexes are checked before anything changes.
    virtual void Move(int curIndex, int newIndex);
    virtual int IndexOf(const AnsiString& s) const;
    virtual int IndexOfName(const AnsiString& name) const;
    virtual int IndexOfObject(TObject* object) const;
    // Same count and the same strings, compared case-sensitively.
    bool Equals(TStrings* strings) const;

    // 8-bit text as it stands in the file; lines are written with CR LF.
    virtual void LoadFromFile(const AnsiString& fileName);
    virtual void LoadFromStream(TStream* stream);
    virtual void SaveToFile(const AnsiString& fileName);
    virtual void SaveToStream(TStream* stream);

    void Assign(TPersistent* source) override;

    // OnChanging and OnChange (of TStringList) fire once per outermost pair.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    int Count() const { return GetCount(); }
    AnsiString Strings(int index) const { return Get(index); }
    AnsiString operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }
    AnsiString GetText() const { return GetTextStr(); }
    void SetText(const AnsiString& text) { SetTextStr(text); }

    // Delimited text: entries joined by the delimiter; an entry holding a blank, a control
    // character, the delimiter or the quote character is quoted (quotes inside doubled). Reading
    // splits at the delimiter and at blanks and control characters outside quotes.
    AnsiString GetDelimitedText() const;
    void SetDelimitedText(const AnsiString& text);
    // The delimited text with "," and '"', whatever Delimiter and QuoteChar are.
    AnsiString GetCommaText() const;
    void SetCommaText(const AnsiString& text);
    char GetDelimiter() const { return FDelimiter; }
    void SetDelimiter(char delimiter) { FDelimiter = delimiter; }
    char GetQuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char quoteChar) { FQuoteChar = quoteChar; }

    // name=value entries (the separator is NameValueSeparator, "=" by default). An entry without
    // the separator has an empty name and an empty value.
    char GetNameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(char separator) { FNameValueSeparator = separator; }
    AnsiString ExtractName(const AnsiString& s) const;
    AnsiString GetName(int index) const { return ExtractName(Get(index)); }
    AnsiString Names(int index) const { return GetName(index); }
    AnsiString GetValue(const AnsiString& name) const;
    AnsiString Values(const AnsiString& name) const { return GetValue(name); }
    // A non-empty value replaces the entry of that name or adds one; an empty value deletes it.
    void SetValue(const AnsiString& name, const AnsiString& value);
    AnsiString GetValueFromIndex(int index) const;
    AnsiString ValueFromIndex(int index) const { return GetValueFromIndex(index); }
    // A negative index adds a new entry; an empty value deletes the entry.
    void SetValueFromIndex(int index, const AnsiString& value);

protected:
    virtual void SetUpdateState(bool updating);
    virtual int CompareStrings(const AnsiString& s1, const AnsiString& s2) const;
    // Replaces name=value at index; a sorted list re-inserts the entry at its sorted place.
    virtual void PutNameValue(int index, const AnsiString& entry);
    [[noreturn]] static void Error(const char* message, Int64 data);

private:
    int FUpdateCount = 0;
    char FDelimiter = ',';
    char FQuoteChar = '"';
    char FNameValueSeparator = '=';
};

// ---------------------------------------------------------------------------------------------
// TStringList: the in-memory string list, optionally sorted, with change notifications.

enum TDuplicates { dupIgnore, dupAccept, dupError };
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    AnsiString Get(int index) const override;
    int GetCount() const override { return static_cast<int>(FList.size()); }
    void Clear() override;
    void Delete(int index) override;
    // Raises "Operation not allowed on sorted list" on a sorted list.
    void Insert(int index, const AnsiString& s) override;
    void InsertObject(int index, const AnsiString& s, TObject* object) override;
    TObject* GetObject(int index) const override;
    void Put(int index, const AnsiString& s) override;
    void PutObject(int index, TObject* object) override;
    int GetCapacity() const override { return FCapacity; }
    void SetCapacity(int newCapacity) override;

    // On a sorted list the entry goes to its sorted place and Duplicates decides about an equal one.
    int Add(const AnsiString& s) override;
    int AddObject(const AnsiString& s, TObject* object) override;
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const AnsiString& s) const override;

    // Binary search of a sorted list: true when found; index is the match (under dupAccept the first
    // of the equal entries) or the place where s would be inserted.
    virtual bool Find(const AnsiString& s, int& index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& compare);

    bool GetSorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates GetDuplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    virtual void InsertItem(int index, const AnsiString& s, TObject* object);
    void SetUpdateState(bool updating) override;
    int CompareStrings(const AnsiString& s1, const AnsiString& s2) const override;
    void PutNameValue(int index, const AnsiString& entry) override;

private:
    struct TStringItem {
        AnsiString FString;
        TObject* FObject = nullptr;
    };

    void CheckIndex(int index) const;
    void Grow();
    void QuickSort(int l, int r, const TStringListSortCompare& compare);

    std::vector<TStringItem> FList;
    int FCapacity = 0;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
};

// ---------------------------------------------------------------------------------------------
// TComponent: named objects in an ownership tree. An owner frees its components when it is freed
// (the last inserted first); a component freed on its own leaves its owner. Components that hold
// references to each other ask for FreeNotification and are told by Notification(c, opRemove)
// before c is gone.

enum TComponentStateFlag {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

using TComponentName = AnsiString;

class TReader;
class TComponent;
// Called once for every child a component reports to a stream writer.
using TGetChildProc = std::function<void(TComponent* child)>;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    // While the whole object still exists: csDestroying is set (on the owned components too) and
    // every free-notified component receives Notification(this, opRemove).
    void BeforeDestruction() override;

    const TComponentName& GetName() const { return FName; }
    const TComponentName& Name() const { return FName; }
    // "" or an identifier unique (case-insensitively) among the owner's components; otherwise
    // EComponentError.
    virtual void SetName(const TComponentName& newName);
    int GetTag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    TComponent* Owner() const { return FOwner; }
    TComponent* GetOwner() const override { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    int GetComponentCount() const { return ComponentCount(); }
    // EListError "List index out of bounds (%d)" outside 0 .. ComponentCount - 1.
    TComponent* Components(int index) const;
    TComponent* GetComponent(int index) const { return Components(index); }
    // The index in the owner's list, -1 without an owner.
    int ComponentIndex() const;
    int GetComponentIndex() const { return ComponentIndex(); }
    void SetComponentIndex(int value);
    // By name, case-insensitively; null when none.
    TComponent* FindComponent(const AnsiString& name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees the owned components now, the last inserted first.
    void DestroyComponents();

    TComponentState ComponentState() const { return FComponentState; }
    TComponentState GetComponentState() const { return FComponentState; }
    // For the form reader and the owner of a loading tree: csLoading, csReading, csWriting, ...
    void IncludeComponentState(TComponentStateFlag flag) { FComponentState.Include(flag); }
    void ExcludeComponentState(TComponentStateFlag flag) { FComponentState.Exclude(flag); }
    void SetDesigning(bool value, bool setChildren = true);
    void SetInline(bool value);
    void SetDesignInstance(bool value);

    // Both components are told when the other one goes (the pairing is mutual).
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // The owner is told of every component inserted into it or removed from it, and passes the news
    // on to all its components; free-notified components are told of removals. The base version
    // drops the departing component from the free-notification list: overrides call it.
    virtual void Notification(TComponent* component, TOperation operation);
    // Called once loading is complete; clears csLoading.
    virtual void Loaded();
    // Reads this component's properties from reader (csReading set meanwhile).
    virtual void ReadState(TReader* reader);
    // The children a stream writer stores with this component, those owned by root: none here.
    virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
    // Sets csDestroying here and on the owned components.
    virtual void Destroying();
    virtual void Updating();
    virtual void Updated();
    // Raises EComponentError when newName is taken among this owner's components by another one.
    virtual void ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName);

protected:
    virtual void ChangeName(const TComponentName& newName) { FName = newName; }

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);
    void RemoveFreeNotifications();

    TComponent* FOwner = nullptr;
    TComponentName FName;
    int FTag = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
};

// ---------------------------------------------------------------------------------------------
// Collections: ordered lists of items of one class that belong to the collection.

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// The item class of a collection: makes a new item in the collection it is given.
using TCollectionItemClass = std::function<TCollectionItem*(TCollection* collection)>;

template <typename T>
TCollectionItemClass CollectionItemClass()
{
    return [](TCollection* collection) -> TCollectionItem* { return new T(collection); };
}

class TCollection : public TPersistent {
public:
    explicit TCollection(TCollectionItemClass itemClass);
    ~TCollection() override;

    // A new item of the item class at the end.
    TCollectionItem* Add();
    // A new item at index (0 .. Count).
    TCollectionItem* Insert(int index);
    // Frees the item at index.
    void Delete(int index);
    void Clear();
    // The item with that ID, null when none.
    TCollectionItem* FindItemID(int id) const;

    int Count() const { return static_cast<int>(FItems.size()); }
    int GetCount() const { return Count(); }
    // EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
    TCollectionItem* Items(int index) const;
    TCollectionItem* GetItem(int index) const { return Items(index); }
    // Assigns value to the item at index.
    void SetItem(int index, TCollectionItem* value);
    const TCollectionItemClass& ItemClass() const { return FItemClass; }

    // Update(nullptr) is called once when the outermost EndUpdate ends.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Replaces the items by copies of the source collection's items (each copied with Assign).
    void Assign(TPersistent* source) override;

protected:
    friend class TCollectionItem;

    // Something changed: item is the changed item, or null when it may be any.
    virtual void Update(TCollectionItem* item);
    virtual void Notify(TCollectionItem* item, TCollectionNotification action);
    void Changed();

private:
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    int IndexOfItem(const TCollectionItem* item) const;
    void MoveItem(TCollectionItem* item, int newIndex);

    TCollectionItemClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
    int FNextID = 0;
};

class TCollectionItem : public TPersistent {
public:
    // Joins collection (when given) at its end.
    explicit TCollectionItem(TCollection* collection);
    // Leaves its collection.
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    TCollection* GetCollection() const { return FCollection; }
    // Moves the item to another collection (or none).
    virtual void SetCollection(TCollection* value);
    TPersistent* GetOwner() const override { return FCollection; }

    // A number unique in the collection, never reused.
    int ID() const { return FID; }
    int GetID() const { return FID; }
    // The position in the collection, -1 without one. Setting it moves the item.
    int GetIndex() const;
    int Index() const { return GetIndex(); }
    virtual void SetIndex(int value);
    // The class name unless a derived class names its items.
    virtual AnsiString GetDisplayName() const;
    AnsiString DisplayName() const { return GetDisplayName(); }
    virtual void SetDisplayName(const AnsiString& value);

protected:
    // Tells the collection of a change of this item (allItems: of any item).
    void Changed(bool allItems);

private:
    friend class TCollection;

    TCollection* FCollection = nullptr;
    int FID = 0;
};

// A collection that reports its owner (a component or another persistent object).
class TOwnedCollection : public TCollection {
public:
    TOwnedCollection(TPersistent* owner, TCollectionItemClass itemClass)
        : TCollection(std::move(itemClass)), FOwner(owner)
    {
    }

    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};

// Two upper-case hexadecimal digits per byte: bufSize bytes of buffer into text (2 * bufSize characters).
void BinToHex(const char* buffer, char* text, int bufSize);
// Pairs of hexadecimal digits (either case) of text into at most bufSize bytes of buffer; stops at the
// first pair that is not two digits. Answers the number of bytes written.
int HexToBin(const char* text, char* buffer, int bufSize);
// The value of one hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(char c);
