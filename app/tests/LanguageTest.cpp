// The language unit: the table of language files, choosing a language by name, filling the texts
// from a file or from the built-in defaults, and a worker thread's copy of a text during a switch.

#include "language/Ulanguage.h"

#include "controls/unicode/Uktdialogs.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh temporary folder as the current directory and restores the previous one.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPreviousDir = GetCurrentDir();
        std::random_device random;
        FFolder = fs::temp_directory_path() / ("vd-language-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(FFolder);
        ASSERT_TRUE(SetCurrentDir(FFolder.string()));
        // The table as the program starts with it: items beyond Count keep what they held.
        Jezici = TLangTable();
        SetActiveLanguage(0);
    }

    void TearDown() override
    {
        SetCurrentDir(FPreviousDir);
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
        Jezici = TLangTable();
        SetActiveLanguage(0);
    }

    // Writes Language/<name> as UTF-8 without a signature.
    static void WriteFile(const std::string& name, const std::string& content)
    {
        fs::create_directories("Language");
        std::ofstream out(fs::path("Language") / name, std::ios::binary);
        out << content;
    }

    // Writes Language/<name> as UTF-16LE with its byte-order mark.
    static void WriteUtf16File(const std::string& name, const WideString& content)
    {
        fs::create_directories("Language");
        std::ofstream out(fs::path("Language") / name, std::ios::binary);
        out.put(static_cast<char>(0xFF));
        out.put(static_cast<char>(0xFE));
        for (char16_t c : content) {
            out.put(static_cast<char>(c & 0xFF));
            out.put(static_cast<char>(c >> 8));
        }
    }

    // A [Strings] section giving every text prefix + its key, except the keys in left out.
    static std::string StringsSection(const std::string& prefix, const std::set<std::string>& leftOut = {})
    {
        std::string section = "[Strings]\r\n";
        for (int i = 0; i < LanguageTextCount; ++i) {
            const std::string key = WideToUtf8(LanguageTexts[i].Key);
            if (leftOut.count(key) == 0)
                section += key + "=" + prefix + key + "\r\n";
        }
        return section;
    }

    static std::string Description(const std::string& nameLang)
    {
        return "[Description]\r\nNameLang=" + nameLang + "\r\n";
    }

    static void ExpectBuiltInTexts()
    {
        for (int i = 0; i < LanguageTextCount; ++i)
            EXPECT_EQ(*LanguageTexts[i].Variable, WideString(LanguageTexts[i].Default)) << WideToUtf8(LanguageTexts[i].Key);
    }

    // Every text reads prefix + its key, the key with its blank trimmed where it has one.
    static void ExpectFileTexts(const std::string& prefix)
    {
        for (int i = 0; i < LanguageTextCount; ++i) {
            std::string key = WideToUtf8(LanguageTexts[i].Key);
            EXPECT_EQ(WideToUtf8(*LanguageTexts[i].Variable), prefix + key.substr(0, key.find_last_not_of(' ') + 1)) << key;
        }
    }

    AnsiString FPreviousDir;
    fs::path FFolder;
};

TEST(LanguageTexts, TableHoldsEveryTextOnceWithItsKey)
{
    std::set<WideString> keys;
    std::set<const WideString*> variables;
    for (int i = 0; i < LanguageTextCount; ++i) {
        const TLanguageText& text = LanguageTexts[i];
        SCOPED_TRACE(WideToUtf8(text.Name));
        // Keys are looked up without regard to case, so two that differ only in case would share a text.
        EXPECT_TRUE(keys.insert(WideUpperCase(text.Key)).second);
        EXPECT_TRUE(variables.insert(text.Variable).second);
        if (WideString(text.Name) == u"StrInDigitalFilter")
            EXPECT_EQ(WideString(text.Key), u"StrInDigitalFilter ");
        else
            EXPECT_EQ(WideString(text.Key), WideString(text.Name));
        EXPECT_FALSE(WideString(text.Default).empty());
    }
    // The 415 texts of the language files, then the fifty-three the program added at the end.
    EXPECT_EQ(LanguageTextCount, 468);
}

TEST_F(LanguageTest, BuiltInDefaultsKeepBackslashesAsCharacters)
{
    SetActiveLanguage(0);
    EXPECT_EQ(StrInDigitalFilter, u"Input digital filter");
    EXPECT_EQ(StrSelectedChamber, u"Selected chamber\\nClick to start/stop auto cycling");
    EXPECT_EQ(StrMisplacedDevice, u"Misplaced device type with address: %s and ID %s.\\r\\nTry again?");
    EXPECT_EQ(StrDBUnaccesible, u"Unable to access database.\\r\\nOrginal system message: ");
    EXPECT_EQ(StrNoPristupCom, u"Aplikacija ne može da pristupi komunikacionom portu.");
    EXPECT_EQ(StrNemaSlobodneMemorije, u"Nema slobodne meorije!");
    EXPECT_EQ(StrThreadError, u"THREAD ERROR");
    EXPECT_EQ(StrStampano, u"Stampano: ");
}

TEST_F(LanguageTest, NoLanguageFolderOrNoLanguageFileLeavesTheBuiltInLanguage)
{
    Jezici.Active = 3;
    EXPECT_FALSE(ReadAvailableLanguages());
    EXPECT_EQ(Jezici.Count, 0);
    EXPECT_EQ(Jezici.Active, 0);
    const TLangItem& builtIn = Jezici.Items[0];
    EXPECT_EQ(builtIn.FileName, "default");
    EXPECT_EQ(builtIn.FileHelp, "default.htm");
    EXPECT_EQ(builtIn.NameLang, "default");
    EXPECT_EQ(builtIn.NameUniq, "Srpski");
    EXPECT_EQ(builtIn.CodePage, 238);

    // Files that are no language: no [Description], an empty one, another extension.
    WriteFile("strings.txt", StringsSection("x"));
    WriteFile("empty.txt", "[Description]\r\n; no keys\r\n" + StringsSection("x"));
    WriteFile("other.ini", Description("Other"));
    fs::create_directories("Language/folder.txt");
    Jezici.Active = 2;
    EXPECT_FALSE(ReadAvailableLanguages());
    EXPECT_EQ(Jezici.Count, 0);
    EXPECT_EQ(Jezici.Active, 0);
}

TEST_F(LanguageTest, OnlyFilesWithADescriptionAreListed)
{
    WriteFile("a.txt", Description("English"));
    WriteFile("b.txt", StringsSection("B:"));
    WriteFile("c.txt", "[Description]\r\nNameLang=Srpski latinica\r\nNameUniq=sr\r\nFileHelp=help\\sr.htm\r\nCodePage=0xEE\r\n");
    EXPECT_TRUE(ReadAvailableLanguages());
    ASSERT_EQ(Jezici.Count, 2);
    const TLangItem& first = Jezici.Items[1];
    EXPECT_EQ(first.FileName, "a.txt");
    EXPECT_EQ(first.NameLang, "English");
    EXPECT_EQ(first.NameUniq, "");
    EXPECT_EQ(first.FileHelp, "default.htm");
    EXPECT_EQ(first.CodePage, 238);
    const TLangItem& second = Jezici.Items[2];
    EXPECT_EQ(second.FileName, "c.txt");
    EXPECT_EQ(second.NameLang, "Srpski latinica");
    EXPECT_EQ(second.NameUniq, "sr");
    EXPECT_EQ(second.FileHelp, "help\\sr.htm");
    EXPECT_EQ(second.CodePage, 0xEE);

    // Hidden files count too.
    WriteFile(".hidden.txt", Description("Hidden"));
    EXPECT_TRUE(ReadAvailableLanguages());
    EXPECT_EQ(Jezici.Count, 3);
    EXPECT_EQ(Jezici.Items[1].FileName, ".hidden.txt");
}

TEST_F(LanguageTest, ALanguageIsChosenByItsExactName)
{
    WriteFile("a.txt", Description("English"));
    WriteFile("b.txt", Description("Deutsch"));
    ASSERT_TRUE(ReadAvailableLanguages());
    ASSERT_EQ(Jezici.Count, 2);

    struct Case {
        AnsiString name;
        bool found;
        int active;
    } cases[] = {
        {"English", true, 1},
        {"Deutsch", true, 2},
        {"english", false, 0},
        {"English ", false, 0},
        {"default", false, 0},  // the built-in item is never compared
        {"Francais", false, 0},
        {"", true, 3},  // the first empty name: an unused item, which then means the built-in texts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Jezici.Active = 1;
        EXPECT_EQ(CheckRequestLanguage(c.name), c.found);
        EXPECT_EQ(Jezici.Active, c.active);
    }

    SetActiveLanguage(3);
    EXPECT_EQ(Jezici.Active, 0);
    ExpectBuiltInTexts();
}

TEST_F(LanguageTest, ElevenFilesTakeTheFirstTenInNameOrder)
{
    // Created out of order, so the table cannot follow creation order by chance.
    const std::vector<std::string> order = {"k", "C", "a", "j", "e", "B", "d", "i", "g", "h", "f"};
    for (const std::string& name : order)
        WriteFile(name + ".txt", Description("Language " + name));
    EXPECT_TRUE(ReadAvailableLanguages());
    ASSERT_EQ(Jezici.Count, 10);
    const char* const expected[] = {"a", "B", "C", "d", "e", "f", "g", "h", "i", "j"};
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Jezici.Items[i].FileName, AnsiString(expected[i - 1]) + ".txt");
        EXPECT_EQ(Jezici.Items[i].NameLang, AnsiString("Language ") + expected[i - 1]);
    }
    EXPECT_FALSE(CheckRequestLanguage("Language k"));

    // A file without a description does not use up one of the ten places.
    fs::remove("Language/a.txt");
    WriteFile("a.txt", StringsSection("x"));
    EXPECT_TRUE(ReadAvailableLanguages());
    ASSERT_EQ(Jezici.Count, 10);
    EXPECT_EQ(Jezici.Items[10].FileName, "k.txt");
}

TEST_F(LanguageTest, AFileFillsEveryTextAndAMissingKeyShowsTheKey)
{
    WriteFile("sr.txt", Description("Srpski") + StringsSection("sr:", {"StrChamber"}));
    ASSERT_TRUE(ReadAvailableLanguages());
    SetActiveLanguage(1);
    EXPECT_EQ(Jezici.Active, 1);
    EXPECT_EQ(StrChamber, u"StrChamber");
    // The key with a trailing blank is found under its name as the file writes it.
    EXPECT_EQ(StrInDigitalFilter, u"sr:StrInDigitalFilter");
    for (int i = 0; i < LanguageTextCount; ++i) {
        if (LanguageTexts[i].Variable == &StrChamber)
            continue;
        const AnsiString key = WideToUtf8(LanguageTexts[i].Key);
        EXPECT_EQ(WideToUtf8(*LanguageTexts[i].Variable), "sr:" + key.substr(0, key.find_last_not_of(' ') + 1)) << key;
    }
}

TEST_F(LanguageTest, TextsPastTheReadersKeyListBufferAreReadToo)
{
    // 800 other keys of 24 characters come first: some 20,000 characters of names before the texts.
    std::string section = StringsSection("long:");
    std::string filler = "[Strings]\r\n";
    for (int i = 0; i < 800; ++i)
        filler += "UnusedKeyOfTheFile" + std::to_string(100000 + i) + "=x\r\n";
    section.replace(0, std::string("[Strings]\r\n").size(), filler);
    WriteFile("long.txt", Description("Long") + section);
    ASSERT_TRUE(ReadAvailableLanguages());
    SetActiveLanguage(1);
    EXPECT_EQ(Jezici.Active, 1);
    ExpectFileTexts("long:");
}

TEST_F(LanguageTest, AFileTooLargeForALanguageIsNeitherListedNorRead)
{
    // Every text of the table, then keys nobody asks for up past 4 MB: a stray log or a hostile file.
    std::string filler;
    while (filler.size() <= (4u << 20))
        filler += "UnusedKeyOfTheFile" + std::to_string(filler.size()) + "=some text nobody reads\r\n";
    WriteFile("huge.txt", Description("Huge") + StringsSection("huge:") + filler);
    WriteFile("sr.txt", Description("Srpski") + StringsSection("sr:"));
    ASSERT_TRUE(ReadAvailableLanguages());
    ASSERT_EQ(Jezici.Count, 1);
    EXPECT_EQ(Jezici.Items[1].NameLang, "Srpski");

    // A listed file that has grown that large since is not read: the texts stay as they were.
    SetActiveLanguage(1);
    ExpectFileTexts("sr:");
    fs::rename(fs::path("Language") / "huge.txt", fs::path("Language") / "sr.txt");
    SetActiveLanguage(1);
    ExpectFileTexts("sr:");
}

TEST_F(LanguageTest, ValuesAreTakenAsWritten)
{
    WriteFile("sr.txt", Description("Srpski") +
                            "[strings]\r\n"
                            "strchamber=Komora\\r\\nbroj\r\n"
                            "StrChamberState=Komora%s stanje\r\n"
                            "StrSetPoint=\r\n"
                            "StrOutState=first\r\n"
                            "StrOutState=second\r\n"
                            "StrInDigitalFilter =Digitalni filter\r\n");
    ASSERT_TRUE(ReadAvailableLanguages());
    SetActiveLanguage(1);
    EXPECT_EQ(StrChamber, u"Komora\\r\\nbroj");
    EXPECT_EQ(StrChamberState, u"Komora%s stanje");
    EXPECT_EQ(StrSetPoint, u"");
    EXPECT_EQ(StrOutState, u"first");
    EXPECT_EQ(StrInDigitalFilter, u"Digitalni filter");
    EXPECT_EQ(StrThreadError, u"StrThreadError");
    // Not in the file either: the key itself, its blank included.
    WriteFile("de.txt", Description("Deutsch") + "[Strings]\r\nStrSetPoint=Sollwert\r\n");
    ASSERT_TRUE(ReadAvailableLanguages());
    SetActiveLanguage(1);
    EXPECT_EQ(StrInDigitalFilter, u"StrInDigitalFilter ");
}

TEST_F(LanguageTest, AUtf16FileGivesItsTextsAndNames)
{
    WriteUtf16File("ru.txt", u"[Description]\r\nNameLang=Русский\r\nCodePage=204\r\n[Strings]\r\nStrChamber=Камера\r\n");
    ASSERT_TRUE(ReadAvailableLanguages());
    ASSERT_EQ(Jezici.Count, 1);
    EXPECT_EQ(Jezici.Items[1].NameLang, WideToAnsi(u"Русский"));
    EXPECT_EQ(Jezici.Items[1].CodePage, 204);
    ASSERT_TRUE(CheckRequestLanguage(WideToAnsi(u"Русский")));
    SetActiveLanguage(Jezici.Active);
    EXPECT_EQ(StrChamber, u"Камера");
    EXPECT_EQ(StrSetPoint, u"StrSetPoint");
}

TEST_F(LanguageTest, An8BitFileIsReadInTheCodePageOfItsCharacterSet)
{
    // Serbian Latin in code page 1250 (character set 238) and Russian in 1251 (character set 204).
    WriteFile("sr.txt", "[Description]\r\nNameLang=Srpski \x9A\xE8\r\nCodePage=238\r\n"
                        "[Strings]\r\nStrChamber=Komora \x9E\xE6\r\n");
    WriteFile("ru.txt", "[Description]\r\nNameLang=\xD0\xF3\xF1\r\nCodePage=204\r\n[Strings]\r\nStrChamber=\xCA\xE0\r\n");
    ASSERT_TRUE(ReadAvailableLanguages());
    ASSERT_EQ(Jezici.Count, 2);
    EXPECT_EQ(Jezici.Items[2].NameLang, WideToAnsi(u"Srpski \u0161\u010D"));
    SetActiveLanguage(2);
    EXPECT_EQ(StrChamber, u"Komora \u017E\u0107");
    EXPECT_EQ(Jezici.Items[1].NameLang, WideToAnsi(u"\u0420\u0443\u0441"));
    SetActiveLanguage(1);
    EXPECT_EQ(StrChamber, u"\u041A\u0430");
}

TEST_F(LanguageTest, IndexZeroOrPastTheCountGivesTheBuiltInTexts)
{
    WriteFile("en.txt", Description("English") + "[Strings]\r\nStrChamber=en:StrChamber\r\n");
    ASSERT_TRUE(ReadAvailableLanguages());
    for (int index : {0, 2, 10, 255}) {
        SCOPED_TRACE(index);
        SetActiveLanguage(1);
        ASSERT_EQ(StrChamber, u"en:StrChamber");
        SetActiveLanguage(static_cast<TIndexLang>(index));
        EXPECT_EQ(Jezici.Active, 0);
        ExpectBuiltInTexts();
    }
}

TEST_F(LanguageTest, SwitchingAtRunTimeChangesEveryText)
{
    WriteFile("a.txt", Description("A") + StringsSection("A:"));
    WriteFile("b.txt", Description("B") + StringsSection("B:"));
    ASSERT_TRUE(ReadAvailableLanguages());
    SetActiveLanguage(1);
    ExpectFileTexts("A:");
    SetActiveLanguage(2);
    ExpectFileTexts("B:");
    SetActiveLanguage(0);
    ExpectBuiltInTexts();
    SetActiveLanguage(2);
    ExpectFileTexts("B:");
}

TEST_F(LanguageTest, AFileWithoutStringsOrAGoneFileChangesNoText)
{
    WriteFile("a.txt", Description("A") + "[Strings]\r\nStrChamber=Komora\r\n");
    WriteFile("b.txt", Description("B") + "[Strings]\r\n");
    ASSERT_TRUE(ReadAvailableLanguages());
    SetActiveLanguage(1);
    const WideString setPoint = StrSetPoint;
    SetActiveLanguage(2);
    EXPECT_EQ(Jezici.Active, 2);
    EXPECT_EQ(StrChamber, u"Komora");
    EXPECT_EQ(StrSetPoint, setPoint);

    // The file went away after the table was built: as good as one without sections.
    SetActiveLanguage(0);
    fs::remove("Language/a.txt");
    SetActiveLanguage(1);
    EXPECT_EQ(Jezici.Active, 1);
    ExpectBuiltInTexts();
}

TEST_F(LanguageTest, AnotherThreadReadsTheOldOrTheNewTextDuringASwitch)
{
    // Long texts, so a copy taken while one is being replaced would show a mix of both.
    const std::string first(3000, 'a');
    const std::string second(1500, 'b');
    WriteFile("a.txt", Description("A") + "[Strings]\r\nStrThreadError=" + first + "\r\n");
    WriteFile("b.txt", Description("B") + "[Strings]\r\nStrThreadError=" + second + "\r\n");
    ASSERT_TRUE(ReadAvailableLanguages());
    SetActiveLanguage(1);
    // The reader's limit is 2047 characters.
    const WideString textA = Utf8ToWide(first.substr(0, 2047));
    const WideString textB = Utf8ToWide(second);
    ASSERT_EQ(StrThreadError, textA);

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread worker([&] {
        while (!stop.load()) {
            const WideString text = SharedLanguageText(StrThreadError);
            if (text != textA && text != textB)
                ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 200 || reads.load() < 1000; ++i)
        SetActiveLanguage(static_cast<TIndexLang>(1 + i % 2));
    stop = true;
    worker.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace

namespace {

TEST_F(LanguageTest, MessageBoxButtonsAndCaptionsSpeakTheLanguageAndAnOlderFileKeepsTheBuiltInOnes)
{
    WriteFile("a-srpski.txt", Description("Srpski") +
                                  "[Strings]\r\nStrDlgDa=&Да\r\nStrDlgNe=&Не\r\nStrDlgOK=У реду\r\nStrDlgOtkazi=Откажи\r\n"
                                  "StrDlgUpozorenje=Упозорење\r\nStrDlgGreska=Грешка\r\n"
                                  "StrDlgInformacija=Информација\r\nStrDlgPotvrda=Потврда\r\n");
    WriteFile("b-old.txt", Description("Old") + "[Strings]\r\nStrMenuFile=Datoteka\r\n");
    ASSERT_TRUE(ReadAvailableLanguages());
    struct Case {
        TIndexLang language;
        WideString yes, no, ok, cancel;
        WideString warning, error, information, confirmation;
    } cases[] = {
        {1, u"&Да", u"&Не", u"У реду", u"Откажи", u"Упозорење", u"Грешка", u"Информација", u"Потврда"},
        {2, u"&Yes", u"&No", u"OK", u"Cancel", u"Warning", u"Error", u"Information", u"Confirm"},
        {0, u"&Da", u"&Ne", u"OK", u"Otkazi", u"Upozorenje", u"Greška", u"Informacija", u"Potvrda"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetActiveLanguage(c.language);
        std::unique_ptr<TUktMessageForm> form(
            WideCreateMessageDialog(u"Sačuvati?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbOK, mbCancel}));
        const std::pair<const char*, WideString> expected[] = {
            {"Yes", c.yes}, {"No", c.no}, {"OK", c.ok}, {"Cancel", c.cancel}};
        for (const auto& [name, caption] : expected) {
            auto* button = dynamic_cast<TUktButton*>(form->FindComponent(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->GetCaption(), caption) << name;
        }
        const std::pair<TMsgDlgType, WideString> captions[] = {
            {mtWarning, c.warning}, {mtError, c.error}, {mtInformation, c.information}, {mtConfirmation, c.confirmation}};
        for (const auto& [type, caption] : captions) {
            std::unique_ptr<TUktMessageForm> box(WideCreateMessageDialog(u"x", type, TMsgDlgButtons{mbOK}));
            EXPECT_EQ(box->GetCaption(), caption) << type;
        }
    }
}

}  // namespace
