// norva-report: the headless command line of the traceability report module.

#include "Command.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <exception>
#include <iterator>

namespace norva::tools {
Command demoDbCommand();
Command emptyDbCommand();
Command rowsCommand();
Command pdfCommand();
Command xlsxCommand();
} // namespace norva::tools

namespace {

using norva::tools::Command;

// Every verb, in the order the help lists them. A new verb: its file and one line here.
const Command commands[] = {
    norva::tools::demoDbCommand(),
    norva::tools::emptyDbCommand(),
    norva::tools::rowsCommand(),
    norva::tools::pdfCommand(),
    norva::tools::xlsxCommand(),
};

void printHelp(FILE *to)
{
    QTextStream out(to);
    out << "Usage: norva-report <verb> [options]\n\nVerbs:\n";
    for (const Command &c : commands)
        out << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    // The command line never shows a window; the PDF device still needs fonts and painting.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a desktop session there is no runtime folder; make the private one Qt would
    // make, quietly, so that nothing but our own messages reaches standard error.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(::getuid());
        if (::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST)
            qputenv("XDG_RUNTIME_DIR", dir);
    }
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("help") || args.first() == QLatin1String("--help")
        || args.first() == QLatin1String("-h")) {
        printHelp(args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? norva::tools::ExitUsage : norva::tools::ExitOk;
    }
    const QString verb = args.takeFirst();
    for (const Command &c : commands) {
        if (verb != QLatin1String(c.name))
            continue;
        try {
            return c.run(args);
        } catch (const norva::tools::UsageError &e) {
            std::fprintf(stderr, "norva-report %s: %s (usage: norva-report %s %s)\n", c.name, e.what(), c.name,
                         c.usage);
            return norva::tools::ExitUsage;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "norva-report %s: %s\n", c.name, e.what());
            return norva::tools::ExitFailure;
        }
    }
    std::fprintf(stderr, "norva-report: unknown verb '%s' (see norva-report --help)\n", qPrintable(verb));
    return norva::tools::ExitUsage;
}
