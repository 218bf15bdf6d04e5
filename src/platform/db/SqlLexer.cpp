/*
 * Splits SQL text into tokens in one left-to-right pass, choosing each token's kind from its first
 * one or two characters and taking the longest run that kind allows. Every character lands in
 * exactly one token and the tokens are contiguous, so joinTokens(tokenizeSql(s)) gives back s
 * unchanged, and rewriters can edit tokens and join them again. parameterNames reads only
 * Parameter tokens, so a colon inside a string, quoted name or comment never counts.
 */
#include "SqlLexer.h"

#include <QStringList>

namespace norva::db {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Same set as isWordChar, but a parameter may begin with a digit, which is how :1 becomes a
// Parameter while a bare 1 is a Number.
bool isParamChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

SqlTokens tokenizeSql(QStringView sql)
{
    SqlTokens out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto push = [&](SqlToken::Kind k, qsizetype from, qsizetype to) {
        out.push_back({k, sql.mid(from, to - from).toString()});
    };
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(SqlToken::Whitespace, start, i);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline is left out of the comment and starts the next Whitespace token.
            while (i < n && sql[i] != u'\n')
                ++i;
            push(SqlToken::LineComment, start, i);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            i += 2;
            while (i < n && !(sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/'))
                ++i;
            i = qMin(n, i + 2);
            push(SqlToken::BlockComment, start, i);
        } else if (c == u'\'' || c == u'"') {
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) { // doubled quote inside
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // A string or quoted name with no closing quote runs to the end of the text; 'it''s'
            // stays one String token.
            push(c == u'\'' ? SqlToken::String : SqlToken::QuotedName, start, i);
        } else if (c == u':') {
            // So ':=' is an assignment symbol, '::' a cast, ':ID' and ':1' parameters, and a ':'
            // followed by a space a plain Symbol.
            if (i + 1 < n && sql[i + 1] == u':') {
                i += 2;
                push(SqlToken::DoubleColon, start, i);
            } else if (i + 1 < n && sql[i + 1] == u'=') {
                i += 2;
                push(SqlToken::Symbol, start, i);
            } else if (i + 1 < n && isParamChar(sql[i + 1])) {
                ++i;
                while (i < n && isParamChar(sql[i]))
                    ++i;
                push(SqlToken::Parameter, start, i);
            } else {
                ++i;
                push(SqlToken::Symbol, start, i);
            }
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            push(SqlToken::Word, start, i);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            // Dots are taken freely, so '1.2.3' is one Number; the exponent is consumed only when
            // a digit follows, so in '2e' the 'e' becomes a Word.
            while (i < n && (sql[i].isDigit() || sql[i] == u'.'))
                ++i;
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(SqlToken::Number, start, i);
        } else {
            static const char *const pairs[] = {"||", "<=", ">=", "<>", "!=", "=>"};
            qsizetype len = 1;
            if (i + 1 < n) {
                for (const char *p : pairs) {
                    if (sql[i] == QLatin1Char(p[0]) && sql[i + 1] == QLatin1Char(p[1])) {
                        len = 2;
                        break;
                    }
                }
            }
            i += len;
            push(SqlToken::Symbol, start, i);
        }
    }
    return out;
}

QString joinTokens(const SqlTokens &tokens)
{
    QString s;
    for (const auto &t : tokens)
        s += t.text;
    return s;
}

QStringList parameterNames(const SqlTokens &tokens)
{
    QStringList names;
    for (const auto &t : tokens) {
        if (t.kind != SqlToken::Parameter)
            continue;
        const QString name = t.parameterName();
        // The first spelling wins, so ':Id ... :ID' gives only 'Id'.
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

} // namespace norva::db
