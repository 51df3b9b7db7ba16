// Masked edits. An edit mask "pattern;save literals;blank" decides, position by position, what may be
// typed (0 digit, 9 optional digit, # digit or sign, L/l letter, A/a letter or digit, C/c any character;
// upper case required, lower case optional), which characters are fixed literals (\ quotes the next
// one; : and / are the time and date separators), and case conversion (> upper, < lower, <> none).
// The edit shows the literals and the blank character; Text holds what was typed, with the literals
// only when the mask saves them.
#pragma once

#include "framework/controls/StdCtrls.h"

#include <vector>

VD_DECLARE_EXCEPTION(EDBEditError, Exception);

// The text an edit with this mask shows for value (blanks as spaces).
AnsiString FormatMaskText(const AnsiString& editMask, const AnsiString& value);
WideString FormatMaskTextW(const WideString& editMask, const WideString& value);

class TCustomMaskEdit : public TCustomEdit {
public:
    explicit TCustomMaskEdit(TComponent* owner);
    AnsiString GetEditMask() const { return FEditMask; }
    void SetEditMask(const AnsiString& value);
    bool IsMasked() const { return !FPositions.empty(); }
    // The value as Text gives it, in UTF-16.
    WideString GetWideValue() const { return IsMasked() ? EditTextToValue(GetWideText()) : GetWideText(); }
    // The text as the edit shows it: literals and blanks included.
    AnsiString GetEditText() const;
    void SetEditText(const AnsiString& value);
    // EDBEditError when a required position is empty; the caret goes to it.
    virtual void ValidateEdit();
    // Back to the text the edit had when it got the focus.
    void Reset();
    WideChar GetBlankChar() const { return FBlank; }
    bool GetSaveLiterals() const { return FSaveLiterals; }

    // One position of the mask.
    struct TMaskPosition {
        bool Literal = false;
        WideChar Char = 0;     // the literal, or the mask character
        int Case = 0;          // 0 as typed, 1 upper, 2 lower
    };
    const std::vector<TMaskPosition>& Positions() const { return FPositions; }

protected:
    bool EditKeyDown(Word key, TShiftState shift) override;
    bool EditChar(WideChar ch) override;
    void DefaultHandler(TMessage& message) override;
    void CMEnter(TMessage& message) override;
    void CMExit(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;

private:
    bool Accepts(const TMaskPosition& position, WideChar& ch) const;
    int NextEditable(int from) const;
    int PreviousEditable(int before) const;
    WideString ValueToEditText(const WideString& value) const;
    WideString EditTextToValue(const WideString& editText) const;
    void ClearRange(int start, int end);

    AnsiString FEditMask;
    std::vector<TMaskPosition> FPositions;
    bool FSaveLiterals = true;
    WideChar FBlank = u'_';
    WideString FOriginal;
};

class TMaskEdit : public TCustomMaskEdit {
public:
    using TCustomMaskEdit::TCustomMaskEdit;
};
