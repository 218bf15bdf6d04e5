#pragma once

#include "ReportUnits.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

#include <array>
#include <memory>
#include <vector>

namespace norva::report {

// The QFont of a design font at the reference resolution: p points are p*100 pixels.
// Arial falls back to the metric-compatible Liberation Sans where Arial is not installed.
QFont referenceFont(const FontSpec &spec);

// Caches fonts and metrics by spec; one per generator or renderer.
class FontCache
{
public:
    const QFont &font(const FontSpec &spec);
    const QFontMetricsF &metrics(const FontSpec &spec);
    // Width of a line of text in reference units. Numbers and dates (digits and their
    // punctuation) are summed from cached advances; anything else is shaped.
    double advance(const FontSpec &spec, const QString &text);

private:
    struct Entry
    {
        QFont font;
        QFontMetricsF metrics;
        std::array<double, 128> ascii{}; // 0 = not measured yet
    };
    Entry &entry(const FontSpec &spec);
    QHash<QString, Entry *> m_index;
    std::vector<std::unique_ptr<Entry>> m_entries;
    FontSpec m_last;
    Entry *m_lastEntry = nullptr;
};

} // namespace norva::report
