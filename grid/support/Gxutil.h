// Grid utility routines: how the string grid converts cell text for its files, CSV, spreadsheets and
// the clipboard, finds positions and tokens, tells text kinds and numbers, reads short dates, encodes
// Unicode cells, and matches the filter expressions of its filtering and finding.
// All text is 8-bit text in the active code page; positions are 1-based and 0 means not found. The
// routines that depend on the locale take the format settings (the process-wide ones by default).
// Texts are length-aware: an encoded Unicode cell holds 0x00 bytes, which are ordinary characters here.
#pragma once

#include "framework/core/MathUtils.h"  // Max, Min
#include "framework/core/SysUtils.h"
#include "framework/core/Types.h"
#include "framework/graphics/Graphics.h"

#include <bitset>
#include <string_view>

class TStrings;
class TControl;

enum TTextType { ttText, ttHTML, ttRTF, ttFormula, ttURL, ttUnicode };
enum TAutoType { atNumeric, atFloat, atString, atDate, atTime };

// A set of 8-bit characters.
using TCharSet = std::bitset<256>;
TCharSet CharSet(std::string_view characters);

// The grid's own text file keeps line breaks in private codes: CR as character 9, LF as character 8.
constexpr char FileCR = '\x09';
constexpr char FileLF = '\x08';
// The code that stands for CR LF inside a CSV field.
constexpr char CSVLineBreak = '\x0B';
// The mark that opens an encoded Unicode cell; each UTF-16 code unit follows as high byte, low byte.
inline constexpr char EncodedWideMark[] = "|\\";

// ---- Line feeds, quotes and counting --------------------------------------------------------------

AnsiString CSVQuotes(const AnsiString& text);
// Every pair of the character becomes one and a single one is dropped.
AnsiString DoubleToSingleChar(char ch, const AnsiString& text);
// The last position of the first run of the character with odd length, or the last position when
// the text ends with the character; 0 when neither. Also stored in pos.
int SinglePos(char ch, const AnsiString& text, int& pos);
int NumSingleChar(char ch, const AnsiString& text);
int NumChar(char ch, const AnsiString& text);
int NumCharInStr(char ch, const AnsiString& text);
void LineFeedsToCSV(AnsiString& text);
void LineFeedsToCSVNQ(AnsiString& text);
void CSVToLineFeeds(AnsiString& text);
void LineFeedsToJava(AnsiString& text);
void JavaToLineFeeds(AnsiString& text);
AnsiString LineFeedsToXLS(const AnsiString& text);
AnsiString CRToLF(const AnsiString& text);
AnsiString CLFToLF(const AnsiString& text);
AnsiString LFToCLF(const AnsiString& text);
// A cell text for the grid's line-based file: CR and LF in private codes, so a cell never splits a record.
AnsiString LfToFile(const AnsiString& text);
AnsiString FileToLf(const AnsiString& text, bool multiLine);
AnsiString GetNextLine(AnsiString& text, bool multiLine);
int LinesInText(const AnsiString& text, bool multiLine);
AnsiString HTMLLineBreaks(const AnsiString& text);
AnsiString StringListToText(TStrings* list);

// ---- Positions and tokens -----------------------------------------------------------------------

int CharPos(char ch, const AnsiString& text);
// As CharPos; pos is left alone when the character is absent.
int VarCharPos(char ch, const AnsiString& text, int& pos);
// The first position whose character, upper-cased (ASCII), equals ch.
int VarCharPosNC(char ch, const AnsiString& text, int& pos);
int VarPos(const AnsiString& find, const AnsiString& text, int& pos);
// find is given upper-cased; the text is upper-cased (ASCII) for the search.
int FIPos(const AnsiString& find, const AnsiString& text);
// The first character of the text in the set and outside double quotes; pos is its 0-based offset.
// Character 0 and pos -1 when there is none. The search may start at offset from, which must lie
// outside double quotes.
char FirstChar(const TCharSet& set, const AnsiString& text, int& pos, size_t from = 0);
AnsiString GetToken(AnsiString& text, const AnsiString& separator);
int StrPosWide(const WideString& find, const WideString& text);
bool IsURL(const AnsiString& text);
void StripURLProtocol(AnsiString& text);

// ---- Cells and numbers --------------------------------------------------------------------------

// "R<row>C<column>" (any case) into x = column, y = row; the point is untouched when it is not one.
bool NameToCell(const AnsiString& name, TPoint& point);
bool IsInGridRect(const TRect& gridRect, int col, int row);
// Min and max are applied only when positive; equal bounds leave the value alone.
int CheckLimits(int value, int min, int max);
AnsiString RectString(const TRect& rect);
// The next date of a pasted series. Steps are signed: a descending series passes negative steps.
// Only the day step set: whole days; only the year step: the same day that many years on; only the
// month step: that many months on; the day is clamped to the last day of the month reached (29 Feb
// + 1 year is 28 Feb). Anything else: date + difference.
TDateTime GetNextDate(TDateTime date, int yearStep, int monthStep, int dayStep, TDateTime difference);

// ---- Kinds and conversions ----------------------------------------------------------------------

// The kind of a cell text by its first characters. ttURL is never returned.
TTextType TextType(const AnsiString& text, bool htmlEnabled);
TAutoType IsType(const AnsiString& text, const TFormatSettings& settings = GetFormatSettings());
bool IsDateStr(const AnsiString& text, const TFormatSettings& settings = GetFormatSettings());
// A number text prepared for StrToFloat with "." as decimal point: "(1.234,5)" -> "-1234.5".
AnsiString RemoveSeps(const AnsiString& text, const TFormatSettings& settings = GetFormatSettings());
AnsiString FixDecimalSeparator(const AnsiString& text, const TFormatSettings& settings = GetFormatSettings());
// Name case: "mcdonald o'neil" -> "McDonald O'Neil".
AnsiString ShiftCase(const AnsiString& text);
// d.m.y (EU) or m/d/y (US) with "/", "." or "-" as separator. Years 0-99 take a century (above 25:
// 19xx, else 20xx); longer years stand as written. 0 when the text does not parse; an impossible
// date raises EConvertError.
TDateTime StrToShortDateEU(const AnsiString& text);
TDateTime StrToShortdateUS(const AnsiString& text);
WideString DecodeWideStr(const AnsiString& text);
AnsiString EncodeWideStr(const WideString& text);
// ANSI <-> OEM through fixed tables: the active code page and the matching DOS page (850 for the
// Western pages, 852 Central European, 866 Cyrillic, 737 Greek, 857 Turkish, 437 otherwise).
void StringToOem(AnsiString& text);
void OemToString(AnsiString& text);
int OemCodePage();
void StringToPassword(AnsiString& text, char passwordChar);
// Six upper-case hexadecimal digits, red first; a system colour is not resolved.
AnsiString HTMLColor(Cardinal color);
// The clipboard HTML format around a fragment. The fragment is taken in the active code page and
// written as UTF-8, which the header declares; every offset counts UTF-8 bytes.
void MakeFragment(AnsiString& text);
// Layered windows (the framework's SetLayeredWindowAttributes and UpdateLayeredWindow): their results.
// blend points to a BLENDFUNCTION.
bool DynaLink_UpdateLayeredWindow(HWND window, HANDLE destinationDC, const TPoint* position, const TSize* size,
                                  HANDLE sourceDC, const TPoint* sourcePoint, Cardinal colorKey,
                                  const void* blend, DWORD flags);
bool DynaLink_SetLayeredWindowAttributes(HWND window, Cardinal colorKey, Byte alpha, DWORD flags);

// ---- Filter expressions -------------------------------------------------------------------------
// An expression is a list of conditions joined by "&" (and) or "|", "^", ";" (or), evaluated from
// left to right without precedence. A condition is a wildcard pattern (* ? and backslash escapes;
// "!" negates), or a comparison with >, >=, <, <= that is by date when both sides are locale dates,
// numeric when both are numbers, and by text otherwise. Blanks outside double quotes are dropped.
// A malformed expression never fails: it simply does not match.

bool MatchStrEx(const AnsiString& expression, const AnsiString& text, bool caseSensitive,
                const TFormatSettings& settings = GetFormatSettings());
// One condition; without caseSensitive both sides are upper-cased by the code page's rules.
bool MatchStr(const AnsiString& condition, const AnsiString& text, bool caseSensitive,
              const TFormatSettings& settings = GetFormatSettings());
// One condition on the texts as they are.
bool Matches(std::string_view condition, std::string_view text, const TFormatSettings& settings = GetFormatSettings());

// ---- Drawing ------------------------------------------------------------------------------------
// Cell decorations drawn on any canvas with its pen, brush and font; pen and brush keep the colours a
// routine gave them unless it says otherwise. Rounding is the framework's Round (halves to even).

namespace Gxutil {
// steps bands (0 counts as 1) from fromColor to toColor, side by side from left to right (horizontal)
// or from top to bottom, each one pixel longer than its share so the bands overlap. toColor clNone
// fills the rectangle with fromColor.
void DrawGradient(TCanvas* canvas, TColor fromColor, TColor toColor, int steps, const TRect& rect, bool horizontal);
}  // namespace Gxutil

// The colour offset pixels into a gradient from fromColor to toColor that spans to - from pixels: each
// component moves by its difference times offset / (to - from), the offset counted from 0 whatever from
// is, and stays within 0 .. 255 past either end. fromColor when toColor is clNone or from equals to.
TColor GradientAt(TColor fromColor, TColor toColor, int from, int to, int offset);
// Red, green and blue each halved (system colours resolved first).
TColor DarkenColor(TColor color);
// A horizontal progress bar in rect shrunk by the margins: the part for value between min and max in
// color, the rest in bkColor, the text (value with "%", or format applied to value) centred over both in
// textColor and bkTextColor; framed in borderColor unless it is clNone, then in the brush colour the
// canvas had. textShift places the text for a canvas whose y axis points up. min equal to max shows no
// filled part.
void DrawProgressLin(TCanvas* canvas, TRect rect, TColor color, TColor textColor, TColor bkColor, TColor bkTextColor,
                     int value, int marginX, int marginY, int min, int max, const AnsiString& format,
                     TColor borderColor, bool textShift);
// A pie in rect: a grey ellipse with lines from the centre to the top and to value / 100 of a turn
// clockwise, the sector between them filled with color (nothing at 0 or below, the whole ellipse at 100
// or above). The sector is filled from its outline, not from a seed point, so fillPointUp (the seed's
// side on a canvas whose y axis points up) changes nothing.
void DrawProgressPie(TCanvas* canvas, const TRect& rect, TColor color, int value, bool fillPointUp);
// A bar from the centre of rect (shrunk by 2) to the left in negColor for a negative value, to the right
// in posColor for a positive one, value / range of half the width, value limited to +-range; the value
// centred over it when showValue. A range of 0 or below draws no bar.
void DrawRangeIndicator(TCanvas* canvas, TRect rect, int value, int range, bool showValue, TColor negColor,
                        TColor posColor);
// A red zig-zag under count characters of text from character first (0-based), the text as drawn at
// rect's top-left with the canvas font, offset pixels below rect's top. A range reaching past the text
// ends 4 pixels right of the last character. control is the window the text belongs to.
void DrawErrorLines(TControl* control, TCanvas* canvas, const AnsiString& text, const TRect& rect, int offset,
                    int first, int count);
// A combo drop-down button in the right 16 pixels of rect (1 pixel in from top and bottom, 2 from the
// right): the visual style's "combobox" part when themed and styles are bound, else the flat classic one.
void DrawComboButton(TCanvas* canvas, HWND handle, const TRect& rect, bool themed);
// The bitmap in its own size at rect's top-left, its top-left pixel's colour shown as color.
void DrawBitmapTransp(TCanvas* canvas, TBitmap* bitmap, TColor color, const TRect& rect);
// The program's bitmap resource of that name drawn as by DrawBitmapTransp; EResNotFound when there is none.
void DrawBitmapResourceTransp(TCanvas* canvas, TColor color, const TRect& rect, const AnsiString& resourceName);
