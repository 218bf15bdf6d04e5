// norva-report: the headless command line of the traceability report module.

#include "Command.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>
#include <iterator>

namespace norva::tools {
Command demoDbCommand();
Command emptyDbCommand();
Command rowsCommand();
Command xlsxCommand();
} // namespace norva::tools

namespace {

using norva::tools::Command;

// Every verb, in the order the help lists them. A new verb: its file and one line here.
const Command commands[] = {
    norva::tools::demoDbCommand(),
    norva::tools::emptyDbCommand(),
    norva::tools::rowsCommand(),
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
    QCoreApplication app(argc, argv);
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
