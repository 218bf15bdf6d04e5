/*
 * Chooses the dialect for a Qt driver and translates Oracle-form SQL for SQLite. rewrite()
 * tokenizes the text and sends a plain statement through rewriteSqliteStatement, which drops plant
 * schema prefixes, flattens package routines and adds "()" after SYSDATE. It then hands the result
 * to rewriteDayArithmetic, which turns TRUNC(x) + n into datetime(). A BEGIN...END block is split
 * at semicolons: DML is rewritten the same way, and anything else becomes a SELECT of a flat
 * function through callAsSelect. toEngine and fromEngine convert dates and booleans to and from
 * stored text and integers, keeping parsed date texts in a per-dialect cache.
 */
#include "Dialect.h"

#include "DatabaseError.h"
#include "PostgresDialect.h"
#include "SqlLexer.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace norva::db {

namespace {

bool isIdentifier(const QString &s)
{
    // A letter or underscore first, then letters, digits, '_', '$' or '#'; "APP_ROLE" passes,
    // while "x;drop" and the empty string fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    return re.match(s).hasMatch();
}

// Index of the next token that is not whitespace or a comment, or tokens.size().
size_t nextSignificant(const SqlTokens &t, size_t from)
{
    while (from < t.size() && t[from].isTrivia())
        ++from;
    return from;
}

const QStringList &dmlKeywords()
{
    // Leading words that mark a block statement as SQL to rewrite in place; any other leading word
    // is treated as a procedure call.
    static const QStringList k{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                               QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                               QStringLiteral("WITH"),   QStringLiteral("CREATE"),
                               QStringLiteral("DROP"),   QStringLiteral("ALTER")};
    return k;
}

// Declared ahead because rewriteSqliteStatement ends by calling it.
SqlTokens rewriteDayArithmetic(const SqlTokens &in);

// Rewrites the schema-qualified names and Oracle pseudo-functions of one plain statement.
SqlTokens rewriteSqliteStatement(const SqlTokens &in)
{
    SqlTokens out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const SqlToken &tok = in[i];
        if (tok.kind != SqlToken::Word) {
            out.push_back(tok);
            continue;
        }
        // A word right after "." is a column or member, never a schema, so "x.NORVA" is left as it
        // is.
        const bool afterDot = !out.empty() && out.back().isSymbol(u".");
        // Needs at least schema, ".", word. NORVA.PKG_NORVA.GET_EMPRESA(:A) becomes
        // PKG_NORVA_GET_EMPRESA(:A), NORVA.TAB becomes TAB, and NORVA_FIS.TAB.COL becomes TAB.COL.
        if (!afterDot && SqliteDialect::isPlantSchema(tok.text) && i + 2 < in.size()
            && in[i + 1].isSymbol(u".") && in[i + 2].kind == SqlToken::Word) {
            QStringList parts{tok.text, in[i + 2].text};
            size_t last = i + 2;
            if (last + 2 < in.size() && in[last + 1].isSymbol(u".")
                && in[last + 2].kind == SqlToken::Word) {
                parts << in[last + 2].text;
                last += 2;
            }
            const size_t after = nextSignificant(in, last + 1);
            const bool called = after < in.size() && in[after].isSymbol(u"(");
            // A three-part name counts as a package routine only when its middle part starts with
            // PKG_; an uncalled one gets "()" so SQLite sees a function call.
            const bool package = parts.size() == 3
                                 && parts[1].startsWith(QLatin1String("PKG_"), Qt::CaseInsensitive);
            if (package) {
                out.push_back({SqlToken::Word, SqliteDialect::flatRoutineName(parts)});
                if (!called)
                    out.push_back({SqlToken::Symbol, QStringLiteral("()")});
            } else if (parts.size() == 3) { // schema.table.column
                out.push_back({SqlToken::Word, parts[1]});
                out.push_back({SqlToken::Symbol, QStringLiteral(".")});
                out.push_back({SqlToken::Word, parts[2]});
            } else {
                out.push_back({SqlToken::Word, parts[1]}); // table, or function when called
            }
            // Skips the consumed name tokens; any whitespace before "(" is copied by the next
            // turns of the loop.
            i = last;
            continue;
        }
        // SYSDATE without parentheses gets "()"; a written "SYSDATE()" is left as it is.
        if (!afterDot && tok.isWord(u"SYSDATE")) {
            const size_t after = nextSignificant(in, i + 1);
            out.push_back(tok);
            if (!(after < in.size() && in[after].isSymbol(u"(")))
                out.push_back({SqlToken::Symbol, QStringLiteral("()")});
            continue;
        }
        out.push_back(tok);
    }
    return rewriteDayArithmetic(out);
}

// Oracle date arithmetic on a truncated day, TRUNC(x) + n, becomes SQLite's own date
// function; dates are stored as text there, so a plain "+" would turn them into numbers.
SqlTokens rewriteDayArithmetic(const SqlTokens &in)
{
    SqlTokens out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // Computed for every token but used only when the token is TRUNC.
        const size_t open = nextSignificant(in, i + 1);
        if (!in[i].isWord(u"TRUNC") || open >= in.size() || !in[open].isSymbol(u"(")) {
            out.push_back(in[i]);
            continue;
        }
        // Counts nesting from the opening parenthesis to its matching ")"; when the parentheses
        // are unbalanced, close reaches in.size() and the test below copies TRUNC unchanged.
        int depth = 0;
        size_t close = open;
        for (; close < in.size(); ++close) {
            if (in[close].isSymbol(u"("))
                ++depth;
            else if (in[close].isSymbol(u")") && --depth == 0)
                break;
        }
        const size_t plus = nextSignificant(in, close + 1);
        const size_t days = nextSignificant(in, plus + 1);
        // Only a numeric literal after "+" qualifies: TRUNC(d) + 1 becomes datetime(TRUNC(d), '+1
        // days'), while TRUNC(d) + :N and TRUNC(d) - 1 are copied unchanged.
        if (close >= in.size() || plus >= in.size() || !in[plus].isSymbol(u"+") || days >= in.size()
            || in[days].kind != SqlToken::Number) {
            out.push_back(in[i]);
            continue;
        }
        out.push_back({SqlToken::Word, QStringLiteral("datetime")});
        out.push_back({SqlToken::Symbol, QStringLiteral("(")});
        // The TRUNC call is rewritten recursively, so a TRUNC(...) + n nested in its arguments is
        // converted too; the outer TRUNC itself is copied, since nothing follows it inside this
        // slice.
        SqlTokens inner(in.begin() + qsizetype(i), in.begin() + qsizetype(close) + 1);
        for (auto &t : rewriteDayArithmetic(inner))
            out.push_back(t);
        out.push_back({SqlToken::Symbol, QStringLiteral(",")});
        out.push_back({SqlToken::Whitespace, QStringLiteral(" ")});
        out.push_back({SqlToken::String, QStringLiteral("'+%1 days'").arg(in[days].text)});
        out.push_back({SqlToken::Symbol, QStringLiteral(")")});
        // Resumes after the number; trivia between ")" and "+" is not copied.
        i = days;
    }
    return out;
}

// A procedure call inside a block ("NORVA.X;", "NORVA.PKG.Y(:A, 1);") becomes a select of
// the registered function.
SqlTokens callAsSelect(const SqlTokens &stmt)
{
    // "NORVA.PKG_X.Y(:A, 1)" gives "SELECT PKG_X_Y(:A, 1)", "NORVA.X" gives "SELECT X()", and a
    // name without a plant schema joins all its parts, so "A.B" gives "SELECT A_B()".
    SqlTokens out{{SqlToken::Word, QStringLiteral("SELECT")}, {SqlToken::Whitespace, QStringLiteral(" ")}};
    SqlTokens call;
    QStringList parts;
    size_t i = nextSignificant(stmt, 0);
    // Collects the dotted name and stops at the first token that is neither a word nor ".",
    // whitespace included.
    while (i < stmt.size() && (stmt[i].kind == SqlToken::Word || stmt[i].isSymbol(u"."))) {
        if (stmt[i].kind == SqlToken::Word)
            parts << stmt[i].text;
        ++i;
    }
    if (parts.isEmpty())
        throw DatabaseError(QStringLiteral("Unsupported statement in block: %1").arg(joinTokens(stmt)));
    const QString name = (parts.size() >= 2 && SqliteDialect::isPlantSchema(parts.first()))
                             ? SqliteDialect::flatRoutineName(parts)
                             : parts.join(u'_');
    out.push_back({SqlToken::Word, name});
    const size_t args = nextSignificant(stmt, i);
    if (args < stmt.size() && stmt[args].isSymbol(u"(")) {
        // The argument list and whatever follows it go through the plain-statement rewrite, so
        // schema names and SYSDATE in arguments are adapted too.
        SqlTokens rest(stmt.begin() + qsizetype(args), stmt.end());
        for (auto &t : rewriteSqliteStatement(rest))
            out.push_back(t);
    } else {
        out.push_back({SqlToken::Symbol, QStringLiteral("()")});
    }
    return out;
}

QString trimmed(const SqlTokens &t)
{
    // Strips the whitespace left around a block statement once its tokens are joined.
    return joinTokens(t).trimmed();
}

} // namespace

QString Dialect::setRoleStatement(const QString &role, const QString &password) const
{
    // Oracle takes neither the role nor its password as a bind value: both are checked so
    // that configuration can never change what the statement does.
    if (!isIdentifier(role))
        throw DatabaseError(QStringLiteral("Invalid role name in configuration."));
    // The password sits between double quotes, so a '"' would end it early; NUL is refused as
    // well. Role APP and password s3cret give SET ROLE APP IDENTIFIED BY "s3cret".
    if (password.contains(u'"') || password.contains(QChar(0)))
        throw DatabaseError(QStringLiteral("Invalid role password in configuration."));
    return QStringLiteral("SET ROLE %1 IDENTIFIED BY \"%2\"").arg(role, password);
}

QString Dialect::columnName(const QString &engineName) const
{
    // Only an all-lower-case name from PostgreSQL is upper-cased: "codigo" becomes "CODIGO", mixed
    // case such as "CodEmp" stays, and other engines return the name unchanged.
    if (engine() == Engine::Postgres && engineName == engineName.toLower())
        return engineName.toUpper();
    return engineName;
}

std::unique_ptr<Dialect> Dialect::forDriver(const QString &qtDriverName)
{
    // Matched by prefix after upper-casing; an empty or unknown name gets the Oracle pass-through.
    const QString d = qtDriverName.toUpper();
    if (d.startsWith(QLatin1String("QSQLITE")))
        return std::make_unique<SqliteDialect>();
    if (d.startsWith(QLatin1String("QPSQL")))
        return std::make_unique<PostgresDialect>();
    return std::make_unique<OracleDialect>();
}

QString SqliteDialect::flatRoutineName(const QStringList &parts)
{
    // Only the first part is tested: NORVA.X.Y gives X_Y, while OTHER.X gives OTHER_X.
    if (parts.size() >= 2 && isPlantSchema(parts.first()))
        return parts.mid(1).join(u'_');
    return parts.join(u'_');
}

bool SqliteDialect::isPlantSchema(QStringView word)
{
    static const QStringList schemas{QStringLiteral("NORVA"),     QStringLiteral("NORVA_FIS"),
                                     QStringLiteral("NORVA_PCP"), QStringLiteral("NORVA_VEN"),
                                     QStringLiteral("NORVA_MAT"), QStringLiteral("NORVA_PEC")};
    // An exact, case-insensitive match: "norva_fis" counts, "NORVA_FISX" does not.
    for (const auto &s : schemas)
        if (word.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList SqliteDialect::rewrite(const QString &oracleSql) const
{
    const SqlTokens tokens = tokenizeSql(oracleSql);
    const size_t first = nextSignificant(tokens, 0);
    // BEGIN opens a block only when the next significant token is neither TRANSACTION nor ";", so
    // "BEGIN TRANSACTION" and "BEGIN;" pass through as single statements.
    const bool block = first < tokens.size() && tokens[first].isWord(u"BEGIN")
                       && !(nextSignificant(tokens, first + 1) < tokens.size()
                            && (tokens[nextSignificant(tokens, first + 1)].isWord(u"TRANSACTION")
                                || tokens[nextSignificant(tokens, first + 1)].isSymbol(u";")));
    if (!block)
        return {joinTokens(rewriteSqliteStatement(tokens))};

    // An anonymous block: its statements run one after the other.
    QStringList statements;
    SqlTokens current;
    bool ended = false;
    for (size_t i = first + 1; i < tokens.size(); ++i) {
        const SqlToken &t = tokens[i];
        // After END, only trivia and semicolons may follow, which accepts "END;".
        if (ended) {
            if (!t.isTrivia() && !t.isSymbol(u";"))
                throw DatabaseError(QStringLiteral("Unexpected text after END of block."), oracleSql);
            continue;
        }
        if (t.isSymbol(u";")) {
            const size_t s = nextSignificant(current, 0);
            // Empty statements and the lone NULL statement produce nothing.
            if (s < current.size() && !current[s].isWord(u"NULL")) {
                const bool dml = current[s].kind == SqlToken::Word
                                 && dmlKeywords().contains(current[s].text, Qt::CaseInsensitive);
                statements << trimmed(dml ? rewriteSqliteStatement(current) : callAsSelect(current));
            }
            current.clear();
            continue;
        }
        // END counts only at the start of a statement: "BEGIN NORVA.X; END;" gives {"SELECT X()"}.
        if (t.isWord(u"END") && nextSignificant(current, 0) >= current.size()) {
            ended = true;
            continue;
        }
        if (t.isWord(u"BEGIN") || t.isWord(u"DECLARE"))
            throw DatabaseError(QStringLiteral("Nested blocks are not supported by the SQLite engine."),
                                oracleSql);
        current.push_back(t);
    }
    // Reached when the tokens ran out before a statement-leading END.
    if (!ended)
        throw DatabaseError(QStringLiteral("Block without END."), oracleSql);
    return statements;
}

QVariant SqliteDialect::toEngine(const QVariant &value) const
{
    // Dates become text in storedDateFormat, and a QDate is taken at the start of its day;
    // booleans become 1 or 0. A null value stays null, typed as a string or an int for the driver.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.isNull() ? QVariant(QMetaType::fromType<QString>())
                              : QVariant(value.toDateTime().toString(QLatin1String(storedDateFormat)));
    case QMetaType::QDate:
        return value.isNull() ? QVariant(QMetaType::fromType<QString>())
                              : QVariant(value.toDate().startOfDay().toString(QLatin1String(storedDateFormat)));
    case QMetaType::Bool:
        return value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

QVariant SqliteDialect::fromEngine(const QVariant &value) const
{
    // Only non-null strings are examined; everything else is returned as it is.
    if (value.typeId() != QMetaType::QString || value.isNull())
        return value;
    const QString s = value.toString();
    // Dates are stored as "YYYY-MM-DD HH:MM:SS"; nothing else in the plant database has
    // exactly that shape.
    if (s.size() != 19 || s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':')
        return value;
    // A result holds few distinct dates, and turning text into a local date-time is costly.
    if (const auto hit = m_dates.constFind(s); hit != m_dates.cend())
        return *hit;
    // Reads fixed-width decimal digits from s and clears ok on any non-digit; each position is
    // within the 19 characters checked above.
    auto num = [&s](int from, int len, bool &ok) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9') {
                ok = false;
                return 0;
            }
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    bool ok = true;
    const QDate date(num(0, 4, ok), num(5, 2, ok), num(8, 2, ok));
    const QTime time(num(11, 2, ok), num(14, 2, ok), num(17, 2, ok));
    // Digits that form no real date or time, such as month 13, leave the text unchanged.
    if (!ok || !date.isValid() || !time.isValid())
        return value;
    const QVariant dt(QDateTime(date, time));
    // The whole cache is dropped once it holds more than 4096 entries, which keeps it near that
    // size; m_dates is mutable so that this const method can fill it.
    if (m_dates.size() > 4096)
        m_dates.clear();
    m_dates.insert(s, dt);
    return dt;
}

} // namespace norva::db
