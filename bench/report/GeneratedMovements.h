/*
 * Serves a synthetic movement data set to the report engine through the Pipeline interface.
 * valueAt computes every value from the row number and the column, so only the field names and a
 * cursor are stored. The cursor starts at -1, first moves it to 0, and next advances it up to
 * rowCount. At rowCount eof turns true and value answers with an empty QVariant. peekValue reads
 * the following row without moving the cursor. Rows come in groups of four that share a
 * traceability code, with 200 rows per product and production days inside 2024.
 */
#pragma once

// A year of a plant's movement rows computed from the row number: the engine's cost can be
// measured without the data set's own memory. Shape: 3 families, 20 chambers, products of
// ~200 rows, traceability codes of 4 rows (production, production, entry, output).

#include "Pipeline.h"

#include <QDateTime>
#include <QStringList>

class GeneratedMovements : public norva::report::Pipeline
{
public:
    // m_pos starts at -1, before the first row, so eof stays true until first is called.
    explicit GeneratedMovements(int rows) : m_rows(rows)
    {
        m_fields = QStringList{
            "ORDEM", "CODIGO_FAMILIA", "DESCRICAO", "DATA_ABATE", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO",
            "RASTREABILIDADE", "CERTIFICADO_SANITARIO", "SIGLA", "DESCRICAO_CAMARA", "ORDEM_PRODUCAO_SAIDA_REP",
            "SEQUENCIAL_ROMANEIO", "GRUPO_DATA_PRODUCAO", "DATA_PRODUCAO", "DOCUMENTO_ENTRADA",
            "DATA_MOVIMENTACAO", "PROCESSO_SAIDA", "DOCUMENTO_SAIDA", "DATA_RECEPCAO", "QTDE_PRODUCAO",
            "QTDE_PECAS_PRODUCAO", "PESO_LIQ_PRODUCAO", "PESO_BRUTO_PRODUCAO", "QTDE_RECEPCAO",
            "QTDE_PECAS_RECEPCAO", "PESO_LIQ_RECEPCAO", "PESO_BRUTO_RECEPCAO", "DATA_SAIDA", "QTDE_SAIDA",
            "QTDE_PECAS_SAIDA", "PESO_LIQ_SAIDA", "PESO_BRUTO_SAIDA", "QUEBRA_RASTREAB_PRODUCAO",
            "SDF_PESO_LIQUIDO", "SDF_PESO_BRUTO", "SDF_QUANTIDADE", "SDF_QUANTIDADE_PECAS"};
    }

    bool first() override { m_pos = 0; return m_rows > 0; }
    // The cursor stops at m_rows. Once past the last row, further calls leave it at rowCount and
    // keep returning false.
    bool next() override { if (m_pos < m_rows) ++m_pos; return m_pos < m_rows; }
    bool eof() const override { return m_pos < 0 || m_pos >= m_rows; }
    bool hasNext() override { return m_pos + 1 < m_rows; }
    // Returns -1 for an unknown name. Because the list order matches the Column enum, the index
    // returned can be passed straight to valueAt.
    int fieldIndex(const QString &name) const override { return int(m_fields.indexOf(name)); }
    QVariant value(int field) const override { return eof() ? QVariant() : valueAt(m_pos, field); }
    QVariant peekValue(int field) override { return m_pos + 1 < m_rows ? valueAt(m_pos + 1, field) : QVariant(); }
    int rowCount() const override { return m_rows; }
    int position() const override { return m_pos; }

    QStringList fields() const { return m_fields; }

    // Must keep the order of m_fields, since valueAt switches on the index that fieldIndex
    // returns.
    enum Column {
        ORDEM,
        CODIGO_FAMILIA,
        DESCRICAO,
        DATA_ABATE,
        CODIGO_PRODUTO,
        DESCRICAO_PRODUTO,
        RASTREABILIDADE,
        CERTIFICADO_SANITARIO,
        SIGLA,
        DESCRICAO_CAMARA,
        ORDEM_PRODUCAO_SAIDA_REP,
        SEQUENCIAL_ROMANEIO,
        GRUPO_DATA_PRODUCAO,
        DATA_PRODUCAO,
        DOCUMENTO_ENTRADA,
        DATA_MOVIMENTACAO,
        PROCESSO_SAIDA,
        DOCUMENTO_SAIDA,
        DATA_RECEPCAO,
        QTDE_PRODUCAO,
        QTDE_PECAS_PRODUCAO,
        PESO_LIQ_PRODUCAO,
        PESO_BRUTO_PRODUCAO,
        QTDE_RECEPCAO,
        QTDE_PECAS_RECEPCAO,
        PESO_LIQ_RECEPCAO,
        PESO_BRUTO_RECEPCAO,
        DATA_SAIDA,
        QTDE_SAIDA,
        QTDE_PECAS_SAIDA,
        PESO_LIQ_SAIDA,
        PESO_BRUTO_SAIDA,
        QUEBRA_RASTREAB_PRODUCAO,
        SDF_PESO_LIQUIDO,
        SDF_PESO_BRUTO,
        SDF_QUANTIDADE,
        SDF_QUANTIDADE_PECAS
    };

    // For example, row 805: product 805/200 = 4, trace 201, kind 1 (production). day = 2024-01-01
    // + (201/20) % 365 = +10, which is 2024-01-11. liq = 18.5 + (805 % 7 = 0) × 1.25 = 18.5, and
    // bruto = 19.25. The day moves on every 80 rows.
    QVariant valueAt(int row, int field) const
    {
        const int product = row / 200;
        const int trace = row / 4;
        const int kind = row % 4; // 0,1 production, 2 entry, 3 output
        const QDate day = QDate(2024, 1, 1).addDays((trace / 20) % 365);
        const double liq = 18.5 + (row % 7) * 1.25;
        const double bruto = liq + 0.75;
        // Returns v only on rows of the wanted kind, with kind 0 also covering kind 1, so both
        // production rows carry production amounts. Other rows get 0, not null.
        auto amount = [&](int wanted, const QVariant &v) { return kind == wanted || (wanted == 0 && kind == 1) ? v : QVariant(0); };
        switch (Column(field)) {
        // The family changes every 10 products (2000 rows) and cycles through 1, 2 and 3.
        case CODIGO_FAMILIA: return qint64(product / 10 % 3 + 1);
        case DESCRICAO: return QStringLiteral("FAMILIA %1").arg(product / 10 % 3 + 1);
        // The chamber changes every 5 products (1000 rows) and cycles through 20. Its number
        // appears twice in the text.
        case DESCRICAO_CAMARA: return QStringLiteral("%1 - CAMARA %1").arg(product / 5 % 20 + 1);
        // Zero-padded to 10 digits; for example, product 0 gives 0000000100.
        case CODIGO_PRODUTO: return QStringLiteral("%1").arg(product + 100, 10, 10, QChar('0'));
        case DESCRICAO_PRODUTO: return QStringLiteral("%1 - CORTE BOVINO %1").arg(product + 100);
        case RASTREABILIDADE: return QStringLiteral("BR%1").arg(trace, 9, 10, QChar('0'));
        // Traceability codes divisible by 3 carry no certificate.
        case CERTIFICADO_SANITARIO: return trace % 3 ? QVariant(QStringLiteral("CSN-%1").arg(trace)) : QVariant();
        // EX only on output rows whose traceability code is odd; every other row gets MI.
        case SIGLA: return kind == 3 && trace % 2 ? QStringLiteral("EX") : QStringLiteral("MI");
        case DATA_ABATE: return QDateTime(day.addDays(-1), QTime(0, 0));
        case DATA_PRODUCAO: case GRUPO_DATA_PRODUCAO: return QDateTime(day, QTime(0, 0));
        case DATA_RECEPCAO: return kind == 2 ? QVariant(QDateTime(day.addDays(3), QTime(0, 0))) : QVariant();
        case DATA_SAIDA: return kind == 3 ? QVariant(QDateTime(day.addDays(9), QTime(0, 0))) : QVariant();
        case DOCUMENTO_ENTRADA: return kind == 2 ? QVariant(QStringLiteral("NF %1").arg(row)) : QVariant();
        case PROCESSO_SAIDA: return kind == 3 ? QVariant(QStringLiteral("Romaneio")) : QVariant();
        case DOCUMENTO_SAIDA: return kind == 3 ? QVariant(QStringLiteral("ROM %1").arg(row)) : QVariant();
        case QTDE_PRODUCAO: return amount(0, qint64(1));
        case QTDE_PECAS_PRODUCAO: return amount(0, qint64(2));
        case PESO_LIQ_PRODUCAO: return amount(0, liq);
        case PESO_BRUTO_PRODUCAO: return amount(0, bruto);
        case QTDE_RECEPCAO: return amount(2, qint64(1));
        case QTDE_PECAS_RECEPCAO: return amount(2, qint64(2));
        case PESO_LIQ_RECEPCAO: return amount(2, liq);
        case PESO_BRUTO_RECEPCAO: return amount(2, bruto);
        case QTDE_SAIDA: return amount(3, qint64(1));
        case QTDE_PECAS_SAIDA: return amount(3, qint64(2));
        case PESO_LIQ_SAIDA: return amount(3, liq);
        case PESO_BRUTO_SAIDA: return amount(3, bruto);
        case QUEBRA_RASTREAB_PRODUCAO: return QStringLiteral("BR%1|%2").arg(trace).arg(day.toJulianDay());
        // Multiplier 1 and 2 on the two production rows, 3 on entry and 2 on output. The piece
        // counts and weights below scale by it.
        case SDF_QUANTIDADE: return qint64(kind == 3 ? 2 : kind + 1);
        case SDF_QUANTIDADE_PECAS: return qint64(kind == 3 ? 4 : 2 * (kind + 1));
        case SDF_PESO_LIQUIDO: return liq * (kind == 3 ? 2 : kind + 1);
        case SDF_PESO_BRUTO: return bruto * (kind == 3 ? 2 : kind + 1);
        case ORDEM: return qint64(1);
        default: return {};
        }
    }

private:
    QStringList m_fields;
    int m_rows;
    int m_pos = -1;
};
