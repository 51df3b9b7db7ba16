// The clipboard: text, HTML, rich text and formats registered by name, as byte buffers, shared with
// the process and with other programs. Between Open and Close the formats put on the clipboard form
// one entry (the first put empties it) that other programs see on Close; outside Open every put
// replaces the clipboard's content.
#pragma once

#include "framework/core/Classes.h"

#include <memory>
#include <vector>

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_LOCALE = 16;

// The number of a format registered by name: 0xC000 upwards, the same number for the same name in any
// letter case; 0 for an empty name. "HTML Format" and "Rich Text Format" are exchanged with other
// programs as HTML and RTF.
UINT RegisterClipboardFormat(const AnsiString& name);
// The registered name of a format number ("" for the predefined formats and unknown numbers).
AnsiString GetClipboardFormatName(UINT format);

class TClipboard : public TPersistent {
public:
    TClipboard();
    ~TClipboard() override;

    // Open and Close nest; the outermost Close publishes what was put meanwhile.
    void Open();
    void Close();
    void Clear();
    bool HasFormat(UINT format) const;
    // The formats on the clipboard, text formats first.
    int GetFormatCount() const;
    UINT GetFormats(int index) const;

    // The text as 8-bit text of the process's ANSI code page (characters it cannot hold become '?').
    AnsiString GetAsText() const;
    void SetAsText(const AnsiString& value);
    AnsiString AsText() const { return GetAsText(); }
    WideString GetAsWideText() const;
    void SetAsWideText(const WideString& value);
    // At most bufferSize - 1 bytes of the text and a NUL; returns the number of bytes copied.
    int GetTextBuf(char* buffer, int bufferSize) const;
    void SetTextBuf(const char* buffer);

    // The bytes of one format. CF_TEXT (and CF_OEMTEXT) is the text in the ANSI code page with a NUL, CF_UNICODETEXT UTF-16 (little-endian)
    // with a NUL character, "HTML Format" the HTML clipboard description with its byte offsets; an
    // absent format gives no bytes.
    void SetBuffer(UINT format, const void* data, int size);
    std::vector<Byte> GetBuffer(UINT format) const;

private:
    struct TImpl;
    void Adding();
    std::unique_ptr<TImpl> FImpl;
};

// The process's clipboard, made on first use.
TClipboard* Clipboard();
// Replaces the process's clipboard object (the old one is freed); returns the new one.
TClipboard* SetClipboard(TClipboard* clipboard);
