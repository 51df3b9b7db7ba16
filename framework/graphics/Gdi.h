// The device-context drawing interface the control code calls by its classic names: handles that are ids
// from the graphics handle table, region objects, bit-block transfers with raster-operation codes, text
// drawing with the DT_* layout flags, and the per-context state (clip, viewport origin, text colours).
#pragma once

#include "framework/core/Types.h"
#include "framework/system/Win32Base.h"

using COLORREF = DWORD;
// Every graphics handle is an id from the graphics handle table; 0 is "no object".
using HGDIOBJ = std::uintptr_t;
using HDC = std::uintptr_t;
using HRGN = std::uintptr_t;
using HFONT = std::uintptr_t;
using HBITMAP = std::uintptr_t;
using HBRUSH = std::uintptr_t;
using HPEN = std::uintptr_t;
using HPALETTE = std::uintptr_t;
using HCURSOR = std::uintptr_t;
using HICON = std::uintptr_t;
using HINSTANCE = std::uintptr_t;

// Ternary raster operations (the high word's low byte is the truth table over pattern, source, destination).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Binary raster operations of pens (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment (SetTextAlign).
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 2;
constexpr UINT ETO_CLIPPED = 4;
constexpr UINT ETO_RTLREADING = 128;

// DrawText format flags.
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_EXPANDTABS = 0x40;
constexpr UINT DT_TABSTOP = 0x80;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_EXTERNALLEADING = 0x200;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_INTERNAL = 0x1000;
constexpr UINT DT_EDITCONTROL = 0x2000;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_MODIFYSTRING = 0x10000;
constexpr UINT DT_RTLREADING = 0x20000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x80000;
constexpr UINT DT_HIDEPREFIX = 0x100000;
constexpr UINT DT_PREFIXONLY = 0x200000;

// Region combination and results.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int RGN_ERROR = 0;
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Stock colours of the classic system palette (GetSysColor indices).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;

// Font weights and the LOGFONT record a font handle is made from.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr Byte DEFAULT_CHARSET = 1;
constexpr Byte ANSI_CHARSET = 0;
constexpr Byte SYMBOL_CHARSET = 2;
constexpr Byte EASTEUROPE_CHARSET = 238;
constexpr Byte RUSSIAN_CHARSET = 204;
constexpr Byte DEFAULT_PITCH = 0;
constexpr Byte FIXED_PITCH = 1;
constexpr Byte VARIABLE_PITCH = 2;
constexpr Byte DEFAULT_QUALITY = 0;
constexpr Byte NONANTIALIASED_QUALITY = 3;
constexpr Byte ANTIALIASED_QUALITY = 4;

struct LOGFONT {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;   // tenths of a degree, counter-clockwise
    int lfOrientation = 0;
    int lfWeight = FW_NORMAL;
    Byte lfItalic = 0;
    Byte lfUnderline = 0;
    Byte lfStrikeOut = 0;
    Byte lfCharSet = DEFAULT_CHARSET;
    Byte lfOutPrecision = 0;
    Byte lfClipPrecision = 0;
    Byte lfQuality = DEFAULT_QUALITY;
    Byte lfPitchAndFamily = DEFAULT_PITCH;
    AnsiString lfFaceName;
};

struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
};

struct DRAWTEXTPARAMS {
    UINT cbSize = sizeof(DRAWTEXTPARAMS);
    int iTabLength = 0;   // in average character widths; 0 means 8
    int iLeftMargin = 0;
    int iRightMargin = 0;
    UINT uiLengthDrawn = 0;
};

// Colour helpers on COLORREF values (0x00BBGGRR).
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr Byte GetRValue(DWORD rgb) { return static_cast<Byte>(rgb & 0xFF); }
constexpr Byte GetGValue(DWORD rgb) { return static_cast<Byte>((rgb >> 8) & 0xFF); }
constexpr Byte GetBValue(DWORD rgb) { return static_cast<Byte>((rgb >> 16) & 0xFF); }
COLORREF GetSysColor(int index);

// Regions: exact pixel sets kept as sorted spans per scan line. A pixel (x, y) of a polygon region is
// inside when the point (x, y) is, with left and top edges inside and right and bottom edges outside.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const TRect& rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const TRect& rect);
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const TPoint* points, const int* counts, int polygonCount, int fillMode);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const TRect& rect);
BOOL EqualRgn(HRGN region1, HRGN region2);
int GetRgnBox(HRGN region, TRect* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
BOOL DeleteObject(HGDIOBJ object);

// Font handles (the canvas font's Handle is one of these).
HFONT CreateFontIndirect(const LOGFONT& logFont);
BOOL GetFontLogFont(HFONT font, LOGFONT& logFont);
// The description of a font handle; returns the size written, 0 for anything that is not a font.
int GetObject(HGDIOBJ object, LOGFONT* logFont);

// Device-context state.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedDC);
BOOL SetViewportOrgEx(HDC dc, int x, int y, TPoint* oldOrigin);
BOOL GetViewportOrgEx(HDC dc, TPoint* origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* oldOrigin);
BOOL SetWindowOrgEx(HDC dc, int x, int y, TPoint* oldOrigin);
BOOL GetWindowOrgEx(HDC dc, TPoint* origin);
// Mapping modes: MM_TEXT (one unit a pixel, y down) and the metric, English and twips modes (y up), plus
// the isotropic modes whose extents the program sets.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowExtEx(HDC dc, int x, int y, TSize* oldExtent);
BOOL GetWindowExtEx(HDC dc, TSize* extent);
BOOL SetViewportExtEx(HDC dc, int x, int y, TSize* oldExtent);
BOOL GetViewportExtEx(HDC dc, TSize* extent);
BOOL LPtoDP(HDC dc, TPoint* points, int count);
BOOL DPtoLP(HDC dc, TPoint* points, int count);
// Shifts what is drawn by (dx, dy): the window origin moves the other way.
void MoveWindowOrg(HDC dc, int dx, int dy);
BOOL SetBrushOrgEx(HDC dc, int x, int y, TPoint* oldOrigin);
// Clipping. A context's device coordinates count from its client area's corner (a window's frame
// painting: from the window's corner), so a region built in client coordinates clips where it was built.
// The program's clip only narrows what the window system lets the context draw; SelectClipRgn with no
// region lifts the program's clip alone, and GetClipRgn gives that clip (0 when there is none).
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, TRect* rect);
int GetClipRgn(HDC dc, HRGN region);
// Whether a logical point, or any part of a logical rectangle, may be drawn on now.
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const TRect& rect);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
HFONT SelectFont(HDC dc, HFONT font);
// Fonts: selects the font and returns the one it replaces (the canvas font's handle when none was
// selected). Regions: selects a copy as the clip and returns the region kind. 0 for anything else.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
int GetDeviceCaps(HDC dc, int index);
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Drawing on a device context.
BOOL MoveToEx(HDC dc, int x, int y, TPoint* oldPosition);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const TPoint* points, int count);
BOOL Polyline(HDC dc, const TPoint* points, int count);
int FillRect(HDC dc, const TRect& rect, COLORREF color);
BOOL FillRgn(HDC dc, HRGN region, COLORREF color);
BOOL FrameRgn(HDC dc, HRGN region, COLORREF color, int width, int height);
BOOL PaintRgn(HDC dc, HRGN region);
BOOL InvertRect(HDC dc, const TRect& rect);
BOOL DrawFocusRect(HDC dc, const TRect& rect);
COLORREF GetPixel(HDC dc, int x, int y);
// The colour the context can show for color: itself on true-colour targets, the nearest palette entry on
// an indexed bitmap.
COLORREF GetNearestColor(HDC dc, COLORREF color);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);

// Text on a device context, in the context's selected font.
BOOL TextOutA(HDC dc, int x, int y, const AnsiString& text);
BOOL TextOutW(HDC dc, int x, int y, const WideString& text);
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const TRect* rect, const AnsiString& text);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const TRect* rect, const WideString& text);
BOOL GetTextExtentPoint32A(HDC dc, const AnsiString& text, TSize* size);
BOOL GetTextExtentPoint32W(HDC dc, const WideString& text, TSize* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// Returns the height of the text drawn (or measured with DT_CALCRECT), 0 on failure. A count of -1 takes
// the whole text.
int DrawTextA(HDC dc, const AnsiString& text, int count, TRect* rect, UINT format);
int DrawTextW(HDC dc, const WideString& text, int count, TRect* rect, UINT format);
int DrawText(HDC dc, const AnsiString& text, int count, TRect* rect, UINT format);
int DrawTextExW(HDC dc, const WideString& text, int count, TRect* rect, UINT format, const DRAWTEXTPARAMS* params);
int DrawTextExA(HDC dc, const AnsiString& text, int count, TRect* rect, UINT format, const DRAWTEXTPARAMS* params);
int DrawTextEx(HDC dc, const AnsiString& text, int count, TRect* rect, UINT format, const DRAWTEXTPARAMS* params);

// Three-dimensional edges and frame controls in the classic system colours.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = 0x0003;
constexpr UINT BDR_INNER = 0x000C;
constexpr UINT BDR_RAISED = 0x0005;
constexpr UINT BDR_SUNKEN = 0x000A;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_DIAGONAL = 0x0010;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;
// Draws up to two one-pixel borders (outer, inner) on the chosen sides; the left and top lines first,
// so the top-right and bottom-left corner pixels take the right/bottom colour. BF_ADJUST shrinks rect.
BOOL DrawEdge(HDC dc, TRect* rect, UINT edge, UINT flags);

constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIOIMAGE = 0x0001;
constexpr UINT DFCS_BUTTONRADIOMASK = 0x0002;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTON3STATE = 0x0008;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_SCROLLSIZEGRIP = 0x0008;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_TRANSPARENT = 0x0800;
constexpr UINT DFCS_HOT = 0x1000;
constexpr UINT DFCS_ADJUSTRECT = 0x2000;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;
// Push, check and radio buttons and the scroll arrows (up, down, left, right, combo box).
BOOL DrawFrameControl(HDC dc, TRect* rect, UINT type, UINT state);

// Rectangle helpers.
BOOL SetRect(TRect* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(TRect* rect);
BOOL IsRectEmpty(const TRect& rect);
BOOL InflateRect(TRect* rect, int dx, int dy);
BOOL OffsetRect(TRect* rect, int dx, int dy);
BOOL IntersectRect(TRect* result, const TRect& rect1, const TRect& rect2);
BOOL UnionRect(TRect* result, const TRect& rect1, const TRect& rect2);
BOOL PtInRect(const TRect& rect, const TPoint& point);
BOOL EqualRect(const TRect& rect1, const TRect& rect2);
