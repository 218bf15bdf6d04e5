// norva-report's database verbs as a user runs them.

#include "PlantDatabaseSqlite.h"
#include "SqlTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one norva-report run, with both output streams decoded as UTF-8.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the executable at the NORVA_REPORT_EXE path and waits up to 120 seconds for it.
Run norvaReport(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(NORVA_REPORT_EXE), arguments);
    Run r;
    // On timeout the default Run comes back, with exitCode -1 and empty output, which fails every
    // exit-code check.
    if (!p.waitForFinished(120000))
        return r;
    // A crash is reported as -1, because exitCode() only means something after a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Returns the first column of the first row, or -1 when the query fails or returns no row.
qint64 scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

} // namespace

class TestNorvaReportDb : public QObject
{
    Q_OBJECT

private slots:
    void badOptions_data();
    void badOptions();
    void refusesToOverwriteWithoutForce();
    void emptyDbHasEveryTableAndNoRows();
    void demoDbWritesTheDemoPlant();

private:
    // Holds every file these tests create; it is removed with its contents when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

void TestNorvaReportDb::badOptions_data()
{
    // arguments is the command line, with %1 standing for the temporary folder; named is the text
    // the single error line must contain.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");

    const QString out = QStringLiteral("%1/bad.db");
    QTest::newRow("unknown option") << QStringList{"demo-db", "--out", out, "--scael", "2"} << "--scael";
    QTest::newRow("missing value") << QStringList{"demo-db", "--out"} << "--out";
    QTest::newRow("missing --out") << QStringList{"demo-db", "--scale", "1"} << "--out";
    QTest::newRow("scale not a number") << QStringList{"demo-db", "--out", out, "--scale", "big"} << "--scale";
    QTest::newRow("scale zero") << QStringList{"demo-db", "--out", out, "--scale", "0"} << "--scale";
    QTest::newRow("negative seed") << QStringList{"demo-db", "--out", out, "--seed", "-1"} << "--seed";
    QTest::newRow("end not a date") << QStringList{"demo-db", "--out", out, "--end", "31/12/2024"} << "--end";
    QTest::newRow("option of another verb") << QStringList{"empty-db", "--out", out, "--scale", "1"} << "--scale";
    // A bare path after the verb is refused, and the message names it by its file name.
    QTest::newRow("stray argument") << QStringList{"empty-db", out} << "bad.db";
    QTest::newRow("unknown verb") << QStringList{"frobnicate"} << "frobnicate";
}

void TestNorvaReportDb::badOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    // Fills the folder path into the %1 placeholder of each argument.
    for (QString &a : arguments)
        a = a.arg(m_dir.path());
    const Run r = norvaReport(arguments);
    // Exit code 2 marks a usage error, unlike the 1 used for refusing to overwrite. The error must
    // fit on exactly one line and name the offending text, and no bad.db may be left behind.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY2(r.err.contains(named), qPrintable(r.err));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bad.db"))));
}

void TestNorvaReportDb::refusesToOverwriteWithoutForce()
{
    const QString path = m_dir.filePath(QStringLiteral("existing.db"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // Without --force, an existing file is refused with exit code 1 and a message naming both
    // --force and the path, and its bytes stay as written.
    const Run refused = norvaReport({"empty-db", "--out", path});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QLatin1String("--force")) && refused.err.contains(path), qPrintable(refused.err));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    f.close();

    const Run forced = norvaReport({"empty-db", "--out", path, "--force"});
    QCOMPARE(forced.exitCode, 0);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Every SQLite database file begins with these 15 bytes of header text, so the file was
    // replaced by a database.
    QCOMPARE(f.read(15), QByteArray("SQLite format 3"));
}

void TestNorvaReportDb::emptyDbHasEveryTableAndNoRows()
{
    const QString path = m_dir.filePath(QStringLiteral("empty.db"));
    const Run r = norvaReport({"empty-db", "--out", path});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(path), qPrintable(r.out));
    {
        // The connection lives in an inner scope so that no handle to it remains when
        // removeDatabase runs.
        QSqlDatabase db = norva::plantdb::openPlantDatabase(path, QStringLiteral("empty"));
        for (const QString &table : norva::plantdb::plantTableNames())
            QVERIFY2(scalar(db, "SELECT COUNT(*) FROM " + table) == 0, qPrintable(table));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM DUAL")), 1);
        // An empty database still has its indexes, more than 20 of them, and DUAL still holds its
        // one row while every plant table is empty.
        QVERIFY(scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'")) > 20);
        QCOMPARE(scalar(db, QStringLiteral("SELECT PERMISSAO_EMPRESA(1)")), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("empty"));
}

void TestNorvaReportDb::demoDbWritesTheDemoPlant()
{
    const QString path = m_dir.filePath(QStringLiteral("demo.db"));
    const Run r = norvaReport({"demo-db", "--out", path, "--scale", "0.1", "--seed", "3", "--end", "2024-06-30"});
    QCOMPARE(r.exitCode, 0);
    // The success message must name the output file and mention boxes.
    QVERIFY2(r.out.contains(path) && r.out.contains(QLatin1String("boxes")), qPrintable(r.out));
    // Nothing but the database is left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({"demo.db*"}, QDir::Files), QStringList{"demo.db"});
    {
        QSqlDatabase db = norva::plantdb::openPlantDatabase(path, QStringLiteral("demo"));
        QVERIFY(scalar(db, QStringLiteral("SELECT COUNT(*) FROM LOTE_ENTRADA")) > 1000);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TABELA_PCP WHERE DATA > '2024-06-30 23:59:59'")), 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check")), 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1")) > 0); // analysed for the planner
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));

    // Same options, same database content.
    const QString again = m_dir.filePath(QStringLiteral("again.db"));
    QCOMPARE(norvaReport({"demo-db", "--out", again, "--scale", "0.1", "--seed", "3", "--end", "2024-06-30"}).exitCode, 0);
    // Compares logical content through the .dump text of the sqlite3 shell, which lists the schema
    // and rows, rather than comparing raw file bytes.
    const auto dump = [](const QString &file) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file, ".dump"});
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    };
    // The second run has already been checked above, so only the comparison depends on the shell
    // being installed.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("no sqlite3 shell to compare the files");
    QCOMPARE(dump(again), dump(path));
}

QTEST_GUILESS_MAIN(TestNorvaReportDb)
#include "tst_norvareport_db.moc"
