/*
 * Turns a report design and the rows of a pipeline into finished pages on demand. nextPage calls
 * step until at least one page is queued: the first step validates groups, resets sums and opens
 * the first page, and each later step handles one row by adding to sums, printing the detail band,
 * finding the outermost group that ends, printing footers and then headers for the next row. place
 * sets each band at the running y position and handles overflow by a plain page break, by moving a
 * keep-together group onto a fresh page while the page it left is held back, or by flowing a held
 * group back. Page footers are added only when a page is finished, in the space reserved below the
 * body.
 */
#include "PageGenerator.h"

#include "BandLayout_p.h"
#include "DisplayFormat.h"
#include "Pipeline.h"
#include "ReportDesign.h"

#include <cmath>
#include <stdexcept>

namespace norva::report {

namespace {

// Tolerance for millimetre comparisons, so a band that ends exactly at the body bottom after
// floating-point sums still counts as fitting.
constexpr double kEpsilon = 1e-6;

// Two nulls are equal and null never equals a value. Numbers compare by value whatever their type:
// if either is a double both become doubles, so 2 and 2.0 are the same group value; otherwise both
// compare as 64-bit integers. Everything else uses QVariant equality.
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

// Default options: the default locale and the current time as print time.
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
    // A single step may queue no page (a row that fits) or several (a held page committed together
    // with the page being closed).
    while (m_ready.empty() && m_state != State::Done)
        step();
    if (m_ready.empty())
        return false;
    // Pages leave in the order they were queued, which is their page-number order.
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

void PageGenerator::fire(Band &band, int pageNumber)
{
    if (band.beforePrint) {
        // Zero means the open page; finishPage passes the number explicitly, because a held page's
        // footer is added after m_pageNumber has moved on.
        PrintContext ctx{m_design, m_pipeline, pageNumber > 0 ? pageNumber : m_pageNumber};
        band.beforePrint(ctx);
    }
}

void PageGenerator::start()
{
    // Every Sum element in every band starts at 0.0 and is linked to its field's index; an unknown
    // field gives -1, and accumulate skips such sums.
    m_sums.clear();
    m_breakFields.clear();
    for (Band *band : m_design.bands())
        for (const auto &e : band->elements)
            if (e->kind == ElementKind::Sum) {
                e->value = 0.0;
                m_sums.push_back({e.get(), m_pipeline.fieldIndex(e->field)});
            }
    for (const auto &g : m_design.groups) {
        const int field = m_pipeline.fieldIndex(g->breakField);
        // A misspelt break field would silently print one group for the whole report.
        if (field < 0)
            throw std::runtime_error("report group " + g->name.toStdString() + " breaks on an unknown field: "
                                     + g->breakField.toStdString());
        m_breakFields.push_back(field);
    }
    // One mark per group; a page of -1 means the group is not tracked on any page.
    m_marks.assign(m_design.groups.size(), GroupMark{});

    if (m_design.beforePrint) {
        PrintContext ctx{m_design, m_pipeline, 0};
        m_design.beforePrint(ctx);
    }
    // first() reports whether there is any row. With none, the report is a single page holding the
    // page header, the summary and the page footer.
    const bool any = m_pipeline.first();
    openPage();
    if (!any) {
        fire(m_design.summary);
        place(m_design.summary);
        closePage();
        m_state = State::Done;
        return;
    }
    // For the first row every group starts, outermost first.
    startGroups(0);
    m_state = State::Rows;
}

void PageGenerator::processRow()
{
    // Sums are added before the detail band is laid out, so a sum shown in the detail already
    // includes the current row.
    accumulate();
    fire(m_design.detail);
    place(m_design.detail);
    ++m_rowsDone;

    const int level = breakLevel();
    if (level < 0) {
        m_pipeline.next();
        return;
    }
    // Footers print while the pipeline still stands on the group's last row, innermost group
    // first. For example, with groups Country then City, a row (FR, Paris) followed by (FR, Lyon)
    // gives level 1 and only the City footer prints; if it is followed by (DE, Berlin), level 0
    // prints the City footer and then the Country footer.
    endGroups(size_t(level));
    // On the last row breakLevel returned 0, so every group has just been closed.
    if (!m_pipeline.hasNext()) {
        fire(m_design.summary);
        place(m_design.summary);
        closePage();
        m_state = State::Done;
        return;
    }
    // The pipeline advances before the headers, so the new headers show the next row's values, and
    // startGroups restarts their sums.
    m_pipeline.next();
    startGroups(size_t(level));
}

// The outermost group that ends with the current row; -1 when none does.
int PageGenerator::breakLevel()
{
    // With no next row every group ends. This also marks the end of the report when the design has
    // no groups, because endGroups(0) then does nothing.
    if (!m_pipeline.hasNext())
        return 0;
    for (size_t g = 0; g < m_breakFields.size(); ++g) {
        const int f = m_breakFields[g];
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
        // A new page is forced only when the body already holds something below the page header,
        // so a group at the top of a page does not leave a blank page behind.
        if (group.startNewPage && m_y > m_bodyTop + kEpsilon) {
            closePage();
            openPage();
        }
        if (!m_pageOpen)
            openPage();
        // The mark records the page, the index in m_placed of the header about to be placed, and
        // its y position; moveKeptGroup cuts the page at that band.
        m_marks[g] = GroupMark{m_pageNumber, m_placed.size(), m_y};
        // Only groups below m_openGroups are candidates for moving in moveKeptGroup.
        m_openGroups = g + 1;
        fire(group.header);
        place(group.header);
    }
}

void PageGenerator::endGroups(size_t downTo)
{
    // Counts down from the innermost group to downTo. Once its footer is placed, a group that owns
    // the held page is complete on its new page, so the held page is released ahead of it.
    for (size_t g = m_design.groups.size(); g-- > downTo;) {
        Group &group = *m_design.groups[g];
        fire(group.footer);
        place(group.footer);
        m_openGroups = g;
        if (m_held.active && m_held.group == g)
            commitHeldPage();
    }
}

void PageGenerator::accumulate()
{
    // Only non-null values that isNumber accepts are added, as doubles; other values leave the sum
    // unchanged.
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
    // Only sums whose reset group is the starting group restart; all others keep running.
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
    // Reserves the largest item count any closed page has had so far, starting at 256.
    m_page.items.reserve(m_itemsPerPage);
    m_pageOpen = true;
    m_placed.clear();
    m_y = setup.marginsMm.top();
    // The footer height is reserved whenever the footer is visible. For example, paper 297 mm
    // high, a 10 mm bottom margin and a 15 mm footer give a body bottom of 272 mm.
    const double footer = m_design.pageFooter.visible ? m_design.pageFooter.height : 0.0;
    m_bodyBottom = setup.paperMm.height() - setup.marginsMm.bottom() - footer;

    // The handler runs before the visibility check, so it can show or hide the header for this
    // page.
    fire(m_design.pageHeader);
    if (m_design.pageHeader.visible) {
        LaidOutBand band = m_layout->layout(m_design.pageHeader, m_pageNumber);
        for (PageItem &item : band.items) {
            // The header is laid out at the origin, then shifted to the left margin and the top
            // margin.
            item.translate(setup.marginsMm.left(), m_y);
            m_page.items.push_back(std::move(item));
        }
        m_y += band.height;
    }
    m_bodyTop = m_y;
}

void PageGenerator::finishPage(Page &page, int number)
{
    const PageSetup &setup = m_design.pageSetup;
    // The handler runs before layout, so values it sets appear in this page's footer.
    fire(m_design.pageFooter, number);
    if (m_design.pageFooter.visible && m_design.pageFooter.height > 0) {
        LaidOutBand band = m_layout->layout(m_design.pageFooter, number);
        for (PageItem &item : band.items) {
            // The footer sits at the body bottom, just above the bottom margin, however full the
            // body is.
            item.translate(setup.marginsMm.left(), m_bodyBottom);
            page.items.push_back(std::move(item));
        }
    }
}

void PageGenerator::closePage()
{
    if (!m_pageOpen)
        return;
    // A held page has the lower number, so it must be queued before the page that follows it.
    commitHeldPage();
    finishPage(m_page, m_pageNumber);
    m_itemsPerPage = std::max(m_itemsPerPage, m_page.items.size());
    m_ready.push_back(std::move(m_page));
    m_page = Page{};
    m_placed.clear();
    m_pageOpen = false;
}

void PageGenerator::commitHeldPage()
{
    if (!m_held.active)
        return;
    // Cleared first, so any later commitHeldPage call does nothing until a group is moved again.
    m_held.active = false;
    finishPage(m_held.page, m_held.page.number);
    m_ready.push_back(std::move(m_held.page));
    m_held.page = Page{};
    m_held.placed.clear();
}

double PageGenerator::freshBodyHeight() const
{
    return m_bodyBottom - m_bodyTop;
}

// Moves the outermost keep-together group that began lower on this page to a new page,
// when what it has printed so far plus the next band fits on one page. The page it leaves
// is held until the group ends (see flowBackHeldGroup).
bool PageGenerator::moveKeptGroup(double height)
{
    if (m_held.active)
        return false;
    for (size_t g = 0; g < m_openGroups; ++g) {
        const Group &group = *m_design.groups[g];
        const GroupMark mark = m_marks[g];
        // A group is skipped when it is not keep-together, when it began on an earlier page (so
        // the split already happened), or when it began at the body top (a new page would split it
        // the same way).
        if (!group.keepTogether || mark.page != m_pageNumber || mark.y <= m_bodyTop + kEpsilon)
            continue;
        // The group's printed part plus the next band must fit a fresh body, assuming the next
        // page has this page's header height. For example, a group that began at y 200 with m_y
        // 260 and a 20 mm band needs 80 mm, which fits a 240 mm body.
        if (m_y - mark.y + height > freshBodyHeight() + kEpsilon)
            continue;
        // When the group's header is the band being placed, nothing is cut, and only that band
        // goes to the new page.
        const size_t firstItem = mark.band < m_placed.size() ? m_placed[mark.band].firstItem : m_page.items.size();
        std::vector<PageItem> moved(std::make_move_iterator(m_page.items.begin() + std::ptrdiff_t(firstItem)),
                                    std::make_move_iterator(m_page.items.end()));
        std::vector<PlacedBand> movedBands(m_placed.begin() + std::ptrdiff_t(mark.band), m_placed.end());
        m_page.items.resize(firstItem);
        m_placed.resize(mark.band);

        // The held page keeps its placed bands, the y where the group began and its body top, so
        // flowBackHeldGroup can restore it exactly.
        m_held.active = true;
        m_held.group = g;
        m_held.page = std::move(m_page);
        m_held.placed = std::move(m_placed);
        m_held.y = mark.y;
        m_held.bodyTop = m_bodyTop;
        m_page = Page{};
        // The held page gets no footer yet; finishPage runs when it is committed or flowed back.
        m_pageOpen = false;
        openPage();

        const double dy = m_y - mark.y;
        for (size_t k = 0; k < movedBands.size(); ++k) {
            // Offsets are relative to firstItem, because moved begins at the group's first item.
            const size_t from = movedBands[k].firstItem - firstItem;
            const size_t to = k + 1 < movedBands.size() ? movedBands[k + 1].firstItem - firstItem : moved.size();
            std::vector<PageItem> items(std::make_move_iterator(moved.begin() + std::ptrdiff_t(from)),
                                        std::make_move_iterator(moved.begin() + std::ptrdiff_t(to)));
            for (PageItem &item : items)
                item.translate(0, dy);
            // Each band is recorded again, so the group can be cut by band a second time.
            append(std::move(items), movedBands[k].y + dy, movedBands[k].height);
        }
        // Nested groups began at or after the moved group's first band, so their marks are rebased
        // onto the new page; outer groups keep marks on the old page and so are never moved.
        for (size_t inner = g; inner < m_openGroups; ++inner) {
            GroupMark &m = m_marks[inner];
            m.page = m_pageNumber;
            m.band = m.band - mark.band;
            m.y += dy;
        }
        return true;
    }
    return false;
}

// The moved group does not fit on its new page either: it is taller than a page, so it
// goes back where it started and flows on from there.
void PageGenerator::flowBackHeldGroup()
{
    Page next = std::move(m_page);
    std::vector<PlacedBand> bands = std::move(m_placed);
    // Items before the first band belong to the new page's header and stay with it.
    const size_t headerItems = bands.empty() ? next.items.size() : bands.front().firstItem;
    const double nextBodyTop = m_bodyTop;
    std::vector<std::vector<PageItem>> bandItems;
    for (size_t k = 0; k < bands.size(); ++k) {
        const size_t from = bands[k].firstItem;
        const size_t to = k + 1 < bands.size() ? bands[k + 1].firstItem : next.items.size();
        bandItems.emplace_back(std::make_move_iterator(next.items.begin() + std::ptrdiff_t(from)),
                               std::make_move_iterator(next.items.begin() + std::ptrdiff_t(to)));
    }
    next.items.resize(headerItems);

    m_held.active = false;
    m_page = std::move(m_held.page);
    m_placed = std::move(m_held.placed);
    m_y = m_held.y;
    m_bodyTop = m_held.bodyTop;
    // The page number goes back to the held page's; the next page, which keeps its own header,
    // reclaims the following number.
    --m_pageNumber;
    bool onNext = false;
    for (size_t k = 0; k < bands.size(); ++k) {
        // Bands go back to the held page until one does not fit; from then on all remaining bands
        // go onto the next page without further checks, and the caller checks the band it is
        // placing.
        if (!onNext && m_y + bands[k].height > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
            finishPage(m_page, m_pageNumber);
            m_ready.push_back(std::move(m_page));
            m_page = std::move(next);
            m_placed.clear();
            ++m_pageNumber;
            m_y = nextBodyTop;
            m_bodyTop = nextBodyTop;
            onNext = true;
        }
        // Shifts each band from where it stood on the next page to the current y.
        const double dy = m_y - bands[k].y;
        for (PageItem &item : bandItems[k])
            item.translate(0, dy);
        append(std::move(bandItems[k]), m_y, bands[k].height);
    }
    if (!onNext) {
        // Everything fitted back (the next band is what overflows): the next page stays
        // open, empty but for its header.
        finishPage(m_page, m_pageNumber);
        m_ready.push_back(std::move(m_page));
        m_page = std::move(next);
        m_placed.clear();
        ++m_pageNumber;
        m_y = nextBodyTop;
        m_bodyTop = nextBodyTop;
    }
    // The groups that were moved are split now; none of them moves again.
    for (GroupMark &m : m_marks)
        m.page = -1;
}

void PageGenerator::append(std::vector<PageItem> items, double y, double height)
{
    // Records where the band's items start, along with its y and height, so a page can later be
    // cut and moved band by band.
    m_placed.push_back(PlacedBand{m_page.items.size(), y, height});
    for (PageItem &item : items)
        m_page.items.push_back(std::move(item));
    m_y = y + height;
}

void PageGenerator::place(Band &band)
{
    // Callers fire the band's handler before place, so the handler can hide the band; a hidden
    // band takes no space.
    if (!band.visible)
        return;
    if (!m_pageOpen)
        openPage();
    LaidOutBand laid = m_layout->layout(band, m_pageNumber);
    // A band overflows only when the body already holds something, so a band taller than the whole
    // body is still placed on an empty body and no endless run of empty pages can occur.
    if (m_y + laid.height > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
        if (m_held.active) {
            // After flowing back, m_y lies either on the restored page or on the next page's body
            // top, so the fit is checked again.
            flowBackHeldGroup();
        }
        // If moving a kept group is not possible, this is a plain break; closePage queues any held
        // page ahead of this one.
        if (m_y + laid.height > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon && !moveKeptGroup(laid.height)) {
            closePage();
            openPage();
        }
        // A page number shown in the band must be that of the page it lands on.
        laid = m_layout->layout(band, m_pageNumber);
    }
    // Items are laid out relative to the band, then shifted to the left margin and the current y.
    const double left = m_design.pageSetup.marginsMm.left();
    for (PageItem &item : laid.items)
        item.translate(left, m_y);
    append(std::move(laid.items), m_y, laid.height);
}

} // namespace norva::report
