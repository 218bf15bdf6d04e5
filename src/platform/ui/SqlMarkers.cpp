/*
 * Builds quoted column names and the ORDER BY tail that the column-title sort appends to a query
 * text split into lines.
 */
#include "SqlMarkers.h"

namespace norva::ui {

QString quotedIdentifier(const QString &name)
{
    QString inner = name;
    // Only double quotes are doubled: a"b becomes "a""b".
    inner.replace(u'"', QLatin1String("\"\""));
    return u'"' + inner + u'"';
}

int orderByMarkerLine(const QStringList &lines)
{
    int found = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(orderByMarker))
            found = i;
    return found >= 1 ? found : -1;
}

QStringList orderedBy(const QStringList &lines, const QString &fieldName)
{
    QStringList out = lines;
    const int marker = orderByMarkerLine(out);
    if (marker >= 1)
        out.erase(out.begin() + marker, out.end());
    else
        out << whereMarker;
    out << orderByMarker;
    out << QStringLiteral("ORDER BY ") + quotedIdentifier(fieldName);
    return out;
}

} // namespace norva::ui
