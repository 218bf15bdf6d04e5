#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace norva::ui {

// The module's application object. It owns the module-wide instances (each created into the
// reference named after it) and the report windows, and it is the one routing point for
// exceptions raised in handlers: every slot and event handler of the module runs through
// runHandler(), which hands a failure to the installed exception handler, or to the default
// error box while none is installed. A SilentAbort ends the handler without a message.
//
// One object per loaded module; instance() finds it. Everything works without one (the
// default error box is used), which keeps windows usable in tools and tests.
class Application : public QObject
{
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &error)>;

    explicit Application(QObject *parent = nullptr);
    // Destroys the remaining module-wide instances (in creation order) and owned windows.
    ~Application() override;

    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    static Application *instance();

    // --- exception routing ---
    void setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }
    bool hasExceptionHandler() const { return bool(m_handler); }

    // Runs a handler; whatever it throws ends in handleException. Never throws.
    static void runHandler(QObject *sender, const std::function<void()> &handler) noexcept;
    // The routing point itself. A failure of the installed handler is shown in the default
    // error box; the handler is never re-entered for its own failure.
    static void handleException(QObject *sender, const std::exception &error) noexcept;
    static void handleException(QObject *sender, std::exception_ptr error) noexcept;
    // The platform's default error box: the message as raised, with the application title.
    static void showDefaultErrorBox(const QString &message) noexcept;

    // Connects a signal to a handler that runs through runHandler (signal arguments dropped).
    template <class Sender, class Signal>
    static QMetaObject::Connection bind(Sender *sender, Signal signal, QObject *context,
                                        std::function<void()> handler)
    {
        return QObject::connect(sender, signal, context,
                                [sender, h = std::move(handler)] { runHandler(sender, h); });
    }

    // --- module-wide instances ---
    // Takes ownership of object and stores it in reference; destroyInstances() frees the
    // instances in the order they were created and clears their references.
    template <class T>
    T *createInstance(T *&reference, std::unique_ptr<T> object)
    {
        static_assert(std::is_base_of_v<QObject, T>, "module-wide instances are QObjects");
        T *raw = object.get();
        reference = raw;
        Instance entry;
        entry.object = object.release(); // owned by the registry from here on
        entry.clearReference = [&reference, raw] {
            if (reference == raw)
                reference = nullptr;
        };
        m_instances.push_back(std::move(entry));
        return raw;
    }
    void destroyInstances();
    int instanceCount() const { return int(m_instances.size()); }

    // --- windows ---
    // A window the module opened without a modal show (a report window): the application
    // object owns it until it is closed and freed, or until the application object goes.
    void adoptWindow(QWidget *window);
    void destroyWindows();
    QList<QWidget *> windows() const;

    // The module's short date format, in Qt's notation.
    static QString shortDateFormat();
    void setShortDateFormat(const QString &qtFormat) { m_shortDateFormat = qtFormat; }

private:
    struct Instance
    {
        QPointer<QObject> object;
        std::function<void()> clearReference;
    };

    ExceptionHandler m_handler;
    std::vector<Instance> m_instances;
    QList<QPointer<QWidget>> m_windows;
    QString m_shortDateFormat = QStringLiteral("dd/MM/yyyy");
};

} // namespace norva::ui
