/*
 * Sends pages to paged devices. PaintDeviceSink begins its painter on the first page, asks the
 * device for a new page before each later one, and draws through its PageRenderer at the
 * resolution the subclass reports. PdfFileSink writes through a QPdfWriter into a QSaveFile and
 * commits only after painting has ended and the writer is gone. PrinterSink aborts the job before
 * ending the painter. pageLayoutFor turns a design's paper into a portrait QPageSize plus an
 * orientation.
 */
#include "PageSink.h"

#include "Page.h"
#include "PageRenderer.h"

#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <stdexcept>

namespace norva::report {

QPageLayout pageLayoutFor(const PageSetup &setup)
{
    const QSizeF paper = setup.paperMm;
    // The shorter side becomes the width. For example, paper of 297×210 gives a portrait size of
    // 210×297, and landscape is true.
    const QSizeF portrait(std::min(paper.width(), paper.height()), std::max(paper.width(), paper.height()));
    const bool landscape = paper.width() > paper.height();
    // FuzzyMatch lets a size close to a standard paper be treated as that paper.
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

PaintDeviceSink::PaintDeviceSink() : m_renderer(std::make_unique<PageRenderer>()) {}

PaintDeviceSink::~PaintDeviceSink()
{
    endQuietly();
}

void PaintDeviceSink::endQuietly()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PaintDeviceSink::addPage(const Page &page)
{
    // Beginning the painter already puts the device on its first page, so newPage is needed only
    // from the second page on.
    if (m_pages == 0) {
        if (!m_painter.begin(&device()))
            throw std::runtime_error("could not open the output device");
        m_painter.setRenderHint(QPainter::Antialiasing, true);
    } else if (!device().newPage()) {
        throw std::runtime_error("could not start a new page on the output device");
    }
    m_renderer->draw(m_painter, page, deviceUnitsPerMm());
    ++m_pages;
}

void PaintDeviceSink::abandon()
{
    endQuietly();
}

void PaintDeviceSink::finish()
{
    if (m_pages == 0) {
        // An empty run still produces a valid (blank) document.
        if (!m_painter.begin(&device()))
            throw std::runtime_error("could not open the output device");
    }
    // A failed end is reported as an error. A painter that is not active, such as one already
    // ended by abandon, is left alone.
    if (m_painter.isActive() && !m_painter.end())
        throw std::runtime_error("could not finish the output document");
}

PdfFileSink::PdfFileSink(const QString &fileName, const PageSetup &setup)
    : m_fileName(fileName), m_file(std::make_unique<QSaveFile>(fileName))
{
    if (!m_file->open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(fileName, m_file->errorString()).toStdString());
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    // deviceUnitsPerMm is derived from this resolution, so the page is drawn at 1200 device units
    // per inch.
    m_writer->setResolution(1200);
    m_writer->setPageLayout(pageLayoutFor(setup));
    m_writer->setTitle(setup.documentName);
    m_writer->setCreator(QStringLiteral("Norva"));
}

PdfFileSink::~PdfFileSink()
{
    endQuietly();
}

void PdfFileSink::finish()
{
    PaintDeviceSink::finish();
    // The writer is released before commit, so nothing is still writing into the file when it
    // replaces the target.
    m_writer.reset();
    if (!m_file->commit())
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(m_fileName, m_file->errorString()).toStdString());
}

void PdfFileSink::abandon()
{
    endQuietly();
    m_writer.reset();
    // The writer goes before cancelWriting because it writes into m_file.
    m_file->cancelWriting();
}

QPagedPaintDevice &PdfFileSink::device()
{
    return *m_writer;
}

double PdfFileSink::deviceUnitsPerMm()
{
    return m_writer->resolution() / kMmPerInch;
}

void PrinterSink::abandon()
{
    // The job is aborted before the painter ends, so ending the painter does not complete a print
    // job.
    m_printer.abort();
    PaintDeviceSink::abandon();
}

QPagedPaintDevice &PrinterSink::device()
{
    return m_printer;
}

double PrinterSink::deviceUnitsPerMm()
{
    return m_printer.resolution() / kMmPerInch;
}

} // namespace norva::report
