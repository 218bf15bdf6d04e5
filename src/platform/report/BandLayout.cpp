/*
 * Lays out one report band for the pipeline's current row in two passes. The first pass wraps each
 * visible memo and raises the band's height to fit the tallest one; the second emits page items
 * for the visible elements in band order, giving elements marked to stretch the extra height. Text
 * comes from elementText(), which formats field values, totals and print-time values through
 * DisplayFormat, and fonts and metrics come from the font cache.
 */
#include "BandLayout_p.h"

#include "DisplayFormat.h"
#include "Pipeline.h"

#include <QTextLayout>

#include <algorithm>

namespace norva::report {

BandLayout::BandLayout(const QLocale &locale, QString shortDateFormat, QDateTime printTime)
    : m_locale(locale), m_shortDateFormat(std::move(shortDateFormat)), m_printTime(std::move(printTime))
{
}

QVariant BandLayout::fieldValue(const QString &field)
{
    // Each field position is looked up once per name and cached; a missing field is stored as -1,
    // so later calls also return a null value without asking the pipeline.
    if (!m_pipeline || field.isEmpty())
        return {};
    auto it = m_fieldIndex.constFind(field);
    if (it == m_fieldIndex.cend())
        it = m_fieldIndex.insert(field, m_pipeline->fieldIndex(field));
    return *it < 0 ? QVariant() : m_pipeline->value(*it);
}

QString BandLayout::elementText(const Element &e, int pageNumber)
{
    switch (e.kind) {
    case ElementKind::Label:
        return e.caption;
    case ElementKind::Memo:
        if (e.field.isEmpty())
            return e.caption;
        // A memo bound to a field formats it like a DBText; without one it prints its caption.
        [[fallthrough]];
    case ElementKind::DBText:
        return DisplayFormat::valueText(fieldValue(e.field), e.mask, e.blankWhenZero, m_locale,
                                        m_shortDateFormat);
    case ElementKind::Sum:
    case ElementKind::Variable:
        return DisplayFormat::valueText(e.value, e.mask, e.blankWhenZero, m_locale, m_shortDateFormat);
    case ElementKind::SystemVariable:
        switch (e.systemValue) {
        case SystemValue::PageNumber:
            return QString::number(pageNumber);
        case SystemValue::PrintDate:
            return m_printTime.date().toString(m_shortDateFormat);
        case SystemValue::PrintDateTime:
            // The time is always appended here, even at midnight, unlike
            // DisplayFormat::dateTimeText.
            return m_printTime.toString(m_shortDateFormat + QStringLiteral(" HH:mm:ss"));
        }
        return {};
    case ElementKind::Line:
    case ElementKind::Shape:
    case ElementKind::Image:
        return {};
    }
    return {};
}

QStringList BandLayout::wrapLines(const QString &text, const FontStyle &font, double widthMm, WrapMode mode)
{
    QString t = text;
    // CRLF is replaced first so it makes one break rather than two; QTextLayout treats
    // QChar::LineSeparator as a forced line end.
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(u'\n', QChar::LineSeparator);
    t.replace(u'\r', QChar::LineSeparator);
    QTextLayout layout(t, m_fonts.font(font));
    QTextOption option;
    option.setWrapMode(mode == WrapMode::Anywhere ? QTextOption::WrapAnywhere
                                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // The layout is built once and discarded, so keeping its cache would gain nothing.
    layout.setCacheEnabled(false);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(mmToUnits(widthMm));
        QString s = t.mid(line.textStart(), line.textLength());
        // Trailing spaces and the break character are stripped; a blank source line stays as an
        // empty entry and still counts towards the memo's height.
        while (!s.isEmpty() && (s.back().isSpace() || s.back() == QChar::LineSeparator))
            s.chop(1);
        lines << s;
    }
    layout.endLayout();
    return lines;
}

void BandLayout::addTextLine(std::vector<PageItem> &out, const Element &e, const QString &text, double top)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF &fm = m_fonts.metrics(e.font);
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.rect = QRectF(e.left, top, e.width, unitsToMm(fm.height()));
    item.text = text;
    item.font = e.font;
    item.color = e.color;
    double x = e.left;
    // Right wins when both bits are set. With left 10, width 50 and a 20 mm text, right alignment
    // gives x 40 and centring gives 25.
    if (e.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
        const double w = unitsToMm(m_fonts.advance(e.font, text));
        x = (e.alignment & Qt::AlignRight) ? e.left + e.width - w : e.left + (e.width - w) / 2;
    }
    // The baseline sits one ascent below the line's top, in millimetres.
    item.baseline = QPointF(x, top + unitsToMm(fm.ascent()));
    out.push_back(std::move(item));
}

LaidOutBand BandLayout::layout(const Band &band, int pageNumber)
{
    LaidOutBand result;
    result.height = band.height;

    // Memos first: they decide how far the band grows.
    std::vector<std::pair<const Element *, QStringList>> memos;
    for (const auto &ep : band.elements) {
        const Element &e = *ep;
        if (!e.visible || e.kind != ElementKind::Memo)
            continue;
        QStringList lines = wrapLines(elementText(e, pageNumber), e.font, e.width, e.wrap);
        const double needed = lines.size() * unitsToMm(m_fonts.metrics(e.font).lineSpacing());
        // Band height 10 with a memo at top 2, height 5 and 4 lines at 4.5 mm spacing needs 18, so
        // the band grows to 20 and growth is 10.
        result.height = std::max(result.height, e.top + std::max(needed, e.height));
        memos.emplace_back(&e, std::move(lines));
    }
    const double growth = result.height - band.height;

    result.items.reserve(band.elements.size());
    for (const auto &ep : band.elements) {
        const Element &e = *ep;
        if (!e.visible)
            continue;
        const double h = e.stretchWithBand ? e.height + growth : e.height;
        switch (e.kind) {
        case ElementKind::Memo: {
            // Always found, since the first pass kept every visible memo under the same test.
            const auto it = std::find_if(memos.begin(), memos.end(), [&](const auto &m) { return m.first == &e; });
            const double spacing = unitsToMm(m_fonts.metrics(e.font).lineSpacing());
            double top = e.top;
            for (const QString &line : it->second) {
                addTextLine(result.items, e, line, top);
                // Empty lines add no item but still advance top, so blank lines keep their gap.
                top += spacing;
            }
            break;
        }
        case ElementKind::Line: {
            PageItem item;
            item.kind = PageItem::Kind::Line;
            item.color = e.color;
            item.penWidthMm = e.penWidthPt * kMmPerPoint;
            item.rect = e.orientation == LineOrientation::Horizontal
                            ? QRectF(QPointF(e.left, e.top), QPointF(e.left + e.width, e.top))
                            : QRectF(QPointF(e.left, e.top), QPointF(e.left, e.top + h));
            result.items.push_back(std::move(item));
            break;
        }
        case ElementKind::Shape: {
            PageItem item;
            item.kind = PageItem::Kind::Rect;
            item.rect = QRectF(e.left, e.top, e.width, h);
            item.color = e.color;
            item.fill = e.brush;
            item.penWidthMm = e.penWidthPt * kMmPerPoint;
            result.items.push_back(std::move(item));
            break;
        }
        case ElementKind::Image:
            if (!e.image.isNull()) {
                PageItem item;
                item.kind = PageItem::Kind::Image;
                item.rect = QRectF(e.left, e.top, e.width, h);
                item.image = e.image;
                result.items.push_back(std::move(item));
            }
            break;
        // Labels, data fields, sums, variables and system values print as one unwrapped line at
        // the element's top, however long the text.
        default:
            addTextLine(result.items, e, elementText(e, pageNumber), e.top);
            break;
        }
    }
    return result;
}

} // namespace norva::report
