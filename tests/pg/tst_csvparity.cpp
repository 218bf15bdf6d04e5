// The movement rows of the demo plant (scale 1, ending 2024-12-31) as `norva-report rows`
// prints them must be the same bytes on SQLite and on PostgreSQL, for every mode, filter and
// break switch.

#include "PlantEngines.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#ifndef NORVA_REPORT_TOOL
#error "NORVA_REPORT_TOOL must name the norva-report executable"
#endif

namespace {

// Both loads take these same arguments, so the SQLite file and the PostgreSQL database hold the
// same generated plant and can be compared byte for byte.
const QStringList kDemo = {"--scale", "1", "--end", "2024-12-31", "--seed", "1"};

// Outcome of one run of the tool; exitCode stays -1 when the process timed out or did not exit
// normally.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool and waits up to 300000 ms (five minutes); on timeout it kills the process, waits
// for it to end and returns exit code -1 with "timed out" as the error text, so a caller's
// exitCode == 0 check fails with that message.
Run tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(NORVA_REPORT_TOOL), args);
    Run r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    // A crash has no meaningful exit code, so it maps to -1 like a timeout.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class TestCsvParity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameRowsOnBothEngines_data();
    void sameRowsOnBothEngines();

private:
    // Lives as long as the test object, so demo.db stays available to every data row and is
    // removed with the directory at the end.
    QTemporaryDir m_dir;
    QString m_sqlite;
    // Connection URL read from NORVA_PG_URL; rows are read through it, while loading and checking
    // go through the admin URL.
    QString m_pg;
    // Filled by initTestCase and substituted for the {name} placeholders in the data rows.
    QHash<QString, QString> m_codes; // codes of the demo plant the parameter sets use
};

// Builds a fresh SQLite demo database, makes sure PostgreSQL holds the plant, then reads from
// SQLite the codes that the filter rows need.
void TestCsvParity::initTestCase()
{
    m_pg = qEnvironmentVariable("NORVA_PG_URL");
    if (m_pg.isEmpty() || qEnvironmentVariableIsEmpty("NORVA_PG_ADMIN_URL")) {
        // When PostgreSQL is required, a missing configuration becomes a failure instead of a
        // skip.
        if (PlantEngines::postgresRequired())
            QFAIL("NORVA_PG_URL / NORVA_PG_ADMIN_URL unset");
        QSKIP("PostgreSQL not configured (NORVA_PG_URL unset; scripts/pg-cluster.sh start DIR prints it)");
    }
    QVERIFY(m_dir.isValid());
    m_sqlite = m_dir.filePath("demo.db");
    const Run s = tool(QStringList{"demo-db", "--out", m_sqlite} + kDemo);
    QVERIFY2(s.exitCode == 0, s.err.constData());
    // The cluster script loads the same plant; load it here when it did not (no tool then).
    const QString adminUrl = qEnvironmentVariable("NORVA_PG_ADMIN_URL");
    bool loaded = false;
    {
        // The connection and query live in this inner scope so that no handle to "check" is still
        // alive when removeDatabase runs after it.
        QSqlDatabase db = norva::plantdb::pg::openServer(norva::plantdb::pg::parseUrl(adminUrl), "check");
        QSqlQuery q(db);
        // A failed query, for example one on a missing table, counts the same as an empty table,
        // so both cases lead to loading the plant.
        loaded = q.exec("SELECT COUNT(*) FROM norva_pcp.lote_entrada") && q.next() && q.value(0).toInt() > 0;
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("check");
    if (!loaded) {
        // Loads through the admin URL with the same kDemo arguments, so both engines hold the same
        // plant.
        const Run p = tool(QStringList{"demo-db", "--db", adminUrl, "--force"} + kDemo);
        QVERIFY2(p.exitCode == 0, p.err.constData());
    }

    // Codes that exist in the demo plant.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "codes");
        db.setDatabaseName(m_sqlite);
        QVERIFY(db.open());
        // Codes are read only from SQLite; they also hold on PostgreSQL because both were loaded
        // with kDemo. MIN and MAX keep each pick stable, and the joins make sure the chosen
        // product and chamber have lots and the manifest has orders.
        const QList<QPair<QString, QString>> lookups = {
            {"family", "SELECT MIN(CODIGO_FAMILIA) FROM FAMILIA"},
            {"product", "SELECT MIN(P.CODIGO_PRODUTO) FROM PRODUTO P JOIN LOTE_ENTRADA L ON L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"},
            {"mix", "SELECT MIN(ID_PRODUTO_MIX) FROM PRODUTO_MIX_ITEM"},
            {"country", "SELECT MIN(PAIS_DESTINO) FROM ORDEM_VENDA WHERE PAIS_DESTINO IS NOT NULL"},
            {"chamber", "SELECT MIN(C.NUMERO_CAMARA) FROM CAMARA C JOIN LOTE_ENTRADA L ON L.ID_CAMARA = C.ID_CAMARA"},
            {"manifest", "SELECT MAX(R.SEQUENCIAL_ROMANEIO) FROM ROMANEIO R JOIN PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"},
        };
        for (const auto &[name, sql] : lookups) {
            QSqlQuery q(db);
            // An empty table gives NULL, which fails here and names the lookup.
            QVERIFY2(q.exec(sql) && q.next() && !q.value(0).isNull(), qPrintable(name));
            m_codes.insert(name, q.value(0).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("codes");
}

void TestCsvParity::sameRowsOnBothEngines_data()
{
    // Each row is the option list passed after "rows --db URL"; period covers December 2024 with
    // the base date on its last day.
    QTest::addColumn<QStringList>("options");
    const QStringList period{"--from", "01/12/2024", "--to", "31/12/2024", "--base", "31/12/2024"};
    // Codes are filled in from the demo plant (placeholders {family}, ...).
    QTest::newRow("company 1, the month") << (period + QStringList{"--company", "1"});
    QTest::newRow("every company") << (period + QStringList{"--company", "0"});
    // Here the base date, 22/12, falls after the end of the range, which is 20/12.
    QTest::newRow("part of the month, base date inside") << QStringList{"--company", "1", "--from", "10/12/2024", "--to", "20/12/2024", "--base", "22/12/2024"};
    QTest::newRow("family") << (period + QStringList{"--company", "0", "--family", "{family}"});
    QTest::newRow("product") << (period + QStringList{"--company", "0", "--product", "{product}"});
    QTest::newRow("mix on, any mix") << (period + QStringList{"--company", "0", "--use-mix", "--mix", "0"});
    QTest::newRow("mix on, one mix") << (period + QStringList{"--company", "0", "--use-mix", "--mix", "{mix}"});
    QTest::newRow("country") << (period + QStringList{"--company", "0", "--country", "{country}"});
    QTest::newRow("chamber break") << (period + QStringList{"--company", "1", "--break-chamber", "1"});
    QTest::newRow("chamber break, one chamber") << (period + QStringList{"--company", "0", "--break-chamber", "1", "--chamber", "{chamber}"});
    QTest::newRow("no family break") << (period + QStringList{"--company", "1", "--break-family", "0"});
    QTest::newRow("items without traceability code") << (period + QStringList{"--company", "0", "--without-trace", "1"});
    QTest::newRow("manifest view") << (period + QStringList{"--company", "1", "--manifest-view", "1"});
    QTest::newRow("manifest in date mode") << (period + QStringList{"--company", "0", "--manifest", "{manifest}"});
    // Manifest mode takes no date range; only the manifest selects the rows.
    QTest::newRow("manifest mode") << QStringList{"--company", "0", "--manifest-mode", "--manifest", "{manifest}"};
    QTest::newRow("manifest mode, chamber break, no family break")
        << QStringList{"--company", "0", "--manifest-mode", "--manifest", "{manifest}", "--break-chamber", "1", "--break-family", "0"};
}

void TestCsvParity::sameRowsOnBothEngines()
{
    QFETCH(QStringList, options);
    // Every placeholder is replaced in every option, for example "{family}" becomes
    // m_codes["family"]; options without braces pass through unchanged.
    for (QString &o : options)
        for (auto it = m_codes.cbegin(); it != m_codes.cend(); ++it)
            o.replace("{" + it.key() + "}", it.value());
    const Run s = tool(QStringList{"rows", "--db", m_sqlite} + options);
    // PostgreSQL runs through the application URL, not the admin URL, with identical options.
    const Run p = tool(QStringList{"rows", "--db", m_pg} + options);
    QVERIFY2(s.exitCode == 0, s.err.constData());
    QVERIFY2(p.exitCode == 0, p.err.constData());
    // More than one newline means a header plus at least one row, so a filter that selects nothing
    // cannot pass just because both outputs are empty. SQLite alone is checked, because PostgreSQL
    // must match it byte for byte.
    QVERIFY(s.out.count('\n') > 1); // a header and rows: the set selects something
    if (s.out != p.out) {
        // The first differing line is reported with its 1-based number and both texts.
        const QList<QByteArray> a = s.out.split('\n'), b = p.out.split('\n');
        for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                QFAIL(qPrintable(QString("line %1 differs:\n  SQLite:     %2\n  PostgreSQL: %3")
                                     .arg(i + 1)
                                     .arg(QString::fromUtf8(a[i]), QString::fromUtf8(b[i]))));
        // Reached only when every common line matches, so the outputs differ only in how many
        // lines they have.
        QFAIL(qPrintable(QString("SQLite gave %1 lines, PostgreSQL %2").arg(a.size()).arg(b.size())));
    }
}

QTEST_GUILESS_MAIN(TestCsvParity)
#include "tst_csvparity.moc"
