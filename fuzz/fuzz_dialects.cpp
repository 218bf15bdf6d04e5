// The SQLite and PostgreSQL rewriters. A statement the engine cannot take is refused with a
// DatabaseError; anything else must not crash or hang, and the rewritten statements may only
// carry parameters that the original carried (no text inside a string, name or comment
// may ever become a bind parameter).

#include "FuzzInput.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/PostgresDialect.h"
#include "platform/db/SqlLexer.h"

#include <cstdio>

using namespace norva::db;

namespace {

void check(const Dialect &dialect, const QString &sql, const QStringList &inputNames)
{
    QStringList statements;
    try {
        statements = dialect.rewrite(sql);
    } catch (const DatabaseError &) {
        return;
    }
    for (const QString &s : statements) {
        const SqlTokens tokens = tokenizeSql(s);
        for (const QString &name : parameterNames(tokens)) {
            if (!inputNames.contains(name, Qt::CaseInsensitive)) {
                std::fprintf(stderr, "%s invented parameter :%s\n", qPrintable(dialect.name()),
                             qPrintable(name));
                std::abort();
            }
        }
    }
    // The same text gives the same statements.
    NORVA_FUZZ_CHECK(dialect.rewrite(sql) == statements);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = norva::fuzz::textFrom(data, size);
    const QStringList names = parameterNames(tokenizeSql(sql));
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    check(sqlite, sql, names);
    check(postgres, sql, names);
    return 0;
}
