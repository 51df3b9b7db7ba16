// Character boundaries of UTF-16 text for editing: where a caret may stand and where a cut may fall.
#pragma once

#include "framework/core/Types.h"

// Where one character ends and the next begins as a reader sees them (grapheme clusters: a letter with
// its combining marks, a surrogate pair, CR LF, an emoji sequence), in UTF-16 units of text. Positions
// outside the text are taken to its nearest end. Next: the first boundary after position (the length at
// the end); Previous: the last boundary before it (0 at the start); AtOrBefore: position itself when it
// is a boundary, else the boundary before it. Each is a boundary whatever position was, so an edit that
// steps or cuts by them never leaves part of a character behind.
int NextCharBoundary(const WideString& text, int position);
int PreviousCharBoundary(const WideString& text, int position);
int CharBoundaryAtOrBefore(const WideString& text, int position);
// A position that splits no surrogate pair: position itself, or one less inside a pair.
int CodePointBoundaryAtOrBefore(const WideString& text, int position);
