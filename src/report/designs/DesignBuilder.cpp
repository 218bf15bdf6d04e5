/*
 * Builds report elements and font styles from short argument lists. Each public constructor starts
 * from the anonymous base(), which sets kind, name and rectangle, and then fills only the fields
 * its kind uses; everything else keeps the Element defaults. Elements are returned by value, and
 * callers add them to bands. Sums and variables are always right-aligned whatever the caller
 * wants, and both start at value 0.0. A box always has a 0.5 pt frame and is marked to stretch
 * with its band.
 */
#include "DesignBuilder.h"

namespace norva::designs {

using namespace report;

// The family is always Arial; only the size, bold and italic vary, so every design built here
// shares one typeface.
FontStyle arial(double points, bool bold, bool italic)
{
    FontStyle f;
    f.family = QStringLiteral("Arial");
    f.pointSize = points;
    f.bold = bold;
    f.italic = italic;
    return f;
}

namespace {
// Shared start of every constructor: kind, name and the rectangle in millimetres, copied as given
// with no checks on negative or zero sizes.
Element base(ElementKind kind, const QString &name, double left, double top, double width, double height)
{
    Element e;
    e.kind = kind;
    e.name = name;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    return e;
}
} // namespace

Element label(const QString &name, const QString &caption, double left, double top, double width,
              double height, const FontStyle &font, Qt::Alignment align)
{
    // A fixed caption; the element reads no data field.
    Element e = base(ElementKind::Label, name, left, top, width, height);
    e.caption = caption;
    e.font = font;
    e.alignment = align;
    return e;
}

// Prints one field of the current row, formatted with mask; blankWhenZero asks for an empty cell
// instead of a printed zero.
Element dbText(const QString &name, const QString &field, double left, double top, double width,
               double height, const FontStyle &font, Qt::Alignment align, const QString &mask,
               bool blankWhenZero)
{
    Element e = base(ElementKind::DBText, name, left, top, width, height);
    e.field = field;
    e.font = font;
    e.alignment = align;
    e.mask = mask;
    e.blankWhenZero = blankWhenZero;
    return e;
}

Element memo(const QString &name, const QString &field, double left, double top, double width,
             double height, const FontStyle &font, Qt::Alignment align, WrapMode wrap)
{
    Element e = base(ElementKind::Memo, name, left, top, width, height);
    e.field = field;
    e.font = font;
    e.alignment = align;
    e.wrap = wrap;
    return e;
}

// Totals field over the rows. resetGroup holds the name of the group it is tied to, and an empty
// name is stored unchanged.
Element sum(const QString &name, const QString &field, const QString &resetGroup, double left,
            double top, double width, double height, const FontStyle &font, const QString &mask,
            bool blankWhenZero)
{
    Element e = base(ElementKind::Sum, name, left, top, width, height);
    e.field = field;
    e.resetGroup = resetGroup;
    e.font = font;
    // Alignment is fixed here, so a sum is right-aligned even though its font and mask come from
    // the caller.
    e.alignment = Qt::AlignRight;
    e.mask = mask;
    e.blankWhenZero = blankWhenZero;
    e.value = 0.0;
    return e;
}

// Has no field and no caption; its value starts at 0.0 and is set outside the builder.
Element variable(const QString &name, double left, double top, double width, double height,
                 const FontStyle &font, const QString &mask)
{
    Element e = base(ElementKind::Variable, name, left, top, width, height);
    e.font = font;
    e.alignment = Qt::AlignRight;
    e.mask = mask;
    e.value = 0.0;
    return e;
}

Element systemValue(const QString &name, SystemValue value, double left, double top, double width,
                    double height, const FontStyle &font, Qt::Alignment align)
{
    Element e = base(ElementKind::SystemVariable, name, left, top, width, height);
    e.systemValue = value;
    e.font = font;
    e.alignment = align;
    return e;
}

Element hLine(const QString &name, double left, double top, double width, double weightPt)
{
    // Height 0: only the left edge, the width and the pen weight shape the line.
    Element e = base(ElementKind::Line, name, left, top, width, 0);
    e.penWidthPt = weightPt;
    return e;
}

Element box(const QString &name, double left, double top, double width, double height, const QColor &fill)
{
    Element e = base(ElementKind::Shape, name, left, top, width, height);
    e.brush = fill;
    // The frame weight is fixed at 0.5 pt, and stretchWithBand lets a frame around a growing
    // detail row follow the row's height.
    e.penWidthPt = 0.5;
    e.stretchWithBand = true;
    return e;
}

// Only kind, name and rectangle are set; nothing here gives the image a source.
Element image(const QString &name, double left, double top, double width, double height)
{
    return base(ElementKind::Image, name, left, top, width, height);
}

} // namespace norva::designs
