// Renders the standard movement design to PDF and compares it, in the same run, with
// drawing the same cells straight into QPdfWriter and with wkhtmltopdf printing them as an
// HTML table. Reports pages per second and the peak memory of each run.
//
//   bench_report_pdf [--benchmark_filter=...]        (QT_QPA_PLATFORM=offscreen)

#include "DisplayFormat.h"
#include "GeneratedMovements.h"
#include "MovimentacaoDesigns.h"
#include "MovimentacaoPrintHandlers.h"
#include "Page.h"
#include "PageGenerator.h"
#include "Report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <map>

using namespace norva;

namespace {

// Points at the QTemporaryDir that main owns. It is set before the benchmarks run and stays valid
// only until main returns.
QTemporaryDir *g_dir = nullptr;

// One run's figures, kept by name so main can compare runs after the library has finished.
struct Result
{
    double seconds = 0;
    double cpu = 0; // this process plus the children it waited for
    double pages = 0;
    double peakMb = 0;
};
// Keyed as name/argument, for example engine/100000. A later run under the same key overwrites the
// earlier one.
std::map<std::string, Result> g_results;

// CPU seconds of the process and of its finished children (wkhtmltopdf): on a shared
// machine wall time measures the neighbours as much as the code.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    // Process CPU plus the user and system time of waited-for children. Callers take the
    // difference around a run, so only children that finished in between are added.
    return ts.tv_sec + ts.tv_nsec / 1e9 + children.ru_utime.tv_sec + children.ru_utime.tv_usec / 1e6
           + children.ru_stime.tv_sec + children.ru_stime.tv_usec / 1e6;
}

// Resets the process's peak resident size so each run measures its own peak.
void resetPeak()
{
    // If the file cannot be opened, nothing is reset, and the next reading can include an earlier
    // run's peak.
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // VmHWM is given in kB. For example, 204800 kB / 1024 = 200 MB. The result is 0 if the file or
    // the line is missing.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// One detail column: field index, left offset and width in millimetres (multiplied by dots per
// millimetre when drawn), alignment, display mask, and the blank flag passed on to DisplayFormat.
struct Cell
{
    int field;
    double left;
    double width;
    Qt::Alignment align;
    const char *mask;
    bool blank;
};

// The standard design's detail columns.
std::vector<Cell> standardCells(const GeneratedMovements &data)
{
    // Resolves each column by name through fieldIndex, which gives -1 for a name it does not know.
    const auto f = [&](const char *name) { return data.fieldIndex(QLatin1String(name)); };
    const char *w = "#,0.000;-#,0.000";
    return {
        {f("RASTREABILIDADE"), 0.794, 25.400, Qt::AlignLeft, "", false},
        {f("SIGLA"), 27.252, 11.113, Qt::AlignLeft, "", false},
        {f("DATA_ABATE"), 42.863, 12.965, Qt::AlignLeft, "", false},
        {f("DATA_PRODUCAO"), 59.002, 12.965, Qt::AlignLeft, "", false},
        {f("QTDE_PRODUCAO"), 74.348, 8.202, Qt::AlignRight, "", true},
        {f("PESO_LIQ_PRODUCAO"), 84.138, 14.023, Qt::AlignRight, w, true},
        {f("PESO_BRUTO_PRODUCAO"), 100.013, 14.023, Qt::AlignRight, w, true},
        {f("DATA_RECEPCAO"), 117.211, 14.023, Qt::AlignLeft, "", false},
        {f("QTDE_RECEPCAO"), 134.143, 6.878, Qt::AlignRight, "", true},
        {f("PESO_LIQ_RECEPCAO"), 143.139, 12.964, Qt::AlignRight, w, true},
        {f("PESO_BRUTO_RECEPCAO"), 157.163, 14.023, Qt::AlignRight, w, true},
        {f("DATA_SAIDA"), 173.832, 12.965, Qt::AlignLeft, "", false},
        {f("QTDE_SAIDA"), 188.913, 7.938, Qt::AlignRight, "", true},
        {f("PESO_LIQ_SAIDA"), 197.644, 17.198, Qt::AlignRight, w, true},
        {f("PESO_BRUTO_SAIDA"), 217.223, 14.023, Qt::AlignRight, w, true},
        {f("SDF_QUANTIDADE"), 233.891, 11.377, Qt::AlignRight, "", false},
        {f("SDF_PESO_LIQUIDO"), 247.915, 15.611, Qt::AlignRight, w, false},
        {f("SDF_PESO_BRUTO"), 265.377, 16.670, Qt::AlignRight, w, false},
    };
}

QString cellText(const GeneratedMovements &data, int row, const Cell &c)
{
    // Text for both the raw and the HTML runs. It uses the default locale (set in main) and
    // dd/MM/yyyy dates, so the two runs show the same strings.
    return report::DisplayFormat::valueText(data.valueAt(row, c.field), QLatin1String(c.mask), c.blank, QLocale(),
                                            QStringLiteral("dd/MM/yyyy"));
}

void record(benchmark::State &state, const std::string &name, double seconds, double cpu, double pages, double peak)
{
    state.counters["pages"] = pages;
    // For example, 500 pages in 2.5 s gives 200 pages_per_s. pages_per_cpu_s divides by the CPU
    // difference instead.
    state.counters["pages_per_s"] = pages / seconds;
    state.counters["pages_per_cpu_s"] = pages / cpu;
    state.counters["peak_MB"] = peak;
    g_results[name + "/" + std::to_string(state.range(0))] = {seconds, cpu, pages, peak};
}

void BM_EnginePdf(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        // Reset before the clock starts, so the peak read after printing belongs to this run.
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = cpuSeconds();
        report::Report report(designs::ppReport1Design());
        // Values are set and the handlers installed on the design before the pipeline is attached
        // and print is called.
        designs::MovimentacaoPrintHandlers handlers({});
        designs::MovimentacaoPrintValues values;
        values.quebraCamara = true;
        values.dataBase = QDate(2024, 12, 31);
        values.codigoEmpresa = 1;
        values.razaoSocial = QStringLiteral("FRIGORIFICO MODELO (01)");
        handlers.setValues(values);
        handlers.install(report.design());
        designs::setPeriodHeading(report.design(), QStringLiteral("01/01/2024 a 31/12/2024"));
        GeneratedMovements data(rows);
        report.setPipeline(&data);
        report.setDevice(report::Report::Device::PdfFile);
        report.setFileName(g_dir->filePath(QStringLiteral("engine.pdf")));
        // print returns the page count, which feeds the pages counters and the summary.
        const int pages = report.print();
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        record(state, "engine", seconds, cpuSeconds() - cpu0, pages, peakMb());
    }
}

// Layout alone (no device): what the engine adds on top of drawing.
void BM_EngineLayoutOnly(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = cpuSeconds();
        // The same design and handlers as BM_EnginePdf, but without values, period heading or
        // device. nextPage is called until it returns false, counting pages.
        auto design = designs::ppReport1Design();
        designs::MovimentacaoPrintHandlers handlers({});
        handlers.install(*design);
        GeneratedMovements data(rows);
        report::PageGenerator generator(*design, data);
        report::Page page;
        int pages = 0;
        while (generator.nextPage(page))
            ++pages;
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        // Peak is recorded as 0; resetPeak is not called in this benchmark.
        record(state, "layout", seconds, cpuSeconds() - cpu0, pages, 0);
    }
}

// The floor: the same cells drawn with QPainter straight into QPdfWriter, framed in the
// same five blocks per line, a heading per page, no groups or totals.
void BM_RawPainterPdf(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = cpuSeconds();
        GeneratedMovements data(rows);
        const std::vector<Cell> cells = standardCells(data);
        QPdfWriter writer(g_dir->filePath(QStringLiteral("raw.pdf")));
        // At 1200 dpi, unit = 1200 / 25.4 ≈ 47.24 dots per millimetre. Every millimetre figure
        // below is multiplied by it.
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter p(&writer);
        const double unit = writer.resolution() / 25.4;
        QFont detail(QStringLiteral("Arial"));
        detail.setPointSizeF(7);
        QFont title(QStringLiteral("Arial"));
        title.setPointSizeF(14);
        title.setBold(true);
        // Lines start at 6.35 + 32.808 = 39.158 mm and must end by 210 - 6.35 = 203.65 mm, A4
        // landscape being 210 mm high. At 4.233 mm a line, (203.65 - 39.158) / 4.233 ≈ 38.9, so 38
        // lines fit on each page.
        const double top = 6.35 + 32.808, lineHeight = 4.233, bottom = 210 - 6.35;
        // Left and right edges of the five framed blocks, in millimetres before the 6.35 offset
        // that is added when drawing.
        const std::pair<double, double> blocks[] = {
            {0.794, 38.365}, {42.863, 114.036}, {117.211, 171.186}, {173.832, 231.246}, {233.891, 282.047}};
        QPen framePen(Qt::black);
        // Half a point: 0.5 / 72 inch × 1200 dpi ≈ 8.3 dots.
        framePen.setWidthF(0.5 / 72.0 * writer.resolution());
        int pages = 1;
        double y = top;
        auto heading = [&] {
            p.setFont(title);
            p.drawText(QRectF(130 * unit, 10 * unit, 157 * unit, 8 * unit), Qt::AlignRight,
                       QStringLiteral("Movimentação de Produtos por Rastreabilidade"));
            p.setFont(detail);
        };
        heading();
        for (int r = 0; r < rows; ++r) {
            // Starts a new page with its heading when the next line would cross the bottom limit.
            if (y + lineHeight > bottom) {
                writer.newPage();
                ++pages;
                y = top;
                heading();
            }
            p.setPen(framePen);
            for (const auto &[left, right] : blocks)
                p.drawRect(QRectF((6.35 + left) * unit, y * unit, (right - left) * unit, lineHeight * unit));
            p.setPen(Qt::black);
            for (const Cell &c : cells)
                p.drawText(QRectF((6.35 + c.left) * unit, (y + 0.7) * unit, c.width * unit, 3 * unit), c.align,
                           cellText(data, r, c));
            y += lineHeight;
        }
        // Ending the painter finishes the PDF file, and this stays inside the timed span.
        p.end();
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        record(state, "raw", seconds, cpuSeconds() - cpu0, pages, peakMb());
    }
}

void BM_Wkhtmltopdf(benchmark::State &state)
{
    // The benchmark is skipped with an error when wkhtmltopdf is not found on the PATH.
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("wkhtmltopdf"));
    if (exe.isEmpty()) {
        state.SkipWithError("wkhtmltopdf not installed");
        return;
    }
    const int rows = int(state.range(0));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = cpuSeconds();
        GeneratedMovements data(rows);
        const std::vector<Cell> cells = standardCells(data);
        const QString html = g_dir->filePath(QStringLiteral("rows.html"));
        {
            QFile f(html);
            if (!f.open(QIODevice::WriteOnly))
                state.SkipWithError("cannot write html");
            QTextStream out(&f);
            // Writing the HTML counts in the time, as does the child process below.
            out << "<html><head><meta charset='utf-8'><style>body{font:7pt Arial}td{padding:0 2px}"
                   ".r{text-align:right}</style></head><body>"
                   "<h3 style='text-align:right'>Movimentação de Produtos por Rastreabilidade</h3><table>";
            for (int r = 0; r < rows; ++r) {
                out << "<tr>";
                for (const Cell &c : cells)
                    out << (c.align & Qt::AlignRight ? "<td class=r>" : "<td>") << cellText(data, r, c) << "</td>";
                out << "</tr>\n";
            }
            out << "</table></body></html>";
        }
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child also gets QT_QPA_PLATFORM=offscreen, so it does not need a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        proc.setProcessEnvironment(env);
        proc.start(exe, {"-q", "-O", "Landscape", "-s", "A4", html, g_dir->filePath(QStringLiteral("wk.pdf"))});
        // Waits with no limit. Only after the wait does the child's CPU show up in cpuSeconds.
        proc.waitForFinished(-1);
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        // Pages counted from the PDF's page objects.
        QFile pdf(g_dir->filePath(QStringLiteral("wk.pdf")));
        double pages = 0;
        if (pdf.open(QIODevice::ReadOnly))
            pages = pdf.readAll().count("/Type /Page\n") + 0.0;
        if (pages == 0 && pdf.open(QIODevice::ReadOnly))
            pages = pdf.readAll().count("/Type /Page") + 0.0;
        record(state, "wkhtmltopdf", seconds, cpuSeconds() - cpu0, pages, 0);
    }
}

} // namespace

// One iteration each, timed by hand through SetIterationTime. The three engine sizes feed the
// summary in main.
BENCHMARK(BM_EnginePdf)->Arg(10000)->Arg(100000)->Arg(190000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineLayoutOnly)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPainterPdf)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wkhtmltopdf)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Keeps a platform the caller has set, and uses offscreen otherwise.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // The default locale that QLocale() in cellText picks up.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTemporaryDir dir;
    // The benchmarks write their files here. The directory is removed when main returns.
    g_dir = &dir;
    // Load the font database and the PDF machinery once, so no run pays for it alone.
    {
        report::Report warmUp(designs::ppReport1Design());
        GeneratedMovements rows(50);
        warmUp.setPipeline(&rows);
        warmUp.setDevice(report::Report::Device::PdfFile);
        warmUp.setFileName(dir.filePath(QStringLiteral("warm-up.pdf")));
        warmUp.print();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Returns nullptr when a run was filtered out or never happened. Each summary line below is
    // printed only when its runs exist.
    auto get = [](const char *key) -> const Result * {
        const auto it = g_results.find(key);
        return it == g_results.end() ? nullptr : &it->second;
    };
    std::printf("\nSummary (wall time; CPU time in brackets)\n");
    // e5k holds the 190000-row engine run.
    const Result *e10 = get("engine/10000"), *e100 = get("engine/100000"), *e5k = get("engine/190000");
    const Result *r10 = get("raw/10000"), *r100 = get("raw/100000"), *wk = get("wkhtmltopdf/10000");
    // For example, 2 s for 10000 rows and 21 s for 100000 rows gives 10.50x, within the 11x
    // target.
    if (e10 && e100)
        std::printf("  linearity: 10x rows took %.2fx the time [%.2fx] (target <= 11x)\n", e100->seconds / e10->seconds,
                    e100->cpu / e10->cpu);
    if (e100 && r100)
        std::printf("  engine vs straight QPainter, 100000 rows: %.2fx the time [%.2fx] (target <= 2x)\n",
                    e100->seconds / r100->seconds, e100->cpu / r100->cpu);
    if (e10 && r10)
        std::printf("  engine vs straight QPainter, 10000 rows: %.2fx the time [%.2fx]\n", e10->seconds / r10->seconds,
                    e10->cpu / r10->cpu);
    // wkhtmltopdf's time over the engine's, so a larger figure means the engine is faster. Printed
    // only when wkhtmltopdf recorded a nonzero time.
    if (e10 && wk && wk->seconds > 0)
        std::printf("  engine vs wkhtmltopdf, 10000 rows: %.1fx the throughput [%.1fx] (target >= 4x)\n",
                    wk->seconds / e10->seconds, wk->cpu / e10->cpu);
    // Pages per second and per CPU second of the 190000-row run, with its peak resident size.
    if (e5k)
        std::printf("  %.0f pages: %.1f pages/s [%.1f per CPU second], peak %.0f MB (target < 300 MB)\n", e5k->pages,
                    e5k->pages / e5k->seconds, e5k->pages / e5k->cpu, e5k->peakMb);
    return 0;
}
