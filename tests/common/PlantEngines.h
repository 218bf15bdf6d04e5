#pragma once

// One test body, every engine: a suite adds the engines as global data rows and builds a
// fresh, empty plant database of the row's engine for each test.
//
//   void initTestCase_data() { PlantEngines::addRows(); }
//   void init() { m_fx = PlantEngines::create(); if (!m_fx) QSKIP(...); }   (see PLANT_ENGINE_INIT)
//
// SQLite: an in-memory database. PostgreSQL: a database of its own per test, copied from the
// empty template of the cluster that NORVA_PG_ADMIN_URL names (scripts/pg-cluster.sh), dropped
// again afterwards. Outside CI a missing server skips the PostgreSQL rows with the reason; in
// CI (CI or NORVA_REQUIRE_PG=1 set) it fails them.
//
// The host side's connection (db(), exec()) sees the plant tables by their bare names on both
// engines, and the module's connection component "Data_Base" adopts it, as DBSync does.

#include "PlantDatabasePostgres.h"
#include "PlantDatabaseSqlite.h"
#include "SqlTestHelpers.h"
#include "platform/db/Database.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QLocale>
#include <QSqlDatabase>
#include <QTest>
#include <memory>

class PlantEngineFixture
{
public:
    enum class Engine { Sqlite, Postgres };

    ~PlantEngineFixture()
    {
        m_module.reset();
        QSqlDatabase::removeDatabase(m_name);
        if (m_engine == Engine::Postgres && !m_pgDatabase.isEmpty()) {
            try {
                QSqlDatabase admin = norva::plantdb::pg::openServer(m_url, m_name + QStringLiteral("-drop"),
                                                                    QStringLiteral("postgres"));
                QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
                admin.close();
            } catch (const std::exception &) {
                // The cluster is thrown away at the end of the run anyway.
            }
            QSqlDatabase::removeDatabase(m_name + QStringLiteral("-drop"));
        }
    }

    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::Postgres; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool exec(const QStringList &statements) const { return execAll(db(), statements); }
    norva::db::Database &module() { return *m_module; }
    // Lets a test open module connections of its own under the alias "Data_Base".
    void releaseModule() { m_module.reset(); }
    // The server URL and database of a PostgreSQL fixture (for extra sessions of a test).
    const norva::plantdb::pg::ServerUrl &serverUrl() const { return m_url; }
    QString databaseName() const { return m_pgDatabase; }

    // A fixture of the engine, or nullptr with the reason in why.
    static std::unique_ptr<PlantEngineFixture> create(const QString &engine, QString &why,
                                                      const QString &name = QStringLiteral("host"))
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        std::unique_ptr<PlantEngineFixture> fx(new PlantEngineFixture(name));
        if (engine == QLatin1String("sqlite")) {
            fx->m_engine = Engine::Sqlite;
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            db.open();
            norva::plantdb::createSchema(db);
            norva::plantdb::initializeSqliteConnection(db);
        } else {
            fx->m_engine = Engine::Postgres;
            const QString url = qEnvironmentVariable("NORVA_PG_ADMIN_URL");
            if (url.isEmpty()) {
                why = QStringLiteral("PostgreSQL not configured (NORVA_PG_ADMIN_URL unset; scripts/pg-cluster.sh "
                                     "start DIR prints it)");
                return nullptr;
            }
            try {
                fx->m_url = norva::plantdb::pg::parseUrl(url);
                static QAtomicInt counter;
                const QString dbName = QStringLiteral("norva_t_%1_%2")
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(counter.fetchAndAddRelaxed(1));
                {
                    QSqlDatabase admin = norva::plantdb::pg::openServer(fx->m_url, name + QStringLiteral("-admin"),
                                                                        QStringLiteral("postgres"));
                    const QString tmpl = qEnvironmentVariable("NORVA_PG_TEMPLATE", QStringLiteral("norva_empty"));
                    norva::plantdb::pg::exec(admin,
                                             QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(dbName, tmpl));
                    admin.close();
                }
                QSqlDatabase::removeDatabase(name + QStringLiteral("-admin"));
                fx->m_pgDatabase = dbName;
                QSqlDatabase db = norva::plantdb::pg::openServer(fx->m_url, name, dbName);
                norva::plantdb::pg::configureDatabase(db);
                // The host's bare table names, as on SQLite.
                norva::plantdb::pg::exec(db, QStringLiteral("SET search_path = \"$user\", public, oracle, norva, "
                                                            "norva_fis, norva_pcp, norva_ven, norva_mat, norva_pec"));
            } catch (const std::exception &e) {
                why = QStringLiteral("PostgreSQL not reachable: %1").arg(QString::fromUtf8(e.what()));
                return nullptr;
            }
        }
        fx->m_module = std::make_unique<norva::db::Database>();
        fx->m_module->setDatabaseName(QStringLiteral("Data_Base"));
        fx->m_module->adopt(name);
        return fx;
    }

private:
    explicit PlantEngineFixture(const QString &name) : m_name(name) {}

    QString m_name;
    Engine m_engine = Engine::Sqlite;
    norva::plantdb::pg::ServerUrl m_url;
    QString m_pgDatabase;
    std::unique_ptr<norva::db::Database> m_module;
};

namespace PlantEngines {

// Whether a missing PostgreSQL server is a failure (CI) rather than a skip.
inline bool postgresRequired()
{
    return !qEnvironmentVariableIsEmpty("CI") || qEnvironmentVariable("NORVA_REQUIRE_PG") == QLatin1String("1");
}

// The global data rows: one per engine.
inline void addRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

} // namespace PlantEngines

// In init(): builds the fixture of the current global row into `member`; skips (or, in CI,
// fails) the test when the engine is not there.
#define PLANT_ENGINE_INIT(member)                                                                  \
    do {                                                                                           \
        QFETCH_GLOBAL(QString, engine);                                                            \
        QString plantEngineWhy;                                                                    \
        member = PlantEngineFixture::create(engine, plantEngineWhy);                               \
        if (!member) {                                                                             \
            if (PlantEngines::postgresRequired())                                                  \
                QFAIL(qPrintable(plantEngineWhy));                                                 \
            QSKIP(qPrintable(plantEngineWhy));                                                     \
        }                                                                                          \
    } while (false)
