/*
 * Ties a design, a row pipeline and an output device together and drives page generation onto that
 * device. print() hands the Screen device to its viewer; for the other devices it calls
 * printToDevice(), which pulls every page from a generator into a sink before returning.
 * startPrint() builds the same generator and sink but gives them to a PageProducer.
 * ReportGenerator counts live generators on the report, and createGenerator() refuses to make
 * another while that count is above zero.
 */
#include "Report.h"

#include "Page.h"
#include "PageProducer.h"
#include "PageSink.h"
#include "PageViewer.h"
#include "Pipeline.h"

#include <QPrinter>

#include <stdexcept>

namespace norva::report {

// Keeps the report marked busy while it lives.
class ReportGenerator : public PageGenerator
{
public:
    ReportGenerator(Report &report, Options options)
        : PageGenerator(report.design(), *report.m_pipeline, std::move(options)), m_report(&report)
    {
        // Balanced by the destructor: while any generator lives, isGenerating() is true and
        // createGenerator() throws.
        ++report.m_activeGenerations;
    }
    ~ReportGenerator() override
    {
        // The QPointer becomes null once the report is destroyed, so a generator that outlives its
        // report skips the decrement instead of touching a freed object.
        if (m_report)
            --m_report->m_activeGenerations;
    }

private:
    QPointer<Report> m_report;
};

Report::Report(std::unique_ptr<ReportDesign> design, QObject *parent)
    : QObject(parent), m_design(std::move(design))
{
}

Report::~Report() = default;

void Report::setViewer(PageViewer *viewer)
{
    m_viewer = viewer;
}

PageViewer *Report::viewer() const
{
    return m_viewer;
}

void Report::setDeviceType(const QString &name)
{
    // Names must match exactly and case-sensitively, so "pdffile" throws.
    if (name == QLatin1String("Screen"))
        m_device = Device::Screen;
    else if (name == QLatin1String("Printer"))
        m_device = Device::Printer;
    else if (name == QLatin1String("PDFFile"))
        m_device = Device::PdfFile;
    else
        throw std::invalid_argument("unknown report device: " + name.toStdString());
}

QString Report::deviceType() const
{
    switch (m_device) {
    case Device::Screen:
        return QStringLiteral("Screen");
    case Device::Printer:
        return QStringLiteral("Printer");
    case Device::PdfFile:
        return QStringLiteral("PDFFile");
    }
    return {};
}

std::unique_ptr<PageGenerator> Report::createGenerator()
{
    if (!m_pipeline)
        throw std::runtime_error("report has no data pipeline");
    if (isGenerating())
        throw std::runtime_error("report is already being generated");
    PageGenerator::Options options;
    options.locale = m_locale;
    return std::make_unique<ReportGenerator>(*this, options);
}

void Report::configurePrinter(QPrinter &printer) const
{
    if (!m_printSettings.printerName.isEmpty())
        printer.setPrinterName(m_printSettings.printerName);
    if (!m_printSettings.outputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printSettings.outputFileName);
    }
    printer.setDocName(m_design->pageSetup.documentName);
    // A copy count of 0 or less is sent as 1.
    printer.setCopyCount(std::max(1, m_printSettings.copies));
    printer.setDuplex(m_printSettings.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    printer.setPageLayout(pageLayoutFor(m_design->pageSetup));
    printer.setFullPage(true); // the design's margins are part of the page
}

int Report::print()
{
    if (m_device == Device::Screen) {
        if (!m_viewer)
            throw std::runtime_error("no viewer for the Screen device");
        // Returns 0 because the pages arrive later from the event loop and their count is not
        // known yet.
        m_viewer->generate();
        return 0;
    }
    return printToDevice();
}

std::unique_ptr<PaintDeviceSink> Report::createDeviceSink(std::unique_ptr<QPrinter> &printer)
{
    // The PDF sink writes the file itself, so the printer pointer stays null for this device.
    if (m_device == Device::PdfFile) {
        if (m_fileName.isEmpty())
            throw std::runtime_error("no file name for the PDFFile device");
        return std::make_unique<PdfFileSink>(m_fileName, m_design->pageSetup);
    }
    if (m_device != Device::Printer)
        throw std::runtime_error("the Screen device prints through its viewer");
    // Handed back through the caller's pointer, which must outlive the sink that paints on it.
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    configurePrinter(*printer);
    return std::make_unique<PrinterSink>(*printer);
}

int Report::printToDevice()
{
    // Made first, so a busy report or a missing pipeline throws before any printer or file is
    // opened; if opening the device throws, destroying the generator clears the busy state.
    std::unique_ptr<PageGenerator> generator = createGenerator();
    // Declared before the sink, so it is destroyed after the sink that paints on it.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<PaintDeviceSink> sink = createDeviceSink(printer);
    Page page;
    try {
        // progress carries the running count, e.g. 3 after the third page is added.
        while (generator->nextPage(page)) {
            sink->addPage(page);
            emit progress(sink->pageCount());
        }
        sink->finish();
    } catch (...) {
        sink->abandon();
        throw;
    }
    return sink->pageCount();
}

namespace {
// A sink that owns the printer it draws on.
class OwningPrinterSink : public PageSink
{
public:
    OwningPrinterSink(std::unique_ptr<QPrinter> printer, std::unique_ptr<PaintDeviceSink> sink)
        : m_printer(std::move(printer)), m_sink(std::move(sink))
    {
    }
    void addPage(const Page &page) override { m_sink->addPage(page); }
    void finish() override { m_sink->finish(); }
    void abandon() override { m_sink->abandon(); }

private:
    std::unique_ptr<QPrinter> m_printer; // destroyed after the sink drawing on it
    std::unique_ptr<PaintDeviceSink> m_sink;
};
} // namespace

PageProducer *Report::startPrint(QObject *parent)
{
    std::unique_ptr<PageGenerator> generator = createGenerator();
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<PaintDeviceSink> deviceSink = createDeviceSink(printer);
    auto sink = std::make_unique<OwningPrinterSink>(std::move(printer), std::move(deviceSink));
    auto producer = std::make_unique<PageProducer>(std::move(generator), std::move(sink));
    // Each page the producer adds is forwarded as this report's progress signal.
    connect(producer.get(), &PageProducer::pageAdded, this, &Report::progress);
    producer->setParent(parent);
    // Released only after every step that can throw, so a failure before here frees the generator,
    // the sink and the printer.
    return producer.release(); // owned by parent
}

} // namespace norva::report
