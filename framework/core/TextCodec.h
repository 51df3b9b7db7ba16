// Text conversions between the 8-bit code pages and UTF-16, case mapping and locale collation.
// The process ANSI code page defaults to 65001 (UTF-8); Windows code pages come from ICU's tables.
#pragma once

#include "framework/core/Types.h"

// The process ANSI code page, the one every AnsiString is taken to be in.
int GetACP();
// Selects the process ANSI code page (1250, 1251, 1252, 932, 65001, ...). A page that has no table
// raises EConvertError and leaves the current page in force.
void SetAnsiCodePage(int codePage);
// True when a table exists for the code page.
bool IsCodePageSupported(int codePage);

WideString AnsiToWide(const AnsiString& s);
AnsiString WideToAnsi(const WideString& s);

// Malformed input never fails: bytes that are not a character become U+FFFD; characters that the
// page cannot hold become '?'.
WideString CodePageToWide(const AnsiString& s, int codePage);
AnsiString WideToCodePage(const WideString& s, int codePage);

// Malformed UTF-8 becomes U+FFFD (one per maximal ill-formed part); characters above U+FFFF become
// surrogate pairs. An unpaired surrogate becomes U+FFFD in UTF-8.
WideString Utf8ToWide(const AnsiString& s);
AnsiString WideToUtf8(const WideString& s);

// UTF-8 as the kit's text functions write and read it: characters above U+FFFF as four bytes, an
// unpaired surrogate as three. Reading takes an encoded surrogate as that code unit, so what was written
// reads back and a pair written as two three-byte sequences reads as the pair. Malformed input decodes
// with U+FFFD for each ill-formed part; TryUTF8Decode answers false when that happened.
AnsiString UTF8Encode(const WideString& s);
WideString UTF8Decode(const AnsiString& s);
bool TryUTF8Decode(const AnsiString& s, WideString& result);

// The system's conversion calls between a code page (0: the process's ANSI page) and UTF-16. A length
// of -1 takes the text up to and with its NUL; an output length of 0 asks for the length needed; the
// result is the length written, or 0 with GetLastError ERANGE (buffer too small) or EINVAL (no such
// page, no text). A character the page lacks becomes defaultChar when one is given, and usedDefaultChar says
// whether that happened. MB_USEGLYPHCHARS is taken as given: the tables have no separate glyph forms.
constexpr DWORD MB_USEGLYPHCHARS = 0x4;
int MultiByteToWideChar(Cardinal codePage, DWORD flags, const char* multiByte, int multiByteLength, WideChar* wide,
                        int wideLength);
int WideCharToMultiByte(Cardinal codePage, DWORD flags, const WideChar* wide, int wideLength, char* multiByte,
                        int multiByteLength, const char* defaultChar, bool* usedDefaultChar);

// The ANSI code page of a font character set: TranslateCharsetInfo((DWORD*)charSet, &info,
// TCI_SRCCHARSET) fills info.ciACP; an unknown set answers 0 (GetLastError EINVAL).
constexpr DWORD TCI_SRCCHARSET = 1;
struct CHARSETINFO {
    Cardinal ciCharset = 0;
    Cardinal ciACP = 0;
};
BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* charsetInfo, DWORD flags);

// Case mapping character by character, so lengths and positions keep their meaning.
WideString WideUpperCase(const WideString& s);
WideString WideLowerCase(const WideString& s);
// The same for 8-bit text in a code page. The result is aligned byte for byte with the input: a
// character whose other case the page cannot hold in as many bytes keeps its bytes, and so do
// bytes that are not a character.
AnsiString CodePageUpperCase(const AnsiString& s, int codePage);
AnsiString CodePageLowerCase(const AnsiString& s, int codePage);

// Locale collation: negative, zero or positive. WideCompareText ignores case (not accents).
// The locale stands in for the user's locale; it is the root collation ("root") until the
// application sets another ("hr", "de", ...). An unknown name raises EConvertError.
void SetCollationLocale(const AnsiString& locale);
AnsiString GetCollationLocale();
// Opens the process-wide collators on a worker thread, once per process, and returns at once: the first
// comparison or sort key (a grid's first sort) then finds the collation data loaded instead of loading
// it itself; one that comes sooner waits for the worker.
void PrepareCollation();
int WideCompareStr(const WideString& s1, const WideString& s2);
int WideCompareText(const WideString& s1, const WideString& s2);
// The same comparisons under a named locale, leaving the process-wide one alone (a list that keeps
// its own comparison locale); an empty name means the process-wide collation. An unknown name
// raises EConvertError.
int WideCompareStrIn(const AnsiString& locale, const WideString& s1, const WideString& s2);
int WideCompareTextIn(const AnsiString& locale, const WideString& s1, const WideString& s2);
// The same in the order of a given locale ("sr_Latn", "de", ...); a locale without a collation of
// its own compares in the order SetCollationLocale set.
int WideCompareIn(const AnsiString& locale, const WideString& s1, const WideString& s2, bool ignoreCase);
