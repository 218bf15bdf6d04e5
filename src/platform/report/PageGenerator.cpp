#include "PageGenerator.h"

#include "BandLayout_p.h"
#include "DisplayFormat.h"
#include "Pipeline.h"
#include "ReportDesign.h"

#include <cmath>

namespace norva::report {

namespace {

constexpr double kEpsilon = 1e-6;

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (DisplayFormat::isNumber(a) && DisplayFormat::isNumber(b)) {
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
            return a.toDouble() == b.toDouble();
        return a.toLongLong() == b.toLongLong();
    }
    return a == b;
}

} // namespace

PageGenerator::PageGenerator(ReportDesign &design, Pipeline &pipeline)
    : PageGenerator(design, pipeline, Options{})
{
}

PageGenerator::PageGenerator(ReportDesign &design, Pipeline &pipeline, Options options)
    : m_design(design),
      m_pipeline(pipeline),
      m_layout(std::make_unique<BandLayout>(options.locale, design.shortDateFormat, options.printTime))
{
    m_layout->setPipeline(&m_pipeline);
}

PageGenerator::~PageGenerator() = default;

int PageGenerator::rowCount() const
{
    return m_pipeline.rowCount();
}

bool PageGenerator::nextPage(Page &page)
{
    while (m_ready.empty() && m_state != State::Done)
        step();
    if (m_ready.empty())
        return false;
    page = std::move(m_ready.front());
    m_ready.pop_front();
    ++m_pagesOut;
    return true;
}

void PageGenerator::step()
{
    switch (m_state) {
    case State::Start:
        start();
        break;
    case State::Rows:
        processRow();
        break;
    case State::Done:
        break;
    }
}

void PageGenerator::fire(Band &band)
{
    if (band.beforePrint) {
        PrintContext ctx{m_design, m_pipeline, m_pageNumber};
        band.beforePrint(ctx);
    }
}

void PageGenerator::start()
{
    m_sums.clear();
    m_breakFields.clear();
    for (Band *band : m_design.bands())
        for (const auto &e : band->elements)
            if (e->kind == ElementKind::Sum) {
                e->value = 0.0;
                m_sums.push_back({e.get(), m_pipeline.fieldIndex(e->field)});
            }
    for (const auto &g : m_design.groups)
        m_breakFields.push_back(m_pipeline.fieldIndex(g->breakField));
    m_marks.assign(m_design.groups.size(), GroupMark{});

    if (m_design.beforePrint) {
        PrintContext ctx{m_design, m_pipeline, 0};
        m_design.beforePrint(ctx);
    }
    const bool any = m_pipeline.first();
    openPage();
    if (!any) {
        place(m_design.summary);
        closePage();
        m_state = State::Done;
        return;
    }
    startGroups(0);
    m_state = State::Rows;
}

void PageGenerator::processRow()
{
    accumulate();
    fire(m_design.detail);
    place(m_design.detail);
    ++m_rowsDone;

    const int level = breakLevel();
    if (level < 0) {
        m_pipeline.next();
        return;
    }
    endGroups(size_t(level));
    if (!m_pipeline.hasNext()) {
        fire(m_design.summary);
        place(m_design.summary);
        closePage();
        m_state = State::Done;
        return;
    }
    m_pipeline.next();
    startGroups(size_t(level));
}

// The outermost group that ends with the current row; -1 when none does.
int PageGenerator::breakLevel()
{
    if (!m_pipeline.hasNext())
        return 0;
    for (size_t g = 0; g < m_breakFields.size(); ++g) {
        const int f = m_breakFields[g];
        if (f < 0)
            continue;
        if (!sameValue(m_pipeline.value(f), m_pipeline.peekValue(f)))
            return int(g);
    }
    return -1;
}

void PageGenerator::startGroups(size_t from)
{
    for (size_t g = from; g < m_design.groups.size(); ++g) {
        Group &group = *m_design.groups[g];
        resetSums(group.name);
        if (group.startNewPage && m_y > m_bodyTop + kEpsilon) {
            closePage();
            openPage();
        }
        if (!m_pageOpen)
            openPage();
        m_marks[g] = GroupMark{m_pageNumber, m_page.items.size(), m_y};
        m_openGroups = g + 1;
        fire(group.header);
        place(group.header);
    }
}

void PageGenerator::endGroups(size_t downTo)
{
    for (size_t g = m_design.groups.size(); g-- > downTo;) {
        Group &group = *m_design.groups[g];
        fire(group.footer);
        place(group.footer);
        m_openGroups = g;
    }
}

void PageGenerator::accumulate()
{
    for (const SumSlot &s : m_sums) {
        if (s.field < 0)
            continue;
        const QVariant v = m_pipeline.value(s.field);
        if (!v.isNull() && DisplayFormat::isNumber(v))
            s.element->value = s.element->value.toDouble() + v.toDouble();
    }
}

void PageGenerator::resetSums(const QString &groupName)
{
    for (const SumSlot &s : m_sums)
        if (s.element->resetGroup == groupName)
            s.element->value = 0.0;
}

void PageGenerator::openPage()
{
    const PageSetup &setup = m_design.pageSetup;
    ++m_pageNumber;
    m_page = Page{};
    m_page.number = m_pageNumber;
    m_page.sizeMm = setup.paperMm;
    m_pageOpen = true;
    m_y = setup.marginsMm.top();
    const double footer = m_design.pageFooter.visible ? m_design.pageFooter.height : 0.0;
    m_bodyBottom = setup.paperMm.height() - setup.marginsMm.bottom() - footer;

    fire(m_design.pageHeader);
    if (m_design.pageHeader.visible) {
        LaidOutBand band = m_layout->layout(m_design.pageHeader, m_pageNumber);
        for (PageItem &item : band.items) {
            item.translate(setup.marginsMm.left(), m_y);
            m_page.items.push_back(std::move(item));
        }
        m_y += band.height;
    }
    m_bodyTop = m_y;
}

void PageGenerator::closePage()
{
    if (!m_pageOpen)
        return;
    const PageSetup &setup = m_design.pageSetup;
    fire(m_design.pageFooter);
    if (m_design.pageFooter.visible && m_design.pageFooter.height > 0) {
        LaidOutBand band = m_layout->layout(m_design.pageFooter, m_pageNumber);
        for (PageItem &item : band.items) {
            item.translate(setup.marginsMm.left(), m_bodyBottom);
            m_page.items.push_back(std::move(item));
        }
    }
    m_ready.push_back(std::move(m_page));
    m_page = Page{};
    m_pageOpen = false;
}

double PageGenerator::freshBodyHeight() const
{
    return m_bodyBottom - m_bodyTop;
}

// Moves the outermost keep-together group that began lower on this page to a new page,
// when what it has printed so far plus the next band fits on one page.
bool PageGenerator::moveKeptGroup(double height)
{
    for (size_t g = 0; g < m_openGroups; ++g) {
        const Group &group = *m_design.groups[g];
        const GroupMark mark = m_marks[g];
        if (!group.keepTogether || mark.page != m_pageNumber || mark.y <= m_bodyTop + kEpsilon)
            continue;
        if (m_y - mark.y + height > freshBodyHeight() + kEpsilon)
            continue;
        std::vector<PageItem> moved(std::make_move_iterator(m_page.items.begin() + std::ptrdiff_t(mark.item)),
                                    std::make_move_iterator(m_page.items.end()));
        m_page.items.resize(mark.item);
        const double used = m_y - mark.y;
        closePage();
        openPage();
        const double dy = m_y - mark.y;
        const size_t base = m_page.items.size();
        for (PageItem &item : moved) {
            item.translate(0, dy);
            m_page.items.push_back(std::move(item));
        }
        m_y += used;
        for (size_t inner = g; inner < m_openGroups; ++inner) {
            GroupMark &m = m_marks[inner];
            m.page = m_pageNumber;
            m.item = m.item - mark.item + base;
            m.y += dy;
        }
        return true;
    }
    return false;
}

void PageGenerator::place(Band &band)
{
    if (!band.visible)
        return;
    if (!m_pageOpen)
        openPage();
    LaidOutBand laid = m_layout->layout(band, m_pageNumber);
    if (m_y + laid.height > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
        if (!moveKeptGroup(laid.height)) {
            closePage();
            openPage();
        }
        // A page number shown in the band must be that of the page it lands on.
        laid = m_layout->layout(band, m_pageNumber);
    }
    const double left = m_design.pageSetup.marginsMm.left();
    for (PageItem &item : laid.items) {
        item.translate(left, m_y);
        m_page.items.push_back(std::move(item));
    }
    m_y += laid.height;
}

} // namespace norva::report
