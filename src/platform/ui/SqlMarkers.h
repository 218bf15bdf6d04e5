#pragma once

#include <QString>
#include <QStringList>

namespace norva::ui {

// The marker lines of a query text behind which the lookup dialogs and the column-title sort
// place their condition and their ordering. Everything after the ORDER BY marker is the
// ordering clause.
inline const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString orderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// A column name as a quoted identifier: "NAME", with an inner double quote doubled.
QString quotedIdentifier(const QString &name);

// Index of the last line containing the ORDER BY marker; -1 when absent. A marker on the
// first line counts as absent (it cannot begin a statement's ordering).
int orderByMarkerLine(const QStringList &lines);

// The lines ordered by fieldName: the old ordering (the marker line and every line after it)
// is dropped; without a marker the WHERE marker is appended first; then the ORDER BY marker
// and "ORDER BY "<quoted field>.
QStringList orderedBy(const QStringList &lines, const QString &fieldName);

} // namespace norva::ui
