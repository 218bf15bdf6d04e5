#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace norva::db {

// One lexical unit of an SQL text. Rewriters and the parameter scanner work on these, so that
// strings, quoted names and comments are never mistaken for code.
struct SqlToken
{
    enum Kind {
        Whitespace,
        LineComment,   // -- up to the end of the line
        BlockComment,  // /* ... */ (an unterminated one runs to the end of the text)
        String,        // '...' with '' inside
        QuotedName,    // "..."
        Parameter,     // :NAME or :1 (text holds the colon)
        DoubleColon,   // :: a plain colon, never a parameter
        Word,          // identifiers and keywords, including $ and #
        Number,
        Symbol         // punctuation and operators (|| <= >= <> != := are one token)
    };
    Kind kind;
    QString text;

    bool isWord(QStringView w) const
    {
        return kind == Word && text.compare(w, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QStringView s) const { return kind == Symbol && text == s; }
    bool isTrivia() const
    {
        return kind == Whitespace || kind == LineComment || kind == BlockComment;
    }
    // Parameter name without the colon.
    QString parameterName() const { return kind == Parameter ? text.mid(1) : QString(); }
};

using SqlTokens = std::vector<SqlToken>;

SqlTokens tokenizeSql(QStringView sql);
QString joinTokens(const SqlTokens &tokens);

// Names of the parameters in order of first appearance, compared without case.
QStringList parameterNames(const SqlTokens &tokens);

} // namespace norva::db
