// The grid's print settings: defaults, the owned fonts and title lines, and Assign.
#include "grid/exchange/PrintSettings.h"

#include "grid/core/Rudiviz.h"

// Holds a grid's print settings as plain fields plus four fonts and a list of title lines that the
// object owns. A change reported by an owned object passes through the handler set in the
// constructor to Changed, and from there to OnChange; writing a plain field notifies nobody.
// Assign copies another settings object while FAssigning holds those handlers back, then notifies
// once itself. The two position tests use no shared state, and ppNone counts as neither top nor
// bottom.
bool IsTopPrintPosition(TPrintPosition position)
{
    return position == ppTopLeft || position == ppTopRight || position == ppTopCenter;
}

bool IsBottomPrintPosition(TPrintPosition position)
{
    return position == ppBottomLeft || position == ppBottomRight || position == ppBottomCenter;
}

TPrintSettings::TPrintSettings(TVedIvuzedOvuv* owner)
    : FOwner(owner), FFont(std::make_unique<TFont>()), FHeaderFont(std::make_unique<TFont>()),
      FFooterFont(std::make_unique<TFont>()), FFixedFont(std::make_unique<TFont>()),
      FTitleLines(std::make_unique<TStringList>())
{
    // One handler serves all five owned objects. It captures this, which stays valid because the
    // class cannot be copied and the destructor detaches the handler.
    auto forward = [this](TObject*) {
        if (FAssigning == 0)
            Changed();
    };
    FFont->OnChange = forward;
    FHeaderFont->OnChange = forward;
    FFooterFont->OnChange = forward;
    FFixedFont->OnChange = forward;
    FTitleLines->OnChange = forward;
}

TPrintSettings::~TPrintSettings()
{
    // The owned objects go first: none of them may call back into a half-destroyed object.
    for (TFont* font : {FFont.get(), FHeaderFont.get(), FFooterFont.get(), FFixedFont.get()})
        font->OnChange = nullptr;
    // Members are destroyed only after this body ends, so the list still exists here.
    FTitleLines->OnChange = nullptr;
}

TPersistent* TPrintSettings::GetOwner() const
{
    return FOwner;
}

void TPrintSettings::Changed()
{
    if (OnChange)
        OnChange(this);
}

// The contents are copied into the owned font, so the pointer and its change handler stay in place
// and the caller keeps its own object. The other setters work the same way.
void TPrintSettings::SetPrintFont(TFont* value)
{
    FFont->Assign(value);
}

void TPrintSettings::SetPrintHeaderFont(TFont* value)
{
    FHeaderFont->Assign(value);
}

void TPrintSettings::SetPrintFooterFont(TFont* value)
{
    FFooterFont->Assign(value);
}

void TPrintSettings::SetFixedFont(TFont* value)
{
    FFixedFont->Assign(value);
}

void TPrintSettings::SetTitleLines(TStrings* value)
{
    FTitleLines->Assign(value);
}

void TPrintSettings::Assign(TPersistent* source)
{
    // A null source also gives null here, so it throws before anything is copied.
    auto* other = dynamic_cast<TPrintSettings*>(source);
    if (!other)
        throw EInvalidCast("Invalid class typecast");
    if (other == this)
        return;
    // A counter rather than a flag, so an inner Assign on the same object would not lift the hold
    // of an outer one.
    ++FAssigning;
    try {
        Time = other->Time;
        Date = other->Date;
        PageNr = other->PageNr;
        PageNumSep = other->PageNumSep;
        DateFormat = other->DateFormat;
        Title = other->Title;
        FFont->Assign(other->FFont.get());
        FHeaderFont->Assign(other->FHeaderFont.get());
        FFooterFont->Assign(other->FFooterFont.get());
        Borders = other->Borders;
        BorderStyle = other->BorderStyle;
        TitleText = other->TitleText;
        FTitleLines->Assign(other->FTitleLines.get());
        Centered = other->Centered;
        RepeatFixedRows = other->RepeatFixedRows;
        RepeatFixedCols = other->RepeatFixedCols;
        FooterSize = other->FooterSize;
        HeaderSize = other->HeaderSize;
        LeftSize = other->LeftSize;
        RightSize = other->RightSize;
        ColumnSpacing = other->ColumnSpacing;
        RowSpacing = other->RowSpacing;
        TitleSpacing = other->TitleSpacing;
        Orientation = other->Orientation;
        PagePrefix = other->PagePrefix;
        PageSuffix = other->PageSuffix;
        FixedHeight = other->FixedHeight;
        UseFixedHeight = other->UseFixedHeight;
        FixedWidth = other->FixedWidth;
        UseFixedWidth = other->UseFixedWidth;
        FitToPage = other->FitToPage;
        NoAutoSize = other->NoAutoSize;
        PrintGraphics = other->PrintGraphics;
        JobName = other->JobName;
        NoAutoSizeRow = other->NoAutoSizeRow;
        PageNumberOffset = other->PageNumberOffset;
        MaxPagesOffset = other->MaxPagesOffset;
        FFixedFont->Assign(other->FFixedFont.get());
        UseDisplayFont = other->UseDisplayFont;
        UseDefaultOrientation = other->UseDefaultOrientation;
    } catch (...) {
        // The hold must be lifted on failure too, or later font changes would stay silent. Fields
        // copied so far keep their new values, and Changed is not called.
        --FAssigning;
        throw;
    }
    // Lowered before Changed, so a font that the listener alters in its handler is reported again.
    --FAssigning;
    Changed();
}
