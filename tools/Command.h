#pragma once

#include <QStringList>
#include <stdexcept>

namespace norva::tools {

// One verb of norva-report. A verb lives in its own file and is listed once in main.cpp.
struct Command
{
    const char *name;
    const char *usage;   // options after the verb, as shown in the help
    const char *summary; // one line
    int (*run)(const QStringList &arguments); // arguments after the verb; returns the exit code
};

// A mistake in the command line: reported in one line naming the option, exit code 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Exit codes shared by every verb.
constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

} // namespace norva::tools
