// Time from asking the preview for a report to page 1 on screen, for a short and a long
// report: the pages come as a stream, so the two should be close.

#include "LongReport.h"
#include "platform/report/PageViewer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {


void BM_TimeToFirstPage(benchmark::State &state)
{
    const int pages = int(state.range(0));
    LongReport data(pages);
    for (auto _ : state) {
        norva::report::PageViewer viewer;
        viewer.resize(1000, 700);
        viewer.show();
        viewer.setReport(data.report.get());
        QElapsedTimer timer;
        timer.start();
        viewer.generate();
        while (viewer.absolutePageNo() < 1)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        viewer.repaint(); // page 1 drawn
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        viewer.cancelGeneration();
        viewer.setReport(nullptr);
    }
    state.counters["pages"] = pages;
}

} // namespace

BENCHMARK(BM_TimeToFirstPage)->Arg(10)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
