/*
 * Holds preview pages as packed byte arrays, with their images kept apart in m_images, which pack
 * fills and unpack reads; m_bytes sums the packed sizes.
 */
#include "PageStore.h"

namespace norva::report {

void PageStore::addPage(const Page &page)
{
    m_packed.push_back(page.pack(m_images));
    m_bytes += m_packed.back().size();
}

void PageStore::clear()
{
    m_packed.clear();
    m_images.clear();
    m_bytes = 0;
}

Page PageStore::page(int index) const
{
    // An index outside the stored pages gives an empty Page instead of failing.
    if (index < 0 || index >= count())
        return {};
    return Page::unpack(m_packed[size_t(index)], m_images);
}

} // namespace norva::report
