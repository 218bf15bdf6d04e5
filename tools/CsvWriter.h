#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace norva::tools {

// RFC 4180 CSV in UTF-8: CRLF line ends; a field holding a comma, a quote or a line break is
// quoted with its quotes doubled. Values are written so that every engine gives the same
// bytes: dates "YYYY-MM-DD" at midnight, else "YYYY-MM-DDTHH:MM:SS"; numbers with '.', no
// grouping, no exponent, rounded to at most 6 decimals in their shortest form; null empty.
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &out) : m_out(out) {}

    void writeRow(const QStringList &fields);
    void writeValues(const QVariantList &values);

    static QString formatValue(const QVariant &value);
    static QString formatNumber(double value);
    static QString quoteField(const QString &field);

private:
    QIODevice &m_out;
};

} // namespace norva::tools
