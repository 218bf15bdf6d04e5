/*
 * Adjusts the heading and family-group bands of a built movement design before a run. namesFor
 * picks the element names by design name: a design named "ppReport2" gets its own set, and any
 * other design gets the first set. Period and manifest headings share setHeading, which rewrites
 * the caption and value labels and shows the two base labels only for the period. setFamilyBreak
 * shows or hides the family header and footer, and it skips any band the design lacks.
 */
#include "MovimentacaoDesigns.h"

namespace norva::designs {

using namespace report;

namespace {

struct HeadingNames
{
    const char *caption;
    const char *value;
    const char *baseCaption;
    const char *baseValue;
    const char *familyHeader;
    const char *familyFooter;
};

HeadingNames namesFor(const ReportDesign &design)
{
    // These names match the ones ManifestDesign.cpp passes to buildPageHeader and to the ppGroup4
    // bands, so a renamed element there must be renamed here too.
    if (design.name() == QLatin1String("ppReport2"))
        return {"ppLabel39", "ppLabel40", "ppLabel37", "ppLabel38", "ppGroupHeaderBand4", "ppGroupFooterBand4"};
    return {"ppLabel3", "ppLabel7", "ppLabel12", "ppLabel2", "ppGroupHeaderBand1", "ppGroupFooterBand1"};
}

void setHeading(ReportDesign &design, const QString &caption, const QString &value, bool baseLine)
{
    const HeadingNames n = namesFor(design);
    design.elementRef(QString::fromLatin1(n.caption)).caption = caption;
    design.elementRef(QString::fromLatin1(n.value)).caption = value;
    design.elementRef(QString::fromLatin1(n.baseCaption)).visible = baseLine;
    design.elementRef(QString::fromLatin1(n.baseValue)).visible = baseLine;
}

} // namespace

void setPeriodHeading(ReportDesign &design, const QString &periodText)
{
    setHeading(design, QStringLiteral("Data Produção:"), periodText, true);
}

void setManifestHeading(ReportDesign &design, const QString &manifestText)
{
    setHeading(design, QStringLiteral("Romaneio:"), manifestText, false);
}

void setFamilyBreak(ReportDesign &design, bool on)
{
    const HeadingNames n = namesFor(design);
    if (Band *b = design.band(QString::fromLatin1(n.familyHeader)))
        b->visible = on;
    if (Band *b = design.band(QString::fromLatin1(n.familyFooter)))
        b->visible = on;
}

} // namespace norva::designs
