#pragma once

#include <QString>
#include <QStringList>

namespace norva::db {
class Query;
}

// Mode of a lookup opening: pgSingle shows the grid only, pgWordSearch adds the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// Query-text rules shared by the lookup dialogs: the search condition, the case modes, the
// names by which a column of the caller's query is written back into SQL, and the row
// identifier column that is never offered nor shown.
namespace norva::lookup {

enum class CaseMode { Upper, Lower, Exact };

// Upper- or lower-cases the letters a-z / A-Z only; accented and other characters stay.
QString asciiCase(const QString &word, CaseMode mode);

// The operator texts of the search panel.
bool isLikeOperator(const QString &operador); // "Contendo", "Iniciado", "Finalizado"

// The value the column is compared with: the trimmed word, for the LIKE operators with its
// own %, _ and \ escaped (the word is matched as typed) and the operator's percent signs added.
QString comparisonValue(const QString &operador, const QString &valor);

// The comparison as text, with the value as an SQL string literal (single quotes doubled):
// "LIKE '%ABC%' ESCAPE '\' ", "= '5' ". A trailing blank follows the literal.
QString predicado(const QString &operador, const QString &valor);

// The same comparison against the bind parameter searchParameter instead of a literal.
QString predicadoParametro(const QString &operador);

// Name of the bind parameter that carries the search value in the condition line.
inline const QString searchParameter = QStringLiteral("PESQUISA_VALOR");

// Column expression for a case mode: UPPER("col"), LOWER("col") or "col".
QString columnExpression(const QString &quotedColumn, CaseMode mode);

// The column as it is written in SQL, as a quoted identifier. The query component reports
// column names upper-cased; a quoted alias of the caller's text ("Código") keeps its own
// spelling, which is the one the engine knows.
QString sqlColumnName(const QString &callerSql, const QString &fieldName);
// The column title shown in a grid: the caller's own spelling when it quoted the alias.
QString columnTitle(const QString &callerSql, const QString &fieldName);

// The row identifier column a caller may select without showing it.
bool isRowIdField(const QString &fieldName);

// Replaces the condition between the WHERE and ORDER BY markers of lines by conditionLine
// (the WHERE marker and any earlier condition line are dropped first).
QStringList withCondition(const QStringList &lines, const QString &conditionLine);

// The search condition on a query whose text carries the two marker lines: the line
// "WHERE <column expression> <comparison>" replaces the previous one and the word is bound to
// searchParameter. The word never becomes part of the text. The query is left closed.
void writeSearch(db::Query &query, const QString &quotedColumn, CaseMode mode, const QString &operador,
                 const QString &word);

} // namespace norva::lookup
