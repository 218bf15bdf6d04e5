#pragma once

#include <QDate>
#include <QString>

namespace norva::db {
class Query;
}

// The parameters of one run of the movement report, as the report window holds them.
struct MovimentacaoParametros
{
    bool modoRomaneio = false;       // chkRomaneio: restrict to the lots of one manifest
    double codigoEmpresa = 0;        // 0 = every company
    QDate dataInicial;               // cxDateEdit3
    QDate dataFinal;                 // cxDateEdit1
    QDate dataBase;                  // cxDateEdit2
    double romaneio = 0;             // edtRomaneio (bound in both modes)
    double codigoFamilia = 0;        // NumEdit1
    QString produtoTexto = QStringLiteral("0"); // NumEdit2's text
    bool utilizaMix = false;         // "Mix de Produto"
    double idProdutoMix = 0;         // edtMixProduto
    double codigoPais = 0;           // edtDestino
    double numeroCamara = 0;         // the chamber number as users know it
    bool quebraFamilia = true;       // "Incluir Quebra por Família"
    bool quebraCamara = false;       // "Incluir quebra por Câmara"
    bool semRastreabilidade = false; // "Incluir Produtos sem Código Rastreabilidade"
    bool visualizarRomaneio = false; // "Visualizar Romaneio"
};

// The data side of a report run: restores the design text of the movement query, empties
// value list 1, switches the optional-filter sections by mode, fills list 1 with the lots of
// the manifest in manifest mode, binds every parameter and opens the query. Errors propagate.
class MovimentacaoRun
{
public:
    enum class Status { Opened, ManifestMissing };

    struct Outcome
    {
        Status status = Status::Opened;
        // The period and base date the query was bound with (the manifest's in manifest mode).
        QDate dataInicial;
        QDate dataFinal;
        QDate dataBase;
        int lotesRomaneio = 0; // lots written to list 1
    };

    // Design-time texts (every optional-filter section enabled).
    static QString designText();
    static QString caixasRomaneioText();

    // The text a product field binds: its digits, "0" when emptied.
    static QString produtoParametro(const QString &produtoTexto);

    // qRelatorio is left open on success. vSqlRelatorio is the saved design-time text.
    static Outcome execute(norva::db::Query &qRelatorio, const QString &vSqlRelatorio,
                           const MovimentacaoParametros &p);
};
