// The settings store behind TRegistry: a tree of keys and values loaded from the registry export text,
// re-read when the file changes, rewritten whole and atomically after every change.
#include "framework/system/Registry.h"
#include "framework/system/RegistryInternal.h"

#include "framework/core/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps one process-wide tree of keys and values in step with a text file. A TRegistry holds a
// path and not a node, because a reload frees the nodes: its reading methods lock the store's
// mutex, call Refresh and look the path up anew. A change goes through Modify, which takes the
// file lock, reloads, runs the change and writes the file. In a TRegistryTransaction the mutex and
// the file lock stay held and changes wait in the tree until Commit. Node and value pointers must
// therefore not be kept across a Refresh.
const char* const FileHeader = "Windows Registry Editor Version 5.00";
// The last line the store writes: a file without it was cut short (or written by another program,
// which is read all the same but reported, since the two cannot be told apart).
const char* const FileEnd = "; End of settings";

// Data holds an integer as four bytes, lowest first, and a double as its machine bytes. The UTF-16
// form of a text exists only in the file.
struct TRegValue {
    AnsiString Name;
    Cardinal Type = REG_SZ;
    std::vector<Byte> Data;  // text without its terminating zero, in the process code page
};

// A name as the store compares it: names equal apart from case fold to the same text. Equal apart
// from ASCII case is equal in every case mapping, so a name of ASCII bytes only needs no code page.
AnsiString FoldName(const AnsiString& name)
{
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Only a to z are moved, so the result does not depend on a locale: Com1 gives COM1.
        AnsiString folded = name;
        for (char& c : folded)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return folded;
    }
    return AnsiUpperCase(name);
}

// One key of the tree. Children are held by pointer, so a node keeps its address while siblings
// are added and FChildIndex can point at it. Values are held in place, so a TRegValue pointer must
// not be used after a value is added or removed. Names stay unique apart from case because
// AddChild and PutValue search before they add.
struct TRegNode {
    AnsiString Name;
    AnsiString Folded;  // FoldName(Name)
    std::vector<TRegValue> Values;
    std::vector<std::unique_ptr<TRegNode>> Children;
    bool Virtual = false;  // made from the serial-port list, never written to the file

    TRegNode* Child(const AnsiString& name) { return FindChild(FoldName(name)); }

    // Returns the existing child when the name differs only in case, and that child keeps its
    // spelling. Walking a path with this method therefore creates just the missing keys.
    TRegNode* AddChild(const AnsiString& name)
    {
        AnsiString folded = FoldName(name);
        if (TRegNode* existing = FindChild(folded))
            return existing;
        Children.push_back(std::make_unique<TRegNode>());
        TRegNode* child = Children.back().get();
        child->Name = name;
        child->Folded = std::move(folded);
        // An empty index has not been built yet and is left to FindChild. One in use must learn of
        // the child now, or its size would fall behind and the next search would rebuild it.
        if (!FChildIndex.empty())
            FChildIndex.emplace(child->Folded, child);
        return child;
    }

    bool RemoveChild(const AnsiString& name)
    {
        const AnsiString folded = FoldName(name);
        const auto it = std::find_if(Children.begin(), Children.end(),
                                     [&folded](const std::unique_ptr<TRegNode>& child) { return child->Folded == folded; });
        if (it == Children.end())
            return false;
        // The entry goes before the node it points at is freed. Index and list both shrink by one,
        // so FindChild still sees them match.
        FChildIndex.erase(folded);
        Children.erase(it);
        return true;
    }

    TRegValue* Value(const AnsiString& name)
    {
        const AnsiString folded = FoldName(name);
        if (Values.size() <= IndexFrom) {
            for (TRegValue& value : Values)
                if (FoldName(value.Name) == folded)
                    return &value;
            return nullptr;
        }
        // Unequal sizes mean that the index was cleared or not built yet. With 16 values the loop
        // above does the search; a seventeenth makes the next search build an index of 17 entries.
        if (FValueIndex.size() != Values.size()) {
            FValueIndex.clear();
            for (size_t i = 0; i < Values.size(); ++i)
                FValueIndex.emplace(FoldName(Values[i].Name), i);
        }
        const auto it = FValueIndex.find(folded);
        return it == FValueIndex.end() ? nullptr : &Values[it->second];
    }

    // Adds the value, or gives the existing one of the name its type and data.
    void PutValue(TRegValue value)
    {
        if (TRegValue* existing = Value(value.Name)) {
            existing->Type = value.Type;
            existing->Data = std::move(value.Data);
            return;
        }
        // Values.size() is the position the new value is about to take, so this must come before
        // the push_back. An index that is out of step is left alone, since Value rebuilds it when
        // needed.
        if (!FValueIndex.empty() && FValueIndex.size() == Values.size())
            FValueIndex.emplace(FoldName(value.Name), Values.size());
        Values.push_back(std::move(value));
    }

    bool RemoveValue(const AnsiString& name)
    {
        const AnsiString folded = FoldName(name);
        const auto it = std::find_if(Values.begin(), Values.end(),
                                     [&folded](const TRegValue& value) { return FoldName(value.Name) == folded; });
        if (it == Values.end())
            return false;
        Values.erase(it);
        // The values after the erased one moved down by one, so their stored positions are wrong.
        // The next search of a large key builds the index afresh.
        FValueIndex.clear();
        return true;
    }

    // Empties the key but keeps the node with its name and its Virtual mark, for a key that is
    // refilled in place.
    void Clear()
    {
        Values.clear();
        Children.clear();
        FValueIndex.clear();
        FChildIndex.clear();
    }

private:
    // A key with few sub-keys or values is searched in turn; one with many through an index of the
    // folded names (made at the first search past IndexFrom), so that reading or writing a key with
    // thousands of them takes linear time, not quadratic.
    static constexpr size_t IndexFrom = 16;

    // Takes a name that is already folded, so AddChild can fold once and use the text for both the
    // search and the new node.
    TRegNode* FindChild(const AnsiString& folded)
    {
        if (Children.size() <= IndexFrom) {
            for (const auto& child : Children)
                if (child->Folded == folded)
                    return child.get();
            return nullptr;
        }
        if (FChildIndex.size() != Children.size()) {
            FChildIndex.clear();
            for (const auto& child : Children)
                FChildIndex.emplace(child->Folded, child.get());
        }
        const auto it = FChildIndex.find(folded);
        return it == FChildIndex.end() ? nullptr : it->second;
    }

    // These pointers own nothing; the nodes belong to Children.
    std::unordered_map<AnsiString, TRegNode*> FChildIndex;
    // Holds positions and not pointers, since the vector moves its elements when it grows.
    std::unordered_map<AnsiString, size_t> FValueIndex;
};

struct TRootName {
    HKEY Key;
    const char* Name;
};

// The order here is the order of the roots in the written file, whichever was used first.
const TRootName RootNames[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},   {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"}, {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
};

// Null for a key outside the table, which callers use as the test for a valid root.
const char* RootName(HKEY key)
{
    for (const TRootName& root : RootNames)
        if (root.Key == key)
            return root.Name;
    return nullptr;
}

// Tells whether the file changed since it was last read or written. A default stamp has Exists
// false and so differs from that of a file that is there. Device and inode can show that another
// file took the name when size and time agree.
struct TFileStamp {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    long long MTimeNs = 0;

    static TFileStamp Of(const struct stat& st)
    {
        TFileStamp stamp;
        stamp.Exists = true;
        stamp.Device = st.st_dev;
        stamp.Inode = st.st_ino;
        stamp.Size = st.st_size;
        stamp.MTimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        return stamp;
    }
    bool operator==(const TFileStamp&) const = default;
};

class TFileLock;

// The state shared by the TRegistry objects of the process, read and changed with Mutex held.
// Setting Loaded to false forces the next Refresh to read the file even when its stamp is the
// same, provided no transaction changes are pending.
struct TStore {
    // Recursive, because a thread inside a transaction already holds it when it calls TRegistry
    // methods that lock it again.
    std::recursive_mutex Mutex;
    // A transaction open on the thread that holds Mutex: its changes wait in the tree for its Commit.
    int TransactionDepth = 0;
    bool TransactionChanged = false;
    bool TransactionBroken = false;  // its lock could not be taken, or a change failed half-way
    // Owned through a plain pointer: the outermost transaction's constructor hands the lock over
    // and its destructor deletes it.
    TFileLock* TransactionLock = nullptr;
    bool Loaded = false;
    AnsiString LoadedPath;
    TFileStamp Stamp;
    bool Unreadable = false;  // the file exists but cannot be read: never overwrite it
    bool Damaged = false;     // the file was damaged: the first rewrite keeps a copy and says so
    AnsiString DamagedText;   // the damaged file's text, kept until then
    std::vector<std::unique_ptr<TRegNode>> Roots;
    // Called with Mutex held, so it must not wait for another thread that uses the registry.
    std::function<std::vector<AnsiString>()> SerialEnumerator;
    std::function<void(const AnsiString&)> Diagnostic;
    // Starts at 1 because a TRegistry takes 0 to mean that no key is open.
    HKEY NextHandle = 1;

    // Makes the root at its first use. A root that is only looked at stays empty and gets no
    // section in the file.
    TRegNode* Root(HKEY key)
    {
        const char* name = RootName(key);
        if (name == nullptr)
            return nullptr;
        for (const auto& root : Roots)
            if (root->Name == name)
                return root.get();
        Roots.push_back(std::make_unique<TRegNode>());
        Roots.back()->Name = name;
        Roots.back()->Folded = FoldName(name);
        return Roots.back().get();
    }
};

// Never destroyed: settings may be written from static destructors at exit.
TStore& Store()
{
    static TStore* store = new TStore;
    return *store;
}

// Runs with Mutex held, since loading and writing both happen under it. A handler that waits for
// another thread using the registry would deadlock.
void Report(const AnsiString& message)
{
    TStore& store = Store();
    if (store.Diagnostic)
        store.Diagnostic(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

AnsiString ConfigFolder()
{
    AnsiString base = GetEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset, as the XDG rules ask. With HOME at /home/user
    // the result is then /home/user/.config/vapordeck.
    if (base.empty() || base[0] != '/')
        base = GetEnvironmentVariable("HOME") + "/.config";
    return base + "/vapordeck";
}

// ---------------------------------------------------------------------------------------------
// Text form

bool IsTextSafe(const std::vector<Byte>& data)
{
    // Bytes from 0x80 up pass too: they stand in the quoted line as they are, in the process code
    // page.
    return std::all_of(data.begin(), data.end(), [](Byte b) { return b >= 0x20 || b == '\t'; });
}

// Turns a"b\c into "a\"b\\c", using just the two escapes that ParseQuoted accepts.
AnsiString Quote(const AnsiString& s)
{
    AnsiString result = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

// The bytes 0x01 and 0xAF become 01,af. No bytes give an empty text, which ParseHexList reads back
// as an empty list.
AnsiString HexList(const std::vector<Byte>& data)
{
    static const char digits[] = "0123456789abcdef";
    AnsiString result;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0)
            result += ',';
        result += digits[data[i] >> 4];
        result += digits[data[i] & 15];
    }
    return result;
}

// A text that the code page cannot decode travels with its bytes above 0x7F as the lone low
// surrogates U+DC80-U+DCFF, which no text in the code page can hold, so it comes back with the bytes
// it had.
std::vector<Byte> ToUtf16Le(const std::vector<Byte>& text)
{
    const AnsiString ansi(text.begin(), text.end());
    WideString wide = AnsiToWide(ansi);
    // A text that does not survive the round trip is rebuilt byte by byte: 0x98 becomes U+DC98,
    // stored as the bytes 98 dc, and an ASCII byte keeps its value.
    if (WideToAnsi(wide) != ansi) {
        wide.clear();
        for (Byte b : text)
            wide += static_cast<WideChar>(b < 0x80 ? b : 0xDC00 | b);
    }
    std::vector<Byte> bytes;
    for (WideChar c : wide) {
        bytes.push_back(static_cast<Byte>(c & 0xFF));
        bytes.push_back(static_cast<Byte>(c >> 8));
    }
    // The terminating zero is part of the stored form and FromUtf16Le takes it off again, so an
    // empty text is written as 00,00.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Reverses ToUtf16Le: the bytes 41 00 98 dc 42 00 00 00 give A, the raw byte 0x98 and B. An odd
// number of bytes is refused before the output is touched.
bool FromUtf16Le(const std::vector<Byte>& bytes, std::vector<Byte>& text)
{
    if (bytes.size() % 2 != 0)
        return false;
    WideString wide;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide += static_cast<WideChar>(bytes[i] | (bytes[i + 1] << 8));
    // At most one zero unit is taken off, and a text without a terminator is accepted as well.
    if (!wide.empty() && wide.back() == 0)
        wide.pop_back();
    text.clear();
    size_t start = 0;
    // Converts the ordinary characters gathered since start in one piece, so a surrogate pair
    // reaches WideToAnsi whole.
    auto flush = [&](size_t end) {
        const AnsiString ansi = WideToAnsi(wide.substr(start, end - start));
        text.insert(text.end(), ansi.begin(), ansi.end());
    };
    for (size_t i = 0; i < wide.size(); ++i) {
        const WideChar c = wide[i];
        // A low surrogate after a high one is half of a character beyond U+FFFF and must not be
        // taken for a raw byte.
        const bool paired = i > 0 && wide[i - 1] >= 0xD800 && wide[i - 1] <= 0xDBFF;
        if (c >= 0xDC80 && c <= 0xDCFF && !paired) {
            flush(i);
            text.push_back(static_cast<Byte>(c & 0xFF));
            start = i + 1;
        }
    }
    flush(wide.size());
    return true;
}

// Writes the forms that ParseValueLine reads. The unnamed value is a bare @, while a value whose
// name is @ gets quotes and so stays distinct.
AnsiString ValueLine(const TRegValue& value)
{
    AnsiString line = value.Name.empty() ? AnsiString("@") : Quote(value.Name);
    line += '=';
    switch (value.Type) {
    case REG_SZ:
        if (IsTextSafe(value.Data))
            return line + Quote(AnsiString(value.Data.begin(), value.Data.end()));
        // Line breaks and other control characters cannot stand in a quoted line.
        return line + "hex(1):" + HexList(ToUtf16Le(value.Data));
    case REG_EXPAND_SZ:
        return line + "hex(2):" + HexList(ToUtf16Le(value.Data));
    case REG_DWORD:
        // The bytes 78 56 34 12 become dword:12345678. A REG_DWORD of another length can come in
        // from a file as hex(4) and goes out the same way, so no byte is lost.
        if (value.Data.size() == 4) {
            char text[16];
            const Cardinal v = value.Data[0] | (value.Data[1] << 8) | (value.Data[2] << 16) |
                               (static_cast<Cardinal>(value.Data[3]) << 24);
            std::snprintf(text, sizeof(text), "dword:%08x", v);
            return line + text;
        }
        return line + "hex(4):" + HexList(value.Data);
    case REG_BINARY:
        return line + "hex:" + HexList(value.Data);
    default: {
        char prefix[24];
        // A type without a form of its own keeps its number in hexadecimal: type 7 gives hex(7):
        // and comes back as type 7.
        std::snprintf(prefix, sizeof(prefix), "hex(%x):", value.Type);
        return line + prefix + HexList(value.Data);
    }
    }
}

// A virtual key counts when a stored key lies below it, since WriteNode must pass through it to
// reach that key.
bool HasStoredContent(const TRegNode& node)
{
    if (!node.Virtual)
        return true;
    for (const auto& child : node.Children)
        if (HasStoredContent(*child))
            return true;
    return false;
}

void WriteNode(const TRegNode& node, const AnsiString& path, bool isRoot, AnsiString& out)
{
    if (!HasStoredContent(node))
        return;
    // A root gets a section only for values of its own; every other key gets one, empty or not, so a
    // created key survives without values.
    if (!node.Virtual && (!isRoot || !node.Values.empty())) {
        out += "[" + path + "]\n";
        for (const TRegValue& value : node.Values)
            out += ValueLine(value) + "\n";
        out += "\n";
    }
    // The walk goes on even from a key that wrote no section. Reading the child's header later
    // creates the parents it names.
    for (const auto& child : node.Children)
        WriteNode(*child, path + "\\" + child->Name, false, out);
}

AnsiString Serialize(const TStore& store)
{
    AnsiString out = AnsiString(FileHeader) + "\n\n";
    for (const TRootName& rootName : RootNames)
        for (const auto& root : store.Roots)
            if (root->Name == rootName.Name)
                WriteNode(*root, root->Name, true, out);
    return out + FileEnd + "\n";
}

// Blanks may stand around the pairs: "0a, ff" gives 10 and 255. Both "a" and "0a," fail, since an
// item needs two digits and a comma must be followed by an item. After a failure data holds the
// items read so far.
bool ParseHexList(const AnsiString& text, std::vector<Byte>& data)
{
    data.clear();
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    skipBlanks();
    if (i == text.size())
        return true;
    for (;;) {
        skipBlanks();
        const int high = i < text.size() ? HexDigitValue(text[i]) : -1;
        const int low = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        if (high < 0 || low < 0)
            return false;
        data.push_back(static_cast<Byte>(high * 16 + low));
        i += 2;
        skipBlanks();
        if (i == text.size())
            return true;
        if (text[i] != ',')
            return false;
        ++i;
    }
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
bool ParseQuoted(const AnsiString& text, size_t& pos, AnsiString& result)
{
    result.clear();
    if (pos >= text.size() || text[pos] != '"')
        return false;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            // Quote puts a backslash only before a backslash or a quote, so before anything else
            // it makes the text unreadable instead of being passed through.
            if (pos + 1 >= text.size() || (text[pos + 1] != '\\' && text[pos + 1] != '"'))
                return false;
            ++pos;
        }
        result += text[pos];
    }
    return false;
}

// The line must not be empty, which Parse has checked. After false the value may be partly filled,
// so the caller has to drop it.
bool ParseValueLine(const AnsiString& line, TRegValue& value)
{
    size_t pos = 0;
    if (line[0] == '@') {
        value.Name.clear();
        pos = 1;
    } else if (!ParseQuoted(line, pos, value.Name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    const AnsiString data = line.substr(pos + 1);
    if (!data.empty() && data[0] == '"') {
        size_t p = 0;
        AnsiString text;
        // Blanks after the closing quote pass; anything else makes the line unreadable, so the
        // rest is not lost unnoticed.
        if (!ParseQuoted(data, p, text) || Trim(data.substr(p)) != "")
            return false;
        value.Type = REG_SZ;
        value.Data.assign(text.begin(), text.end());
        return true;
    }
    if (data.compare(0, 6, "dword:") == 0) {
        const AnsiString digits = Trim(data.substr(6));
        // Eight digits fill the four bytes that are stored; a ninth would push the first one out.
        if (digits.empty() || digits.size() > 8)
            return false;
        Cardinal v = 0;
        for (char c : digits) {
            const int d = HexDigitValue(c);
            if (d < 0)
                return false;
            v = v * 16 + static_cast<Cardinal>(d);
        }
        value.Type = REG_DWORD;
        // Lowest byte first, whatever the machine's own order: dword:00000102 gives 02 01 00 00.
        value.Data = {static_cast<Byte>(v), static_cast<Byte>(v >> 8), static_cast<Byte>(v >> 16),
                      static_cast<Byte>(v >> 24)};
        return true;
    }
    if (data.compare(0, 4, "hex:") == 0) {
        value.Type = REG_BINARY;
        return ParseHexList(data.substr(4), value.Data);
    }
    if (data.compare(0, 4, "hex(") == 0) {
        const size_t close = data.find("):");
        // The digits run from index 4 up to close, so 4 means there are none and 12 means eight,
        // the most a 32-bit type can need. For hex(7): close is 5.
        if (close == AnsiString::npos || close == 4 || close > 12)
            return false;
        Cardinal type = 0;
        for (size_t i = 4; i < close; ++i) {
            const int d = HexDigitValue(data[i]);
            if (d < 0)
                return false;
            type = type * 16 + static_cast<Cardinal>(d);
        }
        std::vector<Byte> bytes;
        if (!ParseHexList(data.substr(close + 2), bytes))
            return false;
        value.Type = type;
        // Only the two text types are stored as UTF-16; the bytes of other types are kept as they
        // stand.
        if (type == REG_SZ || type == REG_EXPAND_SZ)
            return FromUtf16Le(bytes, value.Data);
        value.Data = std::move(bytes);
        return true;
    }
    return false;
}

bool ValidName(const AnsiString& name)
{
    // A line break or another control character would break the line-based file. The empty name
    // passes, since it stands for a key's unnamed value.
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
}

}  // namespace

namespace RegistryInternal {

std::vector<AnsiString> SplitPath(const AnsiString& path)
{
    std::vector<AnsiString> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == AnsiString::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace RegistryInternal

namespace {

using RegistryInternal::SplitPath;

// A continuation of a hex list: digits, commas and blanks, perhaps another trailing backslash.
bool IsHexContinuation(const AnsiString& line)
{
    // The test for an empty line is needed because all_of is true for no characters at all.
    const AnsiString trimmed = Trim(line);
    return !trimmed.empty() && std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
        return HexDigitValue(c) >= 0 || c == ',' || c == ' ' || c == '\t' || c == '\\';
    });
}

// Builds the tree from the file's text. Lines that cannot be read are reported and skipped; so are
// the values under a section header that cannot be read, since their key is unknown. A file that is
// empty, lacks the header, or ends early (a last line without its line break, no end line) is
// reported too: what it holds is read, and the first rewrite keeps a copy of it.
void Parse(TStore& store, const AnsiString& text, const AnsiString& fileName)
{
    store.Roots.clear();
    store.Damaged = false;
    store.DamagedText.clear();
    bool damaged = false;
    auto fault = [&](const AnsiString& what) {
        damaged = true;
        Report(fileName + ": " + what);
    };
    if (text.empty()) {
        fault("the file is empty; every setting starts from its default");
        store.Damaged = true;
        return;
    }
    TRegNode* section = nullptr;
    size_t pos = 0;
    int lineNumber = 0;
    bool endSeen = false;
    // A UTF-8 byte order mark is stepped over; left in, it would make the first line differ from
    // FileHeader.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    auto skip = [&](int number, const AnsiString& line) {
        fault("line " + IntToStr(number) + " cannot be read and is skipped: " + line);
    };
    // Takes one line without its \n or \r\n and moves pos past it. At the end of a text without a
    // line break complete is false and pos ends beyond text.size(), which stops the loops.
    auto nextLine = [&](AnsiString& line, bool& complete) {
        size_t end = text.find('\n', pos);
        complete = end != AnsiString::npos;
        if (!complete)
            end = text.size();
        line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    };
    while (pos < text.size()) {
        AnsiString line;
        bool complete = true;
        nextLine(line, complete);
        const int firstLine = lineNumber;
        // Long hex lists may continue on the next lines after a trailing backslash; a line that is
        // no continuation (a section header after a damaged value) is left for the loop.
        while (complete && !line.empty() && line.back() == '\\' && line.find("=hex") != AnsiString::npos &&
               pos < text.size()) {
            const size_t end = text.find('\n', pos);
            if (!IsHexContinuation(text.substr(pos, (end == AnsiString::npos ? text.size() : end) - pos)))
                break;
            line.pop_back();
            AnsiString more;
            nextLine(more, complete);
            line += TrimLeft(more);
        }
        // A line without its line break may have lost its end: dword:1 could be the start of a
        // longer number, so it is not used.
        if (!complete) {
            fault("the file ends inside line " + IntToStr(firstLine) + ", which is skipped: " + line);
            break;
        }
        const AnsiString trimmed = TrimRight(line);
        if (firstLine == 1 && trimmed != FileHeader && trimmed != "REGEDIT4")
            fault("the file does not start with the line \"" + AnsiString(FileHeader) + "\"");
        if (trimmed.empty())
            continue;
        // Set anew by each line that is not blank, so the end line counts only when nothing but
        // blank lines follow it.
        endSeen = trimmed == FileEnd;
        if (trimmed[0] == ';' || (firstLine == 1 && (trimmed == FileHeader || trimmed == "REGEDIT4")))
            continue;
        if (trimmed[0] == '[') {
            // Cleared before the header is checked, so values under an unreadable header are not
            // added to the previous key.
            section = nullptr;
            // This also turns away a lone [, for which size() - 2 below would wrap around.
            if (trimmed.back() != ']') {
                skip(firstLine, line);
                continue;
            }
            const std::vector<AnsiString> parts = SplitPath(trimmed.substr(1, trimmed.size() - 2));
            TRegNode* node = nullptr;
            if (!parts.empty()) {
                for (const TRootName& root : RootNames)
                    if (SameText(parts[0], root.Name))
                        node = store.Root(root.Key);
            }
            // The whole path is tested before a key below the root is made, so a bad name deep in
            // it leaves no part of it in the tree.
            if (node == nullptr || !std::all_of(parts.begin(), parts.end(), ValidName)) {
                skip(firstLine, line);
                continue;
            }
            for (size_t i = 1; i < parts.size(); ++i)
                node = node->AddChild(parts[i]);
            section = node;
            continue;
        }
        TRegValue value;
        if (section == nullptr || (trimmed[0] != '"' && trimmed[0] != '@') || !ParseValueLine(trimmed, value)) {
            skip(firstLine, line);
            continue;
        }
        // A name that appears twice keeps its place and takes the later type and data.
        section->PutValue(std::move(value));
    }
    if (!endSeen)
        fault("the file has no line \"" + AnsiString(FileEnd) + "\" after line " + IntToStr(lineNumber) +
              ": it may have been cut short, and later settings may be missing");
    // The text is kept as well as the tree, because the skipped lines are not in the tree and a
    // rewrite would drop them.
    if (damaged) {
        store.Damaged = true;
        store.DamagedText = text;
    }
}

// ---------------------------------------------------------------------------------------------
// File

// The largest settings file that is read. The program keeps a few kilobytes there; a file far larger is
// none it wrote, and loading it would take memory many times its size.
constexpr size_t MaxFileBytes = 16u << 20;

// False with errno set when the file cannot be read, EFBIG when it is longer than MaxFileBytes.
bool ReadWholeFile(int fd, AnsiString& text)
{
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        // Tested before the append, so no more than 16,777,216 bytes are gathered. A file of just
        // that size is still read.
        if (text.size() + static_cast<size_t>(n) > MaxFileBytes) {
            text.clear();
            errno = EFBIG;
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

// Creates the folder and every missing one above it (a fresh account has no ~/.config yet).
bool MakeFolder(const AnsiString& folder)
{
    AnsiString path;
    size_t start = 0;
    while (start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == AnsiString::npos)
            end = folder.size();
        if (end > start) {
            path += "/" + folder.substr(start, end - start);
            // A folder that is already there is no failure. EEXIST also comes for a plain file of
            // that name, which is why the stat at the end decides.
            if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        start = end + 1;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Brings the tree up to the file: loads it when the file (or its name) changed since the last look.
void Refresh(TStore& store)
{
    // The transaction's changes are not in the file yet, and its lock keeps other writers out.
    if (store.TransactionDepth > 0 && store.TransactionChanged)
        return;
    // Worked out at each look, as the environment may name another folder by now. A path that
    // differs from LoadedPath forces a load.
    const AnsiString path = RegistryFileName();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A missing file is an ordinary start without settings and may be created. One that is
        // there but cannot be opened sets Unreadable, which blocks writing.
        const bool missing = error == ENOENT || error == ENOTDIR;
        const bool unchanged = store.Loaded && store.LoadedPath == path && !store.Stamp.Exists;
        // The same state as at the last look needs no second report and leaves the tree as it is.
        if (unchanged && store.Unreadable == !missing)
            return;
        store.Roots.clear();
        store.Damaged = false;
        store.DamagedText.clear();
        store.Stamp = TFileStamp();
        store.Unreadable = !missing;
        store.Loaded = true;
        store.LoadedPath = path;
        if (!missing)
            Report(path + " cannot be read: " + strerror(error));
        return;
    }
    struct stat st;
    // fstat describes the very file that is read below, even when another process puts a new one
    // under the name meanwhile.
    if (fstat(fd, &st) == 0 && store.Loaded && store.LoadedPath == path && store.Stamp == TFileStamp::Of(st)) {
        close(fd);
        return;
    }
    AnsiString text;
    const bool ok = ReadWholeFile(fd, text);
    // Saved before close, which may change errno.
    const int readError = errno;
    close(fd);
    store.Loaded = true;
    store.LoadedPath = path;
    // The stamp is kept for a failed read too, so a file that is too long is not read and reported
    // again until it changes.
    store.Stamp = TFileStamp::Of(st);
    store.Unreadable = !ok;
    if (!ok) {
        store.Roots.clear();
        const int error = readError;
        Report(path + (error == EFBIG ? " is longer than " + IntToStr(static_cast<Int64>(MaxFileBytes)) +
                                            " bytes and is not read; it is left unchanged"
                                      : " cannot be read: " + AnsiString(strerror(error))));
        return;
    }
    Parse(store, text, path);
}

// Keeps the damaged file under a name no earlier copy has: registry.reg.bad, then .bad-2, .bad-3...
bool KeepDamagedCopy(const AnsiString& path, const AnsiString& text)
{
    for (int number = 1; number < 1000; ++number) {
        const AnsiString copyName = path + ".bad" + (number == 1 ? AnsiString() : "-" + IntToStr(number));
        struct stat st;
        // lstat counts a link that leads nowhere as a name in use, where stat would report it as
        // missing.
        if (lstat(copyName.c_str(), &st) == 0)
            continue;
        const int error = WriteFileAtomically(copyName, text, true);
        // Another process took the name between the look and the write, so the next number is
        // tried.
        if (error == EEXIST)
            continue;
        if (error != 0) {
            Report(path + ": the damaged file cannot be kept as " + copyName + ": " + strerror(error) +
                   "; it is left unchanged");
            return false;
        }
        Report(path + ": the damaged file is kept as " + copyName);
        return true;
    }
    return false;
}

// Replaces the file with the tree, whole and durably; a damaged file is copied first.
bool WriteStore(TStore& store)
{
    if (store.Unreadable)
        return false;
    const AnsiString path = store.LoadedPath;
    // The copy comes first. When it cannot be made, the damaged file stays in place and the change
    // fails.
    if (store.Damaged && !KeepDamagedCopy(path, store.DamagedText))
        return false;
    if (WriteFileAtomically(path, Serialize(store)) != 0)
        return false;
    struct stat st;
    // Stamping the store's own write keeps the next Refresh from reading it back. When stat fails,
    // the default stamp makes a file that is found later count as changed.
    store.Stamp = stat(path.c_str(), &st) == 0 ? TFileStamp::Of(st) : TFileStamp();
    store.Damaged = false;
    store.DamagedText.clear();
    return true;
}

// Holds the advisory lock that orders writers of the settings file across processes.
class TFileLock {
public:
    explicit TFileLock(const AnsiString& fileName)
    {
        // The lock is on a file of its own, because a write replaces the settings file and a lock
        // on the old one would not carry over to the new one.
        FFd = open((fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (FFd < 0)
            return;
        // Waits without a limit while another process holds the lock; a signal only restarts the
        // wait.
        while (flock(FFd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(FFd);
                FFd = -1;
                return;
            }
        }
    }
    ~TFileLock()
    {
        if (FFd >= 0) {
            flock(FFd, LOCK_UN);
            close(FFd);
        }
    }
    // A lock that could not be taken shows only here, so callers must ask before they touch the
    // file.
    bool Locked() const { return FFd >= 0; }

private:
    int FFd = -1;
};

// Drops what a transaction changed: the tree goes back to what the file holds.
void DropTransactionChanges(TStore& store)
{
    // Lowered first, or Refresh would return at once and keep the changes. Loaded is cleared
    // because the file itself has not changed and would match its stamp.
    store.TransactionChanged = false;
    store.Loaded = false;
    Refresh(store);
}

// Inside a transaction the change stays in the tree; the transaction's Commit writes it.
bool ModifyInTransaction(TStore& store, const std::function<bool()>& change)
{
    if (store.TransactionBroken || store.Unreadable)
        return false;
    try {
        if (change())
            store.TransactionChanged = true;
    } catch (...) {
        // The change may have stopped half-way and shares the tree with the transaction's earlier
        // changes, so all of them go. With TransactionBroken set, later changes are refused and
        // Commit has nothing to write.
        DropTransactionChanges(store);
        store.TransactionBroken = true;
        throw;
    }
    return true;
}

// Runs `change` on the current tree under the file lock and writes the result. `change` returns
// false when it changed nothing. On any failure the tree is reloaded from the file, so memory never
// holds what the file does not.
bool Modify(TStore& store, const std::function<bool()>& change)
{
    // This must come first: the transaction holds the file lock through its own descriptor, and
    // flock on a second descriptor would wait for it forever.
    if (store.TransactionDepth > 0)
        return ModifyInTransaction(store, change);
    const AnsiString path = RegistryFileName();
    if (!MakeFolder(path.substr(0, path.rfind('/'))))
        return false;
    TFileLock lock(path);
    if (!lock.Locked())
        return false;
    // Only under the lock does a reload pick up the last write of other processes that use it. A
    // change made on an older tree would undo theirs.
    Refresh(store);
    if (store.Unreadable)
        return false;
    bool changed = false;
    try {
        changed = change();
    } catch (...) {
        store.Loaded = false;
        Refresh(store);
        throw;
    }
    // No change counts as success without a write. A caller that must know the difference notes it
    // itself, as DeleteKey does with found.
    if (!changed)
        return true;
    if (WriteStore(store))
        return true;
    // The tree holds a change that the file did not get, and the old stamp may still match, so the
    // reload is forced.
    store.Loaded = false;
    Refresh(store);
    return false;
}

// The serial-port key: rebuilt from the enumerator whenever HKEY_LOCAL_MACHINE\HARDWARE is looked at.
const char* const SerialPath[] = {"HARDWARE", "DEVICEMAP", "SERIALCOMM"};

bool IsSerialKey(HKEY root, const std::vector<AnsiString>& path)
{
    // Keys below SERIALCOMM count as well; HARDWARE and DEVICEMAP alone do not.
    return root == HKEY_LOCAL_MACHINE && path.size() >= 3 && SameText(path[0], SerialPath[0]) &&
           SameText(path[1], SerialPath[1]) && SameText(path[2], SerialPath[2]);
}

void RefreshSerialKey(TStore& store)
{
    // Without an enumerator the key stays as the file gave it.
    if (!store.SerialEnumerator)
        return;
    TRegNode* node = store.Root(HKEY_LOCAL_MACHINE);
    for (const char* part : SerialPath) {
        // Only HARDWARE and DEVICEMAP keys made here are marked virtual; those read from the file
        // remain stored keys. The last key is marked after the loop in either case.
        const bool existed = node->Child(part) != nullptr;
        node = node->AddChild(part);
        if (!existed)
            node->Virtual = true;
    }
    node->Virtual = true;
    // Emptied so that ports gone since the last look do not linger.
    node->Clear();
    const std::vector<AnsiString> ports = store.SerialEnumerator();
    for (size_t i = 0; i < ports.size(); ++i) {
        TRegValue value;
        // The first two ports become \Device\Serial0 and \Device\Serial1, each with the
        // enumerator's text as its data.
        value.Name = "\\Device\\Serial" + IntToStr(static_cast<Int64>(i));
        value.Type = REG_SZ;
        value.Data.assign(ports[i].begin(), ports[i].end());
        node->PutValue(std::move(value));
    }
}

TRegNode* FindNode(TStore& store, HKEY root, const std::vector<AnsiString>& path)
{
    // Done before the walk, since it may create the very nodes that the path names.
    if (root == HKEY_LOCAL_MACHINE && !path.empty() && SameText(path[0], SerialPath[0]))
        RefreshSerialKey(store);
    // Root gives null for an unknown key, and the walk below would follow that pointer.
    if (RootName(root) == nullptr)
        return nullptr;
    TRegNode* node = store.Root(root);
    for (const AnsiString& part : path) {
        node = node->Child(part);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

// Opening software\acme shows Software\Acme as the current path when the keys are stored that way.
// A part that is not found keeps the caller's spelling.
std::vector<AnsiString> SpelledPath(TStore& store, HKEY root, const std::vector<AnsiString>& path)
{
    std::vector<AnsiString> spelled;
    TRegNode* node = store.Root(root);
    for (const AnsiString& part : path) {
        node = node != nullptr ? node->Child(part) : nullptr;
        spelled.push_back(node != nullptr ? node->Name : part);
    }
    return spelled;
}

// A type without a kind of its own, such as hex(7) in a file, becomes rdUnknown; ReadBinaryData
// still hands out its bytes.
TRegDataType DataTypeOf(Cardinal type)
{
    switch (type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    default:
        return rdUnknown;
    }
}

[[noreturn]] void RaiseInvalidType(const AnsiString& name)
{
    throw ERegistryException("Invalid data type for '" + name + "'");
}

[[noreturn]] void RaiseGetFailed(const AnsiString& name)
{
    throw ERegistryException("Failed to get data for '" + name + "'");
}

[[noreturn]] void RaiseSetFailed(const AnsiString& name)
{
    throw ERegistryException("Failed to set data for '" + name + "'");
}

// A null buffer is allowed with size 0 and gives no bytes.
std::vector<Byte> BytesOf(const void* buffer, size_t size)
{
    const Byte* bytes = static_cast<const Byte*>(buffer);
    return std::vector<Byte>(bytes, bytes + size);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TRegistryTransaction

TRegistryTransaction::TRegistryTransaction()
{
    TStore& store = Store();
    // Held until the destructor, so a transaction must end on the thread that began it, and other
    // threads that use the store wait meanwhile.
    store.Mutex.lock();
    // A nested transaction joins the outer one and takes no second file lock.
    if (store.TransactionDepth++ > 0)
        return;
    FOuter = true;
    store.TransactionChanged = false;
    // Taken as broken until the lock is held, so both early returns below leave a transaction that
    // refuses changes.
    store.TransactionBroken = true;
    const AnsiString path = RegistryFileName();
    if (!MakeFolder(path.substr(0, path.rfind('/'))))
        return;
    auto lock = std::make_unique<TFileLock>(path);
    if (!lock->Locked())
        return;
    store.TransactionLock = lock.release();
    store.TransactionBroken = false;
    // Under the lock, so the changes start from what the other processes wrote last.
    Refresh(store);
}

TRegistryTransaction::~TRegistryTransaction()
{
    TStore& store = Store();
    if (FOuter) {
        // When the outermost transaction ends without Commit, by a return or an exception, its
        // changes are dropped. The file lock is still held during this reload.
        if (!FDone && store.TransactionChanged)
            DropTransactionChanges(store);
        store.TransactionChanged = false;
        store.TransactionBroken = false;
        // Null when the lock was not taken, which delete accepts.
        delete store.TransactionLock;
        store.TransactionLock = nullptr;
    }
    --store.TransactionDepth;
    store.Mutex.unlock();
}

void TRegistryTransaction::Commit()
{
    if (FDone)
        return;
    FDone = true;
    // An inner Commit writes nothing, and an inner transaction that ends without one undoes
    // nothing. The outermost alone decides for all the changes.
    if (!FOuter)
        return;
    TStore& store = Store();
    const bool changed = store.TransactionChanged;
    // Lowered before the write, because the Refresh after a failure would otherwise return at once
    // and keep the unwritten changes.
    store.TransactionChanged = false;
    if (!changed || WriteStore(store))
        return;
    store.Loaded = false;
    Refresh(store);
    throw ERegistryException("Failed to write the settings file " + RegistryFileName());
}

// ---------------------------------------------------------------------------------------------
// TRegistry

TRegistry::TRegistry() = default;

TRegistry::TRegistry(Cardinal access) : FAccess(access) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

void TRegistry::SetRootKey(HKEY value)
{
    // The same root keeps the open key. Another root closes it, since the current path belongs to
    // the old one.
    if (value == FRootKey)
        return;
    CloseKey();
    FRootKey = value;
}

AnsiString TRegistry::GetCurrentPath() const
{
    AnsiString path;
    for (size_t i = 0; i < FCurrentPath.size(); ++i) {
        if (i > 0)
            path += '\\';
        path += FCurrentPath[i];
    }
    return path;
}

// With Software\Acme open, Ports gives Software\Acme\Ports and \Ports gives Ports. With no key
// open both give Ports.
std::vector<AnsiString> TRegistry::AbsolutePath(const AnsiString& key) const
{
    std::vector<AnsiString> path;
    if ((key.empty() || key[0] != '\\') && FCurrentKey != 0)
        path = FCurrentPath;
    for (AnsiString& part : SplitPath(key))
        path.push_back(std::move(part));
    return path;
}

bool TRegistry::CanWrite() const
{
    return FCurrentKey != 0 && !FReadOnly;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate)
{
    // Without the right to set values in FAccess the key is opened read-only, and PutData and
    // DeleteValue then refuse to work on it.
    return OpenKeyWith(key, canCreate, (FAccess & KEY_SET_VALUE) == 0);
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key)
{
    return OpenKeyWith(key, false, true);
}

// The current key is given up only after the new one is found or created, so a failed open leaves
// it as it was. With an empty path the root itself is opened.
bool TRegistry::OpenKeyWith(const AnsiString& key, bool canCreate, bool readOnly)
{
    const std::vector<AnsiString> path = AbsolutePath(key);
    if (RootName(FRootKey) == nullptr || !std::all_of(path.begin(), path.end(), ValidName))
        return false;
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    Refresh(store);
    if (FindNode(store, FRootKey, path) == nullptr) {
        if (!canCreate || IsSerialKey(FRootKey, path))
            return false;
        const HKEY root = FRootKey;
        const bool created = Modify(store, [&store, root, &path] {
            TRegNode* node = store.Root(root);
            for (const AnsiString& part : path)
                node = node->AddChild(part);
            return true;
        });
        // Modify may have reloaded the tree, so the key is looked up anew.
        if (!created || FindNode(store, FRootKey, path) == nullptr)
            return false;
    }
    CloseKey();
    FCurrentPath = SpelledPath(store, FRootKey, path);
    FCurrentKey = store.NextHandle++;
    FReadOnly = readOnly;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentKey = 0;
    FCurrentPath.clear();
    FReadOnly = false;
}

// Makes missing parents as well and does not move the current key. A key that is already there is
// a success without a write.
bool TRegistry::CreateKey(const AnsiString& key)
{
    const std::vector<AnsiString> path = AbsolutePath(key);
    const AnsiString failure = "Unable to create key " + key;
    if (RootName(FRootKey) == nullptr || path.empty() || !std::all_of(path.begin(), path.end(), ValidName))
        throw ERegistryException(failure);
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    Refresh(store);
    if (FindNode(store, FRootKey, path) != nullptr)
        return true;
    if (IsSerialKey(FRootKey, path))
        throw ERegistryException(failure);
    const HKEY root = FRootKey;
    const bool created = Modify(store, [&store, root, &path] {
        TRegNode* node = store.Root(root);
        for (const AnsiString& part : path)
            node = node->AddChild(part);
        return true;
    });
    if (!created)
        throw ERegistryException(failure);
    return true;
}

// Removes the key with everything below it. An empty path would mean the root, which cannot be
// deleted.
bool TRegistry::DeleteKey(const AnsiString& key)
{
    const std::vector<AnsiString> path = AbsolutePath(key);
    if (path.empty() || RootName(FRootKey) == nullptr || IsSerialKey(FRootKey, path))
        return false;
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    bool found = false;
    const HKEY root = FRootKey;
    const bool written = Modify(store, [&] {
        std::vector<AnsiString> parentPath(path.begin(), path.end() - 1);
        TRegNode* parent = FindNode(store, root, parentPath);
        if (parent == nullptr)
            return false;
        if (!parent->RemoveChild(path.back()))
            return false;
        found = true;
        return true;
    });
    // Modify also returns true when there was nothing to remove, so found has to be asked too.
    return written && found;
}

bool TRegistry::KeyExists(const AnsiString& key)
{
    const std::vector<AnsiString> path = AbsolutePath(key);
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    Refresh(store);
    return FindNode(store, FRootKey, path) != nullptr;
}

// False also when the open key has been deleted since, by this process or another one.
bool TRegistry::HasSubKeys()
{
    if (FCurrentKey == 0)
        return false;
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    Refresh(store);
    const TRegNode* node = FindNode(store, FRootKey, FCurrentPath);
    return node != nullptr && !node->Children.empty();
}

std::vector<AnsiString> TRegistry::GetKeyNames()
{
    std::vector<AnsiString> names;
    if (FCurrentKey == 0)
        return names;
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    Refresh(store);
    // Names are copied under the lock, so the list outlives a later reload. They come in the order
    // of the file, with newly made keys at the end.
    if (const TRegNode* node = FindNode(store, FRootKey, FCurrentPath))
        for (const auto& child : node->Children)
            names.push_back(child->Name);
    return names;
}

std::vector<AnsiString> TRegistry::GetValueNames()
{
    std::vector<AnsiString> names;
    if (FCurrentKey == 0)
        return names;
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    Refresh(store);
    if (TRegNode* node = FindNode(store, FRootKey, FCurrentPath))
        for (const TRegValue& value : node->Values)
            names.push_back(value.Name);
    return names;
}

namespace {

// Takes a finished list, so outside a transaction the store's mutex is no longer held while the
// strings are filled.
void FillStrings(TStrings* strings, const std::vector<AnsiString>& names)
{
    if (strings == nullptr)
        return;
    strings->BeginUpdate();
    try {
        strings->Clear();
        for (const AnsiString& name : names)
            strings->Add(name);
    } catch (...) {
        // EndUpdate must match BeginUpdate on this path too, or the list would stay in its
        // updating state.
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

}  // namespace

void TRegistry::GetKeyNames(TStrings* strings)
{
    FillStrings(strings, GetKeyNames());
}

void TRegistry::GetValueNames(TStrings* strings)
{
    FillStrings(strings, GetValueNames());
}

// The reading methods for single values come through here and work on a copy made under the lock.
// On false type and data are untouched.
bool TRegistry::GetData(const AnsiString& name, Cardinal& type, std::vector<Byte>& data)
{
    if (FCurrentKey == 0)
        return false;
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    Refresh(store);
    TRegNode* node = FindNode(store, FRootKey, FCurrentPath);
    const TRegValue* value = node != nullptr ? node->Value(name) : nullptr;
    if (value == nullptr)
        return false;
    type = value->Type;
    data = value->Data;
    return true;
}

// The Write methods end here. It raises when no writable key is open, when the name holds a
// control character, when the key is the serial-port list and when the file cannot be written.
void TRegistry::PutData(const AnsiString& name, Cardinal type, std::vector<Byte> data)
{
    if (!CanWrite() || !ValidName(name) || IsSerialKey(FRootKey, FCurrentPath))
        RaiseSetFailed(name);
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    bool keyGone = false;
    const bool written = Modify(store, [&] {
        TRegNode* node = FindNode(store, FRootKey, FCurrentPath);
        if (node == nullptr) {
            // The key may have been deleted since it was opened. It is not made again; the write
            // fails instead.
            keyGone = true;
            return false;
        }
        // A value written into a key that was made for the serial-port list turns it into a stored
        // key, or WriteNode would leave the value out.
        node->Virtual = false;
        if (TRegValue* existing = node->Value(name)) {
            // Writing the same value again changes nothing and costs no rewrite of the file.
            if (existing->Type == type && existing->Data == data)
                return false;
            existing->Type = type;
            existing->Data = std::move(data);
        } else {
            node->PutValue({name, type, std::move(data)});
        }
        return true;
    });
    if (!written || keyGone)
        RaiseSetFailed(name);
}

bool TRegistry::ValueExists(const AnsiString& name)
{
    Cardinal type = 0;
    std::vector<Byte> data;
    return GetData(name, type, data);
}

bool TRegistry::DeleteValue(const AnsiString& name)
{
    if (!CanWrite() || IsSerialKey(FRootKey, FCurrentPath))
        return false;
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    bool found = false;
    const bool written = Modify(store, [&] {
        TRegNode* node = FindNode(store, FRootKey, FCurrentPath);
        if (node == nullptr)
            return false;
        if (!node->RemoveValue(name))
            return false;
        found = true;
        return true;
    });
    // False also when no value has that name, although Modify itself reports success then.
    return written && found;
}

bool TRegistry::GetDataInfo(const AnsiString& name, TRegDataInfo& info)
{
    Cardinal type = 0;
    std::vector<Byte> data;
    if (!GetData(name, type, data)) {
        info = TRegDataInfo();
        return false;
    }
    info.RegData = DataTypeOf(type);
    // A text counts its terminating zero, which the stored data does not hold: COM1 has size 5 and
    // an empty text has size 1.
    info.DataSize = static_cast<int>(data.size()) + (type == REG_SZ || type == REG_EXPAND_SZ ? 1 : 0);
    return true;
}

// A missing value raises nothing here and gives the kind of a default TRegDataInfo.
TRegDataType TRegistry::GetDataType(const AnsiString& name)
{
    TRegDataInfo info;
    GetDataInfo(name, info);
    return info.RegData;
}

// A missing value gives -1, since 0 is the size of an empty binary value.
int TRegistry::GetDataSize(const AnsiString& name)
{
    TRegDataInfo info;
    return GetDataInfo(name, info) ? info.DataSize : -1;
}

// A missing value gives an empty text, where ReadInteger and ReadFloat raise; ValueExists tells it
// from a stored empty one. A REG_EXPAND_SZ text is returned without being expanded.
AnsiString TRegistry::ReadString(const AnsiString& name)
{
    Cardinal type = 0;
    std::vector<Byte> data;
    if (!GetData(name, type, data))
        return AnsiString();
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        RaiseInvalidType(name);
    return AnsiString(data.begin(), data.end());
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value)
{
    PutData(name, REG_SZ, std::vector<Byte>(value.begin(), value.end()));
}

void TRegistry::WriteExpandString(const AnsiString& name, const AnsiString& value)
{
    PutData(name, REG_EXPAND_SZ, std::vector<Byte>(value.begin(), value.end()));
}

int TRegistry::ReadInteger(const AnsiString& name)
{
    Cardinal type = 0;
    std::vector<Byte> data;
    if (!GetData(name, type, data))
        RaiseGetFailed(name);
    // The type alone is not enough, as a hex(4) line in the file can carry any number of bytes.
    if (type != REG_DWORD || data.size() != 4)
        RaiseInvalidType(name);
    // The top byte is cast before its shift, because a signed int would overflow into its sign
    // bit. The bytes ff ff ff ff give -1.
    const Cardinal v = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<Cardinal>(data[3]) << 24);
    return static_cast<int>(v);
}

void TRegistry::WriteInteger(const AnsiString& name, int value)
{
    // The value -2 is stored as fe ff ff ff and stands in the file as dword:fffffffe.
    const Cardinal v = static_cast<Cardinal>(value);
    PutData(name, REG_DWORD,
            {static_cast<Byte>(v), static_cast<Byte>(v >> 8), static_cast<Byte>(v >> 16), static_cast<Byte>(v >> 24)});
}

bool TRegistry::ReadBool(const AnsiString& name)
{
    // Any number but 0 is true. A missing value raises, as in ReadInteger.
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const AnsiString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

double TRegistry::ReadFloat(const AnsiString& name)
{
    Cardinal type = 0;
    std::vector<Byte> data;
    if (!GetData(name, type, data))
        RaiseGetFailed(name);
    if (type != REG_BINARY || data.size() != sizeof(double))
        RaiseInvalidType(name);
    double value = 0;
    // Copied with memcpy, since reading the bytes through a double pointer would break the
    // aliasing rules.
    std::memcpy(&value, data.data(), sizeof(double));
    return value;
}

void TRegistry::WriteFloat(const AnsiString& name, double value)
{
    // Stores the double's own bytes in machine order, so the value comes back bit for bit on the
    // same kind of machine.
    PutData(name, REG_BINARY, BytesOf(&value, sizeof(value)));
}

TDateTime TRegistry::ReadDateTime(const AnsiString& name)
{
    return ReadFloat(name);
}

void TRegistry::WriteDateTime(const AnsiString& name, TDateTime value)
{
    // Stored as a plain double, so ReadFloat can read it as well.
    WriteFloat(name, value);
}

// Returns the number of bytes copied; 0 stands for a missing value as well as an empty one. A
// buffer that is too small raises instead of receiving part of the data, and texts and integers
// are refused.
int TRegistry::ReadBinaryData(const AnsiString& name, void* buffer, int bufferSize)
{
    Cardinal type = 0;
    std::vector<Byte> data;
    if (!GetData(name, type, data))
        return 0;
    const TRegDataType dataType = DataTypeOf(type);
    if ((dataType != rdBinary && dataType != rdUnknown) || static_cast<int>(data.size()) > bufferSize)
        RaiseInvalidType(name);
    // memcpy must not be given a null pointer, even for no bytes, and a caller may pass one for an
    // empty value.
    if (!data.empty())
        std::memcpy(buffer, data.data(), data.size());
    return static_cast<int>(data.size());
}

void TRegistry::WriteBinaryData(const AnsiString& name, const void* buffer, int bufferSize)
{
    // A negative size is refused before the cast would turn it into a huge one. A null buffer
    // passes only with size 0, which stores an empty value.
    if (bufferSize < 0 || (bufferSize > 0 && buffer == nullptr))
        RaiseSetFailed(name);
    PutData(name, REG_BINARY, BytesOf(buffer, static_cast<size_t>(bufferSize)));
}

// ---------------------------------------------------------------------------------------------

TSerialPortEnumerator SetSerialPortEnumerator(TSerialPortEnumerator enumerator)
{
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    // The swap leaves the previous enumerator in the parameter, so the caller gets it back and can
    // restore it later.
    std::swap(store.SerialEnumerator, enumerator);
    return enumerator;
}

// An empty handler sends the messages to stderr again.
void SetRegistryDiagnosticHandler(std::function<void(const AnsiString& message)> handler)
{
    TStore& store = Store();
    std::lock_guard lock(store.Mutex);
    store.Diagnostic = std::move(handler);
}

AnsiString RegistryFileName()
{
    return ConfigFolder() + "/registry.reg";
}

// Makes a text usable as a single key name, without the backslash that SplitPath would split at or
// the control characters that ValidName refuses: COM\1% becomes COM%5C1%25. Different texts give
// different names, because % itself is escaped too.
AnsiString EscapeKeyName(const AnsiString& text)
{
    // SplitPath would drop an empty part. A lone % cannot come from another text, since an escape
    // puts two digits after it.
    if (text.empty())
        return "%";
    static const char hex[] = "0123456789ABCDEF";
    AnsiString name;
    name.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '%' || c == '\\' || byte < 0x20 || byte == 0x7F) {
            name += '%';
            name += hex[byte >> 4];
            name += hex[byte & 0x0F];
        } else {
            name += c;
        }
    }
    return name;
}
