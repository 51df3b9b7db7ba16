// Settings files of the string grid: column widths and order in an INI file and in the settings store,
// the visual-properties file and the print-settings section, each saved and loaded back unchanged;
// damaged files change nothing.
#include "ExchangeTestSupport.h"
#include "framework/core/IniFiles.h"
#include "framework/controls/GridLimits.h"
#include "framework/graphics/FontLimits.h"
#include "grid/core/GridSizeLimits.h"
#include "framework/system/Registry.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Gives the widths in display order, so one vector comparison checks the column count and each
// width together.
std::vector<int> Widths(TVedIvuzedOvuv* grid)
{
    std::vector<int> widths;
    for (int c = 0; c < grid->GetColCount(); ++c)
        widths.push_back(grid->GetColWidths(c));
    return widths;
}

// Points a grid at the place its column settings are kept. Key is a file path when the location is
// clIniFile and a registry path when it is clRegistry. Save is left alone: tests that want widths
// stored and loaded without an explicit call switch it on themselves.
void NameStore(TVedIvuzedOvuv* grid, TColumnSizeLocation location, const AnsiString& key, const AnsiString& section)
{
    grid->GetColumnSize()->Location = location;
    grid->GetColumnSize()->Key = key;
    grid->GetColumnSize()->Section = section;
}

}  // namespace

// Neither half calls SaveColSizes or LoadColSizes. With Save on, the first grid writes its widths
// as it is destroyed, and the second takes them as its window is made.
TEST(GridSettingsFiles, ColumnWidthsSavedWhenTheGridGoesComeBackWithItsWindow)
{
    TScratchFolder folder;
    const AnsiString file = folder.File("grid.ini");
    {
        // The inner braces matter: the file is written when g goes out of scope, so the reads
        // below must come after the closing brace.
        ExchangeGrid g(3, 4);
        NameStore(g.Grid, clIniFile, file, "Grid");
        g.Grid->GetColumnSize()->Save = true;
        g.Grid->SetColWidths(0, 64);
        g.Grid->SetColWidths(1, 80);
        g.Grid->SetColWidths(2, 100);
    }
    // Read as strings, not integers, to pin the exact text stored under Col0 to Col2.
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Grid", "Col0", ""), "64");
    EXPECT_EQ(ini.ReadString("Grid", "Col1", ""), "80");
    EXPECT_EQ(ini.ReadString("Grid", "Col2", ""), "100");

    ExchangeGrid again(3, 4);
    NameStore(again.Grid, clIniFile, file, "Grid");
    // This grid saves again when it goes. The scratch folder is declared first and so is destroyed
    // after it.
    again.Grid->GetColumnSize()->Save = true;
    // Making the window is what loads the widths; without this call the grid would still have its
    // starting widths.
    again.Grid->HandleNeeded();
    EXPECT_EQ(Widths(again.Grid), (std::vector<int>{64, 80, 100}));
}

// Two sets of keys are involved: PosN holds the original number of the column now standing at
// place N, ColN the width of whatever column stands there.
TEST(GridSettingsFiles, ColumnOrderRoundTripsThroughTheSettingsStore)
{
    // The test program keeps its settings store in a folder of its own; the key starts out empty.
    TRegistry().DeleteKey("Software\\Vapordeck\\Test");
    ExchangeGrid g(3, 2);
    NameStore(g.Grid, clRegistry, "Software\\Vapordeck\\Test", "Grid");
    // Headers A, B, C with widths 50, 60, 70 make each column recognisable after a move, by text
    // and by width.
    for (int c = 0; c < 3; ++c) {
        g.Grid->SetCellEx(c, 0, AnsiString(1, char('A' + c)));
        g.Grid->SetColWidths(c, 50 + 10 * c);
    }
    // Takes the present order as the numbering 0, 1, 2. It has to come before the move, since the
    // saved positions are counted from this order.
    g.Grid->SetColumnOrder();
    g.Grid->MoveColumn(2, 0);   // the third column to the front
    g.Grid->SaveColPositions();
    g.Grid->SaveColSizes();

    TRegistryIniFile store("Software\\Vapordeck\\Test");
    // Moving column 2 to the front turns 0, 1, 2 into 2, 0, 1. The default of -1 is no valid
    // position, so a missing key fails the check.
    EXPECT_EQ(store.ReadInteger("Grid", "Pos0", -1), 2);
    EXPECT_EQ(store.ReadInteger("Grid", "Pos1", -1), 0);
    EXPECT_EQ(store.ReadInteger("Grid", "Pos2", -1), 1);
    // Widths go with their columns: C had 50 + 10 * 2 = 70 and now stands first, so Col0 is 70 and
    // not 50.
    EXPECT_EQ(store.ReadInteger("Grid", "Col0", -1), 70);

    // Starts with the headers in the unmoved order ABC, so that CAB below can come only from the
    // loaded positions.
    ExchangeGrid fresh(3, 2);
    NameStore(fresh.Grid, clRegistry, "Software\\Vapordeck\\Test", "Grid");
    for (int c = 0; c < 3; ++c)
        fresh.Grid->SetCellEx(c, 0, AnsiString(1, char('A' + c)));
    fresh.Grid->LoadColPositions();
    EXPECT_EQ(fresh.Column(0, 0, 0).front() + fresh.Grid->GetCellEx(1, 0) + fresh.Grid->GetCellEx(2, 0), "CAB");
    // Loading also updates the grid's own order list, not just the cells, so the numbering goes on
    // from the restored order.
    EXPECT_EQ(fresh.Grid->GetColumnOrder()->GetInteger(0), 2);
    // Loaded after the positions because ColN belongs to a place in the moved order: 70 is meant
    // for C at place 0, not for A, which stood there before.
    fresh.Grid->LoadColSizes();
    EXPECT_EQ(Widths(fresh.Grid), Widths(g.Grid));
}

// Two guards: with an empty section both saves leave the disk alone, and a stored order that is
// not a permutation of the grid's columns is ignored as a whole.
TEST(GridSettingsFiles, NoStoreIsTouchedWithoutKeyAndSectionAndBadOrdersChangeNothing)
{
    TScratchFolder folder;
    const AnsiString file = folder.File("grid.ini");
    ExchangeGrid g(3, 2);
    // The key is a usable path and just the section is empty, so the missing file below shows that
    // one empty name is enough to prevent a save.
    NameStore(g.Grid, clIniFile, file, "");
    g.Grid->SaveColSizes();
    g.Grid->SetColumnOrder();
    g.Grid->SaveColPositions();
    EXPECT_FALSE(FileExists(file));

    // For three columns, 0,0,1 repeats a column and lacks 2, 0,1 has no Pos2, and 1,2,3 names a
    // column 3 beyond the last index, 2.
    for (const char* order : {"0,0,1", "0,1", "1,2,3"}) {
        SCOPED_TRACE(order);
        {
            TIniFile ini(file);
            // Clears the keys of the previous round. Otherwise 0,1 would find Pos2=1 left over
            // from 0,0,1 and be tested as a duplicate instead of as a short list.
            ini.EraseSection("Grid");
            TStringList values;
            values.SetCommaText(order);
            for (int n = 0; n < values.Count(); ++n)
                ini.WriteString("Grid", "Pos" + IntToStr(n), values.Get(n));
        }
        ExchangeGrid other(3, 2);
        NameStore(other.Grid, clIniFile, file, "Grid");
        for (int c = 0; c < 3; ++c)
            other.Grid->SetCellEx(c, 0, AnsiString(1, char('A' + c)));
        other.Grid->LoadColPositions();
        // Still ABC: no column has moved, not even for the entries that are valid by themselves,
        // such as the leading 0 of 0,0,1.
        EXPECT_EQ(other.Grid->GetCellEx(0, 0) + other.Grid->GetCellEx(1, 0) + other.Grid->GetCellEx(2, 0), "ABC");
    }
}

namespace {

// Every property of the file away from its default.
void ChangeVisuals(TVedIvuzedOvuv* g)
{
    // The file writes this as $00123456, eight hex digits; the loading tests look for that text or
    // for this value.
    g->SetColor(0x123456);
    g->SetHintColor(clAqua);
    g->SetSelectionColor(clNavy);
    g->SetSelectionColorTo(clTeal);
    g->SetSelectionTextColor(clYellow);
    g->SetURLColor(clMaroon);
    g->SetURLShow(true);
    g->SetActiveRowColor(clLime);
    g->SetActiveRowShow(true);
    g->SetActiveCellShow(true);
    g->GetFont()->SetName("Courier New");
    g->GetFont()->SetSize(11);
    // Two styles at once, so that the saved line has to hold a list: fsItalic,fsStrikeOut.
    g->GetFont()->SetStyle(TFontStyles{fsItalic, fsStrikeOut});
    g->GetFont()->SetColor(clPurple);
    g->SetActiveCellColor(clOlive);
    g->SetActiveCellColorTo(clSilver);
    g->GetActiveCellFont()->SetStyle(TFontStyles{});
    g->GetFixedFont()->SetSize(13);
    g->GetBalloon()->SetBackgroundColor(clCream);
    g->GetBalloon()->SetTextColor(clRed);
    g->GetBalloon()->SetTransparency(40);
    g->GetBands()->SetPrimaryColor(clMoneyGreen);
    g->GetBands()->SetSecondaryColor(clSkyBlue);
    g->GetBands()->SetActive(true);
    g->GetSortSettings()->IndexColor = clFuchsia;
    g->GetFloatingFooter()->SetColor(clInfoBk);
    g->GetControlLook()->SetCheckSize(12);
    g->GetControlLook()->SetColor(clGreen);
    g->GetControlLook()->SetCommentColor(clBlue);
    g->GetControlLook()->SetControlStyle(csFlat);
    g->GetControlLook()->SetFixedGradientFrom(0x010203);
    g->GetControlLook()->SetFixedGradientTo(0x040506);
    g->GetControlLook()->SetRadioSize(9);
    g->GetControlLook()->SetFlatButton(true);
    g->GetControlLook()->SetProgressBorderColor(clBlack);
    g->GetControlLook()->SetProgressXP(true);
    g->SetLook(glSoft);
    g->GetSearchFooter()->SetColor(clGray);
    // clNone is a special value and not an RGB colour, so the file has to carry such values as
    // well.
    g->GetSearchFooter()->SetColorTo(clNone);
    TGrouping* grouping = g->GetGrouping();
    grouping->HeaderColor = clRed;
    grouping->HeaderColorTo = clBlue;
    grouping->HeaderTextColor = clWhite;
    grouping->HeaderUnderline = true;
    grouping->HeaderLineColor = clGreen;
    grouping->HeaderLineWidth = 3;
    grouping->SummaryColor = clYellow;
    grouping->SummaryColorTo = clOlive;
    grouping->SummaryTextColor = clNavy;
    grouping->SummaryLine = true;
    grouping->SummaryLineColor = clTeal;
    grouping->SummaryLineWidth = 4;
    g->SetGridLineColor(0x0A0B0C);
    g->GetBackGround()->SetTop(5);
    g->GetBackGround()->SetLeft(6);
    g->GetBackGround()->SetDisplay(bdGradientVert);
    g->GetBackGround()->SetCells(bcAll);
    g->GetBackGround()->SetColor(clWhite);
    g->GetBackGround()->SetColorTo(clBlack);
}

// Takes a snapshot of the visual properties as the bytes of their file. Two equal snapshots mean
// that no property the file holds differs, which is how the tests below detect a change. The named
// file is overwritten each time.
AnsiString SavedVisuals(TVedIvuzedOvuv* grid, const AnsiString& file)
{
    grid->SaveVisualProps(file);
    return ReadBytes(file);
}

}  // namespace

// The settings go from one grid through the file into a second grid with default looks, and the
// second grid's own save is compared byte for byte with the first.
TEST(GridSettingsFiles, VisualPropertiesLoadBackUnchanged)
{
    TScratchFolder folder;
    ExchangeGrid source(3, 3), target(3, 3);
    const AnsiString defaults = SavedVisuals(target.Grid, folder.File("defaults.txt"));
    ChangeVisuals(source.Grid);
    const AnsiString saved = SavedVisuals(source.Grid, folder.File("visuals.txt"));
    // Guards the test itself: if the changes did not reach the file, a load that did nothing would
    // pass the comparison below.
    ASSERT_NE(saved, defaults);
    // Fifteen characters are the six of Color= and the nine of $00123456. This also pins Color as
    // the first line of the file.
    EXPECT_EQ(saved.substr(0, 15), "Color=$00123456");
    // Pins the line ends and the order of the font lines: style, then size, then name.
    EXPECT_NE(saved.find("\r\nFont.Style=fsItalic,fsStrikeOut\r\nFont.Size=11\r\nFont.Name=Courier New\r\n"),
              AnsiString::npos);
    EXPECT_NE(saved.find("\r\nLook=glSoft\r\n"), AnsiString::npos);
    EXPECT_NE(saved.find("\r\nURLShow=true\r\n"), AnsiString::npos);

    target.Grid->LoadVisualProps(folder.File("visuals.txt"));
    EXPECT_EQ(SavedVisuals(target.Grid, folder.File("again.txt")), saved);
    // Loading its own file leaves a grid as it was.
    source.Grid->LoadVisualProps(folder.File("visuals.txt"));
    EXPECT_EQ(SavedVisuals(source.Grid, folder.File("again.txt")), saved);
}

TEST(GridSettingsFiles, VisualPropertyKeysAndNamesReadWithoutRegardToCase)
{
    TScratchFolder folder;
    ExchangeGrid g(3, 3);
    // Look and ControlStyle get known starting values: the first must be replaced by the file, the
    // second must survive a name the loader does not know.
    g.Grid->SetLook(glSoft);
    g.Grid->GetControlLook()->SetControlStyle(csFlat);
    // A whole file whose lines are spelt in other cases.
    AnsiString text = SavedVisuals(g.Grid, folder.File("v.txt"));
    // Each first text is replaced by the second in a complete saved file. Where the first ends at
    // the equals sign, the old value is still behind it, so the second ends in a dummy key that
    // takes it over: ScrollColor=old becomes scrollcolor=clLime and, on the next line, z=old.
    const std::pair<const char*, const char*> lines[] = {
        {"Look=glSoft", "look=glxp"},
        {"Balloon.BackgroundColor=", "BALLOON.BACKGROUNDCOLOR=clRed\r\nx="},
        {"URLShow=false", "UrlShow=TRUE"},
        {"ControlLook.ControlStyle=csFlat", "ControlLook.ControlStyle=csNothing"},
        {"FixedFont.Style=", "FixedFont.Style=x,fsUnderline\r\ny="},
        {"ScrollColor=", "scrollcolor=clLime\r\nz="},
    };
    for (const auto& [from, to] : lines) {
        const size_t at = text.find(from);
        // Stops the test if the saved file no longer has the line, since replace cannot work from
        // npos.
        ASSERT_NE(at, AnsiString::npos) << from;
        text.replace(at, strlen(from), to);
    }
    WriteBytes(folder.File("v.txt"), text);
    g.Grid->LoadVisualProps(folder.File("v.txt"));
    // The file says glxp in small letters, so the value is matched without regard to case, just as
    // the key is.
    EXPECT_EQ(g.Grid->GetLook(), glXP);
    EXPECT_EQ(g.Grid->GetBalloon()->GetBackgroundColor(), clRed);
    EXPECT_TRUE(g.Grid->GetURLShow());
    EXPECT_EQ(g.Grid->GetControlLook()->GetControlStyle(), csFlat);   // an unknown name changes nothing
    // The list was x,fsUnderline: the unknown x is skipped and the names after it still count.
    EXPECT_EQ(g.Grid->GetFixedFont()->GetStyle(), TFontStyles{fsUnderline});
    EXPECT_EQ(g.Grid->GetBarColor(), clLime);   // the colour the drawn bars take, not only the stored one
}

// What a missing line does depends on its kind. Switches, styles and names have a meaning when
// empty, so the load goes on; a colour or number has none, so the load fails before anything is
// changed.
TEST(GridSettingsFiles, AVisualPropertiesFileLackingLinesReadsThemAsEmptyOrIsRefused)
{
    TScratchFolder folder;
    ExchangeGrid source(3, 3);
    ChangeVisuals(source.Grid);
    source.Grid->GetFont()->SetStyle(TFontStyles{fsBold});
    const AnsiString whole = SavedVisuals(source.Grid, folder.File("whole.txt"));
    // Cuts one line out of the whole file, from the line break before the key up to the one after
    // its value. The leading line break keeps Font.Style from matching inside FixedFont.Style. It
    // also means that the first line, Color, cannot be cut this way; the empty file stands in for
    // that case.
    auto without = [&](const char* key) {
        const size_t at = whole.find(AnsiString("\r\n") + key + "=");
        EXPECT_NE(at, AnsiString::npos) << key;
        const size_t end = whole.find("\r\n", at + 2);
        return whole.substr(0, at) + whole.substr(end);
    };
    // A switch the file lacks is off, a style none, a name it lacks changes nothing.
    struct Taken { const char* key; std::function<bool(TVedIvuzedOvuv*)> holds; } taken[] = {
        {"URLShow", [](TVedIvuzedOvuv* g) { return !g->GetURLShow(); }},
        {"Bands.Active", [](TVedIvuzedOvuv* g) { return !g->GetBands()->GetActive(); }},
        {"Font.Style", [](TVedIvuzedOvuv* g) { return g->GetFont()->GetStyle() == TFontStyles{}; }},
        {"Look", [](TVedIvuzedOvuv* g) { return g->GetLook() == glXP; }},
        {"Font.Name", [](TVedIvuzedOvuv* g) { return AnsiString(g->GetFont()->GetName()) == "Courier New"; }},
    };
    // Each round starts from values that expose the effect: switches on, so that a missing one
    // must turn them off, and the look glXP, which differs from the glSoft of the source, so that
    // an ignored line leaves it.
    for (const Taken& t : taken) {
        SCOPED_TRACE(t.key);
        ExchangeGrid g(3, 3);
        g.Grid->SetURLShow(true);
        g.Grid->GetBands()->SetActive(true);
        g.Grid->SetLook(glXP);
        g.Grid->GetFont()->SetName("Courier New");
        WriteBytes(folder.File("part.txt"), without(t.key));
        g.Grid->LoadVisualProps(folder.File("part.txt"));
        EXPECT_TRUE(t.holds(g.Grid));
        // The colour from the file arrived, so the file was loaded and not refused for the missing
        // line.
        EXPECT_EQ(g.Grid->GetColor(), TColor(0x123456));
    }
    // A colour or a number the file lacks refuses it, and nothing changes.
    ExchangeGrid g(3, 3);
    const AnsiString before = SavedVisuals(g.Grid, folder.File("before.txt"));
    // The key is the one the error has to name. For the empty file that is Color, the first one
    // looked for.
    struct Refused { const char* name; AnsiString content; const char* key; } refused[] = {
        {"empty file", "", "Color"},
        {"no colour", without("HintColor"), "HintColor"},
        {"no font size", without("FixedFont.Size"), "FixedFont.Size"},
        {"no number", without("Grouping.SummaryLineWidth"), "Grouping.SummaryLineWidth"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        WriteBytes(folder.File("part.txt"), r.content);
        try {
            g.Grid->LoadVisualProps(folder.File("part.txt"));
            // Reached only when the load does not throw; a refused file goes straight to the
            // handler.
            ADD_FAILURE() << "loaded";
        } catch (const EConvertError& e) {
            // The space before the key and the semicolon after it make the match exact: a message
            // about HintColor would not pass for Color.
            EXPECT_NE(AnsiString(e.Message()).find(AnsiString(" ") + r.key + ";"), AnsiString::npos) << e.Message();
        }
        EXPECT_EQ(SavedVisuals(g.Grid, folder.File("after.txt")), before);
    }
}

TEST(GridSettingsFiles, ADamagedVisualPropertiesFileIsRefusedWhole)
{
    TScratchFolder folder;
    ExchangeGrid g(3, 3);
    const AnsiString before = SavedVisuals(g.Grid, folder.File("before.txt"));
    // Good lines stand before the bad one on purpose. If values were applied while being read,
    // clRed from the first case would remain in the grid after the failure.
    struct Case { const char* name; AnsiString content; } cases[] = {
        {"bad colour after good lines", "Color=clRed\r\nURLShow=true\r\nHintColor=notacolour\r\n"},
        {"bad number", "Look=glSoft\r\nBalloon.Transparency=lots\r\n"},
        {"bad font size", "Font.Name=Arial\r\nFont.Size=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder.File("bad.txt"), c.content);
        try {
            g.Grid->LoadVisualProps(folder.File("bad.txt"));
            ADD_FAILURE() << "loaded";
        } catch (const EConvertError& e) {
            // The message has to contain the path, so that a user can tell which file was refused.
            EXPECT_NE(AnsiString(e.Message()).find(folder.File("bad.txt")), AnsiString::npos) << e.Message();
        }
        EXPECT_EQ(SavedVisuals(g.Grid, folder.File("after.txt")), before);
    }
    // A missing file is an error of its own and is not treated as an empty one or as a set of
    // defaults. Print settings differ here: they load defaults from a file that is not there.
    EXPECT_THROW(g.Grid->LoadVisualProps(folder.File("missing.txt")), Exception);
    try {
        // Saving does not create missing folders; it fails with the exact text checked below.
        g.Grid->SaveVisualProps(folder.File("no/such/folder/v.txt"));
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        EXPECT_EQ(AnsiString(e.Message()), "Cannot Create " + folder.File("no/such/folder/v.txt"));
    }
}

// Gives the print settings distinct values, saves them, loads them into another grid and saves
// from there: equal files mean that each key in the section survived both ways. A few raw values
// are checked too, because files already on disk depend on that format.
TEST(GridSettingsFiles, PrintSettingsLoadBackAsSaved)
{
    TScratchFolder folder;
    const AnsiString file = folder.File("print.ini");
    ExchangeGrid source(3, 3), target(3, 3);
    TPrintSettings* p = source.Grid->GetPrintSettings();
    p->ColumnSpacing = 7;
    p->RowSpacing = 8;
    p->TitleSpacing = 9;
    p->FixedHeight = 11;
    p->FixedWidth = 12;
    p->Centered = false;
    p->NoAutoSize = true;
    p->UseFixedWidth = true;
    p->RepeatFixedRows = true;
    p->UseDisplayFont = false;
    p->UseDefaultOrientation = true;
    p->Borders = pbAroundVertical;
    p->BorderStyle = psDashDot;
    p->Date = ppBottomRight;
    p->PageNr = ppTopCenter;
    p->Title = ppTopLeft;
    p->Time = ppBottomCenter;
    p->DateFormat = "yyyy-mm-dd";
    p->TitleText = "Report";
    p->FooterSize = 150;
    p->HeaderSize = 160;
    p->LeftSize = 170;
    p->RightSize = 180;
    p->FitToPage = fpShrink;
    p->GetFont()->SetName("Courier New");
    p->GetFont()->SetSize(9);
    p->GetFont()->SetStyle(TFontStyles{fsItalic, fsUnderline});
    p->GetFont()->SetColor(clWindowText);
    p->GetHeaderFont()->SetStyle(TFontStyles{fsBold, fsStrikeOut});
    p->GetFooterFont()->SetColor(clRed);
    p->PageNumSep = " of ";
    p->PagePrefix = "Page ";
    p->PageSuffix = ".";
    p->Orientation = poLandscape;
    TStringList lines;
    lines.Add("First line");
    lines.Add("Second line");
    p->SetTitleLines(&lines);
    source.Grid->SavePrintSettings(file, "Print");

    TIniFile ini(file);
    // Each title line, the last included, is followed by a backslash and an n as two ordinary
    // characters, which keeps the list on one INI line.
    EXPECT_EQ(ini.ReadString("Print", "TitleLines", ""), "First line\\nSecond line\\n");
    EXPECT_EQ(ini.ReadString("Print", "Centered", ""), "N");
    // Styles are stored as bits: bold 1, italic 2, underline 4, strikeout 8. Italic and underline
    // give 2 + 4 = 6.
    EXPECT_EQ(ini.ReadString("Print", "FontStyle", ""), "6");
    // System colours have the top bit set: clWindowText is 0x80000008, which as a signed 32-bit
    // number is -2147483648 + 8.
    EXPECT_EQ(ini.ReadString("Print", "FontColor", ""), "-2147483640");

    // The target's bold header font must come back as saved, not keep its own bold.
    target.Grid->GetPrintSettings()->GetFooterFont()->SetStyle(TFontStyles{fsBold});
    target.Grid->LoadPrintSettings(file, "Print");
    // A second file, because the first one is still needed for the comparison.
    const AnsiString again = folder.File("again.ini");
    target.Grid->SavePrintSettings(again, "Print");
    EXPECT_EQ(ReadBytes(again), ReadBytes(file));
    TPrintSettings* q = target.Grid->GetPrintSettings();
    EXPECT_EQ(q->GetTitleLines()->Count(), 2);
    EXPECT_EQ(q->GetTitleLines()->Get(1), "Second line");
    // An empty style set is a saved value like any other and has to clear the bold that the target
    // was given.
    EXPECT_EQ(q->GetFooterFont()->GetStyle(), TFontStyles{});
    EXPECT_EQ(q->Date, ppBottomRight);
}

// Counts how often the target file is replaced during a save. The settings must be gathered and
// written in one go, however many keys there are.
TEST(GridSettingsFiles, EachSaveReplacesItsFileOnce)
{
    // A save stopped half-way would leave settings mixed from two saves.
    TScratchFolder folder;
    ExchangeGrid g(4, 3);
    const AnsiString print = folder.File("print.ini");
    EXPECT_EQ(CountFileReplacements(print, [&] { g.Grid->SavePrintSettings(print, "Print"); }), 1);
    // Repeated because the first save creates the file, while this one replaces an existing one;
    // both must count as one.
    EXPECT_EQ(CountFileReplacements(print, [&] { g.Grid->SavePrintSettings(print, "Print"); }), 1);
    const AnsiString columns = folder.File("columns.ini");
    NameStore(g.Grid, clIniFile, columns, "Grid");
    // The grid has four columns, so writing each width separately would count four.
    EXPECT_EQ(CountFileReplacements(columns, [&] { g.Grid->SaveColSizes(); }), 1);
    TIniFile ini(columns);
    // Col3 is the last column, which shows that the single write held the complete set.
    EXPECT_EQ(ini.ReadInteger("Grid", "Col3", -1), g.Grid->GetColWidths(3));
    // The settings store: one replacement of its file for all the widths.
    TRegistry().DeleteKey("Software\\Vapordeck\\Test");
    NameStore(g.Grid, clRegistry, "Software\\Vapordeck\\Test", "Grid");
    g.Grid->SaveColSizes();   // makes the key
    // New widths 40, 43, 46 and 49, so the counted save has something to change; the final check
    // reads back 40 + 3 * 3 = 49.
    for (int c = 0; c < 4; ++c)
        g.Grid->SetColWidths(c, 40 + 3 * c);
    EXPECT_EQ(CountFileReplacements(RegistryFileName(), [&] { g.Grid->SaveColSizes(); }), 1);
    EXPECT_EQ(TRegistryIniFile("Software\\Vapordeck\\Test").ReadInteger("Grid", "Col3", -1), 49);
}

TEST(GridSettingsFiles, PrintSettingsTakeDefaultsForMissingKeysAndRefuseBadNumbers)
{
    TScratchFolder folder;
    const AnsiString file = folder.File("print.ini");
    ExchangeGrid g(3, 3);
    TPrintSettings* p = g.Grid->GetPrintSettings();
    // Set away from the default first, so that pbNoborder below proves the load resets a setting
    // whose key is missing.
    p->Borders = pbDouble;
    // Neither the file nor the section exists yet. That is no error: each setting takes its
    // default.
    g.Grid->LoadPrintSettings(file, "Nothing");
    EXPECT_EQ(p->ColumnSpacing, 20);
    EXPECT_EQ(p->TitleSpacing, 20);
    EXPECT_EQ(p->HeaderSize, 100);
    EXPECT_EQ(p->RightSize, 100);
    EXPECT_TRUE(p->Centered);
    EXPECT_FALSE(p->UseDisplayFont);
    EXPECT_EQ(p->Borders, pbNoborder);
    for (TFont* font : {p->GetFont(), p->GetHeaderFont(), p->GetFooterFont()}) {
        EXPECT_EQ(AnsiString(font->GetName()), "Arial");
        EXPECT_EQ(font->GetSize(), 10);
        EXPECT_EQ(font->GetColor(), clBlack);
    }

    // Ordinals outside their range leave the setting; positions outside 1 .. 6 read as none.
    {
        // The values lie just outside their ranges: Orientation has 0 and 1, so 2 is the first bad
        // one, and 7 follows the last position, 6.
        TIniFile ini(file);
        ini.WriteString("Print", "Borders", "9");
        ini.WriteString("Print", "Orientation", "2");
        ini.WriteString("Print", "Date", "7");
        ini.WriteString("Print", "Centered", "y");
    }
    // Borders and Orientation get values that differ from what the earlier load left, so that
    // being left alone can be told from being reset.
    p->Borders = pbDouble;
    p->Orientation = poLandscape;
    g.Grid->LoadPrintSettings(file, "Print");
    EXPECT_EQ(p->Borders, pbDouble);
    EXPECT_EQ(p->Orientation, poLandscape);
    EXPECT_EQ(p->Date, ppNone);
    // A missing Centered reads as true, as seen above, but a lower-case y is not taken for the
    // upper-case letter and reads as false.
    EXPECT_FALSE(p->Centered);

    {
        // Adds a good ColumnSpacing and a bad HeaderFontSize to the same section, to see whether
        // the good one slips through.
        TIniFile ini(file);
        ini.WriteString("Print", "ColumnSpacing", "5");
        ini.WriteString("Print", "HeaderFontSize", "big");
    }
    // 33 is neither the 5 in the file nor the default 20, so a partial load and a reset would both
    // show.
    p->ColumnSpacing = 33;
    EXPECT_THROW(g.Grid->LoadPrintSettings(file, "Print"), EConvertError);
    EXPECT_EQ(p->ColumnSpacing, 33);
}

// Numbers that parse but are out of range are handled in three ways: column widths are passed over
// one by one, visual and print files are refused as a whole, and the setters clamp.
TEST(GridSettingsFiles, NumbersBeyondWhatTheGridTakesAreRefusedWhereTheyAreRead)
{
    TScratchFolder folder;
    // Column stores: a width no column can have is passed over like a missing one, also when the grid
    // takes the widths as its window is made.
    for (TColumnSizeLocation location : {clIniFile, clRegistry}) {
        SCOPED_TRACE(location == clIniFile ? "INI file" : "settings store");
        const AnsiString key = location == clIniFile ? folder.File("cols.ini") : AnsiString("Software\\Vapordeck\\Test");
        if (location == clRegistry)
            TRegistry().DeleteKey(key);
        // Held through the common base class, so that the same writes fill either kind of store.
        std::unique_ptr<TCustomIniFile> store;
        if (location == clIniFile)
            store = std::make_unique<TIniFile>(key);
        else
            store = std::make_unique<TRegistryIniFile>(key);
        store->WriteInteger("Grid", "Col0", INT_MAX);
        // Each of these two widths fits an int, but their sum is 2^31, one more than INT_MAX, so
        // adding up the column widths would overflow if they were accepted.
        store->WriteInteger("Grid", "Col1", 1 << 30);
        store->WriteInteger("Grid", "Col2", 1 << 30);
        store->WriteInteger("Grid", "Col3", INT_MIN);
        store->WriteInteger("Grid", "Col4", 70);
        // Closes the store before the grid reads the same data.
        store.reset();
        ExchangeGrid g(5, 3);
        NameStore(g.Grid, location, key, "Grid");
        g.Grid->GetColumnSize()->Save = true;
        // Loads through the window being made; the explicit load after it covers the second way
        // in. Both have to reject the same widths.
        g.Grid->HandleNeeded();
        g.Grid->LoadColSizes();
        // The four bad entries leave the width of 64 untouched, and the good 70 behind them is
        // still taken: a bad entry does not end the loading.
        EXPECT_EQ(Widths(g.Grid), (std::vector<int>{64, 64, 64, 64, 70}));
        // Switched off so that the grid does not write its widths back to the store as it is
        // destroyed.
        g.Grid->GetColumnSize()->Save = false;
    }

    // Visual properties: a size no font, check box or radio button takes refuses the file.
    ExchangeGrid g(3, 3);
    const AnsiString before = SavedVisuals(g.Grid, folder.File("before.txt"));
    // Each pair is put into an otherwise valid file, so the one value is the sole reason for a
    // refusal. Besides the integer limits there are near misses: -1 for a size, and 256, one more
    // than a byte holds.
    const std::pair<const char*, const char*> visuals[] = {
        {"Font.Size", "2147483647"},          {"Font.Size", "-2147483648"},
        {"FixedFont.Size", "2147483647"},     {"ActiveCellFont.Size", "-2147483648"},
        {"ControlLook.CheckSize", "2147483647"}, {"ControlLook.RadioSize", "-1"},
        {"Balloon.Transparency", "256"},      {"BackGround.Top", "-2147483648"},
    };
    for (const auto& [key, value] : visuals) {
        SCOPED_TRACE(AnsiString(key) + "=" + value);
        AnsiString text = before;
        // Searching from the preceding line feed keeps Font.Size from matching inside
        // FixedFont.Size; the + 1 then steps over that line feed to the key itself.
        const size_t at = text.find(AnsiString("\n") + key + "=") + 1;
        // Replaces up to the carriage return, so the line break stays and the next line is not
        // joined to this one.
        text.replace(at, text.find("\r", at) - at, AnsiString(key) + "=" + value);
        WriteBytes(folder.File("big.txt"), text);
        EXPECT_THROW(g.Grid->LoadVisualProps(folder.File("big.txt")), EConvertError);
        EXPECT_EQ(SavedVisuals(g.Grid, folder.File("after.txt")), before);
    }

    // Print settings: lengths and font sizes at the integer limits refuse the section.
    const AnsiString print = folder.File("print.ini");
    g.Grid->SavePrintSettings(print, "Print");
    const AnsiString printBefore = ReadBytes(print);
    TPrintSettings* p = g.Grid->GetPrintSettings();
    // Reads the live settings at each call, so the same lambda serves for the values before and
    // after a load.
    auto numbers = [p] {
        return std::vector<int>{p->FixedHeight, p->FixedWidth, p->ColumnSpacing, p->RowSpacing, p->TitleSpacing,
                                p->HeaderSize, p->GetFont()->GetSize(), p->GetHeaderFont()->GetSize(),
                                p->GetFooterFont()->GetSize()};
    };
    const std::vector<int> numbersBefore = numbers();
    for (const char* key : {"FixedHeight", "FixedWidth", "ColumnSpacing", "RowSpacing", "TitleSpacing", "HeaderSize",
                            "FontSize", "HeaderFontSize", "FooterFontSize"}) {
        for (int value : {INT_MAX, INT_MIN}) {
            SCOPED_TRACE(AnsiString(key) + "=" + IntToStr(value));
            AnsiString text = printBefore;
            const size_t at = text.find(AnsiString("\n") + key + "=") + 1;
            text.replace(at, text.find("\r", at) - at, AnsiString(key) + "=" + IntToStr(value));
            WriteBytes(folder.File("big.ini"), text);
            EXPECT_THROW(g.Grid->LoadPrintSettings(folder.File("big.ini"), "Print"), EConvertError);
            // Compares all nine numbers and not just the one under test, so a load that applied
            // some keys before failing would be noticed.
            EXPECT_EQ(numbers(), numbersBefore);
        }
    }

    // The setters themselves keep check boxes and radio buttons to sizes a cell can draw.
    g.Grid->GetControlLook()->SetCheckSize(INT_MAX);
    g.Grid->GetControlLook()->SetRadioSize(INT_MIN);
    // Setters clamp where files are refused: INT_MIN becomes 0 here, while RadioSize=-1 in a file
    // made the load throw above.
    EXPECT_EQ(g.Grid->GetControlLook()->GetCheckSize(), MaxCellControlSize);
    EXPECT_EQ(g.Grid->GetControlLook()->GetRadioSize(), 0);
}

// Line breaks in the title are stored as a backslash and an n, so a title that itself contains
// those two characters has to be told apart from a break.
TEST(GridSettingsFiles, PrintTitleLinesKeepTheirBackslashes)
{
    TScratchFolder folder;
    const AnsiString file = folder.File("print.ini");
    // C:\new would fall into two lines at its own backslash and n if stored as it is. The others
    // put backslashes at the start and end of lines, before an n that opens the next line, several
    // in a row, and alone; the last list also ends in an empty line.
    const std::vector<AnsiString> titles[] = {
        {"Files in C:\\new"},
        {"\\\\server\\share", "next"},
        {"ends in \\", "n starts this one"},
        {"a\\\\n and \\\\\\n"},
        {"\\", "\\n", ""},
    };
    for (const std::vector<AnsiString>& lines : titles) {
        SCOPED_TRACE(lines[0]);
        ExchangeGrid source(3, 3), target(3, 3);
        TStringList list;
        for (const AnsiString& line : lines)
            list.Add(line);
        source.Grid->GetPrintSettings()->SetTitleLines(&list);
        source.Grid->SavePrintSettings(file, "Print");
        target.Grid->LoadPrintSettings(file, "Print");
        TStrings* read = target.Grid->GetPrintSettings()->GetTitleLines();
        // The count catches a text split at a false break and a lost empty last line. It is an
        // ASSERT because the loop below reads by index.
        ASSERT_EQ(read->Count(), static_cast<int>(lines.size()));
        for (size_t k = 0; k < lines.size(); ++k)
            EXPECT_EQ(read->Get(static_cast<int>(k)), lines[k]);
    }
    // Files written before backslashes were doubled read as they always did.
    const std::pair<const char*, std::vector<AnsiString>> older[] = {
        {"First\\nSecond\\n", {"First", "Second"}},
        {"C:\\temp\\nx", {"C:\\temp", "x"}},
        {"\\\\server\\share", {"\\\\server\\share"}},
    };
    for (const auto& [value, lines] : older) {
        SCOPED_TRACE(value);
        // Written as raw bytes, since saving through the grid would produce the present format.
        // The keys left out take their defaults.
        WriteBytes(file, AnsiString("[Print]\r\nTitleLines=") + value + "\r\n");
        ExchangeGrid g(3, 3);
        g.Grid->LoadPrintSettings(file, "Print");
        TStrings* read = g.Grid->GetPrintSettings()->GetTitleLines();
        ASSERT_EQ(read->Count(), static_cast<int>(lines.size()));
        for (size_t k = 0; k < lines.size(); ++k)
            EXPECT_EQ(read->Get(static_cast<int>(k)), lines[k]);
    }
}
