// The whole product as a user meets it: norva-host loads the module into a real X server,
// the report window opens on the demo plant, "&Visualiza" is pressed with real input events,
// the preview shows pages, printing from the preview writes a PDF whose text is checked.
// Screenshots of the report window and the preview are kept in the build tree.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

bool inCi()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

// Runs a program to its end; its standard output, trimmed ("" on failure or timeout).
QString run(const QString &program, const QStringList &args, const QProcessEnvironment &env, int ms = 30000,
            int *exitCode = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        return QString();
    }
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Ends a process started here and waits for it.
void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_artifacts = QStringLiteral(NORVA_E2E_ARTIFACTS);
    QProcess m_xvfb;
    QProcess m_host;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    QString m_xdotool;

    QString xdotool(const QStringList &args, int ms = 30000)
    {
        return run(m_xdotool, args, m_env, ms);
    }

    // The first window with exactly this title, waiting for it to appear.
    QString waitForWindow(const QString &title, int ms = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString ids = xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}, 5000);
            if (!ids.isEmpty())
                return ids.split(u'\n').first();
            if (m_host.state() == QProcess::NotRunning)
                return QString();
            QTest::qWait(200);
        }
        return QString();
    }

    QPoint windowOrigin(const QString &id)
    {
        QPoint origin;
        for (const QString &line : xdotool({"getwindowgeometry", "--shell", id}).split(u'\n')) {
            if (line.startsWith(QLatin1String("X=")))
                origin.setX(line.mid(2).toInt());
            if (line.startsWith(QLatin1String("Y=")))
                origin.setY(line.mid(2).toInt());
        }
        return origin;
    }

    // A picture of one window (ImageMagick's import), kept as an artefact; null when unavailable.
    QImage screenshot(const QString &id, const QString &name)
    {
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (import.isEmpty())
            return QImage();
        const QString file = QDir(m_artifacts).filePath(name);
        run(import, {"-window", id, file}, m_env);
        return QImage(file);
    }

private slots:
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (xvfb.isEmpty() || m_xdotool.isEmpty() || pdftotext.isEmpty()) {
            const char *why = "Xvfb, xdotool and pdftotext are needed (scripts/deps.sh installs them)";
            if (inCi())
                QFAIL(why);
            QSKIP(why);
        }
        QVERIFY(QDir().mkpath(m_artifacts));

        // The demo plant, small: its production ends today, inside the window's default period.
        int code = -1;
        const QString db = m_tmp.filePath(QStringLiteral("demo.db"));
        run(QStringLiteral(NORVA_REPORT_EXE), {"demo-db", "--out", db, "--scale", "0.05"}, m_env, 300000, &code);
        QCOMPARE(code, 0);

        // A display of our own.
        int display = 90;
        while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))
               || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
            ++display;
        m_xvfb.start(xvfb, {QStringLiteral(":%1").arg(display), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QVERIFY(m_xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)), 20000);
        m_env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    void cleanupTestCase()
    {
        stop(m_host);
        stop(m_xvfb);
    }

    void previewAndPrintThroughTheHost()
    {
        const QString printed = m_tmp.filePath(QStringLiteral("printed.pdf"));
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("NORVA_HOST_SCREENSHOT"), QDir(m_artifacts).filePath("report-window.png"));
        m_host.setProcessEnvironment(env);
        m_host.setProcessChannelMode(QProcess::ForwardedChannels);
        m_host.start(QStringLiteral(NORVA_HOST_EXE),
                     {"--db", m_tmp.filePath(QStringLiteral("demo.db")), "--company", "1", "--language", "1",
                      "--modal", "1", "--print-file", printed});
        QVERIFY(m_host.waitForStarted());

        const QString window = waitForWindow(QStringLiteral("Movimentação de Produtos por Rastreabilidade"));
        QVERIFY2(!window.isEmpty(), "the report window did not appear");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(m_artifacts).filePath("report-window.png")), 10000);
        screenshot(window, QStringLiteral("report-window-x11.png"));

        // "&Visualiza": the first button of the tool bar (65 x 26 below a 5-pixel band).
        const QPoint origin = windowOrigin(window);
        xdotool({"mousemove", "--sync", QString::number(origin.x() + 32), QString::number(origin.y() + 18)});
        xdotool({"click", "1"});

        const QString preview = waitForWindow(QStringLiteral("Visualização"));
        QVERIFY2(!preview.isEmpty(), "the preview did not appear");
        QTest::qWait(3000); // the first pages are laid out
        const QImage shot = screenshot(preview, QStringLiteral("preview.png"));
        if (!shot.isNull()) {
            // A page: a large white area with dark print on it.
            qint64 white = 0, dark = 0;
            const QImage img = shot.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < img.height(); y += 2)
                for (int x = 0; x < img.width(); x += 2) {
                    const int g = qGray(img.pixel(x, y));
                    white += g > 250;
                    dark += g < 80;
                }
            const qint64 sampled = qint64(img.width() / 2) * (img.height() / 2);
            QVERIFY2(white * 10 > sampled, "no page on the preview");
            QVERIFY2(dark * 1000 > sampled, "nothing printed on the page");
        }

        // Printing from the preview (Ctrl+P) writes the PDF the host named.
        const QPoint previewOrigin = windowOrigin(preview);
        xdotool({"mousemove", "--sync", QString::number(previewOrigin.x() + 400),
                 QString::number(previewOrigin.y() + 300)});
        xdotool({"key", "ctrl+p"});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(printed).size() > 0, 60000);
        qint64 size = -1;
        while (QFileInfo(printed).size() != size) { // finished writing
            size = QFileInfo(printed).size();
            QTest::qWait(500);
        }
        const QString text = run(QStringLiteral("pdftotext"), {"-layout", printed, "-"}, m_env);
        QVERIFY2(text.contains(QStringLiteral("Movimentação de Produtos por Rastreabilidade")), qPrintable(text.left(500)));
        QVERIFY(text.contains(QStringLiteral("Data Produção:")));
        QVERIFY(text.contains(QStringLiteral("Empresa:")));
        QVERIFY(text.contains(QStringLiteral("Saldo Final")));

        // Esc closes the preview, then the report window; the host unloads the module and ends.
        xdotool({"key", "Escape"});
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^Visualização$"}).isEmpty(), 10000);
        xdotool({"mousemove", "--sync", QString::number(origin.x() + 300), QString::number(origin.y() + 40)});
        xdotool({"key", "Escape"});
        QVERIFY(m_host.waitForFinished(30000));
        QCOMPARE(m_host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_host.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
