// The filter-expression matcher of the grid's filtering and finding.
// Every text is taken with its length (cells may hold 0x00 bytes); a comparison operand is cut at
// 255 characters, and a malformed expression simply fails to match.
#include "grid/support/Gxutil.h"

#include "framework/core/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr size_t MaxOperand = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// Case folding for the case-blind match. Pure ASCII text folds the same in every code page the
// framework knows, which spares the code-page conversion for the common cell.
AnsiString FoldCase(const AnsiString& text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return AnsiUpperCase(text);
    }
    AnsiString result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

AnsiString RemoveBlanksOutsideQuotes(const AnsiString& text)
{
    AnsiString result;
    result.reserve(text.size());
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ' ' && !quoted)
            continue;
        result.push_back(c);
    }
    return result;
}

// The locale decimal separator becomes ".", thousand separators are dropped.
AnsiString NormalizeNumber(std::string_view text, const TFormatSettings& settings)
{
    AnsiString result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == settings.ThousandSeparator && c != settings.DecimalSeparator)
            continue;
        result.push_back(c == settings.DecimalSeparator ? '.' : c);
    }
    return result;
}

// A floating-point number with "." as decimal point: an optional sign, digits with at most one point,
// and an optional exponent. Blanks around it are allowed.
bool ReadNumber(std::string_view text, double& value)
{
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    text = text.substr(begin, end - begin);
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const size_t exponentStart = j;
        while (j < text.size() && IsDigit(text[j]))
            ++j;
        if (j == exponentStart)
            return false;
        i = j;
    }
    if (i != text.size())
        return false;
    const std::string number(text);
    char* stop = nullptr;
    value = std::strtod(number.c_str(), &stop);
    return stop == number.c_str() + number.size();
}

// Day, month and year in the order of the locale's short-date format, split at its date separator.
// `shaped` tells that the text looks like a date and nothing else: exactly two separators, day and
// month of one or two digits and a year of one to four.
bool ParseLocaleDate(std::string_view text, const TFormatSettings& settings, TDateTime& date, bool& shaped)
{
    shaped = false;
    const char sep = settings.DateSeparator;
    const size_t first = text.find(sep);
    if (first == std::string_view::npos)
        return false;
    const size_t second = text.find(sep, first + 1);
    if (second == std::string_view::npos)
        return false;
    const std::string_view parts[3] = {text.substr(0, first), text.substr(first + 1, second - first - 1),
                                       text.substr(second + 1)};
    int values[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const std::string_view part = parts[k];
        if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), IsDigit))
            return false;
        for (char c : part)
            values[k] = values[k] * 10 + (c - '0');
    }
    // The fields in the order of the format: D, M and Y by their first place in it.
    const AnsiString format = UpperCase(settings.ShortDateFormat);
    std::pair<size_t, int> order[3] = {{format.find('D'), 0}, {format.find('M'), 1}, {format.find('Y'), 2}};
    std::stable_sort(std::begin(order), std::end(order));
    int field[3] = {0, 0, 0};  // day, month, year
    size_t width[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        field[order[k].second] = values[k];
        width[order[k].second] = parts[k].size();
    }
    const int day = field[0], month = field[1], year = field[2];
    if (day >= 32 || month > 12 || day < 1 || month < 1 || year < 1 || year > 9999)
        return false;
    if (!TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), date))
        return false;
    shaped = width[0] <= 2 && width[1] <= 2 && width[2] <= 4;
    return true;
}

// The operand after an operator: blanks skipped, then up to a blank or an "&" or "|" outside double
// quotes; one double quote at each end dropped; at most 255 characters.
std::string_view ScanOperand(std::string_view condition, size_t start, bool* orEqual)
{
    size_t i = start;
    if (orEqual) {
        *orEqual = i < condition.size() && condition[i] == '=';
        if (*orEqual)
            ++i;
    }
    while (i < condition.size() && condition[i] == ' ')
        ++i;
    // Past a quote, 255 characters and a quote nothing more of the operand is used.
    const size_t scanEnd = std::min(condition.size(), i + MaxOperand + 2);
    size_t end = i;
    bool quoted = false;
    while (end < scanEnd) {
        const char c = condition[end];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ' ' || c == '&' || c == '|'))
            break;
        ++end;
    }
    std::string_view operand = condition.substr(i, end - i);
    if (!operand.empty() && operand.front() == '"')
        operand.remove_prefix(1);
    if (!operand.empty() && operand.back() == '"')
        operand.remove_suffix(1);
    if (operand.size() > MaxOperand)
        operand = operand.substr(0, MaxOperand);
    return operand;
}

// Byte order over at most 255 characters: negative when a sorts before b.
int CompareBytes(std::string_view a, std::string_view b)
{
    a = a.substr(0, std::min(a.size(), MaxOperand));
    b = b.substr(0, std::min(b.size(), MaxOperand));
    const size_t n = std::min(a.size(), b.size());
    const int r = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (r != 0)
        return r;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The sign of text against operand: dates first when both sides look like locale dates (so a date
// separator that is also the thousand separator does not turn dates into numbers), then numbers,
// then any locale dates, then bytes.
int CompareOperand(std::string_view text, std::string_view operand, const TFormatSettings& settings)
{
    TDateTime textDate = 0, operandDate = 0;
    bool textShaped = false, operandShaped = false;
    const bool operandIsDate = ParseLocaleDate(operand, settings, operandDate, operandShaped);
    const bool textIsDate = operandIsDate && ParseLocaleDate(text, settings, textDate, textShaped);
    const auto sign = [](double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); };
    if (operandIsDate && textIsDate && operandShaped && textShaped)
        return sign(textDate - operandDate);
    double textValue = 0, operandValue = 0;
    if (ReadNumber(NormalizeNumber(text, settings), textValue) &&
        ReadNumber(NormalizeNumber(operand, settings), operandValue))
        return sign(textValue - operandValue);
    if (operandIsDate && textIsDate)
        return sign(textDate - operandDate);
    return CompareBytes(text, operand);
}

// What a condition after a star gave for a suffix of the text, by the lengths of the two (each a suffix of
// the condition and text one match started with): a suffix is tried once, so a condition of many stars
// before a negation or comparison takes polynomial time, not time exponential in its stars.
// Where a condition's operators stand, found once for each condition a star leaves (each a suffix of the
// one the match started with, told apart by its length).
struct TConditionFacts {
    size_t greaterAt = std::string_view::npos;
    size_t lessAt = std::string_view::npos;
    size_t notAt = std::string_view::npos;
    bool caret = false;
    bool ampersand = false;
};

struct TSuffixResults {
    std::unordered_map<std::uint64_t, bool> results;
    std::unordered_map<size_t, TConditionFacts> facts;
    // The condition the match started with, and for each of its places the next place that holds neither
    // "!" nor a double quote, with whether a "!" lies between: a run of them is crossed in one step however
    // often a star tries the rest.
    std::string_view top;
    std::vector<size_t> plainAt;
    std::vector<bool> negatedBy;
};

// Crosses the "!" and double quotes from place c of the condition (a suffix of the one the match started
// with); a "!" among them sets negate.
size_t SkipMarks(std::string_view condition, size_t c, TSuffixResults& tried, bool& negate)
{
    const auto isMark = [](char ch) { return ch == '!' || ch == '"'; };
    if (condition.size() == tried.top.size()) {
        for (; c < condition.size() && isMark(condition[c]); ++c)
            negate = negate || condition[c] == '!';
        return c;
    }
    if (tried.plainAt.empty()) {
        const std::string_view top = tried.top;
        tried.plainAt.assign(top.size() + 1, top.size());
        tried.negatedBy.assign(top.size() + 1, false);
        for (size_t i = top.size(); i-- > 0;) {
            if (isMark(top[i])) {
                tried.plainAt[i] = tried.plainAt[i + 1];
                tried.negatedBy[i] = top[i] == '!' || tried.negatedBy[i + 1];
            } else {
                tried.plainAt[i] = i;
            }
        }
    }
    const size_t offset = tried.top.size() - condition.size();
    negate = negate || tried.negatedBy[offset + c];
    return tried.plainAt[offset + c] - offset;
}

const TConditionFacts& FactsOf(std::string_view condition, TSuffixResults& tried)
{
    const auto known = tried.facts.find(condition.size());
    if (known != tried.facts.end())
        return known->second;
    TConditionFacts facts;
    facts.greaterAt = condition.find('>');
    facts.lessAt = condition.find('<');
    facts.notAt = condition.find('!');
    facts.caret = Contains(condition, '^');
    facts.ampersand = Contains(condition, '&');
    return tried.facts.emplace(condition.size(), facts).first->second;
}

// A star before a comparison or negation tries the rest of the condition as a condition of its own, one
// nesting deeper. Past this many such stars a condition is refused as malformed: it matches nothing, in
// bounded stack and time.
constexpr size_t MaxStarNesting = 64;

size_t StarNesting(std::string_view condition)
{
    const size_t last = condition.find_last_of("<>!");
    if (last == std::string_view::npos)
        return 0;
    size_t runs = 0;
    for (size_t i = 0; i < last; ++i)
        if (condition[i] == '*' && (i == 0 || condition[i - 1] != '*'))
            ++runs;
    return runs;
}

bool MatchesAt(std::string_view condition, std::string_view text, const TFormatSettings& settings,
               TSuffixResults& tried);

// Whether the pattern, which follows a star, matches some suffix of the text. The pattern holds no
// comparison or negation: * ? backslash and skipped quotes. Backtracking goes to the last star only,
// so the time is proportional to pattern times text however many stars the pattern holds.
bool StarWildcard(std::string_view pattern, std::string_view text)
{
    size_t p = 0, t = 0;
    size_t starPattern = 0, starText = 0;
    while (true) {
        while (p < pattern.size() && pattern[p] == '"')
            ++p;
        if (p < pattern.size() && pattern[p] == '*') {
            while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '"'))
                ++p;
            starPattern = p;
            starText = t;
            continue;
        }
        if (p == pattern.size() && t == text.size())
            return true;
        bool step = false;
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '?') {
                step = t < text.size();
                if (step)
                    ++p, ++t;
            } else if (c == '\\') {
                if (p + 1 == pattern.size()) {
                    // A closing backslash matches only the end of the text.
                    step = t == text.size();
                    if (step)
                        return true;
                } else {
                    step = t < text.size() && text[t] == pattern[p + 1];
                    if (step)
                        p += 2, ++t;
                }
            } else {
                step = t < text.size() && text[t] == c;
                if (step)
                    ++p, ++t;
            }
        }
        if (step)
            continue;
        if (starText >= text.size())
            return false;
        p = starPattern;
        t = ++starText;
    }
}

// The wildcard match of a whole condition; "!" negates. After a star, a rest holding comparisons or
// negation is a condition of its own and is tried against the remaining suffixes, shortest first.
bool WildcardMatch(std::string_view condition, std::string_view text, const TFormatSettings& settings,
                   TSuffixResults& tried)
{
    bool negate = false;
    size_t c = 0, t = 0;
    bool match = true;
    while (match && (c < condition.size() || t < text.size())) {
        if (c == condition.size()) {
            match = false;
            break;
        }
        const char ch = condition[c];
        if (ch == '!' || ch == '"') {
            c = SkipMarks(condition, c, tried, negate);
        } else if (ch == '*') {
            while (c < condition.size() && condition[c] == '*')
                ++c;
            const std::string_view rest = condition.substr(c);
            const std::string_view remaining = text.substr(t);
            if (rest.find_first_of("<>!") == std::string_view::npos) {
                match = StarWildcard(rest, remaining);
            } else {
                match = false;
                for (size_t k = remaining.size() + 1; k-- > 0 && !match;) {
                    const std::string_view suffix = remaining.substr(k);
                    const std::uint64_t key = (static_cast<std::uint64_t>(rest.size()) << 32) | suffix.size();
                    const auto known = tried.results.find(key);
                    if (known != tried.results.end()) {
                        match = known->second;
                    } else {
                        match = MatchesAt(rest, suffix, settings, tried);
                        tried.results.emplace(key, match);
                    }
                }
            }
            return negate ? !match : match;
        } else if (ch == '?') {
            match = t < text.size();
            ++c, ++t;
        } else if (ch == '\\') {
            if (c + 1 == condition.size()) {
                match = t == text.size();
                ++c;
            } else {
                match = t < text.size() && text[t] == condition[c + 1];
                c += 2, ++t;
            }
        } else {
            match = t < text.size() && text[t] == ch;
            ++c, ++t;
        }
    }
    return negate ? !match : match;
}

bool MatchesAt(std::string_view condition, std::string_view text, const TFormatSettings& settings,
               TSuffixResults& tried)
{
    const TConditionFacts& facts = FactsOf(condition, tried);
    const size_t greaterAt = facts.greaterAt;
    const size_t lessAt = facts.lessAt;
    const size_t notAt = facts.notAt;
    bool greater = true, less = true;
    bool greaterSeen = false, lessSeen = false;
    if (greaterAt != std::string_view::npos) {
        bool orEqual = false;
        const std::string_view operand = ScanOperand(condition, greaterAt + 1, &orEqual);
        const int order = CompareOperand(text, operand, settings);
        greater = orEqual ? order >= 0 : order > 0;
        greaterSeen = true;
    }
    if (lessAt != std::string_view::npos) {
        bool orEqual = false;
        const std::string_view operand = ScanOperand(condition, lessAt + 1, &orEqual);
        const int order = CompareOperand(text, operand, settings);
        less = orEqual ? order <= 0 : order < 0;
        lessSeen = true;
    }
    if (notAt != std::string_view::npos) {
        if (greaterAt == std::string_view::npos)
            greaterSeen = true;
        if (lessAt == std::string_view::npos)
            lessSeen = true;
    }
    if (facts.caret && (greaterSeen || lessSeen))
        return greater || less;
    if (facts.ampersand && greaterSeen && lessSeen)
        return greater && less;
    if (greaterAt != std::string_view::npos && greater)
        return true;
    if (lessAt != std::string_view::npos && less)
        return true;
    return WildcardMatch(condition, text, settings, tried);
}

bool MatchesAt(std::string_view condition, std::string_view text, const TFormatSettings& settings)
{
    if (StarNesting(condition) > MaxStarNesting)
        return false;
    TSuffixResults tried;
    tried.top = condition;
    return MatchesAt(condition, text, settings, tried);
}

}  // namespace

bool Matches(std::string_view condition, std::string_view text, const TFormatSettings& settings)
{
    return MatchesAt(condition, text, settings);
}

bool MatchStr(const AnsiString& condition, const AnsiString& text, bool caseSensitive, const TFormatSettings& settings)
{
    if (caseSensitive)
        return MatchesAt(condition, text, settings);
    return MatchesAt(FoldCase(condition), FoldCase(text), settings);
}

bool MatchStrEx(const AnsiString& expression, const AnsiString& text, bool caseSensitive,
                const TFormatSettings& settings)
{
    AnsiString rest = RemoveBlanksOutsideQuotes(Trim(expression));
    if (!rest.empty() && rest[0] == '=')
        rest.erase(0, 1);
    static const TCharSet Operators = CharSet("&;^|");
    // Fold the text once for every part of the expression. Each operator is searched for from the end
    // of the part before it (a part starts outside quotes, as an operator is only found outside them),
    // so the expression is read once however many parts it has.
    const AnsiString subject = caseSensitive ? text : FoldCase(text);
    bool result = false;
    char pendingOperator = '\0';
    size_t start = 0;
    while (true) {
        int pos = -1;
        const char op = FirstChar(Operators, rest, pos, start);
        const size_t end = pos < 0 ? rest.size() : static_cast<size_t>(pos);
        const std::string_view part = std::string_view(rest).substr(start, end - start);
        const bool partResult =
            caseSensitive ? MatchesAt(part, subject, settings) : MatchesAt(FoldCase(AnsiString(part)), subject, settings);
        if (pendingOperator == '\0')
            result = partResult;
        else if (pendingOperator == '&')
            result = result && partResult;
        else
            result = result || partResult;
        if (pos < 0)
            break;
        pendingOperator = op;
        start = end + 1;
    }
    return result;
}
