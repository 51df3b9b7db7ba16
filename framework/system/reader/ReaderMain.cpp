// The reader program: the parsers of legacy Jet databases and legacy workbooks do not defend themselves
// against damaged files, so the framework runs them here, in a process of their own, and takes back only
// their answer (ReaderProtocol.h). The program needs nothing of the framework's libraries.
//   vapordeck-reader jet-open FILE            the file opens as a Jet database
//   vapordeck-reader jet-query FILE SQL       column names, then the rows (every value as text)
//   vapordeck-reader jet-columns FILE TABLE   the table's column names
//   vapordeck-reader xls-sheets FILE          the workbook's worksheet names (UTF-8)
//   vapordeck-reader xls-sheet FILE INDEX     the cells of that worksheet
#include "framework/system/reader/ReaderProtocol.h"
#include "framework/system/reader/ReaderTasks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    ReaderProtocol::TWriter out;
    const std::string verb = argc > 1 ? argv[1] : "";
    const std::string file = argc > 2 ? argv[2] : "";
    const std::string argument = argc > 3 ? argv[3] : "";
    bool known = true;
    if (verb == "jet-open" && argc == 3)
        JetOpen(file, out);
    else if (verb == "jet-query" && argc == 4)
        JetQuery(file, argument, out);
    else if (verb == "jet-columns" && argc == 4)
        JetColumns(file, argument, out);
    else if (verb == "xls-sheets" && argc == 3)
        XlsSheets(file, out);
    else if (verb == "xls-sheet" && argc == 4)
        XlsSheet(file, argument, out);
    else
        known = false;
    if (!known) {
        std::fprintf(stderr, "usage: %s jet-open|jet-query|jet-columns|xls-sheets|xls-sheet FILE [ARGUMENT]\n",
                     ReaderProtocol::ProgramName);
        return 2;
    }
    const std::string& bytes = out.Bytes();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
    // The program ends at once after its answer: what the parsers still hold (mdbtools does not free all
    // it takes from a damaged file) goes with the process, and no leak check may turn a refusal into a failure.
    std::_Exit(written ? 0 : 3);
}
