/*
 * Packs a page's display list into a compressed byte stream and back, and lists the page's text
 * lines. pack writes a version, the page number, the size and the item count, then for each item
 * the fields all kinds share followed by a tail that depends on the kind. Images are never written
 * into the stream. Only an index into a caller-owned table goes in: pack appends to that table and
 * unpack reads from it, so both sides must use the same table in the same order.
 */
#include "Page.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>

namespace norva::report {

// Moves the box and the baseline together, so a text stays on its baseline inside its box when a
// band laid out at the origin is shifted to its place on the page.
void PageItem::translate(double dx, double dy)
{
    rect.translate(dx, dy);
    baseline += QPointF(dx, dy);
}

QStringList Page::texts() const
{
    QStringList out;
    for (const PageItem &i : items)
        if (i.kind == PageItem::Kind::Text)
            out << i.text;
    return out;
}

namespace {
// Written first into every packed page; unpack returns an empty Page for any other value, so
// changing the field order below needs a new number.
constexpr quint32 kPackVersion = 1;
}

QByteArray Page::pack(std::vector<QImage> &images) const
{
    QByteArray raw;
    {
        QDataStream out(&raw, QIODevice::WriteOnly);
        // The item count goes ahead of the items so unpack knows how many to read.
        out << kPackVersion << qint32(number) << sizeMm << quint32(items.size());
        for (const PageItem &i : items) {
            out << quint8(i.kind) << i.rect << i.color << i.penWidthMm;
            switch (i.kind) {
            case PageItem::Kind::Text:
                // Font styles travel as one byte: bold 1, italic 2, underline 4, so bold
                // underlined text is stored as 5.
                out << i.baseline << i.text << i.font.family << i.font.pointSize
                    << quint8((i.font.bold ? 1 : 0) | (i.font.italic ? 2 : 0) | (i.font.underline ? 4 : 0));
                break;
            case PageItem::Kind::Rect:
                out << i.fill;
                break;
            case PageItem::Kind::Image: {
                qint32 index = -1;
                // Images are matched by cacheKey, which QImage copies sharing the same data have
                // in common, so a logo copied onto every page is added to the table once and every
                // page refers to the same index.
                for (size_t k = 0; k < images.size(); ++k)
                    if (images[k].cacheKey() == i.image.cacheKey())
                        index = qint32(k);
                if (index < 0) {
                    index = qint32(images.size());
                    images.push_back(i.image);
                }
                out << index;
                break;
            }
            case PageItem::Kind::Line:
                break;
            }
        }
    }
    // Level 1 trades size for speed, since pages are packed as they are produced.
    return qCompress(raw, 1);
}

Page Page::unpack(const QByteArray &packed, const std::vector<QImage> &images)
{
    // qUncompress yields an empty array for input it cannot expand; the reads then fail, version
    // stays 0 and an empty Page comes back.
    const QByteArray raw = qUncompress(packed);
    QDataStream in(raw);
    Page page;
    quint32 version = 0;
    qint32 number = 0;
    quint32 count = 0;
    in >> version >> number >> page.sizeMm >> count;
    if (version != kPackVersion)
        return {};
    page.number = number;
    page.items.reserve(count);
    // Reading stops as soon as the stream reports an error, so count only bounds how many items
    // are read.
    for (quint32 n = 0; n < count && in.status() == QDataStream::Ok; ++n) {
        PageItem i;
        quint8 kind = 0;
        in >> kind >> i.rect >> i.color >> i.penWidthMm;
        i.kind = PageItem::Kind(kind);
        switch (i.kind) {
        case PageItem::Kind::Text: {
            quint8 flags = 0;
            in >> i.baseline >> i.text >> i.font.family >> i.font.pointSize >> flags;
            i.font.bold = flags & 1;
            i.font.italic = flags & 2;
            i.font.underline = flags & 4;
            break;
        }
        case PageItem::Kind::Rect:
            in >> i.fill;
            break;
        case PageItem::Kind::Image: {
            qint32 index = -1;
            in >> index;
            // An index outside the table leaves the item with a null image.
            if (index >= 0 && size_t(index) < images.size())
                i.image = images[size_t(index)];
            break;
        }
        case PageItem::Kind::Line:
            break;
        }
        page.items.push_back(std::move(i));
    }
    return page;
}

} // namespace norva::report
