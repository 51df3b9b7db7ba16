// Colours, pens, brushes, fonts, the drawing canvas and the graphic classes (bitmap, icon, picture).
// The canvas draws into a 32-bit raster (or a bitmap's own pixel format) with the classic pixel rules:
// lines leave out their last point, rectangles and ellipses leave out the right and bottom edge.
#pragma once

#include "framework/core/Classes.h"
#include "framework/graphics/Gdi.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// 0x00BBGGRR, or 0x80000000 | index for a system colour, or one of the special values clNone/clDefault.
using TColor = Integer;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
constexpr TColor clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
constexpr TColor clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;
constexpr TColor clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
constexpr TColor clMenuBar = clSystemColor | COLOR_MENUBAR;

// A system colour resolves through the fixed classic table; clNone and clDefault resolve to black; other
// values keep their low 24 bits.
Integer ColorToRGB(TColor color);
// The colour's identifier ("clBtnFace") where one exists, else "$" and eight hexadecimal digits.
AnsiString ColorToString(TColor color);
// Accepts identifiers (case-insensitive) and numbers ("$00FF00", "255"); raises EConvertError otherwise.
TColor StringToColor(const AnsiString& text);
bool IdentToColor(const AnsiString& ident, Integer& color);
bool ColorToIdent(Integer color, AnsiString& ident);

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = Byte;
using TFontName = AnsiString;

using TFontStyles = TSet<TFontStyle>;

class TBitmap;
class TCanvas;
class TGraphic;

// Pen, brush and font share the change notification the canvas and the controls listen to.
class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

class TPen : public TGraphicsObject {
public:
    TPen() = default;
    void Assign(TPersistent* source) override;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    int GetWidth() const { return FWidth; }
    void SetWidth(int value);
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle value);
    TPenMode GetMode() const { return FMode; }
    void SetMode(TPenMode value);

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

class TBrush : public TGraphicsObject {
public:
    TBrush() = default;
    ~TBrush() override;
    void Assign(TPersistent* source) override;

    TColor GetColor() const { return FColor; }
    // Setting a colour makes a clear brush solid again, as the classic brush does.
    void SetColor(TColor value);
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle value);
    // The pattern bitmap (its top-left 8 x 8 pixels tile the area); the brush keeps its own copy.
    TBitmap* GetBitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* value);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    std::unique_ptr<TBitmap> FBitmap;
};

class TFont : public TGraphicsObject {
public:
    TFont() = default;
    ~TFont() override;
    void Assign(TPersistent* source) override;

    TFontName GetName() const { return FName; }
    void SetName(const TFontName& value);
    // Size in points; Height in pixels, negative for the character height (Height = -Size * 96 / 72 at the
    // screen's 96 pixels per inch).
    int GetSize() const;
    void SetSize(int value);
    int GetHeight() const { return FHeight; }
    void SetHeight(int value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TFontCharset GetCharset() const { return FCharset; }
    void SetCharset(TFontCharset value);
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    // Escapement in tenths of a degree, counter-clockwise.
    int GetOrientation() const { return FOrientation; }
    void SetOrientation(int value);
    // The resolution Size is converted with: 96 on screen and bitmaps; a printer canvas sets its own.
    int GetPixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value);
    // A font handle describing this font; setting one takes its description over (name, height, style,
    // charset, escapement), the way a rotated copy of the font replaces the old one.
    HFONT GetHandle() const;
    void SetHandle(HFONT value);
    LOGFONT GetLogFont() const;

private:
    TFontName FName = "Tahoma";
    int FHeight = -11;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
    int FOrientation = 0;
    int FPixelsPerInch = 96;
    mutable HFONT FHandle = 0;
    void ReleaseHandle();
};

using TCopyMode = Integer;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

enum TFillStyle { fsSurface, fsBorder };

// Text layout options of TextRect(rect, text, format); each maps to the DT_* flag of the same name.
enum TTextFormats {
    tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis, tfExpandTabs,
    tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight, tfRtlReading,
    tfSingleLine, tfTop, tfVerticalCenter, tfWordBreak, tfHidePrefix, tfNoFullWidthCharBreak,
    tfPrefixOnly, tfTabStop, tfWordEllipsis
};
using TTextFormat = TSet<TTextFormats>;
UINT TextFormatToFlags(TTextFormat format);

// The canvas always lays out left to right; mirrored layouts are not supported.
enum TCanvasOrientation { coLeftToRight, coRightToLeft };

class TCanvasImpl;

// A list of what a canvas drew, in its logical coordinates, for tests that check a layout (a printed page)
// rather than pixels: text placed by TextOut and TextRect at a point, lines, rectangles and fills (text laid
// out by TextRect with a format is not listed). The canvas still draws. With Measure set, the canvas measures text with it instead of
// its font (fixed metrics, in logical units): TextExtent, TextWidth and TextHeight answer from it.
struct TCanvasRecord {
    enum TKind { rkText, rkLine, rkRectangle, rkFill };
    TKind Kind = rkText;
    // Text: the clip rectangle (empty for an unclipped TextOut); line: from TopLeft to BottomRight; shapes:
    // the rectangle.
    TRect Rect;
    TPoint Point;   // text: where it starts
    AnsiString Text;
    AnsiString FontName;
    int FontHeight = 0;
    int PenWidth = 0;
    TColor Color = clNone;   // text: the font colour; line and rectangle: the pen; fill: the brush
    int MapMode = MM_TEXT;
};

class TCanvasRecorder {
public:
    std::vector<TCanvasRecord> Records;
    std::function<TSize(TCanvas* canvas, const AnsiString& text)> Measure;
};

// A drawing surface. The canvas has no pixels of its own: it draws on a bitmap, on a control's back
// buffer or on a printer page, which the owner attaches (see qt/CanvasBackend.h). Coordinates are logical;
// the viewport origin shifts them onto the device.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen* GetPen() const;
    void SetPen(TPen* value);
    TBrush* GetBrush() const;
    void SetBrush(TBrush* value);
    TFont* GetFont() const;
    void SetFont(TFont* value);
    TPoint GetPenPos() const;
    void SetPenPos(const TPoint& value);
    TCopyMode GetCopyMode() const;
    void SetCopyMode(TCopyMode value);
    // ETO_* options TextRect and TextOut pass on (ETO_CLIPPED, ETO_OPAQUE, ETO_RTLREADING).
    int GetTextFlags() const;
    void SetTextFlags(int value);
    TCanvasOrientation GetCanvasOrientation() const { return coLeftToRight; }
    // The device context id of this canvas, for the HDC functions of Gdi.h.
    HDC GetHandle();
    bool HandleAllocated() const;
    // The clip box in logical coordinates (the whole surface when nothing clips).
    TRect GetClipRect();
    // Pixels outside the surface or the clip read as clNone and ignore writes.
    TColor GetPixels(int x, int y);
    void SetPixels(int x, int y, TColor value);

    // A recursive per-canvas lock; Lock blocks while another thread holds it.
    void Lock();
    void Unlock();
    bool TryLock();
    int GetLockCount() const;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& rect);
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& rect);
    // Arc, Chord and Pie follow the ellipse in (x1, y1, x2, y2) counter-clockwise from the radial through
    // (x3, y3) to the radial through (x4, y4).
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Polygon(const TPoint* points, int count);
    void Polygon(const std::vector<TPoint>& points);
    void Polyline(const TPoint* points, int count);
    void Polyline(const std::vector<TPoint>& points);
    void PolyBezier(const TPoint* points, int count);
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    void DrawFocusRect(const TRect& rect);
    void FloodFill(int x, int y, TColor color, TFillStyle fillStyle);

    void TextOut(int x, int y, const AnsiString& text);
    void TextOut(int x, int y, const WideString& text);
    void TextRect(const TRect& rect, int x, int y, const AnsiString& text);
    void TextRect(const TRect& rect, int x, int y, const WideString& text);
    // Lays the text out in rect; with tfCalcRect rect receives the size the text needs and nothing is drawn.
    void TextRect(TRect& rect, const AnsiString& text, TTextFormat format);
    void TextRect(TRect& rect, const WideString& text, TTextFormat format);
    TSize TextExtent(const AnsiString& text);
    TSize TextExtent(const WideString& text);
    int TextWidth(const AnsiString& text);
    int TextWidth(const WideString& text);
    int TextHeight(const AnsiString& text);
    int TextHeight(const WideString& text);

    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
    // Copies source from bitmap; pixels of colour are left out when the brush is clear and take the brush
    // colour when it is solid.
    void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color);

    void Refresh();

    // Records what the canvas draws from now on (null stops); the recorder stays the caller's.
    void SetRecorder(TCanvasRecorder* recorder);
    TCanvasRecorder* GetRecorder() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    // Framework side: the drawing state and target behind this canvas.
    TCanvasImpl& Impl() const { return *FImpl; }

protected:
    // Called before drawing when no target is attached yet; a control canvas attaches its window here.
    virtual void CreateHandle() {}
    virtual void Changing();
    virtual void Changed();

private:
    friend class TCanvasImpl;
    std::unique_ptr<TCanvasImpl> FImpl;
    void RequireTarget();
};

// Base of every picture the canvas can draw.
class TGraphic : public TPersistent {
public:
    TGraphic() = default;
    ~TGraphic() override = default;

    virtual bool GetEmpty() const = 0;
    virtual int GetWidth() const = 0;
    virtual void SetWidth(int value) = 0;
    virtual int GetHeight() const = 0;
    virtual void SetHeight(int value) = 0;
    // Pictures keep true colours; there is no palette to realise.
    virtual HPALETTE GetPalette() const { return 0; }
    virtual bool GetTransparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);
    bool GetModified() const { return FModified; }
    void SetModified(bool value);

    virtual void LoadFromStream(TStream* stream) = 0;
    virtual void SaveToStream(TStream* stream) = 0;
    virtual void LoadFromFile(const AnsiString& fileName);
    virtual void SaveToFile(const AnsiString& fileName);

    TNotifyEvent OnChange;

    // Draws the picture scaled into rect of canvas; TCanvas::Draw and StretchDraw call it.
    virtual void DrawOn(TCanvas* canvas, const TRect& rect) = 0;

protected:
    virtual void Changed();
    bool FTransparent = false;
    bool FModified = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

class TBitmapImpl;

// The largest bitmap the framework makes: a side beyond MaxBitmapSide is refused (EOutOfResources), and
// so is a picture read from a file whose pixels take more than MaxBitmapBytes.
constexpr int MaxBitmapSide = 32768;
constexpr Int64 MaxBitmapBytes = Int64(512) * 1024 * 1024;

// A device-independent bitmap in its pixel format: ScanLine rows hold 1-bit (MSB first), 4-bit, 8-bit
// palette indices, 24-bit B,G,R or 32-bit B,G,R,X pixels; pfDevice is 32-bit. pf15bit and pf16bit are
// kept (and saved) as 24-bit rows, and 16-bit files load as pf24bit. New pixels start white.
class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    void Assign(TPersistent* source) override;

    bool GetEmpty() const override;
    int GetWidth() const override;
    void SetWidth(int value) override;
    int GetHeight() const override;
    void SetHeight(int value) override;
    void SetSize(int width, int height);
    TPixelFormat GetPixelFormat() const;
    void SetPixelFormat(TPixelFormat value);
    bool GetMonochrome() const;
    void SetMonochrome(bool value);
    // Row y's bytes in the pixel format; raises EInvalidGraphicOperation for a row out of range.
    void* ScanLine(int row);
    int BytesPerScanLine() const;
    TCanvas* GetCanvas();
    HBITMAP GetHandle() const;

    // The transparent colour: fixed by TransparentColor, or the bottom-left pixel in tmAuto.
    TColor GetTransparentColor() const;
    void SetTransparentColor(TColor value);
    TTransparentMode GetTransparentMode() const;
    void SetTransparentMode(TTransparentMode value);
    // Makes the bitmap a monochrome mask of itself: white where a pixel has transparentColor, black elsewhere.
    void Mask(TColor transparentColor);
    // A monochrome mask for the current transparent colour (white = transparent), owned by the bitmap.
    TBitmap* GetMaskBitmap() const;
    HBITMAP GetMaskHandle() const;
    // The palette entries of a 1/4/8-bit bitmap as TColor values.
    std::vector<TColor> GetPaletteColors() const;
    void SetPaletteColors(const std::vector<TColor>& colors);
    void Dormant() {}
    void FreeImage() {}

    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;
    // Loads a bitmap registered in the resource registry (Resources.h); EResNotFound when there is none.
    void LoadFromResourceName(HINSTANCE instance, const AnsiString& name);
    // A numbered resource is registered under "#<id>".
    void LoadFromResourceID(HINSTANCE instance, int id);
    void DrawOn(TCanvas* canvas, const TRect& rect) override;

    TBitmapImpl& Impl() const { return *FImpl; }

private:
    std::unique_ptr<TBitmapImpl> FImpl;
    std::unique_ptr<TCanvas> FCanvas;
    mutable std::unique_ptr<TBitmap> FMaskBitmap;
    friend class TBitmapImpl;
};

// A Windows icon (.ico): the largest image of the file, kept as 32-bit pixels with an alpha mask.
class TIcon : public TGraphic {
public:
    TIcon();
    ~TIcon() override;
    void Assign(TPersistent* source) override;

    bool GetEmpty() const override;
    int GetWidth() const override;
    void SetWidth(int value) override;
    int GetHeight() const override;
    void SetHeight(int value) override;
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;
    void DrawOn(TCanvas* canvas, const TRect& rect) override;
    HICON GetHandle() const;
    // Pixels as 0xAARRGGBB, row by row.
    const std::vector<DWORD>& GetPixels() const { return FPixels; }
    void SetPixels(int width, int height, const std::vector<DWORD>& argb);

private:
    int FWidth = 0;
    int FHeight = 0;
    mutable HICON FHandle = 0;
    std::vector<DWORD> FPixels;
    std::vector<Byte> FOriginal;   // the file as loaded, written back unchanged
};

// Holds one graphic of any kind; LoadFromFile picks the kind from the extension.
class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;
    void Assign(TPersistent* source) override;

    TGraphic* GetGraphic() const { return FGraphic.get(); }
    void SetGraphic(TGraphic* value);
    // The graphic as a bitmap; a picture holding another kind (or nothing) gets an empty bitmap instead.
    TBitmap* GetBitmap();
    TIcon* GetIcon();
    int GetWidth() const;
    int GetHeight() const;
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);
    // Picks the kind from the first bytes (BMP, JPEG, GIF, ICO).
    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream* stream);

    TNotifyEvent OnChange;

private:
    std::unique_ptr<TGraphic> FGraphic;
    void SetOwnedGraphic(std::unique_ptr<TGraphic> graphic);
    void GraphicChanged();
};

// Draws width nested one-pixel frames: the left and top edges in topColor, the right and bottom edges in
// bottomColor (which owns the top-right and bottom-left corners); rect shrinks by width on every side.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// The graphic classes for a file extension or for the first bytes of a stream (nullptr when unknown).
std::unique_ptr<TGraphic> CreateGraphicForExtension(const AnsiString& extension);
std::unique_ptr<TGraphic> CreateGraphicForSignature(const Byte* bytes, int count);
