// The grid's print settings: the defaults a new grid prints with, Assign between grids, and the
// notification a listener gets.
#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>

TEST(PrintSettings, NewGridPrintsWithTheDefaults)
{
    ExchangeGrid g(3, 3);
    TPrintSettings* s = g.Grid->GetPrintSettings();
    // The grid is both the owner of the settings and the grid they refer to.
    EXPECT_EQ(s->GetGrid(), g.Grid);
    EXPECT_EQ(s->GetOwner(), g.Grid);
    EXPECT_EQ(s->PageNumSep, "/");
    EXPECT_EQ(s->DateFormat, "dd/mm/yyyy");
    EXPECT_EQ(s->Borders, pbSingle);
    EXPECT_EQ(s->BorderStyle, psSolid);
    EXPECT_TRUE(s->Centered);
    EXPECT_TRUE(s->UseDisplayFont);
    EXPECT_FALSE(s->UseDefaultOrientation);
    EXPECT_EQ(s->FitToPage, fpNever);
    EXPECT_EQ(s->Orientation, poPortrait);
    // None of the four page items has a position by default, so a caller has to place each one it
    // wants printed.
    for (TPrintPosition p : {s->Time, s->Date, s->PageNr, s->Title})
        EXPECT_EQ(p, ppNone);
    for (int size : {s->FooterSize, s->HeaderSize, s->LeftSize, s->RightSize, s->ColumnSpacing, s->RowSpacing,
                     s->TitleSpacing, s->FixedHeight, s->FixedWidth, s->PageNumberOffset, s->MaxPagesOffset})
        EXPECT_EQ(size, 0);
    EXPECT_EQ(s->GetTitleLines()->GetCount(), 0);
    // The fonts are compared with a newly made TFont and not with a fixed name or size, so the
    // test does not depend on the default font itself.
    TFont plain;
    EXPECT_EQ(s->GetFont()->GetName(), plain.GetName());
    EXPECT_EQ(s->GetFixedFont()->GetSize(), plain.GetSize());
}

TEST(PrintSettings, AssignCopiesEveryStoredPropertyAndKeepsItsOwnObjects)
{
    // Two grids are needed because each has its own settings object; the copy runs between those
    // two objects.
    ExchangeGrid a(3, 3), b(3, 3);
    TPrintSettings* src = a.Grid->GetPrintSettings();
    src->Time = ppTopLeft;
    src->Date = ppBottomRight;
    src->PageNr = ppBottomCenter;
    src->Title = ppTopCenter;
    src->PageNumSep = " of ";
    src->DateFormat = "yyyy-mm-dd";
    src->Borders = pbAroundVertical;
    src->BorderStyle = psDot;
    src->TitleText = "Charges";
    src->GetTitleLines()->Add("first");
    src->GetTitleLines()->Add("second");
    src->Centered = false;
    src->RepeatFixedRows = src->RepeatFixedCols = true;
    // The eleven numbers differ from one another and from the default 0, so a value that is not
    // copied, or lands in the wrong property, shows up below.
    src->FooterSize = 11;
    src->HeaderSize = 12;
    src->LeftSize = 13;
    src->RightSize = 14;
    src->ColumnSpacing = 15;
    src->RowSpacing = 16;
    src->TitleSpacing = 17;
    src->Orientation = poLandscape;
    src->PagePrefix = "p.";
    src->PageSuffix = "!";
    src->FixedHeight = 18;
    src->UseFixedHeight = true;
    src->FixedWidth = 19;
    src->UseFixedWidth = true;
    src->FitToPage = fpCustom;
    src->NoAutoSize = src->NoAutoSizeRow = src->PrintGraphics = true;
    src->JobName = "job";
    src->PageNumberOffset = 3;
    src->MaxPagesOffset = 4;
    // This and Centered are true by default, so they are set to false here to make their copying
    // visible.
    src->UseDisplayFont = false;
    src->UseDefaultOrientation = true;
    src->GetFont()->SetName("Courier");
    src->GetHeaderFont()->SetSize(14);
    src->GetFooterFont()->SetStyle(TFontStyles{fsBold});
    src->GetFixedFont()->SetColor(clRed);

    TPrintSettings* dst = b.Grid->GetPrintSettings();
    // Taken before Assign, to show afterwards that the font object is still the same one and only
    // its contents changed. Pointers to it held elsewhere stay usable.
    TFont* ownFont = dst->GetFont();
    dst->Assign(src);

    EXPECT_EQ(dst->GetFont(), ownFont);
    // The link to the grid is not part of the copy; otherwise b's settings would refer to a.
    EXPECT_EQ(dst->GetGrid(), b.Grid);
    EXPECT_EQ(dst->GetFont()->GetName(), "Courier");
    EXPECT_EQ(dst->GetHeaderFont()->GetSize(), 14);
    EXPECT_TRUE(dst->GetFooterFont()->GetStyle().Contains(fsBold));
    EXPECT_EQ(dst->GetFixedFont()->GetColor(), clRed);
    EXPECT_EQ(dst->GetTitleLines()->GetText(), src->GetTitleLines()->GetText());
    // The lines are equal in text but are separate lists. With a shared list, adding a title line
    // to one grid's settings would change the other's too.
    EXPECT_NE(dst->GetTitleLines(), src->GetTitleLines());
    // Both sides list the properties in the same order. A new stored property has to be added to
    // both, here or in one of the groups below.
    EXPECT_EQ(std::make_tuple(dst->Time, dst->Date, dst->PageNr, dst->Title),
              std::make_tuple(ppTopLeft, ppBottomRight, ppBottomCenter, ppTopCenter));
    EXPECT_EQ(std::make_tuple(dst->PageNumSep, dst->DateFormat, dst->TitleText, dst->PagePrefix, dst->PageSuffix,
                              dst->JobName),
              std::make_tuple(AnsiString(" of "), AnsiString("yyyy-mm-dd"), AnsiString("Charges"),
                              AnsiString("p."), AnsiString("!"), AnsiString("job")));
    EXPECT_EQ(std::make_tuple(dst->Borders, dst->BorderStyle, dst->Orientation, dst->FitToPage),
              std::make_tuple(pbAroundVertical, psDot, poLandscape, fpCustom));
    EXPECT_EQ(std::vector<int>({dst->FooterSize, dst->HeaderSize, dst->LeftSize, dst->RightSize, dst->ColumnSpacing,
                                dst->RowSpacing, dst->TitleSpacing, dst->FixedHeight, dst->FixedWidth,
                                dst->PageNumberOffset, dst->MaxPagesOffset}),
              std::vector<int>({11, 12, 13, 14, 15, 16, 17, 18, 19, 3, 4}));
    // Only Centered and UseDisplayFont are expected false, in the first and ninth places; the
    // source set the other eight to true.
    EXPECT_EQ(std::vector<bool>({dst->Centered, dst->RepeatFixedRows, dst->RepeatFixedCols, dst->UseFixedHeight,
                                 dst->UseFixedWidth, dst->NoAutoSize, dst->NoAutoSizeRow, dst->PrintGraphics,
                                 dst->UseDisplayFont, dst->UseDefaultOrientation}),
              std::vector<bool>({false, true, true, true, true, true, true, true, false, true}));
}

TEST(PrintSettings, AssignFromAnotherClassIsAnInvalidCast)
{
    ExchangeGrid g(3, 3);
    TFont font;
    EXPECT_THROW(g.Grid->GetPrintSettings()->Assign(&font), EInvalidCast);
    // Null is refused with the same exception as a wrong class; it does not reset the settings.
    EXPECT_THROW(g.Grid->GetPrintSettings()->Assign(nullptr), EInvalidCast);
}

TEST(PrintSettings, ListenerHearsOneChangePerAssignAndEachFontOrTitleChange)
{
    ExchangeGrid a(3, 3), b(3, 3);
    TPrintSettings* s = b.Grid->GetPrintSettings();
    int changes = 0;
    // The listener is attached to b's settings only, so changes made to a's settings are not
    // counted.
    s->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, s);
        ++changes;
    };
    // Gives Assign a title line to copy, since a change to the lines is one of the things that
    // notify.
    a.Grid->GetPrintSettings()->GetTitleLines()->Add("x");
    s->Assign(a.Grid->GetPrintSettings());
    // Fonts and title lines notify on their own, as the steps below show, but Assign holds this
    // back and reports the whole copy once.
    EXPECT_EQ(changes, 1);
    TFont big;
    big.SetSize(20);
    s->SetPrintHeaderFont(&big);
    EXPECT_EQ(changes, 2);
    // The line is added directly to the list, without a setter of the settings, and still reaches
    // the listener.
    s->GetTitleLines()->Add("y");
    EXPECT_EQ(changes, 3);
    // ColumnSpacing is a plain field, so writing it notifies nobody. Code that changes such a
    // field has to call Changed itself; the two lines together raise the count from 3 to 4.
    s->ColumnSpacing = 30;
    s->Changed();
    EXPECT_EQ(changes, 4);
}

TEST(PrintSettings, GridAssignCopiesThePrintSettings)
{
    ExchangeGrid a(3, 3), b(3, 3);
    a.Grid->GetPrintSettings()->TitleText = "from a";
    // Differs from the default pbSingle, so the check on b can pass only if the value was copied.
    a.Grid->GetPrintSettings()->Borders = pbNoborder;
    b.Grid->Assign(a.Grid);
    EXPECT_EQ(b.Grid->GetPrintSettings()->TitleText, "from a");
    EXPECT_EQ(b.Grid->GetPrintSettings()->Borders, pbNoborder);
}
