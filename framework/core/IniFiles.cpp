// 8-bit INI files: sections of key=value lines. TIniFile answers from the file as it is on disk and writes
// every change at once; TMemIniFile keeps the file in memory until UpdateFile.
#include "framework/core/IniFiles.h"

#include "framework/core/FileState.h"

#include <cerrno>
#include <cmath>
#include <unordered_map>

namespace {

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

AnsiString TrimBlanks(const AnsiString& s)
{
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && IsBlank(s[first]))
        ++first;
    while (last > first && IsBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

bool HasLineBreak(const AnsiString& s)
{
    return s.find_first_of("\r\n") != AnsiString::npos;
}

AnsiString Dequoted(const AnsiString& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Temporarily replaces a list's content inside one update.
class TListUpdate {
public:
    explicit TListUpdate(TStrings* strings) : FStrings(strings)
    {
        FStrings->BeginUpdate();
        FStrings->Clear();
    }
    ~TListUpdate() { FStrings->EndUpdate(); }
    TListUpdate(const TListUpdate&) = delete;
    TListUpdate& operator=(const TListUpdate&) = delete;

private:
    TStrings* FStrings;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TIniDocument: the lines of a file, each classified, so that a change rewrites only its own line.

class TIniDocument {
public:
    enum TLineKind { lkBlank, lkComment, lkSection, lkKey, lkDamaged };

    struct TLine {
        AnsiString Text;
        TLineKind Kind = lkBlank;
        AnsiString Name;   // section name or key
        AnsiString Value;  // key value, blanks around it removed
        int Header = -1;   // the line index of the header the line belongs to, -1 for none
    };

    void Clear()
    {
        FLines.clear();
        FLineBreak = "\r\n";
        FIndexed = false;
    }

    void SetText(const AnsiString& text)
    {
        Clear();
        std::size_t p = 0;
        bool breakSeen = false;
        while (p < text.size()) {
            std::size_t start = p;
            while (p < text.size() && text[p] != '\r' && text[p] != '\n')
                ++p;
            AnsiString line = text.substr(start, p - start);
            std::size_t breakStart = p;
            if (p < text.size() && text[p] == '\r')
                ++p;
            if (p < text.size() && text[p] == '\n')
                ++p;
            if (!breakSeen && p > breakStart) {
                FLineBreak = text.substr(breakStart, p - breakStart);
                breakSeen = true;
            }
            AddLine(line);
        }
    }

    void SetLines(TStrings* list)
    {
        Clear();
        for (int i = 0; i < list->Count(); ++i)
            AddLine(list->Get(i));
    }

    AnsiString GetText() const
    {
        AnsiString text;
        for (const TLine& line : FLines) {
            text += line.Text;
            text += FLineBreak;
        }
        return text;
    }

    void GetLines(TStrings* list) const
    {
        list->BeginUpdate();
        try {
            for (const TLine& line : FLines)
                list->Add(line.Text);
        } catch (...) {
            list->EndUpdate();
            throw;
        }
        list->EndUpdate();
    }

    // The index of the first line holding the key, or -1. Names are taken without surrounding blanks
    // here and in the other lookups, as the file holds them.
    // The lookup goes through an index of every key's first line, made at the first lookup after a
    // change of the lines, so reading many keys costs one pass over the file.
    int FindKey(const AnsiString& sectionName, const AnsiString& keyName) const
    {
        Index();
        const auto found = FKeyIndex.find(IndexKey(TrimBlanks(sectionName), TrimBlanks(keyName)));
        return found == FKeyIndex.end() ? -1 : found->second;
    }

    const TLine& Line(int index) const { return FLines[static_cast<std::size_t>(index)]; }

    // The first line of every key of the section, in file order.
    std::vector<int> KeyLines(const AnsiString& sectionName) const
    {
        Index();
        const auto found = FSectionKeys.find(UpperCase(TrimBlanks(sectionName)));
        return found == FSectionKeys.end() ? std::vector<int>() : found->second;
    }

    std::vector<AnsiString> Sections() const
    {
        std::vector<AnsiString> result;
        for (const TLine& line : FLines) {
            if (line.Kind != lkSection)
                continue;
            bool seen = false;
            for (const AnsiString& name : result)
                seen = seen || SameText(name, line.Name);
            if (!seen)
                result.push_back(line.Name);
        }
        return result;
    }

    void SetValue(const AnsiString& sectionName, const AnsiString& keyName, const AnsiString& value)
    {
        AnsiString section = TrimBlanks(sectionName);
        AnsiString key = TrimBlanks(keyName);
        int index = FindKey(section, key);
        if (index >= 0) {
            // The key keeps the spelling it has in the file.
            TLine& line = FLines[static_cast<std::size_t>(index)];
            line.Text = line.Name + "=" + value;
            line.Value = value;
            return;
        }
        int header = FindHeader(section);
        if (header < 0) {
            if (!FLines.empty() && FLines.back().Kind != lkBlank)
                AddLine(AnsiString());
            AddLine("[" + section + "]");
            AddLine(key + "=" + value);
            return;
        }
        // After the last line of the first block of the section that is not blank.
        int last = header;
        for (std::size_t i = static_cast<std::size_t>(header) + 1; i < FLines.size() && FLines[i].Header == header; ++i)
            if (FLines[i].Kind != lkBlank)
                last = static_cast<int>(i);
        FLines.insert(FLines.begin() + last + 1, TLine{});
        Reclassify(last + 1, key + "=" + value);
        Renumber();
    }

    // Returns true when a line went.
    bool DeleteKey(const AnsiString& sectionName, const AnsiString& keyName)
    {
        AnsiString section = TrimBlanks(sectionName);
        AnsiString key = TrimBlanks(keyName);
        return RemoveLines([&](const TLine& line) {
            return line.Kind == lkKey && InSection(line, section) && SameText(line.Name, key);
        });
    }

    bool EraseSection(const AnsiString& sectionName)
    {
        AnsiString section = TrimBlanks(sectionName);
        return RemoveLines([&](const TLine& line) {
            const TLine* header = line.Kind == lkSection ? &line : (line.Header >= 0 ? &Line(line.Header) : nullptr);
            return header != nullptr && header->Kind == lkSection && SameText(header->Name, section);
        });
    }

private:
    // Every key's first line by section and key, and every section's first key lines in file order.
    void Index() const
    {
        if (FIndexed)
            return;
        FKeyIndex.clear();
        FSectionKeys.clear();
        for (std::size_t i = 0; i < FLines.size(); ++i) {
            const TLine& line = FLines[i];
            if (line.Kind != lkKey || line.Header < 0)
                continue;
            const TLine& header = FLines[static_cast<std::size_t>(line.Header)];
            if (header.Kind == lkSection &&
                FKeyIndex.emplace(IndexKey(header.Name, line.Name), static_cast<int>(i)).second)
                FSectionKeys[UpperCase(header.Name)].push_back(static_cast<int>(i));
        }
        FIndexed = true;
    }

    static AnsiString IndexKey(const AnsiString& section, const AnsiString& key)
    {
        return UpperCase(section) + '\n' + UpperCase(key);
    }

    bool InSection(const TLine& line, const AnsiString& section) const
    {
        if (line.Header < 0)
            return false;
        const TLine& header = FLines[static_cast<std::size_t>(line.Header)];
        return header.Kind == lkSection && SameText(header.Name, section);
    }

    int FindHeader(const AnsiString& section) const
    {
        for (std::size_t i = 0; i < FLines.size(); ++i)
            if (FLines[i].Kind == lkSection && SameText(FLines[i].Name, section))
                return static_cast<int>(i);
        return -1;
    }

    void AddLine(const AnsiString& text)
    {
        FIndexed = false;
        FLines.push_back(TLine{});
        int index = static_cast<int>(FLines.size()) - 1;
        Reclassify(index, text);
        FLines.back().Header = HeaderAfter(index > 0 ? FLines[static_cast<std::size_t>(index) - 1].Header : -1, index);
    }

    // The header in force at index, given the one in force at the line above: a header starts its
    // section, a damaged header ends the section before it (its keys belong to none).
    int HeaderAfter(int previous, int index) const
    {
        const TLine& line = FLines[static_cast<std::size_t>(index)];
        if (line.Kind == lkSection)
            return index;
        if (line.Kind == lkDamaged && IsHeaderLike(line.Text))
            return -1;
        return previous;
    }

    static bool IsHeaderLike(const AnsiString& text)
    {
        AnsiString trimmed = TrimBlanks(text);
        return !trimmed.empty() && trimmed[0] == '[';
    }

    void Reclassify(int index, const AnsiString& text)
    {
        FIndexed = false;
        TLine& line = FLines[static_cast<std::size_t>(index)];
        line.Text = text;
        line.Name.clear();
        line.Value.clear();
        AnsiString trimmed = TrimBlanks(text);
        if (trimmed.empty()) {
            line.Kind = lkBlank;
        } else if (trimmed[0] == ';') {
            line.Kind = lkComment;
        } else if (trimmed[0] == '[') {
            AnsiString::size_type close = trimmed.find(']');
            AnsiString rest = close == AnsiString::npos ? AnsiString() : TrimBlanks(trimmed.substr(close + 1));
            AnsiString name = close == AnsiString::npos ? AnsiString() : TrimBlanks(trimmed.substr(1, close - 1));
            if (close != AnsiString::npos && !name.empty() && (rest.empty() || rest[0] == ';')) {
                line.Kind = lkSection;
                line.Name = name;
            } else {
                line.Kind = lkDamaged;
            }
        } else {
            AnsiString::size_type equals = trimmed.find('=');
            AnsiString key = equals == AnsiString::npos ? AnsiString() : TrimBlanks(trimmed.substr(0, equals));
            if (key.empty()) {
                line.Kind = lkDamaged;
            } else {
                line.Kind = lkKey;
                line.Name = key;
                line.Value = TrimBlanks(trimmed.substr(equals + 1));
            }
        }
    }

    void Renumber()
    {
        FIndexed = false;
        int header = -1;
        for (std::size_t i = 0; i < FLines.size(); ++i) {
            header = HeaderAfter(header, static_cast<int>(i));
            FLines[i].Header = header;
        }
    }

    template <typename Predicate>
    bool RemoveLines(Predicate doomed)
    {
        std::vector<TLine> kept;
        kept.reserve(FLines.size());
        for (const TLine& line : FLines)
            if (!doomed(line))
                kept.push_back(line);
        if (kept.size() == FLines.size())
            return false;
        FLines.swap(kept);
        Renumber();
        return true;
    }

    std::vector<TLine> FLines;
    AnsiString FLineBreak = "\r\n";
    mutable std::unordered_map<AnsiString, int> FKeyIndex;
    mutable std::unordered_map<AnsiString, std::vector<int>> FSectionKeys;
    mutable bool FIndexed = false;
};

// ---------------------------------------------------------------------------------------------
// TCustomIniFile

bool TCustomIniFile::SectionExists(const AnsiString& section)
{
    TStringList keys;
    ReadSection(section, &keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const AnsiString& section, const AnsiString& ident)
{
    TStringList keys;
    ReadSection(section, &keys);
    return keys.IndexOf(ident) >= 0;
}

int TCustomIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int defaultValue)
{
    AnsiString text = ReadString(section, ident, AnsiString());
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    return StrToIntDef(text, defaultValue);
}

void TCustomIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool defaultValue)
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

int TCustomIniFile::ReadBinaryStream(const AnsiString& section, const AnsiString& ident, TStream* value)
{
    AnsiString text = ReadString(section, ident, AnsiString());
    // A lone last digit means the value was cut: the bytes cannot be trusted; nor can they when a pair
    // is not two digits.
    if (text.size() % 2 != 0)
        return 0;
    std::vector<char> bytes(text.size() / 2);
    if (HexToBin(text.c_str(), bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
        return 0;
    if (!bytes.empty())
        value->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return static_cast<int>(bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const AnsiString& section, const AnsiString& ident, TStream* value)
{
    Int64 count = value->GetSize() - value->GetPosition();
    std::vector<char> bytes(static_cast<std::size_t>(std::max<Int64>(count, 0)));
    if (!bytes.empty())
        value->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    AnsiString text(bytes.size() * 2, '\0');
    BinToHex(bytes.data(), text.data(), static_cast<int>(bytes.size()));
    WriteString(section, ident, text);
}

namespace {

template <typename Convert>
double ReadConverted(TCustomIniFile& file, const AnsiString& section, const AnsiString& ident, double defaultValue,
                     Convert convert)
{
    AnsiString text = file.ReadString(section, ident, AnsiString());
    if (text.empty())
        return defaultValue;
    try {
        return convert(text);
    } catch (const EConvertError&) {
        return defaultValue;
    }
}

}  // namespace

TDateTime TCustomIniFile::ReadDate(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue)
{
    return ReadConverted(*this, section, ident, defaultValue, [](const AnsiString& s) { return StrToDate(s); });
}

TDateTime TCustomIniFile::ReadDateTime(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue)
{
    return ReadConverted(*this, section, ident, defaultValue, [](const AnsiString& s) { return StrToDateTime(s); });
}

double TCustomIniFile::ReadFloat(const AnsiString& section, const AnsiString& ident, double defaultValue)
{
    // A file may hold "NAN" or "INF"; no caller can use them as a number.
    const double value =
        ReadConverted(*this, section, ident, defaultValue, [](const AnsiString& s) { return StrToFloat(s); });
    return std::isfinite(value) ? value : defaultValue;
}

TDateTime TCustomIniFile::ReadTime(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue)
{
    return ReadConverted(*this, section, ident, defaultValue, [](const AnsiString& s) { return StrToTime(s); });
}

void TCustomIniFile::WriteDate(const AnsiString& section, const AnsiString& ident, TDateTime value)
{
    WriteString(section, ident, DateToStr(value));
}

void TCustomIniFile::WriteDateTime(const AnsiString& section, const AnsiString& ident, TDateTime value)
{
    WriteString(section, ident, DateTimeToStr(value));
}

void TCustomIniFile::WriteFloat(const AnsiString& section, const AnsiString& ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

void TCustomIniFile::WriteTime(const AnsiString& section, const AnsiString& ident, TDateTime value)
{
    WriteString(section, ident, TimeToStr(value));
}

namespace {

// A section or key that the file could not hold as written would change other entries when read
// back. Blanks around names do not count (they are dropped on reading too).
bool IsStorable(const AnsiString& section, const AnsiString& ident, const AnsiString& value)
{
    AnsiString trimmedSection = TrimBlanks(section);
    AnsiString trimmedIdent = TrimBlanks(ident);
    return !trimmedSection.empty() && trimmedSection.find(']') == AnsiString::npos && !HasLineBreak(section) &&
           !trimmedIdent.empty() && trimmedIdent.find('=') == AnsiString::npos && trimmedIdent[0] != ';' &&
           trimmedIdent[0] != '[' && !HasLineBreak(ident) && !HasLineBreak(value);
}

void ReadKeys(const TIniDocument& document, const AnsiString& section, TStrings* strings)
{
    TListUpdate update(strings);
    for (int index : document.KeyLines(section))
        strings->Add(document.Line(index).Name);
}

void ReadSectionNames(const TIniDocument& document, TStrings* strings)
{
    TListUpdate update(strings);
    for (const AnsiString& name : document.Sections())
        strings->Add(name);
}

void ReadValues(const TIniDocument& document, const AnsiString& section, TStrings* strings)
{
    TListUpdate update(strings);
    for (int index : document.KeyLines(section)) {
        const TIniDocument::TLine& line = document.Line(index);
        strings->Add(line.Name + "=" + Dequoted(line.Value));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TIniFile

namespace {

// For a change: a file that exists but cannot be read must not be replaced by the change alone.
void ThrowUnlessMissing(int error, const AnsiString& fileName)
{
    if (error != 0 && error != ENOENT)
        throw EIniFileException("Unable to write to " + fileName);
}

}  // namespace

// The file as last read or written through this object, with the state it had then. It answers for the
// file while the file's state is the same and was taken long enough after the file's last change that a
// change within the same tick of the file system's clock cannot hide behind equal times; otherwise the
// file is read again (and parsed again only when its bytes differ).
struct TIniFile::TCache {
    TIniDocument Document;
    AnsiString Text;
    TFileState State;
    int Error = ENOENT;
    bool Valid = false;
};

TIniFile::TIniFile(const AnsiString& fileName) : TCustomIniFile(fileName), FCache(std::make_unique<TCache>())
{
}

TIniFile::~TIniFile()
{
    if (FUpdateCount > 0)
        CancelUpdate();
}

void TIniFile::BeginUpdate()
{
    if (FUpdateCount++ > 0)
        return;
    FUpdateChanged = false;
    FUpdateLock = std::make_unique<TFileUpdateLock>(FFileName);
    if (FUpdateLock->Error() != 0) {
        FUpdateLock.reset();
        FUpdateCount = 0;
        throw EIniFileException("Unable to write to " + FFileName);
    }
}

void TIniFile::EndUpdate()
{
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    struct TRelease {
        TIniFile& File;
        ~TRelease() { File.FUpdateLock.reset(); }
    } release{*this};
    if (FUpdateChanged) {
        FUpdateChanged = false;
        Save();
    }
}

void TIniFile::CancelUpdate()
{
    if (FUpdateCount == 0)
        return;
    FUpdateCount = 0;
    FUpdateLock.reset();
    if (FUpdateChanged) {
        // The cached document holds changes the file never got: read it again next time.
        FUpdateChanged = false;
        TCache& cache = *FCache;
        cache.Valid = false;
        cache.Document = TIniDocument();
        cache.Text.clear();
    }
}

void TIniFile::Changed()
{
    if (FUpdateCount > 0)
        FUpdateChanged = true;
    else
        Save();
}

TIniDocument& TIniFile::Current()
{
    TCache& cache = *FCache;
    if (cache.Valid && cache.State.Settled()) {
        TFileState now;
        const bool exists = GetFileState(FFileName, now);
        if (exists ? now.SameContent(cache.State) : cache.Error == ENOENT)
            return cache.Document;
    }
    AnsiString text;
    TFileState state;
    const int error = ReadFileBytes(FFileName, text, state);
    if (error != 0)
        text.clear();
    if (!cache.Valid || text != cache.Text || error != cache.Error) {
        cache.Document = TIniDocument();
        if (error == 0)
            cache.Document.SetText(text);
        cache.Text = std::move(text);
    }
    cache.Error = error;
    cache.State = state;
    cache.Valid = error == 0 || error == ENOENT;
    return cache.Document;
}

void TIniFile::Save()
{
    // The cached document holds the change; a failed write makes the next call read the file again.
    TCache& cache = *FCache;
    cache.Valid = false;
    AnsiString text = cache.Document.GetText();
    if (WriteFileAtomically(FFileName, text) != 0)
        throw EIniFileException("Unable to write to " + FFileName);
    // The file now holds what was written (the caller holds the folder's lock).
    cache.Text = std::move(text);
    cache.Error = 0;
    cache.Valid = GetFileState(FFileName, cache.State);
}

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& defaultValue)
{
    const TIniDocument& document = Current();
    int index = document.FindKey(section, ident);
    return index < 0 ? defaultValue : Dequoted(document.Line(index).Value);
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value)
{
    if (!IsStorable(section, ident, value))
        throw EIniFileException("Unable to write to " + FFileName);
    // Another process changing another key between our read and our write would lose its change.
    TFileUpdateLock lock(FFileName);
    if (lock.Error() != 0)
        throw EIniFileException("Unable to write to " + FFileName);
    TIniDocument& document = Current();
    ThrowUnlessMissing(FCache->Error, FFileName);
    document.SetValue(section, ident, value);
    Changed();
}

void TIniFile::ReadSection(const AnsiString& section, TStrings* strings)
{
    ReadKeys(Current(), section, strings);
}

void TIniFile::ReadSections(TStrings* strings)
{
    ReadSectionNames(Current(), strings);
}

void TIniFile::ReadSectionValues(const AnsiString& section, TStrings* strings)
{
    ReadValues(Current(), section, strings);
}

void TIniFile::EraseSection(const AnsiString& section)
{
    // Another process changing another key between our read and our write would lose its change.
    TFileUpdateLock lock(FFileName);
    if (lock.Error() != 0)
        throw EIniFileException("Unable to write to " + FFileName);
    TIniDocument& document = Current();
    ThrowUnlessMissing(FCache->Error, FFileName);
    if (document.EraseSection(section))
        Changed();
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident)
{
    // Another process changing another key between our read and our write would lose its change.
    TFileUpdateLock lock(FFileName);
    if (lock.Error() != 0)
        throw EIniFileException("Unable to write to " + FFileName);
    TIniDocument& document = Current();
    ThrowUnlessMissing(FCache->Error, FFileName);
    if (document.DeleteKey(section, ident))
        Changed();
}

void TIniFile::UpdateFile()
{
}

// ---------------------------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const AnsiString& fileName)
    : TCustomIniFile(fileName), FDocument(std::make_unique<TIniDocument>())
{
    LoadValues();
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::LoadValues()
{
    FDocument->Clear();
    if (FFileName.empty() || !FileExists(FFileName))
        return;
    TStringStream data;
    {
        TFileStream stream(FFileName, fmOpenRead | fmShareDenyWrite);
        data.CopyFrom(&stream, 0);
    }
    FDocument->SetText(data.DataString());
}

AnsiString TMemIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& defaultValue)
{
    int index = FDocument->FindKey(section, ident);
    return index < 0 ? defaultValue : Dequoted(FDocument->Line(index).Value);
}

void TMemIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value)
{
    if (!IsStorable(section, ident, value))
        throw EIniFileException("Unable to write to " + FFileName);
    FDocument->SetValue(section, ident, value);
}

void TMemIniFile::ReadSection(const AnsiString& section, TStrings* strings)
{
    ReadKeys(*FDocument, section, strings);
}

void TMemIniFile::ReadSections(TStrings* strings)
{
    ReadSectionNames(*FDocument, strings);
}

void TMemIniFile::ReadSectionValues(const AnsiString& section, TStrings* strings)
{
    ReadValues(*FDocument, section, strings);
}

void TMemIniFile::EraseSection(const AnsiString& section)
{
    FDocument->EraseSection(section);
}

void TMemIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident)
{
    FDocument->DeleteKey(section, ident);
}

void TMemIniFile::UpdateFile()
{
    int error = WriteFileAtomically(FFileName, FDocument->GetText());
    if (error != 0)
        throw EFCreateError("Cannot create file \"" + ExpandFileName(FFileName) + "\". " + SysErrorMessage(error));
}

void TMemIniFile::Clear()
{
    FDocument->Clear();
}

void TMemIniFile::GetStrings(TStrings* list)
{
    FDocument->GetLines(list);
}

void TMemIniFile::SetStrings(TStrings* list)
{
    FDocument->SetLines(list);
}

void TMemIniFile::Rename(const AnsiString& fileName, bool reload)
{
    FFileName = fileName;
    if (reload)
        LoadValues();
}
