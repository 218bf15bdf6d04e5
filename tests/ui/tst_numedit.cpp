/*
 * Qt Test cases for TNumEdit: reading text into a number, the fixed and grouped text forms, the
 * key filter, entering and leaving with a range check, and painting. The parsing and formatting
 * checks call both the class and the norva::numedit free functions, which must agree. Each test
 * gets a new window holding the edit and a plain line edit. Moving focus to that line edit is how
 * the tests make the numeric edit leave. The default locale is set to Brazilian Portuguese, so the
 * expected strings use a comma for decimals and a period for grouping.
 */
#include "lookup/NumEdit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <limits>

// Keys typed in a test row: every character is one key; '\b' is Backspace, '\x03' Ctrl+C,
// '\x18' Ctrl+X.
static void typeKeys(QWidget *w, const QString &keys)
{
    // Turns each character of a test row into one key click, so control characters in the data
    // stand for editing shortcuts.
    for (const QChar c : keys) {
        switch (c.unicode()) {
        case 8:
            QTest::keyClick(w, Qt::Key_Backspace);
            break;
        case 3:
            QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
            break;
        case 24:
            QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
            break;
        default:
            // Other characters are sent as their Latin-1 code, so only Latin-1 keys can be typed
            // this way.
            QTest::keyClick(w, c.toLatin1());
        }
    }
}

class TestNumEdit : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    TNumEdit *m_edit = nullptr;
    QLineEdit *m_other = nullptr;

private slots:
    void initTestCase()
    {
        // Every expected text in this file assumes a comma as the decimal separator and a period
        // as the group separator.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void init()
    {
        // A new window for each test keeps decimals, range bounds and handlers from carrying over
        // from the previous test.
        m_window = new QWidget;
        auto *layout = new QVBoxLayout(m_window);
        m_edit = new TNumEdit(m_window);
        m_edit->setObjectName(QStringLiteral("NumEdit1"));
        m_edit->setMinimumWidth(200);
        m_other = new QLineEdit(m_window);
        layout->addWidget(m_edit);
        layout->addWidget(m_other);
        m_window->show();
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanup()
    {
        // Deleting the window also deletes the edit and the line edit, which are its children.
        delete m_window;
        m_window = nullptr;
    }

    void textToValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // Periods are skipped as grouping, the first comma is the decimal point and non-digits are
        // ignored: "1,2,3" reads as 1.23, and "a1b2" as 12.
        QTest::newRow("grouped with decimals") << "1.234,56" << 1234.56;
        QTest::newRow("negative grouped") << "-1.234" << -1234.0;
        QTest::newRow("inner minus does not count") << "12-3" << 123.0;
        QTest::newRow("empty") << "" << 0.0;
        // A minus counts only at the start: "12-3" reads as 123, and an empty text or a lone minus
        // reads as 0.
        QTest::newRow("lone minus") << "-" << 0.0;
        QTest::newRow("second separator skipped") << "1,2,3" << 1.23;
        QTest::newRow("letters skipped") << "a1b2" << 12.0;
        QTest::newRow("trailing separator") << "7," << 7.0;
        QTest::newRow("leading separator") << ",5" << 0.5;
        // Found by fuzzing: more digits than a double holds read as infinity.
        QTest::newRow("overflowing digits read as the largest number")
            << QString(400, u'9') << std::numeric_limits<double>::max();
        QTest::newRow("overflowing negative") << "-" + QString(400, u'9') << -std::numeric_limits<double>::max();
    }
    void textToValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(TNumEdit::TextToValue(text), value);
        QCOMPARE(norva::numedit::textToValue(text, u','), value);
    }

    void textForms_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("number");
        QTest::newRow("grouped millions") << 1234567.5 << 2 << "1234567,50" << "1.234.567,50";
        // Halves round away from zero: -1234.5 at 0 decimals gives -1235. 0.125 is exact in
        // binary, so at 2 decimals it gives 0,13, not 0,12.
        QTest::newRow("half rounds away from zero") << -1234.5 << 0 << "-1235" << "-1.235";
        QTest::newRow("exact half in binary") << 0.125 << 2 << "0,13" << "0,13";
        // 999.999 rounds to 1000,00, and the new fourth integer digit then gets a group separator:
        // 1.000,00.
        QTest::newRow("rounding carries into a new group") << 999.999 << 2 << "1000,00" << "1.000,00";
        // A value that rounds to zero is written without a minus sign.
        QTest::newRow("negative zero has no sign") << -0.001 << 2 << "0,00" << "0,00";
        QTest::newRow("three digits not grouped") << 100.0 << 0 << "100" << "100";
        QTest::newRow("negative six digits") << -100000.0 << 1 << "-100000,0" << "-100.000,0";
    }
    void textForms()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, fixed);
        QFETCH(QString, number);
        QCOMPARE(norva::numedit::fixedForm(value, decimals, u','), fixed);
        QCOMPARE(norva::numedit::numberForm(value, decimals, u',', u'.'), number);
    }

    // Every row: the text and caret (or selection) while focused, the keys typed, the text
    // and caret afterwards and the number of beeps.
    void keyFilter_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selectionLength"); // from the caret; -1: the whole text
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret"); // -1: not checked
        QTest::addColumn<int>("beeps");

        QTest::newRow("period types the comma") << 2 << "1" << 1 << 0 << "." << "1," << 2 << 0;
        QTest::newRow("comma refused with no decimals") << 0 << "12" << 2 << 0 << "," << "12" << 2 << 1;
        QTest::newRow("letter refused") << 2 << "12" << 2 << 0 << "a" << "12" << 2 << 1;
        QTest::newRow("space refused") << 2 << "12" << 1 << 0 << " " << "12" << 1 << 1;
        QTest::newRow("digit at end of full fraction beeps") << 2 << "1,25" << 4 << 0 << "7" << "1,25" << 4 << 1;
        // Caret after the comma: typing 9 gives 1,925, and the last digit is pushed out, leaving
        // 1,92 with the caret after the 9.
        QTest::newRow("digit inside full fraction pushes last out") << 2 << "1,25" << 2 << 0 << "9" << "1,92" << 3 << 0;
        // With the caret after the first digit, a comma splits 12345 into 1 and 2345, and only
        // Decimals digits (2) are kept, giving 1,23.
        QTest::newRow("separator keeps at most Decimals digits") << 2 << "12345" << 1 << 0 << "," << "1,23" << 2 << 0;
        QTest::newRow("separator near the end keeps all") << 2 << "123" << 2 << 0 << "," << "12,3" << 3 << 0;
        // When the text already has a comma, typing another only moves the caret past it.
        QTest::newRow("existing separator: caret jumps after it") << 2 << "12,5" << 0 << 0 << "," << "12,5" << 3 << 0;
        QTest::newRow("separator replaces the whole selection") << 2 << "12,5" << 0 << -1 << "," << "," << 1 << 0;
        // Minus toggles the sign from any caret position, and the caret shifts by one so it stays
        // between the same digits.
        QTest::newRow("minus makes negative, caret kept between digits") << 0 << "12" << 1 << 0 << "-" << "-12" << 2 << 0;
        QTest::newRow("minus twice gives the value back") << 0 << "12" << 1 << 0 << "--" << "12" << 1 << 0;
        QTest::newRow("minus on zero does nothing") << 2 << "0,00" << 1 << 0 << "-" << "0,00" << 1 << 0;
        QTest::newRow("minus replaces a whole selection, then a digit") << 2 << "0,00" << 0 << -1 << "-5" << "-5" << 2 << 0;
        QTest::newRow("minus with a partial selection toggles") << 0 << "345" << 1 << 1 << "-" << "-345" << 2 << 0;
        // Nothing may be typed before the sign; that key beeps.
        QTest::newRow("digit in front of the sign refused") << 0 << "-12" << 0 << 0 << "3" << "-12" << 0 << 1;
        QTest::newRow("digit replacing a selection from the sign") << 0 << "-12" << 0 << 2 << "3" << "32" << 1 << 0;
        // Backspace inside a full fraction leaves 1, rather than 1,5.
        QTest::newRow("backspace inside full fraction drops two") << 2 << "1,25" << 3 << 0 << "\b" << "1," << 2 << 0;
        QTest::newRow("backspace at end of full fraction") << 2 << "1,25" << 4 << 0 << "\b" << "1,2" << 3 << 0;
        QTest::newRow("digits into an empty text") << 2 << "" << 0 << 0 << "123" << "123" << 3 << 0;
        // Typing ,12 fills the two decimals, and the 3 then beeps because the fraction is full.
        QTest::newRow("fraction filled digit by digit then refused") << 2 << "5" << 1 << 0 << ",123" << "5,12" << 4 << 1;
        // Copy and cut do not shorten a full fraction.
        QTest::newRow("copy inside full fraction") << 2 << "1,25" << 3 << 0 << "\x03" << "1,25" << 3 << 0;
        QTest::newRow("cut without selection inside full fraction") << 2 << "1,25" << 3 << 0 << "\x18" << "1,25" << 3 << 0;
    }
    void keyFilter()
    {
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selectionLength);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        QFETCH(int, beeps);

        m_edit->setDecimals(decimals);
        m_edit->setFocus();
        QVERIFY(m_edit->hasFocus());
        m_edit->setText(text);
        // -1 selects the whole text, a positive length selects from the caret, and 0 only places
        // the caret.
        if (selectionLength == -1)
            m_edit->selectAll();
        else if (selectionLength > 0)
            m_edit->setSelection(caret, selectionLength);
        else
            m_edit->setCursorPosition(caret);
        // The spy is created after setup, so it only counts beeps caused by the typed keys.
        QSignalSpy beeped(m_edit, &TNumEdit::beeped);

        typeKeys(m_edit, keys);

        QCOMPARE(m_edit->text(), expected);
        if (expectedCaret >= 0)
            QCOMPARE(m_edit->cursorPosition(), expectedCaret);
        QCOMPARE(beeped.count(), beeps);
    }

    void minusOnWholeSelectionReadsZeroThenNegative()
    {
        m_edit->setDecimals(2);
        m_edit->setFocus();
        m_edit->selectAll();
        // Over a whole selection, minus leaves just "-", which reads as 0 until the next digit
        // makes the value -5.
        QTest::keyClick(m_edit, '-');
        QCOMPARE(m_edit->text(), QStringLiteral("-"));
        QCOMPARE(m_edit->Value(), 0.0);
        QTest::keyClick(m_edit, '5');
        QCOMPARE(m_edit->Value(), -5.0);
    }

    void onKeyPressMayChangeOrClearTheKey()
    {
        m_edit->setDecimals(0);
        // The handler runs before the filter and may change the key: x becomes 7, which the filter
        // accepts. A cleared key is dropped without a beep, so "x9x" gives "77".
        m_edit->setOnKeyPress([](QObject *, QChar &key) {
            if (key == u'x')
                key = u'7';
            else if (key == u'9')
                key = QChar();
        });
        m_edit->setFocus();
        m_edit->setText(QString());
        QSignalSpy beeped(m_edit, &TNumEdit::beeped);
        typeKeys(m_edit, QStringLiteral("x9x"));
        QCOMPARE(m_edit->text(), QStringLiteral("77"));
        QCOMPARE(beeped.count(), 0);
    }

    void enteringRewritesFixedFormAndSelectsAll()
    {
        m_edit->setDecimals(2);
        m_other->setFocus();
        m_edit->setText(QStringLiteral("1.234,5"));
        QSignalSpy entered(m_edit, &TNumEdit::entered);
        // The grouped text set while the control was unfocused is rewritten in fixed form with two
        // decimals when it gains focus. The whole text is selected and entered is emitted once.
        m_edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_edit->text(), QStringLiteral("1234,50"));
        QCOMPARE(m_edit->selectedText(), m_edit->text());
        QCOMPARE(entered.count(), 1);
    }

    void mouseClickIntoTheControlSelectsAll()
    {
        m_edit->setValue(42);
        m_other->setFocus();
        // A click that brings the focus from another control selects the whole text.
        QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(5, m_edit->height() / 2));
        QVERIFY(m_edit->hasFocus());
        QCOMPARE(m_edit->selectedText(), QStringLiteral("42,00"));
        // A second click inside the focused control only places the caret.
        QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(5, m_edit->height() / 2));
        QVERIFY(!m_edit->hasSelectedText());
    }

    void leavingChecksTheRange_data()
    {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("passes");
        // Both bounds at 0 mean there is no range, so any value may leave.
        QTest::newRow("no range") << 0.0 << 0.0 << -99999.0 << true;
        QTest::newRow("inside") << 1.0 << 10.0 << 10.0 << true;
        QTest::newRow("lower bound inclusive") << 1.0 << 10.0 << 1.0 << true;
        QTest::newRow("above") << 1.0 << 10.0 << 11.0 << false;
        QTest::newRow("below") << 1.0 << 10.0 << 0.0 << false;
        // A bound left at 0 is the bound 0.
        QTest::newRow("max left at zero accepts negatives") << -10.0 << 0.0 << -10.0 << true;
        QTest::newRow("max left at zero refuses positives") << -10.0 << 0.0 << 1.0 << false;
    }
    void leavingChecksTheRange()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(double, value);
        QFETCH(bool, passes);
        m_edit->setMinValue(minValue);
        m_edit->setMaxValue(maxValue);
        m_edit->setFocus();
        m_edit->setValue(value);
        // The caret is put at the start so that a failed leave can be seen reselecting the whole
        // text.
        m_edit->setCursorPosition(0);
        QSignalSpy exited(m_edit, &TNumEdit::exited);
        QSignalSpy beeped(m_edit, &TNumEdit::beeped);

        // Leaving an out-of-range value beeps, keeps the focus and does not emit exited.
        m_other->setFocus(Qt::TabFocusReason);

        QCOMPARE(exited.count(), passes ? 1 : 0);
        QCOMPARE(beeped.count(), passes ? 0 : 1);
        QCOMPARE(m_edit->hasFocus(), !passes);
        if (!passes)
            QCOMPARE(m_edit->selectedText(), m_edit->text());
    }

    void outOfRangeHandlerReplacesTheBeep()
    {
        m_edit->setMinValue(1);
        m_edit->setMaxValue(10);
        QObject *sender = nullptr;
        // The handler receives the edit as sender and replaces the beep, but the focus is still
        // kept and exited is not emitted.
        m_edit->setOnOutOfRange([&](QObject *s) { sender = s; });
        m_edit->setFocus();
        m_edit->setValue(11);
        QSignalSpy beeped(m_edit, &TNumEdit::beeped);
        QSignalSpy exited(m_edit, &TNumEdit::exited);
        m_other->setFocus(Qt::TabFocusReason);
        QCOMPARE(sender, m_edit);
        QCOMPARE(beeped.count(), 0);
        QCOMPARE(exited.count(), 0);
        QVERIFY(m_edit->hasFocus());
    }

    void displayStates()
    {
        m_edit->setDecimals(2);
        m_edit->setValue(1234567.5);
        m_other->setFocus();
        // When unfocused, the painted text uses grouping unless ShowSeparator is turned off. When
        // focused, the text is always in fixed form.
        QCOMPARE(m_edit->paintedText(), QStringLiteral("1.234.567,50"));
        m_edit->setShowSeparator(false);
        QCOMPARE(m_edit->paintedText(), QStringLiteral("1234567,50"));
        m_edit->setShowSeparator(true);
        m_edit->setFocus();
        QCOMPARE(m_edit->text(), QStringLiteral("1234567,50"));
    }

    void decimalsRewritesTheText()
    {
        m_edit->setDecimals(2);
        m_edit->setValue(1.5);
        // Changing decimals rewrites the text with rounding: 1.5 at 0 decimals becomes 2. The
        // value becomes 2 as well, so 3 decimals then gives 2,000, not 1,500.
        m_edit->setDecimals(0);
        QCOMPARE(m_edit->text(), QStringLiteral("2"));
        m_edit->setDecimals(3);
        QCOMPARE(m_edit->text(), QStringLiteral("2,000"));
    }

    void designerPlaceholderReadsZero()
    {
        // The text equal to the object name (NumEdit1) reads as 0, although the letter-skipping
        // rule applied by TextToValue would read it as 1.
        m_edit->setText(m_edit->objectName());
        QCOMPARE(m_edit->Value(), 0.0);
    }

    void freshControlShowsZeroInFixedForm()
    {
        TNumEdit fresh;
        // A new control shows zero in fixed form with two decimals by default.
        QCOMPARE(fresh.text(), QStringLiteral("0,00"));
        fresh.setDecimals(0);
        QCOMPARE(fresh.text(), QStringLiteral("0"));
    }

    void typingStopsAtTheVisibleWidth()
    {
        m_edit->setMinimumWidth(0);
        m_edit->setFixedWidth(40);
        m_edit->setDecimals(0);
        m_edit->setFocus();
        m_edit->setText(QString());
        // Twenty digits are typed into a 40-pixel edit. Typing must stop while the text still fits
        // the visible width.
        typeKeys(m_edit, QStringLiteral("12345678901234567890"));
        QVERIFY(!m_edit->text().isEmpty());
        QVERIFY(m_edit->text().size() < 20);
        QVERIFY(m_edit->fontMetrics().horizontalAdvance(m_edit->text()) < 40);
    }

    // Not focused, the control paints the number itself: aligned, grey when disabled.
    void painting_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("right aligned") << int(TNumEdit::taRightJustify) << true;
        QTest::newRow("left aligned") << int(TNumEdit::taLeftJustify) << true;
        QTest::newRow("disabled grey") << int(TNumEdit::taRightJustify) << false;
    }
    void painting()
    {
        QFETCH(int, alignment);
        QFETCH(bool, enabled);
        m_edit->setAlignment(TNumEdit::TAlignment(alignment));
        m_edit->setDecimals(0);
        m_edit->setValue(8);
        m_edit->setEnabled(enabled);
        m_other->setFocus();
        // The grab is taken while unfocused, so it shows the control's own painting of the number.
        const QImage img = m_edit->grab().toImage();
        // The darkest pixel inside the frame belongs to the digit.
        int darkest = 256, darkestX = -1;
        // A 3-pixel border is skipped so that the frame's pixels are not counted.
        for (int y = 3; y < img.height() - 3; ++y)
            for (int x = 3; x < img.width() - 3; ++x) {
                const int l = qGray(img.pixel(x, y));
                if (l < darkest) {
                    darkest = l;
                    darkestX = x;
                }
            }
        QVERIFY(darkestX >= 0);
        // The digit's column shows the alignment: it must be in the right quarter when right
        // aligned and in the left quarter when left aligned.
        if (alignment == TNumEdit::taRightJustify)
            QVERIFY2(darkestX > img.width() * 3 / 4, qPrintable(QString::number(darkestX)));
        else
            QVERIFY2(darkestX < img.width() / 4, qPrintable(QString::number(darkestX)));
        // An enabled digit is dark, darker than 0x50. A disabled one is a mid grey, between 0x50
        // and 0x90.
        if (enabled)
            QVERIFY(darkest < 0x50);
        else
            QVERIFY2(darkest >= 0x50 && darkest <= 0x90, qPrintable(QString::number(darkest)));
    }
};

QTEST_MAIN(TestNumEdit)
#include "tst_numedit.moc"
