#pragma once
// Finding a text in the text of an edit or rich edit: the search of the find and replace actions and of
// TRichEdit::FindText.
#include "framework/core/Types.h"

struct TTextSearchOptions {
    bool Down = true;
    bool MatchCase = false;
    // The match may have no letter, digit, mark or '_' right before or after it in the whole text (a
    // surrogate pair counts as one character).
    bool WholeWord = false;
};

// Where the first match of what lies wholly inside text[from, to): the lowest position going down, the
// highest going up; -1 when there is none. Positions count UTF-16 units; without MatchCase both sides
// are compared case-folded unit by unit, so a match is as long as what.
int FindTextIn(const WideString& text, const WideString& what, int from, int to, TTextSearchOptions options);
