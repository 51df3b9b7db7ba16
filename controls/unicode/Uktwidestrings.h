// The abstract ordered list of wide strings, each with an object reference: text layouts (lines,
// delimited and comma text, name=value pairs), searching, moving, assignment to and from the
// framework's 8-bit lists, and plain UTF-16 loading and saving.
#pragma once

#include "controls/unicode/Uktsystem.h"
#include "framework/core/Classes.h"

#include <memory>

namespace Uktwidestrings {

class TWideStrings;

// An adapter that shows a wide list to other code; told when it is attached and detached.
class IWideStringsAdapter {
public:
    virtual ~IWideStringsAdapter() = default;
    virtual void AttachList(TWideStrings* list) = 0;
    virtual void DetachList(TWideStrings* list) = 0;
};

struct TWideStringItem {
    WideString FString;
    TObject* FObject = nullptr;
};

class TWideStringsEnumerator {
public:
    explicit TWideStringsEnumerator(TWideStrings* strings) : FStrings(strings) {}
    bool MoveNext();
    WideString GetCurrent() const;

private:
    int FIndex = -1;
    TWideStrings* FStrings;
};

class TWideStrings : public TPersistent {
public:
    TWideStrings() = default;
    ~TWideStrings() override;

    void AssignTo(TPersistent* dest) override;
    void Assign(TPersistent* source) override;

    virtual WideString Get(int index) const = 0;
    virtual int GetCapacity() const { return GetCount(); }
    virtual int GetCount() const = 0;
    virtual TObject* GetObject(int index) const;
    virtual WideString GetTextStr() const;
    virtual void Put(int index, const WideString& s);
    virtual void PutObject(int index, TObject* object);
    virtual void SetCapacity(int newCapacity);
    virtual void SetTextStr(const WideString& value);
    virtual void SetUpdateState(bool updating);
    virtual int CompareStrings(const WideString& s1, const WideString& s2) const;
    virtual int Add(const WideString& s);
    virtual int AddObject(const WideString& s, TObject* object);
    virtual void AddStrings(TStrings* strings);
    virtual void AddStrings(TWideStrings* strings);
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Exchange(int index1, int index2);
    // A new null-terminated copy of the text; free it with WStrDispose.
    virtual WideChar* GetTextW() const;
    virtual int IndexOf(const WideString& s) const;
    virtual int IndexOfName(const WideString& name) const;
    virtual int IndexOfObject(TObject* object) const;
    virtual void Insert(int index, const WideString& s) = 0;
    virtual void InsertObject(int index, const WideString& s, TObject* object);
    virtual void LoadFromFile(const WideString& fileName);
    virtual void LoadFromStream(TStream* stream);
    virtual void Move(int curIndex, int newIndex);
    virtual void SaveToFile(const WideString& fileName);
    virtual void SaveToStream(TStream* stream);
    virtual void SetTextW(const WideChar* text);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    void Append(const WideString& s) { Add(s); }
    // Same count and entries equal code unit for code unit.
    bool Equals(const TWideStrings* strings) const;
    std::unique_ptr<TWideStringsEnumerator> GetEnumerator();

    WideChar GetDelimiter();
    void SetDelimiter(WideChar value);
    WideChar GetQuoteChar();
    void SetQuoteChar(WideChar value);
    static WideChar GetNameValueSeparator() { return u'='; }
    WideString GetDelimitedText();
    void SetDelimitedText(const WideString& value);
    WideString GetCommaText();
    void SetCommaText(const WideString& value);

    WideString ExtractName(const WideString& s) const;
    WideString GetName(int index) const { return ExtractName(Get(index)); }
    WideString GetValue(const WideString& name) const;
    void SetValue(const WideString& name, const WideString& value);
    WideString GetValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const WideString& value);
    WideString GetText() const { return GetTextStr(); }
    void SetText(const WideString& value) { SetTextStr(value); }
    int Count() const { return GetCount(); }
    WideString Strings(int index) const { return Get(index); }
    WideString operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }

    void SetStringsAdapter(std::shared_ptr<IWideStringsAdapter> adapter);
    const std::shared_ptr<IWideStringsAdapter>& GetStringsAdapter() const { return FAdapter; }

    // EStringListError with the message formatted with the value ("List index out of bounds (%d)").
    [[noreturn]] void Error(const WideString& message, int data) const;
    // The same with the message loaded as a resource string.
    [[noreturn]] void Error(const TResStringRec* message, int data) const;

protected:
    bool FDelimiterDefined = false;
    bool FQuoteCharDefined = false;
    WideChar FDelimiter = 0;
    WideChar FQuoteChar = 0;

private:
    int FUpdateCount = 0;
    std::shared_ptr<IWideStringsAdapter> FAdapter;
};

} // namespace Uktwidestrings
