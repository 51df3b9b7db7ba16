// The cell text checker and the sentence-capitalising checker.
#include "grid/support/Sgcheck.h"

#include "framework/core/TextCodec.h"
#include "grid/support/Sghtmle.h"

// Holds the checks that change nothing until a descendant overrides them, one descendant that
// capitalises sentences, and a search that respects character boundaries. MarkError and Correct
// hand their value back as it came. ReplaceOnce finds its place through AnsiPos, so both agree on
// what counts as a match.
TVedIvuzedOvuvCheck::TVedIvuzedOvuvCheck(TComponent* owner) : TComponent(owner) {}

AnsiString TVedIvuzedOvuvCheck::MarkError(int, int, const AnsiString& value) { return value; }

AnsiString TVedIvuzedOvuvCheck::Correct(int, int, const AnsiString& value) { return value; }

void TVedIvuzedOvuvCheck::StartCheck() {}

void TVedIvuzedOvuvCheck::StopCheck() {}

AnsiString TVedIvuzedOvuvCheck::HiLight(const AnsiString& markup, const AnsiString& text, const AnsiString& tag,
                                        bool caseSensitive)
{
    return ::HiLight(markup, text, tag, caseSensitive);
}

AnsiString TVedIvuzedOvuvCheck::ReplaceOnce(const AnsiString& text, const AnsiString& find,
                                            const AnsiString& replacement)
{
    // The position is 1-based, hence the p - 1 below; an empty find gives 0 and leaves the text as
    // it is.
    const int p = AnsiPos(find, text);
    if (p == 0)
        return text;
    return text.substr(0, static_cast<size_t>(p - 1)) + replacement + text.substr(static_cast<size_t>(p - 1) + find.size());
}

AnsiString TCapitalCheck::Correct(int, int, const AnsiString& value)
{
    AnsiString result = value;
    char beforePrevious = '.';
    char previous = ' ';
    // Starts as if ". " stood before the text, so the first letter qualifies. "hi. yes.  no"
    // becomes "Hi. Yes.  no": after two blanks the character before the previous one is a blank.
    for (char& c : result) {
        const char current = c;
        if (previous == ' ' && (beforePrevious == '.' || beforePrevious == '!' || beforePrevious == '?') && c >= 'a' &&
            c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        beforePrevious = previous;
        previous = current;
    }
    return result;
}

int AnsiPos(const AnsiString& find, const AnsiString& text)
{
    if (find.empty())
        return 0;
    const int codePage = GetACP();
    // UTF-8 and the single-byte pages have no character whose bytes hold another character.
    const bool multiByte = codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
    // A rejected match moves the search on by one byte. On a double-byte page the bytes before the
    // match must survive a round trip through wide text.
    for (size_t p = text.find(find); p != AnsiString::npos; p = text.find(find, p + 1)) {
        if (!multiByte)
            return static_cast<int>(p) + 1;
        const AnsiString prefix = text.substr(0, p);
        if (WideToCodePage(CodePageToWide(prefix, codePage), codePage) == prefix &&
            CodePageToWide(prefix + find, codePage).size() ==
                CodePageToWide(prefix, codePage).size() + CodePageToWide(find, codePage).size())
            return static_cast<int>(p) + 1;
    }
    return 0;
}
