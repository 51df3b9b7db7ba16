// XML files of cells: written with the standard entities and the encoding the bytes are in, read
// through the framework's document tree. A document that does not parse changes nothing.
// Every cell of a record is written, an empty one as an empty element, so the reader gives each field
// back its column; a text XML cannot hold (control characters, bytes that are not the declared
// encoding) or a name that is not an element name stops the save before the file is touched.
#include "framework/core/TextCodec.h"
#include "framework/core/XmlDocument.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ExchangeIO.h"
#include "framework/core/Classes.h"
#include "grid/exchange/SaveRange.h"

#include <algorithm>

namespace {

AnsiString XmlEscape(const AnsiString& text)
{
    AnsiString out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '>': out += "&gt;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        // A parser turns a raw CR LF into LF and would drop a text of blanks; references keep both.
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// A text made only of blanks with a line feed and no CR is layout to the reader; as character data it is
// content. Such a text cannot hold "]]>".
bool NeedsCData(const AnsiString& text)
{
    return text.find_first_not_of(" \t\r\n") == AnsiString::npos && text.find('\n') != AnsiString::npos &&
           text.find('\r') == AnsiString::npos;
}

// The first character of the text that XML cannot carry, even as a reference, as "0x.." (empty when
// there is none). In UTF-8 every sequence must be well formed and name a character XML allows.
AnsiString FirstForbidden(const AnsiString& text)
{
    const bool utf8 = GetACP() == 65001;
    const auto hex = [](unsigned value) {
        return "0x" + IntToHex(static_cast<int>(value), value > 0xFF ? 4 : 2);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20) {
            if (byte != '\t' && byte != '\n' && byte != '\r')
                return hex(byte);
            continue;
        }
        if (!utf8 || byte < 0x80)
            continue;
        int more = byte >= 0xF0 && byte <= 0xF4 ? 3 : byte >= 0xE0 && byte <= 0xEF ? 2 : byte >= 0xC2 && byte <= 0xDF ? 1 : -1;
        if (more < 0 || i + static_cast<size_t>(more) >= text.size())
            return hex(byte);
        unsigned code = byte & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return hex(byte);
            code = (code << 6) | (next & 0x3F);
        }
        const bool overlong = (more == 2 && code < 0x800) || (more == 3 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return hex(byte);
        i += static_cast<size_t>(more);
    }
    return {};
}

// Characters that may start a name and those that may follow, as XML 1.0 gives them. A colon is left
// out: it would make the name a prefix and a local part, and the writer declares no namespace, so a
// reader that knows namespaces refuses such a file.
bool IsNameStartChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// An element name without a namespace prefix, read as characters of the code page the file declares.
bool IsElementName(const AnsiString& name)
{
    if (name.empty() || !FirstForbidden(name).empty())
        return false;
    const WideString wide = AnsiToWide(name);
    // A byte the code page has no character for cannot be declared in the file's encoding.
    if (WideToAnsi(wide) != name)
        return false;
    for (size_t i = 0; i < wide.size(); ++i) {
        const bool first = i == 0;
        char32_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        if (!(first ? IsNameStartChar(c) : IsNameChar(c)))
            return false;
    }
    return true;
}

void CheckElementName(const AnsiString& name, const AnsiString& fileName)
{
    if (!IsElementName(name))
        throw ZOriDidiDeriv("Cannot save " + fileName + ": \"" + name + "\" is not an XML element name");
}

AnsiString EncodingName()
{
    const int page = GetACP();
    if (page == 65001)
        return "UTF-8";
    if (page == 28591)
        return "ISO-8859-1";
    return "windows-" + std::to_string(page);
}

// Walks the document as the grid lays it out: a column per attribute or text-only element.
// A first walk only measures (Measure set): the grid changes only when the whole document fits it.
struct TXmlLoader {
    TVedIvuzedOvuv* Grid;
    bool Nested;
    bool Headers;
    // Where the document's first field and record go.
    int ColOffset;
    int RowOffset;
    bool Measure = false;
    int Col = 0;
    int Row = 0;
    int Level = 1;
    // The counts the document needs (Measure): the document's counts on from the grid's offsets, in 64
    // bits, so a sum past the int range is measured as the refusal it is.
    long long NeedCols = 0;
    long long NeedRows = 0;

    void Put(const AnsiString& name, const AnsiString& text)
    {
        // A nested document whose first record holds text before any attribute has no row for it.
        if (static_cast<long long>(Row) + RowOffset < 0) {
            ++Col;
            return;
        }
        if (Measure) {
            NeedCols = std::max(NeedCols, static_cast<long long>(Col) + ColOffset + 1);
            NeedRows = std::max(NeedRows, static_cast<long long>(Row) + RowOffset + 1);
            ++Col;
            return;
        }
        // The measuring walk kept both within the load's limits.
        const int col = Col + ColOffset;
        const int row = Row + RowOffset;
        if (col >= Grid->GetColCount())
            Grid->SetColCount(col + 1);
        if (row >= Grid->GetRowCount())
            Grid->SetRowCount(row + 1);
        // Loaded fields take the shown columns; hidden ones keep their texts.
        const int realCol = Grid->RemapCol(col);
        if (Headers && Grid->GetCells(realCol, 0).empty())
            Grid->LoadCell(realCol, 0, name);
        Grid->LoadCell(realCol, row, text);
        ++Col;
    }

    void Visit(const TXmlNode& node)
    {
        // An empty element inside a record is an empty field: it keeps the fields after it in their columns.
        if (Level > 1 && node.Children.empty() && node.Attributes.empty() && !node.Name.starts_with("#")) {
            Put(node.Name, "");
            return;
        }
        bool rowStarted = false;
        for (const auto& [name, value] : node.Attributes)
            Put(name, value);
        if (Nested && !node.Attributes.empty()) {
            ++Row;
            Col = Level;
            rowStarted = true;
        }
        // One element inside (a record of one field) is walked as several are; only a lone text is a field.
        const bool holdsText = node.Children.size() == 1 && node.Children[0].Name.starts_with("#");
        if (node.Children.size() > 1 || (node.Children.size() == 1 && !holdsText)) {
            if (Nested && !rowStarted)
                ++Row;
            ++Level;
            for (const TXmlNode& child : node.Children)
                Visit(child);
        } else if (holdsText) {
            Put(node.Name, node.Text);
        }
    }
};

}  // namespace

void TVedIvuzedOvuv::SaveToXML(const AnsiString& fileName, const AnsiString& listElement,
                               const AnsiString& recordElement, TStrings* fieldNames)
{
    CheckElementName(listElement, fileName);
    CheckElementName(recordElement, fileName);
    const TSaveRange range = GetSaveRange(*this);
    AnsiString out = "<?xml version=\"1.0\" encoding=\"" + EncodingName() + "\" ?>\r\n";
    // A file that holds the fixed cells says so: its records go back from the first row and column, and
    // its header row is its own, not the element names.
    out += "<" + listElement + (FSaveFixedCells ? " fixedcells=\"1\"" : "") + ">\r\n";
    ExportNotification(esExportStart, -1);
    for (int r = range.StartRow; r <= range.EndRow; ++r) {
        ExportNotification(esExportNewRow, r);
        out += "<" + recordElement + ">\r\n";
        for (int c = range.StartCol; c <= range.EndCol; ++c) {
            const int col = RemapCol(c);
            const int index = c - range.StartCol;
            const AnsiString tag = fieldNames && index < fieldNames->GetCount() ? fieldNames->Get(index)
                                                                                : "FIELD" + std::to_string(index);
            if (r == range.StartRow)
                CheckElementName(tag, fileName);
            // A cell a merged block covers is written empty, so the cells after it keep their columns.
            const AnsiString text = IsBaseCell(col, r) ? SaveCell(col, r) : AnsiString();
            if (text.empty()) {
                out += "<" + tag + "/>\r\n";
                continue;
            }
            const AnsiString forbidden = FirstForbidden(text);
            if (!forbidden.empty())
                throw ZOriDidiDeriv("Cannot save " + fileName + ": cell " + std::to_string(c) + "," +
                                    std::to_string(r) + " holds character " + forbidden +
                                    ", which an XML file cannot hold");
            if (NeedsCData(text))
                out += "<" + tag + "><![CDATA[" + text + "]]></" + tag + ">\r\n";
            else
                out += "<" + tag + ">" + XmlEscape(text) + "</" + tag + ">\r\n";
        }
        out += "</" + recordElement + ">\r\n";
    }
    out += "</" + listElement + ">\r\n";
    ExportNotification(esExportDone, -1);
    WriteExchangeFile(fileName, out, false, "Cannot Create file ");
}

void TVedIvuzedOvuv::LoadFromXML(const AnsiString& fileName, bool nestedRows)
{
    if (!FileExists(fileName))
        throw Exception("XML file not found");
    GuardLoad(*this, fileName, [&] {
        TXmlNode root;
        try {
            root = LoadXmlFile(fileName);
        } catch (const EXmlParseError& error) {
            // What was refused before the parser saw it says why.
            throw Exception("XMLDOM Parsing error " + std::to_string(error.Code) + " on line " +
                            std::to_string(error.Line) + (error.Reason.empty() ? "" : ": " + error.Reason));
        }
        auto walk = [&](TXmlLoader& loader) {
            for (size_t i = 0; i < root.Children.size(); ++i) {
                loader.Col = 0;
                loader.Level = 1;
                if (nestedRows && i == 0 && root.Children[i].Attributes.empty())
                    loader.Row = -1;
                loader.Visit(root.Children[i]);
                if (!nestedRows)
                    ++loader.Row;
            }
        };
        const bool fixedCells = std::any_of(root.Attributes.begin(), root.Attributes.end(), [](const auto& attribute) {
            return attribute.first == "fixedcells" && attribute.second == "1";
        });
        const int colOffset = fixedCells ? 0 : GetFixedCols();
        const int rowOffset = fixedCells ? 0 : GetFixedRows();
        const bool headers = FSaveFixedCells && !fixedCells;
        TXmlLoader measure{this, nestedRows, headers, colOffset, rowOffset, true};
        walk(measure);
        if (measure.NeedCols > MaxLoadColCount || measure.NeedRows > MaxLoadRowCount ||
            measure.NeedCols * measure.NeedRows > MaxLoadCellCount)
            throw ZOriDidiDeriv("Too much data in file " + fileName);
        SetColCount(GetFixedCols() + 1);
        SetRowCount(GetFixedRows() + 1);
        TXmlLoader loader{this, nestedRows, headers, colOffset, rowOffset};
        walk(loader);
        CellsLoaded();
    });
}
