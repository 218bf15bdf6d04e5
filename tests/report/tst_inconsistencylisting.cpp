/*
 * Exercises the inconsistency listing design end to end. Rows built in a TablePipeline are laid
 * out into Page objects by PageGenerator, and each page's text items are regrouped into lines so
 * tests can check printed content. One test checks that the title, filter lines, column titles and
 * footer repeat on every page of a multi-page run and that rows stay above the footer. Another
 * checks that a long description wraps in full and stretches its band. The last prints a real PDF
 * through Report and reads it back with pdftotext when that tool is configured.
 */
#include "InconsistencyListingDesign.h"
#include "Page.h"
#include "PageGenerator.h"
#include "Pipeline.h"
#include "Report.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace norva::report;
using namespace norva::designs;

namespace {

// Row i gets CHAVE 1000+i and DOCUMENTO DOC-i, and only row 1 takes longDescription when one is
// given. DESCRICAO_ERRO carries the full text and DESCRICAO only its first 250 characters.
TablePipeline inconsistencies(int n, const QString &longDescription = QString())
{
    TablePipeline p(QStringList{"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO", "DESCRICAO"});
    for (int i = 1; i <= n; ++i) {
        const QString description = i == 1 && !longDescription.isEmpty()
                                        ? longDescription
                                        : QStringLiteral("Conta contábil não encontrada %1").arg(i);
        p.addRow({qint64(1), QDateTime(QDate(2024, 5, 2), QTime(0, 0)), qint64(1000 + i), QStringLiteral("NF"),
                  QStringLiteral("DOC-%1").arg(i), description, description.left(250)});
    }
    return p;
}

// Pulls pages until nextPage returns false, with a fixed locale and print time so the printed
// dates are predictable.
std::vector<Page> generate(ReportDesign &d, Pipeline &rows, const QDateTime &printTime)
{
    PageGenerator::Options o;
    o.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    o.printTime = printTime;
    PageGenerator gen(d, rows, o);
    std::vector<Page> pages;
    Page page;
    while (gen.nextPage(page))
        pages.push_back(std::move(page));
    return pages;
}

QList<QStringList> lines(const Page &p)
{
    // Items whose baseline y rounds to the same tenth (y*10) form one line; std::map yields the
    // lines in ascending y.
    std::map<long, std::vector<std::pair<double, QString>>> byY;
    for (const PageItem &i : p.items)
        if (i.kind == PageItem::Kind::Text)
            byY[std::lround(i.baseline.y() * 10)].emplace_back(i.rect.left(), i.text);
    QList<QStringList> out;
    for (auto &[y, l] : byY) {
        // Sorting the (left, text) pairs orders each line's cells from left to right.
        std::sort(l.begin(), l.end());
        QStringList s;
        for (const auto &e : l)
            s << e.second;
        out << s;
    }
    return out;
}

} // namespace

class TestInconsistencyListing : public QObject
{
    Q_OBJECT
private slots:
    void headerAndFooterOnEveryPage();
    void wholeDescriptionIsPrinted();
    void pdfText();
};

void TestInconsistencyListing::headerAndFooterOnEveryPage()
{
    auto d = inconsistencyListingDesign();
    QCOMPARE(d->pageSetup.paperMm, QSizeF(210.079, 296.863));
    // Header fields are filled by the beforePrint hook, and the loop below checks they reach every
    // page, not just the first.
    d->beforePrint = [](PrintContext &ctx) {
        relatorioInconsistenciaBeforePrint(ctx.design, "<Todas>", "02/05/2024 a 02/05/2024");
    };
    // 150 rows force at least two pages, which the next check requires.
    TablePipeline rows = inconsistencies(150);
    const auto pages = generate(*d, rows, QDateTime(QDate(2024, 5, 3), QTime(10, 0)));
    QVERIFY(pages.size() >= 2);
    for (const Page &p : pages) {
        const QList<QStringList> l = lines(p);
        QVERIFY(l.contains(QStringList{"Relação Inconsistências Contabilização"}));
        QVERIFY(l.contains(QStringList{"Empresa:", "<Todas>"}));
        QVERIFY(l.contains(QStringList{"Período:", "02/05/2024 a 02/05/2024"}));
        QVERIFY(l.contains(QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
        // The footer has the greatest baseline, so it is the last line, and its page number must
        // match Page::number.
        QCOMPARE(l.last(), (QStringList{"Norva - Sistemas Corporativos - RB", "Emissão:", "03/05/2024", "Pag.:",
                                        QString::number(p.number)}));
    }
    QVERIFY(lines(pages[0]).contains(QStringList{"1", "02/05/2024", "1001", "NF", "DOC-1", "Conta contábil não encontrada 1"}));
    // Rows stop above the footer's 19.05 mm margin and 5.027 mm band.
    for (const Page &p : pages)
        for (const PageItem &i : p.items)
            if (i.kind == PageItem::Kind::Text && i.text.startsWith("DOC-"))
                QVERIFY(i.rect.top() + 3.704 <= 296.863 - 19.05 - 5.027 + 1e-6);
}

void TestInconsistencyListing::wholeDescriptionIsPrinted()
{
    QString description;
    // Appends "erroN " until the text has at least 300 characters, then cuts it to 300 and trims
    // it, so a space at the cut point is dropped.
    for (int i = 0; description.size() < 300; ++i)
        description += QStringLiteral("erro%1 ").arg(i);
    description = description.left(300).trimmed();
    auto d = inconsistencyListingDesign();
    TablePipeline rows = inconsistencies(2, description);
    const auto pages = generate(*d, rows, QDateTime::currentDateTime());
    QStringList memo;
    double firstTop = 0, secondRowTop = 0;
    for (const PageItem &i : pages[0].items) {
        if (i.kind != PageItem::Kind::Text)
            continue;
        // Memo lines are recognised by their left edge at 6.35 + 107.95 = 114.3 and by starting
        // with a word of the description.
        if (qAbs(i.rect.left() - (6.35 + 107.95)) < 0.01 && i.text.startsWith("erro"))
            memo << i.text;
        if (i.text == "DOC-1")
            firstTop = i.rect.top();
        if (i.text == "DOC-2")
            secondRowTop = i.rect.top();
    }
    // Joining the wrapped lines with single spaces must give back the whole description, which the
    // 250-character DESCRICAO copy could not produce.
    QVERIFY(memo.size() >= 4);
    QCOMPARE(memo.join(' '), description); // all 300 characters, broken between words
    QVERIFY(secondRowTop - firstTop > memo.size() * 3.0); // the band grew
}

void TestInconsistencyListing::pdfText()
{
#ifndef NORVA_PDFTOTEXT
    // Skipped unless the build defines NORVA_PDFTOTEXT as the program to run.
    QSKIP("pdftotext not installed");
#else
    QTemporaryDir dir;
    Report report(inconsistencyListingDesign());
    // Here the header fields are set directly on the report's design before printing, not through
    // beforePrint.
    relatorioInconsistenciaBeforePrint(report.design(), "ACME FRIGORIFICO", "02/05/2024 a 02/05/2024");
    TablePipeline rows = inconsistencies(3);
    report.setPipeline(&rows);
    report.setDeviceType("PDFFile");
    report.setFileName(dir.filePath("inconsistencias.pdf"));
    QCOMPARE(report.print(), 1);
    QProcess p;
    // -layout keeps the page's column arrangement, and "-" sends the text to standard output,
    // which is read once the process finishes within 30 seconds.
    p.start(NORVA_PDFTOTEXT, {"-layout", dir.filePath("inconsistencias.pdf"), "-"});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *s : {"Relação Inconsistências Contabilização", "ACME FRIGORIFICO", "DOC-3",
                          "Conta contábil não encontrada 2", "Pag.:"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
#endif
}

QTEST_MAIN(TestInconsistencyListing)
#include "tst_inconsistencylisting.moc"
