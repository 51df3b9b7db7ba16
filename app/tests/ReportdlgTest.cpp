// The charge list and the reports built from it: the list's order, columns and navigator, deleting and
// describing a charge, opening a report from the selected row, the text report's rows and header on
// paper (PDF through the preview's print), the graphic report's series, axis and grid on a page
// picture, and failures that reach the user instead of an empty list or no report.

#include "app/Reportdlg.h"

#include "AppTestSupport.h"
#include "app/Genizvestaj.h"
#include "app/Grafizvestaj.h"
#include "app/Main.h"
#include "app/Qrlist.h"
#include "language/Ulanguage.h"
#include "framework/testing/TestFiles.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktdbgrids.h"
#include "framework/chart/Chart.h"
#include "framework/controls/Printers.h"
#include "framework/core/TextCodec.h"
#include "framework/data/DBCtrls.h"
#include "framework/report/QRCtrls.h"
#include "framework/system/Registry.h"
#include "framework/testing/DialogScript.h"
#include "framework/testing/TestKit.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace {

// A TDateTime counts days, with the time of day as its fraction, so the date and the time parts
// simply add up. At(3, 1, 10, 0) is midnight of 1 March 2026 plus 10/24, and one minute later is
// 1/1440 more, which is the step the fixture and MinuteTimes use.
TDateTime At(int month, int day, int hour, int minute, int second = 0)
{
    return EncodeDate(2026, month, day) + EncodeTime(hour, minute, second, 0);
}

// A word of a printed page as an outside reader places it (in points, from the top).
struct TPrintedWord {
    // Y grows downwards as pdftotext reports it, so y0 is the word's upper edge and y1 the lower
    // one. Overlapping, the header limits and InkBottom depend on that direction.
    double x0, y0, x1, y1;
    std::string text;
};

// Has pdftotext write the word boxes of page 1 to the file boxes and picks them out with a regular
// expression. A second call with the same file overwrites it, so a caller keeps the returned words
// and not the file. A failing command is reported, but the function still returns whatever could
// be read, which may be an empty list.
std::vector<TPrintedWord> PrintedWords(const AnsiString& pdf, const std::filesystem::path& boxes)
{
    EXPECT_EQ(std::system(("pdftotext -f 1 -l 1 -bbox '" + pdf + "' '" + boxes.string() + "'").c_str()), 0);
    std::stringstream all;
    all << std::ifstream(boxes).rdbuf();
    const std::string html = all.str();
    std::vector<TPrintedWord> words;
    // The raw string needs its own delimiter, re, because the pattern contains a closing bracket
    // followed by a quote, which would end a plain raw string early. The four numbers become
    // groups 1 to 4 and the word group 5.
    const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    // The iterator refers into html without copying it, so html has to stay a named string that
    // lives as long as the loop.
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    return words;
}

// The pairs of words above bottom that cover each other.
std::vector<std::string> Overlapping(const std::vector<TPrintedWord>& words, double bottom)
{
    std::vector<std::string> overlaps;
    // The inner loop starts behind the outer index, so a pair is tested once and a word is never
    // compared with itself.
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            const TPrintedWord& a = words[i];
            const TPrintedWord& b = words[j];
            // The upper edge decides: a word that begins above bottom and reaches below it still
            // counts, and one that begins below it is left out.
            if (a.y0 > bottom || b.y0 > bottom)
                continue;
            // The shared width and height of the two boxes; a negative value is a gap. Neighbours
            // on one line share their height but not their width, so both must exceed half a
            // point. Boxes from 10 to 50 and from 49.8 to 90 share 0.2 points across and are not
            // reported.
            const double dx = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            const double dy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            if (dx > 0.5 && dy > 0.5)
                overlaps.push_back(a.text + " / " + b.text);
        }
    return overlaps;
}

// Charge 1: kiln 3, chamber 2, 10:00 to 12:00 on 1 March, a measurement every minute from 9:59 to 12:01.
// Charge 2: a kiln since removed, still running since 8:00 on 2 March. Charge 3: kiln 3, in February,
// with one measurement that falls inside charge 1's hours.
class ReportDlg : public TAppDatabaseTest {
protected:
    // The order matters. The base class prepares the database that the inserts need, and the
    // registry values are deleted before the options form is built, so its constructor cannot meet
    // values left by an earlier run.
    void SetUp() override
    {
        TAppDatabaseTest::SetUp();
        SetActiveLanguage(0);
        TRegistry registry;
        registry.OpenKey(SettingsKey(), true);
        for (const char* name : {"Boja1", "Boja2", "Boja3", "Naziv1", "Naziv2", "Naziv3"})
            registry.DeleteValue(name);
        // The form has no owner, so TearDown deletes it. Its pointer is the global one through
        // which the Open button reaches the options dialog, so it must be set before a test clicks
        // that button.
        GenIzvestajForm = new TGenIzvestajForm(nullptr);

        Execute("INSERT INTO KilnTable (KilnID, Name, DeviceAdr, DeviceType, Active, RegistryNo, Location) "
                "VALUES (3, 'Komora Sever', 12, 0, 1, 'RB-114', 'Vrsac')");
        // The new database holds the one company record.
        Execute("UPDATE FacilityTable SET Name = 'Drvo Prom', Location = 'Beograd', Country = 'Srbija', "
                "RegNo = 'PIB-777'");
        AddCharge(1, 3, 2, u"Bukva 28 m3", At(3, 1, 10, 0), At(3, 1, 12, 0));
        // Kiln 99 has no row in KilnTable, which makes this the charge of a removed kiln, and the
        // end of 0 makes it a running one.
        AddCharge(2, 99, 1, u"Hrast", At(3, 2, 8, 0), 0);
        AddCharge(3, 3, 1, u"Jasen", At(2, 27, 7, 0), At(2, 27, 9, 0));
        // One transaction holds the 128 measurement inserts, so they are not committed one by one.
        DataModule1->ADOConnection1->BeginTrans();
        // From -1 to 121 gives 123 rows, of which the 121 from 10:00 to 12:00 lie within the
        // charge; the two others show whether a report cuts at its limits. Ta grows by half a
        // degree a minute: 19.5 at 9:59, 20 at 10:00, 35 at 10:30 and 80 at 12:00.
        for (int minute = -1; minute <= 121; ++minute)
            AddMeasurement(1, At(3, 1, 10, 0) + minute / 1440.0, 20 + minute / 2.0);
        // The value 99.25 cannot come from charge 1, whose Ta moves in steps of 0.5 and ends at
        // 80.5. If it turns up in charge 1's report, the rows were chosen by time without regard
        // to the charge.
        AddMeasurement(3, At(3, 1, 11, 0, 30), 99.25);
        // The last two times matter to the running charge's test, which sets the clock to 9:00:
        // the row at 9:00 is then on the limit and the one at 9:10 is past it.
        for (TDateTime time : {At(3, 2, 8, 10), At(3, 2, 8, 20), At(3, 2, 9, 0), At(3, 2, 9, 10)})
            AddMeasurement(2, time, 30);
        DataModule1->ADOConnection1->CommitTrans();

        PdfPrinter = SetPrinter(new TPrinter());
        // The PDF printer is looked up by name, so the tests do not depend on its position in the
        // printer list.
        PdfPrinter->SetPrinterIndex(PdfPrinter->GetPrinters()->IndexOf(TPrinter::PdfPrinterName));
    }

    // GoogleTest runs this even when an ASSERT has ended the test early, so the clock that a test
    // fixed and the printer it gave a file name do not reach the next test. The options form goes
    // before the base class closes down.
    void TearDown() override
    {
        delete GenIzvestajForm;
        SetPrinter(new TPrinter());
        SetNowFunction(nullptr);
        TAppDatabaseTest::TearDown();
    }

    // An end of 0 stands for a charge that still runs: EndTime is stored as NULL and Complete as
    // false. With any other end the two are a time and true, so the columns cannot contradict each
    // other. The values go in as parameters, which spares the callers any quoting of the comment
    // or formatting of the times.
    void AddCharge(int id, int kiln, int channel, const WideString& comment, TDateTime start, TDateTime end)
    {
        TParameters p;
        p.CreateParameter("id", ftInteger, pdInput, 0, TDbValue(id));
        p.CreateParameter("kiln", ftInteger, pdInput, 0, TDbValue(kiln));
        p.CreateParameter("channel", ftInteger, pdInput, 0, TDbValue(channel));
        p.CreateParameter("comment", ftWideString, pdInput, 0, TDbValue(WideToAnsi(comment)));
        p.CreateParameter("start", ftDateTime, pdInput, 0, TDbValue::DateTime(start));
        p.CreateParameter("end", ftDateTime, pdInput, 0, end == 0 ? TDbValue() : TDbValue::DateTime(end));
        p.CreateParameter("complete", ftBoolean, pdInput, 0, TDbValue(end != 0));
        Execute("INSERT INTO ChargeTable (ChargeID, OperatorID, Comment, StartTime, EndTime, KilnID, Channel, Complete) "
                "VALUES (:id, 1, :comment, :start, :end, :kiln, :channel, :complete)", p);
    }

    // Ts is 60 and Td is 15 in every row, so a test can tell rows apart by their time and Ta
    // alone.
    void AddMeasurement(int charge, TDateTime time, double ta)
    {
        TParameters p;
        p.CreateParameter("charge", ftInteger, pdInput, 0, TDbValue(charge));
        p.CreateParameter("time", ftDateTime, pdInput, 0, TDbValue::DateTime(time));
        p.CreateParameter("ta", ftFloat, pdInput, 0, TDbValue(ta));
        Execute("INSERT INTO MeasurmentTable (ChargeID, Time, Ta, Ts, Td) VALUES (:charge, :time, :ta, 60, 15)", p);
    }

    // Reads the first field of the first row through a query of its own, so the answer comes from
    // the database and not from the rows the dialog holds. The statement must return a row, as
    // SELECT COUNT(*) does even for an empty table.
    int Count(const AnsiString& sql)
    {
        TADOQuery query(nullptr);
        query.SetConnection(DataModule1->ADOConnection1);
        query.GetSQL()->SetText(sql);
        query.Open();
        return query.GetFields()->GetField(0)->GetAsInteger();
    }

    AnsiString Pdf(const char* name) const { return (Folder / name).string(); }

    // Splits the text of the whole PDF at the form feeds that pdftotext puts at the end of each
    // page. The -layout option keeps things printed side by side on one text line, which the
    // searches for a caption followed by its value rely on.
    std::vector<AnsiString> PdfPages(const AnsiString& pdf)
    {
        const AnsiString text = (Folder / "out.txt").string();
        EXPECT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
        std::stringstream all;
        all << std::ifstream(text).rdbuf();
        std::vector<AnsiString> pages;
        std::string page;
        std::istringstream stream(all.str());
        while (std::getline(stream, page, '\f'))
            pages.push_back(page);
        // Trailing pages of blanks and line ends are dropped, so text left behind the last form
        // feed does not count as a page. A blank page in the middle stays and keeps the numbering
        // right.
        while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
            pages.pop_back();
        return pages;
    }

    // The measurement times a text report printed, in the order printed.
    static std::vector<AnsiString> PrintedTimes(const std::vector<AnsiString>& pages)
    {
        std::vector<AnsiString> times;
        // Any non-digit passes as a separator, so the pattern does not depend on the date and time
        // separators in use. It wants a two-digit year and seconds, so the header's period, such
        // as 01/03/2026 10:00, does not match and is not taken for a measurement.
        const std::regex pattern(R"(\b\d\d\D\d\d\D\d\d \d\d\D\d\d\D\d\d\b)");
        for (const AnsiString& page : pages)
            for (std::sregex_iterator it(page.begin(), page.end(), pattern), end; it != end; ++it)
                times.push_back(it->str());
        return times;
    }

    static std::vector<AnsiString> MinuteTimes(TDateTime from, TDateTime to)
    {
        std::vector<AnsiString> times;
        // Adding 1/1440 again and again gathers rounding errors, and without the slack of 1e-9
        // days (under a tenth of a millisecond) the last minute could be lost. From 10:30 to 11:40
        // the list has 71 entries, both ends included.
        for (TDateTime t = from; t <= to + 1e-9; t += 1 / 1440.0)
            times.push_back(FormatDateTime("dd/mm/yy hh:mm:ss", t));
        return times;
    }

    // The period as the header is expected to print it, with a four-digit year and no seconds. The
    // tests compare it with the charge's own start and end, also where the chosen range is
    // another.
    static AnsiString Period(TDateTime from, TDateTime to)
    {
        return FormatDateTime("dd/mm/yyyy hh:mm", from) + " - " + FormatDateTime("dd/mm/yyyy hh:mm", to);
    }

    // Opens the report of a charge with the Open button: options answers the options dialog (and clicks
    // a button), preview sees the report while its preview is open.
    void OpenReport(TReportDlg& dialog, int chargeId, const std::function<void(TGenIzvestajForm&)>& options,
                    const std::function<void(TQuickRep*, TCustomForm*)>& preview = nullptr)
    {
        // A failed ASSERT here leaves only this helper, and the calling test goes on. That is one
        // reason why callers check afterwards that their preview function ran or that it collected
        // something.
        ASSERT_TRUE(dialog.ADOChargeQuery->Locate("ChargeID", TDbValue(chargeId)));
        TUiScript script;
        // The answers are used up in the order they are queued, so the options dialog must come
        // first and the preview second. Both are queued before the click, because Click does not
        // return until the modal forms are closed; for the same reason the lambdas may refer to
        // local variables.
        script.OnModal([&](TCustomForm*) { options(*GenIzvestajForm); });
        if (preview)
            script.OnModal([&](TCustomForm* form) {
                preview(dialog.GetReport(), form);
                // An ASSERT that fails inside preview leaves only that function, so this line
                // still runs and the modal preview closes instead of blocking the test.
                form->SetModalResult(mrCancel);
            });
        dialog.OpenBtn->Click();
        // An answer left over means that an expected form never opened.
        EXPECT_EQ(script.PendingModalAnswers(), 0);
    }

    // Searches depth first, testing a control before its children, and returns the first whose
    // caption is exactly equal, or null. The parent itself is not tested.
    static TControl* FindByCaption(TWinControl* parent, const AnsiString& caption)
    {
        for (int i = 0; i < parent->GetControlCount(); ++i) {
            TControl* control = parent->GetControl(i);
            if (control->GetCaption() == caption)
                return control;
            if (auto* inner = dynamic_cast<TWinControl*>(control))
                if (TControl* found = FindByCaption(inner, caption))
                    return found;
        }
        return nullptr;
    }

    // Draws the page at 96 dpi on a bitmap of the page's own pixel size. The bitmap is painted
    // white first, so that the colour counts see the page's drawing and not whatever the bitmap
    // started with.
    static std::unique_ptr<TBitmap> PagePicture(const TQRPage& page)
    {
        auto picture = std::make_unique<TBitmap>();
        picture->SetSize(page.GetWidth(), page.GetHeight());
        picture->GetCanvas()->GetBrush()->SetColor(clWhite);
        picture->GetCanvas()->FillRect(Rect(0, 0, page.GetWidth(), page.GetHeight()));
        page.Draw(picture->GetCanvas(), {0, 0}, 96);
        return picture;
    }

    // Only exact matches count, so pixels blended with the background at the edge of a line are
    // left out. The tests therefore ask for a minimum, never for an exact number.
    static int PixelsOf(TBitmap* picture, TColor colour)
    {
        int count = 0;
        for (int y = 0; y < picture->GetHeight(); ++y)
            for (int x = 0; x < picture->GetWidth(); ++x)
                count += PixelOf(picture, x, y) == colour;
        return count;
    }

    // The text report's test gives this printer its file name and hands its index to the scripted
    // print dialog.
    TPrinter* PdfPrinter = nullptr;
};

TEST_F(ReportDlg, TheListShowsEveryChargeNewestFirstInItsSevenColumns)
{
    TReportDlg dialog(nullptr, 0);
    dialog.Show();
    // A width of -1 marks a column whose width depends on its contents or on the room on the
    // screen; the loop below does not compare it. Of the seven, only the comment may be edited in
    // the grid.
    struct Column {
        const char* Field;
        int Width;
        WideString Title;
        bool ReadOnly;
    } const columns[] = {
        {"ChargeID", 63, StrRepID, true},        {"Complete", 72, StrRepComplet, true},
        {"Comment", -1, StrRepComment, false},   {"KilnName", -1, StrRepKilnName, true},
        {"Channel", -1, StrRepChannel, true},    {"StartTime", 142, StrRepStart, true},
        {"EndTime", 158, StrRepEndT, true},
    };
    ASSERT_EQ(dialog.DBGrid1->GetColumns()->GetCount(), 7);
    // The description has its design width where the screen has room for every column.
    if (Screen->GetWorkAreaRect().Width() >= 880 + dialog.GetWidth() - dialog.GetClientWidth()) {
        EXPECT_EQ(dialog.DBGrid1->GetColumns()->GetColumn(2)->GetWidth(), 260);
    }
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        TUktColumn* column = dialog.DBGrid1->GetColumns()->GetColumn(i);
        EXPECT_EQ(column->GetFieldName(), columns[i].Field);
        if (columns[i].Width > 0) {
            EXPECT_EQ(column->GetWidth(), columns[i].Width);
        }
        EXPECT_EQ(column->GetTitle()->GetCaption(), columns[i].Title);
        EXPECT_EQ(column->GetReadOnly(), columns[i].ReadOnly);
    }

    std::vector<int> ids;
    std::vector<AnsiString> kilns;
    // The loop moves the dialog's own cursor, so it reads the rows in the order the grid shows
    // them.
    for (dialog.ADOChargeQuery->First(); !dialog.ADOChargeQuery->GetEof(); dialog.ADOChargeQuery->Next()) {
        ids.push_back(dialog.ADOChargeQuery->FieldByName("ChargeID")->GetAsInteger());
        kilns.push_back(dialog.ADOChargeQuery->FieldByName("KilnName")->GetDisplayText());
    }
    // The charges start on 2 March, 1 March and 27 February. Neither rising nor falling numbers
    // would give 2, 1, 3, so the result shows an order by start time.
    EXPECT_EQ(ids, (std::vector<int>{2, 1, 3}));
    // Charge 2 has to be in the list with an empty kiln name. A query that joined the kilns
    // strictly would drop it, because kiln 99 has no row.
    EXPECT_EQ(kilns, (std::vector<AnsiString>{"", "Komora Sever", "Komora Sever"}));
    EXPECT_TRUE(dialog.ADOFacilityTable->GetActive());
}

TEST_F(ReportDlg, TheListSpeaksTheLanguage)
{
    TReportDlg dialog(nullptr, 0);
    dialog.Show();
    // The built-in language is Serbian: the list's own words are too.
    EXPECT_EQ(AnsiToWide(dialog.GetCaption()), WideString(u"Završeni izveštaji"));
    EXPECT_EQ(dialog.OpenBtn->GetCaption(), WideString(u"Otvori"));
    EXPECT_EQ(dialog.CancelBtn->GetCaption(), WideString(u"Zatvori"));
    EXPECT_EQ(dialog.DBGrid1->GetColumns()->GetColumn(3)->GetTitle()->GetCaption(), WideString(u"Komora"));
    EXPECT_EQ(dialog.DBGrid1->GetColumns()->GetColumn(0)->GetTitle()->GetCaption(), WideString(u"Šarža br."));
}

TEST_F(ReportDlg, ALongKilnNameLeavesEveryChargesStartAndEndInView)
{
    const AnsiString longName = "Komora za parenje bukve i hrasta, severna hala 12A";  // 50 characters
    ASSERT_EQ(longName.size(), 50u);
    // The name holds a comma but no quote, so it can stand in the statement as it is.
    Execute("INSERT INTO KilnTable (KilnID, Name, DeviceAdr, DeviceType, Active) VALUES (4, '" + longName + "', 13, 0, 1)");
    // The start on 3 March makes this the newest charge and so row 0 of the grid, the row whose
    // cells are measured below.
    AddCharge(4, 4, 1, u"Orah", At(3, 3, 8, 0), At(3, 3, 9, 0));
    TReportDlg dialog(nullptr, 0);
    dialog.Show();
    TUktDBGrid* grid = dialog.DBGrid1;
    const TRect screen = Screen->GetWorkAreaRect();
    EXPECT_LE(dialog.GetWidth(), screen.Width());
    EXPECT_GE(dialog.GetLeft(), screen.Left);
    // The kiln column is as wide as the longest name where the screen has room for it and every other
    // column; otherwise it (and then the description) gives way to the charge's start and end.
    TUktColumn* kiln = grid->GetColumns()->GetColumn(3);
    TCanvas* canvas = grid->GetCanvas();
    // TextWidth measures with the canvas's current font, so the column's font has to be assigned
    // first.
    canvas->GetFont()->Assign(kiln->GetFont());
    // A kiln column that is no wider than its text plus 2 pixels is taken as one that may have had
    // to give way. That is acceptable only if the dialog already uses the full width of the screen
    // and the columns fit in the grid without scrolling.
    if (kiln->GetWidth() <= canvas->TextWidth(longName) + 2) {
        EXPECT_LE(grid->GetGridWidth(), grid->GetClientWidth());
        EXPECT_EQ(dialog.GetWidth(), screen.Width());
    }
    // The start (column 5) and the end (column 6) of the newest charge, whole in the grid.
    for (int column : {5, 6}) {
        SCOPED_TRACE(column);
        const TRect cell = grid->CellRect(column, 0);
        EXPECT_GT(cell.Width(), 0);
        EXPECT_LE(cell.Right, grid->GetClientWidth());
        // A cell narrower than its column would be cut off, so this is needed besides the check of
        // its right edge.
        EXPECT_GE(cell.Width(), grid->GetColumns()->GetColumn(column)->GetWidth());
    }
    // The buttons stay inside the dialog, at its right edge.
    EXPECT_LE(dialog.CancelBtn->GetBoundsRect().Right, dialog.GetClientWidth());
    EXPECT_GE(dialog.OpenBtn->GetLeft(), dialog.DBNavigator1->GetBoundsRect().Right);

    // A dialog narrower than its columns (a small screen) scrolls them sideways: the last column comes
    // into view.
    dialog.SetClientWidth(500);
    // The four columns of fixed width take 63 + 72 + 142 + 158 = 435 of the 500 pixels, which
    // leaves 65 for the comment, the kiln and the channel. The end column is therefore out of view
    // (an empty rectangle) or cut at the edge before the grid is scrolled.
    EXPECT_TRUE(grid->CellRect(6, 0).Width() == 0 || grid->CellRect(6, 0).Right > grid->GetClientWidth());
    grid->SetLeftCol(6);
    const TRect end = grid->CellRect(6, 0);
    EXPECT_GT(end.Width(), 0);
    EXPECT_LE(end.Right, grid->GetClientWidth());
    // The scroll bar that does it with the mouse.
    EXPECT_TRUE(grid->GetScrollBars() == ssHorizontal || grid->GetScrollBars() == ssBoth);
}

TEST_F(ReportDlg, EachShippedLanguageNamesFinishedChargesShowsEveryTitleWholeAndPagesThePreview)
{
    const std::filesystem::path installed = std::filesystem::path(VD_BINARY_DIR) / "app" / "Language";
    // The languages are read from the folder Language below the current directory, so the
    // installed files are copied into the test's folder and that becomes the current directory.
    std::filesystem::copy(installed, Folder / "Language");
    const AnsiString previousDir = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(Folder.string()));
    // The language table is global. It starts empty here, so that the languages found are those of
    // the copied folder.
    Jezici = TLangTable();
    ASSERT_TRUE(ReadAvailableLanguages());
    struct Case {
        AnsiString language;
        AnsiString yes, no, print, close, page;
    } cases[] = {
        {"English", "Yes", "No", "Print", "Close", "Page 1 of 1"},
        {"Srpski (latinica)", "Da", "Ne", "\xC5\xA0tampaj", "Zatvori", "Strana 1 od 1"},
        {"\xD0\xA1\xD1\x80\xD0\xBF\xD1\x81\xD0\xBA\xD0\xB8 (\xD1\x9B\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0)",
         "\xD0\x94\xD0\xB0", "\xD0\x9D\xD0\xB5", "\xD0\xA8\xD1\x82\xD0\xB0\xD0\xBC\xD0\xBF\xD0\xB0\xD1\x98",
         "\xD0\x97\xD0\xB0\xD1\x82\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB8", "\xD0\xA1\xD1\x82\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB0 1 \xD0\xBE\xD0\xB4 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Choosing the language sets Jezici.Active, and the next line makes its strings the
        // current ones. The dialog is created after both, once per language, so its captions and
        // titles are built from the new strings.
        ASSERT_TRUE(CheckRequestLanguage(c.language));
        SetActiveLanguage(Jezici.Active);
        TReportDlg dialog(nullptr, 0);
        dialog.Show();
        // The finished column in the language's words: charge 1 is finished, charge 2 still runs.
        TField* complete = dialog.ADOChargeQuery->FieldByName("Complete");
        // Locate moves the cursor, and the field then shows the text of the row it stands on.
        ASSERT_TRUE(dialog.ADOChargeQuery->Locate("ChargeID", TDbValue(1)));
        EXPECT_EQ(complete->GetDisplayText(), c.yes);
        ASSERT_TRUE(dialog.ADOChargeQuery->Locate("ChargeID", TDbValue(2)));
        EXPECT_EQ(complete->GetDisplayText(), c.no);
        // Every title whole, its last character (a full stop, say) included.
        TCanvas* canvas = dialog.DBGrid1->GetCanvas();
        for (int i = 0; i < dialog.DBGrid1->GetColumns()->GetCount(); ++i) {
            TUktColumn* column = dialog.DBGrid1->GetColumns()->GetColumn(i);
            // The title may have another font than the cells, so each title is measured with its
            // own.
            canvas->GetFont()->Assign(column->GetTitle()->GetFont());
            const AnsiString title = WideToAnsi(column->GetTitle()->GetCaption());
            EXPECT_GT(column->GetWidth(), canvas->TextWidth(title) + 2) << title;
        }
        // The report's preview: its buttons and its page counter.
        bool previewed = false;
        // Charge 3 has a single measurement and Button1 makes the graphic report, which gives the
        // one page that the expected page counter names.
        OpenReport(
            dialog, 3, [](TGenIzvestajForm& options) { options.Button1->Click(); },
            [&](TQuickRep*, TCustomForm* preview) {
                previewed = true;
                EXPECT_NE(FindByCaption(preview, c.print), nullptr);
                EXPECT_NE(FindByCaption(preview, c.close), nullptr);
                EXPECT_NE(FindByCaption(preview, c.page), nullptr);
            });
        // The checks on the preview sit in a function that runs only if the preview opens; the
        // flag proves that they ran.
        EXPECT_TRUE(previewed);
        dialog.Hide();
    }
    // The active language, the current directory and the language table belong to the whole
    // process, so they are put back for the tests that follow.
    SetActiveLanguage(0);
    SetCurrentDir(previousDir);
    Jezici = TLangTable();
}

TEST_F(ReportDlg, TheNavigatorOffersDeleteOnlyToAnAdministratorAndInsertOrCancelToNobody)
{
    const TButtonSet reader{nbFirst, nbPrior, nbNext, nbLast, nbEdit, nbPost, nbRefresh};
    for (int priority : {0, 1, 2}) {
        SCOPED_TRACE(priority);
        TReportDlg dialog(nullptr, priority);
        // The whole set is compared, so an extra button fails the test just as a missing one does.
        // Priority 0 gets the reader's seven buttons, and 1 and 2 get the same seven with Delete
        // added.
        EXPECT_EQ(dialog.DBNavigator1->GetVisibleButtons(), priority >= 1 ? reader + TButtonSet{nbDelete} : reader);
    }
}

TEST_F(ReportDlg, DeletingAChargeAsksFirstAndTakesItsMeasurementsWithIt)
{
    TReportDlg dialog(nullptr, 1);
    ASSERT_TRUE(dialog.ADOChargeQuery->Locate("ChargeID", TDbValue(1)));
    TDialogScript dialogs;
    // The answer must be queued before the click, because the confirmation opens within the click
    // and waits for it.
    dialogs.Press(mbCancel);
    SendClick(dialog.DBNavigator1->GetButton(nbDelete), 4, 4);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Type, mtConfirmation);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ChargeTable"), 3);
    // All 123 rows are still there, so refusing leaves the measurements alone as well as the
    // charge.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MeasurmentTable WHERE ChargeID = 1"), 123);

    dialogs.Press(mbOK);
    SendClick(dialog.DBNavigator1->GetButton(nbDelete), 4, 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ChargeTable WHERE ChargeID = 1"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MeasurmentTable WHERE ChargeID = 1"), 0);
    // Of the 128 rows 5 remain, four of charge 2 and one of charge 3. The latter lies at 11:00:30,
    // within charge 1's hours, so a deletion by time instead of by charge would leave 4.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MeasurmentTable"), 5) << "other charges keep theirs";
    EXPECT_EQ(dialog.ADOChargeQuery->GetRecordCount(), 2);
}

TEST_F(ReportDlg, AnOperatorEditsAndPostsADescription)
{
    TReportDlg dialog(nullptr, 0);
    ASSERT_TRUE(dialog.ADOChargeQuery->Locate("ChargeID", TDbValue(3)));
    SendClick(dialog.DBNavigator1->GetButton(nbEdit), 4, 4);
    // The new text is set only if the button really switched the dataset to editing, hence an
    // ASSERT and not an EXPECT.
    ASSERT_EQ(dialog.ADOChargeQuery->GetState(), dsEdit);
    // The raised three, the long dash and the accented letter show that the comment survives the
    // way to the database and back as Unicode.
    dialog.ADOChargeQuery->FieldByName("Comment")->SetAsWideString(u"Jasen, 12 m³ – ćevapi");
    SendClick(dialog.DBNavigator1->GetButton(nbPost), 4, 4);
    EXPECT_EQ(dialog.ADOChargeQuery->GetState(), dsBrowse);

    // A fresh query reads the stored value; the dialog's dataset could still answer from its own
    // copy of the row.
    TADOQuery check(nullptr);
    check.SetConnection(DataModule1->ADOConnection1);
    check.GetSQL()->SetText("SELECT Comment FROM ChargeTable WHERE ChargeID = 3");
    check.Open();
    EXPECT_EQ(check.FieldByName("Comment")->GetAsWideString(), WideString(u"Jasen, 12 m³ – ćevapi"));
}

TEST_F(ReportDlg, ADoubleClickOnARowOrTheOpenButtonAsksForTheOptionsOfThatCharge)
{
    TReportDlg dialog(nullptr, 0);
    dialog.Show();
    // The double click below is aimed with the grid's cell rectangles, so the dialog is shown and
    // its waiting messages are handled first.
    ProcessPendingMessages();
    std::vector<std::pair<TDateTime, TDateTime>> ranges;
    TUiScript script;
    auto cancel = [&](TCustomForm* form) {
        // The range is read while the options dialog is open, which shows that ReportStart and
        // ReportEnd are set before the dialog appears and not after it is answered.
        ranges.emplace_back(ReportStart, ReportEnd);
        EXPECT_EQ(form, GenIzvestajForm);
        form->SetModalResult(mrCancel);
    };
    script.OnModal(cancel);
    // The second data row is charge 1 (newest first).
    const TRect cell = dialog.DBGrid1->CellRect(1, 1);
    SendDblClick(dialog.DBGrid1, cell.Left + 5, cell.Top + 3);
    // The double click has to move the dataset to the clicked row, because the report is made for
    // the current record.
    EXPECT_EQ(dialog.ADOChargeQuery->FieldByName("ChargeID")->GetAsInteger(), 1);
    script.OnModal(cancel);
    ASSERT_TRUE(dialog.ADOChargeQuery->Locate("ChargeID", TDbValue(3)));
    dialog.OpenBtn->Click();
    EXPECT_EQ(script.PendingModalAnswers(), 0);
    EXPECT_EQ(ranges, (std::vector<std::pair<TDateTime, TDateTime>>{{At(3, 1, 10, 0), At(3, 1, 12, 0)},
                                                                     {At(2, 27, 7, 0), At(2, 27, 9, 0)}}));
    // Cancelling the options ends the matter: no preview was queued in the script and no report is
    // left behind.
    EXPECT_EQ(dialog.GetReport(), nullptr);
}

TEST_F(ReportDlg, TheTextReportPrintsTheHeaderAndExactlyTheMeasurementsOfTheChosenRangeOnEveryPage)
{
    TReportDlg dialog(nullptr, 0);
    const AnsiString pdf = Pdf("text.pdf");
    PdfPrinter->SetFileName(pdf);
    int pageCount = 0;
    OpenReport(
        dialog, 1,
        [](TGenIzvestajForm& options) {
            // Narrowed to 10:30 .. 11:40 of the same day: both ends are measurements and belong in.
            options.StartTime->SetTime(EncodeTime(10, 30, 0, 0));
            // SetTime changes the time of day and keeps the date that the dialog took from the
            // charge.
            options.EndTime->SetTime(EncodeTime(11, 40, 0, 0));
            options.Button3->Click();
        },
        [&](TQuickRep* report, TCustomForm* preview) {
            ASSERT_NE(report, nullptr);
            auto* form = dynamic_cast<TQRListForm*>(report->GetOwner());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->GetCaption(), WideToAnsi(StrTCaption));
            // Time, then three temperature columns of equal width, all as high as their bands.
            ASSERT_EQ(form->FValueTexts.size(), 3u);
            for (int i = 0; i < 3; ++i) {
                // The three columns begin at 160, 339 and 518, so each starts where the one before
                // ends and the last reaches 697.
                EXPECT_EQ(form->FValueTexts[i]->GetLeft(), 160 + i * 179);
                EXPECT_EQ(form->FValueTexts[i]->GetWidth(), 179);
                EXPECT_EQ(form->FHeaderLabels[i]->GetLeft(), 160 + i * 179);
                EXPECT_EQ(form->FValueTexts[i]->GetHeight(), 16);
                EXPECT_EQ(form->FHeaderLabels[i]->GetHeight(), 40);
            }
            // The page count is taken while the preview is open, because GetReport is null once
            // the form has closed. It is compared with the pages of the PDF later.
            pageCount = report->GetPageCount();
            TDialogScript dialogs;
            // The file, as the print dialog reports a PDF file chosen in it.
            dialogs.On([&](const TDialogRequest& request) {
                // The handler plays the user in the print dialog: it picks the PDF printer, asks
                // for a file, names it and answers OK. The cast by reference throws if another
                // kind of dialog was opened.
                auto& print = dynamic_cast<TPrintDialog&>(*request.Dialog);
                print.SetPrinterIndex(PdfPrinter->GetPrinterIndex());
                print.SetPrintToFile(true);
                PdfPrinter->SetFileName(pdf);
                return int(mrOk);
            });
            TControl* print = FindByCaption(preview, WideToAnsi(StrPregledStampaj));
            ASSERT_NE(print, nullptr);
            print->Click();
            EXPECT_EQ(dialogs.Pending(), 0);
        });
    // Closing the preview has to close the measurement query too, so that the next report starts
    // from a clean state.
    EXPECT_FALSE(dialog.ADOMeasurmentQuery->GetActive());
    EXPECT_EQ(dialog.GetReport(), nullptr);

    std::vector<AnsiString> pages = PdfPages(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), pageCount);
    // With a single page the check of the page numbers would say little about the pages that
    // follow the first.
    ASSERT_GE(pages.size(), 2u);
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_NE(pages[i].find(WideToAnsi(StrStrana) + IntToStr(static_cast<int>(i) + 1)), AnsiString::npos) << i;
    const AnsiString& first = pages[0];
    // The header is expected to give the charge's full period, 10:00 to 12:00, although the rows
    // are narrowed to 10:30 to 11:40. The kiln is printed as its name, a backslash and the
    // charge's channel.
    for (const AnsiString& text :
         {WideToAnsi(StrIdentBrojProcesa), AnsiString("Bukva 28 m3"), WideToAnsi(StrIspodID),
          Period(At(3, 1, 10, 0), At(3, 1, 12, 0)), AnsiString("Komora Sever\\2"), AnsiString("Vrsac"),
          AnsiString("RB-114"), AnsiString("Drvo Prom"), AnsiString("Beograd"), AnsiString("Srbija"),
          AnsiString("PIB-777"), WideToAnsi(SKStrAirTemperature), WideToAnsi(StrStampano)})
        EXPECT_NE(first.find(text), AnsiString::npos) << text;
    // The lists must be equal in content and order, so 10:29 and 11:41 may not appear, nor charge
    // 3's row at 11:00:30, and no minute may be missing or doubled.
    EXPECT_EQ(PrintedTimes(pages), MinuteTimes(At(3, 1, 10, 30), At(3, 1, 11, 40)));
    EXPECT_EQ(first.find("99.25"), AnsiString::npos) << "another charge's measurement";
    EXPECT_NE(first.find("35"), AnsiString::npos) << "Ta of 10:30";
}

TEST_F(ReportDlg, ALongCompanyNameAddressAndRegistrationNumberStayInsideThePageOfBothReports)
{
    // The registration number: 50 characters without a blank, where a line cannot break between words.
    const AnsiString regNo = "RS-PIB-1234567890-MB-0987654321-SIF-4455667788-ZZ9";
    ASSERT_EQ(regNo.size(), 50u);
    Execute("UPDATE FacilityTable SET Name = 'Drvna industrija Prom d.o.o. pogon za parenje bukve', "
            "Location = 'Bulevar kralja Aleksandra 1234, 11000 Beograd', RegNo = '" + regNo + "'");
    // Pointers to the two button members let one body run for both reports; Button1 makes the
    // graphic report and Button3 the text report.
    for (TUktButton* TGenIzvestajForm::*button : {&TGenIzvestajForm::Button1, &TGenIzvestajForm::Button3}) {
        TReportDlg dialog(nullptr, 0);
        std::vector<AnsiString> outside;
        AnsiString printed;
        OpenReport(
            dialog, 1, [&](TGenIzvestajForm& options) { (options.*button)->Click(); },
            [&](TQuickRep* report, TCustomForm*) {
                ASSERT_NE(report, nullptr);
                // The limit is the page's width less the right margin, both in the pixels in which
                // the drawing operations are placed.
                const int right = report->GetPrintedPage(0).GetWidth() -
                                  MillimetresToPixels(report->GetPage()->GetRightMargin());
                for (const TQRDrawOp& op : report->GetPrintedPage(0).GetOps()) {
                    if (op.Kind != TQRDrawOp::dkText)
                        continue;
                    // Wrapped, centred or right-aligned text is judged by its rectangle.
                    // Left-aligned text on one line can run out of its rectangle, so its real end
                    // is measured: text 300 pixels wide starting at 500 ends at 800, whatever the
                    // rectangle says.
                    int end = op.WordWrap || op.Alignment != taLeftJustify
                                  ? op.Rect.Right
                                  : op.Rect.Left + QRTextExtent(op.GetFont(), op.Text).cx;
                    // A wrapped text breaks between words only: its widest word must fit as well.
                    if (op.WordWrap) {
                        // Splitting at white space gives the pieces that wrapping cannot divide
                        // further, and the widest of them can push the end beyond the rectangle.
                        std::istringstream words(op.Text);
                        for (std::string word; words >> word;)
                            end = std::max(end, op.Rect.Left + QRTextExtent(op.GetFont(), word).cx);
                    }
                    if (end > right)
                        outside.push_back(op.Text);
                    // Blanks and line ends are left out, so a registration number that the report
                    // broke over several lines is found again as one piece. The number itself has
                    // no blank, so the search is exact.
                    for (char c : op.Text)
                        if (c != ' ' && c != '\n' && c != '\r')
                            printed += c;
                }
            });
        EXPECT_EQ(outside, std::vector<AnsiString>{}) << "the text runs past the right margin";
        EXPECT_NE(printed.find(regNo), AnsiString::npos) << "the registration number is not printed whole";
    }
}

TEST_F(ReportDlg, EveryTextOfTheHeaderIsPrintedWholeAndClearOfTheOthersInBothReports)
{
    const AnsiString longName = "Komora za parenje bukve i hrasta, severna hala 12A";  // 50 characters
    ASSERT_EQ(longName.size(), 50u);
    // The long name goes to the kiln of charge 1, the charge that both reports are opened for.
    Execute("UPDATE KilnTable SET Name = '" + longName + "' WHERE KilnID = 3");
    Execute("UPDATE FacilityTable SET Location = 'Bulevar kralja Aleksandra 1234, 11000 Beograd'");
    struct Report {
        const char* what;
        TUktButton* TGenIzvestajForm::*button;
    } reports[] = {{"graphic", &TGenIzvestajForm::Button1}, {"text", &TGenIzvestajForm::Button3}};
    for (const Report& r : reports) {
        SCOPED_TRACE(r.what);
        const AnsiString pdf = Pdf((std::string(r.what) + ".pdf").c_str());
        TReportDlg dialog(nullptr, 0);
        OpenReport(
            dialog, 1, [&](TGenIzvestajForm& options) { (options.*r.button)->Click(); },
            [&](TQuickRep* report, TCustomForm*) { report->ExportToPdf(pdf); });
        const std::vector<TPrintedWord> words = PrintedWords(pdf, Folder / "boxes.html");
        // Every word of the kiln's name is there whole (the last one followed by the chamber).
        std::istringstream nameWords(longName);
        // The test is whether a printed word begins with the part, because the last part, 12A, is
        // followed by the backslash and the channel without a blank and comes out as one longer
        // word.
        for (std::string part; nameWords >> part;) {
            const bool found =
                std::any_of(words.begin(), words.end(), [&](const TPrintedWord& w) { return w.text.rfind(part, 0) == 0; });
            EXPECT_TRUE(found) << "\"" << part << "\" of the kiln's name is not printed";
        }
        // No two words of the header (down to a little below its last line) cover each other.
        double headerBottom = 0;
        // The limit is 40 points below the lower of two lines, the company's address and the end
        // of the kiln's name, because which of them is lower can differ between the reports.
        for (const TPrintedWord& w : words)
            if (w.text == "Bulevar" || w.text.rfind("12A", 0) == 0)
                headerBottom = std::max(headerBottom, w.y1 + 40);
        // With neither word found the limit would stay 0, hardly a word would be compared, and the
        // test would pass without having looked at the header.
        ASSERT_GT(headerBottom, 0);
        EXPECT_EQ(Overlapping(words, headerBottom), std::vector<std::string>{});
    }
}

// The lowest row of a word's ink on the printed page (points from the top), read from a picture of the
// word's box and a little below it (not as far as the next line) at 600 dpi; -1 without ink.
double InkBottom(const AnsiString& pdf, const TPrintedWord& word, const std::filesystem::path& picture)
{
    // A point is 1/72 inch, so at 600 dpi it is about 8.33 pixels, and a word at 72 points starts
    // at pixel 600. The strip of 1.5 points below the box adds 12.5 pixels. The resolution is
    // written out again in the command below, so both must change together.
    const double dpi = 600, below = 1.5;
    const int x = static_cast<int>(word.x0 * dpi / 72), y = static_cast<int>(word.y0 * dpi / 72);
    // The conversion cuts off the fraction, and the added pixel keeps the last column of the word
    // inside the picture; the height is treated in the same way.
    const int w = static_cast<int>((word.x1 - word.x0) * dpi / 72) + 1;
    const int h = static_cast<int>((word.y1 - word.y0 + below) * dpi / 72) + 1;
    const std::string command = "pdftoppm -f 1 -l 1 -r 600 -gray -singlefile -x " + std::to_string(x) + " -y " +
                                std::to_string(y) + " -W " + std::to_string(w) + " -H " + std::to_string(h) + " '" +
                                pdf + "' '" + picture.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // With -singlefile pdftoppm adds only the extension to the given name. The file is opened as
    // binary because the pixels follow the text header as raw bytes.
    std::ifstream in(picture.string() + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one white space character separates the header from the pixels. Reading it with >>
    // would also skip pixels that happen to look like white space, so it is taken with get.
    in.get();
    std::vector<unsigned char> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
    in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
    // Goes from the lowest row upwards and stops at the first pixel darker than middle grey. The
    // result is that row's lower edge in points from the top of the page: with y at 1000 and row
    // 99 it is 1100 * 72 / 600 = 132.
    for (int row = height - 1; row >= 0; --row)
        for (int column = 0; column < width; ++column)
            if (grey[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] < 128)
                return (y + row + 1) * 72 / dpi;
    return -1;
}

TEST_F(ReportDlg, TheHeadersLastRowKeepsItsDescendersAndALongKilnNameStandsReadableOnItsCaptionsBaseline)
{
    const AnsiString longName = "Komora za parenje bukve i hrasta, severna hala 12A";  // 50 characters
    Execute("UPDATE KilnTable SET Name = '" + longName + "' WHERE KilnID = 3");
    struct Report {
        const char* what;
        TUktButton* TGenIzvestajForm::*button;
    } reports[] = {{"graphic", &TGenIzvestajForm::Button1}, {"text", &TGenIzvestajForm::Button3}};
    for (const Report& r : reports) {
        SCOPED_TRACE(r.what);
        const AnsiString pdf = Pdf((std::string(r.what) + ".pdf").c_str());
        TReportDlg dialog(nullptr, 0);
        OpenReport(
            dialog, 1, [&](TGenIzvestajForm& options) { (options.*r.button)->Click(); },
            [&](TQuickRep* report, TCustomForm*) { report->ExportToPdf(pdf); });
        const std::vector<TPrintedWord> words = PrintedWords(pdf, Folder / "boxes.html");
        // Wants the whole word and returns the first match. The pointer refers into words, which
        // is not changed afterwards, so it stays valid through the loop's body.
        auto find = [&](const std::string& text) -> const TPrintedWord* {
            for (const TPrintedWord& w : words)
                if (w.text == text)
                    return &w;
            return nullptr;
        };
        // A word's baseline: its box ends the font's descent below it, a fixed share of the box's height.
        auto baseline = [](const TPrintedWord& w) { return w.y1 - (w.y1 - w.y0) * 0.19; };
        // The colon tells the caption from the first word of the kiln's name, which is the same
        // word without it.
        const TPrintedWord* caption = find("Komora:");
        const TPrintedWord* first = find("Komora");
        ASSERT_TRUE(caption && first);
        // The name is set in no less than three quarters of its caption's size, on the caption's baseline.
        EXPECT_GE(first->y1 - first->y0, 0.7 * (caption->y1 - caption->y0));
        // The baselines are compared and not the boxes, because a smaller font on the same line
        // has a lower top and a higher bottom. A box from 100 to 112 has its baseline at 112 - 12
        // * 0.19 = 109.72.
        EXPECT_NEAR(baseline(*first), baseline(*caption), 1.0);
        // The last row's g and j reach down as far as the font lets them: nothing covers or cuts them.
        const TPrintedWord* lastRow = nullptr;
        // The same word can stand in more than one caption, so the lowest one below the kiln's
        // caption is taken.
        for (const TPrintedWord& w : words)
            if (w.text == "broj:" && w.y0 > caption->y0 && (!lastRow || w.y0 > lastRow->y0))
                lastRow = &w;
        ASSERT_NE(lastRow, nullptr);
        // For a box from 100 to 112 the limit used below is 112 - 0.035 * 12 = 111.58, and the ink
        // has to reach lower than that. A picture without ink gives -1 and fails as well.
        const double ink = InkBottom(pdf, *lastRow, Folder / "word");
        // The tail of a j ends a few hundredths of the line's height above the end of the font's box; a
        // cut one ends higher.
        EXPECT_GT(ink, lastRow->y1 - 0.035 * (lastRow->y1 - lastRow->y0)) << "the ink of \"broj:\" ends at " << ink << " pt, its box at " << lastRow->y1;
    }
}

TEST_F(ReportDlg, EveryCaptionOfALanguageFileIsPrintedClearOfTheValuesInBothReports)
{
    // A language whose captions of the header and of the table's columns are far wider than the places
    // the design gave them.
    TScratchFolder folder("vd-report-captions-");
    // The file lies in a folder of its own and not in the test's Folder, so it is the one language
    // found there.
    std::filesystem::create_directories(folder.Path() / "Language");
    std::ofstream(folder.Path() / "Language" / "long.txt", std::ios::binary)
        << "[Description]\r\nNameLang=Long\r\n[Strings]\r\n"
           "StrIdentBrojProcesa=Identification number of the steaming process:\r\n"
           "StrVreme=Period of the steaming process from start to end:\r\n"
           "StrKomora=Steaming kiln and its chamber:\r\n"
           "StrLokacija=Location of the steaming kiln:\r\n"
           "StrRegBroj=Registration number in the register:\r\n"
           "StrNazivFirme=Name of the company running the plant:\r\n"
           "StrAdresa=Address of the company's head office:\r\n"
           "StrKomentar=Country of the company's head office:\r\n"
           "StrOdgLice=Person responsible for plant protection and for this record:\r\n"
           "StrTTVreme=Time of the measurement\r\n"
           "SKStrSetPointTemperature=Set point of the air temperature\r\n"
           "SKStrAirTemperature=Measured temperature of the air\r\n"
           "SKStrWoodTemperature=Measured temperature inside the wood\r\n";
    const AnsiString previousDir = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(folder.Path().string()));
    // Emptying the table first is what makes the language file number 1 below; number 0 is the
    // built-in language.
    Jezici = TLangTable();
    ASSERT_TRUE(ReadAvailableLanguages());
    SetActiveLanguage(1);
    for (TUktButton* TGenIzvestajForm::*button : {&TGenIzvestajForm::Button1, &TGenIzvestajForm::Button3}) {
        // The graphic report needs a lower limit because its chart prints words of its own, such
        // as axis labels, which this test does not judge.
        const bool graphic = button == &TGenIzvestajForm::Button1;
        SCOPED_TRACE(graphic ? "graphic" : "text");
        const AnsiString pdf = Pdf("report.pdf");
        TReportDlg dialog(nullptr, 0);
        OpenReport(
            dialog, 1, [&](TGenIzvestajForm& options) { (options.*button)->Click(); },
            [&](TQuickRep* report, TCustomForm*) { report->ExportToPdf(pdf); });
        const std::vector<TPrintedWord> words = PrintedWords(pdf, Folder / "boxes.html");
        ASSERT_FALSE(words.empty());
        // The whole text report; the graphic one down to its chart, titled with the charge's comment
        // below the header's own line of it.
        double bottom = graphic ? 0 : 1e9;
        // The comment is printed twice, in the header and as the chart's title, and the maximum
        // picks the lower one, the title. One point is taken off so that the title itself begins
        // below the limit and is left out.
        for (const TPrintedWord& w : words)
            if (graphic && w.text == "Bukva")
                bottom = std::max(bottom, w.y0 - 1);
        // A limit still at 0 would mean that the chart's title was not found and the comparison
        // would cover next to nothing.
        ASSERT_GT(bottom, 0);
        EXPECT_EQ(Overlapping(words, bottom), std::vector<std::string>{});
    }
    SetActiveLanguage(0);
    SetCurrentDir(previousDir);
    Jezici = TLangTable();
}

TEST_F(ReportDlg, ACaptionWiderThanItsPlaceIsPrintedWholeInBothReports)
{
    // The caption is a global string that the reports read when they are built, so it is saved
    // here and put back at the end for the tests that follow.
    const WideString saved = StrIdentBrojProcesa;
    StrIdentBrojProcesa = u"Идентификациони број процеса парења:";  // Cyrillic, wider than the design's place
    const AnsiString caption = WideToAnsi(StrIdentBrojProcesa);
    for (TUktButton* TGenIzvestajForm::*button : {&TGenIzvestajForm::Button1, &TGenIzvestajForm::Button3}) {
        TReportDlg dialog(nullptr, 0);
        bool found = false;
        OpenReport(
            dialog, 1, [&](TGenIzvestajForm& options) { (options.*button)->Click(); },
            [&](TQuickRep* report, TCustomForm*) {
                ASSERT_NE(report, nullptr);
                const int left = MillimetresToPixels(report->GetPage()->GetLeftMargin());
                for (const TQRDrawOp& op : report->GetPrintedPage(0).GetOps()) {
                    // The text must equal the caption as a whole, so a caption that was shortened
                    // or broken into lines is not accepted and leaves found at false.
                    if (op.Kind != TQRDrawOp::dkText || op.Text != caption)
                        continue;
                    found = true;
                    // A caption can be made to fit by moving its left edge outwards, so that edge
                    // is held to the page's margin while the width is compared with the measured
                    // text.
                    EXPECT_GE(op.Rect.Left, left);
                    EXPECT_LE(QRTextExtent(op.GetFont(), op.Text).cx, op.Rect.Width()) << "its beginning is cut off";
                }
            });
        EXPECT_TRUE(found);
    }
    StrIdentBrojProcesa = saved;
}

TEST_F(ReportDlg, AWrappedRegistrationNumberFitsItsPlaceAlsoAtThePrintersResolution)
{
    // The printer sets text at its own resolution, where a line may come out a little wider than the
    // screen's measure: every line of a wrapped value must fit its place there too.
    const AnsiString regNo = "RS-PIB-1234567890-MB-0987654321-SIF-4455667788-ZZ9";
    Execute("UPDATE FacilityTable SET RegNo = '" + regNo + "'");
    TReportDlg dialog(nullptr, 0);
    int wrapped = 0;
    OpenReport(
        dialog, 1, [&](TGenIzvestajForm& options) { options.Button3->Click(); },
        [&](TQuickRep* report, TCustomForm*) {
            ASSERT_NE(report, nullptr);
            for (const TQRDrawOp& op : report->GetPrintedPage(0).GetOps()) {
                // Picks the texts into which the report itself put line breaks. Their lines are
                // fixed at layout time, so a printer that sets them wider cannot break them anew.
                if (op.Kind != TQRDrawOp::dkText || !op.WordWrap || op.Text.find('\n') == AnsiString::npos)
                    continue;
                ++wrapped;
                std::istringstream lines(op.Text);
                for (std::string line; std::getline(lines, line);) {
                    // Enlarging the font by a factor imitates a finer device: a 10 point font at
                    // factor 4 is measured at 40 points, as it would come out at 4 * 96 = 384 dpi.
                    // The place grows by the same factor, so only the rounding of the letter
                    // widths can make a difference.
                    for (int scale : {4, 8, 12}) {
                        TFont printerFont;
                        printerFont.Assign(op.GetFont());
                        printerFont.SetSize(op.GetFont()->GetSize() * scale);
                        const int width = QRTextExtent(&printerFont, line).cx;
                        EXPECT_LE(width, op.Rect.Width() * scale) << line << " at " << scale * 96 << " dpi";
                    }
                }
            }
        });
    // Without a wrapped text the checks above would not have run at all.
    EXPECT_GT(wrapped, 0);
}

TEST_F(ReportDlg, AnEmptyCompanyTableLeavesTheCompanyValuesEmpty)
{
    Execute("DELETE FROM FacilityTable");
    TReportDlg dialog(nullptr, 0);
    std::vector<AnsiString> values;
    OpenReport(
        dialog, 1, [](TGenIzvestajForm& options) { options.Button3->Click(); },
        [&](TQuickRep* report, TCustomForm*) {
            auto* form = dynamic_cast<TQRListForm*>(report ? report->GetOwner() : nullptr);
            ASSERT_NE(form, nullptr);
            // The captions are copied while the preview is open, because the report's form does
            // not outlive it.
            for (TQRLabel* label : {form->PravnoLice, form->FirmLok, form->Country, form->RegNo})
                values.push_back(label->GetCaption());
            // The kiln's name and channel do not come from the company table, so they have to be
            // there all the same.
            EXPECT_EQ(form->Komora->GetCaption(), "Komora Sever\\2");
        });
    EXPECT_EQ(values, (std::vector<AnsiString>{"", "", "", ""}));
}

TEST_F(ReportDlg, ARunningChargeOfARemovedKilnEndsNowAndShowsThePlaceholders)
{
    // The fixed clock gives the running charge an end that the test can predict, 9:00. TearDown
    // takes it away again.
    SetNowFunction([] { return At(3, 2, 9, 0); });
    TReportDlg dialog(nullptr, 0);
    const AnsiString pdf = Pdf("running.pdf");
    OpenReport(
        dialog, 2, [](TGenIzvestajForm& options) { options.Button3->Click(); },
        [&](TQuickRep* report, TCustomForm*) { report->ExportToPdf(pdf); });
    EXPECT_EQ(ReportEnd, At(3, 2, 9, 0));
    std::vector<AnsiString> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find(Period(At(3, 2, 8, 0), At(3, 2, 9, 0))), AnsiString::npos);
    // Kiln 99 has no row, so the header has no name, location or number to show and prints these
    // words in their place.
    for (const char* placeholder : {"Chamber", "Location", "Reg. number"})
        EXPECT_NE(pages[0].find(placeholder), AnsiString::npos) << placeholder;
    // The row at 9:00 equals the end and belongs in; the one at 9:10 lies after the fixed time and
    // stays out.
    EXPECT_EQ(PrintedTimes(pages), (std::vector<AnsiString>{FormatDateTime("dd/mm/yy hh:mm:ss", At(3, 2, 8, 10)),
                                                            FormatDateTime("dd/mm/yy hh:mm:ss", At(3, 2, 8, 20)),
                                                            FormatDateTime("dd/mm/yy hh:mm:ss", At(3, 2, 9, 0))}));
}

TEST_F(ReportDlg, ARangeOutsideTheChargePrintsTheHeaderWithoutMeasurements)
{
    TReportDlg dialog(nullptr, 0);
    const AnsiString pdf = Pdf("outside.pdf");
    OpenReport(
        dialog, 1,
        [](TGenIzvestajForm& options) {
            // SetDateTime moves the date as well as the time, here to days on which no charge has
            // measurements.
            options.StartTime->SetDateTime(At(3, 5, 0, 0));
            options.EndTime->SetDateTime(At(3, 6, 0, 0));
            options.Button3->Click();
        },
        [&](TQuickRep* report, TCustomForm*) { report->ExportToPdf(pdf); });
    std::vector<AnsiString> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    // The header keeps the charge's own period even when the chosen range lies somewhere else.
    EXPECT_NE(pages[0].find(Period(At(3, 1, 10, 0), At(3, 1, 12, 0))), AnsiString::npos);
    EXPECT_TRUE(PrintedTimes(pages).empty());
}

TEST_F(ReportDlg, TheGraphicReportDrawsThreeSeriesInTheChosenColoursOnTheChosenAxisAndGrid)
{
    // A TColor holds red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue. The three
    // differ from each other and from the silver of the grid, so each can be counted by itself.
    const TColor setPoint = TColor(0x0000FF), air = TColor(0x00C000), wood = TColor(0xFF0000);
    // Runs the whole report with or without the horizontal grid and hands back the page as a
    // picture. The two runs differ in that one setting, which lets the pictures be compared.
    auto graphic = [&](bool horizontalGrid, const AnsiString& pdf, std::unique_ptr<TBitmap>& picture) {
        TReportDlg dialog(nullptr, 0);
        OpenReport(
            dialog, 1,
            [&](TGenIzvestajForm& options) {
                // Rows 1 to 3 of the options grid stand for the set point, the air and the wood.
                // Row 2 also gets a new name in column 0, which must reach the title of Series18
                // and the printed page.
                options.SondGrid->SetColors(1, 1, setPoint);
                options.SondGrid->SetColors(1, 2, air);
                options.SondGrid->SetColors(1, 3, wood);
                options.SondGrid->SetCellEx(0, 2, "Vazduh");
                options.TMin->SetPosition(10);
                options.TMax->SetPosition(70);
                options.HzGrid->SetChecked(horizontalGrid);
                options.MvGrid->SetChecked(false);
                options.Button1->Click();
            },
            [&](TQuickRep* report, TCustomForm*) {
                auto* form = dynamic_cast<TGrafIzvestajForm*>(report->GetOwner());
                ASSERT_NE(form, nullptr);
                TChart* chart = form->QRDBChart1;
                // Both ends of the axis come from the dialog and not from the data: Ta runs from
                // 20 to 80 in this charge, so an axis that fitted itself would not give 10 and 70.
                EXPECT_EQ(chart->GetLeftAxis()->GetMinimum(), 10);
                EXPECT_EQ(chart->GetLeftAxis()->GetMaximum(), 70);
                EXPECT_FALSE(chart->GetLeftAxis()->GetAutomatic());
                EXPECT_EQ(chart->GetLeftAxis()->GetGrid()->GetVisible(), horizontalGrid);
                EXPECT_FALSE(chart->GetBottomAxis()->GetGrid()->GetVisible());
                EXPECT_EQ(form->Series18->GetTitle(), "Vazduh");
                EXPECT_EQ(form->Series17->GetSeriesColor(), setPoint);
                for (TPointSeries* series : {form->Series17, form->Series18, form->Series1})
                    EXPECT_EQ(series->GetCount(), 121) << series->GetName();
                // Ta is 20 at 10:00. Had the row of 9:59 been taken in, the first value would be
                // 19.5 and the count more than 121.
                EXPECT_EQ(form->Series18->GetYValue(0), 20);
                ASSERT_EQ(report->GetPageCount(), 1);
                // The picture is drawn and the PDF written while the preview is open, because the
                // report is gone after it closes.
                picture = PagePicture(report->GetPrintedPage(0));
                report->ExportToPdf(pdf);
            });
    };
    std::unique_ptr<TBitmap> withoutGrid, withGrid;
    graphic(false, Pdf("graphic.pdf"), withoutGrid);
    graphic(true, Pdf("graphic-grid.pdf"), withGrid);
    SaveToPng(withoutGrid.get(), (Folder / "graphic.png").string());

    for (TColor colour : {setPoint, air, wood})
        EXPECT_GT(PixelsOf(withoutGrid.get(), colour), 500) << std::hex << colour;
    // Silver may also appear elsewhere on the page, so the count is compared with that of the page
    // without the grid and not with zero.
    EXPECT_GT(PixelsOf(withGrid.get(), clSilver), PixelsOf(withoutGrid.get(), clSilver) + 300)
        << "the horizontal grid is drawn only when switched on";

    std::vector<AnsiString> pages = PdfPages(Pdf("graphic.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    for (const AnsiString& text : {WideToAnsi(StrIspodID2), AnsiString("Bukva 28 m3"), AnsiString("Komora Sever\\2"),
                                   Period(At(3, 1, 10, 0), At(3, 1, 12, 0)), AnsiString("Drvo Prom"),
                                   AnsiString("Vazduh"), WideToAnsi(SKStrWoodTemperature), AnsiString("70"),
                                   AnsiString("10")})
        EXPECT_NE(pages[0].find(text), AnsiString::npos) << text;
    // Captions longer than the design left room for push their values aside instead of printing over them.
    for (const char* line : {R"(Registracioni broj:\s+RB-114)", R"(Naziv firme:\s+Drvo Prom)",
                             R"(Identifikacioni broj procesa parenja:\s+1\b)"})
        EXPECT_TRUE(std::regex_search(pages[0], std::regex(line))) << line;
}

TEST_F(ReportDlg, AReportThatCannotReadItsMeasurementsFailsToTheUserAndLeavesNothingOpen)
{
    TReportDlg dialog(nullptr, 0);
    // A report form that stayed behind in the dialog would raise this number, so it is taken
    // before the first attempt and compared after each one.
    const int components = dialog.GetComponentCount();
    // The charges were already read when the dialog was created, so the list still works and only
    // the reading of measurements fails.
    Execute("ALTER TABLE MeasurmentTable RENAME TO Gone");
    for (bool graphic : {true, false}) {
        SCOPED_TRACE(graphic);
        ASSERT_TRUE(dialog.ADOChargeQuery->Locate("ChargeID", TDbValue(1)));
        TUiScript script;
        // Only the options dialog gets an answer, since the failure has to come before a preview
        // opens.
        script.OnModal([&](TCustomForm*) { (graphic ? GenIzvestajForm->Button1 : GenIzvestajForm->Button3)->Click(); });
        // The exception must leave Click, and the three checks after it show that the clean-up
        // happened on the way out. The second round then starts from the same state with the other
        // report.
        EXPECT_THROW(dialog.OpenBtn->Click(), Exception);
        EXPECT_EQ(dialog.GetComponentCount(), components) << "the report form is freed";
        EXPECT_FALSE(dialog.ADOMeasurmentQuery->GetActive());
        EXPECT_EQ(dialog.GetReport(), nullptr);
    }
}

TEST_F(ReportDlg, AListThatCannotBeReadSaysSoAndStillOpens)
{
    // The recorder has to exist before the dialog, because the message is shown while the dialog
    // is being constructed.
    TMessageRecorder messages;
    Execute("DROP TABLE ChargeTable");
    TReportDlg dialog(nullptr, 1);
    ASSERT_EQ(messages.Shown.size(), 1u);
    // Only the beginning is compared: the translated sentence and the dash. What follows them is
    // left open.
    EXPECT_EQ(messages.Shown[0].Text.rfind(StrNoPristupBazi + u" - ", 0), 0u);
    EXPECT_EQ(messages.Shown[0].Type, mtError);
    EXPECT_FALSE(dialog.ADOChargeQuery->GetActive());
    TUiScript script;
    dialog.OpenBtn->Click();   // nothing to report: no options dialog
    // The script has no answers queued, so its empty list of modal forms shows that the click
    // ended before the options dialog.
    EXPECT_TRUE(script.ModalForms().empty());
}

}  // namespace
