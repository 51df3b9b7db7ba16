// Workbooks and documents as files: .xlsx written with libxlsxwriter and read from its package (libzip)
// with libxml2, legacy .xls read with freexl, .docx packages made and edited with libzip and libxml2, and
// RTF written as text.
#include "framework/core/OfficeFiles.h"

#include "framework/core/TextCodec.h"
#include "framework/system/process/ReaderProgram.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>

namespace {

constexpr const char* WordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

[[noreturn]] void Fail(const AnsiString& fileName, const AnsiString& what)
{
    throw EOfficeFileError(what + " (" + fileName + ")");
}

AnsiString ToUtf8(const AnsiString& text) { return GetACP() == 65001 ? text : WideToUtf8(AnsiToWide(text)); }

AnsiString FromUtf8(const char* text)
{
    if (!text)
        return {};
    AnsiString utf8(text);
    return GetACP() == 65001 ? utf8 : WideToAnsi(Utf8ToWide(utf8));
}

AnsiString FromXml(const xmlChar* text) { return FromUtf8(reinterpret_cast<const char*>(text)); }

AnsiString LowerExt(const AnsiString& fileName) { return LowerCase(ExtractFileExt(fileName)); }

// A name beside the file for writing it whole before it takes the file's place.
std::filesystem::path SiblingTempName(const AnsiString& fileName)
{
    std::random_device random;
    std::filesystem::path path(fileName);
    return path.parent_path() / ("." + path.filename().string() + ".tmp" + std::to_string(random()));
}

void ReplaceFile(const std::filesystem::path& temp, const AnsiString& fileName)
{
    std::error_code error;
    std::filesystem::rename(temp, std::filesystem::path(fileName), error);
    if (error) {
        std::filesystem::remove(temp, error);
        Fail(fileName, "Cannot write the file");
    }
}

AnsiString FileHead(const AnsiString& fileName, size_t count)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        Fail(fileName, "Cannot open the file");
    AnsiString head(count, '\0');
    in.read(head.data(), static_cast<std::streamsize>(count));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

bool IsZipFile(const AnsiString& fileName) { return FileHead(fileName, 4) == AnsiString("PK\x03\x04", 4); }

// --- packages -------------------------------------------------------------------------------------------

struct TZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

TZipPtr OpenZip(const AnsiString& fileName, int flags)
{
    int error = 0;
    zip_t* archive = zip_open(fileName.c_str(), flags, &error);
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        AnsiString message = zip_error_strerror(&details);
        zip_error_fini(&details);
        Fail(fileName, "Cannot open the package: " + message);
    }
    return TZipPtr(archive);
}

// Writes the changed package and closes it; libzip writes it beside the file and puts it in place whole.
void CommitZip(TZipPtr& archive, const AnsiString& fileName, const AnsiString& what)
{
    zip_t* raw = archive.release();
    if (zip_close(raw) != 0) {
        const AnsiString message = zip_strerror(raw);
        zip_discard(raw);
        Fail(fileName, "Cannot write the " + what + ": " + message);
    }
}

// The bytes of a package member; nullopt when it has none of that name.
std::optional<AnsiString> ReadMember(zip_t* archive, const AnsiString& name, const AnsiString& fileName)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0)
        return std::nullopt;
    zip_file_t* member = zip_fopen(archive, name.c_str(), 0);
    if (!member)
        Fail(fileName, "Cannot read " + name);
    AnsiString bytes(static_cast<size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(member, bytes.data(), stat.size);
    zip_fclose(member);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
        Fail(fileName, "Cannot read " + name);
    return bytes;
}

struct TXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TXmlDocPtr = std::unique_ptr<xmlDoc, TXmlDocFree>;

TXmlDocPtr ParseXml(const AnsiString& bytes, const AnsiString& what, const AnsiString& fileName)
{
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), what.c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!doc || !xmlDocGetRootElement(doc)) {
        if (doc)
            xmlFreeDoc(doc);
        Fail(fileName, "Damaged " + what);
    }
    return TXmlDocPtr(doc);
}

bool Named(xmlNodePtr node, const char* localName)
{
    return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

// Elements of that local name below the node, in document order.
void Descendants(xmlNodePtr node, const char* localName, std::vector<xmlNodePtr>& found)
{
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next) {
        if (Named(child, localName))
            found.push_back(child);
        Descendants(child, localName, found);
    }
}

xmlNodePtr FirstChild(xmlNodePtr node, const char* localName)
{
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (Named(child, localName))
            return child;
    return nullptr;
}

// An attribute by local name, whatever its namespace (the first one when several match).
std::optional<AnsiString> Attribute(xmlNodePtr node, const char* localName, bool namespaced = false)
{
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        if (std::strcmp(reinterpret_cast<const char*>(attribute->name), localName) != 0)
            continue;
        if (namespaced && !attribute->ns)
            continue;
        xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
        AnsiString text = FromXml(value);
        if (value)
            xmlFree(value);
        return text;
    }
    return std::nullopt;
}

AnsiString NodeText(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    AnsiString text = FromXml(content);
    if (content)
        xmlFree(content);
    return text;
}

// The text of a shared or inline string: its runs' texts, phonetic hints left out.
AnsiString RichText(xmlNodePtr node)
{
    AnsiString text;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (Named(child, "t"))
            text += NodeText(child);
        else if (Named(child, "r"))
            text += RichText(child);
    }
    return text;
}

// "AB12" into column 28 and row 12; false when it is no cell reference.
bool ParseCellRef(const AnsiString& ref, int& col, int& row)
{
    size_t i = 0;
    col = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])) && col <= 16384)
        col = col * 26 + (std::toupper(static_cast<unsigned char>(ref[i++])) - 'A' + 1);
    if (col == 0 || col > 16384 || i == ref.size())
        return false;
    const auto [end, error] = std::from_chars(ref.data() + i, ref.data() + ref.size(), row);
    return error == std::errc() && end == ref.data() + ref.size() && row >= 1;
}

AnsiString NumberText(const AnsiString& raw)
{
    double value = 0;
    const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
    if (error != std::errc() || end != raw.data() + raw.size())
        return raw;
    return FloatToStr(value);
}

struct TXlsxSheet {
    AnsiString Name;
    AnsiString Part;
};

struct TXlsxBook {
    TZipPtr Archive;
    std::vector<TXlsxSheet> Sheets;
    size_t ActiveSheet = 0;
};

TXlsxBook OpenXlsx(const AnsiString& fileName)
{
    TXlsxBook book;
    book.Archive = OpenZip(fileName, ZIP_RDONLY);
    const auto workbookBytes = ReadMember(book.Archive.get(), "xl/workbook.xml", fileName);
    const auto relsBytes = ReadMember(book.Archive.get(), "xl/_rels/workbook.xml.rels", fileName);
    if (!workbookBytes || !relsBytes)
        Fail(fileName, "Not a workbook");
    std::map<AnsiString, AnsiString> targets;
    const TXmlDocPtr rels = ParseXml(*relsBytes, "workbook relations", fileName);
    std::vector<xmlNodePtr> relations;
    Descendants(reinterpret_cast<xmlNodePtr>(rels.get()), "Relationship", relations);
    for (xmlNodePtr relation : relations) {
        const auto id = Attribute(relation, "Id");
        const auto target = Attribute(relation, "Target");
        if (!id || !target)
            continue;
        targets[*id] = target->starts_with("/") ? target->substr(1) : "xl/" + *target;
    }
    const TXmlDocPtr workbook = ParseXml(*workbookBytes, "workbook", fileName);
    std::vector<xmlNodePtr> sheets;
    Descendants(reinterpret_cast<xmlNodePtr>(workbook.get()), "sheet", sheets);
    for (xmlNodePtr sheet : sheets) {
        const auto name = Attribute(sheet, "name");
        const auto id = Attribute(sheet, "id", true);
        if (!name || !id || !targets.contains(*id))
            Fail(fileName, "Damaged workbook");
        book.Sheets.push_back({*name, targets[*id]});
    }
    std::vector<xmlNodePtr> views;
    Descendants(reinterpret_cast<xmlNodePtr>(workbook.get()), "workbookView", views);
    if (!views.empty())
        if (const auto active = Attribute(views.front(), "activeTab"))
            book.ActiveSheet = static_cast<size_t>(std::max(0, StrToIntDef(*active, 0)));
    if (book.ActiveSheet >= book.Sheets.size())
        book.ActiveSheet = 0;
    return book;
}

std::vector<AnsiString> SharedStrings(zip_t* archive, const AnsiString& fileName)
{
    std::vector<AnsiString> strings;
    const auto bytes = ReadMember(archive, "xl/sharedStrings.xml", fileName);
    if (!bytes)
        return strings;
    const TXmlDocPtr doc = ParseXml(*bytes, "shared strings", fileName);
    for (xmlNodePtr item = xmlDocGetRootElement(doc.get())->children; item; item = item->next)
        if (Named(item, "si"))
            strings.push_back(RichText(item));
    return strings;
}

struct TCellValue {
    int Col = 0;
    int Row = 0;
    std::optional<AnsiString> Value;
};

// Sets range's bounds to the smallest rectangle holding every one of cells (at least one).
void BoundCells(TSheetRange& range, const std::vector<TCellValue>& cells)
{
    range.FirstCol = range.LastCol = cells.front().Col;
    range.FirstRow = range.LastRow = cells.front().Row;
    for (const TCellValue& cell : cells) {
        range.FirstCol = std::min(range.FirstCol, cell.Col);
        range.LastCol = std::max(range.LastCol, cell.Col);
        range.FirstRow = std::min(range.FirstRow, cell.Row);
        range.LastRow = std::max(range.LastRow, cell.Row);
    }
}

TSheetRange ReadXlsxSheet(const AnsiString& fileName, const AnsiString& sheetName)
{
    TXlsxBook book = OpenXlsx(fileName);
    if (book.Sheets.empty())
        Fail(fileName, "The workbook has no worksheet");
    size_t index = book.ActiveSheet;
    if (!sheetName.empty()) {
        auto match = std::find_if(book.Sheets.rbegin(), book.Sheets.rend(),
                                  [&](const TXlsxSheet& sheet) { return sheet.Name == sheetName; });
        if (match == book.Sheets.rend())
            throw EOfficeFileError("Worksheet " + sheetName + " not found");
        index = static_cast<size_t>(book.Sheets.rend() - match - 1);
    }
    const std::vector<AnsiString> strings = SharedStrings(book.Archive.get(), fileName);
    const auto bytes = ReadMember(book.Archive.get(), book.Sheets[index].Part, fileName);
    if (!bytes)
        Fail(fileName, "Worksheet " + book.Sheets[index].Name + " is missing");
    const TXmlDocPtr doc = ParseXml(*bytes, "worksheet", fileName);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());

    std::vector<TCellValue> cells;
    int lastRow = 0;
    for (xmlNodePtr row : [&] { std::vector<xmlNodePtr> rows; Descendants(FirstChild(root, "sheetData"), "row", rows); return rows; }()) {
        const auto rowNumber = Attribute(row, "r");
        lastRow = rowNumber ? StrToIntDef(*rowNumber, lastRow + 1) : lastRow + 1;
        int lastCol = 0;
        for (xmlNodePtr cell = row->children; cell; cell = cell->next) {
            if (!Named(cell, "c"))
                continue;
            TCellValue value;
            value.Row = lastRow;
            value.Col = lastCol + 1;
            if (const auto ref = Attribute(cell, "r"))
                if (!ParseCellRef(*ref, value.Col, value.Row))
                    Fail(fileName, "Damaged cell reference " + *ref);
            lastCol = value.Col;
            const AnsiString type = Attribute(cell, "t").value_or("n");
            xmlNodePtr v = FirstChild(cell, "v");
            const AnsiString raw = v ? NodeText(v) : AnsiString();
            if (type == "s") {
                const int at = StrToIntDef(raw, -1);
                if (at < 0 || at >= static_cast<int>(strings.size()))
                    Fail(fileName, "Damaged shared string index");
                value.Value = strings[static_cast<size_t>(at)];
            } else if (type == "inlineStr") {
                xmlNodePtr is = FirstChild(cell, "is");
                value.Value = is ? RichText(is) : AnsiString();
            } else if (type == "str") {
                value.Value = raw;
            } else if (type == "b") {
                value.Value = raw == "1" ? "True" : raw.empty() ? "" : "False";
            } else if (type == "e") {
                value.Value = std::nullopt;
            } else {
                value.Value = raw.empty() ? raw : NumberText(raw);
            }
            cells.push_back(std::move(value));
        }
    }

    TSheetRange range;
    bool fromDimension = false;
    if (xmlNodePtr dimension = FirstChild(root, "dimension"))
        if (const auto ref = Attribute(dimension, "ref"))
            fromDimension = ParseRangeAddress(*ref, range.FirstCol, range.FirstRow, range.LastCol, range.LastRow);
    // A dimension far larger than the cells it holds is not trusted with memory.
    if (fromDimension && static_cast<double>(range.LastCol - range.FirstCol + 1) * (range.LastRow - range.FirstRow + 1) >
                             std::max<double>(1e6, 4.0 * static_cast<double>(cells.size())))
        fromDimension = false;
    if (!fromDimension && !cells.empty())
        BoundCells(range, cells);
    const size_t width = static_cast<size_t>(range.LastCol - range.FirstCol + 1);
    const size_t height = static_cast<size_t>(range.LastRow - range.FirstRow + 1);
    range.Values.assign(height, std::vector<std::optional<AnsiString>>(width, AnsiString()));
    for (const TCellValue& cell : cells)
        if (cell.Col >= range.FirstCol && cell.Col <= range.LastCol && cell.Row >= range.FirstRow &&
            cell.Row <= range.LastRow)
            range.Values[static_cast<size_t>(cell.Row - range.FirstRow)][static_cast<size_t>(cell.Col - range.FirstCol)] =
                cell.Value;
    return range;
}

// --- legacy workbooks -------------------------------------------------------------------------------------

// freexl does not defend itself against damaged files, so the framework's reader program reads the
// workbook in a child process; a reader that crashes or hangs is a refusal of the file.
class TXlsBook {
public:
    explicit TXlsBook(const AnsiString& fileName) : FFileName(fileName) {}

    std::vector<AnsiString> SheetNames() const
    {
        const AnsiString output = Ask({"xls-sheets", FFileName});
        ReaderProtocol::TReader fields(output);
        std::uint64_t count = 0;
        if (!fields.Number(count, 65535))
            Fail(FFileName, "Damaged workbook");
        std::vector<AnsiString> names;
        for (std::uint64_t i = 0; i < count; ++i) {
            AnsiString name;
            if (!fields.Text(name))
                Fail(FFileName, "Damaged workbook");
            names.push_back(FromUtf8(name.c_str()));
        }
        return names;
    }

    TSheetRange Read(unsigned short sheet) const
    {
        const AnsiString output = Ask({"xls-sheet", FFileName, std::to_string(sheet)});
        ReaderProtocol::TReader fields(output);
        std::uint64_t rows = 0, cols = 0;
        if (!fields.Number(rows, 0xFFFFFFFFu) || !fields.Number(cols, 0xFFFFu))
            Fail(FFileName, "Damaged worksheet");
        std::vector<TCellValue> cells;
        while (!fields.AtEnd()) {
            std::uint64_t row = 0, col = 0;
            AnsiString kind, text;
            if (!fields.Number(row, rows ? rows - 1 : 0) || !fields.Number(col, cols ? cols - 1 : 0) ||
                !fields.Text(kind) || !fields.Text(text) || rows == 0 || cols == 0)
                Fail(FFileName, "Damaged worksheet");
            TCellValue cell{static_cast<int>(col) + 1, static_cast<int>(row) + 1, AnsiString()};
            Int64 number = 0;
            if (kind == "i" && TryStrToInt64(text, number))
                cell.Value = IntToStr(number);
            else if (kind == "i")
                Fail(FFileName, "Damaged worksheet");
            else if (kind == "d")
                cell.Value = FloatToStr(std::strtod(text.c_str(), nullptr));
            else
                cell.Value = FromUtf8(text.c_str());
            cells.push_back(std::move(cell));
        }
        TSheetRange range;
        if (!cells.empty())
            BoundCells(range, cells);
        range.Values.assign(static_cast<size_t>(range.LastRow - range.FirstRow + 1),
                            std::vector<std::optional<AnsiString>>(static_cast<size_t>(range.LastCol - range.FirstCol + 1),
                                                                   AnsiString()));
        for (const TCellValue& cell : cells)
            range.Values[static_cast<size_t>(cell.Row - range.FirstRow)][static_cast<size_t>(cell.Col - range.FirstCol)] =
                cell.Value;
        return range;
    }

private:
    AnsiString Ask(const std::vector<AnsiString>& arguments) const
    {
        const TReaderAnswer answer = RunReaderProgram(arguments);
        if (answer.Kind == TReaderAnswer::Refused)
            Fail(FFileName, answer.Message);
        if (answer.Kind == TReaderAnswer::Failed)
            Fail(FFileName, "Damaged workbook: the reader " + answer.Message);
        return answer.Output;
    }

    AnsiString FFileName;
};

// --- documents --------------------------------------------------------------------------------------------

AnsiString XmlEscape(const AnsiString& utf8)
{
    AnsiString out;
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters have no place in XML text.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
        }
    }
    return out;
}

// Runs of a paragraph: the text's lines joined by line breaks.
AnsiString WordRuns(const AnsiString& text)
{
    AnsiString runs = "<w:r>";
    AnsiString line;
    bool first = true;
    auto flush = [&] {
        if (!first)
            runs += "<w:br/>";
        runs += "<w:t xml:space=\"preserve\">" + XmlEscape(ToUtf8(line)) + "</w:t>";
        line.clear();
        first = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\r' || text[i] == '\n')
            flush();
        else
            line += text[i];
    }
    flush();
    return runs + "</w:r>";
}

AnsiString WordParagraph(const AnsiString& text) { return "<w:p>" + WordRuns(text) + "</w:p>"; }

AnsiString WordTable(const TDocTable& table)
{
    AnsiString xml = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        xml += AnsiString("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    xml += "</w:tblBorders></w:tblPr>";
    for (const auto& row : table.Rows) {
        xml += "<w:tr>";
        for (const TDocCell& cell : row) {
            xml += "<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p>";
            if (cell.Alignment != daLeft)
                xml += AnsiString("<w:pPr><w:jc w:val=\"") + (cell.Alignment == daRight ? "right" : "center") +
                       "\"/></w:pPr>";
            xml += WordRuns(cell.Text) + "</w:p></w:tc>";
        }
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

AnsiString WordDocumentXml(const AnsiString& body)
{
    return AnsiString("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"") +
           WordNs + "\"><w:body>" + body + "</w:body></w:document>";
}

void WriteDocx(const AnsiString& fileName, const TDocTable& table)
{
    AnsiString body = WordTable(table);
    body += WordParagraph(table.Caption);
    const std::vector<std::pair<AnsiString, AnsiString>> members = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", WordDocumentXml(body)},
    };
    const std::filesystem::path temp = SiblingTempName(fileName);
    int error = 0;
    zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        Fail(fileName, "Cannot create the document");
    for (const auto& [name, bytes] : members) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            Fail(fileName, "Cannot create the document");
        }
    }
    if (zip_close(archive) != 0) {
        const AnsiString message = zip_strerror(archive);
        zip_discard(archive);
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        Fail(fileName, "Cannot write the document: " + message);
    }
    ReplaceFile(temp, fileName);
}

// The node of the body that holds the node (the paragraph or table a bookmark lies in).
xmlNodePtr BodyChildOf(xmlNodePtr node, xmlNodePtr body)
{
    while (node && node->parent != body)
        node = node->parent;
    return node;
}

std::vector<xmlNodePtr> ParseWordNodes(const AnsiString& xml, xmlDocPtr into, const AnsiString& fileName)
{
    const TXmlDocPtr fragment = ParseXml(WordDocumentXml(xml), "document part", fileName);
    std::vector<xmlNodePtr> nodes;
    xmlNodePtr body = FirstChild(xmlDocGetRootElement(fragment.get()), "body");
    for (xmlNodePtr child = body->children; child; child = child->next)
        nodes.push_back(xmlDocCopyNode(child, into, 1));
    return nodes;
}

void AppendDocx(const AnsiString& fileName, const AnsiString& bookmark, const TDocTable& table)
{
    if (!FileExists(fileName))
        Fail(fileName, "Document not found");
    if (!IsZipFile(fileName))
        Fail(fileName, "Not a document package");
    TZipPtr archive = OpenZip(fileName, 0);
    const auto bytes = ReadMember(archive.get(), "word/document.xml", fileName);
    if (!bytes)
        Fail(fileName, "Not a document package");
    const TXmlDocPtr doc = ParseXml(*bytes, "document", fileName);
    xmlNodePtr body = FirstChild(xmlDocGetRootElement(doc.get()), "body");
    if (!body)
        Fail(fileName, "Damaged document");

    xmlNodePtr anchor = nullptr;
    if (!bookmark.empty()) {
        std::vector<xmlNodePtr> marks;
        Descendants(body, "bookmarkStart", marks);
        for (xmlNodePtr mark : marks)
            if (Attribute(mark, "name") == bookmark) {
                anchor = BodyChildOf(mark, body);
                break;
            }
    }
    const std::vector<xmlNodePtr> tableNodes = ParseWordNodes(WordTable(table), doc.get(), fileName);
    // A table is followed by a paragraph, so that two tables never run together.
    std::vector<xmlNodePtr> inserted = tableNodes;
    for (xmlNodePtr node : ParseWordNodes("<w:p/>", doc.get(), fileName))
        inserted.push_back(node);
    if (anchor) {
        for (auto it = inserted.rbegin(); it != inserted.rend(); ++it)
            xmlAddNextSibling(anchor, *it);
    } else {
        xmlNodePtr last = xmlGetLastChild(body);
        for (xmlNodePtr node : inserted) {
            if (Named(last, "sectPr"))
                xmlAddPrevSibling(last, node);
            else
                xmlAddChild(body, node);
        }
    }
    if (!table.Caption.empty())
        for (xmlNodePtr node : ParseWordNodes(WordParagraph(table.Caption), doc.get(), fileName)) {
            if (body->children)
                xmlAddPrevSibling(body->children, node);
            else
                xmlAddChild(body, node);
        }
    xmlReconciliateNs(doc.get(), xmlDocGetRootElement(doc.get()));

    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &out, &size, "UTF-8");
    if (!out)
        Fail(fileName, "Cannot write the document");
    const AnsiString updated(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    const zip_int64_t index = zip_name_locate(archive.get(), "word/document.xml", 0);
    zip_source_t* source = zip_source_buffer(archive.get(), updated.data(), updated.size(), 0);
    if (index < 0 || !source || zip_file_replace(archive.get(), static_cast<zip_uint64_t>(index), source, 0) != 0) {
        if (source)
            zip_source_free(source);
        Fail(fileName, "Cannot write the document");
    }
    CommitZip(archive, fileName, "document");
}

AnsiString RtfText(const AnsiString& text)
{
    AnsiString out;
    const WideString wide = AnsiToWide(text);
    for (size_t i = 0; i < wide.size(); ++i) {
        const WideChar c = wide[i];
        if (c == '\r' && i + 1 < wide.size() && wide[i + 1] == '\n')
            continue;
        if (c == '\r' || c == '\n')
            out += "\\line ";
        else if (c == '\\' || c == '{' || c == '}')
            out += AnsiString("\\") + static_cast<char>(c);
        else if (c == '\t')
            out += "\\tab ";
        else if (c < 0x20)
            continue;
        else if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "\\u" + IntToStr(static_cast<short>(c)) + "?";
    }
    return out;
}

AnsiString RtfTable(const TDocTable& table)
{
    AnsiString rtf;
    for (const auto& row : table.Rows) {
        const int width = row.empty() ? 0 : std::max(600, 9000 / static_cast<int>(row.size()));
        rtf += "\\trowd\\trgaph108";
        for (size_t col = 0; col < row.size(); ++col)
            rtf += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" +
                   IntToStr(width * static_cast<int>(col + 1));
        rtf += "\n";
        for (const TDocCell& cell : row)
            rtf += AnsiString("\\pard\\intbl") + (cell.Alignment == daRight ? "\\qr" : cell.Alignment == daCenter ? "\\qc" : "\\ql") +
                   " " + RtfText(cell.Text) + "\\cell\n";
        rtf += "\\row\n";
    }
    return rtf + "\\pard\n";
}

void WriteTextFile(const AnsiString& fileName, const AnsiString& text)
{
    const std::filesystem::path temp = SiblingTempName(fileName);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            Fail(fileName, "Cannot write the document");
        }
    }
    ReplaceFile(temp, fileName);
}

void WriteRtf(const AnsiString& fileName, const TDocTable& table)
{
    AnsiString rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\n" + RtfTable(table);
    if (!table.Caption.empty())
        rtf += RtfText(table.Caption) + "\\par\n";
    WriteTextFile(fileName, rtf + "}\n");
}

// The position just after the control word "\par" that follows the position, or npos.
size_t AfterParagraphMark(const AnsiString& rtf, size_t from)
{
    for (size_t at = rtf.find("\\par", from); at != AnsiString::npos; at = rtf.find("\\par", at + 4)) {
        if (at > 0 && rtf[at - 1] == '\\')
            continue;
        size_t end = at + 4;
        if (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
            continue;
        if (end < rtf.size() && rtf[end] == ' ')
            ++end;
        return end;
    }
    return AnsiString::npos;
}

void AppendRtf(const AnsiString& fileName, const AnsiString& bookmark, const TDocTable& table)
{
    if (!FileExists(fileName))
        Fail(fileName, "Document not found");
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    AnsiString rtf = content.str();
    const size_t close = rtf.find_last_of('}');
    if (!rtf.starts_with("{\\rtf") || close == AnsiString::npos)
        Fail(fileName, "Not an RTF document");
    size_t at = AnsiString::npos;
    if (!bookmark.empty()) {
        const size_t mark = rtf.find("{\\*\\bkmkstart " + bookmark + "}");
        if (mark != AnsiString::npos)
            at = AfterParagraphMark(rtf, mark);
    }
    const AnsiString insert = "\n" + RtfTable(table);
    if (at == AnsiString::npos)
        rtf.insert(close, "\\par" + insert);
    else
        rtf.insert(at, insert);
    if (!table.Caption.empty()) {
        const size_t header = rtf.find("\\pard");
        const AnsiString caption = "\\pard " + RtfText(table.Caption) + "\\par\n";
        if (header != AnsiString::npos)
            rtf.insert(header, caption);
    }
    WriteTextFile(fileName, rtf);
}

// --- writing into an existing workbook ---------------------------------------------------------------------

constexpr const char* SheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

AnsiString DumpXml(xmlDocPtr doc, const AnsiString& fileName)
{
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
    if (!out)
        Fail(fileName, "Cannot write the workbook");
    AnsiString bytes(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    return bytes;
}

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The child element of that name and number attribute ("r") at its place in the ascending order, made when
// missing.
xmlNodePtr OrderedChild(xmlNodePtr parent, const char* name, const AnsiString& ref, int number,
                        const std::function<int(const AnsiString&)>& numberOf)
{
    xmlNodePtr before = nullptr;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (!Named(child, name))
            continue;
        const auto r = Attribute(child, "r");
        const int at = r ? numberOf(*r) : 0;
        if (at == number)
            return child;
        if (at > number) {
            before = child;
            break;
        }
    }
    xmlNodePtr node = xmlNewDocNode(parent->doc, parent->ns, X(name), nullptr);
    xmlSetProp(node, X("r"), X(ToUtf8(ref).c_str()));
    if (before)
        xmlAddPrevSibling(before, node);
    else
        xmlAddChild(parent, node);
    return node;
}

// Writes the texts into the worksheet from A<startRow> on: each cell of the range becomes an inline text
// (an empty text leaves the cell empty), keeping its style; cells outside the range stay as they are.
void PutRows(xmlDocPtr doc, int startRow, const std::vector<std::vector<AnsiString>>& rows, const AnsiString& fileName)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr data = FirstChild(root, "sheetData");
    if (!data)
        Fail(fileName, "Damaged worksheet");
    auto rowNumber = [](const AnsiString& r) { return StrToIntDef(r, 0); };
    auto colNumber = [](const AnsiString& r) {
        int col = 0, row = 0;
        return ParseCellRef(r, col, row) ? col : 0;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const int rowAt = startRow + static_cast<int>(i);
        xmlNodePtr row = OrderedChild(data, "row", IntToStr(rowAt), rowAt, rowNumber);
        // A row's span hint would be wrong after the change; readers work without it.
        xmlUnsetProp(row, X("spans"));
        for (size_t j = 0; j < rows[i].size(); ++j) {
            const int colAt = static_cast<int>(j) + 1;
            xmlNodePtr cell = OrderedChild(row, "c", ColumnLetters(colAt) + IntToStr(rowAt), colAt, colNumber);
            for (xmlNodePtr child = cell->children; child;) {
                xmlNodePtr next = child->next;
                xmlUnlinkNode(child);
                xmlFreeNode(child);
                child = next;
            }
            xmlUnsetProp(cell, X("t"));
            if (rows[i][j].empty())
                continue;
            xmlSetProp(cell, X("t"), X("inlineStr"));
            xmlNodePtr is = xmlNewChild(cell, cell->ns, X("is"), nullptr);
            xmlNodePtr t = xmlNewTextChild(is, cell->ns, X("t"), X(ToUtf8(rows[i][j]).c_str()));
            xmlNodeSetSpacePreserve(t, 1);
        }
    }
    // The used range again, from the cells.
    int firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;
    std::vector<xmlNodePtr> cells;
    Descendants(data, "c", cells);
    for (xmlNodePtr cell : cells) {
        int col = 0, row = 0;
        const auto r = Attribute(cell, "r");
        if (!r || !ParseCellRef(*r, col, row))
            continue;
        firstCol = firstCol ? std::min(firstCol, col) : col;
        firstRow = firstRow ? std::min(firstRow, row) : row;
        lastCol = std::max(lastCol, col);
        lastRow = std::max(lastRow, row);
    }
    if (xmlNodePtr dimension = FirstChild(root, "dimension"); dimension && firstCol > 0)
        xmlSetProp(dimension, X("ref"), X((ColumnLetters(firstCol) + IntToStr(firstRow) + ":" + ColumnLetters(lastCol) +
                                          IntToStr(lastRow)).c_str()));
}

void ReplaceMember(zip_t* archive, const AnsiString& name, const AnsiString& bytes, const AnsiString& fileName)
{
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        if (source)
            zip_source_free(source);
        Fail(fileName, "Cannot write " + name);
    }
}

bool ValidSheetName(const AnsiString& name)
{
    const WideString wide = AnsiToWide(name);
    return !wide.empty() && wide.size() <= 31 && name.find_first_of("[]:*?/\\") == AnsiString::npos &&
           name.front() != '\'' && name.back() != '\'';
}

}  // namespace

bool ParseRangeAddress(const AnsiString& address, int& firstCol, int& firstRow, int& lastCol, int& lastRow)
{
    // One part: optional "$", column letters, optional "$", row digits; or "$"-prefixed digits alone (a row).
    auto part = [](AnsiString text, int& col, int& row) {
        text.erase(std::remove(text.begin(), text.end(), '$'), text.end());
        if (text.empty())
            return false;
        if (std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            col = 0;  // a whole row
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
            return error == std::errc() && row >= 1;
        }
        return ParseCellRef(text, col, row);
    };
    const size_t colon = address.find(':');
    if (colon == AnsiString::npos) {
        if (!part(address, firstCol, firstRow) || firstCol == 0)
            return false;
        lastCol = firstCol;
        lastRow = firstRow;
        return true;
    }
    if (!part(address.substr(0, colon), firstCol, firstRow) || !part(address.substr(colon + 1), lastCol, lastRow))
        return false;
    if ((firstCol == 0) != (lastCol == 0))
        return false;
    if (firstCol == 0) {
        firstCol = 1;
        lastCol = 256;
    }
    if (lastCol < firstCol)
        std::swap(lastCol, firstCol);
    if (lastRow < firstRow)
        std::swap(lastRow, firstRow);
    return true;
}

AnsiString ColumnLetters(int col)
{
    AnsiString letters;
    for (; col > 0; col = (col - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (col - 1) % 26));
    return letters;
}

std::vector<AnsiString> WorkbookSheetNames(const AnsiString& fileName)
{
    if (!FileExists(fileName))
        Fail(fileName, "Workbook not found");
    if (IsZipFile(fileName)) {
        std::vector<AnsiString> names;
        for (const TXlsxSheet& sheet : OpenXlsx(fileName).Sheets)
            names.push_back(sheet.Name);
        return names;
    }
    return TXlsBook(fileName).SheetNames();
}

TSheetRange ReadWorkbookSheet(const AnsiString& fileName, const AnsiString& sheetName)
{
    if (!FileExists(fileName))
        Fail(fileName, "Workbook not found");
    if (IsZipFile(fileName))
        return ReadXlsxSheet(fileName, sheetName);
    TXlsBook book(fileName);
    const std::vector<AnsiString> names = book.SheetNames();
    if (names.empty())
        Fail(fileName, "The workbook has no worksheet");
    size_t index = 0;
    if (!sheetName.empty()) {
        auto match = std::find(names.rbegin(), names.rend(), sheetName);
        if (match == names.rend())
            throw EOfficeFileError("Worksheet " + sheetName + " not found");
        index = static_cast<size_t>(names.rend() - match - 1);
    }
    return book.Read(static_cast<unsigned short>(index));
}

void WriteWorkbook(const AnsiString& fileName, const AnsiString& sheetName, int startRow,
                   const std::vector<std::vector<AnsiString>>& rows)
{
    const std::filesystem::path temp = SiblingTempName(fileName);
    lxw_workbook* workbook = workbook_new(temp.c_str());
    if (!workbook)
        Fail(fileName, "Cannot create the workbook");
    const AnsiString name = ToUtf8(sheetName.empty() ? AnsiString("Sheet1") : sheetName);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.c_str());
    AnsiString problem;
    if (!sheet)
        problem = "Invalid worksheet name " + sheetName;
    for (size_t row = 0; sheet && problem.empty() && row < rows.size(); ++row)
        for (size_t col = 0; problem.empty() && col < rows[row].size(); ++col) {
            if (rows[row][col].empty())
                continue;
            const lxw_error error =
                worksheet_write_string(sheet, static_cast<lxw_row_t>(startRow - 1 + static_cast<int>(row)),
                                       static_cast<lxw_col_t>(col), ToUtf8(rows[row][col]).c_str(), nullptr);
            if (error != LXW_NO_ERROR)
                problem = AnsiString("Cannot write cell ") + ColumnLetters(static_cast<int>(col) + 1) +
                          IntToStr(startRow + static_cast<int>(row)) + ": " + lxw_strerror(error);
        }
    const lxw_error closed = workbook_close(workbook);
    if (problem.empty() && closed != LXW_NO_ERROR)
        problem = AnsiString("Cannot write the workbook: ") + lxw_strerror(closed);
    if (!problem.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        Fail(fileName, problem);
    }
    ReplaceFile(temp, fileName);
}

void WriteIntoWorkbook(const AnsiString& fileName, const AnsiString& sheetName, int startRow,
                       const std::vector<std::vector<AnsiString>>& rows)
{
    if (!FileExists(fileName))
        Fail(fileName, "Workbook not found");
    if (!IsZipFile(fileName))
        Fail(fileName, "Only .xlsx workbooks can be written into");
    if (!ValidSheetName(sheetName))
        Fail(fileName, "Invalid worksheet name " + sheetName);
    std::vector<TXlsxSheet> sheets = OpenXlsx(fileName).Sheets;
    TZipPtr archive = OpenZip(fileName, 0);
    // Kept alive until the package is closed: libzip reads the buffers then.
    std::vector<std::unique_ptr<AnsiString>> written;
    auto put = [&](const AnsiString& name, AnsiString bytes) {
        written.push_back(std::make_unique<AnsiString>(std::move(bytes)));
        ReplaceMember(archive.get(), name, *written.back(), fileName);
    };

    auto match = std::find_if(sheets.rbegin(), sheets.rend(), [&](const TXlsxSheet& sheet) { return sheet.Name == sheetName; });
    if (match != sheets.rend()) {
        const auto bytes = ReadMember(archive.get(), match->Part, fileName);
        if (!bytes)
            Fail(fileName, "Worksheet " + sheetName + " is missing");
        const TXmlDocPtr doc = ParseXml(*bytes, "worksheet", fileName);
        PutRows(doc.get(), startRow, rows, fileName);
        put(match->Part, DumpXml(doc.get(), fileName));
    } else {
        // A new worksheet part, listed in the workbook, its relations and the package's content types.
        int number = 1;
        auto taken = [&](int n) {
            const AnsiString part = "xl/worksheets/sheet" + IntToStr(n) + ".xml";
            return zip_name_locate(archive.get(), part.c_str(), 0) >= 0;
        };
        while (taken(number))
            ++number;
        const AnsiString part = "xl/worksheets/sheet" + IntToStr(number) + ".xml";
        const TXmlDocPtr sheet = ParseXml(AnsiString("<worksheet xmlns=\"") + SheetNs + "\"><dimension ref=\"A1\"/><sheetData/></worksheet>",
                                          "worksheet", fileName);
        PutRows(sheet.get(), startRow, rows, fileName);
        put(part, DumpXml(sheet.get(), fileName));

        const auto relsBytes = ReadMember(archive.get(), "xl/_rels/workbook.xml.rels", fileName);
        const TXmlDocPtr rels = ParseXml(*relsBytes, "workbook relations", fileName);
        xmlNodePtr relsRoot = xmlDocGetRootElement(rels.get());
        int relId = 1;
        std::vector<xmlNodePtr> relations;
        Descendants(reinterpret_cast<xmlNodePtr>(rels.get()), "Relationship", relations);
        auto relTaken = [&](int n) {
            return std::any_of(relations.begin(), relations.end(), [&](xmlNodePtr r) { return Attribute(r, "Id") == "rId" + IntToStr(n); });
        };
        while (relTaken(relId))
            ++relId;
        const AnsiString id = "rId" + IntToStr(relId);
        xmlNodePtr relation = xmlNewChild(relsRoot, relsRoot->ns, X("Relationship"), nullptr);
        xmlSetProp(relation, X("Id"), X(id.c_str()));
        xmlSetProp(relation, X("Type"), X("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"));
        xmlSetProp(relation, X("Target"), X(("worksheets/sheet" + IntToStr(number) + ".xml").c_str()));
        put("xl/_rels/workbook.xml.rels", DumpXml(rels.get(), fileName));

        const auto bookBytes = ReadMember(archive.get(), "xl/workbook.xml", fileName);
        const TXmlDocPtr book = ParseXml(*bookBytes, "workbook", fileName);
        xmlNodePtr list = FirstChild(xmlDocGetRootElement(book.get()), "sheets");
        if (!list)
            Fail(fileName, "Damaged workbook");
        int sheetId = 0;
        for (xmlNodePtr child = list->children; child; child = child->next)
            if (Named(child, "sheet"))
                sheetId = std::max(sheetId, StrToIntDef(Attribute(child, "sheetId").value_or("0"), 0));
        xmlNodePtr entry = xmlNewChild(list, list->ns, X("sheet"), nullptr);
        xmlSetProp(entry, X("name"), X(ToUtf8(sheetName).c_str()));
        xmlSetProp(entry, X("sheetId"), X(IntToStr(sheetId + 1).c_str()));
        xmlNsPtr relNs = xmlSearchNsByHref(book.get(), list, X(RelNs));
        if (!relNs)
            relNs = xmlNewNs(xmlDocGetRootElement(book.get()), X(RelNs), X("r"));
        xmlSetNsProp(entry, relNs, X("id"), X(id.c_str()));
        put("xl/workbook.xml", DumpXml(book.get(), fileName));

        const auto typesBytes = ReadMember(archive.get(), "[Content_Types].xml", fileName);
        if (!typesBytes)
            Fail(fileName, "Damaged workbook");
        const TXmlDocPtr types = ParseXml(*typesBytes, "content types", fileName);
        xmlNodePtr typesRoot = xmlDocGetRootElement(types.get());
        xmlNodePtr override = xmlNewChild(typesRoot, typesRoot->ns, X("Override"), nullptr);
        xmlSetProp(override, X("PartName"), X(("/" + part).c_str()));
        xmlSetProp(override, X("ContentType"), X("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
        put("[Content_Types].xml", DumpXml(types.get(), fileName));
    }
    CommitZip(archive, fileName, "workbook");
}

bool IsRtfDocumentName(const AnsiString& fileName)
{
    const AnsiString ext = LowerExt(fileName);
    return ext == ".rtf" || ext == ".doc";
}

void WriteDocumentTable(const AnsiString& fileName, const TDocTable& table)
{
    if (IsRtfDocumentName(fileName))
        WriteRtf(fileName, table);
    else
        WriteDocx(fileName, table);
}

void AppendDocumentTable(const AnsiString& fileName, const AnsiString& bookmark, const TDocTable& table)
{
    if (IsRtfDocumentName(fileName))
        AppendRtf(fileName, bookmark, table);
    else
        AppendDocx(fileName, bookmark, table);
}
