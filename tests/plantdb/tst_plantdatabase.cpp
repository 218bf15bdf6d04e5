// Opening plant database files, and the schema against the host database's table list.

#include "PlantDatabaseSqlite.h"
#include "SqlTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace norva::plantdb;

class TestPlantDatabase : public QObject
{
    Q_OBJECT

private slots:
    void schemaHasTheHostTables_data();
    void schemaHasTheHostTables();
    void schemaIndexesTheMovementJoins();
    void missingFileIsNamedAndNotCreated();
    void unusableFileIsRefused_data();
    void unusableFileIsRefused();
    void createThenReopen();

private:
    // Holds every file these tests create; it is removed with its contents on destruction.
    QTemporaryDir m_dir;
};

void TestPlantDatabase::schemaHasTheHostTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    // Adds one data row named after the table. The columns are split on single spaces and compared
    // in order, so column order in the schema matters.
    const auto row = [](const char *table, const QString &columns) {
        QTest::newRow(table) << QString::fromLatin1(table) << columns.split(u' ');
    };
    row("USUARIO_EMPRESA", "USUARIO CODIGO_EMPRESA");
    row("ERRO_MENSAGEM", "PADRAO MENSAGEM");
    row("EMPRESA", "CODIGO_EMPRESA RAZAO_SOCIAL LOGOTIPO PREFIXO_RASTREABILIDADE");
    row("PAIS", "CODIGO_PAIS DESCRICAO");
    row("INCONSISTENCIA_CONTABILIZACAO", "CODIGO_EMPRESA DATA CHAVE ESPECIE DOCUMENTO DESCRICAO_ERRO");
    row("INCONSISTENCIA_PENDENTE", "CODIGO_EMPRESA DATA CHAVE ESPECIE DOCUMENTO DESCRICAO_ERRO");
    row("FAMILIA", "ID_FAMILIA CODIGO_FAMILIA DESCRICAO ATIVO");
    row("GRUPO", "ID_GRUPO ID_FAMILIA DESCRICAO");
    row("TABELA_PCP", "ID_TABELA_PCP CODIGO_EMPRESA OPERACAO ID_ORDEM_VENDA DATA");
    row("ITEM_TABELA_PCP", "ID_ITEM_TABELA_PCP ID_TABELA_PCP SEQUENCIAL_PRODUTO CODIGO_EMPRESA RASTREABILIDADE "
                           "DATA_ABATE DATA_PRODUCAO ID_ORDEM_VENDA");
    row("LOTE_ENTRADA", "ID_LOTE_ENTRADA ID_ITEM_TABELA_PCP SEQUENCIAL_PRODUTO DATA_PRODUCAO PESO TARA_TOTAL "
                        "QUANTIDADE ID_CAMARA CERTIFICADO_SANITARIO DATA_ETIQUETA DATA_MOVIMENTACAO_SAIDA "
                        "ID_REQUISICAO_PRODUTO_ITEM ID_ITEM_RECEPCAO_PRODUTO ID_ITEM_LOTE_DEVOLUCAO ID_ITEM_PEDIDO_LOTE");
    row("ORDEM_PRODUCAO", "ID_ORDEM_PRODUCAO ID_TABELA_PCP");
    row("INVENTARIO", "ID_INVENTARIO ID_ALMOXARIFADO DATA");
    row("INVENTARIO_PRODUTO", "ID_INVENTARIO_PRODUTO ID_INVENTARIO SEQUENCIAL_PRODUTO");
    row("INVENTARIO_CANCELADAS", "ID_INVENTARIO_PRODUTO ID_LOTE_ENTRADA");
    row("PRODUTO", "SEQUENCIAL_PRODUTO CODIGO_PRODUTO DESCRICAO ID_GRUPO SEQUENCIAL_LINHA");
    row("LINHA", "SEQUENCIAL_LINHA DESCRICAO ORIGEM");
    row("PRODUTO_MIX", "ID_PRODUTO_MIX DESCRICAO");
    row("PRODUTO_MIX_ITEM", "ID_PRODUTO_MIX SEQUENCIAL_PRODUTO");
    row("ORDEM_VENDA", "ID_ORDEM_VENDA PAIS_DESTINO ID_DESTINO_ABATE");
    row("ROMANEIO", "SEQUENCIAL_ROMANEIO CODIGO_EMPRESA DATA PLACA_VEICULO");
    row("PEDIDO", "SEQUENCIAL_PEDIDO CODIGO_EMPRESA SEQUENCIAL_ROMANEIO DATA_FATURAMENTO");
    row("ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO SEQUENCIAL_PEDIDO SEQUENCIAL_PRODUTO");
    row("ITEM_PEDIDO_LOTE", "ID_ITEM_PEDIDO_LOTE SEQUENCIAL_ITEM_PEDIDO");
    row("CONTAINER", "ID_CONTAINER SEQUENCIAL_PEDIDO NUMERO CERTIFICADO");
    row("RECEPCAO_PRODUTO", "ID_RECEPCAO_PRODUTO NUMERO_NOTA_ENTRADA DATA");
    row("ITEM_RECEPCAO_PRODUTO", "ID_ITEM_RECEPCAO_PRODUTO ID_RECEPCAO_PRODUTO");
    row("BOLETIM_OCORRENCIA_DEV_ITEM", "ID_BOLETIM_OCORRENCIA_DEV_ITEM ID_BOLETIM_OCORRENCIA_DEV");
    row("ITEM_LOTE_DEVOLUCAO", "ID_ITEM_LOTE_DEVOLUCAO ID_BOLETIM_OCORRENCIA_DEV_ITEM");
    row("CAMARA", "ID_CAMARA NUMERO_CAMARA DESCRICAO");
    row("ALMOXARIFADO", "ID_ALMOXARIFADO CODIGO_EMPRESA DESCRICAO");
    row("DESTINO_ABATE", "ID_DESTINO_ABATE SIGLA DESCRICAO");
    row("PESAGEM_DESOSSA", "ID_PESAGEM_DESOSSA ID_LOTE_ENTRADA SEQUENCIAL_PRODUTO ID_ORDEM_PRODUCAO DATA_MOVIMENTO");
    // Private to each connection: created by the connection set-up, not stored in the file.
    row("NORVA_SESSION", "NAME C_VALUE N_VALUE");
    row("CLAUSULA_IN", "CHAVE NUMERO DATA CARACTER");
    row("DUAL", "DUMMY");
}

void TestPlantDatabase::schemaHasTheHostTables()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    const QString path = m_dir.filePath(QStringLiteral("schema.db"));
    // The first data row creates schema.db and later rows reuse it, so the schema is created once
    // per run.
    if (!QFile::exists(path)) {
        QSqlDatabase created = openPlantDatabase(path, QStringLiteral("schema-create"), OpenMode::Create);
        created.close();
        // Dropping this handle before removeDatabase keeps Qt from reporting the connection as
        // still in use.
        created = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("schema-create"));
    }
    {
        // Reopened with MustExist, so the checks see what the file holds plus whatever the
        // connection set-up adds.
        QSqlDatabase db = openPlantDatabase(path, QStringLiteral("schema"), OpenMode::MustExist);
        const QSqlRecord record = db.record(table);
        QStringList actual;
        for (int i = 0; i < record.count(); ++i)
            actual << record.fieldName(i);
        QCOMPARE(actual, columns);
        // NORVA_SESSION and CLAUSULA_IN must show their columns on the connection but have no
        // sqlite_master entry, since SQLite records temporary tables in sqlite_temp_master. DUAL
        // is stored in the file but left out of plantTableNames, which must list every other
        // table.
        const bool temporary = table == QLatin1String("NORVA_SESSION") || table == QLatin1String("CLAUSULA_IN");
        QSqlQuery q(db);
        QVERIFY_SQL(q, exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(table)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), temporary ? 0 : 1);
        QCOMPARE(plantTableNames().contains(table), !temporary && table != QLatin1String("DUAL"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema"));
}

void TestPlantDatabase::schemaIndexesTheMovementJoins()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("indexes"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        // An in-memory database holding the whole schema, created through the QSqlDatabase form of
        // createSchema.
        createSchema(db);
        // Each join or filter column of the movement query leads an index.
        const QStringList needed{
            "LOTE_ENTRADA.ID_ITEM_TABELA_PCP",     "LOTE_ENTRADA.ID_ITEM_PEDIDO_LOTE",
            "LOTE_ENTRADA.ID_ITEM_RECEPCAO_PRODUTO", "LOTE_ENTRADA.ID_ITEM_LOTE_DEVOLUCAO",
            "LOTE_ENTRADA.ID_CAMARA",              "LOTE_ENTRADA.DATA_PRODUCAO",
            "ITEM_TABELA_PCP.ID_TABELA_PCP",       "PESAGEM_DESOSSA.ID_LOTE_ENTRADA",
            "INVENTARIO_CANCELADAS.ID_LOTE_ENTRADA", "PEDIDO.SEQUENCIAL_ROMANEIO",
            "ITEM_PEDIDO.SEQUENCIAL_PEDIDO",       "ITEM_PEDIDO_LOTE.SEQUENCIAL_ITEM_PEDIDO",
            "CONTAINER.SEQUENCIAL_PEDIDO",         "ORDEM_PRODUCAO.ID_TABELA_PCP",
            "PRODUTO_MIX_ITEM.SEQUENCIAL_PRODUTO",
        };
        for (const QString &n : needed) {
            QSqlQuery q(db);
            QVERIFY_SQL(q, exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master m, pragma_index_info(m.name) i "
                                               "WHERE m.type = 'index' AND m.tbl_name = '%1' AND i.seqno = 0 "
                                               "AND i.name = '%2'")
                                    .arg(n.section(u'.', 0, 0), n.section(u'.', 1, 1))));
            QVERIFY(q.next());
            QVERIFY2(q.value(0).toInt() > 0, qPrintable(n));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("indexes"));
}

void TestPlantDatabase::missingFileIsNamedAndNotCreated()
{
    // Two cases: a file in a folder that does not exist, and a missing file in an existing folder.
    const QString path = m_dir.filePath(QStringLiteral("nowhere/plant.db"));
    const QString alsoMissing = m_dir.filePath(QStringLiteral("missing.db"));
    for (const QString &p : {path, alsoMissing}) {
        try {
            openPlantDatabase(p, QStringLiteral("missing"), OpenMode::MustExist);
            QFAIL("opened a missing file");
        } catch (const PlantDatabaseError &e) {
            // The message carries the absolute path, while fileName() returns the path exactly as
            // passed. Afterwards neither the file nor the connection name may remain.
            QVERIFY2(e.message().contains(QFileInfo(p).absoluteFilePath()), qPrintable(e.message()));
            QCOMPARE(e.fileName(), p);
        }
        QVERIFY(!QFile::exists(p));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("missing")));
    }
}

void TestPlantDatabase::unusableFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("directory");
    QTest::newRow("text file") << QByteArray("not a database\n") << false;
    // A zero-length file is refused as well, although SQLite itself would open such a file as an
    // empty database.
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("a folder") << QByteArray() << true;
}

void TestPlantDatabase::unusableFileIsRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, directory);
    // The data tag in the name keeps each row's file separate within the shared folder.
    const QString path = m_dir.filePath(QStringLiteral("unusable-%1").arg(QTest::currentDataTag()));
    if (directory) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QVERIFY_THROWS_EXCEPTION(PlantDatabaseError, openPlantDatabase(path, QStringLiteral("unusable"), OpenMode::MustExist));
    // A refused open must not leave the connection name registered with Qt.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("unusable")));
    if (!directory) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The refusal must not touch the file, so an empty file stays empty.
        QCOMPARE(f.readAll(), content); // left as it was
    }
}

void TestPlantDatabase::createThenReopen()
{
    const QString path = m_dir.filePath(QStringLiteral("created.db"));
    {
        QSqlDatabase db = openPlantDatabase(path, QStringLiteral("created"), OpenMode::Create);
        // One row written through the first connection is what the second Create open must find.
        QVERIFY(execAll(db, {"INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')"}));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("created"));
    {
        // Create on an existing database keeps its rows.
        QSqlDatabase db = openPlantDatabase(path, QStringLiteral("created"), OpenMode::Create);
        QSqlQuery q(db);
        // PKG_NORVA_GET_EMPRESA() must return NULL on the reopened connection, where no company
        // has been set.
        QVERIFY_SQL(q, exec(QStringLiteral("SELECT RAZAO_SOCIAL, PKG_NORVA_GET_EMPRESA() FROM EMPRESA")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("A"));
        QVERIFY(q.value(1).isNull());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("created"));
}

QTEST_GUILESS_MAIN(TestPlantDatabase)
#include "tst_plantdatabase.moc"
