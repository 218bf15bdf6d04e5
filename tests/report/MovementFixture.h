/*
 * Builds report input from simple movement records. Each add call turns one Movement into a row
 * map keyed by the query's column names. It also updates a running balance shared by every
 * movement with the same traceability code, certificate and production date. The balance columns
 * hold the total after the current movement, so the order of add calls decides each row's SDF
 * values. pipeline() copies the stored rows, in insertion order, into a TablePipeline over
 * columns(). production and withKind build Movement values so a test can derive entries and
 * outputs from one production record.
 */
#pragma once

// Movement rows as the movement query returns them, with the running balances per
// traceability code, certificate and production date computed as the server does.

#include "Pipeline.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

struct Movement
{
    qint64 familia = 1;
    QString descricaoFamilia = QStringLiteral("BOVINOS");
    QString camara;          // empty: Null (chamber break off)
    QString produto = QStringLiteral("0000000101");
    QString descricaoProduto = QStringLiteral("101 - PICANHA");
    QString rastreabilidade = QStringLiteral("R-001");
    // Empty becomes Null in CERTIFICADO_SANITARIO but still leaves an empty segment in the balance
    // key.
    QString certificado;
    QString sigla = QStringLiteral("MI");
    QDate dataProducao = QDate(2024, 1, 10);
    char tipo = 'P';         // 'P' production, 'E' entry, 'S' output
    // Ignored for 'P': only 'E' fills DATA_RECEPCAO and only 'S' fills DATA_SAIDA.
    QDate data;              // entry or output date
    qint64 qtde = 0;
    qint64 pecas = 0;
    double pesoLiq = 0;
    double pesoBruto = 0;
    QString documentoEntrada;
    QString processoSaida;
    QString documentoSaida;
};

class MovementFixture
{
public:
    // ORDEM_PRODUCAO_SAIDA_REP, SEQUENCIAL_ROMANEIO and DATA_MOVIMENTACAO are listed here but add
    // never sets them.
    static QStringList columns()
    {
        return QStringList{
            "ORDEM", "CODIGO_FAMILIA", "DESCRICAO", "DATA_ABATE", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO",
            "RASTREABILIDADE", "CERTIFICADO_SANITARIO", "SIGLA", "DESCRICAO_CAMARA", "ORDEM_PRODUCAO_SAIDA_REP",
            "SEQUENCIAL_ROMANEIO", "GRUPO_DATA_PRODUCAO", "DATA_PRODUCAO", "DOCUMENTO_ENTRADA",
            "DATA_MOVIMENTACAO", "PROCESSO_SAIDA", "DOCUMENTO_SAIDA", "DATA_RECEPCAO", "QTDE_PRODUCAO",
            "QTDE_PECAS_PRODUCAO", "PESO_LIQ_PRODUCAO", "PESO_BRUTO_PRODUCAO", "QTDE_RECEPCAO",
            "QTDE_PECAS_RECEPCAO", "PESO_LIQ_RECEPCAO", "PESO_BRUTO_RECEPCAO", "DATA_SAIDA", "QTDE_SAIDA",
            "QTDE_PECAS_SAIDA", "PESO_LIQ_SAIDA", "PESO_BRUTO_SAIDA", "QUEBRA_RASTREAB_PRODUCAO",
            "SDF_PESO_LIQUIDO", "SDF_PESO_BRUTO", "SDF_QUANTIDADE", "SDF_QUANTIDADE_PECAS"};
    }

    void add(const Movement &m)
    {
        const QDateTime producao(m.dataProducao, QTime(0, 0));
        // Balance key, also written to QUEBRA_RASTREAB_PRODUCAO; with the defaults and no
        // certificate it is "R-001||2024-01-10".
        const QString key = m.rastreabilidade + u'|' + m.certificado + u'|' + m.dataProducao.toString(Qt::ISODate);
        Balance &b = m_balances[key];
        // Only 'S' subtracts; every other kind adds. A production of qtde 10 followed by an output
        // of 4 gives SDF_QUANTIDADE 10 on the first row and 6 on the second.
        const int sign = m.tipo == 'S' ? -1 : 1;
        b.qtde += sign * m.qtde;
        b.pecas += sign * m.pecas;
        b.liq += sign * m.pesoLiq;
        b.bruto += sign * m.pesoBruto;

        QVariantMap r;
        auto nullable = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        r["ORDEM"] = qint64(1);
        r["CODIGO_FAMILIA"] = m.familia;
        r["DESCRICAO"] = m.descricaoFamilia;
        // The slaughter date is one day before production, so 2024-01-09 for the default.
        r["DATA_ABATE"] = QDateTime(m.dataProducao.addDays(-1), QTime(0, 0));
        r["CODIGO_PRODUTO"] = m.produto;
        r["DESCRICAO_PRODUTO"] = m.descricaoProduto;
        r["RASTREABILIDADE"] = m.rastreabilidade;
        r["CERTIFICADO_SANITARIO"] = nullable(m.certificado);
        r["SIGLA"] = m.sigla;
        r["DESCRICAO_CAMARA"] = nullable(m.camara);
        r["GRUPO_DATA_PRODUCAO"] = producao;
        r["DATA_PRODUCAO"] = producao;
        r["DOCUMENTO_ENTRADA"] = nullable(m.documentoEntrada);
        r["PROCESSO_SAIDA"] = nullable(m.processoSaida);
        r["DOCUMENTO_SAIDA"] = nullable(m.documentoSaida);
        r["QUEBRA_RASTREAB_PRODUCAO"] = key;
        // Any kind other than 'P' or 'E' lands in the SAIDA columns, though its balance still adds
        // unless it is 'S'.
        const QString suffix = m.tipo == 'P' ? "PRODUCAO" : m.tipo == 'E' ? "RECEPCAO" : "SAIDA";
        for (const QString &s : {QStringLiteral("PRODUCAO"), QStringLiteral("RECEPCAO"), QStringLiteral("SAIDA")}) {
            const bool mine = s == suffix;
            r["QTDE_" + s] = mine ? m.qtde : qint64(0);
            r["QTDE_PECAS_" + s] = mine ? m.pecas : qint64(0);
            r["PESO_LIQ_" + s] = mine ? m.pesoLiq : 0.0;
            r["PESO_BRUTO_" + s] = mine ? m.pesoBruto : 0.0;
        }
        if (m.tipo == 'E')
            r["DATA_RECEPCAO"] = QDateTime(m.data, QTime(0, 0));
        if (m.tipo == 'S')
            r["DATA_SAIDA"] = QDateTime(m.data, QTime(0, 0));
        r["SDF_PESO_LIQUIDO"] = b.liq;
        r["SDF_PESO_BRUTO"] = b.bruto;
        r["SDF_QUANTIDADE"] = b.qtde;
        r["SDF_QUANTIDADE_PECAS"] = b.pecas;
        m_rows << r;
    }

    // Builds a new pipeline on each call and leaves the stored rows untouched, so it can be called
    // more than once.
    norva::report::TablePipeline pipeline() const
    {
        norva::report::TablePipeline p(columns());
        for (const QVariantMap &r : m_rows)
            p.addRow(r);
        return p;
    }

private:
    // Running totals per key; operator[] inserts a zeroed Balance on the first movement of a key.
    struct Balance
    {
        qint64 qtde = 0;
        qint64 pecas = 0;
        double liq = 0;
        double bruto = 0;
    };
    QHash<QString, Balance> m_balances;
    QList<QVariantMap> m_rows;
};

// The description comes from the code's last three characters: "0000000205" gives "205 - PRODUTO
// 205". Every other field keeps the Movement default.
inline Movement production(const QString &produto, const QString &rastreab, qint64 qtde, double liq, double bruto,
                           qint64 pecas = 0)
{
    Movement m;
    m.produto = produto;
    m.descricaoProduto = produto.right(3) + QStringLiteral(" - PRODUTO ") + produto.right(3);
    m.rastreabilidade = rastreab;
    m.tipo = 'P';
    m.qtde = qtde;
    m.pesoLiq = liq;
    m.pesoBruto = bruto;
    m.pecas = pecas;
    return m;
}

// Takes m by value and returns the changed copy. withKind(production(...), 'S', d) therefore keeps
// the key fields and subtracts from the same balance.
inline Movement withKind(Movement m, char tipo, const QDate &date)
{
    m.tipo = tipo;
    m.data = date;
    return m;
}
