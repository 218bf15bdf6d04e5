/*
 * Tests the UI platform layer. This covers Application's exception routing (runHandler, bind, an
 * installed handler, and the default message box when no handler is set), its ownership of
 * instances and windows, the Portuguese message dialogs, the grid style repository, and DataGrid
 * with QueryTableModel over a Query. Each modal box is answered by a ModalCloser action. The
 * action must be queued before the call that opens the box, because that call returns only after
 * the box closes. read copies what a box showed into a SeenBox so the test can compare it after
 * the call returns.
 */
#include "ModalCloser.h"
#include "PlantFixture.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridStyle.h"
#include "platform/ui/MessageDialogs.h"
#include "platform/ui/QueryTableModel.h"
#include "platform/ui/SilentAbort.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <stdexcept>

using namespace norva::ui;

namespace {

// A modal message box as the user sees it: caption, text and button texts.
struct SeenBox
{
    QString caption;
    QString text;
    QStringList buttons;
};

// Returns an empty SeenBox when the modal is not a QMessageBox, so the comparisons that follow
// fail instead of reading a wrong widget.
SeenBox read(QWidget *modal)
{
    SeenBox seen;
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box)
        return seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    for (QAbstractButton *b : box->buttons())
        seen.buttons << b->text();
    return seen;
}

// Clicks each button whose text, including its '&' mnemonic, equals buttonText; if none matches,
// the box stays open.
void press(QWidget *modal, const QString &buttonText)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    for (QAbstractButton *b : box->buttons())
        if (b->text() == buttonText)
            b->click();
}

// Adds its name to the shared log when destroyed, so the log records the order in which owners
// delete objects; the log must outlive every Tracked.
class Tracked : public QObject
{
public:
    Tracked(QStringList &log, QString name) : m_log(log), m_name(std::move(name)) {}
    ~Tracked() override { m_log << m_name; }

private:
    QStringList &m_log;
    QString m_name;
};

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    // Sets Brazilian Portuguese as the default locale, which puts a decimal comma into the grid
    // texts checked in queryModelShowsConfiguredColumns.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // runHandler catches what the callable throws and passes the given sender and the exception to
    // the installed handler, so the test goes on after each throw.
    void installedHandlerGetsSenderAndError()
    {
        Application app;
        QObject sender;
        QObject *gotSender = nullptr;
        QStringList messages;
        app.setExceptionHandler([&](QObject *s, const std::exception &e) {
            gotSender = s;
            messages << QString::fromUtf8(e.what());
        });
        Application::runHandler(&sender, [] { throw std::runtime_error("Código inválido"); });
        QCOMPARE(gotSender, &sender);
        QCOMPARE(messages, QStringList{QStringLiteral("Código inválido")});

        Application::runHandler(&sender, [] { silentAbort(); });
        QCOMPARE(messages.size(), 1); // a silent abort reaches nobody
    }

    // Without an installed handler, runHandler shows a modal box with the exception text and one
    // OK button; done(0) closes it so runHandler can return.
    void defaultErrorBoxBeforeAHandlerIsInstalled()
    {
        Application app;
        ModalCloser closer;
        SeenBox seen;
        closer.expect([&](QWidget *modal) {
            seen = read(modal);
            static_cast<QDialog *>(modal)->done(0);
        });
        Application::runHandler(nullptr, [] { throw std::runtime_error("sem conexão"); });
        QCOMPARE(closer.handled(), 1);
        QCOMPARE(seen.text, QStringLiteral("sem conexão"));
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    }

    // The handler is called exactly once. Its own exception is not passed back to it but goes to
    // the default box, so the box shows the handler's text instead of the original one.
    void failingHandlerFallsBackToTheDefaultBox()
    {
        Application app;
        int calls = 0;
        app.setExceptionHandler([&](QObject *, const std::exception &) {
            ++calls;
            throw std::runtime_error("handler quebrado");
        });
        ModalCloser closer;
        SeenBox seen;
        closer.expect([&](QWidget *modal) {
            seen = read(modal);
            static_cast<QDialog *>(modal)->done(0);
        });
        Application::runHandler(nullptr, [] { throw std::runtime_error("original"); });
        QCOMPARE(calls, 1);
        QCOMPARE(seen.text, QStringLiteral("handler quebrado"));
    }

    // bind wraps the slot in runHandler, so an exception thrown during the click reaches the
    // installed handler instead of leaving the signal emission.
    void boundSignalRunsThroughTheRoutingPoint()
    {
        Application app;
        QStringList messages;
        app.setExceptionHandler([&](QObject *, const std::exception &e) { messages << QString::fromUtf8(e.what()); });
        QPushButton button;
        Application::bind(&button, &QPushButton::clicked, &button, [] { throw std::runtime_error("no clique"); });
        button.click();
        QCOMPARE(messages, QStringList{QStringLiteral("no clique")});
    }

    // destroyInstances deletes instances in creation order and sets the pointers given to
    // createInstance back to null.
    void instancesAreFreedInCreationOrder()
    {
        QStringList log;
        Tracked *first = nullptr;
        Tracked *second = nullptr;
        {
            Application app;
            app.createInstance(first, std::make_unique<Tracked>(log, QStringLiteral("F_PesquisaGlobal")));
            app.createInstance(second, std::make_unique<Tracked>(log, QStringLiteral("F_Erro")));
            QVERIFY(first && second);
            QCOMPARE(app.instanceCount(), 2);
            app.destroyInstances();
            QCOMPARE(log, (QStringList{"F_PesquisaGlobal", "F_Erro"}));
            QVERIFY(!first && !second);
        }
        // Whatever is left goes with the application object.
        Tracked *late = nullptr;
        {
            // An instance that was never destroyed explicitly is deleted with the Application, and
            // its pointer is cleared as well.
            Application app;
            app.createInstance(late, std::make_unique<Tracked>(log, QStringLiteral("late")));
        }
        QCOMPARE(log.last(), QStringLiteral("late"));
        QVERIFY(!late);
    }

    // An adopted window is deleted with the application. A window deleted earlier drops out of
    // windows(), so only one remains and it is not deleted twice.
    void ownedWindowsGoWithTheApplication()
    {
        QPointer<QWidget> window = new QWidget; // owned by the application object below
        QPointer<QWidget> closedEarly = new QWidget;
        {
            Application app;
            app.adoptWindow(window);
            app.adoptWindow(closedEarly);
            delete closedEarly.data();
            QCOMPARE(app.windows().size(), 1);
        }
        QVERIFY(!window);
    }

    // kind 0 calls showWarning, 1 calls confirm and 2 calls showInformation; press is the button
    // the closer clicks. Only confirm changes answer: it gives true for &Sim and false for &Não.
    void messageDialogs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("result");
        QTest::newRow("warning") << 0 << "OK" << ".:: Advertência ::." << QStringList{"OK"} << true;
        QTest::newRow("confirmation, yes") << 1 << "&Sim" << ".:: Confirmação ::." << QStringList{"&Sim", "&Não"} << true;
        QTest::newRow("confirmation, no") << 1 << "&Não" << ".:: Confirmação ::." << QStringList{"&Sim", "&Não"} << false;
        QTest::newRow("information") << 2 << "OK" << ".:: Informação ::." << QStringList{"OK"} << true;
    }
    void messageDialogs()
    {
        QFETCH(int, kind);
        QFETCH(QString, press);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);
        QFETCH(bool, result);
        ModalCloser closer;
        SeenBox seen;
        // The qualified ::press reaches the free function, because the local QString named press
        // hides it inside the lambda.
        closer.expect([&](QWidget *modal) {
            seen = read(modal);
            ::press(modal, press);
        });
        bool answer = true;
        switch (kind) {
        case 0:
            showWarning(QStringLiteral("Informe a empresa."));
            break;
        case 1:
            answer = confirm(QStringLiteral("Informe a empresa."));
            break;
        default:
            showInformation(QStringLiteral("Informe a empresa."));
        }
        QCOMPARE(seen.caption, caption);
        QCOMPARE(seen.text, QStringLiteral("Informe a empresa."));
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(answer, result);
    }

    // The repository lists two sheets and finds "Default" when asked for "default". Only Default2
    // has a band header style.
    void gridStyleSheets()
    {
        GridStyleRepository repository;
        QCOMPARE(repository.names(), (QStringList{"Default", "Default2"}));
        const GridStyleSheet *plain = repository.styleSheet(QStringLiteral("default"));
        const GridStyleSheet *banded = repository.styleSheet(QStringLiteral("Default2"));
        QVERIFY(plain && banded);
        QCOMPARE(plain->caption(), QStringLiteral("Windows Standard"));
        QVERIFY(!plain->hasStyle(GridStyleSheet::Role::BandHeader));
        QCOMPARE(banded->style(GridStyleSheet::Role::BandHeader)->font.family(), QStringLiteral("Tahoma"));
        QCOMPARE(plain->style(GridStyleSheet::Role::Header)->background, QColor(0xDE, 0xDE, 0xBC));

        QTableView view;
        // apply sets the view's highlight colours, alternate row colour and font, and gives the
        // header a style sheet with the header background written as #dedebc, the same colour as
        // 0xDE,0xDE,0xBC.
        plain->apply(&view);
        QCOMPARE(view.palette().color(QPalette::Active, QPalette::Highlight), QColor(0x0A, 0x24, 0x6A));
        QCOMPARE(view.palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
        QCOMPARE(view.palette().color(QPalette::AlternateBase), QColor(0xF1, 0xF0, 0xED));
        QCOMPARE(view.font().family(), QStringLiteral("Verdana"));
        QVERIFY(view.horizontalHeader()->styleSheet().contains(QStringLiteral("#dedebc")));
    }

    void queryModelShowsConfiguredColumns()
    {
        PlantFixture db;
        QVERIFY(db.exec({QStringLiteral("CREATE TABLE T (CODIGO INTEGER, NOME TEXT, VALOR REAL, DATA DATE)"),
                         QStringLiteral("INSERT INTO T VALUES (1, 'um', 1234.5, '2026-03-10 00:00:00')"),
                         QStringLiteral("INSERT INTO T VALUES (2, 'dois', NULL, '2026-03-10 14:30:00')")}));
        norva::db::Query query;
        query.setSqlText(QStringLiteral("SELECT CODIGO, NOME, VALOR, DATA FROM T ORDER BY CODIGO"));
        query.open();
        DataGrid grid;
        // The grid shows only the listed fields, in this order: DATA, VALOR, NOME. "valor" still
        // finds column VALOR. An empty caption makes the header show the field name exactly as
        // given.
        grid.setQuery(&query, {{QStringLiteral("DATA"), QStringLiteral("Data"), 74},
                               {QStringLiteral("valor"), QString(), 0},
                               {QStringLiteral("NOME"), QStringLiteral("Nome"), 90}});
        QueryTableModel *model = grid.queryModel();
        // The model fetches rows in batches, so the loop pulls all of them in before they are
        // counted.
        while (model->canFetchMore({}))
            model->fetchMore({});
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("valor")); // no caption
        // A midnight date shows as the date only, a date with a time shows the time, 1234.5 shows
        // as 1234,5 in the locale, and NULL shows as empty.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("10/03/2026"));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("10/03/2026 14:30:00"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("1234,5"));
        QCOMPARE(model->index(1, 1).data().toString(), QString());
        QCOMPARE(grid.columnWidth(0), 74);
        QCOMPARE(grid.fieldName(2), QStringLiteral("NOME"));

        // The grid's current row is the query's current row, both ways.
        grid.setCurrentIndex(model->index(1, 2));
        QCOMPARE(query.recNo(), 1);
        QVERIFY(query.first());
        QCOMPARE(grid.currentIndex().row(), 0);

        // Closing the query empties the grid.
        query.close();
        // Closing the query removes every row from the model.
        QCOMPARE(model->rowCount(), 0);
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
