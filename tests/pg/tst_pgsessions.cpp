// PostgreSQL only: sessions of the login user, the role, the session-private work table, and
// what a refused role, a missing server or a backend killed in the middle of a report leave.

#include "PlantEngines.h"
#include "module/U_NORVA.h"
#include "platform/db/CredentialStore.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "report/MovimentacaoRun.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <thread>

using norva::db::Database;
using norva::db::DatabaseError;
using norva::db::Query;

namespace {

// A small plant: one company, one product, lots 1..4 shipped on manifest 900, lot 5 not.
const QStringList kPlant = {
    "INSERT INTO EMPRESA VALUES (1, 'Frigorífico Um', NULL, NULL)",
    "INSERT INTO FAMILIA VALUES (1, 10, 'BOVINOS', 1)",
    "INSERT INTO GRUPO VALUES (1, 1, 'G1')",
    "INSERT INTO LINHA VALUES (1, 'CAIXAS', 'C')",
    "INSERT INTO PRODUTO VALUES (1, 100, 'PICANHA', 1, 1)",
    "INSERT INTO TABELA_PCP VALUES (1, 1, 'P', NULL, '2026-03-02 00:00:00')",
    "INSERT INTO ITEM_TABELA_PCP VALUES (1, 1, 1, NULL, 'A1', '2026-02-27 00:00:00', '2026-03-05 00:00:00', NULL)",
    "INSERT INTO ROMANEIO VALUES (900, 1, '2026-03-20 00:00:00', 'ABC1234')",
    "INSERT INTO PEDIDO VALUES (1, 1, 900, '2026-03-20 09:00:00')",
    "INSERT INTO ITEM_PEDIDO VALUES (1, 1, 1)",
    "INSERT INTO ITEM_PEDIDO_LOTE VALUES (1, 1)",
    "INSERT INTO LOTE_ENTRADA SELECT g, 1, 1, '2026-03-05 00:00:00', 10, 1, 2, NULL, 'C1', "
    "'2026-03-05 00:00:00', NULL, NULL, NULL, NULL, CASE WHEN g <= 4 THEN 1 END FROM generate_series(1, 5) g",
};

} // namespace

// Each test starts with a new PostgreSQL fixture loaded with kPlant in init and ends with that
// fixture dropped in cleanup.
class TestPgSessions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loginUserHasNoRightsWithoutTheRole();
    void moduleSessionSetUp();
    void refusedRoleClosesTheConnection();
    void missingServer();
    void twoSessionsFillListOneApart();
    void newSessionNeverSeesRowsOfAnEndedOne();
    void backendTerminatedDuringReport();

private:
    // A module connection component of its own on the test database as the login user.
    std::unique_ptr<Database> moduleSession(const QString &alias, const QString &role = "NORVA_USER");
    std::unique_ptr<PlantEngineFixture> m_fx;
    // Server URL and login user parsed from NORVA_PG_URL; moduleSession swaps its database path
    // for the fixture's database.
    norva::plantdb::pg::ServerUrl m_app;
};

void TestPgSessions::init()
{
    QString why;
    m_fx = PlantEngineFixture::create("postgres", why);
    if (!m_fx || qEnvironmentVariableIsEmpty("NORVA_PG_URL")) {
        if (PlantEngines::postgresRequired())
            QFAIL(qPrintable(why.isEmpty() ? QString("NORVA_PG_URL unset") : why));
        QSKIP(qPrintable(why.isEmpty() ? QString("PostgreSQL not configured (NORVA_PG_URL unset)") : why));
    }
    m_app = norva::plantdb::pg::parseUrl(qEnvironmentVariable("NORVA_PG_URL"));
    // The plant has five lots from generate_series; lots 1 to 4 get 1 in the last column, and lot
    // 5 gets NULL there because of the CASE.
    QVERIFY(m_fx->exec(kPlant));
    m_fx->releaseModule();
}

void TestPgSessions::cleanup()
{
    m_fx.reset();
}

// Builds an unopened connection under the given alias; the caller's open() runs the after-connect
// steps. The password comes from the credential store and falls back to an empty string when none
// is stored.
std::unique_ptr<Database> TestPgSessions::moduleSession(const QString &alias, const QString &role)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(alias);
    QUrl url(m_app.url);
    // For example, a URL ending in /norva_demo gets the fixture's database name as its path, while
    // the server and user stay the same.
    url.setPath("/" + m_fx->databaseName());
    const QString password = norva::db::CredentialStore().read(norva::plantdb::pg::passwordKey(m_app)).value_or("");
    db->setParams({"SERVER NAME=" + url.toString(), "USER NAME=" + m_app.user, "PASSWORD=" + password});
    // The data module's after-connect steps.
    db->setAfterConnect([alias, role](Database &sender) {
        Query q(alias);
        // The role is set first because the bare login user cannot read the plant; the
        // refused-role test checks that "role-secret" never appears in the error text.
        q.setSqlText(sender.dialect().setRoleStatement(role, "role-secret"));
        q.execSql();
        q.setSqlText("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
        q.execSql();
        q.setSqlText("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;");
        // Company 1 is the only EMPRESA row in kPlant.
        q.paramByName("empresa").setAsFloat(1);
        q.execSql();
    });
    return db;
}

void TestPgSessions::loginUserHasNoRightsWithoutTheRole()
{
    // Plain Qt connection with no after-connect steps, so it acts as the bare login user.
    QSqlDatabase raw = norva::plantdb::pg::openServer(m_app, "raw", m_fx->databaseName());
    {
        QSqlQuery q(raw);
        QVERIFY(!q.exec("SELECT COUNT(*) FROM norva_pcp.lote_entrada"));
        QVERIFY2(q.lastError().text().contains("permission denied"), qPrintable(q.lastError().text()));
        QVERIFY(!q.exec("SELECT COUNT(*) FROM norva.clausula_in_rows"));
        QVERIFY_SQL(q, exec("SET ROLE norva_user"));
        QVERIFY_SQL(q, exec("SELECT COUNT(*) FROM norva_pcp.lote_entrada"));
        QVERIFY(q.next());
        // Five is the number of lots made by generate_series in kPlant.
        QCOMPARE(q.value(0).toInt(), 5);
        // The role reads the plant but never another session's work rows or writes the plant.
        QVERIFY(!q.exec("SELECT COUNT(*) FROM norva.clausula_in_rows"));
        QVERIFY(!q.exec("DELETE FROM norva_pcp.lote_entrada"));
    }
    raw.close();
    // The handle is released before removeDatabase, which needs no live connection under that
    // name.
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase("raw");
}

void TestPgSessions::moduleSessionSetUp()
{
    auto db = moduleSession("Data_Base");
    db->open();
    QCOMPARE(EmpresaAtual(), QVariant(1));
    // The name is returned in upper case.
    QCOMPARE(NomeEmpresa(1), QString("FRIGORíFICO UM"));
    Query q("Data_Base");
    q.setSqlText("SELECT CURRENT_USER U, NORVA.PERMISSAO_EMPRESA(1) P, "
                 "TO_CHAR(CAST('05/03/2026' AS DATE), 'YYYY-MM-DD') D FROM DUAL");
    q.open();
    QCOMPARE(q.fieldByName("U").asString(), QString("norva_user"));
    QCOMPARE(q.fieldByName("P").asInteger(), 1);
    // '05/03/2026' read day first gives 5 March, which confirms that the NLS step ran.
    QCOMPARE(q.fieldByName("D").asString(), QString("2026-03-05")); // day first after the set-up
    // The server's clock may differ from the local clock by less than 5 seconds.
    QVERIFY(qAbs(DataHoraServidor().secsTo(QDateTime::currentDateTime())) < 5);
}

void TestPgSessions::refusedRoleClosesTheConnection()
{
    // Creates the role only when it is absent, so a server that already has it does not fail. It
    // is not granted to the login user here, so SET ROLE must be refused.
    QVERIFY(m_fx->exec({"DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norva_auditor') "
                        "THEN CREATE ROLE norva_auditor NOLOGIN; END IF; END $$"}));
    auto db = moduleSession("Data_Base", "NORVA_AUDITOR");
    try {
        db->open();
        QFAIL("the role was not refused");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains("permission denied to set role"), qPrintable(e.message()));
        QVERIFY(!e.message().contains("role-secret"));
    }
    // A failed after-connect step must leave the connection closed, not half open.
    QCOMPARE(db->state(), Database::State::NotConnected);
}

void TestPgSessions::missingServer()
{
    Database db;
    db.setDatabaseName("Data_Base");
    // Port 1 on this machine: nothing listens there.
    db.setParams({"SERVER NAME=postgresql://norva_app@127.0.0.1:1/norva_demo", "USER NAME=norva_app", "PASSWORD="});
    try {
        db.open();
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().startsWith("Cannot connect to postgresql://norva_app@127.0.0.1:1/norva_demo"),
                 qPrintable(e.message()));
    }
    QCOMPARE(db.state(), Database::State::NotConnected);
}

// Two connections on the same database under different aliases both use key 1, so the lists are
// kept apart by session, not by key.
void TestPgSessions::twoSessionsFillListOneApart()
{
    auto a = moduleSession("Data_Base");
    auto b = moduleSession("Data_Base_B");
    a->open();
    b->open();
    auto insert = [](const QString &alias, int lot) {
        Query q(alias);
        q.setSqlText("INSERT INTO NORVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , :N )");
        q.paramByName("N").setAsInteger(lot);
        q.execSql();
    };
    auto list = [](const QString &alias) {
        Query q(alias);
        q.setSqlText("SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
        q.open();
        QList<int> lots;
        for (; !q.eof(); q.next())
            lots << int(q.field(0).asInteger());
        return lots;
    };
    // Interleaved, as two users filling their manifests at the same moment.
    for (int i = 1; i <= 3; ++i) {
        insert("Data_Base", i);
        insert("Data_Base_B", 100 + i);
    }
    QCOMPARE(list("Data_Base"), (QList<int>{1, 2, 3}));
    QCOMPARE(list("Data_Base_B"), (QList<int>{101, 102, 103}));

    // Emptying one session's list leaves the other's.
    {
        Query d("Data_Base");
        d.setSqlText("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
        // execSql returns the number of deleted rows: the three lots of this session.
        QCOMPARE(d.execSql(), 3);
    }
    QCOMPARE(list("Data_Base"), QList<int>{});
    QCOMPARE(list("Data_Base_B"), (QList<int>{101, 102, 103}));

    // Both run the report in manifest mode at once: each binds its own lots.
    MovimentacaoParametros p;
    p.modoRomaneio = true;
    p.codigoEmpresa = 1;
    p.romaneio = 900;
    p.dataBase = QDate(2026, 3, 31);
    Query r("Data_Base");
    // In manifest mode on manifest 900 the run finds lots 1 to 4 (lot 5 has NULL in the last
    // column) and puts them in this session's emptied list. Session B's list stays unchanged.
    const auto outcome = MovimentacaoRun::execute(r, MovimentacaoRun::designText(), p);
    QCOMPARE(outcome.lotesRomaneio, 4);
    QCOMPARE(list("Data_Base"), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(list("Data_Base_B"), (QList<int>{101, 102, 103}));
}

void TestPgSessions::newSessionNeverSeesRowsOfAnEndedOne()
{
    {
        auto a = moduleSession("Data_Base");
        a->open();
        // The list entry and the NORVA_SESSION row are both private to session a, which ends at
        // close().
        InsereClausulaIn(1, 7);
        Query q("Data_Base");
        q.setSqlText("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*PASSWORD', 'x', 1)");
        q.execSql();
        a->close();
    }
    auto b = moduleSession("Data_Base");
    b->open();
    Query q("Data_Base");
    q.setSqlText("SELECT (SELECT COUNT(*) FROM NORVA.CLAUSULA_IN) + (SELECT COUNT(*) FROM NORVA.NORVA_SESSION) N FROM DUAL");
    q.open();
    // The new backend sees neither the list entry nor the session row of the old one.
    QCOMPARE(q.field(0).asInteger(), 0);
    q.close();
    // The ended session's rows go away with the next session's first write.
    InsereClausulaIn(1, 8);
    // The fixture's own connection reads the raw table behind the view, so it also sees rows that
    // belong to other sessions.
    QSqlQuery left(m_fx->db());
    QVERIFY_SQL(left, exec("SELECT COUNT(*) FROM norva.clausula_in_rows"));
    QVERIFY(left.next());
    // Only lot 8 is left: lot 7 was removed by the new session's first write, not when the old
    // session closed.
    QCOMPARE(left.value(0).toInt(), 1);
}

void TestPgSessions::backendTerminatedDuringReport()
{
    auto db = moduleSession("Data_Base");
    db->open();
    int pid = 0;
    {
        Query q("Data_Base");
        q.setSqlText("SELECT PG_BACKEND_PID() FROM DUAL");
        q.open();
        pid = int(q.field(0).asInteger());
    }
    // The test's host session holds a lock that the movement query waits for; a watcher kills
    // the report's backend once it is seen waiting inside the query.
    QVERIFY(m_fx->exec({"BEGIN", "LOCK TABLE norva_pec.pesagem_desossa IN ACCESS EXCLUSIVE MODE"}));
    std::atomic<bool> killed{false};
    // The thread opens its own connection because a Qt SQL connection may only be used in the
    // thread that created it. It polls up to 200 times at 50 ms intervals, about 10 seconds, and
    // terminates the backend only while it waits on a Lock, so the kill lands inside the report's
    // query.
    std::thread watcher([&] {
        const QString name = "watcher";
        {
            QSqlDatabase w = norva::plantdb::pg::openServer(m_fx->serverUrl(), name, m_fx->databaseName());
            QSqlQuery q(w);
            for (int i = 0; i < 200 && !killed; ++i) {
                q.exec(QString("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = %1 "
                               "AND wait_event_type = 'Lock'").arg(pid));
                // pg_terminate_backend returns true once the signal is sent; no row comes back
                // while the backend is not waiting on a lock.
                if (q.next() && q.value(0).toBool())
                    killed = true;
                else
                    QThread::msleep(50);
            }
            q.finish();
            w.close();
        }
        // Called after the scope so the connection and query are destroyed first.
        QSqlDatabase::removeDatabase(name);
    });
    MovimentacaoParametros p;
    p.modoRomaneio = true;
    p.codigoEmpresa = 1;
    p.romaneio = 900;
    p.dataBase = QDate(2026, 3, 31);
    bool failed = false;
    try {
        Query r("Data_Base");
        MovimentacaoRun::execute(r, MovimentacaoRun::designText(), p);
    } catch (const DatabaseError &e) {
        failed = true;
        QVERIFY2(e.message().contains("terminating connection"), qPrintable(e.message()));
    }
    // The thread is joined and the lock released before the checks, so a failed QVERIFY cannot
    // leave the table locked or the thread running.
    watcher.join();
    QVERIFY(m_fx->exec({"ROLLBACK"}));
    QVERIFY(killed);
    QVERIFY(failed);

    // Reconnected, the next run works and sees only its own list.
    db->close();
    // Reopening gives a new backend and runs the role, NLS and company steps again.
    db->open();
    {
        Query q("Data_Base");
        q.setSqlText("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN");
        q.open();
        QCOMPARE(q.field(0).asInteger(), 0); // the dead session's lots are not this one's
    }
    Query r("Data_Base");
    const auto outcome = MovimentacaoRun::execute(r, MovimentacaoRun::designText(), p);
    QCOMPARE(outcome.lotesRomaneio, 4);
    // Two rows: the production and the manifest's shipment of code A1.
    QCOMPARE(r.recordCount(), 2); // production and the manifest's shipment of code A1
    QSqlQuery left(m_fx->db());
    QVERIFY_SQL(left, exec("SELECT COUNT(*) FROM norva.clausula_in_rows"));
    QVERIFY(left.next());
    // The four rows are this run's lots 1 to 4, so nothing of the terminated backend's list is
    // left.
    QCOMPARE(left.value(0).toInt(), 4); // the dead backend's rows were purged
}

QTEST_GUILESS_MAIN(TestPgSessions)
#include "tst_pgsessions.moc"
