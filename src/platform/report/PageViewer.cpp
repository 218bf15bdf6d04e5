/*
 * Runs report generation for the preview and shows one page at a time. generate resets the state
 * and starts a PageProducer that fills m_store. The producer's signals then show page 1, a page
 * asked for before it existed (m_pending), or the last page. showPage unpacks a page into
 * m_currentPage and marks the cached image stale. paintEvent renders that image again only when
 * the page or scale has changed, then copies it onto the viewport. pixelsPerMm, fed by the zoom
 * setting and dead space, drives both the scroll-bar ranges and the painting.
 */
#include "PageViewer.h"

#include "PageGenerator.h"
#include "PageProducer.h"
#include "PageRenderer.h"
#include "PageSink.h"
#include "Report.h"

#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <climits>
#include <cmath>

namespace norva::report {

PageViewer::PageViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    QPalette pal = viewport()->palette();
    // The viewport background uses the palette's Dark colour, so the page, drawn in m_pageColor,
    // stands out from it.
    pal.setColor(QPalette::Window, palette().color(QPalette::Dark));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    setStatus(QString());
}

PageViewer::~PageViewer() = default;

void PageViewer::setReport(Report *report)
{
    // Generation for the old report is cancelled and its producer dropped before the old report is
    // detached from this viewer.
    cancelGeneration();
    m_producer.reset();
    disconnect(m_reportDestroyed);
    if (m_report)
        m_report->setViewer(nullptr);
    m_report = report;
    if (report) {
        report->setViewer(this);
        // The generator works on the report's design: it must not outlive it.
        m_reportDestroyed = connect(report, &QObject::destroyed, this, [this] { m_producer.reset(); });
    }
}

bool PageViewer::isGenerating() const
{
    return m_producer && m_producer->isRunning();
}

void PageViewer::generate()
{
    if (!m_report)
        return;
    // The old producer, which writes into m_store, is destroyed before the store is cleared.
    m_producer.reset();
    m_store.clear();
    m_current = -1;
    m_pending = 0;
    m_finished = false;
    m_renderedIndex = -1;
    m_currentPage = Page{};
    m_producer = std::make_unique<PageProducer>(m_report->createGenerator(), m_store);
    connect(m_producer.get(), &PageProducer::pageAdded, this, &PageViewer::onPageAdded);
    connect(m_producer.get(), &PageProducer::finished, this, &PageViewer::onFinished);
    connect(m_producer.get(), &PageProducer::cancelled, this, &PageViewer::onCancelled);
    connect(m_producer.get(), &PageProducer::failed, this, &PageViewer::onFailed);
    m_producer->setSliceMilliseconds(m_sliceMs);
    m_producer->setErrorHandler(m_onError);
    setStatus(tr("Gerando página %1...").arg(1));
    m_producer->start();
}

void PageViewer::cancelGeneration()
{
    if (m_producer)
        m_producer->cancel();
}

void PageViewer::onPageAdded(int count)
{
    // The first page is shown as soon as it exists, unless a later page was asked for. For
    // example, gotoPage(5) with 3 pages sets m_pending to 5, and index 4 is shown once the count
    // reaches 5. A pending -1 waits for onFinished.
    if (m_current < 0 && m_pending == 0)
        showPage(0);
    else if (m_pending > 0 && count >= m_pending) {
        const int target = m_pending - 1;
        m_pending = 0;
        showPage(target);
    }
    updateStatus();
}

void PageViewer::onFinished()
{
    m_finished = true;
    if (m_pending != 0 || m_current < 0) {
        // A pending -1, or a page beyond the end, becomes the last page; otherwise the pending
        // page number minus one is used, never below 0. With 12 pages, pending 20 gives index 11
        // and pending 3 gives index 2. With no pages the target is -1, which showPage ignores.
        const int target = m_pending == -1 || m_pending > m_store.count() ? m_store.count() - 1 : std::max(0, m_pending - 1);
        m_pending = 0;
        showPage(target);
    }
    updateStatus();
    emit generationFinished();
}

void PageViewer::onCancelled()
{
    m_pending = 0;
    // %n picks the plural form from the page count.
    setStatus(tr("Geração cancelada: %n página(s)", nullptr, m_store.count()));
}

void PageViewer::onFailed(const QString &message)
{
    m_pending = 0;
    setStatus(tr("Erro ao gerar o relatório: %1").arg(message));
    emit generationFailed(message);
}

void PageViewer::setStatus(const QString &text)
{
    // statusChanged is emitted only when the text really changes.
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged();
}

void PageViewer::updateStatus()
{
    // While generating, the page being laid out is one past the pages stored.
    if (isGenerating())
        setStatus(tr("Página %1 - gerando página %2...").arg(absolutePageNo()).arg(m_store.count() + 1));
    else if (m_finished)
        setStatus(tr("Página %1 de %2").arg(absolutePageNo()).arg(m_store.count()));
}

void PageViewer::showPage(int index)
{
    if (index < 0 || index >= m_store.count())
        return;
    // The page is reloaded even when the index is the same, but the status and pageChanged update
    // only on a real move.
    const bool changed = index != m_current;
    m_current = index;
    m_currentPage = m_store.page(index);
    // Setting -1 makes the next paintEvent render the page again.
    m_renderedIndex = -1;
    updateScrollBars();
    viewport()->update();
    if (changed) {
        updateStatus();
        emit pageChanged();
    }
}

void PageViewer::firstPage()
{
    gotoPage(1);
}

void PageViewer::priorPage()
{
    gotoPage(absolutePageNo() - 1);
}

void PageViewer::nextPage()
{
    gotoPage(absolutePageNo() + 1);
}

void PageViewer::lastPage()
{
    if (isGenerating()) {
        // The last page is not known until generation ends, and onFinished shows it then.
        m_pending = -1;
        return;
    }
    gotoPage(m_store.count());
}

void PageViewer::gotoPage(int pageNo)
{
    if (pageNo < 1)
        pageNo = 1;
    if (pageNo > m_store.count()) {
        if (isGenerating()) {
            m_pending = pageNo; // shown when it has been laid out
            return;
        }
        // Without generation, a page past the end is clamped to the last page. With no pages this
        // gives 0, and showPage(-1) is ignored.
        pageNo = m_store.count();
    }
    m_pending = 0;
    showPage(pageNo - 1);
}

void PageViewer::print()
{
    if (!m_report)
        return;
    // Only a Running producer is driven to completion. A run in any other state prints just the
    // pages already stored.
    if (m_producer && m_producer->state() == PageProducer::State::Running)
        m_producer->runToEnd();
    QPrinter printer(QPrinter::HighResolution);
    m_report->configurePrinter(printer);
    PrinterSink sink(printer);
    // Pages are unpacked one at a time, so only one full page is held at once.
    for (int i = 0; i < m_store.count(); ++i)
        sink.addPage(m_store.page(i));
    sink.finish();
}

QSizeF PageViewer::pageSizeMm() const
{
    // The size falls back from the shown page to the design's paper, then to 210×297 mm.
    if (!m_currentPage.sizeMm.isEmpty())
        return m_currentPage.sizeMm;
    if (m_report)
        return m_report->design().pageSetup.paperMm;
    return QSizeF(210, 297);
}

double PageViewer::pixelsPerMm() const
{
    const QSizeF page = pageSizeMm();
    // The available width is at least 1 pixel, so the scale stays positive on a tiny viewport. For
    // example, an 800-pixel viewport with 30 pixels of dead space gives 740 / 210 ≈ 3.52 pixels
    // per mm.
    const double availW = std::max(1, viewport()->width() - 2 * m_deadSpace);
    const double availH = std::max(1, viewport()->height() - 2 * m_deadSpace);
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth:
        return availW / page.width();
    case ZoomSetting::WholePage:
        return std::min(availW / page.width(), availH / page.height());
    case ZoomSetting::Percentage:
        break;
    }
    // For Percentage, the screen's logical pixels per millimetre are multiplied by the zoom
    // percentage.
    return logicalDpiX() / kMmPerInch * m_zoomPercent / 100.0;
}

void PageViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    // Marking the cache stale forces the page to be rendered again at the new scale.
    m_renderedIndex = -1;
    updateScrollBars();
    viewport()->update();
}

void PageViewer::setZoomPercentage(int percent)
{
    // The zoom is kept between 1 and 1000 percent.
    m_zoomPercent = std::clamp(percent, 1, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

void PageViewer::setDeadSpace(int pixels)
{
    m_deadSpace = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void PageViewer::setPageColor(const QColor &color)
{
    m_pageColor = color;
    m_renderedIndex = -1;
    viewport()->update();
}

void PageViewer::updateScrollBars()
{
    const double scale = pixelsPerMm();
    const QSizeF page = pageSizeMm();
    // The content is the page in pixels plus dead space on both sides, and the range is how far it
    // exceeds the view. For example, a 740-pixel page plus 60 in an 800-pixel view gives a range
    // of 0.
    const int contentW = int(std::ceil(page.width() * scale)) + 2 * m_deadSpace;
    const int contentH = int(std::ceil(page.height() * scale)) + 2 * m_deadSpace;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, contentW - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    // One arrow step scrolls a twentieth of the content.
    horizontalScrollBar()->setSingleStep(std::max(1, contentW / 20));
    verticalScrollBar()->setRange(0, std::max(0, contentH - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, contentH / 20));
}

void PageViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Page-width and whole-page zooms depend on the viewport size, so the ranges are recomputed on
    // every resize.
    updateScrollBars();
}

// No pixels are shifted. paintEvent redraws the whole viewport from the scroll-bar values.
void PageViewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

void PageViewer::paintEvent(QPaintEvent *)
{
    if (m_current < 0)
        return;
    const double scale = pixelsPerMm();
    const QSizeF page = pageSizeMm();
    const QSize pagePx(int(std::ceil(page.width() * scale)), int(std::ceil(page.height() * scale)));
    // The cached image is keyed on page index and scale; setPageColor and showPage clear the index
    // to force a new render.
    if (m_renderedIndex != m_current || m_renderedScale != scale) {
        const qreal dpr = devicePixelRatioF();
        // The image is allocated in device pixels, and its device pixel ratio lets the renderer
        // draw at the logical scale while staying sharp on high-density screens.
        m_rendered = QImage(pagePx * dpr, QImage::Format_ARGB32_Premultiplied);
        m_rendered.setDevicePixelRatio(dpr);
        m_rendered.fill(m_pageColor);
        QPainter p(&m_rendered);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        PageRenderer renderer;
        renderer.draw(p, m_currentPage, scale);
        m_renderedIndex = m_current;
        m_renderedScale = scale;
    }
    QPainter painter(viewport());
    int x = m_deadSpace - horizontalScrollBar()->value();
    // A page narrower than the viewport minus dead space is centred, and the horizontal scroll
    // value, whose range is then 0, is ignored.
    if (pagePx.width() + 2 * m_deadSpace < viewport()->width())
        x = (viewport()->width() - pagePx.width()) / 2;
    const int y = m_deadSpace - verticalScrollBar()->value();
    // A black rectangle offset by 3 pixels is drawn before the page and shows as a shadow.
    painter.fillRect(QRect(QPoint(x + 3, y + 3), pagePx), Qt::black);
    painter.drawImage(QPoint(x, y), m_rendered);
}

} // namespace norva::report
