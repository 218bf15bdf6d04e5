/*
 * Checks the SQL lexer through two properties. First, parameterNames over tokenizeSql yields each
 * bind name once, in order of first appearance. Names inside strings, quoted identifiers, comments
 * and disabled sections are left out. Second, joinTokens over tokenizeSql gives back the input
 * text unchanged.
 */
#include "platform/db/SqlLexer.h"

#include <QTest>

using namespace norva::db;

class TestSqlParameters : public QObject
{
    Q_OBJECT
private slots:
    void scan_data();
    void scan();
    void joinIsLossless_data();
    void joinIsLossless();
};

void TestSqlParameters::scan_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("named") << "select * from t where a = :A and b = :b_2" << QStringList{"A", "b_2"};
    QTest::newRow("numbered") << "select x from t where k = :1" << QStringList{"1"};
    // Case-insensitive duplicates count once, and the first spelling seen is the one kept.
    QTest::newRow("repeated name once, case ignored")
        << "where :X = 1 or :x = 2 or :Y = 3" << QStringList{"X", "Y"};
    // A doubled colon is no parameter marker, so "::A" adds nothing.
    QTest::newRow("doubled colon is a plain colon") << "where a = ::A and b = :B" << QStringList{"B"};
    QTest::newRow("disabled section keeps its names out")
        << "where 1=1 /*P_F(R) and d >= ::DATA_INICIAL P_F(R)*/ and c = :C" << QStringList{"C"};
    QTest::newRow("string literal") << "where a = ':NOT' and b = 'it''s :NOT' and c = :YES"
                                    << QStringList{"YES"};
    QTest::newRow("quoted name") << "select \":NOT\" from t where a=:P" << QStringList{"P"};
    QTest::newRow("line comment") << "select 1 -- :NOT\nfrom t where a=:P" << QStringList{"P"};
    QTest::newRow("block comment") << "select /* :NOT */ 1 from t where a=:P" << QStringList{"P"};
    // In ":=" the colon is followed by "=", not a name, so only :V counts.
    QTest::newRow("assignment is no parameter") << "begin x := :V; end;" << QStringList{"V"};
    QTest::newRow("time literal colon") << "select '10:30' from dual" << QStringList{};
    QTest::newRow("lone colon") << "select a : b" << QStringList{};
    // Everything after an unclosed quote stays inside the string, so :P is never reached.
    QTest::newRow("unterminated string swallows the rest") << "select 'abc :P" << QStringList{};
}

void TestSqlParameters::scan()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    // QStringList comparison also checks order, so each expected list fixes the order of the
    // names.
    QCOMPARE(parameterNames(tokenizeSql(sql)), names);
}

void TestSqlParameters::joinIsLossless_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("mixed") << "SELECT a||'x''y' \"Q\" /*c*/ -- d\n FROM t WHERE b<>:P AND c::text <= 1.5e3";
    QTest::newRow("unterminated comment") << "select 1 /* open";
    QTest::newRow("non-ascii") << "select 'Movimentação' from dual where x = :Câmara";
}

void TestSqlParameters::joinIsLossless()
{
    QFETCH(QString, sql);
    // Every character must come back, including an unclosed block comment and non-ASCII text, so
    // no token may drop or alter input.
    QCOMPARE(joinTokens(tokenizeSql(sql)), sql);
}

QTEST_GUILESS_MAIN(TestSqlParameters)
#include "tst_sqlparameters.moc"
