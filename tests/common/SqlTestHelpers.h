#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Fails the test with the engine's message when a statement does not run.
#define QVERIFY_SQL(q, call) \
    QVERIFY2((q).call, qPrintable(QStringLiteral("%1: %2").arg((q).lastQuery(), (q).lastError().text())))

// Runs statements on a raw QtSql connection and fails the test on the first error.
inline bool execAll(QSqlDatabase db, const QStringList &statements)
{
    for (const QString &s : statements) {
        QSqlQuery q(db);
        if (!q.exec(s)) {
            qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}
