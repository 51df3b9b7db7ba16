// Workbooks and documents as files: .xlsx written with libxlsxwriter and read from its package (libzip)
// with libxml2, legacy .xls read with freexl, .docx packages made and edited with libzip and libxml2, and
// RTF written as text.
#include "framework/core/OfficeFiles.h"

#include "framework/core/TextCodec.h"
#include "framework/core/XmlDocument.h"
#include "framework/system/process/ReaderProgram.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>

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

// Package parts the writers edit as a tree, and the parts that only list others, are read whole; a
// larger one is refused.
constexpr zip_uint64_t MaxTreePartBytes = zip_uint64_t(128) << 20;

[[noreturn]] void FailWrite(const AnsiString& fileName, const AnsiString& what, int error)
{
    if (error == EBUSY)
        Fail(fileName, "Cannot write the " + what + ": another save of that folder does not end");
    Fail(fileName, "Cannot write the " + what + ": " + SysErrorMessage(error));
}

// Puts the bytes in the file's place whole (the atomic writer: old content or new, never a mix).
void WriteWhole(const AnsiString& fileName, const AnsiString& bytes, const AnsiString& what)
{
    if (const int error = WriteFileAtomically(fileName, bytes))
        FailWrite(fileName, what, error);
}

// The whole file, for the edits that read it, change it and write it back.
[[noreturn]] void FailOpen(const AnsiString& fileName, int error)
{
    // A FIFO, a device or a socket is refused before anything waits on it.
    Fail(fileName, error == ErrorNotRegularFile || error == ErrorHeldDatabase ? SysErrorMessage(error)
                                                                               : AnsiString("Cannot open the file"));
}

AnsiString WholeFile(const AnsiString& fileName)
{
    AnsiString bytes;
    if (const int error = ReadFileBytes(fileName, bytes))
        FailOpen(fileName, error);
    return bytes;
}

AnsiString FileHead(const AnsiString& fileName, size_t count)
{
    int error = 0;
    const int fd = FileOpen(fileName, 0, error);
    if (fd < 0)
        FailOpen(fileName, error);
    AnsiString head(count, '\0');
    head.resize(static_cast<size_t>(FileRead(fd, head.data(), static_cast<int>(count))));
    FileClose(fd);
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
    // libzip opens the file by name and would wait on a FIFO.
    if (const int error = CheckRegularFile(fileName))
        FailOpen(fileName, error);
    if (const int error = CheckHeldDatabase(fileName))
        FailOpen(fileName, error);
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

// A package made or changed in memory: written to its file whole by Commit, never by libzip beside it.
class TMemoryPackage {
public:
    // An empty package, or one holding a copy of the bytes.
    TMemoryPackage(const AnsiString& fileName, const AnsiString* bytes) : FFileName(fileName)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The source frees the buffer it was given once a write replaces it, so it gets one of its own.
        void* copy = nullptr;
        if (bytes && !bytes->empty()) {
            copy = std::malloc(bytes->size());
            if (!copy)
                Fail(fileName, "Out of memory");
            std::memcpy(copy, bytes->data(), bytes->size());
        }
        FSource = zip_source_buffer_create(copy, copy ? bytes->size() : 0, 1, &error);
        if (!FSource)
            std::free(copy);
        if (FSource)
            FArchive = zip_open_from_source(FSource, bytes ? 0 : ZIP_TRUNCATE, &error);
        if (!FArchive) {
            const AnsiString message = zip_error_strerror(&error);
            zip_error_fini(&error);
            if (FSource)
                zip_source_free(FSource);
            Fail(fileName, "Cannot open the package: " + message);
        }
        zip_error_fini(&error);
        // The source outlives the archive: the package is read back from it after closing.
        zip_source_keep(FSource);
    }
    ~TMemoryPackage()
    {
        if (FArchive)
            zip_discard(FArchive);
        zip_source_free(FSource);
    }
    TMemoryPackage(const TMemoryPackage&) = delete;
    TMemoryPackage& operator=(const TMemoryPackage&) = delete;

    zip_t* Archive() const { return FArchive; }

    void Commit(const AnsiString& what)
    {
        zip_t* archive = std::exchange(FArchive, nullptr);
        if (zip_close(archive) != 0) {
            const AnsiString message = zip_strerror(archive);
            zip_discard(archive);
            Fail(FFileName, "Cannot write the " + what + ": " + message);
        }
        AnsiString bytes;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(FSource, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            bytes.reserve(static_cast<size_t>(stat.size));
        if (zip_source_open(FSource) != 0)
            Fail(FFileName, "Cannot write the " + what);
        char chunk[64 * 1024];
        zip_int64_t read = 0;
        while ((read = zip_source_read(FSource, chunk, sizeof chunk)) > 0)
            bytes.append(chunk, static_cast<size_t>(read));
        zip_source_close(FSource);
        if (read < 0)
            Fail(FFileName, "Cannot write the " + what);
        WriteWhole(FFileName, bytes, what);
    }

private:
    AnsiString FFileName;
    zip_source_t* FSource = nullptr;
    zip_t* FArchive = nullptr;
};

// A package member read in pieces, never trusted for the size it declares: more bytes than the cap
// refuse the file.
class TMemberStream {
public:
    // Fails when the member is missing.
    TMemberStream(zip_t* archive, const AnsiString& name, zip_uint64_t cap, const AnsiString& fileName)
        : FName(name), FFileName(fileName), FCap(cap)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive, name.c_str(), 0, &stat) != 0)
            Fail(fileName, "Cannot read " + name);
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > cap)
            Fail(fileName, "Too much data in " + name);
        FMember = zip_fopen(archive, name.c_str(), 0);
        if (!FMember)
            Fail(fileName, "Cannot read " + name);
    }
    ~TMemberStream() { zip_fclose(FMember); }
    TMemberStream(const TMemberStream&) = delete;
    TMemberStream& operator=(const TMemberStream&) = delete;

    // Up to size bytes; 0 at the end, -1 on a failure (then Check raises it).
    int Read(char* buffer, int size)
    {
        if (FTooLarge || FFailed)
            return -1;
        const zip_int64_t read = zip_fread(FMember, buffer, static_cast<zip_uint64_t>(size));
        if (read < 0) {
            FFailed = true;
            return -1;
        }
        FRead += static_cast<zip_uint64_t>(read);
        if (FRead > FCap) {
            FTooLarge = true;
            return -1;
        }
        return static_cast<int>(read);
    }

    // Raises what went wrong while reading, if anything did.
    void Check() const
    {
        if (FTooLarge)
            Fail(FFileName, "Too much data in " + FName);
        if (FFailed)
            Fail(FFileName, "Cannot read " + FName);
    }

private:
    AnsiString FName;
    AnsiString FFileName;
    zip_uint64_t FCap;
    zip_uint64_t FRead = 0;
    zip_file_t* FMember = nullptr;
    bool FTooLarge = false;
    bool FFailed = false;
};

// The bytes of a package member; nullopt when it has none of that name.
std::optional<AnsiString> ReadMember(zip_t* archive, const AnsiString& name, const AnsiString& fileName,
                                     zip_uint64_t cap = MaxTreePartBytes)
{
    if (zip_name_locate(archive, name.c_str(), 0) < 0)
        return std::nullopt;
    TMemberStream member(archive, name, cap, fileName);
    AnsiString bytes;
    char chunk[64 * 1024];
    int read = 0;
    while ((read = member.Read(chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(read));
    member.Check();
    return bytes;
}

struct TXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TXmlDocPtr = std::unique_ptr<xmlDoc, TXmlDocFree>;

// Package parts never declare a document type: one that does is refused before anything in it is
// declared, so no entity of it is ever expanded.
void StopAtDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

// The parser's own limits on depth, size and entity amplification stay on.
constexpr int PartParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

TXmlDocPtr ParseXml(const AnsiString& bytes, const AnsiString& what, const AnsiString& fileName)
{
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!parser)
        Fail(fileName, "Out of memory");
    bool declaresType = false;
    parser->_private = &declaresType;
    parser->sax->internalSubset = StopAtDocumentType;
    TXmlElementGuard guard;
    if (!guard.Feed(bytes.data(), bytes.size()) || !guard.Finish())
        Fail(fileName, guard.Reason() + " in the " + what);
    xmlDoc* doc = xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()), what.c_str(), nullptr,
                                    PartParseOptions);
    if (!doc || declaresType || !xmlDocGetRootElement(doc)) {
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

// Elements of that local name below the node, in document order; only elements are walked.
void Descendants(xmlNodePtr node, const char* localName, std::vector<xmlNodePtr>& found)
{
    std::vector<xmlNodePtr> pending;
    for (xmlNodePtr child = node ? xmlLastElementChild(node) : nullptr; child; child = xmlPreviousElementSibling(child))
        pending.push_back(child);
    while (!pending.empty()) {
        xmlNodePtr next = pending.back();
        pending.pop_back();
        if (Named(next, localName))
            found.push_back(next);
        for (xmlNodePtr child = xmlLastElementChild(next); child; child = xmlPreviousElementSibling(child))
            pending.push_back(child);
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

// The number a cell's raw value holds; false when it is no number.
bool RawNumber(const AnsiString& raw, double& value)
{
    const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
    return error == std::errc() && end == raw.data() + raw.size();
}

struct TXlsxSheet {
    AnsiString Name;
    AnsiString Part;
};

struct TXlsxBook {
    TZipPtr Archive;
    std::vector<TXlsxSheet> Sheets;
    size_t ActiveSheet = 0;
    // The part with the cell formats, empty when the workbook names none.
    AnsiString StylesPart;
    bool Date1904 = false;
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
        if (const auto type = Attribute(relation, "Type"); type && type->ends_with("/styles"))
            book.StylesPart = targets[*id];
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
    std::vector<xmlNodePtr> properties;
    Descendants(reinterpret_cast<xmlNodePtr>(workbook.get()), "workbookPr", properties);
    if (!properties.empty())
        if (const auto date1904 = Attribute(properties.front(), "date1904"))
            book.Date1904 = *date1904 == "1" || *date1904 == "true";
    return book;
}

// A package part read as a stream of nodes, so that its size costs time but not memory. The element
// path is kept (local names from the root down) for telling where a text belongs.
class TPartReader {
public:
    TPartReader(zip_t* archive, const AnsiString& name, zip_uint64_t cap, const AnsiString& fileName)
        : FMember(archive, name, cap, fileName), FName(name), FFileName(fileName)
    {
        FReader = xmlReaderForIO(ReadChunk, nullptr, this, name.c_str(), nullptr, PartParseOptions);
        if (!FReader)
            Fail(fileName, "Cannot read " + name);
        xmlTextReaderSetStructuredErrorHandler(FReader, [](void*, xmlErrorPtr) {}, nullptr);
    }
    ~TPartReader() { xmlFreeTextReader(FReader); }
    TPartReader(const TPartReader&) = delete;
    TPartReader& operator=(const TPartReader&) = delete;

    // The next node: an element's start (ElementStart), its end (Path still holds it), or a text inside
    // the element at the end of Path. False at the end of the part.
    bool Next()
    {
        if (FPopPending) {
            FPath.pop_back();
            FPopPending = false;
        }
        for (;;) {
            const int result = xmlTextReaderRead(FReader);
            if (result == 0) {
                FMember.Check();
                return false;
            }
            if (result < 0) {
                FMember.Check();
                if (FGuard.Stopped())
                    Fail(FFileName, FGuard.Reason() + " in " + FName);
                Fail(FFileName, "Damaged " + FName);
            }
            switch (xmlTextReaderNodeType(FReader)) {
            case XML_READER_TYPE_DOCUMENT_TYPE:
            case XML_READER_TYPE_ENTITY_REFERENCE:
                Fail(FFileName, "Damaged " + FName);
            case XML_READER_TYPE_ELEMENT:
                FPath.emplace_back(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(FReader)));
                FKind = nkStart;
                // An empty element ends where it starts.
                FPopPending = xmlTextReaderIsEmptyElement(FReader) == 1;
                return true;
            case XML_READER_TYPE_END_ELEMENT:
                FKind = nkEnd;
                FPopPending = true;
                return true;
            case XML_READER_TYPE_TEXT:
            case XML_READER_TYPE_CDATA:
            case XML_READER_TYPE_WHITESPACE:
            case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
                FKind = nkText;
                return true;
            default:
                break;
            }
        }
    }

    enum TNodeKind { nkStart, nkEnd, nkText };
    TNodeKind Kind() const { return FKind; }
    // A start that is also its end.
    bool Empty() const { return FKind == nkStart && FPopPending; }
    const std::vector<std::string>& Path() const { return FPath; }
    bool At(const char* name) const { return !FPath.empty() && FPath.back() == name; }
    bool Under(const char* name, size_t up = 1) const { return FPath.size() > up && FPath[FPath.size() - 1 - up] == name; }

    std::optional<AnsiString> Attribute(const char* name) const
    {
        xmlChar* value = xmlTextReaderGetAttribute(FReader, reinterpret_cast<const xmlChar*>(name));
        if (!value)
            return std::nullopt;
        AnsiString text = FromXml(value);
        xmlFree(value);
        return text;
    }
    // An attribute holding an unsigned number, left out when it holds anything else.
    std::optional<unsigned> Unsigned(const char* name) const
    {
        xmlChar* value = xmlTextReaderGetAttribute(FReader, reinterpret_cast<const xmlChar*>(name));
        if (!value)
            return std::nullopt;
        const char* text = reinterpret_cast<const char*>(value);
        const char* last = text + std::strlen(text);
        unsigned number = 0;
        const auto [end, error] = std::from_chars(text, last, number);
        xmlFree(value);
        if (error != std::errc() || end != last || end == text)
            return std::nullopt;
        return number;
    }
    // The text of a text node, as UTF-8.
    const char* Utf8() const
    {
        const xmlChar* value = xmlTextReaderConstValue(FReader);
        return value ? reinterpret_cast<const char*>(value) : "";
    }

private:
    // The parser's input, seen by the guard first.
    static int ReadChunk(void* context, char* buffer, int size)
    {
        auto* self = static_cast<TPartReader*>(context);
        const int read = self->FMember.Read(buffer, size);
        if (read < 0)
            return -1;
        if (read == 0)
            return self->FGuard.Finish() ? 0 : -1;
        return self->FGuard.Feed(buffer, static_cast<size_t>(read)) ? read : -1;
    }

    TMemberStream FMember;
    TXmlElementGuard FGuard;
    AnsiString FName;
    AnsiString FFileName;
    xmlTextReaderPtr FReader = nullptr;
    std::vector<std::string> FPath;
    TNodeKind FKind = nkEnd;
    bool FPopPending = false;
};

// True for a text that belongs to a shared or inline string (held in element holder): the texts of its
// runs, phonetic hints left out.
bool IsStringText(const TPartReader& part, const char* holder)
{
    return part.At("t") && (part.Under(holder) || (part.Under("r") && part.Under(holder, 2)));
}

// A workbook's string as UTF-8 with its escapes undone: "_xHHHH_" stands for the UTF-16 code unit HHHH,
// which is how characters XML cannot hold (control characters) are kept, and "_x005F_" for a "_" that
// would otherwise start one. A pair of escaped surrogates is one character; a lone one stays as written.
AnsiString UnescapeXstring(const AnsiString& utf8)
{
    if (utf8.find("_x") == AnsiString::npos)
        return utf8;
    const auto unitAt = [&](size_t at, unsigned& unit) {
        if (at + 7 > utf8.size() || utf8.compare(at, 2, "_x") != 0 || utf8[at + 6] != '_')
            return false;
        unit = 0;
        for (size_t k = at + 2; k < at + 6; ++k) {
            const int digit = std::isdigit(static_cast<unsigned char>(utf8[k])) ? utf8[k] - '0'
                              : std::isxdigit(static_cast<unsigned char>(utf8[k]))
                                  ? std::tolower(static_cast<unsigned char>(utf8[k])) - 'a' + 10
                                  : -1;
            if (digit < 0)
                return false;
            unit = unit * 16 + static_cast<unsigned>(digit);
        }
        return true;
    };
    AnsiString out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned unit = 0, low = 0;
        if (!unitAt(i, unit) || (unit >= 0xDC00 && unit <= 0xDFFF) ||
            (unit >= 0xD800 && unit <= 0xDBFF && !(unitAt(i + 7, low) && low >= 0xDC00 && low <= 0xDFFF))) {
            out += utf8[i++];
            continue;
        }
        std::u16string units(1, static_cast<char16_t>(unit));
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            units += static_cast<char16_t>(low);
            i += 7;
        }
        i += 7;
        out += WideToUtf8(units);
    }
    return out;
}

// The escapes a workbook string needs, on UTF-8: a character XML cannot hold (a control character, the
// noncharacters U+FFFE and U+FFFF) becomes "_xHHHH_", and the "_" of a text that reads like such an escape
// "_x005F_", so that it comes back as written.
AnsiString EscapeXstring(const AnsiString& utf8)
{
    AnsiString out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += "_x00" + IntToHex(c, 2) + "_";
            continue;
        }
        if (c == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE) {
            out += static_cast<unsigned char>(utf8[i + 2]) == 0xBE ? "_xFFFE_" : "_xFFFF_";
            i += 2;
            continue;
        }
        if (c == '_' && i + 6 < utf8.size() && utf8[i + 1] == 'x' && utf8[i + 6] == '_' &&
            std::all_of(utf8.begin() + static_cast<long>(i) + 2, utf8.begin() + static_cast<long>(i) + 6,
                        [](char h) { return std::isxdigit(static_cast<unsigned char>(h)) != 0; })) {
            out += "_x005F_";
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

// Where the text stops being characters of the process code page (npos when it is text throughout). In
// UTF-8 every sequence must be well formed and name a scalar value; in another page every byte must
// stand for a character the page gives back as the same byte.
size_t FirstNonCharacterByte(const AnsiString& text)
{
    if (GetACP() != 65001) {
        const WideString wide = AnsiToWide(text);
        if (WideToAnsi(wide) == text && wide.find(u'\uFFFD') == WideString::npos)
            return AnsiString::npos;
        for (size_t i = 0; i < text.size(); ++i) {
            const AnsiString one(1, text[i]);
            if (static_cast<unsigned char>(text[i]) >= 0x80 && WideToAnsi(AnsiToWide(one)) != one)
                return i;
        }
        return 0;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80)
            continue;
        const int more = byte >= 0xF0 && byte <= 0xF4 ? 3 : byte >= 0xE0 && byte <= 0xEF ? 2 : byte >= 0xC2 && byte <= 0xDF ? 1 : -1;
        if (more < 0 || i + static_cast<size_t>(more) >= text.size())
            return i;
        unsigned code = byte & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (next & 0x3F);
        }
        if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += static_cast<size_t>(more);
    }
    return AnsiString::npos;
}

// A workbook holds characters: a text with bytes that are none refuses the write before anything is
// written, naming the cell, since no reader could give those bytes back.
void CheckSheetTexts(const AnsiString& fileName, int startRow, const std::vector<std::vector<AnsiString>>& rows)
{
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t col = 0; col < rows[row].size(); ++col)
            if (const size_t at = FirstNonCharacterByte(rows[row][col]); at != AnsiString::npos)
                Fail(fileName, "Cell " + ColumnLetters(static_cast<int>(col) + 1) +
                                   IntToStr(startRow + static_cast<int>(row)) + " holds byte 0x" +
                                   IntToHex(static_cast<unsigned char>(rows[row][col][at]), 2) +
                                   ", which is no character a workbook can hold");
}

std::vector<AnsiString> SharedStrings(zip_t* archive, const AnsiString& fileName, const TSheetLimits& limits)
{
    std::vector<AnsiString> strings;
    if (zip_name_locate(archive, "xl/sharedStrings.xml", 0) < 0)
        return strings;
    TPartReader part(archive, "xl/sharedStrings.xml", static_cast<zip_uint64_t>(limits.MaxPartBytes), fileName);
    AnsiString utf8;
    while (part.Next()) {
        if (part.Kind() == TPartReader::nkStart && part.Path().size() == 1 && part.At("sst")) {
            // The count of strings the part declares refuses it before they are read.
            for (const char* declared : {"uniqueCount", "count"})
                if (const auto count = part.Attribute(declared); count && (count->size() > 18 || StrToInt64Def(*count, 0) > limits.MaxCells))
                    Fail(fileName, "Too much data in xl/sharedStrings.xml");
            continue;
        }
        if (part.Path().size() != 2 && !(part.Path().size() > 2 && part.Path()[1] == "si"))
            continue;
        if (part.Kind() == TPartReader::nkStart && part.Path().size() == 2 && part.At("si"))
            utf8.clear();
        if (part.Kind() == TPartReader::nkText && IsStringText(part, "si"))
            utf8 += part.Utf8();
        if ((part.Kind() == TPartReader::nkEnd || part.Empty()) && part.Path().size() == 2 && part.At("si")) {
            if (static_cast<Int64>(strings.size()) >= limits.MaxCells)
                Fail(fileName, "Too much data in xl/sharedStrings.xml");
            strings.push_back(FromUtf8(UnescapeXstring(utf8).c_str()));
        }
    }
    return strings;
}

// A spreadsheet program keeps far fewer cell formats and number formats than these; the ones past them
// are not read, and a cell that uses one shows its number.
constexpr size_t MaxCellFormats = 65536;
constexpr size_t MaxNumberFormats = 65536;

// For each cell format (a cell's style index) whether it shows its number as a date or a time.
std::vector<bool> DateCellFormats(zip_t* archive, const AnsiString& partName, const AnsiString& fileName,
                                  const TSheetLimits& limits)
{
    std::vector<bool> dates;
    if (partName.empty() || zip_name_locate(archive, partName.c_str(), 0) < 0)
        return dates;
    TPartReader part(archive, partName, static_cast<zip_uint64_t>(limits.MaxPartBytes), fileName);
    std::map<unsigned, bool> custom;
    std::vector<unsigned> formatIds;
    while (part.Next()) {
        if (part.Kind() != TPartReader::nkStart || part.Path().size() != 3)
            continue;
        if (part.At("numFmt") && part.Under("numFmts") && custom.size() < MaxNumberFormats) {
            const auto id = part.Unsigned("numFmtId");
            const auto code = part.Attribute("formatCode");
            if (id && code)
                custom[*id] = IsDateFormatCode(*code);
        } else if (part.At("xf") && part.Under("cellXfs") && formatIds.size() < MaxCellFormats) {
            formatIds.push_back(part.Unsigned("numFmtId").value_or(0));
        }
    }
    // A format id the workbook defines replaces the built-in one.
    for (unsigned id : formatIds) {
        const auto defined = custom.find(id);
        dates.push_back(defined != custom.end() ? defined->second : IsDateFormatId(id));
    }
    return dates;
}

using TCellValue = TSheetCell;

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

// The cells in row, then column order, the last one of a place kept.
void SortCells(std::vector<TCellValue>& cells)
{
    // A sheet written by a spreadsheet program lists its cells in order, each once: nothing to do.
    const auto before = [](const TCellValue& a, const TCellValue& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    };
    if (std::adjacent_find(cells.begin(), cells.end(), [&](const TCellValue& a, const TCellValue& b) {
            return !before(a, b);
        }) == cells.end())
        return;
    std::stable_sort(cells.begin(), cells.end(), [](const TCellValue& a, const TCellValue& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    });
    size_t kept = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (kept > 0 && cells[kept - 1].Row == cells[i].Row && cells[kept - 1].Col == cells[i].Col)
            --kept;
        if (kept != i)
            cells[kept] = std::move(cells[i]);
        ++kept;
    }
    cells.resize(kept);
}

// A sheet of the cells, bounded by them.
TSheetRange SheetOf(std::vector<TCellValue>&& cells)
{
    TSheetRange range;
    if (!cells.empty())
        BoundCells(range, cells);
    SortCells(cells);
    range.Cells = std::move(cells);
    return range;
}

// The largest row number a worksheet has.
constexpr int MaxSheetRow = 1048576;

// Grows the bounds of the cells read so far by one; refuses a range or a count past the limits before
// anything is kept for it.
struct TCellBounds {
    int FirstCol = 0, FirstRow = 0, LastCol = 0, LastRow = 0;
    Int64 Count = 0;

    void Add(int col, int row, const TSheetLimits& limits, const AnsiString& fileName)
    {
        if (Count == 0) {
            FirstCol = LastCol = col;
            FirstRow = LastRow = row;
        } else {
            FirstCol = std::min(FirstCol, col);
            LastCol = std::max(LastCol, col);
            FirstRow = std::min(FirstRow, row);
            LastRow = std::max(LastRow, row);
        }
        ++Count;
        const Int64 cols = LastCol - FirstCol + 1;
        const Int64 rows = LastRow - FirstRow + 1;
        if (cols > limits.MaxCols || rows > limits.MaxRows || cols * rows > limits.MaxArea || Count > limits.MaxCells)
            Fail(fileName, "Too much data");
        // More cells than the range has places: some place is given over and over.
        if (Count > cols * rows)
            Fail(fileName, "Damaged worksheet: a cell is given more than once");
    }
};

// Refuses a size a part declares before anything is read for it: a range wider or taller or of a larger
// area than the limits.
void CheckDeclaredRange(Int64 cols, Int64 rows, const TSheetLimits& limits, const AnsiString& fileName)
{
    if (cols > limits.MaxCols || rows > limits.MaxRows || cols * rows > limits.MaxArea)
        Fail(fileName, "Too much data");
}

TSheetRange ReadXlsxSheet(const AnsiString& fileName, const AnsiString& sheetName, const TSheetLimits& limits)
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
    const std::vector<AnsiString> strings = SharedStrings(book.Archive.get(), fileName, limits);
    const std::vector<bool> dateFormats = DateCellFormats(book.Archive.get(), book.StylesPart, fileName, limits);
    const bool anyDateFormat = std::find(dateFormats.begin(), dateFormats.end(), true) != dateFormats.end();
    const AnsiString& partName = book.Sheets[index].Part;
    if (zip_name_locate(book.Archive.get(), partName.c_str(), 0) < 0)
        Fail(fileName, "Worksheet " + book.Sheets[index].Name + " is missing");
    TPartReader part(book.Archive.get(), partName, static_cast<zip_uint64_t>(limits.MaxPartBytes), fileName);

    std::vector<TCellValue> cells;
    TCellBounds bounds;
    std::optional<AnsiString> dimension;
    int lastRow = 0;
    int lastCol = 0;
    // The cell being read: its place, type, format, raw value and inline text (UTF-8).
    TCellValue cell;
    AnsiString type, raw, inlineText;
    bool dateFormat = false;
    auto endCell = [&] {
        if (type == "s") {
            const int at = StrToIntDef(raw, -1);
            if (at < 0 || at >= static_cast<int>(strings.size()))
                Fail(fileName, "Damaged shared string index");
            cell.Value = strings[static_cast<size_t>(at)];
        } else if (type == "inlineStr") {
            cell.Value = FromUtf8(UnescapeXstring(inlineText).c_str());
        } else if (type == "str") {
            cell.Value = FromUtf8(raw.c_str());
        } else if (type == "b") {
            cell.Value = raw == "1" ? "True" : raw.empty() ? "" : "False";
        } else if (type == "e") {
            cell.Kind = TSheetValueKind::Error;
        } else if (type == "d") {
            // A date written as ISO text rather than as a serial.
            TDateTime when = 0;
            if (TryIsoTextToDateTime(raw, when)) {
                cell.Value = DateTimeToIsoText(when);
                cell.Kind = TSheetValueKind::Date;
            } else {
                cell.Value = FromUtf8(raw.c_str());
            }
        } else {
            double number = 0;
            if (raw.empty() || !RawNumber(raw, number)) {
                cell.Value = raw;
            } else {
                TDateTime when = 0;
                if (dateFormat && SheetSerialToDateTime(number, book.Date1904, when)) {
                    cell.Value = DateTimeToIsoText(when);
                    cell.Kind = TSheetValueKind::Date;
                } else {
                    cell.Value = FloatToStr(number);
                    cell.Kind = TSheetValueKind::Number;
                }
            }
        }
        cells.push_back(std::move(cell));
    };
    while (part.Next()) {
        const auto& path = part.Path();
        if (part.Kind() == TPartReader::nkStart) {
            if (path.size() == 2 && part.At("dimension")) {
                // The used range the sheet declares comes before its cells: one past the limits refuses
                // the sheet before a cell is read.
                dimension = part.Attribute("ref");
                int firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;
                if (dimension && ParseRangeAddress(*dimension, firstCol, firstRow, lastCol, lastRow)) {
                    const Int64 cols = Int64(lastCol) - firstCol + 1, rows = Int64(lastRow) - firstRow + 1;
                    CheckDeclaredRange(cols, rows, limits, fileName);
                    // Room for as many cells as the range has places, so the list is never copied as it
                    // grows; pages a sheet that declares more than it holds never fills are never touched.
                    if (cells.empty())
                        cells.reserve(static_cast<size_t>(std::min(cols * rows, limits.MaxCells)));
                }
            } else if (path.size() == 3 && part.At("row") && part.Under("sheetData")) {
                const auto number = part.Attribute("r");
                lastRow = number ? StrToIntDef(*number, lastRow + 1) : lastRow + 1;
                if (lastRow < 1 || lastRow > MaxSheetRow)
                    Fail(fileName, "Damaged row number");
                lastCol = 0;
            } else if (path.size() == 4 && part.At("c") && part.Under("row")) {
                cell = TCellValue{lastCol + 1, lastRow, {}};
                if (const auto ref = part.Attribute("r"))
                    if (!ParseCellRef(*ref, cell.Col, cell.Row) || cell.Row > MaxSheetRow)
                        Fail(fileName, "Damaged cell reference " + *ref);
                if (cell.Col > 16384)
                    Fail(fileName, "Damaged cell reference");
                lastCol = cell.Col;
                bounds.Add(cell.Col, cell.Row, limits, fileName);
                type = part.Attribute("t").value_or("n");
                dateFormat = false;
                if (anyDateFormat)
                    if (const auto style = part.Unsigned("s"); style && *style < dateFormats.size())
                        dateFormat = dateFormats[*style];
                raw.clear();
                inlineText.clear();
                if (part.Empty())
                    endCell();
            }
        } else if (part.Kind() == TPartReader::nkText) {
            if (path.size() == 5 && part.At("v") && part.Under("c"))
                raw += part.Utf8();
            else if (path.size() >= 6 && path[3] == "c" && path[4] == "is" && IsStringText(part, "is"))
                inlineText += part.Utf8();
        } else if (path.size() == 4 && part.At("c") && part.Under("row")) {
            endCell();
        }
    }
    TSheetRange range;
    bool fromDimension = false;
    if (dimension)
        fromDimension = ParseRangeAddress(*dimension, range.FirstCol, range.FirstRow, range.LastCol, range.LastRow);
    // A dimension far larger than the cells it holds is not trusted (one past the limits was refused).
    const double area = static_cast<double>(range.LastCol - range.FirstCol + 1) * (range.LastRow - range.FirstRow + 1);
    if (fromDimension && (range.LastCol - range.FirstCol + 1 > limits.MaxCols || range.LastRow - range.FirstRow + 1 > limits.MaxRows ||
                          area > static_cast<double>(limits.MaxArea) ||
                          area > std::max<double>(1e6, 4.0 * static_cast<double>(cells.size()))))
        fromDimension = false;
    if (!fromDimension)
        return SheetOf(std::move(cells));
    std::erase_if(cells, [&](const TCellValue& c) {
        return c.Col < range.FirstCol || c.Col > range.LastCol || c.Row < range.FirstRow || c.Row > range.LastRow;
    });
    SortCells(cells);
    range.Cells = std::move(cells);
    return range;
}

// --- legacy workbooks -------------------------------------------------------------------------------------

// freexl does not defend itself against damaged files, so the framework's reader program reads the
// workbook in a child process; a reader that crashes or hangs is a refusal of the file.
class TXlsBook {
public:
    explicit TXlsBook(const AnsiString& fileName) : FFileName(fileName)
    {
        // The reader is bounded in time, but no reader needs to start for what is no file.
        if (const int error = CheckRegularFile(fileName))
            FailOpen(fileName, error);
    }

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

    TSheetRange Read(unsigned short sheet, const TSheetLimits& limits) const
    {
        const AnsiString output = Ask({"xls-sheet", FFileName, std::to_string(sheet)});
        ReaderProtocol::TReader fields(output);
        std::uint64_t rows = 0, cols = 0;
        if (!fields.Number(rows, 0xFFFFFFFFu) || !fields.Number(cols, 0xFFFFu))
            Fail(FFileName, "Damaged worksheet");
        // The size the sheet declares holds every cell (each is checked against it below); one past the
        // limits refuses the sheet before a cell is kept.
        CheckDeclaredRange(static_cast<Int64>(cols), static_cast<Int64>(rows), limits, FFileName);
        TCellBounds bounds;
        std::vector<TCellValue> cells;
        while (!fields.AtEnd()) {
            std::uint64_t row = 0, col = 0;
            AnsiString kind, text;
            if (!fields.Number(row, rows ? rows - 1 : 0) || !fields.Number(col, cols ? cols - 1 : 0) ||
                !fields.Text(kind) || !fields.Text(text) || rows == 0 || cols == 0)
                Fail(FFileName, "Damaged worksheet");
            TCellValue cell{static_cast<int>(col) + 1, static_cast<int>(row) + 1, AnsiString()};
            bounds.Add(cell.Col, cell.Row, limits, FFileName);
            Int64 number = 0;
            if (kind == "i" && TryStrToInt64(text, number)) {
                cell.Value = IntToStr(number);
                cell.Kind = TSheetValueKind::Number;
            } else if (kind == "i") {
                Fail(FFileName, "Damaged worksheet");
            } else if (kind == "d") {
                cell.Value = FloatToStr(std::strtod(text.c_str(), nullptr));
                cell.Kind = TSheetValueKind::Number;
            } else {
                // The reader gives a date as "YYYY-MM-DD" with "hh:mm:ss" after it when it has a time,
                // and a time of day alone as "hh:mm:ss". A date it cannot place (the 29 February 1900
                // that never was, a year past 9999) stays its text.
                TDateTime when = 0;
                if ((kind == "date" && TryIsoTextToDateTime(text, when)) ||
                    (kind == "time" && TryIsoTextToDateTime("1899-12-30 " + text, when) && when < 1)) {
                    cell.Value = DateTimeToIsoText(when);
                    cell.Kind = TSheetValueKind::Date;
                } else {
                    cell.Value = FromUtf8(text.c_str());
                }
            }
            cells.push_back(std::move(cell));
        }
        return SheetOf(std::move(cells));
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
    // Nor have the noncharacters U+FFFE and U+FFFF.
    for (const char* nonCharacter : {"\xEF\xBF\xBE", "\xEF\xBF\xBF"})
        for (size_t at = out.find(nonCharacter); at != AnsiString::npos; at = out.find(nonCharacter, at))
            out.erase(at, 3);
    return out;
}

// A document holds characters: a caption or cell holding bytes that are none refuses the write before
// anything is written.
void CheckDocumentTexts(const AnsiString& fileName, const TDocTable& table)
{
    auto check = [&](const AnsiString& text, const AnsiString& where) {
        if (const size_t at = FirstNonCharacterByte(text); at != AnsiString::npos)
            Fail(fileName, where + " holds byte 0x" + IntToHex(static_cast<unsigned char>(text[at]), 2) +
                               ", which is no character a document can hold");
    };
    check(table.Caption, "The caption");
    for (size_t row = 0; row < table.Rows.size(); ++row)
        for (size_t col = 0; col < table.Rows[row].size(); ++col)
            check(table.Rows[row][col].Text,
                  "Row " + IntToStr(static_cast<int>(row) + 1) + ", column " + IntToStr(static_cast<int>(col) + 1));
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
    CheckDocumentTexts(fileName, table);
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
    TMemoryPackage package(fileName, nullptr);
    for (const auto& [name, bytes] : members) {
        zip_source_t* source = zip_source_buffer(package.Archive(), bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(package.Archive(), name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            Fail(fileName, "Cannot create the document");
        }
    }
    package.Commit("document");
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
    CheckDocumentTexts(fileName, table);
    if (!FileExists(fileName))
        Fail(fileName, "Document not found");
    if (!IsZipFile(fileName))
        Fail(fileName, "Not a document package");
    // Another save of the file between reading and writing it would be lost.
    TFileUpdateLock lock(fileName);
    if (lock.Error() != 0)
        FailWrite(fileName, "document", lock.Error());
    const AnsiString original = WholeFile(fileName);
    TMemoryPackage package(fileName, &original);
    zip_t* archive = package.Archive();
    const auto bytes = ReadMember(archive, "word/document.xml", fileName);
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
    const zip_int64_t index = zip_name_locate(archive, "word/document.xml", 0);
    zip_source_t* source = zip_source_buffer(archive, updated.data(), updated.size(), 0);
    if (index < 0 || !source || zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) != 0) {
        if (source)
            zip_source_free(source);
        Fail(fileName, "Cannot write the document");
    }
    package.Commit("document");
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
    WriteWhole(fileName, text, "document");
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
    TFileUpdateLock lock(fileName);
    if (lock.Error() != 0)
        FailWrite(fileName, "document", lock.Error());
    AnsiString rtf = WholeFile(fileName);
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
            xmlNodePtr t = xmlNewTextChild(is, cell->ns, X("t"), X(EscapeXstring(ToUtf8(rows[i][j])).c_str()));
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
    return !wide.empty() && wide.size() <= 31 && FirstNonCharacterByte(name) == AnsiString::npos &&
           name.find_first_of("[]:*?/\\") == AnsiString::npos &&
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

TSheetRange ReadWorkbookSheet(const AnsiString& fileName, const AnsiString& sheetName, const TSheetLimits& limits)
{
    if (!FileExists(fileName))
        Fail(fileName, "Workbook not found");
    if (IsZipFile(fileName))
        return ReadXlsxSheet(fileName, sheetName, limits);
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
    return book.Read(static_cast<unsigned short>(index), limits);
}

void WriteWorkbook(const AnsiString& fileName, const AnsiString& sheetName, int startRow,
                   const std::vector<std::vector<AnsiString>>& rows)
{
    if (!sheetName.empty() && FirstNonCharacterByte(sheetName) != AnsiString::npos)
        Fail(fileName, "Invalid worksheet name " + sheetName);
    CheckSheetTexts(fileName, startRow, rows);
    // The writer library makes the file by name: it writes the atomic writer's fresh temporary, which
    // takes the file's place whole on Commit and is removed on every failure.
    TFileReplacement replacement(fileName);
    if (replacement.Error() != 0)
        FailWrite(fileName, "workbook", replacement.Error());
    lxw_workbook* workbook = workbook_new(replacement.TemporaryName().c_str());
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
                                       static_cast<lxw_col_t>(col), EscapeXstring(ToUtf8(rows[row][col])).c_str(), nullptr);
            if (error != LXW_NO_ERROR)
                problem = AnsiString("Cannot write cell ") + ColumnLetters(static_cast<int>(col) + 1) +
                          IntToStr(startRow + static_cast<int>(row)) + ": " + lxw_strerror(error);
        }
    const lxw_error closed = workbook_close(workbook);
    if (problem.empty() && closed != LXW_NO_ERROR)
        problem = AnsiString("Cannot write the workbook: ") + lxw_strerror(closed);
    if (!problem.empty())
        Fail(fileName, problem);
    if (const int error = replacement.Commit())
        FailWrite(fileName, "workbook", error);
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
    CheckSheetTexts(fileName, startRow, rows);
    // Another save of the file between reading and writing it would be lost.
    TFileUpdateLock lock(fileName);
    if (lock.Error() != 0)
        FailWrite(fileName, "workbook", lock.Error());
    std::vector<TXlsxSheet> sheets = OpenXlsx(fileName).Sheets;
    const AnsiString original = WholeFile(fileName);
    TMemoryPackage package(fileName, &original);
    zip_t* archive = package.Archive();
    // Kept alive until the package is closed: libzip reads the buffers then.
    std::vector<std::unique_ptr<AnsiString>> written;
    auto put = [&](const AnsiString& name, AnsiString bytes) {
        written.push_back(std::make_unique<AnsiString>(std::move(bytes)));
        ReplaceMember(archive, name, *written.back(), fileName);
    };

    auto match = std::find_if(sheets.rbegin(), sheets.rend(), [&](const TXlsxSheet& sheet) { return sheet.Name == sheetName; });
    if (match != sheets.rend()) {
        const auto bytes = ReadMember(archive, match->Part, fileName);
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
            return zip_name_locate(archive, part.c_str(), 0) >= 0;
        };
        while (taken(number))
            ++number;
        const AnsiString part = "xl/worksheets/sheet" + IntToStr(number) + ".xml";
        const TXmlDocPtr sheet = ParseXml(AnsiString("<worksheet xmlns=\"") + SheetNs + "\"><dimension ref=\"A1\"/><sheetData/></worksheet>",
                                          "worksheet", fileName);
        PutRows(sheet.get(), startRow, rows, fileName);
        put(part, DumpXml(sheet.get(), fileName));

        const auto relsBytes = ReadMember(archive, "xl/_rels/workbook.xml.rels", fileName);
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

        const auto bookBytes = ReadMember(archive, "xl/workbook.xml", fileName);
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

        const auto typesBytes = ReadMember(archive, "[Content_Types].xml", fileName);
        if (!typesBytes)
            Fail(fileName, "Damaged workbook");
        const TXmlDocPtr types = ParseXml(*typesBytes, "content types", fileName);
        xmlNodePtr typesRoot = xmlDocGetRootElement(types.get());
        xmlNodePtr override = xmlNewChild(typesRoot, typesRoot->ns, X("Override"), nullptr);
        xmlSetProp(override, X("PartName"), X(("/" + part).c_str()));
        xmlSetProp(override, X("ContentType"), X("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
        put("[Content_Types].xml", DumpXml(types.get(), fileName));
    }
    package.Commit("workbook");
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
