/*
 * Builds the search condition of a lookup query and the names under which a caller's columns are
 * written back into SQL. writeSearch combines the pieces. columnExpression wraps the quoted column
 * for the case mode, and predicadoParametro adds the operator against the bind parameter.
 * withCondition places that line between the WHERE and ORDER BY marker lines, and the bound value
 * is comparisonValue applied to the asciiCase'd word. predicado is the variant with the value
 * inlined as a quoted literal. Column names pass through quotedSpelling, so a quoted alias in the
 * caller's text keeps its spelling.
 */
#include "PesquisaSql.h"

#include "platform/db/Query.h"
#include "platform/db/SqlLexer.h"
#include "platform/ui/SqlMarkers.h"

namespace norva::lookup {

QString asciiCase(const QString &word, CaseMode mode)
{
    if (mode == CaseMode::Exact)
        return word;
    QString out = word;
    for (QChar &c : out) {
        // Only the ASCII ranges are shifted, by 32, the distance from 'a' to 'A'. Example: 'ção'
        // under Upper becomes 'çãO'.
        const char16_t u = c.unicode();
        if (mode == CaseMode::Upper && u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - 32));
        else if (mode == CaseMode::Lower && u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + 32));
    }
    return out;
}

bool isLikeOperator(const QString &operador)
{
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
        || operador == QLatin1String("Finalizado");
}

namespace {

QString escapedForLike(const QString &value)
{
    QString out;
    // The escape character is the backslash named in escapeClause. Example: 50%_off becomes
    // 50\%\_off, so the typed % and _ match only themselves.
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString sqlLiteral(const QString &value)
{
    QString inner = value;
    // Doubling each single quote keeps the value inside one literal: O'Brien gives 'O''Brien'.
    inner.replace(u'\'', QLatin1String("''"));
    return u'\'' + inner + u'\'';
}

// The blanks on both sides let it follow a literal or parameter directly and be followed by
// further text.
const QString escapeClause = QStringLiteral(" ESCAPE '\\' ");

} // namespace

QString comparisonValue(const QString &operador, const QString &valor)
{
    // Trimming happens before the wildcards are added, so '  ab ' with Contendo gives %ab%. Any
    // other operator returns the trimmed word unchanged.
    const QString v = valor.trimmed();
    if (operador == QLatin1String("Contendo"))
        return u'%' + escapedForLike(v) + u'%';
    if (operador == QLatin1String("Iniciado"))
        return escapedForLike(v) + u'%';
    if (operador == QLatin1String("Finalizado"))
        return u'%' + escapedForLike(v);
    return v;
}

QString predicado(const QString &operador, const QString &valor)
{
    // The literal wraps the already escaped and wildcarded value, so the LIKE escapes are inside
    // the quotes.
    const QString literal = sqlLiteral(comparisonValue(operador, valor));
    if (isLikeOperator(operador))
        return QStringLiteral("LIKE ") + literal + escapeClause;
    // For operators other than the three LIKE ones, the operator text goes into the SQL as it is.
    return operador + u' ' + literal + u' ';
}

QString predicadoParametro(const QString &operador)
{
    // Builds ":PESQUISA_VALOR", the name writeSearch later binds the word to.
    const QString param = u':' + searchParameter;
    if (isLikeOperator(operador))
        return QStringLiteral("LIKE ") + param + escapeClause;
    return operador + u' ' + param + u' ';
}

QString columnExpression(const QString &quotedColumn, CaseMode mode)
{
    switch (mode) {
    case CaseMode::Upper:
        return QStringLiteral("UPPER(") + quotedColumn + u')';
    case CaseMode::Lower:
        return QStringLiteral("LOWER(") + quotedColumn + u')';
    case CaseMode::Exact:
        break;
    }
    return quotedColumn;
}

namespace {

// The caller's own spelling of a quoted alias matching fieldName; empty when it has none.
QString quotedSpelling(const QString &callerSql, const QString &fieldName)
{
    // Matching ignores case on both sides, because reported field names are upper-cased. The first
    // matching quoted token in the caller's text wins.
    const QString wanted = fieldName.toUpper();
    for (const db::SqlToken &t : db::tokenizeSql(callerSql)) {
        if (t.kind != db::SqlToken::QuotedName || t.text.size() < 2)
            continue;
        // Strips the enclosing double quotes and turns each doubled quote back into one, so "A""B"
        // yields A"B.
        QString name = t.text.mid(1, t.text.size() - 2);
        name.replace(QLatin1String("\"\""), QLatin1String("\""));
        if (name.toUpper() == wanted)
            return name;
    }
    return QString();
}

} // namespace

QString sqlColumnName(const QString &callerSql, const QString &fieldName)
{
    // The title is quoted, not the reported name, so a quoted alias is written back with the
    // caller's letter case.
    return ui::quotedIdentifier(columnTitle(callerSql, fieldName));
}

QString columnTitle(const QString &callerSql, const QString &fieldName)
{
    const QString own = quotedSpelling(callerSql, fieldName);
    // Falls back to the reported name when the caller never quoted it.
    return own.isEmpty() ? fieldName : own;
}

bool isRowIdField(const QString &fieldName)
{
    // Case-insensitive, so rowid, RowId and ROWID all count.
    return fieldName.toUpper() == QLatin1String("ROWID");
}

QStringList withCondition(const QStringList &lines, const QString &conditionLine)
{
    int where = -1;
    int order = -1;
    // When a marker occurs on several lines, the last one is used.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(ui::whereMarker))
            where = i;
        if (lines[i].contains(ui::orderByMarker))
            order = i;
    }
    QStringList out = lines;
    if (where < 0) // not a text of ours: the condition goes where the WHERE marker belongs
        where = order >= 0 ? order : int(out.size());
    else if (order > where)
        out.erase(out.begin() + where, out.begin() + order);
    // Example: [SELECT, WHERE marker, old condition, ORDER BY marker, ORDER BY x] loses the marker
    // and old condition, then gets the marker and new condition back at the same index.
    out.insert(where, ui::whereMarker);
    out.insert(where + 1, conditionLine);
    return out;
}

void writeSearch(db::Query &query, const QString &quotedColumn, CaseMode mode, const QString &operador,
                 const QString &word)
{
    const QString line = QStringLiteral("WHERE ") + columnExpression(quotedColumn, mode) + u' '
        + predicadoParametro(operador);
    query.setSql(withCondition(query.sql(), line));
    // The word gets the same case transform as the column expression, so Upper compares UPPER(col)
    // with the upper-cased word. For LIKE operators the wildcards are added after the casing.
    query.paramByName(searchParameter).setAsString(comparisonValue(operador, asciiCase(word, mode)));
}

} // namespace norva::lookup
