// The movement query on SQLite over the plant-year demo (scale 12), for its last month and for
// the whole year, beside one plain pass over the same period's boxes
// (SELECT SUM(PESO) ... WHERE DATA_PRODUCAO BETWEEN ...). Targets: the month within 3x its
// plain pass, the year within 5x.
//
// The plant is generated once with norva-report demo-db into $NORVA_BENCH_DIR (default /tmp)
// and reused. NORVA_BENCH_SCALE changes the scale (default 12).

#include "PlantDatabaseSqlite.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "report/MovimentacaoRun.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <memory>

namespace {

using norva::db::Database;
using norva::db::Query;

// The end of every measured period: the generated plant is built up to this day (passed as --end),
// and both query ranges count back from it.
const QDate kLastDay(2024, 12, 31);

QString plantFile()
{
    // The scale is read again in ensurePlant with the same default. The file name and the
    // generated data agree only while both reads match.
    const QString scale = qEnvironmentVariable("NORVA_BENCH_SCALE", QStringLiteral("12"));
    return qEnvironmentVariable("NORVA_BENCH_DIR", QStringLiteral("/tmp"))
           + QStringLiteral("/norva-bench-s%1.db").arg(scale);
}

void ensurePlant()
{
    const QString file = plantFile();
    // An existing file is reused as it is, whatever --end or scale it was built with. Deleting it
    // makes the next run generate it again.
    if (QFile::exists(file))
        return;
    std::fprintf(stderr, "generating %s...\n", qPrintable(file));
    QProcess p;
    p.start(QStringLiteral(NORVA_REPORT_BIN),
            {QStringLiteral("demo-db"), QStringLiteral("--out"), file, QStringLiteral("--scale"),
             qEnvironmentVariable("NORVA_BENCH_SCALE", QStringLiteral("12")), QStringLiteral("--end"),
             kLastDay.toString(Qt::ISODate)});
    // Waits with no time limit. A nonzero exit only prints the tool's stderr, and setup goes on.
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
}

struct Plant
{
    Plant()
    {
        ensurePlant();
        // Opens the SQLite file under the connection name bench. adopt then attaches it to the
        // Data_Base name that each Query below opens.
        norva::plantdb::openPlantDatabase(plantFile(), QStringLiteral("bench"));
        db = std::make_unique<Database>();
        db->setDatabaseName(QStringLiteral("Data_Base"));
        db->adopt(QStringLiteral("bench"));
    }
    std::unique_ptr<Database> db;
};

Plant &plant()
{
    // Function-local static: the plant is built by the first benchmark that calls plant() and
    // shared by every later one.
    static Plant p;
    return p;
}

QDate firstDay(bool year)
{
    // Worked out from 2024-12-31. Year: minus one year is 2023-12-31, plus one day is 2024-01-01.
    // Month: minus one month is 2024-11-30, plus one day is 2024-12-01.
    return year ? kLastDay.addYears(-1).addDays(1) : kLastDay.addMonths(-1).addDays(1);
}

void movementQuery(benchmark::State &state)
{
    plant();
    // Arg 0 measures the last month and Arg 1 the whole year.
    const bool year = state.range(0) == 1;
    MovimentacaoParametros p;
    p.codigoEmpresa = 1;
    p.dataInicial = firstDay(year);
    p.dataFinal = kLastDay;
    p.dataBase = kLastDay;
    int rows = 0;
    for (auto _ : state) {
        Query q(QStringLiteral("Data_Base"));
        // Forward-only reading. The loop below fetches every row with next until eof, so the whole
        // result is read inside the timed iteration.
        q.setUnidirectional(true);
        MovimentacaoRun::execute(q, MovimentacaoRun::designText(), p);
        rows = 0;
        while (!q.eof()) {
            ++rows;
            q.next();
        }
    }
    // Rows of the last iteration. Each iteration runs the same query on the same data.
    state.counters["rows"] = rows;
    state.SetLabel(year ? "year" : "month");
}

void plainPass(benchmark::State &state)
{
    plant();
    const bool year = state.range(0) == 1;
    for (auto _ : state) {
        Query q(QStringLiteral("Data_Base"));
        q.setSqlText(QStringLiteral("SELECT SUM(PESO) FROM NORVA_PCP.LOTE_ENTRADA "
                                    "WHERE DATA_PRODUCAO BETWEEN :A AND :B"));
        q.paramByName(QStringLiteral("A")).setAsDateTime(firstDay(year).startOfDay());
        // The upper bound is 23:59:59 of the last day, so rows stamped later on that day still
        // fall inside BETWEEN.
        q.paramByName(QStringLiteral("B")).setAsDateTime(QDateTime(kLastDay, QTime(23, 59, 59)));
        q.open();
        benchmark::DoNotOptimize(q.field(0).asFloat());
    }
    state.SetLabel(year ? "year" : "month");
}

} // namespace

// Fixed iteration counts replace the library's own choice of how many times to run each case.
BENCHMARK(movementQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(plainPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
