/*
 * Translates Oracle-style SQL text into statements PostgreSQL accepts, working on the token list
 * from tokenizeSql and joining the result back into text. rewrite first decides whether the text
 * is a single statement or a BEGIN ... END block. A single statement goes through
 * rewriteStatement, which either turns SET ROLE into a set_config select or chains rewriteNames,
 * rewriteDecode, rewriteTrunc, rewriteQuotedNames and aliasDerivedTables in that order. A block is
 * split at semicolons, and each piece becomes either a rewritten DML statement or, through
 * callAsSelect, a SELECT of the called routine. toEngine and fromEngine convert bound and fetched
 * values, and every failure is raised as a DatabaseError carrying the SQL involved.
 */
#include "PostgresDialect.h"

#include <algorithm>

#include "DatabaseError.h"
#include "SqlLexer.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace norva::db {

namespace {

// Returns the first index at or after from whose token is not trivia, or a value not below
// t.size() when none remains; callers compare the result with the size before indexing, so a from
// past the end is harmless.
size_t nextSignificant(const SqlTokens &t, size_t from)
{
    while (from < t.size() && t[from].isTrivia())
        ++from;
    return from;
}

// Index of the parenthesis closing the one at open, or t.size() when unbalanced.
size_t closingParenthesis(const SqlTokens &t, size_t open)
{
    // depth counts the parentheses opened since open, and the ")" that brings it back to zero is
    // the match. For "( a ( b ) )" depth runs 1, 2, 1, 0, so the last token is returned.
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].isSymbol(u"("))
            ++depth;
        else if (t[i].isSymbol(u")") && --depth == 0)
            return i;
    }
    return t.size();
}

// Token builders for the rewrites; space() gives a one-blank whitespace token that keeps emitted
// words apart in the joined text.
SqlToken word(const QString &w)
{
    return {SqlToken::Word, w};
}
SqlToken symbol(const QString &s)
{
    return {SqlToken::Symbol, s};
}
SqlToken space()
{
    return {SqlToken::Whitespace, QStringLiteral(" ")};
}

void append(SqlTokens &out, const SqlTokens &more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// A case-insensitive PKG_ prefix marks a package name; both routineName and rewriteNames depend on
// this test.
bool isPackage(const QString &name)
{
    return name.startsWith(QLatin1String("PKG_"), Qt::CaseInsensitive);
}

// Leading words that mark a statement inside a block as SQL to rewrite rather than as a procedure
// call; rewrite compares them case-insensitively.
const QStringList &dmlKeywords()
{
    static const QStringList k{QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                               QStringLiteral("DELETE"), QStringLiteral("WITH"),   QStringLiteral("CREATE"),
                               QStringLiteral("DROP"),   QStringLiteral("ALTER"),  QStringLiteral("SET")};
    return k;
}

// Package routines, SYSDATE, and the Oracle type names of casts.
SqlTokens rewriteNames(const SqlTokens &in)
{
    SqlTokens out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const SqlToken &tok = in[i];
        if (tok.kind != SqlToken::Word) {
            out.push_back(tok);
            continue;
        }
        // A word right after "." is the tail of a qualified name that was already copied (for
        // example the column in T.SYSDATE), so neither the package rule nor the SYSDATE rule
        // applies to it.
        const bool afterDot = !out.empty() && out.back().isSymbol(u".");
        // The five tokens must be adjacent with no trivia between them: word, ".", PKG_ word, ".",
        // word. The schema at i is dropped, so NORVA.PKG_NORVA.GET_EMPRESA is emitted as
        // PKG_NORVA.GET_EMPRESA().
        if (!afterDot && i + 4 < in.size() && in[i + 1].isSymbol(u".") && in[i + 2].kind == SqlToken::Word
            && isPackage(in[i + 2].text) && in[i + 3].isSymbol(u".") && in[i + 4].kind == SqlToken::Word) {
            // SCHEMA.PKG_X.ROUTINE -> PKG_X.ROUTINE(...)
            out.push_back(in[i + 2]);
            out.push_back(symbol(QStringLiteral(".")));
            out.push_back(in[i + 4]);
            // When the next significant token is "(", the argument list follows and is copied
            // unchanged; otherwise an empty "()" is appended so the routine is still called.
            const size_t after = nextSignificant(in, i + 5);
            if (!(after < in.size() && in[after].isSymbol(u"(")))
                out.push_back(symbol(QStringLiteral("()")));
            // Skips the four consumed tokens; the loop's ++i then moves past the routine name.
            i += 4;
            continue;
        }
        if (!afterDot && tok.isWord(u"SYSDATE")) {
            out.push_back(word(QStringLiteral("NORVA")));
            out.push_back(symbol(QStringLiteral(".")));
            out.push_back(word(QStringLiteral("SYSDATE")));
            const size_t after = nextSignificant(in, i + 1);
            if (!(after < in.size() && in[after].isSymbol(u"(")))
                out.push_back(symbol(QStringLiteral("()")));
            continue;
        }
        // Any AS whose next significant token is DATE, NUMBER or VARCHAR2 has that type replaced.
        // Setting i = type skips the trivia and the original type word, while a size such as (10)
        // after it is copied as it stands.
        if (tok.isWord(u"AS")) {
            const size_t type = nextSignificant(in, i + 1);
            if (type < in.size() && in[type].isWord(u"DATE")) {
                // An Oracle DATE keeps the time of day; PostgreSQL's date would drop it.
                out.push_back(tok);
                out.push_back(space());
                out.push_back(word(QStringLiteral("TIMESTAMP")));
                out.push_back(symbol(QStringLiteral("(")));
                // TIMESTAMP(0) keeps whole seconds, as an Oracle DATE does.
                out.push_back({SqlToken::Number, QStringLiteral("0")});
                out.push_back(symbol(QStringLiteral(")")));
                i = type;
                continue;
            }
            if (type < in.size() && (in[type].isWord(u"NUMBER") || in[type].isWord(u"VARCHAR2"))) {
                out.push_back(tok);
                out.push_back(space());
                out.push_back(word(in[type].isWord(u"NUMBER") ? QStringLiteral("NUMERIC") : QStringLiteral("VARCHAR")));
                i = type;
                continue;
            }
        }
        out.push_back(tok);
    }
    return out;
}

// DECODE(e, s1, r1, ..., [default]) -> CASE WHEN e IS NOT DISTINCT FROM s1 THEN r1 ... END.
// Oracle's DECODE takes a null search value as matching a null expression; so does this.
SqlTokens rewriteDecode(const SqlTokens &in)
{
    SqlTokens out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // open is computed for every token but is only used when the token is DECODE.
        const size_t open = nextSignificant(in, i + 1);
        const bool afterDot = !out.empty() && out.back().isSymbol(u".");
        // Every token except a DECODE word followed by "(" is copied; a DECODE after "." is a
        // qualified name, not the function.
        if (afterDot || !in[i].isWord(u"DECODE") || open >= in.size() || !in[open].isSymbol(u"(")) {
            out.push_back(in[i]);
            continue;
        }
        const size_t close = closingParenthesis(in, open);
        if (close >= in.size())
            throw DatabaseError(QStringLiteral("DECODE without its closing parenthesis."), joinTokens(in));
        // Arguments start as one empty list. Each comma at depth 0 (that is, directly inside
        // DECODE's own parentheses) starts a new list, and depth keeps commas of nested calls
        // inside their own argument.
        std::vector<SqlTokens> args(1);
        int depth = 0;
        for (size_t k = open + 1; k < close; ++k) {
            if (in[k].isSymbol(u"("))
                ++depth;
            else if (in[k].isSymbol(u")"))
                --depth;
            if (depth == 0 && in[k].isSymbol(u",")) {
                args.emplace_back();
                continue;
            }
            args.back().push_back(in[k]);
        }
        // Fewer than three arguments (expression, search, result) cannot form a WHEN.
        if (args.size() < 3)
            throw DatabaseError(QStringLiteral("DECODE needs at least three arguments."), joinTokens(in));
        // Each argument is rewritten recursively so nested DECODEs also become CASE; the outer
        // loop resumes after close and so never sees them.
        for (SqlTokens &a : args)
            a = rewriteDecode(a);
        // Wrapping every piece in parentheses keeps operators inside an argument from binding with
        // IS NOT DISTINCT FROM; args[0] is repeated in every WHEN.
        auto parenthesized = [](const SqlTokens &a) {
            SqlTokens t{symbol(QStringLiteral("("))};
            append(t, a);
            t.push_back(symbol(QStringLiteral(")")));
            return t;
        };
        out.push_back(word(QStringLiteral("CASE")));
        // k walks the search/result pairs. DECODE(x, 1, 'a', 2, 'b', 'z') has six arguments: pairs
        // at k = 1 and 3, and k = 5 leaves one argument, which becomes ELSE ('z'). With five
        // arguments the loop stops at k = 5, there is no ELSE, and the CASE yields null.
        size_t k = 1;
        for (; k + 1 < args.size(); k += 2) {
            out.push_back(space());
            out.push_back(word(QStringLiteral("WHEN")));
            out.push_back(space());
            append(out, parenthesized(args[0]));
            out.push_back(space());
            out.push_back(word(QStringLiteral("IS NOT DISTINCT FROM")));
            out.push_back(space());
            append(out, parenthesized(args[k]));
            out.push_back(space());
            out.push_back(word(QStringLiteral("THEN")));
            out.push_back(space());
            append(out, parenthesized(args[k + 1]));
        }
        if (k < args.size()) {
            out.push_back(space());
            out.push_back(word(QStringLiteral("ELSE")));
            out.push_back(space());
            append(out, parenthesized(args[k]));
        }
        out.push_back(space());
        out.push_back(word(QStringLiteral("END")));
        // Resumes after DECODE's closing parenthesis.
        i = close;
    }
    return out;
}

// TRUNC(:P) -> TRUNC(CAST(:P AS TIMESTAMP)): the module truncates only dates, and an untyped
// parameter would match TRUNC of numbers and of dates alike. TRUNC(x) + n -> TRUNC(x) +
// INTERVAL 'n days': a timestamp takes days as an interval.
SqlTokens rewriteTrunc(const SqlTokens &in)
{
    SqlTokens out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const size_t open = nextSignificant(in, i + 1);
        const bool afterDot = !out.empty() && out.back().isSymbol(u".");
        // The same test as for DECODE: only a TRUNC word followed by "(" and not after "." is
        // rewritten.
        if (afterDot || !in[i].isWord(u"TRUNC") || open >= in.size() || !in[open].isSymbol(u"(")) {
            out.push_back(in[i]);
            continue;
        }
        const size_t close = closingParenthesis(in, open);
        // An unbalanced TRUNC is copied as a plain word, and the rest is processed token by token.
        if (close >= in.size()) {
            out.push_back(in[i]);
            continue;
        }
        out.push_back(in[i]);
        out.push_back(symbol(QStringLiteral("(")));
        const size_t arg = nextSignificant(in, open + 1);
        // Only a lone parameter (trivia aside) is cast, as in TRUNC(:P). TRUNC(:P, 'MM') has more
        // than one argument, so its inside is recursed instead and stays uncast.
        if (arg < close && in[arg].kind == SqlToken::Parameter && nextSignificant(in, arg + 1) == close) {
            out.push_back(word(QStringLiteral("CAST")));
            out.push_back(symbol(QStringLiteral("(")));
            out.push_back(in[arg]);
            out.push_back(space());
            out.push_back(word(QStringLiteral("AS TIMESTAMP")));
            out.push_back(symbol(QStringLiteral(")")));
        } else {
            // The inside is rewritten recursively so that nested TRUNC calls get the same
            // treatment.
            append(out, rewriteTrunc(SqlTokens(in.begin() + qsizetype(open) + 1, in.begin() + qsizetype(close))));
        }
        out.push_back(symbol(QStringLiteral(")")));
        i = close;
        // Looks for + or - followed directly by a numeric literal after the ")"; when op is
        // already past the end, the op < in.size() test fails before op is indexed. A parameter or
        // expression in that place is left alone.
        const size_t op = nextSignificant(in, close + 1);
        const size_t days = nextSignificant(in, op + 1);
        if (op < in.size() && (in[op].isSymbol(u"+") || in[op].isSymbol(u"-")) && days < in.size()
            && in[days].kind == SqlToken::Number) {
            out.push_back(space());
            out.push_back(in[op]);
            out.push_back(space());
            out.push_back(word(QStringLiteral("INTERVAL")));
            out.push_back(space());
            // The number's text goes into the literal as written: TRUNC(D) + 7 becomes TRUNC(D) +
            // INTERVAL '7 days'.
            out.push_back({SqlToken::String, QStringLiteral("'%1 days'").arg(in[days].text)});
            // Skips the operator and the number, which are already emitted.
            i = days;
        }
    }
    return out;
}

// Oracle keeps unquoted names in upper case, so "ATIVO" names the column ATIVO there; the same
// column is folded to lower case here.
SqlTokens rewriteQuotedNames(const SqlTokens &in)
{
    SqlTokens out = in;
    for (SqlToken &t : out) {
        // A text shorter than three characters has no name between its two quotes.
        if (t.kind != SqlToken::QuotedName || t.text.size() < 3)
            continue;
        const QString inner = t.text.mid(1, t.text.size() - 2);
        // Only names that are all upper case and contain at least one cased letter are folded:
        // "ATIVO" becomes "ativo", while "Ativo" and "_1" stay as they are.
        if (inner == inner.toUpper() && inner != inner.toLower())
            t.text = u'"' + inner.toLower() + u'"';
    }
    return out;
}

// A derived table needs an alias on PostgreSQL (Oracle does without one).
SqlTokens aliasDerivedTables(const SqlTokens &in)
{
    // Words that may follow a derived table's ")" without being its alias; any other word there,
    // AS included, counts as an alias.
    static const QStringList follows{
        QStringLiteral("WHERE"), QStringLiteral("GROUP"),   QStringLiteral("ORDER"),  QStringLiteral("HAVING"),
        QStringLiteral("UNION"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("MINUS"),
        QStringLiteral("JOIN"),  QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),  QStringLiteral("INNER"),
        QStringLiteral("FULL"),  QStringLiteral("CROSS"),   QStringLiteral("NATURAL"), QStringLiteral("ON"),
        QStringLiteral("LIMIT"), QStringLiteral("OFFSET"),  QStringLiteral("FETCH"),  QStringLiteral("FOR"),
        QStringLiteral("WINDOW"), QStringLiteral("CONNECT"), QStringLiteral("START")};
    SqlTokens out;
    out.reserve(in.size() + 4);
    std::vector<size_t> pendingClose; // positions in `in` of derived tables' closing parentheses
    int counter = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        out.push_back(in[i]);
        // After FROM or JOIN, a "(" whose next significant token is SELECT or WITH opens a derived
        // table. Its matching ")" is remembered, and unbalanced ones are ignored.
        if (in[i].isWord(u"FROM") || in[i].isWord(u"JOIN")) {
            const size_t open = nextSignificant(in, i + 1);
            const size_t inner = nextSignificant(in, open + 1);
            if (open < in.size() && in[open].isSymbol(u"(") && inner < in.size()
                && (in[inner].isWord(u"SELECT") || in[inner].isWord(u"WITH"))) {
                const size_t close = closingParenthesis(in, open);
                if (close < in.size())
                    pendingClose.push_back(close);
            }
        }
        // The ")" has already been copied when the loop reaches it, so the alias lands right after
        // it. Entries stay in pendingClose, but each index is visited only once.
        if (!pendingClose.empty() && std::find(pendingClose.begin(), pendingClose.end(), i) != pendingClose.end()) {
            const size_t next = nextSignificant(in, i + 1);
            // A ")" at the very end counts as unaliased, so SELECT * FROM (SELECT 1 FROM DUAL)
            // gains AS norva_derived_1; the same happens when WHERE follows.
            const bool aliased = next < in.size()
                                 && (in[next].kind == SqlToken::QuotedName
                                     || (in[next].kind == SqlToken::Word
                                         && !follows.contains(in[next].text, Qt::CaseInsensitive)));
            if (!aliased) {
                out.push_back(space());
                out.push_back(word(QStringLiteral("AS")));
                out.push_back(space());
                // counter numbers aliases in the order their closing parentheses appear, so names
                // are unique within one statement.
                out.push_back(word(QStringLiteral("norva_derived_%1").arg(++counter)));
            }
        }
    }
    return out;
}

SqlTokens rewriteStatement(const SqlTokens &in)
{
    // SET ROLE is recognised only as the first two significant words of the statement.
    const size_t first = nextSignificant(in, 0);
    const size_t second = nextSignificant(in, first + 1);
    if (first < in.size() && in[first].isWord(u"SET") && second < in.size() && in[second].isWord(u"ROLE")) {
        // SET ROLE r [IDENTIFIED BY "..."] -> the same through set_config, which unlike SET can
        // be prepared; membership in the role is the check, the password is not sent.
        const size_t role = nextSignificant(in, second + 1);
        // The role must be a plain word; a quoted role name, or none at all, throws.
        if (role >= in.size() || in[role].kind != SqlToken::Word)
            throw DatabaseError(QStringLiteral("SET ROLE without a role name."), joinTokens(in));
        // Builds SELECT set_config('role', 'r', false). The name is lower-cased, false keeps the
        // setting for the session rather than only the transaction, and anything after the role
        // name is dropped.
        return {word(QStringLiteral("SELECT")), space(), word(QStringLiteral("set_config")),
                symbol(QStringLiteral("(")), {SqlToken::String, QStringLiteral("'role'")},
                symbol(QStringLiteral(",")), space(),
                {SqlToken::String, QStringLiteral("'%1'").arg(in[role].text.toLower())},
                symbol(QStringLiteral(",")), space(), word(QStringLiteral("false")),
                symbol(QStringLiteral(")"))};
    }
    // Each pass works on the previous pass's output, so TRUNC calls and quoted names inside DECODE
    // arguments are still reached after DECODE has become CASE, and aliasing sees the final
    // tokens.
    return aliasDerivedTables(rewriteQuotedNames(rewriteTrunc(rewriteDecode(rewriteNames(in)))));
}

// A procedure call of a block ("NORVA.X;", "NORVA.PKG.Y(:A, 1);") as a select of the function.
SqlTokens callAsSelect(const SqlTokens &stmt)
{
    // Collects the dotted routine name (words and dots only, dots dropped); whitespace inside the
    // name ends the collection.
    QStringList parts;
    size_t i = nextSignificant(stmt, 0);
    while (i < stmt.size() && (stmt[i].kind == SqlToken::Word || stmt[i].isSymbol(u"."))) {
        if (stmt[i].kind == SqlToken::Word)
            parts << stmt[i].text;
        ++i;
    }
    // After the name, the only accepted things are nothing (a bare call) or "("; an assignment
    // such as X := 1 therefore throws.
    const size_t args = nextSignificant(stmt, i);
    const bool called = args < stmt.size() && stmt[args].isSymbol(u"(");
    if (parts.isEmpty() || (args < stmt.size() && !called))
        throw DatabaseError(QStringLiteral("Unsupported statement in block: %1").arg(joinTokens(stmt)));
    // Through routineName, NORVA.PKG_NORVA.GET_EMPRESA; gives SELECT PKG_NORVA.GET_EMPRESA(); a
    // two-part name is kept whole.
    SqlTokens out{word(QStringLiteral("SELECT")), space(), word(PostgresDialect::routineName(parts))};
    if (called) {
        const size_t close = closingParenthesis(stmt, args);
        // Text after the argument list's closing parenthesis throws.
        if (close >= stmt.size() || nextSignificant(stmt, close + 1) < stmt.size())
            throw DatabaseError(QStringLiteral("Unsupported statement in block: %1").arg(joinTokens(stmt)));
        // The argument list, from "(" on, passes through rewriteStatement, so SYSDATE, DECODE or
        // TRUNC inside the arguments are rewritten too.
        append(out, rewriteStatement(SqlTokens(stmt.begin() + qsizetype(args), stmt.end())));
    } else {
        out.push_back(symbol(QStringLiteral("()")));
    }
    return out;
}

bool isBlock(const SqlTokens &tokens, size_t first)
{
    // BEGIN followed by TRANSACTION, WORK or ";" is a transaction command rather than a block. A
    // BEGIN with nothing after it counts as a block and later fails for lack of END.
    if (first >= tokens.size() || !tokens[first].isWord(u"BEGIN"))
        return false;
    const size_t next = nextSignificant(tokens, first + 1);
    return !(next < tokens.size()
             && (tokens[next].isWord(u"TRANSACTION") || tokens[next].isWord(u"WORK")
                 || tokens[next].isSymbol(u";")));
}

bool isIdentifier(const QString &s)
{
    // ASCII only: a letter or underscore, then letters, digits, underscores or dollar signs.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return re.match(s).hasMatch();
}

} // namespace

QString PostgresDialect::routineName(const QStringList &parts)
{
    // Only a three-part name whose middle part is a package loses its first part; {NORVA, X} stays
    // NORVA.X.
    if (parts.size() == 3 && isPackage(parts[1]))
        return parts[1] + u'.' + parts[2];
    return parts.join(u'.');
}

QString PostgresDialect::setRoleStatement(const QString &role, const QString &) const
{
    // The role is placed unquoted into the statement text, so only names that match isIdentifier
    // are accepted.
    if (!isIdentifier(role))
        throw DatabaseError(QStringLiteral("Invalid role name in configuration."));
    return QStringLiteral("SET ROLE %1").arg(role);
}

QStringList PostgresDialect::rewrite(const QString &oracleSql) const
{
    const SqlTokens tokens = tokenizeSql(oracleSql);
    const size_t first = nextSignificant(tokens, 0);
    // DECLARE is rejected before any block parsing.
    if (first < tokens.size() && tokens[first].isWord(u"DECLARE"))
        throw DatabaseError(QStringLiteral("Blocks with declarations are not supported on PostgreSQL."), oracleSql);
    // Anything that is not a block becomes a single statement.
    if (!isBlock(tokens, first))
        return {joinTokens(rewriteStatement(tokens))};

    // An anonymous block: its statements run one after the other.
    QStringList statements;
    SqlTokens current;
    bool ended = false;
    // Tokens after BEGIN accumulate in current until a ";" closes the statement.
    for (size_t i = first + 1; i < tokens.size(); ++i) {
        const SqlToken &t = tokens[i];
        // After END only trivia and semicolons may follow, as in "END;".
        if (ended) {
            if (!t.isTrivia() && !t.isSymbol(u";"))
                throw DatabaseError(QStringLiteral("Unexpected text after END of block."), oracleSql);
            continue;
        }
        if (t.isSymbol(u";")) {
            const size_t s = nextSignificant(current, 0);
            // Empty statements and NULL; produce nothing. A block holding only those yields an
            // empty list.
            if (s < current.size() && !current[s].isWord(u"NULL")) {
                const bool dml = current[s].kind == SqlToken::Word
                                 && dmlKeywords().contains(current[s].text, Qt::CaseInsensitive);
                statements << joinTokens(dml ? rewriteStatement(current) : callAsSelect(current)).trimmed();
            }
            current.clear();
            continue;
        }
        // END closes the block only at the start of a statement, so the last statement needs its
        // ";" before END; otherwise END joins that statement, which callAsSelect then rejects.
        if (t.isWord(u"END") && nextSignificant(current, 0) >= current.size()) {
            ended = true;
            continue;
        }
        // These words are rejected wherever they appear in the block, even inside a statement.
        if (t.isWord(u"BEGIN") || t.isWord(u"DECLARE") || t.isWord(u"IF") || t.isWord(u"LOOP"))
            throw DatabaseError(QStringLiteral("Only calls and plain statements are supported in a block on "
                                               "PostgreSQL."),
                                oracleSql);
        current.push_back(t);
    }
    if (!ended)
        throw DatabaseError(QStringLiteral("Block without END."), oracleSql);
    return statements;
}

QVariant PostgresDialect::toEngine(const QVariant &value) const
{
    // Date and date-time values are bound as text in boundDateFormat, so a QDate goes out as its
    // midnight, ending in 00:00:00. A null of either type becomes a string-typed null, and a bool
    // becomes 1 or 0 (a null bool becomes an int null).
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.isNull() ? QVariant(QMetaType::fromType<QString>())
                              : QVariant(value.toDateTime().toString(QLatin1String(boundDateFormat)));
    case QMetaType::QDate:
        return value.isNull() ? QVariant(QMetaType::fromType<QString>())
                              : QVariant(value.toDate().startOfDay().toString(QLatin1String(boundDateFormat)));
    case QMetaType::Bool:
        return value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

QVariant PostgresDialect::fromEngine(const QVariant &value) const
{
    // A null reads the same on every engine, whatever type the column has.
    if (value.isNull())
        return QVariant(QMetaType::fromType<QString>());
    // Every null comes back string-typed, so callers cannot tell the column type from a null.
    switch (value.typeId()) {
    case QMetaType::QDate:
        // A date the engine typed as such is still a date and time in the module.
        return QVariant(value.toDate().startOfDay());
    case QMetaType::QDateTime: {
        // Timestamps without a zone are the plant's civil time: no conversion.
        const QDateTime dt = value.toDateTime();
        // A value in UTC or with an offset is rebuilt from its date and time fields as local time
        // without conversion: 10:00 UTC is read as 10:00.
        return dt.timeSpec() == Qt::LocalTime ? value : QVariant(QDateTime(dt.date(), dt.time()));
    }
    default:
        return value;
    }
}

} // namespace norva::db
