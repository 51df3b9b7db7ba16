// Character properties from QChar's Unicode tables.
#include "framework/controls/qt/CharacterBackend.h"

#include <QChar>

namespace CharacterBackend {

bool IsLetterNumberOrMark(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }

WideChar CaseFolded(WideChar c) { return static_cast<WideChar>(QChar(c).toCaseFolded().unicode()); }

}  // namespace CharacterBackend
