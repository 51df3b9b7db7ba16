// The language texts of the application and the table of language files.
// Language files are wide INI files; a text the active file lacks shows its key, so a missing
// translation is visible on screen rather than silently replaced.

#include "language/Ulanguage.h"

#include "controls/unicode/Uktdialogs.h"
#include "controls/unicode/Uktinifiles.h"
#include "controls/unicode/Uktsystem.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/system/SyncObjs.h"
#include "framework/system/UktPlatform.h"

#include <algorithm>
#include <vector>

#define VD_LANGUAGE_TEXT(name, key, text) WideString name;
#include "language/UlanguageTexts.inc"
#undef VD_LANGUAGE_TEXT

const TLanguageText LanguageTexts[] = {
#define VD_LANGUAGE_TEXT(name, key, text) {&name, u## #name, key, text},
#include "language/UlanguageTexts.inc"
#undef VD_LANGUAGE_TEXT
};
const int LanguageTextCount = static_cast<int>(sizeof(LanguageTexts) / sizeof(LanguageTexts[0]));

TLangTable Jezici;

namespace {

const AnsiString LanguageFolder = "Language";
const WideString DescriptionSection = u"Description";
const WideString StringsSection = u"Strings";
constexpr int DefaultCodePage = 238;
const WideString DefaultHelpFile = u"default.htm";

// Guards the text variables against the one reader on another thread: the user-interface thread
// writes them under the write lock and reads them freely, other threads copy under the read lock.
TMultiReadExclusiveWriteSynchronizer& TextLock()
{
    static TMultiReadExclusiveWriteSynchronizer lock;
    return lock;
}

void SetBuiltInItem(TLangItem& item)
{
    item.FileName = "default";
    item.FileHelp = "default.htm";
    item.NameLang = "default";
    item.NameUniq = "Srpski";
    item.CodePage = DefaultCodePage;
}

// File names on this system are UTF-8 whatever the process code page.
WideString LanguageFilePath(const AnsiString& fileName)
{
    return Utf8ToWide(LanguageFolder + PathDelim + fileName);
}

// File-system order differs between systems and copies of a folder; the table must not, since the
// language menu and the ten-file limit depend on it. Case-blind first, so "english.txt" and
// "Serbian.txt" sort as a reader expects; byte order breaks ties.
bool FileNameBefore(const AnsiString& a, const AnsiString& b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [&](char x, char y) { return lower(x) < lower(y); });
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                      [&](char x, char y) { return lower(x) < lower(y); });
    if (less != greater)
        return less;
    return a < b;
}

std::vector<AnsiString> LanguageFileNames()
{
    std::vector<AnsiString> names;
    TSearchRec entry;
    // Hidden and read-only files count. Folders and devices are left out: neither is a language,
    // and opening a pipe that happened to match would stall the start-up.
    const int attributes = faAnyFile & ~(faDirectory | faSysFile | faVolumeID);
    if (FindFirst(LanguageFolder + PathDelim + "*.txt", attributes, entry) == 0) {
        do
            names.push_back(entry.Name);
        while (FindNext(entry) == 0);
    }
    FindClose(entry);
    std::sort(names.begin(), names.end(), FileNameBefore);
    return names;
}

// A language file holds some 400 texts of at most 2,047 characters: even all of them that long, in
// UTF-16, come to under 2 MB. A larger file, or anything but a plain file (a pipe would never end), is
// no language and is not read: the reader takes a file whole, so a stray or hostile file in the
// folder would otherwise cost the start-up and every language switch time and memory without bound.
constexpr Int64 MaxLanguageFileBytes = 4 * 1024 * 1024;

bool LanguageFileFits(const AnsiString& fileName)
{
    const AnsiString path = LanguageFolder + PathDelim + fileName;
    const int attributes = FileGetAttr(path);
    UktPlatform::TFileInfo info;
    return attributes != -1 && (attributes & (faSysFile | faDirectory)) == 0 && UktPlatform::GetFileInfo(path, info) &&
           info.Size <= MaxLanguageFileBytes;
}

// An 8-bit language file is written in the code page of the character set its CodePage names; a
// file that names none (or one without a code page) is read in the process code page.
void UseDeclaredCodePage(TUktIniFile& ini)
{
    if (!ini.ValueExists(DescriptionSection, u"CodePage"))
        return;
    const int charSet = ini.ReadInteger(DescriptionSection, u"CodePage", DefaultCodePage);
    try {
        ini.SetCodePage(CharSetToCodePage(static_cast<Cardinal>(charSet)));
    } catch (const Exception&) {
    }
}

// Reads the section [Description] of a language file into item; false when the file is no language
// (the section is missing or empty, the file cannot be read or is too large).
bool ReadDescription(const AnsiString& fileName, TLangItem& item)
{
    if (!LanguageFileFits(fileName))
        return false;
    try {
        TUktIniFile ini(LanguageFilePath(fileName));
        if (!ini.SectionExists(DescriptionSection))
            return false;
        UseDeclaredCodePage(ini);
        item.FileName = fileName;
        item.NameLang = WideToAnsi(ini.ReadString(DescriptionSection, u"NameLang", WideString()));
        item.NameUniq = WideToAnsi(ini.ReadString(DescriptionSection, u"NameUniq", WideString()));
        item.FileHelp = WideToAnsi(ini.ReadString(DescriptionSection, u"FileHelp", DefaultHelpFile));
        item.CodePage = ini.ReadInteger(DescriptionSection, u"CodePage", DefaultCodePage);
        return true;
    } catch (const Exception&) {
        // An unreadable file counts as one without sections, as the profile calls treat it.
        return false;
    }
}

// The INI reader trims key names, so a key that ends in a blank is found under its trimmed name;
// this is how a file gives the one such key, "StrInDigitalFilter ", its text.
WideString LookupName(const WideString& key)
{
    size_t end = key.size();
    while (end > 0 && key[end - 1] <= u' ')
        --end;
    size_t begin = 0;
    while (begin < end && key[begin] <= u' ')
        ++begin;
    return key.substr(begin, end - begin);
}

// A value comes from one line of the file and so never holds a line break: this default tells a
// key the file lacks. Keys are looked up one by one because the reader's key list (and its key
// check, which stands on the list) stops at its 16,384-character work buffer, so a long file would
// show key names for every text past that point.
const WideString AbsentValue = u"\n";

// The texts of a language file, in table order; false when the file has no section [Strings] (or
// cannot be read, or has grown too large), in which case no text may change.
bool ReadFileTexts(const AnsiString& fileName, std::vector<WideString>& texts)
{
    if (!LanguageFileFits(fileName))
        return false;
    try {
        TUktIniFile ini(LanguageFilePath(fileName));
        UseDeclaredCodePage(ini);
        std::vector<WideString> read;
        read.reserve(static_cast<size_t>(LanguageTextCount));
        bool anyFound = false;
        for (const TLanguageText& text : LanguageTexts) {
            // Key names compare without regard to case, as the reader's own lookups do.
            WideString value = ini.ReadString(StringsSection, LookupName(text.Key), AbsentValue);
            if (value == AbsentValue)
                value = text.Key;
            else
                anyFound = true;
            read.push_back(std::move(value));
        }
        if (!anyFound && !ini.SectionExists(StringsSection))
            return false;
        texts = std::move(read);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void AssignTexts(const std::vector<WideString>& texts)
{
    TMultiReadExclusiveWriteSynchronizer& lock = TextLock();
    lock.BeginWrite();
    for (int i = 0; i < LanguageTextCount; ++i)
        *LanguageTexts[i].Variable = texts[static_cast<size_t>(i)];
    lock.EndWrite();
    // The message boxes' buttons speak the language too. A file older than these texts shows its key
    // for them: the buttons then keep their built-in captions rather than show key names.
    const struct {
        TMsgDlgBtn Button;
        const WideString* Text;
        const char16_t* Key;
    } buttons[] = {{mbYes, &StrDlgDa, u"StrDlgDa"}, {mbNo, &StrDlgNe, u"StrDlgNe"}, {mbOK, &StrDlgOK, u"StrDlgOK"},
                   {mbCancel, &StrDlgOtkazi, u"StrDlgOtkazi"}};
    for (const auto& each : buttons)
        SetButtonCaption(each.Button, *each.Text == each.Key ? WideString() : *each.Text);
    // And so do their captions, under the same rule.
    const struct {
        TMsgDlgType Type;
        const WideString* Text;
        const char16_t* Key;
    } captions[] = {{mtWarning, &StrDlgUpozorenje, u"StrDlgUpozorenje"},
                    {mtError, &StrDlgGreska, u"StrDlgGreska"},
                    {mtInformation, &StrDlgInformacija, u"StrDlgInformacija"},
                    {mtConfirmation, &StrDlgPotvrda, u"StrDlgPotvrda"}};
    for (const auto& each : captions)
        SetMessageCaption(each.Type, *each.Text == each.Key ? WideString() : *each.Text);
}

} // namespace

bool ReadAvailableLanguages(TObject* /*caller*/)
{
    Jezici.Count = 0;
    SetBuiltInItem(Jezici.Items[0]);
    for (const AnsiString& fileName : LanguageFileNames()) {
        // Further files are left out rather than overrun the table.
        if (Jezici.Count == MaxLanguageFiles)
            break;
        TLangItem item;
        if (ReadDescription(fileName, item)) {
            ++Jezici.Count;
            Jezici.Items[Jezici.Count] = item;
        }
    }
    if (Jezici.Count > 0)
        return true;
    Jezici.Active = 0;
    return false;
}

bool CheckRequestLanguage(const AnsiString& name)
{
    for (int i = 1; i <= MaxLanguageFiles; ++i)
        if (Jezici.Items[i].NameLang == name) {
            Jezici.Active = static_cast<Byte>(i);
            return true;
        }
    Jezici.Active = 0;
    return false;
}

void SetActiveLanguage(TIndexLang index)
{
    std::vector<WideString> texts;
    if (index == 0 || index > Jezici.Count || index > MaxLanguageFiles) {
        Jezici.Active = 0;
        texts.reserve(static_cast<size_t>(LanguageTextCount));
        for (const TLanguageText& text : LanguageTexts)
            texts.push_back(text.Default);
        AssignTexts(texts);
        return;
    }
    Jezici.Active = index;
    if (ReadFileTexts(Jezici.Items[index].FileName, texts))
        AssignTexts(texts);
}

WideString SharedLanguageText(const WideString& text)
{
    TMultiReadExclusiveWriteSynchronizer& lock = TextLock();
    lock.BeginRead();
    WideString copy = text;
    lock.EndRead();
    return copy;
}
