// The movement query on PostgreSQL over the plant-year demo (scale 12, ending 2024-12-31),
// for one month and for the whole year, beside one plain pass over the same period's boxes
// (SELECT SUM(PESO) ... WHERE DATA_PRODUCAO BETWEEN ...). Targets: the month within 3x its
// plain pass, the year within 5x.
//
// Needs the cluster of scripts/pg-cluster.sh (NORVA_PG_URL, NORVA_PG_ADMIN_URL,
// NORVA_CREDENTIALS). The plant is loaded once into the database norva_bench_s<scale> and
// kept for later runs of the same cluster. NORVA_BENCH_SCALE changes the scale (default 12).
//
// First figures (2 shared cores, load average near 10): month 6.95 s against a plain pass of
// 12.5 ms, year 97 s; the targets are not met on PostgreSQL yet (see the plan of the
// branches over all boxes).

#include "DemoDataGenerator.h"
#include "PlantDatabasePostgres.h"
#include "PostgresRowSink.h"
#include "platform/db/CredentialStore.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "report/MovimentacaoRun.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

namespace pg = norva::plantdb::pg;
using norva::db::Database;
using norva::db::Query;

QString benchDatabase()
{
    return QStringLiteral("norva_bench_s%1").arg(qEnvironmentVariable("NORVA_BENCH_SCALE", QStringLiteral("12")));
}

// Creates and loads the bench plant unless a loaded one is there.
void ensurePlant()
{
    const pg::ServerUrl admin = pg::parseUrl(qEnvironmentVariable("NORVA_PG_ADMIN_URL"));
    const QString name = benchDatabase();
    bool exists = false;
    {
        QSqlDatabase db = pg::openServer(admin, "bench-admin", "postgres");
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name));
        exists = q.next();
        if (!exists)
            pg::exec(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                             .arg(name, qEnvironmentVariable("NORVA_PG_TEMPLATE", QStringLiteral("norva_empty"))));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-admin");
    {
        QSqlDatabase db = pg::openServer(admin, "bench-load", name);
        QSqlQuery q(db);
        const bool loaded = q.exec("SELECT COUNT(*) FROM norva_pcp.lote_entrada") && q.next() && q.value(0).toLongLong() > 0;
        q.finish();
        if (!loaded) {
            std::fprintf(stderr, "loading the demo plant into %s...\n", qPrintable(name));
            pg::configureDatabase(db);
            norva::demodata::DemoOptions options;
            options.scale = qEnvironmentVariable("NORVA_BENCH_SCALE", QStringLiteral("12")).toDouble();
            options.lastDay = norva::demodata::daysFromCivil(2024, 12, 31);
            for (const QString &t : pg::plantTableNames())
                pg::exec(db, QStringLiteral("TRUNCATE %1 CASCADE").arg(t));
            {
                norva::demodata::PostgresRowSink sink(db, pg::plantTableNames());
                norva::demodata::generateDemoData(options, sink);
                sink.commit();
            }
            for (const QString &t : pg::plantTableNames())
                pg::exec(db, QStringLiteral("ANALYZE ") + t);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-load");
}

// The module's own connection as the login user, with the role and the session set-up.
std::unique_ptr<Database> moduleConnection()
{
    const pg::ServerUrl app = pg::parseUrl(qEnvironmentVariable("NORVA_PG_URL"));
    QUrl url(app.url);
    url.setPath("/" + benchDatabase());
    auto db = std::make_unique<Database>();
    db->setDatabaseName("Data_Base");
    db->setParams({"SERVER NAME=" + url.toString(), "USER NAME=" + app.user,
                   "PASSWORD=" + norva::db::CredentialStore().read(pg::passwordKey(app)).value_or(QString())});
    db->setAfterConnect([](Database &sender) {
        Query q("Data_Base");
        q.setSqlText(sender.dialect().setRoleStatement("NORVA_USER", QString()));
        q.execSql();
        q.setSqlText("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
        q.execSql();
    });
    db->open();
    return db;
}

MovimentacaoParametros period(bool year)
{
    MovimentacaoParametros p;
    p.codigoEmpresa = 0;
    p.dataInicial = year ? QDate(2024, 1, 1) : QDate(2024, 12, 1);
    p.dataFinal = QDate(2024, 12, 31);
    p.dataBase = QDate(2024, 12, 31);
    return p;
}

void movementQuery(benchmark::State &state)
{
    const auto db = moduleConnection();
    const MovimentacaoParametros p = period(state.range(0) != 0);
    const QString text = MovimentacaoRun::designText();
    int rows = 0;
    for (auto _ : state) {
        Query q("Data_Base");
        MovimentacaoRun::execute(q, text, p);
        rows = q.recordCount();
    }
    state.counters["rows"] = rows;
}

void plainPass(benchmark::State &state)
{
    const auto db = moduleConnection();
    const MovimentacaoParametros p = period(state.range(0) != 0);
    for (auto _ : state) {
        Query q("Data_Base");
        q.setSqlText("SELECT SUM(PESO) FROM NORVA_PCP.LOTE_ENTRADA WHERE DATA_PRODUCAO BETWEEN TRUNC(:A) AND TRUNC(:B) + 1");
        q.paramByName("A").setAsDateTime(p.dataInicial.startOfDay());
        q.paramByName("B").setAsDateTime(p.dataFinal.startOfDay());
        q.open();
        benchmark::DoNotOptimize(q.field(0).asFloat());
    }
}

BENCHMARK(movementQuery)->ArgName("year")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plainPass)->ArgName("year")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("NORVA_PG_URL") || qEnvironmentVariableIsEmpty("NORVA_PG_ADMIN_URL")) {
        std::fprintf(stderr, "bench_movement_pg: start a cluster first: eval \"$(scripts/pg-cluster.sh start DIR)\"\n");
        return 2;
    }
    try {
        ensurePlant();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_movement_pg: %s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
