/*
 * Before-print handlers for the two movement designs. install picks a handler set by the design's
 * name and attaches them to the report and to bands found by name. Each handler reads the shared
 * m_values, which setValues must fill before a run. The handlers fill header captions, show or
 * hide the chamber bands, and write closing balances into footer elements. Footer balances are
 * computed from the footer's own sum elements, found by the name ppDBCalc<tag>_<field>, so those
 * sums must already hold their totals when the footer's handler runs. The logo is fetched at
 * report start and marked in the element's tag so the fetch happens only once.
 */
#include "MovimentacaoPrintHandlers.h"

#include "DisplayFormat.h"
#include "Pipeline.h"

#include <QLocale>

namespace norva::designs {

using namespace report;

namespace {

double sumValue(ReportDesign &design, const QString &tag, const char *field)
{
    return design.elementRef(QStringLiteral("ppDBCalc%1_%2").arg(tag, QLatin1String(field))).value.toDouble();
}

// Production plus entries minus outputs, from the footer's own sums.
double balance(ReportDesign &design, const QString &tag, const char *production, const char *entries,
               const char *outputs)
{
    // Example: production 10, entries 3 and outputs 5 give a closing balance of 8.
    return sumValue(design, tag, production) + sumValue(design, tag, entries) - sumValue(design, tag, outputs);
}

void standardBalances(ReportDesign &d, const QString &tag, const char *count, const char *net, const char *gross)
{
    // The three results are written into the variable elements whose names the caller passes.
    d.elementRef(QLatin1String(count)).value = balance(d, tag, "QTDE_PRODUCAO", "QTDE_RECEPCAO", "QTDE_SAIDA");
    d.elementRef(QLatin1String(net)).value = balance(d, tag, "PESO_LIQ_PRODUCAO", "PESO_LIQ_RECEPCAO", "PESO_LIQ_SAIDA");
    d.elementRef(QLatin1String(gross)).value =
        balance(d, tag, "PESO_BRUTO_PRODUCAO", "PESO_BRUTO_RECEPCAO", "PESO_BRUTO_SAIDA");
}

void manifestBalances(ReportDesign &d, const QString &tag, const char *count, const char *net, const char *pieces)
{
    d.elementRef(QLatin1String(count)).value = balance(d, tag, "QTDE_PRODUCAO", "QTDE_RECEPCAO", "QTDE_SAIDA");
    d.elementRef(QLatin1String(net)).value = balance(d, tag, "PESO_LIQ_PRODUCAO", "PESO_LIQ_RECEPCAO", "PESO_LIQ_SAIDA");
    // Unlike count and net weight, the piece balance goes to a label's caption as formatted text;
    // the mask shows whole numbers with a leading minus when negative.
    const double p = balance(d, tag, "QTDE_PECAS_PRODUCAO", "QTDE_PECAS_RECEPCAO", "QTDE_PECAS_SAIDA");
    d.elementRef(QLatin1String(pieces)).caption = DisplayFormat::formatNumber(p, QStringLiteral("#,0;-#,0"), QLocale());
}

QString numberText(const QVariant &v, const char *mask)
{
    return DisplayFormat::formatNumber(v.toDouble(), QLatin1String(mask), QLocale());
}

} // namespace

MovimentacaoPrintHandlers::MovimentacaoPrintHandlers(std::function<QImage()> logotipoEmpresa)
    : m_logotipoEmpresa(std::move(logotipoEmpresa))
{
}

void MovimentacaoPrintHandlers::install(ReportDesign &design)
{
    // A band missing from the design is skipped without error. The bound lambda captures `this`
    // and the member pointer, so the handlers object must outlive the design.
    auto bind = [&](const char *bandName, void (MovimentacaoPrintHandlers::*handler)(PrintContext &)) {
        if (Band *b = design.band(QLatin1String(bandName)))
            b->beforePrint = [this, handler](PrintContext &ctx) { (this->*handler)(ctx); };
    };
    // Any design name other than ppReport2 gets the ppReport1 handler set.
    if (design.name() == QLatin1String("ppReport2")) {
        design.beforePrint = [this](PrintContext &ctx) { ppReport2BeforePrint(ctx); };
        bind("ppHeaderBand2", &MovimentacaoPrintHandlers::ppHeaderBand2BeforePrint);
        bind("ppGroupFooterBand4", &MovimentacaoPrintHandlers::ppGroupFooterBand4BeforePrint);
        bind("ppGroupFooterBand5", &MovimentacaoPrintHandlers::ppGroupFooterBand5BeforePrint);
        bind("ppGroupFooterBand6", &MovimentacaoPrintHandlers::ppGroupFooterBand6BeforePrint);
        bind("ppGroupHeaderBand7", &MovimentacaoPrintHandlers::ppGroupHeaderBand7BeforePrint);
        bind("ppGroupFooterBand7", &MovimentacaoPrintHandlers::ppGroupFooterBand7BeforePrint);
    } else {
        design.beforePrint = [this](PrintContext &ctx) { ppReport1BeforePrint(ctx); };
        bind("ppHeaderBand1", &MovimentacaoPrintHandlers::ppHeaderBand1BeforePrint);
        bind("ppGroupFooterBand1", &MovimentacaoPrintHandlers::ppGroupFooterBand1BeforePrint);
        bind("ppGroupFooterBand3", &MovimentacaoPrintHandlers::ppGroupFooterBand3BeforePrint);
        bind("ppGroupFooterBand2", &MovimentacaoPrintHandlers::ppGroupFooterBand2BeforePrint);
    }
}

void MovimentacaoPrintHandlers::loadLogo(ReportDesign &design, const QString &imageName)
{
    Element *logo = design.element(imageName);
    // The image is skipped when it is missing or hidden, and also when its tag is non-zero, which
    // marks a fetch that was already made.
    if (!logo || !logo->visible || logo->tag != 0)
        return;
    logo->tag = 1; // fetched at most once per design, also when it fails
    try {
        // With no fetch function set, the image is left as it is.
        if (m_logotipoEmpresa)
            logo->image = m_logotipoEmpresa();
    } catch (...) {
        // No logo: the report prints without one.
        logo->image = QImage();
    }
}

void MovimentacaoPrintHandlers::showChamberBands(ReportDesign &design, const QString &header, const QString &footer)
{
    // Header and footer both follow the same flag, so the chamber group is shown or hidden as a
    // whole.
    if (Band *b = design.band(header))
        b->visible = m_values.quebraCamara;
    if (Band *b = design.band(footer))
        b->visible = m_values.quebraCamara;
}

void MovimentacaoPrintHandlers::fillHeader(ReportDesign &design, const QString &baseValue, const QString &companyValue)
{
    // An invalid date formats to an empty string. The company caption reads like "12 - " followed
    // by the company name.
    design.elementRef(baseValue).caption = m_values.dataBase.toString(design.shortDateFormat);
    design.elementRef(companyValue).caption = QString::number(m_values.codigoEmpresa) + QStringLiteral(" - ")
                                              + m_values.razaoSocial;
}

void MovimentacaoPrintHandlers::ppReport1BeforePrint(PrintContext &ctx)
{
    loadLogo(ctx.design, QStringLiteral("ppImage1"));
    // These are the bands of the chamber group ppGroup3 in the standard design.
    showChamberBands(ctx.design, QStringLiteral("ppGroupHeaderBand3"), QStringLiteral("ppGroupFooterBand3"));
}

void MovimentacaoPrintHandlers::ppReport2BeforePrint(PrintContext &ctx)
{
    loadLogo(ctx.design, QStringLiteral("ppImage2"));
    showChamberBands(ctx.design, QStringLiteral("ppGroupHeaderBand5"), QStringLiteral("ppGroupFooterBand5"));
}

void MovimentacaoPrintHandlers::ppHeaderBand1BeforePrint(PrintContext &ctx)
{
    // These label names are the base-date and company values passed to buildPageHeader by the
    // standard design.
    fillHeader(ctx.design, QStringLiteral("ppLabel2"), QStringLiteral("ppLabel9"));
}

void MovimentacaoPrintHandlers::ppHeaderBand2BeforePrint(PrintContext &ctx)
{
    fillHeader(ctx.design, QStringLiteral("ppLabel38"), QStringLiteral("ppLabel42"));
}

void MovimentacaoPrintHandlers::ppGroupFooterBand1BeforePrint(PrintContext &ctx)
{
    // The "Familia" tag and the three variable names match the family footer built in the standard
    // design.
    standardBalances(ctx.design, QStringLiteral("Familia"), "ppVariable15", "ppVariable11", "ppVariable12");
}

void MovimentacaoPrintHandlers::ppGroupFooterBand3BeforePrint(PrintContext &ctx)
{
    standardBalances(ctx.design, QStringLiteral("Camara"), "ppVariable14", "ppVariable9", "ppVariable10");
}

void MovimentacaoPrintHandlers::ppGroupFooterBand2BeforePrint(PrintContext &ctx)
{
    standardBalances(ctx.design, QStringLiteral("Produto"), "ppVariable13", "ppVariable7", "ppVariable8");
}

void MovimentacaoPrintHandlers::ppGroupFooterBand4BeforePrint(PrintContext &ctx)
{
    manifestBalances(ctx.design, QStringLiteral("Familia"), "ppVariable3", "ppVariable4", "ppLabelTotalFamiliaPecas");
}

void MovimentacaoPrintHandlers::ppGroupFooterBand5BeforePrint(PrintContext &ctx)
{
    manifestBalances(ctx.design, QStringLiteral("Camara"), "ppVariable1", "ppVariable2", "ppLabelTotalCamaraPecas");
}

void MovimentacaoPrintHandlers::ppGroupFooterBand6BeforePrint(PrintContext &ctx)
{
    manifestBalances(ctx.design, QStringLiteral("Produto"), "ppVariable5", "ppVariable6", "ppLabelTotalProdutoPecas");
}

void MovimentacaoPrintHandlers::ppGroupHeaderBand7BeforePrint(PrintContext &ctx)
{
    const QString certificado = ctx.row.value(QStringLiteral("CERTIFICADO_SANITARIO")).toString();
    // The certificate label is hidden when the row's CERTIFICADO_SANITARIO is empty or null.
    ctx.design.elementRef(QStringLiteral("ppLabelCertificado")).visible = !certificado.isEmpty();
}

// The group ends on its last row, whose running balances are the traceability code's
// final balance.
void MovimentacaoPrintHandlers::ppGroupFooterBand7BeforePrint(PrintContext &ctx)
{
    ReportDesign &d = ctx.design;
    // These values come from the current row's running balance fields, not from group sums. The
    // weight uses three decimals and the two counts use whole numbers.
    d.elementRef(QStringLiteral("ppLabelTotalRastreabilidadePeso")).caption =
        numberText(ctx.row.value(QStringLiteral("SDF_PESO_LIQUIDO")), "#,###0.000");
    d.elementRef(QStringLiteral("ppLabelTotalRastreabilidadeQuantidade")).caption =
        numberText(ctx.row.value(QStringLiteral("SDF_QUANTIDADE")), "#,0;-#,0");
    d.elementRef(QStringLiteral("ppLabelTotalRastreabilidadeQuantidadePecas")).caption =
        numberText(ctx.row.value(QStringLiteral("SDF_QUANTIDADE_PECAS")), "#,0;-#,0");
}

} // namespace norva::designs
