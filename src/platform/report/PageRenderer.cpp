/*
 * Replays a page's display list onto a QPainter. draw scales the painter from reference units to
 * the device, then walks the items in order, changing font and pen only when an item needs
 * different ones, and restores the painter at the end. Fonts come from the FontCache the renderer
 * owns, so a style that repeats reuses one QFont. The helpers convert millimetre geometry to
 * reference units.
 */
#include "PageRenderer.h"

#include "Page.h"
#include "ReferenceFont_p.h"

#include <QPainter>

namespace norva::report {

PageRenderer::PageRenderer() : m_fonts(std::make_unique<FontCache>()) {}
PageRenderer::~PageRenderer() = default;

namespace {

// Every component goes through mmToUnits, so a rectangle given in millimetres keeps its
// proportions in reference units.
QRectF toUnits(const QRectF &mm)
{
    return QRectF(mmToUnits(mm.x()), mmToUnits(mm.y()), mmToUnits(mm.width()), mmToUnits(mm.height()));
}

// Flat caps and mitre joins keep a line ending at its coordinates, instead of reaching half a pen
// width past them.
QPen pen(const QColor &color, double widthMm)
{
    QPen p(color);
    p.setWidthF(mmToUnits(widthMm));
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

} // namespace

void PageRenderer::draw(QPainter &painter, const Page &page, double deviceUnitsPerMm)
{
    painter.save();
    // After this scale, one reference unit spans deviceUnitsPerMm / kUnitsPerMm device units, so
    // all items are given in reference units whatever the device.
    painter.scale(deviceUnitsPerMm / kUnitsPerMm, deviceUnitsPerMm / kUnitsPerMm);
    painter.setBrush(Qt::NoBrush);
    // Pen and font change only when an item needs another one: every change costs a
    // state update in the paint engine (a PDF operator per change).
    const FontStyle *currentFont = nullptr;
    QColor penColor;
    // The -1 width and the invalid colour make the first usePen call differ from this state, so
    // the first item sets a real pen.
    double penWidth = -1;
    auto usePen = [&](const QColor &color, double widthMm) {
        if (color == penColor && widthMm == penWidth)
            return;
        // Text passes width 0 and gets a plain pen of its colour. Lines and rectangles get a pen
        // whose width is converted from millimetres.
        painter.setPen(widthMm > 0 ? pen(color, widthMm) : QPen(color));
        penColor = color;
        penWidth = widthMm;
    };
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            // The comparison is by value, so a different item with an equal style keeps the
            // current font. currentFont points into page.items, which stays alive for the whole
            // loop.
            if (!currentFont || !(*currentFont == item.font)) {
                painter.setFont(m_fonts->font(item.font));
                currentFont = &item.font;
            }
            usePen(item.color, 0);
            painter.drawText(QPointF(mmToUnits(item.baseline.x()), mmToUnits(item.baseline.y())), item.text);
            break;
        case PageItem::Kind::Line:
            usePen(item.color, item.penWidthMm);
            painter.drawLine(QPointF(mmToUnits(item.rect.left()), mmToUnits(item.rect.top())),
                             QPointF(mmToUnits(item.rect.right()), mmToUnits(item.rect.bottom())));
            break;
        case PageItem::Kind::Rect:
            // An invalid fill colour means no fill, and the outline is drawn only for a positive
            // width. A rectangle can therefore be fill only, outline only, both, or nothing.
            if (item.fill.isValid())
                painter.fillRect(toUnits(item.rect), item.fill);
            if (item.penWidthMm > 0) {
                usePen(item.color, item.penWidthMm);
                painter.drawRect(toUnits(item.rect));
            }
            break;
        case PageItem::Kind::Image:
            painter.drawImage(toUnits(item.rect), item.image);
            break;
        }
    }
    // restore undoes the scale, brush, pen and font, so the caller gets its painter back as it
    // was.
    painter.restore();
}

} // namespace norva::report
