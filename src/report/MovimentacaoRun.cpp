/*
 * Prepares and opens the movement report query for one run of the report. execute restores the
 * saved design text, resets value list 1 and switches the three optional filter sections by mode.
 * In manifest mode it then reads the manifest's lots and dates through a second query before
 * binding every parameter of the report query. The design and manifest texts come from the report
 * resource bundle and are read once per process into function statics; the bundle is registered
 * only when a path is not found. The returned Outcome carries the dates actually bound, so the
 * caller can head the printout with them.
 */
#include "MovimentacaoRun.h"

#include "module/U_NORVA.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QFile>

using norva::db::Query;

// Resources of a static library must be registered by hand before first use.
void initResources()
{
    // Registers the resource bundle built from the report .qrc file, under its base name.
    Q_INIT_RESOURCE(report);
}

namespace {

// Reads a resource file whole as UTF-8. If it still cannot be opened after registration, it throws
// std::runtime_error naming the path.
QString resourceText(const QString &path)
{
    QFile f(path);
    // Registration runs only when the path is absent, so a bundle that is already registered costs
    // nothing more; the QFile keeps its path, so the open below sees the newly registered
    // resources.
    if (!f.exists())
        initResources();
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing resource " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

// The platform's zero date: what an empty manifest's dates bind as.
const QDate kZeroDate(1899, 12, 30);

// An invalid date-time becomes kZeroDate, so every date that execute binds is a valid QDate and
// startOfDay() yields a real timestamp.
QDate dayOf(const QDateTime &dt)
{
    return dt.isValid() ? dt.date() : kZeroDate;
}

} // namespace

QString MovimentacaoRun::designText()
{
    // Function-local static: the resource is read on the first call and later calls return the
    // same text. If the first read throws, the static stays uninitialised and the next call tries
    // again.
    static const QString text = resourceText(QStringLiteral(":/report/sql/Q_Relatorio.sql"));
    return text;
}

QString MovimentacaoRun::caixasRomaneioText()
{
    static const QString text = resourceText(QStringLiteral(":/report/sql/Q_CaixasRomaneio.sql"));
    return text;
}

QString MovimentacaoRun::produtoParametro(const QString &produtoTexto)
{
    // An emptied field shows "< Todos >": bind "0" so it means no restriction, not "no product".
    const QString t = produtoTexto.trimmed();
    // Example: "  57 " binds "57", while "" or "   " binds "0". The text is not checked for digits
    // here; only manifest mode converts it to a number.
    return t.isEmpty() ? QStringLiteral("0") : t;
}

MovimentacaoRun::Outcome MovimentacaoRun::execute(Query &qRelatorio, const QString &vSqlRelatorio,
                                                  const MovimentacaoParametros &p)
{
    Outcome out;
    // Each run starts again from the design text with every section enabled, so the sections
    // switched off by an earlier run do not carry over.
    qRelatorio.clearSql();
    qRelatorio.setSqlText(vSqlRelatorio);

    LimpaClausulaIn(1);
    // The query is closed before any parameter is bound and is reopened only at the very end,
    // after the last bind.
    qRelatorio.close();

    const QString produto = produtoParametro(p.produtoTexto);
    if (p.modoRomaneio) {
        // This check comes after list 1 has been emptied, so a missing manifest returns with the
        // query closed and nothing bound.
        if (p.romaneio == 0) {
            out.status = Status::ManifestMissing;
            return out;
        }
        HabilitaFiltros(qRelatorio, {QStringLiteral("P_FILTRA_DATA")}, true);
        HabilitaFiltros(qRelatorio, {QStringLiteral("P_FILTRA_DATA_BASE")}, true);
        HabilitaFiltros(qRelatorio, {QStringLiteral("P_FILTRA_ROMANEIO")}, true);

        Query caixas(QStringLiteral("Data_Base"));
        caixas.setSqlText(caixasRomaneioText());
        caixas.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(p.romaneio);
        bool produtoOk = false;
        // The manifest query binds the product as a number, so only this mode rejects a
        // non-numeric product text, with a DatabaseError; "0" converts to 0.
        const double produtoNumero = produto.toDouble(&produtoOk);
        if (!produtoOk)
            throw norva::db::DatabaseError(QStringLiteral("'%1' não é um código de produto válido.").arg(produto));
        caixas.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(produtoNumero);
        caixas.open();
        // Each row adds its lot id to list 1 and counts one lot. With zero rows, list 1 stays
        // empty and lotesRomaneio stays 0.
        while (!caixas.eof()) {
            InsereClausulaIn(1, caixas.fieldByName(QStringLiteral("ID_LOTE_ENTRADA")).asFloat());
            ++out.lotesRomaneio;
            caixas.next();
        }
        // The cursor stands on the last row after the loop; every row carries the same dates.
        out.dataBase = dayOf(caixas.fieldByName(QStringLiteral("DATA_BASE")).asDateTime());
        out.dataInicial = dayOf(caixas.fieldByName(QStringLiteral("MENOR_DATA_PRODUCAO")).asDateTime());
        out.dataFinal = dayOf(caixas.fieldByName(QStringLiteral("MAIOR_DATA_PRODUCAO")).asDateTime());
    } else {
        // In period mode the manifest section is switched off while both date sections stay on,
        // and the three dates come straight from the window.
        HabilitaFiltros(qRelatorio, {QStringLiteral("P_FILTRA_DATA")}, true);
        HabilitaFiltros(qRelatorio, {QStringLiteral("P_FILTRA_DATA_BASE")}, true);
        HabilitaFiltros(qRelatorio, {QStringLiteral("P_FILTRA_ROMANEIO")}, false);
        out.dataBase = p.dataBase;
        out.dataInicial = p.dataInicial;
        out.dataFinal = p.dataFinal;
    }
    // startOfDay() binds local midnight of each date. In manifest mode these are the manifest's
    // dates, otherwise the window's.
    qRelatorio.paramByName(QStringLiteral("DATA_BASE")).setAsDateTime(out.dataBase.startOfDay());
    qRelatorio.paramByName(QStringLiteral("DATA_INICIAL")).setAsDateTime(out.dataInicial.startOfDay());
    qRelatorio.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(out.dataFinal.startOfDay());

    qRelatorio.paramByName(QStringLiteral("QUEBRA_ROMANEIO")).setAsInteger(p.visualizarRomaneio ? 1 : 0);
    qRelatorio.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(p.codigoEmpresa);
    qRelatorio.paramByName(QStringLiteral("CODIGO_FAMILIA")).setAsFloat(p.codigoFamilia);
    qRelatorio.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(produto);
    qRelatorio.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(p.romaneio);
    qRelatorio.paramByName(QStringLiteral("CODIGO_PAIS")).setAsFloat(p.codigoPais);
    qRelatorio.paramByName(QStringLiteral("UTILIZA_MIX_PRODUTO")).setAsInteger(p.utilizaMix ? 1 : 0);
    qRelatorio.paramByName(QStringLiteral("ID_PRODUTO_MIX")).setAsFloat(p.idProdutoMix);
    qRelatorio.paramByName(QStringLiteral("QUEBRA_FAMILIA")).setAsInteger(p.quebraFamilia ? 1 : 0);
    qRelatorio.paramByName(QStringLiteral("LISTAR_SEM_RASTREABILIDADE")).setAsInteger(p.semRastreabilidade ? 1 : 0);
    qRelatorio.paramByName(QStringLiteral("QUEBRA_CAMARA")).setAsInteger(p.quebraCamara ? 1 : 0);

    // A chamber number of 0 means no chamber and binds ID 0. A nonzero number is translated
    // through NORVA_MAT.CAMARA into its ID_CAMARA. A null or non-numeric result stops the run with
    // a DatabaseError that shows the number without decimals, e.g. 7.0 as "Câmara 7".
    double idCamara = 0;
    if (p.numeroCamara != 0) {
        const QVariant id = BuscaValor(QStringLiteral("NORVA_MAT.CAMARA"), QStringLiteral("ID_CAMARA"),
                                       QStringLiteral("NUMERO_CAMARA"), QString(), p.numeroCamara);
        bool ok = false;
        idCamara = id.toDouble(&ok);
        if (id.isNull() || !ok)
            throw norva::db::DatabaseError(
                QStringLiteral("Câmara %1 não cadastrada no sistema!").arg(p.numeroCamara, 0, 'f', 0));
    }
    qRelatorio.paramByName(QStringLiteral("ID_CAMARA")).setAsFloat(idCamara);

    // The query is opened only after every bind. Any exception from here or from an earlier step
    // reaches the caller.
    qRelatorio.open();
    return out;
}
