// The rich edit: a memo whose characters carry font attributes and whose paragraphs carry alignment and
// indents, with searching, printing and a reader and writer of rich text (RTF) for its lines.
#pragma once

#include "framework/controls/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCustomRichEdit;

// The rich edit's own messages and their records.
constexpr UINT EM_EXGETSEL = 0x0434;
constexpr UINT EM_EXLINEFROMCHAR = 0x0436;
constexpr UINT EM_EXSETSEL = 0x0437;
constexpr UINT EM_FINDTEXT = 0x0438;
constexpr UINT EM_GETEVENTMASK = 0x043B;
constexpr UINT EM_GETSELTEXT = 0x043E;
constexpr UINT EM_REQUESTRESIZE = 0x0441;
constexpr UINT EM_SETEVENTMASK = 0x0445;
constexpr UINT EM_SETTEXTEX = 0x0461;
constexpr UINT EM_FINDTEXTW = 0x047B;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
// The notification (CN_NOTIFY, LParam a REQRESIZE) that the edit's text needs another height; sent with
// ENM_REQUESTRESIZE in the event mask whenever the height the text needs changes, and on EM_REQUESTRESIZE.
constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr DWORD ST_DEFAULT = 0;
constexpr DWORD ST_SELECTION = 2;
constexpr WPARAM FR_DOWN = 0x1;
constexpr WPARAM FR_WHOLEWORD = 0x2;
constexpr WPARAM FR_MATCHCASE = 0x4;

struct CHARRANGE {
    std::int32_t cpMin;
    std::int32_t cpMax;   // -1: the end of the text
};
// EM_FINDTEXT (8-bit text) and EM_FINDTEXTW (wide text) answer the match's position or -1.
struct FINDTEXTA {
    CHARRANGE chrg;
    const char* lpstrText;
};
struct FINDTEXTW {
    CHARRANGE chrg;
    const WideChar* lpstrText;
};
// EM_SETTEXTEX: LParam is the text (8-bit); rich text when it starts as rich text, plain otherwise.
struct SETTEXTEX {
    DWORD flags;      // ST_DEFAULT replaces everything, ST_SELECTION the selection
    UINT codepage;    // 0: the process's 8-bit code page
};

struct NMHDR {
    HWND hwndFrom;
    std::uintptr_t idFrom;
    UINT code;
};
// rc: the client rectangle the text asks for, its height the height all lines need at the edit's width.
struct REQRESIZE {
    NMHDR nmhdr;
    TRect rc;
};

enum TAttributeType { atSelected, atDefaultText };
// How the edit's messages count a line break. rmbCRLF: as the members do, CR LF as two characters.
// rmbCR: as the one character CR, the text model of the newer platform rich edits; positions, lengths and
// texts passed by message (WM_GETTEXT, EM_GETSEL, EM_EXSETSEL, EM_LINEINDEX, EM_FINDTEXT, ...) then count
// every break once, and any text coming in has its breaks (CR, LF or CR LF) stored as CR LF. The members
// (GetWideText, GetSelStart, Lines, FindText) keep CR LF in both modes.
enum TRichMessageBreaks { rmbCRLF, rmbCR };
enum TNumberingStyle { nsNone, nsBullet };
enum TSearchType { stWholeWord, stMatchCase };
using TSearchTypes = TSet<TSearchType>;

// The attributes of one character.
struct TRichCharFormat {
    TFontName Name = "Tahoma";
    int Size = 8;   // points
    TColor Color = clWindowText;
    TFontStyles Style;
    TFontCharset Charset = DEFAULT_CHARSET;
    // Twips the character is raised above the baseline (negative: lowered); rich text keeps it in half
    // points, so it is a multiple of 10.
    int Offset = 0;
    bool operator==(const TRichCharFormat& other) const = default;
};

// The attributes of one paragraph; indents in points.
struct TRichParaFormat {
    TAlignment Alignment = taLeftJustify;
    int FirstIndent = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    TNumberingStyle Numbering = nsNone;
    bool operator==(const TRichParaFormat& other) const = default;
};

// The character attributes of the selection (atSelected) or of text typed without other attributes
// (atDefaultText). Reading the selection's attributes gives those of its first character; with no
// selection, those that typing at the caret would give.
class TTextAttributes : public TPersistent {
public:
    TTextAttributes(TCustomRichEdit* richEdit, TAttributeType type) : FRichEdit(richEdit), FType(type) {}
    void Assign(TPersistent* source) override;
    TFontName GetName() const;
    void SetName(const TFontName& value);
    int GetSize() const;
    void SetSize(int value);
    TColor GetColor() const;
    void SetColor(TColor value);
    TFontStyles GetStyle() const;
    void SetStyle(TFontStyles value);
    TFontCharset GetCharset() const;
    void SetCharset(TFontCharset value);
    // The pixel height for the screen's 96 pixels per inch (negative, as a font's Height).
    int GetHeight() const;
    void SetHeight(int value);
    // Twips above the baseline (negative: below); rounded to whole half points.
    int GetOffset() const;
    void SetOffset(int value);

private:
    TRichCharFormat Get() const;
    void Change(const std::function<void(TRichCharFormat&)>& edit);
    TCustomRichEdit* FRichEdit;
    TAttributeType FType;
};

// The paragraph attributes of the paragraphs the selection touches (read from the first of them).
class TParaAttributes : public TPersistent {
public:
    explicit TParaAttributes(TCustomRichEdit* richEdit) : FRichEdit(richEdit) {}
    void Assign(TPersistent* source) override;
    TAlignment GetAlignment() const;
    void SetAlignment(TAlignment value);
    int GetFirstIndent() const;
    void SetFirstIndent(int value);
    int GetLeftIndent() const;
    void SetLeftIndent(int value);
    int GetRightIndent() const;
    void SetRightIndent(int value);
    TNumberingStyle GetNumbering() const;
    void SetNumbering(TNumberingStyle value);

private:
    TRichParaFormat Get() const;
    void Change(const std::function<void(TRichParaFormat&)>& edit);
    TCustomRichEdit* FRichEdit;
};

// The lines of a rich edit. Streams and files hold rich text unless the edit's PlainText is set; a stream
// that does not start as rich text is read as plain text.
class TRichEditStrings : public TMemoStrings {
public:
    explicit TRichEditStrings(TCustomRichEdit* richEdit);
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;

private:
    TCustomRichEdit* FRichEdit;
};

// A whole rich document: the text (paragraphs end with CR LF), one format per character and one per
// paragraph (one more paragraph than there are line breaks).
struct TRichDocument {
    WideString Text;
    std::vector<TRichCharFormat> Chars;
    std::vector<TRichParaFormat> Paras;
};

// Reads rich text. A stream that breaks off, misses closing braces or carries values out of range is read
// as far as it is sound; input that is not rich text at all, or nests groups too deeply to be a document,
// raises EReadError.
TRichDocument ReadRichText(const AnsiString& rtf, const TRichCharFormat& defaultFormat);
AnsiString WriteRichText(const TRichDocument& document);

class TCustomRichEdit : public TCustomMemo {
public:
    explicit TCustomRichEdit(TComponent* owner);
    ~TCustomRichEdit() override;

    TRichEditStrings* GetLines() const { return FRichLines.get(); }
    TRichEditStrings* Lines() const { return FRichLines.get(); }
    TTextAttributes* GetSelAttributes() const { return FSelAttributes.get(); }
    TTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
    void SetSelAttributes(TTextAttributes* value) { FSelAttributes->Assign(value); }
    TTextAttributes* GetDefAttributes() const { return FDefAttributes.get(); }
    TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }
    void SetDefAttributes(TTextAttributes* value) { FDefAttributes->Assign(value); }
    TParaAttributes* GetParagraph() const { return FParagraph.get(); }
    TParaAttributes* Paragraph() const { return FParagraph.get(); }
    bool GetPlainText() const { return FPlainText; }
    void SetPlainText(bool value) { FPlainText = value; }

    // Selection changes made here report OnSelectionChange like those made by keys and mouse.
    void SetSelStart(int value);
    void SetSelLength(int value);
    void SelectAll();

    // The position of the first match of text in [startPos, startPos + length), or -1.
    int FindText(const WideString& searchStr, int startPos, int length, TSearchTypes options);
    int FindText(const AnsiString& searchStr, int startPos, int length, TSearchTypes options);
    // Prints the document on the process's printer as one job titled caption, wrapping and paging it.
    void Print(const AnsiString& caption);

    // The document as it stands, and its replacement (the caret goes to the start).
    TRichDocument GetDocument();
    void SetDocument(const TRichDocument& document);
    // The attributes of the character at position (the default ones past the end).
    TRichCharFormat CharFormatAt(int position);
    TRichParaFormat ParaFormatAt(int position);

    TRichMessageBreaks GetMessageBreaks() const { return FMessageBreaks; }
    void SetMessageBreaks(TRichMessageBreaks value);
    // A position of the members (breaks count two) as the messages count it, and back.
    int TextToMessagePos(int position) const;
    int MessageToTextPos(int position) const;

    TNotifyEvent OnSelectionChange;

protected:
    bool IsRichText() const override { return true; }
    void CMTextChanged(TMessage& message) override;
    void PushToView() override;
    void SendChange() override;
    void Change() override;
    void Dispatch(TMessage& message) override;
    virtual void SelectionChange();

private:
    friend class TTextAttributes;
    friend class TParaAttributes;
    // Brings the formats in line with the text after any edit: removed characters take their formats
    // along, inserted ones take the typing format.
    void Sync();
    void CheckSelection();
    // Lays the character and paragraph attributes over the text the native part shows.
    void ShowFormats();
    int ParagraphOf(int position) const;
    TRichCharFormat TypingFormat() const;
    void ApplyCharFormat(int start, int length, const std::function<void(TRichCharFormat&)>& edit);
    void ApplyParaFormat(const std::function<void(TRichParaFormat&)>& edit);
    void ApplyDefaultFormat(const std::function<void(TRichCharFormat&)>& edit);
    // The rich edit's own messages; false for any other.
    bool HandleRichMessage(TMessage& message);
    // The messages whose positions or texts count a break once (rmbCR); false for any other.
    bool HandleSingleCRMessage(TMessage& message);
    void DispatchCRLF(TMessage& message);
    void SetTextEx(const SETTEXTEX& settings, const AnsiString& text);
    // Tells the height the text needs (EN_REQUESTRESIZE) when the event mask asks for it and the height
    // changed since the last time, or always.
    void RequestResize(bool always);

    std::unique_ptr<TRichEditStrings> FRichLines;
    std::unique_ptr<TTextAttributes> FSelAttributes;
    std::unique_ptr<TTextAttributes> FDefAttributes;
    std::unique_ptr<TParaAttributes> FParagraph;
    bool FPlainText = false;
    TRichCharFormat FDefaultFormat;
    std::vector<TRichCharFormat> FChars;
    std::vector<TRichParaFormat> FParas{TRichParaFormat{}};
    WideString FSyncedText;
    // Attributes set with no selection apply to what is typed next at that caret.
    bool FTypingFormatSet = false;
    TRichCharFormat FTypingFormat;
    int FKnownSelStart = 0, FKnownSelLength = 0;
    // ENM_CHANGE off silences OnChange; ENM_SELCHANGE off silences OnSelectionChange.
    DWORD FEventMask = ENM_CHANGE | ENM_SELCHANGE;
    TRichMessageBreaks FMessageBreaks = rmbCRLF;
    int FRequestedHeight = -1;
};

class TRichEdit : public TCustomRichEdit {
public:
    using TCustomRichEdit::TCustomRichEdit;
};
