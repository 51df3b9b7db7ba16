// The grid's wide-string list, wide-string routines, locale comparison and key packing.
#include "grid/support/Sguni.h"

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Besides CR and LF, vertical tab, form feed and the Unicode line and paragraph separators end a
// line, so an entry holding one of these splits when its list's text is read back by SetTextStr.
bool IsLineBreak(WideChar c) { return c == 10 || c == 11 || c == 12 || c == 13 || c == 0x2028 || c == 0x2029; }

// The blanks tested here, 1 to 32, are the ones SetCommaText skips between items, and the comma is
// its separator; keep the two in step, or an unquoted item would be split on reading.
bool NeedsQuotes(const WideString& s)
{
    for (WideChar c : s)
        if ((c >= 1 && c <= 32) || c == u'"' || c == u',')
            return true;
    return false;
}

// One update bracket of a list, also when the work in it fails.
class TUpdateScope {
public:
    explicit TUpdateScope(Sguni::TWideStrings* list) : FList(list) { FList->BeginUpdate(); }
    // Runs during unwinding too, so a SetUpdateState reached from EndUpdate must not throw: an
    // exception leaving a destructor ends the program.
    ~TUpdateScope() { FList->EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    Sguni::TWideStrings* FList;
};

struct TLocaleEntry {
    Word Language;  // LANGID: primary language in bits 0-9, sub-language above
    // Handed to WideCompareTextIn as the name of the collation to compare under.
    const char* Collation;
    int CodePage;
};

// Exact LANGIDs first; a primary language alone matches any sub-language.
const TLocaleEntry LocaleTable[] = {
    {0x0409, "en", 1252}, {0x0809, "en", 1252}, {0x0407, "de", 1252}, {0x040C, "fr", 1252},
    {0x0410, "it", 1252}, {0x040A, "es", 1252}, {0x0C0A, "es", 1252}, {0x0416, "pt", 1252},
    {0x0413, "nl", 1252}, {0x041D, "sv", 1252}, {0x0406, "da", 1252}, {0x0414, "nb", 1252},
    {0x040B, "fi", 1252}, {0x0405, "cs", 1250}, {0x0415, "pl", 1250}, {0x041A, "hr", 1250},
    {0x081A, "sr_Latn", 1250}, {0x0C1A, "sr", 1251}, {0x0424, "sl", 1250}, {0x040E, "hu", 1250},
    {0x041B, "sk", 1250}, {0x0419, "ru", 1251}, {0x0422, "uk", 1251}, {0x0402, "bg", 1251},
    {0x0408, "el", 1253}, {0x041F, "tr", 1254}, {0x0411, "ja", 932}, {0x0404, "zh_Hant", 950},
    {0x0804, "zh", 936}, {0x0412, "ko", 949},
};

// Returns nullptr when neither pass matches. 0x0C07 has no row of its own, but its low ten bits
// are 0x007, as in 0x0407, so it gets "de" and 1252. The second pass takes the first row of a
// primary language, so the order of rows sharing one matters: 0x101A ends at 0x041A, "hr".
const TLocaleEntry* FindLocale(LCID locale)
{
    // The bits above the low 16 are not part of the LANGID and would defeat the exact match.
    const Word language = static_cast<Word>(locale & 0xFFFF);
    for (const TLocaleEntry& entry : LocaleTable)
        if (entry.Language == language)
            return &entry;
    for (const TLocaleEntry& entry : LocaleTable)
        if ((entry.Language & 0x3FF) == (language & 0x3FF))
            return &entry;
    return nullptr;
}

}  // namespace

namespace Sguni {

// Hands out the marker constant, not a resolved locale; UniLocaleCodePage and UniCollationLocale
// test for it before they look at the table.
LCID GetUserDefaultLCID() { return LOCALE_USER_DEFAULT; }

TWideStrings::TWideStrings()
    : FAnsiStrings(std::make_unique<TAnsiStringsForWideStrings>(this)), FLanguage(GetUserDefaultLCID())
{
}

TWideStrings::~TWideStrings() = default;

int TWideStrings::GetCapacity() const { return GetCount(); }

// This class stores no objects: GetObject answers nullptr and PutObject drops what it is given, so
// AddObject and InsertObject here keep the text alone.
TObject* TWideStrings::GetObject(int) const { return nullptr; }

// Every entry, the last one included, is followed by CR LF, so "a" and "b" give 6 characters. The
// first loop adds up the exact length so that the second appends without regrowing the string.
WideString TWideStrings::GetTextStr() const
{
    const int count = GetCount();
    size_t length = 0;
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
    // Fetched before the Delete, since afterwards the index belongs to the next entry. Replacing a
    // text this way keeps the object attached to it.
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

void TWideStrings::PutObject(int, TObject*) {}

void TWideStrings::SetCapacity(int) {}

void TWideStrings::SetTextStr(const WideString& text)
{
    TUpdateScope update(this);
    Clear();
    const WideChar* p = text.c_str();
    // Text that ends in a break adds no empty entry after it, while two breaks in a row do add one
    // between them: "a", CR LF, CR LF, "b" gives "a", "" and "b". Empty text leaves the list
    // empty.
    while (*p != 0) {
        const WideChar* start = p;
        while (*p != 0 && !IsLineBreak(*p))
            ++p;
        Add(WideString(start, static_cast<size_t>(p - start)));
        if (*p == 0)
            break;
        const WideChar breakChar = *p++;
        // CR LF counts as one break. LF followed by CR counts as two and yields an empty entry
        // between them.
        if (breakChar == 13 && *p == 10)
            ++p;
    }
}

void TWideStrings::SetLanguage(LCID language) { FLanguage = language; }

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
        AddObject(AnsiToWide(strings->Get(i)), strings->GetObject(i));
}

void TWideStrings::AddStrings(TWideStrings* strings)
{
    TUpdateScope update(this);
    // Counted first, so a list added to itself doubles once.
    const int count = strings->GetCount();
    for (int i = 0; i < count; ++i)
        AddObject(strings->Get(i), strings->GetObject(i));
}

void TWideStrings::Exchange(int index1, int index2)
{
    // The bracket around both replacements keeps the nested changes inside one update, so
    // SetUpdateState is called at the outermost level only.
    TUpdateScope update(this);
    // Both parts of the first entry are saved before it is overwritten. Put carries the old object
    // over to the new text, so each Put needs the PutObject after it to complete the swap.
    TObject* object = GetObject(index1);
    const WideString text = Get(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, text);
    PutObject(index2, object);
}

// The caller owns the copy and must release it with UniStrDispose, as UniStrNew places a size word
// in front of the characters.
WideChar* TWideStrings::GetText() const { return UniStrNew(GetTextStr().c_str()); }

// Finds the first entry that compares equal under the collation of FLanguage, which can differ
// from the exact match Equals makes; -1 if there is none.
int TWideStrings::IndexOf(const WideString& s) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (UniCompareText(Get(i), s, FLanguage) == 0)
            return i;
    return -1;
}

void TWideStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // Both indexes are checked before the entry is taken out: it must not be lost because it cannot be
    // put back.
    const WideString text = Get(curIndex);
    if (newIndex < 0 || newIndex >= GetCount())
        Error("List index out of bounds (%d)", newIndex);
    TUpdateScope update(this);
    TObject* object = GetObject(curIndex);
    Delete(curIndex);
    // The index is the position after the removal: moving 0 to 2 in a, b, c, d leaves b, c, d and
    // then gives b, c, a, d. The last index stays valid, as it then equals the shortened count and
    // appends.
    InsertObject(newIndex, text, object);
}

void TWideStrings::SetText(const WideChar* text) { SetTextStr(text ? WideString(text) : WideString()); }

void TWideStrings::Assign(TPersistent* source)
{
    if (auto* wide = dynamic_cast<TWideStrings*>(source)) {
        // Clearing the target would empty the source as well when both are the same list.
        if (wide == this)
            return;
        TUpdateScope update(this);
        Clear();
        AddStrings(wide);
        return;
    }
    if (auto* strings = dynamic_cast<TStrings*>(source)) {
        TUpdateScope update(this);
        Clear();
        for (int i = 0; i < strings->GetCount(); ++i)
            AddObject(AnsiToWide(strings->Get(i)), strings->GetObject(i));
        return;
    }
    TPersistent::Assign(source);
}

void TWideStrings::AssignTo(TPersistent* dest)
{
    if (auto* strings = dynamic_cast<TStrings*>(dest)) {
        // The 8-bit view has no storage of its own: its Clear goes straight to this list, so
        // copying into it would wipe the entries about to be copied.
        if (strings == FAnsiStrings.get())
            return;
        // TUpdateScope takes wide lists only, so the bracket of an 8-bit list is closed by hand on
        // both the failing and the normal path.
        strings->BeginUpdate();
        try {
            strings->Clear();
            for (int i = 0; i < GetCount(); ++i)
                strings->AddObject(WideToAnsi(Get(i)), GetObject(i));
        } catch (...) {
            strings->EndUpdate();
            throw;
        }
        strings->EndUpdate();
        return;
    }
    if (auto* wide = dynamic_cast<TWideStrings*>(dest)) {
        if (wide == this)
            return;
        TUpdateScope update(wide);
        wide->Clear();
        wide->AddStrings(this);
        return;
    }
    TPersistent::AssignTo(dest);
}

void TWideStrings::DefineProperties(TFiler* filer)
{
    TPersistent::DefineProperties(filer);
    // Without an ancestor, any entry makes the property worth writing. With one, it is written
    // only when the texts differ, which includes a list that is empty where its ancestor's is not;
    // objects are not compared.
    bool hasData = GetCount() > 0;
    if (TPersistent* ancestor = filer->GetAncestor()) {
        auto* wide = dynamic_cast<TWideStrings*>(ancestor);
        hasData = !wide || !Equals(wide);
    }
    filer->DefineProperty(
        "WideStrings", [this](TReader* reader) { ReadData(reader); },
        [this](TWriter* writer) { WriteData(writer); }, hasData);
}

void TWideStrings::ReadData(TReader* reader)
{
    // 8-bit items come back widened from the active code page.
    std::vector<WideString> items;
    // The items are gathered in full before the list is cleared, so a read that throws leaves the
    // old entries in place.
    reader->ReadListBegin();
    while (!reader->EndOfList())
        items.push_back(reader->ReadWideString());
    reader->ReadListEnd();
    TUpdateScope update(this);
    Clear();
    for (const WideString& item : items)
        Add(item);
}

void TWideStrings::WriteData(TWriter* writer) const
{
    writer->WriteListBegin();
    for (int i = 0; i < GetCount(); ++i)
        writer->WriteCompactWideString(Get(i));
    writer->WriteListEnd();
}

void TWideStrings::BeginUpdate()
{
    // Only the change from 0 to 1 reports the start of an update, and only the return to 0 its
    // end; brackets may therefore be nested freely.
    if (FUpdateLockCount++ == 0)
        SetUpdateState(true);
}

void TWideStrings::EndUpdate()
{
    // A surplus call is ignored rather than taking the count below zero, which would make the next
    // BeginUpdate miss its notification.
    if (FUpdateLockCount > 0 && --FUpdateLockCount == 0)
        SetUpdateState(false);
}

// Compares the texts code unit by code unit, so case matters and FLanguage plays no part. Objects
// are ignored, and a null list is unequal.
bool TWideStrings::Equals(TWideStrings* strings) const
{
    const int count = GetCount();
    if (!strings || strings->GetCount() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (Get(i) != strings->Get(i))
            return false;
    return true;
}

void TWideStrings::Error(const AnsiString& message, int data) const
{
    throw EStringListError(Format(message, {data}));
}

int TWideStrings::IndexOfName(const WideString& name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const WideString item = Get(i);
        const size_t equals = item.find(u'=');
        // Entries without an equals sign are passed over, so a plain "Color" is not found by that
        // name. The first equals sign ends the name; later ones belong to the value.
        if (equals != WideString::npos && UniCompareText(item.substr(0, equals), name, FLanguage) == 0)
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

WideString TWideStrings::GetName(int index) const
{
    const WideString item = Get(index);
    const size_t equals = item.find(u'=');
    return equals == WideString::npos ? WideString() : item.substr(0, equals);
}

// An absent name and a name with nothing after its equals sign both give an empty string;
// IndexOfName tells them apart. For "Color=Red" the 9 characters exceed 5 + 1, and the text from
// position 6 is returned.
WideString TWideStrings::GetValue(const WideString& name) const
{
    const int index = IndexOfName(name);
    if (index < 0)
        return WideString();
    const WideString item = Get(index);
    return item.size() > name.size() + 1 ? item.substr(name.size() + 1) : WideString();
}

void TWideStrings::SetValue(const WideString& name, const WideString& value)
{
    int index = IndexOfName(name);
    // Setting an empty value removes the entry, so this method never stores a bare "name=".
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    // A placeholder is added first so that new and existing names share the Put below, which for
    // an existing entry keeps its position and object.
    if (index < 0)
        index = Add(WideString());
    Put(index, name + u"=" + value);
}

WideString TWideStrings::GetCommaText() const
{
    const int count = GetCount();
    // A single empty entry would otherwise produce the same text as a list without entries; the
    // pair of quotes reads back as one empty item.
    if (count == 1 && Get(0).empty())
        return u"\"\"";
    WideString result;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            result += u',';
        const WideString item = Get(i);
        result += NeedsQuotes(item) ? UniQuotedStr(item, u'"') : item;
    }
    return result;
}

void TWideStrings::SetCommaText(const WideString& text)
{
    TUpdateScope update(this);
    Clear();
    const WideChar* p = text.c_str();
    const auto skipBlanks = [&p] {
        while (*p >= 1 && *p <= 32)
            ++p;
    };
    skipBlanks();
    // Blanks separate items as well as commas do: "a b,c" gives three items. A comma met where an
    // item should start adds an empty one, so "a,,b" gives "a", "" and "b".
    while (*p != 0) {
        WideString item;
        if (*p == u'"') {
            // Moves p past the closing quote. The test above guarantees a quote at p, without
            // which the call would not advance.
            item = UniExtractQuotedStr(p, u'"');
        } else {
            const WideChar* start = p;
            while (*p > 32 && *p != u',')
                ++p;
            item.assign(start, static_cast<size_t>(p - start));
        }
        Add(item);
        skipBlanks();
        if (*p == u',') {
            ++p;
            skipBlanks();
        }
    }
}

TStrings* TWideStrings::GetAnsiStrings() const { return FAnsiStrings.get(); }

// The view forwards its changes to this list, so assigning to it replaces the wide entries with
// the widened 8-bit ones.
void TWideStrings::SetAnsiStrings(TStrings* value) { FAnsiStrings->Assign(value); }

void TWideStrings::SetUpdateState(bool) {}

}  // namespace Sguni

// ---- The 8-bit view -------------------------------------------------------------------------------

AnsiString TAnsiStringsForWideStrings::Get(int index) const { return WideToAnsi(FWideStrings->Get(index)); }

int TAnsiStringsForWideStrings::GetCount() const { return FWideStrings->GetCount(); }

void TAnsiStringsForWideStrings::Clear() { FWideStrings->Clear(); }

void TAnsiStringsForWideStrings::Delete(int index) { FWideStrings->Delete(index); }

// Widened on the way in and narrowed again by Get on the way out; the wide list holds the only
// copy.
void TAnsiStringsForWideStrings::Insert(int index, const AnsiString& s) { FWideStrings->Insert(index, AnsiToWide(s)); }

// ---- Null-terminated wide strings -----------------------------------------------------------------

int UniStrLen(const WideChar* text)
{
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

WideChar* UniStrEnd(WideChar* text) { return text + UniStrLen(text); }

WideChar* UniStrScan(WideChar* text, WideChar c)
{
    for (;; ++text) {
        // Tested before the terminator, so a search for 0 returns the end of the string instead of
        // nullptr.
        if (*text == c)
            return text;
        if (*text == 0)
            return nullptr;
    }
}

// The count is in characters, not bytes, and does not stop at a terminator. The ranges may
// overlap; zero or a negative count copies nothing.
WideChar* UniStrMove(WideChar* dest, const WideChar* source, int count)
{
    if (count > 0)
        std::memmove(dest, source, static_cast<size_t>(count) * sizeof(WideChar));
    return dest;
}

// Returns zero-filled room for count characters, terminator included, behind a 32-bit word with
// the block's size. Since the result points past that word, it must go to UniStrDispose, never
// directly to free. A negative count is treated as 0.
WideChar* UniStrAlloc(int count)
{
    if (count < 0)
        count = 0;
    // The size word holds the block's size: a count whose block it cannot hold is refused rather than
    // wrapped to a block too small for it.
    const std::uint64_t wanted = 4 + 2 * static_cast<std::uint64_t>(count);
    // The margin of 2 keeps size + 2 below from wrapping. The largest count accepted is
    // 2147483644, which wants 4294967292 bytes.
    if (wanted > UINT32_MAX - 2)
        throw EOutOfMemory("Out of memory");
    const std::uint32_t size = static_cast<std::uint32_t>(wanted);
    // Room for a whole number of 32-bit words, so the size word stays aligned.
    auto* block = static_cast<std::uint32_t*>(std::calloc(1, size + 2));
    if (!block)
        throw EOutOfMemory("Out of memory");
    block[0] = size;
    return reinterpret_cast<WideChar*>(block + 1);
}

WideChar* UniStrNew(const WideChar* text)
{
    if (!text)
        return nullptr;
    const int length = UniStrLen(text);
    WideChar* buffer = UniStrAlloc(length + 1);
    UniStrMove(buffer, text, length + 1);
    return buffer;
}

void UniStrDispose(WideChar* text)
{
    // Steps back over the size word to the address that calloc returned.
    if (text)
        std::free(reinterpret_cast<std::uint32_t*>(text) - 1);
}

WideString UniQuotedStr(const WideString& s, WideChar quote)
{
    WideString result(1, quote);
    for (WideChar c : s) {
        result.push_back(c);
        if (c == quote)
            result.push_back(quote);
    }
    result.push_back(quote);
    return result;
}

WideString UniExtractQuotedStr(const WideChar*& cursor, WideChar quote)
{
    // Without an opening quote the result is empty and the cursor stays where it was.
    if (!cursor || *cursor != quote)
        return WideString();
    WideString result;
    const WideChar* p = cursor + 1;
    while (*p != 0) {
        if (*p == quote) {
            // A doubled quote stands for one quote in the text and a single one ends it: from
            // "a""b",c the result is a"b and the cursor stops at the comma.
            if (p[1] != quote) {
                ++p;
                cursor = p;
                return result;
            }
            ++p;
        }
        result.push_back(*p++);
    }
    // The closing quote is missing: the text gathered so far is returned and the cursor rests on
    // the terminator, so a caller's loop ends.
    cursor = p;
    return result;
}

// True for values below 65536, where the pointer carries an integer identifier and must not be
// dereferenced; nullptr counts as one too.
bool UniIsIntResource(const void* name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

bool UniIsTextMessage(Cardinal msg) { return msg == WM_SETTEXT || msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH; }

// ---- Locale comparison --------------------------------------------------------------------------

int UniLocaleCodePage(LCID locale)
{
    if (locale == Sguni::LOCALE_USER_DEFAULT || locale == Sguni::LOCALE_SYSTEM_DEFAULT || locale == 0)
        return GetACP();
    const TLocaleEntry* entry = FindLocale(locale);
    return entry ? entry->CodePage : GetACP();
}

AnsiString UniCollationLocale(LCID locale)
{
    if (locale == Sguni::LOCALE_USER_DEFAULT || locale == Sguni::LOCALE_SYSTEM_DEFAULT || locale == 0)
        return AnsiString();
    const TLocaleEntry* entry = FindLocale(locale);
    return entry ? entry->Collation : AnsiString();
}

// Compares what survives a round trip through the locale's code page. In code page 932 a kanji
// takes two bytes, so four of them make 8 bytes, cut to 4, and only the first two take part in the
// comparison.
int UniCompareTextWin95(const WideString& s1, const WideString& s2, LCID locale)
{
    const int codePage = UniLocaleCodePage(locale);
    // The 8-bit road converts into a buffer of one byte per character: what does not fit is cut.
    const auto narrow = [codePage](const WideString& s) {
        AnsiString bytes = WideToCodePage(s, codePage);
        if (bytes.size() > s.size())
            bytes.resize(s.size());
        return CodePageToWide(bytes, codePage);
    };
    return WideCompareTextIn(UniCollationLocale(locale), narrow(s1), narrow(s2));
}

int UniCompareTextWinNT(const WideString& s1, const WideString& s2, LCID locale)
{
    return WideCompareTextIn(UniCollationLocale(locale), s1, s2);
}

int UniCompareText(const WideString& s1, const WideString& s2, LCID locale)
{
    return UniCompareTextWinNT(s1, s2, locale);
}

// ---- Characters above 255 through the 8-bit key handling ----------------------------------------

namespace {

void AssertCharMessage(const TMessage& message, bool highWordFree)
{
    // Thrown in every build, unlike the assert macro. With highWordFree the high word must be
    // zero, so a message already converted by UniMakeCharMsgSafe is refused instead of losing its
    // parked character.
    if (message.Msg != WM_CHAR || (highWordFree && message.WParamHi() != 0))
        throw EAssertionFailed("Assertion failed (Sguni)");
}

}  // namespace

void UniMakeCharMsgSafe(TMessage& message)
{
    AssertCharMessage(message, true);
    const Word code = message.WParamLo();
    if (code >= 256)
        message.WParam = (static_cast<WPARAM>(code) << 16) | 255;
}

void UniRestoreCharMsg(TMessage& message)
{
    AssertCharMessage(message, false);
    const Word parked = message.WParamHi();
    const Word code = message.WParamLo();
    // The parked character returns only if the low word is still 255; if a handler has changed it,
    // to 0 for instance, that change stands. A genuine 255 has nothing parked and stays 255.
    // Either way the high word ends up clear.
    message.WParam = (parked != 0 && code == 255) ? parked : code;
}
