// Office files from outside are read whole or refused within bounded time and memory, and every write
// replaces its file whole, even when the writer is killed at a random moment.
#include "framework/core/OfficeFiles.h"
#include "framework/core/XmlDocument.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own and deletes it afterwards, including whatever killed writers
// left in it.
class OfficeFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vd-office-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
    }
    void TearDown() override { fs::remove_all(FFolder); }

    AnsiString File(const AnsiString& name) const { return FFolder + "/" + name; }

    // Names beginning with a dot are included, which the test of killed writers needs in order to
    // find leftovers.
    std::set<AnsiString> Names() const
    {
        std::set<AnsiString> names;
        for (const auto& entry : fs::directory_iterator(FFolder))
            names.insert(entry.path().filename().string());
        return names;
    }

    AnsiString FFolder;
};

using TMembers = std::vector<std::pair<AnsiString, AnsiString>>;

// Builds a package from raw members, so a test can write parts that the library's own writers
// would not produce. An existing file is emptied first, which lets cases reuse one name.
void WritePackage(const AnsiString& fileName, const TMembers& members)
{
    int error = 0;
    zip_t* archive = zip_open(fileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : members) {
        // The source only points at the bytes, and the archive reads them in zip_close, so the
        // members must stay alive and unchanged until then. The final 0 leaves ownership with the
        // caller.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, 0), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

const char* const SheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The parts of a one-sheet workbook around the sheet's cells, with shared strings when given.
TMembers Workbook(const AnsiString& sheetData, const AnsiString& sharedStrings = "")
{
    // Tests reach into this list by position: 0 is the workbook, 1 its relationships and 2 the
    // sheet. Keep that order when adding a part.
    TMembers members = {
        {"xl/workbook.xml", AnsiString("<workbook xmlns=\"") + SheetNs +
                                "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\""
         " Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", AnsiString("<worksheet xmlns=\"") + SheetNs + "\"><sheetData>" + sheetData +
                                         "</sheetData></worksheet>"},
    };
    if (!sharedStrings.empty())
        members.push_back({"xl/sharedStrings.xml", AnsiString("<sst xmlns=\"") + SheetNs + "\">" + sharedStrings + "</sst>"});
    return members;
}

// Runs the work in a child process that may grow by at most extraBytes and live at most seconds: the
// child's exit status, or 128 + the signal that ended it.
int RunBounded(const std::function<int()>& work, long extraBytes, unsigned seconds)
{
    // The limits and any crash fall on the child alone, so the test program survives a reader that
    // runs away.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child inherits the memory already in use by the test program, and the limit counts
        // that too. Its present size is read first, so that extraBytes measures growth only.
        long dataKb = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmData:"))
                dataKb = std::stol(line.substr(7));
        // VmData is given in kilobytes. With 50000 kB in use and 4 MB allowed, the limit is
        // 51200000 + 4194304 = 55394304 bytes.
        const rlim_t limit = static_cast<rlim_t>(dataKb) * 1024 + static_cast<rlim_t>(extraBytes);
        const rlimit bound{limit, limit};
        ::setrlimit(RLIMIT_DATA, &bound);
        ::alarm(seconds);
        int result = 99;
        try {
            result = work();
        } catch (...) {
            // An exception that leaves the work, such as a failed allocation under the limit, gets
            // a status of its own, distinct from the 0 and 1 that the work returns.
            result = 98;
        }
        ::_exit(result);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child stopped by the alarm gives 128 + 14 = 142, which no test accepts as a result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// 0 when reading the sheet is refused with the office files' error, 1 when it reads.
int RefusedOrRead(const AnsiString& fileName, const TSheetLimits& limits = TSheetLimits())
{
    // Only EOfficeFileError counts as a refusal. Anything else passes through and becomes 98 in
    // RunBounded, so running out of memory cannot pass for a refusal.
    try {
        ReadWorkbookSheet(fileName, "", limits);
        return 1;
    } catch (const EOfficeFileError&) {
        return 0;
    }
}

// 268435456 bytes of growth on top of what the child inherits.
constexpr long Budget = 256L << 20;

// Entities declared in a part, nested and used: the part must be refused before anything is expanded.
TEST_F(OfficeFilesTest, PartsThatDeclareADocumentTypeAreRefused)
{
    AnsiString laughs = "<!DOCTYPE x [<!ENTITY l0 \"lol\">";
    // Each entity repeats the one below ten times, so l1 stands for 10 copies of "lol" and l12 for
    // 10^12, about 3 TB of text from a few hundred bytes.
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>";
    const AnsiString cell = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    const AnsiString strings = "<si><t>&l12;</t></si>";
    // One part at a time carries the declaration while the others stay valid, so a reader that
    // checked only some parts would fail on the rest.
    for (const AnsiString part : {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
                                  "xl/sharedStrings.xml"}) {
        SCOPED_TRACE(part);
        TMembers members = Workbook(cell, "<si><t>plain</t></si>");
        for (auto& [name, bytes] : members)
            if (name == part) {
                // The shared strings and the sheet also use the top entity in their text. The
                // workbook and the relationships keep their normal body, so there the declaration
                // alone must be enough.
                const AnsiString body = part == "xl/sharedStrings.xml" ? AnsiString("<sst xmlns=\"") + SheetNs + "\">" + strings + "</sst>"
                                        : part == "xl/worksheets/sheet1.xml"
                                            ? AnsiString("<worksheet xmlns=\"") + SheetNs + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&l12;</t></is></c></row></sheetData></worksheet>"
                                            : bytes;
                // The declaration has to come before the root element to be well-formed XML.
                bytes = laughs + body;
            }
        const AnsiString name = File("laughs.xlsx");
        WritePackage(name, members);
        // Expanding the entities would hit the memory or time bound and return something other
        // than 0.
        EXPECT_EQ(RunBounded([&] { return RefusedOrRead(name); }, Budget, 60), 0);
    }
}

// Sets the uncompressed size a package declares for the member, in its local and central headers.
void DeclareSize(const AnsiString& fileName, const AnsiString& member, std::uint32_t size)
{
    std::fstream file(fileName, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Walks over each header with this signature, compares the member name at its fixed offset and
    // overwrites the four size bytes. The search resumes 4 bytes on, just past the signature.
    auto patch = [&](const char* signature, size_t nameAt, size_t sizeAt) {
        for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4))
            if (bytes.compare(at + nameAt, member.size(), member) == 0)
                std::memcpy(bytes.data() + at + sizeAt, &size, 4);
    };
    // In a local header the name starts at byte 30 and the uncompressed size at 22; in a central
    // one they are at 46 and 24. The zip format stores the size little-endian, so copying the
    // integer's bytes fits a little-endian machine.
    patch("PK\x03\x04", 30, 22);
    patch("PK\x01\x02", 46, 24);
    // A stream needs a seek between reading and writing. The length has not changed, so writing
    // from the start replaces the file exactly.
    file.seekp(0);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(OfficeFilesTest, MembersAreReadInPiecesUpToTheLimitWhateverTheyDeclare)
{
    const AnsiString cells = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    // A small sheet that declares almost 2 GB, another that declares more than the limit.
    for (const std::uint32_t declared : {0x73000000u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(declared);
        const AnsiString name = File("declared.xlsx");
        WritePackage(name, Workbook(cells));
        DeclareSize(name, "xl/worksheets/sheet1.xml", declared);
        // The first size is 1929379840 bytes. Reserving that at once would break the budget, while
        // reading the real bytes piece by piece fits easily.
        const int result = RunBounded([&] { return RefusedOrRead(name); }, Budget, 60);
        // Refused, or the few bytes really there read; never memory for what was declared.
        EXPECT_TRUE(result == 0 || (result == 1 && declared < 0x80000000u)) << result;
    }
    // A sheet really larger than the limit is refused once that much is read.
    AnsiString many;
    // Each row takes at least 39 bytes, so 20000 of them make over 780000, well above the limit of
    // 102400 set below.
    for (int row = 1; row <= 20000; ++row)
        many += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>1</v></c></row>";
    const AnsiString name = File("large.xlsx");
    WritePackage(name, Workbook(many));
    TSheetLimits limits;
    limits.MaxPartBytes = 100 * 1024;
    EXPECT_EQ(RefusedOrRead(name, limits), 0);
    // The same file reads with the default limits, which shows that the refusal came from
    // MaxPartBytes and not from a faulty sheet.
    EXPECT_EQ(RefusedOrRead(name), 1);
}

TEST_F(OfficeFilesTest, CellsStaySparseAndTheLimitsHoldAtEachReference)
{
    const AnsiString name = File("corners.xlsx");
    // Two cells at opposite corners span 16384 * 1048576 places, about 17 billion. Storing the
    // grid instead of the cells would not fit in the budget.
    WritePackage(name, Workbook("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>first</t></is></c></row>"
                                "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>"));
    EXPECT_EQ(RunBounded([&] {
                  // The child can only report a number, so all the checks are folded into an exit
                  // status of 0 for success.
                  const TSheetRange range = ReadWorkbookSheet(name, "");
                  return range.FirstCol == 1 && range.FirstRow == 1 && range.LastCol == 16384 && range.LastRow == 1048576 &&
                                 range.Cells.size() == 2 && range.Cells[1].Value == "2"
                             ? 0
                             : 1;
              }, Budget, 60),
              0);

    // Past the caller's limits at the first cell that passes them (every cell read counts); cells come
    // sorted, the last of a place kept.
    WritePackage(name, Workbook("<row r=\"9\"><c r=\"C9\"><v>3</v></c><c r=\"B9\"><v>2</v></c></row>"
                                "<row r=\"2\"><c r=\"B2\"><v>1</v></c><c r=\"B2\"><v>4</v></c></row>"));
    // The file gives C9, B9, B2 and B2 again. They come back by row and then column as B2, B9, C9,
    // and the second B2 with value 4 replaces the first.
    const TSheetRange range = ReadWorkbookSheet(name, "");
    ASSERT_EQ(range.Cells.size(), 3u);
    EXPECT_EQ(range.Cells[0].Value, "4");
    EXPECT_EQ(range.Cells[1].Value, "2");
    EXPECT_EQ(range.Cells[2].Value, "3");
    // The cells span B2:C9, so 2 columns and 8 rows suffice although C is column 3 and the last
    // row is 9: the limits count the span, not the position. Four cells are read and three kept,
    // so a MaxCells of 3 refuses.
    struct Case {
        int maxCols, maxRows;
        Int64 maxCells;
        bool reads;
    } cases[] = {{2, 8, 4, true}, {1, 8, 4, false}, {2, 7, 4, false}, {2, 8, 3, false}};
    for (const Case& c : cases) {
        TSheetLimits limits;
        limits.MaxCols = c.maxCols;
        limits.MaxRows = c.maxRows;
        limits.MaxCells = c.maxCells;
        EXPECT_EQ(RefusedOrRead(name, limits), c.reads ? 1 : 0) << c.maxCols << " " << c.maxRows << " " << c.maxCells;
    }
}

// A small sheet that declares more than the caller takes is refused from what it declares, in a few
// megabytes, before its cells are read: a used range one row or one column too many or of too large an
// area, more shared strings than cells, and one cell given over and over.
TEST_F(OfficeFilesTest, DeclaredSizesPastTheLimitsAreRefusedBeforeTheCellsAreRead)
{
    constexpr int Rows = 300000;
    AnsiString column, repeated;
    for (int row = 1; row <= Rows; ++row)
        column += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>1</v></c></row>";
    // One row gives the same reference 300000 times, so the range covers a single place however
    // long the part is.
    repeated = "<row r=\"1\">";
    for (int k = 0; k < Rows; ++k)
        repeated += "<c r=\"A1\"><v>1</v></c>";
    repeated += "</row>";
    const AnsiString strings = "<si><t>x</t></si>";
    // The area case has columns and rows within their limits, but A1:B300000 covers 600000 places
    // against 300000 allowed. The uniqueCount of twenty nines does not fit in 64 bits, so it must
    // be refused without wrapping to a small number.
    struct Case {
        const char* what;
        AnsiString dimension;
        // A reference, so the large texts are not copied for each case; column and repeated must
        // outlive the table.
        const AnsiString& cells;
        AnsiString sst;  // the shared strings part's opening, or empty for none
        int maxCols, maxRows;
        // Serves as both the area limit and the cell limit below.
        Int64 maxArea;
        bool reads;
    } cases[] = {
        {"range at the limits", "A1:A300000", column, "", 1, Rows, Rows, true},
        {"one row too many", "A1:A300000", column, "", 1, Rows - 1, Rows, false},
        {"one column too many", "A1:B300000", column, "", 1, Rows, 2 * Rows, false},
        {"area too large", "A1:B300000", column, "", 2, Rows, Rows, false},
        {"shared strings", "A1:A300000", column, "<sst uniqueCount=\"99999999999999999999\">", 1, Rows, Rows, false},
        {"shared strings count", "A1:A300000", column, "<sst count=\"40000000\">", 1, Rows, Rows, false},
        {"one cell over and over", "", repeated, "", 1, Rows, Rows, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMembers members = Workbook(c.cells);
        // Refers into the vector, so it must not be used after the push_back further down, which
        // may move the elements.
        AnsiString& sheet = members[2].second;
        // The insertion puts the dimension ahead of the cells, where a reader meets it first.
        if (!c.dimension.empty())
            sheet.insert(sheet.find("<sheetData>"), "<dimension ref=\"" + c.dimension + "\"/>");
        if (!c.sst.empty())
            members.push_back({"xl/sharedStrings.xml", c.sst + strings + "</sst>"});
        const AnsiString name = File("declared.xlsx");
        WritePackage(name, members);
        TSheetLimits limits;
        limits.MaxCols = c.maxCols;
        limits.MaxRows = c.maxRows;
        limits.MaxArea = c.maxArea;
        limits.MaxCells = c.maxArea;
        // The cells read cost far more than the budget: only a refusal before them fits in it.
        const int result = RunBounded([&] { return RefusedOrRead(name, limits); }, c.reads ? Budget : 4L << 20, 60);
        // A refusal that came only after the cells were stored would exceed the 4 MB and show up
        // as another status.
        EXPECT_EQ(result, c.reads ? 1 : 0);
    }
}

// A member of a package rewritten in place.
void RewriteMember(const AnsiString& fileName, const char* member, const std::function<void(AnsiString&)>& change)
{
    int error = 0;
    zip_t* archive = zip_open(fileName.c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    zip_stat_t stat;
    ASSERT_EQ(zip_stat(archive, member, 0, &stat), 0);
    // Sized from the archive's own entry, so one read can fetch the whole member, and the check
    // below insists that it did.
    AnsiString bytes(static_cast<size_t>(stat.size), '\0');
    zip_file_t* file = zip_fopen(archive, member, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(zip_fread(file, bytes.data(), bytes.size()), static_cast<zip_int64_t>(bytes.size()));
    zip_fclose(file);
    change(bytes);
    // The archive reads this buffer only when zip_close writes the package, so it is freed after
    // that call and not sooner.
    auto* kept = new AnsiString(bytes);
    zip_source_t* source = zip_source_buffer(archive, kept->data(), kept->size(), 0);
    ASSERT_GE(zip_file_add(archive, member, source, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(archive), 0);
    delete kept;
}

// An element of a workbook or document part with more attributes than an element may carry is refused,
// naming why, before the parser meets it: in the parts read whole and in those read as a stream.
TEST_F(OfficeFilesTest, AnElementWithTooManyAttributesRefusesThePart)
{
    // The loop includes MaxXmlAttributes itself, so it makes one attribute more than is allowed,
    // each with a different name because repeated names would be an error of their own.
    AnsiString over;
    for (int k = 0; k <= MaxXmlAttributes; ++k)
        over += " a" + std::to_string(k) + "=\"1\"";
    const AnsiString cell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    struct Case {
        const char* what;
        TMembers members;
    } cases[] = {
        {"workbook", Workbook(cell)},
        {"sheet cell", Workbook("<row r=\"1\"><c r=\"A1\"" + over + "><v>1</v></c></row>")},
        {"shared string", Workbook(cell, "<si" + over + "><t>x</t></si>")},
    };
    // One character before <sheets> is the > that closes the workbook tag, so the attributes land
    // inside that tag.
    cases[0].members[0].second.insert(cases[0].members[0].second.find("<sheets>") - 1, over);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AnsiString name = File("attributes.xlsx");
        WritePackage(name, c.members);
        try {
            ReadWorkbookSheet(name, "");
            // Records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const EOfficeFileError& e) {
            // Checks the reason too, since a refusal for some other fault in the part would prove
            // nothing about the limit.
            EXPECT_NE(e.Message().find("more than " + std::to_string(MaxXmlAttributes) + " attributes"), AnsiString::npos)
                << e.Message();
        }
    }
    // A document to append a table to, its body carrying them; the file stays as it was.
    TDocTable table;
    table.Rows = {{{"x", daLeft}}};
    const AnsiString document = File("attributes.docx");
    WriteDocumentTable(document, table);
    // "<w:body" is 7 characters long, so the attributes go straight after the element name.
    RewriteMember(document, "word/document.xml", [&](AnsiString& xml) { xml.insert(xml.find("<w:body") + 7, over); });
    // Taken after the rewrite above, so any later difference comes from the append that is
    // refused.
    const auto before = fs::last_write_time(document.c_str());
    const auto size = fs::file_size(document.c_str());
    try {
        AppendDocumentTable(document, "", table);
        ADD_FAILURE() << "appended";
    } catch (const EOfficeFileError& e) {
        EXPECT_NE(e.Message().find("attributes"), AnsiString::npos) << e.Message();
    }
    EXPECT_EQ(fs::last_write_time(document.c_str()), before);
    EXPECT_EQ(fs::file_size(document.c_str()), size);
}

// Cell formats that point nowhere, number formats by the hundred thousand and a format code of megabytes
// cost bounded time and memory, and the numbers they touch stay numbers.
TEST_F(OfficeFilesTest, DamagedCellFormatsLeaveTheirNumbersNumbers)
{
    // 4194304 zeros followed by the day letter d. Cell B1 uses this code and must stay a number.
    AnsiString numberFormats = "<numFmt numFmtId=\"164\" formatCode=\"" + AnsiString(4 << 20, '0') + "d\"/>";
    // These 199800 formats are all date codes, and cell format 2 points to one far down the list,
    // number 150000.
    for (int id = 200; id < 200000; ++id)
        numberFormats += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"dd/mm/yy\"/>";
    // Formats 0 .. 3: a date, the huge code, one defined past the number formats kept, and an id that does
    // not read; then cell formats past the ones kept, all dates.
    AnsiString cellFormats = "<xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"150000\"/><xf numFmtId=\"x14\"/>";
    // Fills the list up to index 69999, the format that E1 asks for.
    for (int i = 4; i < 70000; ++i)
        cellFormats += "<xf numFmtId=\"14\"/>";
    // Cell format 0 is a date, so a reference cut down to 0 would show. 4294967296 is 2^32 and
    // becomes 0 in 32 bits, yet G1 must stay a number. H1 uses format 0 too but is declared as
    // text.
    TMembers members = Workbook("<row r=\"1\"><c r=\"A1\" s=\"0\"><v>46369</v></c><c r=\"B1\" s=\"1\"><v>46369</v></c>"
                                "<c r=\"C1\" s=\"2\"><v>46369</v></c><c r=\"D1\" s=\"3\"><v>46369</v></c>"
                                "<c r=\"E1\" s=\"69999\"><v>46369</v></c><c r=\"F1\" s=\"-1\"><v>46369</v></c>"
                                "<c r=\"G1\" s=\"4294967296\"><v>46369</v></c><c r=\"H1\" s=\"0\" t=\"str\"><v>46369</v></c>"
                                "<c r=\"I1\" s=\"0\"><v>1e400</v></c><c r=\"J1\" s=\"0\"><v>nan</v></c></row>");
    // Replaces the relationships with a version that also points to the styles part, which
    // Workbook does not provide.
    members[1].second = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\""
                        " Target=\"worksheets/sheet1.xml\"/>"
                        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""
                        " Target=\"styles.xml\"/></Relationships>";
    members.push_back({"xl/styles.xml", AnsiString("<styleSheet xmlns=\"") + SheetNs + "\"><numFmts>" + numberFormats +
                                            "</numFmts><cellXfs>" + cellFormats + "</cellXfs></styleSheet>"});
    const AnsiString name = File("formats.xlsx");
    WritePackage(name, members);

    // Gives one letter for each cell in reading order: D for a date, N for a number and T for any
    // other kind.
    auto kinds = [&] {
        AnsiString text;
        for (const TSheetCell& cell : ReadWorkbookSheet(name, "").Cells)
            text += cell.Kind == TSheetValueKind::Date ? 'D' : cell.Kind == TSheetValueKind::Number ? 'N' : 'T';
        return text;
    };
    // The bounded run proves the cost but reports only equal or not. The same check is repeated in
    // this process so that a mismatch prints the letters.
    EXPECT_EQ(RunBounded([&] { return kinds() == "DNNNNNNTTN" ? 0 : 1; }, Budget, 60), 0);
    EXPECT_EQ(kinds(), "DNNNNNNTTN");
    const TSheetRange range = ReadWorkbookSheet(name, "");
    ASSERT_EQ(range.Cells.size(), 10u);
    // The serial number counts days from 1899-12-30: 46023 is the first of January 2026, and 346
    // days later is the 13th of December.
    EXPECT_EQ(range.Cells[0].Value, "2026-12-13 00:00:00.000");
    for (size_t i = 1; i < 9; ++i)
        EXPECT_EQ(range.Cells[i].Value, i < 8 ? "46369" : "1e400") << i;
}

// What save number n writes: rows of texts that tell the number, the last one ending it.
std::vector<std::vector<AnsiString>> Rows(int n)
{
    // The generator is seeded with n, so the same 40 rows of 6 texts can be rebuilt in any
    // process. WorkbookNumber depends on this to tell a whole file from a damaged or mixed one.
    std::vector<std::vector<AnsiString>> rows;
    std::mt19937 random(static_cast<unsigned>(n));
    for (int row = 0; row < 40; ++row) {
        rows.emplace_back();
        for (int col = 0; col < 6; ++col)
            rows.back().push_back("save " + std::to_string(n) + " " + std::to_string(random() % 100000));
    }
    // The last cell differs from the rest, so a document reader can tell that the content reaches
    // its end.
    rows.back().back() = "end " + std::to_string(n);
    return rows;
}

// The same texts as Rows in document form. The caption begins with the words that DocumentNumber
// searches for.
TDocTable Table(int n)
{
    TDocTable table;
    table.Caption = "save " + std::to_string(n);
    for (const auto& row : Rows(n)) {
        table.Rows.emplace_back();
        for (const AnsiString& text : row)
            table.Rows.back().push_back({text, daLeft});
    }
    return table;
}

// The save number a workbook holds whole, or -1.
int WorkbookNumber(const AnsiString& fileName, const AnsiString& sheet)
{
    try {
        const TSheetRange range = ReadWorkbookSheet(fileName, sheet);
        if (range.Cells.empty() || range.Cells[0].Kind == TSheetValueKind::Error)
            return -1;
        // The first text looks like "save 12 345": the number starts at index 5 and the next blank
        // is at 7, so two characters are taken and give 12.
        const int n = StrToIntDef(range.Cells[0].Value.substr(5, range.Cells[0].Value.find(' ', 5) - 5), -1);
        // Builds the content that this save number should have and compares every cell, so a
        // mixture of two saves is not accepted.
        const auto rows = Rows(n);
        std::vector<TSheetCell> expected;
        // Cells are numbered from 1, while the row and column indexes here start at 0. The order,
        // by row and then column, is the one the reader returns.
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                expected.push_back({static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]});
        if (range.Cells.size() != expected.size())
            return -1;
        for (size_t i = 0; i < expected.size(); ++i)
            if (range.Cells[i].Col != expected[i].Col || range.Cells[i].Row != expected[i].Row || range.Cells[i].Value != expected[i].Value)
                return -1;
        return n;
    } catch (const EOfficeFileError&) {
        return -1;
    }
}

AnsiString ReadText(const AnsiString& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The save number of a whole document (its caption and last cell both there, the package or RTF
// complete), or -1.
int DocumentNumber(const AnsiString& fileName)
{
    AnsiString text = ReadText(fileName);
    if (!IsRtfDocumentName(fileName)) {
        int error = 0;
        // Asks the zip library for stricter consistency checks on opening, so a package with a
        // damaged structure gives -1 here.
        zip_t* archive = zip_open(fileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!archive)
            return -1;
        text.clear();
        if (zip_file_t* member = zip_fopen(archive, "word/document.xml", 0)) {
            char chunk[4096];
            zip_int64_t read = 0;
            while ((read = zip_fread(member, chunk, sizeof chunk)) > 0)
                text.append(chunk, static_cast<size_t>(read));
            // A failed read or close throws the partial text away, so the check on the ending
            // below rejects the file.
            if (zip_fclose(member) != 0 || read < 0)
                text.clear();
        }
        // Closes the archive without writing anything back, so looking at the file cannot change
        // it.
        zip_discard(archive);
        // The closing tag of the root element comes last, so a document that was cut short cannot
        // end with it.
        if (!text.ends_with("</w:document>"))
            return -1;
    } else if (!text.starts_with("{\\rtf1") || !text.ends_with("}\n")) {
        return -1;
    }
    // Searches from the end, so the number comes from the last table rows and not from the
    // caption.
    const size_t at = text.rfind("save ");
    if (at == AnsiString::npos)
        return -1;
    // Takes the run of digits after "save ": for "save 1003 52" it stops at the blank and gives
    // 1003.
    const int n = StrToIntDef(text.substr(at + 5, text.find_first_not_of("0123456789", at + 5) - at - 5), -1);
    return text.find("end " + std::to_string(n)) != AnsiString::npos ? n : -1;
}

TEST_F(OfficeFilesTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    // Pairs a way of saving with the function that tells which save a file holds. One loop can
    // then treat workbooks and documents alike.
    struct Writer {
        AnsiString file;
        std::function<void(const AnsiString&, int)> save;
        std::function<int(const AnsiString&)> number;
    } writers[] = {
        {"new.xlsx", [](const AnsiString& f, int n) { WriteWorkbook(f, "", 1, Rows(n)); },
         [](const AnsiString& f) { return WorkbookNumber(f, ""); }},
        {"into.xlsx", [](const AnsiString& f, int n) { WriteIntoWorkbook(f, "Kilns", 1, Rows(n)); },
         [](const AnsiString& f) { return WorkbookNumber(f, "Kilns"); }},
        {"table.docx", [](const AnsiString& f, int n) { WriteDocumentTable(f, Table(n)); }, DocumentNumber},
        {"table.rtf", [](const AnsiString& f, int n) { WriteDocumentTable(f, Table(n)); }, DocumentNumber},
    };
    // The fixed seed repeats the waits from run to run, though where the kill lands in a save
    // still depends on the machine.
    std::mt19937 random(20261213);
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.file);
        const AnsiString name = File(writer.file);
        // Saving into a workbook should also be tried on one that already holds another sheet, so
        // that file is made first.
        if (writer.file == "into.xlsx")
            WriteWorkbook(name, "Other", 1, {{"other sheet"}});
        // Save 0 is the old file that the first killed writer may leave in place.
        writer.save(name, 0);
        ASSERT_EQ(writer.number(name), 0);
        int previous = 0;
        for (int kill = 0; kill < 15; ++kill) {
            int pipeFds[2];
            ASSERT_EQ(::pipe(pipeFds), 0);
            // Each child gets a range of its own, 1000 onwards for the first and 15000 onwards for
            // the last, so the number found tells which writer made the file.
            const int first = (kill + 1) * 1000;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(pipeFds[0]);
                // The child saves without end and leaves only by the kill or by _exit(1) after a
                // failure, so it never returns into the test program.
                for (int n = first;; ++n) {
                    const char tick = 1;
                    // The tick goes out before the save, so the parent knows that a save is about
                    // to begin, not that one has finished.
                    if (::write(pipeFds[1], &tick, 1) != 1)
                        ::_exit(1);
                    try {
                        writer.save(name, n);
                    } catch (...) {
                        ::_exit(1);
                    }
                }
            }
            ::close(pipeFds[1]);
            // Waiting for one to three ticks means that the kill may fall in the first save or
            // after one or two complete ones.
            const int started = 1 + static_cast<int>(random() % 3);
            int seen = 0;
            char tick = 0;
            // The parent has closed its own writing end, so if the child dies early the read
            // returns 0 and the loop ends instead of hanging.
            while (seen < started && ::read(pipeFds[0], &tick, 1) == 1)
                ++seen;
            // Up to 19999 microseconds more, to spread the kills over the different stages of a
            // save.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 20000);
            // Spins on the clock because a sleep may last longer than asked and blur such short
            // waits.
            while (std::chrono::steady_clock::now() < until) {
            }
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ::close(pipeFds[0]);
            // A child that met an error exits with 1 and has not been killed, so a failing save
            // cannot pass for an interrupted one.
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed";
            const int found = writer.number(name);
            // A damaged file gives -1, which matches neither the previous number nor the child's
            // range.
            ASSERT_TRUE(found == previous || (found >= first && found < first + 1000))
                << "kill " << kill << ": neither the old nor a new file (" << found << ")";
            // Whatever was found becomes the old file for the next round, whether or not this
            // writer completed a save.
            previous = found;
        }
        // The next save clears what the killed ones left.
        writer.save(name, 1);
        EXPECT_EQ(writer.number(name), 1);
        EXPECT_EQ(Names().count(writer.file), 1u);
        // An entry named with a dot and then the file name counts as a leftover of an interrupted
        // save, and none may remain after a complete one.
        for (const AnsiString& left : Names())
            EXPECT_FALSE(left.starts_with("." + writer.file)) << left;
    }
}

}  // namespace
