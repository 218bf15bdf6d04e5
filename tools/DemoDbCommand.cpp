// Verbs that write plant database files: demo-db (the demo plant) and empty-db (schema only).

#include "Command.h"
#include "CommandLine.h"
#include "DemoDataGenerator.h"
#include "PlantDatabaseSqlite.h"
#include "SqliteRowSink.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace norva::tools {

// PostgreSQL targets (DemoDbPostgresCommand.cpp).
int runDemoDbPostgres(const QString &url, const demodata::DemoOptions &options, bool force);
// Declared here and defined in DemoDbPostgresCommand.cpp; both verbs hand over to these when --db
// is given.
int runEmptyDbPostgres(const QString &url, bool force);

namespace {

// Marked noreturn so callers can end a branch with it; the message becomes a std::runtime_error,
// not a UsageError.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

struct SqliteCloser
{
    // The deleter of the unique_ptr in PartialDatabase; sqlite3_close accepts a null handle.
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};

// Removes the unfinished file on every way out unless the file was kept.
class FileGuard
{
public:
    // Removing at construction clears a leftover file and journal of the same name before SQLite
    // opens it.
    explicit FileGuard(const QString &path) : m_path(path) { remove(); }
    ~FileGuard()
    {
        if (!m_kept)
            remove();
    }
    FileGuard(const FileGuard &) = delete;
    FileGuard &operator=(const FileGuard &) = delete;
    void keep() { m_kept = true; }

private:
    void remove()
    {
        QFile::remove(m_path);
        // SQLite's rollback journal lies beside the database under this name.
        QFile::remove(m_path + QStringLiteral("-journal"));
    }
    QString m_path;
    bool m_kept = false;
};

// Builds the database in a file beside the target and moves it into place only when
// complete, so an interrupted run never leaves a half-filled database under the name.
class PartialDatabase
{
public:
    // Named after the target plus the process id, e.g. plant.db.partial-4242 for plant.db, so runs
    // in different processes never share a partial file.
    explicit PartialDatabase(const QString &target)
        : m_path(target + QStringLiteral(".partial-%1").arg(QCoreApplication::applicationPid()))
        , m_guard(m_path)
    {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Stored even on failure: SQLite may return a handle that still needs closing. When fail
        // throws, the already built members unwind, the unique_ptr closes the handle, then the
        // guard deletes the file.
        m_db.reset(raw);
        if (rc != SQLITE_OK)
            fail(QStringLiteral("cannot create %1: %2").arg(m_path, QString::fromUtf8(sqlite3_errmsg(raw))));
        // Nothing to protect until the file is complete: no journal, no syncing.
        exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -131072;"
             "PRAGMA locking_mode = EXCLUSIVE; PRAGMA temp_store = MEMORY");
    }

    // The raw handle for schema creation and the row sink; ownership stays here.
    sqlite3 *handle() const { return m_db.get(); }

    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite's own message is preferred, and it is freed before fail throws.
            const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db.get()));
            sqlite3_free(error);
            fail(message);
        }
    }

    void finishAs(const QString &target)
    {
        // The build ran with journaling off and an exclusive lock; the finished file is returned
        // to the default rollback journal and normal locking before it is closed.
        exec("PRAGMA journal_mode = DELETE; PRAGMA locking_mode = NORMAL");
        if (sqlite3_close(m_db.get()) != SQLITE_OK)
            fail(QStringLiteral("cannot close %1").arg(m_path));
        // Released only after a successful close, so the deleter does not close the handle twice;
        // if the close fails, the handle stays owned and is closed again while unwinding.
        m_db.release();
        std::error_code ec;
        // The rename replaces an existing target, which outputPath lets through only with --force;
        // on error the armed guard still removes the partial file.
        std::filesystem::rename(QFile::encodeName(m_path).toStdString(), QFile::encodeName(target).toStdString(), ec);
        if (ec)
            fail(QStringLiteral("cannot move the new database to %1: %2").arg(target, QString::fromStdString(ec.message())));
        // Last step: any failure above leaves the guard armed.
        m_guard.keep();
    }

private:
    QString m_path;
    FileGuard m_guard;
    std::unique_ptr<sqlite3, SqliteCloser> m_db; // closed before the guard removes the file
};

// The output file of a verb: refused when it exists, unless --force.
QString outputPath(const CommandLine &line)
{
    // Required only here: both verbs call this only when --db is absent.
    const QString out = line.required(QStringLiteral("out"));
    const QFileInfo info(out);
    if (info.exists() && !line.isSet(QStringLiteral("force")))
        fail(QStringLiteral("%1 already exists; not overwritten (use --force to replace it)")
                 .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    // Checked even with --force, so a folder under the name is never replaced.
    if (info.exists() && !info.isFile())
        fail(QStringLiteral("%1 is not a file").arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    if (!info.absoluteDir().exists())
        fail(QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(info.absolutePath())));
    // Absolute, so the partial file and the messages name the same place whatever the working
    // directory.
    return info.absoluteFilePath();
}

QString grouped(std::int64_t n)
{
    QString digits = QString::number(n);
    // Inserts a comma every three digits from the right: 1234567 gets one at position 4, then at
    // 1, giving 1,234,567.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

int runDemoDb(const QStringList &arguments)
{
    const CommandLine line(arguments, {QStringLiteral("out"), QStringLiteral("db"), QStringLiteral("scale"), QStringLiteral("seed"),
                                       QStringLiteral("end")},
                           {QStringLiteral("force")});
    demodata::DemoOptions options;
    options.scale = line.number(QStringLiteral("scale"), 1.0);
    // The negated comparison also refuses NaN, which fails every comparison.
    if (!(options.scale > 0) || options.scale > 120 || !std::isfinite(options.scale))
        throw UsageError("option --scale: must be greater than 0 and at most 120");
    options.seed = line.unsignedNumber(QStringLiteral("seed"), 1);
    QDate end = QDate::currentDate();
    if (line.isSet(QStringLiteral("end"))) {
        end = QDate::fromString(line.value(QStringLiteral("end")), Qt::ISODate);
        if (!end.isValid())
            throw UsageError(QStringLiteral("option --end: '%1' is not a date YYYY-MM-DD")
                                 .arg(line.value(QStringLiteral("end")))
                                 .toStdString());
    }
    // The generator counts days as a number; the day given by --end, or today, is the last one
    // generated.
    options.lastDay = demodata::daysFromCivil(end.year(), end.month(), end.day());
    // --db takes precedence: the PostgreSQL path runs and --out is never read.
    if (line.isSet(QStringLiteral("db")))
        return runDemoDbPostgres(line.value(QStringLiteral("db")), options, line.isSet(QStringLiteral("force")));
    const QString out = outputPath(line);

    QElapsedTimer timer;
    timer.start();
    PartialDatabase db(out);
    // Tables first, rows next, indexes and statistics last, so rows go into tables without indexes
    // and each index is built once over the full table.
    plantdb::createSchema(db.handle(), plantdb::SchemaPart::Tables);
    demodata::DemoStats stats;
    {
        demodata::SqliteRowSink sink(db.handle());
        stats = demodata::generateDemoData(options, sink);
        // Committed, then destroyed at the closing brace, before the indexes are created on the
        // same handle.
        sink.commit();
    }
    plantdb::createSchema(db.handle(), plantdb::SchemaPart::Indexes);
    // Stores table statistics in the file for the query planner.
    db.exec("ANALYZE");
    db.finishAs(out);

    QTextStream o(stdout);
    // Counts back from the last day: with 30 days, the first day is end minus 29 days.
    const QDate first = end.addDays(1 - stats.days);
    o << "Demo plant database written to " << QDir::toNativeSeparators(out) << '\n'
      << "  " << stats.days << " days of production, " << first.toString(Qt::ISODate) << " to "
      << end.toString(Qt::ISODate) << ", seed " << options.seed << ", scale " << options.scale << '\n'
      << "  " << grouped(stats.rowsPerTable["LOTE_ENTRADA"]) << " boxes, " << grouped(stats.totalRows())
      << " rows in " << stats.rowsPerTable.size() << " tables, " << timer.elapsed() / 1000.0 << " s\n";
    return ExitOk;
}

int runEmptyDb(const QStringList &arguments)
{
    const CommandLine line(arguments, {QStringLiteral("out"), QStringLiteral("db")}, {QStringLiteral("force")});
    if (line.isSet(QStringLiteral("db")))
        return runEmptyDbPostgres(line.value(QStringLiteral("db")), line.isSet(QStringLiteral("force")));
    const QString out = outputPath(line);
    PartialDatabase db(out);
    // With no rows to load, tables and indexes are created in one call.
    plantdb::createSchema(db.handle(), plantdb::SchemaPart::All);
    db.finishAs(out);
    QTextStream(stdout) << "Empty plant database written to " << QDir::toNativeSeparators(out) << '\n';
    return ExitOk;
}

} // namespace

Command demoDbCommand()
{
    // Name, usage, summary and run, in the order of Command's fields.
    return {"demo-db", "(--out FILE | --db postgresql://user@host:port/dbname) [--scale N] [--seed S] [--end YYYY-MM-DD] [--force]",
            "writes the demo plant database (scale 1 = one month, about 50,000 boxes, ending on --end, "
            "today by default)",
            runDemoDb};
}

Command emptyDbCommand()
{
    return {"empty-db", "(--out FILE | --db postgresql://user@host:port/dbname) [--force]", "writes a plant database with every table and no rows",
            runEmptyDb};
}

} // namespace norva::tools
