/*
 * Writes CSV lines to a device: writeValues turns each value into text with formatValue, and
 * writeRow quotes fields where needed, joins them with commas, ends the line with CRLF and writes
 * the UTF-8 bytes in one call. The static helpers hold no state, so they can format a single value
 * on their own.
 */
#include "CsvWriter.h"

#include <QDateTime>

#include <cmath>
#include <stdexcept>

namespace norva::tools {

QString CsvWriter::quoteField(const QString &field)
{
    // Fields without comma, quote or line break go out unchanged; a"b becomes "a""b" inside outer
    // quotes.
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString q = field;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString CsvWriter::formatNumber(double value)
{
    if (!std::isfinite(value))
        throw std::runtime_error("a result value is not a finite number");
    // Round first so that binary noise of engine sums (0.1 + 0.2) never reaches the text.
    const double rounded = std::round(value * 1e6) / 1e6;
    QString s = QString::number(rounded, 'f', 6);
    // Trailing zeros go, then a bare point: 0.1 + 0.2 rounds to 0.3, prints "0.300000" and ends as
    // "0.3"; 5.0 ends as "5".
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    // A tiny negative such as -0.0000001 rounds to -0 and would otherwise print "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString CsvWriter::formatValue(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is dropped, so date-only values read as plain dates.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // All integer types share one path through toLongLong, printed without grouping.
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

void CsvWriter::writeRow(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            line += u',';
        line += quoteField(fields[i]);
    }
    line += QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    // A short write counts as a failure, as does -1 from the device.
    if (m_out.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the CSV output: " + m_out.errorString().toStdString());
}

void CsvWriter::writeValues(const QVariantList &values)
{
    QStringList fields;
    fields.reserve(values.size());
    for (const QVariant &v : values)
        fields << formatValue(v);
    writeRow(fields);
}

} // namespace norva::tools
