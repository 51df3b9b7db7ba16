// The one graphic or in-cell control a cell of the string grid may carry beside its text: pictures,
// images of the grid's image list, check boxes, radio groups, buttons, progress bars, comments, rotated
// text, node glyphs and the error marker. The graphic lives in the cell's record and belongs to the cell.
#pragma once

#include "framework/graphics/Graphics.h"

#include <functional>

// The stored values are the enumeration's order; files keep them.
enum TCellType {
    ctBitmap, ctIcon, ctNone, ctImageList, ctCheckBox, ctDataCheckBox, ctRotated, ctDataImage, ctNode, ctRadio,
    ctEmpty, ctImages, ctPicture, ctFilePicture, ctValue, ctProgress, ctComment, ctButton, ctBitButton,
    ctVirtCheckBox, ctRowCheckBox, ctProgressPie, ctSummary, ctRangeIndicator
};
enum TCellVAlign { vaTop, vaBottom, vaCenter, vaUnderText, vaAboveText, vaFull };
enum TCellHAlign { haLeft, haRight, haCenter, haBeforeText, haAfterText, haFull };
enum TStretchMode { noStretch, Stretch, StretchWithAspectRatio, Shrink, ShrinkWithAspectRatio };

class TStrings;
class TFilePicture;
class TIntList;

class TCellGraphic : public TPersistent {
public:
    TCellGraphic() = default;
    // Frees what the graphic created itself (CellCreated) for the kinds that hold an object, and always
    // the index list of several images.
    ~TCellGraphic() override;
    TCellGraphic(const TCellGraphic&) = delete;
    TCellGraphic& operator=(const TCellGraphic&) = delete;

    // Copies the fields, not the referenced object or icon. Another kind of source is refused.
    void Assign(TPersistent* source) override;

    void SetBitmap(TBitmap* bitmap, bool transparent, TCellHAlign hAlign, TCellVAlign vAlign);
    void SetButton(int width, int height, const AnsiString& caption, TCellHAlign hAlign, TCellVAlign vAlign);
    void SetBitButton(int width, int height, const AnsiString& caption, TBitmap* glyph, TCellHAlign hAlign,
                      TCellVAlign vAlign);
    void SetPicture(TPicture* picture, bool transparent, TStretchMode stretchMode, int margin, TCellHAlign hAlign,
                    TCellVAlign vAlign);
    void SetFilePicture(TFilePicture* picture, bool transparent, TStretchMode stretchMode, int margin,
                        TCellHAlign hAlign, TCellVAlign vAlign);
    // A data check box keeps its state in the cell text.
    void SetCheckBox(bool checked, bool data, bool transparent, TCellHAlign hAlign, TCellVAlign vAlign);
    void SetIcon(TIcon* icon, TCellHAlign hAlign, TCellVAlign vAlign);
    void SetDataImage(int offset, TCellHAlign hAlign, TCellVAlign vAlign);
    void SetImageIdx(int index, TCellHAlign hAlign, TCellVAlign vAlign);
    // Several images of the cell (col, row), laid out horizontally when dir is 0; the graphic owns the list.
    void SetMultiImage(int col, int row, int dir, TCellHAlign hAlign, TCellVAlign vAlign,
                       std::function<void(TObject*, int, int)> onChange);
    // Rotated text; the angle is brought into 0 .. 360.
    void SetAngle(int degrees);
    // The drawn size of a picture kind in an area of width x height less the margin; `result` is left as
    // it is for the other kinds.
    TPoint GetPictureSize(int width, int height, bool hasText, TPoint result = {0, 0}) const;

    TCellType CellType = ctNone;
    TCellVAlign CellVAlign = vaTop;
    TCellHAlign CellHAlign = haLeft;
    int CellIndex = 0;
    bool CellTransparent = false;
    bool CellCreated = false;
    bool CellBoolean = false;
    int CellAngle = 0;
    double CellValue = 0;
    int CellErrFrom = 0;
    int CellErrLen = 0;
    AnsiString CellText;

    // The referenced object by kind: a TBitmap, TPicture, TFilePicture, TStrings or TIntList; the
    // progress kinds keep colours instead (CellColor, CellColorTo).
    TObject* GetObject() const { return FObject; }
    void SetObject(TObject* value) { FObject = value; }
    TIcon* GetIcon() const { return FIcon; }
    void SetIconObject(TIcon* value) { FIcon = value; }
    TColor CellColor = clNone;     // bar, pie or positive colour
    TColor CellColorTo = clNone;   // rest or negative colour

    TBitmap* GetBitmap() const;
    TPicture* GetPicture() const;
    TFilePicture* GetFilePicture() const;
    TStrings* GetStrings() const;
    TIntList* GetImages() const;

private:
    void FreeOwned();
    TObject* FObject = nullptr;

    void SetPictureOf(TCellType type, TObject* picture, bool transparent, TStretchMode stretchMode, int margin,
                      TCellHAlign hAlign, TCellVAlign vAlign);
    TIcon* FIcon = nullptr;
};
