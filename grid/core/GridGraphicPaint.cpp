// The graphic a string-grid cell carries, drawn inside the painted cell: the graphic box placed against
// the text, then check boxes and radio groups in the control style of the grid's control look, pictures,
// bitmaps, icons and images, progress bars and pies, range indicators, comment marks, push buttons,
// rotated text, node glyphs and the tree lines of node rows. Check-box, radio and node drawings are the
// program's own bitmap resources.
#include "grid/core/Rudiviz.h"

#include "framework/controls/GridLimits.h"
#include "framework/graphics/Gdi.h"
#include "framework/graphics/ImgList.h"
#include "framework/graphics/Resources.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Gxxpvs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <numbers>

namespace {

// Boxes in the look of the program: '.' is the transparent colour of the top-left pixel.
const std::vector<TPixelMapEntry> BoxLegend{{'.', clFuchsia}, {'f', 0x7A4A1C}, {'w', clWhite}, {'g', 0xE8E8E8},
                                             {'k', 0x1A7A21}, {'d', 0xB0B0B0}, {'s', 0x808080}};

// Builds one box as text rows, a letter per pixel, for a TPixelMap read through BoxLegend. The
// returned pointers lead into the strings of store, so the caller must keep store alive and
// unchanged for as long as the rows are in use. Frame, face and mark letters differ for the
// disabled look, while the geometry stays the same.
std::vector<const char*> CheckRows(int size, bool checked, bool disabled, std::vector<std::string>& store)
{
    store.assign(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.'));
    const char frame = disabled ? 'd' : 'f';
    const char face = disabled ? 'g' : 'w';
    const char mark = disabled ? 's' : 'k';
    // The drawn square is 14 pixels wide in both sizes and only the clear margin changes: size 20
    // gives a = 3 and b = 16, size 16 gives a = 1 and b = 14. Another size would use the margin of
    // 1.
    const int a = size == 20 ? 3 : 1, b = size - a - 1;
    for (int y = a; y <= b; ++y)
        for (int x = a; x <= b; ++x)
            store[y][x] = (x == a || x == b || y == a || y == b) ? frame : face;
    if (checked) {
        // A tick: down from the left third, up to the top right.
        const int span = b - a;
        // With span 13 this short stroke covers 4 columns, a + 2 to a + 5, going down from rows a
        // + 5 and a + 6 to rows a + 8 and a + 9. The inner loop over t makes it two pixels thick.
        for (int i = 0; i < span / 3; ++i)
            for (int t = 0; t < 2; ++t)
                store[a + span / 2 + i - 1 + t][a + 2 + i] = mark;
        // The long stroke starts in the next column, a + 6, on the rows where the short one ended,
        // and climbs one row per column for 7 columns. It ends at column a + 12, rows a + 2 and a
        // + 3, one pixel inside the frame at a + 13. The loop bound keeps the tick off the frame.
        for (int i = 0; i <= span - span / 3 - 3; ++i)
            for (int t = 0; t < 2; ++t)
                store[a + span / 2 + span / 3 - 2 - i + t][a + 2 + span / 3 + i] = mark;
    }
    // The pointers are collected last, after the drawing into store is done. Resizing store or
    // assigning its strings afterwards would leave them dangling.
    std::vector<const char*> rows;
    for (const std::string& line : store)
        rows.push_back(line.c_str());
    return rows;
}

// The round counterpart of CheckRows, with the same letters and the same rule that store must
// outlive the returned rows. The size is fixed at 16 x 16, so there is no size argument.
std::vector<const char*> RadioRows(bool selected, bool disabled, std::vector<std::string>& store)
{
    store.assign(16, std::string(16, '.'));
    const char frame = disabled ? 'd' : 'f';
    const char face = disabled ? 'g' : 'w';
    const char mark = disabled ? 's' : 'k';
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The centre lies between pixels 7 and 8, which makes the circle symmetric. Along row
            // 7, x = 1 has r of about 6.52 and stays transparent, x = 2 has 5.52 and is frame, x =
            // 3 has 4.53 and is face, and x = 5 has 2.55 and takes the mark when selected.
            const double dx = x - 7.5, dy = y - 7.5, r = std::sqrt(dx * dx + dy * dy);
            if (r <= 6.5)
                store[y][x] = r > 5.5 ? frame : (selected && r <= 3.0 ? mark : face);
        }
    std::vector<const char*> rows;
    for (const std::string& line : store)
        rows.push_back(line.c_str());
    return rows;
}

// Registered on first use: the csBitmap boxes 20 x 20 (01-04), the csWinXP boxes 16 x 16 (05-08), both
// in the order checked, unchecked, checked disabled, unchecked disabled; the radios likewise.
void RegisterBoxResources()
{
    // The registry keeps pointers to the rows: their text lives as long as the program.
    static std::list<std::vector<std::string>> rowTexts;
    // The initialiser of a function-local static runs once, so later calls cost next to nothing
    // and callers may call this before each drawing. Each emplace_back on the list gives a fresh
    // store, and growing a list does not move the stores handed out before.
    static const bool registered = [] {
        const char* names[] = {"01", "02", "03", "04", "05", "06", "07", "08"};
        for (int i = 0; i < 8; ++i) {
            // The index arithmetic must agree with BoxResource. For i = 6 the name ends in 07, i %
            // 2 is 0 so it is checked, and i % 4 is 2 so it is disabled; BoxResource reaches the
            // same 7 from first = 5, checked, not enabled.
            const bool checked = i % 2 == 0, disabled = (i % 4) >= 2;
            RegisterBitmapResource(AnsiString("SGCHK") + names[i],
                                   TPixelMap{BoxLegend, CheckRows(i < 4 ? 20 : 16, checked, disabled, rowTexts.emplace_back())});
            // Radios are 16 x 16 in both groups; only the check boxes change size at i = 4.
            RegisterBitmapResource(AnsiString("SGRAD") + names[i],
                                   TPixelMap{BoxLegend, RadioRows(checked, disabled, rowTexts.emplace_back())});
        }
        return true;
    }();
    (void)registered;
}

// Node glyphs: the leaf pair (16 x 16, a triangle pointing right when contracted, down when expanded) and
// the small boxes (9 x 9, plus when contracted, minus when expanded).
void RegisterNodeResources()
{
    // The rows here are string literals, which last as long as the program, so unlike the boxes
    // they need no separate store. DrawNodeGlyph calls this before it draws one of these names,
    // and the rectangles it draws into are sized to the 16 and 9 pixels of the maps.
    static const bool registered = [] {
        static const std::vector<TPixelMapEntry> legend{{'.', clFuchsia}, {'f', 0x808080}, {'w', clWhite},
                                                        {'k', 0x404040}};
        RegisterBitmapResource("SGLEAFCLOSE", TPixelMap{legend,
                                                        {"................", "................", "................",
                                                         "......k.........", "......kk........", "......kkk.......",
                                                         "......kkkk......", "......kkkkk.....", "......kkkk......",
                                                         "......kkk.......", "......kk........", "......k.........",
                                                         "................", "................", "................",
                                                         "................"}});
        RegisterBitmapResource("SGLEAFOPEN", TPixelMap{legend,
                                                       {"................", "................", "................",
                                                        "................", "................", "...kkkkkkkkk....",
                                                        "....kkkkkkk.....", ".....kkkkk......", "......kkk.......",
                                                        ".......k........", "................", "................",
                                                        "................", "................", "................",
                                                        "................"}});
        RegisterBitmapResource("XPNODEC", TPixelMap{legend,
                                                    {".fffffff.", "fwwwwwwwf", "fwwwkwwwf", "fwwwkwwwf", "fwkkkkkwf",
                                                     "fwwwkwwwf", "fwwwkwwwf", "fwwwwwwwf", ".fffffff."}});
        RegisterBitmapResource("XPNODEO", TPixelMap{legend,
                                                    {".fffffff.", "fwwwwwwwf", "fwwwwwwwf", "fwwwwwwwf", "fwkkkkkwf",
                                                     "fwwwwwwwf", "fwwwwwwwf", "fwwwwwwwf", ".fffffff."}});
        return true;
    }();
    (void)registered;
}

// Forms the name under which RegisterBoxResources stored a picture. The first argument is 1 for
// the csBitmap group and 5 for the csWinXP group: first = 1, unchecked and disabled gives 1 + 1 +
// 2 = 4, so the name ends in 04. The zero is added because the registered names have two digits.
AnsiString BoxResource(const char* prefix, int first, bool checked, bool enabled)
{
    // first, first + 2 checked (enabled, disabled); first + 1, first + 3 unchecked.
    const int index = first + (checked ? 0 : 1) + (enabled ? 0 : 2);
    return AnsiString(prefix) + (index < 10 ? "0" : "") + IntToStr(index);
}

}  // namespace

// Gives only the top edge; for vaFull the callers also stretch the bottom to the cell's. Centring
// a height of 16 in a cell from 10 to 30 gives 10 + (20 - 16) / 2 = 12, and a graphic as tall as
// the cell or taller starts at the top plus 1 instead. The bottom placements are not limited, so a
// tall graphic there starts above the cell.
int TVedIvuzedOvuv::GraphicTop(const TRect& rect, TCellVAlign cellVAlign, int height)
{
    switch (cellVAlign) {
    case vaBottom:
        return rect.Bottom - height - 1;
    case vaCenter:
        return height < rect.Bottom - rect.Top ? rect.Top + (rect.Bottom - rect.Top - height) / 2 : rect.Top + 1;
    case vaUnderText:
        return rect.Bottom - height;
    case vaFull:
        return rect.Top;
    case vaTop:
    case vaAboveText:
    default:
        return rect.Top + 1;
    }
}

// Places the box by the text's alignment rather than by the graphic's CellHAlign. Room for the
// text is kept for ctCheckBox alone; the other kinds stand as if the cell held no text. The left
// edge is held at one pixel inside the cell or further right, so in a narrow cell the box is cut
// at its right side and its start stays visible.
TRect TVedIvuzedOvuv::CheckBoxPlace(const TRect& rect, TCellType type, TCellVAlign cellVAlign, int width, int height,
                                    TAlignment hAlign, TVAlignment vAlign, int tw) const
{
    // A check box follows the cell text's alignment where it differs from the grid's.
    if (vAlign != FVAlignment)
        cellVAlign = vAlign == vtaTop ? vaTop : vAlign == vtaCenter ? vaCenter : vaBottom;
    TRect box;
    // For centred text the box ends where the text begins. In a cell from 0 to 100 with tw = 40
    // and width = 16, the text starts at (100 - 40) / 2 = 30 and the box at 30 - 16 = 14.
    // Right-aligned, the same cell puts it at 100 - 40 - 16 - 1 = 43, left of the text.
    if (hAlign == taLeftJustify)
        box.Left = rect.Left + 1;
    else if (hAlign == taRightJustify)
        box.Left = std::max(rect.Left + 1, type == ctCheckBox ? rect.Right - tw - width - 1 : rect.Right - width - 1);
    else if (type == ctCheckBox && tw > 0)
        box.Left = std::max(rect.Left + 1, rect.Left + std::max(0, rect.Right - tw - rect.Left) / 2 - width);
    else
        box.Left = std::max(rect.Left + 1, rect.Left + std::max(0, rect.Right - width - rect.Left) / 2);
    box.Right = box.Left + width;
    box.Top = GraphicTop(rect, cellVAlign, height);
    // GraphicTop has answered the cell's top for vaFull, so the box then spans the cell's full
    // height and the height argument is not used.
    box.Bottom = cellVAlign == vaFull ? rect.Bottom : box.Top + height;
    return box;
}

// Works out the graphic's box, horizontally from CellHAlign and vertically through GraphicTop,
// then lets DrawGraphicInBox do the painting. textSpan tells where the text was really drawn; an
// empty span, with Right not beyond Left, means the place is reckoned from textWidth and the
// cell's edges. For check boxes and data check boxes it also notes the position in the graphic
// itself.
void TVedIvuzedOvuv::DrawCellGraphic(TCanvas* canvas, int col, int row, TRect rect, TCellGraphic* graphic, int width,
                                     int height, TGridDrawState state, TAlignment hAlign, TVAlignment vAlign,
                                     int textWidth, const TRect& textSpan)
{
    // Two pixels of gap are added to a real text width, while no text reserves nothing. This sum,
    // not the bare width, is what CheckBoxPlace receives as tw.
    const int tw = textWidth > 0 ? textWidth + 2 : 0;
    TRect box = rect;
    switch (graphic->CellHAlign) {
    case haLeft:
        box.Left = rect.Left + 1;
        break;
    case haCenter:
        box.Left = width < rect.Right - rect.Left ? rect.Left + (rect.Right - rect.Left - width) / 2 : rect.Left + 1;
        break;
    case haRight:
        box.Left = rect.Right - width - 1;
        break;
    case haFull:
        box.Left = rect.Left;
        break;
    // Beside centred text, or text whose drawing ignores the cell's alignment, a place reckoned from the
    // cell's edges would land on the text; where the text was drawn is the one place that never does.
    case haBeforeText:
        // With text drawn from 40 to 70 and a width of 16, the box starts at 40 - 1 - 16 = 23 and
        // ends at 39, one pixel clear of the text. Left-aligned text gets no such reckoning here:
        // the box takes the cell's edge.
        if (hAlign == taLeftJustify)
            box.Left = rect.Left + 1;
        else if (textSpan.Right > textSpan.Left)
            box.Left = std::max(rect.Left + 1, textSpan.Left - 1 - width);
        else
            box.Left = std::max(rect.Left + 1, rect.Right - tw - width);
        break;
    case haAfterText:
        // The mirror of the case above: for text drawn from 40 to 70 the box starts at 71. There
        // is no limit at the cell's right edge, so the box may reach past it when the text fills
        // the cell.
        if (hAlign == taRightJustify)
            box.Left = rect.Right - width - 1;
        else if (textSpan.Right > textSpan.Left)
            box.Left = textSpan.Right + 1;
        else
            box.Left = rect.Left + tw;
        break;
    }
    box.Right = graphic->CellHAlign == haFull ? rect.Right : box.Left + width;

    const TCellType type = graphic->CellType;
    const bool checkKind = type == ctCheckBox || type == ctDataCheckBox || type == ctVirtCheckBox || type == ctRowCheckBox;
    if (checkKind) {
        // The horizontal place found above is dropped for these kinds; the whole box comes from
        // CheckBoxPlace.
        box = CheckBoxPlace(rect, type, graphic->CellVAlign, width, height, hAlign, vAlign, tw);
    } else {
        box.Top = GraphicTop(rect, graphic->CellVAlign, height);
        box.Bottom = graphic->CellVAlign == vaFull ? rect.Bottom : box.Top + height;
    }
    if (type == ctCheckBox || type == ctDataCheckBox) {
        // Where the box stands in its cell, for a click that must hit it (IsInCheckBox); a cell's own box
        // only, the shared ones stand in many cells.
        const TRect cell = CellRect(DisplColIndex(col), row);
        // Both offsets are packed into one number, X in the low 16 bits and Y in the high 16: X =
        // 5 and Y = 3 give 5 + 3 * 65536 = 196613. A double holds any 32-bit integer exactly, so
        // nothing is lost in CellValue. X is at least 1, so the stored value is never 0 for a
        // check box.
        const auto offsetX = static_cast<uint32_t>(std::clamp(box.Left - cell.Left, 1, 0xFFFF));
        const auto offsetY = static_cast<uint32_t>(std::clamp(box.Top - cell.Top, 0, 0xFFFF));
        graphic->CellValue = static_cast<double>(offsetX | (offsetY << 16));
    }
    DrawGraphicInBox(canvas, col, row, rect, box, graphic, width, height, state, hAlign, vAlign);
}

// Paints one graphic by its type. Radio groups, rotated text, progress bars, range indicators,
// nodes and comment marks work from the whole cell in rect; the others use the box already placed.
// Several TCellGraphic fields change meaning with the type: CellAngle, for instance, is an angle,
// a stretch mode or a colour, so each case must be read with its own use of them.
void TVedIvuzedOvuv::DrawGraphicInBox(TCanvas* canvas, int col, int row, const TRect& rect, const TRect& box,
                                      TCellGraphic* graphic, int width, int height, TGridDrawState state,
                                      TAlignment hAlign, TVAlignment vAlign)
{
    const TCellType type = graphic->CellType;
    // Despite the callee's name the value reads as may be edited: false leads to the disabled look
    // of check boxes, radios and buttons. It starts as true, which holds unless GetCellReadOnly
    // changes it.
    bool editable = true;
    GetCellReadOnly(col, row, editable);
    // Kept because many cases recolour the brush. It is also the cell's background colour, which
    // the transparent bitmap below uses to fill its gaps.
    const TColor savedBrush = canvas->GetBrush()->GetColor();

    switch (type) {
    case ctBitmap:
        if (TBitmap* bitmap = graphic->GetBitmap()) {
            if (graphic->CellTransparent) {
                // In row-select mode a cell of a picked row counts as selected even without
                // gdSelected, except in the fixed columns. The focused cell is left out either way
                // and keeps the brush colour.
                const bool rowPicked = GetOptions().Contains(goRowSelect) && DisplColIndex(col) >= GetFixedColsEx() &&
                                       GetRowSelect(PaintSelectionRow(row));
                const bool selected = (state.Contains(gdSelected) || rowPicked) && !state.Contains(gdFocused);
                // The transparent look is composed in memory: BrushCopy puts the brush colour
                // wherever the bitmap has the colour of its top-left pixel. What reaches the
                // canvas is an opaque rectangle with its gaps in one flat colour, so that colour
                // has to match the background already painted.
                TBitmap back;
                back.SetWidth(width);
                back.SetHeight(height);
                back.GetCanvas()->GetBrush()->SetColor(selected ? FSelectionColor : savedBrush);
                back.GetCanvas()->FillRect(TRect(0, 0, width, height));
                back.GetCanvas()->BrushCopy(TRect(0, 0, width, height), bitmap, TRect(0, 0, width, height),
                                            bitmap->GetCanvas()->GetPixels(0, 0));
                canvas->Draw(box.Left, box.Top, &back);
            } else {
                canvas->Draw(box.Left, box.Top, bitmap);
            }
        }
        break;
    case ctIcon:
        if (TIcon* icon = graphic->GetIcon())
            canvas->Draw(box.Left, box.Top, icon);
        break;
    case ctImageList:
        if (FGridImages)
            FGridImages->Draw(canvas, box.Left, box.Top, graphic->CellIndex);
        break;
    case ctDataImage:
        if (FGridImages) {
            int value = 0;
            // A cell whose text gives no integer counts as 0, so the picture at CellIndex itself
            // is shown.
            try {
                value = GetInts(col, row);
            } catch (const Exception&) {
                value = 0;
            }
            // The cell's value comes from anywhere: the sum is taken beyond the int range.
            const std::int64_t index = std::int64_t{value} + graphic->CellIndex;
            // CellIndex serves as the base of a run of pictures: a cell value of 3 with CellIndex
            // 10 shows picture 13. An index outside the list, negative ones included, draws
            // nothing.
            if (index >= 0 && index < FGridImages->GetCount())
                FGridImages->Draw(canvas, box.Left, box.Top, static_cast<int>(index));
        }
        break;
    case ctImages:
        if (FGridImages && graphic->GetImages()) {
            int x = box.Left, y = box.Top;
            TIntList* images = graphic->GetImages();
            for (int i = 0; i < images->Count(); ++i) {
                FGridImages->Draw(canvas, x, y, images->GetInteger(i));
                // CellBoolean gives the direction, true for a row and false for a column. Each
                // step is one picture's size with no gap, and nothing here stops the run at the
                // cell's edge.
                if (graphic->CellBoolean)
                    x += FGridImages->GetWidth();
                else
                    y += FGridImages->GetHeight();
            }
        }
        break;
    case ctPicture:
        if (TPicture* picture = graphic->GetPicture(); picture && picture->GetGraphic()) {
            // CellAngle holds the stretch mode for this type. With noStretch the picture keeps its
            // own size from the box's corner; any other mode fits it to the box exactly, without
            // regard to its proportions.
            if (graphic->CellAngle == noStretch)
                canvas->Draw(box.Left, box.Top, picture->GetGraphic());
            else
                canvas->StretchDraw(box, picture->GetGraphic());
        }
        break;
    case ctFilePicture:
        // The file is read at each paint: one gone or damaged since leaves its cell without a picture, not the
        // rest of the grid unpainted with an error at every repaint.
        if (TFilePicture* picture = graphic->GetFilePicture()) {
            try {
                picture->DrawPicture(canvas, box);
            } catch (const Exception&) {
            }
        }
        break;
    case ctCheckBox:
    case ctRowCheckBox:
        DrawCheck(canvas, box, graphic->CellBoolean, editable, FControlLook->GetControlStyle());
        break;
    case ctDataCheckBox:
    case ctVirtCheckBox:
        // The state comes from the cell's text, not from CellBoolean: text that differs from what
        // GetCheckTrue answers shows as unchecked. The row and plain check boxes above use
        // CellBoolean instead.
        DrawCheck(canvas, box, GetCellEx(col, row) == GetCheckTrue(col, row), editable,
                  FControlLook->GetControlStyle());
        break;
    case ctRadio: {
        TStrings* strings = graphic->GetStrings();
        // The captions as they are now: a group made by CreateRadio gets its lines after it was added.
        DrawRadio(canvas, rect, strings ? strings->Count() : 0, graphic->CellIndex, strings, !editable, graphic->CellBoolean,
                  GetCellEx(col, row), state);
        break;
    }
    case ctRotated:
        DrawRotatedText(canvas, rect, graphic->CellAngle, GetCellEx(col, row), hAlign, vAlign);
        break;
    case ctProgress: {
        int value = 0;
        try {
            value = GetInts(col, row);
        } catch (const Exception&) {
            value = 0;
        }
        const Rudiviz::TControlStyle style = FControlLook->GetControlStyle();
        // The themed bar needs all of these at once; when one is missing the program's own bar is
        // drawn with the graphic's colours, so those colours have no effect on a themed bar.
        if ((style == csWinXP || style == csTheme) && FWinXPLook && FControlLook->GetProgressXP() && ThemesActive()) {
            TRect bar{rect.Left + FControlLook->GetProgressMarginX(), rect.Top + FControlLook->GetProgressMarginY(),
                      rect.Right - FControlLook->GetProgressMarginX(), rect.Bottom - FControlLook->GetProgressMarginY()};
            const HTHEME theme = OpenThemeData(GetHandle(), u"Progress");
            DrawThemeBackground(theme, canvas->GetHandle(), 1, 0, &bar, nullptr);
            // The filled part is measured inside the frame just drawn, two pixels in on each side.
            // A value of 50 in an inner width of 200 gives a chunk of 100 pixels.
            bar = TRect(bar.Left + 2, bar.Top + 2, bar.Right - 2, bar.Bottom - 2);
            // Not clamped to the bar, but a cell value at the end of the int range stays a drawable width.
            const double chunk = std::round(static_cast<double>(value) * (bar.Right - bar.Left) / 100.0);
            // Converting a double outside the int range to int is undefined in C++, so the limit
            // must be applied before the cast. The product is likewise taken in double so that it
            // cannot overflow.
            bar.Right = bar.Left + static_cast<int>(std::clamp(chunk, -double{GridMaxExtent}, double{GridMaxExtent}));
            DrawThemeBackground(theme, canvas->GetHandle(), 3, 1, &bar, nullptr);
            CloseThemeData(theme);
        } else {
            const TRect bar{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
            // With CellBoolean set, CellIndex and CellAngle carry the two text colours. Otherwise
            // each text colour is the inverse of its bar colour, for example 0xFF0000 becomes
            // 0x00FFFF. ColorToRGB must come first, since a system colour is an index with a flag
            // and inverting that would not give the opposite colour.
            const TColor textColor = graphic->CellBoolean ? static_cast<TColor>(graphic->CellIndex)
                                                          : static_cast<TColor>(ColorToRGB(graphic->CellColor) ^ 0xFFFFFF);
            const TColor bkTextColor = graphic->CellBoolean
                                           ? static_cast<TColor>(graphic->CellAngle)
                                           : static_cast<TColor>(ColorToRGB(graphic->CellColorTo) ^ 0xFFFFFF);
            DrawProgressLin(canvas, bar, graphic->CellColor, textColor, graphic->CellColorTo, bkTextColor, value,
                            FControlLook->GetProgressMarginX(), FControlLook->GetProgressMarginY(),
                            graphic->CellErrFrom, graphic->CellErrLen, graphic->CellText,
                            FControlLook->GetProgressBorderColor(), false);
        }
        break;
    }
    case ctProgressPie:
        // The pie has a fixed size of 20 x 20 from the box's corner and takes its figure from
        // CellAngle; the cell's text plays no part, unlike in the progress bar.
        DrawProgressPie(canvas, TRect(box.Left, box.Top, box.Left + 20, box.Top + 20), graphic->CellColor,
                        graphic->CellAngle, false);
        break;
    case ctRangeIndicator: {
        int value = 0;
        try {
            value = GetInts(col, row);
        } catch (const Exception&) {
            value = 0;
        }
        const TRect area{rect.Left + FControlLook->GetProgressMarginX(), rect.Top + FControlLook->GetProgressMarginY(),
                         rect.Right - FControlLook->GetProgressMarginX(), rect.Bottom - FControlLook->GetProgressMarginY()};
        DrawRangeIndicator(canvas, area, value, graphic->CellIndex, graphic->CellBoolean, graphic->CellColorTo,
                           graphic->CellColor);
        break;
    }
    case ctNode:
        DrawNodeGlyph(canvas, row, rect, graphic, state.Contains(gdFixed));
        break;
    case ctComment:
        if (FControlLook->GetCommentColor() != clNone) {
            // For a comment CellAngle is the mark's own colour, with clNone meaning the control
            // look's. A look colour of clNone switches the marks off altogether, even for a
            // comment that has its own.
            const TColor own = static_cast<TColor>(graphic->CellAngle);
            const TColor mark = own != clNone ? own : FControlLook->GetCommentColor();
            canvas->GetPen()->SetColor(mark);
            canvas->GetBrush()->SetColor(mark);
            const TPoint points[] = {{rect.Right - 7, rect.Top + 1}, {rect.Right - 2, rect.Top + 1},
                                     {rect.Right - 2, rect.Top + 6}};
            canvas->Polygon(points, 3);
            canvas->GetBrush()->SetColor(GetColor());
        }
        break;
    case ctButton:
    case ctBitButton: {
        // Where the button stands in its cell, for the mouse code (ButtonRect), which adds it to the whole
        // cell's corner: the room the grid lines take is part of the offset. Never a negative offset.
        const TRect cell = CellRect(DisplColIndex(col), row);
        // The same packing as for check boxes, with X in the low half, but here X may be 0. A box
        // that starts left of or above the cell is recorded at offset 0.
        const auto offsetX = static_cast<uint32_t>(std::clamp(box.Left - cell.Left, 0, 0xFFFF));
        const auto offsetY = static_cast<uint32_t>(std::clamp(box.Top - cell.Top, 0, 0xFFFF));
        graphic->CellValue = static_cast<double>(offsetX | (offsetY << 16));
        bool enabled = true;
        if (!FControlLook->GetNoDisabledButtonLook())
            enabled = editable;
        const bool pressed = graphic->CellBoolean;
        HDC dc = canvas->GetHandle();
        if (FWinXPLook && ThemesActive()) {
            const HTHEME theme = OpenThemeData(GetHandle(), u"button");
            // A disabled button gets the same state whether pressed or not; only an enabled one
            // shows the press.
            const int themeState = pressed ? (enabled ? 3 : 4) : (enabled ? 1 : 4);
            DrawThemeBackground(theme, dc, 1, themeState, &box, nullptr);
            CloseThemeData(theme);
        } else {
            TRect frame = box;
            DrawFrameControl(dc, &frame, DFC_BUTTON,
                             DFCS_BUTTONPUSH | (FControlLook->GetFlatButton() ? DFCS_FLAT : 0u) |
                                 (pressed ? DFCS_PUSHED : 0u));
        }
        const int inset = pressed ? 3 : 2;
        TRect caption{box.Left + inset, box.Top + inset, box.Right - inset, box.Bottom - inset};
        if (type == ctBitButton)
            if (TBitmap* glyph = graphic->GetBitmap(); glyph && !glyph->GetEmpty()) {
                DrawBitmapTransp(canvas, glyph, clBtnFace, caption);
                // The text is centred in what the glyph leaves free: a glyph 16 pixels wide moves
                // the left edge by 18. Without a glyph the caption has the full inner width.
                caption.Left += glyph->GetWidth() + 2;
            }
        // Without this the text would be drawn on a filled background and cover part of the button
        // face.
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, graphic->CellText, -1, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        break;
    }
    default:
        break;
    }
    // Each case leaves the switch by break so that it passes here. A return inside a case would
    // hand the changed brush to whatever is painted next, and that colour counts as the background
    // in several routines. The pen is not put back.
    canvas->GetBrush()->SetColor(savedBrush);
}

// Draws one check box in the given control style. The classic, flat, bevelled and themed looks are
// drawn by the system or by lines and make use of the look's check size; the csWinXP, csBitmap and
// csGlyph styles use pictures. The brush colour on entry must be the cell's background, as it is
// passed on for the transparent parts.
void TVedIvuzedOvuv::DrawCheck(TCanvas* canvas, TRect box, bool checked, bool enabled, Rudiviz::TControlStyle style)
{
    // Either setting changes the appearance alone: enabled is a local copy, so whether the cell
    // may be edited is not touched.
    if (FControlLook->GetNoDisabledCheckRadioLook() || FControlLook->GetCheckAlwaysActive())
        enabled = true;
    const int size = FControlLook->GetCheckSize();
    HDC dc = canvas->GetHandle();
    const TColor back = canvas->GetBrush()->GetColor();
    switch (style) {
    case csClassic:
    case csFlat: {
        // The square is centred in the box by its own size: in a box 16 wide a size of 13 starts
        // (16 - 13) / 2 = 1 pixel in.
        const int x = box.Left + (box.Right - box.Left - size) / 2, y = box.Top + (box.Bottom - box.Top - size) / 2;
        TRect square{x, y, x + size, y + size};
        DrawFrameControl(dc, &square, DFC_BUTTON,
                         DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0u) | (style == csFlat ? DFCS_FLAT : 0u) |
                             (enabled ? 0u : DFCS_INACTIVE));
        break;
    }
    case csWinXP:
        // Registration must come before the drawing by name; repeated calls do nothing more.
        RegisterBoxResources();
        DrawBitmapResourceTransp(canvas, back, box, BoxResource("SGCHK", 5, checked, enabled));
        break;
    case csBitmap:
        RegisterBoxResources();
        DrawBitmapResourceTransp(canvas, back, box, BoxResource("SGCHK", 1, checked, enabled));
        break;
    case csGlyph: {
        TBitmap* glyph = checked ? FControlLook->GetCheckedGlyph() : FControlLook->GetUnCheckedGlyph();
        if (glyph && !glyph->GetEmpty())
            DrawBitmapTransp(canvas, glyph, back, box);
        break;
    }
    case csBevelled: {
        canvas->GetBrush()->SetColor(enabled ? clBtnFace : clBtnShadow);
        canvas->GetPen()->SetColor(clBtnFace);
        canvas->Rectangle(box);
        canvas->GetPen()->SetColor(clBtnHighlight);
        // One pen path goes round the box: up the left side and along the top in the light colour,
        // then down the right side and back along the bottom in the dark one. Each LineTo starts
        // where the last ended, so changing the order would change which sides are light.
        canvas->MoveTo(box.Left, box.Bottom);
        canvas->LineTo(box.Left, box.Top);
        canvas->LineTo(box.Right, box.Top);
        canvas->GetPen()->SetColor(clBtnShadow);
        canvas->LineTo(box.Right, box.Bottom);
        canvas->LineTo(box.Left, box.Bottom);
        if (checked) {
            canvas->GetPen()->SetColor(enabled ? FControlLook->GetColor() : clGray);
            canvas->GetPen()->SetWidth(1);
            // Two short upright lines, one pixel apart, form the left arm of the tick, and two
            // slanting lines from its foot form the right arm; the doubling gives the stroke its
            // thickness.
            canvas->MoveTo(box.Left + 2, box.Top + size / 2);
            canvas->LineTo(box.Left + 2, box.Bottom - 2);
            canvas->MoveTo(box.Left + 3, box.Top - 1 + size / 2);
            canvas->LineTo(box.Left + 3, box.Bottom - 3);
            canvas->MoveTo(box.Left + 2, box.Bottom - 2);
            canvas->LineTo(box.Right - 2, box.Top + 2);
            canvas->MoveTo(box.Left + 3, box.Bottom - 2);
            canvas->LineTo(box.Right - 1, box.Top + 2);
        }
        // The face colour set above must not stay, because callers take the brush colour for the
        // cell's background.
        canvas->GetBrush()->SetColor(back);
        break;
    }
    case csTheme:
        if (FWinXPLook && ThemesActive()) {
            const TRect square{box.Left, box.Top, box.Left + size, box.Top + size};
            const HTHEME theme = OpenThemeData(GetHandle(), u"button");
            DrawThemeBackground(theme, dc, 3, checked ? (enabled ? 5 : 8) : (enabled ? 1 : 4), &square, nullptr);
            CloseThemeData(theme);
        }
        break;
    }
}

// Draws a group of count buttons with their captions, side by side or one below the other. The
// button with position index is selected; with index -1 the one whose caption equals the cell's
// text is. The loop counts from 1, while index and the strings count from 0.
void TVedIvuzedOvuv::DrawRadio(TCanvas* canvas, TRect rect, int count, int index, TStrings* strings, bool disabled,
                               bool horizontal, const AnsiString& cellText, TGridDrawState state)
{
    if (FControlLook->GetNoDisabledCheckRadioLook() || FControlLook->GetRadioAlwaysActive())
        disabled = false;
    HDC dc = canvas->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    const Rudiviz::TControlStyle style = FControlLook->GetControlStyle();
    const bool classic = style == csClassic || style == csFlat;
    const bool bitmapStyle = style == csWinXP || style == csBitmap || style == csGlyph;
    const int rs = FControlLook->GetRadioSize();
    // Classic and flat buttons follow the look's radio size; the other styles are laid out on 16
    // pixels, the size of the registered pictures.
    const int itemSize = classic ? rs : 16;
    const int textHeight = canvas->TextHeight("gh");
    // Outside the classic styles a line is at least 16 pixels high, so that buttons placed one
    // below the other do not overlap under a small font.
    const int lineHeight = classic ? textHeight : std::max(16, textHeight);
    const TColor back = canvas->GetBrush()->GetColor();
    const TColor savedFont = canvas->GetFont()->GetColor();
    if (state.Contains(gdSelected) && FShowSelection)
        canvas->GetFont()->SetColor(FSelectionTextColor);
    // The csGlyph style takes its pictures from the control look and needs no registered ones.
    if (bitmapStyle && style != csGlyph)
        RegisterBoxResources();
    int captionsWidth = 0;
    for (int i = 1; i <= count; ++i) {
        const bool hasCaption = strings && strings->Count() >= i;
        const AnsiString caption = hasCaption ? strings->Get(i - 1) : AnsiString();
        // For captions Blue and Red with index -1 and cell text Red, the second button is
        // selected. Equal captions would both be selected this way, and text that matches no
        // caption leaves the group without a selection. An index of 0 or more ignores the text.
        const bool selected = i - 1 == index || (index == -1 && hasCaption && caption == cellText);
        int x = 0, y = 0, textX = 0, textY = 0;
        if (horizontal) {
            // captionsWidth holds the captions already drawn to the left. With 16-pixel buttons
            // and captions 30 and 20 wide, the third button starts at rect.Left + 2 + 32 + 50 =
            // rect.Left + 84.
            x = rect.Left + 2 + (i - 1) * itemSize + captionsWidth;
            y = rect.Top + (rect.Bottom - rect.Top - itemSize) / 2;
            textX = x + itemSize;
            textY = bitmapStyle && style != csGlyph ? y + 1 : y - 2;
        } else {
            // With a line height of 16 the first button stands at rect.Top + 2 and the second at
            // rect.Top + 18. A button without a caption is centred across the cell instead of
            // standing at its left edge.
            y = rect.Top + (i - 1) * lineHeight + 2;
            x = hasCaption ? rect.Left + 2 : rect.Left + (rect.Right - rect.Left - itemSize) / 2;
            textX = classic ? rect.Left + rs + 6 : (bitmapStyle && style != csGlyph ? rect.Left + 18 : rect.Left + 20);
            textY = bitmapStyle && style != csGlyph ? y + 1 : rect.Top + (i - 1) * lineHeight;
        }
        if (classic) {
            const int size = style == csFlat ? rs + 2 : rs;
            TRect item{x, y, x + size, y + size};
            DrawFrameControl(dc, &item, DFC_BUTTON,
                             DFCS_BUTTONRADIO | (style == csFlat ? DFCS_FLAT : 0u) | (disabled ? DFCS_INACTIVE : 0u) |
                                 (selected ? DFCS_CHECKED : 0u));
        } else if (style == csBevelled) {
            canvas->GetBrush()->SetColor(clBtnFace);
            const TPoint diamond[] = {{x + 2, y + 8}, {x + 8, y + 2}, {x + 14, y + 8}, {x + 8, y + 14}};
            canvas->GetPen()->SetColor(clBtnFace);
            canvas->Polygon(diamond, 4);
            // The diamond's outline is drawn in two halves, left then right, and a selected button
            // swaps the two colours, which turns the raised look into a sunken one.
            canvas->GetPen()->SetColor(selected ? clGray : clWhite);
            canvas->MoveTo(x + 8, y + 14);
            canvas->LineTo(x + 2, y + 8);
            canvas->LineTo(x + 8, y + 2);
            canvas->GetPen()->SetColor(selected ? clWhite : clGray);
            canvas->LineTo(x + 14, y + 8);
            canvas->LineTo(x + 8, y + 14);
            if (selected) {
                canvas->GetBrush()->SetColor(FControlLook->GetColor());
                canvas->GetPen()->SetColor(FControlLook->GetColor());
                const TPoint inner[] = {{x + 6, y + 8}, {x + 8, y + 6}, {x + 10, y + 8}, {x + 8, y + 10}};
                canvas->Polygon(inner, 4);
            }
            canvas->GetBrush()->SetColor(back);
        } else if (style == csTheme) {
            if (FWinXPLook && ThemesActive()) {
                const TRect item{x, y, x + 16, y + 16};
                const HTHEME theme = OpenThemeData(GetHandle(), u"button");
                DrawThemeBackground(theme, dc, 2, selected ? (disabled ? 8 : 5) : (disabled ? 4 : 1), &item, nullptr);
                CloseThemeData(theme);
            }
        } else if (style == csGlyph) {
            TBitmap* glyph = selected ? FControlLook->GetRadioOnGlyph() : FControlLook->GetRadioOffGlyph();
            if (glyph && !glyph->GetEmpty())
                DrawBitmapTransp(canvas, glyph, back, TRect(x, y, x + 16, y + 16));
        } else {
            DrawBitmapResourceTransp(canvas, back, TRect(x, y, x + 16, y + 16),
                                     BoxResource("SGRAD", style == csWinXP ? 5 : 1, selected, !disabled));
        }
        if (hasCaption) {
            // A clear brush keeps TextOut from filling a rectangle behind the caption. The solid
            // style must return at once, as the next button's shapes are filled with the same
            // brush.
            canvas->GetBrush()->SetStyle(bsClear);
            canvas->TextOut(textX, textY, caption);
            canvas->GetBrush()->SetStyle(bsSolid);
            // The width is added after the drawing, so a caption moves the buttons that follow and
            // not its own.
            if (horizontal)
                captionsWidth += canvas->TextWidth(caption);
        }
    }
    canvas->GetFont()->SetColor(savedFont);
}

// Turns the text's four corners to find the upright rectangle the turned text needs, aligns that
// rectangle in the cell, and derives the start point from it. The angle is in degrees,
// counter-clockwise. Font orientation, text alignment mode and brush style are changed for the
// drawing and set back.
void TVedIvuzedOvuv::DrawRotatedText(TCanvas* canvas, TRect rect, int angle, const AnsiString& text,
                                     TAlignment hAlign, TVAlignment vAlign)
{
    // The text's box turned by the angle about its start point; the start placed so the turned box stands
    // in the cell by the text alignment.
    const int w = canvas->TextWidth(text), h = canvas->TextHeight(text);
    const double radians = angle * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    // Corners of the unturned box (0,0) (w,0) (0,h) (w,h) turned counter-clockwise on a y-down canvas.
    const double xs[] = {0, w * c, h * s, w * c + h * s};
    const double ys[] = {0, -w * s, h * c, -w * s + h * c};
    // At 90 degrees with w = 40 and h = 10, xs are 0, 0, 10, 10 and ys are 0, -40, 0, -40, so the
    // rectangle is 10 wide and 40 high and begins 40 above the start point.
    const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    const TRect inner{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
    const double boxW = maxX - minX, boxH = maxY - minY;
    double left = inner.Left, top = inner.Top;
    if (hAlign == taRightJustify)
        left = inner.Right - boxW;
    else if (hAlign == taCenter)
        left = inner.Left + (inner.Right - inner.Left - boxW) / 2;
    if (vAlign == vtaBottom)
        top = inner.Bottom - boxH;
    else if (vAlign == vtaCenter)
        top = inner.Top + (inner.Bottom - inner.Top - boxH) / 2;
    // The start point is seldom the rectangle's corner, so the smallest corner values are taken
    // off again. In the 90-degree example, aligned to the top, y becomes top + 40: the text starts
    // low and runs upward.
    const int x = static_cast<int>(std::lround(left - minX)), y = static_cast<int>(std::lround(top - minY));
    TFont* font = canvas->GetFont();
    const int savedOrientation = font->GetOrientation();
    // Font orientation counts in tenths of a degree.
    font->SetOrientation(angle * 10);
    // The corner reckoning holds only if x and y mean the top-left start of the text, so that mode
    // is set here whatever the canvas had before.
    const UINT savedAlign = SetTextAlign(canvas->GetHandle(), TA_LEFT | TA_TOP);
    canvas->GetBrush()->SetStyle(bsClear);
    // The text is clipped to the inner rectangle, so a text too long for the cell does not run
    // into its neighbours.
    canvas->TextRect(inner, x, y, text);
    canvas->GetBrush()->SetStyle(bsSolid);
    SetTextAlign(canvas->GetHandle(), savedAlign);
    font->SetOrientation(savedOrientation);
}

// Draws the expand or contract sign of a node row, preceded by its pieces of the tree line when
// the tree is shown. The sign comes after the lines so that it lies over them. CellBoolean on the
// node means contracted.
void TVedIvuzedOvuv::DrawNodeGlyph(TCanvas* canvas, int row, const TRect& rect, const TCellGraphic* node, bool fixed)
{
    const int indent = FCellNode->GetNodeIndent();
    const int own = NodeIndent(row);
    // The sign stands in the last step of the row's own indentation: with a step of 20 and an own
    // indentation of 40 it starts at rect.Left + 20.
    int left = rect.Left + own - indent;
    const bool contracted = node->CellBoolean;
    // Header and footer rows get no tree lines; the neighbours' indentation is asked for normal
    // rows alone.
    const bool normalRow = row >= GetFixedRowsEx() && row < GetRowCount() - FFixedFooters;
    if (FCellNode->GetShowTree() && normalRow) {
        TPen* pen = canvas->GetPen();
        pen->SetColor(FCellNode->GetTreeColor());
        pen->SetWidth(1);
        const int x = left + indent / 2 + 2;
        if (row + 1 < GetRowCount()) {
            const int next = NodeIndent(row + 1);
            // The line goes on downward when the next row is indented too, except below a
            // contracted node that is followed by a shallower row.
            if (next > 0 && !(contracted && next < own)) {
                canvas->MoveTo(x, rect.Top + 6);
                canvas->LineTo(x, rect.Bottom);
            }
        }
        // The upper piece joins this row to the one above when that one is indented at least as
        // deeply.
        if (NodeIndent(row - 1) >= own) {
            canvas->MoveTo(x, rect.Top);
            canvas->LineTo(x, rect.Top + 6);
        }
    }
    if (fixed && !FFlat && (FLook == glSoft || FLook == glGradient || FLook == glXP || FLook == glListView))
        left += 1;

    const TColor brush = canvas->GetBrush()->GetColor();
    const TNodeType type = FCellNode->GetNodeType();
    // This draws just the raised band from the sign to the cell's right edge. The type matches
    // none of the picture branches below, so its sign is the raised or sunken box at the end.
    if (type == cn3D) {
        TRect frame{left, rect.Top, rect.Right, rect.Bottom};
        canvas->GetBrush()->SetColor(FCellNode->GetColor());
        canvas->FillRect(frame);
        Frame3D(canvas, frame, clWhite, clGray, 1);
    }
    TBitmap* expand = FCellNode->GetExpandGlyph();
    TBitmap* contract = FCellNode->GetContractGlyph();
    if (type == cnLeaf) {
        RegisterNodeResources();
        DrawBitmapResourceTransp(canvas, brush, TRect(left, rect.Top + 2, left + 16, rect.Top + 18),
                                 contracted ? "SGLEAFCLOSE" : "SGLEAFOPEN");
    } else if (type == cnXP) {
        // The rectangle is 9 pixels each way, the size of the registered picture.
        RegisterNodeResources();
        DrawBitmapResourceTransp(canvas, brush, TRect(left + 4, rect.Top + 6, left + 13, rect.Top + 15),
                                 contracted ? "XPNODEC" : "XPNODEO");
    } else if (type == cnGlyph && !expand->GetEmpty() && !contract->GetEmpty()) {
        TBitmap* glyph = contracted ? contract : expand;
        // The contract glyph's height places both pictures, so the sign's top edge stays put when
        // the node is opened or closed, even if the two differ in height.
        const int top = rect.Top + std::max(0, rect.Bottom - rect.Top - contract->GetHeight()) / 2;
        DrawBitmapTransp(canvas, glyph, brush, TRect(left, top, left + glyph->GetWidth(), top + glyph->GetHeight()));
    } else {
        canvas->GetBrush()->SetColor(FCellNode->GetColor());
        // The 8-pixel sign is centred in the row's height, for a height of 20 at rect.Top + 6. In
        // a row lower than 8 pixels it starts at the top. This branch also serves the glyph type
        // when either of its two pictures is empty.
        const int top = rect.Top + std::max(0, rect.Bottom - rect.Top - 8) / 2;
        TRect box{left + 4, top, left + 12, top + 8};
        if (type == cnFlat) {
            canvas->GetPen()->SetColor(FCellNode->GetNodeColor());
            canvas->Rectangle(TRect(box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1));
            // The horizontal stroke alone reads as a minus; the upright one added for a contracted
            // node makes it a plus. LineTo leaves out its end point, so each stroke is 5 pixels
            // long.
            canvas->MoveTo(box.Left + 1, box.Top + 3);
            canvas->LineTo(box.Left + 6, box.Top + 3);
            if (contracted) {
                canvas->MoveTo(box.Left + 3, box.Top + 1);
                canvas->LineTo(box.Left + 3, box.Top + 6);
            }
        } else {
            canvas->FillRect(box);
            DrawEdge(canvas->GetHandle(), &box, contracted ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT | BF_SOFT);
        }
    }
    // Put back for the caller, since the band and the box signs recolour it. The pen keeps its
    // last colour.
    canvas->GetBrush()->SetColor(brush);
}

// Draws the connecting lines in a row's indentation: a branch toward the row's own content, the
// upright line it hangs on, and one upright line for each level further out. The level comes from
// the record kept under column 0, and a row without one counts as level 0, which leaves only what
// GetNodeSpanType asks for.
void TVedIvuzedOvuv::DrawTreeLines(TCanvas* canvas, int row, const TRect& rect)
{
    const TCellProperties* record = FRecords.Find(0, row);
    const int level = record ? record->NodeLevel : 0;
    const int indent = FCellNode->GetNodeIndent();
    const int left = rect.Left + NodeIndent(row);
    const int mid = rect.Top + (rect.Bottom - rect.Top) / 2;
    TPen* pen = canvas->GetPen();
    pen->SetColor(FCellNode->GetTreeColor());
    pen->SetWidth(1);
    if (level > 0) {
        canvas->MoveTo(left - 4, mid);
        // The branch is 8 pixels long, or runs to the cell's right edge when the full tree is
        // wanted.
        canvas->LineTo(FCellNode->GetShowTreeFull() ? rect.Right : left + 4, mid);
    }
    // For 1 the upright line stops at the middle of the row, so the branch ends there. For 2 it
    // runs on, 4 pixels past the cell's bottom, toward the next row. Other values draw no upright
    // line here.
    const int span = GetNodeSpanType(row);
    if (span == 1) {
        canvas->MoveTo(left - 4, rect.Top);
        canvas->LineTo(left - 4, mid);
    } else if (span == 2) {
        canvas->MoveTo(left - 4, rect.Top);
        canvas->LineTo(left - 4, rect.Bottom + 4);
    }
    const bool lastRow = row >= GetRowCount() - 1;
    const TCellProperties* next = lastRow ? nullptr : FRecords.Find(0, row + 1);
    const int nextLevel = next ? next->NodeLevel : 0;
    // The lines go outward by one step each: with left = 100, a step of 20 and level 2 they stand
    // at x = 76 and 56.
    for (int i = 1; i <= level; ++i) {
        const int x = left - 4 - indent * i;
        canvas->MoveTo(x, rect.Top);
        if (lastRow || nextLevel != 0)
            canvas->LineTo(x, rect.Bottom + 4);
        else {
            // When the next row is at level 0 the outer lines end here, at the row's middle. Each
            // but the outermost gets a joint to the right, reaching the line one step further in:
            // at level 2 with left = 100 it goes from 76 to 96, where the row's own line stands.
            canvas->LineTo(x, mid);
            if (level > i)
                canvas->LineTo(x + indent, mid);
        }
    }
    pen->SetStyle(psSolid);
}
