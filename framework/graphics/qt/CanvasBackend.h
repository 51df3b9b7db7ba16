// Framework-internal seam between TCanvas and what it draws on. The control layer attaches a window's
// back buffer (a 32-bit QImage) and the printer attaches its paint device; bitmaps attach their own
// pixels. Only framework .cpp files include this header.
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Raster.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

// The per-context state SaveDC keeps. Regions here are in pixels of the target; the device coordinates a
// program sees (the clip regions it selects, LPtoDP, the brush origin) count from DeviceOrg.
struct TDcState {
    // Where device point (0, 0) lies on the target: a window's client corner on the window's back buffer,
    // so a region built in client coordinates clips where it was built.
    TPoint DeviceOrg;
    TPoint ViewportOrg;
    TPoint WindowOrg;
    TPoint BrushOrg;
    TPoint CurrentPos;   // logical
    // Regions are shared, never changed in place: a new clip replaces them, so SaveDC keeps them without
    // copying their rows. Clip is what drawing honours: the system clip (the window or client area being
    // painted, which no program call lifts; null for the whole target) cut by the program's own clip
    // region (null when it selected none).
    std::shared_ptr<const TRegionData> Clip;
    std::shared_ptr<const TRegionData> SystemClip;
    std::shared_ptr<const TRegionData> ProgramClip;
    int BkMode = OPAQUE;
    COLORREF BkColor = 0xFFFFFF;
    COLORREF TextColor = 0;
    UINT TextAlign = TA_LEFT | TA_TOP;
    int PolyFillMode = ALTERNATE;
    int Rop2 = R2_COPYPEN;
    HFONT SelectedFont = 0;   // 0: the canvas font
    // Mapping mode: device = (logical - WindowOrg) * ViewportExt / WindowExt + ViewportOrg.
    int MapMode = 1;   // MM_TEXT
    TSize WindowExt{1, 1};
    TSize ViewportExt{1, 1};
};

class TCanvasImpl {
public:
    explicit TCanvasImpl(TCanvas* owner);
    ~TCanvasImpl();

    TCanvas* Owner;
    std::unique_ptr<TPen> Pen;
    std::unique_ptr<TBrush> Brush;
    std::unique_ptr<TFont> Font;
    bool PenDirty = true;
    bool BrushDirty = true;
    bool FontDirty = true;
    TCopyMode CopyMode = cmSrcCopy;
    int TextFlags = 0;
    HDC Handle = 0;
    TCanvasRecorder* Recorder = nullptr;
    // Adds a record of kind with the canvas's font, pen or brush colour and mapping mode.
    void Record(TCanvasRecord::TKind kind, const TRect& rect, const TPoint& point, const AnsiString& text);

    // The target: a pixel surface, or a painter on a paint device (printer, PDF) that the owner keeps open.
    TSurface Surface;
    QPainter* Device = nullptr;
    std::unique_ptr<QPainter> OwnedPainter;   // when the canvas was attached to a bare paint device
    TDcState State;
    std::vector<TDcState> Saved;

    std::recursive_mutex LockMutex;
    int LockCount = 0;

    bool HasTarget() const { return Surface.Valid() || Device != nullptr; }
    int TargetWidth() const;
    int TargetHeight() const;

    // Selects the canvas objects that changed into the context (pen mode, brush colours, text colour), as
    // the classic canvas does before it draws.
    void SyncObjects(bool pen, bool brush, bool font);

    // Coordinates: ToDevice(TRect) maps both corners and keeps their order (a mirrored or upside-down
    // rectangle stays so); ToDeviceArea gives the normalized device rectangle a shape fills.
    TPoint ToDevice(int x, int y) const;
    // The device place before it is held to the device's range: for sizes and centres worked out from a
    // corner far outside it, which must not move with the held corner.
    void ToDeviceExact(int x, int y, Int64& deviceX, Int64& deviceY) const;
    TPoint ToDevice(const TPoint& p) const { return ToDevice(p.X, p.Y); }
    TRect ToDevice(const TRect& r) const;
    TRect ToDeviceArea(const TRect& r) const;
    TPoint ToLogical(const TPoint& p) const;
    bool Scaled() const { return State.MapMode != 1; }
    // Lengths between the two spaces (magnitudes only).
    int LengthToDeviceX(int length) const;
    int LengthToDeviceY(int length) const;
    int LengthToLogicalX(int length) const;
    int LengthToLogicalY(int length) const;
    int DeviceDpiX() const;
    int DeviceDpiY() const;
    // Sets the extents a fixed mapping mode implies.
    void ApplyMapMode();

    // The drawable area in device pixels: the surface (or page) intersected with the clip.
    TRegionData DrawableArea() const;
    TRect DrawableBox() const;

    // Software drawing on the surface, device coordinates.
    void PaintSolid(const TRegionData& shape, DWORD pixel, int rop2);
    void PaintBrush(const TRegionData& shape, int rop2);
    // On a page (Device): fills the device rectangle area, cut to the drawable box, without a clip of its own.
    // On a 32-bit surface clipped to at most one rectangle: fills the device rectangle area (corners in any
    // order) with pixel, the pixels PaintSolid gives its region, without making the region. False (and
    // nothing drawn) for any other surface or clip.
    bool FillSurfaceRect(const TRect& area, DWORD pixel);
    // True when FillSurfaceRect draws on this target with its clip.
    bool SurfaceTakesRects() const;
    void FillDeviceRect(const TRect& area, DWORD pixel);
    // The brush's pixel at device point (x, y); false where a hatch leaves the background transparent.
    bool BrushPixel(int x, int y, DWORD& pixel) const;
    void DrawPenPath(const std::vector<TPoint>& devicePoints, bool closed, bool includeLast);
    void DrawShape(const TRegionData& fillShape, const TRegionData& outline);

    // Bit-block transfer from source (device rect of source) onto device rect of this canvas.
    void Blit(const TRect& destRect, TCanvasImpl* source, const TRect& sourceRect, DWORD rop);
    // Copies source's sourceRect (scaled) onto destRect, leaving out pixels equal to key; with
    // keyTakesBrush those take the brush instead.
    void BlitKeyed(const TRect& destRect, const TSurface& source, const TRect& sourceRect, DWORD key, bool keyTakesBrush);
    // Blends 0xAARRGGBB pixels (width x height) scaled onto destRect.
    void BlitAlpha(const TRect& destRect, const DWORD* argb, int width, int height);

    // Text. The font made for the last description is kept, as most text on a canvas shares one font.
    mutable LOGFONT CachedLogFont;
    mutable QFont CachedFont;
    mutable bool HasCachedFont = false;
    const QFont& CurrentQFont() const;
    // Metrics of the cached font, and the advance width of text (one line, no tabs) in it. A paint
    // measures the same texts again and again (a grid sizes each cell before it draws it), so the widths
    // are kept until the font changes.
    const QFontMetrics& CurrentMetrics() const;
    int Advance(const QString& text) const;
    // The same with the current font's metrics at hand (the font must not have changed since they were had).
    int Advance(const QString& text, const QFontMetrics& metrics) const;
    mutable std::optional<QFontMetrics> CachedMetrics;
    mutable QHash<QString, int> Advances;
    // Advances and ink of single characters (the ink relative to the pen on the baseline), by character,
    // for the last few fonts: the width and a cheap bound of the ink of a simple text without shaping it.
    // A page switches between a few fonts (headings, cells, footer) again and again.
    struct TCharInk {
        QRect Ink;
        qreal Advance = 0;
        bool Known = false;
        bool InkKnown = false;
    };
    struct TFontChars {
        LOGFONT Font;
        std::vector<TCharInk> Chars;
    };
    mutable std::array<TFontChars, 4> FontChars;
    mutable size_t FontCharsUsed = 0;     // slots in use, filled in turn
    mutable size_t CurrentChars = 0;      // the cached font's slot
    // The character's advance (and its ink when asked for); null for one whose glyph shaping may replace,
    // hide or move (marks, the 'f' of ligatures, control characters, the soft hyphen, other scripts).
    const TCharInk* SimpleChar(char16_t c, const QFontMetrics& metrics, bool withInk) const;
    // The advance width of a text of simple characters only, which is the sum of their advances (the
    // canvas's fonts do not kern); -1 for any other text.
    int SimpleAdvance(const QString& text) const;
    // True when the ink of text (one line of it, in the cached font, drawn at x on baseline with the
    // advance width) lies inside limit for sure; false also when that is not known without shaping it.
    bool InkSurelyInside(const QString& text, const QFontMetrics& metrics, int x, int baseline, int width,
                         const QRect& limit) const;
    LOGFONT CurrentLogFont() const;
    void TextOutDevice(int x, int y, UINT options, const TRect* clipRect, const QString& text);
    int DrawTextLogical(const QString& text, TRect& rect, UINT format, const DRAWTEXTPARAMS* params);
    TSize TextExtent(const QString& text) const;

    // Runs paint with a QPainter whose coordinates are device pixels, limited to box and the clip. On a
    // surface the painter works on a copy that is written back pixel by pixel inside the clip.
    void WithPainter(const TRect& box, const std::function<void(QPainter&)>& paint);
};

// Attaching targets. The surface's memory must outlive the attachment; attaching keeps the context state
// (pen, brush, font, origins) and lifts the clip.
void AttachCanvasToSurface(TCanvas& canvas, const TSurface& surface);
// image must be Format_RGB32 or Format_ARGB32 and outlive the attachment.
void AttachCanvasToImage(TCanvas& canvas, QImage* image);
// painter stays the owner's (a printer allows one painter per page run); the canvas draws through it.
void AttachCanvasToPainter(TCanvas& canvas, QPainter* painter);
// The canvas opens its own painter on device and ends it when detached or destroyed.
void AttachCanvasToDevice(TCanvas& canvas, QPaintDevice* device);
void DetachCanvas(TCanvas& canvas);
TCanvasImpl* FindCanvasImpl(HDC dc);
// Hands the context on to a window's own painting, as the window system hands a window a context of its
// own: device point (0, 0) moves to the corner of area (logical, the window's or its client area's
// rectangle), the origins and attributes start afresh (the mapping mode stays), and what may be drawn
// now, cut to area, to limit (in the new coordinates, when given) and to shape (a window region, in the
// new device coordinates), becomes the system clip: the program's clip calls narrow it, SelectClipRgn
// with no region lifts only their own clip. Undone by RestoreDC of a level saved before.
void EnterWindowArea(HDC dc, const TRect& area, const TRect* limit = nullptr, const TRegionData* shape = nullptr);

// A 32-bit copy of a bitmap (alpha 255) and back.
QImage BitmapToImage(const TBitmap& bitmap);
void ImageToBitmap(const QImage& image, TBitmap& bitmap);
// Font for a LOGFONT at 96 dpi, aliased as the classic text is.
QFont LogFontToQFont(const LOGFONT& logFont);
QString WideToQString(const WideString& text);
QString AnsiToQString(const AnsiString& text);
