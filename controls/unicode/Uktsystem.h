// Conversions between UTF-16 and UTF-7, UTF-8, raw UCS-2 bytes and the code pages; wide resource
// strings, the wide command line, the keyboard's code page; the kit's default system code page.
#pragma once

#include "framework/core/Types.h"

#include <cstdint>

constexpr Cardinal CP_ACP = 0;
constexpr Cardinal CP_UTF7 = 65000;
constexpr Cardinal CP_UTF8 = 65001;

using HMODULE = std::uintptr_t;
using LCID = Cardinal;
using LANGID = Word;

// The kit's default system code page: 0, the process ANSI code page.
Cardinal DefaultSystemCodePage();
// Sets the kit's default code page; only the run-time library patches do (bit 1 sets 0).
void SetDefaultSystemCodePage(Cardinal codePage);
// Keeps the kit's default code page from its construction to its end and then writes it back. The kit
// holds one from start-up to shutdown, so a page set while the program runs does not outlive the run.
class TUktDefaultCodePageKeeper {
public:
    TUktDefaultCodePageKeeper() : FSaved(DefaultSystemCodePage()) {}
    ~TUktDefaultCodePageKeeper() { SetDefaultSystemCodePage(FSaved); }
    TUktDefaultCodePageKeeper(const TUktDefaultCodePageKeeper&) = delete;
    TUktDefaultCodePageKeeper& operator=(const TUktDefaultCodePageKeeper&) = delete;
    Cardinal Saved() const { return FSaved; }

private:
    Cardinal FSaved;
};

// The code page number that a page of 0 stands for at this moment.
Cardinal ResolveCodePage(Cardinal codePage);

// ANSI conversion: the kit's default system code page, no default character.
WideString UktAnsiToWide(const AnsiString& s);
AnsiString UktWideToAnsi(const WideString& s);

// UTF-8 as the kit writes it: a surrogate pair becomes one four-byte sequence; a lone surrogate
// is kept as its own three-byte sequence so that no text is lost. Reading turns three-byte
// sequences into one code unit each (older files that wrote pairs as two sequences still read),
// four-byte sequences into a pair, and every ill-formed part into U+FFFD.
AnsiString WideStringToUTF8(const WideString& s);
WideString UTF8ToWideString(const AnsiString& s);
// The same reading, false when the input held an ill-formed part.
bool TryUTF8ToWideString(const AnsiString& s, WideString& result);

// UTF-7 with the optional direct characters written directly; raises EUktGeneralError
// "Invalid UTF7" for ill-formed input.
AnsiString WideStringToUTF7(const WideString& s);
WideString UTF7ToWideString(const AnsiString& s);

WideString StringToWideStringEx(const AnsiString& s, Cardinal codePage);
AnsiString WideStringToStringEx(const WideString& s, Cardinal codePage);

// Raw UTF-16LE bytes; an odd last byte is ignored.
WideString UCS2ToWideString(const AnsiString& s);
AnsiString WideStringToUCS2(const WideString& s);

// The ANSI code page of a font character set (ANSI_CHARSET 0, EASTEUROPE_CHARSET 238, ...); a set
// without one raises EOSError.
Cardinal CharSetToCodePage(Cardinal charSet);
// The system's locale query in 8-bit form (the text in the kit's ANSI page, with its NUL), and the
// input language of the keyboard (the low word: a language id).
int GetLocaleInfoA(LCID locale, DWORD localeType, char* buffer, int bufferLength);
using HKL = std::uintptr_t;
HKL GetKeyboardLayout(DWORD threadId);
Cardinal LCIDToCodePage(LCID locale);
Cardinal KeyboardCodePage();
WideChar KeyUnicode(Word characterCode);
// Swaps the bytes of every code unit up to the first zero unit.
void StrSwapByteOrder(WideChar* text);

// A resource string: the module and an identifier below 0x10000 (a string-table number) or the
// address of a null-terminated 8-bit string.
struct TResStringRec {
    HMODULE* Module = nullptr;
    std::uintptr_t Identifier = 0;
};
using TWideCustomLoadResString = bool (*)(const TResStringRec* resString, WideString& value);
// Asked first for every resource string when set (an application's own translations).
extern TWideCustomLoadResString WideCustomLoadResString;
WideString WideLoadResString(const TResStringRec* resString);

// Command-line arguments: the next argument of a command-line text and the position after it.
const WideChar* NextWideParam(const WideChar* p, WideString& param);
int WideParamCount();
WideString WideParamStr(int index);
// The program's command line as one text, arguments holding blanks in double quotes.
WideString UktGetCommandLine();

// Which run-time library patches to install (bit n for value n).
enum TUktSystemUpdate { tsWideResourceStrings, tsFixImplicitCodePage, tsFixWideStrConcat, tsFixWideFormat };
using TUktSystemUpdateSet = unsigned;
// This build's conversions use the process's code page, the kit's while the kit's is 0, and its resource
// strings are wide, so no code is patched; bit 1 sets the kit's default code page to 0 as the patch would. Bit 3 (the framework's
// wide formatting through the kit's) raises ENotSupported: call Ukt_WideFormat for the kit's formatting.
void InstallUktSystemUpdates(TUktSystemUpdateSet updates);
