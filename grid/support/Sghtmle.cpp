// Mini-HTML text functions: plain text, escaping, highlighting and the embedded form controls.
#include "grid/support/Sghtmle.h"

#include "framework/core/SysUtils.h"

#include <vector>

namespace {

// Works on cell markup as plain strings, without drawing anything. The text functions strip,
// escape and highlight it, relying on upper-cased copies that keep the length, so that an offset
// found in a copy fits the original. The control functions go through ControlElements, which finds
// the elements and has ParseControlTag read their attributes; the getters look a control up by ID,
// and SetControlValue splices a rebuilt element back in. FixMarkup and UnescapeMarkup are the two
// halves of a round trip: values are escaped when written and decoded when parsed.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Replaces every occurrence of an upper-case pattern, found in the upper-cased text.
AnsiString ReplaceAllNoCase(const AnsiString& text, const AnsiString& upperPattern, const AnsiString& replacement)
{
    const AnsiString upper = UpperCase(text);
    AnsiString result;
    size_t start = 0;
    // The pattern must not be empty, or start would stop advancing. The callers here meet this,
    // since their patterns include the angle brackets. The search resumes after the replaced text
    // in the original, so a replacement is never searched itself.
    for (size_t p = upper.find(upperPattern); p != AnsiString::npos; p = upper.find(upperPattern, start)) {
        result.append(text, start, p - start);
        result += replacement;
        start = p + upperPattern.size();
    }
    result.append(text, start, AnsiString::npos);
    return result;
}

// Markup offsets of the visible characters, in order. A tag runs from "<" to the first ">" after
// it; a "<" that is never closed ends the visible text.
std::vector<size_t> VisibleOffsets(const AnsiString& markup)
{
    std::vector<size_t> offsets;
    bool inTag = false;
    for (size_t i = 0; i < markup.size(); ++i) {
        const char c = markup[i];
        if (c == '<')
            inTag = true;
        // The tests stand in this order so that both brackets stay out: "<" switches the state
        // before its offset could be stored, and ">" switches it back only afterwards. For "a<b>c"
        // the offsets are 0 and 4.
        if (!inTag)
            offsets.push_back(i);
        if (c == '>')
            inTag = false;
    }
    return offsets;
}

// The place of one element in the markup with its parsed attributes. The offsets are valid only
// for the string that was scanned.
struct TElement {
    size_t Start = 0;  // offset of "<"
    size_t End = 0;    // offset after ">" (or the end of the markup)
    THTMLControlTag Tag;
};

// Every <CONTROL ...> element in order.
std::vector<TElement> ControlElements(const AnsiString& markup)
{
    static const AnsiString Opening = "<CONTROL ";
    const AnsiString upper = UpperCase(markup);
    std::vector<TElement> elements;
    size_t from = 0;
    for (size_t p = upper.find(Opening, from); p != AnsiString::npos; p = upper.find(Opening, from)) {
        // The first ">" ends the element, even one inside a quoted value. That is why
        // SetControlValue escapes the value it writes.
        const size_t close = markup.find('>', p);
        TElement element;
        element.Start = p;
        element.End = close == AnsiString::npos ? markup.size() : close + 1;
        // One less than the length of the opening, so the body starts at the blank after the name;
        // ParseControlTag skips it.
        const size_t bodyStart = p + Opening.size() - 1;
        const size_t bodyEnd = close == AnsiString::npos ? markup.size() : close;
        element.Tag = ParseControlTag(markup.substr(bodyStart, bodyEnd - bodyStart));
        elements.push_back(element);
        from = element.End;
    }
    return elements;
}

bool TakesInput(const THTMLControlTag& tag)
{
    return tag.Type != "BUTTON" && tag.Type != "CHECK" && tag.Type != "RADIO";
}

}  // namespace

// ---- Markup text utilities ----------------------------------------------------------------------

AnsiString HTMLStrip(const AnsiString& markup)
{
    // The line breaks are turned into CR LF before the loop, which would otherwise drop them like
    // any other tag. "a<BR>b<i>c" gives a, CR LF and then "bc".
    const AnsiString text = ReplaceAllNoCase(ReplaceAllNoCase(markup, "<BR>", "\r\n"), "<HR>", "\r\n");
    AnsiString result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            result.push_back(text[i++]);
            continue;
        }
        const size_t close = text.find('>', i);
        if (close == AnsiString::npos) {
            result.append(text, i, AnsiString::npos);
            break;
        }
        i = close + 1;
    }
    return result;
}

AnsiString FixMarkup(const AnsiString& text)
{
    // One pass: a text that already holds an escape (or anything resembling one) is escaped again,
    // so UnescapeMarkup always gives back the original.
    AnsiString result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '"':
            result += "&quot;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        default:
            result.push_back(c);
        }
    }
    return result;
}

// Tags are not recognised here: a blank between a tag's name and its attributes would be replaced
// as well, so this takes plain text, not markup.
AnsiString FixNonBreaking(const AnsiString& text)
{
    AnsiString result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            result += "&nbsp;";
        else
            result.push_back(c);
    }
    return result;
}

// Searches the visible characters alone and maps the matches back through offsets, so a match may
// span tags. With "a<b>bc</b>d", text "bc" and tag "hi", the offsets are 0, 4, 5, 10 and the match
// is at 1; the start tag goes in at 1 and the end tag at 6, giving "a<hi><b>bc</hi></b>d".
AnsiString HiLight(const AnsiString& markup, const AnsiString& text, const AnsiString& tag, bool caseSensitive)
{
    if (text.empty())
        return markup;
    const AnsiString startTag = "<" + tag + ">";
    const AnsiString endTag = "</" + tag + ">";
    const AnsiString find = caseSensitive ? text : UpperCase(text);
    const std::vector<size_t> offsets = VisibleOffsets(markup);
    AnsiString visible;
    visible.reserve(offsets.size());
    for (size_t offset : offsets)
        visible.push_back(markup[offset]);
    if (!caseSensitive)
        visible = UpperCase(visible);
    // Where a tag put before visible position n (1-based) goes: right after the visible character before
    // it, so the tags in front of that character stay after it; the start of the markup for the first.
    auto before = [&offsets](size_t n) { return n <= 1 ? size_t{0} : offsets[n - 2] + 1; };
    // The markup is copied once, the tags put in at their places: the matches only move forward, and a
    // match right after the previous one gets its start tag after the previous end tag.
    AnsiString result;
    size_t copied = 0;
    // Each search starts behind the previous match, so matches do not overlap: "aa" is found once
    // in "aaa".
    for (size_t found = visible.find(find); found != AnsiString::npos;
         found = visible.find(find, found + text.size())) {
        const size_t startAt = before(found + 1);
        const size_t endAt = before(found + 1 + text.size());
        result.append(markup, copied, startAt - copied);
        result += startTag;
        result.append(markup, startAt, endAt - startAt);
        result += endTag;
        copied = endAt;
    }
    result.append(markup, copied, AnsiString::npos);
    return result;
}

AnsiString UnHiLight(const AnsiString& markup, const AnsiString& tag)
{
    // ReplaceAllNoCase folds only the text, so the tag has to be upper-cased here for a lower-case
    // tag to be found.
    const AnsiString upperTag = UpperCase(tag);
    return ReplaceAllNoCase(ReplaceAllNoCase(markup, "<" + upperTag + ">", ""), "</" + upperTag + ">", "");
}

bool ReplaceFirstNoCase(const AnsiString& find, const AnsiString& replacement, AnsiString& text)
{
    if (find.empty())
        return false;
    const size_t p = UpperCase(text).find(UpperCase(find));
    if (p == AnsiString::npos)
        return false;
    text = text.substr(0, p) + replacement + text.substr(p + find.size());
    return true;
}

// ---- Form controls in markup --------------------------------------------------------------------

THTMLControlTag ParseControlTag(const AnsiString& element)
{
    THTMLControlTag tag;
    size_t i = 0;
    const size_t n = element.size();
    while (i < n) {
        while (i < n && (element[i] == ' ' || element[i] == '\t' || element[i] == '\r' || element[i] == '\n'))
            ++i;
        const size_t nameStart = i;
        while (i < n && element[i] != '=' && element[i] != ' ' && element[i] != '"')
            ++i;
        AnsiString name = UpperCase(element.substr(nameStart, i - nameStart));
        if (i < n && element[i] == '"') {
            // A stray quoted text: skip it whole so its content is never read as names.
            const size_t close = element.find('"', i + 1);
            i = close == AnsiString::npos ? n : close + 1;
            continue;
        }
        if (i >= n || element[i] != '=') {
            // The name can only be empty here at the end of the text. A bare word without "=" is
            // dropped by the continue, and the next turn reads on behind it.
            if (i == nameStart)
                ++i;
            continue;
        }
        ++i;  // "="
        AnsiString value;
        if (i < n && element[i] == '"') {
            const size_t close = element.find('"', i + 1);
            const size_t end = close == AnsiString::npos ? n : close;
            value = element.substr(i + 1, end - i - 1);
            i = close == AnsiString::npos ? n : close + 1;
        } else {
            const size_t start = i;
            // An unquoted value ends at the next blank: TYPE=edit WIDTH=40 gives the type EDIT and
            // the width 40.
            while (i < n && element[i] != ' ')
                ++i;
            value = element.substr(start, i - start);
        }
        // The first occurrence of each attribute counts.
        AnsiString* slot = nullptr;
        if (name == "TYPE")
            slot = &tag.Type;
        else if (name == "WIDTH")
            slot = &tag.Width;
        else if (name == "ID")
            slot = &tag.ID;
        else if (name == "VALUE")
            slot = &tag.Value;
        else if (name == "PROP")
            slot = &tag.Prop;
        // An attribute that was empty the first time leaves its slot free, so a later one with
        // text still fills it. Unknown names have no slot; their value has been read past and is
        // dropped.
        if (slot && slot->empty())
            *slot = std::move(value);
    }
    tag.Type = UpperCase(tag.Type);
    tag.Value = UnescapeMarkup(tag.Value);
    return tag;
}

AnsiString UnescapeMarkup(const AnsiString& text)
{
    // The names are upper-case because the text is folded with AsciiUpper before the comparison.
    static const struct {
        const char* Entity;
        char Character;
    } Entities[] = {{"&LT;", '<'}, {"&GT;", '>'}, {"&AMP;", '&'}, {"&QUOT;", '"'}};
    AnsiString result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool decoded = false;
        if (text[i] == '&') {
            for (const auto& entity : Entities) {
                const size_t length = std::char_traits<char>::length(entity.Entity);
                if (i + length > text.size())
                    continue;
                bool same = true;
                for (size_t k = 0; k < length && same; ++k)
                    same = AsciiUpper(text[i + k]) == entity.Entity[k];
                if (same) {
                    result.push_back(entity.Character);
                    // Moving past the whole entity keeps its result from being decoded again:
                    // "&amp;lt;" becomes "&lt;" and not "<".
                    i += length;
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded)
            result.push_back(text[i++]);
    }
    return result;
}

bool HasHTMLControl(const AnsiString& markup) { return UpperCase(markup).find("<CONTROL") != AnsiString::npos; }

AnsiString GetNextControlID(const AnsiString& markup, const AnsiString& id)
{
    bool passed = id.empty();
    for (const TElement& element : ControlElements(markup)) {
        // Tested before the ID comparison below, so the control carrying the given ID is never
        // returned as its own successor. A control found without an ID gives an empty result, the
        // same as finding none.
        if (passed && TakesInput(element.Tag))
            return element.Tag.ID;
        if (!passed && element.Tag.ID == id)
            passed = true;
    }
    return AnsiString();
}

// With several controls of one ID the first counts. When none has it, value keeps what the caller
// put there.
bool GetControlValue(const AnsiString& markup, const AnsiString& id, AnsiString& value)
{
    for (const TElement& element : ControlElements(markup)) {
        if (element.Tag.ID == id) {
            value = element.Tag.Value;
            return true;
        }
    }
    return false;
}

AnsiString GetControlProp(const AnsiString& markup, const AnsiString& id)
{
    for (const TElement& element : ControlElements(markup))
        if (element.Tag.ID == id)
            return element.Tag.Prop;
    // Empty both for an unknown ID and for a control without PROP; a caller that has to tell them
    // apart can ask GetControlValue.
    return AnsiString();
}

bool SetControlValue(AnsiString& markup, const AnsiString& id, const AnsiString& value)
{
    for (const TElement& element : ControlElements(markup)) {
        if (element.Tag.ID != id)
            continue;
        // The value was decoded by ParseControlTag, so it is escaped afresh; a raw quote would end
        // the attribute and a raw ">" the element. PROP was never decoded and goes back as it was
        // read. Attributes other than these five are not carried over.
        AnsiString rebuilt = "<CONTROL ID=\"" + id + "\" VALUE=\"" + FixMarkup(value) + "\" WIDTH=\"" +
                             element.Tag.Width + "\" TYPE=\"" + element.Tag.Type + "\"";
        if (!element.Tag.Prop.empty())
            rebuilt += " PROP=\"" + element.Tag.Prop + "\"";
        rebuilt += ">";
        // Start and End belong to the markup as scanned, so a second replacement would need a new
        // scan; returning straight away avoids using stale offsets.
        markup = markup.substr(0, element.Start) + rebuilt + markup.substr(element.End);
        return true;
    }
    return false;
}
