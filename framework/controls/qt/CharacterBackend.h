// The toolkit's character properties for the text search of the edits, so a search matches what the
// edits' own word and case rules show. Only framework .cpp files include this header.
#pragma once

#include "framework/core/Types.h"

namespace CharacterBackend {

// A letter, a digit or a combining mark.
bool IsLetterNumberOrMark(char32_t c);
// The simple case folding of one UTF-16 unit (a unit that has none stays as it is).
WideChar CaseFolded(WideChar c);

}  // namespace CharacterBackend
