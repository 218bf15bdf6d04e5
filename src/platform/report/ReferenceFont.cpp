/*
 * Builds fonts sized at a fixed reference resolution and caches each style's font and metrics.
 * entry finds or creates the cache entry for a style, with a shortcut for the style used last.
 * font and metrics read from that entry, and advance measures text widths, caching per-character
 * widths for strings made only of digits and a few separators.
 */
#include "ReferenceFont_p.h"

#include <cmath>

namespace norva::report {

QFont referenceFont(const FontStyle &style)
{
    QFont f;
    // For Arial, Liberation Sans is added as a fallback family.
    if (style.family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        f.setFamilies({style.family, QStringLiteral("Liberation Sans")});
    else
        f.setFamilies({style.family});
    // Points are 1/72 inch, so 10 pt becomes round(10 × kReferenceDpi / 72) pixels at the
    // reference resolution.
    f.setPixelSize(int(std::lround(style.pointSize * kReferenceDpi / 72.0)));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    // With kerning off, a string's width does not depend on neighbouring pairs, which advance
    // relies on when it sums per-character widths.
    f.setKerning(false);
    return f;
}

FontCache::Entry &FontCache::entry(const FontStyle &style)
{
    // Consecutive calls with an equal style skip building the key and the hash lookup.
    if (m_lastEntry && m_last == style)
        return *m_lastEntry;
    // The key joins family, point size and a flag value (bold 1, italic 2, underline 4), so a 10
    // pt bold italic Arial gives "Arial|10|3".
    const QString key = style.family + u'|' + QString::number(style.pointSize) + u'|'
                        + QString::number(int(style.bold) | int(style.italic) << 1 | int(style.underline) << 2);
    Entry *e = m_index.value(key);
    if (!e) {
        const QFont f = referenceFont(style);
        // Each entry is heap-allocated, so the pointers in m_index and m_lastEntry stay valid when
        // m_entries grows.
        m_entries.push_back(std::make_unique<Entry>(Entry{f, QFontMetricsF(f)}));
        e = m_entries.back().get();
        m_index.insert(key, e);
    }
    m_last = style;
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

double FontCache::advance(const FontStyle &style, const QString &text)
{
    Entry &e = entry(style);
    double width = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!isPlainNumberChar(c))
            return e.metrics.horizontalAdvance(text);
        // The slot for this character holds 0 until its advance has been measured.
        double &a = e.ascii[c];
        if (a == 0)
            a = e.metrics.horizontalAdvance(ch);
        width += a;
    }
    return width;
}

const QFont &FontCache::font(const FontStyle &style)
{
    return entry(style).font;
}

const QFontMetricsF &FontCache::metrics(const FontStyle &style)
{
    return entry(style).metrics;
}

} // namespace norva::report
