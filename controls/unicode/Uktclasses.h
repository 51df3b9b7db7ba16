// Wide string lists with byte-order-mark aware loading and an 8-bit view; synced wide texts,
// component helpers and text builders; streams that take wide file and resource names.
#pragma once

#include "controls/unicode/Uktsystem.h"
#include "controls/unicode/Uktwidestrings.h"
#include "framework/core/Classes.h"
#include "framework/core/Filer.h"

#include <functional>
#include <memory>


// ---- Streams ------------------------------------------------------------------------------------

// A file opened or created by a wide name. Mode fmCreate (or the old 0xFFFF) creates the file;
// any other mode opens it (fmOpenRead | fmShareDenyWrite is how the kit reads).
class TUktFileStream : public THandleStream {
public:
    TUktFileStream(const WideString& fileName, Word mode);
    ~TUktFileStream() override;
};

class TUktMemoryStream : public TMemoryStream {
public:
    using TMemoryStream::LoadFromFile;
    void LoadFromFile(const WideString& fileName);
    void SaveToFile(const WideString& fileName);
};

// The bytes of a registered resource (UktRegisterResource) as a read-only memory stream.
class TUktResourceStream : public TCustomMemoryStream {
public:
    TUktResourceStream(HMODULE instance, const WideString& resName, const WideChar* resType);
    TUktResourceStream(HMODULE instance, Word resId, const WideChar* resType);

    int Write(const void* buffer, int count) override;
    void SaveToFile(const WideString& fileName);

private:
    void Initialize(HMODULE instance, const WideString& name, const WideChar* resType);
};

// A read-ahead reader over another stream (not owned), whose size it takes at construction.
class TBufferedStreamReader : public TStream {
public:
    TBufferedStreamReader(TStream* stream, int bufferSize = 1024);

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override { return FStreamSize; }

private:
    void FillBuffer(Int64 position);

    TStream* FStream;
    Int64 FStreamSize;
    std::vector<Byte> FBuffer;
    int FBufferSize;
    Int64 FBufferStartPosition;
    int FBufferFilled = 0;   // bytes of the buffer read from the stream
    Int64 FVirtualPosition = 0;
};

// ---- BOM detection and the 8-bit view -----------------------------------------------------------

enum TUktStreamCharSet { csAnsi, csUnicode, csUnicodeSwapped, csUtf8 };

// Reads a byte-order mark at the stream's position; the stream stays after a mark it recognised.
TUktStreamCharSet AutoDetectCharacterSet(TStream* stream);

class TAnsiStrings : public TStrings {
public:
    using TStrings::LoadFromFile;
    using TStrings::SaveToFile;
    void LoadFromFile(const WideString& fileName);
    void SaveToFile(const WideString& fileName);
    void LoadFromFileEx(const WideString& fileName, Cardinal codePage);
    // Code page 65001 writes the signature EF BB BF first.
    void SaveToFileEx(const WideString& fileName, Cardinal codePage);
    virtual void LoadFromStreamEx(TStream* stream, Cardinal codePage) = 0;
    virtual void SaveToStreamEx(TStream* stream, Cardinal codePage) = 0;
};

class TAnsiStringsForWideStringsAdapter : public TAnsiStrings {
public:
    TAnsiStringsForWideStringsAdapter(Uktwidestrings::TWideStrings* wideStrings, Cardinal adapterCodePage = 0);

    AnsiString Get(int index) const override;
    int GetCount() const override;
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const AnsiString& s) override;
    void Put(int index, const AnsiString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void LoadFromStreamEx(TStream* stream, Cardinal codePage) override;
    void SaveToStreamEx(TStream* stream, Cardinal codePage) override;
    virtual Cardinal AdapterCodePage() const;

protected:
    void SetUpdateState(bool updating) override;

private:
    Uktwidestrings::TWideStrings* FWideStrings;
    Cardinal FAdapterCodePage;
};

// ---- Wide lists ---------------------------------------------------------------------------------

struct TUktStreamValue;
class TUktFiler;

class TUktStrings : public Uktwidestrings::TWideStrings {
public:
    TUktStrings();
    ~TUktStrings() override;

    void LoadFromFile(const WideString& fileName) override;
    void LoadFromStream(TStream* stream) override;
    void SaveToFile(const WideString& fileName) override;
    void SaveToStream(TStream* stream) override;
    virtual void LoadFromStream_BOM(TStream* stream, bool withBOM);
    virtual void SaveToStream_BOM(TStream* stream, bool withBOM);

    // The list forms ("Strings", "WideStrings", "WideStringsW", "WideStrings_UTF7") through the framework's
    // component stream filer.
    void DefineProperties(TFiler* filer) override;
    // The readers and the writer of the list forms. ReadData takes "Strings" and "WideStrings" (a single
    // 8-bit or wide text split into lines, or a list of either width); ReadDataUTF8 and ReadDataUTF7 take
    // a list of 8-bit texts in that encoding, applied as the reader's streaming mode allows; WriteDataUTF7
    // is the UTF-7 list written beside a list with text beyond ASCII.
    void ReadData(const TUktStreamValue& value);
    void ReadDataUTF8(const TUktFiler* reader, const TUktStreamValue& value);
    void ReadDataUTF7(const TUktFiler* reader, const TUktStreamValue& value);
    TUktStreamValue WriteDataUTF7() const;
    TUktStreamCharSet GetDetectedFileCharSet() const { return FDetectedFileCharSet; }
    TAnsiStrings* GetAnsiStrings() const { return FAnsiStrings.get(); }
    void SetAnsiStrings(TStrings* value) { FAnsiStrings->Assign(value); }

private:
    TUktStreamCharSet FDetectedFileCharSet = csUnicode;
    std::unique_ptr<TAnsiStringsForWideStringsAdapter> FAnsiStrings;
};

class TUktStringList;
using TWideStringListSortCompare = int (*)(TUktStringList* list, int index1, int index2);

class TUktStringList : public TUktStrings {
public:
    TUktStringList() = default;
    ~TUktStringList() override;

    WideString Get(int index) const override;
    int GetCapacity() const override { return FCapacity; }
    int GetCount() const override { return FCount; }
    TObject* GetObject(int index) const override;
    void Put(int index, const WideString& s) override;
    void PutObject(int index, TObject* object) override;
    // A capacity below the count raises "List capacity out of bounds (%d)".
    void SetCapacity(int newCapacity) override;
    void SetUpdateState(bool updating) override;
    int CompareStrings(const WideString& s1, const WideString& s2) const override;
    int Add(const WideString& s) override;
    int AddObject(const WideString& s, TObject* object) override;
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    // A sorted list keeps its order: the entry would be taken out and then refused its new place.
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const WideString& s) const override;
    int IndexOfName(const WideString& name) const override;
    void Insert(int index, const WideString& s) override;
    void InsertObject(int index, const WideString& s, TObject* object) override;

    virtual bool Find(const WideString& s, int& index) const;
    virtual void Sort();
    virtual void CustomSort(TWideStringListSortCompare compare);

    bool GetSorted() const { return FSorted; }
    void SetSorted(bool value);
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);
    TDuplicates GetDuplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    virtual void InsertItem(int index, const WideString& s, TObject* object);

private:
    void CheckIndex(int index) const;
    void Grow();
    void ExchangeItems(int index1, int index2);
    void QuickSort(int l, int r, TWideStringListSortCompare compare);

    bool FUpdating = false;
    std::vector<Uktwidestrings::TWideStringItem> FList;
    int FCount = 0;
    int FCapacity = 0;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
};

// ---- Synced wide texts --------------------------------------------------------------------------

using TSetAnsiStrEvent = std::function<void(const AnsiString& value)>;

// The wide field, first replaced by the 8-bit value when that was changed behind the kit's back.
WideString GetSyncedWideString(WideString& wideField, const AnsiString& ansiValue);
void SetSyncedWideString(const WideString& value, WideString& wideField, const AnsiString& ansiValue,
                         const TSetAnsiStrEvent& setAnsiText);

// ---- Helper components --------------------------------------------------------------------------

using TListTargetCompare = std::function<int(void* item, void* target)>;
// Binary search of an ordered list: true when found; index is the match or the insertion position.
bool FindSortedListByTarget(TList* list, const TListTargetCompare& compare, void* target, int& index);

class TWideComponentHelper;

// Helpers ordered by the address of the component they serve (full pointer values).
class TWideComponentHelperList : public TList {
public:
    ~TWideComponentHelperList() override;
};

// Keeps wide texts for a component that has no room for them; freed when the component goes.
class TWideComponentHelper : public TComponent {
public:
    // The plain component constructor is never the road to a helper.
    explicit TWideComponentHelper(TComponent* owner);
    TWideComponentHelper(TComponent* component, TWideComponentHelperList* componentHelperList);
    ~TWideComponentHelper() override;

    TComponent* Component() const { return FComponent; }
    void Notification(TComponent* component, TOperation operation) override;

private:
    TComponent* FComponent = nullptr;
    TWideComponentHelperList* FList = nullptr;
};

TWideComponentHelper* FindWideComponentHelper(TWideComponentHelperList* componentHelperList, TComponent* component);

// ---- Text builders ------------------------------------------------------------------------------

class TBufferedAnsiString : public TObject {
public:
    void Clear();
    void AddChar(char c);
    void AddString(const AnsiString& s);
    void AddBuffer(const char* buffer, int count);
    AnsiString Value() const;
    char* BuffPtr() { return FBuffer.data(); }
    int BufferLength() const { return static_cast<int>(FBuffer.size()); }

private:
    AnsiString FBuffer;
    int FLastWriteIndex = 0;
};

class TBufferedWideString : public TObject {
public:
    void Clear();
    void AddChar(WideChar c);
    void AddString(const WideString& s);
    void AddBuffer(const WideChar* buffer, int count);
    WideString Value() const;
    // Every unit added since the last Clear, zero units included (Value stops at the first zero).
    WideString Written() const { return FBuffer.substr(0, static_cast<size_t>(FLastWriteIndex)); }
    WideChar* BuffPtr() { return FBuffer.data(); }
    int BufferLength() const { return static_cast<int>(FBuffer.size()); }

private:
    WideString FBuffer;
    int FLastWriteIndex = 0;
};

// ---- COM registration ---------------------------------------------------------------------------

struct TGUID {
    Cardinal D1 = 0;
    Word D2 = 0;
    Word D3 = 0;
    Byte D4[8] = {};
};
// No COM class registry exists here: always false.
bool ClassIsRegistered(const TGUID& clsid);

// ---- Wide form-stream properties ---------------------------------------------------------------------
//
// The kit's form format: a component is stored as named property values of the binary form format's value
// types. Beside each published wide property P the extra properties "PW" (UTF-8) and "P_UTF7" carry the
// same text in 8 bits, so that 8-bit copies of non-ASCII texts are written and form files written with
// those encodings are read back.

// Whether the 8-bit encodings of wide texts are applied when a form is read at run time; false unless a
// program sets it (nothing in this system does).
extern bool RuntimeUTFStreaming;

// The value types are the framework's component stream's.
using TUktValueType = TValueType;

struct TUktStreamValue {
    TUktValueType Type = vaNull;
    AnsiString Text;                        // vaString, vaLString; the bytes of vaBinary
    WideString WideText;                    // vaWString
    std::vector<TUktStreamValue> Items;     // vaList
};

struct TUktStreamProperty {
    AnsiString Name;
    TUktStreamValue Value;
};

// A published wide property as the stream sees it. A wide character travels as a one-character text.
enum TUktPropKind { pkWideString, pkWideChar };
constexpr Integer NoDefault = static_cast<Integer>(0x80000000);
struct TUktPublishedProperty {
    AnsiString Name;
    TUktPropKind Kind = pkWideString;
    std::function<WideString()> Get;          // empty: no read accessor
    std::function<void(const WideString&)> Set;   // empty: no write accessor
    std::function<bool()> Stored;             // empty: always stored
    Integer Default = NoDefault;              // a wide character's declared default
};

// Reads or writes the extra properties of one component. A reader holds the stored records; a writer
// collects them. Owner is the component being read (nullptr: a reader without owner); Ancestor lists the
// published properties of the ancestor being written against (nullptr: none).
class TUktFiler {
public:
    TUktFiler(bool writing, TComponent* owner, const std::vector<TUktPublishedProperty>* ancestor = nullptr,
              bool ancestorValid = false)
        : FWriting(writing), FOwner(owner), FAncestor(ancestor), FAncestorValid(ancestorValid)
    {
    }
    bool Writing() const { return FWriting; }
    TComponent* Owner() const { return FOwner; }
    const std::vector<TUktPublishedProperty>* Ancestor() const { return FAncestor; }
    // The writer's ancestor is a valid base (its root's class is an ancestor of the root written).
    bool AncestorValid() const { return FAncestor && FAncestorValid; }
    // Reading: runs read with the stored value of name, if any. Writing: stores write's value when hasData.
    void DefineProperty(const AnsiString& name, const std::function<void(const TUktStreamValue&)>& read,
                        const std::function<TUktStreamValue()>& write, bool hasData);
    std::vector<TUktStreamProperty> Properties;
    // Every name defined through this filer, with or without data.
    std::vector<AnsiString> Defined;

private:
    bool FWriting;
    TComponent* FOwner;
    const std::vector<TUktPublishedProperty>* FAncestor;
    bool FAncestorValid;
};

// False for a reader without owner; true while the owner is being designed; else RuntimeUTFStreaming.
bool UtfStreamingActive(const TUktFiler* reader);

// Writes the published values themselves (wide texts as wide-string values), or reads them back.
void UktWritePublishedProperties(TUktFiler* writer, const std::vector<TUktPublishedProperty>& properties);
void UktReadPublishedProperties(TUktFiler* reader, const std::vector<TUktPublishedProperty>& properties);
// Defines "PW" and "P_UTF7" for every published wide string and wide character (called after the
// framework's own DefineProperties). A malformed "W" of a wide character raises EReadError
// "Invalid property value"; ill-formed UTF-7 that is applied raises EUktGeneralError "Invalid UTF7".
void UktPersistent_AfterInherited_DefineProperties(TUktFiler* filer,
                                                   const std::vector<TUktPublishedProperty>& properties);
// The list forms of a wide list: "WideStrings", "WideStringsW" and "WideStrings_UTF7" beside "Strings".
void UktStrings_DefineProperties(TUktFiler* filer, TUktStrings* list);
// As above, "Strings" written when stored says so (UktStringsStored).
void UktStrings_DefineProperties(TUktFiler* filer, TUktStrings* list, bool stored);
// Whether a wide list's "Strings" is written: against an ancestor that is a wide list, when the two
// differ; against any other ancestor, always; without one, when the list holds entries.
bool UktStringsStored(const Uktwidestrings::TWideStrings* list, const TPersistent* ancestor);
// Runs the kit's stream properties (define, over a TUktFiler) through the framework's component stream
// filer: a writer gets every property that has data, a reader hands the property being read to define.
void UktDefineThroughFiler(TFiler* filer, TComponent* owner, const std::function<void(TUktFiler*)>& define);
