/*
 * Runs data-driven checks of DisplayFormat's two entry points with the Brazilian Portuguese
 * locale, so grouping uses '.' and decimals use ','. masks covers formatNumber with sectioned
 * masks (positive;negative;zero), optional and required digits, rounding and quoted literals.
 * valueText covers how a QVariant becomes cell text: Null, integers and reals without a mask, the
 * blank-when-zero switch, and dates in dd/MM/yyyy with or without a time.
 */
#include "DisplayFormat.h"

#include <QDateTime>
#include <QtTest>

using norva::report::DisplayFormat;

class TestDisplayFormat : public QObject
{
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
    void valueText_data();
    void valueText();
};

void TestDisplayFormat::masks_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    // Weight and count carry an explicit negative section; closing has none, so its negatives take
    // the default form.
    const QString weight = QStringLiteral("#,0.000;-#,0.000");
    const QString count = QStringLiteral("#,0;-#,0");
    const QString closing = QStringLiteral("#,###0.000");

    QTest::newRow("weight, thousands") << 1234567.891 << weight << "1.234.567,891";
    QTest::newRow("weight, below a thousand") << 12.5 << weight << "12,500";
    QTest::newRow("weight, negative") << -1234.5 << weight << "-1.234,500";
    QTest::newRow("weight, zero") << 0.0 << weight << "0,000";
    QTest::newRow("weight, rounds half up") << 2.0005 << weight << "2,001";
    // Rounding happens before grouping: 999.9996 to three places becomes 1000.000, which then
    // gains a thousands separator.
    QTest::newRow("weight, rounds up into thousands") << 999.9996 << weight << "1.000,000";
    // A negative value that rounds to zero prints without the minus.
    QTest::newRow("weight, negative rounding to zero") << -0.0001 << weight << "0,000";
    QTest::newRow("count") << 1234.0 << count << "1.234";
    QTest::newRow("count, negative") << -1234.0 << count << "-1.234";
    QTest::newRow("count, rounds a fraction") << 2.5 << count << "3";
    QTest::newRow("count, millions") << 12345678.0 << count << "12.345.678";
    QTest::newRow("closing, thousands") << 4321.5 << closing << "4.321,500";
    // No negative section: the default form puts a minus in front.
    QTest::newRow("closing, negative default form") << -4321.5 << closing << "-4.321,500";
    QTest::newRow("closing, small") << 0.25 << closing << "0,250";
    // 0.0## always keeps one decimal and up to two more when present: 1.5 stays 1,5, while 1.2345
    // rounds to 1,235.
    QTest::newRow("optional decimals") << 1.5 << "0.0##" << "1,5";
    QTest::newRow("optional decimals kept") << 1.2345 << "0.0##" << "1,235";
    QTest::newRow("required integer digits") << 7.0 << "000" << "007";
    // The third section replaces the whole output when the value is zero.
    QTest::newRow("zero section") << 0.0 << "#,0;-#,0;zero" << "zero";
    // Text between single quotes is copied unchanged around the formatted number.
    QTest::newRow("literal prefix and suffix") << 3.0 << "'R$ '#,0.00' kg'" << "R$ 3,00 kg";
}

void TestDisplayFormat::masks()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    // The locale is passed on each call, so the expected strings do not depend on the machine's
    // default locale.
    QCOMPARE(DisplayFormat::formatNumber(value, mask, QLocale(QLocale::Portuguese, QLocale::Brazil)), expected);
}

void TestDisplayFormat::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("blankWhenZero");
    QTest::addColumn<QString>("expected");

    QTest::newRow("null prints nothing") << QVariant() << QString() << false << "";
    QTest::newRow("integer plain") << QVariant(qint64(1234)) << QString() << false << "1234";
    QTest::newRow("negative integer plain") << QVariant(qint64(-3)) << QString() << false << "-3";
    // Without a mask, a whole real prints like an integer and a fractional one uses the locale's
    // comma.
    QTest::newRow("real plain, whole") << QVariant(5.0) << QString() << false << "5";
    QTest::newRow("real plain, fraction") << QVariant(12.25) << QString() << false << "12,25";
    // blankWhenZero blanks a zero of either type, with or without a mask. It leaves negatives (the
    // -2 row) and text as they are.
    QTest::newRow("zero blank") << QVariant(qint64(0)) << QString() << true << "";
    QTest::newRow("real zero blank with mask") << QVariant(0.0) << "#,0.000;-#,0.000" << true << "";
    QTest::newRow("zero shown when not blank") << QVariant(0.0) << "#,0.000;-#,0.000" << false << "0,000";
    QTest::newRow("negative balance shown") << QVariant(-2.0) << QString() << true << "-2";
    // A midnight time is dropped; any other time is appended after the date, as in 14:07:09.
    QTest::newRow("date at midnight") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << QString() << false
                                      << "05/03/2024";
    QTest::newRow("date with time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))) << QString() << false
                                    << "05/03/2024 14:07:09";
    QTest::newRow("text") << QVariant(QStringLiteral("NF 123")) << QString() << true << "NF 123";
}

void TestDisplayFormat::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, mask);
    QFETCH(bool, blankWhenZero);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::valueText(value, mask, blankWhenZero, QLocale(QLocale::Portuguese, QLocale::Brazil),
                                      QStringLiteral("dd/MM/yyyy")),
             expected);
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
