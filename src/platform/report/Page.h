#pragma once

#include "ReportUnits.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace norva::report {

// One thing drawn on a page. Geometry in millimetres from the page's top-left corner.
struct PageItem
{
    enum class Kind : quint8 { Text, Line, Rect, Image };

    Kind kind = Kind::Text;
    QRectF rect;        // Text, Rect, Image: the box; Line: from topLeft to bottomRight
    QPointF baseline;   // Text: where the line of text starts, on its baseline
    QString text;       // Text: one line, already broken
    FontStyle font;      // Text
    QColor color = Qt::black; // Text colour, Line and Rect pen
    QColor fill;        // Rect: invalid = no fill
    double penWidthMm = 0; // Line, Rect frame (0 = none)
    QImage image;       // Image, stretched into rect

    void translate(double dx, double dy);
};

// A finished page: its display list. Every device draws the same list.
struct Page
{
    int number = 0;
    QSizeF sizeMm;
    std::vector<PageItem> items;

    // The page's texts in drawing order, one per line (tests, searching).
    QStringList texts() const;

    // Compact form for keeping many pages in memory. Images go to a table shared by the
    // pages (a logo is kept once, not once per page).
    QByteArray pack(std::vector<QImage> &images) const;
    static Page unpack(const QByteArray &packed, const std::vector<QImage> &images);
};

} // namespace norva::report
