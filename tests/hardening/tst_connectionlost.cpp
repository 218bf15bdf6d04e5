// The host's PostgreSQL backend terminated under the module (an administrator, a restarted
// server): each step that needs it fails with the server's message and nothing crashes;
// once the host has connected again the module works on through the same alias.

#include "C_PesquisaGlobal5.h"
#include "LookupDriver.h"
#include "PlantEngines.h"
#include "module/U_NORVA.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"

#include <QSqlQuery>
#include <QTest>

using norva::db::DatabaseError;

namespace {

// Lookup used by the "lookup" step; the two FAMILIA rows inserted in init make it show codes 10
// and 20.
const QString familySql = QStringLiteral(
    "SELECT CODIGO_FAMILIA \"Codigo\", DESCRICAO \"Descricao\" FROM NORVA_PCP.FAMILIA ORDER BY CODIGO_FAMILIA");

} // namespace

class TestConnectionLost : public QObject
{
    Q_OBJECT
private slots:
    // Each row from PlantEngines::addRows supplies the global engine value that init reads to pick
    // the database or skip.
    void initTestCase_data() { PlantEngines::addRows(); }
    void initTestCase();
    void init();
    void cleanup() { m_fx.reset(); }

    void backendTerminated_data();
    void backendTerminated();

private:
    void terminateHostBackend();
    void reconnectHost();
    // The step, run as the module runs it; its outcome as text.
    QString step(const QString &name);

    std::unique_ptr<PlantEngineFixture> m_fx;
    std::unique_ptr<norva::ui::Application> m_app;
    QStringList m_errors;
};

void TestConnectionLost::initTestCase()
{
    m_app = std::make_unique<norva::ui::Application>();
    // Exceptions that reach the application's handler instead of the test are collected here, so
    // step can rethrow them.
    m_app->setExceptionHandler([this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
}

void TestConnectionLost::init()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "sqlite")
        QSKIP("an in-memory SQLite database has no backend to lose (the file faults are in tst_faults)");
    PLANT_ENGINE_INIT(m_fx);
    QVERIFY(m_fx->exec({"INSERT INTO EMPRESA VALUES (1, 'Frigorifico Um', NULL, NULL)",
                        "INSERT INTO FAMILIA VALUES (1, 10, 'BOVINOS', 1)",
                        "INSERT INTO FAMILIA VALUES (2, 20, 'SUINOS', 1)"}));
    // Cleared per test row so errors left from an earlier row cannot make step throw.
    m_errors.clear();
}

void TestConnectionLost::terminateHostBackend()
{
    // The pid is read over the fixture's own connection, so the backend terminated is exactly the
    // session the module uses.
    QSqlQuery pid(m_fx->db());
    QVERIFY(pid.exec("SELECT pg_backend_pid()") && pid.next());
    const int backend = pid.value(0).toInt();
    pid.finish();
    {
        // A separate "killer" connection ends the backend; with a 5000 ms timeout
        // pg_terminate_backend waits for it to exit and returns true only if it did.
        QSqlDatabase admin = norva::plantdb::pg::openServer(m_fx->serverUrl(), "killer", m_fx->databaseName());
        QSqlQuery kill(admin);
        QVERIFY(kill.exec(QString("SELECT pg_terminate_backend(%1, 5000)").arg(backend)) && kill.next());
        QVERIFY(kill.value(0).toBool());
        kill.finish();
        admin.close();
    }
    // Runs after the scope closes so that no QSqlDatabase handle to "killer" is still alive.
    QSqlDatabase::removeDatabase("killer");
}

void TestConnectionLost::reconnectHost()
{
    QSqlDatabase db = m_fx->db();
    // Closing and reopening the same handle gets a fresh backend, which starts with the default
    // search_path, so the schema list is set again for unqualified table names.
    db.close();
    QVERIFY(db.open());
    QVERIFY(m_fx->exec({"SET search_path = \"$user\", public, oracle, norva, norva_fis, norva_pcp, norva_ven, "
                        "norva_mat, norva_pec"}));
}

// "company name" and "value list" return a value directly; any other name runs the lookup dialog
// and returns its first column joined by commas.
QString TestConnectionLost::step(const QString &name)
{
    if (name == "company name")
        return NomeEmpresa(1);
    if (name == "value list") {
        LimpaClausulaIn(1);
        InsereClausulaIn(1, 5);
        norva::db::Query q("Data_Base");
        q.setSqlText("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
        q.open();
        // After clearing key 1 and inserting one value the count is 1, the expected result for
        // "value list".
        return QString::number(q.field(0).asInteger());
    }
    // A lookup: whatever it meets reaches the routing point or leaves Open.
    TF_PesquisaGlobal5 dlg;
    QStringList shown;
    whenShown(&dlg, [&] {
        auto *grid = dlg.findChild<norva::ui::DataGrid *>("DBGrid1");
        shown = columnTexts(grid, 0);
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    try {
        dlg.Open(familySql, 1, 2, 3, pgWordSearch, QString());
    } catch (const std::exception &e) {
        m_errors << QString::fromUtf8(e.what());
    }
    // Whether a failure was caught here or routed through the application handler, it leaves as a
    // DatabaseError, so the caller sees one exception type.
    if (!m_errors.isEmpty())
        throw DatabaseError(m_errors.takeLast());
    return shown.join(u',');
}

void TestConnectionLost::backendTerminated_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("company name") << "company name" << "FRIGORIFICO UM";
    QTest::newRow("value list") << "value list" << "1";
    QTest::newRow("lookup") << "lookup" << "10,20";
}

// Runs the step three times. It must work at first, then throw a DatabaseError with a message on
// the killed backend, then give the same result again after reconnecting.
void TestConnectionLost::backendTerminated()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(step(name), expected);
    terminateHostBackend();
    try {
        const QString got = step(name);
        QFAIL(qPrintable("a step on a terminated backend went through: " + got));
    } catch (const DatabaseError &e) {
        QVERIFY2(!e.message().isEmpty(), "no message");
    }
    reconnectHost();
    // Errors gathered during the failed run are dropped so the final step is judged on its own.
    m_errors.clear();
    QCOMPARE(step(name), expected);
}

QTEST_MAIN(TestConnectionLost)
#include "tst_connectionlost.moc"
