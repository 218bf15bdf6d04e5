#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace norva::tools {

// The options of one verb: "--name value", "--name=value" and flags. Anything else, a
// missing value or an unknown option raises UsageError naming it.
class CommandLine
{
public:
    CommandLine(const QStringList &arguments, const QStringList &valueOptions, const QStringList &flags);

    bool isSet(const QString &name) const { return m_values.contains(name) || m_flags.contains(name); }
    QString value(const QString &name, const QString &fallback = QString()) const;
    QString required(const QString &name) const;
    double number(const QString &name, double fallback) const;
    std::uint64_t unsignedNumber(const QString &name, std::uint64_t fallback) const;

private:
    QHash<QString, QString> m_values;
    QSet<QString> m_flags;
};

} // namespace norva::tools
