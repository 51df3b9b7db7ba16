// Every format written and read back gives the same cells, for texts that stress each format's
// quoting; and damaged inputs made by mutating good ones are either loaded or refused with the grid
// left as it was.
#include "grid/exchange/tests/ExchangeTestSupport.h"

#include "framework/controls/Clipbrd.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Sghtmle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Cyrillic, quotes, delimiters, CR LF, tabs and a character beyond U+FFFF (all UTF-8).
const std::vector<std::vector<AnsiString>> Tricky = {
    {"Дуб красный", "\"quoted\"", "a,b;c|d", "", "tab\there"},
    {"line one\r\nline two", "😀 smile", "\"", ",", "ends with quote\""},
    {"", "x\"\"y", "two\r\n\r\nbreaks", "\t", "Ёлка, \"ель\"\r\nсосна"},
};

struct TFormatCase {
    const char* name;
    std::function<void(TVedIvuzedOvuv*)> setup;
    std::function<void(TVedIvuzedOvuv*, const AnsiString&)> save;
    std::function<void(TVedIvuzedOvuv*, const AnsiString&)> load;
};

void SaveStreamToFile(TVedIvuzedOvuv* grid, const AnsiString& name)
{
    TStringStream stream;
    grid->SaveToStream(&stream);
    WriteBytes(name, stream.GetDataString());
}

void LoadStreamFromFile(TVedIvuzedOvuv* grid, const AnsiString& name)
{
    TStringStream stream(ReadBytes(name));
    grid->LoadFromStream(&stream);
}

const std::vector<TFormatCase>& Formats()
{
    static const std::vector<TFormatCase> formats = {
        {"native file", [](TVedIvuzedOvuv*) {}, [](auto* g, auto& n) { g->SaveToFile(n); },
         [](auto* g, auto& n) { g->LoadFromFile(n); }},
        {"native stream", [](TVedIvuzedOvuv*) {}, SaveStreamToFile, LoadStreamFromFile},
        {"csv", [](TVedIvuzedOvuv*) {}, [](auto* g, auto& n) { g->SaveToCSV(n); },
         [](auto* g, auto& n) { g->LoadFromCSV(n); }},
        {"csv always quoted", [](TVedIvuzedOvuv* g) { g->SetAlwaysQuotes(true); },
         [](auto* g, auto& n) { g->SaveToCSV(n); }, [](auto* g, auto& n) { g->LoadFromCSV(n); }},
        {"csv tab delimited", [](TVedIvuzedOvuv* g) { g->SetCSVDelimiter('\t'); },
         [](auto* g, auto& n) { g->SaveToCSV(n); }, [](auto* g, auto& n) { g->LoadFromCSV(n); }},
        {"csv java style", [](TVedIvuzedOvuv* g) { g->SetJavaCSV(true); },
         [](auto* g, auto& n) { g->SaveToCSV(n); }, [](auto* g, auto& n) { g->LoadFromCSV(n); }},
        {"binary", [](TVedIvuzedOvuv*) {}, [](auto* g, auto& n) { g->SaveToBinFile(n); },
         [](auto* g, auto& n) { g->LoadFromBinFile(n); }},
    };
    return formats;
}

TEST(ExchangeRoundTrip, EveryFormatGivesBackTheSameCells)
{
    TScratchFolder folder;
    for (const TFormatCase& format : Formats()) {
        SCOPED_TRACE(format.name);
        GridFixture source;
        FillGrid(source.Grid, Tricky, 0, 0);
        source.Grid->SetMultilinecells(true);
        format.setup(source.Grid);
        format.save(source.Grid, folder.File("trip"));

        GridFixture target;
        target.Grid->SetMultilinecells(true);
        format.setup(target.Grid);
        FillGrid(target.Grid, {{"old"}}, 0, 0);
        format.load(target.Grid, folder.File("trip"));
        EXPECT_EQ(target.Grid->GetColCount(), 5);
        EXPECT_EQ(target.Grid->GetRowCount(), 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c) {
                // The java style has no empty field of its own: "^" and "~" stand for them.
                if (std::string_view(format.name) == "csv java style" &&
                    Tricky[r][c].find_first_of("~^") != AnsiString::npos)
                    continue;
                EXPECT_EQ(target.Grid->GetCells(c, r), Tricky[r][c]) << c << "," << r;
            }
    }
}

// Texts that stress each format's own marks: lone CR and LF, the native format's characters 8 and 9
// beside line breaks, backslashes, the java style's "^", and cells holding the delimiter candidates
// inside quotes in the first two lines, where delimiter detection must not count them. (The java style's
// "~" and plain CSV's character 11 are their line-break marks and read back as line breaks.)
TEST(ExchangeRoundTrip, EveryTextComesBackByteForByte)
{
    const std::vector<std::vector<AnsiString>> texts = {
        {"a,b", "t\tu", "lone\rCR", "lone\nLF", "\\r \\n \\"},
        {"c", "d\te", "tab\tand\r\nbreak", "bs\x08alone", "bs\x08and\r\nbreak"},
        {"^", "end CR\r", "\nstarts with LF", "\r\n", "mixed\r\n\n\r\r\n"},
    };
    TScratchFolder folder;
    for (const TFormatCase& format : Formats()) {
        SCOPED_TRACE(format.name);
        GridFixture source;
        FillGrid(source.Grid, texts, 0, 0);
        source.Grid->SetMultilinecells(true);
        format.setup(source.Grid);
        format.save(source.Grid, folder.File("trip"));

        GridFixture target;
        target.Grid->SetMultilinecells(true);
        format.setup(target.Grid);
        format.load(target.Grid, folder.File("trip"));
        ASSERT_EQ(target.Grid->GetColCount(), 5);
        ASSERT_EQ(target.Grid->GetRowCount(), 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(target.Grid->GetCells(c, r), texts[r][c]) << c << "," << r;
    }
}

// The field names become the headers; empty cells keep theirs.
TEST(ExchangeRoundTrip, XmlGivesBackTheSameCells)
{
    TScratchFolder folder;
    std::vector<std::vector<AnsiString>> rows = {{"", "c1", "c2", "c3", "c4", "c5"}};
    for (const auto& row : Tricky) {
        rows.push_back({"#"});
        for (const AnsiString& text : row)
            rows.back().push_back(text);
    }
    GridFixture source;
    FillGrid(source.Grid, rows, 1, 1);
    source.Grid->SetSaveFixedCells(false);
    TStringList names;
    for (int c = 1; c <= 5; ++c)
        names.Add(rows[0][static_cast<size_t>(c)]);
    source.Grid->SaveToXML(folder.File("trip.xml"), "grid", "row", &names);

    GridFixture target;
    FillGrid(target.Grid, {{"", ""}, {"", "old"}}, 1, 1);
    target.Grid->LoadFromXML(folder.File("trip.xml"), false);
    EXPECT_EQ(target.Grid->GetColCount(), 6);
    EXPECT_EQ(target.Grid->GetRowCount(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 1; c < 6; ++c)
            EXPECT_EQ(target.Grid->GetCells(c, r), rows[r][c]) << c << "," << r;
}

void FixedPositions(const TIntList& widths, TIntList& positions);

// Texts that test whether a cell keeps its column: empty cells at both ends and in the middle, a whole
// empty row inside the grid and one at its end, control characters, quotes, delimiters of every kind,
// line breaks and texts in other scripts.
const std::vector<std::vector<AnsiString>> Columns = {
    {"", "a", "", "b", ""},
    {"Дуб, \"красный\"", "😀 ü€", "x\ty", "l1\r\nl2", "semi;colon|pipe"},
    {"", "", "", "", ""},
    {"ctl\x01\x08" "end", "", "v\x0Btab", "form\x0C" "feed", "last"},
    {"\"", ",", "  blanks  ", "_x0041_", "\"\"q\"\""},
    {"", "", "", "", ""},
};

bool HasControl(const AnsiString& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 && b != '\t' && b != '\r' && b != '\n';
    });
}

// A format the grid writes and reads, and what a text becomes on the way where the format has no room for
// it (the README lists those marks).
struct TTrip {
    const char* Name;
    std::function<void(TVedIvuzedOvuv*)> Setup;
    std::function<void(TVedIvuzedOvuv*, const AnsiString&)> Save;
    std::function<void(TVedIvuzedOvuv*, const AnsiString&)> Load;
    std::function<AnsiString(const AnsiString&)> Becomes = [](const AnsiString& text) { return text; };
    // The save refuses a grid holding control characters, with the reason, and leaves no file.
    bool RefusesControls = false;
    // Loading sets only the cells the file names (the native format): the target starts empty.
    bool Merges = false;
    // The format keeps no empty rows at the end (a workbook's used range ends at its last text).
    bool DropsTrailingEmptyRows = false;
};

AnsiString CsvBecomes(const AnsiString& text)
{
    AnsiString out;
    for (char c : text)
        out += c == '\x0B' ? AnsiString("\r\n") : AnsiString(1, c);
    return out;
}

AnsiString FirstLineTrimmed(const AnsiString& text)
{
    AnsiString line = text.substr(0, text.find_first_of("\r\n"));
    const size_t b = line.find_first_not_of(" \t");
    if (b == AnsiString::npos)
        return {};
    return line.substr(b, line.find_last_not_of(" \t") - b + 1);
}

// A workbook's line breaks are LF alone: CR LF and a lone CR both become LF.
AnsiString WorkbookBecomes(const AnsiString& text)
{
    AnsiString out;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r')
            out += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            out += '\n';
    return out;
}

void Clip(TVedIvuzedOvuv* g, const AnsiString&) { g->CopyToClipBoard(); }

void Paste(TVedIvuzedOvuv* g, const AnsiString&)
{
    g->GetNavigation()->AllowClipboardAlways = true;
    g->GetNavigation()->AllowClipboardRowGrow = true;
    g->GetNavigation()->AllowClipboardColGrow = true;
    g->PasteFromClipboard();
}

TEST(ExchangeRoundTrip, EveryFormatKeepsEachCellInItsColumn)
{
    TIntList widths(0, 0);
    const std::vector<TTrip> trips = {
        {"native file", [](TVedIvuzedOvuv*) {}, [](auto* g, auto& n) { g->SaveToFile(n); },
         [](auto* g, auto& n) { g->LoadFromFile(n); }, [](const AnsiString& t) { return t; }, false, true},
        {"native stream", [](TVedIvuzedOvuv*) {}, SaveStreamToFile, LoadStreamFromFile,
         [](const AnsiString& t) { return t; }, false, true},
        {"binary cell file", [](TVedIvuzedOvuv*) {}, [](auto* g, auto& n) { g->SaveToBinFile(n); },
         [](auto* g, auto& n) { g->LoadFromBinFile(n); }},
        {"csv", [](TVedIvuzedOvuv* g) { g->SetCSVDelimiter(','); }, [](auto* g, auto& n) { g->SaveToCSV(n); },
         [](auto* g, auto& n) { g->LoadFromCSV(n); }, CsvBecomes},
        {"csv always quoted", [](TVedIvuzedOvuv* g) { g->SetCSVDelimiter(';'); g->SetAlwaysQuotes(true); },
         [](auto* g, auto& n) { g->SaveToCSV(n); }, [](auto* g, auto& n) { g->LoadFromCSV(n); }, CsvBecomes},
        {"csv tab delimited", [](TVedIvuzedOvuv* g) { g->SetCSVDelimiter('\t'); },
         [](auto* g, auto& n) { g->SaveToCSV(n); }, [](auto* g, auto& n) { g->LoadFromCSV(n); }, CsvBecomes},
        {"csv java style", [](TVedIvuzedOvuv* g) { g->SetCSVDelimiter(','); g->SetJavaCSV(true); },
         [](auto* g, auto& n) { g->SaveToCSV(n); }, [](auto* g, auto& n) { g->LoadFromCSV(n); }},
        {"fixed width", [](TVedIvuzedOvuv*) {}, [&](auto* g, auto& n) { g->SaveToFixed(n, &widths); },
         [&](auto* g, auto& n) {
             TIntList positions(0, 0);
             FixedPositions(widths, positions);
             g->LoadFromFixed(n, &positions);
         },
         FirstLineTrimmed},
        {"xml", [](TVedIvuzedOvuv* g) { g->SetSaveFixedCells(false); },
         [](auto* g, auto& n) { g->SaveToXML(n, "grid", "row", nullptr); },
         [](auto* g, auto& n) { g->LoadFromXML(n, false); }, [](const AnsiString& t) { return t; }, true},
        // The fixed row and column saved with the rest come back in their places.
        {"xml with the fixed cells",
         [](TVedIvuzedOvuv* g) {
             g->SetFixedCols(1);
             g->SetFixedRows(1);
         },
         [](auto* g, auto& n) { g->SaveToXML(n, "grid", "row", nullptr); },
         [](auto* g, auto& n) { g->LoadFromXML(n, false); }, [](const AnsiString& t) { return t; }, true},
        {"workbook", [](TVedIvuzedOvuv*) {}, [](auto* g, auto& n) { g->SaveToXLS(n + ".xlsx", true); },
         [](auto* g, auto& n) { g->LoadFromXLS(n + ".xlsx"); },
         WorkbookBecomes,
         false, false, true},
        // Written into a sheet of a workbook that exists already.
        {"workbook sheet", [](TVedIvuzedOvuv*) {},
         [](auto* g, auto& n) {
             GridFixture other;
             FillGrid(other.Grid, {{"other"}}, 0, 0);
             other.Grid->SaveToXLS(n + ".xlsx", true);
             g->SaveToXLSSheet(n + ".xlsx", "Data");
         },
         [](auto* g, auto& n) { g->LoadFromXLSSheet(n + ".xlsx", "Data"); },
         WorkbookBecomes,
         false, false, false},
        {"clipboard text", [](TVedIvuzedOvuv*) {}, Clip, Paste},
        {"clipboard cells", [](TVedIvuzedOvuv* g) { g->GetNavigation()->AllowFmtClipboard = true; }, Clip, Paste},
        {"clipboard with rich text", [](TVedIvuzedOvuv* g) { g->GetNavigation()->AllowRTFClipboard = true; }, Clip,
         Paste},
    };
    TScratchFolder folder;
    for (const TTrip& trip : trips)
        for (const bool controls : {false, true})
            for (const int fixed : {0, 1}) {
            // With a fixed row and column saved beside the others (SaveFixedCells, the default).
            if (fixed && std::string_view(trip.Name) == "xml")
                continue;
            SCOPED_TRACE(std::string(trip.Name) + (controls ? " with control characters" : "") +
                         (fixed ? " and a fixed row and column" : ""));
            std::vector<std::vector<AnsiString>> rows = Columns;
            if (!controls)
                for (auto& row : rows)
                    for (AnsiString& text : row)
                        if (HasControl(text))
                            text = "plain";
            GridFixture source;
            FillGrid(source.Grid, rows, fixed, fixed);
            source.Grid->SetMultilinecells(true);
            trip.Setup(source.Grid);
            const AnsiString file =
                folder.File((std::string("trip-") + trip.Name + (controls ? "-c" : "") + (fixed ? "-f" : "")).c_str());
            widths.Clear();
            if (controls && trip.RefusesControls) {
                EXPECT_THROW(trip.Save(source.Grid, file), ZOriDidiDeriv);
                EXPECT_FALSE(FileExists(file));
                continue;
            }
            trip.Save(source.Grid, file);

            GridFixture target;
            FillGrid(target.Grid, {{trip.Merges ? "" : "old", "old"}, {"old", "old"}}, fixed, fixed);
            target.Grid->SetMultilinecells(true);
            trip.Setup(target.Grid);
            trip.Load(target.Grid, file);
            EXPECT_EQ(target.Grid->GetColCount(), 5);
            EXPECT_EQ(target.Grid->GetRowCount(), static_cast<int>(rows.size()) - (trip.DropsTrailingEmptyRows ? 1 : 0));
            for (int r = 0; r < std::min<int>(target.Grid->GetRowCount(), static_cast<int>(rows.size())); ++r)
                for (int c = 0; c < std::min(target.Grid->GetColCount(), 5); ++c)
                    EXPECT_EQ(target.Grid->GetCells(c, r), trip.Becomes(rows[r][c])) << c << "," << r;
        }
}

// HTML is written only: each row of the table has a cell for every column, an empty one as a line break,
// and its texts in their columns' order.
TEST(ExchangeRoundTrip, HtmlTablesKeepEveryCellInItsColumn)
{
    GridFixture source;
    FillGrid(source.Grid, Columns, 0, 0);
    source.Grid->GetHTMLSettings()->ConvertSpecialChars = true;
    const AnsiString html = source.Grid->SaveToHTMLString();
    std::vector<std::vector<AnsiString>> table;
    for (size_t row = html.find("<tr>"); row != AnsiString::npos; row = html.find("<tr>", row + 4)) {
        table.emplace_back();
        const size_t end = html.find("</tr>", row);
        for (size_t cell = html.find("<td", row); cell < end; cell = html.find("<td", cell + 3)) {
            const size_t open = html.find('>', cell) + 1;
            table.back().push_back(html.substr(open, html.find("</td>", open) - open));
        }
    }
    std::vector<std::vector<AnsiString>> expected;
    for (const auto& row : Columns) {
        expected.emplace_back();
        for (const AnsiString& text : row) {
            AnsiString shown;
            for (char c : FixMarkup(text))
                shown += c == '\r' ? AnsiString("<br>") : AnsiString(1, c);
            expected.back().push_back(text.find_first_not_of(' ') == AnsiString::npos ? AnsiString("<br>") : shown);
        }
    }
    EXPECT_EQ(table, expected);
}

// What a zip member holds (empty when it cannot be read).
AnsiString ZipMember(const AnsiString& file, const char* member)
{
    AnsiString output;
    if (FILE* pipe = popen(("unzip -p '" + file + "' " + member).c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// Four columns, the second hidden and holding hiddenText; "z" marks the last shown column's texts.
void FillWithHiddenColumn(TVedIvuzedOvuv* grid, bool saveHidden, const char* hiddenText)
{
    FillGrid(grid, {{"a0", hiddenText, "c0", "z0"}, {"a1", hiddenText, "c1", "z1"}}, 0, 0);
    grid->HideColumn(1);
    grid->SetSaveHiddenCells(saveHidden);
}

// Fixed-width positions that read back the columns SaveToFixed wrote with these widths.
void FixedPositions(const TIntList& widths, TIntList& positions)
{
    int at = 1;
    positions.Add(at);
    for (int k = 0; k < widths.GetCount(); ++k)
        positions.Add(at += widths.GetInteger(k));
}

// Every writer saves the shown columns, each from its own real column, so the last shown column is never
// left out; with SaveHiddenCells the writers that keep every column (native file, CSV, fixed width,
// ASCII) save the hidden ones too, and their readers put each column back where it came from.
TEST(ExchangeRoundTrip, HiddenColumnsFollowTheSaveRange)
{
    struct Case {
        const char* Name;
        bool KeepsHidden;
        // Saves the grid and returns the texts the output holds.
        std::function<AnsiString(TVedIvuzedOvuv*, const AnsiString&, TIntList&)> Save;
        std::function<void(TVedIvuzedOvuv*, const AnsiString&, TIntList&)> Load;
    };
    const auto bytes = [](auto save) {
        return [save](TVedIvuzedOvuv* g, const AnsiString& file, TIntList&) {
            save(g, file);
            return ReadBytes(file);
        };
    };
    const std::vector<Case> cases = {
        {"native file", true, bytes([](auto* g, auto& n) { g->SaveToFile(n); }),
         [](auto* g, auto& n, TIntList&) { g->LoadFromFile(n); }},
        {"native stream", false, bytes(SaveStreamToFile), [](auto* g, auto& n, TIntList&) { LoadStreamFromFile(g, n); }},
        {"csv", true, bytes([](auto* g, auto& n) { g->SaveToCSV(n); }),
         [](auto* g, auto& n, TIntList&) { g->LoadFromCSV(n); }},
        {"fixed width", true,
         [](auto* g, auto& n, TIntList& widths) {
             g->SaveToFixed(n, &widths);
             return ReadBytes(n);
         },
         [](auto* g, auto& n, TIntList& widths) {
             TIntList positions(0, 0);
             FixedPositions(widths, positions);
             g->LoadFromFixed(n, &positions);
         }},
        {"ascii", true, bytes([](auto* g, auto& n) { g->SaveToASCII(n); }), nullptr},
        {"xml", false, bytes([](auto* g, auto& n) { g->SaveToXML(n, "g", "r", nullptr); }), nullptr},
        {"html", false, [](auto* g, auto&, TIntList&) { return g->SaveToHTMLString(); }, nullptr},
        {"binary", false, bytes([](auto* g, auto& n) { g->SaveToBinFile(n); }),
         nullptr},
        {"clipboard", false,
         [](auto* g, auto&, TIntList&) {
             g->CopyToClipBoard();
             return Clipboard()->GetAsText();
         },
         nullptr},
        {"workbook", false,
         [](auto* g, auto& n, TIntList&) {
             g->SaveToXLS(n + ".xlsx", true);
             GridFixture reader;
             reader.Grid->LoadFromXLS(n + ".xlsx");
             AnsiString texts;
             for (int r = 0; r < reader.Grid->GetRowCount(); ++r)
                 for (int c = 0; c < reader.Grid->GetColCount(); ++c)
                     texts += reader.Grid->GetCells(c, r) + " ";
             return texts;
         },
         nullptr},
        {"document", false,
         [](auto* g, auto& n, TIntList&) {
             g->SaveToDOC(n + ".docx", true);
             return ZipMember(n + ".docx", "word/document.xml");
         },
         nullptr},
    };

    TScratchFolder folder;
    for (const Case& c : cases)
        for (const bool saveHidden : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (saveHidden ? " with hidden cells" : ""));
            GridFixture source;
            FillWithHiddenColumn(source.Grid, saveHidden, "qhidq");
            TIntList widths(0, 0);
            const AnsiString out = c.Save(source.Grid, folder.File("hidden"), widths);
            const bool hiddenSaved = c.KeepsHidden && saveHidden;
            for (const char* text : {"a1", "c0", "z0", "z1"})
                EXPECT_NE(out.find(text), AnsiString::npos) << text << " missing from\n" << out;
            EXPECT_EQ(out.find("qhidq") != AnsiString::npos, hiddenSaved) << out;
            if (!c.Load)
                continue;
            GridFixture target;
            FillWithHiddenColumn(target.Grid, saveHidden, "keep");
            for (int r = 0; r < 2; ++r)
                for (const int col : {0, 2, 3})
                    target.Grid->SetCells(col, r, "");
            c.Load(target.Grid, folder.File("hidden"), widths);
            EXPECT_EQ(target.Grid->GetColCount(), 3);
            EXPECT_EQ(target.Grid->NumHiddenColumns(), 1);
            for (int r = 0; r < 2; ++r) {
                const AnsiString n = std::to_string(r);
                EXPECT_EQ(target.Grid->GetCells(0, r), "a" + n);
                EXPECT_EQ(target.Grid->GetCells(1, r), hiddenSaved ? "qhidq" : "keep");
                EXPECT_EQ(target.Grid->GetCells(2, r), "c" + n);
                EXPECT_EQ(target.Grid->GetCells(3, r), "z" + n);
            }
        }
}

// Byte flips to the characters that matter to the formats, insertions, deletions, cuts and repeats.
AnsiString Mutate(const AnsiString& good, std::mt19937& random)
{
    static const char special[] = {',', '\r', '\n', '"', '0', '9', '-', ' ', '\t', '\x08', '\x09', '\x0B', 'c', 'w', ';'};
    AnsiString bytes = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t at = random() % bytes.size();
        const char ch = random() % 3 ? special[random() % sizeof(special)] : static_cast<char>(random());
        switch (random() % 5) {
        case 0: bytes[at] = ch; break;
        case 1: bytes.insert(bytes.begin() + static_cast<long>(at), ch); break;
        case 2: bytes.erase(at, 1 + random() % 8); break;
        case 3: bytes.resize(at); break;
        default: bytes.insert(at, bytes.substr(random() % bytes.size(), random() % 16)); break;
        }
    }
    return bytes;
}

TEST(ExchangeRoundTrip, MutatedInputsAreLoadedOrRefusedWithTheGridUnchanged)
{
    TScratchFolder folder;
    std::mt19937 random(20261212);
    std::vector<TFormatCase> formats = Formats();
    formats.push_back({"xml", [](TVedIvuzedOvuv*) {},
                       [](auto* g, auto& n) { g->SaveToXML(n, "grid", "row", nullptr); },
                       [](auto* g, auto& n) { g->LoadFromXML(n, false); }});
    // A part of the grid placed at a cell, as a paste of the cell format does.
    formats.push_back({"binary part", [](TVedIvuzedOvuv*) {},
                       [](auto* g, auto& n) {
                           TStringStream stream;
                           g->SaveRectToBinStream(TRect(1, 1, 3, 2), &stream);
                           WriteBytes(n, stream.GetDataString());
                       },
                       [](auto* g, auto& n) {
                           TStringStream stream(ReadBytes(n));
                           g->LoadAtPointFromBinStream(TPoint(2, 1), &stream);
                       }});
    for (const TFormatCase& format : formats) {
        SCOPED_TRACE(format.name);
        GridFixture grid;
        FillGrid(grid.Grid, Tricky, 1, 1);
        grid.Grid->SetMultilinecells(true);
        format.setup(grid.Grid);
        format.save(grid.Grid, folder.File("good"));
        const AnsiString good = ReadBytes(folder.File("good"));
        int refused = 0;
        for (int i = 0; i < 1500; ++i) {
            WriteBytes(folder.File("mutated"), Mutate(good, random));
            const TGridSnapshot before(grid.Grid);
            try {
                format.load(grid.Grid, folder.File("mutated"));
            } catch (const Exception&) {
                ++refused;
                ASSERT_TRUE(TGridSnapshot(grid.Grid) == before) << i;
            }
            // Keeps the grid small and varied for the next input.
            if (grid.Grid->GetColCount() > 50 || grid.Grid->GetRowCount() > 50)
                FillGrid(grid.Grid, Tricky, 1, 1);
        }
        // The mutations are meant to reach the refusals as well as the loads.
        if (std::string_view(format.name).starts_with("native") || std::string_view(format.name) == "xml" ||
            std::string_view(format.name).starts_with("binary")) {
            EXPECT_GT(refused, 0);
        }
    }
}

}  // namespace
