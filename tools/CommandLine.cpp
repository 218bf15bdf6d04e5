/*
 * Turns the arguments after a verb into named values and flags, checking each against the verb's
 * two lists as it goes, so every mistake surfaces as a UsageError from the constructor before the
 * verb reads anything. The getters then read only the stored map: value and required return the
 * text, while number and unsignedNumber convert it on each call and raise UsageError when it does
 * not convert.
 */
#include "CommandLine.h"

#include "Command.h"

namespace norva::tools {

namespace {

// Converts to the std::string that UsageError takes.
std::string text(const QString &s)
{
    return s.toStdString();
}

} // namespace

CommandLine::CommandLine(const QStringList &arguments, const QStringList &valueOptions, const QStringList &flags)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Bare words and a lone "--" are refused; a verb has no positional arguments.
        if (!arg.startsWith(QLatin1String("--")) || arg.size() == 2)
            throw UsageError(text(QStringLiteral("unexpected argument '%1'").arg(arg)));
        QString name = arg.mid(2);
        QString value;
        bool inlineValue = false;
        // Only the first '=' splits, so "--x=a=b" gives the name x and the value "a=b".
        if (const qsizetype eq = name.indexOf(u'='); eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }
        // A flag given twice is kept once, without error.
        if (flags.contains(name)) {
            if (inlineValue)
                throw UsageError(text(QStringLiteral("option --%1 takes no value").arg(name)));
            m_flags.insert(name);
        } else if (valueOptions.contains(name)) {
            if (!inlineValue) {
                // The next argument is taken as the value only if it does not start with "--";
                // such a value must be given inline as --name=value.
                if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--")))
                    throw UsageError(text(QStringLiteral("option --%1 needs a value").arg(name)));
                value = arguments[++i];
            }
            // An empty value is refused in both spellings, "--out=" and "--out" followed by an
            // empty argument.
            if (value.isEmpty())
                throw UsageError(text(QStringLiteral("option --%1 needs a value").arg(name)));
            // A value option may appear once; a second one is an error, not an override.
            if (m_values.contains(name))
                throw UsageError(text(QStringLiteral("option --%1 given twice").arg(name)));
            m_values.insert(name, value);
        } else {
            throw UsageError(text(QStringLiteral("unknown option --%1").arg(name)));
        }
    }
}

QString CommandLine::value(const QString &name, const QString &fallback) const
{
    return m_values.value(name, fallback);
}

QString CommandLine::required(const QString &name) const
{
    // Present means stored by the constructor, which never stores an empty value.
    if (!m_values.contains(name))
        throw UsageError(text(QStringLiteral("option --%1 is required").arg(name)));
    return m_values.value(name);
}

double CommandLine::number(const QString &name, double fallback) const
{
    if (!m_values.contains(name))
        return fallback;
    bool ok = false;
    // The stored text stays as typed and is converted again on each call.
    const double v = m_values.value(name).toDouble(&ok);
    if (!ok)
        throw UsageError(text(QStringLiteral("option --%1: '%2' is not a number").arg(name, m_values.value(name))));
    return v;
}

std::uint64_t CommandLine::unsignedNumber(const QString &name, std::uint64_t fallback) const
{
    if (!m_values.contains(name))
        return fallback;
    bool ok = false;
    const qulonglong v = m_values.value(name).toULongLong(&ok);
    if (!ok)
        throw UsageError(
            text(QStringLiteral("option --%1: '%2' is not a whole number").arg(name, m_values.value(name))));
    return v;
}

} // namespace norva::tools
