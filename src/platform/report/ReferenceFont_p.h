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
QFont referenceFont(const FontStyle &style);

// Caches fonts and metrics by style; one per generator or renderer.
class FontCache
{
public:
    const QFont &font(const FontStyle &style);
    const QFontMetricsF &metrics(const FontStyle &style);
    // Width of a line of text in reference units. Numbers and dates (digits and their
    // punctuation) are summed from cached advances; anything else is shaped.
    double advance(const FontStyle &style, const QString &text);

private:
    struct Entry
    {
        QFont font;
        QFontMetricsF metrics;
        std::array<double, 128> ascii{}; // 0 = not measured yet
    };
    Entry &entry(const FontStyle &style);
    QHash<QString, Entry *> m_index;
    std::vector<std::unique_ptr<Entry>> m_entries;
    FontStyle m_last;
    Entry *m_lastEntry = nullptr;
};

} // namespace norva::report
