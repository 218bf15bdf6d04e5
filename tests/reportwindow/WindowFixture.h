#pragma once

// A small plant for the report window: two companies, families, products, a mix, a chamber,
// two countries, two manifests (one per company) and enough boxes for a report of several
// pages, all produced in March 2026.

#include <QString>
#include <QStringList>

namespace windowfixture {

inline const QDate kInicio(2026, 3, 1);
inline const QDate kFim(2026, 3, 31);

inline QStringList plant()
{
    QStringList s{
        "INSERT INTO EMPRESA VALUES (1, 'Frigorífico Um', NULL, NULL), (2, 'Frigorífico Dois', NULL, NULL)",
        "INSERT INTO FAMILIA VALUES (1, 10, 'BOVINOS', 1), (2, 20, 'SUINOS', 1)",
        "INSERT INTO GRUPO VALUES (1, 1, 'G1'), (2, 2, 'G2')",
        "INSERT INTO LINHA VALUES (1, 'CAIXAS', 'C')",
        "INSERT INTO PRODUTO VALUES (1, 100, 'PICANHA', 1, 1), (2, 200, 'COSTELA', 1, 1), (3, 300, 'LOMBO', 2, 1)",
        "INSERT INTO PRODUTO_MIX VALUES (1, 'MIX A')",
        "INSERT INTO PRODUTO_MIX_ITEM VALUES (1, 2)",
        "INSERT INTO CAMARA VALUES (1, 5, 'CAMARA CINCO')",
        "INSERT INTO PAIS VALUES (55, 'BRASIL'), (1, 'EUA')",
        "INSERT INTO TABELA_PCP VALUES (1, 1, 'P', NULL, '2026-03-02 00:00:00'), (2, 2, 'P', NULL, '2026-03-02 00:00:00')",
        "INSERT INTO ROMANEIO VALUES (900, 1, '2026-03-20 00:00:00', 'ABC1234'), (901, 2, '2026-03-21 00:00:00', 'XYZ9876')",
        "INSERT INTO PEDIDO VALUES (1, 1, 900, '2026-03-20 00:00:00')",
        "INSERT INTO ITEM_PEDIDO VALUES (1, 1, 1)",
    };
    // 90 traceability codes of company 1 (30 per product), one box each, in chamber 5; the
    // first 8 boxes of product 100 shipped on manifest 900.
    for (int i = 1; i <= 90; ++i) {
        const int produto = (i - 1) / 30 + 1;
        const QString dia = QString::number(1 + (i % 28)).rightJustified(2, u'0');
        s << QString("INSERT INTO ITEM_TABELA_PCP VALUES (%1, 1, %2, 1, 'R%3', '2026-02-27 00:00:00', "
                     "'2026-03-%4 00:00:00', NULL)")
                 .arg(i)
                 .arg(produto)
                 .arg(i, 4, 10, QLatin1Char('0'))
                 .arg(dia);
        const bool shipped = produto == 1 && i <= 8;
        if (shipped)
            s << QString("INSERT INTO ITEM_PEDIDO_LOTE VALUES (%1, 1)").arg(i);
        s << QString("INSERT INTO LOTE_ENTRADA VALUES (%1, %1, %2, '2026-03-%3 06:00:00', 20, 1, 2, 1, 'C%1', "
                     "'2026-03-%3 06:00:00', NULL, NULL, NULL, NULL, %4)")
                 .arg(i)
                 .arg(produto)
                 .arg(dia)
                 .arg(shipped ? QString::number(i) : QStringLiteral("NULL"));
    }
    // One box of company 2.
    s << "INSERT INTO ITEM_TABELA_PCP VALUES (1001, 2, 3, 2, 'D0001', '2026-02-27 00:00:00', '2026-03-05 00:00:00', NULL)"
      << "INSERT INTO LOTE_ENTRADA VALUES (1001, 1001, 3, '2026-03-05 06:00:00', 20, 1, 2, NULL, NULL, "
         "'2026-03-05 06:00:00', NULL, NULL, NULL, NULL, NULL)";
    return s;
}

} // namespace windowfixture
