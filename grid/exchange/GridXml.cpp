// XML files of cells: written with the standard entities and the encoding the bytes are in, read
// through the framework's document tree. A document that does not parse changes nothing.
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
    bool Measure = false;
    int Col = 0;
    int Row = 0;
    int Level = 1;
    // The counts the document needs (Measure).
    int NeedCols = 0;
    int NeedRows = 0;

    void Put(const AnsiString& name, const AnsiString& text)
    {
        const int col = Col + Grid->GetFixedCols();
        const int row = Row + Grid->GetFixedRows();
        // A nested document whose first record holds text before any attribute has no row for it.
        if (row < 0) {
            ++Col;
            return;
        }
        if (Measure) {
            NeedCols = std::max(NeedCols, col + 1);
            NeedRows = std::max(NeedRows, row + 1);
            ++Col;
            return;
        }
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
        bool rowStarted = false;
        for (const auto& [name, value] : node.Attributes)
            Put(name, value);
        if (Nested && !node.Attributes.empty()) {
            ++Row;
            Col = Level;
            rowStarted = true;
        }
        if (node.Children.size() > 1) {
            if (Nested && !rowStarted)
                ++Row;
            ++Level;
            for (const TXmlNode& child : node.Children)
                Visit(child);
        } else if (node.Children.size() == 1) {
            Put(node.Name, node.Text);
        }
    }
};

}  // namespace

void TVedIvuzedOvuv::SaveToXML(const AnsiString& fileName, const AnsiString& listElement,
                               const AnsiString& recordElement, TStrings* fieldNames)
{
    const TSaveRange range = GetSaveRange(*this);
    AnsiString out = "<?xml version=\"1.0\" encoding=\"" + EncodingName() + "\" ?>\r\n";
    out += "<" + listElement + ">\r\n";
    ExportNotification(esExportStart, -1);
    for (int r = range.StartRow; r <= range.EndRow; ++r) {
        ExportNotification(esExportNewRow, r);
        out += "<" + recordElement + ">\r\n";
        for (int c = range.StartCol; c <= range.EndCol; ++c) {
            const int col = RemapCol(c);
            if (!IsBaseCell(col, r))
                continue;
            const AnsiString text = SaveCell(col, r);
            if (text.empty())
                continue;
            const int index = c - range.StartCol;
            const AnsiString tag = fieldNames && index < fieldNames->GetCount() ? fieldNames->Get(index)
                                                                                : "FIELD" + std::to_string(index);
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
            throw Exception("XMLDOM Parsing error " + std::to_string(error.Code) + " on line " +
                            std::to_string(error.Line));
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
        TXmlLoader measure{this, nestedRows, FSaveFixedCells, true};
        walk(measure);
        if (measure.NeedCols > MaxLoadColCount || measure.NeedRows > MaxLoadRowCount ||
            static_cast<long long>(measure.NeedCols) * measure.NeedRows > MaxLoadCellCount)
            throw ZOriDidiDeriv("Too much data in file " + fileName);
        SetColCount(GetFixedCols() + 1);
        SetRowCount(GetFixedRows() + 1);
        TXmlLoader loader{this, nestedRows, FSaveFixedCells};
        walk(loader);
        CellsLoaded();
    });
}
