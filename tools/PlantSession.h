#pragma once

#include <QString>
#include <memory>

class TDataModule_Library;

namespace norva::tools {

// A session of the module on a plant database named on the command line: a SQLite file or a
// postgresql://user@host:port/dbname URL. The module's connection opens by itself, so the
// session set-up of a connection of its own runs (role, date format, company). Passwords come
// from the credentials store, never from the command line.
class PlantSession
{
public:
    explicit PlantSession(const QString &database);
    ~PlantSession();

    TDataModule_Library &dataModule() { return *m_dataModule; }

private:
    std::unique_ptr<TDataModule_Library> m_dataModule;
};

} // namespace norva::tools
