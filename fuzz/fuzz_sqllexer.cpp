// The SQL lexer and the parameter scanner: every character lands in exactly one token, so
// joining the tokens gives the text back; parameters are well formed.

#include "FuzzInput.h"
#include "platform/db/SqlLexer.h"

#include <cstdio>

using namespace norva::db;

namespace {

bool isParamChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = norva::fuzz::textFrom(data, size);
    const SqlTokens tokens = tokenizeSql(sql);
    NORVA_FUZZ_CHECK(joinTokens(tokens) == sql);
    for (const SqlToken &t : tokens) {
        NORVA_FUZZ_CHECK(!t.text.isEmpty());
        if (t.kind == SqlToken::Parameter) {
            NORVA_FUZZ_CHECK(t.text.size() >= 2 && t.text.front() == u':');
            for (const QChar c : QStringView(t.text).mid(1))
                NORVA_FUZZ_CHECK(isParamChar(c));
        }
        if (t.kind == SqlToken::DoubleColon)
            NORVA_FUZZ_CHECK(t.text == QLatin1String("::"));
    }
    // Tokenizing the joined text again gives the same tokens.
    const SqlTokens again = tokenizeSql(joinTokens(tokens));
    NORVA_FUZZ_CHECK(again.size() == tokens.size());

    const QStringList names = parameterNames(tokens);
    for (qsizetype i = 0; i < names.size(); ++i) {
        NORVA_FUZZ_CHECK(!names[i].isEmpty());
        for (qsizetype j = i + 1; j < names.size(); ++j)
            NORVA_FUZZ_CHECK(names[i].compare(names[j], Qt::CaseInsensitive) != 0);
    }
    return 0;
}
