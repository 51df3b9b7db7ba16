// The language unit: every text the application shows, one wide-string variable per text, the table
// of the language files found in the folder "Language" under the current directory, and the switch
// that fills the texts from a file or from their built-in defaults.
#pragma once

#include "framework/core/Types.h"

class TObject;

// One language: a file of the folder "Language", or item 0, the built-in one.
struct TLangItem {
    AnsiString FileName;  // name inside the folder "Language", no folder part
    AnsiString FileHelp;
    AnsiString NameLang;  // shown in the language menu and stored in the settings
    AnsiString NameUniq;  // kept, not used by the application
    int CodePage = 0;     // font character set the main window applies
};

// Item 0 is the built-in language, items 1 to 10 the language files.
using TIndexLang = Byte;
constexpr int MaxLanguageFiles = 10;

struct TLangTable {
    Byte Count = 0;   // language files taken: items 1 to Count
    Byte Active = 0;  // 0 is the built-in language
    TLangItem Items[MaxLanguageFiles + 1];
};

extern TLangTable Jezici;

// Rebuilds Jezici from "Language/*.txt" of the current directory. Only plain files of at most 4 MB
// whose section [Description] holds a key count; they are taken in name order and at most ten of them, so the
// table never depends on the order the file system lists a folder in. True when a file was taken;
// otherwise the built-in language is made active. caller is not used.
bool ReadAvailableLanguages(TObject* caller = nullptr);

// Makes the language whose NameLang equals name (byte for byte) active and returns true; else the
// built-in language becomes active and the result is false. Item 0 is never compared.
bool CheckRequestLanguage(const AnsiString& name);

// Fills every text from the language file of the item, or from the built-in defaults for index 0 or
// an index above Jezici.Count. A key the file lacks gives the key as the text; a file without a
// section [Strings] (or one grown past 4 MB) changes nothing. Reports nothing: an unreadable file is one without sections.
void SetActiveLanguage(TIndexLang index);

// The text variables, named after their keys.
#define VD_LANGUAGE_TEXT(name, key, text) extern WideString name;
#include "language/UlanguageTexts.inc"
#undef VD_LANGUAGE_TEXT

// Every text with its key and built-in default, in the order of UlanguageTexts.inc.
struct TLanguageText {
    WideString* Variable;
    const char16_t* Name;
    const char16_t* Key;
    const char16_t* Default;
};
extern const TLanguageText LanguageTexts[];
extern const int LanguageTextCount;

// The texts are written on the user-interface thread only, which also reads them directly. Another
// thread (the bus worker reporting its own errors) takes its copy through this call, which never
// overlaps a language switch, so it gets the old or the new text, never one half written.
WideString SharedLanguageText(const WideString& text);
