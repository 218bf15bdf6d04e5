#pragma once

#include <memory>

class QPainter;

namespace norva::report {

class FontCache;
struct Page;

// Draws a page's display list. The painter's origin is the page's top-left corner;
// deviceUnitsPerMm is the painter's scale (device pixels per millimetre). Drawing happens
// in reference units, so text keeps the same size and line breaks on every device.
class PageRenderer
{
public:
    PageRenderer();
    ~PageRenderer();
    PageRenderer(const PageRenderer &) = delete;
    PageRenderer &operator=(const PageRenderer &) = delete;

    void draw(QPainter &painter, const Page &page, double deviceUnitsPerMm);

private:
    std::unique_ptr<FontCache> m_fonts;
};

} // namespace norva::report
