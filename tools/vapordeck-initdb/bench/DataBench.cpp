// Benchmarks of the database path: measurements stored per second through the InsertMeasurment
// procedure (each one its own durable transaction), and the time to read one charge's measurements
// in a period out of a table of 1,000,000 rows.

#include "framework/core/SysUtils.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

const TDateTime Start = EncodeDate(2026, 1, 1);
constexpr int Charges = 1000;
constexpr int MeasurementsPerCharge = 1000;  // 1,000,000 rows in all
// TDateTime counts days, so this is 70 seconds as a fraction of a day. The 1000 steps of one
// charge span 70,000 seconds, a little over 19 hours.
constexpr double MeasurementStep = 70.0 / SecsPerDay;

// Owns a temporary folder with a newly created database and an open connection to it; the
// destructor removes both. Queries and procedures borrow the raw connection pointer, so they must
// not be used after this object is gone.
class TBenchDatabase {
public:
    TBenchDatabase()
    {
        // The object's address keeps the folders of two live instances in one process apart. An
        // address can recur in a later run, so leftovers are deleted before the folder is created.
        FFolder = std::filesystem::temp_directory_path() /
                  ("vd-data-bench-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(FFolder);
        std::filesystem::create_directories(FFolder);
        RegisterVapordeckProcedures();
        CreateVapordeckDatabase(VapordeckDatabasePath(FFolder.string()));
        Connection = std::make_unique<TADOConnection>(nullptr);
        Connection->SetConnectionString(VapordeckConnectionString(FFolder.string()));
        Connection->Open();
    }
    ~TBenchDatabase()
    {
        // The connection goes first, because members are otherwise destroyed only after this body,
        // when the files would already have been deleted under it. The error_code overload reports
        // a failed removal without throwing out of the destructor.
        Connection.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

    std::unique_ptr<TADOConnection> Connection;

private:
    std::filesystem::path FFolder;
};

// Every call builds its own database before the timed loop, so rows from an earlier call do not
// affect the result. Looking up and setting the parameters is part of the measured time.
void BM_InsertMeasurmentProcedure(benchmark::State& state)
{
    TBenchDatabase database;
    TADOStoredProc procedure(nullptr);
    procedure.SetConnection(database.Connection.get());
    procedure.SetProcedureName("InsertMeasurment");
    procedure.SetPrepared(true);
    int i = 0;
    for (auto _ : state) {
        procedure.GetParameters()->ParamByName("charge_id")->SetValue(1);
        procedure.GetParameters()->ParamByName("measured_value")->SetValue(20.0f + static_cast<float>(i % 50));
        procedure.GetParameters()->ParamByName("set_point")->SetValue(70.0f);
        procedure.GetParameters()->ParamByName("wood_temperature")->SetValue(15.5f);
        procedure.ExecProc();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
// Waiting for the disk uses little CPU time, so the rate is based on wall-clock time.
BENCHMARK(BM_InsertMeasurmentProcedure)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One database of 1,000,000 measurements, filled once for all read benchmarks.
TBenchDatabase* MillionRowDatabase()
{
    // Filled on the first call and kept until the program exits, when its destructor deletes the
    // folder.
    static std::unique_ptr<TBenchDatabase> database;
    if (!database) {
        database = std::make_unique<TBenchDatabase>();
        TParameters values;
        values.CreateParameter("charge", ftInteger, pdInput, 0, TDbValue());
        values.CreateParameter("time", ftDateTime, pdInput, 0, TDbValue());
        values.CreateParameter("value", ftFloat, pdInput, 0, TDbValue());
        // One transaction spans all the inserts, so the fill does not pay for a commit per row.
        database->Connection->BeginTrans();
        // Charges interleaved in time, as several chambers record at once.
        for (int m = 0; m < MeasurementsPerCharge; ++m) {
            for (int c = 1; c <= Charges; ++c) {
                values.ParamByName("charge")->SetValue(c);
                values.ParamByName("time")->SetAsDateTime(Start + m * MeasurementStep + c / MSecsPerDay);
                values.ParamByName("value")->SetValue(20.0 + m % 60);
                database->Connection->Execute("INSERT INTO MeasurmentTable (ChargeID, Time, Ta, Ts, Td) VALUES "
                                              "(:charge, :time, :value, :value, :value)",
                                              values);
            }
        }
        database->Connection->CommitTrans();
    }
    return database.get();
}

template <int RowsInPeriod>
void BM_ReadChargePeriodOutOfAMillionRows(benchmark::State& state)
{
    TBenchDatabase* database = MillionRowDatabase();
    constexpr int rowsInPeriod = RowsInPeriod;
    TADOQuery query(nullptr);
    query.SetConnection(database->Connection.get());
    query.GetSQL()->Add("SELECT * FROM MeasurmentTable WHERE ( ChargeID = :charge_id )  AND ( Time >= :STime )");
    query.GetSQL()->Add("AND ( Time <= :ETime ) ORDER BY Time");
    int charge = 1;
    for (auto _ : state) {
        query.GetParameters()->ParamByName("charge_id")->SetAsInteger(charge);
        query.GetParameters()->ParamByName("STime")->SetAsDateTime(Start + 100 * MeasurementStep);
        // Ending half a step early keeps the next row out: for 100 rows the period runs from step
        // 100 to 199.5 and takes in steps 100 to 199. With 900 rows it ends at 999.5, just past
        // the last stored step, 999, so a larger count would fail the check below.
        query.GetParameters()->ParamByName("ETime")->SetAsDateTime(Start +
                                                                   (100 + rowsInPeriod - 0.5) * MeasurementStep);
        query.SetPrepared(true);
        query.Open();
        double sum = 0;
        for (; !query.Eof(); query.Next())
            sum += query.FieldByName("Ta")->GetAsFloat();
        // Makes the sum count as used, so the compiler cannot drop the work that produces it.
        benchmark::DoNotOptimize(sum);
        if (query.RecordCount() != rowsInPeriod)
            state.SkipWithError("unexpected row count");
        query.Close();
        // Cycles through charges 1 to 1000: 999 gives 1000, and 1000 wraps to 1. Successive
        // iterations therefore read different rows.
        charge = charge % Charges + 1;
    }
    state.SetItemsProcessed(state.iterations() * rowsInPeriod);
}
BENCHMARK_TEMPLATE(BM_ReadChargePeriodOutOfAMillionRows, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadChargePeriodOutOfAMillionRows, 900)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
