// One look for the whole program: the toolkit's own widgets (edits, lists, combo and scroll bars, menus,
// dialogs) take the classic face the canvas-drawn controls have. Only framework .cpp files include this
// header.
#pragma once

#include "framework/controls/Controls.h"

#include <QPalette>

class QWidget;

// The palette of the system-colour table (clBtnFace face, navy selections, grey disabled text ...).
QPalette ClassicPalette();
// Gives the running widget application the classic style, palette and the default control font (aliased,
// fully hinted, in pixels). Once per application object; later calls do nothing.
void EnsureClassicLook();
// The control's font on its toolkit widget, so native text is drawn as the canvas draws it: face, size,
// style and colour.
void ShowControlFont(TWinControl* control);
void ShowFontOnWidget(QWidget* widget, TFont* font);
