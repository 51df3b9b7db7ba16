// Mouse cursors: the framework's cursor numbers, the standard shapes, cursors the program draws as pixel
// maps, and the table that maps a cursor number to its handle (what the screen's cursor list shows).
#pragma once

#include "framework/graphics/Resources.h"

using TCursor = SmallInt;

constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = -22;

// Standard cursor ids for LoadCursor(0, id).
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_UPARROW = 32516;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;
constexpr int IDC_APPSTARTING = 32650;
constexpr int IDC_HELP = 32651;

struct TCursorImage {
    int Width = 0;
    int Height = 0;
    TPoint HotSpot;
    std::vector<DWORD> Argb;   // 0xAARRGGBB, row by row
};

// A cursor drawn as a pixel map (clNone = transparent) with its hot spot; a name registered again
// replaces the earlier drawing. Numeric resources are registered as "#<id>".
void RegisterCursorResource(const AnsiString& name, const TPixelMap& map, int hotX, int hotY);
// instance 0 with a standard id gives that standard cursor; otherwise the registered cursor "#id".
// 0 when there is none.
HCURSOR LoadCursor(HINSTANCE instance, int id);
HCURSOR LoadCursor(HINSTANCE instance, const AnsiString& name);
// The IDC_* id of a standard cursor handle, 0 for a drawn one or an unknown handle.
int GetStandardCursorId(HCURSOR cursor);
bool GetCursorImage(HCURSOR cursor, TCursorImage& image);

// The cursor list by number: the built-in numbers map to standard shapes; a program adds its own
// (e.g. 99 -> a drawn hand). An unknown number gives the arrow, as the screen's list does.
HCURSOR GetCursorHandle(TCursor cursor);
void SetCursorHandle(TCursor cursor, HCURSOR handle);
