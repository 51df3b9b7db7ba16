// A read-only XML document tree: elements with their attributes and child nodes, texts as nodes of
// their own ("#text"). Layout is left out: whitespace beside child elements, and line breaks with
// indentation alone inside an element; other whitespace-only text is kept. Texts are in the process ANSI
// code page. Internal entities are expanded within a budget that grows with the file; a document that
// uses an external or undeclared entity, or whose expansion would pass the budget, is refused.
// External entities and the network are never fetched.
#pragma once

#include "framework/core/SysUtils.h"

#include <utility>
#include <vector>

// A document that does not parse: the parser's error code and the line it stopped on.
class EXmlParseError : public Exception {
public:
    EXmlParseError(const AnsiString& message, int code, int line) : Exception(message), Code(code), Line(line) {}
    int Code;
    int Line;
};

struct TXmlNode {
    // The element's qualified name, or "#text" / "#cdata-section" for text.
    AnsiString Name;
    // All text below the node, joined in document order, layout left out.
    AnsiString Text;
    std::vector<std::pair<AnsiString, AnsiString>> Attributes;
    std::vector<TXmlNode> Children;
};

// Parses the file and returns its document element; EXmlParseError when it is not well-formed,
// EFOpenError when it cannot be read.
TXmlNode LoadXmlFile(const AnsiString& fileName);
