// Wide INI files of the kit.
#include "controls/unicode/Uktinifiles.h"

#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/Uktsystem.h"
#include "framework/core/TextCodec.h"
#include "framework/system/TestClock.h"
#include "framework/system/UktPlatform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

namespace {

constexpr size_t MaxProfileValue = 2047;
// The section-name work buffer of the profile call: 16384 characters, the last one the final NUL.
constexpr size_t ProfileListBuffer = 16384;

bool IsBlank(WideChar c) { return c <= 32; }

WideString TrimBlanks(const WideString& s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

bool SameName(const WideString& a, const WideString& b) { return a.size() == b.size() && WideUpperCase(a) == WideUpperCase(b); }

class TListUpdate {
public:
    explicit TListUpdate(Uktwidestrings::TWideStrings* list) : FList(list) { FList->BeginUpdate(); }
    ~TListUpdate() { FList->EndUpdate(); }
    TListUpdate(const TListUpdate&) = delete;
    TListUpdate& operator=(const TListUpdate&) = delete;

private:
    Uktwidestrings::TWideStrings* FList;
};

// ---- The profile file ---------------------------------------------------------------------------

} // namespace

// One line of the file: its text, and the bytes it had in the file while it is unchanged, so a
// write keeps every line it does not change byte for byte (bytes that do not decode included).
struct TProfileText {
    WideString Text;
    std::optional<AnsiString> Raw;

    TProfileText() = default;
    TProfileText(WideString text) : Text(std::move(text)) {}
    operator const WideString&() const { return Text; }
};

struct TProfileData {
    bool Exists = false;
    TUktStreamCharSet Encoding = csUnicode;
    Cardinal CodePage = 0;  // of an 8-bit file
    std::vector<TProfileText> Lines;
    AnsiString Tail;  // the odd last byte of a UTF-16 file, kept as it was
};

namespace {

using TProfile = TProfileData;

struct TProfileLine {
    enum TKind { Other, Section, BrokenSection, Key } Kind = Other;
    WideString Name;
    WideString Value;
};

TProfileLine Classify(const WideString& line)
{
    TProfileLine result;
    const WideString text = TrimBlanks(line);
    if (text.empty() || text[0] == u';')
        return result;
    if (text[0] == u'[') {
        // As the 8-bit INI files read it: "[name]", perhaps a comment after it. Anything else is a
        // damaged header, which still ends the section above it; its keys belong to no section.
        const size_t close = text.find(u']');
        const WideString rest = close == WideString::npos ? WideString() : TrimBlanks(text.substr(close + 1));
        result.Name = close == WideString::npos ? WideString() : TrimBlanks(text.substr(1, close - 1));
        result.Kind = close != WideString::npos && !result.Name.empty() && (rest.empty() || rest[0] == u';')
                          ? TProfileLine::Section
                          : TProfileLine::BrokenSection;
        return result;
    }
    const size_t equals = text.find(u'=');
    if (equals == WideString::npos)
        return result;
    result.Kind = TProfileLine::Key;
    result.Name = TrimBlanks(text.substr(0, equals));
    WideString value = TrimBlanks(text.substr(equals + 1));
    if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    result.Value = value;
    return result;
}

AnsiString SystemPath(const WideString& fileName)
{
    WideString path = fileName;
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return WideToUtf8(path);
}

// The whole file as it is on disk; false when there is no file of the name.
bool ReadProfileBytes(const WideString& fileName, AnsiString& bytes)
{
    bytes.clear();
    if (fileName.empty() || !WideFileExists(fileName))
        return false;
    TUktFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    const Int64 size = stream.GetSize();
    // A stream reads at most 2 GiB at a time: a larger file is refused before anything is taken (a
    // write must not replace a file it could not read whole).
    if (size > std::numeric_limits<int>::max())
        throw EReadError(u"INI file too large: " + fileName);
    bytes.assign(static_cast<size_t>(std::max<Int64>(size, 0)), '\0');
    const int read = bytes.empty() ? 0 : stream.Read(bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max(read, 0)));
    return true;
}

WideString DecodeLine(const AnsiString& raw, TUktStreamCharSet encoding, Cardinal codePage)
{
    switch (encoding) {
    case csUnicode: return UCS2ToWideString(raw);
    case csUnicodeSwapped: {
        WideString text = UCS2ToWideString(raw);
        for (WideChar& c : text)
            c = static_cast<WideChar>((c >> 8) | (c << 8));
        return text;
    }
    case csUtf8: return UTF8ToWideString(raw);
    case csAnsi: break;
    }
    return StringToWideStringEx(raw, codePage);
}

AnsiString EncodeLine(const WideString& text, TUktStreamCharSet encoding, Cardinal codePage)
{
    switch (encoding) {
    case csUnicode: return WideStringToUCS2(text);
    case csUnicodeSwapped: {
        WideString swapped = text;
        for (WideChar& c : swapped)
            c = static_cast<WideChar>((c >> 8) | (c << 8));
        return WideStringToUCS2(swapped);
    }
    case csUtf8: return WideStringToUTF8(text);
    case csAnsi: break;
    }
    return WideStringToStringEx(text, codePage);
}

// The file is split into lines on its own bytes (CR and LF in the width of its encoding) and each
// line decoded alone, so every line keeps the bytes it came from.
TProfile ParseProfile(const AnsiString& content, Cardinal codePage)
{
    TProfile profile;
    profile.Exists = true;
    profile.CodePage = codePage;
    TStringStream stream(content);
    profile.Encoding = AutoDetectCharacterSet(&stream);
    AnsiString bytes = content.substr(static_cast<size_t>(stream.GetPosition()));
    const bool wide = profile.Encoding == csUnicode || profile.Encoding == csUnicodeSwapped;
    const size_t unit = wide ? 2 : 1;
    if (wide && bytes.size() % 2 != 0) {
        profile.Tail = bytes.substr(bytes.size() - 1);
        bytes.pop_back();
    }
    // The code of unit i as a character, in the file's byte order.
    auto at = [&](size_t i) -> unsigned {
        if (!wide)
            return static_cast<unsigned char>(bytes[i]);
        const unsigned first = static_cast<unsigned char>(bytes[i]);
        const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
        return profile.Encoding == csUnicode ? first | second << 8 : second | first << 8;
    };
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = start;
        while (end < bytes.size() && at(end) != '\r' && at(end) != '\n')
            end += unit;
        TProfileText& line = profile.Lines.emplace_back();
        line.Raw = bytes.substr(start, end - start);
        line.Text = DecodeLine(*line.Raw, profile.Encoding, codePage);
        if (end < bytes.size() && at(end) == '\r' && end + unit < bytes.size() && at(end + unit) == '\n')
            end += unit;
        start = end + unit;
    }
    return profile;
}

TProfile ReadProfile(const WideString& fileName, Cardinal codePage)
{
    AnsiString bytes;
    if (ReadProfileBytes(fileName, bytes))
        return ParseProfile(bytes, codePage);
    TProfile profile;
    profile.CodePage = codePage;
    return profile;
}

bool WriteProfile(const WideString& fileName, const TProfile& profile)
{
    AnsiString bytes;
    switch (profile.Encoding) {
    case csUnicode: bytes = "\xFF\xFE"; break;
    case csUnicodeSwapped: bytes = "\xFE\xFF"; break;
    case csUtf8: bytes = "\xEF\xBB\xBF"; break;
    case csAnsi: break;
    }
    const AnsiString lineBreak = EncodeLine(u"\r\n", profile.Encoding, profile.CodePage);
    for (const TProfileText& line : profile.Lines)
        bytes += (line.Raw ? *line.Raw : EncodeLine(line.Text, profile.Encoding, profile.CodePage)) + lineBreak;
    bytes += profile.Tail;
    return UktPlatform::WriteFileAtomically(SystemPath(fileName), bytes);
}

// The line index of the first section of the name, or -1; `end` becomes the index after its lines.
int FindSection(const TProfile& profile, const WideString& section, size_t& end)
{
    for (size_t i = 0; i < profile.Lines.size(); ++i) {
        const TProfileLine line = Classify(profile.Lines[i]);
        if (line.Kind == TProfileLine::Section && SameName(line.Name, section)) {
            end = i + 1;
            while (end < profile.Lines.size() && Classify(profile.Lines[end]).Kind != TProfileLine::Section &&
                   Classify(profile.Lines[end]).Kind != TProfileLine::BrokenSection)
                ++end;
            return static_cast<int>(i);
        }
    }
    return -1;
}

int FindKey(const TProfile& profile, size_t from, size_t end, const WideString& key)
{
    for (size_t i = from; i < end; ++i) {
        const TProfileLine line = Classify(profile.Lines[i]);
        if (line.Kind == TProfileLine::Key && SameName(line.Name, key))
            return static_cast<int>(i);
    }
    return -1;
}

// The profile write: a value sets the key; no value deletes the key; no key erases the section.
void ProfileWrite(const WideString& fileName, Cardinal codePage, const WideString& section,
                  const std::optional<WideString>& key, const std::optional<WideString>& value)
{
    // Two writers of one file would each lose the other's change between read and write.
    TFileUpdateLock lock(SystemPath(fileName));
    if (lock.Error() != 0)
        throw EIniFileException(u"Unable to write to " + fileName);
    TProfile profile;
    try {
        profile = ReadProfile(fileName, codePage);
    } catch (const EReadError&) {
        // A file too large to read whole cannot be written back whole either; it stays as it is.
        throw EIniFileException(u"Unable to write to " + fileName);
    }
    size_t end = 0;
    const int header = FindSection(profile, section, end);
    if (!key) {
        if (header < 0)
            return;
        profile.Lines.erase(profile.Lines.begin() + header, profile.Lines.begin() + static_cast<std::ptrdiff_t>(end));
    } else if (!value) {
        if (header < 0)
            return;
        const int at = FindKey(profile, static_cast<size_t>(header) + 1, end, *key);
        if (at < 0)
            return;
        profile.Lines.erase(profile.Lines.begin() + at);
    } else {
        const WideString line = *key + u"=" + *value;
        // An 8-bit file stays 8-bit, so a text its code page cannot hold is refused: stored, it would
        // read back with "?" where the characters were.
        for (const WideString& text : {line, header < 0 ? section : WideString()})
            if (profile.Encoding == csAnsi &&
                DecodeLine(EncodeLine(text, csAnsi, profile.CodePage), csAnsi, profile.CodePage) != text)
                throw EIniFileException(u"Unable to write to " + fileName +
                                        u": the text holds characters that code page " +
                                        Utf8ToWide(std::to_string(profile.CodePage)) + u" cannot store");
        if (header < 0) {
            if (!profile.Lines.empty() && !TrimBlanks(profile.Lines.back().Text).empty())
                profile.Lines.emplace_back();
            profile.Lines.push_back(u"[" + section + u"]");
            profile.Lines.push_back(line);
        } else {
            const int at = FindKey(profile, static_cast<size_t>(header) + 1, end, *key);
            if (at >= 0) {
                profile.Lines[static_cast<size_t>(at)] = line;
            } else {
                // After the section's last line that is not blank.
                size_t insertAt = end;
                while (insertAt > static_cast<size_t>(header) + 1 && TrimBlanks(profile.Lines[insertAt - 1].Text).empty())
                    --insertAt;
                profile.Lines.insert(profile.Lines.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
            }
        }
    }
    if (!WriteProfile(fileName, profile))
        throw EIniFileException(u"Unable to write to " + fileName);
}

// How many of the names the profile call returns: it stops at an empty name and where its work
// buffer ends.
size_t ListedNames(const std::vector<WideString>& names)
{
    size_t used = 0;
    size_t count = 0;
    for (const WideString& name : names) {
        if (name.empty())
            break;
        if (used + name.size() + 1 > ProfileListBuffer - 1)
            break;
        used += name.size() + 1;
        ++count;
    }
    return count;
}

void AddNames(TUktStrings* strings, const std::vector<WideString>& names)
{
    TListUpdate update(strings);
    strings->Clear();
    const size_t count = ListedNames(names);
    for (size_t i = 0; i < count; ++i)
        strings->Add(names[i]);
}

} // namespace

// ---- TUktCustomIniFile --------------------------------------------------------------------------

bool TUktCustomIniFile::SectionExists(const WideString& section)
{
    TUktStringList keys;
    ReadSection(section, &keys);
    return keys.GetCount() > 0;
}

bool TUktCustomIniFile::ValueExists(const WideString& section, const WideString& ident)
{
    TUktStringList keys;
    ReadSection(section, &keys);
    return keys.IndexOf(ident) > -1;
}

int TUktCustomIniFile::ReadInteger(const WideString& section, const WideString& ident, int defaultValue)
{
    WideString text = ReadString(section, ident, WideString());
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text = u"$" + text.substr(2);
    return StrToIntDef(UktWideToAnsi(text), defaultValue);
}

void TUktCustomIniFile::WriteInteger(const WideString& section, const WideString& ident, int value)
{
    WriteString(section, ident, UktAnsiToWide(IntToStr(value)));
}

bool TUktCustomIniFile::ReadBool(const WideString& section, const WideString& ident, bool defaultValue)
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TUktCustomIniFile::WriteBool(const WideString& section, const WideString& ident, bool value)
{
    WriteString(section, ident, value ? u"1" : u"0");
}

int TUktCustomIniFile::ReadBinaryStream(const WideString& section, const WideString& name, TStream* value)
{
    const WideString text = ReadString(section, name, WideString());
    if (text.empty())
        return 0;
    // Only the bytes actually decoded are added: decoding stops at the first pair that is no hex.
    AnsiString digits(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        digits[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '\0';
    AnsiString bytes(text.size() / 2, '\0');
    bytes.resize(static_cast<size_t>(HexToBin(digits.c_str(), bytes.data(), static_cast<int>(bytes.size()))));
    if (auto* memory = dynamic_cast<TMemoryStream*>(value)) {
        const Int64 position = memory->GetPosition();
        memory->SetSize(position + static_cast<Int64>(bytes.size()));
        memory->SetPosition(position);
    }
    if (!bytes.empty())
        value->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return static_cast<int>(bytes.size());
}

TDateTime TUktCustomIniFile::ReadDate(const WideString& section, const WideString& name, TDateTime defaultValue)
{
    const WideString text = ReadString(section, name, WideString());
    if (text.empty())
        return defaultValue;
    try {
        return StrToDate(UktWideToAnsi(text));
    } catch (const EConvertError&) {
        return defaultValue;
    }
}

TDateTime TUktCustomIniFile::ReadDateTime(const WideString& section, const WideString& name, TDateTime defaultValue)
{
    const WideString text = ReadString(section, name, WideString());
    if (text.empty())
        return defaultValue;
    try {
        return StrToDateTime(UktWideToAnsi(text));
    } catch (const EConvertError&) {
        return defaultValue;
    }
}

double TUktCustomIniFile::ReadFloat(const WideString& section, const WideString& name, double defaultValue)
{
    const WideString text = ReadString(section, name, WideString());
    if (text.empty())
        return defaultValue;
    try {
        // A file may hold "NAN" or "INF"; no caller can use them as a number.
        const double value = StrToFloat(UktWideToAnsi(text));
        return std::isfinite(value) ? value : defaultValue;
    } catch (const EConvertError&) {
        return defaultValue;
    }
}

TDateTime TUktCustomIniFile::ReadTime(const WideString& section, const WideString& name, TDateTime defaultValue)
{
    const WideString text = ReadString(section, name, WideString());
    if (text.empty())
        return defaultValue;
    try {
        return StrToTime(UktWideToAnsi(text));
    } catch (const EConvertError&) {
        return defaultValue;
    }
}

void TUktCustomIniFile::WriteBinaryStream(const WideString& section, const WideString& name, TStream* value)
{
    const Int64 size = value->GetSize() - value->GetPosition();
    // A stream reads at most 2 GiB at a time; a larger rest is refused before anything is taken.
    if (size > std::numeric_limits<int>::max())
        throw EReadError("Stream too large to write as a value");
    AnsiString bytes(static_cast<size_t>(std::max<Int64>(size, 0)), '\0');
    const int read = bytes.empty() ? 0 : value->Read(bytes.data(), static_cast<int>(bytes.size()));
    AnsiString digits(static_cast<size_t>(read) * 2, '\0');
    BinToHex(bytes.data(), digits.data(), read);
    WriteString(section, name, WideString(digits.begin(), digits.end()));
}

void TUktCustomIniFile::WriteDate(const WideString& section, const WideString& name, TDateTime value)
{
    WriteString(section, name, UktAnsiToWide(DateToStr(value)));
}

void TUktCustomIniFile::WriteDateTime(const WideString& section, const WideString& name, TDateTime value)
{
    WriteString(section, name, UktAnsiToWide(DateTimeToStr(value)));
}

void TUktCustomIniFile::WriteFloat(const WideString& section, const WideString& name, double value)
{
    WriteString(section, name, UktAnsiToWide(FloatToStr(value)));
}

void TUktCustomIniFile::WriteTime(const WideString& section, const WideString& name, TDateTime value)
{
    WriteString(section, name, UktAnsiToWide(TimeToStr(value)));
}

// ---- TUktIniFile --------------------------------------------------------------------------------

// The parsed file with its lookups. Names are keyed by their upper-case form, which is how the
// profile rules compare them (one code unit for one, so equal keys mean equal names).
struct TUktIniFile::TProfileCache {
    struct TSection {
        WideString Name;
        std::vector<WideString> KeyNames;
        std::vector<WideString> Values;
        // The first key of each name: its index in KeyNames.
        std::unordered_map<WideString, size_t> FirstKey;
        // How many of KeyNames the section list shows.
        size_t Listed = 0;
    };

    bool Valid = false;
    // The file was changed so shortly before it was read that a later change could leave its size,
    // times and identity as they were; such a file is read again on every call (and parsed again
    // when its bytes differ).
    bool Racy = true;
    UktPlatform::TFileInfo Info;
    // The bytes parsed, and the code page an 8-bit file was read in.
    AnsiString Bytes;
    Cardinal CodePage = 0;
    // The first section of each name, in the order of the file.
    std::vector<TSection> Sections;
    std::unordered_map<WideString, size_t> SectionIndex;

    void Clear()
    {
        Valid = false;
        Bytes.clear();
        Sections.clear();
        SectionIndex.clear();
    }

    void Build(const TProfileData& profile)
    {
        Clear();
        // Only the lines of the first section of each name count; later ones are skipped whole.
        TSection* current = nullptr;
        for (const TProfileText& text : profile.Lines) {
            TProfileLine line = Classify(text);
            if (line.Kind == TProfileLine::Section) {
                const auto [at, added] = SectionIndex.emplace(WideUpperCase(line.Name), Sections.size());
                if (added) {
                    Sections.push_back(TSection{});
                    Sections.back().Name = std::move(line.Name);
                    current = &Sections.back();
                } else {
                    current = nullptr;
                }
            } else if (line.Kind == TProfileLine::BrokenSection) {
                current = nullptr;
            } else if (line.Kind == TProfileLine::Key && current) {
                current->FirstKey.emplace(WideUpperCase(line.Name), current->KeyNames.size());
                current->KeyNames.push_back(std::move(line.Name));
                current->Values.push_back(std::move(line.Value));
            }
        }
        for (TSection& section : Sections)
            section.Listed = ListedNames(section.KeyNames);
        Valid = true;
    }

    const TSection* Find(const WideString& section) const
    {
        const auto at = SectionIndex.find(WideUpperCase(section));
        return at == SectionIndex.end() ? nullptr : &Sections[at->second];
    }
};

namespace {

// Time stamps can be as coarse as two seconds (FAT); a file changed within that span before it was
// read may change again without a visible trace.
constexpr Int64 TimeStampSpanNanoseconds = 2'000'000'000;

Int64 Nanoseconds(Int64 seconds, int nanoseconds) { return seconds * 1'000'000'000 + nanoseconds; }

bool SameFile(const UktPlatform::TFileInfo& a, const UktPlatform::TFileInfo& b)
{
    return a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size && a.ModifiedSeconds == b.ModifiedSeconds &&
           a.ModifiedNanoseconds == b.ModifiedNanoseconds && a.ChangedSeconds == b.ChangedSeconds &&
           a.ChangedNanoseconds == b.ChangedNanoseconds;
}

} // namespace

TUktIniFile::TUktIniFile(const WideString& fileName)
    : TUktCustomIniFile(fileName), FCache(std::make_unique<TProfileCache>())
{
}

const TUktIniFile::TProfileCache& TUktIniFile::Profile()
{
    // The file is examined on every call, so a change by another writer is seen by the next call.
    // It is read again when its identity, size or times differ from those it had when it was last
    // read, or when it was read too soon after a change for those to be trusted; it is parsed again
    // only when its bytes (or the code page of an 8-bit file) differ.
    // Time that a test clock lets pass counts as passed, so a test need not wait out the span.
    const TTestClock* clock = TTestClock::Installed();
    const Int64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count() +
                      (clock != nullptr ? clock->ElapsedMs() * 1'000'000 : 0);
    UktPlatform::TFileInfo info;
    const bool exists = !FFileName.empty() && UktPlatform::GetFileInfo(SystemPath(FFileName), info) && !info.IsDirectory;
    if (!exists) {
        FCache->Clear();
        return *FCache;
    }
    const Cardinal codePage = CodePageOf8BitFile();
    if (FCache->Valid && !FCache->Racy && FCache->CodePage == codePage && SameFile(FCache->Info, info))
        return *FCache;
    AnsiString bytes;
    if (!ReadProfileBytes(FFileName, bytes)) {
        FCache->Clear();
        return *FCache;
    }
    if (!FCache->Valid || FCache->CodePage != codePage || bytes != FCache->Bytes) {
        FCache->Build(ParseProfile(bytes, codePage));
        FCache->Bytes = std::move(bytes);
        FCache->CodePage = codePage;
    }
    FCache->Info = info;
    const Int64 lastChange = std::max(Nanoseconds(info.ModifiedSeconds, info.ModifiedNanoseconds),
                                      Nanoseconds(info.ChangedSeconds, info.ChangedNanoseconds));
    FCache->Racy = lastChange > now - TimeStampSpanNanoseconds;
    return *FCache;
}

TUktIniFile::~TUktIniFile()
{
    try {
        UpdateFile();
    } catch (...) {
        // A destructor must not throw; UpdateFile has nothing to lose here.
    }
}

WideString TUktIniFile::ReadString(const WideString& section, const WideString& ident, const WideString& defaultValue)
{
    WideString result = defaultValue;
    if (const TProfileCache::TSection* found = Profile().Find(section)) {
        const auto at = found->FirstKey.find(WideUpperCase(ident));
        if (at != found->FirstKey.end())
            result = found->Values[at->second];
    }
    // The profile call fills a buffer of 2048 characters, its terminator included.
    if (result.size() > MaxProfileValue)
        result.resize(MaxProfileValue);
    const size_t nul = result.find(u'\0');
    if (nul != WideString::npos)
        result.resize(nul);
    return result;
}

Cardinal TUktIniFile::CodePageOf8BitFile() const
{
    return FCodePage != 0 ? ResolveCodePage(FCodePage) : ResolveCodePage(DefaultSystemCodePage());
}

void TUktIniFile::SetCodePage(Cardinal codePage)
{
    if (codePage == FCodePage)
        return;
    FCodePage = codePage;
    FCache->Clear();
}

namespace {

bool HasLineBreak(const WideString& s) { return s.find_first_of(u"\r\n") != WideString::npos; }

// As the 8-bit INI files check it: a name or value the file could not hold as written would change
// other entries when read back (a value with a line break could start a section of its own).
bool IsStorable(const WideString& section, const WideString& ident, const WideString& value)
{
    const WideString trimmedSection = TrimBlanks(section);
    const WideString trimmedIdent = TrimBlanks(ident);
    return !trimmedSection.empty() && trimmedSection.find(u']') == WideString::npos && !HasLineBreak(section) &&
           !trimmedIdent.empty() && trimmedIdent.find(u'=') == WideString::npos && trimmedIdent[0] != u';' &&
           trimmedIdent[0] != u'[' && !HasLineBreak(ident) && !HasLineBreak(value);
}

} // namespace

void TUktIniFile::WriteString(const WideString& section, const WideString& ident, const WideString& value)
{
    if (!IsStorable(section, ident, value))
        throw EIniFileException(u"Unable to write to " + FFileName);
    FCache->Clear();
    ProfileWrite(FFileName, CodePageOf8BitFile(), section, ident, value);
}

bool TUktIniFile::SectionExists(const WideString& section)
{
    const TProfileCache::TSection* found = Profile().Find(section);
    return found && found->Listed > 0;
}

bool TUktIniFile::ValueExists(const WideString& section, const WideString& ident)
{
    // As the section's key list would answer it: only the names the list shows, compared as the
    // list compares (locale collation without case). Equal upper-case forms are equal there too,
    // so the lookup answers most questions; the rest go through the list's comparison.
    const TProfileCache::TSection* found = Profile().Find(section);
    if (!found)
        return false;
    const auto at = found->FirstKey.find(WideUpperCase(ident));
    if (at != found->FirstKey.end() && at->second < found->Listed)
        return true;
    for (size_t i = 0; i < found->Listed; ++i)
        if (WideCompareText(found->KeyNames[i], ident) == 0)
            return true;
    return false;
}

void TUktIniFile::ReadSections(TUktStrings* strings)
{
    const TProfileCache& profile = Profile();
    std::vector<WideString> names;
    names.reserve(profile.Sections.size());
    for (const TProfileCache::TSection& section : profile.Sections)
        names.push_back(section.Name);
    AddNames(strings, names);
}

void TUktIniFile::ReadSection(const WideString& section, TUktStrings* strings)
{
    const TProfileCache::TSection* found = Profile().Find(section);
    AddNames(strings, found ? found->KeyNames : std::vector<WideString>());
}

void TUktIniFile::ReadSectionValues(const WideString& section, TUktStrings* strings)
{
    TUktStringList keys;
    ReadSection(section, &keys);
    TListUpdate update(strings);
    strings->Clear();
    for (int i = 0; i < keys.GetCount(); ++i)
        strings->Add(keys.Get(i) + u"=" + ReadString(section, keys.Get(i), WideString()));
}

void TUktIniFile::EraseSection(const WideString& section)
{
    FCache->Clear();
    ProfileWrite(FFileName, CodePageOf8BitFile(), section, std::nullopt, std::nullopt);
}

void TUktIniFile::DeleteKey(const WideString& section, const WideString& ident)
{
    FCache->Clear();
    try {
        ProfileWrite(FFileName, CodePageOf8BitFile(), section, ident, std::nullopt);
    } catch (const EIniFileException&) {
        // A key that cannot be deleted is not reported, as the profile call's failure is not.
    }
}

void TUktIniFile::UpdateFile() {}

// ---- Hashes -------------------------------------------------------------------------------------

TUktStringHash::TUktStringHash(Cardinal size) : FBuckets(std::max<Cardinal>(size, 1)) {}

Cardinal TUktStringHash::HashOf(const WideString& key) const
{
    Cardinal h = 0;
    for (WideChar c : key)
        h = ((h << 2) | (h >> 30)) ^ c;
    return h;
}

void TUktStringHash::Add(const WideString& key, int value)
{
    FBuckets[HashOf(key) % FBuckets.size()].push_back({key, value});
}

void TUktStringHash::Clear()
{
    for (auto& bucket : FBuckets)
        bucket.clear();
}

bool TUktStringHash::Modify(const WideString& key, int value)
{
    auto& bucket = FBuckets[HashOf(key) % FBuckets.size()];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
        if (it->Key == key) {
            it->Value = value;
            return true;
        }
    return false;
}

void TUktStringHash::Remove(const WideString& key)
{
    auto& bucket = FBuckets[HashOf(key) % FBuckets.size()];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
        if (it->Key == key) {
            bucket.erase(std::next(it).base());
            return;
        }
}

int TUktStringHash::ValueOf(const WideString& key) const
{
    const auto& bucket = FBuckets[HashOf(key) % FBuckets.size()];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
        if (it->Key == key)
            return it->Value;
    return -1;
}

TUktHashedStringList::~TUktHashedStringList() = default;

void TUktHashedStringList::Changed()
{
    FValueHashValid = false;
    FNameHashValid = false;
    TUktStringList::Changed();
}

void TUktHashedStringList::UpdateValueHash() const
{
    if (FValueHashValid)
        return;
    if (!FValueHash)
        FValueHash = std::make_unique<TUktStringHash>();
    else
        FValueHash->Clear();
    for (int i = 0; i < GetCount(); ++i)
        FValueHash->Add(GetCaseSensitive() ? Get(i) : WideUpperCase(Get(i)), i);
    FValueHashValid = true;
}

void TUktHashedStringList::UpdateNameHash() const
{
    if (FNameHashValid)
        return;
    if (!FNameHash)
        FNameHash = std::make_unique<TUktStringHash>();
    else
        FNameHash->Clear();
    for (int i = 0; i < GetCount(); ++i) {
        const WideString entry = Get(i);
        const size_t separator = entry.find(GetNameValueSeparator());
        if (separator == WideString::npos)
            continue;
        const WideString name = entry.substr(0, separator);
        FNameHash->Add(GetCaseSensitive() ? name : WideUpperCase(name), i);
    }
    FNameHashValid = true;
}

int TUktHashedStringList::IndexOf(const WideString& s) const
{
    UpdateValueHash();
    return FValueHash->ValueOf(GetCaseSensitive() ? s : WideUpperCase(s));
}

int TUktHashedStringList::IndexOfName(const WideString& name) const
{
    UpdateNameHash();
    return FNameHash->ValueOf(GetCaseSensitive() ? name : WideUpperCase(name));
}

// ---- TUktMemIniFile -----------------------------------------------------------------------------

TUktMemIniFile::TUktMemIniFile(const WideString& fileName)
    : TUktCustomIniFile(fileName), FSections(std::make_unique<TUktHashedStringList>())
{
    LoadValues();
}

TUktMemIniFile::~TUktMemIniFile()
{
    if (FSections)
        Clear();
}

TUktHashedStringList* TUktMemIniFile::SectionAt(int index) const
{
    return static_cast<TUktHashedStringList*>(FSections->GetObject(index));
}

TUktHashedStringList* TUktMemIniFile::AddSection(const WideString& section)
{
    auto* list = new TUktHashedStringList();
    try {
        list->SetCaseSensitive(GetCaseSensitive());
        FSections->AddObject(section, list);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

void TUktMemIniFile::Clear()
{
    for (int i = 0; i < FSections->GetCount(); ++i)
        delete SectionAt(i);
    FSections->Clear();
}

bool TUktMemIniFile::GetCaseSensitive() const { return FSections->GetCaseSensitive(); }

void TUktMemIniFile::SetCaseSensitive(bool value)
{
    if (value == FSections->GetCaseSensitive())
        return;
    FSections->SetCaseSensitive(value);
    // Every list is told Changed() so that its hashes are rebuilt under the new rule.
    FSections->BeginUpdate();
    FSections->EndUpdate();
    for (int i = 0; i < FSections->GetCount(); ++i) {
        TUktHashedStringList* section = SectionAt(i);
        section->SetCaseSensitive(value);
        section->BeginUpdate();
        section->EndUpdate();
    }
}

void TUktMemIniFile::LoadValues()
{
    if (!FFileName.empty() && WideFileExists(FFileName)) {
        TUktStringList list;
        list.LoadFromFile(FFileName);
        SetStrings(&list);
    } else {
        Clear();
    }
}

void TUktMemIniFile::Rename(const WideString& fileName, bool reload)
{
    FFileName = fileName;
    if (reload)
        LoadValues();
}

void TUktMemIniFile::GetStrings(Uktwidestrings::TWideStrings* list)
{
    TListUpdate update(list);
    for (int i = 0; i < FSections->GetCount(); ++i) {
        list->Add(u"[" + FSections->Get(i) + u"]");
        TUktHashedStringList* section = SectionAt(i);
        for (int j = 0; j < section->GetCount(); ++j)
            list->Add(section->Get(j));
        list->Add(WideString());
    }
}

void TUktMemIniFile::SetStrings(Uktwidestrings::TWideStrings* list)
{
    Clear();
    TUktHashedStringList* section = nullptr;
    for (int i = 0; i < list->GetCount(); ++i) {
        const WideString line = TrimBlanks(list->Get(i));
        if (line.empty() || line[0] == u';')
            continue;
        if (line[0] == u'[' && line.back() == u']') {
            section = AddSection(TrimBlanks(line.substr(1, line.size() - 2)));
            continue;
        }
        if (!section)
            continue;
        const size_t equals = line.find(u'=');
        if (equals != WideString::npos)
            section->Add(TrimBlanks(line.substr(0, equals)) + u"=" + line.substr(equals + 1));
        else
            section->Add(line);
    }
}

WideString TUktMemIniFile::ReadString(const WideString& section, const WideString& ident, const WideString& defaultValue)
{
    const int i = FSections->IndexOf(section);
    if (i < 0)
        return defaultValue;
    TUktHashedStringList* lines = SectionAt(i);
    const int j = lines->IndexOfName(ident);
    if (j < 0)
        return defaultValue;
    return lines->Get(j).substr(ident.size() + 1);
}

void TUktMemIniFile::WriteString(const WideString& section, const WideString& ident, const WideString& value)
{
    const int i = FSections->IndexOf(section);
    TUktHashedStringList* lines = i >= 0 ? SectionAt(i) : AddSection(section);
    const WideString line = ident + u"=" + value;
    const int j = lines->IndexOfName(ident);
    if (j >= 0)
        lines->Put(j, line);
    else
        lines->Add(line);
}

void TUktMemIniFile::ReadSection(const WideString& section, TUktStrings* strings)
{
    TListUpdate update(strings);
    strings->Clear();
    const int i = FSections->IndexOf(section);
    if (i < 0)
        return;
    TUktHashedStringList* lines = SectionAt(i);
    for (int j = 0; j < lines->GetCount(); ++j)
        strings->Add(lines->ExtractName(lines->Get(j)));
}

void TUktMemIniFile::ReadSections(TUktStrings* strings) { strings->Assign(FSections.get()); }

void TUktMemIniFile::ReadSectionValues(const WideString& section, TUktStrings* strings)
{
    TListUpdate update(strings);
    strings->Clear();
    const int i = FSections->IndexOf(section);
    if (i >= 0)
        strings->Assign(SectionAt(i));
}

void TUktMemIniFile::EraseSection(const WideString& section)
{
    const int i = FSections->IndexOf(section);
    if (i < 0)
        return;
    delete SectionAt(i);
    FSections->Delete(i);
}

void TUktMemIniFile::DeleteKey(const WideString& section, const WideString& ident)
{
    const int i = FSections->IndexOf(section);
    if (i < 0)
        return;
    TUktHashedStringList* lines = SectionAt(i);
    const int j = lines->IndexOfName(ident);
    if (j >= 0)
        lines->Delete(j);
}

void TUktMemIniFile::UpdateFile()
{
    TUktStringList list;
    GetStrings(&list);
    // The new content replaces the file in one step, so a failed write keeps the old file whole.
    TStringStream bytes;
    list.SaveToStream(&bytes);
    if (!UktPlatform::WriteFileAtomically(SystemPath(FFileName), bytes.DataString()))
        throw EFCreateError(u"Cannot create file " + WideExpandFileName(FFileName));
}
