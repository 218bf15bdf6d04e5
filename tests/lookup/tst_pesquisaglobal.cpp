// The lookup dialogs of generations 1, 2 and 5, driven with keys and clicks over the plant
// database.

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "LookupDriver.h"
#include "LookupFixture.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using norva::ui::DataGrid;

namespace {

// Collects what one generation-5 search produced, so a data-driven test can compare both the
// screen and Open's return value once the dialog has closed.
struct Outcome
{
    QVariant result;     // what Open returned
    bool closedBySearch; // the search confirmed the dialog by itself
    QStringList shown;   // column 1 of the rows left on screen
    QStringList sql;     // the query text after the search
};

int conditionLines(const QStringList &sql)
{
    int n = 0;
    for (const QString &line : sql)
        n += line.startsWith("WHERE ") ? 1 : 0;
    return n;
}

// Turns the test's mode word into a radio button name: "upper" gives RadioMaiuscula, "lower" gives
// RadioMinuscula, and anything else, "exact" included, falls through to RadioIdentico.
QRadioButton *caseRadio(QDialog *d, const QString &mode)
{
    return d->findChild<QRadioButton *>(mode == "upper" ? "RadioMaiuscula"
                                        : mode == "lower" ? "RadioMinuscula"
                                                          : "RadioIdentico");
}

// One search of generation 5 on the description or code column, as the user does it.
Outcome search5(TF_PesquisaGlobal5 &dlg, const QString &column, const QString &op, const QString &mode,
                const QString &word)
{
    // closedBySearch starts true and is cleared only when the dialog is still visible after the
    // search, so a search that confirms a single row is recorded as having closed the dialog by
    // itself.
    Outcome out{QVariant(), true, {}, {}};
    // out is captured by reference, so whatever these steps record is still there when Open
    // returns below.
    whenShown(&dlg, [&] {
        auto *columns = dlg.findChild<QComboBox *>("ComboBox1");
        // findText gives -1 for a name the combo lacks, and that leaves no column selected; the
        // callers here pass only "Código" or "Descrição".
        columns->setCurrentIndex(columns->findText(column));
        auto *ops = dlg.findChild<QComboBox *>("ComboBox2");
        ops->setCurrentIndex(ops->findText(op));
        // The case radio is clicked before typing so the mode is already in place when the search
        // runs.
        QTest::mouseClick(caseRadio(&dlg, mode), Qt::LeftButton);
        typeAndSearch(dlg.findChild<QLineEdit *>("Word_Search"), word);
        // The statement is read right after the search and before Escape, so it holds the
        // condition that this search built.
        out.sql = dlg.Query()->sql();
        // Only a dialog that is still open has a grid worth reading and needs Escape to close it.
        if (dlg.isVisible()) {
            out.closedBySearch = false;
            auto *grid = dlg.findChild<DataGrid *>("DBGrid1");
            out.shown = columnTexts(grid, 0);
            // Escape makes Open return a null value, which the tests expect whenever rows stayed
            // on screen.
            QTest::keyClick(grid, Qt::Key_Escape);
        }
    });
    // As the tests below show, the numbers are the result column (1 returns the code, 2 the
    // description), the default search column and the default operator (3 is preselected as
    // Finalizado in generation 2), then the style and an order field, here empty.
    out.result = dlg.Open(familySql, 1, 2, 3, pgWordSearch, QString());
    return out;
}

} // namespace

// Each test builds its own dialog, queues the user's keys and clicks, then calls Open and checks
// what came back; the fixture and the application live for the whole run.
class TestPesquisaGlobal : public QObject
{
    Q_OBJECT
    PlantFixture *fx = nullptr;
    norva::ui::Application *app = nullptr;
    // Messages of exceptions that reach the application's handler; init clears them so each test
    // sees only its own.
    QStringList errors;

    // Counts FAMILIA rows through the fixture's own connection rather than through a dialog, so
    // hostileWords can check that no typed word changed the table.
    int familyCount()
    {
        QSqlQuery q(fx->db());
        q.exec("SELECT COUNT(*) FROM FAMILIA");
        // next() moves onto the single COUNT row; value(0) reads that row.
        q.next();
        return q.value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        fx = new PlantFixture;
        // The plant rows must be in place before any dialog queries them; a failure here in
        // initTestCase stops the whole run.
        QVERIFY(fx->exec(familyRows()));
        app = new norva::ui::Application;
        app->setExceptionHandler([this](QObject *, const std::exception &e) { errors << QString::fromUtf8(e.what()); });
    }
    void cleanupTestCase()
    {
        // The application is deleted before the fixture, in the reverse order of their creation.
        delete app;
        delete fx;
    }
    void init() { errors.clear(); }

    // --- generation 5: operators, case modes, literal words ---

    void operators_data()
    {
        // Each row names the search column and operator as chosen in the combos, the word typed,
        // and either the rows expected to stay on screen or the value Open returns when exactly
        // one row matches.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("shown"); // rows left on screen (several rows)
        QTest::addColumn<QVariant>("result");   // Open's value (one row confirms)
        const QVariant none;
        // operators() searches descriptions in upper mode, so the lower-case word "bovino" matches
        // the upper-case descriptions.
        QTest::newRow("Iniciado") << "Descrição" << "Iniciado" << "bovino" << QStringList{"10", "20"} << none;
        QTest::newRow("Finalizado, one row confirms") << "Descrição" << "Finalizado" << "traseiro" << QStringList{}
                                                     << QVariant(20);
        QTest::newRow("Contendo, accented row too") << "Descrição" << "Contendo" << "bovin"
                                                    << QStringList{"10", "20", "40"} << none;
        // = on a code finds one row, which confirms the dialog at once: shown is empty and the
        // result is 30.
        QTest::newRow("= on a code") << "Código" << "=" << "30" << QStringList{} << QVariant(30);
        QTest::newRow("<") << "Código" << "<" << "30" << QStringList{"10", "20"} << none;
        QTest::newRow("<=") << "Código" << "<=" << "20" << QStringList{"10", "20"} << none;
        // > 130 leaves only 140, a single row, so the dialog confirms it; >= 130 leaves two rows,
        // and the dialog stays open.
        QTest::newRow(">") << "Código" << ">" << "130" << QStringList{} << QVariant(140);
        QTest::newRow(">=") << "Código" << ">=" << "130" << QStringList{"130", "140"} << none;
        // <> 10 leaves the other twelve codes; there is no 100 in the data, so the list jumps from
        // 90 to 110.
        QTest::newRow("<>") << "Código" << "<>" << "10" << QStringList{"20", "30", "40", "50", "60", "70", "80", "90",
                                                                       "110", "120", "130", "140"}
                            << none;
        // With no match the dialog neither confirms nor shows a row, and the Escape in search5
        // gives a null result.
        QTest::newRow("no row: stays open") << "Descrição" << "Contendo" << "CAPRINO" << QStringList{} << none;
    }
    void operators()
    {
        QFETCH(QString, column);
        QFETCH(QString, op);
        QFETCH(QString, word);
        QFETCH(QStringList, shown);
        QFETCH(QVariant, result);
        TF_PesquisaGlobal5 dlg;
        // Codes compare as numbers only on the bare column: the case functions make text of them.
        const Outcome out = search5(dlg, column, op, column == "Código" ? "exact" : "upper", word);
        QCOMPARE(out.shown, shown);
        // A single match both closes the dialog and yields a value, so closedBySearch must agree
        // with a non-null expected result.
        QCOMPARE(out.closedBySearch, !result.isNull());
        QCOMPARE(out.result.isNull(), result.isNull());
        if (!result.isNull())
            QCOMPARE(out.result.toInt(), result.toInt());
        QVERIFY(errors.isEmpty());
    }

    void caseModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("condition");
        // The condition column holds the exact WHERE line the search must produce; an empty
        // condition skips that check.
        QTest::newRow("upper") << "upper" << "Contendo" << "suino" << QVariant(30)
                               << "WHERE UPPER(\"Descrição\") LIKE :PESQUISA_VALOR ESCAPE '\\' ";
        QTest::newRow("lower") << "lower" << "Contendo" << "SUINO" << QVariant(30)
                               << "WHERE LOWER(\"Descrição\") LIKE :PESQUISA_VALOR ESCAPE '\\' ";
        // Exact mode compares the bare column with =, with no case function, LIKE or ESCAPE.
        QTest::newRow("exact, same case") << "exact" << "=" << "SUINO" << QVariant(30)
                                          << "WHERE \"Descrição\" = :PESQUISA_VALOR ";
        // In exact mode the lower-case word misses the upper-case row, so Open returns null.
        QTest::newRow("exact, other case") << "exact" << "=" << "suino" << QVariant() << QString();
        // Only a-z change case: the accented letter of the word stays as typed, as on the server.
        QTest::newRow("upper, accented word") << "upper" << "=" << "miúdos bovinos" << QVariant(40) << QString();
        QTest::newRow("lower, accented word") << "lower" << "=" << "MIúDOS BOVINOS" << QVariant(40) << QString();
    }
    void caseModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, op);
        QFETCH(QString, word);
        QFETCH(QVariant, result);
        QFETCH(QString, condition);
        TF_PesquisaGlobal5 dlg;
        const Outcome out = search5(dlg, "Descrição", op, mode, word);
        QCOMPARE(out.result.isNull(), result.isNull());
        if (!result.isNull())
            QCOMPARE(out.result.toInt(), result.toInt());
        // QStringList::contains compares whole elements, so a line must equal the condition
        // exactly, trailing space included.
        if (!condition.isEmpty())
            QVERIFY2(out.sql.contains(condition), qPrintable(out.sql.join('\n')));
    }

    // Whatever the word holds, it is matched as typed and the statement keeps its shape.
    void hostileWords_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QVariant>("result");
        // Each word carries a quote, a wildcard, a separator, a comment, a line break or the
        // parameter's own name; the first seven find a row whose code is the expected result, and
        // the last three match nothing and must give null.
        const QList<std::tuple<QString, QString, QVariant>> words{
            {"quote", "D'AGUA", 50},
            {"percent", "100%", 60},
            {"underscore", "A_B", 130},
            {"semicolon", "A;B", 80},
            {"line comment", "-- LIMPO", 90},
            {"block comment", "/* C */", 110},
            {"line break", "LINHA\nDUPLA", 120},
            {"statement", "'; DELETE FROM FAMILIA; --", QVariant()},
            {"marker", "/* Clausula ORDER BY */", QVariant()},
            {"parameter", ":PESQUISA_VALOR", QVariant()},
        };
        // Every word runs in both upper and lower mode, which gives twenty rows named like "upper,
        // quote".
        for (const QString &mode : {QStringLiteral("upper"), QStringLiteral("lower")})
            for (const auto &[name, word, result] : words)
                QTest::newRow(qPrintable(mode + ", " + name)) << mode << word << result;
    }
    void hostileWords()
    {
        QFETCH(QString, mode);
        QFETCH(QString, word);
        QFETCH(QVariant, result);
        // The count is taken before the search, so a word that ran as a statement would show up as
        // a different count at the end.
        const int before = familyCount();
        TF_PesquisaGlobal5 dlg;
        const Outcome out = search5(dlg, "Descrição", "Contendo", mode, word);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // Nothing stays on screen in any row: either one row matched and was confirmed, or none
        // matched.
        QCOMPARE(out.shown, QStringList{});
        QCOMPARE(out.result.isNull(), result.isNull());
        if (!result.isNull())
            QCOMPARE(out.result.toInt(), result.toInt());
        // "SELECT * FROM (", the caller's text, ")", WHERE marker, condition, ORDER BY marker.
        QCOMPARE(out.sql.size(), 6);
        // Index 4 is the condition line, and it holds only the parameter name, so the typed word
        // never becomes part of the statement text.
        QCOMPARE(out.sql[4], QString("WHERE %1(\"Descrição\") LIKE :PESQUISA_VALOR ESCAPE '\\' ")
                                 .arg(mode == "upper" ? "UPPER" : "LOWER"));
        QCOMPARE(familyCount(), before);
    }

    void predicadoWritesTheValueAsALiteral_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Contendo trims the value, as " abc " shows, and puts a % on both sides of it.
        QTest::newRow("Contendo") << "Contendo" << " abc " << "LIKE '%abc%' ESCAPE '\\' ";
        QTest::newRow("Iniciado") << "Iniciado" << "abc" << "LIKE 'abc%' ESCAPE '\\' ";
        QTest::newRow("Finalizado") << "Finalizado" << "abc" << "LIKE '%abc' ESCAPE '\\' ";
        // A single quote inside the value is doubled in the literal.
        QTest::newRow("quote doubled") << "=" << "D'AGUA" << "= 'D''AGUA' ";
        QTest::newRow("wildcards escaped") << "Contendo" << "5%_\\" << "LIKE '%5\\%\\_\\\\%' ESCAPE '\\' ";
        // A number is written as a quoted text literal too.
        QTest::newRow("number as text") << ">=" << "7" << ">= '7' ";
    }
    void predicadoWritesTheValueAsALiteral()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // Predicado is static and is called without a dialog, so the literal it writes is checked
        // apart from any query.
        QCOMPARE(TF_PesquisaGlobal5::Predicado(op, value), expected);
    }

    // Two searches with different words must leave the same statement text, so the second search
    // replaces the first condition rather than adding to it, and the word itself stays out of the
    // text.
    void searchingTwiceKeepsOneConditionLine()
    {
        TF_PesquisaGlobal5 dlg;
        QStringList first, second;
        whenShown(&dlg, [&] {
            auto *word = dlg.findChild<QLineEdit *>("Word_Search");
            typeAndSearch(word, "BOVINO");
            first = dlg.Query()->sql();
            typeAndSearch(word, "PATA");
            second = dlg.Query()->sql();
            QTest::keyClick(word, Qt::Key_Escape);
        });
        QVERIFY(dlg.Open(familySql, 1, 2, 3, pgWordSearch, QString()).isNull());
        // Identical statement text is possible only because the word goes through :PESQUISA_VALOR,
        // not into the text.
        QCOMPARE(first, second);
        QCOMPARE(conditionLines(second), 1);
        // The WHERE marker must still appear exactly once after two searches.
        QCOMPARE(second.filter("/* Clausula WHERE */").size(), 1);
    }

    void escapeReturnsNullFromAnywhere_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("search box") << "Word_Search";
        QTest::newRow("grid") << "DBGrid1";
        QTest::newRow("operator list") << "ComboBox2";
    }
    // Escape must cancel from the search box, the grid or the operator combo alike.
    void escapeReturnsNullFromAnywhere()
    {
        QFETCH(QString, focus);
        TF_PesquisaGlobal5 dlg;
        whenShown(&dlg, [&] {
            auto *w = dlg.findChild<QWidget *>(focus);
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(dlg.Open(familySql, 1, 2, 3, pgWordSearch, QString()).isNull());
        // A cancel also leaves the query closed.
        QVERIFY(!dlg.Query()->isActive());
    }

    void enterInTheGridConfirmsTheCurrentRow()
    {
        TF_PesquisaGlobal5 dlg;
        whenShown(&dlg, [&] {
            auto *grid = dlg.findChild<DataGrid *>("DBGrid1");
            grid->setFocus();
            // Two Down presses move to the third row, and with result column 2 Open returns that
            // row's description, SUINO.
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QCOMPARE(dlg.Open(familySql, 2, 2, 3, pgWordSearch, QString()).toString(), QString("SUINO"));
    }

    void doubleClickConfirms()
    {
        TF_PesquisaGlobal5 dlg;
        whenShown(&dlg, [&] {
            auto *grid = dlg.findChild<DataGrid *>("DBGrid1");
            // Row 1 of the model holds code 20; the single click makes it current and the double
            // click confirms it.
            const QRect cell = grid->visualRect(grid->model()->index(1, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        });
        QCOMPARE(dlg.Open(familySql, 1, 2, 3, pgWordSearch, QString()).toInt(), 20);
    }

    void titleClickOrdersAscendingKeepingTheSearch()
    {
        TF_PesquisaGlobal5 dlg;
        QStringList once, twice, lines;
        whenShown(&dlg, [&] {
            typeAndSearch(dlg.findChild<QLineEdit *>("Word_Search"), "PATA");
            auto *grid = dlg.findChild<DataGrid *>("DBGrid1");
            // Clicking the same title twice must keep ascending order both times, whereas
            // generation 1 toggles the order.
            clickTitle(grid->horizontalHeader(), 1);
            once = columnTexts(grid, 1);
            clickTitle(grid->horizontalHeader(), 1);
            twice = columnTexts(grid, 1);
            lines = dlg.Query()->sql();
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        // The order field "Código" is passed, but the title click replaces it, and exactly one
        // ORDER BY line on Descrição is left.
        dlg.Open("SELECT CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\" FROM NORVA_PCP.FAMILIA", 1, 2, 3,
                 pgWordSearch, "Código");
        QCOMPARE(once, (QStringList{"PATA AXB", "PATA A_B"})); // X sorts before the underscore
        QCOMPARE(twice, once);
        QCOMPARE(lines.last(), QString("ORDER BY \"Descrição\""));
        // Exactly one ORDER BY line, so the sort from the click replaced any earlier one.
        QCOMPARE(std::count_if(lines.cbegin(), lines.cend(), [](const QString &l) { return l.startsWith("ORDER BY "); }), 1);
        QCOMPARE(conditionLines(lines), 1);
        QVERIFY(errors.isEmpty());
    }

    void orderFieldOrdersTheFirstOpening()
    {
        TF_PesquisaGlobal5 dlg;
        QStringList codes;
        whenShown(&dlg, [&] {
            codes = columnTexts(dlg.findChild<DataGrid *>("DBGrid1"), 0);
            dlg.reject();
        });
        // The order field is given with spaces around it and still sorts the first opening by
        // code.
        dlg.Open("SELECT CODIGO_FAMILIA \"Código\" FROM NORVA_PCP.FAMILIA WHERE CODIGO_FAMILIA < 40", 1, 1, 3,
                 pgWordSearch, " Código ");
        QCOMPARE(codes, (QStringList{"10", "20", "30"}));
    }

    void rowIdIsNeitherOfferedNorShown()
    {
        TF_PesquisaGlobal5 dlg;
        QStringList offered;
        QString selected;
        bool hidden = false;
        whenShown(&dlg, [&] {
            auto *columns = dlg.findChild<QComboBox *>("ComboBox1");
            for (int i = 0; i < columns->count(); ++i)
                offered << columns->itemText(i);
            selected = columns->currentText();
            hidden = dlg.findChild<DataGrid *>("DBGrid1")->isColumnHidden(0);
            dlg.reject();
        });
        // ROWID is the first column, so default field 3 counts it and selects Descrição; the combo
        // leaves ROWID out and the grid hides column 0.
        dlg.Open("SELECT ROWID, CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\" FROM NORVA_PCP.FAMILIA", 2, 3, 3,
                 pgWordSearch, QString());
        QCOMPARE(offered, (QStringList{"Código", "Descrição"}));
        QCOMPARE(selected, QString("Descrição"));
        QVERIFY(hidden);
    }

    void singleStyleShowsTheGridOnly()
    {
        TF_PesquisaGlobal5 dlg;
        bool panel = true, focusInGrid = false;
        whenShown(&dlg, [&] {
            panel = dlg.findChild<QWidget *>("Panel1")->isVisible();
            focusInGrid = QApplication::focusWidget() == dlg.findChild<DataGrid *>("DBGrid1");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3); // the F3 entry is off
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        // In pgSingle style the search panel is hidden, focus starts in the grid, and Return
        // confirms the first row, code 10; Tag is expected to stay 0.
        QCOMPARE(dlg.Open(familySql, 1, 2, 3, pgSingle, QString()).toInt(), 10);
        QVERIFY(!panel);
        QVERIFY(focusInGrid);
        QCOMPARE(dlg.Tag(), 0);
    }

    void searchButtonFollowsTheWord()
    {
        TF_PesquisaGlobal5 dlg;
        bool emptyWord = true, withWord = false, f3Searched = false;
        whenShown(&dlg, [&] {
            auto *word = dlg.findChild<QLineEdit *>("Word_Search");
            auto *button = dlg.findChild<QToolButton *>("B_Localiza");
            word->clear();
            // With an empty word the search button is off, and a single typed character turns it
            // on.
            emptyWord = button->isEnabled();
            QTest::keyClicks(word, "X");
            withWord = button->isEnabled();
            word->clear();
            QTest::keyClick(word, Qt::Key_F3); // F3 searches an empty word all the same
            f3Searched = conditionLines(dlg.Query()->sql()) == 1;
            dlg.reject();
        });
        dlg.Open(familySql, 1, 2, 3, pgWordSearch, QString());
        QVERIFY(!emptyWord);
        QVERIFY(withWord);
        QVERIFY(f3Searched);
    }

    // Open itself throws DatabaseError for the bad statement, and the dialog must not be left on
    // screen.
    void invalidQueryRaisesAndShowsNothing()
    {
        TF_PesquisaGlobal5 dlg;
        QVERIFY_THROWS_EXCEPTION(norva::db::DatabaseError,
                                 dlg.Open("SELECT * FROM NO_SUCH_TABLE", 1, 2, 3, pgWordSearch, QString()));
        QVERIFY(!dlg.isVisible());
    }

    void theWordSurvivesBetweenOpenings()
    {
        TF_PesquisaGlobal5 dlg;
        search5(dlg, "Descrição", "Contendo", "upper", "bovino");
        QString offered;
        whenShown(&dlg, [&] {
            auto *word = dlg.findChild<QLineEdit *>("Word_Search");
            // At the next opening of the same dialog object, the word from the earlier search is
            // offered again, already selected.
            offered = word->hasSelectedText() ? word->selectedText() : QString();
            dlg.reject();
        });
        dlg.Open(familySql, 1, 2, 3, pgWordSearch, QString());
        QCOMPARE(offered, QString("bovino"));
    }

    // --- generation 2 ---

    void generation2OperatorOrderAndRowsStay()
    {
        // Generation 2 preselects Finalizado, keeps ROWID among the offered columns and stays open
        // after a search that finds one row; Return in the grid then confirms that row.
        TF_PesquisaGlobal2 dlg;
        QString preselected;
        bool open = false;
        QStringList offered;
        whenShown(&dlg, [&] {
            preselected = dlg.findChild<QComboBox *>("ComboBox2")->currentText();
            auto *columns = dlg.findChild<QComboBox *>("ComboBox1");
            for (int i = 0; i < columns->count(); ++i)
                offered << columns->itemText(i);
            typeAndSearch(dlg.findChild<QLineEdit *>("Word_Search"), "DIANTEIRO"); // "Finalizado": one row
            open = dlg.isVisible();
            QTest::keyClick(dlg.findChild<DataGrid *>("DBGrid1"), Qt::Key_Return);
        });
        // With ROWID as column 1, result column 2 is the code, so the confirmed DIANTEIRO row
        // gives 10.
        const QVariant v = dlg.Open("SELECT ROWID, CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\" "
                                    "FROM NORVA_PCP.FAMILIA",
                                    2, 3, 3, pgWordSearch);
        QCOMPARE(preselected, QString("Finalizado"));
        QVERIFY(open);
        QCOMPARE(offered, (QStringList{"ROWID", "Código", "Descrição"}));
        QCOMPARE(v.toInt(), 10);
    }

    // --- generation 1 ---

    void generation1SearchesThroughItsParameter()
    {
        // Generation 1 takes its statement, result field and WordSearch switch as members set
        // before Open, and it searches by filling the WordSearch parameter instead of adding a
        // condition.
        TF_PesquisaGlobal dlg;
        dlg.Query()->setSqlText("SELECT CODIGO_FAMILIA, DESCRICAO FROM NORVA_PCP.FAMILIA\n"
                                "WHERE UPPER(DESCRICAO) LIKE :WordSearch");
        dlg.ResultField = 1;
        dlg.WordSearch = true;
        QString opening, searched;
        QStringList shown;
        bool escapeInPanel = false;
        whenShown(&dlg, [&] {
            // At opening the parameter holds "%%", which matches every description.
            opening = dlg.Query()->paramByName("WordSearch").value().toString();
            auto *word = dlg.findChild<QLineEdit *>("Word_Search");
            QTest::mouseClick(dlg.findChild<QRadioButton *>("RadioIniciado"), Qt::LeftButton);
            word->setFocus();
            QTest::keyClicks(word, "pata");
            QTest::keyClick(word, Qt::Key_Escape); // the menu is the grid's: nothing happens here
            escapeInPanel = dlg.isVisible();
            QTest::keyClick(word, Qt::Key_Return);
            // RadioIniciado with "pata" gives "PATA%": the word is upper-cased and a trailing % is
            // added.
            searched = dlg.Query()->paramByName("WordSearch").value().toString();
            auto *grid = dlg.findChild<DataGrid *>("DBGrid1");
            shown = columnTexts(grid, 0);
            // The search leaves 130 and 140; Down moves to 140, which Return confirms.
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QCOMPARE(dlg.Open().toInt(), 140);
        QCOMPARE(opening, QString("%%"));
        QVERIFY(escapeInPanel);
        QCOMPARE(searched, QString("PATA%"));
        QCOMPARE(shown, (QStringList{"130", "140"}));
        // GetResults reads other columns of the confirmed row by position; column 2 is the
        // description.
        QCOMPARE(dlg.GetResults(2).toString(), QString("PATA AXB"));

        // A cancel keeps the values of the last confirmed row.
        whenShown(&dlg, [&] { QTest::keyClick(dlg.findChild<DataGrid *>("DBGrid1"), Qt::Key_Escape); });
        QVERIFY(dlg.Open().isNull());
        // The cancelled opening leaves GetResults on 140 from the earlier confirmation.
        QCOMPARE(dlg.GetResults(1).toInt(), 140);
    }

    void generation1TitleClickTogglesTheOrder()
    {
        TF_PesquisaGlobal dlg;
        dlg.Query()->setSqlText("SELECT CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\" FROM NORVA_PCP.FAMILIA\n"
                                "WHERE CODIGO_FAMILIA IN (10, 20, 30)");
        dlg.WordSearch = false;
        QList<QStringList> orders;
        QStringList texts;
        whenShown(&dlg, [&] {
            auto *grid = dlg.findChild<DataGrid *>("DBGrid1");
            // Three clicks on the same title must give ascending, descending, then ascending
            // order, each rewriting sqlText with a single order-by clause and a marker comment.
            for (int i = 0; i < 3; ++i) {
                clickTitle(grid->horizontalHeader(), 0);
                orders << columnTexts(grid, 0);
                texts << dlg.Query()->sqlText();
            }
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        QVERIFY(dlg.Open().isNull());
        QVERIFY(errors.isEmpty());
        const QStringList up{"10", "20", "30"}, down{"30", "20", "10"};
        QCOMPARE(orders, (QList<QStringList>{up, down, up}));
        // The rebuilt text writes where and order by in lower case after the original condition.
        QVERIFY2(texts[0].endsWith("where CODIGO_FAMILIA IN (10, 20, 30) order by \"Código\" ASC /* ORDER ASC */"),
                 qPrintable(texts[0]));
        QVERIFY2(texts[1].endsWith("order by \"Código\" DESC /* ORDER DESC */"), qPrintable(texts[1]));
        QCOMPARE(texts[1].count("order by"), 1);
    }

    void generation1BadFilterRestoresTheText()
    {
        TF_PesquisaGlobal dlg;
        // The text analysis cuts at the first "order by": here inside the sub-select, which breaks it.
        const QString text = "SELECT * FROM (SELECT CODIGO_FAMILIA \"Código\" FROM NORVA_PCP.FAMILIA ORDER BY 1)\n"
                             "WHERE \"Código\" > 0";
        dlg.Query()->setSqlText(text);
        QString message, after;
        int rows = 0;
        whenShown(&dlg, [&] {
            auto *grid = dlg.findChild<DataGrid *>("DBGrid1");
            // The next message is answered ahead of time and its text is kept in message, so the
            // error box does not hold up the title click.
            answerNextMessage(&dlg, &message);
            clickTitle(grid->horizontalHeader(), 0);
            after = dlg.Query()->sqlText();
            rows = columnTexts(grid, 0).size();
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        dlg.Open();
        QVERIFY2(message.contains("Erro no filtro!"), qPrintable(message));
        // After the failed filter the statement is restored word for word and all 13 rows stay.
        QCOMPARE(after, text);
        QCOMPARE(rows, 13);
        QVERIFY(errors.isEmpty()); // ends silently
    }
};

QTEST_MAIN(TestPesquisaGlobal)
#include "tst_pesquisaglobal.moc"
