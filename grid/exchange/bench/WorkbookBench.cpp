// Loads a workbook of 4,000,000 cells (40 columns x 100,000 rows of numbers and short texts) into a
// string grid and prints the file's size, the seconds and the process's peak memory. Prints figures;
// asserts nothing. Needs a display or QT_QPA_PLATFORM=offscreen. The workbook goes to the folder given as
// the first argument, or the system's temporary folder. With "load" as the second argument a workbook
// left there by an earlier run with "write" is loaded in a fresh process, so the peak is the load's own.
// With "limit" the workbook is one at the grid's limit instead: 2^25 cells (32 columns x 1,048,576 rows,
// each the number 1), about a megabyte packed; "limit-write" and "limit-load" split it as above. "over"
// is the same sheet one row over the limit, and "repeat" one cell given 40,000,000 times: each is
// refused, and the figures are the time and the peak memory until then. "attributes" times a grid XML file
// and a workbook whose one element carries 100,000 attributes, and the grid XML file with a million; and
// 1,000 records each carrying as many as an element may, beside the same cells in 16,000 records.
#include "framework/controls/Forms.h"
#include "framework/core/OfficeFiles.h"
#include "framework/core/XmlDocument.h"
#include "grid/core/Rudiviz.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <zip.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Cols = 40;
constexpr int Rows = 100000;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The process's peak resident memory in MB since the last reset.
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void WriteBenchWorkbook(const AnsiString& file)
{
    std::vector<std::vector<AnsiString>> rows(Rows);
    for (int row = 0; row < Rows; ++row)
        for (int col = 0; col < Cols; ++col)
            rows[static_cast<size_t>(row)].push_back(col % 2 ? std::to_string(row * Cols + col) : "K" + std::to_string(row % 977));
    const Clock::time_point start = Clock::now();
    WriteWorkbook(file, "Log", 1, rows);
    std::printf("write   %d cells  %7.1f MB  %6.1f s\n", Rows * Cols, static_cast<double>(std::filesystem::file_size(file)) / 1e6,
                Seconds(start));
}

// The workbook at the grid's limit (or one row over it, or one cell given over and over), its sheet
// written as a spreadsheet program would (a dimension, then rows of cells without references).
void WriteLimitWorkbook(const AnsiString& file, const std::string& kind)
{
    constexpr int LimitCols = 32;
    const int limitRows = (1 << 20) + (kind == "over" ? 1 : 0);
    const Clock::time_point start = Clock::now();
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    std::string sheet = "<worksheet xmlns=\"" + ns + "\">";
    long long cells = 0;
    if (kind == "repeat") {
        constexpr int Repeats = 40000000;
        const std::string cell = "<c r=\"A1\"><v>1</v></c>";
        sheet.reserve(cell.size() * Repeats + 256);
        sheet += "<sheetData><row r=\"1\">";
        for (int k = 0; k < Repeats; ++k)
            sheet += cell;
        sheet += "</row>";
        cells = Repeats;
    } else {
        std::string row = "<row>";
        for (int col = 0; col < LimitCols; ++col)
            row += "<c><v>1</v></c>";
        row += "</row>";
        sheet += "<dimension ref=\"A1:AF" + std::to_string(limitRows) + "\"/><sheetData>";
        sheet.reserve(sheet.size() + row.size() * static_cast<size_t>(limitRows) + 64);
        for (int r = 0; r < limitRows; ++r)
            sheet += row;
        cells = static_cast<long long>(LimitCols) * limitRows;
    }
    sheet += "</sheetData></worksheet>";
    const std::string workbook = "<workbook xmlns=\"" + ns +
                                 "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                 "<sheets><sheet name=\"Limit\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\""
        " Target=\"worksheets/sheet1.xml\"/></Relationships>";
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        std::printf("cannot write %s\n", file.c_str());
        return;
    }
    for (const auto& [name, bytes] : {std::pair<const char*, const std::string*>{"xl/workbook.xml", &workbook},
                                      {"xl/_rels/workbook.xml.rels", &rels},
                                      {"xl/worksheets/sheet1.xml", &sheet}})
        zip_file_add(archive, name, zip_source_buffer(archive, bytes->data(), bytes->size(), 0), 0);
    zip_close(archive);
    std::printf("write   %lld cells  %7.1f MB  %6.1f s  (%s)\n", cells,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6, Seconds(start),
                kind == "over" ? "one row over the grid's limit" : kind == "repeat" ? "one cell over and over" : "the grid's limit");
}

// One element with that many attributes, in a grid XML file and in a workbook's cell: the time until each
// is loaded or refused.
void TimeAttributes(const std::filesystem::path& folder)
{
    // The most an element may carry, on every record of a 9 MB file (what the bound still lets through),
    // beside the same cells in records of 64 fields.
    for (const int fields : {MaxXmlAttributes, 64}) {
        std::string row = "<row";
        for (int k = 0; k < fields; ++k)
            row += " a" + std::to_string(k) + "=\"1\"";
        row += "/>\n";
        const AnsiString xml = (folder / "vd-attributes-bench.xml").string();
        const int rows = 1024000 / fields;
        {
            std::ofstream out(xml.c_str(), std::ios::binary);
            out << "<grid>\n";
            for (int r = 0; r < rows; ++r)
                out << row;
            out << "</grid>\n";
        }
        auto form = std::make_unique<TForm>(nullptr);
        auto* grid = new TVedIvuzedOvuv(form.get());
        grid->SetParent(form.get());
        const Clock::time_point start = Clock::now();
        grid->LoadFromXML(xml, false);
        std::printf("grid XML %d elements of %d attributes  %7.1f MB  %7.2f s  loaded %d x %d\n", rows, fields,
                    static_cast<double>(std::filesystem::file_size(xml.c_str())) / 1e6, Seconds(start), grid->GetColCount(),
                    grid->GetRowCount());
        std::filesystem::remove(xml.c_str());
    }
    for (const int count : {100000, 1000000}) {
        std::string attributes;
        for (int k = 0; k < count; ++k)
            attributes += " a" + std::to_string(k) + "=\"1\"";
        const AnsiString xml = (folder / "vd-attributes-bench.xml").string();
        std::ofstream(xml.c_str(), std::ios::binary) << "<grid>\n<row" << attributes << "/>\n</grid>\n";
        std::vector<std::pair<const char*, AnsiString>> files = {{"grid XML", xml}};
        AnsiString book;
        if (count == 100000) {
            book = (folder / "vd-attributes-bench.xlsx").string();
            const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
            const std::string sheet = "<worksheet xmlns=\"" + ns + "\"><sheetData><row r=\"1\"><c r=\"A1\"" + attributes +
                                      "><v>1</v></c></row></sheetData></worksheet>";
            const std::string workbook = "<workbook xmlns=\"" + ns +
                                         "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                         "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
            const std::string rels =
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\""
                " Target=\"worksheets/sheet1.xml\"/></Relationships>";
            int error = 0;
            zip_t* archive = zip_open(book.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
            for (const auto& [name, bytes] : {std::pair<const char*, const std::string*>{"xl/workbook.xml", &workbook},
                                              {"xl/_rels/workbook.xml.rels", &rels},
                                              {"xl/worksheets/sheet1.xml", &sheet}})
                zip_file_add(archive, name, zip_source_buffer(archive, bytes->data(), bytes->size(), 0), 0);
            zip_close(archive);
            files.push_back({"workbook", book});
        }
        for (const auto& [what, file] : files) {
            auto form = std::make_unique<TForm>(nullptr);
            auto* grid = new TVedIvuzedOvuv(form.get());
            grid->SetParent(form.get());
            const Clock::time_point start = Clock::now();
            AnsiString outcome = "loaded";
            try {
                if (file.ends_with(".xml"))
                    grid->LoadFromXML(file, false);
                else
                    grid->LoadFromXLS(file);
            } catch (const Exception& error) {
                outcome = "refused: " + error.Message();
            }
            std::printf("%-8s one element of %d attributes  %7.1f MB  %7.2f s  %s\n", what, count,
                        static_cast<double>(std::filesystem::file_size(file.c_str())) / 1e6, Seconds(start),
                        outcome.substr(0, 100).c_str());
            std::filesystem::remove(file.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Application->Initialize();
    if (argc > 2 && std::string(argv[2]) == "attributes") {
        TimeAttributes(argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path());
        return 0;
    }
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    std::string mode = argc > 2 ? argv[2] : "";
    std::string kind;
    for (const char* each : {"limit", "over", "repeat"})
        if (mode.starts_with(each)) {
            kind = each;
            mode = mode == kind ? "" : mode.substr(kind.size() + 1);
        }
    const AnsiString file =
        (folder / (kind.empty() ? "vd-workbook-bench.xlsx" : "vd-workbook-" + kind + "-bench.xlsx")).string();

    if (mode != "load") {
        if (!kind.empty())
            WriteLimitWorkbook(file, kind);
        else
            WriteBenchWorkbook(file);
        if (mode == "write")
            return 0;
    }

    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    ResetPeak();
    const double before = PeakMegabytes();
    const Clock::time_point start = Clock::now();
    AnsiString refusal;
    try {
        grid->LoadFromXLS(file);
    } catch (const Exception& error) {
        refusal = error.Message();
    }
    if (!refusal.empty()) {
        std::printf("refused in %6.1f s  peak %7.1f MB (before %6.1f MB): %s\n", Seconds(start), PeakMegabytes(), before,
                    refusal.c_str());
        std::filesystem::remove(file.c_str());
        return 0;
    }
    std::printf("load    %d x %d grid  %6.1f s  peak %7.1f MB (before %6.1f MB)\n", grid->GetColCount(), grid->GetRowCount(),
                Seconds(start), PeakMegabytes(), before);
    std::filesystem::remove(file.c_str());
    return 0;
}
