/*
 * Tests the stock-movement report run on every engine that PlantEngines provides. init loads the
 * shared reference rows in kBase, and each case then adds items, lots, shipments, inventories and
 * weighings through the string builders below. run executes MovimentacaoRun from the design text
 * and copies each result row into a map. summaries reduces a row to its kind, counts, document and
 * traceability code, and balancesFollow recomputes the running balances per partition to check the
 * printed ones. The cases cover each entry and output branch, the column list, the filters, the
 * family and chamber breaks, partitioning, the period bounds and manifest mode.
 */
#include "PlantEngines.h"
#include "module/U_NORVA.h"
#include "platform/db/Query.h"
#include "report/MovimentacaoRun.h"

#include <QTest>

using norva::db::Query;

namespace {

// Reference data every case shares: two companies (the first formats traceability codes with
// the prefix "BR"), two families, a line that counts pieces, three products, one mix holding
// only product 200, two chambers, a sales order to country 1 with destination "UE".
const QStringList kBase = {
    "INSERT INTO EMPRESA VALUES (1, 'Frigorífico Um', NULL, 'BR'), (2, 'Frigorífico Dois', NULL, NULL)",
    "INSERT INTO FAMILIA VALUES (1, 10, 'BOVINOS', 1), (2, 20, 'SUINOS', 1)",
    "INSERT INTO GRUPO VALUES (1, 1, 'G1'), (2, 2, 'G2')",
    "INSERT INTO LINHA VALUES (1, 'PECAS', 'T'), (2, 'CAIXAS', 'C')",
    "INSERT INTO PRODUTO VALUES (1, 100, 'PICANHA', 1, 2), (2, 200, 'COSTELA', 1, 1), (3, 300, 'LOMBO', 2, 2)",
    "INSERT INTO PRODUTO_MIX VALUES (1, 'MIX A')",
    "INSERT INTO PRODUTO_MIX_ITEM VALUES (1, 2)",
    "INSERT INTO CAMARA VALUES (1, 5, 'CAMARA CINCO'), (2, 6, 'CAMARA SEIS')",
    "INSERT INTO PAIS VALUES (55, 'BRASIL'), (1, 'EUA')",
    "INSERT INTO DESTINO_ABATE VALUES (1, 'UE', 'UNIAO EUROPEIA')",
    "INSERT INTO ORDEM_VENDA VALUES (1, 1, 1)",
    "INSERT INTO ALMOXARIFADO VALUES (1, 1, 'ALMOX UM'), (2, 2, 'ALMOX DOIS')",
    // sheets: 1 production, 2 reprocessing, 3 without operation, 4 of company 2
    "INSERT INTO TABELA_PCP VALUES (1, 1, 'P', NULL, '2026-03-02 00:00:00'), (2, 1, 'R', NULL, '2026-03-10 00:00:00'),"
    " (3, 1, NULL, NULL, '2026-03-02 00:00:00'), (4, 2, 'P', NULL, '2026-03-02 00:00:00')",
    "INSERT INTO ORDEM_PRODUCAO VALUES (1, 2), (2, 1)",
    "INSERT INTO ROMANEIO VALUES (900, 1, '2026-03-20 00:00:00', 'ABC1234'), (901, 1, '2026-03-21 00:00:00', 'XYZ9876')",
};

// The columns go in this order: id, sheet, product, company (first part of extra), trace, a fixed
// timestamp, the item date, and sales order (second part of extra). An empty trace or date becomes
// NULL, and a date gets a midnight time.
QString item(int id, int sheet, int product, const QString &trace, const QString &date,
             const QString &extra = "NULL, NULL")
{
    // extra: CODIGO_EMPRESA, ID_ORDEM_VENDA
    const QString d = date.isEmpty() ? "NULL" : "'" + date + " 00:00:00'";
    const QString t = trace.isEmpty() ? "NULL" : "'" + trace + "'";
    // extra must use exactly ", " as its separator; a missing part comes back from value() as an
    // empty string.
    const QList<QString> e = extra.split(", ");
    return QString("INSERT INTO ITEM_TABELA_PCP VALUES (%1, %2, %3, %4, %5, '2026-02-27 00:00:00', %6, %7)")
        .arg(id).arg(sheet).arg(product).arg(e.value(0), t, d, e.value(1));
}

// A box: lot id, item, product, production date (and time), weight, tare, pieces, chamber,
// certificate; the link columns default to null.
QString lot(int id, int itm, int product, const QString &produced, double peso = 10, double tara = 1,
            int pecas = 2, const QString &camara = "NULL", const QString &cert = "'C1'",
            const QString &links = "NULL, NULL, NULL, NULL", const QString &saida = "NULL")
{
    // The columns are id, item, product, production time, weight, tare, pieces, chamber id,
    // certificate, a fixed timestamp, output time and the four links. As the cases use them, the
    // links are requisition, reception item, returned-goods item and order-item link. The last
    // four placeholders are filled by one multi-argument arg call, which substitutes in a single
    // pass.
    return QString("INSERT INTO LOTE_ENTRADA VALUES (%1, %2, %3, '%4', %5, %6, %7, %8, %9, '2026-03-15 08:30:00', %10, %11)")
        .arg(id).arg(itm).arg(product).arg(produced).arg(peso).arg(tara).arg(pecas).arg(camara, cert, saida, links);
}

// Shipping: order (billed at `billed`, or unbilled) on a manifest, one item, the lot link.
QStringList shipment(int order, const QString &manifest, const QString &billed, int itemPedido, int product,
                     int link, int containers = 0)
{
    // An empty billed time inserts NULL, which leaves the order unbilled; the last row ties the
    // lot link id to the order item.
    QStringList s{
        QString("INSERT INTO PEDIDO VALUES (%1, 1, %2, %3)").arg(order).arg(manifest, billed.isEmpty() ? "NULL" : "'" + billed + "'"),
        QString("INSERT INTO ITEM_PEDIDO VALUES (%1, %2, %3)").arg(itemPedido).arg(order).arg(product),
        QString("INSERT INTO ITEM_PEDIDO_LOTE VALUES (%1, %2)").arg(link).arg(itemPedido),
    };
    // Container ids are order*10+c, and %1 appears twice, so order 1 with two containers gets ids
    // 10 and 11, named CONT10 and CONT11.
    for (int c = 0; c < containers; ++c)
        s << QString("INSERT INTO CONTAINER VALUES (%1, %2, 'CONT%1', 'CERT%1')").arg(order * 10 + c).arg(order);
    return s;
}

// Defaults are company 1 and a period of one whole month, with the base date on its last day;
// every other parameter keeps its default.
MovimentacaoParametros defaults()
{
    MovimentacaoParametros p;
    p.codigoEmpresa = 1;
    p.dataInicial = QDate(2026, 3, 1);
    p.dataFinal = QDate(2026, 3, 31);
    p.dataBase = QDate(2026, 3, 31);
    return p;
}

using Row = QVariantMap;

QList<Row> run(const MovimentacaoParametros &p, MovimentacaoRun::Outcome *outcome = nullptr)
{
    Query q("Data_Base");
    // Each run starts from the design text, so a parameter change between runs never sees text
    // edited by an earlier run.
    const auto o = MovimentacaoRun::execute(q, MovimentacaoRun::designText(), p);
    if (outcome)
        *outcome = o;
    QList<Row> rows;
    // A refused run, such as ManifestMissing, leaves the query inactive and gives an empty list.
    if (!q.isActive())
        return rows;
    while (!q.eof()) {
        Row r;
        for (const QString &f : q.fieldNames())
            r.insert(f, q.fieldByName(f).value());
        rows << r;
        q.next();
    }
    return rows;
}

// One line per row: ORDEM, production/entry/output counts, document, traceability code.
QString summary(const Row &r)
{
    // Rows show the entry document by default. An output row shows its process and output document
    // instead, so an empty DOCUMENTO_SAIDA yields "Romaneio " with a trailing space.
    QString doc = r["DOCUMENTO_ENTRADA"].toString();
    if (!r["PROCESSO_SAIDA"].isNull())
        doc = r["PROCESSO_SAIDA"].toString() + " " + r["DOCUMENTO_SAIDA"].toString();
    // The format is ORDEM:production/entry/output:document:trace. For example, "2:0/0/1:Romaneio
    // :BRA1" is one shipped box, and arg prints 1.0 as "1".
    return QString("%1:%2/%3/%4:%5:%6")
        .arg(r["ORDEM"].toInt())
        .arg(r["QTDE_PRODUCAO"].toDouble())
        .arg(r["QTDE_RECEPCAO"].toDouble())
        .arg(r["QTDE_SAIDA"].toDouble())
        .arg(doc, r["RASTREABILIDADE"].toString());
}

QStringList summaries(const QList<Row> &rows)
{
    QStringList s;
    for (const Row &r : rows)
        s << summary(r);
    return s;
}

QString partitionKey(const Row &r)
{
    // Rows with the same family, chamber, product code (trimmed of padding), trace, certificate
    // and production date share one running balance.
    return QStringList{r["CODIGO_FAMILIA"].toString(), r["DESCRICAO_CAMARA"].toString(),
                       r["CODIGO_PRODUTO"].toString().trimmed(), r["RASTREABILIDADE"].toString(),
                       r["CERTIFICADO_SANITARIO"].toString(), r["DATA_PRODUCAO"].toString()}
        .join('|');
}

// Every printed balance follows from the row above it in the same partition.
bool balancesFollow(const QList<Row> &rows)
{
    // Each partition keeps four running sums: count, net weight, gross weight and pieces.
    QHash<QString, QList<double>> balance;
    for (const Row &r : rows) {
        const QString k = partitionKey(r);
        // Each row adds production plus entry minus output to its partition's sums, then checks
        // them against its printed SDF columns with a 1e-9 tolerance. For example, three produced
        // then one shipped gives balances of 3 and then 2.
        QList<double> b = balance.value(k, {0, 0, 0, 0});
        b[0] += r["QTDE_PRODUCAO"].toDouble() + r["QTDE_RECEPCAO"].toDouble() - r["QTDE_SAIDA"].toDouble();
        b[1] += r["PESO_LIQ_PRODUCAO"].toDouble() + r["PESO_LIQ_RECEPCAO"].toDouble() - r["PESO_LIQ_SAIDA"].toDouble();
        b[2] += r["PESO_BRUTO_PRODUCAO"].toDouble() + r["PESO_BRUTO_RECEPCAO"].toDouble() - r["PESO_BRUTO_SAIDA"].toDouble();
        b[3] += r["QTDE_PECAS_PRODUCAO"].toDouble() + r["QTDE_PECAS_RECEPCAO"].toDouble() - r["QTDE_PECAS_SAIDA"].toDouble();
        balance[k] = b;
        const QList<double> got{r["SDF_QUANTIDADE"].toDouble(), r["SDF_PESO_LIQUIDO"].toDouble(),
                                r["SDF_PESO_BRUTO"].toDouble(), r["SDF_QUANTIDADE_PECAS"].toDouble()};
        for (int i = 0; i < 4; ++i)
            if (qAbs(got[i] - b[i]) > 1e-9) {
                qWarning("balance %d of %s: got %f, expected %f", i, qPrintable(k), got[i], b[i]);
                return false;
            }
    }
    return true;
}

} // namespace

class TestMovimentacao : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void branches_data();
    void branches();
    void columnsAreThoseOfTheReport();
    void conditions_data();
    void conditions();
    void familyBreakOffKeepsBalances();
    void chamberBreak();
    void unaddressedLotKeepsOnePartition();
    void reformattedCodeFormsOnePartition();
    void zeroCountGroupIsDropped();
    void runningBalancesAndContainers();
    void lastDayOfThePeriodCounts();
    void manifestMode();
    void manifestModeWithoutManifest();
    void manifestWithoutBilledOrdersUsesToday();
    void unknownChamberNumberIsRefused();
    void sectionsFollowTheMode();

private:
    std::unique_ptr<PlantEngineFixture> m_fx;
};

void TestMovimentacao::initTestCase_data()
{
    PlantEngines::addRows();
}

void TestMovimentacao::init()
{
    PLANT_ENGINE_INIT(m_fx);
    QVERIFY(m_fx->exec(kBase));
}

void TestMovimentacao::cleanup()
{
    m_fx.reset();
}

void TestMovimentacao::branches_data()
{
    // Each row gives the extra setup statements and the expected summaries in result order.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("expected");
    const QString in = "2026-03-05 00:00:00";
    const QString before = "2026-02-20 00:00:00";
    const QString none = "NULL, NULL, NULL, NULL";

    QTest::newRow("production, dated item")
        << QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in)} << QStringList{"1:1/0/0::BRA1"};
    QTest::newRow("production, undated item")
        << QStringList{item(1, 1, 1, "A1", ""), lot(1, 1, 1, in)} << QStringList{"1:1/0/0::BRA1"};
    QTest::newRow("production of a dated item outside the period is left out")
        << QStringList{item(1, 1, 1, "A1", "2026-02-20"), lot(1, 1, 1, in)} << QStringList{};
    QTest::newRow("lot outside the period is left out")
        << QStringList{item(1, 1, 1, "A1", ""), lot(1, 1, 1, before)} << QStringList{};
    // Sheet 3 has no operation code, yet its box still counts as production.
    QTest::newRow("sheet without operation produces")
        << QStringList{item(1, 3, 1, "A1", "2026-03-05"), lot(1, 1, 1, in)} << QStringList{"1:1/0/0::BRA1"};
    // Product 2's line counts pieces, so the produced quantity is the lot's 7 pieces and not one
    // box.
    QTest::newRow("line counting pieces")
        << QStringList{item(1, 1, 2, "A1", "2026-03-05"), lot(1, 1, 2, in, 10, 1, 7)} << QStringList{"1:7/0/0::BRA1"};
    // A lot whose first link is set produces no row at all.
    QTest::newRow("lot on a requisition is no movement")
        << QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "5, NULL, NULL, NULL")}
        << QStringList{};
    // Sheet 2 is a reprocessing sheet, so the box is an entry (ORDEM 1, entry 1) with an "OP"
    // document instead of production.
    QTest::newRow("reprocessing entry, dated")
        << QStringList{item(1, 2, 1, "A1", "2026-03-05"), lot(1, 1, 1, in)} << QStringList{"1:0/1/0:OP 2:BRA1"};
    QTest::newRow("reprocessing entry, undated")
        << QStringList{item(1, 2, 1, "A1", ""), lot(1, 1, 1, in)} << QStringList{"1:0/1/0:OP 2:BRA1"};
    // The lot's second link points at reception item 1, and note 4455 shows as "NF 4455".
    const QStringList reception{"INSERT INTO RECEPCAO_PRODUTO VALUES (1, '4455', '2026-03-06 00:00:00')",
                                "INSERT INTO ITEM_RECEPCAO_PRODUTO VALUES (1, 1)"};
    QTest::newRow("reception, dated")
        << (reception + QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, 1, NULL, NULL")})
        << QStringList{"1:0/1/0:NF 4455:BRA1"};
    QTest::newRow("reception, undated")
        << (reception + QStringList{item(1, 1, 1, "A1", ""), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, 1, NULL, NULL")})
        << QStringList{"1:0/1/0:NF 4455:BRA1"};
    // With its third link set to returned item 1, the lot becomes entry ORDEM 3 with document "BO
    // 77".
    const QStringList returned{"INSERT INTO BOLETIM_OCORRENCIA_DEV_ITEM VALUES (1, 77)",
                               "INSERT INTO ITEM_LOTE_DEVOLUCAO VALUES (1, 1)"};
    QTest::newRow("returned goods, dated")
        << (returned + QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, 1, NULL")})
        << QStringList{"3:0/1/0:BO 77:BRA1"};
    QTest::newRow("returned goods, undated")
        << (returned + QStringList{item(1, 1, 1, "A1", ""), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, 1, NULL")})
        << QStringList{"3:0/1/0:BO 77:BRA1"};
    // A lot with an output time, listed as cancelled in inventory 3, gives its production row
    // followed by an ORDEM 5 output.
    QTest::newRow("inventory write-off")
        << QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", none, "'2026-03-09 14:00:00'"),
                       "INSERT INTO INVENTARIO VALUES (3, 1, '2026-03-09 00:00:00')",
                       "INSERT INTO INVENTARIO_PRODUTO VALUES (30, 3, 1)", "INSERT INTO INVENTARIO_CANCELADAS VALUES (30, 1)"}
        << QStringList{"1:1/0/0::BRA1", "5:0/0/1:Inventário 3:BRA1"};
    // A PESAGEM_DESOSSA weighing of the lot's own product becomes an ORDEM 5 output, whether or
    // not the item is dated.
    for (const bool dated : {true, false})
        QTest::newRow(dated ? "output to reprocessing, dated" : "output to reprocessing, undated")
            << QStringList{item(1, 1, 1, "A1", dated ? "2026-03-05" : ""), lot(1, 1, 1, in),
                           "INSERT INTO PESAGEM_DESOSSA VALUES (1, 1, 1, 1, '2026-03-11 16:00:00')"}
            << QStringList{"1:1/0/0::BRA1", "5:0/0/1:Ordem Produção 2:BRA1"};
    QTest::newRow("weighing of another product is no output")
        << QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in),
                       "INSERT INTO PESAGEM_DESOSSA VALUES (1, 1, 2, 1, '2026-03-11 16:00:00')"}
        << QStringList{"1:1/0/0::BRA1"};
    // A billed order on manifest 900 gives an ORDEM 2 output. The manifest number stays out of the
    // document unless visualizarRomaneio is set.
    QTest::newRow("shipping")
        << (shipment(1, "900", "2026-03-20 09:00:00", 1, 1, 1)
            + QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, 1")})
        << QStringList{"1:1/0/0::BRA1", "2:0/0/1:Romaneio :BRA1"};
    QTest::newRow("shipping of an undated item dated by its lot")
        << (shipment(1, "900", "2026-03-20 09:00:00", 1, 1, 1)
            + QStringList{item(1, 1, 1, "A1", ""), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, 1")})
        << QStringList{"1:1/0/0::BRA1", "2:0/0/1:Romaneio :BRA1"};
    // Unbilled orders and orders billed after the base date give no output. A billing at 23:59:59
    // on the base date still counts, so the whole base day is included.
    QTest::newRow("unbilled order is no output")
        << (shipment(1, "900", "", 1, 1, 1)
            + QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, 1")})
        << QStringList{"1:1/0/0::BRA1"};
    QTest::newRow("order billed after the base date is no output")
        << (shipment(1, "900", "2026-04-01 00:00:00", 1, 1, 1)
            + QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, 1")})
        << QStringList{"1:1/0/0::BRA1"};
    QTest::newRow("order billed late on the base date is an output")
        << (shipment(1, "900", "2026-03-31 23:59:59", 1, 1, 1)
            + QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, 1")})
        << QStringList{"1:1/0/0::BRA1", "2:0/0/1:Romaneio :BRA1"};
    // Returned goods that are shipped again give entry ORDEM 3 and output ORDEM 4.
    const QStringList returnedShip = returned + shipment(1, "900", "2026-03-20 09:00:00", 1, 1, 1);
    QTest::newRow("shipping of returned goods, dated")
        << (returnedShip + QStringList{item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, 1, 1")})
        << QStringList{"3:0/1/0:BO 77:BRA1", "4:0/0/1:Romaneio :BRA1"};
    QTest::newRow("shipping of returned goods, undated")
        << (returnedShip + QStringList{item(1, 1, 1, "A1", ""), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, 1, 1")})
        << QStringList{"3:0/1/0:BO 77:BRA1", "4:0/0/1:Romaneio :BRA1"};
    // For an undated item on a sheet with no operation or on a reprocessing sheet, only the return
    // entry is listed, with no shipping row.
    QTest::newRow("shipping of returned goods, undated, on a sheet without operation")
        << (returnedShip + QStringList{item(1, 3, 1, "A1", ""), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, 1, 1")})
        << QStringList{"3:0/1/0:BO 77:BRA1"};
    QTest::newRow("shipping of returned goods, undated, reprocessing sheet")
        << (returnedShip + QStringList{item(1, 2, 1, "A1", ""), lot(1, 1, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, 1, 1")})
        << QStringList{"3:0/1/0:BO 77:BRA1"};
}

void TestMovimentacao::branches()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, expected);
    QVERIFY(m_fx->exec(setup));
    const auto rows = run(defaults());
    QCOMPARE(summaries(rows), expected);
    // Besides the summaries, every branch must keep consistent running balances.
    QVERIFY(balancesFollow(rows));
}

void TestMovimentacao::columnsAreThoseOfTheReport()
{
    // Only the result's column names and their order are checked; no rows are read.
    Query q("Data_Base");
    MovimentacaoRun::execute(q, MovimentacaoRun::designText(), defaults());
    QCOMPARE(q.fieldNames(),
             (QStringList{"ORDEM", "CODIGO_FAMILIA", "DESCRICAO", "DATA_ABATE", "CODIGO_PRODUTO",
                          "DESCRICAO_PRODUTO", "RASTREABILIDADE", "CERTIFICADO_SANITARIO", "SIGLA",
                          "DESCRICAO_CAMARA", "ORDEM_PRODUCAO_SAIDA_REP", "SEQUENCIAL_ROMANEIO",
                          "GRUPO_DATA_PRODUCAO", "DATA_PRODUCAO", "DOCUMENTO_ENTRADA", "DATA_MOVIMENTACAO",
                          "PROCESSO_SAIDA", "DOCUMENTO_SAIDA", "DATA_RECEPCAO", "QTDE_PRODUCAO",
                          "QTDE_PECAS_PRODUCAO", "PESO_LIQ_PRODUCAO", "PESO_BRUTO_PRODUCAO", "QTDE_RECEPCAO",
                          "QTDE_PECAS_RECEPCAO", "PESO_LIQ_RECEPCAO", "PESO_BRUTO_RECEPCAO", "DATA_SAIDA",
                          "QTDE_SAIDA", "QTDE_PECAS_SAIDA", "PESO_LIQ_SAIDA", "PESO_BRUTO_SAIDA",
                          "QUEBRA_RASTREAB_PRODUCAO", "SDF_PESO_LIQUIDO", "SDF_PESO_BRUTO", "SDF_QUANTIDADE",
                          "SDF_QUANTIDADE_PECAS"}));
}

void TestMovimentacao::conditions_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("traces");

    // Fixture of this table: see conditions(). Traces listed in result order (family, product,
    // code; a missing code last), once each.
    QTest::newRow("defaults: company 1, traced items") << "" << QVariant() << QStringList{"BRA1", "BRE5", "BRF6", "BRB2", "BRC3"};
    // Company 0 means every company, which adds D4 from company 2's sheet 4.
    QTest::newRow("every company") << "empresa" << QVariant(0.0) << QStringList{"BRA1", "BRE5", "BRF6", "D4", "BRB2", "BRC3"};
    // Company 2 lists D4 and also F6, because F6's write-off took place in company 2's warehouse.
    QTest::newRow("company 2 (inventory by its warehouse)") << "empresa" << QVariant(2.0) << QStringList{"BRF6", "D4"};
    QTest::newRow("family 20") << "familia" << QVariant(20.0) << QStringList{"BRC3"};
    // The product filter is passed as text.
    QTest::newRow("product 200") << "produto" << QVariant("200") << QStringList{"BRB2"};
    QTest::newRow("emptied product field means every product") << "produto" << QVariant("") << QStringList{"BRA1", "BRE5", "BRF6", "BRB2", "BRC3"};
    // With the mix switched on, id 0 takes any mix. Mix 1 holds only product 200, and mix 2 has no
    // items, so it lists nothing.
    QTest::newRow("mix on, any mix") << "mix" << QVariant(0.0) << QStringList{"BRB2"};
    QTest::newRow("mix on, mix 1") << "mix" << QVariant(1.0) << QStringList{"BRB2"};
    QTest::newRow("mix on, a mix without products") << "mix" << QVariant(2.0) << QStringList{};
    // Item 6 has no trace, so it shows as an empty code, and only when semRastreabilidade is set.
    QTest::newRow("items without traceability code") << "semRastreio" << QVariant(true) << QStringList{"BRA1", "BRE5", "BRF6", "", "BRB2", "BRC3"};
    // Only lot 1 sits in chamber id 1, which is chamber number 5.
    QTest::newRow("chamber 5 with the chamber break") << "camara" << QVariant(5.0) << QStringList{"BRA1"};
    // E5's item is linked to sales order 1, whose country is 1.
    QTest::newRow("country 1") << "pais" << QVariant(1.0) << QStringList{"BRE5"};
    // No lot here is shipped, so a manifest in date mode removes nothing.
    QTest::newRow("manifest in date mode limits shipping only") << "romaneio" << QVariant(901.0) << QStringList{"BRA1", "BRE5", "BRF6", "BRB2", "BRC3"};
}

void TestMovimentacao::conditions()
{
    QFETCH(QString, what);
    QFETCH(QVariant, value);
    QFETCH(QStringList, traces);
    const QString in = "2026-03-05 00:00:00";
    // Lot 1 goes in chamber id 1 and lot 2 in chamber id 2; items 4 to 7 cover the other company,
    // the sales order link, the missing trace and the write-off.
    QVERIFY(m_fx->exec({
        item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, in, 10, 1, 2, "1"),
        item(2, 1, 2, "B2", "2026-03-05"), lot(2, 2, 2, in, 10, 1, 2, "2"),
        item(3, 1, 3, "C3", "2026-03-05"), lot(3, 3, 3, in),
        item(4, 4, 1, "D4", "2026-03-05"), lot(4, 4, 1, in),
        item(5, 1, 1, "E5", "2026-03-05", "NULL, 1"), lot(5, 5, 1, in),
        item(6, 1, 1, "", "2026-03-05"), lot(6, 6, 1, in),
        // F6: produced by company 1, written off in company 2's warehouse
        item(7, 1, 1, "F6", "2026-03-05"), lot(7, 7, 1, in, 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, NULL", "'2026-03-09 00:00:00'"),
        "INSERT INTO INVENTARIO VALUES (3, 2, '2026-03-09 00:00:00')",
        "INSERT INTO INVENTARIO_PRODUTO VALUES (30, 3, 1)", "INSERT INTO INVENTARIO_CANCELADAS VALUES (30, 7)",
    }));
    MovimentacaoParametros p = defaults();
    // Each "what" changes one parameter on top of the defaults, and an empty "what" keeps the
    // defaults unchanged.
    if (what == "empresa")
        p.codigoEmpresa = value.toDouble();
    else if (what == "familia")
        p.codigoFamilia = value.toDouble();
    else if (what == "produto")
        p.produtoTexto = value.toString();
    else if (what == "mix") {
        p.utilizaMix = true;
        p.idProdutoMix = value.toDouble();
    } else if (what == "semRastreio")
        p.semRastreabilidade = true;
    else if (what == "camara") {
        p.quebraCamara = true;
        p.numeroCamara = value.toDouble();
    } else if (what == "pais")
        p.codigoPais = value.toDouble();
    else if (what == "romaneio")
        p.romaneio = value.toDouble();
    // Only the first appearance of each trace is kept, in result order, so the expected lists are
    // ordered and contain no duplicates.
    QStringList seen;
    for (const Row &r : run(p))
        if (!seen.contains(r["RASTREABILIDADE"].toString()))
            seen << r["RASTREABILIDADE"].toString();
    QCOMPARE(seen, traces);
}

void TestMovimentacao::familyBreakOffKeepsBalances()
{
    QVERIFY(m_fx->exec({item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, "2026-03-05 00:00:00"),
                        item(2, 1, 3, "C3", "2026-03-05"), lot(2, 2, 3, "2026-03-05 00:00:00")}));
    MovimentacaoParametros p = defaults();
    const auto with = run(p);
    // Without the family break, CODIGO_FAMILIA becomes 0, but the rows, balances and descriptions
    // stay the same row by row.
    p.quebraFamilia = false;
    const auto without = run(p);
    QCOMPARE(with.size(), without.size());
    for (qsizetype i = 0; i < with.size(); ++i) {
        QCOMPARE(without[i]["CODIGO_FAMILIA"].toInt(), 0);
        QCOMPARE(without[i]["SDF_PESO_LIQUIDO"], with[i]["SDF_PESO_LIQUIDO"]);
        QCOMPARE(without[i]["DESCRICAO"], with[i]["DESCRICAO"]); // the description stays the family's
    }
    // With the break on, product 1's family code 10 appears.
    QCOMPARE(with[0]["CODIGO_FAMILIA"].toInt(), 10);
}

void TestMovimentacao::chamberBreak()
{
    // One lot is in chamber id 1 and the other has no chamber.
    QVERIFY(m_fx->exec({item(1, 1, 1, "A1", "2026-03-05"), lot(1, 1, 1, "2026-03-05 00:00:00", 10, 1, 2, "1"),
                        lot(2, 1, 1, "2026-03-05 00:00:00")}));
    MovimentacaoParametros p = defaults();
    auto rows = run(p);
    QCOMPARE(rows.size(), 1); // both lots in one movement while chambers are not broken out
    QVERIFY(rows[0]["DESCRICAO_CAMARA"].isNull());
    QCOMPARE(rows[0]["QTDE_PRODUCAO"].toInt(), 2);
    p.quebraCamara = true;
    // With the break on, a chamber number filters the lots; chamber 6 holds none of them.
    p.numeroCamara = 6; // a chamber holding none of them
    QCOMPARE(run(p).size(), 0);
    // Number 0 with the break on lists every chamber, giving one row per chamber description.
    p.numeroCamara = 0;
    rows = run(p);
    QCOMPARE(rows.size(), 2);
    // " - NÃO ENDEREÇADO" sorts before "5 - ..." (binary collation).
    QCOMPARE(rows[0]["DESCRICAO_CAMARA"].toString(), QString(" - NÃO ENDEREÇADO"));
    QCOMPARE(rows[1]["DESCRICAO_CAMARA"].toString(), QString("5 - CAMARA CINCO"));
    p.quebraCamara = false;
    p.numeroCamara = 6; // ignored without the break
    QCOMPARE(run(p).size(), 1);
}

void TestMovimentacao::unaddressedLotKeepsOnePartition()
{
    // Production and every kind of output of a lot without chamber share its partition, so
    // the final balance is 0.
    QVERIFY(m_fx->exec(shipment(1, "900", "2026-03-20 09:00:00", 1, 1, 1) + QStringList{
        item(1, 1, 1, "A1", "2026-03-05"),
        lot(1, 1, 1, "2026-03-05 00:00:00", 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, 1"),
        lot(2, 1, 1, "2026-03-05 00:00:00", 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, NULL", "'2026-03-09 00:00:00'"),
        lot(3, 1, 1, "2026-03-05 00:00:00"),
        "INSERT INTO INVENTARIO VALUES (3, 1, '2026-03-09 00:00:00')",
        "INSERT INTO INVENTARIO_PRODUTO VALUES (30, 3, 1)", "INSERT INTO INVENTARIO_CANCELADAS VALUES (30, 2)",
        "INSERT INTO PESAGEM_DESOSSA VALUES (1, 3, 1, 1, '2026-03-11 16:00:00')"}));
    MovimentacaoParametros p = defaults();
    p.quebraCamara = true;
    const auto rows = run(p);
    // The expected order is production of three boxes, the write-off, the weighing output and then
    // shipping, all in one partition.
    QCOMPARE(summaries(rows), (QStringList{"1:3/0/0::BRA1", "5:0/0/1:Inventário 3:BRA1",
                                           "5:0/0/1:Ordem Produção 2:BRA1", "2:0/0/1:Romaneio :BRA1"}));
    for (const Row &r : rows)
        QCOMPARE(r["DESCRICAO_CAMARA"].toString(), QString(" - NÃO ENDEREÇADO"));
    QCOMPARE(rows.last()["SDF_QUANTIDADE"].toDouble(), 0.0);
    QVERIFY(balancesFollow(rows));
}

void TestMovimentacao::reformattedCodeFormsOnePartition()
{
    // The server function prefixes company 1's codes; an already prefixed code stays as it is.
    QVERIFY(m_fx->exec({
        item(1, 2, 1, "X9", "2026-03-05"), lot(1, 1, 1, "2026-03-05 00:00:00", 10, 1, 2, "NULL", "'C1'",
                                                 "NULL, NULL, NULL, NULL", "'2026-03-12 00:00:00'"),
        "INSERT INTO INVENTARIO VALUES (3, 1, '2026-03-12 00:00:00')",
        "INSERT INTO INVENTARIO_PRODUTO VALUES (30, 3, 1)", "INSERT INTO INVENTARIO_CANCELADAS VALUES (30, 1)",
        item(2, 1, 1, "BRX8", "2026-03-05"), lot(2, 2, 1, "2026-03-05 00:00:00"),
        item(3, 4, 1, "Z7", "2026-03-05", "1, NULL"), lot(3, 3, 1, "2026-03-05 00:00:00"),
    }));
    MovimentacaoParametros p = defaults();
    // Company 0 is needed so that Z7, on company 2's sheet 4, appears at all.
    p.codigoEmpresa = 0;
    const auto rows = run(p);
    // The reprocessing entry and the write-off of X9 share one partition; Z7 is formatted by its
    // item's own company although its sheet belongs to company 2.
    QCOMPARE(summaries(rows), (QStringList{"1:1/0/0::BRX8", "5:0/0/1:Inventário 3:BRX9", "1:0/1/0:OP 2:BRX9",
                                           "1:1/0/0::BRZ7"}));
    // The X9 write-off is listed before its reprocessing entry in the same partition, so the
    // balance reads -1 first and 0 after.
    QCOMPARE(rows[1]["SDF_QUANTIDADE"].toDouble(), -1.0);
    QCOMPARE(rows[2]["SDF_QUANTIDADE"].toDouble(), 0.0);
}

void TestMovimentacao::zeroCountGroupIsDropped()
{
    // A box of a line counting pieces, with no pieces: its weight alone does not make a row.
    QVERIFY(m_fx->exec({item(1, 1, 2, "A1", "2026-03-05"), lot(1, 1, 2, "2026-03-05 00:00:00", 5, 1, 0)}));
    // With 0 pieces, the group's count is zero and the row is dropped despite its 5 of weight.
    QVERIFY(run(defaults()).isEmpty());
}

void TestMovimentacao::runningBalancesAndContainers()
{
    // Three boxes produced; one shipped on an order with two containers (listed once per
    // container), one shipped later, then a write-off: the balance goes negative.
    QVERIFY(m_fx->exec(shipment(1, "900", "2026-03-10 09:00:00", 1, 1, 1, 2)
                       + shipment(2, "901", "2026-03-12 09:00:00", 2, 1, 2) + QStringList{
        item(1, 1, 1, "A1", "2026-03-05"),
        lot(1, 1, 1, "2026-03-05 00:00:00", 10, 1.5, 2, "NULL", "'C1'", "NULL, NULL, NULL, 1"),
        lot(2, 1, 1, "2026-03-05 00:00:00", 12, 1.5, 3, "NULL", "'C1'", "NULL, NULL, NULL, 2"),
        lot(3, 1, 1, "2026-03-05 00:00:00", 11, 1.5, 4, "NULL", "'C1'", "NULL, NULL, NULL, NULL", "'2026-03-15 00:00:00'"),
        "INSERT INTO INVENTARIO VALUES (3, 1, '2026-03-15 00:00:00')",
        "INSERT INTO INVENTARIO_PRODUTO VALUES (30, 3, 1)", "INSERT INTO INVENTARIO_CANCELADAS VALUES (30, 3)",
    }));
    MovimentacaoParametros p = defaults();
    // visualizarRomaneio puts the manifest number into the shipping document, giving "Romaneio
    // 900".
    p.visualizarRomaneio = true;
    const auto rows = run(p);
    QCOMPARE(summaries(rows), (QStringList{"1:3/0/0::BRA1", "2:0/0/2:Romaneio 900:BRA1",
                                           "2:0/0/1:Romaneio 901:BRA1", "5:0/0/1:Inventário 3:BRA1"}));
    QList<double> qtd, liq, pecas;
    for (const Row &r : rows) {
        qtd << r["SDF_QUANTIDADE"].toDouble();
        liq << r["SDF_PESO_LIQUIDO"].toDouble();
        pecas << r["SDF_QUANTIDADE_PECAS"].toDouble();
    }
    // Counts run 3 produced, then 1 after order 1 (lot 1 counted once per container, so twice),
    // then 0 after order 2, then -1 after the write-off.
    QCOMPARE(qtd, (QList<double>{3, 1, 0, -1}));
    // Net weight equals the lot weight: 10+12+11=33, then 33-2×10=13, then 13-12=1, then 1-11=-10.
    // Pieces follow the same way: 9, 5, 2, -2.
    QCOMPARE(liq, (QList<double>{33, 13, 1, -10}));
    QCOMPARE(pecas, (QList<double>{9, 5, 2, -2}));
    QCOMPARE(rows[1]["SEQUENCIAL_ROMANEIO"].toInt(), 900);
    QCOMPARE(rows[1]["DATA_SAIDA"].toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // This key joins the trace, the certificate and the production date formatted dd/MM/yyyy.
    QCOMPARE(rows[0]["QUEBRA_RASTREAB_PRODUCAO"].toString(), QString("BRA1C105/03/2026"));
    // The product code is zero-padded to ten digits, and the description reads "code - name".
    QCOMPARE(rows[0]["CODIGO_PRODUTO"].toString(), QString("0000000100"));
    QCOMPARE(rows[0]["DESCRICAO_PRODUTO"].toString(), QString("100 - PICANHA"));
    // Gross weight adds each lot's 1.5 tare to its weight: 33 + 3×1.5 = 37.5.
    QCOMPARE(rows[0]["PESO_BRUTO_PRODUCAO"].toDouble(), 37.5);
    QCOMPARE(rows[0]["SIGLA"].toString(), QString("MI"));
    QVERIFY(balancesFollow(rows));
}

void TestMovimentacao::lastDayOfThePeriodCounts()
{
    // The lots sit at the period's edges: the last second of the final day and the first instant
    // of the first day count, while one second past either edge is left out.
    QVERIFY(m_fx->exec({item(1, 1, 1, "A1", ""), lot(1, 1, 1, "2026-03-31 23:59:59"),
                        lot(2, 1, 1, "2026-04-01 00:00:00"), lot(3, 1, 1, "2026-03-01 00:00:00"),
                        lot(4, 1, 1, "2026-02-28 23:59:59")}));
    const auto rows = run(defaults());
    // The two counted lots have different production times, so they form two partitions, sorted by
    // production date.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]["DATA_PRODUCAO"].toDateTime().date(), QDate(2026, 3, 1));
    QCOMPARE(rows[1]["DATA_PRODUCAO"].toDateTime(), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
}

void TestMovimentacao::manifestMode()
{
    QVERIFY(m_fx->exec(shipment(1, "900", "2026-03-20 09:00:00", 1, 1, 1)
                       + shipment(2, "900", "2026-03-18 09:00:00", 2, 1, 2)
                       + shipment(3, "901", "2026-03-22 09:00:00", 3, 1, 3) + QStringList{
        item(1, 1, 1, "A1", ""),
        lot(1, 1, 1, "2026-03-05 00:00:00", 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, 1"),
        lot(2, 1, 1, "2026-03-07 00:00:00", 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, 2"),
        lot(3, 1, 1, "2026-03-06 00:00:00", 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, 3"),
        lot(4, 1, 1, "2026-03-06 00:00:00"),
    }));
    MovimentacaoParametros p = defaults();
    // In manifest mode, the period comes from the production dates of the lots shipped on manifest
    // 900 (lots 1 and 2), and the base date from its latest billing. Lot 3 (manifest 901) and the
    // unshipped lot 4 are out.
    p.modoRomaneio = true;
    p.romaneio = 900;
    p.dataInicial = QDate(2020, 1, 1); // the window's dates are ignored in this mode
    p.dataFinal = QDate(2020, 1, 2);
    MovimentacaoRun::Outcome o;
    const auto rows = run(p, &o);
    QCOMPARE(o.status, MovimentacaoRun::Status::Opened);
    QCOMPARE(o.lotesRomaneio, 2);
    QCOMPARE(o.dataInicial, QDate(2026, 3, 5));
    QCOMPARE(o.dataFinal, QDate(2026, 3, 7));
    QCOMPARE(o.dataBase, QDate(2026, 3, 20));
    // Each lot of the manifest gives a production row and a shipping row in its own partition.
    QCOMPARE(summaries(rows), (QStringList{"1:1/0/0::BRA1", "2:0/0/1:Romaneio :BRA1",
                                           "1:1/0/0::BRA1", "2:0/0/1:Romaneio :BRA1"}));
    // List 1 holds the manifest's lots after the run.
    Query list("Data_Base");
    // List key 1 holds the ids of the manifest's two lots.
    list.setSqlText("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
    list.open();
    QCOMPARE(list.field(0).asInteger(), 2);
}

void TestMovimentacao::manifestModeWithoutManifest()
{
    // A stale row under key 1 shows that the refusal still empties the list.
    InsereClausulaIn(1, 42.0);
    MovimentacaoParametros p = defaults();
    p.modoRomaneio = true;
    MovimentacaoRun::Outcome o;
    // Manifest mode with no manifest number refuses the run and returns no rows.
    QVERIFY(run(p, &o).isEmpty());
    QCOMPARE(o.status, MovimentacaoRun::Status::ManifestMissing);
    Query list("Data_Base");
    list.setSqlText("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
    list.open();
    QCOMPARE(list.field(0).asInteger(), 0); // emptied before the refusal
}

void TestMovimentacao::manifestWithoutBilledOrdersUsesToday()
{
    QVERIFY(m_fx->exec(shipment(1, "900", "", 1, 1, 1) + QStringList{
        item(1, 1, 1, "A1", ""), lot(1, 1, 1, "2026-03-05 00:00:00", 10, 1, 2, "NULL", "'C1'", "NULL, NULL, NULL, 1")}));
    MovimentacaoParametros p = defaults();
    p.modoRomaneio = true;
    p.romaneio = 900;
    MovimentacaoRun::Outcome o;
    const auto rows = run(p, &o);
    // With no billed order on the manifest, the base date is the server's current date.
    QCOMPARE(o.dataBase, DataHoraServidor().date());
    QCOMPARE(summaries(rows), QStringList{"1:1/0/0::BRA1"}); // unbilled: no output
    // An empty manifest binds the zero date and lists nothing.
    p.romaneio = 901;
    QVERIFY(run(p, &o).isEmpty());
    QCOMPARE(o.lotesRomaneio, 0);
    QCOMPARE(o.dataInicial, QDate(1899, 12, 30));
}

void TestMovimentacao::unknownChamberNumberIsRefused()
{
    MovimentacaoParametros p = defaults();
    p.quebraCamara = true;
    p.numeroCamara = 77;
    // An unknown chamber number with the break switched on must throw.
    QVERIFY_THROWS_EXCEPTION(std::exception, run(p));
}

void TestMovimentacao::sectionsFollowTheMode()
{
    Query q("Data_Base");
    MovimentacaoRun::execute(q, MovimentacaoRun::designText(), defaults());
    // In date mode, the manifest section is disabled and the date and base-date sections stay
    // enabled.
    QVERIFY(q.sqlText().contains("/*P_FILTRA_ROMANEIO(R)"));
    QVERIFY(!q.sqlText().contains("/*P_FILTRA_DATA(R)"));
    QVERIFY(q.sqlText().contains("/*P_FILTRA_DATA_BASE(I)*/"));
    // The next run starts again from the design text.
    MovimentacaoParametros p = defaults();
    p.modoRomaneio = true;
    p.romaneio = 900;
    // Reusing the same query with fresh design text enables the manifest section and leaves
    // nothing disabled.
    MovimentacaoRun::execute(q, MovimentacaoRun::designText(), p);
    QVERIFY(q.sqlText().contains("/*P_FILTRA_ROMANEIO(I)*/"));
    QVERIFY(!q.sqlText().contains("(R)"));
}

QTEST_GUILESS_MAIN(TestMovimentacao)
#include "tst_movimentacao.moc"
