#pragma once

#include "Page.h"
#include "PageStore.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>

namespace norva::report {

class PageProducer;
class Report;

// Shows the pages of a report one at a time: navigation by page, zoom to the page width,
// the whole page or a percentage, scroll bars, and a status text. The viewer drives the
// generation itself, so page 1 shows while later pages are still being laid out; closing
// it in the middle stops the generation.
class PageViewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit PageViewer(QWidget *parent = nullptr);
    ~PageViewer() override;

    void setReport(Report *report);
    Report *report() const { return m_report; }

    int absolutePageNo() const { return m_current + 1; } // 0 when there is no page yet
    int pageCount() const { return m_store.count(); }     // pages generated so far
    bool isGenerating() const;
    bool isFinished() const { return m_finished; }
    QString statusText() const { return m_status; }
    const PageStore &pages() const { return m_store; }

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    int zoomPercentage() const { return m_zoomPercent; }
    void setZoomSetting(ZoomSetting setting);
    void setZoomPercentage(int percent); // also selects ZoomSetting::Percentage
    void setDeadSpace(int pixels);
    void setPageColor(const QColor &color);
    // How long the generation works before the viewer handles events again.
    void setSliceMilliseconds(int ms) { m_sliceMs = ms; }
    // Receives a failure of the generation (data access, report events); the status text
    // shows it in any case.
    void setErrorHandler(std::function<void(std::exception_ptr)> handler) { m_onError = std::move(handler); }
    // Device pixels per millimetre at the current zoom.
    double pixelsPerMm() const;

public slots:
    void generate();
    void cancelGeneration();
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int pageNo);
    // Sends the report to its printer, from the pages already laid out (the generation is
    // completed first when it is still running).
    void print();

signals:
    void pageChanged();
    void statusChanged();
    void generationFinished();
    void generationFailed(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void onPageAdded(int count);
    void onFinished();
    void onCancelled();
    void onFailed(const QString &message);
    void showPage(int index);
    void setStatus(const QString &text);
    void updateStatus();
    void updateScrollBars();
    QSizeF pageSizeMm() const;

    QPointer<Report> m_report;
    QMetaObject::Connection m_reportDestroyed;
    PageStore m_store;
    std::unique_ptr<PageProducer> m_producer;
    int m_current = -1;
    int m_pending = 0;       // page asked for before it existed (1-based); -1 = the last
    bool m_finished = false;
    QString m_status;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercent = 100;
    int m_deadSpace = 30;
    int m_sliceMs = 40;
    std::function<void(std::exception_ptr)> m_onError;
    QColor m_pageColor = Qt::white;

    Page m_currentPage;
    QImage m_rendered;
    double m_renderedScale = 0;
    int m_renderedIndex = -1;
};

} // namespace norva::report
