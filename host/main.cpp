// norva-host: the stand-in for the ERP that loads the traceability report module. It opens the
// plant database as the ERP does for a user, writes the hand-over rows, loads the library,
// calls its three entry points in the ERP's order and unloads it.
//
//   norva-host [--db FILE|URL] [--company N] [--language 1|2|3] [--modal 0|1] [--print-file PDF]
//
// Passwords never go on the command line: a PostgreSQL login takes its password from the
// credentials store.

#include "HostSession.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibrary>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstdio>

namespace {

using EntryPoint = void (*)(void *, void *, void *);

QString defaultDatabase()
{
    // NORVA_DB, when set and not empty, overrides the demo file under the home directory.
    const QString fromEnv = qEnvironmentVariable("NORVA_DB");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir::home().filePath(QStringLiteral(".local/share/norva/demo.db"));
}

int intOption(const QCommandLineParser &parser, const QString &name, int min, int max, int fallback)
{
    // Defaults declared on the parser don't count as set, so an absent option returns the
    // fallback; a bad value such as --language 4 ends the program with status 2.
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int v = parser.value(name).toInt(&ok);
    if (!ok || v < min || v > max) {
        std::fprintf(stderr, "norva-host: --%s must be a whole number from %d to %d\n", qPrintable(name), min, max);
        std::exit(2);
    }
    return v;
}

// Keeps a picture of the report window once it is on screen (NORVA_HOST_SCREENSHOT=file.png).
void scheduleScreenshot(const QString &path)
{
    // The timer is parented to the application, so it is freed with the application even if the
    // window never appears; it polls every 100 ms for the visible report window.
    auto *timer = new QTimer(qApp);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, [timer, path] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("F_RMovimentacaoProdutosRastreabilidade") && w->isVisible()) {
                timer->stop();
                timer->deleteLater();
                // The 300 ms delay gives the window time to paint before the grab; passing w as
                // context drops the call if the window is destroyed first.
                QTimer::singleShot(300, w, [w, path] {
                    if (!w->grab().save(path))
                        std::fprintf(stderr, "norva-host: cannot write %s\n", qPrintable(path));
                });
                return;
            }
        }
    });
    timer->start();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("norva-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads the traceability report module as the ERP does."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("Plant database: SQLite file or postgresql:// URL."),
                      QStringLiteral("FILE|URL"), defaultDatabase()});
    parser.addOption({QStringLiteral("company"), QStringLiteral("The session's current company."),
                      QStringLiteral("N"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                      QStringLiteral("1|2|3"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("modal"), QStringLiteral("Open the report window modally (1) or not (0)."),
                      QStringLiteral("0|1"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("print-file"),
                      QStringLiteral("Printing writes this PDF file instead of going to a printer."),
                      QStringLiteral("PDF")});
    parser.addOption({QStringLiteral("library"), QStringLiteral("The module library to load."),
                      QStringLiteral("FILE")});
    parser.process(app);

    norva::host::HostOptions options;
    options.database = parser.value(QStringLiteral("db"));
    options.company = intOption(parser, QStringLiteral("company"), 0, 999999, 1);
    options.language = intOption(parser, QStringLiteral("language"), 1, 3, 1);
    options.modal = intOption(parser, QStringLiteral("modal"), 0, 1, 1) == 1;
    // The path is made absolute against the current working directory, e.g. out.pdf becomes that
    // directory's out.pdf.
    if (parser.isSet(QStringLiteral("print-file")))
        options.printFile = QDir::current().absoluteFilePath(parser.value(QStringLiteral("print-file")));
    // Without --library, the module is looked for next to the host's own executable.
    const QString libraryPath = parser.isSet(QStringLiteral("library"))
                                    ? parser.value(QStringLiteral("library"))
                                    : QDir(QCoreApplication::applicationDirPath())
                                          .filePath(QStringLiteral("libnorva_rastreabilidade.so"));

    // The session is opened and the hand-over rows written before the library loads, since DBSync
    // reads those rows back through this connection; any failure here ends with status 1.
    std::unique_ptr<norva::host::HostSession> session;
    try {
        session = std::make_unique<norva::host::HostSession>(options);
        session->writeHandOver();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "norva-host: %s\n", e.what());
        return 1;
    }

    QLibrary library(libraryPath);
    if (!library.load()) {
        std::fprintf(stderr, "norva-host: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    const auto dbSync = reinterpret_cast<EntryPoint>(library.resolve("DBSync"));
    const auto abre = reinterpret_cast<EntryPoint>(library.resolve("Ex_F_RMovimentacaoProdutosRastreabilidade"));
    const auto libExit = reinterpret_cast<EntryPoint>(library.resolve("LibExit"));
    // All three entry points must resolve; otherwise the library is unloaded without calling any
    // of them.
    if (!dbSync || !abre || !libExit) {
        std::fprintf(stderr, "norva-host: %s is not the report module\n", qPrintable(libraryPath));
        library.unload();
        return 1;
    }

    const QString screenshot = qEnvironmentVariable("NORVA_HOST_SCREENSHOT");
    if (!screenshot.isEmpty())
        scheduleScreenshot(screenshot);

    // The handle passed to DBSync is the connection name in UTF-8, and this QByteArray keeps those
    // bytes alive across the call.
    QByteArray handle = norva::host::HostSession::connectionName.toUtf8();
    dbSync(nullptr, handle.data(), nullptr);
    // The modal flag travels as the pointer value itself, 1 or 0, not as a pointer to data.
    abre(nullptr, reinterpret_cast<void *>(std::uintptr_t(options.modal ? 1 : 0)), nullptr);
    if (!options.modal) {
        // The window lives on after the call: the host's own loop runs until it is closed.
        bool open = false;
        // The event loop runs only if the report window is actually showing after the call
        // returns.
        for (QWidget *w : QApplication::topLevelWidgets())
            open = open || (w->isVisible() && w->objectName() == QLatin1String("F_RMovimentacaoProdutosRastreabilidade"));
        if (open)
            app.exec();
    }
    // LibExit runs before unload, and the session closes last, so the module is done with the
    // connection while it still exists.
    libExit(nullptr, nullptr, nullptr);
    library.unload();
    session.reset();
    return 0;
}
