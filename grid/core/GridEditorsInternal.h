// Between the string grid's editor units (GridEditors.cpp, GridEditorsControls.cpp, GridEditorsCombo.cpp,
// GridEditorsText.cpp): the editor's grid, typed-text lookup and the key protocol the edit controls share.
#pragma once

#include "grid/core/GridEditors.h"
#include "grid/core/Rudiviz.h"

#include <cstddef>
#include <functional>

namespace GridEditorsInternal {

// The grid of an editor: its owner.
inline TVedIvuzedOvuv* GridOf(TComponent* owner) { return dynamic_cast<TVedIvuzedOvuv*>(owner); }

inline AnsiString Upper(const AnsiString& s, bool caseSensitive) { return caseSensitive ? s : UpperCase(s); }

// The first item that starts with prefix; -1 when none.
int FindLookup(TStrings* items, const AnsiString& prefix, bool caseSensitive);
// The typed part followed by the rest of the item (at most 255 characters of it).
AnsiString Completed(const AnsiString& text, size_t typed, const AnsiString& item);

// Enter is always wanted, Tab while the grid tabs between cells.
void WantEnterAndTab(TMessage& message, TVedIvuzedOvuv* grid);

// The caret after the last character, nothing selected (an edit control given the cell's text back).
void CaretToEnd(TWinControl* control);

// An editor opened by a click with MouseActions.CaretPositioning puts its caret on the character under the
// pointer, nothing selected, once the pointer lies inside it; the grid's request (its FPlaceCaretAtClick)
// is then done.
void PlaceCaretAtPointer(bool& placeCaretAtClick, TTextEditControl* control);

// Whether an edit control that loses the focus closes its edit now: not when a click in its grid takes the
// focus. The click then moves the current cell, and that move closes and validates the edit as it does for
// the text editor, so a refused value keeps the cell where it is and the editor open on it.
bool ExitClosesEdit(TVedIvuzedOvuv* grid);

// The leaving-key frame of the validating 8-bit controls. Returns true when the key was used (the
// control stays open on a refusal or closed through the grid).
bool LeaveWithValidation(TVedIvuzedOvuv* grid, TWinControl* control, Word& key, TShiftState shift,
                         const std::function<AnsiString()>& getText,
                         const std::function<void(const AnsiString&)>& setText,
                         const std::function<void()>& restore, bool validates);

}  // namespace GridEditorsInternal
