#pragma once

#include "platform/ui/Application.h"

#include <QPointer>
#include <memory>

// A window made for one use into its module-wide reference: created through the application
// object when there is one (which registers it), released when the scope ends, also on
// failure, and the reference cleared.
template <class T>
class ModuleWindow
{
public:
    explicit ModuleWindow(T *&reference) : m_reference(reference)
    {
        auto window = std::make_unique<T>();
        if (auto *app = norva::ui::Application::instance()) {
            m_window = app->createInstance(reference, std::move(window));
        } else {
            m_owned = std::move(window);
            m_window = m_owned.get();
            reference = m_owned.get();
        }
    }
    ~ModuleWindow()
    {
        if (m_reference == m_window.data())
            m_reference = nullptr;
        if (m_owned)
            m_owned.reset();
        else
            delete m_window.data(); // the registry's reference clears itself
    }
    ModuleWindow(const ModuleWindow &) = delete;
    ModuleWindow &operator=(const ModuleWindow &) = delete;

    T *get() const { return m_window.data(); }
    T *operator->() const { return m_window.data(); }

private:
    T *&m_reference;
    std::unique_ptr<T> m_owned;
    QPointer<T> m_window;
};
