// Rows per second of the demo plant generator: into SQLite as norva-report writes it, and
// into a sink that keeps nothing (the generator alone).

#include "DemoDataGenerator.h"
#include "PlantDatabaseSqlite.h"
#include "SqliteRowSink.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>

namespace {

using namespace norva::demodata;

// A sink that discards every row, so only the generator's own cost is measured. DoNotOptimize
// keeps the values from being optimised away.
class NullSink : public RowSink
{
public:
    void row(const TableLayout &, std::span<const Value> values) override
    {
        benchmark::DoNotOptimize(values.data());
    }
};

DemoOptions optionsFor(const benchmark::State &state)
{
    DemoOptions options;
    options.seed = 1;
    // The benchmark argument is the scale (Arg 1 and Arg 12). The fixed seed makes every iteration
    // generate the same rows.
    options.scale = static_cast<double>(state.range(0));
    return options;
}

void report(benchmark::State &state, std::int64_t rows, std::int64_t boxes)
{
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["boxes"] = static_cast<double>(boxes);
    // kIsRate divides the counter by the elapsed time. Rows per run times iterations therefore
    // gives rows per second over the whole benchmark.
    state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
}

// The whole demo-db path: tables, rows in one transaction, indexes built afterwards.
void BM_DemoDataIntoSqliteFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("bench.db")).toStdString();
    DemoStats stats;
    for (auto _ : state) {
        // Deleting the old file, opening it and creating the tables are kept out of the timing.
        state.PauseTiming();
        std::remove(path.c_str());
        sqlite3 *db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // Journal and synchronous writes are off and the lock is exclusive. The file is deleted at
        // the start of the next iteration, so nothing depends on it surviving a crash.
        sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -131072;"
                         "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        norva::plantdb::createSchema(db, norva::plantdb::SchemaPart::Tables);
        state.ResumeTiming();
        {
            SqliteRowSink sink(db);
            stats = generateDemoData(optionsFor(state), sink);
            // The sink's scope closes after commit, so the indexes are built only on filled
            // tables.
            sink.commit();
        }
        norva::plantdb::createSchema(db, norva::plantdb::SchemaPart::Indexes);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    // The LOTE_ENTRADA row count is reported as boxes.
    report(state, stats.totalRows(), stats.rowsPerTable["LOTE_ENTRADA"]);
}
BENCHMARK(BM_DemoDataIntoSqliteFile)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoDataGeneratorOnly(benchmark::State &state)
{
    DemoStats stats;
    for (auto _ : state) {
        NullSink sink;
        stats = generateDemoData(optionsFor(state), sink);
    }
    report(state, stats.totalRows(), stats.rowsPerTable["LOTE_ENTRADA"]);
}
BENCHMARK(BM_DemoDataGeneratorOnly)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
