/*
 * Declares the element constructors, with their defaults, so a design can add each element in one
 * call with positions in millimetres. When no argument is given, labels and data texts align left,
 * a data text has no mask and prints its zeros, and a horizontal line weighs 0.75 pt. A box gets
 * an invalid QColor() as its fill. Memos, sums, variables and system values take every argument
 * explicitly.
 */
#pragma once

#include "ReportDesign.h"

#include <QColor>

namespace norva::designs {

using report::Element;
using report::FontStyle;

// Short constructors for design elements; positions in millimetres.
FontStyle arial(double points, bool bold = false, bool italic = false);

Element label(const QString &name, const QString &caption, double left, double top, double width,
              double height, const FontStyle &font, Qt::Alignment align = Qt::AlignLeft);
Element dbText(const QString &name, const QString &field, double left, double top, double width,
               double height, const FontStyle &font, Qt::Alignment align = Qt::AlignLeft,
               const QString &mask = {}, bool blankWhenZero = false);
// A memo has no default alignment or wrap mode; each caller picks how the text breaks.
Element memo(const QString &name, const QString &field, double left, double top, double width,
             double height, const FontStyle &font, Qt::Alignment align, report::WrapMode wrap);
// A sum takes no alignment argument because the builder always right-aligns it.
Element sum(const QString &name, const QString &field, const QString &resetGroup, double left,
            double top, double width, double height, const FontStyle &font, const QString &mask,
            bool blankWhenZero);
Element variable(const QString &name, double left, double top, double width, double height,
                 const FontStyle &font, const QString &mask);
// Prints a value the report supplies while printing, such as SystemValue::PrintDate or
// SystemValue::PageNumber.
Element systemValue(const QString &name, report::SystemValue value, double left, double top,
                    double width, double height, const FontStyle &font, Qt::Alignment align);
Element hLine(const QString &name, double left, double top, double width, double weightPt = 0.75);
// A thin frame, optionally filled; stretches with its band when the band grows.
Element box(const QString &name, double left, double top, double width, double height,
            const QColor &fill = QColor());
Element image(const QString &name, double left, double top, double width, double height);

// Light grey of the section headings.
inline QColor sectionGrey() { return QColor(0xEE, 0xEE, 0xEE); }

} // namespace norva::designs
