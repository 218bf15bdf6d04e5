// The module as the host sees it: the library loaded with QLibrary, the three exports called
// in the host's order on a plant database whose connection the host opened.

#include "ModalCloser.h"
#include "PlantEngines.h"

#include <QApplication>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTest>
#include <QTime>
#include <QToolButton>

#include <cstdint>

namespace {

using EntryPoint = void (*)(void *, void *, void *);

// Object name by which reportWindow finds the module's window among the top-level widgets.
const char *const kWindowName = "F_RMovimentacaoProdutosRastreabilidade";

// Returns the first visible top-level window with that name, or nullptr; tests use nullptr to show
// the window was closed or destroyed.
QWidget *reportWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(kWindowName) && w->isVisible())
            return w;
    return nullptr;
}

// The visible texts of a message box.
QString textOf(QWidget *box)
{
    // Joins a message box's non-empty label texts, one per line, so a test can compare or search
    // the message it showed.
    QStringList parts;
    for (const QLabel *l : box->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            parts << l->text();
    return parts.join(u'\n');
}

} // namespace

// Each test loads the module library afresh, calls its exports through plain function pointers as
// the host does and unloads it in cleanup; initTestCase_data makes every test run once per plant
// engine row.
class TestModuleEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlantEngineFixture> m_fx;
    std::unique_ptr<QLibrary> m_lib;
    EntryPoint m_dbSync = nullptr;
    EntryPoint m_abre = nullptr;
    EntryPoint m_libExit = nullptr;
    // Passed as DBSync's second argument; the array lives as long as the test object, so its data
    // pointer stays valid across calls.
    QByteArray m_handle = QByteArrayLiteral("host");

    // Writes each pair as a session row: NAME gets the "*BDE*" prefix, C_VALUE the value and
    // N_VALUE a running count from 1. DBSync reads these rows and deletes them.
    void handOver(const QList<QPair<QString, QString>> &rows)
    {
        int n = 0;
        for (const auto &[name, value] : rows) {
            QSqlQuery q(m_fx->db());
            q.prepare(QStringLiteral("INSERT INTO NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (?, ?, ?)"));
            q.addBindValue(QStringLiteral("*BDE*") + name);
            q.addBindValue(value);
            q.addBindValue(++n);
            QVERIFY_SQL(q, exec());
        }
    }

    // Counts the hand-over rows still present; '*' is an ordinary character in LIKE, so only the
    // trailing '%' is a wildcard.
    int sessionRows()
    {
        QSqlQuery q(m_fx->db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM NORVA_SESSION WHERE NAME LIKE '*BDE*%'"));
        q.next();
        return q.value(0).toInt();
    }

    void setClockOffset(int seconds)
    {
        QSqlQuery q(m_fx->db());
        // On PostgreSQL the server function sits in the norva schema; other engines call it
        // unqualified.
        const QString call = m_fx->isPostgres() ? QStringLiteral("SELECT norva.set_clock_offset(%1)")
                                                : QStringLiteral("SELECT SET_CLOCK_OFFSET(%1)");
        QVERIFY_SQL(q, exec(call.arg(seconds)));
    }

    // The flag travels as the pointer value of the second argument; clockRule shows that only its
    // low 8 bits choose modal or non-modal.
    void open(std::uintptr_t flag) { m_abre(nullptr, reinterpret_cast<void *>(flag), nullptr); }

    QString visualizaText()
    {
        QWidget *w = reportWindow();
        // Empty when no window is visible, so a caption check fails cleanly instead of
        // dereferencing null.
        return w ? w->findChild<QToolButton *>(QStringLiteral("B_Visualiza"))->text() : QString();
    }

private slots:
    void initTestCase_data() { PlantEngines::addRows(); }

    void init()
    {
        PLANT_ENGINE_INIT(m_fx);
        m_fx->releaseModule();
        QVERIFY(m_fx->exec({"INSERT INTO EMPRESA VALUES (1, 'Frigorífico Um', NULL, NULL)",
                            "INSERT INTO FAMILIA VALUES (1, 10, 'BOVINOS', 1)"}));
        m_lib = std::make_unique<QLibrary>(QStringLiteral(NORVA_MODULE_LIBRARY));
        QVERIFY2(m_lib->load(), qPrintable(m_lib->errorString()));
        // All three exports are resolved before any test body runs, and the test stops here if one
        // is missing.
        m_dbSync = reinterpret_cast<EntryPoint>(m_lib->resolve("DBSync"));
        m_abre = reinterpret_cast<EntryPoint>(m_lib->resolve("Ex_F_RMovimentacaoProdutosRastreabilidade"));
        m_libExit = reinterpret_cast<EntryPoint>(m_lib->resolve("LibExit"));
        QVERIFY(m_dbSync && m_abre && m_libExit);
    }

    void cleanup()
    {
        // Order matters: the window closes first, LibExit runs while the library is still loaded,
        // and the fixture's database goes last.
        if (QWidget *w = reportWindow())
            w->close();
        if (m_libExit)
            m_libExit(nullptr, nullptr, nullptr);
        if (m_lib)
            m_lib->unload();
        m_lib.reset();
        m_fx.reset();
    }

    void exportsAreTheThreeEntryPointsOnly()
    {
        // The module's own classes stay inside the library.
        QVERIFY(!m_lib->resolve("_ZN4norva6module6DBSyncERK7QString"));
    }

    void languageComesFromTheHandOver_data()
    {
        QTest::addColumn<QString>("language"); // "-": no LANGUAGE row
        QTest::addColumn<QString>("caption");
        QTest::newRow("3 is English") << "3" << "&View";
        QTest::newRow("2 is Spanish") << "2" << "&Ver";
        // A missing LANGUAGE row, a value that is not a whole number and one outside the known
        // codes all fall back to the Portuguese caption.
        QTest::newRow("missing is Portuguese") << "-" << "&Visualiza";
        QTest::newRow("not a whole number is Portuguese") << "3.0" << "&Visualiza";
        QTest::newRow("out of range is Portuguese") << "7" << "&Visualiza";
    }
    void languageComesFromTheHandOver()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QList<QPair<QString, QString>> rows{{"USER NAME", "norva"}, {"DEFAULT COMPANY", "1"}};
        if (language != QLatin1String("-"))
            rows.append({"LANGUAGE", language});
        handOver(rows);
        m_dbSync(nullptr, m_handle.data(), nullptr);
        // DBSync consumed the hand-over: no *BDE* rows are left.
        QCOMPARE(sessionRows(), 0); // read and deleted
        open(0);
        QVERIFY(reportWindow());
        QCOMPARE(visualizaText(), caption);
    }

    void secondSyncWithoutRowsEmptiesTheParameters()
    {
        handOver({{"LANGUAGE", "3"}});
        m_dbSync(nullptr, m_handle.data(), nullptr);
        open(0);
        QCOMPARE(visualizaText(), QStringLiteral("&View"));
        reportWindow()->close();
        // The first call consumed the rows: the list is now empty, so the language is 1 again.
        m_dbSync(nullptr, m_handle.data(), nullptr);
        QCOMPARE(sessionRows(), 0);
        open(0);
        QCOMPARE(visualizaText(), QStringLiteral("&Visualiza"));
    }

    void clockRule_data()
    {
        QTest::addColumn<int>("offset"); // seconds the server runs ahead of the local clock
        QTest::addColumn<std::uintptr_t>("flag");
        QTest::addColumn<bool>("opens");
        // The limit is inclusive: 10800 s (3 h) either way still opens, and one second beyond it
        // warns instead.
        QTest::newRow("exactly 3 hours ahead opens") << 10800 << std::uintptr_t(1) << true;
        QTest::newRow("a second more warns") << 10801 << std::uintptr_t(1) << false;
        QTest::newRow("exactly 3 hours behind opens") << -10800 << std::uintptr_t(1) << true;
        QTest::newRow("a second more behind warns") << -10801 << std::uintptr_t(1) << false;
        // With flag 0 the window opens non-modally even at 18000 s (5 h) off.
        QTest::newRow("non-modal does not look at the clocks") << 18000 << std::uintptr_t(0) << true;
        // Only the low 8 bits are the flag: 256 is non-modal, 0x101 modal.
        QTest::newRow("flag 256 is non-modal") << 18000 << std::uintptr_t(256) << true;
        // 0x101 & 0xFF = 1, so it is modal and warns at 5 h; 256 & 0xFF = 0, so the row above
        // opens non-modally.
        QTest::newRow("flag 0x101 is modal") << 18000 << std::uintptr_t(0x101) << false;
    }
    void clockRule()
    {
        QFETCH(int, offset);
        QFETCH(std::uintptr_t, flag);
        QFETCH(bool, opens);
        m_dbSync(nullptr, m_handle.data(), nullptr);
        setClockOffset(offset);
        const bool modal = (flag & 0xFF) != 0;

        QString warning;
        bool shownModally = false;
        ModalCloser closer;
        if (modal) {
            // The modal window that appears is sorted: the report window itself means it opened,
            // and anything else is taken as the clock warning, whose text is kept.
            closer.expect([&](QWidget *w) {
                if (w->objectName() == QLatin1String(kWindowName))
                    shownModally = true;
                else
                    warning = textOf(w);
                w->close();
            });
        }
        // The server's clock has whole seconds: start early in a second so that both readings
        // fall into the same one.
        QTRY_VERIFY(QTime::currentTime().msec() < 300);
        open(flag);
        if (modal) {
            // pending being false shows that a modal window did appear and was handled.
            QVERIFY(!closer.pending());
            QCOMPARE(shownModally, opens);
            QCOMPARE(warning.isEmpty(), opens);
            if (!opens)
                QCOMPARE(warning, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
            QVERIFY(!reportWindow()); // destroyed before the call returned
        } else {
            QVERIFY(reportWindow()); // still open after the call
        }
    }

    void twoModalOpensGiveFreshWindows()
    {
        m_dbSync(nullptr, m_handle.data(), nullptr);
        QString secondValue, secondLabel;
        ModalCloser closer;
        closer.expect([](QWidget *w) {
            // The first window gets 10 typed into NumEdit1, and Tab leaves the field before it
            // closes.
            auto *field = w->findChild<QLineEdit *>(QStringLiteral("NumEdit1"));
            field->setFocus();
            QTest::keyClicks(field, "10");
            QTest::keyClick(field, Qt::Key_Tab);
            w->close();
        });
        open(1);
        QVERIFY(!closer.pending());
        closer.expect([&](QWidget *w) {
            secondValue = w->findChild<QLineEdit *>(QStringLiteral("NumEdit1"))->text();
            secondLabel = w->findChild<QLabel *>(QStringLiteral("Label7"))->text();
            w->close();
        });
        open(1);
        QVERIFY(!closer.pending());
        // The second window shows the defaults again, so nothing typed in the first carried over.
        QCOMPARE(secondValue, QStringLiteral("0"));
        QCOMPARE(secondLabel, QStringLiteral("< Todas >"));
    }

    void errorsAfterLibExitNeverReachTheGoneErrorWindow()
    {
        m_dbSync(nullptr, m_handle.data(), nullptr);
        // LibExit runs before the open call, tearing down the module-wide objects the open needs.
        m_libExit(nullptr, nullptr, nullptr);
        // The module-wide objects are gone: the open call fails, and the failure is shown in the
        // platform's default box, not in the destroyed error window.
        QString shown;
        ModalCloser closer;
        closer.expect([&](QWidget *w) {
            shown = textOf(w);
            w->close();
        });
        open(0);
        QVERIFY(!closer.pending());
        // The box text must name LibExit, linking the failure to the earlier teardown.
        QVERIFY2(shown.contains(QLatin1String("LibExit")), qPrintable(shown));
        QVERIFY(!reportWindow());
    }
};

QTEST_MAIN(TestModuleEntry)
#include "tst_moduleentry.moc"
