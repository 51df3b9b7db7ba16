// The language files the program ships (language/files): every file holds every text of the language
// unit once and no other key, names a help file that ships beside it, and reads back whole through the
// program's own reader: blanks at the ends of a text, Cyrillic letters, placeholders, mnemonics and the
// written-out "\r\n" of the built-in texts.

#include "language/Ulanguage.h"

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path ShippedFolder = fs::path(VD_SOURCE_DIR) / "language" / "files";

std::vector<fs::path> ShippedLanguageFiles()
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(ShippedFolder))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// A file as its lines say: the keys of each section in the order they stand, names exactly as written.
struct TLanguageFile {
    bool Utf8Mark = false;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> Sections;
};

TLanguageFile Parse(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TLanguageFile file;
    file.Utf8Mark = content.rfind("\xEF\xBB\xBF", 0) == 0;
    if (file.Utf8Mark)
        content.erase(0, 3);
    std::string section;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        std::string line = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? content.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string text = Trimmed(line);
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[') {
            section = text.substr(1, text.find(']') - 1);
            file.Sections[section];
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            file.Sections[section].push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
    return file;
}

int Count(const WideString& text, const WideString& what)
{
    int count = 0;
    for (std::size_t at = text.find(what); at != WideString::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

} // namespace

TEST(LanguageFiles, EveryFileHoldsEveryTextOnceAndNoOtherKey)
{
    const std::vector<fs::path> files = ShippedLanguageFiles();
    ASSERT_EQ(files.size(), 3u) << "Serbian in both scripts and English";
    std::vector<std::string> keys;
    for (int i = 0; i < LanguageTextCount; ++i)
        keys.push_back(WideToUtf8(LanguageTexts[i].Key));
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const TLanguageFile file = Parse(path);
        EXPECT_TRUE(file.Utf8Mark) << "the reader takes a file without the mark in the system's code page";
        ASSERT_EQ(file.Sections.count("Description"), 1u);
        std::map<std::string, std::string> description;
        for (const auto& [name, value] : file.Sections.at("Description"))
            description[name] = value;
        for (const char* name : {"NameLang", "NameUniq", "FileHelp", "CodePage"})
            EXPECT_EQ(description.count(name), 1u) << name;
        // The help file lies in the folder "Language" beside the file.
        const std::string help = description["FileHelp"];
        ASSERT_EQ(help.rfind("Language/", 0), 0u) << help;
        EXPECT_TRUE(fs::is_regular_file(ShippedFolder / help.substr(9))) << help;

        ASSERT_EQ(file.Sections.count("Strings"), 1u);
        // Every key once, the one key with its trailing blank included, and no other key.
        std::map<std::string, int> written;
        for (const auto& [name, value] : file.Sections.at("Strings"))
            ++written[name];
        for (const std::string& key : keys) {
            EXPECT_EQ(written[key], 1) << "key \"" << key << "\"";
            written.erase(key);
        }
        for (const auto& [name, count] : written)
            ADD_FAILURE() << "unknown key \"" << name << "\"";
    }
}

TEST(LanguageFiles, TheProgramReadsEveryTextOfEveryFileWhole)
{
    TScratchFolder folder("vd-language-files-");
    fs::create_directories(folder.Path() / "Language");
    for (const fs::directory_entry& entry : fs::directory_iterator(ShippedFolder))
        fs::copy_file(entry.path(), folder.Path() / "Language" / entry.path().filename());
    const AnsiString previousDir = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(folder.Path().string()));
    Jezici = TLangTable();
    ASSERT_TRUE(ReadAvailableLanguages());
    ASSERT_EQ(Jezici.Count, 3);

    std::vector<WideString> defaults;
    for (int i = 0; i < LanguageTextCount; ++i)
        defaults.push_back(LanguageTexts[i].Default);
    std::map<AnsiString, std::vector<WideString>> read;
    for (int index = 1; index <= Jezici.Count; ++index) {
        const TLangItem& item = Jezici.Items[index];
        SCOPED_TRACE(item.FileName);
        EXPECT_TRUE(FileExists(item.FileHelp)) << item.FileHelp;
        SetActiveLanguage(static_cast<TIndexLang>(index));
        std::vector<WideString>& texts = read[item.NameUniq];
        for (int i = 0; i < LanguageTextCount; ++i) {
            const TLanguageText& text = LanguageTexts[i];
            SCOPED_TRACE(WideToUtf8(text.Key));
            texts.push_back(*text.Variable);
            const WideString& builtIn = defaults[static_cast<std::size_t>(i)];
            // A text the file lacked would read as its key.
            if (builtIn != text.Key) {
                EXPECT_NE(*text.Variable, WideString(text.Key));
            }
            // What the program fills in and what it looks for stays as built in.
            for (const WideString& mark : {WideString(u"%s"), WideString(u"%d"), WideString(u"&"), WideString(u"\\r\\n"),
                                          WideString(u"\\n")})
                EXPECT_EQ(Count(*text.Variable, mark), Count(builtIn, mark)) << WideToUtf8(*text.Variable);
            EXPECT_EQ(text.Variable->empty(), builtIn.empty());
        }
    }
    SetActiveLanguage(0);
    SetCurrentDir(previousDir);
    Jezici = TLangTable();

    ASSERT_EQ(read.size(), 3u);
    // The Latin file holds the built-in texts, but for the panels' start and stop questions: built in
    // in English, the file words them in Serbian, as the buttons of their box are.
    std::vector<WideString> latin = read["sr-Latn"];
    ASSERT_EQ(latin.size(), defaults.size());
    for (int i = 0; i < LanguageTextCount; ++i)
        if (WideString(LanguageTexts[i].Name) == u"StrStartProces" || WideString(LanguageTexts[i].Name) == u"StrStopProces")
            latin[static_cast<std::size_t>(i)] = defaults[static_cast<std::size_t>(i)];
    EXPECT_EQ(latin, defaults) << "the Latin file holds the built-in texts";
    const std::vector<WideString>& cyrillic = read["sr-Cyrl"];
    const std::vector<WideString>& english = read["en"];
    ASSERT_EQ(cyrillic.size(), defaults.size());
    ASSERT_EQ(english.size(), defaults.size());
    auto at = [&](const std::vector<WideString>& texts, const WideString& variable) {
        for (int i = 0; i < LanguageTextCount; ++i)
            if (LanguageTexts[i].Name == variable)
                return texts[static_cast<std::size_t>(i)];
        return WideString(u"?");
    };
    EXPECT_EQ(at(cyrillic, u"StrMenuJezik"), u"Језик");
    EXPECT_EQ(at(cyrillic, u"StrPIme"), u"Корисничко име:");
    EXPECT_EQ(at(cyrillic, u"StrMenuHAbout"), u"Информације о програму и произвођачу");
    EXPECT_EQ(at(cyrillic, u"StrStampano"), u"Штампано: ") << "the blank at the end is kept";
    EXPECT_EQ(at(cyrillic, u"StrMasterCaption").substr(0, 12), u"Vapordeck - ");
    EXPECT_EQ(at(cyrillic, u"StrSelectedChamber"), at(defaults, u"StrSelectedChamber")) << "device texts stay as built in";
    EXPECT_EQ(at(english, u"StrMenuJezik"), u"Language");
    EXPECT_EQ(at(english, u"StrVersion"), u"Version ");
    EXPECT_EQ(at(english, u"StrUnknownDevice"), u"Unknown device with ID %s");
    // Every Serbian text the windows show is translated: no English text keeps a Serbian word of them.
    for (int i = 0; i < LanguageTextCount; ++i) {
        if (defaults[static_cast<std::size_t>(i)] == LanguageTexts[i].Key)
            continue;
        const WideString& text = english[static_cast<std::size_t>(i)];
        for (const WideString& serbian : {WideString(u"Podesavanje"), WideString(u"zvestaj"), WideString(u"Otkazi"),
                                         WideString(u"Zatvori"), WideString(u"omor"), WideString(u"Obrisi")})
            EXPECT_EQ(text.find(serbian), WideString::npos) << WideToUtf8(text);
    }
}
