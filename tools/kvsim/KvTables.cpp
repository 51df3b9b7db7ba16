// Parameter tables of the simulated controllers, built from the chamber and program blocks that
// repeat in them.

#include "tools/kvsim/KvTables.h"
#include "framework/core/SysUtils.h"

namespace {

// Decimals come before the limits here but after them in Rw, so take care when turning one call
// into the other. A numeric row given no limits keeps 0 and 0, which is not a range its value
// fits.
TKvRow Ro(const AnsiString& mnemonic, bool numeric, int decimals = 0, int min = 0, int max = 0)
{
    return TKvRow{mnemonic, false, numeric, min, max, decimals};
}

// Limits are counts of the last decimal: -99 to 99 with one decimal, as for OF, admits -9.9 to
// 9.9.
TKvRow Rw(const AnsiString& mnemonic, int min, int max, int decimals = 0)
{
    return TKvRow{mnemonic, true, true, min, max, decimals};
}

std::vector<TKvRow> BuildKv14()
{
    std::vector<TKvRow> rows = {
        Ro("II", false), Ro("SW", false), Ro("SY", false), Ro("V0", true),
        Ro("CN", true, 0, 1, 4), Rw("CO", -999, 9999), Rw("CM", -999, 9999), Ro("SN", true, 0, 0, 8),
        Ro("CJ", true, 0, 0, 4), Ro("SH", true, 0, 0, 3), Rw("FT", 0, 7), Rw("PP", 1, 9999),
    };
    // Adds one row per chamber, so "CS" gives 1CS to 4CS. The callback gets the finished mnemonic
    // and picks access and limits.
    auto perChamber = [&](const AnsiString& suffix, auto make) {
        for (int c = 1; c <= 4; ++c)
            rows.push_back(make(std::to_string(c) + suffix));
    };
    perChamber("CS", [](const AnsiString& m) { return Rw(m, 0, 1); });
    perChamber("PV", [](const AnsiString& m) { return Ro(m, true, 1); });
    perChamber("SP", [](const AnsiString& m) { return Ro(m, true, 1, -999, 9999); });
    // Read-only here, although a start command written to KS is acknowledged: Writable alone does
    // not decide every write.
    perChamber("KS", [](const AnsiString& m) { return Ro(m, false, 0, 0, 1); });
    perChamber("Ks", [](const AnsiString& m) { return Ro(m, true, 0, 0, 3); });
    perChamber("Kf", [](const AnsiString& m) { return Ro(m, true, 0, 0, 3); });
    perChamber("Kt", [](const AnsiString& m) { return Ro(m, true); });
    perChamber("KT", [](const AnsiString& m) { return Ro(m, true); });
    perChamber("SO", [](const AnsiString& m) { return Rw(m, 0, 99); });
    perChamber("HY", [](const AnsiString& m) { return Rw(m, 1, 99); });
    perChamber("OF", [](const AnsiString& m) { return Rw(m, -99, 99, 1); });
    perChamber("WE", [](const AnsiString& m) { return Rw(m, 0, 1); });
    perChamber("WI", [](const AnsiString& m) { return Rw(m, 0, 3); });
    auto perProgram = [&](const AnsiString& suffix, int min, int max, int decimals) {
        for (int p = 1; p <= 8; ++p)
            rows.push_back(Rw(std::to_string(p) + suffix, min, max, decimals));
    };
    perProgram("SL", 1, 99, 0);
    perProgram("RS", 0, 999, 1);
    perProgram("TP", 0, 9999, 0);
    perProgram("TC", 0, 9999, 0);
    perProgram("LH", 0, 99, 0);
    // 12 single rows, 13 chamber suffixes times 4 and 5 program suffixes times 8 make 104.
    return rows;
}

std::vector<TKvRow> BuildKv11()
{
    // KS and SP carry no chamber digit in this model, but the PV rows keep theirs.
    std::vector<TKvRow> rows = {
        Ro("II", false), Ro("SW", false), Ro("AL", false), Ro("SY", false),
        Ro("V0", true), Ro("CN", true, 0, 1, 4), Rw("CO", -999, 9999), Rw("CM", -999, 9999),
        Ro("SN", true, 0, 0, 8), Ro("CJ", true, 0, 0, 4), Ro("SH", true, 0, 0, 3), Rw("FT", 0, 7),
        Ro("1PV", true, 1), Ro("2PV", true, 1), Ro("3PV", true, 1), Ro("4PV", true, 1),
        Ro("SP", true, 1, -999, 9999), Ro("OL", true, 0, 0, 100), Ro("KS", false, 0, 0, 1),
        Ro("Ks", true, 0, 0, 3), Ro("Kf", true, 0, 0, 3), Ro("Kt", true), Ro("KT", true),
        Rw("DA", 1, 99), Rw("HA", -99, 199), Rw("LA", -99, 199), Rw("AT", 0, 1), Rw("WT", 0, 1),
        Rw("ST", 0, 1), Rw("ME", 0, 1), Rw("SO", 0, 99), Rw("CT", 0, 1), Rw("XP", 1, 99),
        Rw("IT", 0, 9999), Rw("DT", 0, 10), Rw("VT", 1, 360), Rw("VS", 1, 10), Rw("HY", 1, 99),
    };
    auto perProgram = [&](const AnsiString& suffix, int min, int max, int decimals) {
        for (int p = 1; p <= 8; ++p)
            rows.push_back(Rw(std::to_string(p) + suffix, min, max, decimals));
    };
    perProgram("SS", 1, 99, 0);
    perProgram("SL", 1, 99, 0);
    perProgram("RS", 0, 999, 1);
    perProgram("TP", 0, 9999, 0);
    perProgram("LH", 0, 99, 0);
    perProgram("WH", 0, 99, 0);
    return rows;
}

} // namespace

const std::vector<TKvRow>& KvRows(TKvModel model)
{
    // Both tables are built on the first call, whichever model is asked for, and stay unchanged,
    // so the row pointers KvFindRow hands out remain valid while the program runs.
    static const std::vector<TKvRow> kv14 = BuildKv14();
    static const std::vector<TKvRow> kv11 = BuildKv11();
    return model == TKvModel::KV11 ? kv11 : kv14;
}

const TKvRow* KvFindRow(TKvModel model, const AnsiString& mnemonic)
{
    // Case has to count: KS and Ks are different rows of one table.
    for (const TKvRow& row : KvRows(model))
        if (row.Mnemonic == mnemonic)
            return &row;
    return nullptr;
}

AnsiString KvIdentity(TKvModel model)
{
    // The KV12 answers like the KV14, so the identity cannot tell these two apart.
    return model == TKvModel::KV11 ? ">1143" : ">1084";
}

AnsiString KvModelName(TKvModel model)
{
    switch (model) {
    case TKvModel::KV14: return "KV14";
    case TKvModel::KV12: return "KV12";
    case TKvModel::KV11: return "KV11";
    }
    return "KV14";
}

bool KvParseModel(const AnsiString& name, TKvModel& model)
{
    // Going through KvModelName keeps the spellings in one place, but a new model must also be
    // added to this list. On failure the caller's model is left untouched.
    for (TKvModel m : {TKvModel::KV14, TKvModel::KV12, TKvModel::KV11}) {
        if (SameText(name, KvModelName(m))) {
            model = m;
            return true;
        }
    }
    return false;
}

int KvChamberCount(TKvModel model)
{
    // A KV12 shares the KV14 rows, 3PV and 4PV included, so finding a row does not prove that its
    // chamber exists.
    switch (model) {
    case TKvModel::KV14: return 4;
    case TKvModel::KV12: return 2;
    case TKvModel::KV11: return 1;
    }
    return 1;
}
