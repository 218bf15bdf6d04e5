// demo-db and empty-db on a PostgreSQL server: --db postgresql://user@host:port/dbname names an
// existing database (created by its administrator, with the extension orafce); the password
// comes from the credentials store. The plant's schemas are created in it, replacing an
// existing plant only with --force. Everything happens in transactions: a failed load leaves
// no half-filled plant behind.

#include "Command.h"
#include "DemoDataGenerator.h"
#include "PlantDatabasePostgres.h"
#include "PostgresRowSink.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <stdexcept>

namespace norva::tools {

namespace {

namespace pg = norva::plantdb::pg;

const char *const kSchemas = "norva, norva_fis, norva_pcp, norva_ven, norva_mat, norva_pec, pkg_norva, pkg_erro, "
                             "pkg_parametros, pkg_container, pkg_inconsistencia_contabil";

// A named connection removed on every way out.
class Connection
{
public:
    explicit Connection(const pg::ServerUrl &url)
        : m_name(QStringLiteral("norva-report-pg-%1").arg(QCoreApplication::applicationPid()))
    {
        m_db = pg::openServer(url, m_name);
    }
    ~Connection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Refuses to replace a plant unless forced; with force, drops it.
void clearPlant(QSqlDatabase &db, const pg::ServerUrl &url, bool force)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'norva'")))
        throw std::runtime_error(q.lastError().text().toStdString());
    if (!q.next())
        return;
    if (!force)
        throw std::runtime_error(QStringLiteral("%1 already holds a plant database; not replaced (use --force to "
                                                "replace it)")
                                     .arg(url.url)
                                     .toStdString());
    pg::exec(db, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(QLatin1String(kSchemas)));
}

} // namespace

int runDemoDbPostgres(const QString &target, const demodata::DemoOptions &options, bool force)
{
    const pg::ServerUrl url = pg::parseUrl(target);
    QElapsedTimer timer;
    timer.start();
    Connection c(url);
    QSqlDatabase &db = c.db();
    clearPlant(db, url, force);
    pg::createSchema(db, pg::SchemaPart::Tables);
    demodata::DemoStats stats;
    try {
        {
            demodata::PostgresRowSink sink(db, pg::plantTableNames());
            stats = demodata::generateDemoData(options, sink);
            sink.commit();
        }
        pg::createSchema(db, pg::SchemaPart::Indexes);
        for (const QString &table : pg::plantTableNames())
            pg::exec(db, QStringLiteral("ANALYZE ") + table);
    } catch (...) {
        // No half-filled plant stays behind.
        try {
            pg::exec(db, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(QLatin1String(kSchemas)));
        } catch (const std::exception &) {
        }
        throw;
    }
    QTextStream o(stdout);
    std::int64_t boxes = 0;
    if (const auto it = stats.rowsPerTable.find("LOTE_ENTRADA"); it != stats.rowsPerTable.end())
        boxes = it->second;
    o << "Demo plant database written to " << url.url << '\n'
      << "  " << stats.days << " days of production, seed " << options.seed << ", scale " << options.scale << '\n'
      << "  " << boxes << " boxes, " << stats.totalRows() << " rows in " << stats.rowsPerTable.size()
      << " tables, " << timer.elapsed() / 1000.0 << " s\n";
    return ExitOk;
}

int runEmptyDbPostgres(const QString &target, bool force)
{
    const pg::ServerUrl url = pg::parseUrl(target);
    Connection c(url);
    clearPlant(c.db(), url, force);
    pg::createSchema(c.db(), pg::SchemaPart::All);
    QTextStream(stdout) << "Empty plant database written to " << url.url << '\n';
    return ExitOk;
}

} // namespace norva::tools
