// Hostile texts through what the user and the host can type: code fields and the options
// and output paths of norva-report. Each gets a clear message or a sound result, nothing
// crashes, the database and any earlier output file stay as they were.

#include "PlantDatabaseSqlite.h"
#include "SqlTestHelpers.h"
#include "lookup/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cfloat>
#include <cmath>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A tmpfs of its own, unmounted again; only root (with the right to mount) gets one.
class TinyDisk
{
public:
    explicit TinyDisk(const QString &dir, const char *size)
        : m_dir(dir)
    {
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TinyDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_dir;
    bool m_mounted = false;
};

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void codeFieldPaste_data();
    void codeFieldPaste();
    void reportOptions_data();
    void reportOptions();
    void nonUtf8Option();
    void exportPaths_data();
    void exportPaths();
    void exportToFullDisk_data();
    void exportToFullDisk();

private:
    struct Result
    {
        int code;
        QProcess::ExitStatus status;
        QByteArray out;
        QByteArray err;
    };
    Result run(const QString &program, const QStringList &args);
    Result report(const QStringList &args) { return run(NORVA_REPORT_BIN, args); }
    void checkSound(const Result &r, int expectedCode);

    QTemporaryDir m_dir;
    QString m_db;
    QByteArray m_dbHash;
};

void TestHostileInput::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath("plant.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
        db.setDatabaseName(m_db);
        QVERIFY(db.open());
        norva::plantdb::createSchema(db);
        QVERIFY(execAll(db, {
            "INSERT INTO EMPRESA VALUES (1, 'Um', NULL, NULL)",
            "INSERT INTO FAMILIA VALUES (1, 10, 'BOVINOS', 1)",
            "INSERT INTO GRUPO VALUES (1, 1, 'G1')",
            "INSERT INTO LINHA VALUES (1, 'CAIXAS', 'C')",
            "INSERT INTO PRODUTO VALUES (1, 100, 'PICANHA', 1, 1)",
            "INSERT INTO TABELA_PCP VALUES (1, 1, 'P', NULL, '2026-03-02 00:00:00')",
            "INSERT INTO ITEM_TABELA_PCP VALUES (1, 1, 1, NULL, 'A1', '2026-02-27 00:00:00', NULL, NULL)",
            "INSERT INTO LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, DATA_PRODUCAO, PESO,"
            " TARA_TOTAL, QUANTIDADE) VALUES (1, 1, 1, '2026-03-05 10:30:00', 0.1, 0.2, 1)",
        }));
        db.close();
    }
    QSqlDatabase::removeDatabase("make");
    m_dbHash = fileHash(m_db);
    QVERIFY(!m_dbHash.isEmpty());
}

TestHostileInput::Result TestHostileInput::run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        p.kill();
    return {p.exitCode(), p.exitStatus(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Finished by itself with the expected code; a refusal says why in one message naming the
// command; the database file is untouched.
void TestHostileInput::checkSound(const Result &r, int expectedCode)
{
    QVERIFY2(r.status == QProcess::NormalExit, r.err.constData());
    QVERIFY2(r.code == expectedCode, qPrintable(QString("exit %1: %2").arg(r.code).arg(QString::fromUtf8(r.err))));
    if (expectedCode != 0) {
        // Libraries may print lines of their own first; the command's message names it.
        QVERIFY2(r.err.startsWith("norva-report ") || r.err.contains("\nnorva-report "), r.err.constData());
    }
    QVERIFY2(!r.err.contains("runtime error") && !r.err.contains("Sanitizer"), r.err.constData());
    QCOMPARE(fileHash(m_db), m_dbHash);
}

void TestHostileInput::codeFieldPaste_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<double>("value");
    QTest::newRow("quote and statement") << "1'; DELETE FROM EMPRESA; --" << 1.0;
    QTest::newRow("comment markers") << "/* 2 */ -- 3" << 23.0;
    QTest::newRow("double colon") << "::4" << 4.0;
    QTest::newRow("line break") << "5\n6" << 56.0;
    QTest::newRow("exponent is no exponent") << "1e308" << 1308.0;
    QTest::newRow("words") << "NaN inf" << 0.0;
    QTest::newRow("negative") << "-7" << -7.0;
    // More digits than a double holds: the largest number, never infinity (no code matches).
    QTest::newRow("four hundred nines") << QString(400, u'9') << DBL_MAX;
    QTest::newRow("negative four hundred nines") << "-" + QString(400, u'9') << -DBL_MAX;
    QTest::newRow("replacement characters") << QString::fromUtf8("\xff\xfe" "8") << 8.0;
}

void TestHostileInput::codeFieldPaste()
{
    QFETCH(QString, pasted);
    QFETCH(double, value);
    QWidget window;
    TNumEdit edit(&window);
    edit.setDecimals(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit.setFocus();
    edit.selectAll();
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!edit.text().isEmpty());
    QVERIFY(std::isfinite(edit.Value()));
    QCOMPARE(edit.Value(), value);
    // Written back, the value reads the same.
    edit.setValue(edit.Value());
    QCOMPARE(edit.Value(), value);
}

void TestHostileInput::reportOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    const QString longDigits(60000, u'9');
    QTest::newRow("quote in a code") << QStringList{"--company", "1'; DROP TABLE EMPRESA; --"} << 2;
    QTest::newRow("condition in a code") << QStringList{"--family", "1 OR 1=1"} << 2;
    QTest::newRow("comment in a code") << QStringList{"--product", "1/*"} << 2;
    QTest::newRow("semicolon in a date") << QStringList{"--from", "01/03/2026; DELETE FROM EMPRESA"} << 2;
    QTest::newRow("double colon") << QStringList{"--chamber", "::1"} << 2;
    QTest::newRow("line break") << QStringList{"--country", "1\n2"} << 2;
    QTest::newRow("line break in a switch") << QStringList{"--break-family", "1\n0"} << 2;
    QTest::newRow("very long code") << QStringList{"--manifest", longDigits} << 2;
    QTest::newRow("beyond 64 bits") << QStringList{"--company", "99999999999999999999"} << 2;
    QTest::newRow("negative") << QStringList{"--family", "-1"} << 2;
    // Read as a double it is 2^63, which no integer holds.
    QTest::newRow("largest 64-bit code") << QStringList{"--company", "9223372036854775807"} << 2;
    QTest::newRow("largest exact code: no such company") << QStringList{"--company", "9007199254740992"} << 0;
    QTest::newRow("day out of range") << QStringList{"--from", "31/02/2026"} << 2;
    QTest::newRow("month out of range") << QStringList{"--to", "01/13/2026"} << 2;
    QTest::newRow("negative year") << QStringList{"--from", "01/01/-5000"} << 2;
    QTest::newRow("five-digit year") << QStringList{"--to", "01/01/10000"} << 2;
    QTest::newRow("year 0") << QStringList{"--from", "01/01/0000"} << 2;
    QTest::newRow("first year") << QStringList{"--from", "01/01/0001"} << 0;
    QTest::newRow("last year") << QStringList{"--to", "31/12/9999", "--base", "31/12/9999"} << 0;
    QTest::newRow("period backwards") << QStringList{"--from", "31/03/2026", "--to", "01/03/2026"} << 0;
    QTest::newRow("very long date") << QStringList{"--base", longDigits} << 2;
    QTest::newRow("database path with a command") << QStringList{"--db", "/nonexistent.db; rm -rf /"} << 1;
}

void TestHostileInput::reportOptions()
{
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QStringList args{"rows"};
    if (!options.contains("--db"))
        args << "--db" << m_db;
    const Result r = report(args + options);
    checkSound(r, code);
    if (code == 0)
        QVERIFY(r.out.startsWith("ORDEM,"));
}

void TestHostileInput::nonUtf8Option()
{
    // Bytes that are not UTF-8 reach the command as a shell passes them.
    const QString bytes = "\"$(printf '\\377\\376\\3001')\"";
    for (const QString &option : {QString("--company"), QString("--from"), QString("--mix")}) {
        const Result r = run("/bin/sh", {"-c", QString("exec \"$0\" rows --db \"$1\" %1 %2").arg(option, bytes),
                                         NORVA_REPORT_BIN, m_db});
        checkSound(r, 2);
    }
    const Result r = run("/bin/sh", {"-c", QString("exec \"$0\" rows --db %1.db").arg(bytes), NORVA_REPORT_BIN});
    checkSound(r, 1);
    QVERIFY2(r.err.contains("not found"), r.err.constData());
}

void TestHostileInput::exportPaths_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("why");
    for (const QString verb : {"xlsx", "pdf"}) {
        const QString ext = "." + verb;
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(verb + ", " + name)) << verb;
        };
        row("a folder") << QString("<dir>") << "";
        row("missing folder") << QString("<dir>/missing/report") + ext << "";
        row("no write permission (even for root)") << QString("/proc/norva-report") + ext << "";
        row("read-only folder") << QString("<rodir>/report") + ext << "";
        row("quote, semicolon, line break") << QString("<dir>/a'b;c\nd") + ext << "ok";
        row("very long name") << QString("<dir>/") + QString(300, u'x') + ext << "";
    }
}

void TestHostileInput::exportPaths()
{
    QFETCH(QString, verb);
    QFETCH(QString, out);
    QFETCH(QString, why);
    QTemporaryDir dir;
    if (out.contains("<rodir>")) {
        if (::geteuid() == 0)
            QSKIP("root writes into a read-only folder anyway (the /proc row covers the refusal)");
        const QString ro = dir.filePath("ro");
        QVERIFY(QDir().mkpath(ro));
        QVERIFY(QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner));
        out.replace("<rodir>", ro);
    }
    out.replace("<dir>", dir.path());
    // An earlier workbook of the same name in the folder stays as it was.
    const QString earlier = dir.filePath("earlier.xlsx");
    {
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier workbook");
    }
    const Result r = report({verb, "--db", m_db, "--out", out, "--from", "01/03/2026", "--to", "31/03/2026"});
    checkSound(r, why == "ok" ? 0 : 1);
    if (why == "ok")
        QVERIFY(QFileInfo(out).size() > 0);
    QCOMPARE(fileHash(earlier), QCryptographicHash::hash("earlier workbook", QCryptographicHash::Sha256));
    // No half-written file is left behind.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : left)
        QVERIFY2(!name.endsWith(".part"), qPrintable(name));
    QVERIFY(QFileInfo(dir.path()).isDir());
}

void TestHostileInput::exportToFullDisk_data()
{
    QTest::addColumn<QString>("verb");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("pdf") << "pdf";
}

void TestHostileInput::exportToFullDisk()
{
    QFETCH(QString, verb);
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath("disk");
    QVERIFY(QDir().mkpath(mountPoint));
    TinyDisk disk(mountPoint, "64k");
    if (!disk.mounted())
        QSKIP("mounting a tmpfs needs root with CAP_SYS_ADMIN: the full disk is not simulated");
    // The earlier workbook, then filler until the disk is full.
    const QString target = mountPoint + "/report." + verb;
    const QByteArray earlier(8192, 'e');
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(earlier), qint64(earlier.size()));
    }
    {
        QFile filler(mountPoint + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const Result r = report({verb, "--db", m_db, "--out", target, "--from", "01/03/2026", "--to", "31/03/2026"});
    checkSound(r, 1);
    if (verb == "xlsx")
        QVERIFY2(r.err.contains("No space left on device"), r.err.constData());
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), earlier);
    for (const QString &name : QDir(mountPoint).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(name == "report." + verb || name == "filler", qPrintable(name));
}

QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
