// The demo companies' logos: drawn shapes only, so no font or display is needed.

#include "DemoDataGenerator.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace norva::demodata {

namespace {

// Draws a 240×96 image on white: a rounded band shaded from main to a lighter main, a white head,
// accent horns, and three accent bars that shrink by 28 pixels each. It uses painting primitives
// only, so no font is needed.
QImage drawLogo(const QColor &main, const QColor &accent)
{
    QImage image(240, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient band(0, 0, 240, 0);
    band.setColorAt(0, main);
    band.setColorAt(1, main.lighter(150));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(QRectF(4, 8, 232, 80), 14, 14);

    // A stylised head with horns.
    QPainterPath head;
    head.moveTo(48, 28);
    head.cubicTo(30, 30, 28, 60, 48, 78);
    head.cubicTo(68, 60, 66, 30, 48, 28);
    p.setBrush(Qt::white);
    p.drawPath(head);
    QPainterPath horns;
    horns.moveTo(36, 34);
    horns.quadTo(18, 22, 22, 12);
    horns.quadTo(30, 26, 42, 30);
    horns.moveTo(60, 34);
    horns.quadTo(78, 22, 74, 12);
    horns.quadTo(66, 26, 54, 30);
    p.setBrush(accent);
    p.drawPath(horns);

    // Three bars in place of a name.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(92, 26 + i * 16, 130 - i * 28, 9), 4, 4);
    // Ends painting explicitly before the image leaves the function, instead of leaving that to
    // the painter's destructor.
    p.end();
    return image;
}

// Encodes the image into an in-memory buffer and returns the encoded bytes, whose size is kept
// even where they contain zero bytes.
std::string encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

} // namespace

// Same drawing as the BMP logo with other colours, encoded as PNG.
std::string demoLogoPng()
{
    return encode(drawLogo(QColor(128, 20, 24), QColor(240, 200, 80)), "PNG");
}

// Same drawing as the PNG logo with other colours, encoded as BMP.
std::string demoLogoBmp()
{
    return encode(drawLogo(QColor(20, 60, 120), QColor(200, 220, 240)), "BMP");
}

} // namespace norva::demodata
