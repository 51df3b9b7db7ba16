#include "framework/core/XmlDocument.h"

#include "framework/core/Classes.h"
#include "framework/core/TextCodec.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <memory>

namespace {

AnsiString FromUtf8(const xmlChar* text)
{
    if (!text)
        return {};
    AnsiString utf8(reinterpret_cast<const char*>(text));
    return GetACP() == 65001 ? utf8 : WideToAnsi(Utf8ToWide(utf8));
}

[[noreturn]] void Refuse(int code, int line)
{
    throw EXmlParseError("XML parsing error " + std::to_string(code) + " on line " + std::to_string(line), code,
                         line);
}

bool IsText(xmlNodePtr node) { return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE; }

bool IsBlank(const AnsiString& text)
{
    return text.find_first_not_of(" \t\r\n") == AnsiString::npos;
}

// A child as the tree shows it: an element, or a text (adjacent texts, entity replacements among them,
// joined into one).
struct TPiece {
    xmlNodePtr Element = nullptr;
    bool CData = false;
    AnsiString Utf8;
    // Where an error inside it is reported: its own line, or the line of the entity reference it came from.
    int Line = 0;
};

// Builds the tree from the parsed document. Internal entities are expanded here, not by the parser, so
// that what a document may cost is bounded: every node and every byte of text the tree keeps (a node's
// text is kept again by each of its ancestors) is charged to a budget that grows with the input. An
// entity that cannot be expanded (external, undeclared) refuses the document.
class TTreeBuilder {
public:
    // A tree of short fields costs some thirty times its file; beyond sixty-four times it is amplification.
    explicit TTreeBuilder(size_t inputSize) : FBudget(16u * 1024 * 1024 + 64 * inputSize) {}

    TXmlNode Convert(xmlNodePtr node, int line, int depth)
    {
        TXmlNode result;
        Charge(sizeof(TXmlNode), line);
        if (node->ns && node->ns->prefix)
            result.Name = FromUtf8(node->ns->prefix) + ":" + FromUtf8(node->name);
        else
            result.Name = FromUtf8(node->name);
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
            AnsiString value;
            AppendText(attribute->children, value, line, 0);
            Charge(value.size(), line);
            result.Attributes.emplace_back(FromUtf8(attribute->name), FromUtf8(reinterpret_cast<const xmlChar*>(value.c_str())));
        }
        std::vector<TPiece> pieces;
        Flatten(node->children, pieces, line, 0);
        bool hasElements = false;
        for (const TPiece& piece : pieces)
            hasElements = hasElements || piece.Element != nullptr;
        for (TPiece& piece : pieces) {
            if (piece.Element) {
                if (depth >= MaxDepth)
                    Refuse(XML_ERR_INTERNAL_ERROR, line);
                result.Children.push_back(Convert(piece.Element, piece.Line, depth + 1));
                result.Text += result.Children.back().Text;
                Charge(result.Children.back().Text.size(), line);
                continue;
            }
            // Whitespace between elements is layout, and so are line breaks and indentation alone
            // inside an element; a parser turns every written CR into LF, so a CR there came from a
            // character reference and is content.
            if (!piece.CData && IsBlank(piece.Utf8) &&
                (hasElements || (piece.Utf8.find('\n') != AnsiString::npos && piece.Utf8.find('\r') == AnsiString::npos)))
                continue;
            TXmlNode text;
            text.Name = piece.CData ? "#cdata-section" : "#text";
            text.Text = FromUtf8(reinterpret_cast<const xmlChar*>(piece.Utf8.c_str()));
            Charge(sizeof(TXmlNode) + 2 * text.Text.size(), line);
            result.Text += text.Text;
            result.Children.push_back(std::move(text));
        }
        return result;
    }

    static int LineOf(xmlNodePtr node) { return static_cast<int>(xmlGetLineNo(node)); }

private:
    static constexpr int MaxDepth = 1024;
    static constexpr int MaxEntityDepth = 40;

    void Charge(size_t bytes, int line)
    {
        FUsed += bytes;
        if (FUsed > FBudget)
            Refuse(XML_ERR_ENTITY_LOOP, line);
    }

    // The replacement nodes of an entity reference; refuses what cannot be expanded.
    xmlNodePtr Replacement(xmlNodePtr reference, int line, int entityDepth, AnsiString& plain)
    {
        if (entityDepth >= MaxEntityDepth)
            Refuse(XML_ERR_ENTITY_LOOP, line);
        xmlEntityPtr entity = xmlGetDocEntity(reference->doc, reference->name);
        if (!entity || (entity->etype != XML_INTERNAL_GENERAL_ENTITY && entity->etype != XML_INTERNAL_PREDEFINED_ENTITY))
            Refuse(XML_ERR_UNDECLARED_ENTITY, line);
        if (entity->children)
            return entity->children;
        // An entity the parser met only where it was not parsed into nodes: plain text is taken as it
        // is, markup is not guessed at.
        const AnsiString content = entity->content ? reinterpret_cast<const char*>(entity->content) : "";
        if (content.find_first_of("<&") != AnsiString::npos)
            Refuse(XML_ERR_UNDECLARED_ENTITY, line);
        plain = content;
        return nullptr;
    }

    void Flatten(xmlNodePtr first, std::vector<TPiece>& pieces, int line, int entityDepth)
    {
        for (xmlNodePtr child = first; child; child = child->next) {
            Charge(32, line);
            if (child->type == XML_ELEMENT_NODE) {
                pieces.push_back({child, false, {}, entityDepth == 0 ? LineOf(child) : line});
            } else if (IsText(child)) {
                const bool cdata = child->type == XML_CDATA_SECTION_NODE;
                AddText(pieces, cdata, child->content ? reinterpret_cast<const char*>(child->content) : "", line);
            } else if (child->type == XML_ENTITY_REF_NODE) {
                AnsiString plain;
                if (xmlNodePtr nodes = Replacement(child, line, entityDepth, plain))
                    Flatten(nodes, pieces, line, entityDepth + 1);
                else
                    AddText(pieces, false, plain, line);
            }
        }
    }

    void AddText(std::vector<TPiece>& pieces, bool cdata, const AnsiString& utf8, int line)
    {
        Charge(utf8.size(), line);
        if (!cdata && !pieces.empty() && !pieces.back().Element && !pieces.back().CData)
            pieces.back().Utf8 += utf8;
        else
            pieces.push_back({nullptr, cdata, utf8, line});
    }

    // The text of an attribute value or an entity's nodes, as UTF-8.
    void AppendText(xmlNodePtr first, AnsiString& out, int line, int entityDepth)
    {
        for (xmlNodePtr child = first; child; child = child->next) {
            if (IsText(child) && child->content) {
                const size_t size = xmlStrlen(child->content);
                Charge(size, line);
                out.append(reinterpret_cast<const char*>(child->content), size);
            } else if (child->type == XML_ENTITY_REF_NODE) {
                AnsiString plain;
                if (xmlNodePtr nodes = Replacement(child, line, entityDepth, plain))
                    AppendText(nodes, out, line, entityDepth + 1);
                else {
                    Charge(plain.size(), line);
                    out += plain;
                }
            } else if (child->type == XML_ELEMENT_NODE) {
                AppendText(child->children, out, line, entityDepth);
            }
        }
    }

    size_t FBudget;
    size_t FUsed = 0;
};

// The parser goes on after some errors; the first one is where the document went wrong.
struct TFirstError {
    int Code = 0;
    int Line = 0;
    static void Record(void* self, xmlErrorPtr error)
    {
        auto* first = static_cast<TFirstError*>(self);
        if (error && first->Code == 0 && error->level >= XML_ERR_ERROR) {
            first->Code = error->code;
            first->Line = error->line;
        }
    }
};

// Sends the parser's errors of this thread to the collector while it lives.
class TErrorScope {
public:
    explicit TErrorScope(TFirstError* first) { xmlSetStructuredErrorFunc(first, TFirstError::Record); }
    ~TErrorScope() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    TErrorScope(const TErrorScope&) = delete;
    TErrorScope& operator=(const TErrorScope&) = delete;
};

}  // namespace

namespace {

// Bytes that decide how a document's characters are written.
constexpr size_t GuardHeadBytes = 512;

bool StartsWith(const AnsiString& bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < prefix.size())
        return false;
    size_t at = 0;
    for (unsigned char byte : prefix)
        if (static_cast<unsigned char>(bytes[at++]) != byte)
            return false;
    return true;
}

// The encoding an XML declaration at the start of 8-bit bytes names, upper-cased, "_" read as "-"; empty
// when there is none. False when a declaration starts but does not end within the bytes.
bool DeclaredEncoding(const AnsiString& head, AnsiString& encoding)
{
    size_t from = StartsWith(head, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    if (head.compare(from, 5, "<?xml") != 0)
        return true;
    const size_t end = head.find("?>", from);
    if (end == AnsiString::npos)
        return false;
    const AnsiString declaration = head.substr(from, end - from);
    size_t at = declaration.find("encoding");
    if (at == AnsiString::npos)
        return true;
    at = declaration.find_first_of("\"'", at);
    if (at == AnsiString::npos)
        return true;
    const size_t close = declaration.find(declaration[at], at + 1);
    if (close == AnsiString::npos)
        return true;
    for (size_t k = at + 1; k < close; ++k) {
        const char c = declaration[k];
        encoding += c == '_' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return true;
}

// Encodings whose bytes below 0x80 are ASCII wherever they stand, so that markup shows in the bytes.
bool AsciiMarkupEncoding(const AnsiString& name)
{
    static const char* const exact[] = {"", "UTF-8", "UTF8", "US-ASCII", "ASCII", "UTF-16", "LATIN1", "SHIFT-JIS",
                                        "SJIS", "WINDOWS-31J", "CP932", "EUC-JP", "EUC-KR", "EUC-CN", "GB2312", "GBK",
                                        "GB18030", "BIG5", "BIG5-HKSCS", "TIS-620", "CP850", "CP437", "CP866", "IBM850",
                                        "IBM437", "IBM866"};
    static const char* const prefixes[] = {"ISO-8859-", "ISO8859-", "ISO-LATIN-", "WINDOWS-125", "CP125", "KOI8-"};
    for (const char* each : exact)
        if (name == each)
            return true;
    for (const char* each : prefixes)
        if (name.starts_with(each))
            return true;
    return false;
}

}  // namespace

bool TXmlElementGuard::Feed(const char* bytes, size_t size)
{
    if (Stopped())
        return false;
    if (FUnit == 0) {
        const size_t take = std::min(size, GuardHeadBytes - FHead.size());
        FHead.append(bytes, take);
        bytes += take;
        size -= take;
        if (FHead.size() < GuardHeadBytes)
            return true;
        Start();
    }
    Bytes(bytes, size);
    return !Stopped();
}

bool TXmlElementGuard::Finish()
{
    if (!Stopped() && FUnit == 0)
        Start();
    return !Stopped();
}

void TXmlElementGuard::Start()
{
    // The width and order of the code units from the first bytes, as a parser tells them.
    if (StartsWith(FHead, {0x00, 0x00, 0xFE, 0xFF}) || StartsWith(FHead, {0x00, 0x00, 0x00, 0x3C})) {
        FUnit = 4;
        FBigEndian = true;
    } else if (StartsWith(FHead, {0xFF, 0xFE, 0x00, 0x00}) || StartsWith(FHead, {0x3C, 0x00, 0x00, 0x00})) {
        FUnit = 4;
    } else if (StartsWith(FHead, {0xFE, 0xFF}) || StartsWith(FHead, {0x00, 0x3C, 0x00, 0x3F})) {
        FUnit = 2;
        FBigEndian = true;
    } else if (StartsWith(FHead, {0xFF, 0xFE}) || StartsWith(FHead, {0x3C, 0x00, 0x3F, 0x00})) {
        FUnit = 2;
    } else {
        FUnit = 1;
        AnsiString encoding;
        if (!DeclaredEncoding(FHead, encoding))
            return Stop("The XML declaration does not end within " + std::to_string(GuardHeadBytes) + " bytes", 1);
        if (!AsciiMarkupEncoding(encoding))
            return Stop("The XML encoding " + encoding + " is not read", 1);
    }
    AnsiString head;
    head.swap(FHead);
    Bytes(head.data(), head.size());
}

void TXmlElementGuard::Bytes(const char* bytes, size_t size)
{
    for (size_t k = 0; k < size && !Stopped(); ++k) {
        const auto byte = static_cast<unsigned char>(bytes[k]);
        if (FUnit == 1) {
            Step(static_cast<char>(byte));
            continue;
        }
        FUnitValue = FBigEndian ? (FUnitValue << 8) | byte : FUnitValue | (unsigned(byte) << (8 * FUnitBytes));
        if (++FUnitBytes < FUnit)
            continue;
        // A unit past ASCII is never markup (surrogates included).
        Step(FUnitValue < 0x80 ? static_cast<char>(FUnitValue) : 'x');
        FUnitValue = 0;
        FUnitBytes = 0;
    }
}

void TXmlElementGuard::Stop(const AnsiString& reason, int line)
{
    FReason = reason;
    FLine = line;
}

void TXmlElementGuard::Step(char c)
{
    if (c == '\n')
        ++FLine;
    const auto count = [&] {
        if (++FCount > MaxXmlAttributes)
            Stop("An element on line " + std::to_string(FTagLine) + " carries more than " +
                     std::to_string(MaxXmlAttributes) + " attributes",
                 FTagLine);
    };
    switch (FState) {
    case TState::Content:
        if (c == '<') {
            FState = TState::Open;
            FTagLine = FLine;
        }
        break;
    case TState::Open:
        FInSubset = false;
        FRun = 0;
        if (c == '!') {
            FState = TState::Bang;
        } else if (c == '?') {
            FState = TState::PI;
            c = 0;   // "<?>" does not end it
        } else if (c == '/') {
            FState = TState::EndTag;
        } else {
            FState = TState::StartTag;
            FCount = 0;
        }
        break;
    case TState::Bang:
        FState = c == '-' ? TState::BangDash : c == '[' ? TState::CData : TState::Doctype;
        break;
    case TState::BangDash:
    case TState::SubsetBangDash:
        FState = TState::Comment;
        break;
    case TState::Comment:
        if (c == '>' && FRun >= 2)
            FState = FInSubset ? TState::Subset : TState::Content;
        FRun = c == '-' ? FRun + 1 : 0;
        break;
    case TState::CData:
        if (c == '>' && FRun >= 2)
            FState = TState::Content;
        FRun = c == ']' ? FRun + 1 : 0;
        break;
    case TState::PI:
        if (c == '>' && FPrevious == '?')
            FState = FInSubset ? TState::Subset : TState::Content;
        break;
    case TState::StartTag:
        if (c == '"' || c == '\'') {
            FQuote = c;
            FState = TState::StartQuote;
        } else if (c == '=') {
            count();
        } else if (c == '>') {
            FState = TState::Content;
        }
        break;
    case TState::StartQuote:
        if (c == FQuote)
            FState = TState::StartTag;
        break;
    case TState::EndTag:
        if (c == '>')
            FState = TState::Content;
        break;
    case TState::Doctype:
        if (c == '"' || c == '\'') {
            FQuote = c;
            FState = TState::DoctypeQuote;
        } else if (c == '[') {
            FState = TState::Subset;
        } else if (c == '>') {
            FState = TState::Content;
        }
        break;
    case TState::DoctypeQuote:
        if (c == FQuote)
            FState = TState::Doctype;
        break;
    case TState::Subset:
        if (c == '<')
            FState = TState::SubsetOpen;
        else if (c == ']')
            FState = TState::Doctype;
        break;
    case TState::SubsetOpen:
        FInSubset = true;
        FRun = 0;
        if (c == '!') {
            FState = TState::SubsetBang;
        } else if (c == '?') {
            FState = TState::PI;
            c = 0;
        } else {
            FState = TState::SubsetDecl;
        }
        break;
    case TState::SubsetBang:
        FState = c == '-' ? TState::SubsetBangDash : TState::SubsetDecl;
        break;
    case TState::SubsetDecl:
        if (c == '"' || c == '\'') {
            FQuote = c;
            FState = TState::Literal;
            FCount = 0;
            FTagLine = FLine;
        } else if (c == '>') {
            FState = TState::Subset;
        }
        break;
    case TState::Literal:
        // An entity's text becomes markup where it is used; its attributes show as "=" or as the
        // character reference a "=" may be written as.
        if (c == FQuote)
            FState = TState::SubsetDecl;
        else if (c == '>')
            FCount = 0;
        else if (c == '=' || (c == '#' && FPrevious == '&'))
            count();
        break;
    }
    FPrevious = c;
}

TXmlNode LoadXmlFile(const AnsiString& fileName)
{
    AnsiString bytes;
    {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        bytes.resize(static_cast<size_t>(file.GetSize()));
        if (!bytes.empty())
            file.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    }
    TXmlElementGuard guard;
    if (!guard.Feed(bytes.data(), bytes.size()) || !guard.Finish())
        throw EXmlParseError("XML parsing error " + std::to_string(XML_ERR_INTERNAL_ERROR) + " on line " +
                                 std::to_string(guard.Line()) + ": " + guard.Reason(),
                             XML_ERR_INTERNAL_ERROR, guard.Line(), guard.Reason());
    TFirstError first;
    TErrorScope scope(&first);
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!context)
        throw EOutOfMemory("Out of memory");
    // Entities stay references in the parsed tree (no substitution, no external subset, no network,
    // and the parser's own limits on size and entity amplification kept on).
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!document || !xmlDocGetRootElement(document.get()) || !context->wellFormed || first.Code != 0)
        Refuse(first.Code != 0 ? first.Code : XML_ERR_DOCUMENT_EMPTY, first.Line);
    xmlNodePtr root = xmlDocGetRootElement(document.get());
    TTreeBuilder builder(bytes.size());
    return builder.Convert(root, TTreeBuilder::LineOf(root), 0);
}
