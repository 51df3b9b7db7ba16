// Grid utility routines for cell text: conversions, positions, kinds, short dates and encodings.
// The filter-expression matcher is in GxutilFilter.cpp.
#include "grid/support/Gxutil.h"

#include "framework/controls/Controls.h"
#include "framework/core/Classes.h"
#include "framework/core/TextCodec.h"

#include <cmath>
#include <string>
#include <utility>

namespace {

// Only the 26 ASCII letters change; bytes above 0x7F pass through, whatever the locale.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Works in one pass from left to right, and inserted text is not searched again, so CSVQuotes can
// replace a quote by two quotes and still come to an end. An empty search text is turned away
// first: it would match at the same place for ever.
AnsiString ReplaceAll(const AnsiString& text, std::string_view from, std::string_view to)
{
    if (from.empty() || text.find(from) == AnsiString::npos)
        return text;
    AnsiString result;
    result.reserve(text.size());
    size_t start = 0;
    for (size_t p = text.find(from); p != AnsiString::npos; p = text.find(from, start)) {
        result.append(text, start, p - start);
        result.append(to);
        start = p + from.size();
    }
    result.append(text, start, AnsiString::npos);
    return result;
}

AnsiString RemoveChar(const AnsiString& text, char ch)
{
    AnsiString result;
    result.reserve(text.size());
    for (char c : text)
        if (c != ch)
            result.push_back(c);
    return result;
}

// A whole text of decimal digits (no sign, no blanks), within the int range.
bool ReadDigits(std::string_view text, int& value)
{
    // Nine digits give at most 999999999, which fits an int, so the sum below needs no overflow
    // check. Ten digits are refused even where the number would fit.
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (char c : text) {
        // On this exit value holds the digits read so far, so callers may use it only after a true
        // result.
        if (!IsDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

[[noreturn]] void RaiseDateError() { throw EConvertError("Invalid argument to date encode"); }

// The range test comes before the casts to Word, where a year of 67560 would otherwise wrap round
// to 2024. A day that its month lacks, such as 30 February, passes the range test and is refused
// by TryEncodeDate; both cases raise EConvertError.
TDateTime EncodeDateChecked(int year, int month, int day)
{
    TDateTime result = 0;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 ||
        !TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), result))
        RaiseDateError();
    return result;
}

// Failure has two forms: text without two separators, or with a part that is no number, returns 0,
// while three numbers that form no date raise EConvertError. The separator is chosen by
// preference, "/" then "." then "-", and not by which comes first in the text.
TDateTime StrToShortDate(const AnsiString& text, bool dayFirst)
{
    size_t sep = text.find('/');
    if (sep == AnsiString::npos)
        sep = text.find('.');
    if (sep == AnsiString::npos)
        sep = text.find('-');
    if (sep == AnsiString::npos)
        return 0;
    // The second separator must be the same character as the first, so "1/2-2024" returns 0.
    const size_t second = text.find(text[sep], sep + 1);
    if (second == AnsiString::npos)
        return 0;
    int first = 0, middle = 0, year = 0;
    if (!TryStrToInt(text.substr(0, sep), first) || !TryStrToInt(text.substr(sep + 1, second - sep - 1), middle) ||
        !TryStrToInt(text.substr(second + 1), year))
        return 0;
    // A two-digit year takes a century; a year written in full stands as written.
    if (year >= 0 && year <= 99)
        year += year > 25 ? 1900 : 2000;
    // With dayFirst "3/4/24" becomes 3 April 2024, without it 4 March 2024. The century turns
    // after 25: a year of 25 gives 2025, and 26 gives 1926.
    return dayFirst ? EncodeDateChecked(year, middle, first) : EncodeDateChecked(year, first, middle);
}

// The DOS page that goes with an ANSI page.
int OemPageFor(int ansiCodePage)
{
    switch (ansiCodePage) {
    case 1250:
        return 852;
    case 1251:
        return 866;
    case 1253:
        return 737;
    case 1254:
        return 857;
    case 1252:
        return 850;
    // A page without a case of its own falls back to 437.
    default:
        return 437;
    }
}

}  // namespace

TCharSet CharSet(std::string_view characters)
{
    // The cast to unsigned char in the loop matters where char is signed: a byte above 0x7F would
    // otherwise become a negative number and then a huge index.
    TCharSet set;
    for (char c : characters)
        set.set(static_cast<unsigned char>(c));
    return set;
}

// ---- Line feeds, quotes and counting --------------------------------------------------------------

AnsiString CSVQuotes(const AnsiString& text) { return ReplaceAll(text, "\"", "\"\""); }

// Scans in pairs: two in a row give one, and one without a partner is dropped, so a run of n
// leaves n / 2. With the double quote as ch, a""b"c becomes a"bc.
AnsiString DoubleToSingleChar(char ch, const AnsiString& text)
{
    if (text.find(ch) == AnsiString::npos)
        return text;
    AnsiString result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ch) {
            result.push_back(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == ch) {
            result.push_back(ch);
            ++i;
        }
    }
    return result;
}

// Looks for the first run of ch with an odd length, since even runs are doubled characters, and
// gives the 1-based position of the run's last character, both in pos and as the result. In a""b"c
// the pair is skipped and the answer is 5. No find gives 0.
int SinglePos(char ch, const AnsiString& text, int& pos)
{
    pos = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != ch) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] == ch)
            ++end;
        if ((end - i) % 2 == 1) {
            // The 0-based index just past the run equals the 1-based position of its last
            // character, so no correction is needed.
            pos = static_cast<int>(end);
            return pos;
        }
        i = end;
    }
    // Reached only when each run was even. A run that ends the text still counts as a find, so a""
    // gives 3.
    if (!text.empty() && text.back() == ch)
        pos = static_cast<int>(text.size());
    return pos;
}

int NumSingleChar(char ch, const AnsiString& text)
{
    // What SinglePos finds again and again, the text cut after each find: every run of the character of odd
    // length, and then once more a last run of even length that ends the text. Counted in one pass.
    int count = 0;
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        if (text[i] != ch) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < size && text[i] == ch)
            ++i;
        // For "a""b"" the first quote counts as an odd run, the middle pair does not, and the last
        // pair counts because it ends the text: the result is 2.
        if ((i - start) % 2 == 1 || i == size)
            ++count;
    }
    return count;
}

int NumChar(char ch, const AnsiString& text)
{
    int count = 0;
    for (char c : text)
        if (c == ch)
            ++count;
    return count;
}

int NumCharInStr(char ch, const AnsiString& text) { return NumChar(ch, text); }

// Only whole CR LF pairs are converted; a lone CR or LF stays. Quotes inside the text are not
// doubled here: CSVQuotes does that and has to run first, or it would double the outer pair as
// well.
void LineFeedsToCSV(AnsiString& text) { text = "\"" + ReplaceAll(text, "\r\n", std::string_view(&CSVLineBreak, 1)) + "\""; }

void LineFeedsToCSVNQ(AnsiString& text) { text = ReplaceAll(text, "\r\n", "\n"); }

// Undoes only the line breaks of LineFeedsToCSV; the surrounding quotes stay in the text.
void CSVToLineFeeds(AnsiString& text) { text = ReplaceAll(text, std::string_view(&CSVLineBreak, 1), "\r\n"); }

// The CR carries the break and the LF is then removed, so CR LF gives one "~" and not two. A lone
// LF disappears without a mark.
void LineFeedsToJava(AnsiString& text) { text = RemoveChar(ReplaceAll(text, "\r", "~"), '\n'); }

void JavaToLineFeeds(AnsiString& text)
{
    text = ReplaceAll(text, "~", "\r\n");
    // A text that is nothing but "^" stands for an empty one; inside longer text the character is
    // kept.
    if (text == "^")
        text.clear();
}

AnsiString LineFeedsToXLS(const AnsiString& text) { return RemoveChar(text, '\r'); }

AnsiString CRToLF(const AnsiString& text) { return RemoveChar(text, '\r'); }

AnsiString CLFToLF(const AnsiString& text) { return ReplaceAll(text, "\\n", "\r"); }

// The replacement is a backslash and the letter n, two plain characters, so the removal of real
// LFs afterwards does not touch it. CLFToLF turns the pair back into a CR alone, without the LF.
AnsiString LFToCLF(const AnsiString& text) { return RemoveChar(ReplaceAll(text, "\r", "\\n"), '\n'); }

AnsiString LfToFile(const AnsiString& text)
{
    // A bare LF would end the record in the line-based file as surely as a CR, so either converts.
    if (text.find_first_of("\r\n") == AnsiString::npos)
        return text;
    // Each break byte is exchanged for exactly one other byte, so the length stays the same and a
    // CR LF remains two distinguishable characters.
    AnsiString result = text;
    for (char& c : result) {
        if (c == '\r')
            c = FileCR;
        else if (c == '\n')
            c = FileLF;
    }
    return result;
}

AnsiString FileToLf(const AnsiString& text, bool multiLine)
{
    AnsiString result = text;
    if (result.find(FileLF) != AnsiString::npos) {
        for (char& c : result) {
            if (c == FileCR)
                c = '\r';
            else if (c == FileLF)
                c = '\n';
        }
    }
    if (multiLine)
        return result;
    // A single-line cell keeps only its first line. GetNextLine empties its argument here, which
    // is harmless to the caller because result is a local copy.
    return GetNextLine(result, false);
}

// Cuts the first line off text and returns it, leaving the remainder for the next call: "a\r\nb"
// returns "a" and leaves "b". The break is a CR, together with an LF directly after it; a lone LF
// stays inside the line. Without multiLine the remainder is thrown away.
AnsiString GetNextLine(AnsiString& text, bool multiLine)
{
    const size_t cr = text.find('\r');
    if (cr == AnsiString::npos) {
        AnsiString line = std::move(text);
        // A moved-from string has unspecified content, so it is cleared explicitly; callers can
        // rely on text being empty after the last line.
        text.clear();
        return line;
    }
    AnsiString line = text.substr(0, cr);
    size_t rest = cr + 1;
    if (rest < text.size() && text[rest] == '\n')
        ++rest;
    if (multiLine)
        text.erase(0, rest);
    else
        text.clear();
    return line;
}

// Counts CRs, the same break GetNextLine cuts at. Empty text is one line, and a closing break adds
// an empty last line: "a\r\nb\r" gives 3.
int LinesInText(const AnsiString& text, bool multiLine) { return multiLine ? 1 + NumChar('\r', text) : 1; }

AnsiString HTMLLineBreaks(const AnsiString& text) { return ReplaceAll(text, "\r", "<br>"); }

// Items are joined with nothing between them, and a null list gives empty text.
AnsiString StringListToText(TStrings* list)
{
    AnsiString result;
    if (!list)
        return result;
    for (int i = 0; i < list->GetCount(); ++i)
        result += list->Get(i);
    return result;
}

// ---- Positions and tokens -----------------------------------------------------------------------

int CharPos(char ch, const AnsiString& text)
{
    // Positions returned here are 1-based, which leaves 0 free to mean that the character is
    // absent.
    const size_t p = text.find(ch);
    return p == AnsiString::npos ? 0 : static_cast<int>(p) + 1;
}

// When nothing is found pos keeps its old value, unlike VarPos, which sets it to 0. Test the
// result, not pos.
int VarCharPos(char ch, const AnsiString& text, int& pos)
{
    const int p = CharPos(ch, text);
    if (p > 0)
        pos = p;
    return p;
}

// Only the text is folded to upper case, so ch must be passed in upper case; a lower-case letter
// cannot match. On failure pos is left alone.
int VarCharPosNC(char ch, const AnsiString& text, int& pos)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (AsciiUpper(text[i]) == ch) {
            pos = static_cast<int>(i) + 1;
            return pos;
        }
    }
    return 0;
}

int VarPos(const AnsiString& find, const AnsiString& text, int& pos)
{
    // The standard search finds an empty string at the start, which would come out as position 1;
    // the test makes it 0, not found.
    const size_t p = find.empty() ? AnsiString::npos : text.find(find);
    pos = p == AnsiString::npos ? 0 : static_cast<int>(p) + 1;
    return pos;
}

// Ignores case by raising the text alone, so find has to arrive in upper case already.
int FIPos(const AnsiString& find, const AnsiString& text)
{
    int pos = 0;
    return VarPos(find, UpperCase(text), pos);
}

// Finds the first character of the set outside double quotes. Here pos is 0-based and -1 means
// none, unlike the 1-based functions above. Searching a ">" > for ">" skips the quoted one at
// index 3 and gives 6. The quote itself cannot be found, even if it is in the set, and an unclosed
// quote hides the rest. The start, from, is taken to lie outside quotes.
char FirstChar(const TCharSet& set, const AnsiString& text, int& pos, size_t from)
{
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && set.test(static_cast<unsigned char>(c))) {
            pos = static_cast<int>(i);
            return c;
        }
    }
    pos = -1;
    return '\0';
}

// Removes the token and its separator from text. When the separator is absent the result is empty
// and text stays whole, so the last piece is what remains in text: "a;b" gives "a", then an empty
// result with "b" left over. An empty token before a leading separator looks the same in the
// result, but it does shorten text.
AnsiString GetToken(AnsiString& text, const AnsiString& separator)
{
    const size_t p = separator.empty() ? AnsiString::npos : text.find(separator);
    if (p == AnsiString::npos)
        return AnsiString();
    AnsiString token = text.substr(0, p);
    text.erase(0, p + separator.size());
    return token;
}

int StrPosWide(const WideString& find, const WideString& text)
{
    // Empty input counts as not found; without this test an empty find would report position 1.
    if (find.empty() || text.empty() || find.size() > text.size())
        return 0;
    const size_t p = text.find(find);
    return p == WideString::npos ? 0 : static_cast<int>(p) + 1;
}

bool IsURL(const AnsiString& text)
{
    // Either marker may stand anywhere in the text, and the comparison is case-sensitive.
    return text.find("://") != AnsiString::npos || text.find("mailto:") != AnsiString::npos;
}

// Whatever stands before the marker goes with it, not just the protocol name. "://" is tried
// first, and text with neither marker is left as it is.
void StripURLProtocol(AnsiString& text)
{
    size_t p = text.find("://");
    if (p != AnsiString::npos) {
        text.erase(0, p + 3);
        return;
    }
    p = text.find("mailto:");
    if (p != AnsiString::npos)
        text.erase(0, p + 7);
}

// ---- Cells and numbers --------------------------------------------------------------------------

bool NameToCell(const AnsiString& name, TPoint& point)
{
    // Reads names of the form "R12C3", in either case, as row 12 and column 3, which go to Y and X
    // in that order. The shortest valid name, "R1C1", has four characters, hence the length test.
    // The point is written only on success.
    const AnsiString upper = UpperCase(name);
    if (upper.size() <= 3 || upper[0] != 'R')
        return false;
    const size_t c = upper.find('C', 1);
    if (c == AnsiString::npos)
        return false;
    int row = 0, col = 0;
    if (!ReadDigits(std::string_view(upper).substr(1, c - 1), row) ||
        !ReadDigits(std::string_view(upper).substr(c + 1), col))
        return false;
    point.X = col;
    point.Y = row;
    return true;
}

bool IsInGridRect(const TRect& gridRect, int col, int row)
{
    // Right and Bottom are cells inside the range, unlike the exclusive edges of a pixel
    // rectangle.
    return col >= gridRect.Left && col <= gridRect.Right && row >= gridRect.Top && row <= gridRect.Bottom;
}

// A limit of zero or less is switched off, and equal limits switch off both. With min 0 and max
// 100, a value of 150 becomes 100 but -5 stays -5.
int CheckLimits(int value, int min, int max)
{
    if (min == max)
        return value;
    if (value > max && max > 0)
        return max;
    if (value < min && min > 0)
        return min;
    return value;
}

AnsiString RectString(const TRect& rect)
{
    return "[" + IntToStr(rect.Left) + ":" + IntToStr(rect.Top) + "][" + IntToStr(rect.Right) + ":" +
           IntToStr(rect.Bottom) + "]";
}

// Moves by one unit only: days, months or years. If none or more than one of the steps is set, the
// steps are ignored and difference is added instead. Month and year steps can raise EConvertError
// when the result leaves the years 1 to 9999.
TDateTime GetNextDate(TDateTime date, int yearStep, int monthStep, int dayStep, TDateTime difference)
{
    const bool onlyDay = dayStep != 0 && yearStep == 0 && monthStep == 0;
    const bool onlyYear = yearStep != 0 && monthStep == 0 && dayStep == 0;
    const bool onlyMonth = monthStep != 0 && yearStep == 0 && dayStep == 0;
    if (onlyDay)
        return date + dayStep;
    if (!onlyYear && !onlyMonth)
        return date + difference;
    Word year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // Months counted from year 0 so that a negative step borrows whole years by floor division.
    long months = static_cast<long>(year) * 12 + (month - 1) + (onlyMonth ? monthStep : 12L * yearStep);
    // Integer division rounds towards zero, so negative totals are rounded down by hand. One month
    // back from January 2024 is 2024 * 12 + 0 - 1 = 24287, which gives year 2023 with 11 left
    // over, thus month 12.
    const long newYear = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int newMonth = static_cast<int>(months - newYear * 12) + 1;
    if (newYear < 1 || newYear > 9999)
        RaiseDateError();
    // A day the target month lacks moves back to that month's last: 31 January 2024 plus one month
    // is 29 February.
    const int lastDay = DaysInAMonth(static_cast<Word>(newYear), static_cast<Word>(newMonth));
    const TDateTime newDate = EncodeDateChecked(static_cast<int>(newYear), newMonth, day < lastDay ? day : lastDay);
    // The date was rebuilt from whole days, so the time of day is added again. Dates before day 0
    // carry a negative fraction that still counts forward from midnight, hence the absolute value.
    return ComposeDateTime(newDate, std::fabs(Frac(date)));
}

// ---- Kinds and conversions ----------------------------------------------------------------------

TTextType TextType(const AnsiString& text, bool htmlEnabled)
{
    // The first match wins: a leading "=" makes a formula even if tags follow, and the encoded
    // mark is checked before RTF and HTML.
    if (text.empty())
        return ttText;
    const AnsiString s = text + " ";
    if (s[0] == '=')
        return ttFormula;
    // The mark takes two bytes and the blank added above one, so a size over 4 below means that at
    // least one whole two-byte character follows the mark.
    if (s.compare(0, 2, EncodedWideMark) == 0) {
        // An encoded cell is a formula only when its first character is "=" (U+003D): a high byte
        // 0 and a low byte "=". Any other character whose low byte is 0x3D stays text.
        if (s.size() > 4 && s[2] == '\0' && s[3] == '=')
            return ttFormula;
        return ttUnicode;
    }
    if (s.compare(0, 2, "{\\") == 0)
        return ttRTF;
    // The opening tags are matched in upper case only, but any closing tag is enough: "<b>x</b>"
    // is HTML through its "</", while "<b>x" is plain text.
    if (htmlEnabled && (s.find("</") != AnsiString::npos || s.find("<B") != AnsiString::npos ||
                        s.find("<I") != AnsiString::npos))
        return ttHTML;
    return ttText;
}

TAutoType IsType(const AnsiString& text, const TFormatSettings& settings)
{
    if (text.empty())
        return atString;
    const char decimal = settings.DecimalSeparator;
    const char thousand = settings.ThousandSeparator;
    // A second minus sign, decimal separator or thousand separator settles the matter before the
    // scan; the loop then only has to judge where the single ones stand.
    if (NumChar('-', text) > 1 || NumChar(decimal, text) > 1 || NumChar(thousand, text) > 1)
        return atString;
    bool integral = true;
    bool floating = true;
    int lastThousand = -1;  // 1-based position; the start counts as -1
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int position = static_cast<int>(i) + 1;
        if (c == '-' && position > 1)
            return atString;
        if (IsDigit(c) || c == '-')
            continue;
        integral = false;
        if (c == thousand) {
            // Starting from -1, a separator at position 1 is only 2 away and fails, while one at
            // position 2 is 3 away and passes. So with "," as the thousand separator "1,234" is
            // atFloat and ",234" is atString.
            if (position - lastThousand < 3)
                floating = false;
            lastThousand = position;
        } else if (c != decimal) {
            floating = false;
        }
    }
    if (integral)
        return atNumeric;
    return floating ? atFloat : atString;
}

bool IsDateStr(const AnsiString& text, const TFormatSettings& settings)
{
    // Searching from index 1 ignores a leading separator, and the second search starts at first +
    // 2 so that something stands between the two. "1/2/24" passes and "1//2" fails; the parts
    // themselves are not checked, so "a/b/c" passes too.
    const size_t first = text.find(settings.DateSeparator, 1);
    if (first == AnsiString::npos)
        return false;
    return text.find(settings.DateSeparator, first + 2) != AnsiString::npos;
}

AnsiString RemoveSeps(const AnsiString& text, const TFormatSettings& settings)
{
    // Produces a plain number text with "." as decimal point and a leading minus. With "," as
    // decimal and "." as thousand separator, "(1.234,50)" becomes "-1234.50": the brackets mean
    // negative, the dot is dropped and the comma replaced.
    AnsiString s = Trim(text);
    if (s.empty())
        return s;
    bool negative = s.size() >= 2 && s.front() == '(' && s.back() == ')';
    const char decimal = settings.DecimalSeparator;
    const char thousand = settings.ThousandSeparator;
    size_t start = 0;
    // Skips leading signs and symbols, remembering a minus on the way, so "-$5" gives "-5". The
    // loop stops with one character left, which the copy below then accepts or refuses.
    while (s.size() - start >= 2) {
        const char c = s[start];
        if (IsDigit(c) || c == 'E' || c == 'e' || c == thousand || c == decimal)
            break;
        if (c == '-')
            negative = true;
        ++start;
    }
    AnsiString result;
    for (size_t i = start; i < s.size(); ++i) {
        const char c = s[i];
        // This test must come before the one that accepts ".", or a dot used as thousand separator
        // would be kept as a decimal point.
        if (c == thousand)
            continue;
        if (c == decimal)
            result.push_back('.');
        else if (IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e')
            result.push_back(c);
        else
            break;
    }
    return negative ? "-" + result : result;
}

AnsiString FixDecimalSeparator(const AnsiString& text, const TFormatSettings& settings)
{
    AnsiString result = text;
    // Acts only when the comma is the decimal separator, and only on the first comma.
    if (settings.DecimalSeparator == ',') {
        const size_t p = result.find(',');
        if (p != AnsiString::npos)
            result[p] = '.';
    }
    return result;
}

// Writes one character for each one read, with a capital at the start and after a blank,
// apostrophe, comma, hyphen or dot: "mary o'neil" becomes "Mary O'Neil". The rules after each
// character add the capital in "McDonald" and the numerals of a name.
AnsiString ShiftCase(const AnsiString& text)
{
    AnsiString result;
    result.reserve(text.size());
    const size_t length = text.size();
    bool capitalise = true;
    size_t firstMc = AnsiString::npos;  // 0-based index of the blank of the first " Mc" in the result
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\'' || c == ',' || c == '-' || c == '.') {
            capitalise = true;
            result.push_back(c);
        } else if (capitalise) {
            result.push_back(AsciiUpper(c));
            capitalise = false;
        } else {
            result.push_back(AsciiLower(c));
        }
        if (firstMc == AnsiString::npos && result.size() >= 3 && result.compare(result.size() - 3, 3, " Mc") == 0)
            firstMc = result.size() - 3;
        const size_t position = i + 1;  // 1-based position of this character
        // The numeral rule applies only within the last three characters, which lets "john smith
        // iii" end in "III" while "peter irving" becomes "Peter Irving". The " Mc" rule fires
        // once, right after the "c" of the first such name.
        if (result == "Mc")
            capitalise = true;
        else if (firstMc != AnsiString::npos && position == firstMc + 1 + 2 && position > 2)
            capitalise = true;
        else if (position + 2 >= length &&
                 ((result.size() >= 2 && result.compare(result.size() - 2, 2, " I") == 0) ||
                  (result.size() >= 3 && result.compare(result.size() - 3, 3, " II") == 0)))
            capitalise = true;
    }
    return result;
}

TDateTime StrToShortDateEU(const AnsiString& text) { return StrToShortDate(text, true); }

TDateTime StrToShortdateUS(const AnsiString& text) { return StrToShortDate(text, false); }

WideString DecodeWideStr(const AnsiString& text)
{
    // Text without the mark is ordinary ANSI text and is converted as such. The check also
    // guarantees two bytes, so the subtraction below cannot wrap.
    if (text.compare(0, 2, EncodedWideMark) != 0)
        return AnsiToWide(text);
    WideString result;
    result.reserve((text.size() - 2) / 2);
    // The high byte comes first: 0x20 0xAC gives U+20AC. The unsigned casts stop bytes above 0x7F
    // from spreading their sign into the high half. An odd byte at the end is ignored.
    for (size_t i = 2; i + 1 < text.size(); i += 2)
        result.push_back(static_cast<char16_t>((static_cast<unsigned char>(text[i]) << 8) |
                                               static_cast<unsigned char>(text[i + 1])));
    return result;
}

AnsiString EncodeWideStr(const WideString& text)
{
    AnsiString result = EncodedWideMark;
    result.reserve(2 + text.size() * 2);
    // Plain Latin letters give a zero high byte, so the result contains zero bytes and must be
    // handled by its length, not as a zero-terminated string. Empty input gives the mark alone.
    for (char16_t unit : text) {
        result.push_back(static_cast<char>(unit >> 8));
        result.push_back(static_cast<char>(unit & 0xFF));
    }
    return result;
}

int OemCodePage() { return OemPageFor(GetACP()); }

// Goes through UTF-16 from the ANSI page to the OEM page. A character the OEM page lacks is not
// restored by OemToString.
void StringToOem(AnsiString& text) { text = WideToCodePage(AnsiToWide(text), OemCodePage()); }

void OemToString(AnsiString& text) { text = WideToAnsi(CodePageToWide(text, OemCodePage())); }

void StringToPassword(AnsiString& text, char passwordChar)
{
    // Overwrites byte by byte, so the length stays that of the original text.
    for (char& c : text)
        c = passwordChar;
}

// A Windows colour holds red in its low byte, whereas HTML writes red first, so the bytes come out
// in reverse: 0x00FF8000 gives "0080FF". No "#" is added, and the top byte is ignored.
AnsiString HTMLColor(Cardinal color)
{
    return IntToHex(static_cast<int>(color & 0xFF), 2) + IntToHex(static_cast<int>((color >> 8) & 0xFF), 2) +
           IntToHex(static_cast<int>((color >> 16) & 0xFF), 2);
}

// Replaces text with a block in the Windows clipboard's HTML format: a header of byte offsets,
// then the page with the fragment between its two markers.
void MakeFragment(AnsiString& text)
{
    static constexpr char Doctype[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
    static constexpr char Opening[] =
        "<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head><body>"
        "<!--StartFragment-->";
    static constexpr char Closing[] = "<!--EndFragment--></body></html>";
    // The format demands UTF-8, and the offsets count its bytes, so conversion comes before any
    // measuring. When the ANSI page is already UTF-8 (65001) the text is moved instead of
    // converted.
    const AnsiString fragment = GetACP() == 65001 ? std::move(text) : WideToUtf8(AnsiToWide(text));
    // Each offset takes eight digits, more once it needs them; the header's length, and with it every
    // offset, is worked out again until the digits stop growing.
    const auto offset = [](const char* name, size_t value) {
        AnsiString digits = std::to_string(value);
        if (digits.size() < 8)
            digits.insert(0, 8 - digits.size(), '0');
        return name + digits + "\r\n";
    };
    const auto header = [&](size_t startHtml) {
        // Each sizeof includes the closing zero, which is not written, hence the - 1 each time.
        const size_t startFragment = startHtml + sizeof(Doctype) - 1 + sizeof(Opening) - 1;
        const size_t endFragment = startFragment + fragment.size();
        const size_t endHtml = endFragment + sizeof(Closing) - 1;
        return "Version:1.0\r\n" + offset("StartHTML:", startHtml) + offset("EndHTML:", endHtml) +
               offset("StartFragment:", startFragment) + offset("EndFragment:", endFragment);
    };
    size_t startHtml = 0;
    AnsiString head = header(startHtml);
    // The page starts where the header ends, so the header is right once its length equals the
    // offset it was built with. With eight-digit offsets the first pass gives 97 bytes, and the
    // second, built with 97, has the same length and ends the loop.
    while (head.size() != startHtml) {
        startHtml = head.size();
        head = header(startHtml);
    }
    // The text was either moved from or still holds its original, so it has to be emptied before
    // the parts are appended.
    text.clear();
    text.reserve(head.size() + sizeof(Doctype) + sizeof(Opening) + fragment.size() + sizeof(Closing));
    text.append(head).append(Doctype).append(Opening).append(fragment).append(Closing);
}

// The blend argument is cast without a check, so it must be null or point to a BLENDFUNCTION. The
// window needs the WS_EX_LAYERED style.
bool DynaLink_UpdateLayeredWindow(HWND window, HANDLE destinationDC, const TPoint* position, const TSize* size,
                                  HANDLE sourceDC, const TPoint* sourcePoint, Cardinal colorKey, const void* blend,
                                  DWORD flags)
{
    return UpdateLayeredWindow(window, destinationDC, position, size, sourceDC, sourcePoint, colorKey,
                               static_cast<const BLENDFUNCTION*>(blend), flags) != FALSE;
}

// This too needs WS_EX_LAYERED on the window. After it succeeds, UpdateLayeredWindow fails for the
// same window until that style has been cleared and set again.
bool DynaLink_SetLayeredWindowAttributes(HWND window, Cardinal colorKey, Byte alpha, DWORD flags)
{
    return SetLayeredWindowAttributes(window, colorKey, alpha, flags) != FALSE;
}
