// The abstract wide string list of the kit.
#include "controls/unicode/Uktwidestrings.h"

#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktsystem.h"
#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/Uktwidestrutils.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <limits>
#include <vector>

namespace Uktwidestrings {

namespace {

// Implements a wide string list on top of a few storage primitives: Get, GetCount, Insert, Delete
// and Clear. Loading runs from file to stream to SetTextStr, which splits the text and adds line
// by line; saving joins the lines with GetTextStr and writes the bytes back. Delimited and comma
// text share one pair of delimiter and quote fields, filled with defaults on first read. Bulk
// changes run inside a TUpdateScope, which pairs BeginUpdate with EndUpdate even when an exception
// leaves the block, so nested operations signal their start and end just once.
class TUpdateScope {
public:
    explicit TUpdateScope(TWideStrings* list) : FList(list) { FList->BeginUpdate(); }
    ~TUpdateScope() { FList->EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TWideStrings* FList;
};

// Bytes of a wide text, low byte first.
AnsiString LittleEndianBytes(const WideString& text) { return WideStringToUCS2(text); }

} // namespace

bool TWideStringsEnumerator::MoveNext()
{
    // The index moves only while another line follows, so at the last line it stays put and
    // further calls keep returning false. The count is read afresh on each call, so lines added
    // during the walk are visited too.
    if (FIndex < FStrings->GetCount() - 1) {
        ++FIndex;
        return true;
    }
    return false;
}

WideString TWideStringsEnumerator::GetCurrent() const { return FStrings->Get(FIndex); }

// Detaches the adapter while the list still exists, so that it is told to let go of this list
// before the pointer becomes stale.
TWideStrings::~TWideStrings() { SetStringsAdapter(nullptr); }

void TWideStrings::Assign(TPersistent* source)
{
    // The lines are read before this list is cleared: the source may be this list, or another list over
    // the same lines (a memo's wide and 8-bit lines), and clearing first would empty both.
    if (auto* wide = dynamic_cast<TWideStrings*>(source)) {
        if (wide == this)
            return;
        std::vector<TWideStringItem> items;
        for (int i = 0; i < wide->GetCount(); ++i)
            items.push_back({wide->Get(i), wide->GetObject(i)});
        TUpdateScope update(this);
        Clear();
        // The fields are copied directly, not through the getters, so a source whose delimiter or
        // quote was never set passes on that unset state instead of a fixed default.
        FDelimiterDefined = wide->FDelimiterDefined;
        FQuoteCharDefined = wide->FQuoteCharDefined;
        FQuoteChar = wide->FQuoteChar;
        FDelimiter = wide->FDelimiter;
        for (const TWideStringItem& item : items)
            AddObject(item.FString, item.FObject);
        return;
    }
    if (auto* strings = dynamic_cast<TStrings*>(source)) {
        std::vector<TWideStringItem> items;
        for (int i = 0; i < strings->GetCount(); ++i)
            items.push_back({UktAnsiToWide(strings->Get(i)), strings->GetObject(i)});
        TUpdateScope update(this);
        Clear();
        // The cast through unsigned char stops sign extension: a quote byte of 0xA7 becomes
        // 0x00A7, not 0xFFA7.
        FQuoteChar = static_cast<unsigned char>(strings->GetQuoteChar());
        FDelimiter = static_cast<unsigned char>(strings->GetDelimiter());
        FQuoteCharDefined = true;
        FDelimiterDefined = true;
        for (const TWideStringItem& item : items)
            AddObject(item.FString, item.FObject);
        return;
    }
    TPersistent::Assign(source);
}

void TWideStrings::AssignTo(TPersistent* dest)
{
    if (auto* wide = dynamic_cast<TWideStrings*>(dest)) {
        wide->Assign(this);
        return;
    }
    if (auto* strings = dynamic_cast<TStrings*>(dest)) {
        // TUpdateScope takes only wide lists, so the 8-bit list's update is closed by hand on both
        // the normal and the exception path.
        strings->BeginUpdate();
        try {
            strings->Clear();
            // One byte is all the 8-bit list holds for each, so characters up to 0xFF carry over
            // unchanged. The getters supply the comma and double quote when none was set.
            strings->SetQuoteChar(static_cast<char>(GetQuoteChar() & 0xFF));
            strings->SetDelimiter(static_cast<char>(GetDelimiter() & 0xFF));
            for (int i = 0; i < GetCount(); ++i)
                strings->AddObject(UktWideToAnsi(Get(i)), GetObject(i));
        } catch (...) {
            strings->EndUpdate();
            throw;
        }
        strings->EndUpdate();
        return;
    }
    TPersistent::AssignTo(dest);
}

// The base list stores no objects: this returns null and PutObject ignores its argument. A
// descendant that keeps objects has to replace both together, since Put, Move and Exchange read
// with one and write with the other.
TObject* TWideStrings::GetObject(int) const { return nullptr; }

// Every line, the last included, ends in CR LF: "a" and "b" give "a\r\nb\r\n", six characters,
// which is what the first pass reserves. SetTextStr turns that back into two lines, with no empty
// third.
WideString TWideStrings::GetTextStr() const
{
    size_t length = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        length += Get(i).size() + 2;
    WideString result;
    result.reserve(length);
    for (int i = 0; i < count; ++i) {
        result += Get(i);
        result += u"\r\n";
    }
    return result;
}

void TWideStrings::Put(int index, const WideString& s)
{
    // The object is fetched first because deleting the entry drops it. Replacing the last line
    // works too: after the deletion its index equals the count, the position where Add inserts.
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

void TWideStrings::PutObject(int, TObject*) {}
void TWideStrings::SetCapacity(int) {}
void TWideStrings::SetUpdateState(bool) {}

void TWideStrings::SetTextStr(const WideString& value)
{
    TUpdateScope update(this);
    Clear();
    const WideChar* p = value.c_str();
    // Reading stops at the first null character. A break ends a line and does not start one, so
    // "a\r\n\r\nb\r\n" gives "a", an empty line and "b".
    while (*p) {
        const WideChar* start = p;
        while (*p && *p != u'\n' && *p != u'\r' && *p != 0x2028)
            ++p;
        Add(WideString(start, static_cast<size_t>(p - start)));
        // CR is tested before LF so that a CR LF pair is taken as one break; a lone CR or a lone
        // LF also ends the line.
        if (*p == u'\r')
            ++p;
        if (*p == u'\n')
            ++p;
        if (*p == 0x2028)
            ++p;
    }
}

// Ignores case. IndexOf and IndexOfName both compare through this method, so a change here alters
// which entries they find, while Equals does not use it.
int TWideStrings::CompareStrings(const WideString& s1, const WideString& s2) const { return WideCompareText(s1, s2); }

int TWideStrings::Add(const WideString& s)
{
    const int index = GetCount();
    Insert(index, s);
    return index;
}

int TWideStrings::AddObject(const WideString& s, TObject* object)
{
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

void TWideStrings::AddStrings(TStrings* strings)
{
    TUpdateScope update(this);
    for (int i = 0; i < strings->GetCount(); ++i)
        AddObject(UktAnsiToWide(strings->Get(i)), strings->GetObject(i));
}

void TWideStrings::AddStrings(TWideStrings* strings)
{
    TUpdateScope update(this);
    // Read the count each time: adding a list to itself must not loop for ever, so take a copy.
    std::vector<TWideStringItem> items;
    for (int i = 0; i < strings->GetCount(); ++i)
        items.push_back({strings->Get(i), strings->GetObject(i)});
    for (const TWideStringItem& item : items)
        AddObject(item.FString, item.FObject);
}

void TWideStrings::Exchange(int index1, int index2)
{
    TUpdateScope update(this);
    // The first entry's text and object are saved before Put overwrites them. Put leaves each
    // position with its old object, so PutObject has to follow it.
    const WideString temp = Get(index1);
    TObject* tempObject = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, temp);
    PutObject(index2, tempObject);
}

// The joined text is a temporary that dies with this statement, hence the separate copy, which the
// caller has to release.
WideChar* TWideStrings::GetTextW() const { return WStrNew(GetTextStr().c_str()); }

int TWideStrings::IndexOf(const WideString& s) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

int TWideStrings::IndexOfName(const WideString& name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const WideString entry = Get(i);
        // Only the first separator counts: with "=", the entry "a=b=c" has the name "a". Entries
        // without a separator never match, and the first match wins.
        const size_t separator = entry.find(GetNameValueSeparator());
        if (separator != WideString::npos && CompareStrings(entry.substr(0, separator), name) == 0)
            return i;
    }
    return -1;
}

int TWideStrings::IndexOfObject(TObject* object) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

void TWideStrings::InsertObject(int index, const WideString& s, TObject* object)
{
    Insert(index, s);
    PutObject(index, object);
}

void TWideStrings::LoadFromFile(const WideString& fileName)
{
    // Other openers may read the file while it is loaded but not write to it.
    TUktFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TWideStrings::LoadFromStream(TStream* stream)
{
    // Loading starts at the stream's current position, not at its beginning.
    const Int64 size = stream->GetSize() - stream->GetPosition();
    // A stream reads at most 2 GiB at a time; a text that large is refused before anything is taken,
    // and the list keeps its lines.
    if (size > std::numeric_limits<int>::max())
        throw EReadError("Stream too large to read as text");
    TUpdateScope update(this);
    // Counts whole 16-bit units, so an odd last byte stays unread: 7 remaining bytes give 3 units
    // and a 6-byte read.
    const Int64 units = size > 0 ? size / 2 : 0;
    std::vector<char> bytes(static_cast<size_t>(units * 2));
    // A stream that delivers less than it announced gives only the units actually read.
    const int read = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<int>(bytes.size()));
    // The old lines are cleared only here, after the read, so an exception from Read leaves them
    // in place. A read of nothing empties the list.
    SetTextStr(UCS2ToWideString(AnsiString(bytes.data(), static_cast<size_t>(read > 0 ? read : 0))));
}

void TWideStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // Both indexes are checked before the entry is taken out: it must not be lost because it cannot
    // be put back.
    const WideString temp = Get(curIndex);
    if (newIndex < 0 || newIndex >= GetCount())
        Error(u"List index out of bounds (%d)", newIndex);
    TUpdateScope update(this);
    TObject* object = GetObject(curIndex);
    // newIndex is the position in the finished list: moving 0 to 2 in a, b, c, d first leaves b,
    // c, d and then gives b, c, a, d. A move to the last index inserts at the end of the shortened
    // list.
    Delete(curIndex);
    InsertObject(newIndex, temp, object);
}

void TWideStrings::SaveToFile(const WideString& fileName)
{
    WideSaveToFileWhole(fileName, [this](TStream* stream) { SaveToStream(stream); });
}

void TWideStrings::SaveToStream(TStream* stream)
{
    const AnsiString bytes = LittleEndianBytes(GetTextStr());
    // An empty list yields no bytes, and nothing is written.
    if (!bytes.empty())
        stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

// A null pointer counts as empty text and clears the list.
void TWideStrings::SetTextW(const WideChar* text) { SetTextStr(text ? WideString(text) : WideString()); }

void TWideStrings::BeginUpdate()
{
    // Only the outermost call reports the state. The counter is raised after SetUpdateState here
    // and lowered before it in EndUpdate, so SetUpdateState sees a count of 0 both times. Each
    // BeginUpdate needs its own EndUpdate, or the list stays in the updating state.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TWideStrings::EndUpdate()
{
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

// Compares line by line with case, unlike IndexOf, and ignores the objects. The argument must not
// be null.
bool TWideStrings::Equals(const TWideStrings* strings) const
{
    const int count = GetCount();
    if (count != strings->GetCount())
        return false;
    for (int i = 0; i < count; ++i)
        if (Get(i) != strings->Get(i))
            return false;
    return true;
}

std::unique_ptr<TWideStringsEnumerator> TWideStrings::GetEnumerator()
{
    return std::make_unique<TWideStringsEnumerator>(this);
}

// The first read stores the comma as the default and marks it defined, which is why the getter is
// not const. GetQuoteChar does the same with the double quote.
WideChar TWideStrings::GetDelimiter()
{
    if (!FDelimiterDefined)
        SetDelimiter(u',');
    return FDelimiter;
}

void TWideStrings::SetDelimiter(WideChar value)
{
    FDelimiterDefined = true;
    FDelimiter = value;
}

WideChar TWideStrings::GetQuoteChar()
{
    if (!FQuoteCharDefined)
        SetQuoteChar(u'"');
    return FQuoteChar;
}

void TWideStrings::SetQuoteChar(WideChar value)
{
    FQuoteCharDefined = true;
    FQuoteChar = value;
}

WideString TWideStrings::GetDelimitedText()
{
    const int count = GetCount();
    const WideChar quote = GetQuoteChar();
    const WideChar delimiter = GetDelimiter();
    // A single empty line is written as two quotes; otherwise it would give the same empty text as
    // a list without lines.
    if (count == 1 && Get(0).empty())
        return WideString(2, quote);
    WideString result;
    for (int i = 0; i < count; ++i) {
        const WideString entry = Get(i);
        size_t k = 0;
        // An entry is quoted if it holds a blank or control character (32 or below), the quote or
        // the delimiter. With comma and double quote, the lines x, "a b" and an empty one give
        // x,"a b", where the trailing comma stands for the empty line.
        while (k < entry.size() && entry[k] > 32 && entry[k] != quote && entry[k] != delimiter)
            ++k;
        result += k < entry.size() ? WideQuotedStr(entry, quote) : entry;
        result.push_back(delimiter);
    }
    // Removes the delimiter added after the last entry; an empty list has none to remove.
    if (!result.empty())
        result.pop_back();
    return result;
}

void TWideStrings::SetDelimitedText(const WideString& value)
{
    const WideChar quote = GetQuoteChar();
    const WideChar delimiter = GetDelimiter();
    TUpdateScope update(this);
    Clear();
    auto skipBlanks = [](const WideChar*& p) {
        // Stops at the terminating null, which lies outside the range 1 to 32.
        while (*p >= 1 && *p <= 32)
            ++p;
    };
    const WideChar* p = value.c_str();
    skipBlanks(p);
    while (*p) {
        WideString entry;
        if (*p == quote) {
            entry = WideExtractQuotedStr(p, quote);
        } else {
            const WideChar* start = p;
            // Blanks end an unquoted entry just as the delimiter does, so with a comma "a b,c"
            // gives three lines: a, b and c. Text with blanks must be quoted to stay whole.
            while (*p > 32 && *p != delimiter)
                ++p;
            entry.assign(start, static_cast<size_t>(p - start));
        }
        Add(entry);
        skipBlanks(p);
        if (*p == delimiter) {
            // A delimiter at the very end announces one more, empty entry that the loop would not
            // reach: "a," gives "a" and an empty line. Two adjacent delimiters need no such case,
            // because the next pass reads an empty entry between them.
            if (p[1] == 0)
                Add(WideString());
            ++p;
            skipBlanks(p);
        }
    }
}

WideString TWideStrings::GetCommaText()
{
    const bool delimiterDefined = FDelimiterDefined;
    const bool quoteCharDefined = FQuoteCharDefined;
    const WideChar delimiter = FDelimiter;
    const WideChar quoteChar = FQuoteChar;
    struct TRestore {
        TWideStrings* List;
        bool DelimiterDefined, QuoteCharDefined;
        WideChar Delimiter, QuoteChar;
        // Runs after the result has been built, and also on an exception, so reading the comma
        // text leaves delimiter, quote and their defined flags as they were.
        ~TRestore()
        {
            List->FDelimiterDefined = DelimiterDefined;
            List->FQuoteCharDefined = QuoteCharDefined;
            List->FDelimiter = Delimiter;
            List->FQuoteChar = QuoteChar;
        }
    } restore{this, delimiterDefined, quoteCharDefined, delimiter, quoteChar};
    SetDelimiter(u',');
    SetQuoteChar(u'"');
    return GetDelimitedText();
}

void TWideStrings::SetCommaText(const WideString& value)
{
    // Unlike GetCommaText, this keeps the comma and double quote as the list's settings
    // afterwards.
    SetDelimiter(u',');
    SetQuoteChar(u'"');
    SetDelimitedText(value);
}

WideString TWideStrings::ExtractName(const WideString& s) const
{
    const size_t separator = s.find(GetNameValueSeparator());
    return separator == WideString::npos ? WideString() : s.substr(0, separator);
}

WideString TWideStrings::GetValue(const WideString& name) const
{
    const int index = IndexOfName(name);
    if (index < 0)
        return WideString();
    const WideString entry = Get(index);
    // Skips the name and the one-character separator: for "key=12" and the name "key" the value
    // starts at 4. The length test keeps substr from throwing. An absent name and an empty value
    // both give an empty string.
    return name.size() + 1 <= entry.size() ? entry.substr(name.size() + 1) : WideString();
}

void TWideStrings::SetValue(const WideString& name, const WideString& value)
{
    int index = IndexOfName(name);
    // An empty value removes the entry, so a name with nothing after the separator cannot be
    // stored this way. A new name first gets a blank line, which Put then fills; for an existing
    // one Put keeps the object, and the name takes the caller's spelling.
    if (!value.empty()) {
        if (index < 0)
            index = Add(WideString());
        Put(index, name + GetNameValueSeparator() + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

WideString TWideStrings::GetValueFromIndex(int index) const
{
    // A negative index gives an empty string, so a failed search result can be passed straight in.
    if (index < 0)
        return WideString();
    const WideString entry = Get(index);
    const size_t from = GetName(index).size() + 1;
    return from <= entry.size() ? entry.substr(from) : WideString();
}

void TWideStrings::SetValueFromIndex(int index, const WideString& value)
{
    if (!value.empty()) {
        // A negative index appends an entry. Its line is blank and has no name, so the stored text
        // begins with the separator.
        if (index < 0)
            index = Add(WideString());
        Put(index, GetName(index) + GetNameValueSeparator() + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

void TWideStrings::SetStringsAdapter(std::shared_ptr<IWideStringsAdapter> adapter)
{
    // The old adapter is detached before its pointer is replaced, since the assignment may release
    // the last reference to it. The new one is stored before AttachList runs, so FAdapter is
    // already set during that call.
    if (FAdapter)
        FAdapter->DetachList(this);
    FAdapter = std::move(adapter);
    if (FAdapter)
        FAdapter->AttachList(this);
}

void TWideStrings::Error(const WideString& message, int data) const
{
    // The message is a format text whose placeholder takes data, for example the offending index;
    // it is narrowed first because Format works on 8-bit text.
    throw EStringListError(Format(UktWideToAnsi(message), {data}));
}

void TWideStrings::Error(const TResStringRec* message, int data) const { Error(WideLoadResString(message), data); }

} // namespace Uktwidestrings
