#include "framework/core/XmlDocument.h"

#include "framework/core/Classes.h"
#include "framework/core/TextCodec.h"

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

AnsiString TextOf(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    AnsiString text = FromUtf8(content);
    if (content)
        xmlFree(content);
    return text;
}

bool IsText(xmlNodePtr node) { return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE; }

// Whitespace between elements is layout, not content; an element holding only whitespace keeps it.
bool IsLayout(xmlNodePtr node)
{
    if (!IsText(node) || !xmlIsBlankNode(node))
        return false;
    for (xmlNodePtr sibling = node->parent ? node->parent->children : nullptr; sibling; sibling = sibling->next)
        if (sibling->type == XML_ELEMENT_NODE)
            return true;
    return false;
}

TXmlNode Convert(xmlNodePtr node)
{
    TXmlNode result;
    if (node->type == XML_TEXT_NODE)
        result.Name = "#text";
    else if (node->type == XML_CDATA_SECTION_NODE)
        result.Name = "#cdata-section";
    else if (node->ns && node->ns->prefix)
        result.Name = FromUtf8(node->ns->prefix) + ":" + FromUtf8(node->name);
    else
        result.Name = FromUtf8(node->name);
    result.Text = TextOf(node);
    if (node->type == XML_ELEMENT_NODE) {
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            result.Attributes.emplace_back(FromUtf8(attribute->name),
                                           TextOf(reinterpret_cast<xmlNodePtr>(attribute)));
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE && child->type != XML_TEXT_NODE &&
                child->type != XML_CDATA_SECTION_NODE)
                continue;
            if (IsLayout(child))
                continue;
            result.Children.push_back(Convert(child));
        }
    }
    return result;
}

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
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!document || !xmlDocGetRootElement(document.get()) || !context->wellFormed || first.Code != 0) {
        const int code = first.Code != 0 ? first.Code : XML_ERR_DOCUMENT_EMPTY;
        const int line = first.Line;
        throw EXmlParseError("XML parsing error " + std::to_string(code) + " on line " + std::to_string(line),
                             code, line);
    }
    return Convert(xmlDocGetRootElement(document.get()));
}
