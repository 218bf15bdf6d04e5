#pragma once

#include "Page.h"
#include "ReferenceFont_p.h"
#include "ReportDesign.h"

#include <QDateTime>
#include <QLocale>

namespace norva::report {

class Pipeline;

// A band laid out at its final height, items relative to the band's top-left corner.
struct LaidOutBand
{
    double height = 0;
    std::vector<PageItem> items;
};

// Turns the elements of a band into page items for the current row: formats values,
// breaks memos into lines and grows the band to fit them.
class BandLayout
{
public:
    BandLayout(const QLocale &locale, QString shortDateFormat, QDateTime printTime);

    void setPipeline(Pipeline *pipeline) { m_pipeline = pipeline; }
    LaidOutBand layout(const Band &band, int pageNumber);
    // The text an element shows for the current row (no wrapping).
    QString elementText(const Element &e, int pageNumber);

private:
    QVariant fieldValue(const QString &field);
    QStringList wrapLines(const QString &text, const FontStyle &font, double widthMm, WrapMode mode);
    void addTextLine(std::vector<PageItem> &out, const Element &e, const QString &text, double top);

    QLocale m_locale;
    QString m_shortDateFormat;
    QDateTime m_printTime;
    Pipeline *m_pipeline = nullptr;
    FontCache m_fonts;
    QHash<QString, int> m_fieldIndex;
};

} // namespace norva::report
