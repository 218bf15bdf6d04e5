/*
 * Places the shared header, headings, framed blocks and caption rows of the movement designs into
 * report bands. buildPageHeader fills the design's page header with a logo, a right-aligned title,
 * three caption/value lines and a closing rule. addColumnHeading stacks a row of grey section
 * boxes over a row of column heading cells. addBlocks and addCaptionRow size their elements from
 * the band's current height, so that height must be set before they run. Element names are a fixed
 * prefix plus a counter or field name, and sumName builds the name that the print handlers read
 * footer sums back by.
 */
#include "MovementLayout_p.h"

namespace norva::designs::detail {

using namespace report;

void buildPageHeader(ReportDesign &design, const PageHeaderNames &n)
{
    Band &b = design.pageHeader;
    b.name = QString::fromLatin1(n.band);
    b.height = 32.808;
    const double width = design.pageSetup.printableWidth();

    Element logo = image(QString::fromLatin1(n.image), n.imageLeft, n.imageTop, n.imageWidth, n.imageHeight);
    b.add(logo);
    // The left edge is the right edge 280.459 minus the 150 width, so the right-aligned title ends
    // at 280.459.
    b.add(label(QString::fromLatin1(n.title), QStringLiteral("Movimentação de Produtos por Rastreabilidade"),
                280.459 - 150.0, 3.440, 150.0, 5.8, arial(14, true), Qt::AlignRight));

    const FontStyle italic = arial(8, false, true);
    struct Line
    {
        const char *caption;
        const char *value;
        const char *text;
        double top;
    };
    // The value labels start empty and are looked up by name later; fillHeader sets the company
    // and base-date captions through these names.
    const Line lines[] = {
        {n.companyCaption, n.company, "Empresa:", 19.315},
        {n.periodCaption, n.period, "Data Produção:", 23.548},
        {n.baseCaption, n.base, "Data Base:", 27.781},
    };
    for (const Line &l : lines) {
        b.add(label(QString::fromLatin1(l.caption), QString::fromUtf8(l.text), 25.400 - 24.0, l.top, 24.0, 3.5,
                    italic, Qt::AlignRight));
        b.add(label(QString::fromLatin1(l.value), QString(), 27.252, l.top, 180.0, 3.5, italic));
    }
    // The rule's top is the band height 32.808 minus 0.4, so it runs along the band's bottom edge;
    // changing the height means changing this offset too.
    b.add(hLine(QString::fromLatin1(n.line), 0, 32.808 - 0.4, width, 0.75));
}

void addColumnHeading(Band &band, double top, const std::vector<Section> &sections,
                      const std::vector<Column> &columns)
{
    const FontStyle font = arial(8);
    // Counts from 1, giving ppShapeSecao1, ppLabelSecao1 and so on, in the order of `sections`.
    int n = 0;
    for (const Section &s : sections) {
        ++n;
        Element grey = box(QStringLiteral("ppShapeSecao%1").arg(n), s.left, top, s.right - s.left,
                           kHeadingRowHeight, sectionGrey());
        grey.stretchWithBand = false;
        band.add(grey);
        // The caption spans captionLeft to the box's right edge, not the whole box, so a section
        // whose captionLeft is past its left has its centred word over only part of the box.
        band.add(label(QStringLiteral("ppLabelSecao%1").arg(n), QString::fromUtf8(s.caption), s.captionLeft,
                       top + 0.45, s.right - s.captionLeft, 3.2, font, Qt::AlignHCenter));
    }
    // Column cells form the second row, directly under the section boxes.
    const double rowTop = top + kHeadingRowHeight;
    for (const Column &c : columns) {
        const QString field = QString::fromLatin1(c.field);
        Element cell = box(QStringLiteral("ppShapeCab_") + field, c.left, rowTop, c.width, kHeadingRowHeight);
        cell.stretchWithBand = false;
        band.add(cell);
        band.add(label(QStringLiteral("ppLabelCab_") + field, QString::fromUtf8(c.heading), c.left, rowTop + 0.45,
                       c.width, 3.2, font, Qt::AlignHCenter));
    }
}

void addBlocks(Band &band, const QString &prefix, const std::vector<Section> &sections)
{
    int n = 0;
    // The pre-increment inside arg gives names prefix1, prefix2, …; each block is band.height
    // tall, so the band's height must already be set.
    for (const Section &s : sections)
        band.add(box(QStringLiteral("%1%2").arg(prefix).arg(++n), s.left, 0, s.right - s.left, band.height));
}

void addCaptionRow(Band &band, const QString &captionName, const QString &caption, const QString &field,
                   bool rightAlignedCaption, bool lineBelow)
{
    const FontStyle bold = arial(8, true);
    band.add(label(captionName, caption, 0.794, 0.8, 20.0, 3.5, bold,
                   rightAlignedCaption ? Qt::AlignRight : Qt::AlignLeft));
    band.add(dbText(QStringLiteral("ppDBTextGrupo_") + field, field, 22.0, 0.8, 180.0, 3.5, bold));
    // The line is placed 0.3 above the band's bottom edge using the band height at the time of the
    // call.
    if (lineBelow)
        band.add(hLine(QStringLiteral("ppLine_") + field, 0, band.height - 0.3, 284.3, 0.5));
}

// The pattern must match the lookup in the print handlers' sumValue, or the footer balances read
// the wrong element.
QString sumName(const QString &groupTag, const QString &field)
{
    return QStringLiteral("ppDBCalc%1_%2").arg(groupTag, field);
}

} // namespace norva::designs::detail
