#pragma once

#include "PlantDatabaseSqlite.h"
#include "SqlTestHelpers.h"
#include "platform/db/Database.h"

#include <QLocale>
#include <QSqlDatabase>
#include <memory>

// A fresh in-memory plant database on the host's side, adopted by the module's connection
// component under the alias "Data_Base", the way DBSync hands the host's connection over.
class PlantFixture
{
public:
    explicit PlantFixture(const QString &name = QStringLiteral("host"))
        : m_name(name)
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        norva::plantdb::createSchema(db);
        norva::plantdb::initializeSqliteConnection(db);
        m_module = std::make_unique<norva::db::Database>();
        m_module->setDatabaseName(QStringLiteral("Data_Base"));
        m_module->adopt(m_name);
    }
    ~PlantFixture()
    {
        m_module.reset();
        QSqlDatabase::removeDatabase(m_name);
    }

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool exec(const QStringList &statements) const { return execAll(db(), statements); }
    norva::db::Database &module() { return *m_module; }

private:
    QString m_name;
    std::unique_ptr<norva::db::Database> m_module;
};
