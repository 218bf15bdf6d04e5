/*
 * Builds the standard traceability movement design on a 297 × 210 mm landscape page. The page
 * header is shared with the other design, followed by the family, chamber and product groups,
 * added in that order, and a detail band. One static column table drives the product heading
 * cells, the detail fields and the footer sums. One section table drives the grey headings and the
 * detail blocks, so column edges and section edges must stay in step. Each footer holds sums of
 * the summed columns plus three closing-balance variables, which the print handlers fill from
 * those sums before the footer prints.
 */
#include "MovimentacaoDesigns.h"
#include "MovementLayout_p.h"

namespace norva::designs {

using namespace report;
using namespace detail;

namespace {

// Three decimals with a thousands separator; negatives show a leading minus.
const char *const kWeight = "#,0.000;-#,0.000";
constexpr Qt::Alignment L = Qt::AlignLeft;
constexpr Qt::Alignment R = Qt::AlignRight;

const std::vector<Column> &standardColumns()
{
    // The last two flags are blankWhenZero and summed; the four dates, the identifiers and the
    // three final-balance columns keep summed false. Built once on first call and shared by the
    // heading, detail and footers.
    static const std::vector<Column> columns = {
        {"Número", "RASTREABILIDADE", 0.794, 25.400, L, "", false},
        {"Destino", "SIGLA", 27.252, 11.113, L, "", false},
        {"Data Abate", "DATA_ABATE", 42.863, 12.965, L, "", false},
        {"Embalagem", "DATA_PRODUCAO", 59.002, 12.965, L, "", false},
        {"Qtde", "QTDE_PRODUCAO", 74.348, 8.202, R, "", true, true},
        {"Peso Liq.", "PESO_LIQ_PRODUCAO", 84.138, 14.023, R, kWeight, true, true},
        {"Peso Bruto", "PESO_BRUTO_PRODUCAO", 100.013, 14.023, R, kWeight, true, true},
        {"Data", "DATA_RECEPCAO", 117.211, 14.023, L, "", false},
        {"Qtde", "QTDE_RECEPCAO", 134.143, 6.878, R, "", true, true},
        {"Peso Liq.", "PESO_LIQ_RECEPCAO", 143.139, 12.964, R, kWeight, true, true},
        {"Peso Bruto", "PESO_BRUTO_RECEPCAO", 157.163, 14.023, R, kWeight, true, true},
        {"Data", "DATA_SAIDA", 173.832, 12.965, L, "", false},
        {"Qtde", "QTDE_SAIDA", 188.913, 7.938, R, "", true, true},
        {"Peso Liq.", "PESO_LIQ_SAIDA", 197.644, 17.198, R, kWeight, true, true},
        {"Peso Bruto", "PESO_BRUTO_SAIDA", 217.223, 14.023, R, kWeight, true, true},
        {"Qtde", "SDF_QUANTIDADE", 233.891, 11.377, R, "", false},
        {"Peso Liq.", "SDF_PESO_LIQUIDO", 247.915, 15.611, R, kWeight, false},
        {"Peso Bruto", "SDF_PESO_BRUTO", 265.377, 16.670, R, kWeight, false},
    };
    return columns;
}

// Heading boxes; the "Produção" box spans the two date columns too, its word stands over
// the production columns.
const std::vector<Section> &standardSections()
{
    // Each section's edges equal column edges. For example, Saldo Final ends at 265.377 + 16.670 =
    // 282.047, and Rastreabilidade ends at 27.252 + 11.113 = 38.365.
    static const std::vector<Section> sections = {
        {"Rastreabilidade", 0.794, 38.365, 0.794},
        {"Produção", 42.863, 114.036, 74.348},
        {"Entradas", 117.211, 171.186, 117.211},
        {"Saídas", 173.832, 231.246, 173.832},
        {"Saldo Final", 233.891, 282.047, 233.891},
    };
    return sections;
}

struct FooterLayout
{
    const char *tag;
    const char *group;
    const char *caption;
    const char *captionName;
    bool lineAbove;
    const char *countVar;
    const char *netVar;
    const char *grossVar;
    bool entriesCountAsWeight; // family and chamber footers format the entries count like a weight
};

void buildFooter(Band &band, const FooterLayout &f)
{
    // With the rule drawn at 0.3, the band grows from 5.027 to 5.556 and the values move down from
    // 0.9 to 1.3 to clear it.
    band.height = f.lineAbove ? 5.556 : 5.027;
    const double top = f.lineAbove ? 1.3 : 0.9;
    if (f.lineAbove)
        band.add(hLine(QStringLiteral("ppLineTotal") + QLatin1String(f.tag), 0, 0.3, 284.3, 0.5));
    // The 8 point caption sits on the baseline of the 7 point values.
    band.add(label(QString::fromLatin1(f.captionName), QString::fromUtf8(f.caption), 0.794, top - 0.319, 40.0, 3.5,
                   arial(8, true)));
    const FontStyle font = arial(7);
    for (const Column &c : standardColumns()) {
        if (!c.summed)
            continue;
        const QString field = QString::fromLatin1(c.field);
        QString mask = QString::fromLatin1(c.mask);
        // In the family and chamber footers, the entries count is shown with the three-decimal
        // weight mask instead of as a whole number.
        if (f.entriesCountAsWeight && field == QLatin1String("QTDE_RECEPCAO"))
            mask = QString::fromLatin1(kWeight);
        // The sum is named, for example, ppDBCalcFamilia_QTDE_PRODUCAO, which is the name sumValue
        // reads back.
        band.add(sum(sumName(QString::fromLatin1(f.tag), field), field, QString::fromLatin1(f.group), c.left, top,
                     c.width, 2.9, font, mask, c.blankWhenZero));
    }
    const auto &cols = standardColumns();
    // Indices 15–17 are the SDF_ final-balance columns; inserting or reordering rows in the column
    // table moves these variables under the wrong headings.
    const Column &count = cols[15], &net = cols[16], &gross = cols[17];
    band.add(variable(QString::fromLatin1(f.countVar), count.left, top, count.width, 2.9, font, QString()));
    band.add(variable(QString::fromLatin1(f.netVar), net.left, top, net.width, 2.9, font, QString::fromLatin1(kWeight)));
    band.add(variable(QString::fromLatin1(f.grossVar), gross.left, top, gross.width, 2.9, font,
                      QString::fromLatin1(kWeight)));
}

} // namespace

std::unique_ptr<ReportDesign> ppReport1Design()
{
    auto design = std::make_unique<ReportDesign>(QStringLiteral("ppReport1"));
    design->pageSetup.paperMm = QSizeF(297, 210);
    design->pageSetup.landscape = true;

    // ppImage1, ppLabel2 and ppLabel9 must match the names used by the ppReport1 logo and header
    // handlers.
    buildPageHeader(*design, {"ppHeaderBand1", "ppImage1", 1.323, 1.323, 48.683, 15.346, "ppLabel1", "ppLabel8",
                              "ppLabel9", "ppLabel3", "ppLabel7", "ppLabel12", "ppLabel2", "ppLine1"});

    Group &family = design->addGroup(QStringLiteral("ppGroup1"), QStringLiteral("CODIGO_FAMILIA"));
    family.header = Band(QStringLiteral("ppGroupHeaderBand1"), 5.556);
    addCaptionRow(family.header, QStringLiteral("ppLabelFamilia"), QStringLiteral("Familia:"),
                  QStringLiteral("DESCRICAO"), false, true);
    // A height of 0 is only a placeholder; buildFooter sets the real height.
    family.footer = Band(QStringLiteral("ppGroupFooterBand1"), 0);
    buildFooter(family.footer, {"Familia", "ppGroup1", "Total da Família", "ppLabelTotalFamilia", false,
                                "ppVariable15", "ppVariable11", "ppVariable12", true});

    Group &chamber = design->addGroup(QStringLiteral("ppGroup3"), QStringLiteral("DESCRICAO_CAMARA"));
    chamber.header = Band(QStringLiteral("ppGroupHeaderBand3"), 5.556);
    addCaptionRow(chamber.header, QStringLiteral("ppLabelCamara"), QStringLiteral("Câmara:"),
                  QStringLiteral("DESCRICAO_CAMARA"), false, true);
    chamber.footer = Band(QStringLiteral("ppGroupFooterBand3"), 0);
    buildFooter(chamber.footer, {"Camara", "ppGroup3", "Total do Câmara", "ppLabelTotalCamara", true,
                                 "ppVariable14", "ppVariable9", "ppVariable10", true});

    // The column heading belongs to the product header: it prints once per product.
    Group &product = design->addGroup(QStringLiteral("ppGroup2"), QStringLiteral("CODIGO_PRODUTO"));
    // The height is 5.3 for the caption row, plus two heading rows of 4.0, plus a 0.3 margin, for
    // 13.6 in all.
    product.header = Band(QStringLiteral("ppGroupHeaderBand2"), 5.3 + 2 * kHeadingRowHeight + 0.3);
    addCaptionRow(product.header, QStringLiteral("ppLabelProduto"), QStringLiteral("Produto:"),
                  QStringLiteral("DESCRICAO_PRODUTO"), false, false);
    addColumnHeading(product.header, 5.3, standardSections(), standardColumns());
    product.footer = Band(QStringLiteral("ppGroupFooterBand2"), 0);
    buildFooter(product.footer, {"Produto", "ppGroup2", "Total do Produto", "ppLabelTotalProduto", false,
                                 "ppVariable13", "ppVariable7", "ppVariable8", false});

    // The height must be set before addBlocks, which sizes each block to band.height.
    design->detail = Band(QStringLiteral("ppDetailBand1"), 4.233);
    addBlocks(design->detail, QStringLiteral("ppShapeDetalhe"), standardSections());
    const FontStyle font = arial(7);
    for (const Column &c : standardColumns()) {
        const QString field = QString::fromLatin1(c.field);
        // Each 2.9-tall field starts at 0.7, so it fits inside the 4.233 detail band.
        design->detail.add(dbText(QStringLiteral("ppDBText_") + field, field, c.left, 0.7, c.width,
                                  2.9, font, c.align, QString::fromLatin1(c.mask), c.blankWhenZero));
    }
    return design;
}

} // namespace norva::designs
