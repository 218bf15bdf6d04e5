// The demo plant: deterministic, complete, and consistent with itself.

#include "DemoDataGenerator.h"
#include "PlantDatabaseSqlite.h"
#include "SqliteRowSink.h"

#include <QCryptographicHash>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using namespace norva::demodata;

namespace {

// Digest of every row in order, with the kind of each value.
class HashSink : public RowSink
{
public:
    // Feeds in the table name, then for each value its kind byte followed by the integer, real and
    // byte fields whatever the kind, so a change in any table name, row order or value field
    // changes the digest. The integer and real are hashed as raw host-order bytes.
    void row(const TableLayout &table, std::span<const Value> values) override
    {
        m_hash.addData(QByteArrayView(table.name.data(), qsizetype(table.name.size())));
        for (const Value &v : values) {
            const char kind = static_cast<char>(v.kind);
            m_hash.addData(QByteArrayView(&kind, 1));
            m_hash.addData(QByteArrayView(reinterpret_cast<const char *>(&v.integer), sizeof v.integer));
            m_hash.addData(QByteArrayView(reinterpret_cast<const char *>(&v.real), sizeof v.real));
            m_hash.addData(QByteArrayView(v.bytes.data(), qsizetype(v.bytes.size())));
        }
    }
    // Finishes the SHA-256 and returns it as lowercase hex, so two digests compare with QCOMPARE
    // and read cleanly in a failure message.
    QByteArray result() const { return m_hash.result().toHex(); }

private:
    // Keeps accumulating across every row() call for the sink's lifetime, so each generator run
    // needs its own HashSink.
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

// Runs the generator once into a fresh HashSink, changing only seed and scale from the defaults.
// Two calls with equal arguments must then return equal digests if generation is deterministic.
QByteArray digest(std::uint64_t seed, double scale)
{
    HashSink sink;
    DemoOptions options;
    options.seed = seed;
    options.scale = scale;
    generateDemoData(options, sink);
    return sink.result();
}

struct Closer
{
    // Deleter for unique_ptr: closes the connection when the owner goes away, so a test that
    // returns early from a failed QVERIFY still releases its in-memory database.
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};

// A demo plant in memory, loaded the way norva-report loads it.
std::unique_ptr<sqlite3, Closer> demoDatabase(double scale, DemoStats *stats = nullptr)
{
    sqlite3 *raw = nullptr;
    // A :memory: database is private to this connection and disappears when it closes; nothing is
    // written to disk.
    sqlite3_open(":memory:", &raw);
    std::unique_ptr<sqlite3, Closer> db(raw);
    // Only the tables exist while rows are written; the index part of the schema comes after the
    // commit.
    norva::plantdb::createSchema(db.get(), norva::plantdb::SchemaPart::Tables);
    DemoOptions options;
    options.seed = 11;
    options.scale = scale;
    // The seed and the last day are fixed, so every database built here at one scale holds the
    // same rows, and periodEndsOnTheLastDay can check dates against this day.
    options.lastDay = daysFromCivil(2024, 6, 30);
    SqliteRowSink sink(db.get());
    const DemoStats s = generateDemoData(options, sink);
    // Commits what the sink wrote before the indexes are created, so the indexes are built once
    // over the full set of loaded rows.
    sink.commit();
    norva::plantdb::createSchema(db.get(), norva::plantdb::SchemaPart::Indexes);
    // Stats are copied out only when the caller passes somewhere to put them.
    if (stats)
        *stats = s;
    return db;
}

// Runs a single-value query and returns the first column of its first row. It returns -1 when the
// statement fails to prepare or yields no row. Because -1 is neither 0 nor positive, a broken
// query fails both the "> 0" and the "== 0" checks instead of passing.
qint64 count(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        qWarning("%s: %s", qPrintable(sql), sqlite3_errmsg(db));
        // After a failed prepare the statement pointer is null, and finalizing a null statement is
        // a harmless no-op in SQLite.
        sqlite3_finalize(st);
        return -1;
    }
    const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

} // namespace

class TestDemoData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameSeedSameRows();
    void scaleMustBePositive();
    void everyBusinessTableIsFilled();
    void referencesPointToExistingRows();
    void coversEveryKindOfMovement_data();
    void coversEveryKindOfMovement();
    void staysConsistent_data();
    void staysConsistent();
    void periodEndsOnTheLastDay();
    void oneMonthIsAboutFiftyThousandBoxes();

private:
    // One scale-0.25 database, built by initTestCase and shared read-only by the foreign-key,
    // coverage and consistency tests. Tests that need another scale, or the stats, build their
    // own.
    std::unique_ptr<sqlite3, Closer> m_db;
};

void TestDemoData::initTestCase()
{
    // A week: small enough to be quick, long enough for every kind of movement.
    m_db = demoDatabase(0.25);
}

void TestDemoData::sameSeedSameRows()
{
    // Equal seed and scale must reproduce the digest exactly, while changing either the seed or
    // the scale alone must change it.
    const QByteArray first = digest(5, 0.1);
    QCOMPARE(digest(5, 0.1), first);
    QVERIFY(digest(6, 0.1) != first);
    QVERIFY(digest(5, 0.2) != first);
}

void TestDemoData::scaleMustBePositive()
{
    HashSink sink;
    // Zero and negative scales are rejected, and so is 1000, so the accepted range also has an
    // upper bound. One sink serves all three calls because every call throws.
    for (double scale : {0.0, -1.0, 1000.0}) {
        DemoOptions options;
        options.scale = scale;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, generateDemoData(options, sink));
    }
}

void TestDemoData::everyBusinessTableIsFilled()
{
    // A tiny scale still fills every table.
    const auto tiny = demoDatabase(0.05);
    // The list comes from plantTableNames, so a table added there is checked here too. A -1 from a
    // failing query also fails, with the table name as the message.
    for (const QString &table : norva::plantdb::plantTableNames()) {
        // Filled only by the server's accounting routine when the error path runs.
        if (table == QLatin1String("INCONSISTENCIA_CONTABILIZACAO"))
            continue;
        QVERIFY2(count(tiny.get(), "SELECT COUNT(*) FROM " + table) > 0, qPrintable(table));
    }
}

void TestDemoData::referencesPointToExistingRows()
{
    QCOMPARE(count(m_db.get(), "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

void TestDemoData::coversEveryKindOfMovement_data()
{
    // Each row is a COUNT for one kind of data that must occur at least once in the shared
    // database.
    QTest::addColumn<QString>("sql");

    QTest::newRow("inactive families") << "SELECT COUNT(*) FROM FAMILIA WHERE ATIVO = 0";
    // Walks from box to product, group and family, so only boxes whose family is inactive are
    // counted.
    QTest::newRow("boxes of inactive families")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN PRODUTO P USING (SEQUENCIAL_PRODUTO) "
           "JOIN GRUPO G USING (ID_GRUPO) JOIN FAMILIA F USING (ID_FAMILIA) WHERE F.ATIVO = 0";
    QTest::newRow("boxes on lines counting pieces")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN PRODUTO P USING (SEQUENCIAL_PRODUTO) "
           "JOIN LINHA LI USING (SEQUENCIAL_LINHA) WHERE LI.ORIGEM = 'T'";
    QTest::newRow("boxes on other lines")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN PRODUTO P USING (SEQUENCIAL_PRODUTO) "
           "JOIN LINHA LI USING (SEQUENCIAL_LINHA) WHERE LI.ORIGEM <> 'T'";
    QTest::newRow("products in no mix")
        << "SELECT COUNT(*) FROM PRODUTO WHERE SEQUENCIAL_PRODUTO NOT IN (SELECT SEQUENCIAL_PRODUTO FROM PRODUTO_MIX_ITEM)";
    QTest::newRow("sheets with Null operation") << "SELECT COUNT(*) FROM TABELA_PCP WHERE OPERACAO IS NULL";
    QTest::newRow("sheets with operation P") << "SELECT COUNT(*) FROM TABELA_PCP WHERE OPERACAO = 'P'";
    QTest::newRow("sheets with a sales order") << "SELECT COUNT(*) FROM TABELA_PCP WHERE ID_ORDEM_VENDA IS NOT NULL";
    QTest::newRow("items with their own sales order") << "SELECT COUNT(*) FROM ITEM_TABELA_PCP WHERE ID_ORDEM_VENDA IS NOT NULL";
    QTest::newRow("sales orders without destination") << "SELECT COUNT(*) FROM ORDEM_VENDA WHERE ID_DESTINO_ABATE IS NULL";
    QTest::newRow("undated items with boxes")
        << "SELECT COUNT(*) FROM ITEM_TABELA_PCP I WHERE DATA_PRODUCAO IS NULL "
           "AND EXISTS (SELECT 1 FROM LOTE_ENTRADA L WHERE L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP)";
    QTest::newRow("items without traceability code") << "SELECT COUNT(*) FROM ITEM_TABELA_PCP WHERE RASTREABILIDADE IS NULL";
    QTest::newRow("items without company") << "SELECT COUNT(*) FROM ITEM_TABELA_PCP WHERE CODIGO_EMPRESA IS NULL";
    QTest::newRow("items without boxes")
        << "SELECT COUNT(*) FROM ITEM_TABELA_PCP I WHERE NOT EXISTS "
           "(SELECT 1 FROM LOTE_ENTRADA L WHERE L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP)";
    // Together with the next row, company 1 needs traceability codes both stored with the BR
    // prefix and stored without it.
    QTest::newRow("codes stored already prefixed")
        << "SELECT COUNT(*) FROM ITEM_TABELA_PCP I JOIN TABELA_PCP T USING (ID_TABELA_PCP) "
           "WHERE T.CODIGO_EMPRESA = 1 AND I.RASTREABILIDADE LIKE 'BR%'";
    QTest::newRow("codes of the prefixed company without prefix")
        << "SELECT COUNT(*) FROM ITEM_TABELA_PCP I JOIN TABELA_PCP T USING (ID_TABELA_PCP) "
           "WHERE T.CODIGO_EMPRESA = 1 AND I.RASTREABILIDADE NOT LIKE 'BR%'";
    QTest::newRow("boxes without chamber") << "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE ID_CAMARA IS NULL";
    QTest::newRow("boxes with certificate") << "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE CERTIFICADO_SANITARIO IS NOT NULL";
    QTest::newRow("boxes without certificate") << "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE CERTIFICADO_SANITARIO IS NULL";
    QTest::newRow("boxes without weight or tare")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE PESO IS NULL OR TARA_TOTAL IS NULL";
    QTest::newRow("requisitioned boxes") << "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE ID_REQUISICAO_PRODUTO_ITEM IS NOT NULL";
    QTest::newRow("reprocessing output boxes")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN ITEM_TABELA_PCP I USING (ID_ITEM_TABELA_PCP) "
           "JOIN TABELA_PCP T USING (ID_TABELA_PCP) WHERE T.OPERACAO = 'R'";
    QTest::newRow("received boxes on undated items")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN ITEM_TABELA_PCP I USING (ID_ITEM_TABELA_PCP) "
           "WHERE L.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL AND I.DATA_PRODUCAO IS NULL";
    QTest::newRow("received boxes on dated items")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN ITEM_TABELA_PCP I USING (ID_ITEM_TABELA_PCP) "
           "WHERE L.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL AND I.DATA_PRODUCAO IS NOT NULL";
    QTest::newRow("returned boxes") << "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE ID_ITEM_LOTE_DEVOLUCAO IS NOT NULL";
    // All four conditions must hold on one box: it was returned, it was shipped again, its item is
    // undated and its sheet has operation P.
    QTest::newRow("returned boxes shipped again from undated items of P sheets")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN ITEM_TABELA_PCP I USING (ID_ITEM_TABELA_PCP) "
           "JOIN TABELA_PCP T USING (ID_TABELA_PCP) WHERE L.ID_ITEM_LOTE_DEVOLUCAO IS NOT NULL "
           "AND L.ID_ITEM_PEDIDO_LOTE IS NOT NULL AND I.DATA_PRODUCAO IS NULL AND T.OPERACAO = 'P'";
    QTest::newRow("inventory write-offs") << "SELECT COUNT(*) FROM INVENTARIO_CANCELADAS";
    // Joining on both the box's item and the weighed product keeps only weighings of the item's
    // own product. The production order must belong to a sheet with operation R.
    QTest::newRow("weighings into reprocessing sheets, same product as the item")
        << "SELECT COUNT(*) FROM PESAGEM_DESOSSA PD JOIN LOTE_ENTRADA L USING (ID_LOTE_ENTRADA) "
           "JOIN ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP "
           "AND I.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO JOIN ORDEM_PRODUCAO OP USING (ID_ORDEM_PRODUCAO) "
           "JOIN TABELA_PCP T ON T.ID_TABELA_PCP = OP.ID_TABELA_PCP WHERE T.OPERACAO = 'R'";
    QTest::newRow("weighed boxes of undated items")
        << "SELECT COUNT(*) FROM PESAGEM_DESOSSA PD JOIN LOTE_ENTRADA L USING (ID_LOTE_ENTRADA) "
           "JOIN ITEM_TABELA_PCP I USING (ID_ITEM_TABELA_PCP) WHERE I.DATA_PRODUCAO IS NULL";
    QTest::newRow("shipped boxes of billed orders")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN ITEM_PEDIDO_LOTE IPL USING (ID_ITEM_PEDIDO_LOTE) "
           "JOIN ITEM_PEDIDO IP USING (SEQUENCIAL_ITEM_PEDIDO) JOIN PEDIDO PE USING (SEQUENCIAL_PEDIDO) "
           "WHERE PE.DATA_FATURAMENTO IS NOT NULL";
    QTest::newRow("boxes on unbilled orders")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN ITEM_PEDIDO_LOTE IPL USING (ID_ITEM_PEDIDO_LOTE) "
           "JOIN ITEM_PEDIDO IP USING (SEQUENCIAL_ITEM_PEDIDO) JOIN PEDIDO PE USING (SEQUENCIAL_PEDIDO) "
           "WHERE PE.DATA_FATURAMENTO IS NULL";
    QTest::newRow("orders on no manifest") << "SELECT COUNT(*) FROM PEDIDO WHERE SEQUENCIAL_ROMANEIO IS NULL";
    QTest::newRow("orders without container")
        << "SELECT COUNT(*) FROM PEDIDO PE WHERE NOT EXISTS (SELECT 1 FROM CONTAINER C WHERE C.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO)";
    // The inner query keeps one row per order with exactly one container, and the outer COUNT
    // counts those orders; the next row does the same for two.
    QTest::newRow("orders with one container")
        << "SELECT COUNT(*) FROM (SELECT SEQUENCIAL_PEDIDO FROM CONTAINER GROUP BY 1 HAVING COUNT(*) = 1)";
    QTest::newRow("orders with two containers")
        << "SELECT COUNT(*) FROM (SELECT SEQUENCIAL_PEDIDO FROM CONTAINER GROUP BY 1 HAVING COUNT(*) = 2)";
    QTest::newRow("containers without certificate") << "SELECT COUNT(*) FROM CONTAINER WHERE CERTIFICADO IS NULL";
    // Counts the distinct first two bytes among the stored logos and subtracts one. The result is
    // positive only when at least two different headers occur; if every logo shares one header it
    // is 0 and the row fails.
    QTest::newRow("logos in PNG and BMP")
        << "SELECT COUNT(DISTINCT hex(substr(LOGOTIPO, 1, 2))) - 1 FROM EMPRESA WHERE LOGOTIPO IS NOT NULL";
    QTest::newRow("a company without logo") << "SELECT COUNT(*) FROM EMPRESA WHERE LOGOTIPO IS NULL";
    QTest::newRow("wording of a constraint error")
        << "SELECT COUNT(*) FROM ERRO_MENSAGEM WHERE PADRAO = 'ORA-00001'";
    QTest::newRow("pending inconsistencies of an on-line accounting")
        << "SELECT COUNT(*) FROM INCONSISTENCIA_PENDENTE WHERE DESCRICAO_ERRO LIKE 'CTB_ONLINE%'";
}

void TestDemoData::coversEveryKindOfMovement()
{
    QFETCH(QString, sql);
    // A -1 from a broken query fails here as well, and the SQL itself is the failure message.
    QVERIFY2(count(m_db.get(), sql) > 0, qPrintable(sql));
}

void TestDemoData::staysConsistent_data()
{
    QTest::addColumn<QString>("sql");

    // Each row counts violations of one rule, so the expected count is 0.
    QTest::newRow("a box has the product of its item")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN ITEM_TABELA_PCP I USING (ID_ITEM_TABELA_PCP) "
           "WHERE L.SEQUENCIAL_PRODUTO <> I.SEQUENCIAL_PRODUTO";
    // SQLite evaluates each IS NOT NULL and EXISTS as 0 or 1, and + binds tighter than >, so the
    // four exits are summed per box. A box that is both shipped and weighed sums to 2 and is
    // counted.
    QTest::newRow("a box leaves stock at most one way")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L WHERE (L.ID_ITEM_PEDIDO_LOTE IS NOT NULL) "
           "+ EXISTS (SELECT 1 FROM INVENTARIO_CANCELADAS C WHERE C.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA) "
           "+ EXISTS (SELECT 1 FROM PESAGEM_DESOSSA P WHERE P.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA) "
           "+ (L.ID_REQUISICAO_PRODUTO_ITEM IS NOT NULL) > 1";
    // IS NOT compares NULL-safely: a written-off box with no exit date compares date(NULL) with a
    // real inventory date and counts as a mismatch. With <> it would drop out.
    QTest::newRow("written-off boxes leave on the inventory's day")
        << "SELECT COUNT(*) FROM INVENTARIO_CANCELADAS C JOIN LOTE_ENTRADA L USING (ID_LOTE_ENTRADA) "
           "JOIN INVENTARIO_PRODUTO IP USING (ID_INVENTARIO_PRODUTO) JOIN INVENTARIO I USING (ID_INVENTARIO) "
           "WHERE date(L.DATA_MOVIMENTACAO_SAIDA) IS NOT date(I.DATA)";
    QTest::newRow("inventory of the box's company")
        << "SELECT COUNT(*) FROM INVENTARIO_CANCELADAS C JOIN LOTE_ENTRADA L USING (ID_LOTE_ENTRADA) "
           "JOIN ITEM_TABELA_PCP IT USING (ID_ITEM_TABELA_PCP) JOIN TABELA_PCP T USING (ID_TABELA_PCP) "
           "JOIN INVENTARIO_PRODUTO IP USING (ID_INVENTARIO_PRODUTO) JOIN INVENTARIO I USING (ID_INVENTARIO) "
           "JOIN ALMOXARIFADO A USING (ID_ALMOXARIFADO) WHERE A.CODIGO_EMPRESA <> T.CODIGO_EMPRESA";
    QTest::newRow("weighing after production")
        << "SELECT COUNT(*) FROM PESAGEM_DESOSSA P JOIN LOTE_ENTRADA L USING (ID_LOTE_ENTRADA) "
           "WHERE P.DATA_MOVIMENTO < L.DATA_PRODUCAO";
    QTest::newRow("shipped on or after production")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN ITEM_PEDIDO_LOTE USING (ID_ITEM_PEDIDO_LOTE) "
           "JOIN ITEM_PEDIDO IP USING (SEQUENCIAL_ITEM_PEDIDO) JOIN PEDIDO PE USING (SEQUENCIAL_PEDIDO) "
           "WHERE PE.DATA_FATURAMENTO < L.DATA_PRODUCAO";
    QTest::newRow("order item of the box's product")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN ITEM_PEDIDO_LOTE USING (ID_ITEM_PEDIDO_LOTE) "
           "JOIN ITEM_PEDIDO IP USING (SEQUENCIAL_ITEM_PEDIDO) WHERE IP.SEQUENCIAL_PRODUTO <> L.SEQUENCIAL_PRODUTO";
    // With IS NOT, a box on an unbilled order passes only if its exit date is also NULL. A billed
    // box passes only if it leaves on the billing day; date() ignores the time of day.
    QTest::newRow("billed boxes carry the billing date as exit")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA L JOIN ITEM_PEDIDO_LOTE USING (ID_ITEM_PEDIDO_LOTE) "
           "JOIN ITEM_PEDIDO IP USING (SEQUENCIAL_ITEM_PEDIDO) JOIN PEDIDO PE USING (SEQUENCIAL_PEDIDO) "
           "WHERE date(PE.DATA_FATURAMENTO) IS NOT date(L.DATA_MOVIMENTACAO_SAIDA)";
    // NULL labels drop out, because NOT GLOB on NULL is NULL. Every other value must be a
    // four-digit year, two-digit month and day, a space, then two-digit hours, minutes and
    // seconds.
    QTest::newRow("dates in the stored form")
        << "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE DATA_ETIQUETA NOT GLOB "
           "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'";
    // COUNT(DISTINCT) ignores NULLs, so each repeated code and each NULL code adds 1; for example,
    // 100 products with 99 distinct codes give 1.
    QTest::newRow("product codes unique") << "SELECT COUNT(*) - COUNT(DISTINCT CODIGO_PRODUTO) FROM PRODUTO";
}

void TestDemoData::staysConsistent()
{
    QFETCH(QString, sql);
    // Comparing with 0 also catches the -1 of a query that failed to run.
    QCOMPARE(count(m_db.get(), sql), 0);
}

void TestDemoData::periodEndsOnTheLastDay()
{
    DemoStats stats;
    const auto db = demoDatabase(0.25, &stats);
    // A quarter of the 30 days reported at scale 1.0 is 7.5, and the generator reports 8.
    QCOMPARE(stats.days, 8); // a quarter of a month
    // The sheets must fall within the eight days ending on the last day: none after its final
    // second, none before midnight seven days earlier, and at least one at midnight of the last
    // day. The text comparisons work because dates are stored in a fixed-width form that sorts as
    // text. Billing must not pass the last day either.
    QCOMPARE(count(db.get(), "SELECT COUNT(*) FROM TABELA_PCP WHERE DATA > '2024-06-30 23:59:59'"), 0);
    QCOMPARE(count(db.get(), "SELECT COUNT(*) FROM TABELA_PCP WHERE DATA < '2024-06-23 00:00:00'"), 0);
    QVERIFY(count(db.get(), "SELECT COUNT(*) FROM TABELA_PCP WHERE DATA = '2024-06-30 00:00:00'") > 0);
    QCOMPARE(count(db.get(), "SELECT COUNT(*) FROM PEDIDO WHERE DATA_FATURAMENTO > '2024-06-30 23:59:59'"), 0);
}

void TestDemoData::oneMonthIsAboutFiftyThousandBoxes()
{
    DemoStats stats;
    const auto db = demoDatabase(1.0, &stats);
    QCOMPARE(stats.days, 30);
    const qint64 boxes = count(db.get(), "SELECT COUNT(*) FROM LOTE_ENTRADA");
    // The count in the database must equal what the generator reported writing, so the sink
    // neither lost nor added boxes.
    QCOMPARE(boxes, stats.rowsPerTable.at("LOTE_ENTRADA"));
    // Both bounds are exclusive, so 40001 to 59999 boxes pass; on failure the actual count is the
    // message.
    QVERIFY2(boxes > 40000 && boxes < 60000, qPrintable(QString::number(boxes)));
}

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
