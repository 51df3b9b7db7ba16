// The kit's system utilities on the wide system-call layer.
#include "controls/unicode/Uktsysutils.h"

#include "framework/core/TextCodec.h"
#include "framework/system/UktPlatform.h"
#include "controls/unicode/Uktformatstrutils.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// 8-bit text in this file is UTF-8 whatever the kit's default code page is, so messages and number
// texts do not depend on that setting. Widen is the way back.
AnsiString Narrow(const WideString& s) { return WideToUtf8(s); }
WideString Widen(const AnsiString& s) { return Utf8ToWide(s); }

// Both kinds of slash are accepted wherever a path is read; where a delimiter is added, it is
// UktPathDelim.
bool IsDelim(WideChar c) { return c == u'\\' || c == u'/'; }

const WideString PathDelims = u"\\/";
// The colon is included so that a name directly after a drive, as in "C:name", is split off behind
// the colon.
const WideString PathAndDriveDelims = u"\\/:";

// ---- Date arithmetic ----------------------------------------------------------------------------

double DateSerial(int year, int month, int day)
{
    return EncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day));
}

// The two flags tell a missing part from one whose value is 0, such as midnight, and let the
// parser reject a second date or a second time in the same text.
struct TParsedDateTime {
    bool HasDate = false;
    bool HasTime = false;
    double Date = 0;
    double Time = 0;
};

// Accepts one to nine decimal digits and nothing else, no sign or blank. Nine digits reach at most
// 999999999, so the int cannot overflow. The digit count includes leading zeros: "007" gives value
// 7 and digits 3. After a failure value may hold a partial number.
bool ParseNumber(const WideString& s, int& value, int& digits)
{
    if (s.empty() || s.size() > 9)
        return false;
    value = 0;
    for (WideChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    digits = static_cast<int>(s.size());
    return true;
}

// Keeps empty parts: a text with n separators gives n + 1 parts, so "a//b" becomes "a", "", "b"
// and an empty text gives one empty part. The date and time parsers check the number of parts, and
// the relative path code skips the empty ones itself.
std::vector<WideString> SplitAny(const WideString& s, const WideString& separators)
{
    std::vector<WideString> parts;
    WideString current;
    for (WideChar c : s) {
        if (separators.find(c) != WideString::npos) {
            parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    parts.push_back(current);
    return parts;
}

// Reads "h:m" or "h:m:s", the seconds with an optional fraction after a point or comma. ampm is 0
// for no marker, 1 for AM and 2 for PM. The result is a fraction of a day, and it is written only
// on success.
bool ParseTimeToken(const WideString& token, int ampm, double& time)
{
    std::vector<WideString> parts = SplitAny(token, u":");
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int hour = 0, minute = 0, second = 0, millisecond = 0, digits = 0;
    if (!ParseNumber(parts[0], hour, digits) || !ParseNumber(parts[1], minute, digits))
        return false;
    if (parts.size() == 3) {
        const size_t dot = parts[2].find_first_of(u".,");
        if (!ParseNumber(parts[2].substr(0, dot), second, digits))
            return false;
        if (dot != WideString::npos) {
            WideString fraction = parts[2].substr(dot + 1);
            // Brings the fraction to exactly three digits, so that it reads as milliseconds: "5"
            // becomes "500", and "1239" becomes "123", cut and not rounded.
            fraction = (fraction + u"000").substr(0, 3);
            if (!ParseNumber(fraction, millisecond, digits))
                return false;
        }
    }
    if (ampm != 0) {
        if (hour < 1 || hour > 12)
            return false;
        // The remainder turns hour 12 into 0 before the half day is added: 12 AM gives 0, 12 PM
        // gives 12 and 3 PM gives 15.
        hour = hour % 12 + (ampm == 2 ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // A day has 86400000 milliseconds, so 06:00 gives 21600000 / 86400000 = 0.25.
    time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
    return true;
}

// The order of day, month and year in the locale's short date format ("dmy", "mdy", "ymd").
std::string DateOrder()
{
    // Only the first appearance of each letter counts, so "dd.MM.yyyy" gives "dmy". The case
    // matters: a capital M is the month, and a small one is ignored.
    const WideString format = WideGetLocaleStr(GetThreadLocale(), LOCALE_SSHORTDATE, u"M/d/yyyy");
    std::string order;
    for (WideChar c : format) {
        const char k = c == u'd' ? 'd' : c == u'M' ? 'm' : c == u'y' ? 'y' : 0;
        if (k && order.find(k) == std::string::npos)
            order.push_back(k);
    }
    // A format that lacks one of the three letters cannot order a date, so month, day, year is
    // assumed.
    return order.size() == 3 ? order : "mdy";
}

// Reads three numbers separated by "/", "." or "-" and assigns them by the locale's order. The
// separators may be mixed, and the date is written only on success.
bool ParseDateToken(const WideString& token, double& date)
{
    WideString text = token;
    // A closing point, as in "24.12.2023.", would otherwise produce a fourth, empty part and make
    // the date fail.
    while (!text.empty() && text.back() == u'.')
        text.pop_back();
    std::vector<WideString> parts = SplitAny(text, u"/.-");
    if (parts.size() != 3)
        return false;
    int values[3];
    int digits[3];
    for (int i = 0; i < 3; ++i)
        if (!ParseNumber(parts[static_cast<size_t>(i)], values[i], digits[i]))
            return false;
    // Three or more digits in front can only be a year, so "2024-03-05" is read as year, month,
    // day under every locale.
    std::string order = digits[0] >= 3 ? "ymd" : DateOrder();
    int year = 0, month = 0, day = 0;
    for (int i = 0; i < 3; ++i) {
        if (order[static_cast<size_t>(i)] == 'y') {
            year = values[i];
            // Years of one or two digits are placed between 1930 and 2029: 29 becomes 2029 and 30
            // becomes 1930. A year typed with more digits is taken as it stands.
            if (digits[i] <= 2)
                year += year < 30 ? 2000 : 1900;
        } else if (order[static_cast<size_t>(i)] == 'm') {
            month = values[i];
        } else {
            day = values[i];
        }
    }
    // The month is checked before DaysInAMonth is asked, so that call sees only months from 1 to
    // 12. A year such as "005" has three digits, gets no century and is rejected here.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(static_cast<Word>(year), static_cast<Word>(month)))
        return false;
    date = DateSerial(year, month, day);
    return true;
}

// Splits the text at blanks and tabs and takes at most one date and one time, in either order. An
// AM or PM marker must be the last token and be separated by a blank; "3:00PM" is not split and
// fails here.
bool ParseDateTimeText(const WideString& s, TParsedDateTime& parsed)
{
    std::vector<WideString> tokens;
    for (const WideString& token : SplitAny(s, u" \t"))
        if (!token.empty())
            tokens.push_back(token);
    if (tokens.empty())
        return false;
    int ampm = 0;
    const WideString last = WideUpperCase(tokens.back());
    if (last == u"AM" || last == u"PM") {
        ampm = last == u"AM" ? 1 : 2;
        // The marker is removed so that the loop does not take it for a date. Its meaning lives on
        // in ampm.
        tokens.pop_back();
    }
    for (const WideString& token : tokens) {
        // A colon alone decides which parser gets the token, so every token without one must be a
        // date.
        if (token.find(u':') != WideString::npos) {
            if (parsed.HasTime || !ParseTimeToken(token, ampm, parsed.Time))
                return false;
            parsed.HasTime = true;
        } else {
            if (parsed.HasDate || !ParseDateToken(token, parsed.Date))
                return false;
            parsed.HasDate = true;
        }
    }
    // A marker needs a time to belong to: "1/2/2024 PM" and "AM" alone are both refused.
    return ampm == 0 || parsed.HasTime;
}

// flags: 0 date and time, 1 time only, 2 date only (as the variant conversion's flags).
bool TryParseDateTime(const WideString& s, int flags, TDateTime& value)
{
    // The flags do not restrict what the first parser accepts; they choose afterwards which part
    // is kept. A text holding only a time therefore gives 0 when a date is asked for, not a
    // failure.
    TParsedDateTime parsed;
    if (!ParseDateTimeText(s, parsed)) {
        // Second chance: the framework's own parser and settings.
        const AnsiString text = Narrow(s);
        return flags == 1 ? TryStrToTime(text, value) : flags == 2 ? TryStrToDate(text, value)
                                                               : TryStrToDateTime(text, value);
    }
    double date = parsed.HasDate ? parsed.Date : 0;
    double time = parsed.HasTime ? parsed.Time : 0;
    if (flags == 1)
        date = 0;
    if (flags == 2)
        time = 0;
    // Before day 0 the time is counted away from zero, because the fraction of a variant date is
    // always a positive time of day: day -2 at 06:00 is -2.25, whereas adding would give -1.75.
    value = date < 0 ? date - time : date + time;
    return true;
}

// The format must contain "%s", and the callers in this file pass texts that do. The marker is
// replaced by hand after the format has been copied as plain text, so percent signs in the user's
// text are never read as format instructions.
[[noreturn]] void RaiseDateError(const WideString& s, const char* format)
{
    // The text the variant conversion reports for text that is no date.
    char message[64];
    std::snprintf(message, sizeof message, "%s", format);
    AnsiString text = message;
    const size_t at = text.find("%s");
    text.replace(at, 2, Narrow(s));
    throw EConvertError("Type mismatch.\r\n" + text);
}

// bit may combine several class bits, and one match is enough. If the system cannot classify the
// character, an OS error is raised, so the class functions built on this can throw.
bool CharTypeHas(WideChar c, Word bit)
{
    Word type = 0;
    if (!Ukt_GetStringTypeExW(GetThreadLocale(), CT_CTYPE1, &c, 1, &type))
        UktRaiseLastOSError();
    return (type & bit) != 0;
}

// 0 stands for "no character here", so the start and the end of a text count as word boundaries in
// Ukt_WideStringReplace.
bool IsWordDelimiter(WideChar c) { return c == 0 || IsWideCharSpace(c) || IsWideCharPunct(c); }

// ---- Currency -----------------------------------------------------------------------------------

bool TryParseCurrency(const WideString& s, TUktCurrency& value)
{
    // The value is a whole number of ten-thousandths: "1.5" is stored as 15000. The separators and
    // the symbol come from the thread's locale, so the same text can read differently on two
    // threads. value is written only on success.
    const LCID locale = GetThreadLocale();
    const WideString decimal = WideGetLocaleStr(locale, LOCALE_SMONDECIMALSEP, u".");
    const WideString thousand = WideGetLocaleStr(locale, LOCALE_SMONTHOUSANDSEP, u",");
    const WideString symbol = WideGetLocaleStr(locale, LOCALE_SCURRENCY, u"");
    WideString text = s;
    // The symbol may stand before or after the amount, so its first appearance is removed wherever
    // it is. An empty symbol would be found at position 0 and is passed over.
    if (!symbol.empty()) {
        const size_t at = text.find(symbol);
        if (at != WideString::npos)
            text.erase(at, symbol.size());
    }
    WideString compact;
    // The no-break space (0x00A0) is dropped like a blank, since some locales write it between
    // groups or before the symbol.
    for (WideChar c : text)
        if (c != u' ' && c != u'\t' && c != 0x00A0)
            compact.push_back(c);
    bool negative = false;
    // Parentheses mark a negative amount: "(5.00)" gives -50000.
    if (compact.size() >= 2 && compact.front() == u'(' && compact.back() == u')') {
        negative = true;
        compact = compact.substr(1, compact.size() - 2);
    }
    if (!compact.empty() && (compact.front() == u'-' || compact.front() == u'+')) {
        // A minus inside parentheses does not turn the amount positive again; "(-5)" stays
        // negative.
        negative = negative || compact.front() == u'-';
        compact.erase(0, 1);
    } else if (!compact.empty() && compact.back() == u'-') {
        negative = true;
        compact.pop_back();
    }
    UInt64 integer = 0;
    int fractionDigits = 0;
    UInt64 fraction = 0;
    bool seenDecimal = false;
    bool seenDigit = false;
    bool roundUp = false;
    for (size_t i = 0; i < compact.size(); ++i) {
        const WideChar c = compact[i];
        if (c >= u'0' && c <= u'9') {
            seenDigit = true;
            if (!seenDecimal) {
                integer = integer * 10 + (c - u'0');
                // The largest whole part that still fits once it is multiplied by 10000. Testing
                // after each digit also keeps integer itself far from overflowing, however long
                // the text is.
                if (integer > 922337203685477ULL)
                    return false;
            } else if (fractionDigits < 4) {
                fraction = fraction * 10 + (c - u'0');
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                // Only the fifth decimal decides the rounding and later ones are ignored:
                // "1.23455" gives 12345 + 1 = 12346, while "1.234549" gives 12345. Because the
                // sign is applied last, a half is rounded away from zero.
                roundUp = c >= u'5';
                ++fractionDigits;
            }
        } else if (!decimal.empty() && c == decimal[0] && !seenDecimal) {
            seenDecimal = true;
        } else if (!thousand.empty() && c == thousand[0] && !seenDecimal) {
            // Thousands separators are skipped without checking the size of the groups, so "1,2,3"
            // reads as 123. After the decimal separator they are refused.
            continue;
        } else {
            return false;
        }
    }
    if (!seenDigit)
        return false;
    // Fills the decimals up to four places, so the 5 of "1.5" becomes 5000 and not 5
    // ten-thousandths.
    while (fractionDigits < 4) {
        fraction *= 10;
        ++fractionDigits;
    }
    UInt64 total = integer * 10000 + fraction + (roundUp ? 1 : 0);
    // A negative amount reaches one unit further than a positive one.
    const UInt64 limit = static_cast<UInt64>(std::numeric_limits<Int64>::max()) + (negative ? 1 : 0);
    if (total > limit)
        return false;
    // The sign is applied in unsigned arithmetic because the magnitude of the lowest Int64 has no
    // positive Int64 counterpart.
    value = static_cast<Int64>(negative ? 0 - total : total);
    return true;
}

} // namespace

Cardinal UktSettingChangeTime = 0;

// ---- Foundations --------------------------------------------------------------------------------

bool CheckWin32Version(int major, int minor)
{
    // The minor number counts only when the major numbers are equal: version 10.0 satisfies a
    // request for 6.1.
    return Win32MajorVersion > major || (Win32MajorVersion == major && Win32MinorVersion >= minor);
}

bool IsWideCharMappableToAnsi(WideChar c)
{
    bool usedDefault = false;
    // Only the length is asked for, without an output buffer. The default code page may be 0, so
    // it is resolved to a real page first.
    const int n = WideCharToMultiByte(ResolveCodePage(DefaultSystemCodePage()), 0, &c, 1, nullptr, 0, nullptr, &usedDefault);
    return n > 0 && !usedDefault;
}

bool IsWideStringMappableToAnsi(const WideString& s)
{
    // Nothing is mapped by best fit here, so a text is mappable exactly when it survives the round trip.
    try {
        return UktAnsiToWide(UktWideToAnsi(s)) == s;
    } catch (const EConvertError&) {
        // A conversion that refuses the text outright means the same as a failed round trip.
        return false;
    }
}

// Must follow the failing call directly, since another system call in between may replace the last
// error.
void UktRaiseLastOSError() { RaiseLastOSError(static_cast<int>(Ukt_GetLastError())); }

// For calls that report failure with 0. File handles report it with INVALID_HANDLE_VALUE, which
// would pass this check unnoticed; WinCheckFileH is for those.
HANDLE WinCheckH(HANDLE handle)
{
    if (handle == 0)
        UktRaiseLastOSError();
    return handle;
}

// The counterpart for calls such as WideFileCreate and WideFileOpen. A handle of 0 passes here.
HANDLE WinCheckFileH(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE)
        UktRaiseLastOSError();
    return handle;
}

void* WinCheckP(void* pointer)
{
    if (!pointer)
        UktRaiseLastOSError();
    return pointer;
}

// ---- Case, search and replace -------------------------------------------------------------------

WideString Ukt_WideUpperCase(const WideString& s)
{
    // The copy is converted in place, so the result has exactly as many code units as s.
    // Ukt_WideStringReplace relies on that when it uses positions in the converted text for the
    // original.
    WideString result = s;
    if (!result.empty())
        Ukt_CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

WideString Ukt_WideLowerCase(const WideString& s)
{
    WideString result = s;
    if (!result.empty())
        Ukt_CharLowerBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

// Gives 0 for an empty text, which the whole-word test reads as the start of the text.
WideChar UktWideLastChar(const WideString& s) { return s.empty() ? 0 : s.back(); }

// Ignores case and gives a 1-based position, with 0 for "not found". An empty subStr is found at
// 1.
int WideTextPos(const WideString& subStr, const WideString& s)
{
    const size_t at = Ukt_WideUpperCase(s).find(Ukt_WideUpperCase(subStr));
    return at == WideString::npos ? 0 : static_cast<int>(at) + 1;
}

WideString Ukt_WideStringReplace(const WideString& s, const WideString& oldPattern, const WideString& newPattern,
                                 TReplaceFlags flags, bool wholeWord)
{
    // An empty pattern would match at position 0 again and again without using up any text.
    if (oldPattern.empty())
        return s;
    const bool ignoreCase = flags & rfIgnoreCase;
    // searchStr is the text that is searched and rest the same stretch in its original case. Both
    // are always cut by the same number of units, so a position found in one is valid in the
    // other.
    WideString searchStr = ignoreCase ? Ukt_WideUpperCase(s) : s;
    const WideString pattern = ignoreCase ? Ukt_WideUpperCase(oldPattern) : oldPattern;
    WideString rest = s;
    WideString result;
    while (!searchStr.empty()) {
        const size_t at = searchStr.find(pattern);
        if (at == WideString::npos) {
            result += rest;
            return result;
        }
        const size_t after = at + pattern.size();
        if (wholeWord) {
            // At the start of rest the preceding character has already moved to result. Right
            // after a replacement this is therefore the last character of newPattern, not the one
            // that stood in s.
            const WideChar before = at == 0 ? UktWideLastChar(result) : rest[at - 1];
            const WideChar next = after < rest.size() ? rest[after] : 0;
            if (!IsWordDelimiter(before) || !IsWordDelimiter(next)) {
                // Not a whole word: the text is copied up to and including the match, in its
                // original case, and the search goes on behind it.
                result += rest.substr(0, after);
                rest.erase(0, after);
                searchStr.erase(0, after);
                continue;
            }
        }
        result += rest.substr(0, at) + newPattern;
        rest.erase(0, after);
        searchStr.erase(0, after);
        if (!(flags & rfReplaceAll)) {
            result += rest;
            return result;
        }
    }
    // Reached when the last match ended the text, or when s was empty.
    return result + rest;
}

// ---- Line breaks and wrapping -------------------------------------------------------------------

int UktAdjustLineBreaksLength(const WideString& s, TUktTextLineBreakStyle style)
{
    // Starts from the present length and corrects it at each break. For CRLF a lone CR, LF or
    // U+2028 adds one unit, so "a\nb\r" goes from 4 to 6; for the single-character styles each CR
    // LF pair takes one away. The rules must stay in step with UktAdjustLineBreaks, which reserves
    // its buffer by this count.
    int length = static_cast<int>(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const WideChar c = s[i];
        if (c == u'\r') {
            const bool lfFollows = i + 1 < s.size() && s[i + 1] == u'\n';
            if (style == tlbsCRLF) {
                if (lfFollows)
                    ++i;
                else
                    ++length;
            } else if (lfFollows) {
                --length;
                ++i;
            }
        } else if ((c == u'\n' || c == 0x2028) && style == tlbsCRLF) {
            ++length;
        }
    }
    return length;
}

WideString UktAdjustLineBreaks(const WideString& s, TUktTextLineBreakStyle style)
{
    const WideString lineBreak = style == tlbsLF ? u"\n" : style == tlbsCR ? u"\r" : u"\r\n";
    WideString result;
    result.reserve(static_cast<size_t>(UktAdjustLineBreaksLength(s, style)));
    for (size_t i = 0; i < s.size(); ++i) {
        const WideChar c = s[i];
        if (c == u'\r') {
            // CR and LF together are one break. In the opposite order, "\n\r", they are two.
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            result += lineBreak;
        } else if (c == u'\n' || c == 0x2028) {
            result += lineBreak;
        } else {
            result.push_back(c);
        }
    }
    return result;
}

// Goes over the line once, remembering in breakPos the last place where it may be cut and in
// lineBegin where the current output line starts. With maxCol 5, "aaa bbb ccc" becomes "aaa ",
// "bbb " and "ccc": the break character stays at the end of its line. Text inside quotes is never
// cut, and a word without a break character may run past maxCol.
WideString WideWrapText(const WideString& line, const WideString& breakStr, const TSysCharSet& breakChars, int maxCol)
{
    auto isQuote = [](WideChar c) { return c == u'\'' || c == u'"'; };
    const int length = static_cast<int>(line.size());
    const int breakLen = static_cast<int>(breakStr.size());
    // 1-based positions, as the rules are stated.
    auto at = [&](int pos) { return line[static_cast<size_t>(pos - 1)]; };
    WideString result;
    int col = 1;
    int pos = 1;
    int lineBegin = 1;
    int breakPos = 0;
    WideChar quote = 0;
    bool existingBreak = false;
    while (pos <= length) {
        const WideChar c = at(pos);
        if (breakLen > 0 && c == breakStr[0] && quote == 0) {
            existingBreak = WideUpperCase(line.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(breakLen))) ==
                            WideUpperCase(breakStr);
            if (existingBreak) {
                // pos moves to the last unit of the break already in the text, so that the step
                // below lands behind it and the cut includes it.
                pos += breakLen - 1;
                breakPos = pos;
            }
        } else if (breakChars.Contains(c) && quote == 0) {
            breakPos = pos;
        } else if (isQuote(c)) {
            // Only the same kind of quote closes a quoted part; an apostrophe within double quotes
            // is plain text.
            if (c == quote)
                quote = 0;
            else if (quote == 0)
                quote = c;
        }
        ++pos;
        ++col;
        // A break already in the text always ends the line. Otherwise the column must be past the
        // limit and a break position must lie beyond the start of the line, so that no line is cut
        // to nothing.
        if (quote == 0 && (existingBreak || (col > maxCol && breakPos > lineBegin))) {
            // The characters read since the break position already belong to the new line: with
            // pos 6 and breakPos 4, one has been read and the next column is 2.
            col = pos - breakPos;
            result += line.substr(static_cast<size_t>(lineBegin - 1), static_cast<size_t>(breakPos - lineBegin + 1));
            if (!isQuote(c)) {
                // Break characters and CR LF pairs at this point are neither counted as columns
                // nor used as break positions. They are not lost: the next line is copied from
                // breakPos + 1, which includes them.
                while (pos <= length) {
                    if (breakChars.Contains(at(pos))) {
                        ++pos;
                    } else if (pos < length && at(pos) == u'\r' && at(pos + 1) == u'\n') {
                        pos += 2;
                    } else {
                        break;
                    }
                }
            }
            // A break found in the text was copied with the line above and must not be doubled,
            // and none is added once the whole text has been read.
            if (!existingBreak && pos <= length)
                result += breakStr;
            lineBegin = breakPos + 1;
            existingBreak = false;
        }
    }
    if (lineBegin <= length)
        result += line.substr(static_cast<size_t>(lineBegin - 1));
    return result;
}

WideString WideWrapText(const WideString& line, int maxCol)
{
    return WideWrapText(line, u"\r\n", TSysCharSet{' ', '-', '\t'}, maxCol);
}

// ---- Character classes --------------------------------------------------------------------------

bool IsWideCharUpper(WideChar c) { return CharTypeHas(c, C1_UPPER); }
bool IsWideCharLower(WideChar c) { return CharTypeHas(c, C1_LOWER); }
bool IsWideCharDigit(WideChar c) { return CharTypeHas(c, C1_DIGIT); }
bool IsWideCharSpace(WideChar c) { return CharTypeHas(c, C1_SPACE); }
bool IsWideCharPunct(WideChar c) { return CharTypeHas(c, C1_PUNCT); }
bool IsWideCharCntrl(WideChar c) { return CharTypeHas(c, C1_CNTRL); }
bool IsWideCharBlank(WideChar c) { return CharTypeHas(c, C1_BLANK); }
bool IsWideCharXDigit(WideChar c) { return CharTypeHas(c, C1_XDIGIT); }
bool IsWideCharAlpha(WideChar c) { return CharTypeHas(c, C1_ALPHA); }
// The two bits are passed together because CharTypeHas is content with either one.
bool IsWideCharAlphaNumeric(WideChar c) { return CharTypeHas(c, C1_ALPHA | C1_DIGIT); }

// ---- Runs of null-terminated strings ------------------------------------------------------------

WideString ExtractStringArrayStr(const WideChar* p)
{
    if (!p)
        return WideString();
    // The block must end in two zero units, since the loop always looks one unit ahead. The result
    // keeps both: the strings "a" and "b" give five units, two letters and three zeros.
    const WideChar* end = p;
    while (end[0] != 0 || end[1] != 0)
        ++end;
    return WideString(p, static_cast<size_t>(end - p) + 2);
}

WideString ExtractStringFromStringArray(const WideChar*& p, WideChar separator)
{
    // p is the caller's own pointer and is left behind the item and its separator, so repeated
    // calls walk through the run.
    const WideChar* start = p;
    while (*p && *p != separator)
        ++p;
    WideString result(start, static_cast<size_t>(p - start));
    // With a separator other than 0, p stays on the final zero and further calls give empty
    // strings. With separator 0 it steps over each zero, so the caller must stop at the first
    // empty item or it will read past the block.
    if (*p == separator && *p != 0)
        ++p;
    else if (*p == 0 && separator == 0)
        ++p;
    return result;
}

TWideStringDynArray ExtractStringsFromStringArray(const WideChar* p, WideChar separator)
{
    TWideStringDynArray result;
    if (!p)
        return result;
    result.reserve(256);
    for (;;) {
        // The run ends at its empty string (or, with another separator, at the text's end).
        const WideString item = ExtractStringFromStringArray(p, separator);
        // An empty item ends the list wherever it stands: with ";" as separator, "a;;b" gives only
        // "a".
        if (item.empty())
            break;
        result.push_back(item);
    }
    result.shrink_to_fit();
    return result;
}

// ---- Other --------------------------------------------------------------------------------------

bool IsRTF(const WideString& s) { return WideTextPos(u"{\\RTF", s) == 1 || WideTextPos(u"{URTF", s) == 1; }

WideString ENG_US_FloatToStr(double value)
{
    // A copy is changed, so the program's own number settings keep their separator.
    TFormatSettings settings = GetFormatSettings();
    settings.DecimalSeparator = '.';
    return Widen(FloatToStr(value, settings));
}

// Tries the point first and the program's own separator second, so "1.5" reads the same everywhere
// and "1,5" still reads where the comma is in use. Text that fits neither is left to StrToFloat to
// report.
double ENG_US_StrToFloat(const WideString& s)
{
    TFormatSettings settings = GetFormatSettings();
    const char localeSeparator = settings.DecimalSeparator;
    settings.DecimalSeparator = '.';
    double value = 0;
    if (TryStrToFloat(Narrow(s), value, settings))
        return value;
    if (localeSeparator == '.')
        return StrToFloat(Narrow(s), settings);
    settings.DecimalSeparator = localeSeparator;
    return StrToFloat(Narrow(s), settings);
}

WideString WideSysErrorMessage(int errorCode) { return WideLibraryErrorMessage(u"system", 0, errorCode); }

WideString WideLibraryErrorMessage(const WideString& libraryName, HMODULE module, int errorCode)
{
    // A library's own message tables do not exist here; only the system has texts.
    const WideString text = module == 0 ? Widen(UktPlatform::ErrorText(errorCode)) : WideString();
    // Blank text counts as no text. Every module other than 0 ends here, as does an unknown system
    // error, for example as "Unspecified error (5) from system."
    if (text.find_first_not_of(u' ') == WideString::npos)
        return Widen("Unspecified error (" + IntToStr(errorCode) + ") from " + Narrow(libraryName) + ".");
    return text;
}

// ---- Paths --------------------------------------------------------------------------------------

bool WideIsPathDelimiter(const WideString& s, int index)
{
    // The index is 1-based, like the other positions in these path functions; one outside the text
    // gives false, so callers need no range check.
    return index >= 1 && index <= static_cast<int>(s.size()) && IsDelim(s[static_cast<size_t>(index - 1)]);
}

bool WideIsDelimiter(const WideString& delimiters, const WideString& s, int index)
{
    return index >= 1 && index <= static_cast<int>(s.size()) &&
           delimiters.find(s[static_cast<size_t>(index - 1)]) != WideString::npos;
}

// Searches from the end and gives a 1-based position, 0 for none. Callers also use it as a length:
// in "C:\a.txt" the last path delimiter is at 3, which is exactly the length of "C:\".
int WideLastDelimiter(const WideString& delimiters, const WideString& s)
{
    for (int i = static_cast<int>(s.size()); i >= 1; --i) {
        const WideChar c = s[static_cast<size_t>(i - 1)];
        if (c != 0 && delimiters.find(c) != WideString::npos)
            return i;
    }
    return 0;
}

WideString WideIncludeTrailingPathDelimiter(const WideString& s)
{
    if (!s.empty() && IsDelim(s.back()))
        return s;
    // An empty text receives a delimiter too, which turns "no folder" into the root.
    return s + WideString(1, UktPathDelim);
}

WideString WideIncludeTrailingBackslash(const WideString& s) { return WideIncludeTrailingPathDelimiter(s); }

WideString WideExcludeTrailingPathDelimiter(const WideString& s)
{
    // Removes a single delimiter: "a//" becomes "a/" and "/" becomes empty. WideForceDirectories
    // takes that empty result for the root.
    if (!s.empty() && IsDelim(s.back()))
        return s.substr(0, s.size() - 1);
    return s;
}

WideString WideExcludeTrailingBackslash(const WideString& s) { return WideExcludeTrailingPathDelimiter(s); }

// Keeps the last delimiter or drive colon, so this and WideExtractFileName together give back the
// whole name. Without a delimiter the path is empty and the name is everything.
WideString WideExtractFilePath(const WideString& fileName)
{
    return fileName.substr(0, static_cast<size_t>(WideLastDelimiter(PathAndDriveDelims, fileName)));
}

WideString WideExtractFileName(const WideString& fileName)
{
    return fileName.substr(static_cast<size_t>(WideLastDelimiter(PathAndDriveDelims, fileName)));
}

WideString WideExtractFileDir(const WideString& fileName)
{
    int i = WideLastDelimiter(PathAndDriveDelims, fileName);
    // Drops the closing delimiter unless it belongs to a root: "C:\a\b" gives "C:\a", but "C:\a"
    // gives "C:\" because a colon stands before the delimiter, and "/a" gives "/".
    if (i > 1 && IsDelim(fileName[static_cast<size_t>(i - 1)]) && !WideIsDelimiter(PathAndDriveDelims, fileName, i - 1))
        --i;
    return fileName.substr(0, static_cast<size_t>(i));
}

WideString WideExtractFileExt(const WideString& fileName)
{
    // The path delimiters are searched along with the point so that a point in a folder name does
    // not count: "a.b/c" has no extension. The result includes its point.
    const int i = WideLastDelimiter(u"." + PathAndDriveDelims, fileName);
    if (i > 0 && fileName[static_cast<size_t>(i - 1)] == u'.')
        return fileName.substr(static_cast<size_t>(i - 1));
    return WideString();
}

// The extension must bring its own point. An empty one removes the present extension, and a name
// without one simply has the text appended.
WideString WideChangeFileExt(const WideString& fileName, const WideString& extension)
{
    const int i = WideLastDelimiter(u"." + PathAndDriveDelims, fileName);
    if (i > 0 && fileName[static_cast<size_t>(i - 1)] == u'.')
        return fileName.substr(0, static_cast<size_t>(i - 1)) + extension;
    return fileName + extension;
}

WideString WideExtractFileDrive(const WideString& fileName)
{
    const int length = static_cast<int>(fileName.size());
    if (length >= 2 && fileName[1] == u':')
        return fileName.substr(0, 2);
    if (length >= 2 && IsDelim(fileName[0]) && IsDelim(fileName[1])) {
        // A network name: the drive is the server and the share. In "//srv/share/x" the scan
        // starts at the third character and stops on the second delimiter it meets, at 12;
        // stepping back one gives "//srv/share".
        int delimiters = 0;
        int i = 3;
        while (i < length && delimiters < 2) {
            if (IsDelim(fileName[static_cast<size_t>(i - 1)]))
                ++delimiters;
            if (delimiters < 2)
                ++i;
        }
        // A name of two delimiters alone has no third character to look at.
        if (i > length)
            i = length;
        if (IsDelim(fileName[static_cast<size_t>(i - 1)]) && i > 2)
            --i;
        return fileName.substr(0, static_cast<size_t>(i));
    }
    return WideString();
}

WideString WideExtractRelativePath(const WideString& baseName, const WideString& destName)
{
    const WideString baseDrive = WideExtractFileDrive(baseName);
    const WideString destDrive = WideExtractFileDrive(destName);
    // No relative path leads from one drive or share to another, so the destination is returned
    // unchanged.
    if (WideUpperCase(baseDrive) != WideUpperCase(destDrive))
        return destName;
    const WideString basePath = WideExtractFilePath(baseName).substr(baseDrive.size());
    const WideString destPath = WideExtractFilePath(destName).substr(destDrive.size());
    // Leading and closing delimiters leave empty parts. The leading ones match on both sides, and
    // the closing ones are skipped below. From "/a/b/c.txt" to "/a/d/e.txt" the first two parts
    // agree, "b" gives one step up, and then "d" and the file name follow. A base folder needs its
    // closing delimiter, or its last part is taken for a file name.
    const std::vector<WideString> baseDirs = SplitAny(basePath, PathDelims);
    const std::vector<WideString> destDirs = SplitAny(destPath, PathDelims);
    size_t i = 0;
    while (i < baseDirs.size() && i < destDirs.size() && WideUpperCase(baseDirs[i]) == WideUpperCase(destDirs[i]))
        ++i;
    // One "../" per directory left on the base side, then the destination's own directories.
    WideString result;
    for (size_t j = i; j < baseDirs.size(); ++j)
        if (!baseDirs[j].empty())
            result += u"../";
    for (size_t j = i; j < destDirs.size(); ++j)
        if (!destDirs[j].empty())
            result += destDirs[j] + WideString(1, UktPathDelim);
    return result + WideExtractFileName(destName);
}

WideString WideExpandFileName(const WideString& fileName)
{
    WideChar buffer[MAX_PATH];
    WideChar* filePart = nullptr;
    const DWORD n = Ukt_GetFullPathNameW(fileName.c_str(), MAX_PATH, buffer, &filePart);
    if (n == 0)
        return WideString();
    // When the buffer is too small, the call returns the size it needs instead of the length it
    // wrote, so buffer must not be used in this case.
    if (n >= static_cast<DWORD>(MAX_PATH)) {
        // Longer than the classic buffer: take the whole path rather than cut it.
        std::vector<WideChar> large(n + 1);
        const DWORD m = Ukt_GetFullPathNameW(fileName.c_str(), n + 1, large.data(), &filePart);
        return WideString(large.data(), m);
    }
    return WideString(buffer, n);
}

WideString WideExtractShortPathName(const WideString& fileName)
{
    WideChar buffer[MAX_PATH];
    const DWORD n = Ukt_GetShortPathNameW(fileName.c_str(), buffer, MAX_PATH);
    // A failure and a name too long for the buffer both give an empty text; unlike
    // WideExpandFileName, there is no second try with more room.
    return n == 0 || n >= static_cast<DWORD>(MAX_PATH) ? WideString() : WideString(buffer, n);
}

// ---- Files and folders --------------------------------------------------------------------------

HANDLE WideFileCreate(const WideString& fileName)
{
    // Empties a file that already exists and lets nobody else open it meanwhile. Failure comes
    // back as INVALID_HANDLE_VALUE, for WinCheckFileH to test.
    return Ukt_CreateFileW(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, 0);
}

void WideSaveToFileWhole(const WideString& fileName, const std::function<void(TStream* stream)>& write)
{
    // The name reaches the file system as the kit's file functions give it: UTF-8, "/" for "\\".
    WideString name = fileName;
    std::replace(name.begin(), name.end(), u'\\', u'/');
    TMemoryStream content;
    // The content is produced completely in memory before the replacement is begun, so an
    // exception from write leaves the existing file as it was.
    write(&content);
    TFileReplacement replacement(WideToUtf8(name));
    replacement.Write(content.Memory(), static_cast<std::size_t>(content.GetSize()));
    if (replacement.Commit() != 0)
        throw EFCreateError(u"Cannot create file " + WideExpandFileName(fileName));
}

HANDLE WideFileOpen(const WideString& fileName, Cardinal mode)
{
    static const DWORD accessModes[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    static const DWORD shareModes[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
    // The two lowest bits choose the access and bits 4 to 7 the sharing: 0x20 opens for reading
    // and lets others read, 0x42 opens for both and lets others do both. Sharing values 0 and 1
    // both mean none.
    const Cardinal access = mode & 3;
    const Cardinal share = (mode & 0xF0) >> 4;
    // Keeps the indexes inside the two tables. The last error is set by hand because no system
    // call has been made that would set it.
    if (access > 2 || share > 4) {
        Ukt_SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return Ukt_CreateFileW(fileName.c_str(), accessModes[access], shareModes[share], nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
}

namespace {

bool FindData(const WideString& fileName, WIN32_FIND_DATAW& data)
{
    // A wildcard would make the search return some other file's data, so such a name counts as not
    // found.
    if (fileName.find_first_of(u"*?") != WideString::npos)
        return false;
    const HANDLE handle = Ukt_FindFirstFileW(fileName.c_str(), data);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    Ukt_FindClose(handle);
    return true;
}

Int64 FileTimeToUnixMs(const FILETIME& time)
{
    // File times count steps of 100 nanoseconds from 1601. Dividing by 10000 gives milliseconds,
    // and 11644473600000 of them lie between 1601 and 1970. Earlier times come out negative.
    const UInt64 ticks = (UInt64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<Int64>(ticks / 10000) - 11644473600000LL;
}

int DosDateTime(const FILETIME& time)
{
    Int64 ms = FileTimeToUnixMs(time);
    // Rounds down before 1970 as well: -1 ms gives second -1, where plain division would give 0.
    Int64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const UktPlatform::TLocalTime t = UktPlatform::ToLocalTime(seconds);
    // The packed year has seven bits counted from 1980, which ends at 1980 + 127 = 2107. Other
    // years give -1.
    if (t.Year < 1980 || t.Year > 2107)
        return -1;
    const int date = ((t.Year - 1980) << 9) | (t.Month << 5) | t.Day;
    // Five bits are left for the seconds, so they are stored in steps of two: 59 is stored as 29.
    const int clock = (t.Hour << 11) | (t.Minute << 5) | (t.Second / 2);
    // The date takes the upper half and sets the sign bit from 2044 on, so a valid stamp may be
    // negative. Callers must compare with -1 and not test for less than 0.
    return static_cast<int>((static_cast<unsigned>(date) << 16) | static_cast<unsigned>(clock));
}

// Starts with the entry already in FindData and moves on past entries with an excluded attribute,
// then copies the match to the record's plain fields. Returns 0 or the last error and leaves the
// handle open either way.
int MatchFound(TSearchRecW& f)
{
    while ((static_cast<int>(f.FindData.dwFileAttributes) & f.ExcludeAttr) != 0)
        if (!Ukt_FindNextFileW(f.FindHandle, f.FindData))
            return static_cast<int>(Ukt_GetLastError());
    f.Time = DosDateTime(f.FindData.ftLastWriteTime);
    f.Size = static_cast<Int64>((UInt64(f.FindData.nFileSizeHigh) << 32) | f.FindData.nFileSizeLow);
    f.Attr = static_cast<int>(f.FindData.dwFileAttributes);
    f.Name = WideString(f.FindData.cFileName);
    return 0;
}

} // namespace

int WideFileAge(const WideString& fileName)
{
    WIN32_FIND_DATAW data;
    if (!FindData(fileName, data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return DosDateTime(data.ftLastWriteTime);
}

bool WideFileAge(const WideString& fileName, TDateTime& fileDateTime)
{
    WIN32_FIND_DATAW data;
    if (!FindData(fileName, data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const Int64 ms = FileTimeToUnixMs(data.ftLastWriteTime);
    const Int64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const UktPlatform::TLocalTime t = UktPlatform::ToLocalTime(seconds);
    // seconds was rounded down, so this lies between 0 and 999 even before 1970: for -1 ms it is
    // 999.
    const Int64 millisecond = ms - seconds * 1000;
    fileDateTime = DateSerial(t.Year, t.Month, t.Day) +
                   (t.Hour * 3600000.0 + t.Minute * 60000.0 + t.Second * 1000.0 + double(millisecond)) / 86400000.0;
    return true;
}

bool WideFileExists(const WideString& name)
{
    WIN32_FIND_DATAW data;
    return FindData(name, data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WideDirectoryExists(const WideString& name)
{
    const DWORD attributes = Ukt_GetFileAttributesW(name.c_str());
    // The failure value has all its bits set, the directory bit included, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int WideFileGetAttr(const WideString& fileName) { return static_cast<int>(Ukt_GetFileAttributesW(fileName.c_str())); }

bool WideFileSetAttr(const WideString& fileName, int attr)
{
    return Ukt_SetFileAttributesW(fileName.c_str(), static_cast<DWORD>(attr));
}

bool WideFileIsReadOnly(const WideString& fileName) { return (WideFileGetAttr(fileName) & faReadOnly) != 0; }

bool WideFileSetReadOnly(const WideString& fileName, bool readOnly)
{
    const int attributes = WideFileGetAttr(fileName);
    // -1 is the failure value. Without this test it would be taken for a set of attributes and
    // written back.
    if (attributes == -1)
        return false;
    return WideFileSetAttr(fileName, readOnly ? attributes | faReadOnly : attributes & ~faReadOnly);
}

bool WideRenameFile(const WideString& oldName, const WideString& newName)
{
    return Ukt_MoveFileW(oldName.c_str(), newName.c_str());
}

bool WideDeleteFile(const WideString& fileName) { return Ukt_DeleteFileW(fileName.c_str()); }

bool WideCopyFile(const WideString& fromFile, const WideString& toFile, bool failIfExists)
{
    return Ukt_CopyFileW(fromFile.c_str(), toFile.c_str(), failIfExists);
}

bool WideCreateDir(const WideString& dir) { return Ukt_CreateDirectoryW(dir.c_str(), nullptr); }
bool WideRemoveDir(const WideString& dir) { return Ukt_RemoveDirectoryW(dir.c_str()); }
bool WideSetCurrentDir(const WideString& dir) { return Ukt_SetCurrentDirectoryW(dir.c_str()); }

WideString WideGetCurrentDir()
{
    WideChar buffer[MAX_PATH];
    const DWORD n = Ukt_GetCurrentDirectoryW(MAX_PATH, buffer);
    if (n == 0)
        return WideString();
    // As in WideExpandFileName, a result this large is the room needed and not a length written.
    if (n >= static_cast<DWORD>(MAX_PATH)) {
        std::vector<WideChar> large(n + 1);
        const DWORD m = Ukt_GetCurrentDirectoryW(n + 1, large.data());
        return WideString(large.data(), m);
    }
    return WideString(buffer, n);
}

// Climbs to the nearest folder that exists and creates the missing ones on the way back: for
// "a/b/c" first "a", then "a/b", then "a/b/c". Folders already created stay if a later one fails.
// An empty name raises instead of giving false.
bool WideForceDirectories(const WideString& dir)
{
    if (dir.empty())
        throw EUktGeneralError("Unable to create directory");
    const WideString path = WideExcludeTrailingPathDelimiter(dir);
    // Only a root needs no creating: "/", a drive ("C:") or a network share ("//srv/share").
    if (path.empty() || path == WideExtractFileDrive(path) || WideDirectoryExists(path))
        return true;
    // The parent keeps its closing delimiter, which the next level strips. A relative name's first
    // folder has an empty parent and is created directly.
    const WideString parent = WideExtractFilePath(path);
    // Stops the climb where it makes no progress: a path ending in a colon, such as "ab:", is its
    // own parent and would recurse without end.
    if (parent == path)
        return true;
    if (!parent.empty() && !WideForceDirectories(parent))
        return false;
    return WideCreateDir(path);
}

WideString WideFileSearch(const WideString& name, const WideString& dirList)
{
    // The name is first tried as it stands, then behind each folder of the list in order. An empty
    // result means that no candidate exists as a file.
    WideString candidate = name;
    size_t p = 0;
    while (!WideFileExists(candidate)) {
        while (p < dirList.size() && dirList[p] == u';')
            ++p;
        if (p >= dirList.size())
            return WideString();
        size_t end = dirList.find(u';', p);
        if (end == WideString::npos)
            end = dirList.size();
        WideString dir = dirList.substr(p, end - p);
        p = end;
        // Nothing is inserted after a colon, so "C:" stays the current folder of that drive and
        // does not become its root.
        if (!dir.empty() && dir.back() != u':' && !IsDelim(dir.back()))
            dir.push_back(UktPathDelim);
        candidate = dir + name;
    }
    return candidate;
}

int WideFindFirst(const WideString& path, int attr, TSearchRecW& f)
{
    // Of these four attributes, the ones not asked for are excluded; others, such as read-only,
    // never hide an entry. Asking for faDirectory adds folders to the ordinary files and does not
    // limit the search to folders.
    f.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    f.FindHandle = Ukt_FindFirstFileW(path.c_str(), f.FindData);
    if (f.FindHandle == INVALID_HANDLE_VALUE)
        return static_cast<int>(Ukt_GetLastError());
    const int result = MatchFound(f);
    // Without a match the search is closed here, so a caller needs WideFindClose only after a
    // result of 0. The error code was saved beforehand, so closing cannot change it.
    if (result != 0)
        WideFindClose(f);
    return result;
}

int WideFindNext(TSearchRecW& f)
{
    // The handle has this value after WideFindClose or a failed WideFindFirst, so a further call
    // gives an error code instead of using a closed search.
    if (f.FindHandle == INVALID_HANDLE_VALUE)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    if (!Ukt_FindNextFileW(f.FindHandle, f.FindData))
        return static_cast<int>(Ukt_GetLastError());
    // The handle stays open even when no entry is left; the caller ends the search with
    // WideFindClose.
    return MatchFound(f);
}

void WideFindClose(TSearchRecW& f)
{
    if (f.FindHandle != INVALID_HANDLE_VALUE) {
        Ukt_FindClose(f.FindHandle);
        // Marks the record as closed, so a second call does nothing.
        f.FindHandle = INVALID_HANDLE_VALUE;
    }
}

// ---- Modules ------------------------------------------------------------------------------------

WideString WideGetModuleFileName(HMODULE module)
{
    WideChar buffer[MAX_PATH + 1];
    const DWORD n = Ukt_GetModuleFileNameW(module, buffer, MAX_PATH);
    if (n == 0)
        UktRaiseLastOSError();
    return WideString(buffer, n);
}

HMODULE WideSafeLoadLibrary(const WideString& fileName, UINT /*errorMode*/)
{
    // No error boxes exist to suppress here, so the error mode has nothing to change.
    return Ukt_LoadLibraryW(fileName.c_str());
}

HMODULE WideLoadPackage(const WideString& name)
{
    const HMODULE module = WideSafeLoadLibrary(name);
    if (module == 0) {
        // The loader's own text is preferred because it was made for this failure; the system's
        // message is used only when there is none. As every failure raises, the returned module is
        // never 0.
        WideString reason = Widen(UktPlatform::LoadLibraryError());
        if (reason.empty())
            reason = WideSysErrorMessage(static_cast<int>(Ukt_GetLastError()));
        throw EPackageError("Can't load package " + Narrow(name) + ".\r\n" + Narrow(reason));
    }
    return module;
}

// ---- Dates --------------------------------------------------------------------------------------

bool UktTryStrToDateTime(const WideString& s, TDateTime& value) { return TryParseDateTime(s, 0, value); }
bool UktTryStrToDate(const WideString& s, TDateTime& value) { return TryParseDateTime(s, 2, value); }
bool UktTryStrToTime(const WideString& s, TDateTime& value) { return TryParseDateTime(s, 1, value); }

bool ValidDateTimeStr(const WideString& s)
{
    // The value is dropped, as only the success of the parse matters. The check therefore accepts
    // exactly what the matching conversion accepts, including the framework parser's second
    // chance.
    TDateTime value;
    return UktTryStrToDateTime(s, value);
}

bool ValidDateStr(const WideString& s)
{
    TDateTime value;
    return UktTryStrToDate(s, value);
}

bool ValidTimeStr(const WideString& s)
{
    TDateTime value;
    return UktTryStrToTime(s, value);
}

TDateTime UktStrToDateTimeDef(const WideString& s, TDateTime defaultValue)
{
    TDateTime value;
    return UktTryStrToDateTime(s, value) ? value : defaultValue;
}

TDateTime UktStrToDateDef(const WideString& s, TDateTime defaultValue)
{
    TDateTime value;
    return UktTryStrToDate(s, value) ? value : defaultValue;
}

TDateTime UktStrToTimeDef(const WideString& s, TDateTime defaultValue)
{
    TDateTime value;
    return UktTryStrToTime(s, value) ? value : defaultValue;
}

TDateTime UktStrToDateTime(const WideString& s)
{
    TDateTime value;
    if (!UktTryStrToDateTime(s, value))
        RaiseDateError(s, "'%s' is not a valid date and time");
    return value;
}

TDateTime UktStrToDate(const WideString& s)
{
    TDateTime value;
    if (!UktTryStrToDate(s, value))
        RaiseDateError(s, "'%s' is not a valid date");
    return value;
}

TDateTime UktStrToTime(const WideString& s)
{
    TDateTime value;
    if (!UktTryStrToTime(s, value))
        RaiseDateError(s, "'%s' is not a valid time");
    return value;
}

// ---- Currency and locale ------------------------------------------------------------------------

WideString UktCurrToStr(TUktCurrency value, const CURRENCYFMTW* format)
{
    // The amount is written exactly from its fixed-point value (a float text could turn a large
    // amount into exponent form, which no currency format reads).
    const bool negative = value < 0;
    // The subtraction is unsigned so that the lowest value, which has no positive counterpart,
    // still gives its magnitude.
    const UInt64 magnitude = negative ? UInt64(0) - UInt64(value) : UInt64(value);
    char digits[40];
    // The four decimals are padded with zeros: -15000 becomes "-1.5000" and 15 becomes "0.0015".
    // The sign is written separately because an amount such as -5000 has a whole part of 0, which
    // cannot carry it. The system call expects a point here in every locale.
    std::snprintf(digits, sizeof digits, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 10000), static_cast<unsigned long long>(magnitude % 10000));
    const WideString number = Widen(digits);
    WideChar buffer[64];
    const int n = Ukt_GetCurrencyFormatW(GetThreadLocale(), 0, number.c_str(), format, buffer, 64);
    if (n == 0)
        UktRaiseLastOSError();
    return WideString(buffer);
}

TUktCurrency UktStrToCurr(const WideString& s)
{
    TUktCurrency value = 0;
    if (!TryParseCurrency(s, value))
        throw EConvertError("Type mismatch.\r\n'" + Narrow(s) + "' is not a valid currency value");
    return value;
}

bool ValidCurrencyStr(const WideString& s)
{
    TUktCurrency value = 0;
    return TryParseCurrency(s, value);
}

TUktCurrency UktStrToCurrDef(const WideString& s, TUktCurrency defaultValue)
{
    TUktCurrency value = 0;
    return TryParseCurrency(s, value) ? value : defaultValue;
}

CURRENCYFMTW GetDefaultCurrencyFmt()
{
    // The returned structure only points to its three texts, and these variables own them. They
    // stay valid until the next call on the same thread, which overwrites them, or until the
    // thread ends.
    thread_local WideString decimalSeparator;
    thread_local WideString thousandSeparator;
    thread_local WideString currencySymbol;
    const LCID locale = GetThreadLocale();
    auto number = [&](DWORD type, const WideString& defaultText) {
        const WideString text = WideGetLocaleStr(locale, type, defaultText);
        // Two fallbacks in turn: locale text that is no number gives way to the default text, and
        // that in turn to 0.
        return static_cast<UINT>(StrToIntDef(Narrow(text), StrToIntDef(Narrow(defaultText), 0)));
    };
    CURRENCYFMTW format;
    format.NumDigits = number(LOCALE_ICURRDIGITS, u"2");
    format.LeadingZero = number(LOCALE_ILZERO, u"1");
    const WideString grouping = WideGetLocaleStr(locale, LOCALE_SMONGROUPING, u"3;0");
    // Only the first digit of the grouping is used: "3;0" gives groups of 3.
    format.Grouping = static_cast<UINT>(StrToIntDef(Narrow(grouping.substr(0, 1)), 3));
    decimalSeparator = WideGetLocaleStr(locale, LOCALE_SMONDECIMALSEP, u".");
    thousandSeparator = WideGetLocaleStr(locale, LOCALE_SMONTHOUSANDSEP, u",");
    format.NegativeOrder = number(LOCALE_INEGCURR, u"0");
    format.PositiveOrder = number(LOCALE_ICURRENCY, u"0");
    currencySymbol = WideGetLocaleStr(locale, LOCALE_SCURRENCY, u"");
    // The pointers are taken after all three texts have been assigned, since an assignment may
    // move a text's buffer.
    format.lpDecimalSep = decimalSeparator.c_str();
    format.lpThousandSep = thousandSeparator.c_str();
    format.lpCurrencySymbol = currencySymbol.c_str();
    return format;
}

WideString WideGetLocaleStr(LCID locale, DWORD localeType, const WideString& defaultValue)
{
    WideChar buffer[255];
    const int n = Ukt_GetLocaleInfoW(locale, localeType, buffer, 255);
    if (n <= 0)
        return defaultValue;
    // The count includes the closing zero, so it is one more than the text's length. A setting
    // that exists but is empty returns an empty text; the default is only for a failed query.
    return WideString(buffer, static_cast<size_t>(n - 1));
}

// ---- Wide formatting ----------------------------------------------------------------------------

Cardinal Ukt_WideFormatBuf(WideChar* buffer, Cardinal bufferLength, const WideChar* format, Cardinal formatLength,
                           TVarRecs args)
{
    const WideString pattern = ReplaceFloatingArgumentsInFormatString(WideString(format, formatLength), args);
    // The pattern may differ in length from format, so its own data and size are passed on, not
    // formatLength.
    return WideFormatBuf(buffer, bufferLength, pattern.data(), static_cast<Cardinal>(pattern.size()), args);
}

void Ukt_WideFmtStr(WideString& result, const WideString& format, TVarRecs args)
{
    Cardinal size = 0;
    Cardinal last = 0;
    // A short format is tried in a buffer on the stack first, which spares most calls a trial
    // allocation on the heap.
    if (format.size() < 3072) {
        WideChar local[4096];
        size = 4096;
        last = Ukt_WideFormatBuf(local, size - 1, format.c_str(), static_cast<Cardinal>(format.size()), args);
        // A result that fills all the room may have been cut off, so only a shorter one is
        // accepted. With 4095 units written, the loop below tries again with 8192.
        if (last < size - 1) {
            result.assign(local, last);
            return;
        }
    } else {
        size = static_cast<Cardinal>(format.size());
        // Makes the loop condition true for its first pass. The size is doubled before it is used,
        // so a format of 4000 units starts with a buffer of 8000.
        last = size;
    }
    while (last >= size - 1) {
        size *= 2;
        result.assign(size, u'\0');
        last = Ukt_WideFormatBuf(result.data(), size - 1, format.c_str(), static_cast<Cardinal>(format.size()), args);
    }
    // Cuts off the zeros that remain from filling the buffer.
    result.resize(last);
}

WideString Ukt_WideFormat(const WideString& format, TVarRecs args)
{
    WideString result;
    Ukt_WideFmtStr(result, format, args);
    return result;
}
