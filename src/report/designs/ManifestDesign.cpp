/*
 * Builds the landscape "ppReport2" design for one manifest. A static table of 19 columns gives
 * each column's field, heading, left edge and width in millimetres, alignment, mask and flags, and
 * a second table groups them under four section headings. The detail row, the column heading and
 * every footer take their positions from these tables. Five nested groups break on family,
 * chamber, product, traceability and destination. The family, chamber and product footers get a
 * sum for each summed column from buildFooter, and the final-balance slots are left as variables
 * or blank labels for values set elsewhere.
 */
#include "MovimentacaoDesigns.h"
#include "MovementLayout_p.h"

namespace norva::designs {

using namespace report;
using namespace detail;

namespace {

// Thousands separator, three decimals and an explicit minus: 1234.5 prints as "1,234.500" and −2
// prints as "-2.000"; kCount is the same without decimals.
const char *const kWeight = "#,0.000;-#,0.000";
const char *const kCount = "#,0;-#,0";
// Short alignment names keep each row of the column table on one line.
constexpr Qt::Alignment L = Qt::AlignLeft;
constexpr Qt::Alignment R = Qt::AlignRight;
constexpr Qt::Alignment C = Qt::AlignHCenter;

// A function-local static built once on first use; column() hands out references into it, and
// those stay valid for the rest of the run.
const std::vector<Column> &manifestColumns()
{
    // Left edges rise from 2.646 to 265.641. The first 16 columns belong to production, receipts
    // and shipments; the last three are the final balance.
    static const std::vector<Column> columns = {
        {"Data Abate", "DATA_ABATE", 2.646, 12.965, L, "", false},
        {"Embalagem", "DATA_PRODUCAO", 19.050, 12.965, L, "", false},
        {"Qtde", "QTDE_PRODUCAO", 34.397, 8.997, R, "", true, true},
        {"Peças", "QTDE_PECAS_PRODUCAO", 44.714, 8.202, R, "", true, true},
        {"Peso Liq.", "PESO_LIQ_PRODUCAO", 54.503, 15.875, R, kWeight, true, true},
        {"Data", "DATA_RECEPCAO", 71.438, 12.965, C, "", false},
        {"Documento", "DOCUMENTO_ENTRADA", 85.461, 16.404, C, "", false},
        {"Qtde", "QTDE_RECEPCAO", 102.659, 8.997, R, "", true, true},
        {"Peças", "QTDE_PECAS_RECEPCAO", 112.977, 8.997, R, "", true, true},
        {"Peso Liq.", "PESO_LIQ_RECEPCAO", 123.030, 16.934, R, kWeight, true, true},
        {"Data", "DATA_SAIDA", 141.552, 12.965, R, "", false},
        {"Processo", "PROCESSO_SAIDA", 156.899, 22.236, C, "", false},
        {"Documento", "DOCUMENTO_SAIDA", 180.722, 19.844, C, "", false, false, true},
        {"Qtde", "QTDE_SAIDA", 201.877, 10.319, R, "", true, true},
        {"Peças", "QTDE_PECAS_SAIDA", 213.785, 10.319, R, "", true, true},
        {"Peso Liq.", "PESO_LIQ_SAIDA", 224.897, 17.198, R, kWeight, true, true},
        {"Qtde", "SDF_QUANTIDADE", 243.683, 9.261, R, "", false},
        {"Peças", "SDF_QUANTIDADE_PECAS", 254.793, 9.789, R, "", false},
        {"Peso Liq.", "SDF_PESO_LIQUIDO", 265.641, 18.255, R, kWeight, false},
    };
    return columns;
}

// Each section spans from its first column's left edge to its last column's right edge; for
// example, Produção ends at 54.503 + 15.875 = 70.378, the right edge of PESO_LIQ_PRODUCAO.
const std::vector<Section> &manifestSections()
{
    static const std::vector<Section> sections = {
        {"Produção", 2.646, 70.378, 2.646},
        {"Entradas", 71.438, 139.964, 71.438},
        {"Saídas", 141.552, 242.095, 141.552},
        {"Saldo Final", 243.683, 283.896, 243.683},
    };
    return sections;
}

// A linear search by field name. An unknown name falls back to the first column (DATA_ABATE at
// 2.646) instead of failing, so a misspelt name silently prints at the far left.
const Column &column(const char *field)
{
    for (const Column &c : manifestColumns())
        if (qstrcmp(c.field, field) == 0)
            return c;
    return manifestColumns().front();
}

// The names one group footer needs: tag becomes part of the generated sum names, group is the
// group those sums are tied to, and the last three name the final-balance slots.
struct FooterLayout
{
    const char *tag;
    const char *group;
    const char *caption;
    const char *captionName;
    bool lineAbove;
    const char *countVar;
    const char *piecesLabel;
    const char *netVar;
};

// Footer sums in 6 point: counts and pieces "#,0;-#,0", weights as the detail.
void buildFooter(Band &band, const FooterLayout &f)
{
    // With a line above, the band is 4.8 mm and the values sit at 1.2 mm; without one it is 4.233
    // mm with the values at 0.7 mm. Of the three footers, only the chamber footer asks for the
    // line.
    band.height = f.lineAbove ? 4.8 : 4.233;
    const double top = f.lineAbove ? 1.2 : 0.7;
    if (f.lineAbove)
        band.add(hLine(QStringLiteral("ppLineTotal") + QLatin1String(f.tag), 0, 0.3, 284.3, 0.5));
    // The 8 point caption sits on the baseline of the 6 point values.
    band.add(label(QString::fromLatin1(f.captionName), QString::fromUtf8(f.caption), 2.646, top - 0.638, 40.0, 3.2,
                   arial(8, true)));
    const FontStyle font = arial(6);
    // One sum for each summed column, named by sumName from the tag and the field. A column with
    // an empty mask gets kCount, so counts print as integers, and weights keep kWeight. Zero
    // totals print, because blankWhenZero is false.
    for (const Column &c : manifestColumns()) {
        if (!c.summed)
            continue;
        const QString field = QString::fromLatin1(c.field);
        const QString mask = QString::fromLatin1(qstrlen(c.mask) ? c.mask : kCount);
        band.add(sum(sumName(QString::fromLatin1(f.tag), field), field, QString::fromLatin1(f.group), c.left, top,
                     c.width, 2.5, font, mask, false));
    }
    // The final-balance columns are not summed here: count and weight get variables and pieces a
    // blank label, placed at the same left and width as their detail columns.
    const Column &count = column("SDF_QUANTIDADE");
    const Column &pieces = column("SDF_QUANTIDADE_PECAS");
    const Column &net = column("SDF_PESO_LIQUIDO");
    band.add(variable(QString::fromLatin1(f.countVar), count.left, top, count.width, 2.5, font, QString::fromLatin1(kCount)));
    band.add(label(QString::fromLatin1(f.piecesLabel), QString(), pieces.left, top, pieces.width, 2.5, font, R));
    band.add(variable(QString::fromLatin1(f.netVar), net.left, top, net.width, 2.5, font, QString::fromLatin1(kWeight)));
}

} // namespace

std::unique_ptr<ReportDesign> ppReport2Design()
{
    auto design = std::make_unique<ReportDesign>(QStringLiteral("ppReport2"));
    // 297 × 210 mm with the landscape flag set; the columns run out to 283.896 mm.
    design->pageSetup.paperMm = QSizeF(297, 210);
    design->pageSetup.landscape = true;

    // ppLabel39/40/37/38 are the names namesFor in DesignHeadings.cpp uses for "ppReport2", so the
    // period and manifest headings are written into this header.
    buildPageHeader(*design, {"ppHeaderBand2", "ppImage2", 0, 0, 42.069, 17.992, "ppLabel36", "ppLabel41",
                              "ppLabel42", "ppLabel39", "ppLabel40", "ppLabel37", "ppLabel38", "ppLine5"});

    // Groups are added from outermost to innermost: family, chamber, product, traceability,
    // destination. Header and footer 4 are the bands setFamilyBreak shows or hides.
    Group &family = design->addGroup(QStringLiteral("ppGroup4"), QStringLiteral("CODIGO_FAMILIA"));
    family.header = Band(QStringLiteral("ppGroupHeaderBand4"), 5.556);
    addCaptionRow(family.header, QStringLiteral("ppLabelFamilia"), QStringLiteral("Familia:"),
                  QStringLiteral("DESCRICAO"), true, true);
    // Created with height 0; buildFooter then sets the real height and adds the contents.
    family.footer = Band(QStringLiteral("ppGroupFooterBand4"), 0);
    buildFooter(family.footer, {"Familia", "ppGroup4", "Total da Família", "ppLabelTotalFamilia", false,
                                "ppVariable3", "ppLabelTotalFamiliaPecas", "ppVariable4"});

    // This group breaks on the chamber's description text, not on a code, so two chambers with
    // equal descriptions share one group.
    Group &chamber = design->addGroup(QStringLiteral("ppGroup5"), QStringLiteral("DESCRICAO_CAMARA"));
    chamber.header = Band(QStringLiteral("ppGroupHeaderBand5"), 5.556);
    addCaptionRow(chamber.header, QStringLiteral("ppLabelCamara"), QStringLiteral("Câmara:"),
                  QStringLiteral("DESCRICAO_CAMARA"), false, true);
    chamber.footer = Band(QStringLiteral("ppGroupFooterBand5"), 0);
    buildFooter(chamber.footer, {"Camara", "ppGroup5", "Total do Câmara", "ppLabelTotalCamara", true,
                                 "ppVariable1", "ppLabelTotalCamaraPecas", "ppVariable2"});

    Group &product = design->addGroup(QStringLiteral("ppGroup6"), QStringLiteral("CODIGO_PRODUTO"));
    product.header = Band(QStringLiteral("ppGroupHeaderBand6"), 5.027);
    addCaptionRow(product.header, QStringLiteral("ppLabelProduto"), QStringLiteral("Produto:"),
                  QStringLiteral("DESCRICAO_PRODUTO"), false, false);
    product.footer = Band(QStringLiteral("ppGroupFooterBand6"), 0);
    buildFooter(product.footer, {"Produto", "ppGroup6", "Total do Produto", "ppLabelTotalProduto", false,
                                 "ppVariable5", "ppLabelTotalProdutoPecas", "ppVariable6"});

    // Traceability code, certificate and production date.
    Group &trace = design->addGroup(QStringLiteral("ppGroup7"), QStringLiteral("QUEBRA_RASTREAB_PRODUCAO"));
    // A one-line header with the traceability code and the sanitary certificate from the current
    // row.
    trace.header = Band(QStringLiteral("ppGroupHeaderBand7"), 4.763);
    {
        const FontStyle bold = arial(8, true);
        Band &b = trace.header;
        b.add(label(QStringLiteral("ppLabelRastreabilidade"), QStringLiteral("Rastreabilidade:"), 2.646, 0.8, 24.0,
                    3.5, bold));
        b.add(dbText(QStringLiteral("ppDBTextGrupo_RASTREABILIDADE"), QStringLiteral("RASTREABILIDADE"), 27.252,
                     0.8, 50.0, 3.5, bold));
        b.add(label(QStringLiteral("ppLabelCertificado"), QStringLiteral("Certificado Sanitário Nacional"), 85.461,
                    0.8, 48.0, 3.5, bold));
        b.add(dbText(QStringLiteral("ppDBTextGrupo_CERTIFICADO_SANITARIO"), QStringLiteral("CERTIFICADO_SANITARIO"),
                     134.0, 0.8, 60.0, 3.5, bold));
    }
    // Three blank labels at the final-balance columns; their captions are empty here, and nothing
    // in this file fills them.
    trace.footer = Band(QStringLiteral("ppGroupFooterBand7"), 3.704);
    {
        const FontStyle bold = arial(6, true);
        Band &b = trace.footer;
        const Column &count = column("SDF_QUANTIDADE");
        const Column &pieces = column("SDF_QUANTIDADE_PECAS");
        const Column &net = column("SDF_PESO_LIQUIDO");
        b.add(label(QStringLiteral("ppLabelTotalRastreabilidadeQuantidade"), QString(), count.left, 0.6, count.width,
                    2.5, bold, R));
        b.add(label(QStringLiteral("ppLabelTotalRastreabilidadeQuantidadePecas"), QString(), pieces.left, 0.6,
                    pieces.width, 2.5, bold, R));
        b.add(label(QStringLiteral("ppLabelTotalRastreabilidadePeso"), QString(), net.left, 0.6, net.width, 2.5,
                    bold, R));
    }

    // Innermost: the column heading prints under every traceability header and whenever
    // the destination changes.
    Group &destination = design->addGroup(QStringLiteral("ppGroup8"), QStringLiteral("SIGLA"));
    // 4.5 mm for the destination line, then the two heading rows that addColumnHeading starts at
    // 4.5, plus 0.3 mm of space below them.
    destination.header = Band(QStringLiteral("ppGroupHeaderBand8"), 4.5 + 2 * kHeadingRowHeight + 0.3);
    {
        Band &b = destination.header;
        const FontStyle bold = arial(8, true);
        b.add(label(QStringLiteral("ppLabelDestino"), QStringLiteral("Destino:"), 2.646, 0.6, 14.0, 3.5, bold));
        b.add(dbText(QStringLiteral("ppDBTextGrupo_SIGLA"), QStringLiteral("SIGLA"), 17.0, 0.6, 30.0, 3.5, bold));
        addColumnHeading(b, 4.5, manifestSections(), manifestColumns());
    }
    destination.footer = Band(QStringLiteral("ppGroupFooterBand8"), 0);

    // A 3.969 mm row holding 3.0 mm texts placed 0.5 mm from the top.
    design->detail = Band(QStringLiteral("ppDetailBand2"), 3.969);
    // Uses the same section table as the column heading, so the detail blocks line up with the
    // section headings.
    addBlocks(design->detail, QStringLiteral("ppShapeDetalhe"), manifestSections());
    const FontStyle font = arial(7);
    for (const Column &c : manifestColumns()) {
        const QString field = QString::fromLatin1(c.field);
        // Names follow the field, as in ppDBText_QTDE_SAIDA; field names don't repeat in the
        // table, so each name is unique.
        const QString name = QStringLiteral("ppDBText_") + field;
        // Memo columns wrap at any character so that long text stays inside the column width;
        // every other column is a single-line data text with its own mask and zero rule.
        if (c.memo)
            design->detail.add(memo(name, field, c.left, 0.5, c.width, 3.0, font, c.align, WrapMode::Anywhere));
        else
            design->detail.add(dbText(name, field, c.left, 0.5, c.width, 3.0, font, c.align,
                                      QString::fromLatin1(c.mask), c.blankWhenZero));
    }
    return design;
}

} // namespace norva::designs
