// The journal of what the database owes: one header line with the format's version, one line a run,
// each followed by its measurements' lines, and a closing line (a file cut short is not taken).
//
//   VAPORDECK-OWED 1
//   run <kiln id> <channel> <charge id> <start seen at> <end seen at> <may be open 0|1>
//   m <measured at> <air> <set point> <wood>
//   end
//
// Moments are the days since 30.12.1899 in local time, numbers in their shortest exact form, so what
// is read back is what was written to the last bit.

#include "app/ChargeJournal.h"

#include "framework/core/FileState.h"
#include "framework/core/SysUtils.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Turns owed runs into lines of text and back, and keeps the journal file in step with the runs
// held in memory. Open loads the file and decides whether it may be written; until it has run,
// Save writes nothing. Save formats the whole map and compares it with the text last known to be
// in the file, so an unchanged state costs no write. Format and Parse mirror each other: a field
// added to one must be added to the other, with a new version in the header.
constexpr std::string_view Header = "VAPORDECK-OWED 1";
// Kept apart from the full header so that a journal of another version is reported as such, and
// not as a foreign file.
constexpr std::string_view HeaderWord = "VAPORDECK-OWED";
constexpr std::string_view Closing = "end";

template <typename T>
void Put(std::string& text, T value)
{
    // The shortest form of a double takes at most 24 characters, so the buffer holds any id,
    // reading or moment and the result's error need not be looked at.
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

template <typename T>
bool Take(std::string_view word, T& value)
{
    if (word.empty())
        return false;
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must fill the whole word: "12x" stops early and is refused, as is a value too
    // large for the type.
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// Two spaces in a row give an empty word, which Take refuses. Even an empty line gives one word,
// so words[0] exists for any line. The views point into the parsed text and must not outlive it.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    for (;;) {
        const size_t space = line.find(' ', start);
        words.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos)
            return words;
        start = space + 1;
    }
}

// A moment of the journal: none (0) or a day of the calendar's range.
bool TakeMoment(std::string_view word, TDateTime& value)
{
    // from_chars also reads "nan" and "inf", which are no moments.
    return Take(word, value) && std::isfinite(value) && value >= 0 && value < 2958466;
}

bool IsKilnEmpty(const TOwedKiln& kiln)
{
    for (const TOwedChamber& chamber : kiln)
        if (!chamber.empty())
            return false;
    return true;
}

} // namespace

AnsiString TChargeJournal::FileNameIn(const AnsiString& databaseFolder)
{
    return IncludeTrailingPathDelimiter(databaseFolder) + "Baza.owed";
}

bool TChargeJournal::Owes(int kilnId) const
{
    // Looked up with find, since operator[], as Of uses it, would add an empty kiln just for being
    // asked.
    const auto found = FKilns.find(kilnId);
    return found != FKilns.end() && !IsKilnEmpty(found->second);
}

std::string TChargeJournal::Format(const std::map<int, TOwedKiln>& kilns)
{
    std::string text;
    // The map's order by kiln id makes equal contents give equal text, which Save's comparison
    // relies on.
    for (const auto& [kilnId, kiln] : kilns)
        for (size_t index = 0; index < kiln.size(); ++index)
            for (const TOwedRun& run : kiln[index]) {
                // A run of kiln 3, channel 2, with no charge yet, seen to start at noon of day
                // 45000 and still going, reads "run 3 2 0 45000.5 0 0".
                text += "run ";
                Put(text, kilnId);
                text += ' ';
                Put(text, static_cast<int>(index + 1));
                text += ' ';
                Put(text, run.ChargeID);
                text += ' ';
                Put(text, run.StartSeenAt);
                text += ' ';
                Put(text, run.EndSeenAt);
                text += run.MayBeOpen ? " 1\n" : " 0\n";
                for (const TPendingMeasurement& measurement : run.Pending) {
                    text += "m ";
                    Put(text, measurement.MeasuredAt);
                    text += ' ';
                    Put(text, measurement.Reading.AirTemperature);
                    text += ' ';
                    Put(text, measurement.Reading.SetPoint);
                    text += ' ';
                    Put(text, measurement.Reading.WoodTemperature);
                    text += '\n';
                }
            }
    // Nothing owed gives no header either; Save takes the empty text as the order to remove the
    // file.
    if (text.empty())
        return text;
    return std::string(Header) + "\n" + text + std::string(Closing) + "\n";
}

bool TChargeJournal::Parse(const std::string& text, std::map<int, TOwedKiln>& kilns, std::string& why)
{
    // Filled apart from the caller's map and moved there after the closing line is found, so a
    // failure halfway hands over nothing.
    std::map<int, TOwedKiln> read;
    size_t runs = 0;
    // Points at the run the next "m" lines belong to. Adding to the end of a deque or to a map
    // leaves existing elements where they are, so the pointer stays valid.
    TOwedRun* run = nullptr;
    size_t* chamberMeasurements = nullptr;
    std::map<std::pair<int, int>, size_t> counts;
    bool closed = false;
    size_t lineNumber = 0;
    size_t start = 0;
    // The line number is captured by reference, so each reason names the line being read at that
    // moment.
    auto fail = [&why, &lineNumber](const std::string& reason) {
        why = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Every line, the closing one too, ends with a line feed, so a file cut within its last
        // line is noticed here.
        if (end == std::string::npos) {
            ++lineNumber;
            return fail("the last line has no line end (the file was cut short)");
        }
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        if (closed)
            return fail("text after the closing line");
        const std::vector<std::string_view> words = Words(line);
        if (lineNumber == 1) {
            int version = 0;
            if (words.size() != 2 || words[0] != HeaderWord || !Take(words[1], version))
                return fail("not a journal of owed records");
            if (line != Header)
                return fail("version " + std::to_string(version) + " is not one this program reads");
            continue;
        }
        if (line == Closing) {
            closed = true;
            continue;
        }
        if (words[0] == "run") {
            int kilnId = 0, channel = 0, chargeId = 0, mayBeOpen = 0;
            TOwedRun next;
            // The word count is tested first, so the indexes after it exist. A charge id of 0
            // together with a start of 0 is accepted: Observe makes such a run when it sees a
            // stopped chamber while the database cannot be asked.
            if (words.size() != 7 || !Take(words[1], kilnId) || kilnId <= 0 || !Take(words[2], channel) ||
                channel < 1 || channel > 4 || !Take(words[3], chargeId) || chargeId < 0 ||
                !TakeMoment(words[4], next.StartSeenAt) || !TakeMoment(words[5], next.EndSeenAt) ||
                !Take(words[6], mayBeOpen) || (mayBeOpen != 0 && mayBeOpen != 1))
                return fail("not a run");
            if (++runs > MaxRunsInFile)
                return fail("more than " + std::to_string(MaxRunsInFile) + " runs");
            next.ChargeID = chargeId;
            next.MayBeOpen = mayBeOpen != 0;
            TOwedChamber* chamber = &read[kilnId][static_cast<size_t>(channel - 1)];
            // Keeps the rule that only a chamber's last run may still be going. Runs of different
            // chambers may follow each other freely.
            if (!chamber->empty() && chamber->back().EndSeenAt == 0)
                return fail("a run follows one that has not ended");
            if (chamber->size() >= MaxOwedRuns)
                return fail("more than " + std::to_string(MaxOwedRuns) + " runs of a chamber");
            chamber->push_back(std::move(next));
            run = &chamber->back();
            // Counted over all runs of the chamber, as the limit is for the chamber and not for
            // one run.
            chamberMeasurements = &counts[{kilnId, channel}];
            continue;
        }
        if (words[0] == "m") {
            TPendingMeasurement measurement;
            if (!run)
                return fail("a measurement before any run");
            // A moment of 0 means none, which a measurement cannot have.
            if (words.size() != 5 || !TakeMoment(words[1], measurement.MeasuredAt) || measurement.MeasuredAt == 0 ||
                !Take(words[2], measurement.Reading.AirTemperature) || !Take(words[3], measurement.Reading.SetPoint) ||
                !Take(words[4], measurement.Reading.WoodTemperature))
                return fail("not a measurement");
            if (++*chamberMeasurements > MaxPendingMeasurements)
                return fail("more than " + std::to_string(MaxPendingMeasurements) + " measurements of a chamber");
            // The file does not hold this flag; Observe queues measurements of a running chamber
            // only, so it is true for each of them.
            measurement.Reading.Runs = true;
            run->Pending.push_back(measurement);
            continue;
        }
        return fail("a line of no known kind");
    }
    if (lineNumber == 0)
        return fail("empty");
    if (!closed)
        return fail("no closing line (the file was cut short)");
    kilns = std::move(read);
    return true;
}

void TChargeJournal::Open(const AnsiString& fileName)
{
    FFileName = fileName;
    FWritable = false;
    FKilns.clear();
    FWritten.clear();
    FProblem.clear();
    FSetAside.clear();
    AnsiString bytes;
    const int error = ReadFileBytes(fileName, bytes, MaxFileBytes);
    if (error == ENOENT) {
        // FWritten is empty here, which matches a missing file: Save creates it once something is
        // owed.
        FWritable = true;
        return;
    }
    std::string why;
    if (error == 0 && Parse(bytes, FKilns, why)) {
        // Makes StoreOwedRuns ask the database what it already holds of these runs before it
        // writes any of them.
        for (auto& [kilnId, kiln] : FKilns)
            for (TOwedChamber& chamber : kiln)
                for (TOwedRun& run : chamber)
                    run.Restored = true;
        FWritable = true;
        // The text as Format would write it, not the bytes read, so a number merely spelled
        // differently in the file causes no rewrite.
        FWritten = Format(FKilns);
        return;
    }
    // With no read error the reason is the one Parse gave.
    if (error != 0)
        why = error == EFBIG ? "longer than " + std::to_string(MaxFileBytes) + " bytes" : SysErrorMessage(error);
    FProblem = why;
    // Kept for whoever looks into it, under a name no later start reads.
    for (int attempt = 1; attempt <= 100 && FSetAside.empty(); ++attempt) {
        // The first name tried is "Baza.owed.damaged", the second "Baza.owed.damaged-2", for a
        // journal named by FileNameIn.
        const AnsiString aside = fileName + ".damaged" + (attempt == 1 ? AnsiString() : "-" + IntToStr(attempt));
        if (RenameFile(fileName, aside))
            FSetAside = aside;
    }
    // One that cannot be put aside is not overwritten either: nothing is written to it this run.
    FWritable = !FSetAside.empty();
}

void TChargeJournal::DropEmpty()
{
    // erase returns the element after the removed one, so the loop does not step on by itself. A
    // reference got from Of to a kiln dropped here is dead afterwards: ask Of again after each
    // Save.
    for (auto kiln = FKilns.begin(); kiln != FKilns.end();)
        kiln = IsKilnEmpty(kiln->second) ? FKilns.erase(kiln) : std::next(kiln);
}

int TChargeJournal::Save()
{
    DropEmpty();
    if (!FWritable)
        return 0;
    std::string text = Format(FKilns);
    if (text == FWritten)
        return 0;
    if (text.empty()) {
        // A file that is already gone counts as removed; only one still there is an error, and
        // FWritten then stays as it was.
        if (!DeleteFile(FFileName) && FileExists(FFileName))
            return EACCES;
    } else {
        // What is owed is the database's content, which only its owner may read.
        TFileReplacement replacement(FFileName, 0600);
        replacement.Write(text.data(), text.size());
        if (const int error = replacement.Commit(); error != 0)
            return error;
    }
    // Reached after a successful write or removal alone; the earlier returns leave the old text
    // here, so the next Save sees a difference and tries again.
    FWritten = std::move(text);
    return 0;
}
