/*
 * Runs a page generator from the Qt event loop and feeds its pages into a sink. A zero-interval
 * timer calls slice, which produces pages until the slice time runs out (or the first page is
 * ready) and then reports progress. State moves from Idle to Running and ends as Finished,
 * Cancelled or Failed: the sink gets finish when the pages run out, and abandon when a started run
 * is cancelled, fails or is destroyed while running. Exceptions from generating or adding a page
 * are caught and passed to fail; none reach the event loop.
 */
#include "PageProducer.h"

#include "Page.h"
#include "PageGenerator.h"
#include "PageSink.h"

#include <QElapsedTimer>

#include <stdexcept>

namespace norva::report {

PageProducer::PageProducer(std::unique_ptr<PageGenerator> generator, PageSink &sink, QObject *parent)
    : QObject(parent), m_generator(std::move(generator)), m_sink(sink)
{
    // A zero interval runs a slice each time the event loop has no other events waiting.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &PageProducer::slice);
}

// m_ownedSink is declared before m_sink, so it is already set when the reference binds to it.
PageProducer::PageProducer(std::unique_ptr<PageGenerator> generator, std::unique_ptr<PageSink> sink, QObject *parent)
    : QObject(parent), m_ownedSink(std::move(sink)), m_generator(std::move(generator)), m_sink(*m_ownedSink)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &PageProducer::slice);
}

PageProducer::~PageProducer()
{
    // A finished run has already called finish, and an idle producer has given the sink nothing,
    // so only a running one abandons.
    if (m_state == State::Running)
        m_sink.abandon();
}

void PageProducer::start()
{
    // A producer runs once; starting it again after it ends does nothing.
    if (m_state != State::Idle)
        return;
    m_state = State::Running;
    m_timer.start();
}

void PageProducer::cancel()
{
    // Cancelling before start emits cancelled but leaves the sink untouched, because no page has
    // gone to it.
    if (m_state != State::Running && m_state != State::Idle)
        return;
    m_timer.stop();
    const bool started = m_state == State::Running;
    m_state = State::Cancelled;
    m_generator.reset();
    if (started)
        m_sink.abandon();
    emit cancelled();
}

bool PageProducer::produceOne()
{
    if (!m_generator)
        return false;
    Page page;
    // Rows and total are read before the generator is released; the final progress is emitted
    // before finished.
    if (!m_generator->nextPage(page)) {
        m_timer.stop();
        m_sink.finish();
        m_state = State::Finished;
        const int rows = m_generator->rowsDone();
        const int total = m_generator->rowCount();
        m_generator.reset();
        emit progress(m_pages, rows, total);
        emit finished();
        return false;
    }
    m_sink.addPage(page);
    ++m_pages;
    emit pageAdded(m_pages);
    return true;
}

void PageProducer::slice()
{
    QElapsedTimer clock;
    clock.start();
    try {
        while (m_state == State::Running && produceOne()) {
            // Hand the first page over at once: the viewer shows it while the rest is laid out.
            if (m_pages == 1 || clock.elapsed() >= m_sliceMs)
                break;
        }
        // The finished path has emitted its own final progress, and a failure has released the
        // generator, so progress is emitted here only while still running.
        if (m_state == State::Running && m_generator)
            emit progress(m_pages, m_generator->rowsDone(), m_generator->rowCount());
    } catch (...) {
        fail(std::current_exception());
    }
}

void PageProducer::runToEnd()
{
    // From Idle this starts a run without the timer; after a run has ended, the loop below does
    // nothing.
    if (m_state == State::Idle)
        m_state = State::Running;
    // With the timer stopped, no slice runs in between, and none runs afterwards.
    m_timer.stop();
    try {
        while (m_state == State::Running && produceOne()) {
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

void PageProducer::fail(std::exception_ptr error)
{
    m_timer.stop();
    // The state becomes Failed before the sink is abandoned, so the destructor does not abandon it
    // again.
    m_state = State::Failed;
    m_generator.reset();
    try {
        m_sink.abandon();
    } catch (...) {
        // The original failure is the one to report.
    }
    try {
        // The message comes from what() for a std::exception, or is "unknown error" otherwise; the
        // handler then receives the original exception.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
    } catch (...) {
        m_error = QStringLiteral("unknown error");
    }
    emit failed(m_error);
    if (m_onError)
        m_onError(error);
}

} // namespace norva::report
