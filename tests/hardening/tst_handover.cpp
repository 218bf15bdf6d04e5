// Hand-over rows written by the host, whatever they hold, reach the connection's parameter
// list as exactly one parameter each, with their value as written (line breaks as blanks), and
// are consumed; no value can add a parameter the host did not write.

#include "PlantEngines.h"
#include "module/U_NORVA.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using norva::db::Database;

class TestHandOver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { PlantEngines::addRows(); }
    void init() { PLANT_ENGINE_INIT(m_fx); }
    void cleanup() { m_fx.reset(); }

    void hostileValues_data();
    void hostileValues();
    void nonUtf8Value();

private:
    // Writes the rows as the host does (bound values), reads them with LeParametrosSessao and
    // hands the text to a connection component, as DBSync does.
    QStringList readBack(const QList<QPair<QString, QString>> &rows, Database &target);

    std::unique_ptr<PlantEngineFixture> m_fx;
};

QStringList TestHandOver::readBack(const QList<QPair<QString, QString>> &rows, Database &target)
{
    int order = 1;
    for (const auto &[name, value] : rows) {
        QSqlQuery q(m_fx->db());
        q.prepare("INSERT INTO NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (?, ?, ?)");
        q.addBindValue(name);
        q.addBindValue(value);
        q.addBindValue(order++);
        if (!q.exec())
            qWarning("insert failed: %s", qPrintable(q.lastError().text()));
    }
    const QString text = LeParametrosSessao();
    target.setParamsText(text);
    return text.split(u'\n', Qt::SkipEmptyParts);
}

void TestHandOver::hostileValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    const QString longValue(100000, u'x');
    QTest::newRow("quotes") << "PASSWORD" << "it's \"quoted\" ''" << "it's \"quoted\" ''";
    QTest::newRow("equals signs") << "PASSWORD" << "a=b==c=" << "a=b==c=";
    QTest::newRow("line break would forge LANGUAGE") << "USER NAME" << "PLANTA\nLANGUAGE=3" << "PLANTA LANGUAGE=3";
    QTest::newRow("CR LF would forge SERVER NAME")
        << "USER NAME" << "PLANTA\r\nSERVER NAME=/tmp/other.db" << "PLANTA  SERVER NAME=/tmp/other.db";
    QTest::newRow("line break in the name") << "LANGUAGE\nPASSWORD" << "2" << "2";
    QTest::newRow("SQL text") << "DEFAULT COMPANY" << "1'; DELETE FROM NORVA_SESSION; --/*"
                              << "1'; DELETE FROM NORVA_SESSION; --/*";
    QTest::newRow("colons") << "DEFAULT COMPANY" << "::p :q :" << "::p :q :";
    QTest::newRow("marker inside the value") << "USER NAME" << "*BDE*X" << "*BDE*X";
    QTest::newRow("very long") << "PASSWORD" << longValue << longValue;
    QTest::newRow("empty") << "PASSWORD" << "" << "";
}

void TestHandOver::hostileValues()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Database target;
    target.setDatabaseName("HandOverTarget");
    const QStringList lines = readBack({{"*BDE*LANGUAGE", "1"}, {"*BDE*" + name, value}}, target);
    // One line, one parameter per row.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(target.params().size(), 2);
    QCOMPARE(target.param("LANGUAGE"), QString("1"));
    const QString shownName = QString(name).replace(u'\n', u' ');
    QCOMPARE(target.param(shownName), expected);
    QVERIFY(!target.hasParam("SERVER NAME"));
    // The rows were consumed and the table is still there.
    QCOMPARE(LeParametrosSessao(), QString());
    QSqlQuery count(m_fx->db());
    QVERIFY(count.exec("SELECT COUNT(*) FROM NORVA_SESSION"));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 0);
}

void TestHandOver::nonUtf8Value()
{
    if (m_fx->isPostgres())
        QSKIP("a UTF-8 PostgreSQL database refuses invalid UTF-8 itself");
    // Bytes that are no UTF-8 at all (Latin-1 "São" and a stray continuation byte).
    QVERIFY(m_fx->exec({"INSERT INTO NORVA_SESSION VALUES ('*BDE*USER NAME', CAST(X'53E36F80' AS TEXT), 1)",
                        "INSERT INTO NORVA_SESSION VALUES ('*BDE*LANGUAGE', '2', 2)"}));
    Database target;
    target.setDatabaseName("HandOverTarget");
    target.setParamsText(LeParametrosSessao());
    QCOMPARE(target.params().size(), 2);
    QCOMPARE(target.param("LANGUAGE"), QString("2"));
    const QString user = target.param("USER NAME");
    QCOMPARE(user.size(), 4); // S, two replacement characters around o, nothing swallowed
    QCOMPARE(user.at(0), QChar(u'S'));
    QCOMPARE(user.at(2), QChar(u'o'));
}

QTEST_GUILESS_MAIN(TestHandOver)
#include "tst_handover.moc"
