// The grid as an HTML table: one style class per distinct look of the cells (in order of first use),
// merged blocks as spans, optional header and footer files around the table. With XHTML the document
// is well-formed: declaration, document type and html element first, every attribute quoted, empty
// elements closed.
#include "framework/core/Classes.h"
#include "framework/system/Desktop.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ExchangeIO.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"

#include <memory>
#include <vector>

namespace {

// A marker value, not a real colour: SaveToHTMLString puts it in the brush before asking for a
// cell's look, and StyleText writes no background when it is still there afterwards.
const TColor UnsetColor = static_cast<TColor>(0x7FFFFFFF);

// Builds the CSS declarations of one look, joined by semicolons. The result also serves as the key
// by which equal looks share a class, so the order of the parts must stay fixed. Left alignment
// and plain style add nothing: bold 8 point Arial, right and top aligned, gives
// "font-size:8pt;font-weight: bold;font-family: Arial;text-align: right;vertical-align: top".
AnsiString StyleText(TBrush* brush, TFont* font, TAlignment hAlign, TVAlignment vAlign, bool saveColor)
{
    std::vector<AnsiString> parts;
    if (saveColor && brush->GetColor() != UnsetColor && brush->GetColor() != clNone)
        parts.push_back("background-color: #" + HTMLColor(static_cast<Cardinal>(ColorToRGB(brush->GetColor()))));
    if (saveColor && font->GetColor() != UnsetColor && font->GetColor() != clNone)
        parts.push_back("color: #" + HTMLColor(static_cast<Cardinal>(ColorToRGB(font->GetColor()))));
    parts.push_back("font-size:" + std::to_string(font->GetSize()) + "pt");
    if (font->GetStyle().Contains(fsItalic))
        parts.push_back("font-style: italic");
    if (font->GetStyle().Contains(fsBold))
        parts.push_back("font-weight: bold");
    parts.push_back("font-family: " + font->GetName());
    if (hAlign == taRightJustify)
        parts.push_back("text-align: right");
    else if (hAlign == taCenter)
        parts.push_back("text-align: center");
    static const char* const vertical[] = {"vertical-align: top", "vertical-align: middle", "vertical-align: bottom"};
    // The enum value indexes the array, so the strings must stay in the enum's order; a value
    // outside the range gets no declaration.
    if (vAlign >= vtaTop && vAlign <= vtaBottom)
        parts.push_back(vertical[vAlign]);
    AnsiString text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            text += ';';
        text += parts[i];
    }
    return text;
}

// Makes a text fit between double quotes in an attribute. An ampersand passes unchanged, so an
// entity already in the text, such as &lt;, is not escaped a second time.
AnsiString QuoteAttribute(const AnsiString& value)
{
    AnsiString out;
    for (char c : value) {
        if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out.push_back(c);
    }
    return out;
}

// A link around a text that names an address; the address is quoted, so blanks and ">" stay inside it.
AnsiString Linked(const AnsiString& text, bool full)
{
    // Text with a closing tag is already markup and is returned as it is, so no link is wrapped
    // around another element.
    if (text.find("</") != AnsiString::npos)
        return text;
    for (const char* marker : {"://", "mailto:"}) {
        const size_t at = text.find(marker);
        if (at == AnsiString::npos)
            continue;
        // The short form drops everything up to and including the marker and shows at most 255
        // characters: "mailto:info" shows "info", while the href keeps the whole text.
        const AnsiString shown = full ? text : text.substr(at + std::char_traits<char>::length(marker), 255);
        return "<a href=\"" + QuoteAttribute(text) + "\">" + shown + "</a>";
    }
    return text;
}

// Only CR makes a break; LF is copied. So CR LF yields one break followed by a line feed, and a
// lone LF yields no break.
AnsiString BreakLines(const AnsiString& text, bool xhtml)
{
    AnsiString out;
    for (char c : text) {
        if (c == '\r')
            out += xhtml ? "<br/>" : "<br>";
        else
            out.push_back(c);
    }
    return out;
}

// Copies a file with each line ended by CR LF, whatever ended it before, and the last line too:
// "a", LF, "b" becomes two lines that both end in CR LF. An empty name adds nothing.
void AppendFileLines(AnsiString& out, const AnsiString& fileName)
{
    if (fileName.empty())
        return;
    AnsiString content;
    try {
        content = ReadExchangeFile(fileName, "");
    } catch (const Exception&) {
        return;   // a header or footer that cannot be read is left out
    }
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        const size_t next = end == AnsiString::npos ? content.size() : end + 1;
        if (end == AnsiString::npos)
            end = content.size();
        // On an empty line end equals start, and the character before it belongs to the previous
        // line or lies before the buffer, hence the first test.
        if (end > start && content[end - 1] == '\r')
            --end;
        out += content.substr(start, end - start);
        out += "\r\n";
        start = next;
    }
}

}  // namespace

AnsiString TVedIvuzedOvuv::HtmlCellText(int col, int row)
{
    const THTMLSettings* settings = FHTMLSettings;
    AnsiString text = SaveCell(col, row);
    // Escaping comes before BreakLines and Linked, because it would otherwise turn the tags they
    // add into visible text.
    if (settings->ConvertSpecialChars)
        text = FixMarkup(text);
    if (settings->NonBreakingText)
        text = FixNonBreaking(text);
    text = BreakLines(text, settings->XHTML);
    if (FURLShow)
        text = Linked(text, FURLFull);
    // A blank cell gets a break so that its td element is not empty.
    if (Trim(text).empty())
        text = settings->XHTML ? "<br/>" : "<br>";
    return text;
}

// The rows are built first, since rendering them fills the list of styles; only then can the style
// block, which stands before the table, be written.
AnsiString TVedIvuzedOvuv::SaveToHTMLString()
{
    const THTMLSettings* settings = FHTMLSettings;
    const bool xhtml = settings->XHTML;
    const int colOffset = FSaveFixedCells ? 0 : GetFixedCols();
    const int rowOffset = FSaveFixedCells ? 0 : GetFixedRows();
    std::vector<AnsiString> styles;
    // Returns the index of a style, adding it when new; the index is the number in the class name.
    // Looks A, B, A give c0, c1, c0.
    const auto classOf = [&](const AnsiString& style) {
        for (size_t k = 0; k < styles.size(); ++k)
            if (styles[k] == style)
                return static_cast<int>(k);
        styles.push_back(style);
        return static_cast<int>(styles.size() - 1);
    };
    auto brush = std::make_unique<TBrush>();
    auto font = std::make_unique<TFont>();
    const auto cellStyle = [&](int col, int row, bool header) {
        TGridDrawState state;
        TColor colorTo = clNone;
        TAlignment hAlign = taLeftJustify;
        TVAlignment vAlign = FVAlignment;
        bool wordWrap = GetWordWrap();
        // One brush serves all cells, so it is reset each time; otherwise a cell that sets no
        // colour would take over the previous cell's.
        brush->SetColor(UnsetColor);
        GetVisualProperties(col, row, state, false, false, true, brush.get(), colorTo, font.get(), hAlign, vAlign,
                            wordWrap);
        if (header)
            brush->SetColor(GetFixedColor());
        return std::pair{classOf(StyleText(brush.get(), font.get(), hAlign, vAlign, settings->SaveColor)), wordWrap};
    };
    const auto quoted = [&](const AnsiString& value) { return xhtml ? "\"" + value + "\"" : value; };

    AnsiString body;
    int firstRow = rowOffset;
    // Only row 0 is written here, with the column widths; further fixed rows go through the main
    // loop, which then starts at row 1. When fixed cells are not saved, that loop starts after the
    // fixed rows instead.
    if (GetFixedRows() > 0 && FSaveFixedCells) {
        body += "<tr>\r\n";
        for (int c = colOffset; c < GetColCount(); ++c) {
            const auto [k, wrap] = cellStyle(c, 0, true);
            AnsiString text = BreakLines(SaveCell(RemapCol(c), 0), xhtml);
            if (FURLShow)
                text = Linked(text, FURLFull);
            if (text.empty())
                text = xhtml ? "<br/>" : "<br>";
            body += "<td class=\"c" + std::to_string(k) + "\"";
            if (!wrap)
                body += xhtml ? " nowrap=\"nowrap\"" : " nowrap";
            // The list may be missing or shorter than the columns; columns beyond its end get no
            // width.
            TIntList* widths = settings->GetColWidths();
            if (widths && c - colOffset < widths->Count())
                body += " width=" + quoted(std::to_string(widths->Items(c - colOffset)));
            body += ">" + text + "</td>\r\n";
        }
        body += "</tr>\r\n";
        firstRow = 1;
    }
    ExportNotification(esExportStart, -1);
    for (int r = firstRow; r < GetRowCount(); ++r) {
        ExportNotification(esExportNewRow, r);
        body += "<tr>\r\n";
        for (int c = colOffset; c < GetColCount(); ++c) {
            const int realCol = RemapCol(c);
            int baseCol = 0, baseRow = 0;
            // A cell covered by a merged block is left out, as the base cell's spans already take
            // its place; writing it would push the rest of the row to the right.
            if (!IsBaseCellEx(realCol, r, baseCol, baseRow))
                continue;
            const auto [k, wrap] = cellStyle(c, r, false);
            body += "<td class=\"c" + std::to_string(k) + "\"";
            // The span counts the cells beyond the base cell, so X = 2 becomes colspan 3 and 0
            // needs no attribute.
            const TPoint span = CellSpan(realCol, r);
            if (span.X > 0)
                body += " colspan=\"" + std::to_string(span.X + 1) + "\"";
            if (span.Y > 0)
                body += " rowspan=\"" + std::to_string(span.Y + 1) + "\"";
            if (!wrap)
                body += xhtml ? " nowrap=\"nowrap\"" : " nowrap";
            body += ">" + HtmlCellText(realCol, r) + "</td>\r\n";
        }
        body += "</tr>\r\n";
    }
    ExportNotification(esExportDone, -1);

    AnsiString out;
    if (xhtml) {
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        out += "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\r\n";
        out += "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n";
        out += "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\r\n";
    }
    out += "<style>\r\n";
    // The class numbers repeat the list indexes that the cells in the body already refer to.
    for (size_t k = 0; k < styles.size(); ++k)
        out += ".c" + std::to_string(k) + " {" + styles[k] + "}\r\n";
    out += "</style>\r\n";
    if (!settings->PrefixTag.empty())
        out += settings->PrefixTag + "\r\n";
    out += "<table border=\"" + std::to_string(settings->BorderSize) + "\" cellspacing=\"" +
           std::to_string(settings->CellSpacing) + "\" cellpadding=\"" + std::to_string(settings->CellPadding) + "\" ";
    if (!settings->TableStyle.empty())
        out += " " + settings->TableStyle + " ";
    out += " width=\"" + std::to_string(settings->Width) + "%\">\r\n";
    out += body;
    out += "</table>\r\n";
    if (!settings->SuffixTag.empty())
        out += settings->SuffixTag + "\r\n";
    if (xhtml)
        out += "</html>\r\n";
    return out;
}

// The header file, the table and the footer file are joined in memory and written in a single
// call. The preview opens the file only after that, so it shows the finished output.
void TVedIvuzedOvuv::OutputToHTML(const AnsiString& fileName, bool append)
{
    AnsiString out;
    AppendFileLines(out, FHTMLSettings->HeaderFile);
    out += SaveToHTMLString();
    out += "\r\n";
    AppendFileLines(out, FHTMLSettings->FooterFile);
    WriteExchangeFile(fileName, out, append, "Cannot Create file ");
    if (FHTMLSettings->AutoPreview)
        OpenDocument(fileName);
}
