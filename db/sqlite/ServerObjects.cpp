// The plant's server packages as functions of the SQLite connection: session company,
// company permission, error wording, traceability prefix, container certificate and the
// accounting inconsistencies.

#include "SqliteFunctions_p.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace norva::plantdb::detail {

namespace {

// Lets std::unique_ptr finalize statements on every return path.
struct StatementDeleter
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Every function on the connection is registered with the same ConnectionState as its user data,
// so they all share the company, the session user and the prefix cache.
ConnectionState *stateOf(sqlite3_context *ctx)
{
    return static_cast<ConnectionState *>(sqlite3_user_data(ctx));
}

std::string_view textOf(sqlite3_value *v)
{
    // sqlite3_value_text is called before sqlite3_value_bytes, so the byte count describes the
    // text form. A NULL value gives an empty view.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

bool isNull(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    // An empty text value counts as NULL, the same as Oracle's treatment of ''.
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

std::string textForm(sqlite3_value *v)
{
    // Integers print as exact digits and floats in numberText's Oracle form. NULL becomes an empty
    // string, and text or blob becomes its bytes.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return integerText(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v));
    case SQLITE_NULL: return {};
    default: return std::string(textOf(v));
    }
}

// A whole number from a value bound as integer, floating point or text; false when it is not one.
bool wholeNumber(sqlite3_value *v, sqlite3_int64 &out)
{
    // 3.0 is accepted as 3, but 3.5 is rejected. Text goes through strtod and must be used up
    // entirely, so "12" and "1e3" (1000) pass, while "", "12abc" and "2.5" fail.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = sqlite3_value_int64(v);
        return true;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (d != static_cast<double>(static_cast<sqlite3_int64>(d)))
            return false;
        out = static_cast<sqlite3_int64>(d);
        return true;
    }
    case SQLITE_TEXT: {
        const std::string s(textOf(v));
        char *end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        if (s.empty() || !end || *end != '\0' || d != static_cast<double>(static_cast<sqlite3_int64>(d)))
            return false;
        out = static_cast<sqlite3_int64>(d);
        return true;
    }
    default:
        return false;
    }
}

// Prepares a statement for a function body; on failure reports the engine's message.
Statement prepare(sqlite3_context *ctx, const char *sql)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *raw = nullptr;
    // On failure, the error result is already set, and the caller must return without setting
    // another.
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return nullptr;
    }
    return Statement(raw);
}

void resultText(sqlite3_context *ctx, const std::string &s)
{
    // An empty string is returned as NULL, never as ''.
    if (s.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// NULL or '' clears the session company. A value that is not a whole number sets ORA-06502 and
// leaves the company unchanged. The function itself returns NULL.
void fnSetEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        stateOf(ctx)->company.reset();
    } else {
        sqlite3_int64 code = 0;
        if (!wholeNumber(argv[0], code)) {
            sqlite3_result_error(ctx, "ORA-06502: PL/SQL: numeric or value error", -1);
            return;
        }
        stateOf(ctx)->company = code;
    }
    sqlite3_result_null(ctx);
}

void fnGetEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (const auto &company = stateOf(ctx)->company)
        sqlite3_result_int64(ctx, *company);
    else
        sqlite3_result_null(ctx);
}

void fnSetSessionUser(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL or '' stores an empty user, which fnSessionUser then returns as NULL.
    stateOf(ctx)->sessionUser = isNull(argv[0]) ? std::string() : std::string(textOf(argv[0]));
    sqlite3_result_null(ctx);
}

void fnSessionUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, stateOf(ctx)->sessionUser);
}

// 1 when the session's user has no row at all (no restriction) or a row for the company.
void fnPermissaoEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // COUNT(*) counts every row of the user, compared case-insensitively. The SUM counts the rows
    // for the requested company. A NULL company makes each comparison NULL, so SUM gives NULL and
    // COALESCE turns it into 0: a user with rows then gets 0.
    Statement st = prepare(ctx, "SELECT COUNT(*), COALESCE(SUM(CODIGO_EMPRESA = ?2), 0) "
                                "FROM USUARIO_EMPRESA WHERE upper(USUARIO) = upper(?1)");
    if (!st)
        return;
    const std::string &user = stateOf(ctx)->sessionUser;
    // SQLITE_STATIC is enough because user outlives the statement, which is finalized at the end
    // of this function.
    sqlite3_bind_text(st.get(), 1, user.data(), static_cast<int>(user.size()), SQLITE_STATIC);
    if (isNull(argv[0]))
        sqlite3_bind_null(st.get(), 2);
    else
        sqlite3_bind_value(st.get(), 2, argv[0]);
    if (sqlite3_step(st.get()) != SQLITE_ROW) {
        sqlite3_result_error(ctx, sqlite3_errmsg(sqlite3_context_db_handle(ctx)), -1);
        return;
    }
    const sqlite3_int64 rows = sqlite3_column_int64(st.get(), 0);
    const sqlite3_int64 matching = sqlite3_column_int64(st.get(), 1);
    // Example: a user with rows for companies 1 and 2 who asks for 3 has rows 2 and matching 0,
    // which gives 0.
    sqlite3_result_int(ctx, rows == 0 || matching > 0 ? 1 : 0);
}

bool startsWith(std::string_view s, std::string_view prefix, bool ignoreCase)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(prefix[i]);
        if (ignoreCase ? std::tolower(a) != std::tolower(b) : a != b)
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Removes one technical prefix from the start of the text; false when there is none.
bool stripOnePrefix(std::string_view &s)
{
    // Oracle's error number: "ORA-20001: ", also PLS- and other five-digit facilities.
    for (std::string_view facility : {"ORA-", "PLS-", "TNS-"}) {
        // The match needs the facility, five digits and a colon. "ORA-20001: text" loses its first
        // ten characters, and the caller trims the space that follows.
        if (startsWith(s, facility, false) && s.size() >= facility.size() + 6) {
            bool digits = true;
            for (size_t i = facility.size(); i < facility.size() + 5; ++i)
                digits = digits && std::isdigit(static_cast<unsigned char>(s[i]));
            if (digits && s[facility.size() + 5] == ':') {
                s.remove_prefix(facility.size() + 6);
                return true;
            }
        }
    }
    // QtSql driver names and engine labels in front of the engine's own text.
    static constexpr std::string_view labels[] = {
        "QSQLITE:", "QPSQL:", "QOCI:", "QODBC:", "QSqlQuery::exec:", "QSqlQuery::prepare:",
        "SQLite error:", "SQLite:", "SQL logic error:", "ERROR:", "FATAL:", "PANIC:",
    };
    // Labels are compared without regard to case, and only the first label that matches is removed
    // on each call.
    for (std::string_view label : labels) {
        if (startsWith(s, label, true)) {
            s.remove_prefix(label.size());
            return true;
        }
    }
    // SQLite's result-code names: "SQLITE_CONSTRAINT: ..."
    if (startsWith(s, "SQLITE_", false)) {
        size_t i = 7;
        while (i < s.size() && (std::isupper(static_cast<unsigned char>(s[i])) || s[i] == '_'))
            ++i;
        if (i > 7 && i < s.size() && s[i] == ':') {
            s.remove_prefix(i + 1);
            return true;
        }
    }
    return false;
}

// The text a user should read for a technical message: the prefixes above taken off the
// front, the PL/SQL call stack ("ORA-06512: at ...") and QtSql's closing remark off the end.
std::string plainMessage(std::string_view text)
{
    // Prefixes are removed until none is left, so "QSQLITE: ORA-20001: text" becomes "text".
    std::string_view s = trimmed(text);
    while (stripOnePrefix(s))
        s = trimmed(s);
    // Everything from the first call-stack line on is dropped.
    const size_t stack = s.find("\nORA-06512:");
    if (stack != std::string_view::npos)
        s = trimmed(s.substr(0, stack));
    for (std::string_view tail : {"Unable to execute statement", "Unable to fetch row",
                                  "Unable to execute multiple statements at a time"}) {
        // At most one closing remark is removed, and only when some text comes before it.
        if (s.size() > tail.size() && s.substr(s.size() - tail.size()) == tail) {
            s = trimmed(s.substr(0, s.size() - tail.size()));
            break;
        }
    }
    return std::string(s);
}

void fnMensagemErro(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string text = textForm(argv[0]);
    // The first ERRO_MENSAGEM row in rowid order whose non-empty PADRAO appears anywhere in the
    // text supplies the message, returned as stored. Otherwise the cleaned text is returned, and
    // an empty result becomes NULL.
    Statement st = prepare(ctx, "SELECT MENSAGEM FROM ERRO_MENSAGEM "
                                "WHERE PADRAO <> '' AND instr(?1, PADRAO) > 0 ORDER BY rowid LIMIT 1");
    if (!st)
        return;
    sqlite3_bind_text(st.get(), 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        sqlite3_result_value(ctx, sqlite3_column_value(st.get(), 0));
        return;
    }
    if (rc != SQLITE_DONE) {
        sqlite3_result_error(ctx, sqlite3_errmsg(sqlite3_context_db_handle(ctx)), -1);
        return;
    }
    resultText(ctx, plainMessage(text));
}

// The traceability prefix of a company, cached while nothing in the database changed.
bool companyPrefix(sqlite3_context *ctx, sqlite3_int64 company, std::optional<std::string> &prefix)
{
    // The cache is trusted only while the data version of main and this connection's total change
    // count both equal the values saved at the last clearing. Commits by other connections change
    // the first, and writes by this one change the second. During a write transaction the cache is
    // cleared on every call and nothing is stored, since the transaction may still be rolled back.
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    ConnectionState *state = stateOf(ctx);
    unsigned dataVersion = 0;
    // Uncommitted changes of this connection may still be rolled back: no cache then.
    const bool versioned =
        sqlite3_txn_state(db, "main") != SQLITE_TXN_WRITE
        && sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion) == SQLITE_OK;
    const sqlite3_int64 changes = sqlite3_total_changes64(db);
    if (!versioned || dataVersion != state->prefixCacheDataVersion
        || changes != state->prefixCacheChanges) {
        state->prefixCache.clear();
        state->prefixCacheDataVersion = dataVersion;
        state->prefixCacheChanges = versioned ? changes : -1;
    }
    if (const auto hit = state->prefixCache.find(company); hit != state->prefixCache.end()) {
        prefix = hit->second;
        return true;
    }
    Statement st = prepare(ctx, "SELECT PREFIXO_RASTREABILIDADE FROM EMPRESA WHERE CODIGO_EMPRESA = ?1");
    if (!st)
        return false;
    sqlite3_bind_int64(st.get(), 1, company);
    const int rc = sqlite3_step(st.get());
    // A missing row, a NULL prefix and an empty prefix all mean no prefix. Companies without a
    // prefix are cached as well.
    if (rc == SQLITE_ROW && sqlite3_column_type(st.get(), 0) != SQLITE_NULL
        && sqlite3_column_bytes(st.get(), 0) > 0)
        prefix = std::string(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)),
                             static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // Returns false only after setting the error result.
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return false;
    } else
        prefix.reset();
    if (versioned)
        state->prefixCache.emplace(company, prefix);
    return true;
}

// A NULL code gives NULL. A NULL or non-whole company returns the code unchanged.
void fnReformataCodRastreabilidade(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string code = textForm(argv[1]);
    sqlite3_int64 company = 0;
    if (isNull(argv[0]) || !wholeNumber(argv[0], company)) {
        resultText(ctx, code);
        return;
    }
    std::optional<std::string> prefix;
    if (!companyPrefix(ctx, company, prefix))
        return;
    // The prefix is added only when the code does not already begin with it, compared
    // case-sensitively: prefix "AB" turns "123" into "AB123" and leaves "AB123" as it is.
    if (prefix && !startsWith(code, *prefix, false))
        resultText(ctx, *prefix + code);
    else
        resultText(ctx, code);
}

void fnCertificadoContainer(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // The id is bound exactly as the caller passed it. A container with no row gives NULL.
    Statement st = prepare(ctx, "SELECT CERTIFICADO FROM CONTAINER WHERE ID_CONTAINER = ?1");
    if (!st)
        return;
    sqlite3_bind_value(st.get(), 1, argv[0]);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(st.get(), 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_error(ctx, sqlite3_errmsg(sqlite3_context_db_handle(ctx)), -1);
}

// Runs statements as one unit inside the caller's statement: all or nothing.
void runAtomically(sqlite3_context *ctx, const char *body)
{
    // The savepoint nests inside whatever transaction the calling statement runs in, or opens one
    // when there is none.
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    if (sqlite3_exec(db, "SAVEPOINT norva_server_call", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    if (sqlite3_exec(db, body, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The message is copied first, because the rollback below runs another statement on the
        // connection and can replace it.
        const std::string message = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK TO norva_server_call; RELEASE norva_server_call", nullptr, nullptr,
                     nullptr);
        sqlite3_result_error(ctx, message.c_str(), -1);
        return;
    }
    sqlite3_exec(db, "RELEASE norva_server_call", nullptr, nullptr, nullptr);
    sqlite3_result_null(ctx);
}

void fnGravaInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Moves the pending rows, in insertion order, into the permanent table and then empties the
    // pending table. If either step fails, neither takes effect.
    runAtomically(ctx,
                  "INSERT INTO INCONSISTENCIA_CONTABILIZACAO "
                  "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                  "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
                  "FROM INCONSISTENCIA_PENDENTE ORDER BY rowid; "
                  "DELETE FROM INCONSISTENCIA_PENDENTE;");
}

void fnZeraInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    runAtomically(ctx, "DELETE FROM INCONSISTENCIA_PENDENTE;");
}

// Always returns 1. What alreadyInitialized checks is that the function exists.
void fnVersion(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, 1);
}

struct ServerFunction
{
    const char *name;
    int argc;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    // Sets SQLITE_DIRECTONLY at registration.
    bool changesSession; // never callable from triggers or views
};

} // namespace

// Registers every server function on db, all sharing state. Only the marker function owns state,
// so the state is deleted once, when that function is dropped or the connection closes.
void registerServerObjects(sqlite3 *db, ConnectionState *state)
{
    static constexpr ServerFunction functions[] = {
        {"PKG_NORVA_SET_EMPRESA", 1, fnSetEmpresa, true},
        {"PKG_NORVA_GET_EMPRESA", 0, fnGetEmpresa, false},
        {"SET_SESSION_USER", 1, fnSetSessionUser, true},
        {"SESSION_USER", 0, fnSessionUser, false},
        {"PERMISSAO_EMPRESA", 1, fnPermissaoEmpresa, false},
        {"PKG_ERRO_MENSAGEM_ERRO", 1, fnMensagemErro, false},
        {"PKG_PARAMETROS_REFORMATA_COD_RASTREABILIDADE", 2, fnReformataCodRastreabilidade, false},
        {"PKG_CONTAINER_CERTIFICADO_CONTAINER", 1, fnCertificadoContainer, false},
        {"PKG_INCONSISTENCIA_CONTABIL_GRAVA_INCONSISTENCIA", 0, fnGravaInconsistencia, true},
        {"PKG_INCONSISTENCIA_CONTABIL_ZERA_INCONSISTENCIA", 0, fnZeraInconsistencia, true},
    };
    // The state lives as long as the connection: it is freed with this marker function.
    const int rc = sqlite3_create_function_v2(
        db, "NORVA_PLANTDB_VERSION", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, state, fnVersion,
        nullptr, nullptr, [](void *p) { delete static_cast<ConnectionState *>(p); });
    if (rc != SQLITE_OK) {
        // SQLite has already called the destructor on failure.
        throw std::runtime_error(std::string("cannot register server functions: ") + sqlite3_errmsg(db));
    }
    // If a later registration fails, the exception leaves the functions already registered in
    // place, and the state stays owned by the marker function.
    for (const ServerFunction &f : functions) {
        const int flags = SQLITE_UTF8 | (f.changesSession ? SQLITE_DIRECTONLY : 0);
        if (sqlite3_create_function_v2(db, f.name, f.argc, flags, state, f.fn, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot register ") + f.name + ": " + sqlite3_errmsg(db));
    }
}

} // namespace norva::plantdb::detail
