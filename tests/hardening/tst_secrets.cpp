// Passwords never show: the database password (a PASSWORD parameter or one written into the
// server URL), the role password and a PASSWORD hand-over row stay out of the messages the
// program logs, the error texts, the error window and its clipboard copy, and the files and
// texts norva-report writes.

#include "ModalCloser.h"
#include "PlantFixture.h"
#include "U_Erro.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_NORVA.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/ui/Application.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using norva::db::Database;
using norva::db::DatabaseError;
using norva::ui::Application;

namespace {

const QStringList secrets{"Url-Secret-1", "Db-Secret-2", "Handover-Secret-3", "Role\"Secret-4"};

QStringList g_log;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log << message;
    if (g_previous)
        g_previous(type, context, message);
}

QString leaked(const QString &text)
{
    for (const QString &s : secrets)
        if (text.contains(s) || text.contains(QUrl::toPercentEncoding(s)))
            return s;
    return {};
}

#define VERIFY_NO_SECRET(text)                                                                     \
    do {                                                                                           \
        const QString checkedText = (text);                                                        \
        QVERIFY2(leaked(checkedText).isEmpty(), qPrintable("secret in: " + checkedText));          \
    } while (false)

} // namespace

class TestSecrets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void connectionErrors_data();
    void connectionErrors();
    void handOverPasswordRow();
    void rolePasswordRefused();
    void reportCommandOutput();

private:
    // Routes the error as a handler would and copies the error window's text.
    QString shownAndCopied(const std::exception &error);

    std::unique_ptr<PlantFixture> m_db;
    std::unique_ptr<Application> m_app;
    TF_Erro *F_Erro = nullptr;
    QTemporaryDir m_dir;
};

void TestSecrets::initTestCase()
{
    g_previous = qInstallMessageHandler(capture);
    m_db = std::make_unique<PlantFixture>();
    m_app = std::make_unique<Application>();
    m_app->createInstance(F_Erro, std::make_unique<TF_Erro>());
    m_app->setExceptionHandler([this](QObject *sender, const std::exception &e) { F_Erro->Translate(sender, e); });
}

void TestSecrets::cleanupTestCase()
{
    m_app.reset();
    m_db.reset();
    qInstallMessageHandler(g_previous);
}

void TestSecrets::init()
{
    g_log.clear();
    QGuiApplication::clipboard()->clear();
}

void TestSecrets::cleanup()
{
    // Nothing logged during the test carried a secret.
    for (const QString &line : g_log)
        VERIFY_NO_SECRET(line);
}

QString TestSecrets::shownAndCopied(const std::exception &error)
{
    QString shown;
    ModalCloser closer;
    closer.expect([&](QWidget *) {
        shown = F_Erro->Memo1()->toPlainText();
        F_Erro->PopupMenu1()->actions().at(0)->trigger();
        F_Erro->SpeedButton1()->click();
    });
    const std::exception_ptr copy = std::make_exception_ptr(DatabaseError(QString::fromUtf8(error.what())));
    Application::runHandler(nullptr, [copy] { std::rethrow_exception(copy); });
    if (closer.pending())
        return QStringLiteral("(the error window did not show)");
    return shown + u'\n' + QGuiApplication::clipboard()->text() + u'\n' + F_Erro->sMensagemTecnica();
}

void TestSecrets::connectionErrors_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::newRow("password in the URL and as PASSWORD")
        << QStringList{"SERVER NAME=postgresql://planta:Url-Secret-1@127.0.0.1:1/plant", "USER NAME=planta",
                       "PASSWORD=Db-Secret-2"};
    QTest::newRow("URL with a user and password, no USER NAME")
        << QStringList{"SERVER NAME=postgres://planta:Url-Secret-1@127.0.0.1:1/plant", "PASSWORD=Db-Secret-2"};
    QTest::newRow("missing SQLite file") << QStringList{"SERVER NAME=/nonexistent/plant.db", "PASSWORD=Db-Secret-2"};
}

void TestSecrets::connectionErrors()
{
    QFETCH(QStringList, params);
    Database db;
    db.setDatabaseName("Secret_Base");
    db.setParams(params);
    try {
        db.open();
        QFAIL("the connection opened");
    } catch (const DatabaseError &e) {
        QVERIFY(e.message().startsWith("Cannot connect") || e.message().contains("not found"));
        VERIFY_NO_SECRET(e.message());
        VERIFY_NO_SECRET(QString::fromUtf8(e.what()));
        VERIFY_NO_SECRET(e.statement());
        const QString window = shownAndCopied(e);
        QVERIFY2(window.contains("Cannot connect") || window.contains("not found"), qPrintable(window));
        VERIFY_NO_SECRET(window);
    }
}

void TestSecrets::handOverPasswordRow()
{
    // The host's rows, read as DBSync reads them, then a connection of the module's own that
    // fails: neither the text it reports nor the error window shows the password.
    QVERIFY(m_db->exec({"INSERT INTO NORVA_SESSION VALUES ('*BDE*SERVER NAME', 'postgresql://planta@127.0.0.1:1/p', 1)",
                        "INSERT INTO NORVA_SESSION VALUES ('*BDE*PASSWORD', 'Handover-Secret-3', 2)"}));
    Database target;
    target.setDatabaseName("Secret_Base");
    target.setParamsText(LeParametrosSessao());
    QCOMPARE(target.param("PASSWORD"), QString("Handover-Secret-3"));
    // Consumed: no later reader of the table finds it.
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("SELECT COUNT(*) FROM NORVA_SESSION WHERE C_VALUE LIKE '%Secret%'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    try {
        target.open();
        QFAIL("the connection opened");
    } catch (const DatabaseError &e) {
        VERIFY_NO_SECRET(QString::fromUtf8(e.what()));
        VERIFY_NO_SECRET(shownAndCopied(e));
    }
}

void TestSecrets::rolePasswordRefused()
{
    // A role password that would change the role statement is refused without being quoted.
    norva::db::OracleDialect oracle;
    try {
        (void)oracle.setRoleStatement("NORVA_USER", "Role\"Secret-4");
        QFAIL("a role password with a quote was accepted");
    } catch (const DatabaseError &e) {
        VERIFY_NO_SECRET(QString::fromUtf8(e.what()));
        VERIFY_NO_SECRET(shownAndCopied(e));
    }
}

void TestSecrets::reportCommandOutput()
{
    // norva-report names the server it could not reach, never the password in its URL; no
    // output file is left with anything in it.
    const QString out = m_dir.filePath("secret.xlsx");
    for (const QString &verb : {QString("rows"), QString("xlsx")}) {
        QProcess p;
        QStringList args{verb, "--db", "postgresql://planta:Url-Secret-1@127.0.0.1:1/plant"};
        if (verb == "xlsx")
            args << "--out" << out;
        p.start(NORVA_REPORT_BIN, args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains("127.0.0.1"), qPrintable(err));
        VERIFY_NO_SECRET(err);
        VERIFY_NO_SECRET(QString::fromUtf8(p.readAllStandardOutput()));
    }
    QVERIFY(!QFile::exists(out));
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        VERIFY_NO_SECRET(QString::fromLatin1(f.readAll()));
    }
}

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
