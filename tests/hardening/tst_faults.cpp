// Faults of the plant database under the module: the file locked by another connection that
// holds an exclusive lock, the file removed while the module works on it. Each step that
// meets the fault fails with a clear message; nothing crashes; once the fault is gone the
// module works again on the same connection.

#include "C_PesquisaGlobal5.h"
#include "LookupDriver.h"
#include "ModalCloser.h"
#include "PlantDatabaseSqlite.h"
#include "SqlTestHelpers.h"
#include "U_Erro.h"
#include "module/U_NORVA.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "report/MovimentacaoRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <optional>

using norva::db::Database;
using norva::db::DatabaseError;
using norva::db::Query;

namespace {

const QStringList plantRows{
    "INSERT INTO EMPRESA VALUES (1, 'Frigorifico Um', NULL, NULL)",
    "INSERT INTO ERRO_MENSAGEM VALUES ('ORA-00001', 'Registro ja cadastrado.')",
    "INSERT INTO FAMILIA VALUES (1, 10, 'BOVINOS', 1)",
    "INSERT INTO FAMILIA VALUES (2, 20, 'SUINOS', 1)",
    "INSERT INTO GRUPO VALUES (1, 1, 'G1')",
    "INSERT INTO LINHA VALUES (1, 'CAIXAS', 'C')",
    "INSERT INTO PRODUTO VALUES (1, 100, 'PICANHA', 1, 1)",
    "INSERT INTO TABELA_PCP VALUES (1, 1, 'P', NULL, '2026-03-02 00:00:00')",
    "INSERT INTO ITEM_TABELA_PCP VALUES (1, 1, 1, NULL, 'A1', '2026-02-27 00:00:00', NULL, NULL)",
    "INSERT INTO LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, DATA_PRODUCAO, PESO,"
    " TARA_TOTAL, QUANTIDADE) VALUES (1, 1, 1, '2026-03-05 10:30:00', 0.1, 0.2, 1)",
};

const QString familySql = QStringLiteral(
    "SELECT CODIGO_FAMILIA \"Codigo\", DESCRICAO \"Descricao\" FROM NORVA_PCP.FAMILIA ORDER BY CODIGO_FAMILIA");

MovimentacaoParametros marchParameters()
{
    MovimentacaoParametros p;
    p.codigoEmpresa = 1;
    p.dataInicial = QDate(2026, 3, 1);
    p.dataFinal = QDate(2026, 3, 31);
    p.dataBase = QDate(2026, 3, 31);
    return p;
}

int movementRows()
{
    Query q("Data_Base");
    MovimentacaoRun::execute(q, MovimentacaoRun::designText(), marchParameters());
    int n = 0;
    while (!q.eof()) {
        ++n;
        q.next();
    }
    return n;
}

// Another program's connection to the same file holding an exclusive lock while it lives.
class ExclusiveLock
{
public:
    explicit ExclusiveLock(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "locker");
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        m_locked = db.open() && QSqlQuery(db).exec("BEGIN EXCLUSIVE");
    }
    ~ExclusiveLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database("locker", false);
            QSqlQuery(db).exec("ROLLBACK");
            db.close();
        }
        QSqlDatabase::removeDatabase("locker");
    }
    bool locked() const { return m_locked; }

private:
    bool m_locked = false;
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lockedDatabase_data();
    void lockedDatabase();
    void lockedDatabaseDuringALookup();
    void exportOfALockedDatabase();
    void fileRemovedUnderAnOpenConnection();
    void errorWindowWhileTheWordingCannotBeRead();

private:
    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<Database> m_module;
    std::unique_ptr<norva::ui::Application> m_app;
    QStringList m_errors;
    TF_Erro *F_Erro = nullptr;
    bool m_routeToErrorWindow = false;
    int m_translateCalls = 0;
};

void TestFaults::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Database::setConnectionInitializer([](QSqlDatabase &db) { norva::plantdb::initializeSqliteConnection(db); });
    m_app = std::make_unique<norva::ui::Application>();
    m_app->createInstance(F_Erro, std::make_unique<TF_Erro>());
    m_app->setExceptionHandler([this](QObject *sender, const std::exception &e) {
        if (!m_routeToErrorWindow) {
            m_errors << QString::fromUtf8(e.what());
            return;
        }
        ++m_translateCalls;
        F_Erro->Translate(sender, e); // what DBSync installs
    });
}

void TestFaults::init()
{
    m_file = m_dir.filePath(QString("plant-%1.db").arg(QTest::currentTestFunction()));
    QFile::remove(m_file);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
        db.setDatabaseName(m_file);
        QVERIFY(db.open());
        norva::plantdb::createSchema(db);
        QVERIFY(execAll(db, plantRows));
        db.close();
    }
    QSqlDatabase::removeDatabase("make");
    // The module's connection of its own on the file, as norva-report opens it.
    m_module = std::make_unique<Database>();
    m_module->setDatabaseName("Data_Base");
    m_module->setDriverName("SQLITE");
    m_module->setParams({"SERVER NAME=" + m_file});
    m_module->open();
    m_errors.clear();
}

void TestFaults::cleanup()
{
    m_module.reset();
}

void TestFaults::lockedDatabase_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("company name") << "company";
    QTest::newRow("value list") << "clausula";
    QTest::newRow("report run") << "run";
}

void TestFaults::lockedDatabase()
{
    QFETCH(QString, step);
    const auto act = [&] {
        if (step == "company")
            return NomeEmpresa(1) == "FRIGORIFICO UM" ? 1 : 0;
        if (step == "clausula") {
            LimpaClausulaIn(1);
            InsereClausulaIn(1, 5);
            return 1;
        }
        return movementRows();
    };
    QCOMPARE(act(), 1);
    {
        ExclusiveLock lock(m_file);
        QVERIFY(lock.locked());
        try {
            act();
            // The value list lives in the session's own tables: no lock stops it.
            QVERIFY2(step == "clausula", "a step that reads the locked file went through");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("locked", Qt::CaseInsensitive), qPrintable(e.message()));
        }
    }
    // The same connection works again once the lock is gone.
    QCOMPARE(act(), 1);
    QCOMPARE(m_module->state(), Database::State::Own);
}

void TestFaults::lockedDatabaseDuringALookup()
{
    std::optional<ExclusiveLock> lock(std::in_place, m_file);
    QVERIFY(lock->locked());
    {
        TF_PesquisaGlobal5 dlg;
        bool shown = false;
        whenShown(&dlg, [&] {
            shown = true;
            dlg.reject();
        });
        QVariant result;
        try {
            result = dlg.Open(familySql, 1, 2, 3, pgWordSearch, QString());
        } catch (const std::exception &e) {
            m_errors << QString::fromUtf8(e.what());
        }
        QVERIFY(result.isNull());
        QVERIFY2(m_errors.join('\n').contains("locked", Qt::CaseInsensitive), qPrintable(m_errors.join('\n')));
        QVERIFY(!dlg.isVisible());
    }
    m_errors.clear();
    lock.reset();
    // The next lookup on the same connection shows the families and confirms one.
    TF_PesquisaGlobal5 dlg;
    QStringList shown;
    whenShown(&dlg, [&] {
        auto *grid = dlg.findChild<norva::ui::DataGrid *>("DBGrid1");
        shown = columnTexts(grid, 0);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    const QVariant result = dlg.Open(familySql, 1, 2, 3, pgWordSearch, QString());
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
    QCOMPARE(shown, (QStringList{"10", "20"}));
    QCOMPARE(result.toInt(), 10);
}

void TestFaults::exportOfALockedDatabase()
{
    const QString out = m_dir.filePath("locked.xlsx");
    {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier workbook");
    }
    const QStringList args{"xlsx", "--db", m_file, "--out", out, "--from", "01/03/2026", "--to", "31/03/2026"};
    {
        ExclusiveLock lock(m_file);
        QVERIFY(lock.locked());
        QProcess p;
        p.start(NORVA_REPORT_BIN, args);
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains("locked"), err.constData());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier workbook"));
    }
    QProcess p;
    p.start(NORVA_REPORT_BIN, args);
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(2) == "PK"); // a workbook now
}

void TestFaults::fileRemovedUnderAnOpenConnection()
{
    QCOMPARE(movementRows(), 1);
    QVERIFY(QFile::remove(m_file));
    // The open connection keeps its file until it closes: the run still gives the same rows.
    QCOMPARE(movementRows(), 1);
    QCOMPARE(NomeEmpresa(1), QString("FRIGORIFICO UM"));
    // A new connection refuses the missing file with its name, and never creates an empty one.
    Database other;
    other.setDatabaseName("Other_Base");
    other.setDriverName("SQLITE");
    other.setParams({"SERVER NAME=" + m_file});
    try {
        other.open();
        QFAIL("a connection to a removed file opened");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(m_file), qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(m_file));
}

void TestFaults::errorWindowWhileTheWordingCannotBeRead()
{
    m_routeToErrorWindow = true;
    const QString raised = "ORA-00001: unique constraint (NORVA.PK_X) violated";
    const auto raise = [&] {
        ModalCloser closer;
        QString memo;
        closer.expect([&](QWidget *) {
            memo = F_Erro->Memo1()->toPlainText();
            F_Erro->SpeedButton1()->click();
        });
        norva::ui::Application::runHandler(nullptr, [&] { throw DatabaseError(raised); });
        return memo;
    };
    {
        // The server's wording lives in the locked file: the message shows as raised, and
        // the failure of the wording never comes back into Translate.
        ExclusiveLock lock(m_file);
        QVERIFY(lock.locked());
        QCOMPARE(raise(), raised);
        QCOMPARE(m_translateCalls, 1);
        QCOMPARE(F_Erro->sMensagemTecnica(), raised);
    }
    // Lock gone: the next error is worded by the server again.
    QCOMPARE(raise(), QString("Registro ja cadastrado."));
    QCOMPARE(m_translateCalls, 2);
    m_routeToErrorWindow = false;
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
