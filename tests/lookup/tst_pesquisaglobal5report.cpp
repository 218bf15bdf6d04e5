// The report lookup: active / inactive filter, red inactive rows, multi-selection and the
// parameter record, driven with keys and clicks over the plant database.

#include "C_PesquisaGlobal5Report.h"
#include "LookupDriver.h"
#include "LookupFixture.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Five codes with the ativo column; only 10, 20 and 30 show by default, so 40 and 110 are the
// inactive ones.
const QString activeSql = QStringLiteral(
    "SELECT CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\", ativo FROM NORVA_PCP.FAMILIA "
    "WHERE CODIGO_FAMILIA IN (10, 20, 30, 40, 110)");
// The leading constant SEL column becomes the tick column in multi-selection, and its header is
// shown empty.
const QString multiSql = QStringLiteral(
    "SELECT 0 AS SEL, CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\" FROM NORVA_PCP.FAMILIA "
    "WHERE CODIGO_FAMILIA IN (10, 20, 30)");

// The report dialog's grid is looked up as a plain QTableView named cxGrid1.
QTableView *gridOf(QDialog &d)
{
    return d.findChild<QTableView *>("cxGrid1");
}

// Clicks the check box of a row in the selection column.
void tick(QTableView *grid, int row)
{
    // The indicator's place is worked out by the style from an option marked as having a check
    // indicator, so the click lands on the box and not just anywhere in the cell.
    QStyleOptionViewItem opt;
    opt.initFrom(grid);
    opt.rect = grid->visualRect(grid->model()->index(row, 0));
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// Pixels of a clearly red text in a row of the grid.
int redPixels(QTableView *grid, int row)
{
    // The grid is grabbed as drawn, so the colour is read from pixels rather than from the model.
    const QImage image = grid->viewport()->grab().toImage();
    // Only the code and description cells of the row are scanned.
    const QRect r = grid->visualRect(grid->model()->index(row, 2)).united(grid->visualRect(grid->model()->index(row, 1)));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += (c.red() > 150 && c.green() < 90 && c.blue() < 90) ? 1 : 0;
        }
    return n;
}

} // namespace

// Each test fills parametrosPesquisa before Open, which returns an optional list of keys; no value
// means nothing was chosen.
class TestPesquisaGlobal5Report : public QObject
{
    Q_OBJECT
    PlantFixture *fx = nullptr;
    norva::ui::Application *app = nullptr;
    QStringList errors;

    // True when the record is back at its resting values; tests check it after a confirm, a cancel
    // and a failure.
    static bool isDefault(const TParametrosPesquisa &p)
    {
        return p.Sql.isEmpty() && p.ResultField.toInt() == 1 && p.DefaultField.toInt() == 2
            && p.DefaultOperator.toInt() == 3 && p.nomeCampoAtivo.isEmpty() && p.Style == pgWordSearch
            && !p.utilizaMultiplasSelecao;
    }

private slots:
    void initTestCase()
    {
        fx = new PlantFixture;
        QVERIFY(fx->exec(familyRows()));
        app = new norva::ui::Application;
        // Exceptions from event handling are collected, not thrown, so a test can count exactly
        // one.
        app->setExceptionHandler([this](QObject *, const std::exception &e) { errors << QString::fromUtf8(e.what()); });
    }
    void cleanupTestCase()
    {
        delete app;
        delete fx;
    }
    void init() { errors.clear(); }

    void flagPanelFiltersAndPaintsInactiveRowsRed()
    {
        TF_PesquisaGlobal5Report dlg;
        dlg.parametrosPesquisa.Sql = activeSql;
        bool panel = false, ativos = false;
        QStringList activeOnly, all;
        QList<int> red;
        QString message;
        QStringList afterMessage;
        whenShown(&dlg, [&] {
            panel = dlg.findChild<QWidget *>("pnlAtivo")->isVisible();
            ativos = dlg.findChild<QCheckBox *>("chkAtivos")->isChecked();
            QTableView *grid = gridOf(dlg);
            activeOnly = columnTexts(grid, 1);
            QTest::mouseClick(dlg.findChild<QCheckBox *>("chkInativos"), Qt::LeftButton);
            all = columnTexts(grid, 1);
            // Focus, current index and selection are cleared so highlight colours do not mix with
            // the red of inactive rows in the grabbed image.
            grid->clearFocus();
            grid->setCurrentIndex(QModelIndex());
            grid->selectionModel()->clearSelection();
            for (int r = 0; r < all.size(); ++r)
                red << redPixels(grid, r);
            // Unticking Inativos and then Ativos leaves neither situation ticked, which raises the
            // message; the query keeps the last search that ran, the active-only one.
            QTest::mouseClick(dlg.findChild<QCheckBox *>("chkInativos"), Qt::LeftButton);
            answerNextMessage(&dlg, &message);
            QTest::mouseClick(dlg.findChild<QCheckBox *>("chkAtivos"), Qt::LeftButton);
            afterMessage = dlg.Query()->sql();
            dlg.reject();
        });
        QVERIFY(!dlg.Open().has_value());
        QVERIFY(panel);
        QVERIFY(ativos);
        QCOMPARE(activeOnly, (QStringList{"10", "20", "30"}));
        QCOMPARE(all, (QStringList{"10", "20", "30", "40", "110"}));
        // Five rows: 10, 20 and 30 must have no red pixels, while 40 and 110 must have some.
        QCOMPARE(red.size(), 5);
        for (int r = 0; r < 3; ++r)
            QVERIFY2(red[r] == 0, qPrintable(QString("row %1 red").arg(r)));
        QVERIFY(red[3] > 0);
        QVERIFY(red[4] > 0);
        QVERIFY2(message.contains("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), qPrintable(message));
        QCOMPARE(afterMessage.last(), QString("AND \"ATIVO\" = 1")); // the last search that ran
        QVERIFY(errors.isEmpty());
    }

    void flagColumnIsNeitherShownNorSearchable()
    {
        TF_PesquisaGlobal5Report dlg;
        dlg.parametrosPesquisa.Sql = activeSql;
        QStringList offered;
        QList<bool> hidden;
        whenShown(&dlg, [&] {
            auto *columns = dlg.findChild<QComboBox *>("ComboBox1");
            for (int i = 0; i < columns->count(); ++i)
                offered << columns->itemText(i);
            // Eleven grid columns are checked: column 0 and every column from 3 on are hidden,
            // which leaves code and description.
            for (int c = 0; c < 11; ++c)
                hidden << gridOf(dlg)->isColumnHidden(c);
            dlg.reject();
        });
        dlg.Open();
        QCOMPARE(offered, (QStringList{"Código", "Descrição"}));
        QCOMPARE(hidden, (QList<bool>{true, false, false, true, true, true, true, true, true, true, true}));
    }

    // The opening search never confirms; the user's search does.
    void oneRowConfirmsOnlyWhenTheUserSearches()
    {
        TF_PesquisaGlobal5Report dlg;
        dlg.parametrosPesquisa.Sql = activeSql;
        // Typing suino finds one active row and closes the dialog, which returns code 30.
        whenShown(&dlg, [&] { typeAndSearch(dlg.findChild<QLineEdit *>("Word_Search"), "suino"); });
        auto first = dlg.Open();
        QVERIFY(first.has_value());
        QCOMPARE(*first, QStringList{"30"});

        // Sql is set again because the record is back at its defaults after the confirmed Open.
        dlg.parametrosPesquisa.Sql = activeSql;
        bool stayed = false;
        QStringList shown;
        // Nothing is typed this time; the opening already shows only 30, yet the dialog stays open
        // until Return.
        whenShown(&dlg, [&] {
            stayed = dlg.isVisible();
            shown = columnTexts(gridOf(dlg), 1);
            QTest::keyClick(gridOf(dlg), Qt::Key_Return);
        });
        auto second = dlg.Open();
        QVERIFY(stayed);
        QCOMPARE(shown, QStringList{"30"});
        QVERIFY(second.has_value());
        QCOMPARE(*second, QStringList{"30"});
    }

    void multiSelectionReturnsTickedKeysInQueryOrder()
    {
        TF_PesquisaGlobal5Report dlg;
        dlg.parametrosPesquisa.Sql = multiSql;
        dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
        bool buttons = false;
        QString selCaption;
        whenShown(&dlg, [&] {
            buttons = dlg.findChild<QWidget *>("pnlMultiplasSelecao")->isVisible();
            selCaption = gridOf(dlg)->model()->headerData(0, Qt::Horizontal).toString();
            typeAndSearch(dlg.findChild<QLineEdit *>("Word_Search"), "");
            // Ticking rows 2 and then 0 still returns 10, 30 in query order, not tick order.
            tick(gridOf(dlg), 2);
            tick(gridOf(dlg), 0);
            QTest::mouseClick(dlg.findChild<QToolButton *>("B_OK"), Qt::LeftButton);
        });
        auto keys = dlg.Open();
        QVERIFY(buttons);
        QVERIFY(selCaption.isEmpty());
        QVERIFY(keys.has_value());
        QCOMPARE(*keys, (QStringList{"10", "30"}));
        // Confirming resets the record to its defaults.
        QVERIFY(isDefault(dlg.parametrosPesquisa));
        // Ticks never reach the database.
        QVERIFY(errors.isEmpty());
    }

    void multiSelectionCases_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("nothing ticked: an empty list") << "none" << QStringList{};
        QTest::newRow("one row found: returned unticked") << "one" << QStringList{"20"};
        QTest::newRow("select all") << "all" << QStringList{"10", "20", "30"};
        // Ticking row 0 and then inverting leaves 20 and 30.
        QTest::newRow("invert after one tick") << "invert" << QStringList{"20", "30"};
        QTest::newRow("clear after select all") << "clear" << QStringList{};
        QTest::newRow("a new search drops the ticks") << "research" << QStringList{};
        // The double click ticks row 1 on top of row 0's tick and confirms, which gives 10 and 20.
        QTest::newRow("double click ticks and confirms") << "double" << QStringList{"10", "20"};
    }
    void multiSelectionCases()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, keys);
        TF_PesquisaGlobal5Report dlg;
        dlg.parametrosPesquisa.Sql = multiSql;
        dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
        whenShown(&dlg, [&] {
            auto *word = dlg.findChild<QLineEdit *>("Word_Search");
            QTableView *grid = gridOf(dlg);
            auto click = [&](const char *name) { QTest::mouseClick(dlg.findChild<QToolButton *>(name), Qt::LeftButton); };
            typeAndSearch(word, "");
            if (action == "one") {
                // A single row found by the user confirms at once.
                typeAndSearch(word, "TRASEIRO");
                // return skips B_OK because the single match has already closed the dialog,
                // unticked.
                return;
            }
            if (action == "all")
                click("b_SelecionarTodos");
            if (action == "invert") {
                tick(grid, 0);
                click("b_InverterSelecao");
            }
            if (action == "clear") {
                click("b_SelecionarTodos");
                click("b_DesmarcarTodos");
            }
            if (action == "research") {
                tick(grid, 0);
                typeAndSearch(word, "");
            }
            if (action == "double") {
                tick(grid, 0);
                // The double click lands on row 1's description cell, away from the tick column.
                const QRect cell = grid->visualRect(grid->model()->index(1, 2));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                return;
            }
            click("B_OK");
        });
        auto result = dlg.Open();
        QVERIFY(result.has_value());
        QCOMPARE(*result, keys);
    }

    void cancelResetsTheRecordAndTheNextOpenHasNoSource()
    {
        TF_PesquisaGlobal5Report dlg;
        dlg.parametrosPesquisa.Sql = activeSql;
        dlg.parametrosPesquisa.ResultField = 2;
        dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
        // Escape cancels with ResultField 2 and multi-selection set, and the record must be back
        // at its defaults.
        whenShown(&dlg, [&] { QTest::keyClick(dlg.findChild<QLineEdit *>("Word_Search"), Qt::Key_Escape); });
        QVERIFY(!dlg.Open().has_value());
        QVERIFY(isDefault(dlg.parametrosPesquisa));

        bool shown = false;
        // With Sql now empty, the second Open returns nothing without ever showing the dialog.
        whenShown(&dlg, [&] { shown = true; dlg.reject(); });
        QVERIFY(!dlg.Open().has_value());
        QVERIFY(!shown);
        QVERIFY(errors.isEmpty()); // no message either
    }

    // A failing caller statement returns no value, puts nothing into errors, and still resets the
    // record.
    void failingCallerQueryGivesNothingSilently()
    {
        TF_PesquisaGlobal5Report dlg;
        dlg.parametrosPesquisa.Sql = "SELECT * FROM NO_SUCH_TABLE";
        dlg.parametrosPesquisa.DefaultField = 1;
        QVERIFY(!dlg.Open().has_value());
        QVERIFY(isDefault(dlg.parametrosPesquisa));
        QVERIFY(errors.isEmpty());
    }

    void searchErrorsAreShownAndTheDialogStays()
    {
        QVERIFY(fx->exec({"CREATE TABLE TEMP_FAMILIA AS SELECT * FROM FAMILIA"}));
        TF_PesquisaGlobal5Report dlg;
        dlg.parametrosPesquisa.Sql = "SELECT CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\" FROM TEMP_FAMILIA";
        bool stayed = false;
        int rows = -1;
        whenShown(&dlg, [&] {
            dlg.Query()->close(); // the open cursor would hold the table
            // The table is dropped under the open dialog so that the next search fails.
            QVERIFY(fx->exec({"DROP TABLE TEMP_FAMILIA"}));
            typeAndSearch(dlg.findChild<QLineEdit *>("Word_Search"), "BOVINO");
            stayed = dlg.isVisible();
            rows = gridOf(dlg)->model()->rowCount();
            dlg.reject();
        });
        QVERIFY(!dlg.Open().has_value());
        QVERIFY(stayed);
        QCOMPARE(rows, 0);
        // The failure reaches the handler once, its message names the table, and the grid is left
        // with no rows.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains("TEMP_FAMILIA", Qt::CaseInsensitive), qPrintable(errors[0]));
    }

    void quoteInTheWordFindsTheRow_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::newRow("upper") << "RadioMaiuscula";
        QTest::newRow("lower") << "RadioMinuscula";
    }
    void quoteInTheWordFindsTheRow()
    {
        QFETCH(QString, radio);
        TF_PesquisaGlobal5Report dlg;
        dlg.parametrosPesquisa.Sql = "SELECT CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\" FROM NORVA_PCP.FAMILIA";
        whenShown(&dlg, [&] {
            QTest::mouseClick(dlg.findChild<QWidget *>(radio), Qt::LeftButton);
            // A lower-case word with a quote finds code 50 in either case mode.
            typeAndSearch(dlg.findChild<QLineEdit *>("Word_Search"), "d'agua");
        });
        auto result = dlg.Open();
        QVERIFY(result.has_value());
        QCOMPARE(*result, QStringList{"50"});
        QVERIFY(errors.isEmpty());
    }
};

QTEST_MAIN(TestPesquisaGlobal5Report)
#include "tst_pesquisaglobal5report.moc"
