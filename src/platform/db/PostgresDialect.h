#pragma once

#include "Dialect.h"

namespace norva::db {

// PostgreSQL with orafce. The plant's schemas exist there under the same names; package
// routines live in a schema per package (NORVA.PKG_NORVA.GET_EMPRESA -> PKG_NORVA.GET_EMPRESA()),
// and orafce's schema "oracle" on the search path supplies DUAL, NVL, TO_NUMBER, TRUNC of dates.
//
// Rewrites (on tokens): anonymous blocks become one statement per call (a call becomes a
// SELECT of the function, so bind parameters keep working), calls without parentheses get
// them, SYSDATE becomes NORVA.SYSDATE(), DECODE becomes CASE (orafce's DECODE refuses mixed
// result types), TRUNC of a bare parameter casts it to a timestamp (an untyped parameter
// would match several TRUNC functions), TRUNC(x) + n adds days as an interval, CAST(.. AS DATE)
// keeps the time of day as an Oracle DATE does, NUMBER and VARCHAR2 become NUMERIC and
// VARCHAR.
class PostgresDialect : public Dialect
{
public:
    Engine engine() const override { return Engine::Postgres; }
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QStringList rewrite(const QString &oracleSql) const override;
    QVariant toEngine(const QVariant &value) const override;
    QVariant fromEngine(const QVariant &value) const override;

    // PostgreSQL roles carry no password of their own: SET ROLE succeeds when the login user
    // was granted the role (the role itself cannot log in). The configured role password is
    // therefore not sent; membership granted by the administrator is the check.
    QString setRoleStatement(const QString &role, const QString &password) const override;

    // The function a package routine becomes: {NORVA, PKG_NORVA, GET_EMPRESA} -> PKG_NORVA.GET_EMPRESA.
    static QString routineName(const QStringList &qualifiedParts);

    // Date text sent for a date parameter (ISO: read the same under any DateStyle).
    static constexpr const char *boundDateFormat = "yyyy-MM-dd HH:mm:ss";
};

} // namespace norva::db
