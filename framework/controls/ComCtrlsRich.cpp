// The rich edit: character and paragraph formats kept beside the memo's text, the RTF reader and writer,
// searching and printing.
#include "framework/controls/ComCtrlsRich.h"

#include "framework/controls/Printers.h"
#include "framework/controls/RichDraw.h"
#include "framework/controls/TextSearch.h"
#include "framework/controls/qt/StdBackends.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

constexpr int MaxFontSize = 1638;        // points; the largest size rich text can carry
constexpr int MaxIndent = 22 * 72;       // points; 22 inches, wider than any page
constexpr int MaxOffset = MaxFontSize * 20;   // twips; a character is never raised beyond the largest size
// The depth is tested before each push, so 512 open groups are accepted and the next opening brace
// ends the read with EReadError.
constexpr size_t MaxGroupDepth = 512;

// Only the line feed counts as a break, so a CR LF pair is one break and not two.
bool IsBreak(WideChar ch) { return ch == u'\n'; }

// Counts over the half-open range from..to. Callers must keep from <= to <= text.size(), as
// nothing is clamped here.
int CountBreaks(const WideString& text, size_t from, size_t to)
{
    return static_cast<int>(std::count_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(to), IsBreak));
}

// The code page that 8-bit text of a font charset is written in.
int CharsetCodePage(int charset)
{
    switch (charset) {
    case 238: return 1250;   // EASTEUROPE
    case 204: return 1251;   // RUSSIAN
    case 161: return 1253;   // GREEK
    case 162: return 1254;   // TURKISH
    case 186: return 1257;   // BALTIC
    case 128: return 932;    // SHIFTJIS
    default: return 1252;
    }
}

// --- reading -------------------------------------------------------------------------------------------

struct TFontEntry {
    TFontName Name;
    int Charset = DEFAULT_CHARSET;
};

// The part of the reader's state that belongs to a group. It is pushed at an opening brace and put
// back at the closing one, so a bold or a skipped destination set inside the group ends with it.
struct TGroupState {
    TRichCharFormat Format;
    int UnicodeSkip = 1;
    bool Skip = false;            // a destination whose text is not part of the document
    int Destination = 0;          // 0 text, 1 font table, 2 colour table
    int CodePage = 1252;
};

// The signature "{\rtf" is recognised in any letter case, as writers that capitalise it expect.
bool HasRichTextSignature(const AnsiString& data, size_t start)
{
    static const char signature[] = "{\\rtf";
    if (data.size() < start + 5)
        return false;
    for (size_t i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(data[start + i])) != signature[i])
            return false;
    return true;
}

// Reads rich text in one pass: Read walks the bytes, ControlSymbol and ControlWord change the
// state, and AddByte, AddChar and Paragraph append to the document. The result has one character
// format for each text unit and one paragraph format more than there are breaks. Only a reference
// to the input is held, so that string must outlive the reader.
class TRtfReader {
public:
    TRtfReader(const AnsiString& rtf, const TRichCharFormat& defaultFormat) : FRtf(rtf), FDefault(defaultFormat) {}

    // Meant to be called once per reader, because the document is moved out at the end and the
    // font and colour tables are not reset at the start.
    TRichDocument Read()
    {
        size_t start = 0;
        while (start < FRtf.size() && (FRtf[start] == ' ' || FRtf[start] == '\r' || FRtf[start] == '\n' || FRtf[start] == '\t'))
            ++start;
        if (!HasRichTextSignature(FRtf, start))
            throw EReadError("Not a rich text stream");
        // Reading starts at the signature's own brace, so the document itself is the first group
        // on the stack. That is how the loop can tell when the document has ended.
        FPos = start;
        FDocument.Paras.clear();
        TGroupState root;
        root.Format = FDefault;
        FState = root;
        while (FPos < FRtf.size()) {
            const char ch = FRtf[FPos];
            if (ch == '{') {
                ++FPos;
                if (FStack.size() >= MaxGroupDepth)
                    throw EReadError("Rich text groups are nested too deeply");
                FStack.push_back(FState);
                FSkipping = 0;
            } else if (ch == '}') {
                ++FPos;
                // Must run before the outer state is restored, since it looks at the destination
                // of the group being closed to finish a font name that had no semicolon.
                EndGroup();
                if (FStack.empty())
                    break;   // a closing brace with no group open
                FState = FStack.back();
                FStack.pop_back();
                if (FStack.empty())
                    break;   // the document's own group closed; what follows it is not part of it
            } else if (ch == '\\') {
                ControlSymbol();
            } else if (ch == '\r' || ch == '\n') {
                // Raw line ends in the source only lay out the file. Breaks in the text come from
                // control words.
                ++FPos;
            } else {
                ++FPos;
                AddByte(static_cast<unsigned char>(ch));
            }
        }
        // The text after the last break is a paragraph too, even when it is empty. With this entry
        // the paragraph count is always the break count plus one.
        FDocument.Paras.push_back(FPara);
        return std::move(FDocument);
    }

private:
    void EndGroup()
    {
        if (FState.Destination == 1 && !FFontName.empty())
            EndFontEntry();
        FSkipping = 0;
    }

    // Stores the collected name under the current font number, replacing an earlier entry with
    // that number. Clearing the name afterwards keeps the semicolon and the closing brace that
    // follows it from storing the entry twice.
    void EndFontEntry()
    {
        AnsiString name = FFontName;
        while (!name.empty() && (name.back() == ';' || name.back() == ' '))
            name.pop_back();
        if (!name.empty())
            FFonts[FFontIndex] = TFontEntry{name, FFontCharset};
        FFontName.clear();
    }

    // A number after a control word, saturated so that hostile digits stay in range.
    bool ReadParameter(long long& value)
    {
        bool negative = false;
        if (FPos < FRtf.size() && FRtf[FPos] == '-') {
            negative = true;
            ++FPos;
        }
        if (FPos >= FRtf.size() || FRtf[FPos] < '0' || FRtf[FPos] > '9') {
            // A minus without digits is not a number, so it is handed back. In "\b-x" the word is
            // \b without a value and "-x" remains as text.
            if (negative)
                --FPos;
            return false;
        }
        long long number = 0;
        while (FPos < FRtf.size() && FRtf[FPos] >= '0' && FRtf[FPos] <= '9') {
            // The limit is applied after each digit. The product is thus never above about ten to
            // the twelfth, which fits a long long however many digits follow.
            number = std::min<long long>(number * 10 + (FRtf[FPos] - '0'), 100000000000LL);
            ++FPos;
        }
        value = negative ? -number : number;
        return true;
    }

    // Handles one backslash sequence, and moves past at least the backslash so that the loop in
    // Read makes progress. Symbols are dealt with here, while a sequence that starts with a letter
    // is split into word and number and given to ControlWord.
    void ControlSymbol()
    {
        ++FPos;   // the backslash
        if (FPos >= FRtf.size())
            return;
        const char ch = FRtf[FPos];
        if (ch == '\\' || ch == '{' || ch == '}') {
            ++FPos;
            AddByte(static_cast<unsigned char>(ch));
            return;
        }
        if (ch == '\'') {
            ++FPos;
            int value = 0, digits = 0;
            // Takes at most two hexadecimal digits, so \'e9 gives 14 * 16 + 9 = 233. With fewer
            // digits the value so far is used, and with none no byte is added.
            while (digits < 2 && FPos < FRtf.size() && std::isxdigit(static_cast<unsigned char>(FRtf[FPos]))) {
                const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(FRtf[FPos])));
                value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
                ++digits;
                ++FPos;
            }
            if (digits > 0)
                AddByte(static_cast<unsigned char>(value));
            return;
        }
        if (ch == '*') {
            ++FPos;
            // An optional destination: kept out unless it is the paragraph numbering this edit writes.
            if (FRtf.compare(FPos, 4, "\\pn\\") != 0 && FRtf.compare(FPos, 4, "\\pn ") != 0)
                FState.Skip = true;
            return;
        }
        if (ch == '~') {
            ++FPos;
            AddChar(0x00A0);
            return;
        }
        // The optional hyphen \- leaves nothing in the text, and the non-breaking hyphen \_
        // becomes an ordinary one.
        if (ch == '-' || ch == '_') {
            ++FPos;
            if (ch == '_')
                AddChar(u'-');
            return;
        }
        // A backslash right before a line end means the same as \par.
        if (ch == '\r' || ch == '\n') {
            ++FPos;
            Paragraph();
            return;
        }
        // An unknown symbol is dropped together with its backslash.
        if (!std::isalpha(static_cast<unsigned char>(ch))) {
            ++FPos;
            return;
        }
        AnsiString word;
        while (FPos < FRtf.size() && std::isalpha(static_cast<unsigned char>(FRtf[FPos])) && word.size() < 32)
            word += FRtf[FPos++];
        while (FPos < FRtf.size() && std::isalpha(static_cast<unsigned char>(FRtf[FPos])))
            ++FPos;   // an absurdly long word: not one this reader knows
        long long value = 0;
        const bool hasValue = ReadParameter(value);
        // One space after a control word only ends the word. A second space is text, so "\b  x"
        // yields " x".
        if (FPos < FRtf.size() && FRtf[FPos] == ' ')
            ++FPos;
        ControlWord(word, hasValue, value);
    }

    void ControlWord(const AnsiString& word, bool hasValue, long long value)
    {
        // ReadParameter can return values beyond an int, so they are brought into range before the
        // narrowing cast.
        const int number = static_cast<int>(std::clamp<long long>(value, -2000000000LL, 2000000000LL));
        // A toggle is on without a number or with one that is not zero: \b and \b1 turn bold on,
        // \b0 turns it off.
        const bool on = !hasValue || value != 0;
        if (word == "u") {
            AddUnicode(value);
            FSkipping = FState.UnicodeSkip;
            return;
        }
        // Any other control word ends the fallback, even when fewer bytes than announced have been
        // seen.
        FSkipping = 0;
        if (word == "bin") {
            // Binary data of the given length: never text, and never read past the end.
            FPos += static_cast<size_t>(std::clamp<long long>(value, 0, static_cast<long long>(FRtf.size() - FPos)));
            return;
        }
        TRichCharFormat& format = FState.Format;
        if (word == "fonttbl") { FState.Destination = 1; FState.Skip = false; return; }
        if (word == "colortbl") { FState.Destination = 2; FColors.clear(); FRed = FGreen = FBlue = 0; return; }
        // These destinations hold data about the document or copies of what the reader derives
        // itself. \pntext, for example, is a written-out bullet, which would otherwise appear as
        // text beside the numbering taken from \pnlvlblt.
        if (word == "info" || word == "stylesheet" || word == "pict" || word == "object" || word == "header"
            || word == "footer" || word == "fldinst" || word == "themedata" || word == "listtable"
            || word == "listoverridetable" || word == "generator" || word == "pntext") {
            FState.Skip = true;
            return;
        }
        if (FState.Destination == 1) {
            // A new font number closes an entry that is still open, so a table works both with one
            // group per font and as a plain list.
            if (word == "f" && hasValue) {
                if (!FFontName.empty())
                    EndFontEntry();
                FFontIndex = number;
                FFontCharset = DEFAULT_CHARSET;
            } else if (word == "fcharset" && hasValue) {
                FFontCharset = std::clamp(number, 0, 255);
            }
            return;
        }
        // The three components are only collected here. AddByte turns them into an entry when the
        // semicolon arrives.
        if (FState.Destination == 2) {
            const int level = std::clamp(number, 0, 255);
            if (word == "red") FRed = level;
            else if (word == "green") FGreen = level;
            else if (word == "blue") FBlue = level;
            return;
        }
        if (word == "uc") { FState.UnicodeSkip = std::clamp(number, 0, 16); return; }
        // An unsupported code page is ignored, and the group keeps the one it has.
        if (word == "ansicpg") {
            if (hasValue && IsCodePageSupported(number))
                FState.CodePage = number;
            return;
        }
        // A line break within a paragraph is treated as the end of a paragraph, because the memo's
        // text has only one kind of break.
        if (word == "par" || word == "line") { Paragraph(); return; }
        if (word == "tab") { AddChar(u'\t'); return; }
        if (word == "emdash") { AddChar(0x2014); return; }
        if (word == "endash") { AddChar(0x2013); return; }
        if (word == "bullet") { AddChar(0x2022); return; }
        if (word == "lquote") { AddChar(0x2018); return; }
        if (word == "rquote") { AddChar(0x2019); return; }
        if (word == "ldblquote") { AddChar(0x201C); return; }
        if (word == "rdblquote") { AddChar(0x201D); return; }
        // Goes back to the format given by the caller and then to font 0, if the table has one.
        // WriteRichText names the same number with \deff0.
        if (word == "plain") {
            format = FDefault;
            ApplyFont(0);
            return;
        }
        if (word == "b") { on ? format.Style.Include(fsBold) : format.Style.Exclude(fsBold); return; }
        if (word == "i") { on ? format.Style.Include(fsItalic) : format.Style.Exclude(fsItalic); return; }
        if (word == "ul") { on ? format.Style.Include(fsUnderline) : format.Style.Exclude(fsUnderline); return; }
        if (word == "ulnone") { format.Style.Exclude(fsUnderline); return; }
        if (word == "strike") { on ? format.Style.Include(fsStrikeOut) : format.Style.Exclude(fsStrikeOut); return; }
        // The number is in half points and odd values are rounded up: \fs24 gives 12 and \fs23
        // also gives (23 + 1) / 2 = 12.
        if (word == "fs" && hasValue) { format.Size = std::clamp((number + 1) / 2, 1, MaxFontSize); return; }
        // Raised and lowered characters: half points, 3 points without a value.
        if (word == "up" || word == "dn") {
            const int halfPoints = std::clamp(hasValue ? number : 6, 0, MaxOffset / 10);
            format.Offset = (word == "up" ? 10 : -10) * halfPoints;
            return;
        }
        if (word == "nosupersub") { format.Offset = 0; return; }
        if (word == "f" && hasValue) { ApplyFont(number); return; }
        if (word == "cf" && hasValue) {
            // Entry 0 of the table is the automatic colour.
            format.Color = number > 0 && number < static_cast<int>(FColors.size()) ? FColors[static_cast<size_t>(number)] : FDefault.Color;
            return;
        }
        // The paragraph format lives outside TGroupState and outlasts a closing brace. Only \pard
        // or another paragraph word changes it.
        if (word == "pard") { FPara = TRichParaFormat{}; return; }
        if (word == "ql") { FPara.Alignment = taLeftJustify; return; }
        if (word == "qc") { FPara.Alignment = taCenter; return; }
        if (word == "qr") { FPara.Alignment = taRightJustify; return; }
        // Indents come in twips and are kept in whole points, so \li720 becomes 36. Only the
        // first-line indent may be negative, for a hanging first line.
        if (word == "li" && hasValue) { FPara.LeftIndent = std::clamp(number / 20, 0, MaxIndent); return; }
        if (word == "ri" && hasValue) { FPara.RightIndent = std::clamp(number / 20, 0, MaxIndent); return; }
        if (word == "fi" && hasValue) { FPara.FirstIndent = std::clamp(number / 20, -MaxIndent, MaxIndent); return; }
        // This word arrives inside its own small group. The bullet still holds for the paragraph
        // because FPara is not restored when that group closes.
        if (word == "pnlvlblt") { FPara.Numbering = nsBullet; return; }
    }

    // An index missing from the font table changes nothing, and the text goes on in the font it
    // had.
    void ApplyFont(int index)
    {
        const auto found = FFonts.find(index);
        if (found == FFonts.end())
            return;
        FState.Format.Name = found->second.Name;
        FState.Format.Charset = static_cast<TFontCharset>(found->second.Charset);
        FState.CodePage = found->second.Charset == DEFAULT_CHARSET || found->second.Charset == 0 ? FState.CodePage : CharsetCodePage(found->second.Charset);
    }

    // Sends one literal byte where the current destination wants it: into a font name, to the
    // colour table, to the fallback being skipped, or to the text.
    void AddByte(unsigned char byte)
    {
        if (FState.Destination == 1) {
            if (byte == ';')
                EndFontEntry();
            else if (!FState.Skip)
                FFontName += static_cast<char>(byte);
            return;
        }
        if (FState.Destination == 2) {
            // A semicolon ends one colour, packed with red in the lowest byte: red 255, green 128
            // and blue 0 give 0x0080FF. An entry without components still takes a place, so the
            // numbers used by \cf stay in step with the table.
            if (byte == ';') {
                FColors.push_back(static_cast<TColor>(FRed | (FGreen << 8) | (FBlue << 16)));
                FRed = FGreen = FBlue = 0;
            }
            return;
        }
        if (FSkipping > 0) {
            --FSkipping;
            return;
        }
        if (FState.Skip)
            return;
        // ASCII bytes need no conversion. Higher ones are decoded with the code page of the group,
        // and a byte that yields nothing becomes the replacement character.
        if (byte < 0x80) {
            AddChar(byte);
            return;
        }
        const WideString wide = CodePageToWide(AnsiString(1, static_cast<char>(byte)), FState.CodePage);
        AddChar(wide.empty() ? WideChar(0xFFFD) : wide[0]);
    }

    // Values are written as signed 16-bit numbers, so -10179 stands for 65536 - 10179 = 55357, the
    // first half of a surrogate pair. What is still out of range becomes the replacement
    // character.
    void AddUnicode(long long value)
    {
        if (value < 0)
            value += 65536;
        AddChar(value < 0 || value > 0xFFFF ? WideChar(0xFFFD) : static_cast<WideChar>(value));
    }

    // The text and its format are appended together here and in Paragraph and nowhere else, which
    // keeps the two the same length.
    void AddChar(WideChar ch)
    {
        if (FState.Skip || FState.Destination != 0)
            return;
        if (ch == u'\r' || ch == u'\n' || ch == 0)
            return;   // breaks come from \par only; a NUL would cut the text short
        FDocument.Text += ch;
        FDocument.Chars.push_back(FState.Format);
    }

    // Ends a paragraph with CR LF and so needs two character formats. The paragraph format is
    // stored as it stands at the break, so alignment words anywhere before the \par apply to the
    // whole paragraph.
    void Paragraph()
    {
        if (FState.Skip || FState.Destination != 0)
            return;
        FDocument.Text += u"\r\n";
        FDocument.Chars.push_back(FState.Format);
        FDocument.Chars.push_back(FState.Format);
        FDocument.Paras.push_back(FPara);
    }

    const AnsiString& FRtf;
    TRichCharFormat FDefault;
    size_t FPos = 0;
    std::vector<TGroupState> FStack;
    TGroupState FState;
    int FSkipping = 0;
    TRichParaFormat FPara;
    // A map, since font numbers are chosen by the writer of the document and need not be dense or
    // in order.
    std::map<int, TFontEntry> FFonts;
    AnsiString FFontName;
    int FFontIndex = 0;
    int FFontCharset = DEFAULT_CHARSET;
    std::vector<TColor> FColors;
    int FRed = 0, FGreen = 0, FBlue = 0;
    TRichDocument FDocument;
};

// --- writing -------------------------------------------------------------------------------------------

AnsiString EscapedText(const WideString& text, size_t from, size_t to)
{
    AnsiString out;
    for (size_t i = from; i < to; ++i) {
        const WideChar ch = text[i];
        if (ch == u'\\' || ch == u'{' || ch == u'}') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch == u'\t') {
            // The space belongs to the control word and is swallowed on reading.
            out += "\\tab ";
        } else if (ch >= 0x20 && ch < 0x7F) {
            out += static_cast<char>(ch);
        } else if (ch == u'\r' || ch == u'\n') {
            // breaks are written as paragraphs by the caller
        } else {
            // Every other unit as a signed 16-bit \u with a '?' for readers that cannot show it.
            out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(ch))) + "?";
        }
    }
    return out;
}

}  // namespace

// Characters without attributes of their own get defaultFormat. A missing signature or too deep
// nesting leaves here as EReadError, with no partial document.
TRichDocument ReadRichText(const AnsiString& rtf, const TRichCharFormat& defaultFormat)
{
    TRichDocument document = TRtfReader(rtf, defaultFormat).Read();
    if (document.Paras.empty())
        document.Paras.push_back(TRichParaFormat{});
    return document;
}

// Works in two passes. The first collects fonts and colours, since their tables must stand before
// the text that refers to them, and the second writes the paragraphs as runs of equal format.
AnsiString WriteRichText(const TRichDocument& document)
{
    const WideString& text = document.Text;
    // A document may carry fewer formats than characters, and the rest is written with a
    // default-made format.
    auto formatAt = [&](size_t i) { return i < document.Chars.size() ? document.Chars[i] : TRichCharFormat{}; };
    // Font and colour tables from what the characters use.
    std::vector<std::pair<TFontName, int>> fonts;
    std::vector<TColor> colors;
    // Finds the font by name and charset together and adds it when it is new. The index is its
    // position in the table, starting from 0.
    auto fontIndex = [&](const TRichCharFormat& f) {
        const std::pair<TFontName, int> key{f.Name, f.Charset};
        auto it = std::find(fonts.begin(), fonts.end(), key);
        if (it == fonts.end()) {
            fonts.push_back(key);
            return static_cast<int>(fonts.size()) - 1;
        }
        return static_cast<int>(it - fonts.begin());
    };
    auto colorIndex = [&](TColor c) {
        // Symbolic colours are resolved first, so that components can be written and two names for
        // one colour share an entry.
        const TColor rgb = ColorToRGB(c);
        auto it = std::find(colors.begin(), colors.end(), rgb);
        if (it == colors.end()) {
            colors.push_back(rgb);
            // Numbers start at 1, because entry 0 is left for the automatic colour.
            return static_cast<int>(colors.size());
        }
        return static_cast<int>(it - colors.begin()) + 1;
    };
    // Enters the first character's font as number 0. Even an empty text then has a font for \deff0
    // to name.
    fontIndex(formatAt(0));
    for (size_t i = 0; i < text.size(); ++i) {
        fontIndex(formatAt(i));
        colorIndex(formatAt(i).Color);
    }
    AnsiString out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        // Characters that would end the name or open and close groups are left out of it, since
        // they would break the table's structure.
        AnsiString name;
        for (char ch : fonts[i].first)
            if (ch != ';' && ch != '{' && ch != '}' && ch != '\\')
                name += ch;
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(fonts[i].second) + " " + name + ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (TColor c : colors)
        out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" + std::to_string((c >> 16) & 0xFF) + ";";
    out += "}\r\n";

    size_t paraIndex = 0;
    size_t i = 0;
    bool first = true;
    // One pass for each paragraph, left from the middle so that the last one, which has no break
    // after it, is written as well. A text that ends in a break gets an empty last paragraph, just
    // as the reader counts it.
    while (true) {
        const TRichParaFormat para = paraIndex < document.Paras.size() ? document.Paras[paraIndex] : TRichParaFormat{};
        // \pard clears what the paragraph before had set, so only values other than the defaults
        // need to follow.
        out += "\\pard";
        out += para.Alignment == taCenter ? "\\qc" : para.Alignment == taRightJustify ? "\\qr" : "\\ql";
        if (para.LeftIndent != 0) out += "\\li" + std::to_string(para.LeftIndent * 20);
        if (para.RightIndent != 0) out += "\\ri" + std::to_string(para.RightIndent * 20);
        if (para.FirstIndent != 0) out += "\\fi" + std::to_string(para.FirstIndent * 20);
        if (para.Numbering == nsBullet) out += "{\\*\\pn\\pnlvlblt}";
        size_t end = i;
        while (end < text.size() && text[end] != u'\n')
            ++end;
        // The CR of a CR LF pair belongs to the break and is kept out of the last run.
        size_t textEnd = end > i && text[end - 1] == u'\r' ? end - 1 : end;
        if (end == text.size())
            textEnd = end;
        // Runs of equal attributes; an empty paragraph still states its attributes for the break.
        size_t runStart = i;
        bool wroteRun = false;
        // The second half of the condition lets an empty paragraph through once. For the text
        // "\r\n", i and textEnd are both 0, so one run without characters is written with the
        // format of the CR.
        while (runStart < textEnd || (!wroteRun && (first || runStart == textEnd))) {
            // Behind the end of the text there is no character to ask, so the empty last paragraph
            // takes the format of the break before it.
            const TRichCharFormat f = formatAt(runStart < text.size() ? runStart : (runStart > 0 ? runStart - 1 : 0));
            size_t runEnd = runStart;
            while (runEnd < textEnd && formatAt(runEnd) == f)
                ++runEnd;
            // Each run begins with \plain, so nothing carries over from the run before and only
            // the styles that are on need to be written. Sizes are doubled into half points.
            out += "\\plain\\f" + std::to_string(fontIndex(f)) + "\\fs" + std::to_string(f.Size * 2) + "\\cf" + std::to_string(colorIndex(f.Color));
            if (f.Style.Contains(fsBold)) out += "\\b";
            if (f.Style.Contains(fsItalic)) out += "\\i";
            if (f.Style.Contains(fsUnderline)) out += "\\ul";
            if (f.Style.Contains(fsStrikeOut)) out += "\\strike";
            if (f.Offset > 0) out += "\\up" + std::to_string(f.Offset / 10);
            if (f.Offset < 0) out += "\\dn" + std::to_string(-f.Offset / 10);
            // The space ends the last control word, so the run's text cannot be read as part of
            // it.
            out += " " + EscapedText(text, runStart, runEnd);
            wroteRun = true;
            runStart = runEnd;
            if (runStart >= textEnd)
                break;
        }
        first = false;
        if (end >= text.size())
            break;
        out += "\\par\r\n";
        i = end + 1;
        ++paraIndex;
    }
    out += "}\r\n";
    return out;
}

// --- attributes ----------------------------------------------------------------------------------------

TRichCharFormat TTextAttributes::Get() const
{
    if (FType == atDefaultText)
        return FRichEdit->FDefaultFormat;
    // TypingFormat reads the character formats without bringing them up to date itself, so this
    // has to happen first.
    FRichEdit->Sync();
    // A selection is described by its first character, also when its formats are mixed.
    if (FRichEdit->GetSelLength() > 0)
        return FRichEdit->CharFormatAt(FRichEdit->GetSelStart());
    return FRichEdit->TypingFormat();
}

void TTextAttributes::Change(const std::function<void(TRichCharFormat&)>& edit)
{
    if (FType == atDefaultText) {
        FRichEdit->ApplyDefaultFormat(edit);
        return;
    }
    // Pending text must be matched before the typing format changes. Otherwise characters typed
    // earlier would receive the format chosen now.
    FRichEdit->Sync();
    if (FRichEdit->GetSelLength() > 0) {
        FRichEdit->ApplyCharFormat(FRichEdit->GetSelStart(), FRichEdit->GetSelLength(), edit);
    } else {
        // With no selection the text stays as it is. The format waits in FTypingFormat until Sync
        // gives it to inserted text or CheckSelection drops it.
        TRichCharFormat format = FRichEdit->TypingFormat();
        edit(format);
        FRichEdit->FTypingFormat = format;
        FRichEdit->FTypingFormatSet = true;
    }
}

void TTextAttributes::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TTextAttributes*>(source)) {
        // The format is read once, before any change, because both attribute objects may belong to
        // the same edit.
        const TRichCharFormat format = other->Get();
        Change([&](TRichCharFormat& f) { f = format; });
        return;
    }
    if (auto* font = dynamic_cast<TFont*>(source)) {
        const TRichCharFormat format{font->GetName(), font->GetSize(), font->GetColor(), font->GetStyle(), font->GetCharset()};
        Change([&](TRichCharFormat& f) { f = format; });
        return;
    }
    TPersistent::Assign(source);
}

TFontName TTextAttributes::GetName() const { return Get().Name; }
void TTextAttributes::SetName(const TFontName& value) { Change([&](TRichCharFormat& f) { f.Name = value; }); }
int TTextAttributes::GetSize() const { return Get().Size; }
void TTextAttributes::SetSize(int value)
{
    const int size = std::clamp(value, 1, MaxFontSize);
    Change([&](TRichCharFormat& f) { f.Size = size; });
}
TColor TTextAttributes::GetColor() const { return Get().Color; }
void TTextAttributes::SetColor(TColor value) { Change([&](TRichCharFormat& f) { f.Color = value; }); }
TFontStyles TTextAttributes::GetStyle() const { return Get().Style; }
void TTextAttributes::SetStyle(TFontStyles value) { Change([&](TRichCharFormat& f) { f.Style = value; }); }
TFontCharset TTextAttributes::GetCharset() const { return Get().Charset; }
void TTextAttributes::SetCharset(TFontCharset value) { Change([&](TRichCharFormat& f) { f.Charset = value; }); }
// Pixels at 96 per inch, negative as the height of the characters without leading. The added 36
// rounds to the nearest pixel: size 10 gives 996 / 72 = 13.
int TTextAttributes::GetHeight() const { return -(Get().Size * 96 + 36) / 72; }
// Takes either sign and rounds back to points: 13 pixels give (936 + 48) / 96 = 10, the size that
// GetHeight started from.
void TTextAttributes::SetHeight(int value) { SetSize((std::abs(value) * 72 + 48) / 96); }
int TTextAttributes::GetOffset() const { return Get().Offset; }
void TTextAttributes::SetOffset(int value)
{
    // Cut to whole half points, toward zero, because that is the finest step WriteRichText writes:
    // 65 twips become 60 and -65 become -60.
    const int halfPoints = std::clamp(value, -MaxOffset, MaxOffset) / 10;
    Change([&](TRichCharFormat& f) { f.Offset = halfPoints * 10; });
}

// Reports the first paragraph of the selection, while Change edits all the paragraphs the
// selection touches.
TRichParaFormat TParaAttributes::Get() const { return FRichEdit->ParaFormatAt(FRichEdit->GetSelStart()); }
void TParaAttributes::Change(const std::function<void(TRichParaFormat&)>& edit) { FRichEdit->ApplyParaFormat(edit); }

void TParaAttributes::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TParaAttributes*>(source)) {
        const TRichParaFormat format = other->Get();
        Change([&](TRichParaFormat& p) { p = format; });
        return;
    }
    TPersistent::Assign(source);
}

TAlignment TParaAttributes::GetAlignment() const { return Get().Alignment; }
void TParaAttributes::SetAlignment(TAlignment value) { Change([&](TRichParaFormat& p) { p.Alignment = value; }); }
int TParaAttributes::GetFirstIndent() const { return Get().FirstIndent; }
void TParaAttributes::SetFirstIndent(int value)
{
    // A negative value lets the first line start to the left of the others. The left and right
    // indents stop at 0 instead.
    const int indent = std::clamp(value, -MaxIndent, MaxIndent);
    Change([&](TRichParaFormat& p) { p.FirstIndent = indent; });
}
int TParaAttributes::GetLeftIndent() const { return Get().LeftIndent; }
void TParaAttributes::SetLeftIndent(int value)
{
    const int indent = std::clamp(value, 0, MaxIndent);
    Change([&](TRichParaFormat& p) { p.LeftIndent = indent; });
}
int TParaAttributes::GetRightIndent() const { return Get().RightIndent; }
void TParaAttributes::SetRightIndent(int value)
{
    const int indent = std::clamp(value, 0, MaxIndent);
    Change([&](TRichParaFormat& p) { p.RightIndent = indent; });
}
TNumberingStyle TParaAttributes::GetNumbering() const { return Get().Numbering; }
void TParaAttributes::SetNumbering(TNumberingStyle value) { Change([&](TRichParaFormat& p) { p.Numbering = value; }); }

// --- lines ---------------------------------------------------------------------------------------------

TRichEditStrings::TRichEditStrings(TCustomRichEdit* richEdit) : TMemoStrings(richEdit), FRichEdit(richEdit) {}

void TRichEditStrings::LoadFromStream(TStream* stream)
{
    if (FRichEdit->GetPlainText()) {
        TMemoStrings::LoadFromStream(stream);
        return;
    }
    // The text is taken from the current position to the end of the stream. The position is
    // remembered so that the plain-text path can start over from it.
    const Int64 origin = stream->GetPosition();
    const Int64 size = stream->GetSize() - origin;
    AnsiString data(static_cast<size_t>(std::max<Int64>(0, size)), '\0');
    // Shortened to what was really read, with a negative count taken as nothing, so no filler
    // zeros reach the reader.
    if (!data.empty())
        data.resize(static_cast<size_t>(std::max(0, stream->Read(data.data(), static_cast<int>(data.size())))));
    size_t start = 0;
    while (start < data.size() && std::isspace(static_cast<unsigned char>(data[start])))
        ++start;
    if (!HasRichTextSignature(data, start)) {
        // Not rich text: the lines are read as plain text, as a user opening a text file expects.
        stream->Seek(origin, soBeginning);
        TMemoStrings::LoadFromStream(stream);
        return;
    }
    // Position -1 is a way to ask for the default format. The whole text is read before the edit
    // is touched, so a failed read leaves the old contents in place.
    FRichEdit->SetDocument(ReadRichText(data, FRichEdit->CharFormatAt(-1)));
}

void TRichEditStrings::SaveToStream(TStream* stream)
{
    if (FRichEdit->GetPlainText()) {
        TMemoStrings::SaveToStream(stream);
        return;
    }
    const AnsiString rtf = WriteRichText(FRichEdit->GetDocument());
    stream->WriteBuffer(rtf.data(), static_cast<int>(rtf.size()));
}

// --- the edit ------------------------------------------------------------------------------------------

TCustomRichEdit::TCustomRichEdit(TComponent* owner) : TCustomMemo(owner)
{
    FRichLines = std::make_unique<TRichEditStrings>(this);
    FSelAttributes = std::make_unique<TTextAttributes>(this, atSelected);
    FDefAttributes = std::make_unique<TTextAttributes>(this, atDefaultText);
    FParagraph = std::make_unique<TParaAttributes>(this);
    // Copied field by field, so the default format starts out as the control's font.
    FDefaultFormat.Name = GetFont()->GetName();
    FDefaultFormat.Size = GetFont()->GetSize();
    FDefaultFormat.Color = GetFont()->GetColor();
    FDefaultFormat.Style = GetFont()->GetStyle();
    FDefaultFormat.Charset = GetFont()->GetCharset();
}

TCustomRichEdit::~TCustomRichEdit() = default;

// Brings FChars and FParas in line with FText, which the memo changes without telling them. It
// compares the text with the copy from the last call and treats the difference as one replaced
// stretch. For "abcd" turned into "abXd" the common start is 2 and the common end is 1, so only
// the third format is replaced. Methods that index the formats by text position call this first.
void TCustomRichEdit::Sync()
{
    if (FText == FSyncedText && FChars.size() == FText.size())
        return;
    const WideString& oldText = FSyncedText;
    const WideString& newText = FText;
    if (FChars.size() != oldText.size())
        FChars.assign(oldText.size(), FDefaultFormat);
    size_t prefix = 0;
    const size_t common = std::min(oldText.size(), newText.size());
    while (prefix < common && oldText[prefix] == newText[prefix])
        ++prefix;
    size_t suffix = 0;
    // The common end may not reach into the common start. When "aa" becomes "aaa" the start takes
    // both old characters, the end stays 0, and exactly one character counts as inserted.
    while (suffix < common - prefix && oldText[oldText.size() - 1 - suffix] == newText[newText.size() - 1 - suffix])
        ++suffix;
    const size_t removedEnd = oldText.size() - suffix;
    const size_t insertedEnd = newText.size() - suffix;
    // The typing format is what the character before the change carried, unless one was chosen.
    TRichCharFormat inserted = FTypingFormatSet ? FTypingFormat
                               : prefix > 0 ? FChars[prefix - 1]
                               : prefix < FChars.size() ? FChars[prefix] : FDefaultFormat;
    const int paragraph = CountBreaks(oldText, 0, prefix);
    const int removedBreaks = CountBreaks(oldText, prefix, removedEnd);
    const int insertedBreaks = CountBreaks(newText, prefix, insertedEnd);
    FChars.erase(FChars.begin() + static_cast<std::ptrdiff_t>(prefix), FChars.begin() + static_cast<std::ptrdiff_t>(removedEnd));
    FChars.insert(FChars.begin() + static_cast<std::ptrdiff_t>(prefix), insertedEnd - prefix, inserted);
    // The list must have one entry more than the old text has breaks, or the positions below would
    // be wrong. If not, it is rebuilt with defaults.
    if (FParas.size() != static_cast<size_t>(CountBreaks(oldText, 0, oldText.size()) + 1))
        FParas.assign(static_cast<size_t>(CountBreaks(oldText, 0, oldText.size()) + 1), TRichParaFormat{});
    // Removing breaks joins the following paragraphs to the one where the change begins, and that
    // one's format survives. New breaks copy it, so pressing Enter in a centred paragraph gives
    // another centred one.
    const auto at = FParas.begin() + paragraph + 1;
    FParas.erase(at, at + removedBreaks);
    FParas.insert(FParas.begin() + paragraph + 1, static_cast<size_t>(insertedBreaks), FParas[static_cast<size_t>(paragraph)]);
    FSyncedText = FText;
    // A chosen typing format is used up by one insertion. Further typing takes it from the
    // character before the caret.
    FTypingFormatSet = false;
}

// The text has to reach the view first, because the runs sent by ShowFormats are positions in that
// text.
void TCustomRichEdit::PushToView()
{
    TCustomMemo::PushToView();
    ShowFormats();
    RequestResize(false);
}

// Notifies of the height the content needs if the event mask asks for it. Unless always is set, a
// height equal to the last one reported is not reported again.
void TCustomRichEdit::RequestResize(bool always)
{
    TNativeView* view = NativeView();
    if (!(FEventMask & ENM_REQUESTRESIZE) || !view)
        return;
    const int height = view->ContentHeight();
    if (height < 0 || (!always && height == FRequestedHeight))
        return;
    // Stored before the notification, so a handler that resizes the control and ends up here again
    // with the same height does not start another round.
    FRequestedHeight = height;
    REQRESIZE request{};
    request.nmhdr.hwndFrom = GetHandle();
    request.nmhdr.code = EN_REQUESTRESIZE;
    request.rc = Rect(0, 0, GetClientWidth(), height);
    // The request lives on this stack frame, so the receiver can use it only during the call.
    Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
}

namespace {
// The screen has 96 pixels per inch.
int PointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }
}  // namespace

// Sends the view the complete formats, not only what changed. Without a native view nothing is
// done, and PushToView passes the formats on later.
void TCustomRichEdit::ShowFormats()
{
    TNativeView* view = NativeView();
    if (!view)
        return;
    Sync();
    std::vector<TNativeTextRun> runs;
    for (size_t i = 0; i < FChars.size();) {
        const TRichCharFormat& format = FChars[i];
        size_t end = i + 1;
        // Neighbours with equal formats are joined, which keeps the number of runs near the number
        // of format changes and not of characters.
        while (end < FChars.size() && FChars[end] == format)
            ++end;
        TNativeTextRun run;
        run.Start = static_cast<int>(i);
        run.Length = static_cast<int>(end - i);
        run.FontName = format.Name;
        run.PixelHeight = PointsToPixels(format.Size);
        run.Color = static_cast<COLORREF>(ColorToRGB(format.Color));
        run.Bold = format.Style.Contains(fsBold);
        run.Italic = format.Style.Contains(fsItalic);
        run.Underline = format.Style.Contains(fsUnderline);
        run.StrikeOut = format.Style.Contains(fsStrikeOut);
        // Passed on in twips, unlike the heights and indents, which are turned into pixels.
        run.Offset = format.Offset;
        runs.push_back(run);
        i = end;
    }
    std::vector<TNativeParagraph> paragraphs;
    paragraphs.reserve(FParas.size());
    // The view's alignment codes are 0 for left, 1 for right and 2 for centre.
    for (const TRichParaFormat& para : FParas)
        paragraphs.push_back({para.Alignment == taRightJustify ? 1 : para.Alignment == taCenter ? 2 : 0,
                              PointsToPixels(para.FirstIndent), PointsToPixels(para.LeftIndent),
                              PointsToPixels(para.RightIndent),
                              para.Numbering == nsBullet});
    view->ShowFormats(runs, paragraphs);
}

void TCustomRichEdit::SendChange()
{
    // Done before the inherited call, so that a change handler asking for attributes finds them
    // matching the new text.
    Sync();
    TCustomMemo::SendChange();
    CheckSelection();
}

// Offers the message to the single-CR handling when that break mode is on, and to the ordinary
// path otherwise. The selection is compared afterwards, since many messages can move it without
// going through the setters.
void TCustomRichEdit::Dispatch(TMessage& message)
{
    if (FMessageBreaks != rmbCR || !HandleSingleCRMessage(message))
        DispatchCRLF(message);
    CheckSelection();
}

void TCustomRichEdit::DispatchCRLF(TMessage& message)
{
    if (!HandleRichMessage(message))
        TCustomMemo::Dispatch(message);
}

// The change event is raised only when the mask asks for it.
void TCustomRichEdit::Change()
{
    if (FEventMask & ENM_CHANGE)
        TCustomMemo::Change();
}

// Answers the rich edit messages and returns true for them. For false, DispatchCRLF hands the
// message on to the memo.
bool TCustomRichEdit::HandleRichMessage(TMessage& message)
{
    const int length = static_cast<int>(FText.size());
    // A negative end stands for the end of the text, and a larger one is cut to it.
    auto rangeEnd = [length](std::int32_t end) { return end < 0 ? length : std::min<int>(end, length); };
    switch (message.Msg) {
    case EM_EXGETSEL:
        if (auto* range = reinterpret_cast<CHARRANGE*>(message.LParam)) {
            range->cpMin = GetSelStart();
            range->cpMax = GetSelStart() + GetSelLength();
        }
        message.Result = 0;
        return true;
    case EM_EXSETSEL:
        if (const auto* range = reinterpret_cast<const CHARRANGE*>(message.LParam)) {
            // cpMin 0 with cpMax -1 selects everything; a negative cpMin removes the selection.
            const int start = range->cpMin < 0 ? GetSelStart() + GetSelLength() : std::min<int>(range->cpMin, length);
            const int end = range->cpMin < 0 ? start : std::max(start, rangeEnd(range->cpMax));
            SetSelection(start, end);
        }
        message.Result = GetSelStart() + GetSelLength();
        return true;
    // Lines are counted by breaks here, so a wrapped paragraph is one line.
    case EM_EXLINEFROMCHAR:
        message.Result = ParagraphOf(static_cast<int>(message.LParam));
        return true;
    case EM_GETSELTEXT: {
        // The buffer holds at least the selection and its terminating zero, as the message requires.
        const WideString selected = GetSelTextW();
        if (auto* buffer = reinterpret_cast<WideChar*>(message.LParam)) {
            std::copy(selected.begin(), selected.end(), buffer);
            buffer[selected.size()] = 0;
        }
        message.Result = static_cast<LRESULT>(selected.size());
        return true;
    }
    case EM_GETEVENTMASK:
        message.Result = static_cast<LRESULT>(FEventMask);
        return true;
    case EM_SETEVENTMASK:
        // The answer is the old mask, so it has to be read before the new one is stored.
        message.Result = static_cast<LRESULT>(FEventMask);
        FEventMask = static_cast<DWORD>(message.LParam);
        return true;
    case EM_REQUESTRESIZE:
        RequestResize(true);
        message.Result = 0;
        return true;
    case EM_FINDTEXT:
    case EM_FINDTEXTW: {
        // Not found is the answer from the start, which also covers a call without a search
        // record.
        message.Result = -1;
        if (!message.LParam)
            return true;
        TSearchTypes options;
        if (message.WParam & FR_WHOLEWORD)
            options.Include(stWholeWord);
        if (message.WParam & FR_MATCHCASE)
            options.Include(stMatchCase);
        CHARRANGE range;
        WideString searched;
        if (message.Msg == EM_FINDTEXTW) {
            const auto* find = reinterpret_cast<const FINDTEXTW*>(message.LParam);
            range = find->chrg;
            searched = find->lpstrText ? WideString(find->lpstrText) : WideString();
        } else {
            const auto* find = reinterpret_cast<const FINDTEXTA*>(message.LParam);
            range = find->chrg;
            searched = find->lpstrText ? AnsiToWide(find->lpstrText) : WideString();
        }
        const int start = std::clamp<int>(range.cpMin, 0, length);
        // FindText wants a length, not an end. With 20 characters, a range from 5 to -1 becomes
        // start 5 and length 15.
        message.Result = FindText(searched, start, rangeEnd(range.cpMax) - start, options);
        return true;
    }
    case EM_SETTEXTEX:
        if (message.LParam) {
            // Without settings the whole text is replaced and 8-bit text is converted with the
            // system code page.
            const auto* settings = reinterpret_cast<const SETTEXTEX*>(message.WParam);
            SetTextEx(settings ? *settings : SETTEXTEX{ST_DEFAULT, 0}, AnsiString(reinterpret_cast<const char*>(message.LParam)));
        }
        message.Result = 1;
        return true;
    default:
        return false;
    }
}

// Puts in rich or plain text, recognised by its signature, either in place of everything or into
// the selection. Rich text is read completely before the edit changes, so a read error leaves the
// edit alone.
void TCustomRichEdit::SetTextEx(const SETTEXTEX& settings, const AnsiString& text)
{
    const bool rich = HasRichTextSignature(text, 0);
    TRichDocument inserted;
    if (rich) {
        // Parts of the text without attributes take on the format in force at the caret.
        inserted = ReadRichText(text, TypingFormat());
    } else {
        inserted.Text = settings.codepage == 0 ? AnsiToWide(text) : CodePageToWide(text, static_cast<int>(settings.codepage));
    }
    if (!(settings.flags & ST_SELECTION)) {
        if (!rich) {
            SetWideText(inserted.Text);
            return;
        }
        SetDocument(inserted);
        return;
    }
    // Into the selection: the text goes in as typing would, then the read attributes are laid over it.
    Sync();
    // Position and paragraph format are noted before the insertion, because the insertion moves
    // the caret.
    const int start = GetSelStart();
    const TRichParaFormat para = ParaFormatAt(start);
    SetSelTextW(inserted.Text);
    Sync();
    if (rich) {
        // Sync has just given the new characters the format that typing would. The formats read
        // from the rich text replace it from the old start on, with both lengths checked.
        for (size_t i = 0; i < inserted.Chars.size() && start + i < FChars.size(); ++i)
            FChars[static_cast<size_t>(start) + i] = inserted.Chars[i];
        const int first = ParagraphOf(start);
        for (size_t p = 1; p < inserted.Paras.size() && first + p < FParas.size(); ++p)
            FParas[static_cast<size_t>(first) + p] = inserted.Paras[p];
        FParas[static_cast<size_t>(first)] = inserted.Paras.empty() ? para : inserted.Paras[0];
        ShowFormats();
        Invalidate();
    }
}

// Tells whether the selection moved since the last call, and does nothing if not. The typing
// format is kept while FText is still ahead of FSyncedText, because the next Sync needs it for the
// characters just typed.
void TCustomRichEdit::CheckSelection()
{
    const int start = GetSelStart(), length = GetSelLength();
    if (start == FKnownSelStart && length == FKnownSelLength)
        return;
    // Recorded before the event, so a handler that sets the selection again is compared with the
    // new values.
    FKnownSelStart = start;
    FKnownSelLength = length;
    // A caret that moved forgets the attributes chosen for typing at its old place.
    if (FText == FSyncedText)
        FTypingFormatSet = false;
    if (FEventMask & ENM_SELCHANGE)
        SelectionChange();
}

void TCustomRichEdit::SelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TCustomRichEdit::SetSelStart(int value)
{
    TCustomMemo::SetSelStart(value);
    CheckSelection();
}

void TCustomRichEdit::SetSelLength(int value)
{
    TCustomMemo::SetSelLength(value);
    CheckSelection();
}

void TCustomRichEdit::SelectAll()
{
    TCustomMemo::SelectAll();
    CheckSelection();
}

// Counts the breaks before the position, so the result is also the index into FParas once Sync has
// run. The cost grows with the position.
int TCustomRichEdit::ParagraphOf(int position) const
{
    position = std::clamp(position, 0, static_cast<int>(FText.size()));
    return CountBreaks(FText, 0, static_cast<size_t>(position));
}

// The chosen format comes first, then that of the character before the caret, then that of the
// first character when the caret is at the start, and the default for an empty text. It does not
// call Sync, so callers that may have pending text must.
TRichCharFormat TCustomRichEdit::TypingFormat() const
{
    if (FTypingFormatSet)
        return FTypingFormat;
    const int caret = GetSelStart();
    if (caret > 0 && static_cast<size_t>(caret) <= FChars.size())
        return FChars[static_cast<size_t>(caret - 1)];
    if (!FChars.empty())
        return FChars[0];
    return FDefaultFormat;
}

// A position outside the text gives the default format and not an error, and LoadFromStream relies
// on this.
TRichCharFormat TCustomRichEdit::CharFormatAt(int position)
{
    Sync();
    if (position < 0 || static_cast<size_t>(position) >= FChars.size())
        return FDefaultFormat;
    return FChars[static_cast<size_t>(position)];
}

TRichParaFormat TCustomRichEdit::ParaFormatAt(int position)
{
    Sync();
    return FParas[static_cast<size_t>(std::min<int>(ParagraphOf(position), static_cast<int>(FParas.size()) - 1))];
}

// Applies the edit to a copy of each format and compares the two, so setting a value the text
// already has neither marks the edit as modified nor repaints it.
void TCustomRichEdit::ApplyCharFormat(int start, int length, const std::function<void(TRichCharFormat&)>& edit)
{
    Sync();
    const size_t from = static_cast<size_t>(std::clamp(start, 0, static_cast<int>(FChars.size())));
    const size_t to = static_cast<size_t>(std::clamp(start + length, 0, static_cast<int>(FChars.size())));
    bool changed = false;
    for (size_t i = from; i < to; ++i) {
        TRichCharFormat format = FChars[i];
        edit(format);
        if (!(format == FChars[i])) {
            FChars[i] = format;
            changed = true;
        }
    }
    if (changed) {
        SetModified(true);
        ShowFormats();
        Invalidate();
    }
}

void TCustomRichEdit::ApplyParaFormat(const std::function<void(TRichParaFormat&)>& edit)
{
    Sync();
    const int first = ParagraphOf(GetSelStart());
    // A bare caret gives the same paragraph twice, so that one is edited. A selection ending just
    // behind a break includes the paragraph after it.
    const int last = ParagraphOf(GetSelStart() + GetSelLength());
    for (int p = first; p <= last && p < static_cast<int>(FParas.size()); ++p)
        edit(FParas[static_cast<size_t>(p)]);
    ShowFormats();
    Invalidate();
}

void TCustomRichEdit::ApplyDefaultFormat(const std::function<void(TRichCharFormat&)>& edit)
{
    // Text that carries the default attributes follows them; text formatted otherwise keeps its own.
    Sync();
    // The old default is needed for the comparison below. It covers the whole format, so a
    // character that differs only in colour does not follow a change of the default size.
    const TRichCharFormat old = FDefaultFormat;
    edit(FDefaultFormat);
    if (FDefaultFormat == old)
        return;
    for (TRichCharFormat& format : FChars)
        if (format == old)
            format = FDefaultFormat;
    ShowFormats();
    Invalidate();
}

// Returns copies, so later edits do not alter a document already handed out.
TRichDocument TCustomRichEdit::GetDocument()
{
    Sync();
    return TRichDocument{FText, FChars, FParas};
}

// Replaces text and formats together. Every break is brought to CR LF with a format for both
// units, so the formats stay in step with the rewritten text.
void TCustomRichEdit::SetDocument(const TRichDocument& document)
{
    // The document's own break count decides its paragraphs, whatever the record carried.
    WideString text;
    std::vector<TRichCharFormat> chars;
    for (size_t i = 0; i < document.Text.size(); ++i) {
        const WideChar ch = document.Text[i];
        const TRichCharFormat format = i < document.Chars.size() ? document.Chars[i] : FDefaultFormat;
        if (ch == u'\r' && (i + 1 >= document.Text.size() || document.Text[i + 1] != u'\n')) {
            text += u"\r\n";   // a lone CR is a break, as the memo shows it
            chars.push_back(format);
            chars.push_back(format);
            continue;
        }
        if (ch == u'\n' && (i == 0 || document.Text[i - 1] != u'\r')) {
            text += u"\r\n";
            chars.push_back(format);
            chars.push_back(format);
            continue;
        }
        text += ch;
        chars.push_back(format);
    }
    std::vector<TRichParaFormat> paras = document.Paras;
    // Missing paragraph entries are filled with defaults and surplus ones dropped.
    paras.resize(static_cast<size_t>(CountBreaks(text, 0, text.size()) + 1));
    SetWideText(text);
    // Lets the lists follow the new text once. They are then replaced, and FSyncedText is set to
    // match so that the next Sync finds no difference and leaves the formats alone.
    Sync();
    FChars = std::move(chars);
    FParas = std::move(paras);
    FSyncedText = FText;
    FTypingFormatSet = false;
    // A document set as a whole counts as unmodified.
    SetModified(false);
    ShowFormats();
    Invalidate();
}

int TCustomRichEdit::FindText(const WideString& searchStr, int startPos, int length, TSearchTypes options)
{
    const int textLength = static_cast<int>(FText.size());
    const int from = std::clamp(startPos, 0, textLength);
    // A negative length means up to the end. The sum is formed in a long long, so a very large
    // length cannot overflow before it is clamped.
    const int to = length < 0 ? textLength : static_cast<int>(std::clamp<long long>(static_cast<long long>(from) + length, from, textLength));
    return FindTextIn(FText, searchStr, from, to,
                      {.Down = true, .MatchCase = options.Contains(stMatchCase), .WholeWord = options.Contains(stWholeWord)});
}

int TCustomRichEdit::FindText(const AnsiString& searchStr, int startPos, int length, TSearchTypes options)
{
    return FindText(AnsiToWide(searchStr), startPos, length, options);
}

// Lays out the text paragraph by paragraph and line by line on the printer's canvas, without using
// the view. The formats are brought up to date first, since they are indexed directly throughout.
void TCustomRichEdit::Print(const AnsiString& caption)
{
    Sync();
    TPrinter* printer = ::Printer();
    printer->SetTitle(caption);
    printer->BeginDoc();
    try {
        TCanvas* canvas = printer->GetCanvas();
        const int dpi = TPrinter::Resolution;
        // Half an inch on each side of the page.
        const int margin = dpi / 2;
        const int pageWidth = printer->GetPageWidth();
        const int pageHeight = printer->GetPageHeight();
        // Points to printer dots: 72 points make one full Resolution.
        auto points = [](int value) { return value * TPrinter::Resolution / 72; };
        auto useFormat = [&](const TRichCharFormat& f) {
            TFont* font = canvas->GetFont();
            font->SetName(f.Name);
            font->SetSize(f.Size);
            font->SetColor(f.Color);
            font->SetStyle(f.Style);
            font->SetCharset(f.Charset);
        };
        auto formatAt = [this](size_t i) -> const TRichCharFormat& { return FChars[i]; };
        int y = margin;
        size_t position = 0;
        for (size_t p = 0; p < FParas.size(); ++p) {
            const TRichParaFormat& para = FParas[p];
            const size_t end = RichParagraphEnd(FText, position);
            // Words (with their trailing spaces) are laid out in lines; each piece keeps its character's format.
            const std::vector<TRichPiece> pieces = CutRichPieces(canvas, FText, position, end, formatAt, useFormat);
            const int left = margin + points(para.LeftIndent);
            const int right = pageWidth - margin - points(para.RightIndent);
            size_t k = 0;
            bool firstLine = true;
            // The body runs at least once, so an empty paragraph still takes up a line.
            do {
                // Kept at least one dot left of the right edge, so that large indents cannot leave
                // a line without width.
                const int lineLeft = std::min(right - 1, left + (firstLine ? points(para.FirstIndent) : 0));
                int width = 0;
                const size_t lineEnd = FitRichLine(pieces, k, lineLeft, right, width);
                int height = RichLineHeight(canvas, FText, pieces, k, lineEnd, formatAt, useFormat);
                // Without pieces there is nothing to measure. The line then gets the height of the
                // format at this position, which for an empty paragraph is that of its break.
                if (height == 0) {
                    useFormat(end > position ? FChars[position] : (position < FChars.size() ? FChars[position] : FDefaultFormat));
                    height = canvas->TextHeight(WideString(u"Wg"));
                }
                // A line that does not fit goes to a new page, unless it is already at the top. A
                // line taller than the page would otherwise leave an empty page before it.
                if (y + height > pageHeight - margin && y > margin) {
                    printer->NewPage();
                    y = margin;
                }
                int x = para.Alignment == taCenter ? lineLeft + (right - lineLeft - width) / 2
                        : para.Alignment == taRightJustify ? right - width : lineLeft;
                // The bullet stands 12 points before the first line, but never outside the margin.
                if (firstLine && para.Numbering == nsBullet) {
                    useFormat(end > position ? FChars[position] : FDefaultFormat);
                    canvas->TextOut(std::max(margin, lineLeft - points(12)), y, WideString(1, WideChar(0x2022)));
                }
                // Pieces are drawn without a background, so one cannot paint over a neighbour that
                // reaches into its box.
                canvas->GetBrush()->SetStyle(bsClear);
                for (size_t m = k; m < lineEnd; ++m) {
                    useFormat(FChars[pieces[m].From]);
                    canvas->TextOut(x, y, FText.substr(pieces[m].From, pieces[m].To - pieces[m].From));
                    x += pieces[m].Width;
                }
                y += height;
                // The next line begins with the first piece that did not fit, and the first-line
                // indent and the bullet no longer apply.
                k = lineEnd;
                firstLine = false;
            } while (k < pieces.size());
            position = RichSkipLineBreak(FText, end);
        }
    } catch (...) {
        // A failed job is cancelled before the exception goes on, so EndDoc is reached only by a
        // complete one.
        printer->Abort();
        throw;
    }
    printer->EndDoc();
}
