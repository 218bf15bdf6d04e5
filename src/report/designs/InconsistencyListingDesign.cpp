/*
 * Builds the printed listing of accounting inconsistencies and fills in its header. The builder
 * lays out a portrait page: a header with a title, blank company and period labels and a row of
 * column headings between rules, then a one-line detail of six fields, then a footer with the
 * printing date and page number. relatorioInconsistenciaBeforePrint must run on the built design
 * before printing. It writes the company and period text into the two blank header labels, which
 * it finds by name.
 */
#include "InconsistencyListingDesign.h"

#include "DesignBuilder.h"

namespace norva::designs {

using namespace report;

std::unique_ptr<ReportDesign> inconsistencyListingDesign()
{
    auto design = std::make_unique<ReportDesign>(QStringLiteral("Relatorio"));
    // Close to A4 portrait in millimetres. The margins are 6.35 mm (a quarter inch) on three sides
    // and 19.05 mm (three quarters of an inch) at the bottom.
    design->pageSetup.paperMm = QSizeF(210.079, 296.863);
    design->pageSetup.marginsMm = QMarginsF(6.35, 6.35, 6.35, 19.05);

    // One length shared by every horizontal rule, so the header rules and the footer rule end at
    // the same edge.
    const double rule = 202.142;
    const FontStyle italic = arial(9, false, true);
    const FontStyle f8 = arial(8);
    const FontStyle f9 = arial(9);

    Band &h = design->pageHeader;
    h.name = QStringLiteral("ppHeaderBand1");
    h.height = 38.1;
    h.add(label(QStringLiteral("ppLabel1"), QStringLiteral("Relação Inconsistências Contabilização"), 99.748, 11.377,
                97.102, 5.8, arial(14, true), Qt::AlignRight));
    h.add(hLine(QStringLiteral("ppLine1"), 0.265, 18.256, rule, 0.75));
    h.add(label(QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), 0.794, 20.638, 14.023, 3.9, italic));
    // Left blank on purpose; relatorioInconsistenciaBeforePrint finds this label by name and
    // writes the company into it, and pplbPeriodo the same way.
    h.add(label(QStringLiteral("pplbEmpresa"), QString(), 15.61, 20.638, 113.242, 3.9, italic));
    h.add(label(QStringLiteral("ppLabel3"), QStringLiteral("Período:"), 2.117, 25.4, 12.7, 3.9, italic));
    h.add(label(QStringLiteral("pplbPeriodo"), QString(), 15.61, 25.4, 67.733, 3.9, italic));
    h.add(hLine(QStringLiteral("ppLine2"), 0, 32.808, rule, 0.75));
    // Each column heading varies only in name, text and left edge; all share the top 33.338, a 20
    // mm width and 8 point, between ppLine2 and ppLine3.
    struct Heading
    {
        const char *name;
        const char *text;
        double left;
    };
    const Heading headings[] = {
        {"ppLabel4", "Empresa", 0.794}, {"ppLabel5", "Data", 13.229},      {"ppLabel6", "Chave", 40.217},
        {"ppLabel7", "Espécie", 49.477}, {"ppLabel8", "Documento", 86.519}, {"ppLabel9", "Descrição", 107.95},
    };
    for (const Heading &hd : headings)
        h.add(label(QString::fromLatin1(hd.name), QString::fromUtf8(hd.text), hd.left, 33.338, 20.0, 3.4, f8));
    h.add(hLine(QStringLiteral("ppLine3"), 0, 37.306, rule, 0.75));

    Band &d = design->detail;
    d.name = QStringLiteral("ppDetailBand1");
    // A 3.704 mm band holds the 3.4 mm texts placed 0.2 mm from its top.
    d.height = 3.704;
    // Each field sits under its heading: the left edges 13.229, 49.477, 86.519 and 107.95 repeat
    // the heading values, and the right-aligned numbers start a little left of theirs.
    d.add(dbText(QStringLiteral("ppDBText1"), QStringLiteral("CODIGO_EMPRESA"), 0.529, 0.2, 11.113, 3.4, f8, Qt::AlignRight));
    d.add(dbText(QStringLiteral("ppDBText2"), QStringLiteral("DATA"), 13.229, 0.2, 16.933, 3.4, f8));
    d.add(dbText(QStringLiteral("ppDBText3"), QStringLiteral("CHAVE"), 30.956, 0.2, 17.463, 3.4, f8, Qt::AlignRight));
    d.add(dbText(QStringLiteral("ppDBText4"), QStringLiteral("ESPECIE"), 49.213, 0.2, 35.983, 3.4, f8));
    d.add(dbText(QStringLiteral("ppDBText5"), QStringLiteral("DOCUMENTO"), 86.519, 0.2, 20.638, 3.4, f8));
    // The whole description, not the 250 characters of the grid.
    d.add(memo(QStringLiteral("ppDBMemo1"), QStringLiteral("DESCRICAO_ERRO"), 107.95, 0.2, 85.461, 3.4, f8,
               Qt::AlignLeft, WrapMode::Word));

    Band &f = design->pageFooter;
    f.name = QStringLiteral("ppFooterBand1");
    f.height = 5.027;
    f.add(hLine(QStringLiteral("ppLine4"), 0, 0, rule, 0.75));
    // The fixed footer text sits at the left edge; the date and the page number sit at the right.
    f.add(label(QStringLiteral("ppLabel10"), QStringLiteral("Norva - Sistemas Corporativos - RB"), 0.0, 0.529, 80.0,
                3.9, f9));
    f.add(label(QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), 138.377, 0.529, 15.0, 3.9, f9));
    // PrintDate and PageNumber are filled by the report while printing, not by this code.
    f.add(systemValue(QStringLiteral("ppSystemVariable1"), SystemValue::PrintDate, 153.723, 0.529, 22.0, 3.9, f9,
                      Qt::AlignLeft));
    f.add(label(QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), 178.859, 0.529, 10.0, 3.9, f9));
    f.add(systemValue(QStringLiteral("ppSystemVariable2"), SystemValue::PageNumber, 194.998, 0.529, 7.144, 3.9, f9,
                      Qt::AlignRight));
    return design;
}

// Run after inconsistencyListingDesign and before printing. It looks both labels up by name, so
// the names must match the ones the builder uses.
void relatorioInconsistenciaBeforePrint(ReportDesign &design, const QString &sEmpresaContabil,
                                        const QString &sPeriodoContabil)
{
    design.elementRef(QStringLiteral("pplbEmpresa")).caption = sEmpresaContabil;
    design.elementRef(QStringLiteral("pplbPeriodo")).caption = sPeriodoContabil;
}

} // namespace norva::designs
