#pragma once

#include "Page.h"

#include <QDateTime>
#include <QLocale>

#include <deque>
#include <memory>
#include <vector>

namespace norva::report {

class BandLayout;
class Pipeline;
class ReportDesign;
class Band;
struct Element;

// Lays a design out over the rows of a pipeline, one page at a time. The design's
// before-print handlers run in page order as the pages are produced; nothing is kept of a
// page once it has been handed out, so memory does not grow with the page count.
//
// Group semantics: a group starts with the first row and again whenever its break field
// (or that of an outer group) changes on the next row; its footer prints while the
// pipeline still stands on the group's last row. Sums restart when their group starts.
// A keep-together group that would be split by a page break moves to the next page; the
// page it left is held back until the group ends, and when the group turns out to be
// taller than a page it flows back where it started, so only groups that fit move.
class PageGenerator
{
public:
    struct Options
    {
        QLocale locale;
        QDateTime printTime = QDateTime::currentDateTime();
    };

    PageGenerator(ReportDesign &design, Pipeline &pipeline, Options options);
    PageGenerator(ReportDesign &design, Pipeline &pipeline);
    virtual ~PageGenerator();
    PageGenerator(const PageGenerator &) = delete;
    PageGenerator &operator=(const PageGenerator &) = delete;

    // Produces the next page into `page`; false when the report has no more pages.
    bool nextPage(Page &page);
    bool finished() const { return m_state == State::Done && m_ready.empty(); }
    int pagesProduced() const { return m_pagesOut; }
    int rowsDone() const { return m_rowsDone; }
    int rowCount() const; // -1 when unknown

private:
    enum class State { Start, Rows, Done };
    struct GroupMark
    {
        int page = -1;
        size_t band = 0; // index of its first placed band
        double y = 0;
    };
    // A body band placed on the open page: its items start at firstItem.
    struct PlacedBand
    {
        size_t firstItem;
        double y;
        double height;
    };
    // The page a keep-together group moved away from, until the group ends.
    struct HeldPage
    {
        bool active = false;
        size_t group = 0;
        Page page;
        std::vector<PlacedBand> placed;
        double y = 0;
        double bodyTop = 0;
    };

    void step();
    void start();
    void processRow();
    void startGroups(size_t from);
    void endGroups(size_t downTo);
    int breakLevel();
    void accumulate();
    void resetSums(const QString &groupName);

    void openPage();
    void closePage();
    void finishPage(Page &page, int number);
    void place(Band &band);
    void append(std::vector<PageItem> items, double y, double height);
    bool moveKeptGroup(double height);
    void commitHeldPage();
    void flowBackHeldGroup();
    double freshBodyHeight() const;
    void fire(Band &band, int pageNumber = 0);

    ReportDesign &m_design;
    Pipeline &m_pipeline;
    std::unique_ptr<BandLayout> m_layout;
    State m_state = State::Start;

    std::deque<Page> m_ready;
    Page m_page;
    bool m_pageOpen = false;
    int m_pageNumber = 0;
    size_t m_itemsPerPage = 256;
    int m_pagesOut = 0;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;

    std::vector<PlacedBand> m_placed;
    HeldPage m_held;

    std::vector<int> m_breakFields;
    std::vector<GroupMark> m_marks;
    size_t m_openGroups = 0;
    int m_rowsDone = 0;

    struct SumSlot
    {
        Element *element;
        int field;
    };
    std::vector<SumSlot> m_sums;
};

} // namespace norva::report
