// How the string grid prints: where the header and footer items go, the fonts, margins and spacings in
// tenths of a millimetre, the borders, scaling to the page width and the page numbering.
// The grid owns one; the plain fields are read when a page layout starts, so setting one needs no
// notification. OnChange tells a listener (a preview) that the settings changed through Assign, a font,
// the title lines or an explicit Changed().
#pragma once

#include "framework/controls/Printers.h"
#include "framework/graphics/Graphics.h"

#include <memory>

class TVedIvuzedOvuv;

enum TPrintPosition { ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight, ppBottomCenter };
enum TPrintBorders {
    pbNoborder, pbSingle, pbDouble, pbVertical, pbHorizontal, pbAround, pbAroundVertical, pbAroundHorizontal,
    pbCustom
};
enum TFitToPage { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };

// True for the three top positions, and for the three bottom ones.
bool IsTopPrintPosition(TPrintPosition position);
bool IsBottomPrintPosition(TPrintPosition position);

class TPrintSettings : public TPersistent {
public:
    explicit TPrintSettings(TVedIvuzedOvuv* owner);
    ~TPrintSettings() override;
    TPrintSettings(const TPrintSettings&) = delete;
    TPrintSettings& operator=(const TPrintSettings&) = delete;

    // Copies every stored property from another TPrintSettings (EInvalidCast for any other source).
    void Assign(TPersistent* source) override;
    TPersistent* GetOwner() const override;
    TVedIvuzedOvuv* GetGrid() const { return FOwner; }

    // The setters copy the given object's contents into the owned one.
    TFont* GetFont() const { return FFont.get(); }
    void SetPrintFont(TFont* value);
    TFont* GetHeaderFont() const { return FHeaderFont.get(); }
    void SetPrintHeaderFont(TFont* value);
    TFont* GetFooterFont() const { return FFooterFont.get(); }
    void SetPrintFooterFont(TFont* value);
    TFont* GetFixedFont() const { return FFixedFont.get(); }
    void SetFixedFont(TFont* value);
    TStringList* GetTitleLines() const { return FTitleLines.get(); }
    void SetTitleLines(TStrings* value);

    // Fires OnChange.
    void Changed();

    TPrintPosition Time = ppNone;
    TPrintPosition Date = ppNone;
    TPrintPosition PageNr = ppNone;
    AnsiString PageNumSep = "/";
    AnsiString DateFormat = "dd/mm/yyyy";
    TPrintPosition Title = ppNone;
    TPrintBorders Borders = pbSingle;
    TPenStyle BorderStyle = psSolid;
    AnsiString TitleText;
    bool Centered = true;
    bool RepeatFixedRows = false;
    bool RepeatFixedCols = false;
    int FooterSize = 0;
    int HeaderSize = 0;
    int LeftSize = 0;
    int RightSize = 0;
    int ColumnSpacing = 0;
    int RowSpacing = 0;
    int TitleSpacing = 0;
    TPrinterOrientation Orientation = poPortrait;
    AnsiString PagePrefix;
    AnsiString PageSuffix;
    int FixedHeight = 0;
    bool UseFixedHeight = false;
    int FixedWidth = 0;
    bool UseFixedWidth = false;
    TFitToPage FitToPage = fpNever;
    bool NoAutoSize = false;
    bool PrintGraphics = false;
    AnsiString JobName;
    bool NoAutoSizeRow = false;
    int PageNumberOffset = 0;
    int MaxPagesOffset = 0;
    bool UseDisplayFont = true;
    bool UseDefaultOrientation = false;

    TNotifyEvent OnChange;

private:
    TVedIvuzedOvuv* FOwner;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TFont> FHeaderFont;
    std::unique_ptr<TFont> FFooterFont;
    std::unique_ptr<TFont> FFixedFont;
    std::unique_ptr<TStringList> FTitleLines;
    // Assign copies several objects; their own notifications are held back and one OnChange follows.
    int FAssigning = 0;
};
