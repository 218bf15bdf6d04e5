#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

// Answers the modal windows a test opens: each queued action gets the next modal widget that
// becomes active (QDialog::exec runs its own loop, so the test cannot act in between).
class ModalCloser : public QObject
{
public:
    using Action = std::function<void(QWidget *modal)>;

    ModalCloser()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalCloser::poll);
    }

    void expect(Action action)
    {
        m_actions.push_back(std::move(action));
        m_timer.start();
    }
    int handled() const { return m_handled; }
    bool pending() const { return !m_actions.empty(); }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        if (m_actions.empty()) {
            m_timer.stop();
            return;
        }
        Action action = std::move(m_actions.front());
        m_actions.pop_front();
        m_last = modal;
        ++m_handled;
        if (m_actions.empty())
            m_timer.stop();
        // Run outside the polling timer: an action may open a modal window of its own, whose
        // loop this timer must go on polling (a timer never fires inside its own slot).
        QTimer::singleShot(0, this, [action = std::move(action), target = QPointer<QWidget>(modal)] {
            if (target)
                action(target);
        });
    }

    QTimer m_timer;
    std::deque<Action> m_actions;
    QPointer<QWidget> m_last;
    int m_handled = 0;
};
