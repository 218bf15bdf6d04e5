/*
 * Checks the two movement report designs, ppReport1Design and ppReport2Design, by installing
 * MovimentacaoPrintHandlers on them, feeding MovementFixture rows through a TablePipeline and
 * reading back the pages that PageGenerator lays out. The helpers in the anonymous namespace turn
 * pages into flat text lists or into lines grouped by baseline. They can also wrap a footer band's
 * beforePrint so that element values are logged right after the installed handler has set them.
 * Each test keeps the same order: build the design, setValues, install, optionally change headings
 * or breaks, then generate. The last test drives MovimentacaoReports, which picks one of the two
 * designs and sets the headings of both.
 */
#include "MovementFixture.h"
#include "MovimentacaoDesigns.h"
#include "MovimentacaoPrintHandlers.h"
#include "MovimentacaoReports.h"
#include "Page.h"
#include "PageGenerator.h"
#include "Report.h"

#include <QProcess>

#include <map>
#include <QTemporaryDir>
#include <QtTest>

using namespace norva::report;
using namespace norva::designs;

namespace {

std::vector<Page> generate(ReportDesign &design, Pipeline &rows)
{
    // Pages come out in print order until nextPage returns false. The default Options carry no
    // locale, so the comma decimals expected below come from the default locale set in
    // initTestCase.
    PageGenerator gen(design, rows);
    std::vector<Page> pages;
    Page page;
    while (gen.nextPage(page))
        pages.push_back(std::move(page));
    return pages;
}

QStringList allTexts(const std::vector<Page> &pages)
{
    // Texts from every page are joined in page order, so a count over the result is report-wide: a
    // heading reprinted on each page would count once per page.
    QStringList out;
    for (const Page &p : pages)
        out << p.texts();
    return out;
}

// The texts printed on the same line as `anchor` (same baseline), left to right.
QStringList lineOf(const std::vector<Page> &pages, const QString &anchor)
{
    // Only the first Text item equal to anchor is used, on the first page that has it, and the
    // result is empty when no page has it. Items count as the same line when their baselines
    // differ by less than 0.01. Sorting the (left, text) pairs orders them by left edge, and by
    // text on a tie.
    for (const Page &p : pages)
        for (const PageItem &a : p.items) {
            if (a.kind != PageItem::Kind::Text || a.text != anchor)
                continue;
            std::vector<std::pair<double, QString>> line;
            for (const PageItem &i : p.items)
                if (i.kind == PageItem::Kind::Text && qAbs(i.baseline.y() - a.baseline.y()) < 0.01)
                    line.emplace_back(i.rect.left(), i.text);
            std::sort(line.begin(), line.end());
            QStringList out;
            for (const auto &e : line)
                out << e.second;
            return out;
        }
    return {};
}

// Every printed line (texts sharing a baseline), left to right.
QList<QStringList> allLines(const std::vector<Page> &pages)
{
    QList<QStringList> out;
    for (const Page &p : pages) {
        // Baselines are bucketed by rounding y*10 to an integer: for example 12.34 and 12.31 both
        // give key 123 and so share a line. std::map then yields each page's lines from top to
        // bottom, and pages are appended in page order.
        std::map<long, std::vector<std::pair<double, QString>>> lines;
        for (const PageItem &i : p.items)
            if (i.kind == PageItem::Kind::Text)
                lines[std::lround(i.baseline.y() * 10)].emplace_back(i.rect.left(), i.text);
        for (auto &[y, line] : lines) {
            std::sort(line.begin(), line.end());
            QStringList l;
            for (const auto &e : line)
                l << e.second;
            out << l;
        }
    }
    return out;
}

// Standard fixture: family 1 with products 101 (balance +3) and 102 (balance -2, more
// shipped than produced), family 2 with product 201.
MovementFixture standardFixture(const QString &camara = QString())
{
    MovementFixture f;
    // Product 101 has productions of 10 and 5 and an output of 12, giving the balance 3, 30.75
    // (100.5+50.25-120) and 35 (110+55-130) that standardGroupBalances expects.
    Movement a = production("0000000101", "R-101-A", 10, 100.5, 110);
    a.camara = camara;
    f.add(a);
    Movement b = production("0000000101", "R-101-B", 5, 50.25, 55);
    b.camara = camara;
    f.add(b);
    // The lambda is called on the spot so that camara is set on the movement before withKind turns
    // it into an output.
    f.add(withKind([&] { Movement m = production("0000000101", "R-101-A", 12, 120, 130); m.camara = camara; return m; }(),
                   'S', QDate(2024, 1, 20)));
    Movement e = production("0000000102", "R-102", 3, 30, 33);
    e.camara = camara;
    // Product 102 has an entry of 3 and an output of 5, so its balances are -2, -20 and -22.
    f.add(withKind(e, 'E', QDate(2024, 1, 15)));
    Movement s = production("0000000102", "R-102", 5, 50, 55);
    s.camara = camara;
    s.rastreabilidade = "R-102-OUT";
    f.add(withKind(s, 'S', QDate(2024, 1, 21)));
    // Product 201 moves to family 2 and has only a production, so its product, chamber and family
    // footers all hold 2, 20, 22.
    Movement c = production("0000000201", "R-201", 2, 20, 22);
    c.familia = 2;
    c.descricaoFamilia = "SUINOS";
    c.camara = camara;
    f.add(c);
    return f;
}

// One log entry per footer print, holding the band name and the listed elements' values as they
// stood when the band printed.
struct Captured
{
    QString band;
    QStringList values;
};

// Runs a footer's handler, then records what its balance elements hold.
void capture(ReportDesign &d, const QString &band, const QStringList &elements, QList<Captured> &log)
{
    // QVERIFY returns from this void function on failure, so a missing band leaves the log empty
    // and the later size checks fail.
    Band *b = d.band(band);
    QVERIFY(b);
    // The current handler is kept and run first, so the logged values are the ones it computed.
    // Every test calls capture after handlers.install so that the handler being wrapped is the
    // installed one.
    BeforePrint original = b->beforePrint;
    b->beforePrint = [original, band, elements, &log](PrintContext &ctx) {
        if (original)
            original(ctx);
        Captured c{band, {}};
        for (const QString &e : elements) {
            const Element &el = ctx.design.elementRef(e);
            // Labels give their caption as the handler formatted it (for example "1.198" with a
            // thousands separator). Other elements go through QString::number, which always writes
            // a dot, so 30.75 stays "30.75".
            c.values << (el.kind == ElementKind::Label ? el.caption : QString::number(el.value.toDouble()));
        }
        log << c;
    };
}

MovimentacaoPrintValues windowValues(bool camara)
{
    // quebraCamara turns the chamber break on or off. codigoEmpresa and razaoSocial come back
    // printed together as "1 - ACME FRIGORIFICO (01)" on the "Empresa:" line.
    MovimentacaoPrintValues v;
    v.quebraCamara = camara;
    v.dataBase = QDate(2024, 1, 31);
    v.codigoEmpresa = 1;
    v.razaoSocial = "ACME FRIGORIFICO (01)";
    return v;
}

} // namespace

class TestMovimentacaoDesigns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void standardGroupBalances();
    void standardHeadingOncePerProductAndBlankZeros();
    void standardBandsFollowTheBreaks_data();
    void standardBandsFollowTheBreaks();
    void headerTexts();
    void manifestHeadingUnderEveryTraceabilityAndDestination();
    void manifestClosingBalanceAndCertificate();
    void manifestBalancesAndGrowingDocument();
    void manifestFamilyBandsFollowTheFamilyBreak();
    void logoIsReadOncePerDesign();
    void failingLogoLeavesTheImageEmpty();
    void pdfShowsTheReport();
    void runChoosesTheDesignAndSetsBothHeadings();
};

void TestMovimentacaoDesigns::initTestCase()
{
    // With Brazilian Portuguese as the default, printed numbers use a comma decimal and a dot for
    // thousands ("30,750", "12.345,678"), which the assertions below expect.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TestMovimentacaoDesigns::standardGroupBalances()
{
    auto d = ppReport1Design();
    MovimentacaoPrintHandlers handlers({});
    handlers.setValues(windowValues(true));
    handlers.install(*d);
    QList<Captured> log;
    // The log follows print order. For each family the product footers come first, then the
    // chamber footer, then the family footer, so entries 0 to 3 belong to family 1 and entries 4
    // to 6 to family 2.
    capture(*d, "ppGroupFooterBand2", {"ppVariable13", "ppVariable7", "ppVariable8"}, log);
    capture(*d, "ppGroupFooterBand3", {"ppVariable14", "ppVariable9", "ppVariable10"}, log);
    capture(*d, "ppGroupFooterBand1", {"ppVariable15", "ppVariable11", "ppVariable12"}, log);
    MovementFixture f = standardFixture("1 - CAMARA A");
    TablePipeline rows = f.pipeline();
    const auto pages = generate(*d, rows);

    QCOMPARE(log.size(), 3 + 2 + 2); // products 101, 102, 201; chamber per family; families
    // Product 101: produced 15, shipped 12. Product 102: entered 3, shipped 5.
    QCOMPARE(log[0].band, QString("ppGroupFooterBand2"));
    QCOMPARE(log[0].values, (QStringList{"3", "30.75", "35"}));
    QCOMPARE(log[1].values, (QStringList{"-2", "-20", "-22"}));
    QCOMPARE(log[2].band, QString("ppGroupFooterBand3"));
    // The chamber and family totals of family 1 add its products: 3 + (-2) = 1, 30.75 - 20 = 10.75
    // and 35 - 22 = 13.
    QCOMPARE(log[2].values, (QStringList{"1", "10.75", "13"}));
    QCOMPARE(log[3].band, QString("ppGroupFooterBand1"));
    QCOMPARE(log[3].values, (QStringList{"1", "10.75", "13"}));
    QCOMPARE(log[4].values, (QStringList{"2", "20", "22"}));
    QCOMPARE(log[6].values, (QStringList{"2", "20", "22"}));

    // Product 102's footer: entries sums, output sums, and the negative balances.
    const QList<QStringList> lines = allLines(pages);
    // The whole line is compared, so a blank, a reordered cell or a lost minus sign in product
    // 102's footer fails here.
    QVERIFY(lines.contains(QStringList{"Total do Produto", "3", "30,000", "33,000", "5", "50,000", "55,000", "-2",
                                       "-20,000", "-22,000"}));
    // Family and chamber footers show the entries count like a weight.
    const QStringList chamberLine = lineOf(pages, "Total do Câmara");
    QVERIFY2(chamberLine.contains("3,000"), qPrintable(chamberLine.join(" | ")));
}

void TestMovimentacaoDesigns::standardHeadingOncePerProductAndBlankZeros()
{
    auto d = ppReport1Design();
    MovimentacaoPrintHandlers handlers({});
    handlers.setValues(windowValues(false));
    handlers.install(*d);
    MovementFixture f;
    // Product 101 long enough to run over two pages; product 102 short.
    for (int i = 0; i < 70; ++i)
        f.add(production("0000000101", QString("R-%1").arg(i, 3, 10, QChar('0')), 1, 10, 11));
    Movement out = production("0000000102", "R-OUT", 4, 40, 44);
    f.add(withKind(out, 'S', QDate(2024, 2, 1)));
    TablePipeline rows = f.pipeline();
    const auto pages = generate(*d, rows);
    QVERIFY(pages.size() >= 2);
    const QStringList texts = allTexts(pages);
    // Each count is 2, one per product, even though product 101 spans two pages, so these headings
    // are not reprinted when the page turns.
    QCOMPARE(texts.count("Número"), 2);       // once per product, not per page
    QCOMPARE(texts.count("Rastreabilidade"), 2);
    QCOMPARE(texts.count("Saldo Final"), 2);

    // A row with only an output: production and entry cells blank, balances negative.
    QCOMPARE(lineOf(pages, "R-OUT"),
             (QStringList{"R-OUT", "MI", "09/01/2024", "10/01/2024", "01/02/2024", "4", "40,000", "44,000", "-4",
                          "-40,000", "-44,000"}));
    // A production row: entry and output cells blank, balance equal to the production.
    QCOMPARE(lineOf(pages, "R-000"), (QStringList{"R-000", "MI", "09/01/2024", "10/01/2024", "1", "10,000",
                                                 "11,000", "1", "10,000", "11,000"}));
}

void TestMovimentacaoDesigns::standardBandsFollowTheBreaks_data()
{
    QTest::addColumn<bool>("familia");
    QTest::addColumn<bool>("camara");
    // The rows cover every combination of the family break and the chamber break.
    QTest::newRow("both breaks") << true << true;
    QTest::newRow("family only") << true << false;
    QTest::newRow("chamber only") << false << true;
    QTest::newRow("none") << false << false;
}

void TestMovimentacaoDesigns::standardBandsFollowTheBreaks()
{
    QFETCH(bool, familia);
    QFETCH(bool, camara);
    auto d = ppReport1Design();
    MovimentacaoPrintHandlers handlers({});
    handlers.setValues(windowValues(camara));
    handlers.install(*d);
    // The family break is switched on the design after install. The chamber break follows
    // quebraCamara from setValues, and the fixture only fills camara when that break is on.
    setFamilyBreak(*d, familia);
    MovementFixture f = standardFixture(camara ? "1 - CAMARA A" : QString());
    TablePipeline rows = f.pipeline();
    const QStringList texts = allTexts(generate(*d, rows));
    // The fixture has two families and three products, so headers and footers of enabled breaks
    // appear twice, and product totals always appear three times.
    QCOMPARE(texts.count("Familia:"), familia ? 2 : 0);
    QCOMPARE(texts.count("Total da Família"), familia ? 2 : 0);
    QCOMPARE(texts.count("Câmara:"), camara ? 2 : 0);
    QCOMPARE(texts.count("Total do Câmara"), camara ? 2 : 0);
    QCOMPARE(texts.count("Total do Produto"), 3);
}

void TestMovimentacaoDesigns::headerTexts()
{
    auto d = ppReport1Design();
    MovimentacaoPrintHandlers handlers({});
    handlers.setValues(windowValues(false));
    handlers.install(*d);
    setPeriodHeading(*d, "01/01/2024 a 31/01/2024");
    // Each generation in this test starts from a pipeline freshly taken from the fixture,
    // including the one assigned inline in the lineOf call below.
    MovementFixture f = standardFixture();
    TablePipeline rows = f.pipeline();
    QStringList texts = allTexts(generate(*d, rows));
    QVERIFY(texts.contains("Movimentação de Produtos por Rastreabilidade"));
    QCOMPARE(lineOf(generate(*d, rows = f.pipeline()), "Empresa:"), (QStringList{"Empresa:", "1 - ACME FRIGORIFICO (01)"}));
    QVERIFY(texts.contains("Data Produção:"));
    QVERIFY(texts.contains("01/01/2024 a 31/01/2024"));
    QVERIFY(texts.contains("Data Base:"));
    QVERIFY(texts.contains("31/01/2024"));

    // The manifest heading replaces the period heading: "Romaneio:" and its text appear, while the
    // "Data Base:" label and its date are no longer printed.
    setManifestHeading(*d, "123 - ROMANEIO DE TESTE");
    rows = f.pipeline();
    texts = allTexts(generate(*d, rows));
    QVERIFY(texts.contains("Romaneio:"));
    QVERIFY(texts.contains("123 - ROMANEIO DE TESTE"));
    QVERIFY(!texts.contains("Data Base:"));
    QVERIFY(!texts.contains("31/01/2024"));
}

void TestMovimentacaoDesigns::manifestHeadingUnderEveryTraceabilityAndDestination()
{
    auto d = ppReport2Design();
    MovimentacaoPrintHandlers handlers({});
    handlers.setValues(windowValues(false));
    handlers.install(*d);
    MovementFixture f;
    // The sixth production() argument is the piece count, as the 1200 - 2 = 1198 balance in
    // manifestBalancesAndGrowingDocument shows.
    f.add(production("0000000101", "R-1", 10, 100, 110, 20));
    Movement s1 = withKind(production("0000000101", "R-1", 2, 20, 22, 4), 'S', QDate(2024, 1, 12));
    s1.sigla = "EX";
    f.add(s1);
    f.add(production("0000000101", "R-2", 5, 50, 55, 10));
    TablePipeline rows = f.pipeline();
    const QStringList texts = allTexts(generate(*d, rows));
    // R-1 has destinations MI then EX, R-2 has MI: three destination headers.
    QCOMPARE(texts.count("Destino:"), 3);
    // "Processo" is printed once under each destination header.
    QCOMPARE(texts.count("Processo"), 3);
    QCOMPARE(texts.count("Rastreabilidade:"), 2);
    QCOMPARE(texts.count("Produto:"), 1);
}

void TestMovimentacaoDesigns::manifestClosingBalanceAndCertificate()
{
    auto d = ppReport2Design();
    MovimentacaoPrintHandlers handlers({});
    handlers.setValues(windowValues(false));
    handlers.install(*d);
    MovementFixture f;
    // The output is copied from this production, so it keeps R-1 and the certificate. Its changed
    // quantities give the balances 1000-1001 = -1, 2000-2003 = -3 and 1234.5-1235 = -0.5.
    Movement a = production("0000000101", "R-1", 1000, 1234.5, 1300, 2000);
    a.certificado = "CERT-9";
    f.add(a);
    Movement out = withKind(a, 'S', QDate(2024, 1, 13));
    out.qtde = 1001;
    out.pecas = 2003;
    out.pesoLiq = 1235;
    f.add(out);
    f.add(production("0000000101", "R-2", 7, 70.25, 75, 14)); // no certificate
    TablePipeline rows = f.pipeline();
    const auto pages = generate(*d, rows);

    // R-1 ends with a negative count and pieces balance, net balance -0,5.
    const QList<QStringList> lines = allLines(pages);
    QVERIFY(lines.contains(QStringList{"-1", "-3", "-0,500"}));
    // R-2 has no outputs, so its closing balance equals its production: 7, 14, 70.25.
    QVERIFY(lines.contains(QStringList{"7", "14", "70,250"}));
    // The closing net weight uses "#,###0.000": thousands separators and three decimals.
    MovementFixture big;
    big.add(production("0000000101", "R-3", 3, 12345.678, 13000, 6));
    rows = big.pipeline();
    QVERIFY(allLines(generate(*d, rows)).contains(QStringList{"3", "6", "12.345,678"}));

    // The certificate caption shows only for a traceability code with a certificate.
    const QStringList r1 = lineOf(pages, "R-1");
    QCOMPARE(r1, (QStringList{"Rastreabilidade:", "R-1", "Certificado Sanitário Nacional", "CERT-9"}));
    const QStringList r2 = lineOf(pages, "R-2");
    QCOMPARE(r2, (QStringList{"Rastreabilidade:", "R-2"}));
}

void TestMovimentacaoDesigns::manifestBalancesAndGrowingDocument()
{
    auto d = ppReport2Design();
    MovimentacaoPrintHandlers handlers({});
    handlers.setValues(windowValues(true));
    handlers.install(*d);
    QList<Captured> log;
    // A single product and traceability code pass through here, so this footer prints once. Its
    // values are 10-3 = 7, 100-30 = 70 and 1200-2 = 1198, and the last is a label whose caption
    // the handler writes with a thousands separator.
    capture(*d, "ppGroupFooterBand6", {"ppVariable5", "ppVariable6", "ppLabelTotalProdutoPecas"}, log);
    MovementFixture f;
    Movement a = production("0000000101", "R-1", 10, 100, 110, 1200);
    a.camara = "2 - CAMARA B";
    f.add(a);
    Movement out = withKind(a, 'S', QDate(2024, 1, 14));
    out.qtde = 3;
    out.pecas = 2;
    out.pesoLiq = 30;
    out.processoSaida = "Romaneio";
    out.documentoSaida = "ROMANEIO-000123456789-PEDIDO-987654321";
    f.add(out);
    TablePipeline rows = f.pipeline();
    const auto pages = generate(*d, rows);
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].values, (QStringList{"7", "70", "1.198"}));
    const QStringList texts = allTexts(pages);
    QVERIFY(texts.contains("Câmara:"));
    QVERIFY(texts.contains("Total do Câmara"));

    // The output document wraps at any character inside its 19.844 mm column and the
    // detail band grows: the next band starts below the last document line.
    double docBottom = 0;
    int docLines = 0;
    QString joined;
    double footerTop = 0;
    // Only texts whose left edge lies inside the document column (0.01 tolerance) are taken. The
    // document is long enough that the column must wrap it onto at least two lines.
    for (const PageItem &i : pages[0].items) {
        if (i.kind != PageItem::Kind::Text)
            continue;
        if (i.rect.left() >= 6.35 + 180.722 - 0.01 && i.rect.left() + 0.01 < 6.35 + 180.722 + 19.844
            && QString("ROMANEIO-000123456789-PEDIDO-987654321").contains(i.text) && i.text.size() > 2) {
            joined += i.text;
            ++docLines;
            docBottom = std::max(docBottom, i.rect.bottom());
        }
        if (i.text == "Total do Produto")
            footerTop = i.rect.top();
    }
    // Joining the pieces back into the full string proves that wrapping lost and repeated no
    // character. The footer starting below the lowest piece proves that the detail band grew.
    QCOMPARE(joined, QString("ROMANEIO-000123456789-PEDIDO-987654321"));
    QVERIFY2(docLines >= 2, qPrintable(QString::number(docLines)));
    QVERIFY(footerTop > docBottom);
}

void TestMovimentacaoDesigns::manifestFamilyBandsFollowTheFamilyBreak()
{
    auto d = ppReport2Design();
    MovimentacaoPrintHandlers handlers({});
    handlers.setValues(windowValues(false));
    handlers.install(*d);
    MovementFixture f = standardFixture();
    // The break is toggled on the same installed design between two generations, each with a fresh
    // pipeline, so the setting takes effect without reinstalling.
    setFamilyBreak(*d, false);
    TablePipeline rows = f.pipeline();
    QStringList texts = allTexts(generate(*d, rows));
    QCOMPARE(texts.count("Familia:"), 0);
    QCOMPARE(texts.count("Total da Família"), 0);
    setFamilyBreak(*d, true);
    rows = f.pipeline();
    texts = allTexts(generate(*d, rows));
    QCOMPARE(texts.count("Familia:"), 2);
    QCOMPARE(texts.count("Total da Família"), 2);
}

void TestMovimentacaoDesigns::logoIsReadOncePerDesign()
{
    int reads = 0;
    // The loader counts its calls. The same handlers object is installed on both designs, and the
    // counts below show one read per design, kept across runs.
    MovimentacaoPrintHandlers handlers([&] {
        ++reads;
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        return logo;
    });
    handlers.setValues(windowValues(false));
    auto standard = ppReport1Design();
    auto manifest = ppReport2Design();
    handlers.install(*standard);
    handlers.install(*manifest);
    MovementFixture f = standardFixture();
    for (int run = 0; run < 2; ++run) {
        TablePipeline rows = f.pipeline();
        const auto pages = generate(*standard, rows);
        bool drawn = false;
        for (const PageItem &i : pages[0].items)
            drawn |= i.kind == PageItem::Kind::Image && i.rect == QRectF(6.35 + 1.323, 6.35 + 1.323, 48.683, 15.346);
        QVERIFY2(drawn, "logo stretched into ppImage1's box on every run");
    }
    QCOMPARE(reads, 1);
    TablePipeline rows = f.pipeline();
    generate(*manifest, rows);
    QCOMPARE(reads, 2); // once per design
}

void TestMovimentacaoDesigns::failingLogoLeavesTheImageEmpty()
{
    int reads = 0;
    // The loader always throws. Each run must still produce pages, without any Image item. The
    // count of 1 after two runs shows that the failed read is not tried again on the same design.
    MovimentacaoPrintHandlers handlers([&]() -> QImage {
        ++reads;
        throw std::runtime_error("ORA-01403: no data found");
    });
    handlers.setValues(windowValues(false));
    auto d = ppReport1Design();
    handlers.install(*d);
    MovementFixture f = standardFixture();
    for (int run = 0; run < 2; ++run) {
        TablePipeline rows = f.pipeline();
        const auto pages = generate(*d, rows);
        QVERIFY(!pages.empty());
        for (const PageItem &i : pages[0].items)
            QVERIFY(i.kind != PageItem::Kind::Image);
    }
    QCOMPARE(reads, 1);
}

void TestMovimentacaoDesigns::pdfShowsTheReport()
{
#ifndef NORVA_PDFTOTEXT
    // This test only builds when NORVA_PDFTOTEXT is defined; it holds the pdftotext program passed
    // to QProcess::start.
    QSKIP("pdftotext not installed");
#else
    QTemporaryDir dir;
    const QString file = dir.filePath("movimentacao.pdf");
    Report report(ppReport1Design());
    MovimentacaoPrintHandlers handlers({});
    handlers.setValues(windowValues(true));
    handlers.install(report.design());
    setPeriodHeading(report.design(), "01/01/2024 a 31/01/2024");
    MovementFixture f = standardFixture("1 - CAMARA A");
    TablePipeline rows = f.pipeline();
    report.setPipeline(&rows);
    report.setDeviceType("PDFFile");
    report.setFileName(file);
    // print() is expected to return 1 when the PDF is written. Setting NORVA_KEEP_PDF copies the
    // file to the path it names.
    QCOMPARE(report.print(), 1);
    if (qEnvironmentVariableIsSet("NORVA_KEEP_PDF")) // to look at the page
        QFile::copy(file, qEnvironmentVariable("NORVA_KEEP_PDF"));

    QProcess pdftotext;
    // -layout keeps the printed columns on one text line, and "-" sends the text to standard
    // output.
    pdftotext.start(NORVA_PDFTOTEXT, {"-layout", file, "-"});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char *expected : {"Movimentação de Produtos por Rastreabilidade", "Empresa:", "1 - ACME FRIGORIFICO (01)",
                                 "01/01/2024 a 31/01/2024", "Familia:", "BOVINOS", "Câmara:", "1 - CAMARA A",
                                 "Produto:", "101 - PRODUTO 101", "Total do Produto", "Total do Câmara",
                                 "Total da Família", "-20,000", "-22,000", "30,750", "R-101-A"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // Fonts are embedded.
    QProcess pdffonts;
    pdffonts.start("pdffonts", {file});
    QVERIFY(pdffonts.waitForFinished(30000));
    const QString fonts = QString::fromUtf8(pdffonts.readAllStandardOutput());
    QVERIFY2(fonts.contains("LiberationSans"), qPrintable(fonts));
    // pdffonts prints a header line and a dashed line first, hence mid(2). The type column can
    // contain spaces, so columns are counted from the end. The object ID takes two tokens, which
    // makes the fifth token from the end the "emb" column.
    for (const QString &line : fonts.split('\n').mid(2)) {
        const QStringList cols = line.simplified().split(' ');
        if (cols.size() >= 5)
            QVERIFY2(cols.at(cols.size() - 5) == "yes", qPrintable(line)); // the "emb" column
    }
#endif
}

void TestMovimentacaoDesigns::runChoosesTheDesignAndSetsBothHeadings()
{
    int reads = 0;
    // The loader returns a null image; it only counts calls.
    MovimentacaoReports reports([&] { ++reads; return QImage(); });
    MovementFixture f = standardFixture();
    TablePipeline rows = f.pipeline();
    MovimentacaoReports::Run run;
    run.modoRomaneio = true;
    run.visualizarRomaneio = true;
    run.headingText = "77 - ROMANEIO 77";
    run.quebraFamilia = false;
    run.values = windowValues(false);
    // prepare returns the chosen report and hands it the pipeline, as the next two checks show.
    Report &chosen = reports.prepare(run, rows);
    QCOMPARE(&chosen, &reports.ppReport2());
    QCOMPARE(chosen.pipeline(), &rows);
    // Both designs receive the heading and the break setting, whichever one was chosen. In
    // manifest mode the heading label reads "Romaneio:", and the elements ppLabel38 and ppLabel2
    // and the two group header bands are hidden.
    for (Report *r : {&reports.ppReport1(), &reports.ppReport2()}) {
        const bool manifest = r == &reports.ppReport2();
        QCOMPARE(r->design().elementRef(manifest ? "ppLabel39" : "ppLabel3").caption, QString("Romaneio:"));
        QCOMPARE(r->design().elementRef(manifest ? "ppLabel40" : "ppLabel7").caption, QString("77 - ROMANEIO 77"));
        QVERIFY(!r->design().elementRef(manifest ? "ppLabel38" : "ppLabel2").visible);
        QVERIFY(!r->design().band(manifest ? "ppGroupHeaderBand4" : "ppGroupHeaderBand1")->visible);
    }
    const QStringList texts = allTexts(generate(chosen.design(), rows));
    QVERIFY(texts.contains("Romaneio:"));
    QVERIFY(!texts.contains("Familia:"));

    // With visualizarRomaneio false the standard design is chosen. quebraFamilia true shows
    // ppGroupHeaderBand4 again on the manifest design too.
    run.modoRomaneio = false;
    run.visualizarRomaneio = false;
    run.headingText = "01/01/2024 a 31/01/2024";
    run.quebraFamilia = true;
    QCOMPARE(&reports.prepare(run, rows), &reports.ppReport1());
    QVERIFY(reports.ppReport2().design().band("ppGroupHeaderBand4")->visible); // both designs follow

    // The manifest design over a run in date mode: period headings, manifest columns.
    run.visualizarRomaneio = true;
    QCOMPARE(&reports.prepare(run, rows), &reports.ppReport2());
    QCOMPARE(reports.ppReport2().design().elementRef("ppLabel39").caption, QString("Data Produção:"));
    QCOMPARE(reports.ppReport1().design().elementRef("ppLabel3").caption, QString("Data Produção:"));
    QVERIFY(reports.ppReport1().design().band("ppGroupHeaderBand1")->visible);
    QVERIFY(reports.ppReport1().design().elementRef("ppLabel2").visible);
}

QTEST_MAIN(TestMovimentacaoDesigns)
#include "tst_movimentacaodesigns.moc"
