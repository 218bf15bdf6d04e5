#include "ReferenceFont_p.h"

#include <cmath>

namespace norva::report {

QFont referenceFont(const FontSpec &spec)
{
    QFont f;
    if (spec.family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        f.setFamilies({spec.family, QStringLiteral("Liberation Sans")});
    else
        f.setFamilies({spec.family});
    f.setPixelSize(int(std::lround(spec.pointSize * kReferenceDpi / 72.0)));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setKerning(false);
    return f;
}

FontCache::Entry &FontCache::entry(const FontSpec &spec)
{
    if (m_lastEntry && m_last == spec)
        return *m_lastEntry;
    const QString key = spec.family + u'|' + QString::number(spec.pointSize) + u'|'
                        + QString::number(int(spec.bold) | int(spec.italic) << 1 | int(spec.underline) << 2);
    Entry *e = m_index.value(key);
    if (!e) {
        const QFont f = referenceFont(spec);
        m_entries.push_back(std::make_unique<Entry>(Entry{f, QFontMetricsF(f)}));
        e = m_entries.back().get();
        m_index.insert(key, e);
    }
    m_last = spec;
    m_lastEntry = e;
    return *e;
}

namespace {
// Characters whose advance does not depend on their neighbours (no kerning, no ligatures).
bool isPlainNumberChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-' || c == u'/' || c == u':' || c == u' ';
}
} // namespace

double FontCache::advance(const FontSpec &spec, const QString &text)
{
    Entry &e = entry(spec);
    double width = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!isPlainNumberChar(c))
            return e.metrics.horizontalAdvance(text);
        double &a = e.ascii[c];
        if (a == 0)
            a = e.metrics.horizontalAdvance(ch);
        width += a;
    }
    return width;
}

const QFont &FontCache::font(const FontSpec &spec)
{
    return entry(spec).font;
}

const QFontMetricsF &FontCache::metrics(const FontSpec &spec)
{
    return entry(spec).metrics;
}

} // namespace norva::report
