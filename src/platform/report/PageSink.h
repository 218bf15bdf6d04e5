#pragma once

#include "ReportDesign.h"

#include <QPageLayout>
#include <QPainter>

#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QSaveFile;
class QPrinter;

namespace norva::report {

class PageRenderer;
struct Page;

// Where finished pages go.
class PageSink
{
public:
    virtual ~PageSink() = default;
    virtual void addPage(const Page &page) = 0;
    virtual void finish() {}
    // The run was cancelled or failed: drop what is unfinished.
    virtual void abandon() {}
};

// Draws pages onto a paged device (printer, PDF writer), one device page per page.
class PaintDeviceSink : public PageSink
{
public:
    ~PaintDeviceSink() override;
    void addPage(const Page &page) override;
    void finish() override;
    void abandon() override;
    int pageCount() const { return m_pages; }

protected:
    PaintDeviceSink();
    // The device, set up by the subclass before the first page.
    virtual QPagedPaintDevice &device() = 0;
    virtual double deviceUnitsPerMm() = 0;
    // Ends painting without reporting; subclasses owning the device call it first.
    void endQuietly();

private:
    QPainter m_painter;
    std::unique_ptr<PageRenderer> m_renderer;
    int m_pages = 0;
};

// The "PDFFile" device: fonts embedded as subsets; Arial is drawn as Liberation Sans.
class PdfFileSink : public PaintDeviceSink
{
public:
    PdfFileSink(const QString &fileName, const PageSetup &setup);
    ~PdfFileSink() override;
    // The document goes to a file of its own beside the target and replaces it only once
    // complete and written whole; a failed write (a full disk) is an error, not a short file.
    void finish() override;
    // A cancelled export leaves no half-written file behind, and an earlier file as it was.
    void abandon() override;

protected:
    QPagedPaintDevice &device() override;
    double deviceUnitsPerMm() override;

private:
    QString m_fileName;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
};

// The "Printer" device on a printer the caller has set up (see Report::configurePrinter).
class PrinterSink : public PaintDeviceSink
{
public:
    explicit PrinterSink(QPrinter &printer) : m_printer(printer) {}
    void abandon() override;

protected:
    QPagedPaintDevice &device() override;
    double deviceUnitsPerMm() override;

private:
    QPrinter &m_printer;
};

// Page layout of a design for a paged device: the paper, no device margins (the design's
// margins are part of the page).
QPageLayout pageLayoutFor(const PageSetup &setup);

} // namespace norva::report
