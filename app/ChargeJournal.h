// What the database still owes the plant's record (runs whose charge is not opened or finished yet,
// measurements not stored yet), for every kiln and chamber of the program, kept in a file beside the
// database. The file is written anew whenever what is owed changes and removed when nothing is, so
// what a database outage kept back survives the program's end, a killed program or a power cut, and
// is stored by the kiln's recorder of this run or of the next.
#pragma once

#include "framework/core/Types.h"

#include <array>
#include <deque>
#include <map>
#include <string>

// One chamber as the panel reports it.
struct TChamberReading {
    bool Runs = false;
    float AirTemperature = 0;
    float SetPoint = 0;
    float WoodTemperature = 0;
};

struct TPendingMeasurement {
    TChamberReading Reading;
    TDateTime MeasuredAt = 0;
};

// A run the database does not hold whole yet: its charge still to be opened, measurements still to
// be stored, or its end still to be written. Several can be owed at once: a run can end and the
// next begin while the database cannot be written.
struct TOwedRun {
    // 0 while its charge is not open yet.
    int ChargeID = 0;
    // When the step saw the run start; 0 when its charge was open before the step saw it.
    TDateTime StartSeenAt = 0;
    // When the step saw it stopped; 0 while it runs.
    TDateTime EndSeenAt = 0;
    // Seen while the database could not tell whether the chamber had an open charge: an open one
    // it holds then is this run's.
    bool MayBeOpen = false;
    // Read back from the file: the program may have ended after the database took part of it and
    // before the file said so, so what the database already holds is looked for before it is written.
    bool Restored = false;
    // Oldest first.
    std::deque<TPendingMeasurement> Pending;
};

// Oldest first; only the last one may still run.
using TOwedChamber = std::deque<TOwedRun>;
using TOwedKiln = std::array<TOwedChamber, 4>;

class TChargeJournal {
public:
    // A chamber keeps at most this many measurements and runs; beyond that the oldest go. A day-long
    // outage leaves some 1,200 measurements a chamber; a run lasts hours, so 64 runs are far beyond
    // any outage's.
    static constexpr size_t MaxPendingMeasurements = 2048;
    static constexpr size_t MaxOwedRuns = 64;
    // A file longer than this, or holding more runs in all, is not read: it is damaged or not ours.
    static constexpr size_t MaxFileBytes = 16u << 20;
    static constexpr size_t MaxRunsInFile = 1u << 16;

    // The file's name beside the database of the folder.
    static AnsiString FileNameIn(const AnsiString& databaseFolder);

    // Takes what the file holds as what is owed (replacing what is owed now) and writes to it from now
    // on. A missing file owes nothing. A file that cannot be read whole, or is not a journal of this
    // kind, is put aside as "<name>.damaged" (or "<name>.damaged-N" when that exists) and nothing is
    // taken from it; Problem() then says what and where. A file that can neither be read nor put aside
    // is left alone and not written to this run.
    void Open(const AnsiString& fileName);
    const AnsiString& FileName() const { return FFileName; }
    // Why the file was not taken; empty when the last Open found it sound (or missing).
    const AnsiString& Problem() const { return FProblem; }
    // The damaged file's new name, when Open put one aside.
    const AnsiString& SetAside() const { return FSetAside; }

    // What the kiln's chambers owe (index channel - 1); made empty when nothing is owed.
    TOwedKiln& Of(int kilnId) { return FKilns[kilnId]; }
    bool Owes(int kilnId) const;

    // Writes the file anew when what is owed differs from what it holds (removes it when nothing is
    // owed). Returns 0 or the error of the write; an unwritten change is tried again at the next save,
    // and the file keeps its previous content whole meanwhile.
    int Save();

    // The text of the file for what is owed ("" when nothing is), and what a text holds. Parse returns
    // false with the reason in why (and kilns untouched) when the text is not a sound journal.
    static std::string Format(const std::map<int, TOwedKiln>& kilns);
    static bool Parse(const std::string& text, std::map<int, TOwedKiln>& kilns, std::string& why);

private:
    void DropEmpty();

    AnsiString FFileName;
    // False when no file is open, or the one open must not be overwritten.
    bool FWritable = false;
    std::map<int, TOwedKiln> FKilns;
    // What the file holds now ("" when there is none).
    std::string FWritten;
    AnsiString FProblem;
    AnsiString FSetAside;
};
