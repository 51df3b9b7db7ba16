#include "framework/core/XmlDocument.h"

#include "framework/core/Classes.h"
#include "framework/core/TextCodec.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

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

TXmlNode LoadXmlFile(const AnsiString& fileName)
{
    AnsiString bytes;
    {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        bytes.resize(static_cast<size_t>(file.GetSize()));
        if (!bytes.empty())
            file.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    }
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
