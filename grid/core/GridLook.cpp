// The string grid's look as a whole: colour schemes of the running visual style, the frame of the framed
// looks, the grid's paint with the background beyond its cells (plain, picture or gradient), the XOR sizing
// lines, rich-text cells, and the pixel size a cell's content needs.
#include "grid/core/Rudiviz.h"
#include "grid/exchange/GridHints.h"

#include "framework/controls/RichDraw.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Gxxpvs.h"
#include "grid/support/Sghtmle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Rich text without formats of its own shows in the cell's font.
TRichCharFormat RichDefaultFormat(TFont* font)
{
    TRichCharFormat format;
    format.Name = font->GetName();
    format.Size = font->GetSize();
    format.Color = font->GetColor();
    format.Style = font->GetStyle();
    return format;
}

// A cell's rich text in the cell's font; text that is not rich text after all stands as its characters.
TRichDocument CellRichDocument(const AnsiString& text, TFont* font)
{
    TRichDocument document;
    try {
        document = ReadRichText(text, RichDefaultFormat(font));
    } catch (const EReadError&) {
        // The failed read threw before its result was assigned, so the document is still the empty
        // one made above and only its text is filled.
        document.Text = AnsiToWide(text);
    }
    return document;
}

}  // namespace

// Fills the look, active-cell, fixed-cell and search-bar colours from one scheme. It asks for no
// repaint itself, so SetTheme needs a repaint after it, as SetAutoThemeAdapt does with Invalidate.
void TVedIvuzedOvuv::SetTheme(TXPColorScheme scheme)
{
    // Colours are in blue-green-red order: 0xFCE1CB is blue FC, green E1, red CB, a pale blue. The
    // scheme's value is the index, so a new scheme needs its own row at the matching place; the
    // first row is only a filler, as xpNone returns before the lookup.
    struct TScheme {
        TColor From, To;
    };
    // Gradients of the fixed cells for the blue, green and grey schemes.
    static constexpr TScheme Schemes[] = {{0, 0}, {0xFCE1CB, 0xE0A57D}, {0xCFF0EA, 0x8CC0B1}, {0xECE2E1, 0xB39698}};
    // Without a scheme the fixed cells get clNone at both ends, while the look's own gradient
    // still runs from white to the button face. ColorToRGB fixes that system colour now, so a
    // later change of system colours needs another call.
    if (scheme == xpNone) {
        FLookGradFrom = clWhite;
        FLookGradTo = ColorToRGB(clBtnFace);
        FActiveCellColor = clWhite;
        FActiveCellColorTo = 0xFFD9B3;
        FControlLook->SetFixedGradientFrom(clNone);
        FControlLook->SetFixedGradientTo(clNone);
        FSearchFooter->SetColor(clWhite);
        FSearchFooter->SetColorTo(0xFFD9B3);
        return;
    }
    const TScheme& colours = Schemes[scheme];
    FLookGradFrom = colours.From;
    FLookGradTo = colours.To;
    FActiveCellColor = 0x94E6FB;
    FActiveCellColorTo = 0x1595EE;
    FControlLook->SetFixedGradientFrom(colours.From);
    FControlLook->SetFixedGradientTo(colours.To);
    // The search bar takes the scheme's gradient; its panel follows through the footer's change event.
    FSearchFooter->SetColor(colours.From);
    FSearchFooter->SetColorTo(colours.To);
}

// Maps the colour name of the running visual style to a scheme. No active style, or a name other
// than the three compared here, ends as xpNone, so SetTheme runs in every case and resets the
// colours of an earlier style.
void TVedIvuzedOvuv::ThemeAdapt()
{
    TXPColorScheme scheme = xpNone;
    // The two theme entry points are tested for null before the call, so the grid falls back to
    // xpNone where either of them is not available.
    if (GetCurrentThemeName && IsThemeActive && IsThemeActive()) {
        // The buffers start zeroed and one character longer than the length passed, so the names
        // stay terminated, and a call that writes nothing leaves an empty colour name that matches
        // no scheme.
        WideChar fileName[256] = {}, colorName[256] = {}, sizeName[256] = {};
        GetCurrentThemeName(fileName, 255, colorName, 255, sizeName, 255);
        const std::u16string color(colorName);
        if (color == u"NormalColor")
            scheme = xpBlue;
        else if (color == u"HomeStead")
            scheme = xpGreen;
        else if (color == u"Metallic")
            scheme = xpGray;
    }
    SetTheme(scheme);
}

void TVedIvuzedOvuv::SetFlat(bool value)
{
    FFlat = value;
    // A flat grid has a flat frame too.
    SetCtl3D(!value);
    // While the form is loading no repaint is asked for, but the flag and the border setting are
    // already in place. NCPaintProc reads the flag and draws no frame on a flat grid.
    if (!ComponentState().Contains(csLoading))
        Invalidate();
}

void TVedIvuzedOvuv::SetURLShow(bool value)
{
    FURLShow = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetURLFull(bool value)
{
    FURLFull = value;
    // The full or shortened form matters only while URLs are shown, so otherwise the flag is just
    // stored.
    if (FURLShow)
        Invalidate();
}

// Turning this on sizes the columns once, at this moment; turning it off leaves the widths as they
// are.
void TVedIvuzedOvuv::SetAutoSizeP(bool value)
{
    FAutoSize = value;
    if (value)
        AutoSizeColumns(false, 10);
}

// The grid keeps its own background object and takes over the settings through Assign. The
// caller's pointer is not stored here.
void TVedIvuzedOvuv::SetBackground(TBackGround* value)
{
    FBackGround->Assign(value);
    Invalidate();
}

// The search footer gets the same flag. Switching off leaves the last adapted colours standing,
// since only switching on runs ThemeAdapt.
void TVedIvuzedOvuv::SetAutoThemeAdapt(bool value)
{
    FAutoThemeAdapt = value;
    FSearchFooter->SetAutoThemeAdapt(value);
    if (value) {
        ThemeAdapt();
        Invalidate();
    }
}

// The order matters: the base class paints the cells first, the edited cell's frame goes over
// them, and the background then fills only what lies beyond the last column and row.
void TVedIvuzedOvuv::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetPen()->SetStyle(psSolid);
    TBaseGrid::Paint();
    if (FEditorShowing) {
        // The cell being edited keeps its frame round the editor, in the colour of the grid lines where
        // there are any.
        const TGridOptions options = GetOptions();
        const bool lines = GetGridLineWidth() >= 1 && (options.Contains(goHorzLine) || options.Contains(goVertLine));
        canvas->GetPen()->SetColor(lines ? GetGridLineColor() : GetColor());
        const TBrushStyle style = canvas->GetBrush()->GetStyle();
        // With a clear brush Rectangle draws just the outline; a solid one would fill the cell.
        // The old style is put back afterwards because the brush is shared with the rest of the
        // painting.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->Rectangle(CellRect(GetCol(), GetRow()));
        canvas->GetBrush()->SetStyle(style);
    }
    canvas->GetPen()->SetColor(clBlack);
    PaintBackground();
}

// The base class draws its border first and the frame then covers it. The frame needs a device
// context in LParam and is left out while updates are being held back.
void TVedIvuzedOvuv::WMNCPaint(TMessage& message)
{
    TBaseGrid::WMNCPaint(message);
    if (GetUpdateCount() <= 0 && message.LParam != 0)
        NCPaintProc(static_cast<HDC>(message.LParam));
    message.Result = 0;
}

// Draws two nested one-pixel rings in window coordinates: the visible frame one pixel in, and
// round it a ring in the parent's colour that makes the outermost pixels blend into the parent. At
// 100 by 50 the inner ring runs from (1,1) to (98,48) and the outer from (0,0) to (99,49).
void TVedIvuzedOvuv::NCPaintProc(HDC dc)
{
    const bool framed = FLook == glSoft || FLook == glGradient || FLook == glXP || FLook == glListView;
    if (!framed || GetBorderStyle() == bsNone || FFlat)
        return;
    const int w = GetWidth(), h = GetHeight();
    // Lines one pixel wide, as the pen would draw them from corner to corner.
    auto line = [dc](TRect band, TColor colour) { FillRect(dc, band, static_cast<COLORREF>(ColorToRGB(colour))); };
    const TColor inner = FWinXPLook ? static_cast<TColor>(0xB99D7F) : clGray;
    // The rectangles exclude their right and bottom edges. This line runs one pixel below the
    // inner ring, and the outer bottom line drawn later covers that pixel, so the inner ring has
    // to come first.
    line({1, 1, 2, h}, inner);
    line({1, 1, w - 2, 2}, inner);
    line({w - 2, 1, w - 1, h - 2}, inner);
    line({1, h - 2, w - 1, h - 1}, inner);
    if (TWinControl* parent = GetParent()) {
        const TColor outer = parent->GetBrush()->GetColor();
        line({0, 0, 1, h}, outer);
        line({0, 0, w - 1, 1}, outer);
        line({w - 1, 0, w, h - 1}, outer);
        line({0, h - 1, w, h}, outer);
    }
}

// Builds a clip region from the free bands right of the last column and below the last row, then
// draws the gradient or picture over the client area so that only those bands change. A picture
// wins over a gradient, but a gradient display without an end colour stops here even when a
// picture is set.
void TVedIvuzedOvuv::PaintBackground()
{
    const TBackGroundDisplay display = FBackGround->GetDisplay();
    const bool gradient = display == bdGradientHorz || display == bdGradientVert;
    if (gradient && FBackGround->GetColorTo() == clNone)
        return;
    TBitmap* picture = FBackGround->GetBitmap();
    const bool hasPicture = picture && !picture->GetEmpty();
    if (!hasPicture && !gradient)
        return;
    const int lastCol = GetColCount() - 1, lastRow = GetRowCount() - 1;
    // The extra one lets a partly visible column count. With left column 2 and 5 fully visible
    // columns, 2 to 6 are whole and 7 may be cut off; a last column of 7 passes because 7 is less
    // than 8.
    const bool lastColVisible = lastCol < GetLeftCol() + GetVisibleColCount() + 1;
    const bool lastRowVisible = lastRow < GetTopRow() + GetVisibleRowCount() + 1;
    if (!lastColVisible && !lastRowVisible)
        return;
    TRect client = GetClientRect();
    // Starts empty and collects the bands by union. If the cells fill the client area it stays
    // empty, and the clip then lets nothing through. Each band is only a source for the union and
    // can be deleted at once.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (lastColVisible) {
        const int right = CellRect(lastCol, GetTopRow()).Right + 1;
        if (right < client.Right) {
            HRGN band = CreateRectRgn(right, 0, client.Right, client.Bottom);
            CombineRgn(region, region, band, RGN_OR);
            DeleteObject(band);
        }
    }
    if (lastRowVisible) {
        const int bottom = CellRect(GetLeftCol(), lastRow).Bottom + 1;
        if (bottom < client.Bottom) {
            HRGN band = CreateRectRgn(0, bottom, client.Right, client.Bottom);
            CombineRgn(region, region, band, RGN_OR);
            DeleteObject(band);
        }
    }
    // The bars at the bottom shorten the area drawn into, not the clip region, which was built
    // from the full client height. Both can apply together.
    if (FSearchFooter->GetVisible())
        client.Bottom -= 32;
    if (FFloatingFooter->GetVisible())
        client.Bottom -= FFooterPanel->GetHeight();
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    // Intersects with the clip already on the device context, so painting can only become
    // narrower. The context works with a copy, which is why the region still has to be deleted at
    // the end.
    ExtSelectClipRgn(dc, region, RGN_AND);
    if (!hasPicture && gradient) {
        Gxutil::DrawGradient(canvas, FBackGround->GetColor(), FBackGround->GetColorTo(), 128, client,
                             display == bdGradientHorz);
    } else if (hasPicture && display != bdTile) {
        // Any display other than tiling places the picture once, and that includes the gradient
        // displays.
        DrawWallPaperFixed(client);
    } else if (hasPicture && FBackGround->GetCells() != bcFixed) {
        TRect tiled = client;
        // Tiling starts at the client corner unless the mode is bcNormal, where it starts at the
        // first cell past the fixed columns and rows. With bcFixed nothing is tiled here.
        if (FBackGround->GetCells() == bcNormal) {
            const TRect first = CellRect(GetFixedCols(), GetFixedRows());
            tiled.Left = first.Left;
            tiled.Top = first.Top;
        }
        tiled.Left += FXYOffset.X;
        tiled.Top += FXYOffset.Y;
        DrawWallPaperTile(tiled);
    }
    SelectClipRgn(dc, 0);
    DeleteObject(region);
}

// Copies the part of the picture that falls inside the area, without scaling. A picture 100 wide
// at left 50 in an area ending at 120 covers 50 to 120 and takes source columns 0 to 70. Without
// overlap nothing is drawn.
void TVedIvuzedOvuv::DrawWallPaperFixed(const TRect& rect)
{
    TBitmap* picture = FBackGround->GetBitmap();
    const TRect placed{FBackGround->GetLeft(), FBackGround->GetTop(), FBackGround->GetLeft() + picture->GetWidth(),
                       FBackGround->GetTop() + picture->GetHeight()};
    TRect common;
    if (!IntersectRect(&common, placed, rect))
        return;
    GetCanvas()->CopyRect(common, picture->GetCanvas(),
                          TRect(common.Left - placed.Left, common.Top - placed.Top, common.Right - placed.Left,
                                common.Bottom - placed.Top));
}

void TVedIvuzedOvuv::DrawWallPaperTile(const TRect& rect)
{
    TBitmap* picture = FBackGround->GetBitmap();
    const int w = picture->GetWidth(), h = picture->GetHeight();
    // A picture without width or height would give the loops a zero step, and they would not end.
    if (w <= 0 || h <= 0)
        return;
    for (int y = rect.Top; y < rect.Bottom; y += h)
        for (int x = rect.Left; x < rect.Right; x += w) {
            // The last tile in each direction is cut rather than squeezed: with a width of 100 and
            // an area from 0 to 250, the third tile covers 200 to 250 and copies source columns 0
            // to 50.
            const TRect tile{x, y, std::min(x + w, rect.Right), std::min(y + h, rect.Bottom)};
            GetCanvas()->CopyRect(tile, picture->GetCanvas(), TRect(0, 0, tile.Right - x, tile.Bottom - y));
        }
}

// Drawn in XOR mode, so a second call with the same x takes the line away again without repainting
// the cells. Each line drawn has to be matched by such a call before the cells change beneath it.
void TVedIvuzedOvuv::DrawSizingLine(int x)
{
    TCanvas* canvas = GetCanvas();
    TPen saved;
    saved.Assign(canvas->GetPen());
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetPen()->SetStyle(psDot);
    canvas->GetPen()->SetMode(pmXor);
    // Windows draws a dotted pen style only at a width of one.
    canvas->GetPen()->SetWidth(1);
    canvas->MoveTo(x, 0);
    canvas->LineTo(x, std::max(GetHeight(), CellRect(0, GetRowCount() - 1).Bottom));
    canvas->GetPen()->Assign(&saved);
}

// The row counterpart of DrawSizingLine: a horizontal XOR line at y, removed by a second call with
// the same y.
void TVedIvuzedOvuv::DrawSizingLineR(int y)
{
    TCanvas* canvas = GetCanvas();
    TPen saved;
    saved.Assign(canvas->GetPen());
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetPen()->SetStyle(psDot);
    canvas->GetPen()->SetMode(pmXor);
    canvas->GetPen()->SetWidth(1);
    canvas->MoveTo(0, y);
    canvas->LineTo(std::max(GetWidth(), CellRect(GetColCount() - 1, 0).Right), y);
    canvas->GetPen()->Assign(&saved);
}

// Takes a storage column and converts it wherever the display column is needed. HTML, rich and
// wide text return from their own branches; only plain text reaches the rotation step. The canvas
// font and brush are left as the measured cell set them.
TPoint TVedIvuzedOvuv::GetCellTextSize(int col, int row, bool wordWrap)
{
    TCanvas* canvas = GetCanvas();
    // The cell being typed into measures what the editor holds.
    TInplaceEdit* editor = GetInplaceEditor();
    const bool editing = FEditorShowing && IsTextEditor(FCurrentEditor) && editor && GetEditorMode() &&
                         DisplColIndex(col) == GetCol() && row == GetRow();
    AnsiString text = editing ? editor->GetText() : GetFormattedCell(col, row);
    TTextType kind = TextType(text, FEnableHTML);
    TGridDrawState state;
    TColor colorTo = clNone;
    TAlignment hAlign = taLeftJustify;
    TVAlignment vAlign = vtaTop;
    // This copy is handed to the property call; the measuring below goes by the wordWrap argument,
    // whatever the copy becomes.
    bool cellWrap = wordWrap;
    // Loads the cell's font into the canvas, so it has to come before any measuring, and before
    // the zoom is added to that font's size.
    GetVisualProperties(DisplColIndex(col), row, state, false, false, true, canvas->GetBrush(), colorTo,
                        canvas->GetFont(), hAlign, vAlign, cellWrap);
    // Measured in the zoomed font the cell is painted in.
    if (FZoomDelta != 0)
        canvas->GetFont()->SetSize(canvas->GetFont()->GetSize() + FZoomDelta);
    // A formula is measured by its result, and the type is taken anew because the result may
    // itself be HTML or another kind.
    if (kind == ttFormula) {
        text = CalcCell(col, row);
        kind = TextType(text, FEnableHTML);
    }
    const TRect cell = CellRect(DisplColIndex(col), row);
    TPoint size;
    if (kind == ttHTML) {
        // Without wrapping the right limit is far out, so only breaks in the markup end a line.
        // The height is open in both cases.
        TRect bounds{cell.Left + FXYOffset.X, cell.Top + FXYOffset.Y, wordWrap ? cell.Right - FXYOffset.X : 65535, 65535};
        AnsiString anchor, plain, focusedHref, title, controlId, controlValue, controlType;
        int extentX = 0, extentY = 0, anchorCount = 0, anchorNumber = 0;
        TRect anchorRect, controlRect;
        // Only the two extents are used from this call; the other results are there because the
        // signature asks for them.
        HTMLDrawEx(canvas, text, bounds, FGridImages, 0, 0, -1, -1, 1, false, true, false, false, FBlinkOn, false,
                   wordWrap, false, 1.0, FURLColor, clNone, clNone, clGray, anchor, plain, focusedHref, title, extentX,
                   extentY, anchorCount, anchorNumber, anchorRect, controlRect, controlId, controlValue, controlType,
                   FImageCache, FPictureContainer, GetHandle());
        return TPoint(extentX + 2 * FXYOffset.X + 2, extentY + 2 * FXYOffset.Y + 2);
    }
    HDC dc = canvas->GetHandle();
    if (kind == ttRTF) {
        // The control this cell would be edited in: as wide as the cell when wrapping, else unbounded.
        const TRichDocument document = CellRichDocument(text, canvas->GetFont());
        TRichDrawOptions options;
        options.WordWrap = wordWrap;
        options.Render = false;
        const TRect inside{cell.Left + FXYOffset.X, cell.Top + FXYOffset.Y, cell.Right - FXYOffset.X, cell.Bottom};
        const TPoint needed = DrawRichDocument(canvas, document, inside, options);
        return TPoint(needed.X + 2 * FXYOffset.X, needed.Y + 2 * FXYOffset.Y);
    }
    if (kind == ttUnicode) {
        TRect measured{cell.Left + FXYOffset.X, cell.Top, cell.Right - FXYOffset.X, cell.Bottom};
        // DT_CALCRECT measures without drawing: the width comes back in the rectangle and the
        // height as the return value. DT_NOPREFIX makes an ampersand count as a character.
        const UINT format = DT_CALCRECT | DT_NOPREFIX | (GetWordWrap() || FMultilinecells ? DT_WORDBREAK : DT_SINGLELINE);
        const int height = DrawTextW(dc, DecodeWideStr(text), -1, &measured, format);
        return TPoint(measured.Right + 2 * FXYOffset.X - measured.Left, height);
    }
    if (wordWrap) {
        TRect measured{cell.Left + FXYOffset.X + 2, cell.Top + FXYOffset.Y + 2, cell.Right - FXYOffset.X - 2,
                       cell.Bottom - FXYOffset.Y - 2};
        // An edited text ending in a line break has an empty last line that counts.
        const AnsiString measuredText = editing && !text.empty() && text.back() == '\n' ? text + "w" : text;
        const int height = DrawTextEx(dc, measuredText, -1, &measured,
                                      DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT | DT_WORDBREAK, nullptr);
        size = TPoint(measured.Right + 2 * FXYOffset.X - measured.Left, height + 2 * FXYOffset.Y);
    } else {
        AnsiString rest = text;
        int widest = 0, lines = 0;
        // Runs at least once, so an empty cell still has the height of one line. Three lines at a
        // text height of 13 with a vertical offset of 2 give 3 * 13 + 4 = 43.
        do {
            AnsiString line = GetNextLine(rest, FMultilinecells);
            // The width has to be that of the shortened address, so the protocol is removed before
            // measuring.
            if (FURLShow && !FURLFull && kind == ttText)
                StripURLProtocol(line);
            widest = std::max(widest, canvas->TextWidth(line));
            ++lines;
        } while (!rest.empty() && FMultilinecells);
        size = TPoint(widest + 2 * FXYOffset.X, lines * canvas->TextHeight("gh") + 2 * FXYOffset.Y);
    }
    int angle = 0;
    if (IsRotated(col, row, angle)) {
        // The bounding box of the turned text; it agrees with a plain swap at the right angles.
        const double radians = angle * std::numbers::pi / 180.0;
        const double w = size.X, h = size.Y;
        const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
        // A text of 80 by 20 turned by 90 degrees gives 20 by 80, and with the margin 32 by 92; at
        // 45 degrees both sides are 70.7, cut to 70, so 82. The absolute values keep the sides
        // positive in every quadrant.
        size = TPoint(static_cast<int>(c * w + s * h) + 12, static_cast<int>(s * w + c * h) + 12);
    }
    return size;
}

void TVedIvuzedOvuv::RTFPaint(int col, int row, const TRect& rect, TCanvas* canvas)
{
    const AnsiString text = GetCellEx(col, row);
    const TRichDocument document = CellRichDocument(text, canvas->GetFont());
    TRichDrawOptions options;
    options.WordWrap = true;
    // Selected cells take the selection text colour; pages keep the text's own colours.
    const TMouseActions* mouse = FMouseActions;
    const int displayCol = DisplColIndex(col);
    const TGridRect selection = GetSelection();
    // The focused current cell does not count as selected unless goDrawFocusSelected is on.
    const bool focusedCurrent = Focused() && displayCol == GetCol() && row == GetRow() &&
                                !GetOptions().Contains(goDrawFocusSelected);
    const int selectionRow = PaintSelectionRow(row);
    // The list may be shorter than the number of rows, so the index is checked first; a non-null
    // entry marks the row.
    const bool rowMarked = mouse->DisjunctRowSelect && selectionRow < FRowSelectList->Count() &&
                           FRowSelectList->Get(selectionRow) != nullptr;
    const bool colMarked = mouse->DisjunctColSelect && displayCol < FColSelectList->Count() &&
                           FColSelectList->Get(displayCol) != nullptr;
    // Separate row selection replaces the ordinary selection rectangle, while marked columns add
    // to it.
    const bool selected = (selection.Contains(displayCol, row) && !focusedCurrent && !mouse->DisjunctRowSelect) ||
                          rowMarked || colMarked;
    if (selected && !FSelectionRTFKeep && canvas == GetCanvas())
        options.TextColor = FSelectionTextColor;
    const TRect inside{rect.Left + FXYOffset.X, rect.Top + FXYOffset.Y, rect.Right - FXYOffset.X,
                       rect.Bottom - FXYOffset.Y};
    DrawRichDocument(canvas, document, inside, options);
}

AnsiString TVedIvuzedOvuv::RichPlainText(const AnsiString& text) const
{
    try {
        // Only the characters are wanted, so a default format is enough.
        AnsiString plain = WideToAnsi(ReadRichText(text, TRichCharFormat{}).Text);
        // The closing paragraph mark is no line of its own.
        if (plain.size() >= 2 && plain.compare(plain.size() - 2, 2, "\r\n") == 0)
            plain.resize(plain.size() - 2);
        return plain;
    } catch (const EReadError&) {
        return text;
    }
}

// Takes a display column. With balloons off it returns false and leaves the results untouched;
// otherwise it returns true, even for an empty text.
bool TVedIvuzedOvuv::CellBalloonText(int col, int row, AnsiString& title, AnsiString& text, int& icon)
{
    if (!FBalloon->GetEnable())
        return false;
    const int realCol = RemapCol(col);
    const AnsiString cell = GetCellEx(realCol, row);
    switch (TextType(cell, FEnableHTML)) {
    case ttHTML: text = HTMLStrip(cell); break;
    case ttRTF: text = RichPlainText(cell); break;
    case ttUnicode: text = WideToAnsi(DecodeWideStr(cell)); break;
    default: text = cell; break;
    }
    std::replace(text.begin(), text.end(), '\t', ' ');
    // A text of nothing but line breaks, or an empty one, gives npos, which the minimum turns into
    // the full length, so everything is erased.
    text.erase(0, std::min(text.size(), text.find_first_not_of("\r\n")));
    constexpr size_t MaxText = 1024, MaxTitle = 100;
    if (text.size() > MaxText) {
        // Room is left for the dots: 1500 characters become 1021 plus three, exactly 1024.
        text.resize(MaxText - 3);
        text.append(3, '.');
    }
    title.assign(1, ' ');
    icon = 1;
    // The handler gets the storage column and the text already shortened; the title is cut only
    // afterwards, so a long one set here is still limited.
    if (OnCellBalloon)
        OnCellBalloon(this, realCol, row, title, text, icon);
    if (title.size() > MaxTitle) {
        title.resize(MaxTitle - 3);
        title.append(3, '.');
    }
    // Remembers the display column as passed in, not the storage column the handler saw.
    FBalloonCell = {col, row};
    if (FBalloonWindow) {
        FBalloonWindow->Title = title;
        FBalloonWindow->TitleIcon = icon;
        // The colours are taken for each text shown: a change while balloons are on shows with the next one.
        const TColor background = FBalloon->GetBackgroundColor(), textColor = FBalloon->GetTextColor();
        FBalloonWindow->SetColor(background != clNone ? background : clInfoBk);
        FBalloonWindow->GetFont()->SetColor(textColor != clNone ? textColor : clInfoText);
    }
    return true;
}
