// The string grid's cell graphics and in-cell controls: making, replacing and freeing a cell's graphic,
// the operations that add each kind, check boxes and radio groups with their toggles, and the size a
// graphic asks of the cell.
#include "grid/core/Rudiviz.h"

#include "framework/graphics/ImgList.h"
#include "grid/support/Gxobj.h"

#include <cmath>

// Hangs one TCellGraphic on a cell and lets CellType decide what its general fields mean:
// CellIndex is an image number for one kind, a packed size for a button and a text colour for a
// progress bar. Adding normally runs through CreateCellGraphic, which replaces the former graphic
// before the kind's fields are filled, and removal runs through FreeCellGraphic once the kind
// matches. FSpareCellGraphic is one shared object that serves the row check boxes and is not
// deleted here. Toggles find their state in the graphic, the cell text or the row selection, and
// GraphicSize turns the same fields into an extent.
TCellGraphic* TVedIvuzedOvuv::GraphicOf(int col, int row)
{
    // The cast gives null both for a cell without an object and for an object of another class, so
    // callers treat the two alike as "no graphic".
    return dynamic_cast<TCellGraphic*>(GetGraphicObjectEx(col, row));
}

// Asks the base cell instead of the cell itself, so the Has... queries built on it give the base
// cell's answer for the cells that BaseCell maps to it.
TCellType TVedIvuzedOvuv::BaseCellType(int col, int row)
{
    const TPoint base = BaseCell(col, row);
    return GetCellType(base.X, base.Y);
}

// With row selection boxes on, column 0 answers with the shared spare graphic whatever the cell
// itself holds. The spare is refilled on each such call, so its values are good only until the
// next one for another row, and a caller must neither keep nor delete it.
TCellGraphic* TVedIvuzedOvuv::GetCellGraphic(int col, int row)
{
    if (col == 0 && FMouseActions->GetHotmailRowSelect()) {
        FSpareCellGraphic->CellType = ctRowCheckBox;
        FSpareCellGraphic->CellTransparent = FControlLook->GetControlStyle() == csFlat;
        // The state is taken afresh from the row selection, which is the real store; the spare's
        // CellBoolean is only a copy for the caller to read.
        FSpareCellGraphic->CellBoolean = GetRowSelect(RowSelectIndex(row));
        return FSpareCellGraphic;
    }
    return GraphicOf(col, row);
}

// Puts a new, still unfilled graphic in the cell and returns it for the caller to set up. The
// result is never null, so the Add methods can chain a Set call straight onto it.
TCellGraphic* TVedIvuzedOvuv::CreateCellGraphic(int col, int row)
{
    // Fetched before the new graphic is stored, since afterwards the cell no longer leads to the
    // old one and it could not be deleted.
    TCellGraphic* old = GraphicOf(col, row);
    auto* graphic = new TCellGraphic();
    SetGraphicObjectEx(col, row, graphic);
    // Reading the cell back shows whether the store took the graphic. If not, FUnheldCellGraphic
    // owns it, so the caller still gets a usable object and nothing leaks; it lives until the next
    // graphic that is not taken replaces it. The old graphic is left alone on this path.
    if (GetGraphicObjectEx(col, row) != graphic) {
        FUnheldCellGraphic.reset(graphic);
        return graphic;
    }
    if (old != FSpareCellGraphic)
        delete old;
    // The column given here can differ from the one it is displayed in, and then the displayed
    // column has to be repainted as well.
    if (DisplColIndex(col) != col)
        RepaintCell(DisplColIndex(col), row);
    return graphic;
}

// Returns true only when the cell had a graphic, which lets callers such as RemoveCheckBox repaint
// just when something went away.
bool TVedIvuzedOvuv::FreeCellGraphic(int col, int row)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic)
        return false;
    // The shared check-box graphics are only let go.
    if (graphic != FSpareCellGraphic && graphic->CellType != ctVirtCheckBox && graphic->CellType != ctRowCheckBox)
        delete graphic;
    // The pointer is cleared for the shared graphics as well as for deleted ones; otherwise the
    // cell would go on showing a shared box or point at freed memory.
    FRecords.Find(col, row)->FGraphicObj = nullptr;
    return true;
}

// The type test protects a cell that has since been given another kind: RemoveBitmap on a cell
// that now holds a button leaves the button and returns false.
bool TVedIvuzedOvuv::RemoveCellGraphic(int col, int row, TCellType cellType)
{
    if (GetCellType(col, row) != cellType)
        return false;
    return FreeCellGraphic(col, row);
}

// ---- pictures and images ----

void TVedIvuzedOvuv::AddBitmap(int col, int row, TBitmap* bitmap, bool transparent, TCellHAlign hAlign,
                               TCellVAlign vAlign)
{
    CreateCellGraphic(col, row)->SetBitmap(bitmap, transparent, hAlign, vAlign);
}

// Makes an empty bitmap for the caller to draw in or load, where AddBitmap takes one the caller
// already has.
TBitmap* TVedIvuzedOvuv::CreateBitmap(int col, int row, bool transparent, TCellHAlign hAlign, TCellVAlign vAlign)
{
    TCellGraphic* graphic = CreateCellGraphic(col, row);
    auto* bitmap = new TBitmap();
    graphic->SetBitmap(bitmap, transparent, hAlign, vAlign);
    // Set only where the object was made here. The Add methods leave the flag alone, so it tells
    // the grid's own bitmap from one passed in. It is set after SetBitmap, once the graphic holds
    // the object.
    graphic->CellCreated = true;
    return bitmap;
}

TBitmap* TVedIvuzedOvuv::GetBitmap(int col, int row)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    // The type is tested first, so a cell holding another kind gives null and not an object of the
    // wrong sort.
    return graphic && graphic->CellType == ctBitmap ? graphic->GetBitmap() : nullptr;
}

void TVedIvuzedOvuv::RemoveBitmap(int col, int row) { RemoveCellGraphic(col, row, ctBitmap); }

void TVedIvuzedOvuv::AddPicture(int col, int row, TPicture* picture, bool transparent, TStretchMode stretchMode,
                                int margin, TCellHAlign hAlign, TCellVAlign vAlign)
{
    CreateCellGraphic(col, row)->SetPicture(picture, transparent, stretchMode, margin, hAlign, vAlign);
}

TPicture* TVedIvuzedOvuv::CreatePicture(int col, int row, bool transparent, TStretchMode stretchMode, int margin,
                                        TCellHAlign hAlign, TCellVAlign vAlign)
{
    // Replacing the graphic comes before the picture is made; any picture the cell showed before
    // is no longer reachable through it.
    TCellGraphic* graphic = CreateCellGraphic(col, row);
    auto* picture = new TPicture();
    graphic->SetPicture(picture, transparent, stretchMode, margin, hAlign, vAlign);
    graphic->CellCreated = true;
    return picture;
}

TPicture* TVedIvuzedOvuv::GetPicture(int col, int row)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    return graphic && graphic->CellType == ctPicture ? graphic->GetPicture() : nullptr;
}

void TVedIvuzedOvuv::RemovePicture(int col, int row) { RemoveCellGraphic(col, row, ctPicture); }

void TVedIvuzedOvuv::AddFilePicture(int col, int row, TFilePicture* picture, bool transparent,
                                    TStretchMode stretchMode, int margin, TCellHAlign hAlign, TCellVAlign vAlign)
{
    CreateCellGraphic(col, row)->SetFilePicture(picture, transparent, stretchMode, margin, hAlign, vAlign);
}

// Follows CreatePicture step for step, with a TFilePicture as the object made and marked as
// created here.
TFilePicture* TVedIvuzedOvuv::CreateFilePicture(int col, int row, bool transparent, TStretchMode stretchMode,
                                                int margin, TCellHAlign hAlign, TCellVAlign vAlign)
{
    TCellGraphic* graphic = CreateCellGraphic(col, row);
    auto* picture = new TFilePicture();
    graphic->SetFilePicture(picture, transparent, stretchMode, margin, hAlign, vAlign);
    graphic->CellCreated = true;
    return picture;
}

TFilePicture* TVedIvuzedOvuv::GetFilePicture(int col, int row)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    return graphic && graphic->CellType == ctFilePicture ? graphic->GetFilePicture() : nullptr;
}

void TVedIvuzedOvuv::RemoveFilePicture(int col, int row) { RemoveCellGraphic(col, row, ctFilePicture); }

void TVedIvuzedOvuv::AddIcon(int col, int row, TIcon* icon, TCellHAlign hAlign, TCellVAlign vAlign)
{
    CreateCellGraphic(col, row)->SetIcon(icon, hAlign, vAlign);
}

TIcon* TVedIvuzedOvuv::CreateIcon(int col, int row, TCellHAlign hAlign, TCellVAlign vAlign)
{
    TCellGraphic* graphic = CreateCellGraphic(col, row);
    auto* icon = new TIcon();
    graphic->SetIcon(icon, hAlign, vAlign);
    graphic->CellCreated = true;
    return icon;
}

void TVedIvuzedOvuv::RemoveIcon(int col, int row) { RemoveCellGraphic(col, row, ctIcon); }

// Without an image list the call does nothing at all, so a graphic already in the cell stays.
void TVedIvuzedOvuv::AddImageIdx(int col, int row, int index, TCellHAlign hAlign, TCellVAlign vAlign)
{
    if (FGridImages)
        CreateCellGraphic(col, row)->SetImageIdx(index, hAlign, vAlign);
}

// On false, index keeps the value the caller gave it. An image number counts only while the grid
// has an image list, even if the graphic still holds one.
bool TVedIvuzedOvuv::GetImageIdx(int col, int row, int& index)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!FGridImages || !graphic || graphic->CellType != ctImageList)
        return false;
    index = graphic->CellIndex;
    return true;
}

void TVedIvuzedOvuv::RemoveImageIdx(int col, int row) { RemoveCellGraphic(col, row, ctImageList); }

// Stores an offset and no image number, which is why GetImageIdx, looking for ctImageList, answers
// false for such a cell.
void TVedIvuzedOvuv::AddDataImage(int col, int row, int offset, TCellHAlign hAlign, TCellVAlign vAlign)
{
    if (FGridImages)
        CreateCellGraphic(col, row)->SetDataImage(offset, hAlign, vAlign);
}

void TVedIvuzedOvuv::RemoveDataImage(int col, int row) { RemoveCellGraphic(col, row, ctDataImage); }

// Goes through the base cell, unlike RemoveDataImage, which looks at exactly the cell it is given.
bool TVedIvuzedOvuv::HasDataImage(int col, int row) { return BaseCellType(col, row) == ctDataImage; }

void TVedIvuzedOvuv::AddMultiImage(int col, int row, int dir, TCellHAlign hAlign, TCellVAlign vAlign)
{
    if (!FGridImages)
        return;
    // The graphic reports changes of its image set through this callback, passing the cell as c
    // and r. The callback captures the grid itself, so the graphic must not call it once the grid
    // is gone.
    CreateCellGraphic(col, row)->SetMultiImage(col, row, dir, hAlign, vAlign, [this](TObject* sender, int c, int r) {
        MultiImageChanged(sender, c, r);
    });
}

void TVedIvuzedOvuv::RemoveMultiImage(int col, int row)
{
    if (RemoveCellGraphic(col, row, ctImages))
        RepaintCell(col, row);
}

void TVedIvuzedOvuv::MultiImageChanged(TObject*, int col, int row) { RepaintCell(col, row); }

// ---- progress, range, comments, markers ----

void TVedIvuzedOvuv::AddProgress(int col, int row, TColor color, TColor bkColor)
{
    // Every field a progress bar uses is written here, so the Ex and Formatted variants need only
    // overwrite what differs.
    TCellGraphic* graphic = CreateCellGraphic(col, row);
    graphic->CellType = ctProgress;
    graphic->CellHAlign = haLeft;
    graphic->CellVAlign = vaTop;
    graphic->CellColor = color;
    graphic->CellColorTo = bkColor;
    // For a progress bar these two fields carry the minimum and maximum, here 0 and 100, and no
    // marker position; AddProgressFormatted puts its own range in the same place.
    graphic->CellErrFrom = 0;
    graphic->CellErrLen = 100;
    graphic->CellText = "";
    graphic->CellBoolean = false;
}

void TVedIvuzedOvuv::AddProgressEx(int col, int row, TColor color, TColor textColor, TColor bkColor,
                                   TColor bkTextColor)
{
    // Must come first: it replaces the graphic and sets CellBoolean to false, which would undo the
    // settings below.
    AddProgress(col, row, color, bkColor);
    TCellGraphic* graphic = GraphicOf(col, row);
    // The two text colours travel as integers in fields a progress bar has no other use for.
    // CellBoolean then tells a bar that was given text colours from one made by AddProgress alone.
    graphic->CellIndex = static_cast<int>(textColor);
    graphic->CellAngle = static_cast<int>(bkTextColor);
    graphic->CellBoolean = true;
}

void TVedIvuzedOvuv::AddProgressFormatted(int col, int row, TColor color, TColor textColor, TColor bkColor,
                                          TColor bkTextColor, const AnsiString& format, int min, int max)
{
    // Builds up in three layers: AddProgress lays the base, AddProgressEx adds the text colours,
    // and the format and range set below replace the empty text and the 0 to 100.
    AddProgressEx(col, row, color, textColor, bkColor, bkTextColor);
    TCellGraphic* graphic = GraphicOf(col, row);
    graphic->CellText = format;
    graphic->CellErrFrom = min;
    graphic->CellErrLen = max;
}

void TVedIvuzedOvuv::RemoveProgress(int col, int row) { RemoveCellGraphic(col, row, ctProgress); }

void TVedIvuzedOvuv::AddProgressPie(int col, int row, TColor color, int value)
{
    TCellGraphic* graphic = CreateCellGraphic(col, row);
    graphic->CellType = ctProgressPie;
    graphic->CellHAlign = haBeforeText;
    graphic->CellVAlign = vaTop;
    graphic->CellColor = color;
    // The pie keeps its value in CellAngle as given, without limiting or converting it;
    // SetProgressPie writes the same field.
    graphic->CellAngle = value;
}

// Changes the value in place, so the colour and placement survive and no new graphic is made. A
// cell without a pie is left as it is.
void TVedIvuzedOvuv::SetProgressPie(int col, int row, int value)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic || graphic->CellType != ctProgressPie)
        return;
    graphic->CellAngle = value;
    RepaintCell(col, row);
}

void TVedIvuzedOvuv::RemoveProgressPie(int col, int row) { RemoveCellGraphic(col, row, ctProgressPie); }

void TVedIvuzedOvuv::AddRangeIndicator(int col, int row, int range, TColor posColor, TColor negColor, bool showValue)
{
    TCellGraphic* graphic = CreateCellGraphic(col, row);
    graphic->CellType = ctRangeIndicator;
    graphic->CellHAlign = haLeft;
    graphic->CellVAlign = vaTop;
    // CellIndex holds the range for this kind, and the two colours for positive and negative
    // values share the fields a progress bar uses for its bar and background.
    graphic->CellIndex = range;
    graphic->CellColor = posColor;
    graphic->CellColorTo = negColor;
    graphic->CellBoolean = showValue;
}

void TVedIvuzedOvuv::RemoveRangeIndicator(int col, int row) { RemoveCellGraphic(col, row, ctRangeIndicator); }

void TVedIvuzedOvuv::AddComment(int col, int row, const AnsiString& comment)
{
    // clNone records that the comment has no colour of its own.
    AddColorComment(col, row, comment, clNone);
}

void TVedIvuzedOvuv::AddColorComment(int col, int row, const AnsiString& comment, TColor color)
{
    TCellGraphic* graphic = CreateCellGraphic(col, row);
    graphic->CellType = ctComment;
    graphic->CellHAlign = haLeft;
    graphic->CellVAlign = vaTop;
    graphic->CellText = comment;
    // The colour goes into CellAngle as an integer, so whoever reads it must cast it back to
    // TColor.
    graphic->CellAngle = static_cast<int>(color);
}

// Answers the question and fetches the text in one call; comment is left untouched when the result
// is false.
bool TVedIvuzedOvuv::IsComment(int col, int row, AnsiString& comment)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic || graphic->CellType != ctComment)
        return false;
    comment = graphic->CellText;
    return true;
}

void TVedIvuzedOvuv::RemoveComment(int col, int row) { RemoveCellGraphic(col, row, ctComment); }

// Every real column, the hidden ones too.
void TVedIvuzedOvuv::RemoveAllComments()
{
    // RemoveComment checks the kind in each cell, so other graphics met on the way stay.
    for (int col = 0; col < GetAllColCount(); ++col)
        for (int row = 0; row < GetRowCount(); ++row)
            RemoveComment(col, row);
}

// A marker is no kind of its own but two fields on whatever graphic the cell has, so a cell can
// show an image and a marker together.
void TVedIvuzedOvuv::AddMarker(int col, int row, int errFrom, int errLen)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic) {
        // A cell without a graphic gets one of type ctEmpty, which exists only to carry the
        // marker; RemoveMarker knows it by that type.
        graphic = CreateCellGraphic(col, row);
        graphic->CellType = ctEmpty;
    }
    graphic->CellErrFrom = errFrom;
    graphic->CellErrLen = errLen;
    RepaintCell(col, row);
}

void TVedIvuzedOvuv::RemoveMarker(int col, int row)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic)
        return;
    // A ctEmpty graphic has no purpose beyond its marker and is freed whole. With another kind,
    // freeing would take the user's image or button along, so only the two marker fields are
    // cleared.
    if (graphic->CellType == ctEmpty) {
        FreeCellGraphic(col, row);
    } else {
        graphic->CellErrFrom = 0;
        graphic->CellErrLen = 0;
    }
}

void TVedIvuzedOvuv::RemoveAllMarkers()
{
    for (int col = 0; col < GetAllColCount(); ++col)
        for (int row = 0; row < GetRowCount(); ++row)
            RemoveMarker(col, row);
}

void TVedIvuzedOvuv::GetMarker(int col, int row, int& errFrom, int& errLen)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    // Both values are always set; 0 and 0 stand for no marker, the same state RemoveMarker leaves
    // behind.
    errFrom = graphic ? graphic->CellErrFrom : 0;
    errLen = graphic ? graphic->CellErrLen : 0;
}

// ---- buttons ----

void TVedIvuzedOvuv::AddButton(int col, int row, int width, int height, const AnsiString& caption,
                               TCellHAlign hAlign, TCellVAlign vAlign)
{
    CreateCellGraphic(col, row)->SetButton(width, height, caption, hAlign, vAlign);
}

void TVedIvuzedOvuv::AddBitButton(int col, int row, int width, int height, const AnsiString& caption, TBitmap* glyph,
                                  TCellHAlign hAlign, TCellVAlign vAlign)
{
    CreateCellGraphic(col, row)->SetBitButton(width, height, caption, glyph, hAlign, vAlign);
}

// The returned glyph is empty and is already attached to the button, so what the caller draws in
// it belongs to this button.
TBitmap* TVedIvuzedOvuv::CreateBitButton(int col, int row, int width, int height, const AnsiString& caption,
                                         TCellHAlign hAlign, TCellVAlign vAlign)
{
    TCellGraphic* graphic = CreateCellGraphic(col, row);
    auto* glyph = new TBitmap();
    graphic->SetBitButton(width, height, caption, glyph, hAlign, vAlign);
    graphic->CellCreated = true;
    return glyph;
}

void TVedIvuzedOvuv::SetButtonText(int col, int row, const AnsiString& caption)
{
    if (TCellGraphic* graphic = GraphicOf(col, row)) {
        graphic->CellText = caption;
        RepaintCell(col, row);
    }
}

AnsiString TVedIvuzedOvuv::GetButtonText(int col, int row)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    return graphic ? graphic->CellText : AnsiString();
}

// Sets the pressed look only: the state goes into CellBoolean and the cell is repainted, with no
// click raised here.
void TVedIvuzedOvuv::PushButton(int col, int row, bool pressed)
{
    if (TCellGraphic* graphic = GraphicOf(col, row)) {
        graphic->CellBoolean = pressed;
        RepaintCell(col, row);
    }
}

void TVedIvuzedOvuv::RemoveButton(int col, int row)
{
    // Each call acts on its own kind only, so both are needed to cover plain buttons and those
    // with a glyph.
    RemoveCellGraphic(col, row, ctButton);
    RemoveCellGraphic(col, row, ctBitButton);
}

bool TVedIvuzedOvuv::HasButton(int col, int row)
{
    const TCellType type = BaseCellType(col, row);
    return type == ctButton || type == ctBitButton;
}

// Gives the button's place in the same coordinates as CellRect, or an empty rectangle when the
// cell has no graphic.
TRect TVedIvuzedOvuv::ButtonRect(int col, int row)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic)
        return {};
    const TRect cell = CellRect(col, row);
    // Offset and size are each packed in one integer, horizontal part in the low 16 bits and
    // vertical part in the high 16. With a cell at 100, 40, an offset of 0x00030002 and a size of
    // 0x00140050, the button starts at 102, 43, is 80 wide and 20 high, and so ends at 182, 63.
    // The unsigned type keeps the right shift from dragging in a sign bit.
    const auto offset = static_cast<unsigned>(graphic->CellValue);
    const auto size = static_cast<unsigned>(graphic->CellIndex);
    TRect rect;
    rect.Left = cell.Left + static_cast<int>(offset & 0xFFFF);
    rect.Top = cell.Top + static_cast<int>(offset >> 16);
    rect.Right = rect.Left + static_cast<int>(size & 0xFFFF);
    rect.Bottom = rect.Top + static_cast<int>(size >> 16);
    // The full placements come last because they override the packed values, each in its own
    // direction: a button can fill the height and still keep its stored width.
    if (graphic->CellVAlign == vaFull) {
        rect.Top = cell.Top;
        rect.Bottom = cell.Bottom;
    }
    if (graphic->CellHAlign == haFull) {
        rect.Left = cell.Left;
        rect.Right = cell.Right;
    }
    return rect;
}

// ---- check boxes and radio groups ----

namespace {

// Covers all four check box kinds, the cell's own and the shared ones, so that the queries and the
// toggle agree on what counts as a check box.
bool IsCheckKind(TCellType type)
{
    return type == ctCheckBox || type == ctDataCheckBox || type == ctVirtCheckBox || type == ctRowCheckBox;
}

}  // namespace

void TVedIvuzedOvuv::AddCheckBox(int col, int row, bool state, bool data)
{
    // The box follows the grid's vertical alignment as it is at this moment; a later change of
    // FVAlignment does not reach boxes already added. Anything but centre and bottom counts as
    // top.
    const TCellVAlign vAlign = FVAlignment == vtaCenter ? vaCenter : FVAlignment == vtaBottom ? vaBottom : vaTop;
    CreateCellGraphic(col, row)->SetCheckBox(state, data, true, haBeforeText, vAlign);
}

// Takes only the two kinds a cell holds for itself. The shared row and virtual boxes are not
// removed this way.
void TVedIvuzedOvuv::RemoveCheckBox(int col, int row)
{
    const TCellType type = GetCellType(col, row);
    if ((type == ctCheckBox || type == ctDataCheckBox) && FreeCellGraphic(col, row))
        RepaintCell(col, row);
}

bool TVedIvuzedOvuv::HasCheckBox(int col, int row) { return IsCheckKind(BaseCellType(col, row)); }

// Leaves out ctCheckBox, whose state sits in its own graphic; GetCheckBoxState reads the others
// from the cell text or the row selection.
bool TVedIvuzedOvuv::HasDataCheckBox(int col, int row)
{
    const TCellType type = BaseCellType(col, row);
    return type == ctDataCheckBox || type == ctVirtCheckBox || type == ctRowCheckBox;
}

bool TVedIvuzedOvuv::HasDataCell(int col, int row)
{
    const TCellType type = BaseCellType(col, row);
    return type == ctDataCheckBox || type == ctDataImage || type == ctVirtCheckBox || type == ctRowCheckBox;
}

bool TVedIvuzedOvuv::HasStaticEdit(int col, int row)
{
    const TCellType type = BaseCellType(col, row);
    // A button with a glyph is as much a button as the plain one: keys press it, no editor opens over it.
    return type == ctCheckBox || type == ctDataCheckBox || type == ctRadio || type == ctButton ||
           type == ctBitButton || type == ctVirtCheckBox || type == ctRowCheckBox;
}

// A dir other than 0 lays the captions side by side, 0 puts them under each other. An index of 0
// or more is the selected caption; a negative one means the selection follows the cell text, as
// ToggleRadio shows.
void TVedIvuzedOvuv::AddRadio(int col, int row, int dir, int index, TStrings* strings)
{
    TCellGraphic* graphic = CreateCellGraphic(col, row);
    graphic->CellType = ctRadio;
    graphic->SetObject(strings);
    graphic->CellBoolean = dir != 0;
    graphic->CellIndex = index;
    // A missing list is allowed and counts as no captions.
    graphic->CellAngle = strings ? strings->Count() : 0;
}

// The list comes back empty for the caller to fill. That works after the fact because GraphicSize
// and ToggleRadio ask the list itself for its count.
TStrings* TVedIvuzedOvuv::CreateRadio(int col, int row, int dir, int index)
{
    auto* strings = new TStringList();
    AddRadio(col, row, dir, index, strings);
    GraphicOf(col, row)->CellCreated = true;
    return strings;
}

bool TVedIvuzedOvuv::GetRadioIdx(int col, int row, int& index)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic)
        return false;
    index = graphic->CellIndex;
    return graphic->CellType == ctRadio;
}

bool TVedIvuzedOvuv::SetRadioIdx(int col, int row, int index)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic)
        return false;
    graphic->CellIndex = index;
    RepaintCell(col, row);
    return graphic->CellType == ctRadio;
}

// Looks up the base cell, while ToggleRadio and IsRadio use the cell as given.
TStrings* TVedIvuzedOvuv::GetRadioStrings(int col, int row)
{
    const TPoint base = BaseCell(col, row);
    TCellGraphic* graphic = GraphicOf(base.X, base.Y);
    return graphic && graphic->CellType == ctRadio ? graphic->GetStrings() : nullptr;
}

bool TVedIvuzedOvuv::IsRadio(int col, int row) { return GetCellType(col, row) == ctRadio; }

void TVedIvuzedOvuv::RemoveRadio(int col, int row) { RemoveCellGraphic(col, row, ctRadio); }

void TVedIvuzedOvuv::AddRotated(int col, int row, int angle, const AnsiString& text)
{
    // The graphic carries only the angle; the text shown turned is the ordinary cell text, set
    // next.
    CreateCellGraphic(col, row)->SetAngle(angle);
    SetCellEx(col, row, text);
}

// Keeps a graphic already there and makes one only for a cell without any; the cell text is not
// touched.
void TVedIvuzedOvuv::SetRotated(int col, int row, int angle)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    (graphic ? graphic : CreateCellGraphic(col, row))->SetAngle(angle);
}

void TVedIvuzedOvuv::RemoveRotated(int col, int row) { RemoveCellGraphic(col, row, ctRotated); }

bool TVedIvuzedOvuv::IsRotated(int col, int row, int& angle)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic || graphic->CellType != ctRotated)
        return false;
    angle = graphic->CellAngle;
    return true;
}

// Each kind has its own source of truth, chosen by the cell type. The result says whether the cell
// has a box at all, and state is left alone when it is false.
bool TVedIvuzedOvuv::GetCheckBoxState(int col, int row, bool& state)
{
    switch (GetCellType(col, row)) {
    case ctCheckBox:
        state = GetCellGraphic(col, row)->CellBoolean;
        return true;
    case ctDataCheckBox:
    case ctVirtCheckBox:
        // Only text exactly equal to the checked value counts as checked; empty or any other text
        // reads as unchecked.
        state = GetCellEx(col, row) == GetCheckTrue(col, row);
        return true;
    case ctRowCheckBox:
        // Row boxes stand in column 0 only, so other columns report no box even if their type says
        // so.
        if (col != 0)
            return false;
        state = GetRowSelect(RowSelectIndex(row));
        return true;
    default:
        return false;
    }
}

// Mirrors GetCheckBoxState: the new state goes to the same place it is read from, so the two must
// be changed together.
bool TVedIvuzedOvuv::SetCheckBoxState(int col, int row, bool state)
{
    switch (GetCellType(col, row)) {
    case ctCheckBox:
        GetCellGraphic(col, row)->CellBoolean = state;
        RepaintCell(col, row);
        return true;
    case ctDataCheckBox:
    case ctVirtCheckBox:
        // The cell's own checked or unchecked text is written, so these boxes change the grid's
        // data and not just its look.
        SetCellEx(col, row, state ? GetCheckTrue(col, row) : GetCheckFalse(col, row));
        return true;
    case ctRowCheckBox:
        if (col != 0)
            return false;
        SetRowSelect(RowSelectIndex(row), state);
        return true;
    default:
        return false;
    }
}

bool TVedIvuzedOvuv::ToggleCheck(int col, int row, bool fromEdit)
{
    const TCellType type = GetCellType(col, row);
    if (!IsCheckKind(type))
        return false;
    // Only a toggle by the user is held back by a read-only cell, and not even that when check
    // boxes are always active. A call from the program passes fromEdit as false and goes through.
    if (fromEdit && !FControlLook->GetCheckAlwaysActive()) {
        bool canEdit = true;
        // The answer comes back through canEdit, where true means the cell may be edited, the
        // reverse of what the method's name suggests. It starts as true so that no answer means
        // permission.
        GetCellReadOnly(col, row, canEdit);
        if (!canEdit)
            return false;
    }
    if (type == ctCheckBox) {
        TCellGraphic* graphic = GetCellGraphic(col, row);
        graphic->CellBoolean = !graphic->CellBoolean;
    } else {
        const AnsiString checked = GetCheckTrue(col, row);
        // Text that is neither the checked nor the unchecked value counts as unchecked, so the
        // first toggle checks the box.
        SetCellEx(col, row, GetCellEx(col, row) == checked ? GetCheckFalse(col, row) : checked);
    }
    RepaintDisplayCell(col, row);
    return true;
}

// The normal rows only: a header row kept by FixedRowAlways holds the box that checks them all.
void TVedIvuzedOvuv::CheckAll(int col)
{
    // Cells without a check box are passed over, since SetCheckBoxState returns false for them and
    // changes nothing.
    for (int row = GetFixedRowsEx(); row < GetRowCount(); ++row)
        SetCheckBoxState(col, row, true);
}

void TVedIvuzedOvuv::UnCheckAll(int col)
{
    for (int row = GetFixedRowsEx(); row < GetRowCount(); ++row)
        SetCheckBoxState(col, row, false);
}

// Moves the selection to the next caption and writes that caption into the cell. False means
// nothing changed: no radio group, a read-only cell or no captions.
bool TVedIvuzedOvuv::ToggleRadio(int col, int row, bool fromEdit)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic || graphic->CellType != ctRadio)
        return false;
    if (fromEdit && !FControlLook->GetRadioAlwaysActive()) {
        bool canEdit = true;
        GetCellReadOnly(col, row, canEdit);
        if (!canEdit)
            return false;
    }
    TStrings* captions = graphic->GetStrings();
    // A group without captions has nothing to select.
    if (!captions || captions->Count() == 0)
        return false;
    // A negative CellIndex means the selection is found by looking the cell text up among the
    // captions. Text that matches none gives -1, so the next one is 0. With three captions, 0 goes
    // to 1, 1 to 2 and 2 back to 0.
    const int current = graphic->CellIndex < 0 ? captions->IndexOf(GetCellEx(col, row)) : graphic->CellIndex;
    // An index past the captions (any a program set) wraps to the first one.
    const int next = current >= captions->Count() - 1 ? 0 : current + 1;
    // A group that follows the text keeps its negative index; storing next here would cut it loose
    // from the cell text for good.
    if (graphic->CellIndex >= 0)
        graphic->CellIndex = next;
    SetCellEx(col, row, captions->Strings(next));
    RepaintDisplayCell(col, row);
    return true;
}

// x and y are in the coordinates of CellRect. Unless precise checking is on, a hit anywhere in the
// cell counts.
bool TVedIvuzedOvuv::IsInCheckBox(int col, int row, int x, int y)
{
    if (!IsCheckKind(GetCellType(col, row)))
        return false;
    if (!FMouseActions->PreciseCheckBoxCheck)
        return true;
    const TCellGraphic* graphic = GetCellGraphic(col, row);
    const TRect cell = CellRect(DisplColIndex(col), row);
    const int size = FControlLook->GetCheckSize();
    // The drawn position is packed as for buttons, x in the low 16 bits and y in the high 16:
    // 0x00050003 is 3 right and 5 down from the cell's corner. Zero is taken to mean that no
    // position was recorded.
    const auto drawn = static_cast<unsigned>(graphic->CellValue);
    if ((graphic->CellType == ctCheckBox || graphic->CellType == ctDataCheckBox) && drawn != 0) {
        // A box that was drawn answers where it stands, also beside the text it makes room for.
        const int left = cell.Left + static_cast<int>(drawn & 0xFFFF);
        const int top = cell.Top + static_cast<int>(drawn >> 16);
        // The right and bottom edges are outside: with left at 10 and a size of 15, x from 10 to
        // 24 hits and 25 does not.
        return x >= left && x < left + size && y >= top && y < top + size;
    }
    // The shared boxes of the row and column check boxes stand in many cells and a box not drawn yet has no
    // place recorded: the place is worked out as the drawing does, from the cell text's alignment.
    const Word alignment = GetCellAlignment(col, row);
    // The alignment word holds the horizontal part in its low byte and the vertical part in its
    // high byte, so 0x0102 splits into 2 and 1.
    const TRect box = CheckBoxPlace(cell, graphic->CellType, graphic->CellVAlign, size, size,
                                    static_cast<TAlignment>(alignment & 0xFF),
                                    static_cast<TVAlignment>(alignment >> 8), 0);
    const int left = box.Left, top = box.Top;
    return x >= left && x < left + size && y >= top && y < top + size;
}

// ---- sizes ----

TPoint TVedIvuzedOvuv::GetCellGraphicSize(int col, int row)
{
    // The cell rectangle goes by displayed columns, hence the conversion, while the graphic itself
    // is looked up with the column as given.
    const TRect cell = GetCellRect(DisplColIndex(col), row);
    return GraphicSize(col, row, false, cell.Right - cell.Left, cell.Bottom - cell.Top, 1.0);
}

TPoint TVedIvuzedOvuv::GetPrintGraphicSize(int col, int row, int width, int height, double factor)
{
    return GraphicSize(col, row, true, width, height, factor);
}

// The size for the screen, or for printing: there pictures and icons count whole, pictures scale by the
// factor, a progress bar takes its cell on screen, and the full-cell placements are the page's business.
TPoint TVedIvuzedOvuv::GraphicSize(int col, int row, bool print, int width, int height, double factor)
{
    TCellGraphic* graphic = GetCellGraphic(col, row);
    if (!graphic)
        return {0, 0};
    const bool noText = GetCellEx(col, row).empty();
    // A graphic asks for width only when it stands beside the text, and for height only when above
    // or under it; otherwise it shares the text's space. An empty cell has no text to share with,
    // so both count.
    const bool beside = noText || graphic->CellHAlign == haBeforeText || graphic->CellHAlign == haAfterText;
    const bool aboveOrUnder = noText || graphic->CellVAlign == vaUnderText || graphic->CellVAlign == vaAboveText;
    const int imageWidth = FGridImages ? FGridImages->GetWidth() : 0;
    const int imageHeight = FGridImages ? FGridImages->GetHeight() : 0;
    TPoint size{0, 0};
    auto besideText = [&](int width, int height) {
        // For a 16 by 16 bitmap placed before the text and aligned to the top, this gives 16 by 0;
        // with an empty cell it gives 16 by 16.
        size = {beside ? width : 0, aboveOrUnder ? height : 0};
    };
    switch (graphic->CellType) {
    case ctBitmap:
        if (TBitmap* bitmap = graphic->GetBitmap()) {
            if (print)
                size = {bitmap->GetWidth(), bitmap->GetHeight()};
            else
                besideText(bitmap->GetWidth(), bitmap->GetHeight());
        }
        break;
    case ctIcon:
        // The height counts wherever the icon stands; only the width depends on the placement, and
        // in print that counts too.
        if (TIcon* icon = graphic->GetIcon())
            size = {beside || print ? icon->GetWidth() : 0, icon->GetHeight()};
        break;
    case ctImageList:
    case ctDataImage:
        if (FGridImages)
            size = {beside || (print && graphic->CellType == ctDataImage) ? imageWidth : 0, imageHeight};
        break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
        size = {FControlLook->GetCheckSize(), FControlLook->GetCheckSize()};
        break;
    case ctRadio:
        if (TStrings* captions = graphic->GetStrings()) {
            // Measured in the font the group is drawn in: the cell's own, over the grid's or the fixed font.
            TBitmap measure;
            // The bitmap is never shown; it only lends a canvas to measure text on.
            TCanvas* canvas = measure.GetCanvas();
            // The order matters: the base font is assigned first, then GetCellColor may alter it
            // for this cell. Measured the other way round, the cell's own font would be lost.
            canvas->GetFont()->Assign(CellIsFixed(DisplColIndex(col), row) ? FFixedFont : GetFont());
            GetCellColor(col, row, TGridDrawState{}, canvas->GetBrush(), canvas->GetFont());
            const int lineHeight = canvas->TextHeight("gh");
            // Side by side, every caption takes its text width plus 12 for its button, on one
            // line: widths of 30 and 40 give 42 + 52 = 94. Stacked, the widest decides and the
            // lines add up: 40 wide with three lines of 16 gives 52 by 48. An empty stacked group
            // is still 12 wide.
            if (graphic->CellBoolean) {
                int width = 0;
                for (int i = 0; i < captions->Count(); ++i)
                    width += canvas->TextWidth(captions->Strings(i)) + 12;
                size = {width, lineHeight};
            } else {
                int widest = 0;
                for (int i = 0; i < captions->Count(); ++i)
                    widest = std::max(widest, canvas->TextWidth(captions->Strings(i)));
                size = {std::max(12, widest + 12), lineHeight * captions->Count()};
            }
        }
        break;
    case ctImages:
        // Three images of 16 by 16 ask for 48 by 16 in a row or 16 by 48 in a column. Without an
        // image list the image size is 0, and so is the extent across the images.
        if (TIntList* images = graphic->GetImages())
            size = graphic->CellBoolean ? TPoint{images->Count() * imageWidth, imageHeight}
                                        : TPoint{imageWidth, images->Count() * imageHeight};
        break;
    case ctPicture:
    case ctFilePicture:
        // A page hands its cell in page units: the picture is fitted to the cell as the screen sees it, so that
        // a picture at its own size keeps its screen size on paper and the margin counts in screen pixels.
        if (print && factor > 0)
            size = graphic->GetPictureSize(static_cast<int>(std::lround(width / factor)),
                                           static_cast<int>(std::lround(height / factor)), !noText, size);
        else
            size = graphic->GetPictureSize(width, height, !noText, size);
        break;
    case ctProgress:
        // On screen the bar asks for nothing and the size stays 0 by 0, so it does not widen or
        // heighten its cell; in print it takes the column width and row height.
        if (print)
            size = {GetColWidths(DisplColIndex(col)), GetRowHeights(row)};
        break;
    case ctButton:
    case ctBitButton: {
        // The same packing ButtonRect reads, width low and height high: 0x00140050 is 80 by 20.
        const auto packed = static_cast<unsigned>(graphic->CellIndex);
        besideText(static_cast<int>(packed & 0xFFFF), static_cast<int>(packed >> 16));
        break;
    }
    case ctProgressPie:
        besideText(20, 20);
        break;
    default:
        break;
    }
    // Applied after the switch so that it overrides whatever the kind asked for: a full placement
    // takes the cell's present height or width, even for a kind that asked for nothing.
    if (!print && graphic->CellVAlign == vaFull)
        size.Y = height;
    if (!print && graphic->CellHAlign == haFull)
        size.X = width;
    return size;
}
