// Matches per second of the grid's filter expressions over a column of 1,000,000 cells: names,
// numbers and dates as a column holds them, filtered the ways a user types a filter.
#include "grid/support/Gxutil.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The seed is fixed, so each run filters the same cells. Kinds rotate with i % 3: a million cells
// give 333,334 names, 333,333 numbers and 333,333 dates.
std::vector<AnsiString> MakeCells(int count)
{
    static const char* const Words[] = {"apple", "Banana", "cherry", "kiln", "Steam", "oak", "beech", "Spruce"};
    std::vector<AnsiString> cells;
    cells.reserve(static_cast<size_t>(count));
    unsigned seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Skips the lowest eight bits, which repeat with short periods in a generator of this
        // kind; r is 0 to 65535.
        const unsigned r = (seed >> 8) & 0xFFFF;
        switch (i % 3) {
        case 0:
            cells.push_back(AnsiString(Words[r % 8]) + " " + IntToStr(r % 1000));
            break;
        case 1:
            // The fraction is not padded: r = 5007 gives "7.7".
            cells.push_back(IntToStr(r % 5000) + "." + IntToStr(r % 100));
            break;
        default:
            // Days stop at 28, so every date exists in its month; r = 30 gives "3/7/2005".
            cells.push_back(IntToStr(1 + r % 28) + "/" + IntToStr(1 + r % 12) + "/" + IntToStr(2000 + r % 25));
        }
    }
    return cells;
}

}  // namespace

int main()
{
    TFormatSettings settings = DefaultFormatSettings();
    // Must agree with the day-first cells: read month first, 15/6/2012 would be no date.
    settings.ShortDateFormat = "d/M/yyyy";
    const std::vector<AnsiString> cells = MakeCells(1000000);
    struct Filter {
        const char* Expression;
        bool CaseSensitive;
    } filters[] = {
        {"a*", false},          {"*an*", true},       {">100&<2500", false},
        {">15/6/2012", false},  {"!*e*|k?ln*", false}, {"\"oak 1*\"", false},
    };
    std::printf("%-22s %-6s %12s %14s\n", "expression", "case", "hits", "matches/s");
    for (const Filter& filter : filters) {
        const auto start = std::chrono::steady_clock::now();
        long hits = 0;
        // Printing the hits keeps the calls from being optimised away.
        for (const AnsiString& cell : cells)
            hits += MatchStrEx(filter.Expression, cell, filter.CaseSensitive, settings) ? 1 : 0;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-22s %-6s %12ld %14.0f\n", filter.Expression, filter.CaseSensitive ? "exact" : "any",
                    hits, static_cast<double>(cells.size()) / seconds);
    }
    return 0;
}
