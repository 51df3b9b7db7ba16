// The string grid's own Unicode layer: the abstract wide-string list Sguni::TWideStrings with its
// 8-bit view, null-terminated wide-string routines, comma-text quoting, locale-aware comparison, the
// packing that lets a character above 255 pass the framework's 8-bit key handling, and the Unicode
// edit, memo, edit with button and combo boxes the grid's in-place editors derive from.
// Sguni::TWideStrings is not Uktwidestrings::TWideStrings.
#pragma once

#include "framework/controls/Messages.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/Classes.h"
#include "framework/core/Filer.h"
#include "grid/support/Sgcombo.h"
#include "grid/support/Sgedit.h"

#include <memory>

using LCID = Cardinal;

class TAnsiStringsForWideStrings;

namespace Sguni {

// The user's default locale: comparisons under it follow the framework's collation locale.
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
LCID GetUserDefaultLCID();

// A list of wide strings, each with an optional object. It keeps no storage: descendants supply
// Get, GetCount, Clear, Delete and Insert (and the objects, when they keep any).
class TWideStrings : public TPersistent {
public:
    TWideStrings();
    ~TWideStrings() override;

    virtual WideString Get(int index) const = 0;
    virtual int GetCapacity() const;
    virtual int GetCount() const = 0;
    virtual TObject* GetObject(int index) const;
    // Every item followed by CR LF.
    virtual WideString GetTextStr() const;
    // Replaces the item's text and keeps its object.
    virtual void Put(int index, const WideString& s);
    virtual void PutObject(int index, TObject* object);
    virtual void SetCapacity(int newCapacity);
    // The lines of the text: LF, VT, FF, CR (CR LF counts once), U+2028 and U+2029 end a line, and
    // a character 0 ends the text.
    virtual void SetTextStr(const WideString& text);
    // The locale of IndexOf and IndexOfName.
    virtual void SetLanguage(LCID language);
    virtual int Add(const WideString& s);
    virtual int AddObject(const WideString& s, TObject* object);
    // 8-bit items are converted with the active code page.
    virtual void AddStrings(TStrings* strings);
    virtual void AddStrings(TWideStrings* strings);
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Exchange(int index1, int index2);
    // A new null-terminated buffer with GetTextStr (UniStrNew); free it with UniStrDispose.
    virtual WideChar* GetText() const;
    // The first item equal to s under the list's locale, case ignored; -1 when none.
    virtual int IndexOf(const WideString& s) const;
    virtual void Insert(int index, const WideString& s) = 0;
    virtual void Move(int curIndex, int newIndex);
    virtual void SetText(const WideChar* text);

    void Assign(TPersistent* source) override;
    void AssignTo(TPersistent* dest) override;
    // The items go to a component stream as one list property, "WideStrings": written when they differ
    // from the filer's ancestor, or without an ancestor when there are any.
    void DefineProperties(TFiler* filer) override;
    // The "WideStrings" list: read whole before the items are replaced, so a damaged stream raises
    // EReadError and leaves the list as it was.
    void ReadData(TReader* reader);
    void WriteData(TWriter* writer) const;

    void BeginUpdate();
    void EndUpdate();
    void Append(const WideString& s) { Add(s); }
    // Same count and the same texts, compared exactly; objects are not compared.
    bool Equals(TWideStrings* strings) const;
    // Raises EStringListError with the message formatted with data.
    [[noreturn]] void Error(const AnsiString& message, int data) const;
    int IndexOfName(const WideString& name) const;
    int IndexOfObject(TObject* object) const;
    void InsertObject(int index, const WideString& s, TObject* object);
    WideString GetName(int index) const;
    WideString GetValue(const WideString& name) const;
    // A non-empty value replaces the item of that name or appends one; an empty value deletes it.
    void SetValue(const WideString& name, const WideString& value);
    WideString GetCommaText() const;
    void SetCommaText(const WideString& text);

    // The 8-bit view of this list (owned by the list); writing it fills the list through the view.
    TStrings* GetAnsiStrings() const;
    void SetAnsiStrings(TStrings* value);
    LCID GetLanguage() const { return FLanguage; }
    int Count() const { return GetCount(); }

protected:
    // Told true when an update begins and false when the outermost one ends.
    virtual void SetUpdateState(bool updating);

private:
    std::unique_ptr<TAnsiStringsForWideStrings> FAnsiStrings;
    LCID FLanguage;
    int FUpdateLockCount = 0;
};

}  // namespace Sguni

// The 8-bit view of a wide list: items converted with the active code page; objects read as null
// and writes of objects are dropped.
class TAnsiStringsForWideStrings : public TStrings {
public:
    explicit TAnsiStringsForWideStrings(Sguni::TWideStrings* wideStrings) : FWideStrings(wideStrings) {}

    AnsiString Get(int index) const override;
    int GetCount() const override;
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const AnsiString& s) override;

private:
    Sguni::TWideStrings* FWideStrings;
};

// ---- Null-terminated wide strings -----------------------------------------------------------------

int UniStrLen(const WideChar* text);
WideChar* UniStrEnd(WideChar* text);
// The first c in text; the terminator is searched too, so c = 0 finds it. Null when absent.
WideChar* UniStrScan(WideChar* text, WideChar c);
// Copies count characters; overlapping ranges are handled.
WideChar* UniStrMove(WideChar* dest, const WideChar* source, int count);
// A zero-filled buffer for count characters. The 32-bit word before it holds the block's size in
// bytes (4 + 2 * count). EOutOfMemory when that size does not fit the word.
WideChar* UniStrAlloc(int count);
// A copy of text with its terminator; null for null.
WideChar* UniStrNew(const WideChar* text);
// Frees a buffer of UniStrAlloc or UniStrNew; null is allowed.
void UniStrDispose(WideChar* text);

// s enclosed in the quote character, each quote inside doubled.
WideString UniQuotedStr(const WideString& s, WideChar quote);
// One quoted item at the cursor (doubled quotes become one); the cursor ends after the closing quote,
// or at the terminator when it is missing. Empty when the cursor is null or not at a quote.
WideString UniExtractQuotedStr(const WideChar*& cursor, WideChar quote);

// True when the high 16 bits of the pointer value are zero (a resource given by number).
bool UniIsIntResource(const void* name);
// WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH.
bool UniIsTextMessage(Cardinal msg);

// ---- Locale comparison --------------------------------------------------------------------------

// The ANSI code page of a locale; the active code page for one the table does not know.
int UniLocaleCodePage(LCID locale);
// The collation locale of an LCID ("hr", "de", ...); empty for the user's default locale, which is
// the framework's collation locale.
AnsiString UniCollationLocale(LCID locale);
// Negative, 0 or positive; case is ignored. The 8-bit road compares what the locale's code page can
// hold of each text (one byte per character, as that road does).
int UniCompareTextWin95(const WideString& s1, const WideString& s2, LCID locale);
int UniCompareTextWinNT(const WideString& s1, const WideString& s2, LCID locale);
// The comparison of the platform; the Unicode road on this one.
int UniCompareText(const WideString& s1, const WideString& s2, LCID locale);

// ---- Characters above 255 through the 8-bit key handling ----------------------------------------

// WM_CHAR with a character of 256 or more: the character is parked in the high 16 bits of WParam and
// the code becomes 255, which the 8-bit key handlers see.
void UniMakeCharMsgSafe(TMessage& message);
// Puts a parked character back when the code is still 255 (a handler that replaced it keeps its
// replacement, 0 suppresses the key); the high 16 bits are cleared in every case.
void UniRestoreCharMsg(TMessage& message);

// ---- Unicode controls ------------------------------------------------------------------------------
//
// The framework's edits and combo boxes keep their text in UTF-16 in the control, so every window is
// wide already and the text survives each new window. What these classes add is what a key handler
// sees: a typed character above 255 reaches KeyPress and OnKeyPress as 255, and the edit gets the
// character itself unless a handler replaced it.

// The packing of WM_CHAR around the framework's key press handling.
template <class TBase>
class TUniCharPacking : public TBase {
public:
    using TBase::TBase;

protected:
    void WMChar(TWMKey& message) override
    {
        TMessage& m = message.Message;
        UniMakeCharMsgSafe(m);
        const WPARAM parked = m.WParam & 0xFFFF0000u;
        if (this->DoKeyPress(message))
            return;
        m.WParam = (m.WParam & 0xFFFFu) | parked;
        UniRestoreCharMsg(m);
        this->DefaultHandler(m);
    }
};

class TCustomUNIEdit : public TUniCharPacking<TCustomEdit> {
public:
    explicit TCustomUNIEdit(TComponent* owner);
    WideString GetText() const { return GetWideText(); }
    // An equal text changes nothing; another one is stored and reported (CM_TEXTCHANGED).
    void SetText(const WideString& value);
    WideString GetSelText() const { return GetSelTextW(); }
    // Replaces the selection; the replacement cannot be undone.
    void SetSelText(const WideString& value);
};

class TSgUniEdit : public TCustomUNIEdit {
public:
    using TCustomUNIEdit::TCustomUNIEdit;
};

// A multi-line Unicode edit that leaves Tab and Enter to the form or the grid: its dialog code asks for
// neither.
class TSgUniCustomMemo : public TUniCharPacking<TCustomMemo> {
public:
    explicit TSgUniCustomMemo(TComponent* owner);
    WideString GetText() const { return GetWideText(); }
    void SetText(const WideString& value);

protected:
    void CreateParams(TCreateParams& params) override;
    void WMGetDlgCode(TMessage& message) override;
};

class TSgUniMemo : public TSgUniCustomMemo {
public:
    explicit TSgUniMemo(TComponent* owner);
};

extern template class TSgButtonEdit<TCustomUNIEdit>;

// The Unicode edit with the embedded button; it starts empty.
class TSgUniEditBtn : public TSgButtonEdit<TCustomUNIEdit> {
public:
    using TSgButtonEdit<TCustomUNIEdit>::TSgButtonEdit;
};

class TCustomUNIComboBox;

namespace Sguni {

// The items of a Unicode combo box, held by the combo box.
class TComboBoxStrings : public TWideStrings {
public:
    explicit TComboBoxStrings(TCustomUNIComboBox* comboBox) : FComboBox(comboBox) {}
    WideString Get(int index) const override;
    int GetCount() const override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    // EOutOfResources "Unable to insert a line" when the combo box refuses the item.
    int Add(const WideString& s) override;
    void Insert(int index, const WideString& s) override;
    void Clear() override;
    void Delete(int index) override;
    // Exact, case ignored, as the combo box searches.
    int IndexOf(const WideString& s) const override;

protected:
    void SetUpdateState(bool updating) override;

private:
    TCustomUNIComboBox* FComboBox;
};

}  // namespace Sguni

// The Unicode combo box: wide items through Sguni::TComboBoxStrings, wide text and selection.
class TCustomUNIComboBox : public TSgComboBase {
public:
    explicit TCustomUNIComboBox(TComponent* owner);
    ~TCustomUNIComboBox() override;
    Sguni::TWideStrings* GetItems() const { return FItems.get(); }
    void SetItems(Sguni::TWideStrings* value) { FItems->Assign(value); }
    WideString GetText() const { return GetWideText(); }
    void SetText(const WideString& value);
    // Empty in the list-only styles.
    WideString GetSelText() const;
    void SetSelText(const WideString& value);

protected:
    friend class Sguni::TComboBoxStrings;
    // A typed character of the edit part, before the key press handling; nothing here.
    virtual void DoEditCharMsg(TMessage& message);
    void WMChar(TWMKey& message) override;
    bool EditChar(WideChar ch) override;
    void CNCommand(TMessage& message) override;

private:
    std::unique_ptr<Sguni::TComboBoxStrings> FItems;
};

extern template class TSgFlatCombo<TCustomUNIComboBox, true>;

// The flat Unicode combo box of the grid.
class TSGUniCustomCombo : public TSgFlatCombo<TCustomUNIComboBox, true> {
public:
    using TSgFlatCombo<TCustomUNIComboBox, true>::TSgFlatCombo;
};

class TSGUniComboBox : public TSGUniCustomCombo {
public:
    using TSGUniCustomCombo::TSGUniCustomCombo;
};
