// The Qt side of the application object and the screen: the widget application itself, waiting for
// events, the toolkit's message box, the screen's size, the application-wide cursor and the installed
// font families. Only framework .cpp files include this header.
#pragma once

#include "framework/controls/Controls.h"

#include <vector>

// True while a toolkit application exists (made here or by a test main).
bool ToolkitApplicationExists();
// Makes the widget application when none exists, with the project's fonts at 96 dots per inch; true
// when it made one (EndToolkitApplication then ends it).
bool StartToolkitApplication();
void EndToolkitApplication();
// The running program's file, UTF-8; empty without a toolkit application.
AnsiString ToolkitExeName();
// Handles the toolkit's pending events, waiting for one when there is none.
void WaitForToolkitEvents();

// True when a person can see a message box: a widget application on a visible screen.
bool ToolkitMessageBoxVisible();
// A modal message box with the MB_ICON* icon of flags and one button per IDxxx id (the default one
// marked); the id of the button pressed, or 0 when the box was closed without a button.
int ShowToolkitMessageBox(const WideString& title, const WideString& text, UINT flags, const std::vector<int>& ids,
                          std::size_t defaultIndex);

// The primary screen's bounds and the part of them that windows may take; false without a screen.
bool ToolkitScreenBounds(TRect& bounds);
bool ToolkitScreenWorkArea(TRect& area);
// The cursor shown over every window of the program: crDefault gives each window its own again;
// previous is the application-wide cursor shown until now.
void SetToolkitApplicationCursor(TCursor previous, TCursor value);
// The font families the toolkit knows (empty without a toolkit application).
std::vector<AnsiString> ToolkitFontFamilies();
