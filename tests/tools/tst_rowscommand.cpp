/*
 * Tests the report tool in two ways: CsvWriter's value formatting and field quoting are called
 * directly, and the "rows" and "pdf" commands are run as a child process against a SQLite fixture
 * that initTestCase builds once. Each command test checks the exit code, standard output and
 * standard error together. Exit code 2 marks an option error and 1 marks a refusal at run time.
 * The PDF test reads its output back through pdftotext, so that program must be found on the PATH.
 */
#include "CsvWriter.h"
#include "PlantDatabaseSqlite.h"
#include "SqlTestHelpers.h"

#include <QBuffer>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using norva::tools::CsvWriter;

class TestRowsCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void values_data();
    void values();
    void quoting_data();
    void quoting();
    void rowsOfAFixture();
    void badOptions_data();
    void badOptions();
    void manifestModeWithoutManifest();
    void missingDatabaseFileIsNamed();
    void pdfOfTheStandardAndTheManifestDesign();

private:
    // Exit code and captured streams of one run of the tool.
    struct Result
    {
        int code;
        QByteArray out;
        QByteArray err;
    };
    Result run(const QStringList &args);

    // Holds the fixture database and the PDFs; QTemporaryDir deletes the folder with its content
    // when the test object goes away.
    QTemporaryDir m_dir;
    // Path of the fixture database, set in initTestCase; each command test passes it as --db.
    QString m_db;
};

void TestRowsCommand::initTestCase()
{
    m_db = m_dir.filePath("fixture.db");
    // A named connection keeps the fixture build away from the default connection and can be
    // removed again at the end.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
    db.setDatabaseName(m_db);
    QVERIFY(db.open());
    norva::plantdb::createSchema(db);
    // The company, family and product names contain commas and double quotes, so rowsOfAFixture
    // also checks CSV quoting; the two entry lots belong to the same item A1 and have the same
    // production time.
    QVERIFY(execAll(db, {
        "INSERT INTO EMPRESA VALUES (1, 'Um, \"Ltda\"', NULL, NULL)",
        "INSERT INTO FAMILIA VALUES (1, 10, 'BOVINOS, RESFRIADOS', 1)",
        "INSERT INTO GRUPO VALUES (1, 1, 'G1')",
        "INSERT INTO LINHA VALUES (1, 'CAIXAS', 'C')",
        "INSERT INTO PRODUTO VALUES (1, 100, 'PICANHA \"A\"', 1, 1)",
        "INSERT INTO TABELA_PCP VALUES (1, 1, 'P', NULL, '2026-03-02 00:00:00')",
        "INSERT INTO ITEM_TABELA_PCP VALUES (1, 1, 1, NULL, 'A1', '2026-02-27 00:00:00', NULL, NULL)",
        "INSERT INTO LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, DATA_PRODUCAO, PESO, TARA_TOTAL, QUANTIDADE)"
        " VALUES (1, 1, 1, '2026-03-05 10:30:00', 0.1, 0.2, 1), (2, 1, 1, '2026-03-05 10:30:00', 0.2, 0.1, 1)",
    }));
    // Closed so that the child processes can open the file on their own.
    db.close();
    // The last handle to the connection must be released before removeDatabase, or Qt reports that
    // the connection is still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("make");
}

TestRowsCommand::Result TestRowsCommand::run(const QStringList &args)
{
    // Runs the tool binary named by NORVA_REPORT_BIN and waits up to 60 s for it to finish; stdout
    // and stderr are kept apart and read only after the process ends.
    QProcess p;
    p.start(NORVA_REPORT_BIN, args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

void TestRowsCommand::values_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("integer") << QVariant(qlonglong(-42)) << "-42";
    QTest::newRow("whole double has no fraction") << QVariant(1500.0) << "1500";
    QTest::newRow("binary noise is rounded away") << QVariant(0.1 + 0.2) << "0.3";
    QTest::newRow("six decimals at most") << QVariant(1.23456789) << "1.234568";
    QTest::newRow("no exponent for large numbers") << QVariant(1.5e12) << "1500000000000";
    QTest::newRow("tiny negative is zero") << QVariant(-1e-9) << "0";
    // A date-time at midnight prints as a date only; any other time adds the T separator and the
    // seconds.
    QTest::newRow("midnight date") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(0, 0))) << "2026-03-05";
    QTest::newRow("date with time") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(10, 30, 1))) << "2026-03-05T10:30:01";
    QTest::newRow("text as it is") << QVariant("0000000100") << "0000000100";
}

void TestRowsCommand::values()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(CsvWriter::formatValue(value), text);
}

// A field with a comma, a double quote or a line break is wrapped in quotes, and inner quotes are
// doubled, so a"b becomes "a""b"; non-ASCII text alone causes no quoting.
void TestRowsCommand::quoting_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "abc" << "abc";
    QTest::newRow("comma") << "a,b" << "\"a,b\"";
    QTest::newRow("quote") << "a\"b" << "\"a\"\"b\"";
    QTest::newRow("line break") << "a\nb" << "\"a\nb\"";
    QTest::newRow("non-ascii") << "Câmara" << "Câmara";
}

void TestRowsCommand::quoting()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    QCOMPARE(CsvWriter::quoteField(field), written);
}

void TestRowsCommand::rowsOfAFixture()
{
    // The command-line dates use the dd/MM/yyyy form, and the range covers the fixture's
    // production date of 5 March 2026.
    const Result r = run({"rows", "--db", m_db, "--from", "01/03/2026", "--to", "31/03/2026", "--base", "31/03/2026"});
    QVERIFY2(r.code == 0, r.err.constData());
    const QList<QByteArray> lines = r.out.split('\n');
    QCOMPARE(lines.size(), 3); // header, one row, and the empty rest after the last CRLF
    // Only the start and end of the header are pinned, so columns added in between do not break
    // the test.
    QVERIFY(lines[0].startsWith("ORDEM,CODIGO_FAMILIA,DESCRICAO,"));
    QVERIFY(lines[0].endsWith("SDF_QUANTIDADE,SDF_QUANTIDADE_PECAS\r"));
    // Both lots show up as a single line. The family and the product label "100 - PICANHA "A"" are
    // quoted with their inner quotes doubled. The item date at midnight shows as 2026-02-27, and
    // the 10:30:00 production time keeps its time part. The weights 0.1 and 0.2 add up to 0.3, as
    // in the binary-noise case of values.
    QCOMPARE(lines[1],
             QByteArray("1,10,\"BOVINOS, RESFRIADOS\",2026-02-27,0000000100,\"100 - PICANHA \"\"A\"\"\",A1,,MI,,,,"
                        "2026-03-05T10:30:00,2026-03-05T10:30:00,,2026-03-05T10:30:00,,,,2,2,0.3,0.6,0,0,0,0,,0,0,0,0,"
                        "A105/03/2026,0.3,0.6,2,2\r"));
}

void TestRowsCommand::badOptions_data()
{
    // Each row gives the extra arguments and the option name that the error text must contain.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown option") << QStringList{"--colour", "red"} << "colour";
    QTest::newRow("bad date") << QStringList{"--from", "2026-03-01"} << "from";
    // Read as year -5000 and refused only by the engine, with an unrelated message.
    QTest::newRow("negative year") << QStringList{"--to", "01/01/-5000"} << "to";
    QTest::newRow("bad code") << QStringList{"--family", "abc"} << "family";
    QTest::newRow("negative code") << QStringList{"--product", "-3"} << "product";
    QTest::newRow("bad switch") << QStringList{"--break-family", "yes"} << "break-family";
    QTest::newRow("value missing") << QStringList{"--chamber"} << "chamber";
}

void TestRowsCommand::badOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    // Every bad option must fail with code 2 before any output, and the error must be a single
    // line on stderr that names the option.
    const Result r = run(QStringList{"rows", "--db", m_db} + args);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(named.toUtf8()), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.out.isEmpty());
}

void TestRowsCommand::manifestModeWithoutManifest()
{
    // Manifest mode without a manifest number passes option parsing but is refused at run time,
    // with code 1 and a fixed message.
    const Result r = run({"rows", "--db", m_db, "--manifest-mode"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QByteArray("Informe um Romaneio!\n"));
    QVERIFY(r.out.isEmpty());
}

void TestRowsCommand::missingDatabaseFileIsNamed()
{
    const QString missing = m_dir.filePath("nope.db");
    // The error must name the missing path, and the attempt must not leave a new database file at
    // that path.
    const Result r = run({"rows", "--db", missing});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(missing.toUtf8()));
    QVERIFY(!QFile::exists(missing));
}

void TestRowsCommand::pdfOfTheStandardAndTheManifestDesign()
{
    // View "0" gives the standard design and "1" the manifest design; both must name the title,
    // the period and item A1.
    for (const char *view : {"0", "1"}) {
        const QString pdf = m_dir.filePath(QString("report-%1.pdf").arg(view));
        const Result r = run({"pdf", "--db", m_db, "--from", "01/03/2026", "--to", "31/03/2026", "--base",
                              "31/03/2026", "--manifest-view", view, "--out", pdf});
        QVERIFY2(r.code == 0, r.err.constData());
        QProcess text;
        // With "-" as the output argument, pdftotext writes the text to stdout.
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString t = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(t.contains("Movimentação de Produtos por Rastreabilidade"), qPrintable(t));
        QVERIFY(t.contains("Data Produção:"));
        QVERIFY(t.contains("01/03/2026 a 31/03/2026"));
        QVERIFY(t.contains("A1"));
        // Only the manifest design has the pieces column.
        QCOMPARE(t.contains("Peças"), QByteArray(view) == "1");
    }
    // Without --out, pdf is an option error with exit code 2.
    const Result missing = run({"pdf", "--db", m_db});
    QCOMPARE(missing.code, 2);
    QVERIFY(missing.err.contains("out"));
}

QTEST_GUILESS_MAIN(TestRowsCommand)
#include "tst_rowscommand.moc"
