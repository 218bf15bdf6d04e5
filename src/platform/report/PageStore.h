#pragma once

#include "Page.h"
#include "PageSink.h"

#include <QImage>

#include <vector>

namespace norva::report {

// Keeps the pages of a preview packed (a few kilobytes a page) and unpacks one on demand.
class PageStore : public PageSink
{
public:
    void addPage(const Page &page) override;
    void clear();

    int count() const { return int(m_packed.size()); }
    Page page(int index) const; // 0-based
    qint64 bytes() const { return m_bytes; }

private:
    std::vector<QByteArray> m_packed;
    std::vector<QImage> m_images;
    qint64 m_bytes = 0;
};

} // namespace norva::report
