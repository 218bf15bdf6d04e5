#pragma once

#include "PageGenerator.h"
#include "ReportDesign.h"

#include <QLocale>
#include <QObject>
#include <QPointer>

#include <memory>

class QPrinter;

namespace norva::report {

class PageProducer;
class PageViewer;
class PaintDeviceSink;
class Pipeline;

struct PrintSettings
{
    QString printerName; // empty: the default printer
    int copies = 1;
    bool duplex = false;
    QString outputFileName; // print to this PDF file instead of a printer
};

// A design with its data and output device: what a window hands to the preview or prints.
//
//   Report report(someDesign());          // ReportDesign: bands, groups, named elements
//   QueryPipeline rows(query);             // or any Pipeline over the rows to print
//   report.setPipeline(&rows);
//   report.setDeviceType("PDFFile");       // "Screen", "Printer" or "PDFFile"
//   report.setFileName("out.pdf");
//   report.print();                        // pages are laid out and written one by one
//
// For "Screen", a PageViewer shows the report (viewer.setReport(&report)) and print()
// starts its generation; startPrint() writes to a printer or file from the event loop.
class Report : public QObject
{
    Q_OBJECT
public:
    enum class Device { Screen, Printer, PdfFile };

    explicit Report(std::unique_ptr<ReportDesign> design, QObject *parent = nullptr);
    ~Report() override;

    ReportDesign &design() { return *m_design; }
    void setPipeline(Pipeline *pipeline) { m_pipeline = pipeline; }
    Pipeline *pipeline() const { return m_pipeline; }

    // "Screen", "Printer" or "PDFFile"; throws std::invalid_argument for any other name.
    void setDeviceType(const QString &name);
    QString deviceType() const;
    void setDevice(Device device) { m_device = device; }
    Device device() const { return m_device; }

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    PrintSettings &printSettings() { return m_printSettings; }
    void setLocale(const QLocale &locale) { m_locale = locale; }
    QLocale locale() const { return m_locale; }

    // The viewer that shows the "Screen" device (set by PageViewer::setReport).
    void setViewer(PageViewer *viewer);
    PageViewer *viewer() const;

    // Produces the report on its device. Screen: the viewer starts generating (pages come
    // in while the event loop runs). Printer and PDFFile: every page is generated and
    // written before the call returns; returns the page count. Throws std::runtime_error
    // when the device cannot be opened or a generation is already running.
    int print();

    // Printer and PDFFile without blocking: the returned producer (owned by `parent`)
    // writes the pages from the event loop once started, reports progress and can be
    // cancelled; a cancelled PDF file is removed. Throws like print().
    PageProducer *startPrint(QObject *parent);

    // A generator over the design and pipeline. Only one generation may run at a time
    // (they share the design's values and the pipeline's position): the report is busy
    // until the generator is destroyed; throws std::runtime_error while busy.
    std::unique_ptr<PageGenerator> createGenerator();
    bool isGenerating() const { return m_activeGenerations > 0; }

    // Sets a printer up from the design's page and the print settings.
    void configurePrinter(QPrinter &printer) const;

signals:
    void progress(int pages);

private:
    friend class ReportGenerator;
    int printToDevice();
    std::unique_ptr<PaintDeviceSink> createDeviceSink(std::unique_ptr<QPrinter> &printer);

    std::unique_ptr<ReportDesign> m_design;
    Pipeline *m_pipeline = nullptr;
    Device m_device = Device::Screen;
    QString m_fileName;
    PrintSettings m_printSettings;
    QLocale m_locale;
    QPointer<PageViewer> m_viewer;
    int m_activeGenerations = 0;
};

} // namespace norva::report
