#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>


namespace norva::db {

// The seam between the module's SQL, written once in the Oracle form, and an engine.
// Everything above it is engine-blind.
class Dialect
{
public:
    enum class Engine { Oracle, Sqlite, Postgres };

    virtual ~Dialect() = default;

    virtual Engine engine() const = 0;
    virtual QString name() const = 0;

    // Adapts one Oracle-form statement (parameters still written :NAME, doubled colons kept)
    // into the engine's statements, run in order. Never emits "::".
    virtual QStringList rewrite(const QString &oracleSql) const = 0;

    // Value conversions at the driver boundary: what to bind for a module value, and how to
    // read a value the driver returned (dates kept as text become QDateTime, and so on).
    virtual QVariant toEngine(const QVariant &value) const { return value; }
    virtual QVariant fromEngine(const QVariant &value) const { return value; }

    // A result column's name as the module sees it: as written in the statement, with
    // unquoted names in upper case as the plant's server reports them (PostgreSQL folds them
    // to lower case instead).
    QString columnName(const QString &engineName) const;

    // The statement that enables a database role identified by a password, in the engine's
    // form; empty when the engine has no roles.
    virtual QString setRoleStatement(const QString &role, const QString &password) const;

    // The dialect for a Qt driver name ("QSQLITE", "QPSQL", "QOCI"...); Oracle pass-through
    // for anything unknown.
    static std::unique_ptr<Dialect> forDriver(const QString &qtDriverName);
};

class OracleDialect : public Dialect
{
public:
    Engine engine() const override { return Engine::Oracle; }
    QString name() const override { return QStringLiteral("Oracle"); }
    QStringList rewrite(const QString &oracleSql) const override { return {oracleSql}; }
};

class SqliteDialect : public Dialect
{
public:
    Engine engine() const override { return Engine::Sqlite; }
    QString name() const override { return QStringLiteral("SQLite"); }
    QStringList rewrite(const QString &oracleSql) const override;
    QVariant toEngine(const QVariant &value) const override;
    QVariant fromEngine(const QVariant &value) const override;
    QString setRoleStatement(const QString &, const QString &) const override { return {}; }

    // Package routines become flat functions: NORVA.PKG_NORVA.GET_EMPRESA -> PKG_NORVA_GET_EMPRESA,
    // NORVA.SET_NLS_PARAMETERS -> SET_NLS_PARAMETERS.
    static QString flatRoutineName(const QStringList &qualifiedParts);
    // Schema names dropped from table references.
    static bool isPlantSchema(QStringView word);
    // Date text as the plant database stores it on SQLite.
    static constexpr const char *storedDateFormat = "yyyy-MM-dd HH:mm:ss";

private:
    mutable QHash<QString, QVariant> m_dates;
};

} // namespace norva::db
