/*
 * Tests the error window TF_Erro and the accounting inconsistency listing as Application uses
 * them. The installed handler passes each routed exception to F_Erro->Translate, which picks a
 * path from the message text. A code found in ERRO_MENSAGEM shows that table's wording, another
 * code shows the text after its prefix, and the upper-case CTB_ONLINE marker opens the listing
 * instead of the window. The fixture database, the application and F_Erro live for the whole test
 * case. init empties both inconsistency tables and cleanup drops any SQLite authorizer, so each
 * test starts from empty tables with every statement allowed.
 */
#include "ModalCloser.h"
#include "PlantFixture.h"
#include "U_Erro.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

using norva::db::DatabaseError;
using norva::ui::Application;

namespace {

// Refuses, at prepare time, every statement that calls the named function: a server object
// that fails on demand.
int denyFunction(void *name, int action, const char *, const char *function, const char *, const char *)
{
    // SQLite calls the authorizer while preparing each statement; for SQLITE_FUNCTION its fourth
    // argument is the function name. The name is compared without case, like SQL function names,
    // and SQLITE_DENY makes prepare fail with a "not authorized" error.
    if (action == SQLITE_FUNCTION && function
        && QString::fromUtf8(function).compare(*static_cast<QString *>(name), Qt::CaseInsensitive) == 0)
        return SQLITE_DENY;
    return SQLITE_OK;
}

// Returns -1 when the query fails, so a failure is not taken for an empty table.
int count(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Shows a window offscreen and keeps its picture when NORVA_SCREENSHOT_DIR names a folder.
void keepPicture(QWidget *w, const QString &name)
{
    // With the variable unset or empty, nothing is saved; otherwise the grabbed picture is written
    // as name.png into that folder.
    const QString dir = qEnvironmentVariable("NORVA_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// Text read inside a closer action, kept for comparison after the modal loop has returned.
struct SeenText
{
    QString text;
};

} // namespace

class TestErrorWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlantFixture> m_db;
    std::unique_ptr<Application> m_app;
    // Set by createInstance, and cleared when the application frees the window; cleanupTestCase
    // checks that.
    TF_Erro *F_Erro = nullptr;
    // Number of calls to the installed handler; init resets it, and several tests use it to prove
    // Translate was not entered again.
    int m_translateCalls = 0;
    // Name of the function denied by denyFunction; it is a member because the authorizer keeps a
    // pointer to it until the authorizer is removed.
    QString m_denied;

    // Inserts rows for company 1 with keys 1000 + i and dates that cycle through 10–19 March; for
    // example, i = 12 gives key 1012 on 2026-03-12.
    void insertPending(int rows, const QString &description = QStringLiteral("Conta contábil não encontrada"))
    {
        QSqlQuery q(m_db->db());
        q.prepare(QStringLiteral("INSERT INTO INCONSISTENCIA_PENDENTE "
                                 "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(1);
            q.addBindValue(QStringLiteral("2026-03-%1 00:00:00").arg(10 + i % 10));
            q.addBindValue(1000 + i);
            q.addBindValue(QStringLiteral("NF-e"));
            q.addBindValue(QStringLiteral("DOC-%1").arg(i));
            q.addBindValue(description);
            QVERIFY(q.exec());
        }
    }

    void insertListed(int rows, const QString &description)
    {
        QSqlQuery q(m_db->db());
        // A recursive CTE numbers the rows 1..rows and uses the number as the key. The description
        // is placed inside a SQL string literal, so it must contain no single quote.
        QVERIFY(q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO INCONSISTENCIA_CONTABILIZACAO "
                                      "SELECT 1, '2026-03-10 00:00:00', i, 'NF-e', 'DOC', '%2' FROM n")
                           .arg(rows)
                           .arg(description)));
    }

    void raise(const QString &message)
    {
        // Throws through runHandler with a null sender, the same route a failing slot takes, so
        // the installed handler and Translate see it.
        Application::runHandler(nullptr, [message] { throw DatabaseError(message); });
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<PlantFixture>();
        m_app = std::make_unique<Application>();
        // F_Erro must exist before the handler is installed, because the handler calls it on every
        // exception.
        m_app->createInstance(F_Erro, std::make_unique<TF_Erro>());
        // What DBSync installs.
        m_app->setExceptionHandler([this](QObject *sender, const std::exception &e) {
            ++m_translateCalls;
            F_Erro->Translate(sender, e);
        });
        // One code has a two-line wording joined by char(10) and one has an empty wording; the
        // message-path rows rely on both.
        QVERIFY(m_db->exec({
            QStringLiteral("INSERT INTO ERRO_MENSAGEM VALUES ('ORA-00001', 'Registro já cadastrado.' || char(10) || 'Verifique o código.')"),
            QStringLiteral("INSERT INTO ERRO_MENSAGEM VALUES ('ORA-02292', '')"),
        }));
    }

    void init()
    {
        m_translateCalls = 0;
        QVERIFY(m_db->exec({QStringLiteral("DELETE FROM INCONSISTENCIA_PENDENTE"),
                            QStringLiteral("DELETE FROM INCONSISTENCIA_CONTABILIZACAO")}));
    }

    void cleanup()
    {
        // Runs even when a test failed before removing its own authorizer, so a denial never
        // carries into the next test.
        sqlite3_set_authorizer(norva::plantdb::sqliteHandle(m_db->db()), nullptr, nullptr);
    }

    void cleanupTestCase()
    {
        // The application is reset before the database, so F_Erro is freed while the connection
        // still exists.
        m_app.reset(); // frees F_Erro
        QVERIFY(!F_Erro);
        m_db.reset();
    }

    void layoutOfTheErrorWindow()
    {
        TF_Erro w;
        QCOMPARE(w.size(), QSize(479, 208));
        QCOMPARE(w.windowTitle(), QStringLiteral("Mensagem"));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.Memo1()->geometry(), QRect(159, 71, 305, 90));
        QVERIFY(w.Memo1()->isReadOnly());
        QCOMPARE(w.SpeedButton1()->geometry(), QRect(270, 169, 100, 25));
        QCOMPARE(w.SpeedButton1()->text(), QStringLiteral("&OK"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Image2"))->geometry(), QRect(164, 14, 53, 57));
        QStringList items;
        // Each menu item is read as text|shortcut; the close item must answer to Return.
        for (QAction *a : w.PopupMenu1()->actions())
            items << a->text() + u'|' + a->shortcut().toString();
        QCOMPARE(items, (QStringList{"Copiar informações técnicas|", "Fechar|Return"}));
        w.show();
        // The grab confirms that the window renders at its full fixed size.
        const QImage picture = w.grab().toImage();
        QCOMPARE(picture.size(), QSize(479, 208));
        keepPicture(&w, QStringLiteral("F_Erro"));
    }

    void messagePathShowsTheServerWording_data()
    {
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("shown");
        QTest::newRow("pattern of the message table")
            << "ORA-00001: unique constraint (NORVA.PK_X) violated" << "Registro já cadastrado.\nVerifique o código.";
        // With no matching code, only the technical prefix before the first colon is dropped.
        QTest::newRow("no pattern: technical prefix removed") << "ORA-20001: Lote bloqueado" << "Lote bloqueado";
        QTest::newRow("marker in lower case takes this path") << "ORA-20002: ctb_online indisponível"
                                                            << "ctb_online indisponível";
        QTest::newRow("empty wording shows an empty message") << "ORA-02292: integrity constraint violated" << "";
    }
    void messagePathShowsTheServerWording()
    {
        QFETCH(QString, raised);
        QFETCH(QString, shown);
        ModalCloser closer;
        QString memo;
        QWidget *seen = nullptr;
        // The memo is read while the window is up, and the OK click then ends its modal loop so
        // raise can return.
        closer.expect([&](QWidget *modal) {
            seen = modal;
            memo = F_Erro->Memo1()->toPlainText();
            F_Erro->SpeedButton1()->click();
        });
        raise(raised);
        QCOMPARE(closer.handled(), 1);
        // The modal that appeared must be F_Erro itself; afterwards it must be hidden, keep the
        // raised text as the technical message, and have been reached through exactly one handler
        // call.
        QCOMPARE(seen, F_Erro);
        QCOMPARE(memo, shown);
        QCOMPARE(F_Erro->sMensagemTecnica(), raised);
        QCOMPARE(m_translateCalls, 1);
        QVERIFY(!F_Erro->isVisible());
    }

    void enterClosesTheErrorWindow()
    {
        ModalCloser closer;
        // Return goes to the focused widget when there is one, as a user's key press would.
        closer.expect([](QWidget *modal) { QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return); });
        raise(QStringLiteral("ORA-20001: Lote bloqueado"));
        QCOMPARE(closer.handled(), 1);
        QVERIFY(!F_Erro->isVisible());
    }

    void errorWhileTheWindowIsUpShowsInABoxOfItsOwn()
    {
        ModalCloser closer;
        SeenText nested;
        // The first action raises a second error inside F_Erro's modal loop, and the second action
        // answers the QMessageBox that this nested error opens. The first action then clicks OK
        // once the nested raise has returned.
        closer.expect([&](QWidget *) {
            // Raised from inside the error window's own loop.
            raise(QStringLiteral("ORA-20001: Lote bloqueado"));
            F_Erro->SpeedButton1()->click();
        });
        closer.expect([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            nested.text = box->text();
            box->done(0);
        });
        const QString first = QStringLiteral("ORA-00001: unique constraint (NORVA.PK_X) violated");
        raise(first);
        QCOMPARE(closer.handled(), 2);
        QCOMPARE(nested.text, QStringLiteral("Lote bloqueado"));
        // The nested error counts as a second handler call, but it is shown in a plain box and
        // does not replace the window's error.
        QCOMPARE(F_Erro->sMensagemTecnica(), first); // the window's error stays the one shown
        QCOMPARE(m_translateCalls, 2);
    }

    void copyCommandPutsBothMessagesOnTheClipboard()
    {
        ModalCloser closer;
        closer.expect([&](QWidget *) {
            // The first menu action copies both messages while the window is open.
            F_Erro->PopupMenu1()->actions().at(0)->trigger();
            F_Erro->SpeedButton1()->click();
        });
        const QString raised = QStringLiteral("ORA-00001: unique constraint (NORVA.PK_X) violated");
        raise(raised);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("****** Mensagem Exibida ******\r\n"
                                "Registro já cadastrado.\r\n"
                                "Verifique o código.\r\n"
                                "\r\n"
                                "\r\n"
                                "****** Mensagem Técnica ******\r\n")
                     + raised + QStringLiteral("\r\n"));
    }

    void clipboardText_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("technical");
        QTest::addColumn<QString>("expected");
        // Each shown line ends in CR LF and is followed by two blank lines; an empty wording adds
        // no line, so the heading is followed directly by the blank lines.
        QTest::newRow("empty wording keeps the technical message")
            << "" << "ORA-1: x"
            << "****** Mensagem Exibida ******\r\n\r\n\r\n****** Mensagem Técnica ******\r\nORA-1: x\r\n";
        // "a\n" gives one line "a", not an extra empty line.
        QTest::newRow("final line break starts no line")
            << "a\n" << "t"
            << "****** Mensagem Exibida ******\r\na\r\n\r\n\r\n****** Mensagem Técnica ******\r\nt\r\n";
        QTest::newRow("technical lines end in CR LF")
            << "a" << "t1\nt2"
            << "****** Mensagem Exibida ******\r\na\r\n\r\n\r\n****** Mensagem Técnica ******\r\nt1\r\nt2\r\n";
    }
    void clipboardText()
    {
        QFETCH(QString, shown);
        QFETCH(QString, technical);
        QFETCH(QString, expected);
        QCOMPARE(TF_Erro::clipboardText(shown, technical), expected);
    }

    void wordingFailureShowsTheMessageAsRaised()
    {
        // The connection is gone: the wording cannot be asked for.
        m_db->module().detach();
        ModalCloser closer;
        QString memo;
        closer.expect([&](QWidget *) {
            memo = F_Erro->Memo1()->toPlainText();
            F_Erro->SpeedButton1()->click();
        });
        const QString raised = QStringLiteral("ORA-03113: end-of-file on communication channel");
        raise(raised);
        // Reattached right after raise, before any check can fail, so that later tests get the
        // connection back.
        m_db->module().adopt(QStringLiteral("host"));
        QCOMPARE(closer.handled(), 1);
        QCOMPARE(memo, raised);
        QCOMPARE(m_translateCalls, 1); // never re-entered
    }

    void accountingPathListsThenCleansUp()
    {
        insertPending(2);
        const QString before = F_Erro->sMensagemTecnica();
        ModalCloser closer;
        QString title, footer;
        int rows = -1;
        QStringList captions;
        QList<int> widths;
        // The listing is the only modal that may appear; its title, rows, footer and column layout
        // are read before Escape closes it.
        closer.expect([&](QWidget *modal) {
            auto *listing = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(modal);
            QVERIFY(listing);
            title = listing->windowTitle();
            norva::ui::DataGrid *grid = listing->cxGrid1();
            rows = grid->model()->rowCount();
            footer = grid->footerText(0);
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                captions << grid->model()->headerData(c, Qt::Horizontal).toString();
                widths << grid->columnWidth(c);
            }
            keepPicture(listing, QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
            QTest::keyClick(listing, Qt::Key_Escape);
        });
        raise(QStringLiteral("ORA-20100: CTB_ONLINE: lançamento sem conta"));
        QCOMPARE(closer.handled(), 1); // the listing only, no error window
        QCOMPARE(title, QStringLiteral("Inconsistências Contábeis"));
        QCOMPARE(rows, 2);
        QCOMPARE(footer, QStringLiteral("Total:2"));
        QCOMPARE(captions, (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
        QCOMPARE(widths.mid(0, 5), (QList<int>{76, 74, 69, 126, 146}));
        // The error window is not used on this path, so its technical message stays as it was.
        QCOMPARE(F_Erro->sMensagemTecnica(), before);
        // After the listing closes, both inconsistency tables are empty.
        QCOMPARE(count(m_db->db(), QStringLiteral("INCONSISTENCIA_CONTABILIZACAO")), 0);
        QCOMPARE(count(m_db->db(), QStringLiteral("INCONSISTENCIA_PENDENTE")), 0);
    }

    void accountingPathWithoutRowsShowsNothing()
    {
        ModalCloser closer;
        // If a window did open, the action rejects it so the test cannot hang.
        closer.expect([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
        raise(QStringLiteral("ORA-20100: CTB_ONLINE"));
        // Gives the closer's 10 ms timer several polls before its count is checked.
        QTest::qWait(30);
        QCOMPARE(closer.handled(), 0);
        QCOMPARE(count(m_db->db(), QStringLiteral("INCONSISTENCIA_CONTABILIZACAO")), 0);
    }

    // A failure inside Translate ends in the default error box, never in Translate again.
    void accountingPathFailures_data()
    {
        QTest::addColumn<QString>("deniedFunction");
        QTest::addColumn<int>("pendingAfter");
        // The listing's query fails: the clean-up runs anyway.
        QTest::newRow("listing fails") << "substr" << 0;
        // Recording fails: Translate ends before any listing or clean-up.
        QTest::newRow("recording fails") << "PKG_INCONSISTENCIA_CONTABIL_grava_inconsistencia" << 3;
    }
    void accountingPathFailures()
    {
        QFETCH(QString, deniedFunction);
        QFETCH(int, pendingAfter);
        insertPending(3);
        m_denied = deniedFunction;
        // The authorizer is set after the pending rows are inserted, so only statements prepared
        // during raise are affected.
        sqlite3_set_authorizer(norva::plantdb::sqliteHandle(m_db->db()), denyFunction, &m_denied);
        ModalCloser closer;
        QString boxText;
        closer.expect([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            boxText = box->text();
            box->done(0);
        });
        raise(QStringLiteral("ORA-20100: CTB_ONLINE"));
        // Removed right away so the counting queries below run without it.
        sqlite3_set_authorizer(norva::plantdb::sqliteHandle(m_db->db()), nullptr, nullptr);
        QCOMPARE(closer.handled(), 1);
        // The default box shows SQLite's "not authorized" error, which shows that the failure left
        // Translate and did not enter it again.
        QVERIFY2(boxText.contains(QStringLiteral("authorized")), qPrintable(boxText));
        QCOMPARE(m_translateCalls, 1);
        QCOMPARE(count(m_db->db(), QStringLiteral("INCONSISTENCIA_CONTABILIZACAO")), 0);
        QCOMPARE(count(m_db->db(), QStringLiteral("INCONSISTENCIA_PENDENTE")), pendingAfter);
    }

    void listingGridShowsTheFirst250Characters()
    {
        const QString description = QString(300, u'x');
        insertListed(5, description);
        auto listing = TF_Single_Form5::create<TF_ProcessarContabilizacaoInconsistencia>();
        const QAbstractItemModel *model = listing->cxGrid1()->model();
        // The grid cuts the description to 250 characters while the query field keeps all 300.
        QCOMPARE(model->index(0, 5).data().toString().size(), 250);
        QCOMPARE(listing->Q_Inconsistencia()->fieldByName(QStringLiteral("DESCRICAO_ERRO")).asString().size(), 300);
        QCOMPARE(listing->cxGrid1()->footerText(0), QStringLiteral("Total:5"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("10/03/2026"));
        // Dates show as dd/MM/yyyy, and the header texts are centred.
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignCenter));
    }

    void listingFooterGroupsThousands()
    {
        insertListed(1234, QStringLiteral("erro"));
        auto listing = TF_Single_Form5::create<TF_ProcessarContabilizacaoInconsistencia>();
        // 1234 rows give "Total:1.234", with a dot between the thousands.
        QCOMPARE(listing->cxGrid1()->footerText(0), QStringLiteral("Total:1.234"));
    }

    void listingHeaderLines()
    {
        auto listing = TF_Single_Form5::create<TF_ProcessarContabilizacaoInconsistencia>();
        // No current company in the session.
        QCOMPARE(listing->sEmpresaContabil(), QStringLiteral("<Todas>"));
        // The period must read as two dd/MM/yyyy dates joined by " a ".
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} a \\d\\d/\\d\\d/\\d{4}$"))
                     .match(listing->sPeriodoContabil())
                     .hasMatch(),
                 qPrintable(listing->sPeriodoContabil()));
        QCOMPARE(listing->B_Imprime()->text(), QStringLiteral("&Imprime"));
        QCOMPARE(listing->B_Imprime()->toolTip(), QStringLiteral("Imprimir o relatório"));
    }

    void listingPrintsThroughTheHook()
    {
        auto listing = TF_Single_Form5::create<TF_ProcessarContabilizacaoInconsistencia>();
        int printed = 0;
        // The Print button passes the listing itself to the handler exactly once, and nothing
        // reaches the error handler.
        listing->setPrintHandler([&](TF_ProcessarContabilizacaoInconsistencia &w) {
            QCOMPARE(&w, listing.get());
            ++printed;
        });
        listing->B_Imprime()->click();
        QCOMPARE(printed, 1);
        QCOMPARE(m_translateCalls, 0);
    }
};

QTEST_MAIN(TestErrorWindow)
#include "tst_errorwindow.moc"
