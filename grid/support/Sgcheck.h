// The cell text checker: a component the string grid consults to correct cell text and mark its
// errors. The base class changes nothing; descendants supply the checks. TCapitalCheck capitalises
// sentences.
#pragma once

#include "framework/core/Classes.h"

class TVedIvuzedOvuvCheck : public TComponent {
public:
    explicit TVedIvuzedOvuvCheck(TComponent* owner);

    // The text with its errors marked (the renderer draws the tag E as a red zig-zag underline).
    virtual AnsiString MarkError(int acol, int arow, const AnsiString& value);
    virtual AnsiString Correct(int acol, int arow, const AnsiString& value);
    // Hooks around the check of a range of cells.
    virtual void StartCheck();
    virtual void StopCheck();

    // The markup highlighting of the grid's text utilities, offered to descendants.
    AnsiString HiLight(const AnsiString& markup, const AnsiString& text, const AnsiString& tag, bool caseSensitive);
    // The first occurrence of find (a whole character of the code page) replaced; the text unchanged
    // when find does not occur.
    AnsiString ReplaceOnce(const AnsiString& text, const AnsiString& find, const AnsiString& replacement);

    bool GetGotoCell() const { return FGotoCell; }
    void SetGotoCell(bool value) { FGotoCell = value; }
    bool GetAutoCorrect() const { return FAutoCorrect; }
    void SetAutoCorrect(bool value) { FAutoCorrect = value; }
    bool GetAutoMarkError() const { return FAutoMarkError; }
    void SetAutoMarkError(bool value) { FAutoMarkError = value; }
    bool GetUseCorrect() const { return FUseCorrect; }
    void SetUseCorrect(bool value) { FUseCorrect = value; }
    bool GetUseMarkError() const { return FUseMarkError; }
    void SetUseMarkError(bool value) { FUseMarkError = value; }

private:
    bool FGotoCell = false;
    bool FAutoCorrect = false;
    bool FAutoMarkError = false;
    bool FUseCorrect = false;
    bool FUseMarkError = false;
};

class TCapitalCheck : public TVedIvuzedOvuvCheck {
public:
    using TVedIvuzedOvuvCheck::TVedIvuzedOvuvCheck;

    // The first character and every one that follows ".", "!" or "?" and exactly one blank become
    // capitals (ASCII letters only).
    AnsiString Correct(int acol, int arow, const AnsiString& value) override;
};

// The 1-based position of find in text at a character boundary of the active code page (a match that
// starts inside a double-byte character does not count); 0 when absent.
int AnsiPos(const AnsiString& find, const AnsiString& text);
