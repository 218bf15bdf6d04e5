#pragma once

// Window plumbing shared by the lookup dialogs (not a public surface of the lookup folder).

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <functional>

namespace norva::lookup {

// Hourglass cursor for a scope; restored also when the scope is left by an exception.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Gives Enter in the search box to its own "Localizar" entry before any window-wide shortcut
// sees the key (the "OK" entry shares the key everywhere else).
class EnterKeyFilter : public QObject
{
public:
    EnterKeyFilter(QObject *parent, std::function<void()> onEnter)
        : QObject(parent), m_onEnter(std::move(onEnter))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (event->type() == QEvent::ShortcutOverride) {
                    event->accept();
                    return true;
                }
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace norva::lookup
