#include "Application.h"

#include "MessageDialogs.h"
#include "SilentAbort.h"

#include <QCoreApplication>
#include <stdexcept>

namespace norva::ui {

namespace {

Application *g_application = nullptr;
// Nesting of the installed handler: a handler whose own work raises again (a window it
// creates failing in its creation handler) may be entered again, but not without end.
int g_handlerDepth = 0;
constexpr int maxHandlerDepth = 4;

QString messageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

Application::Application(QObject *parent) : QObject(parent)
{
    if (!g_application)
        g_application = this;
}

Application::~Application()
{
    destroyInstances();
    destroyWindows();
    if (g_application == this)
        g_application = nullptr;
}

Application *Application::instance()
{
    return g_application;
}

void Application::runHandler(QObject *sender, const std::function<void()> &handler) noexcept
{
    try {
        handler();
    } catch (const SilentAbort &) {
        // a refused action that needs no message
    } catch (const std::exception &e) {
        handleException(sender, e);
    } catch (...) {
        handleException(sender, std::runtime_error("Unknown error"));
    }
}

void Application::handleException(QObject *sender, std::exception_ptr error) noexcept
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        handleException(sender, e);
    } catch (...) {
        handleException(sender, std::runtime_error("Unknown error"));
    }
}

void Application::handleException(QObject *sender, const std::exception &error) noexcept
{
    if (dynamic_cast<const SilentAbort *>(&error))
        return;
    Application *app = g_application;
    if (!app || !app->m_handler || g_handlerDepth >= maxHandlerDepth) {
        showDefaultErrorBox(messageOf(error));
        return;
    }
    // Copy: the handler may replace itself while it runs.
    const ExceptionHandler handler = app->m_handler;
    ++g_handlerDepth;
    try {
        handler(sender, error);
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        showDefaultErrorBox(messageOf(e));
    } catch (...) {
        showDefaultErrorBox(QStringLiteral("Unknown error"));
    }
    --g_handlerDepth;
}

void Application::showDefaultErrorBox(const QString &message) noexcept
{
    try {
        QString title = QCoreApplication::applicationName();
        if (title.isEmpty())
            title = QStringLiteral("Erro");
        messageDialog(message, MessageType::Error, MessageButton::Ok, nullptr, title);
    } catch (...) {
        // Nothing is left to report the failure of the error box itself.
    }
}

void Application::destroyInstances()
{
    // Moved out first: a destructor may look the registry up.
    std::vector<Instance> instances;
    instances.swap(m_instances);
    for (Instance &i : instances) {
        i.clearReference();
        delete i.object.data();
    }
}

void Application::adoptWindow(QWidget *window)
{
    if (window && !m_windows.contains(window))
        m_windows.append(window);
}

void Application::destroyWindows()
{
    const QList<QPointer<QWidget>> windows = std::exchange(m_windows, {});
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
}

QList<QWidget *> Application::windows() const
{
    QList<QWidget *> alive;
    for (const QPointer<QWidget> &w : m_windows)
        if (w)
            alive.append(w.data());
    return alive;
}

QString Application::shortDateFormat()
{
    return g_application ? g_application->m_shortDateFormat : QStringLiteral("dd/MM/yyyy");
}

} // namespace norva::ui
