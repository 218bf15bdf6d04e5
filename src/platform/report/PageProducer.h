#pragma once

#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>

namespace norva::report {

class PageGenerator;
class PageSink;

// Drives a generator into a sink from the event loop, a slice of pages at a time, so a
// viewer shows the first pages while later ones are laid out, progress is reported and
// the user can cancel. Destroying the producer mid-run stops it; nothing re-enters the
// event loop while a page is generated. The generator is released as soon as the run
// ends (finished, cancelled or failed), which frees the report for another run.
class PageProducer : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Running, Finished, Cancelled, Failed };

    PageProducer(std::unique_ptr<PageGenerator> generator, PageSink &sink, QObject *parent = nullptr);
    // Owns its sink (and whatever the sink draws on).
    PageProducer(std::unique_ptr<PageGenerator> generator, std::unique_ptr<PageSink> sink,
                 QObject *parent = nullptr);
    ~PageProducer() override;

    State state() const { return m_state; }
    bool isRunning() const { return m_state == State::Running; }
    int pageCount() const { return m_pages; }
    QString errorText() const { return m_error; }

    // Time spent per slice before control returns to the event loop.
    void setSliceMilliseconds(int ms) { m_sliceMs = ms; }
    // Called with the failure after failed() is emitted (the application's exception
    // routing point, typically). Nothing is ever thrown back into the event loop.
    void setErrorHandler(std::function<void(std::exception_ptr)> handler) { m_onError = std::move(handler); }

public slots:
    void start();
    // Generates the remaining pages now, without returning to the event loop.
    void runToEnd();
    void cancel();

signals:
    void pageAdded(int pageCount);
    void progress(int pages, int rowsDone, int rowCount);
    void finished();
    void cancelled();
    void failed(const QString &message);

private:
    void slice();
    bool produceOne();
    void fail(std::exception_ptr error);

    std::unique_ptr<PageSink> m_ownedSink;
    std::unique_ptr<PageGenerator> m_generator;
    PageSink &m_sink;
    QTimer m_timer;
    State m_state = State::Idle;
    int m_pages = 0;
    int m_sliceMs = 40;
    QString m_error;
    std::function<void(std::exception_ptr)> m_onError;
};

} // namespace norva::report
