// Reads the grid's settings from large INI files and prints the seconds: the print settings from a 20 MB
// file whose section "Print" comes last, and the column widths and order read and the widths written
// back in a 1.2 MB file of 100,000 sections. Each figure is taken right after the file was written (the
// reader cannot yet trust the file's times and reads it again for every key) and once the file has
// settled (one read serves every key). Prints figures; asserts nothing. Needs a display or
// QT_QPA_PLATFORM=offscreen. The files go to the folder given as the first argument, or the system's
// temporary folder, and are removed at the end.
#include "framework/controls/Forms.h"
#include "framework/core/FileState.h"
#include "framework/core/IniFiles.h"
#include "grid/core/Rudiviz.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void WaitUntilSettled(const AnsiString& fileName)
{
    TFileState state;
    while (GetFileState(fileName, state) && !state.Settled())
        Sleep(100);
}

AnsiString BigIni(std::size_t bytes, int keysPerSection)
{
    AnsiString text;
    text.reserve(bytes + 4096);
    for (int section = 0; text.size() < bytes; ++section) {
        text += "[Kiln " + IntToStr(section) + "]\r\n";
        for (int key = 0; key < keysPerSection; ++key)
            text += "Value" + IntToStr(key) + "=" + IntToStr(section * 31 + key) + "\r\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    Application->Initialize();
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetColCount(5);

    // Print settings at the end of 20 MB.
    const AnsiString print = (folder / "vd-settings-bench-print.ini").string();
    const AnsiString small = (folder / "vd-settings-bench-small.ini").string();
    grid->SavePrintSettings(small, "Print");
    AnsiString section;
    ReadFileBytes(small, section);
    WriteFileAtomically(print, BigIni(20u << 20, 8) + section);
    Clock::time_point start = Clock::now();
    grid->LoadPrintSettings(print, "Print");
    const double printFresh = Seconds(start);
    WaitUntilSettled(print);
    start = Clock::now();
    grid->LoadPrintSettings(print, "Print");
    const double printSettled = Seconds(start);
    std::printf("LoadPrintSettings, 20 MB INI, section last:  %7.3f s just written, %7.3f s settled\n", printFresh,
                printSettled);

    // Column widths and order among 100,000 sections (about 1.2 MB).
    const AnsiString columns = (folder / "vd-settings-bench-columns.ini").string();
    AnsiString text;
    for (int n = 0; n < 100000; ++n)
        text += "[G" + IntToStr(n) + "]\r\nCol0=" + IntToStr(40 + n % 50) + "\r\n";
    text += "[Grid]\r\nCol0=70\r\nCol1=71\r\nCol2=72\r\nCol3=73\r\nCol4=74\r\nPos0=0\r\nPos1=1\r\nPos2=2\r\nPos3=3\r\nPos4=4\r\n";
    grid->GetColumnSize()->Location = clIniFile;
    grid->GetColumnSize()->Key = columns;
    grid->GetColumnSize()->Section = "Grid";
    double columnFigures[2] = {0, 0};
    for (double& figure : columnFigures) {
        WriteFileAtomically(columns, text);
        if (&figure == &columnFigures[1])
            WaitUntilSettled(columns);
        start = Clock::now();
        grid->LoadColSizes();
        grid->LoadColPositions();
        grid->SaveColSizes();
        figure = Seconds(start);
    }
    std::printf("LoadColSizes + LoadColPositions + SaveColSizes, %.1f MB INI of 100,000 sections: %7.3f s just "
                "written, %7.3f s settled\n",
                text.size() / 1048576.0, columnFigures[0], columnFigures[1]);
    for (const AnsiString& name : {print, small, columns})
        std::filesystem::remove(name.c_str());
    return 0;
}
