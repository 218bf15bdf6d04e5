/*
 * Tests the data module's connection set-up against a temporary SQLite plant database.
 * initTestCase builds the schema once in a temporary file. init installs a connection initializer
 * that swaps two server routines for SQL functions, which append each session set-up call to a
 * shared log, and cleanup removes that initializer. The cases check the module's alias and design
 * parameters, and that the first query connects by itself and sends the NLS set-up before the
 * company. They also check the company fallback for missing, non-numeric and empty settings, then
 * SetEmpresa, and that a missing localizer file leaves the localizer inactive.
 */
#include "PlantDatabaseSqlite.h"
#include "SqlTestHelpers.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_NORVA.h"
#include "platform/db/DatabaseError.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// A function-local static, so one log lives across all cases; init clears it before each case and
// the two SQL callbacks append to it.
QStringList &calls()
{
    static QStringList log;
    return log;
}

// Records the session set-up calls in the order they reach the server.
void logNls(sqlite3_context *ctx, int, sqlite3_value **)
{
    calls() << "NLS";
    sqlite3_result_null(ctx);
}

void logEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The single argument is read as a double, and QString::arg prints 1.0 as "1", which is what
    // the expected "EMPRESA 1" rows rely on.
    calls() << QString("EMPRESA %1").arg(sqlite3_value_double(argv[0]));
    sqlite3_result_null(ctx);
}

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aliasAndDesignParameters();
    void afterConnectOrderAndCompany_data();
    void afterConnectOrderAndCompany();
    void setEmpresa();
    void missingLocalizerFileStaysInactive();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

void TestDataModule::initTestCase()
{
    // The database file lives inside the temporary directory, so it goes away with m_dir.
    m_file = m_dir.filePath("plant.db");
    {
        // The inner scope ends the QSqlDatabase handle before removeDatabase runs, because Qt
        // warns about removing a connection that is still referenced.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
        db.setDatabaseName(m_file);
        QVERIFY(db.open());
        norva::plantdb::createSchema(db);
        db.close();
    }
    QSqlDatabase::removeDatabase("make");
}

void TestDataModule::init()
{
    calls().clear();
    // Every connection the module opens passes through here: the normal SQLite set-up runs first,
    // then the two routines are registered by name and argument count (0 and 1) on the raw handle.
    norva::db::Database::setConnectionInitializer([](QSqlDatabase &db) {
        norva::plantdb::initializeSqliteConnection(db);
        sqlite3 *h = norva::plantdb::sqliteHandle(db);
        sqlite3_create_function_v2(h, "SET_NLS_PARAMETERS", 0, SQLITE_UTF8, nullptr, logNls, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, "PKG_NORVA_SET_EMPRESA", 1, SQLITE_UTF8, nullptr, logEmpresa, nullptr, nullptr,
                                   nullptr);
    });
}

void TestDataModule::cleanup()
{
    // An empty initializer keeps later connections free of the logging functions.
    norva::db::Database::setConnectionInitializer({});
}

void TestDataModule::aliasAndDesignParameters()
{
    TDataModule_Library dm;
    QCOMPARE(norva::db::Database::find("data_base"), &dm.Database1);
    QVERIFY(!dm.Database1.loginPrompt());
    QCOMPARE(dm.Database1.param("SQLPASSTHRU MODE"), QString("SHARED AUTOCOMMIT"));
    QCOMPARE(dm.Database1.param("DEFAULT COMPANY"), QString("1"));
    QCOMPARE(dm.siLangDispatcher_Main.activeLanguage(), 1);
    QCOMPARE(dm.Database1.state(), norva::db::Database::State::NotConnected); // nothing at creation
}

void TestDataModule::afterConnectOrderAndCompany_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("expected");
    // Missing, non-numeric and empty settings all fall back to company 1; only "7" is passed
    // through.
    QTest::newRow("missing") << QString() << "EMPRESA 1";
    QTest::newRow("seven") << "7" << "EMPRESA 7";
    QTest::newRow("not a number") << "sete" << "EMPRESA 1";
    QTest::newRow("empty") << "" << "EMPRESA 1";
}

void TestDataModule::afterConnectOrderAndCompany()
{
    QFETCH(QString, company);
    QFETCH(QString, expected);
    TDataModule_Library dm;
    QStringList params{"SERVER NAME=" + m_file};
    // A null company leaves the parameter out entirely, while the "empty" row adds "DEFAULT
    // COMPANY=" with no value.
    if (!company.isNull())
        params << "DEFAULT COMPANY=" + company;
    dm.Database1.setParams(params);
    EmpresaAtual(); // the first query makes the module connect by itself
    QCOMPARE(calls(), (QStringList{"NLS", expected}));
    EmpresaAtual();
    // The second query reuses the open connection, so no further set-up calls are logged and the
    // log stays at two entries.
    QCOMPARE(calls().size(), 2); // once per connection
}

void TestDataModule::setEmpresa()
{
    TDataModule_Library dm;
    dm.Database1.setParams({"SERVER NAME=" + m_file});
    dm.SetEmpresa(12);
    QCOMPARE(calls().last(), QString("EMPRESA 12"));
}

void TestDataModule::missingLocalizerFileStaysInactive()
{
    // This case holds only while no localizer file exists at that path.
    QVERIFY(!QFile::exists(TDataModule_Library::localizerFilePath()));
    TDataModule_Library dm;
    QVERIFY(!dm.localizerActive());
    QVERIFY(dm.localizerError().isEmpty());
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
