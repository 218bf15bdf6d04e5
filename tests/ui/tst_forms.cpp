/*
 * Qt Test cases for the two window bases, the single form and the consult form: how they route Esc
 * and Enter, when they run their create and show handlers, how they build sorted SQL, and how a
 * grid title click sorts the query again. initTestCase builds a database fixture with a three-row
 * table. It also builds an Application whose exception handler collects messages into m_errors, so
 * tests can check that failures reached it. Before each test, init opens a fresh parameterised
 * query, and cleanup drops it. makeScreen places the same set of controls into any form, and the
 * order it creates them in is the focus order that the keyboard tests depend on.
 */
#include "C_Consult_Form5.h"
#include "C_Form5.h"
#include "ModalCloser.h"
#include "PlantFixture.h"
#include "lookup/NumEdit.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/SqlMarkers.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using norva::ui::DataGrid;

namespace {

// A descendant that replaces the close handler: Esc must run the replacement.
template <class Base>
class KeepOpen : public Base
{
public:
    // Counts calls to the replacement handler. The override does not call the base handler, so Esc
    // leaves the window open and the count is the only trace of the call.
    int clicks = 0;
    void B_SairClick(QObject *) override { ++clicks; }
};

// A window of each base with an edit, a numeric edit, a grid and a memo.
struct Screen
{
    // Only the form is owned here; the widget pointers refer to children of the client widget.
    std::unique_ptr<TF_Single_Form5> form;
    QLineEdit *edit = nullptr;
    TNumEdit *num = nullptr;
    DataGrid *grid = nullptr;
    QPlainTextEdit *memo = nullptr;
    // A control after the memo, so the memo is not last in the focus order; the memo test then
    // shows that Return stays in the memo instead of moving on.
    QLineEdit *last = nullptr;
};

// Creates the edit, numeric edit, grid, memo and trailing edit in that order, so Qt's default
// focus order is the same. The query may be null; the grid is then left without one.
Screen makeScreen(std::unique_ptr<TF_Single_Form5> form, norva::db::Query *query)
{
    Screen s;
    s.form = std::move(form);
    auto *client = new QWidget;
    auto *layout = new QVBoxLayout(client);
    s.edit = new QLineEdit(client);
    s.num = new TNumEdit(client);
    s.grid = new DataGrid(client);
    s.memo = new QPlainTextEdit(client);
    s.last = new QLineEdit(client);
    for (QWidget *w : {static_cast<QWidget *>(s.edit), static_cast<QWidget *>(s.num),
                       static_cast<QWidget *>(s.grid), static_cast<QWidget *>(s.memo),
                       static_cast<QWidget *>(s.last)})
        layout->addWidget(w);
    s.form->setClientWidget(client);
    if (query)
        s.grid->setQuery(query);
    s.form->resize(500, 400);
    s.form->show();
    // Makes the form the active window so key clicks reach it; the tests still wait with
    // qWaitForWindowActive before typing.
    QApplication::setActiveWindow(s.form.get());
    return s;
}

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlantFixture> m_db;
    std::unique_ptr<norva::db::Query> m_query;
    std::unique_ptr<norva::ui::Application> m_app;
    QStringList m_errors;

    // Maps a data-row kind to a form. Any string other than the first three gives the consult form
    // with the replaced close handler, and that is how "consult, replaced close" is served.
    std::unique_ptr<TF_Single_Form5> makeForm(const QString &kind)
    {
        if (kind == QLatin1String("single"))
            return TF_Single_Form5::create<TF_Single_Form5>();
        if (kind == QLatin1String("consult"))
            return TF_Single_Form5::create<TF_Consult_Form5>();
        if (kind == QLatin1String("single, replaced close"))
            return TF_Single_Form5::create<KeepOpen<TF_Single_Form5>>();
        return TF_Single_Form5::create<KeepOpen<TF_Consult_Form5>>();
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<PlantFixture>();
        // The rows are inserted out of order (CODIGO 3, 1, 2), so each sort shows up as a change:
        // by NOME the order is alfa, beta, gama, and by CODIGO it is 1, 2, 3.
        QVERIFY(m_db->exec({
            QStringLiteral("CREATE TABLE PRODUTO_TESTE (CODIGO INTEGER, NOME TEXT, VALOR REAL)"),
            QStringLiteral("INSERT INTO PRODUTO_TESTE VALUES (3, 'alfa', 30.5)"),
            QStringLiteral("INSERT INTO PRODUTO_TESTE VALUES (1, 'gama', 10.0)"),
            QStringLiteral("INSERT INTO PRODUTO_TESTE VALUES (2, 'beta', 20.25)"),
        }));
        // The exception handler stores each message instead of letting it escape, so a failed
        // re-open can be counted and inspected.
        m_app = std::make_unique<norva::ui::Application>();
        m_app->setExceptionHandler(
            [this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
    }

    void init()
    {
        m_errors.clear();
        m_query = std::make_unique<norva::db::Query>();
        // With MINIMO bound to 1, all three rows are selected. The parameter lets the title-click
        // test check that a bound value survives the rewritten SQL text.
        m_query->setSql({QStringLiteral("SELECT CODIGO, NOME, VALOR"), QStringLiteral("FROM PRODUTO_TESTE"),
                         QStringLiteral("WHERE CODIGO >= :MINIMO")});
        m_query->paramByName(QStringLiteral("MINIMO")).setAsInteger(1);
        m_query->open();
    }

    void cleanup() { m_query.reset(); }

    void cleanupTestCase()
    {
        // The application is torn down before the database fixture, the reverse of the order they
        // were created in.
        m_app.reset();
        m_db.reset();
    }

    void layoutOfTheBases()
    {
        TF_Global_Form5 global;
        QCOMPARE(global.windowTitle(), QStringLiteral("<Inserir um Título>"));
        QCOMPARE(global.size(), QSize(398, 210));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(global.minimumSize(), global.maximumSize()); // not sizeable
        QCOMPARE(global.Panel_ToolBar()->maximumHeight(), 37);

        auto consult = TF_Single_Form5::create<TF_Consult_Form5>();
        auto *c = static_cast<TF_Consult_Form5 *>(consult.get());
        QCOMPARE(c->windowTitle(), QStringLiteral("F_Consult_Form5"));
        QCOMPARE(c->B_Sair()->text(), QStringLiteral("&Sair"));
        QCOMPARE(c->B_Sair()->toolTip(), QStringLiteral("Fechar a janela"));
        QCOMPARE(c->Sair1()->shortcut(), QKeySequence(Qt::Key_Escape));
        QVERIFY(c->b_grafico()->isHidden());
        // Tool-bar order: Sair, divider, Localizar, Detalhes, Imprime (Gráfico hidden).
        QList<QToolButton *> order = c->ToolBar1()->findChildren<QToolButton *>();
        std::sort(order.begin(), order.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
        c->show();
        // Lets the layout run, so each button's x position follows the tool-bar order before it is
        // read again.
        QTest::qWait(0);
        QStringList texts;
        order = c->ToolBar1()->findChildren<QToolButton *>();
        std::sort(order.begin(), order.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
        // Only visible buttons are collected, so the hidden Gráfico button drops out of the list.
        for (QToolButton *b : order)
            if (b->isVisible())
                texts << b->text();
        QCOMPARE(texts, (QStringList{"&Sair", "&Localizar", "&Detalhes", "&Imprime"}));
        // The consult window is resizable, unlike the fixed 398-pixel-wide global base.
        QVERIFY(c->maximumWidth() > 398); // resizable
    }

    void escClosesThroughTheCloseHandler_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("focus");
        // Four kinds times three focused controls give twelve rows.
        for (const char *kind : {"single", "consult", "single, replaced close", "consult, replaced close"})
            for (const char *focus : {"edit", "numedit", "grid"})
                QTest::addRow("%s, %s", kind, focus) << QString::fromLatin1(kind) << QString::fromLatin1(focus);
    }
    void escClosesThroughTheCloseHandler()
    {
        QFETCH(QString, kind);
        QFETCH(QString, focus);
        Screen s = makeScreen(makeForm(kind), m_query.get());
        QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
        QWidget *target = focus == QLatin1String("edit")      ? static_cast<QWidget *>(s.edit)
                          : focus == QLatin1String("numedit") ? static_cast<QWidget *>(s.num)
                                                              : static_cast<QWidget *>(s.grid);
        target->setFocus();
        QVERIFY(target->hasFocus());
        // The key goes to the focused child. The window must still act on it when that child is
        // the numeric edit or the grid, which handle keys of their own.
        QTest::keyClick(target, Qt::Key_Escape);
        const bool replaced = kind.endsWith(QLatin1String("replaced close"));
        // The plain bases close on Esc and become invisible; the replaced handler keeps them
        // shown.
        QCOMPARE(s.form->isVisible(), replaced);
        if (replaced) {
            // The cast follows the kind's prefix because KeepOpen over each base is a distinct
            // type.
            const int clicks = kind.startsWith(QLatin1String("single"))
                                   ? static_cast<KeepOpen<TF_Single_Form5> *>(s.form.get())->clicks
                                   : static_cast<KeepOpen<TF_Consult_Form5> *>(s.form.get())->clicks;
            QCOMPARE(clicks, 1);
        }
    }

    void escEndsAModalShow()
    {
        auto form = TF_Single_Form5::create<TF_Single_Form5>();
        ModalCloser closer;
        // The callback runs on the modal window once exec has entered its loop. Esc must end it
        // with Rejected, and handled() confirms that the callback ran exactly once.
        closer.expect([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        QCOMPARE(form->exec(), int(QDialog::Rejected));
        QCOMPARE(closer.handled(), 1);
    }

    void enterMovesToTheNextControl_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("single") << "single";
        QTest::newRow("consult") << "consult";
    }
    void enterMovesToTheNextControl()
    {
        QFETCH(QString, kind);
        Screen s = makeScreen(makeForm(kind), m_query.get());
        QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
        s.edit->setFocus();
        s.edit->setText(QStringLiteral("abc"));
        QSignalSpy returnPressed(s.edit, &QLineEdit::returnPressed);
        // The window takes Return before the edit: the text is kept, returnPressed is not emitted
        // and focus moves to the numeric edit.
        QTest::keyClick(s.edit, Qt::Key_Return);
        QCOMPARE(s.edit->text(), QStringLiteral("abc"));
        QCOMPARE(returnPressed.count(), 0); // swallowed before the edit saw it
        QVERIFY(s.num->hasFocus());

        // The numeric edit would refuse Enter with a beep; the window takes it first.
        QSignalSpy beeped(s.num, &TNumEdit::beeped);
        // The keypad Enter key is handled the same way and moves focus on to the grid.
        QTest::keyClick(s.num, Qt::Key_Enter);
        QCOMPARE(beeped.count(), 0);
        QVERIFY(s.grid->hasFocus());
    }

    void enterInGridMovesToTheNextColumnAndWraps_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("expected");
        QTest::newRow("first to second") << 0 << 1;
        QTest::newRow("last wraps to first") << 2 << 0;
    }
    void enterInGridMovesToTheNextColumnAndWraps()
    {
        QFETCH(int, column);
        QFETCH(int, expected);
        Screen s = makeScreen(makeForm(QStringLiteral("single")), m_query.get());
        QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
        s.grid->setFocus();
        // Row 1 is used so that staying on the same row is visible. Return from column 0 goes to
        // column 1, and from the last column (2) it wraps to 0.
        s.grid->setCurrentIndex(s.grid->model()->index(1, column));
        QTest::keyClick(s.grid, Qt::Key_Return);
        QCOMPARE(s.grid->currentIndex().column(), expected);
        QCOMPARE(s.grid->currentIndex().row(), 1);
        QVERIFY(s.grid->hasFocus());
        // The query's current record must not move while the column changes.
        QCOMPARE(m_query->recNo(), 1);
    }

    void enterInMemoInsertsALineBreak()
    {
        Screen s = makeScreen(makeForm(QStringLiteral("consult")), m_query.get());
        QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
        s.memo->setFocus();
        QTest::keyClicks(s.memo, QStringLiteral("a"));
        // In a memo, Return inserts a line break and keeps the focus, unlike in the other
        // controls.
        QTest::keyClick(s.memo, Qt::Key_Return);
        QTest::keyClicks(s.memo, QStringLiteral("b"));
        QCOMPARE(s.memo->toPlainText(), QStringLiteral("a\nb"));
        QVERIFY(s.memo->hasFocus());
    }

    void formCreateRunsOnce()
    {
        struct Counting : TF_Single_Form5
        {
            int created = 0;
            int shown = 0;
            // Each override calls the base handler first and then counts, so the counts show how
            // many times each base handler ran.
            void FormCreate(QObject *sender) override
            {
                TF_Single_Form5::FormCreate(sender);
                ++created;
            }
            void FormShow(QObject *sender) override
            {
                TF_Single_Form5::FormShow(sender);
                ++shown;
            }
        };
        auto form = TF_Single_Form5::create<Counting>();
        // create() has already run FormCreate; the later show must not run it again but must run
        // FormShow once.
        QCOMPARE(form->created, 1);
        form->show();
        QCOMPARE(form->created, 1);
        QCOMPARE(form->shown, 1);
        // Built without create(): the first show runs it.
        Counting direct;
        // An instance built directly has not run FormCreate, so its first show does.
        direct.show();
        QCOMPARE(direct.created, 1);
    }

    void orderedBy_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        // orderedBy rewrites the lines around these two marker lines: the ORDER BY clause is the
        // line after the last order marker.
        const QString W = norva::ui::whereMarker, O = norva::ui::orderByMarker;
        // With no markers, the where marker, the order marker and a quoted ORDER BY line are
        // appended.
        QTest::newRow("no markers: three lines appended")
            << QStringList{"SELECT A", "FROM T"} << "CODIGO"
            << QStringList{"SELECT A", "FROM T", W, O, "ORDER BY \"CODIGO\""};
        QTest::newRow("markers: old ordering replaced")
            << QStringList{"SELECT A", "FROM T", W, O, "ORDER BY \"A\""} << "NOME"
            << QStringList{"SELECT A", "FROM T", W, O, "ORDER BY \"NOME\""};
        // Everything after the order marker is replaced by the new clause, so ")" and "FOR UPDATE"
        // are lost. No where marker is added because an order marker was already present.
        QTest::newRow("lines after the marker are dropped")
            << QStringList{"SELECT * FROM (SELECT A", "FROM T", O, "ORDER BY A", ")", "FOR UPDATE"} << "A"
            << QStringList{"SELECT * FROM (SELECT A", "FROM T", O, "ORDER BY \"A\""};
        // The field name is put in double quotes, and each quote inside it is doubled: DIA "UTIL"
        // becomes "DIA ""UTIL""".
        QTest::newRow("quote inside the name doubled")
            << QStringList{"SELECT 1"} << "DIA \"UTIL\""
            << QStringList{"SELECT 1", W, O, "ORDER BY \"DIA \"\"UTIL\"\"\""};
        // A marker found on the first line is not used, so the three lines are appended as if no
        // marker were present.
        QTest::newRow("marker only on the first line counts as absent")
            << QStringList{O + " SELECT A", "FROM T"} << "A"
            << QStringList{O + " SELECT A", "FROM T", W, O, "ORDER BY \"A\""};
        // The commented line also contains the marker, but the later marker line is the one used,
        // so the commented line is kept unchanged.
        QTest::newRow("last marker line wins")
            << QStringList{"SELECT A", "-- " + O, "FROM T", O, "ORDER BY B"} << "A"
            << QStringList{"SELECT A", "-- " + O, "FROM T", O, "ORDER BY \"A\""};
    }
    void orderedBy()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        QCOMPARE(norva::ui::orderedBy(lines, field), expected);
    }

    void titleClickResortsTheQuery()
    {
        auto form = TF_Single_Form5::create<TF_Consult_Form5>();
        auto *consult = static_cast<TF_Consult_Form5 *>(form.get());
        Screen s = makeScreen(std::move(form), m_query.get());
        // Connects the grid's title clicks to the resorting.
        consult->bindTitleClick(s.grid);
        QHeaderView *header = s.grid->horizontalHeader();
        // Clicks the middle of a header section, using its position in the viewport so that
        // scrolling does not matter.
        auto clickTitle = [&](int column) {
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };

        clickTitle(1); // NOME
        QVERIFY(m_errors.isEmpty());
        QVERIFY(m_query->isActive());
        // After sorting by NOME, the current record is the first in name order, and grid row 2
        // holds the last name.
        QCOMPARE(m_query->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("alfa"));
        QCOMPARE(s.grid->model()->index(2, 1).data().toString(), QStringLiteral("gama"));

        clickTitle(0); // CODIGO: the previous ordering is replaced, not added to
        QCOMPARE(m_query->sql().filter(QStringLiteral("ORDER BY")).size(), 2); // marker + clause
        // The old clause on NOME was replaced, so the text ends with the CODIGO ordering and the
        // first record is CODIGO 1.
        QCOMPARE(m_query->sql().last(), QStringLiteral("ORDER BY \"CODIGO\""));
        QCOMPARE(m_query->fieldByName(QStringLiteral("CODIGO")).asInteger(), 1);
        // The bound parameter survived the new text.
        QCOMPARE(m_query->paramByName(QStringLiteral("MINIMO")).value().toInt(), 1);
        // After the re-open, the grid selection returns to the first row.
        QCOMPARE(s.grid->currentIndex().row(), 0);
        // Any override cursor set while re-opening has been removed.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void titleClickFailureReachesTheHandlerAndRestoresTheCursor()
    {
        auto form = TF_Single_Form5::create<TF_Consult_Form5>();
        auto *consult = static_cast<TF_Consult_Form5 *>(form.get());
        m_query->close(); // no statement may be pending on the connection for the DROP below
        QVERIFY(m_db->exec({QStringLiteral("CREATE TABLE EFEMERA (CODIGO INTEGER)"),
                            QStringLiteral("INSERT INTO EFEMERA VALUES (1)")}));
        norva::db::Query query;
        query.setSqlText(QStringLiteral("SELECT CODIGO FROM EFEMERA"));
        query.open();
        query.recordCount(); // every row read: the engine's cursor is done
        Screen s = makeScreen(std::move(form), &query);
        consult->bindTitleClick(s.grid);
        // The re-open fails on the server.
        QVERIFY(m_db->exec({QStringLiteral("DROP TABLE EFEMERA")}));
        // The signal is emitted directly, so the test does not depend on the header's geometry.
        emit s.grid->titleClicked(0);
        // Exactly one error reaches the handler, and its message names the missing table.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(QStringLiteral("EFEMERA"), Qt::CaseInsensitive), qPrintable(m_errors.first()));
        QVERIFY(!QGuiApplication::overrideCursor());
        // The text keeps the new ordering; the next click replaces it again.
        QCOMPARE(query.sql().last(), QStringLiteral("ORDER BY \"CODIGO\""));
        // The form, whose grid is bound to the local query, is destroyed explicitly here at the
        // end of the test.
        s.form.reset();
    }

    void localizaCommitsTheFocusedField()
    {
        auto form = TF_Single_Form5::create<TF_Consult_Form5>();
        auto *consult = static_cast<TF_Consult_Form5 *>(form.get());
        Screen s = makeScreen(std::move(form), nullptr);
        QVERIFY(QTest::qWaitForWindowActive(consult));
        s.num->setFocus();
        // Digits typed so far are only text in the edit until the control is left.
        QTest::keyClicks(s.num, QStringLiteral("12"));
        QSignalSpy exited(s.num, &TNumEdit::exited);
        // Clicking Localizar takes the focus away from the numeric edit. That leaving emits exited
        // once and turns the typed text into the value 12.
        consult->B_Localiza()->click();
        QCOMPARE(exited.count(), 1);
        QVERIFY(!s.num->hasFocus());
        QCOMPARE(s.num->Value(), 12.0);
    }
};

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
