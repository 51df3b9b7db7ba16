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

// A document that does not parse: the parser's error code and the line it stopped on. Reason is empty
// for what the parser found, and says what was refused before the parser saw it otherwise.
class EXmlParseError : public Exception {
public:
    EXmlParseError(const AnsiString& message, int code, int line, const AnsiString& reason = {})
        : Exception(message), Code(code), Line(line), Reason(reason)
    {
    }
    int Code;
    int Line;
    AnsiString Reason;
};

// The most attributes, namespace declarations among them, that one element may carry. A parser checks
// each attribute of an element against all those before it, so the time an element costs grows with the
// square of their number: a hundred thousand take half a minute.
constexpr int MaxXmlAttributes = 1024;

// Follows a document's bytes as they come, in pieces of any size, ahead of the parser, and stops at the
// first element that carries more than MaxXmlAttributes attributes, written out or in an entity's
// replacement text. It reads the markup of UTF-8, UTF-16, UTF-32 and the 8-bit and multibyte encodings
// whose bytes below 0x80 are always ASCII; a document declaring another encoding (UTF-7, the ISO-2022
// and EBCDIC families) is stopped too, since its markup could hide from it.
class TXmlElementGuard {
public:
    // False once the document must not reach the parser; Reason and Line say why and where.
    bool Feed(const char* bytes, size_t size);
    // The end of the document: false as Feed.
    bool Finish();
    bool Stopped() const { return !FReason.empty(); }
    const AnsiString& Reason() const { return FReason; }
    int Line() const { return FLine; }

private:
    enum class TState : unsigned char {
        Content, Open, Bang, BangDash, Comment, CData, PI, StartTag, StartQuote, EndTag,
        Doctype, DoctypeQuote, Subset, SubsetOpen, SubsetBang, SubsetBangDash, SubsetDecl, Literal
    };
    void Start();
    void Bytes(const char* bytes, size_t size);
    void Step(char c);
    void Stop(const AnsiString& reason, int line);

    AnsiString FHead;   // the first bytes, kept until the encoding is known
    int FUnit = 0;      // bytes per code unit once known: 1, 2 or 4
    bool FBigEndian = false;
    unsigned FUnitValue = 0;
    int FUnitBytes = 0;
    TState FState = TState::Content;
    bool FInSubset = false;   // a comment or processing instruction of the internal subset
    char FQuote = 0;
    char FPrevious = 0;
    int FRun = 0;             // closing characters seen in a row: "--" of a comment, "]]" of CDATA
    int FCount = 0;           // attributes of the start tag, or their marks in an entity's literal
    int FTagLine = 1;
    int FLine = 1;
    AnsiString FReason;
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
